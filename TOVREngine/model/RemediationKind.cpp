/*
 * Keeps one constant row per remediation kind, holding its id prefix, titles, explanation,
 * progress texts, success message, method tag and which check verifies the result. of() finds a
 * row by indexing with the kind's number rather than by searching, so the rows must stand in enum
 * order, and a compile-time check enforces that. filled() turns a row's text into the shown
 * string, putting a payload in place of %1 where the text has one. Rows share some values: "brew:"
 * is the id prefix of both cask installs, and "brew", "sdkman", "mise" and "homebrew+brew" each
 * tag two kinds.
 */
#include "model/RemediationKind.h"

#include <cstddef>
#include <iterator>

namespace tovr {

namespace {

using K = RemediationKind::Kind;
using V = RemediationKind::Verifies;

// In the order of RemediationKind::Kind.
constexpr RemediationKind kKinds[] = {
    {.kind = K::installTemurinViaBrew,
     .idPrefix = "brew:",
     .title = "Install Temurin via Homebrew (recommended)",
     .explanation = "Easiest path — one command, handles updates and uninstalls cleanly. Native "
                    "Apple Silicon builds.",
     .progressTitle = "Installing Temurin via Homebrew",
     .progressSubtitle = "macOS will ask for your password so brew can install Temurin to "
                         "/Library/Java/JavaVirtualMachines/.",
     .successMessage = "Temurin installed.",
     .method = "brew",
     .verifies = V::javaInstall},
    {.kind = K::installViaSDKMAN,
     .idPrefix = "sdkman:",
     .title = "Install Temurin via SDKMAN (recommended)",
     .explanation = "We detected SDKMAN. We'll run `sdk install java %1` and set it as your "
                    "default Java.",
     .progressTitle = "Installing Temurin via SDKMAN",
     .progressSubtitle = "Running `sdk install java <X>-tem` via your login zsh.",
     .successMessage = "Installed Temurin via SDKMAN.",
     .method = "sdkman",
     .verifies = V::javaInstall},
    {.kind = K::installViaMise,
     .idPrefix = "mise:",
     .title = "Install Temurin via Mise (recommended)",
     .explanation = "We detected Mise. We'll run `mise install java@%1` and set it as your "
                    "global Java.",
     .progressTitle = "Installing Temurin via Mise",
     .progressSubtitle = "Running `mise install java@temurin-<X>` and `mise use -g`.",
     .successMessage = "Installed Temurin via Mise.",
     .method = "mise",
     .verifies = V::javaInstall},
    {.kind = K::installViaPKG,
     .idPrefix = "pkg:",
     .title = "Install Temurin (recommended)",
     .explanation = "No Homebrew or other developer tooling detected. We'll download the "
                    "Temurin installer directly from Adoptium and run it for you.",
     .progressTitle = "Installing Temurin %1 (direct PKG)",
     .progressSubtitle = "We'll download the Temurin installer from Adoptium, verify its "
                         "checksum, and ask macOS for permission to install.",
     .successMessage = "Temurin installed.",
     .method = "pkg",
     .verifies = V::javaInstall},
    {.kind = K::installViaPKGThenJEnv,
     .idPrefix = "pkg-jenv:",
     .title = "Install Temurin and register with jEnv (recommended)",
     .explanation = "We detected jEnv. We'll install Temurin from Adoptium, then register it "
                    "with jEnv (`jenv add` + `jenv global`).",
     .progressTitle = "Installing Temurin %1 and registering with jEnv",
     .progressSubtitle = "PKG install first, then `jenv add` and `jenv global`. macOS will ask "
                         "for your password for the installer step.",
     .successMessage = "Temurin installed.",
     .method = "pkg+jenv",
     .verifies = V::javaInstall},
    {.kind = K::writeJavaHomeToZprofile,
     .idPrefix = "zprofile:",
     .title = "Set JAVA_HOME in ~/.zprofile (recommended)",
     .explanation = "We'll append two `export` lines to your `~/.zprofile`, after showing you a "
                    "diff and backing up the existing file to `~/.zprofile.bak`.",
     .progressTitle = "Set JAVA_HOME",
     .successMessage = "JAVA_HOME set in ~/.zprofile.",
     .method = "zprofile_write",
     .verifies = V::javaHome,
     .reviewedInZprofile = true},
    {.kind = K::setJavaHomeViaSDKMAN,
     .idPrefix = "sdkman-home:",
     .title = "Set JAVA_HOME via SDKMAN (recommended)",
     .explanation = "Sets your default Java via `sdk default java <X>-tem` so JAVA_HOME points "
                    "to the right Java installation in every new shell.",
     .progressTitle = "Setting JAVA_HOME via SDKMAN",
     .progressSubtitle = "Running `sdk default java <X>-tem`.",
     .successMessage = "Set the SDKMAN default Java.",
     .method = "sdkman",
     .verifies = V::javaHome},
    {.kind = K::setJavaHomeViaMise,
     .idPrefix = "mise-home:",
     .title = "Set JAVA_HOME via Mise (recommended)",
     .explanation = "Runs `mise use -g java@<version>` and ensures Mise's activate hook is in "
                    "your `~/.zshrc` so JAVA_HOME gets set.",
     .progressTitle = "Setting JAVA_HOME via Mise",
     .progressSubtitle = "Running `mise use -g java@temurin-<X>` and ensuring `~/.zshrc` "
                         "activates Mise.",
     .successMessage = "Configured Mise to set JAVA_HOME.",
     .method = "mise",
     .verifies = V::javaHome},
    {.kind = K::setJavaHomeViaJenv,
     .idPrefix = "jenv-home:",
     .title = "Set JAVA_HOME via jEnv (recommended)",
     .explanation = "Enables jEnv's export plugin and ensures your `~/.zshrc` sources jEnv so "
                    "JAVA_HOME gets set in every new shell.",
     .progressTitle = "Setting JAVA_HOME via jEnv",
     .progressSubtitle = "Enabling jEnv's export plugin and registering your Java installation.",
     .successMessage = "Configured jEnv to set JAVA_HOME.",
     .method = "jenv",
     .verifies = V::javaHome},
    {.kind = K::keepCurrentLegacyJava,
     .idPrefix = "keep-legacy:",
     .title = "Keep my current Java (set JAVA_HOME)",
     .explanation = "We'll point JAVA_HOME at your existing Java by appending two `export` lines "
                    "to `~/.zprofile`, after showing you a diff and backing up the existing "
                    "file. Note: software requiring a newer Java will still not run.",
     .progressTitle = "Set JAVA_HOME to current Java",
     .successMessage = "JAVA_HOME set to your current Java in ~/.zprofile.",
     .method = "zprofile_write_legacy",
     .verifies = V::javaHome,
     .reviewedInZprofile = true},
    {.kind = K::installHomebrewThenTemurin,
     .idPrefix = "homebrew+brew:",
     .title = "Install Homebrew + Java (recommended for developers)",
     .explanation = "Easiest long-term — Homebrew manages updates and uninstalls cleanly. We'll "
                    "install Homebrew first (which also installs Xcode Command Line Tools), "
                    "then Temurin via Homebrew.",
     .progressTitle = "Installing Homebrew + Temurin",
     .progressSubtitle = "Two phases: install Homebrew first (with Xcode Command Line Tools as "
                         "a side-effect if needed), then install Temurin via Homebrew.",
     .successMessage = "Homebrew + Temurin installed.",
     .method = "homebrew+brew",
     .verifies = V::javaInstall},
    {.kind = K::installWarpViaBrew,
     .idPrefix = "brew:",
     .title = "Install Warp (recommended)",
     .explanation = "We'll install Warp via Homebrew — one command, native Apple Silicon "
                    "build.",
     .progressTitle = "Installing Warp via Homebrew",
     .progressSubtitle = "Homebrew will install Warp to /Applications/.",
     .successMessage = "Warp installed.",
     .method = "brew",
     .verifies = V::nothing},
    {.kind = K::installHomebrewThenWarp,
     .idPrefix = "homebrew+warp:",
     .title = "Install Warp (recommended)",
     .explanation = "No Homebrew detected. We'll install Homebrew first (macOS will ask for "
                    "your password), then install Warp via Homebrew.",
     .progressTitle = "Installing Homebrew + Warp",
     .progressSubtitle = "Two phases: install Homebrew first (macOS will ask for your "
                         "password), then install Warp via Homebrew.",
     .successMessage = "Homebrew + Warp installed.",
     .method = "homebrew+brew",
     .verifies = V::nothing},
    {.kind = K::installHomebrew,
     .idPrefix = "homebrew",
     .title = "Install Homebrew (recommended)",
     .explanation = "We'll run the official Homebrew install script. macOS will prompt you for "
                    "your password. Homebrew will also install Xcode Command Line Tools as "
                    "part of its setup if they aren't already installed.",
     .progressTitle = "Installing Homebrew",
     .progressSubtitle = "Running the official Homebrew install script. macOS will ask for "
                         "your password; if Xcode Command Line Tools aren't installed, a "
                         "separate Apple dialog will appear during install.",
     .successMessage = "Homebrew installed.",
     .method = "homebrew",
     .verifies = V::nothing},
};

// Evaluated at compile time in one walk over the table. For example, if the SDKMAN and Mise rows
// were swapped, kKinds[1].kind would be installViaMise, whose number is 2, not 1, so the function
// returns false. It leaves other table facts unchecked: only the two ~/.zprofile rows set
// reviewedInZprofile, those same two rows leave progressSubtitle at its default, and the three
// Warp and Homebrew-only rows verify nothing.
constexpr bool inKindOrder() {
    // The count is checked first, so a missing or extra row fails here even when every row present
    // sits at its own index; the number of kinds is taken as installHomebrew's number plus one, as
    // in the payload check in Remediation.cpp.
    if (std::size(kKinds) != static_cast<std::size_t>(K::installHomebrew) + 1)
        return false;
    // Each row's kind must equal its position; a duplicated row pushes later rows off their
    // positions, so it fails here too.
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i)
            return false;
    // Reached only when the count matches and every row sits at its own index.
    return true;
}
// Turns a misordered table into a build error; without it, of() would quietly return another
// kind's texts, prefix and verification target.
static_assert(inKindOrder(), "one row per kind, in the order of RemediationKind::Kind");

} // namespace

// Constant-time lookup; the returned reference points into a static table, so callers may keep it
// for the whole run.
const RemediationKind& RemediationKind::of(Kind kind) {
    // The enumerator's number is used as the index unchanged; the static_assert above is what
    // makes it land on the matching row.
    return kKinds[static_cast<std::size_t>(kind)];
}

// Fills the single placeholder %1 with the payload: for example, "We'll run `mise install java@%1`
// …" with payload "temurin-21" gives "… java@temurin-21 …". Texts that use other markers, such as
// <X> or <version>, come back unchanged, and an empty payload makes %1 vanish.
QString RemediationKind::filled(const char* text, const QString& payload) {
    // Row texts are UTF-8 literals, some with non-ASCII dashes, so they are decoded as UTF-8
    // rather than Latin-1.
    const QString sentence = QString::fromUtf8(text);
    // Texts without %1 skip arg(), which would otherwise warn about a missing placeholder and
    // still return the text as is; in that case the payload is dropped.
    return sentence.contains(QStringLiteral("%1")) ? sentence.arg(payload) : sentence;
}

} // namespace tovr
