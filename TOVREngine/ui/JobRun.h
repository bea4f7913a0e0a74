#pragma once

#include "platform/StreamEvent.h"
#include "platform/UserActivity.h"
#include "platform/WorkerTask.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tovr {

// How one job of a run ended: succeeded, failed (with the exit code it ended with, when it
// told one) or canceled.
struct JobEnd {
    enum class Kind { succeeded, failed, canceled };
    Kind kind = Kind::failed;
    std::optional<qint32> exitCode;

    static JobEnd succeeded() { return {Kind::succeeded, 0}; }
    static JobEnd failed(std::optional<qint32> exitCode) { return {Kind::failed, exitCode}; }
    static JobEnd canceled() { return {Kind::canceled, std::nullopt}; }
    // A child's exit: 0 succeeded, any other code failed.
    static JobEnd exited(qint32 exitCode) { return exitCode == 0 ? succeeded() : failed(exitCode); }
    bool operator==(const JobEnd&) const = default;
};

// What an item weighs in a slice of a delivery: the characters it carries, so that a slice of a
// few huge lines is as short as one of many short lines.
inline qsizetype sliceLength(const QString& text) {
    return text.size();
}
inline qsizetype sliceLength(const StreamEvent& event) {
    if (const auto* output = event.as<StreamEvent::Output>())
        return output->text.size();
    if (const auto* page = event.as<StreamEvent::OpenBrowser>())
        return page->url.size();
    return 1;
}

