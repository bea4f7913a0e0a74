/*
 * Gives ProcessRunning its default behaviour and adds successfulOutput, the helper probes use to
 * run a program. The default environment copies the application's own. The default input stream
 * refuses: it yields failedToStart and ends. successfulOutput reduces a thrown Error, a nonzero
 * exit and empty output alike to absent.
 */
#include "platform/ProcessRunning.h"

#include "platform/CancellableProcess.h"
#include "platform/Error.h"

#include <QProcessEnvironment>

namespace tovr {

ProcessEnvironment ProcessRunning::baseEnvironment() const {
    const auto system = QProcessEnvironment::systemEnvironment();
    ProcessEnvironment environment;
    // Copied key by key into a QMap, so the keys come out sorted.
    for (const auto& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

EventStream<ProcessStreamEvent>
ProcessRunning::streamWithInput(const QString& executable, const QStringList&,
                                const std::optional<ProcessEnvironment>&,
                                std::shared_ptr<LiveProcessCancellation>, const QByteArray&) {
    // Hands back a stream that is already finished, holding one failedToStart event.
    auto [events, continuation] = EventStream<ProcessStreamEvent>::make();
    continuation.yield(ProcessStreamEvent::failedToStart(
        executable + QStringLiteral(" cannot be given input here")));
    continuation.finish();
    return std::move(events);
}

std::optional<QString> successfulOutput(ProcessRunning& runner, const QString& executable,
                                        const QStringList& arguments, CancellableProcess* latch) {
    try {
        const auto result = runUnderLatch(runner, executable, arguments, latch);
        if (result.exitCode != 0)
            return std::nullopt;
        // Output "  /usr/bin/java\n" gives "/usr/bin/java", while whitespace alone trims to empty
        // and gives absent.
        const QString output = result.stdout_.trimmed();
        return output.isEmpty() ? std::nullopt : std::optional(output);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace tovr
