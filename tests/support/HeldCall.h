#pragma once

#include "platform/StreamEvent.h"
#include "platform/WorkerTask.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tovr::test {

// A worker's call that a test holds open, as a child that is still working: it hands its
// sink what the test sends, and returns once the test ends it or its task is canceled. A
// canceled call hands on `lastWords` first, as a child's last lines and exit do.
class HeldCall : public std::enable_shared_from_this<HeldCall> {
public:
    explicit HeldCall(QList<StreamEvent> lastWords = {}) : lastWords_(std::move(lastWords)) {}

    void send(StreamEvent event) {
        std::lock_guard guard(lock_);
        queue_ << std::move(event);
        changed_.notify_all();
    }
    void end() {
        std::lock_guard guard(lock_);
        ended_ = true;
        changed_.notify_all();
    }
    bool wasCanceled() const {
        std::lock_guard guard(lock_);
        return canceled_;
    }

    // On the worker: blocks until the test ends the call or the task is canceled.
    void run(const StreamSink& sink, WorkerTask& task) {
        task.onCancel([self = shared_from_this()] {
            std::lock_guard guard(self->lock_);
            self->canceled_ = true;
            self->changed_.notify_all();
        });
        for (;;) {
            QList<StreamEvent> events;
            bool over = false;
            {
                std::unique_lock guard(lock_);
                changed_.wait(guard, [this] { return !queue_.isEmpty() || ended_ || canceled_; });
                events.swap(queue_);
                if (canceled_)
                    events << lastWords_;
                over = ended_ || canceled_;
            }
            for (auto& event : events)
                sink(std::move(event));
            if (over)
                return;
        }
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    QList<StreamEvent> queue_;
    QList<StreamEvent> lastWords_;
    bool ended_ = false;
    bool canceled_ = false;
};

// Worker calls a test scripts by name: each is recorded (its name, then its arguments) and
// answered with the events scripted for its name, else `completed(0)`. A script may hold its
// call open, as a child that is still working. Copies share the scripts and the record.
class ScriptedCalls {
public:
    struct Script {
        QList<StreamEvent> events;
        bool ends = true;
        // What a call held open still hands on once it is canceled.
        QList<StreamEvent> lastWords = {};
    };

    void script(const QString& name, Script script) {
        std::lock_guard guard(state_->lock);
        state_->scripts[name] = std::move(script);
    }
    void record(QStringList call) const {
        std::lock_guard guard(state_->lock);
        state_->calls.append(std::move(call));
    }
    // On the worker thread: blocks while the call is held open.
    void answer(QStringList call, const StreamSink& sink, WorkerTask& task) const {
        std::shared_ptr<HeldCall> held;
        Script script;
        {
            std::lock_guard guard(state_->lock);
            script = state_->scripts.value(call.first(), Script{{StreamEvent::completed(0)}});
            if (!script.ends)
                state_->open.append(
                    {call.first(), held = std::make_shared<HeldCall>(script.lastWords)});
            state_->calls.append(std::move(call));
        }
        for (const auto& event : script.events)
            held ? held->send(event) : sink(event);
        if (held)
            held->run(sink, task);
    }

    QList<QStringList> calls() const {
        std::lock_guard guard(state_->lock);
        return state_->calls;
    }
    QStringList callNames() const {
        QStringList names;
        for (const auto& call : calls())
            names << call.first();
        return names;
    }
    // The calls held open, in call order.
    QList<std::shared_ptr<HeldCall>> openCalls() const {
        std::lock_guard guard(state_->lock);
        QList<std::shared_ptr<HeldCall>> calls;
        for (const auto& [name, call] : state_->open)
            calls << call;
        return calls;
    }
    // The names of the calls held open whose task was canceled.
    QStringList canceledNames() const {
        std::lock_guard guard(state_->lock);
        QStringList names;
        for (const auto& [name, call] : state_->open)
            if (call->wasCanceled())
                names << name;
        return names;
    }

private:
    struct State {
        std::mutex lock;
        QMap<QString, Script> scripts;
        QList<QStringList> calls;
        QList<std::pair<QString, std::shared_ptr<HeldCall>>> open;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tovr::test
