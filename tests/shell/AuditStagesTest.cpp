/*
 * Tests how two setup stages judge a Mac, using profiles built by the mac helper. The
 * Stage1Foundations cases check evaluate's outcome and the Blocks that blocks() picks from
 * architecture, macOS major version, Homebrew and the command line tools. The Stage2Terminal cases
 * check when Warp is offered, blocked or skipped for a given step and goal, and which remediation
 * installs it.
 */
#include "shell/Stage1Foundations.h"
#include "shell/Stage2Terminal.h"

#include <gtest/gtest.h>

using namespace tovr;
using Blocks = Stage1Foundations::Blocks;
using Tool = Stage1Foundations::ToolBlock;

namespace {

// Minor and patch versions are always zero, and an absent Homebrew or tools path stays unset, so
// each flag toggles exactly one field.
SystemProfile mac(Architecture architecture, qint64 major, bool homebrew, bool tools) {
    SystemProfile p;
    p.architecture = architecture;
    p.macosVersion = {major, 0, 0};
    if (homebrew)
        p.homebrewPrefix = "/opt/homebrew/bin/brew";
    if (tools)
        p.xcodeCommandLineToolsPath = "/Library/Developer/CommandLineTools";
    return p;
}

} // namespace

TEST(Stage1Foundations, JudgesTheToolsAndOnAppleSiliconOnlyAMacOSTwoReleasesBehind) {
    // Both constructor arguments are null, since these calls pass only the profile to evaluate.
    const Stage1Foundations stage(nullptr, nullptr);
    constexpr auto ok = StageOutcome::skippedAlreadyOk;
    constexpr auto shown = StageOutcome::rendered;
    const auto silicon = Architecture::appleSilicon;
    EXPECT_EQ(stage.evaluate(mac(Architecture::intel, 11, true, true)), ok);
    EXPECT_EQ(stage.evaluate(mac(Architecture::unknown, 11, true, true)), ok);
    // Apple's releases as they shipped: 13, 14, 15, then 26 and 27.
    EXPECT_EQ(stage.evaluate(mac(silicon, 15, true, true)), ok) << "one release behind";
    EXPECT_EQ(stage.evaluate(mac(silicon, 26, true, true)), ok);
    EXPECT_EQ(stage.evaluate(mac(silicon, 27, true, true)), ok);
    // Worked case: on Apple silicon 14 sits two releases behind 26, so the stage renders. 15 is
    // one behind and is skipped.
    EXPECT_EQ(stage.evaluate(mac(silicon, 14, true, true)), shown);
    // Everything is installed, so there is no tool block; only the second field is set, which is
    // the old-macOS part.
    EXPECT_EQ(Stage1Foundations::blocks(mac(silicon, 14, true, true)), (Blocks{Tool::none, true}));
    EXPECT_EQ(Stage1Foundations::blocks(mac(silicon, 13, true, true)), (Blocks{Tool::none, true}));
    // Intel is never judged on its macOS version, so missing Homebrew alone makes this render.
    EXPECT_EQ(stage.evaluate(mac(Architecture::intel, 15, false, true)), shown);
    // Homebrew's script brings the tools too, so only its block shows.
    EXPECT_EQ(Stage1Foundations::blocks(mac(silicon, 26, false, false)),
              (Blocks{Tool::homebrew, false}));
    EXPECT_EQ(Stage1Foundations::blocks(mac(Architecture::intel, 11, true, false)),
              (Blocks{Tool::commandLineTools, false}));
    // Homebrew's installer stops on an Intel Mac: said plainly, never offered; the tools'
    // own way is named when they are missing too.
    const auto intelBare = mac(Architecture::intel, 15, false, false);
    EXPECT_EQ(Stage1Foundations::blocks(intelBare), (Blocks{Tool::homebrewUnavailable, false}));
    EXPECT_TRUE(Stage1Foundations::homebrewUnavailableNote(intelBare).contains("xcode-select"));
    EXPECT_FALSE(
        Stage1Foundations::homebrewUnavailableNote(mac(Architecture::intel, 15, false, true))
            .contains("xcode-select"));
    // This pins the command's exact length, so any edit to the command must update this count.
    EXPECT_EQ(Stage1Foundations::homebrewInstallCommand().size(), 95);
}

TEST(Stage2Terminal, OffersWarpUnlessInstalledOrTheNextStepRulesItOut) {
    const auto newcomer = mac(Architecture::appleSilicon, 26, false, false);
    const auto withBrew = mac(Architecture::appleSilicon, 26, true, false);
    auto withWarp = withBrew;
    withWarp.terminals.warp = true;
    // The third field of the context is always left empty here.
    const auto context = [](QString step, std::optional<QString> goal) {
        return std::optional(TOVRAuditContext{std::move(step), std::move(goal), std::nullopt});
    };
    constexpr auto shown = StageOutcome::rendered;
    constexpr auto blocked = StageOutcome::skippedMissingBlocked;

    EXPECT_EQ(Stage2Terminal::evaluate(withWarp, context("build_software", "school")),
              StageOutcome::skippedAlreadyOk);
    EXPECT_EQ(Stage2Terminal::evaluate(newcomer, std::nullopt), shown);
    EXPECT_EQ(Stage2Terminal::evaluate(newcomer, context("build_software", std::nullopt)), shown);
    EXPECT_EQ(Stage2Terminal::evaluate(newcomer, context("course", "school")), shown);
    // Only "school" in that exact case rules Warp in for the course step; "School" is blocked.
    EXPECT_EQ(Stage2Terminal::evaluate(newcomer, context("course", "School")), blocked);
    EXPECT_EQ(Stage2Terminal::evaluate(newcomer, context("course", std::nullopt)), blocked);
    // With Homebrew present, the course step with no goal is shown instead of blocked.
    EXPECT_EQ(Stage2Terminal::evaluate(withBrew, context("course", std::nullopt)), shown);
    // Warp comes through Homebrew: an Intel Mac is offered it only with Homebrew there.
    auto intel = newcomer;
    intel.architecture = Architecture::intel;
    EXPECT_EQ(Stage2Terminal::evaluate(intel, std::nullopt), blocked);
    intel.homebrewPrefix = "/usr/local/bin/brew";
    EXPECT_EQ(Stage2Terminal::evaluate(intel, std::nullopt), shown);

    // Without Homebrew the remediation installs Homebrew first; with it, Warp comes straight
    // through brew.
    EXPECT_EQ(Stage2Terminal::warpInstall(newcomer), Remediation::installHomebrewThenWarp("warp"));
    EXPECT_EQ(Stage2Terminal::warpInstall(withBrew), Remediation::installWarpViaBrew("warp"));
}
