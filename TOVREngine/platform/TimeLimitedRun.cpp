/*
 * Runs one process under a time limit. A watchdog thread cancels the process's handle if the limit
 * passes before the run returns. The outcome reports whether the process started, any failure
 * sentence, whether it took too long, and the result when it finished in time.
 */
#include "platform/TimeLimitedRun.h"

#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tovr {

namespace {

TimeLimitedRun runBounded(ProcessRunning& runner, const QString& executable,
                          const QStringList& arguments,
                          const std::optional<ProcessEnvironment>& environment,
                          std::chrono::milliseconds limit, CancellableProcess* latch,
                          bool endGroupOnExit) {
    TimeLimitedRun outcome;
    auto handle = std::make_shared<LiveProcessCancellation>();
    if (endGroupOnExit)
        handle->endGroupOnExit();
    if (latch)
        latch->registerHandle(handle);
    std::mutex lock;
    std::condition_variable wake;
    bool done = false, gaveUp = false;
    // Owned here and joined below: it ends the child when the limit passes first.
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        // With the predicate, wait_for returns false only when the limit passes while `done` is
        // still false.
        if (!wake.wait_for(guard, limit, [&] { return done; })) {
            gaveUp = true;
            // cancel() runs without the lock held, so the running thread can still take the lock
            // to set `done`.
            guard.unlock();
            handle->cancel();
        }
    });
    std::optional<RawProcessResult> result;
    try {
        // When the latch has already canceled the handle, runRaw is never called and `result`
        // stays empty.
        if (!handle->isCanceled())
            result = runner.runRaw(executable, arguments, environment, handle);
    } catch (const Error& error) {
        outcome.started = false;
        outcome.failure = error.description();
    } catch (const std::exception& error) {
        // The watchdog below must still be joined, and the caller told.
        outcome.failure = sentenceFor(error);
    } catch (...) {
        outcome.failure = QStringLiteral("Something unexpected went wrong.");
    }
    {
        std::lock_guard guard(lock);
        // `done` is set under the lock before the notify, and the join comes before `gaveUp` is
        // read, so the watchdog's write is seen.
        done = true;
    }
    wake.notify_all();
    watchdog.join();
    outcome.tookTooLong = gaveUp;
    // A result that arrived as the limit passed is still dropped, and only tookTooLong reports the
    // run.
    if (result && !gaveUp && !handle->isCanceled())
        outcome.result = std::move(result);
    return outcome;
}

} // namespace

TimeLimitedRun TimeLimitedRun::run(ProcessRunning& runner, const QString& executable,
                                   const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>& environment,
                                   std::chrono::milliseconds limit, CancellableProcess* latch,
                                   bool endGroupOnExit) {
    // What fails before the watchdog exists (no memory, no thread) fails the run alone.
    try {
        return runBounded(runner, executable, arguments, environment, limit, latch, endGroupOnExit);
    } catch (const std::exception& error) {
        // Here `started` is false, because runBounded did not complete.
        TimeLimitedRun outcome;
        outcome.started = false;
        outcome.failure = sentenceFor(error);
        return outcome;
    }
}

} // namespace tovr
