/*
 * Probes the Homebrew install for the brew stage. PATH entries and version come through watched
 * shell probes and binary candidates from the file system, all run concurrently and handed to
 * primaryFacts.
 */
#include "products/StageProbeContext.h"

#include "platform/Concurrently.h"
#include "products/brew/BrewProber.h"

namespace tovr {

ProbeFacts brewFacts(const StageProbeContext& context) {
    const auto [onPath, version, installed] = concurrently(
        [&] {
            return watched(context, [](const ClaudeProbes& p) {
                return BrewProber::brewPathEntries(p.shell);
            });
        },
        [&] {
            return watched(context,
                           [](const ClaudeProbes& p) { return BrewProber::brewVersion(p.shell); });
        },
        [&] { return BrewProber::brewBinaryCandidates(*context.fs); });
    // The brew lists are passed as found, with no one-per-file reduction. Only the two watched
    // probes contribute unanswered parts.
    return primaryFacts({installed, onPath.first, version.first, onPath.second + version.second});
}

// The brew questions don't depend on the context.
QStringList brewQuestions(const StageProbeContext&) {
    return BrewProber::brewQuestions();
}

} // namespace tovr
