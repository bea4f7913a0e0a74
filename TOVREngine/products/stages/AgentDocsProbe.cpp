/*
 * Reads the agent note's state once, at probe time, and returns a closure that copies its needed
 * and stale flags into the bundle.
 */
#include "products/StageProbeContext.h"

#include "services/AgentEnvDoc.h"

namespace tovr {

ProbeFacts agentDocFacts(const StageProbeContext& context) {
    const auto note = AgentEnvDoc{context.fs, context.shell.toolLocations()}.noteState();
    return [note](SetupProbeBundle& bundle) {
        bundle.agentDocNeeded = note.needed;
        bundle.agentDocStale = note.stale;
    };
}

} // namespace tovr
