/*
 * Records whether the Codex companion tool is present, passes on what its watched probe left
 * unanswered, and lists the questions asked about the codex tool.
 */
#include "products/StageProbeContext.h"

namespace tovr {

ProbeFacts codexFacts(const StageProbeContext& context) {
    const auto codex = watched(context, [](const ClaudeProbes& p) { return p.codexPresent(); });
    return [codex](SetupProbeBundle& bundle) {
        bundle.companionToolPresent = codex.first;
        addUnanswered(bundle, codex.second);
    };
}

QStringList codexQuestions(const StageProbeContext& context) {
    return context.checks().toolQuestions(QStringLiteral("codex"));
}

} // namespace tovr
