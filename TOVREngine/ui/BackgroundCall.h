#pragma once

#include "platform/Error.h"
#include "platform/GuiThreadDelivery.h"
#include "platform/WorkerTask.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tovr {

// Runs the blocking `work` on a worker thread (owned by WorkerThreads, joined at
// shutdown) and hands its result to `done` on the GUI thread. `done` never runs once
// `receiver` is gone or the returned task was canceled, so a model that moved on or went
// away never sees a late result. Call on the GUI thread.
//
// `work` takes the WorkerTask& and returns a value (or nothing); `done` takes that value.
// With `failed`, a `work` that throws (anything at all: out of memory too) hands `failed` the
// sentence for it on the GUI thread instead, so its end always reaches the receiver.
template <class Work, class Done, class Failed>
std::shared_ptr<WorkerTask> runInBackground(QObject* receiver, Work work, Done done,
                                            Failed failed) {
    using Result = std::invoke_result_t<Work&, WorkerTask&>;
    static_assert(!std::is_void_v<Result>, "a failing call hands on a result");
    auto task = WorkerTask::make();
    QPointer<QObject> guard(receiver);
    std::weak_ptr<WorkerTask> weak = task;
    WorkerTask::launch(task, [guard, weak, work = std::move(work), done = std::move(done),
                              failed = std::move(failed)](WorkerTask& self) mutable {
        std::optional<Result> result;
        QString failure;
        try {
            result.emplace(work(self));
        } catch (const std::exception& error) {
            failure = sentenceFor(error);
        } catch (...) {
            failure = QStringLiteral("Something unexpected went wrong.");
        }
        deliverToGuiThread(guard, weak,
                           [done = std::move(done), failed = std::move(failed),
                            result = std::move(result), failure]() mutable {
                               if (result)
                                   done(std::move(*result));
                               else
                                   failed(failure);
                           });
    });
    return task;
}

template <class Work, class Done>
std::shared_ptr<WorkerTask> runInBackground(QObject* receiver, Work work, Done done) {
    auto task = WorkerTask::make();
    QPointer<QObject> guard(receiver);
    std::weak_ptr<WorkerTask> weak = task;
    WorkerTask::launch(task, [guard, weak, work = std::move(work),
                              done = std::move(done)](WorkerTask& self) mutable {
        using Result = std::invoke_result_t<Work&, WorkerTask&>;
        if constexpr (std::is_void_v<Result>) {
            work(self);
            deliverToGuiThread(guard, weak, [done = std::move(done)]() mutable { done(); });
        } else {
            Result result = work(self);
            deliverToGuiThread(guard, weak,
                               [done = std::move(done), result = std::move(result)]() mutable {
                                   done(std::move(result));
                               });
        }
    });
    return task;
}

} // namespace tovr
