/*
 * Runs the demo Mac's commands without starting any process: each one goes to DemoShell, whose
 * DemoReply carries the output lines, an exit code and deferred file changes (effects). run()
 * applies the effects and returns all output at once; stream() and streamWithInput() replay the
 * lines on a worker thread, pausing before each, and apply the effects only if the stream was not
 * cancelled. DemoChild is the handle the cancellation holds, and terminating it wakes the paused
 * thread at once. A mutex shared with those threads makes sure effects from different commands are
 * applied one command at a time.
 */
#include "demo/DemoProcessRunner.h"

#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/WorkerThreads.h"

#include <QLoggingCategory>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <thread>

namespace tovr {

namespace {

Q_LOGGING_CATEGORY(lcDemo, "tovr.demo")

// A streamed demo program as its cancellation handle sees it: terminating wakes its
// thread at once.
class DemoChild final : public ChildProcess {
public:
    bool isRunning() const override {
        // The mutex guards both flags, since they are read on the stream thread and set from the
        // cancellation side.
        std::lock_guard guard(lock_);
        return running_;
    }
    void terminate() override {
        std::lock_guard guard(lock_);
        terminated_ = true;
        // notify_all wakes a thread waiting in pause() so it stops without waiting out its delay.
        wake_.notify_all();
    }
    // Waits `delay`; false when terminated first (or before).
    bool pause(std::chrono::milliseconds delay) {
        std::unique_lock guard(lock_);
        // The predicate is checked before waiting, so a child already terminated returns false at
        // once; a delay that runs out returns true.
        return !wake_.wait_for(guard, delay, [this] { return terminated_; });
    }
    bool isTerminated() const {
        std::lock_guard guard(lock_);
        return terminated_;
    }
    void ended() {
        std::lock_guard guard(lock_);
        // Cleared just before the exit event, so the cancellation sees the program as ended from
        // then on.
        running_ = false;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = true;
    bool terminated_ = false;
};

} // namespace

DemoProcessRunner::DemoProcessRunner(std::shared_ptr<SandboxFileSystem> fs, Pace pace,
                                     const QString& failingInstall)
    : fs_(fs), shell_(std::move(fs), failingInstall), pace_(pace) {}

ProcessEnvironment DemoProcessRunner::baseEnvironment() const {
    // HOME is the host path behind the Mac's home, the only variable a caller receives.
    return {{QStringLiteral("HOME"), fs_->hostPath(fs_->homeDirectory())}};
}

void DemoProcessRunner::apply(const DemoReply& reply, std::mutex& lock) {
    std::lock_guard guard(lock);
    for (const auto& effect : reply.effects) {
        // A failing effect is logged and the rest are still applied; only Error is caught, so
        // other exceptions propagate.
        try {
            effect();
        } catch (const Error& e) {
            qCWarning(lcDemo) << "The demo Mac could not change a file:" << e.description();
        }
    }
}

ProcessResult DemoProcessRunner::run(const QString& executable, const QStringList& arguments,
                                     const std::optional<ProcessEnvironment>&) {
    if (pace_.commandDelay.count() > 0)
        std::this_thread::sleep_for(pace_.commandDelay);
    const DemoReply reply = shell_.run(executable, arguments);
    // A missing or relative executable throws as a failed launch, with ENOENT, before any effect
    // is applied.
    if (reply.launchError)
        throw SystemError(ENOENT, *reply.launchError);
    // Effects are applied before the output is returned, so a caller's next command already sees
    // the changed files.
    apply(reply, *effectsLock_);
    ProcessResult result{reply.exitCode, {}, {}};
    for (const auto& line : reply.lines)
        (line.toStderr ? result.stderr_ : result.stdout_) += line.text + u'\n';
    return result;
}

EventStream<ProcessStreamEvent>
DemoProcessRunner::stream(const QString& executable, const QStringList& arguments,
                          const std::optional<ProcessEnvironment>&,
                          std::shared_ptr<LiveProcessCancellation> cancellation) {
    return streamReply(shell_.run(executable, arguments), std::move(cancellation));
}

EventStream<ProcessStreamEvent>
DemoProcessRunner::streamWithInput(const QString& executable, const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>&,
                                   std::shared_ptr<LiveProcessCancellation> cancellation,
                                   const QByteArray& input) {
    // streamWithInput passes the input to the shell; stream passes none.
    return streamReply(shell_.run(executable, arguments, input), std::move(cancellation));
}

EventStream<ProcessStreamEvent>
DemoProcessRunner::streamReply(DemoReply reply,
                               std::shared_ptr<LiveProcessCancellation> cancellation) {
    auto [events, continuation] = EventStream<ProcessStreamEvent>::make();
    if (reply.launchError) {
        // A command that cannot start reports only failedToStart, with no exit event.
        continuation.yield(ProcessStreamEvent::failedToStart(*reply.launchError));
        continuation.finish();
        return std::move(events);
    }
    auto child = std::make_shared<DemoChild>();
    if (!cancellation)
        cancellation = std::make_shared<LiveProcessCancellation>();
    cancellation->attach(child);
    // The consumer leaving ends the program, as it would a real child.
    continuation.onTermination([cancellation](StreamTermination) { cancellation->cancel(); });

    // An init-capture: clang before 16 cannot capture a structured binding by name.
    WorkerThreads::shared().start(child, [child, continuation = continuation,
                                          reply = std::move(reply), pace = pace_,
                                          lock = effectsLock_] {
        for (const auto& line : reply.lines) {
            // The wait is lineDelay times the line's pause: with the default 300 ms, pause 2 waits
            // 600 ms and pause 0 not at all.
            if (child->isTerminated() || !child->pause(pace.lineDelay * line.pause))
                break;
            continuation.yield(ProcessStreamEvent::line(line.text));
        }
        // A terminated stream reports SIGTERM as its code and skips the effects, so nothing is
        // changed on the Mac.
        qint32 code = SIGTERM; // what a terminated child reports
        if (!child->isTerminated()) {
            apply(reply, *lock);
            code = reply.exitCode;
        }
        // The child is marked ended before the exit event is sent.
        child->ended();
        continuation.yield(ProcessStreamEvent::exited(code));
        continuation.finish();
    });
    return std::move(events);
}

} // namespace tovr
