/*
 * Builds the Codex stage: its verdict, its fixes and its screen words all rest on one test for
 * OpenAI's tools, taken from the Mac's profile and the probes. When the login shell was read only
 * in part and no such tool was seen, the verdict is unknown and no fixes are offered, so nothing
 * is installed on a guess. Otherwise the verdict is ready or fixable, and a fixable one offers the
 * Codex CLI first, then ChatGPT. The empty last field leaves the status line to the domain id.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

bool hasOpenAITools(const SystemProfile& profile, const SetupProbeBundle& probes) {
    // True when any one of the three signs is set; the companion-tool probe counts as much as the
    // profile's two flags.
    return profile.aiTooling.codexCLI || profile.aiTooling.chatgptDesktop ||
           probes.companionToolPresent;
}

// Not found by a read without ~/.zshrc: the PATH a new terminal has may still hold `codex`.
bool unseenOnPartialRead(const SystemProfile& profile, const SetupProbeBundle& probes) {
    return probes.loginShellPartial && !hasOpenAITools(profile, probes);
}

} // namespace

// OpenAI's coding tools: ChatGPT with Codex built in, and the Codex CLI.
SharedStage codexStage() {
    return {StageID::codex,
            [](const SystemProfile& profile, const SetupProbeBundle& probes) {
                if (unseenOnPartialRead(profile, probes))
                    return SharedStage::partialRead(QStringLiteral("Codex CLI wasn't found"),
                                                    "codex");
                return SharedStage::verdict(
                    hasOpenAITools(profile, probes), "You have OpenAI's coding tools",
                    "ChatGPT or the Codex CLI is already installed.", "Also install ChatGPT?",
                    "ChatGPT is OpenAI's desktop app, with the Codex coding agent built in. "
                    "Codex also runs in your terminal as a CLI.");
            },
            [](const SystemProfile& profile, const SetupProbeBundle& probes) {
                // Empty in the same two cases where the verdict is not fixable, so an unknown
                // verdict never comes with installs.
                if (hasOpenAITools(profile, probes) || unseenOnPartialRead(profile, probes))
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::installCodexCLI(),
                                               SetupRemediation::installChatGPTDesktop()};
            },
            SharedStage::screenOf("AI coding tools (continued)", "Also install ChatGPT?",
                                  "ChatGPT is OpenAI's desktop app, with the Codex coding agent "
                                  "built in. Codex also runs in your terminal as a CLI. It's "
                                  "helpful to have both.",
                                  "We're not affiliated with OpenAI. We just like using both."),
            {}};
}

} // namespace tovr
