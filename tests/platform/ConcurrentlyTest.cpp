/*
 * Exercises the concurrency helpers. concurrently runs several callables at once and returns their
 * results in argument order; concurrentlyMap applies one function to every element of a list.
 * Timing bounds show that the calls overlap, including nested blocking maps, and an exception from
 * one call surfaces only after the others have ended. releaseOnWorker is checked through
 * WorkerThreads::shared(), which counts started workers, and through a spin helper that waits
 * until no worker runs.
 */
#include "platform/Concurrently.h"
#include "platform/ReleaseOnWorker.h"
#include "platform/WorkerThreads.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace tovr;
using namespace std::chrono;

TEST(Concurrently, RunsTheCallsAtOnceAndKeepsTheirResults) {
    const auto start = steady_clock::now();
    // Four one-second sleeps finish under three seconds only if they overlap. The results come
    // back in argument order, each with its own type.
    auto [a, b, c, d] = concurrently(
        [] {
            std::this_thread::sleep_for(milliseconds(1000));
            return 1;
        },
        [] {
            std::this_thread::sleep_for(milliseconds(1000));
            return QString("two");
        },
        [] {
            std::this_thread::sleep_for(milliseconds(1000));
            return 3.0;
        },
        [] {
            std::this_thread::sleep_for(milliseconds(1000));
            return true;
        });
    EXPECT_LT(steady_clock::now() - start, milliseconds(3000)); // 4 s one after another
    EXPECT_TRUE(d);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, "two");
    EXPECT_EQ(c, 3.0);
}

TEST(Concurrently, NestedBlockingUseDoesNotStarve) {
    // 16 outer calls each waiting on 16 inner ones: a small bounded pool would deadlock.
    QList<int> outer(16);
    const auto start = steady_clock::now();
    auto sums = concurrentlyMap(outer, [](int) {
        QList<int> inner(16, 1);
        auto ones = concurrentlyMap(inner, [](int v) {
            std::this_thread::sleep_for(milliseconds(50));
            return v;
        });
        // Each inner map returns sixteen ones, so every outer sum is 16, and the result list holds
        // sixteen of them.
        int sum = 0;
        for (int v : ones)
            sum += v;
        return sum;
    });
    // Sequentially this takes 12.8 s; a bounded pool would not finish at all. Concurrently it
    // takes about a second, several on a loaded machine under a sanitizer.
    EXPECT_LT(steady_clock::now() - start, milliseconds(10000));
    EXPECT_EQ(sums, QList<int>(16, 16));
}

TEST(Concurrently, RethrowsAfterEveryCallHasEnded) {
    std::atomic<bool> slowFinished{false};
    // The first call throws at once while the second is still sleeping. slowFinished is true after
    // the throw, which shows the error waited for every call to end.
    EXPECT_THROW(concurrently([]() -> int { throw std::runtime_error("boom"); },
                              [&] {
                                  std::this_thread::sleep_for(milliseconds(50));
                                  slowFinished = true;
                                  return 0;
                              }),
                 std::runtime_error);
    EXPECT_TRUE(slowFinished.load());
    // An empty list maps to an empty list.
    EXPECT_TRUE(concurrentlyMap(QList<int>{}, [](int v) { return v; }).isEmpty());
}

TEST(ReleaseOnWorker, ALongLogIsLetGoOnAWorkerThatEndsAndAShortOneAtOnce) {
    auto& workers = WorkerThreads::shared();
    // Comparing the started count before and after each release tells whether that release started
    // a worker.
    const std::size_t started = workers.startedCount();
    QStringList shortLog{QString::number(42)};
    const QString shortProbe = shortLog.first();
    releaseOnWorker(std::move(shortLog));
    // isDetached on the probe means it is the sole owner of the string data, so the short list was
    // destroyed at once on this thread.
    EXPECT_TRUE(shortProbe.isDetached()); // no thread for a few lines
    EXPECT_EQ(workers.startedCount(), started);

    QStringList longLog;
    for (int i = 0; i < 20000; ++i)
        longLog.append(QString::number(i));
    const QString longProbe = longLog.last();
    releaseOnWorker(std::move(longLog));
    // The moved-from list is left empty and the worker owns the contents.
    EXPECT_TRUE(longLog.isEmpty());
    EXPECT_EQ(workers.startedCount(), started + 1);
    // Waiting until no worker runs makes sure the long list has been destroyed before the probe's
    // sharing is checked.
    ASSERT_TRUE(test::spinUntil([&] { return test::noWorkerRunning(); }));
    EXPECT_TRUE(longProbe.isDetached()); // the worker held the only other reference
}
