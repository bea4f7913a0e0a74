#include "platform/WorkerThreads.h"

#include "platform/Leftovers.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/PosixChild.h"

#include <algorithm>

namespace tovr {

WorkerThreads& WorkerThreads::shared() {
    static WorkerThreads threads;
    return threads;
}

WorkerThreads::~WorkerThreads() {
    shutdown();
}

void WorkerThreads::joinFinishedLocked(std::list<Entry>& finished) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (*it->done) {
            auto next = std::next(it);
            finished.splice(finished.end(), entries_, it);
            it = next;
        } else {
            ++it;
        }
    }
}

void WorkerThreads::start(std::shared_ptr<ChildProcess> child, std::function<void()> body) {
    std::list<Entry> finished;
    {
        std::lock_guard guard(mutex_);
        joinFinishedLocked(finished);
        ++started_;
        auto done = std::make_shared<bool>(false);
        entries_.push_back(Entry{std::move(child), done, {}});
        auto& entry = entries_.back();
        entry.thread = std::thread([this, done, body = std::move(body)] {
            body();
            std::lock_guard guard(mutex_);
            *done = true;
            ended_.notify_all();
        });
    }
    for (auto& e : finished)
        e.thread.join(); // each has set `done` as its last act
}

void WorkerThreads::shutdown() {
    shutdownUntil(std::nullopt);
}

bool WorkerThreads::shutdown(std::chrono::milliseconds bound) {
    return shutdownUntil(std::chrono::steady_clock::now() + bound);
}

bool WorkerThreads::quit(std::chrono::milliseconds bound) {
    // A probe run without a cancel of its own is reached here, through its child.
    PosixChild::terminateAll();
    const bool ended = shutdown(bound);
    PosixChild::killAll();
    const bool joined = ended || shutdown(std::chrono::milliseconds(500));
    // What outlived the children we reaped: groups, daemons that left them, adopted orphans.
    Leftovers::endAll();
    return joined;
}

bool WorkerThreads::shutdownUntil(std::optional<std::chrono::steady_clock::time_point> deadline) {
    // A worker being joined may still start a child (terminated at once by its canceled
    // latch); its reader thread joins the list afterwards, so repeat until nothing is left.
    for (;;) {
        std::list<Entry> all;
        {
            std::lock_guard guard(mutex_);
            all.swap(entries_);
        }
        if (all.empty())
            return true;
        for (auto& e : all)
            if (e.child)
                e.child->terminate();
        bool late = false;
        if (deadline) {
            std::unique_lock guard(mutex_);
            const auto allDone = [&all] {
                return std::all_of(all.begin(), all.end(), [](const Entry& e) { return *e.done; });
            };
            if (!ended_.wait_until(guard, *deadline, allDone)) {
                late = true;
                for (auto it = all.begin(); it != all.end();) {
                    auto next = std::next(it);
                    if (!*it->done)
                        entries_.splice(entries_.end(), all, it);
                    it = next;
                }
            }
        }
        for (auto& e : all)
            if (e.thread.joinable())
                e.thread.join();
        if (late)
            return false;
    }
}

std::size_t WorkerThreads::liveCount() {
    std::list<Entry> finished;
    std::size_t n;
    {
        std::lock_guard guard(mutex_);
        joinFinishedLocked(finished);
        n = entries_.size();
    }
    for (auto& e : finished)
        e.thread.join();
    return n;
}

std::size_t WorkerThreads::startedCount() {
    std::lock_guard guard(mutex_);
    return started_;
}

} // namespace tovr
