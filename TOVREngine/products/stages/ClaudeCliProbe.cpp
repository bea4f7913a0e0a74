/*
 * Probes the Claude CLI install. Binary candidates, PATH entries and version are gathered in
 * parallel, then reduced to one per file and handed to primaryFacts. The two watched probes also
 * yield unanswered parts, which are combined.
 */
#include "products/StageProbeContext.h"

#include "platform/Concurrently.h"

namespace tovr {

ProbeFacts claudeFacts(const StageProbeContext& context) {
    const ClaudeProbes probes = context.claudeChecks();
    // The three tasks run together; the watched ones come back as pairs of answer and unanswered
    // part.
    const auto [candidates, onPath, version] = concurrently(
        [&] { return probes.claudeBinaryCandidates(); },
        [&] {
            return watched(context, [](const ClaudeProbes& p) { return p.claudePathEntries(); });
        },
        [&] { return watched(context, [](const ClaudeProbes& p) { return p.claudeVersion(); }); });
    // The installed list is reduced first because the on-PATH list is then reduced against it.
    const QStringList installed = probes.onePerFile(candidates);
    return primaryFacts({installed, probes.onePerFile(onPath.first, installed), version.first,
                         onPath.second + version.second});
}

QStringList claudeQuestions(const StageProbeContext& context) {
    return context.claudeChecks().claudeQuestions();
}

} // namespace tovr
