/*
 * Checks the matchers that classify brew's lower-cased output: the already-installed notice, the
 * sudo bypass and authentication failure. Also checks missingBuild, which classifies output that
 * lacks a ready build, and the sentence missingBuildSentence builds from that class, the macOS
 * version and the chip.
 */
#include "services/private/BrewPhrases.h"

#include <gtest/gtest.h>

using namespace tovr;

TEST(BrewPhrases, DecideOnTheLowerCasedOutput) {
    EXPECT_TRUE(BrewPhrases::isAlreadyInstalledNotice(u"not upgrading x, already installed"));
    // The phrase alone is rejected; only the longer "not upgrading …, already installed" form
    // counts.
    EXPECT_FALSE(BrewPhrases::isAlreadyInstalledNotice(u"already installed"));
    // A bypass needs both sentences. The terminal sentence alone is neither a bypass nor an
    // authentication failure.
    EXPECT_TRUE(
        BrewPhrases::isSudoWrapperBypassed(u"a terminal is required\na password is required"));
    EXPECT_FALSE(BrewPhrases::isSudoWrapperBypassed(u"a terminal is required"));
    EXPECT_FALSE(BrewPhrases::isAuthenticationFailure(u"a terminal is required"));
    // Each of these phrases on its own counts as an authentication failure.
    for (auto phrase : {u"a password is required", u"user canceled", u"sudo_askpass",
                        u"no askpass program", u"authentication failed"})
        EXPECT_TRUE(BrewPhrases::isAuthenticationFailure(phrase));

    // Homebrew's own words where it has no bottle for the Mac, and the sentence each gives.
    using Missing = BrewPhrases::MissingBuild;
    const auto silicon = Architecture::appleSilicon;
    // Each row pairs brew's output with a macOS version and chip, the expected class, and the
    // sentence built for gh. The sentence cites only the major version, so {14, 7, 1} becomes
    // "macOS 14". The Intel row speaks of the chip instead of the version. The last row matches no
    // phrase, so it classifies as none and its sentence is empty.
    const struct {
        const char* brewSays;
        OperatingSystemVersion macOS;
        Architecture chip;
        Missing why;
        const char* sentence;
    } rows[] = {
        {"Error: gh: no bottle available!\nIf you're feeling brave, you can try to install from "
         "source with:\n  brew install --build-from-source gh\n",
         {14, 7, 1},
         silicon,
         Missing::noBottle,
         "Couldn't install gh: Homebrew has no ready-made build of it for macOS 14, so trying "
         "again won't help. Homebrew now makes them only for macOS 15 and later; after updating "
         "macOS it installs."},
        {"==> Fetching downloads for: gh\nError: gh: no bottle available!\n",
         {15, 6, 0},
         Architecture::intel,
         Missing::noBottle,
         "Couldn't install gh: Homebrew has no ready-made build of it for Intel Macs, so "
         "trying again won't help. Homebrew now makes them only for Apple silicon; the tool's "
         "own installer from its website still works on this Mac."},
        {"Warning: You are using macOS 13.\n==> Fetching dependencies for gh: go\n"
         "Error: go: A full installation of Xcode.app is required to compile\n"
         "this software. Installing just the Command Line Tools is not sufficient.\n",
         {13, 7, 4},
         silicon,
         Missing::needsXcode,
         "Couldn't install gh: Homebrew has no ready-made build of it for macOS 13, and building "
         "it here needs the full Xcode app, so trying again won't help. Homebrew now makes them "
         "only for macOS 15 and later; after updating macOS it installs. Installing Xcode from "
         "the App Store also lets it build."},
        {"Error: Could not symlink bin/gh\n", {15, 6, 0}, silicon, Missing::none, ""},
    };
    for (const auto& row : rows) {
        // The output is lower-cased before classifying, so the mixed-case text of the rows still
        // matches.
        EXPECT_EQ(BrewPhrases::missingBuild(QString(row.brewSays).toLower()), row.why);
        EXPECT_EQ(BrewPhrases::missingBuildSentence("gh", row.why, row.macOS, row.chip),
                  row.sentence);
    }
}