// One run of a fix's jobs, for a screen model on the GUI thread. Each job is one blocking
// call (a service's sink form, a writer) on a worker thread of its own, and says how it
// ended. A failed job stops the run, or is reported and the run goes on, as the run was
// told. A job that ends canceled, or cancel(), cancels the job being run, skips the rest and
// ends the run canceled. What the jobs send reaches the GUI thread in batches, one queued call
// per burst, and a batch holds the GUI thread at most a frame's slice before the rest waits
// for the next turn of the event loop. A slice is capped by its items and by their characters
// (sliceLength), so a burst of huge lines is handed on a few at a time. While it runs, the Mac
// neither naps the application nor sleeps when idle.
template <class Item> class JobRun final : public QObject {
    struct Channel;

public:
    enum class OnFailure { stop, goOn };

    // How the whole run ended, told once: succeeded; failed, with the first job that failed
    // and its code; or canceled.
    struct End {
        JobEnd::Kind kind = JobEnd::Kind::succeeded;
        qsizetype failedJob = -1;
        std::optional<qint32> exitCode;
        bool operator==(const End&) const = default;
    };

    // A job's side, on its worker thread.
    class Context {
    public:
        // Queued for the GUI thread, in order; dropped once the run is canceled.
        void send(Item item) const { channel_->push(std::move(item)); }
        // The job's one cancel token: cancel() cancels it, and it ends whatever the job
        // waits on.
        WorkerTask& task() const { return task_; }
        bool isCanceled() const { return task_.isCanceled(); }

        // Calls `call(sink, task)`, a service's sink form, on this worker. Its `completed` or
        // `canceled` is the job's end (a cancel outweighs a code; neither: failed without a
        // code), and every other event goes to `forward`.
        template <class Call, class Forward> JobEnd follow(Call call, Forward forward) const {
            std::optional<JobEnd> end;
            call(
                [&](StreamEvent event) {
                    if (const auto* done = event.as<StreamEvent::Completed>()) {
                        if (!end || end->kind != JobEnd::Kind::canceled)
                            end = JobEnd::exited(done->exitCode);
                    } else if (event.as<StreamEvent::Canceled>()) {
                        end = JobEnd::canceled();
                    } else {
                        forward(std::move(event));
                    }
                },
                task_);
            return end.value_or(JobEnd::failed(std::nullopt));
        }

    private:
        friend class JobRun;
        Context(std::shared_ptr<Channel> channel, WorkerTask& task)
            : channel_(std::move(channel)), task_(task) {}

        std::shared_ptr<Channel> channel_;
        WorkerTask& task_;
    };

    // One job: blocks on its worker thread and says how it ended.
    using Job = std::function<JobEnd(const Context&)>;

    // What the run tells its model, each on the GUI thread.
    struct Handlers {
        // The items of a job, in order, a slice at a time; never after cancel().
        std::function<void(std::vector<Item>&)> items;
        // After each delivery: what came in may now be announced at once.
        std::function<void()> delivered;
        // Before job `index` starts; false skips it.
        std::function<bool(qsizetype index)> beforeJob;
        // After the last item of job `index`; not after cancel().
        std::function<void(qsizetype index, const JobEnd& end)> afterJob;
        // The run's one end. After cancel() it comes once the job being run has returned.
        std::function<void(const End& end)> ended;
    };

    JobRun(std::vector<Job> jobs, OnFailure onFailure, Handlers handlers, QObject* parent = nullptr)
        : QObject(parent), jobs_(std::move(jobs)), onFailure_(onFailure),
          handlers_(std::move(handlers)) {}

    // Going away stops the job being run; nothing more is told.
    ~JobRun() override {
        if (channel_)
            channel_->close(true);
        if (task_)
            task_->cancel();
    }

    void start() {
        if (std::exchange(started_, true))
            return;
        if (canceled_) {
            // Canceled before it began: it still ends the one way, on a later turn.
            QMetaObject::invokeMethod(
                this, [this] { finish(canceledEnd()); }, Qt::QueuedConnection);
            return;
        }
        activity_ = std::make_unique<UserActivity>(QStringLiteral("Running a setup step"));
        next();
    }

    void cancel() {
        if (ended_ || std::exchange(canceled_, true))
            return;
        if (channel_)
            channel_->close(false);
        if (task_)
            task_->cancel();
    }

    bool isRunning() const { return started_ && !ended_; }

    // How long one delivery may hold the GUI thread.
    static constexpr std::chrono::milliseconds kFrameBudget{2};
    // What one slice holds at most: items, and characters over its items.
    static constexpr std::size_t kSliceItems = 256;
    static constexpr qsizetype kSliceLength = 256 * 1024;

private:
    // One job's hand-over from its threads to the GUI thread.
    struct Channel : std::enable_shared_from_this<Channel> {
        explicit Channel(JobRun* owner) : owner(owner) {}

        void push(Item item) {
            std::lock_guard guard(lock);
            if (dropping)
                return;
            queue.push_back(std::move(item));
            post();
        }
        void end(JobEnd how) {
            std::lock_guard guard(lock);
            ended = how;
            post();
        }
        // Drops what is queued and all that comes; `ownerGone` also stops the end's post.
        void close(bool ownerGone) {
            std::lock_guard guard(lock);
            dropping = true;
            gone = gone || ownerGone;
            queue.clear();
        }
        // Under the lock: the owner closes the channel under it before it goes, and a call
        // already posted to it is discarded with it.
        void post() {
            if (posted || gone)
                return;
            posted = true;
            QMetaObject::invokeMethod(
                owner, [owner = owner, self = this->shared_from_this()] { owner->deliver(self); },
                Qt::QueuedConnection);
        }

        JobRun* owner; // only dereferenced on the GUI thread
        std::mutex lock;
        std::vector<Item> queue;
        std::optional<JobEnd> ended;
        bool posted = false;
        bool dropping = false;
        bool gone = false;
    };

    void next() {
        // A handler may cancel between jobs, when no job's task is there to take it.
        for (; index_ < qsizetype(jobs_.size()); ++index_) {
            if (handlers_.beforeJob && !handlers_.beforeJob(index_))
                continue;
            if (canceled_)
                break;
            launch(jobs_[std::size_t(index_)]);
            return;
        }
        finish(canceled_ ? canceledEnd()
                         : firstFailure_.value_or(End{JobEnd::Kind::succeeded, -1, 0}));
    }

    void launch(Job job) {
        channel_ = std::make_shared<Channel>(this);
        task_ = WorkerTask::make();
        WorkerTask::launch(task_, [channel = channel_, job = std::move(job)](WorkerTask& task) {
            JobEnd how = JobEnd::failed(std::nullopt);
            try {
                how = job(Context(channel, task));
            } catch (...) {
                // A job that could not even start failed; its own lines said why, if any.
            }
            channel->end(task.isCanceled() ? JobEnd::canceled() : how);
        });
    }

    void deliver(const std::shared_ptr<Channel>& channel) {
        if (channel != channel_)
            return;
        QElapsedTimer clock;
        clock.start();
        const qint64 budget = std::chrono::nanoseconds(kFrameBudget).count();
        std::optional<JobEnd> ended;
        std::vector<Item> slice;
        for (;;) {
            if (takenNext_ == taken_.size()) {
                taken_.clear();
                takenNext_ = 0;
                // Everything so far in one go, so the producer meets the lock once per call.
                std::lock_guard guard(channel->lock);
                taken_.swap(channel->queue);
                if (taken_.empty()) {
                    channel->posted = false;
                    ended = channel->ended;
                    // Nothing is sent after the end: the producer's buffer goes now, not
                    // whenever its thread lets the channel go.
                    if (ended)
                        std::vector<Item>().swap(channel->queue);
                    break;
                }
            }
            const std::size_t end = std::min(taken_.size(), takenNext_ + kSliceItems);
            slice.clear();
            for (qsizetype length = 0; takenNext_ < end; ++takenNext_) {
                length += sliceLength(taken_[takenNext_]);
                if (!slice.empty() && length > kSliceLength)
                    break;
                slice.push_back(std::move(taken_[takenNext_]));
            }
            if (!canceled_ && handlers_.items)
                handlers_.items(slice);
            if (clock.nsecsElapsed() >= budget) {
                // The rest in a call of its own, after the event loop has had its turn.
                QMetaObject::invokeMethod(
                    this, [this, channel] { deliver(channel); }, Qt::QueuedConnection);
                break;
            }
        }
        if (handlers_.delivered && !canceled_)
            handlers_.delivered();
        if (ended)
            jobEnded(*ended);
    }

    void jobEnded(const JobEnd& how) {
        channel_.reset();
        task_.reset();
        // A flood's buffer is as long as the flood; the next job grows its own (clear()
        // would keep the capacity).
        std::vector<Item>().swap(taken_);
        takenNext_ = 0;
        if (canceled_) {
            finish(canceledEnd());
            return;
        }
        if (handlers_.afterJob)
            handlers_.afterJob(index_, how);
        if (how.kind == JobEnd::Kind::canceled) {
            canceled_ = true;
            finish(canceledEnd());
            return;
        }
        if (how.kind == JobEnd::Kind::failed && !firstFailure_)
            firstFailure_ = End{JobEnd::Kind::failed, index_, how.exitCode};
        if (how.kind == JobEnd::Kind::failed && onFailure_ == OnFailure::stop) {
            finish(*firstFailure_);
            return;
        }
        ++index_;
        next();
    }

    static End canceledEnd() { return End{JobEnd::Kind::canceled, -1, std::nullopt}; }

    void finish(const End& how) {
        if (std::exchange(ended_, true))
            return;
        activity_.reset();
        if (handlers_.ended)
            handlers_.ended(how);
    }

    std::vector<Job> jobs_;
    OnFailure onFailure_;
    Handlers handlers_;
    qsizetype index_ = 0;
    bool started_ = false;
    bool canceled_ = false;
    bool ended_ = false;
    std::optional<End> firstFailure_;
    // The job being run, while it runs.
    std::shared_ptr<Channel> channel_;
    std::shared_ptr<WorkerTask> task_;
    // Taken from the channel, not yet handed on; GUI thread only.
    std::vector<Item> taken_;
    std::size_t takenNext_ = 0;
    std::unique_ptr<UserActivity> activity_;
};

} // namespace tovr
