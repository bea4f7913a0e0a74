#include "platform/TimeLimitedRun.h"

#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovr {

TimeLimitedRun TimeLimitedRun::run(ProcessRunning& runner, const QString& executable,
                                   const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>& environment,
                                   std::chrono::milliseconds limit, CancellableProcess* latch) {
    TimeLimitedRun outcome;
    auto handle = std::make_shared<LiveProcessCancellation>();
    if (latch)
        latch->registerHandle(handle);
    std::mutex lock;
    std::condition_variable wake;
    bool done = false, gaveUp = false;
    // Owned here and joined below: it ends the child when the limit passes first.
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!wake.wait_for(guard, limit, [&] { return done; })) {
            gaveUp = true;
            guard.unlock();
            handle->cancel();
        }
    });
    std::optional<RawProcessResult> result;
    try {
        if (!handle->isCanceled())
            result = runner.runRaw(executable, arguments, environment, handle);
    } catch (const Error&) {
        outcome.started = false;
    }
    {
        std::lock_guard guard(lock);
        done = true;
    }
    wake.notify_all();
    watchdog.join();
    outcome.tookTooLong = gaveUp;
    if (result && !gaveUp && !handle->isCanceled())
        outcome.result = std::move(result);
    return outcome;
}

} // namespace tovr
