/*
 * Builds the Claude stage from the profile alone. It reads as done only when both the Claude Code
 * CLI and Claude Desktop are present; otherwise it offers an install for each app still missing.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

// Claude Desktop and the Claude Code CLI; the section ticks the apps still missing.
SharedStage aiClaudeStage() {
    return {StageID::aiClaude,
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                const auto& ai = profile.aiTooling;
                // The first title and text describe both apps installed, and the second pair is
                // the install offer used when either app is missing.
                return SharedStage::verdict(
                    ai.claudeCodeCLI && ai.claudeCodeDesktop, "Claude is installed",
                    "You have Claude Desktop and the Claude Code CLI.", "Install Claude",
                    "Claude Code is Anthropic's AI coding assistant — a desktop app and a "
                    "terminal CLI. Install whichever you want; already-installed ones are "
                    "grayed out.");
            },
            [](const SystemProfile& profile, const SetupProbeBundle&) {
                // Desktop is offered before the CLI. With both apps missing the list holds two
                // fixes, and with one missing it holds just that app's fix.
                QList<SetupRemediation> fixes;
                if (!profile.aiTooling.claudeCodeDesktop)
                    fixes << SetupRemediation::installClaudeDesktop();
                if (!profile.aiTooling.claudeCodeCLI)
                    fixes << SetupRemediation::installClaudeCLI();
                return fixes;
            },
            std::nullopt,
            {}};
}

} // namespace tovr
