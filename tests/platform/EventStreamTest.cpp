/*
 * Tests EventStream, made as a pair of a stream that is read with next() and a continuation that
 * is copied to producers. Events yielded from another thread come out in order. next() returns an
 * empty optional after the end. The termination callback runs exactly once, with either finished
 * or canceled, even when it is installed late. Batches add lazily built events in their place in
 * the queue.
 */
#include "platform/EventStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tovr;

TEST(EventStream, DeliversInOrderThenEnds) {
    auto [stream, c] = EventStream<int>::make();
    std::atomic<int> terminations{0};
    // Seeded with canceled, so the final check proves that the callback overwrote it.
    StreamTermination why = StreamTermination::canceled;
    c.onTermination([&](StreamTermination t) {
        why = t;
        ++terminations;
    });
    // The producer holds its own copy of the continuation. Calling finish twice must still fire
    // the termination callback only once.
    std::thread producer([c = c] {
        for (int i = 0; i < 1000; ++i)
            c.yield(i);
        c.finish();
        c.finish();
    });
    int expected = 0;
    // The loop ends only when next() returns an empty optional, after all 1000 events and the
    // finish.
    while (auto v = stream.next())
        EXPECT_EQ(*v, expected++);
    producer.join();
    EXPECT_EQ(expected, 1000);
    EXPECT_EQ(terminations.load(), 1);
    EXPECT_EQ(why, StreamTermination::finished);
}

TEST(EventStream, DroppingTheStreamCancelsOnceAndRejectsLaterEvents) {
    std::atomic<int> terminations{0};
    EventStream<int>::Continuation c;
    {
        auto [stream, cont] = EventStream<int>::make();
        c = cont;
        c.onTermination([&](StreamTermination t) {
            EXPECT_EQ(t, StreamTermination::canceled);
            ++terminations;
        });
        EXPECT_TRUE(c.yield(1));
    }
    // Once the stream is destroyed, yield returns false and the continuation reports termination.
    // A later finish does not run the callback again.
    EXPECT_FALSE(c.yield(2));
    EXPECT_TRUE(c.isTerminated());
    c.finish();
    EXPECT_EQ(terminations.load(), 1);
}

TEST(EventStream, TerminationInstalledAfterTheEndRunsAtOnce) {
    auto [stream, c] = EventStream<int>::make();
    c.finish();
    bool ran = false;
    // A callback installed after termination runs immediately with the stored reason.
    c.onTermination([&](StreamTermination t) { ran = t == StreamTermination::finished; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(stream.next().has_value());
}

// A batch's events are made as they are taken, in their place among single events.
TEST(EventStream, BatchedEventsKeepTheirPlace) {
    // A batch reports its size and builds event i on demand; this one yields first, first+1 and so
    // on, up to count events.
    struct Counting : EventBatch<int> {
        int first, count;
        Counting(int first, int count) : first(first), count(count) {}
        std::size_t size() const override { return std::size_t(count); }
        int make(std::size_t i) override { return first + int(i); }
    };
    auto [stream, c] = EventStream<int>::make();
    c.yield(0);
    c.yieldBatch(std::make_unique<Counting>(1, 3));
    // A zero-length batch adds nothing and does not end the stream.
    c.yieldBatch(std::make_unique<Counting>(99, 0));
    c.yield(4);
    // Taking two events before the third batch shows the order of yields is kept: 0, then 1 from
    // the first batch.
    std::vector<int> seen{*stream.next(), *stream.next()};
    c.yieldBatch(std::make_unique<Counting>(5, 2));
    c.finish();
    while (auto v = stream.next())
        seen.push_back(*v);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}
