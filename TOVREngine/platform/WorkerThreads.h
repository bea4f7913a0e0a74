#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tovr {

class ChildProcess;

// Owns the reader threads of streamed children. A thread that has ended is joined on the
// next start; shutdown() terminates every child still running and joins every thread, so
// nothing outlives the application.
class WorkerThreads {
public:
    static WorkerThreads& shared();
    ~WorkerThreads();

    // Runs `body` on a new thread that watches `child`.
    void start(std::shared_ptr<ChildProcess> child, std::function<void()> body);
    // Terminates every tracked child and joins every thread. Later starts still work.
    void shutdown();
    // As shutdown(), but waits at most `bound` for the threads to end: false when some did
    // not (stuck where no cancel reaches), which stay tracked and must not be waited for.
    bool shutdown(std::chrono::milliseconds bound);
    // The quit: every child of ours, tracked here or not, is asked to end with its group and
    // the threads are waited for at most `bound`; then what is left of the children is
    // killed and the threads get a moment more, and what they left is ended (Leftovers).
    // False when some thread still runs.
    bool quit(std::chrono::milliseconds bound);
    // Threads not yet joined (for tests).
    std::size_t liveCount();
    // Threads started so far (for tests).
    std::size_t startedCount();

private:
    struct Entry {
        std::shared_ptr<ChildProcess> child;
        std::shared_ptr<bool> done; // guarded by mutex_
        std::thread thread;
    };
    void joinFinishedLocked(std::list<Entry>& finished);
    bool shutdownUntil(std::optional<std::chrono::steady_clock::time_point> deadline);

    std::mutex mutex_;
    std::condition_variable ended_; // a thread set its `done`
    std::list<Entry> entries_;
    std::size_t started_ = 0; // guarded by mutex_
};

} // namespace tovr
