#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// The call to act: the fixable headline, the screen's, the section's button and its sheet.
constexpr char kSetUpWords[] = "Set up Git with GitHub";

} // namespace

QString gitSetUpWords() {
    return QString::fromUtf8(kSetUpWords);
}

// Git's name and e-mail and the GitHub sign-in. The section that asks for them is
// workflow/stages/GitSection (its widget workflow/views/stages/GitSectionView); the fixes'
// titles are SetupRemediation's.
SharedStage gitStage() {
    return {
        StageID::git,
        [](const SystemProfile&, const SetupProbeBundle& probes) {
            const bool ready = probes.gitIdentitySet && probes.gitPushesToGitHub();
            // Read without ~/.zshrc, a `gh` only its PATH finds is unknown, not missing.
            if (!ready && !probes.ghPresent && probes.loginShellPartial)
                return SharedStage::partialRead(QStringLiteral("GitHub CLI wasn't found"), "gh");
            return SharedStage::verdict(
                ready, "Git and GitHub are set up",
                "Your name and email are configured and you're signed in to GitHub.", kSetUpWords,
                "Git is already on your Mac. We'll set your name and email for commits, then "
                "you can sign in to set up GitHub for use without password re-typing.");
        },
        SharedStage::noFixes,
        SharedStage::screenOf(
            "Version control with Git and GitHub", kSetUpWords,
            "Git is already on your Mac. We'll set your name and email for commits, then "
            "sign you in to GitHub so you can save and back up your work — no password "
            "re-typing.",
            "We never see your GitHub password — sign-in happens in your browser. Your name "
            "and email are saved to ~/.gitconfig; your login is stored securely by the "
            "GitHub CLI."),
        QStringLiteral("Git and GitHub")};
}

} // namespace tovr
