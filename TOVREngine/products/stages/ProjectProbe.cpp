/*
 * Checks whether the example project folder exists and, only when it doesn't, whether looking for
 * it was refused. Both flags are never true together.
 */
#include "products/StageProbeContext.h"

namespace tovr {

ProbeFacts projectFacts(const StageProbeContext& context) {
    const ClaudeProbes probes = context.claudeChecks();
    const bool exists = probes.exampleProjectFolder();
    const bool refused = !exists && probes.exampleProjectLookRefused();
    return [exists, refused](SetupProbeBundle& bundle) {
        bundle.projectExists = exists;
        bundle.projectLookRefused = refused;
    };
}

} // namespace tovr
