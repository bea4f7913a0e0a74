#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tovr {

// How a stream ended, as its termination callback learns it.
enum class StreamTermination { finished, canceled };

// Many events handed over at once and made only when the consumer takes them, so that the
// work and the memory of each event stay on the thread that uses it.
template <class T> class EventBatch {
public:
    virtual ~EventBatch() = default;
    virtual std::size_t size() const = 0;
    // Makes event `i`; each index is asked for once, in order.
    virtual T make(std::size_t i) = 0;
};

namespace detail {

// One queued event, or a batch of events still to be made.
template <class T> using QueuedEvents = std::variant<T, std::unique_ptr<EventBatch<T>>>;

template <class T> struct EventStreamState {
    std::mutex m;
    std::condition_variable cv;
    int waiters = 0; // consumers blocked in next(): only they need a wake-up
    // A vector, not a deque: the consumer swaps it for its own emptied one, so the two
    // buffers change hands and a busy stream stops allocating for its queue.
    std::vector<QueuedEvents<T>> queue;
    bool finished = false;   // the producer finished; the queue may still hold events
    bool terminated = false; // finished or canceled: no more events are accepted
    bool terminationRan = false;
    StreamTermination reason = StreamTermination::finished;
    std::function<void(StreamTermination)> onTermination;

    // Runs the termination callback exactly once, outside every lock.
    void runTermination() {
        std::function<void(StreamTermination)> f;
        StreamTermination why;
        {
            std::lock_guard lock(m);
            if (!terminated)
                return;
            if (!terminationRan && onTermination) {
                terminationRan = true;
                f = std::move(onTermination);
                onTermination = nullptr;
            }
            why = reason;
        }
        if (f)
            f(why);
    }
};

} // namespace detail

template <class T> class EventStream;

// The producer's side of an EventStream. Copies share the stream.
template <class T> class EventContinuation {
public:
    EventContinuation() = default;

    // Adds an event. Returns false (and drops the event) once the stream has ended.
    bool yield(T value) const {
        return put(
            [&](auto& queue) { queue.emplace_back(std::in_place_index<0>, std::move(value)); });
    }

    // Adds a batch's events under one lock, in order; the consumer makes each event as it
    // takes it.
    bool yieldBatch(std::unique_ptr<EventBatch<T>> batch) const {
        if (!batch || batch->size() == 0)
            return !isTerminated();
        return put(
            [&](auto& queue) { queue.emplace_back(std::in_place_index<1>, std::move(batch)); });
    }

    // Ends the stream; events already yielded are still delivered. Idempotent.
    void finish() const {
        if (!s_)
            return;
        {
            std::lock_guard lock(s_->m);
            if (s_->terminated)
                return;
            s_->terminated = true;
            s_->finished = true;
            s_->reason = StreamTermination::finished;
            s_->cv.notify_all();
        }
        s_->runTermination();
    }

    // True once the stream has ended (finished, or the consumer canceled or dropped it).
    bool isTerminated() const {
        if (!s_)
            return true;
        std::lock_guard lock(s_->m);
        return s_->terminated;
    }

    // Installs the callback that runs once when the stream ends; runs it at once when the
    // stream has ended already.
    void onTermination(std::function<void(StreamTermination)> f) const {
        if (!s_)
            return;
        {
            std::lock_guard lock(s_->m);
            s_->onTermination = std::move(f);
        }
        s_->runTermination();
    }

private:
    friend class EventStream<T>;
    explicit EventContinuation(std::shared_ptr<detail::EventStreamState<T>> s) : s_(std::move(s)) {}

    // Queues with `enqueue` for the consumer and wakes it when it waits.
    template <class Enqueue> bool put(Enqueue&& enqueue) const {
        if (!s_)
            return false;
        bool wake = false;
        {
            std::lock_guard lock(s_->m);
            if (s_->terminated)
                return false;
            enqueue(s_->queue);
            wake = s_->waiters > 0;
        }
        // Outside the lock, so that the woken consumer does not block on it at once.
        if (wake)
            s_->cv.notify_all();
        return true;
    }
    std::shared_ptr<detail::EventStreamState<T>> s_;
};

// An unbounded, thread-safe stream of events with one consumer, which pulls with next().
// Dropping or cancelling the stream ends it: the producer's further events are discarded and
// its termination callback runs.
template <class T> class EventStream {
public:
    using Continuation = EventContinuation<T>;

    static std::pair<EventStream, Continuation> make() {
        auto s = std::make_shared<detail::EventStreamState<T>>();
        return {EventStream(s), Continuation(s)};
    }

    EventStream() = default;
    EventStream(EventStream&& other) noexcept
        : s_(std::move(other.s_)), local_(std::move(other.local_)),
          localNext_(std::exchange(other.localNext_, 0)),
          batchNext_(std::exchange(other.batchNext_, 0)) {}
    EventStream& operator=(EventStream&& other) noexcept {
        if (this != &other) {
            cancel();
            s_ = std::move(other.s_);
            local_ = std::move(other.local_);
            localNext_ = std::exchange(other.localNext_, 0);
            batchNext_ = std::exchange(other.batchNext_, 0);
        }
        return *this;
    }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    ~EventStream() { cancel(); }

    // Blocks until the next event; absent at the end of the stream or after cancel().
    std::optional<T> next() {
        std::optional<T> event; // the one object returned, so that it is built in place
        if (localNext_ >= local_.size() && !refill())
            return event;
        auto& item = local_[localNext_];
        if (auto* v = std::get_if<0>(&item)) {
            event.emplace(std::move(*v));
            ++localNext_;
            return event;
        }
        // A batch is never empty; it is let go as soon as its last event is made.
        auto& batch = std::get<1>(item);
        event.emplace(batch->make(batchNext_++));
        if (batchNext_ >= batch->size()) {
            batch.reset();
            ++localNext_;
            batchNext_ = 0;
        }
        return event;
    }

    // The consumer stops listening: buffered events are dropped and the termination callback
    // runs (if it has not).
    void cancel() {
        local_.clear();
        localNext_ = batchNext_ = 0;
        if (!s_)
            return;
        cancelState(s_);
        s_.reset();
    }

private:
    explicit EventStream(std::shared_ptr<detail::EventStreamState<T>> s) : s_(std::move(s)) {}

    // Takes everything queued at once, so a fast producer and the consumer meet at the lock
    // once per batch rather than once per event. False when there is nothing to take.
    bool refill() {
        if (!s_)
            return false;
        local_.clear(); // keeps its capacity for the producer
        localNext_ = batchNext_ = 0;
        std::unique_lock lock(s_->m);
        ++s_->waiters;
        s_->cv.wait(lock, [&] { return !s_->queue.empty() || s_->terminated; });
        --s_->waiters;
        if (s_->reason == StreamTermination::canceled && s_->terminated)
            return false;
        local_.swap(s_->queue);
        return !local_.empty();
    }

    static void cancelState(const std::shared_ptr<detail::EventStreamState<T>>& s) {
        {
            std::lock_guard lock(s->m);
            s->queue.clear();
            if (!s->terminated) {
                s->terminated = true;
                s->reason = StreamTermination::canceled;
            }
            s->cv.notify_all();
        }
        s->runTermination();
    }

    std::shared_ptr<detail::EventStreamState<T>> s_;
    // Taken from the shared queue, owned by the consumer alone.
    std::vector<detail::QueuedEvents<T>> local_;
    std::size_t localNext_ = 0; // the next item of local_ to hand out
    std::size_t batchNext_ = 0; // when that item is a batch, its next event
};

} // namespace tovr
