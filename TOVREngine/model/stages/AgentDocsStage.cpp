/*
 * Builds the stage for the managed note in the agents' instruction files, judged from the probes
 * only. The diagnosis reports unknown folders first when a note is needed or stale, then an
 * out-of-date note, then a plain done-or-missing verdict. The fix list offers documentEnvironment
 * only when a note is needed and the login shell left nothing unread.
 */
#include "model/stages/SharedStage.h"

namespace tovr {

// The managed note in the agents' instructions (CLAUDE.md, AGENTS.md).
SharedStage agentDocsStage() {
    return {StageID::agentDocs,
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                // Unknown folders matter only when there is something to write: with nothing
                // needed and nothing stale, the stage falls through to the ready verdict even if
                // folders are unknown.
                if (const auto unknown = SharedStage::foldersUnknown(
                        "Tell your AI agent how your Mac is set up", probes);
                    unknown && (probes.agentDocNeeded || probes.agentDocStale))
                    return *unknown;
                // A note there that no longer says how the Mac is set up: said, and the user
                // chooses; one they edited is theirs to change.
                if (probes.agentDocStale)
                    return SharedStage::fixable(
                        "Your AI agent's setup note is out of date",
                        probes.agentDocNeeded
                            ? "The note in your agent's instructions (CLAUDE.md / AGENTS.md) no "
                              "longer says how your tools are set up. We'll bring the lines you "
                              "haven't edited up to date, after a backup, and leave a note you've "
                              "edited as it is; or skip to keep them as they are."
                            : "The note in your agent's instructions (CLAUDE.md / AGENTS.md) no "
                              "longer says how your tools are set up. You've edited it, so we "
                              "leave it to you: update its lines yourself, or skip.");
                // Reached with a note that is not stale, so agentDocNeeded alone decides between
                // done and the offer to add the note.
                return SharedStage::verdict(
                    !probes.agentDocNeeded, "Your AI agent is set up",
                    "Your agent's instructions already describe how your tools are configured.",
                    "Tell your AI agent how your Mac is set up",
                    "We'll add a short note to your agent's instructions (CLAUDE.md / AGENTS.md) "
                    "describing how your tools are set up.");
            },
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                // A stale note the user edited has agentDocNeeded false, so no fix is offered and
                // the text asks them to update it. Any entry in loginShellUnread also withholds
                // the fix, even while the diagnosis still says a note is needed.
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
