/*
 * Builds the Claude Desktop stage from the profile alone: it is ready when the desktop app is
 * present and otherwise offers its Homebrew install.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

// The Claude desktop application, from Homebrew's `claude` cask.
SharedStage claudeDesktopStage() {
    return {StageID::claudeDesktop,
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                return SharedStage::verdict(
                    profile.aiTooling.claudeCodeDesktop, "Claude Desktop is installed",
                    "The Claude desktop app is present (its Code tab is Claude Code with a GUI).",
                    "Claude Desktop isn't installed",
                    "We'll install the Claude desktop app via Homebrew (`claude` cask).");
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                // The same profile flag drives both the verdict and the fixes, so a ready stage
                // offers no fix.
                if (profile.aiTooling.claudeCodeDesktop)
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::installClaudeDesktop()};
            },
            std::nullopt, QString()};
}

} // namespace tovr
