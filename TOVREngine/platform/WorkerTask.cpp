/*
 * Runs a task's body on a WorkerThreads thread and carries its cancellation: cancel() sets a flag
 * once under the lock, wakes sleepFor() waiters and runs the actions registered through
 * onCancel(), which latch() and transfer() use to cancel what they hand out. WorkerThreads is
 * given only a TaskHandle holding a weak reference, so shutdown cancels a task that is still
 * alive, and the handle reports not running once the task is gone.
 */
#include "platform/WorkerTask.h"

#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/Logging.h"
#include "platform/WorkerThreads.h"

#include <exception>

namespace tovr {

namespace {

// How WorkerThreads sees a task: terminating it cancels it, so shutdown ends the work
// before it joins the thread.
class TaskHandle final : public ChildProcess {
public:
    explicit TaskHandle(std::weak_ptr<WorkerTask> task) : task_(std::move(task)) {}
    bool isRunning() const override { return !task_.expired(); }
    void terminate() override {
        if (auto task = task_.lock())
            task->cancel();
    }

private:
    std::weak_ptr<WorkerTask> task_;
};

} // namespace

void WorkerTask::launch(const std::shared_ptr<WorkerTask>& task, Body body) {
    WorkerThreads::shared().start(
        std::make_shared<TaskHandle>(task), [task, body = std::move(body)] {
            // The last net: an exception leaving a thread would end the application. The work
            // itself reports its failures; this one is only logged.
            try {
                // The lambda holds `task` by value, so the task outlives every use the body makes
                // of it.
                body(*task);
            } catch (const std::exception& error) {
                qCWarning(lcProcess) << "A worker ended on an exception:" << sentenceFor(error);
            } catch (...) {
                qCWarning(lcProcess) << "A worker ended on an exception.";
            }
        });
}

void WorkerTask::cancel() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(lock_);
        if (canceled_)
            return;
        canceled_ = true;
        // swap empties the list so each action runs once; they run after the lock is released so
        // an action that calls back into this task does not deadlock.
        actions.swap(actions_);
    }
    wake_.notify_all();
    for (auto& action : actions)
        action();
}

bool WorkerTask::isCanceled() const {
    std::lock_guard guard(lock_);
    return canceled_;
}

void WorkerTask::onCancel(std::function<void()> action) {
    {
        std::lock_guard guard(lock_);
        if (!canceled_) {
            actions_.push_back(std::move(action));
            return;
        }
    }
    // Already canceled: the action runs at once, on the caller's thread, outside the lock.
    action();
}

bool WorkerTask::sleepFor(std::chrono::nanoseconds duration) {
    std::unique_lock guard(lock_);
    // wait_for with a predicate returns true when canceled, so this returns false on a cancel and
    // true after the full duration.
    return !wake_.wait_for(guard, duration, [this] { return canceled_; });
}

std::shared_ptr<CancellableProcess> WorkerTask::latch() {
    auto latch = std::make_shared<CancellableProcess>();
    onCancel([latch] { latch->cancel(); });
    return latch;
}

std::shared_ptr<HTTPCancellation> WorkerTask::transfer() {
    auto transfer = std::make_shared<HTTPCancellation>();
    onCancel([transfer] { transfer->cancel(); });
    return transfer;
}

} // namespace tovr
