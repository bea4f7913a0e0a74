#include "ui/JobRun.h"

#include "support/HeldCall.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace tovr;
using namespace tovr::test;

namespace {

using Flow = JobRun<QString>;
using Ends = QList<std::pair<qsizetype, JobEnd>>;

// What a run told its model, in order.
struct Told {
    QStringList items;
    Ends jobs;
    QList<Flow::End> ends;
    int deliveries = 0;
    int itemCalls = 0;
    qsizetype longestSlice = 0; // in characters
};

Flow::Handlers recording(Told& told, QSet<qsizetype> skipped = {}) {
    Flow::Handlers handlers;
    handlers.items = [&told](std::vector<QString>& items) {
        ++told.itemCalls;
        const QStringList slice(items.begin(), items.end());
        told.longestSlice = std::max(told.longestSlice, slice.join(QString()).size());
        told.items.append(slice);
    };
    handlers.delivered = [&told] { ++told.deliveries; };
    handlers.beforeJob = [skipped](qsizetype index) { return !skipped.contains(index); };
    handlers.afterJob = [&told](qsizetype index, const JobEnd& end) {
        told.jobs.append({index, end});
    };
    handlers.ended = [&told](const Flow::End& end) { told.ends << end; };
    return handlers;
}

Told runToEnd(std::vector<Flow::Job> jobs, Flow::OnFailure onFailure, QSet<qsizetype> skip = {}) {
    Told told;
    Flow run(std::move(jobs), onFailure, recording(told, skip));
    run.start();
    EXPECT_TRUE(spinUntil([&] { return !told.ends.isEmpty(); }));
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(UserActivity::held(), 0);
    return told;
}

// A job that calls a service through follow(): `call` hands on its events (held open until
// the job's task is canceled, unless it ends), and its lines become items.
Flow::Job calling(std::shared_ptr<HeldCall> call) {
    return [call](const Flow::Context& context) {
        return context.follow(
            [&](const StreamSink& sink, WorkerTask& task) { call->run(sink, task); },
            [&](const StreamEvent& event) { context.send(event.as<StreamEvent::Output>()->text); });
    };
}

Flow::Job reporting(const QList<StreamEvent>& events) {
    auto call = std::make_shared<HeldCall>();
    for (const auto& event : events)
        call->send(event);
    call->end();
    return calling(call);
}

Flow::Job exits(const QString& line, qint32 code) {
    return reporting({StreamEvent::output(line), StreamEvent::completed(code)});
}

const Flow::End kCanceled{JobEnd::Kind::canceled, -1, std::nullopt};

} // namespace

TEST(JobRun, TheFailureRuleDecidesWhatRunsAndTheEndNamesTheFirstFailure) {
    const auto jobs = [] {
        return std::vector<Flow::Job>{
            exits("a", 0), exits("b", 2),
            // Neither a code nor a cancel: failed without a code.
            reporting({StreamEvent::output("c")}),
            [](const Flow::Context&) -> JobEnd { throw std::runtime_error("could not start"); },
            exits("e", 0)};
    };
    const JobEnd noCode = JobEnd::failed(std::nullopt);
    const Flow::End firstFailure{JobEnd::Kind::failed, 1, 2};
    Told told = runToEnd(jobs(), Flow::OnFailure::goOn, {4});
    EXPECT_EQ(told.items, QStringList({"a", "b", "c"}));
    EXPECT_EQ(told.jobs,
              (Ends{{0, JobEnd::succeeded()}, {1, JobEnd::failed(2)}, {2, noCode}, {3, noCode}}));
    EXPECT_EQ(told.ends, QList<Flow::End>{firstFailure});

    told = runToEnd(jobs(), Flow::OnFailure::stop);
    EXPECT_EQ(told.items, QStringList({"a", "b"}));
    EXPECT_EQ(told.ends, QList<Flow::End>{firstFailure});

    // A runner that gave up (a refused password) ends the run canceled, whatever code it told
    // before; nothing after it runs.
    told = runToEnd(
        {reporting({StreamEvent::completed(0), StreamEvent::canceled(), StreamEvent::completed(3)}),
         exits("never", 0)},
        Flow::OnFailure::goOn);
    EXPECT_EQ(told.jobs, (Ends{{0, JobEnd::canceled()}}));
    EXPECT_EQ(told.ends, QList<Flow::End>{kCanceled});

    told = runToEnd({}, Flow::OnFailure::stop);
    EXPECT_EQ(told.ends, (QList<Flow::End>{{JobEnd::Kind::succeeded, -1, 0}}));
}

