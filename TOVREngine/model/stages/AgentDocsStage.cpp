#include "model/stages/SharedStage.h"

namespace tovr {

// The managed note in the agents' instructions (CLAUDE.md, AGENTS.md).
SharedStage agentDocsStage() {
    return {StageID::agentDocs,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                if (const auto unknown = SharedStage::foldersUnknown(
                        "Tell your AI agent how your Mac is set up", probes);
                    unknown && probes.agentDocNeeded)
                    return *unknown;
                return SharedStage::verdict(
                    !probes.agentDocNeeded, "Your AI agent is set up",
                    "Your agent's instructions already describe how your tools are configured.",
                    "Tell your AI agent how your Mac is set up",
                    "We'll add a short note to your agent's instructions (CLAUDE.md / AGENTS.md) "
                    "describing how your tools are set up.");
            },
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                if (!probes.agentDocNeeded || !probes.loginShellUnread.isEmpty())
                    return QList<SetupRemediation>{};
                return QList<SetupRemediation>{SetupRemediation::documentEnvironment()};
            },
            SharedStage::screenOf("AI agent setup notes", "Document your setup for your AI agent",
                                  "We'll add a short note to your AI agent's instructions "
                                  "(CLAUDE.md / AGENTS.md) describing how your tools are set up. "
                                  "Your existing instructions are kept and backed up."),
            {}};
}

} // namespace tovr
