/*
 * Turns a child process's event stream into an Outcome and hands each output line to the caller as
 * it arrives. take() handles one event at a time. read() loops take() over a blocking stream until
 * an ending event arrives. run() registers a fresh cancellation handle with the latch, starts the
 * child with or without input, and then reads it.
 */
#include "platform/StreamedChild.h"

#include "platform/LiveProcessCancellation.h"

namespace tovr {

bool StreamedChild::take(const ProcessStreamEvent& event) {
    if (const auto* line = event.as<ProcessStreamEvent::Line>()) {
        if (onLine_)
            onLine_(line->text);
        // A line never ends the run, so reading goes on.
        return false;
    }
    if (const auto* exited = event.as<ProcessStreamEvent::Exited>()) {
        outcome_.exitCode = exited->code;
        return true;
    }
    if (const auto* failed = event.as<ProcessStreamEvent::FailedToStart>()) {
        outcome_.exitCode = -1;
        outcome_.startFailure = failed->message;
        return true;
    }
    // Any other kind of event is ignored, and reading goes on.
    return false;
}

StreamedChild::Outcome StreamedChild::read(EventStream<ProcessStreamEvent> events,
                                           const LineHandler& onLine) {
    StreamedChild child(onLine);
    // If the stream runs out without Exited or FailedToStart, the outcome keeps exitCode -1 and
    // has no startFailure.
    while (auto event = events.next())
        if (child.take(*event))
            break;
    return child.outcome();
}

StreamedChild::Outcome StreamedChild::run(ProcessRunning& process, const QString& executable,
                                          const QStringList& arguments,
                                          const std::optional<ProcessEnvironment>& environment,
                                          CancellableProcess* latch, const LineHandler& onLine,
                                          const std::optional<QByteArray>& input) {
    auto cancellation = std::make_shared<LiveProcessCancellation>();
    if (latch) {
        // This default Outcome has exitCode -1 and no startFailure, the same as a child that was
        // never tried.
        if (latch->isCanceled())
            return {};
        // The handle is registered before the stream starts, so the latch holds it for the child's
        // whole run.
        latch->registerHandle(cancellation);
    }
    return read(
        input ? process.streamWithInput(executable, arguments, environment, cancellation, *input)
              : process.stream(executable, arguments, environment, cancellation),
        onLine);
}

} // namespace tovr