TEST(JobRun, CancelEndsTheJobBeingRunDropsItsLastWordsAndEndsOnceAfterItReturned) {
    auto call = std::make_shared<HeldCall>(
        QList<StreamEvent>{StreamEvent::output("late"), StreamEvent::completed(0)});
    call->send(StreamEvent::output("working"));
    Told told;
    Flow run({calling(call), exits("never", 0)}, Flow::OnFailure::goOn, recording(told));
    run.start();
    ASSERT_TRUE(spinUntil([&] { return told.items == QStringList{"working"}; }));
    // The Mac's user activity is held while the run runs, and let go at its end.
    EXPECT_EQ(UserActivity::held(), 1);
    run.cancel();
    run.cancel();
    EXPECT_TRUE(told.ends.isEmpty()) << "the end waits for the job to return";
    ASSERT_TRUE(spinUntil([&] { return !told.ends.isEmpty() && noWorkerRunning(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(call->wasCanceled());
    EXPECT_EQ(told.items, QStringList{"working"});
    EXPECT_TRUE(told.jobs.isEmpty());
    EXPECT_EQ(told.ends, QList<Flow::End>{kCanceled});
    EXPECT_EQ(UserActivity::held(), 0);

    // Canceled before it began, or as its second job was about to start: the same one end, on a
    // later turn, and no job starts after the cancel (the held one would never end).
    for (const qsizetype at : {-1, 1}) {
        Told early;
        Flow::Handlers handlers = recording(early);
        Flow* self = nullptr;
        handlers.beforeJob = [&](qsizetype i) { return i != at || (self->cancel(), true); };
        Flow never({exits("a", 0), calling(std::make_shared<HeldCall>())}, Flow::OnFailure::stop,
                   std::move(handlers));
        if (at < 0)
            never.cancel();
        (self = &never)->start();
        EXPECT_TRUE(early.ends.isEmpty());
        ASSERT_TRUE(spinUntil([&] { return early.ends == QList<Flow::End>{kCanceled}; }));
        EXPECT_EQ(early.items, at < 0 ? QStringList() : QStringList{"a"});
    }

    // Going away mid-job cancels the job, and nothing is told after.
    auto abandoned = std::make_shared<HeldCall>(QList<StreamEvent>{StreamEvent::output("late")});
    Told gone;
    auto owner = std::make_unique<Flow>(std::vector<Flow::Job>{calling(abandoned)},
                                        Flow::OnFailure::stop, recording(gone));
    owner->start();
    EXPECT_EQ(UserActivity::held(), 1);
    owner.reset();
    EXPECT_EQ(UserActivity::held(), 0);
    ASSERT_TRUE(spinUntil([&] { return abandoned->wasCanceled() && noWorkerRunning(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(gone.items.isEmpty() && gone.ends.isEmpty());
}

TEST(JobRun, ABurstArrivesWholeInOrderInSlicesAndFewDeliveries) {
    constexpr int kItems = 50000;
    constexpr int kHuge = 40; // lines of 100,000 characters after the short ones
    std::atomic<bool> sent = false;
    Told told;
    Flow run({[&sent](const Flow::Context& context) {
                 for (int i = 0; i < kItems; ++i)
                     context.send(QString::number(i));
                 for (int i = 0; i < kHuge; ++i)
                     context.send(QString::number(i).leftJustified(100000, u'x'));
                 sent = true;
                 return JobEnd::succeeded();
             }},
             Flow::OnFailure::stop, recording(told));
    run.start();
    // The whole burst is queued before the GUI thread turns again.
    while (!sent)
        std::this_thread::yield();
    ASSERT_TRUE(spinUntil([&] { return !told.ends.isEmpty(); }));
    ASSERT_EQ(told.items.size(), kItems + kHuge);
    for (int i = 0; i < kItems; i += 997)
        ASSERT_EQ(told.items.at(i), QString::number(i));
    for (int i = 0; i < kHuge; ++i)
        ASSERT_TRUE(told.items.at(kItems + i).startsWith(QString::number(i) + u'x'));
    // Slices of at most 256 items and a quarter of a million characters (no handing on
    // megabytes at once), and one delivery per frame's worth rather than per item.
    EXPECT_GE(told.itemCalls, kItems / 256 + kHuge / 2);
    EXPECT_LE(told.longestSlice, Flow::kSliceLength);
    EXPECT_LT(told.deliveries, 50 + kHuge);
}
