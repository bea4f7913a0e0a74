/*
 * Asks ShellConfigurator once, at probe time, whether the shell is configured, and returns a
 * closure that stores the answer.
 */
#include "products/StageProbeContext.h"

#include "services/ShellConfigurator.h"

namespace tovr {

ProbeFacts shellConfigFacts(const StageProbeContext& context) {
    const bool configured =
        ShellConfigurator{context.fs, context.shell.toolLocations()}.isConfigured();
    return [configured](SetupProbeBundle& bundle) { bundle.shellConfigured = configured; };
}

} // namespace tovr
