#pragma once

#include "platform/WorkerTask.h"

#include <QList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tovr::test {

// A worker's sink form run on a task of its own, which the test can cancel: the events it
// hands its sink, as they come. Going away waits for the call to return.
template <class Event> class TaskRun {
public:
    using Call = std::function<void(const std::function<void(Event)>& sink, WorkerTask& task)>;

    explicit TaskRun(Call call) {
        WorkerTask::launch(task_, [state = state_, call = std::move(call)](WorkerTask& self) {
            call(
                [state](Event event) {
                    std::lock_guard guard(state->lock);
                    state->events << std::move(event);
                    state->changed.notify_all();
                },
                self);
            std::lock_guard guard(state->lock);
            state->returned = true;
            state->changed.notify_all();
        });
    }
    ~TaskRun() { wait(); }

    void cancel() { task_->cancel(); }
    // Every event, once the call has returned.
    QList<Event> wait() {
        std::unique_lock guard(state_->lock);
        EXPECT_TRUE(state_->changed.wait_for(guard, std::chrono::seconds(10),
                                             [this] { return state_->returned; }));
        return state_->events;
    }
    [[nodiscard]] bool waitFor(const Event& event) {
        std::unique_lock guard(state_->lock);
        return state_->changed.wait_for(guard, std::chrono::seconds(10),
                                        [&] { return state_->events.contains(event); });
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        QList<Event> events;
        bool returned = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<WorkerTask> task_ = WorkerTask::make();
};

} // namespace tovr::test
