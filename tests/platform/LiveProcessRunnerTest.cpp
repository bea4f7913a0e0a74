/*
 * Runs real children through LiveProcessRunner and checks what its stream, run, runCancellable,
 * runRaw and streamWithInput deliver: lines in order with the exit as the last event, exit codes
 * and signals reported as data, bounded output, and cancels or quits that end the child together
 * with what it started. Helpers in the anonymous namespace drain event streams and ask the kernel,
 * through libproc on Apple systems and /proc elsewhere, whether a pid is gone or a zombie.
 * WorkerThreads::shared() is one process-wide set of workers, so several tests shut it down or
 * quit it before they end. The last tests check CancellableProcess, the latch that carries a
 * cancel to the current child's handle.
 */
#include "platform/LiveProcessRunner.h"
#include "platform/CancellableProcess.h"
#include "platform/Error.h"
#include "platform/Leftovers.h"
#include "platform/ProcessSweep.h"
#include "platform/StopFlag.h"
#include "platform/TimeLimitedRun.h"
#include "platform/WorkerThreads.h"
#include "support/FakeExecutables.h"
#include "support/SpinUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <new>
#include <thread>

#ifdef __APPLE__
#include <libproc.h>
#include <sys/proc.h>
#endif

using namespace tovr;
using namespace std::chrono;

namespace {

// Counts the cancels it receives.
class CountingHandle : public ProcessCancellation {
public:
    void cancel() override { ++cancels; }
    std::atomic<int> cancels{0};
};

using Event = ProcessStreamEvent;

// Collects every event of a stream until it ends.
QList<Event> drain(EventStream<Event> stream) {
    QList<Event> events;
    while (auto e = stream.next())
        events << *e;
    return events;
}

// Runs the script under /bin/sh -c with no environment of its own (std::nullopt) and a fresh
// cancellation handle that nothing cancels, so the stream ends only when the shell does.
QList<Event> streamShell(LiveProcessRunner& runner, const QString& script) {
    return drain(runner.stream("/bin/sh", {"-c", script}, std::nullopt,
                               std::make_shared<LiveProcessCancellation>()));
}

// Keeps only Line events and drops the end events, so expectations on text don't depend on how the
// run ended.
QStringList linesOf(const QList<Event>& events) {
    QStringList lines;
    for (const auto& e : events)
        if (auto* l = e.as<Event::Line>())
            lines << l->text;
    return lines;
}

// A process that has exited but was never reaped.
bool isZombie(pid_t pid) {
#ifdef __APPLE__
    // proc_pidinfo returns the number of bytes it filled; anything short of the whole struct means
    // the pid could not be read, which counts as not a zombie.
    proc_bsdinfo info{}; // the argument 1 asks for zombies too
    return ::proc_pidinfo(pid, PROC_PIDTBSDINFO, 1, &info, sizeof info) == int(sizeof info) &&
           info.pbi_status == SZOMB;
#else
    // In /proc/<pid>/stat the state letter follows the command name in parentheses, so ") Z" finds
    // state Z; a stat file that cannot be opened counts as not a zombie.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z");
#endif
}

// Polls every 10 ms until kill(pid, 0) fails or the pid is a zombie, and returns false once the
// limit (5 s by default) passes; nodiscard so no caller can ignore a survivor.
[[nodiscard]] bool waitUntilGone(pid_t pid, milliseconds limit = milliseconds(5000)) {
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
        // A zombie still answers kill(); look at its state too.
        if (::kill(pid, 0) != 0 || isZombie(pid))
            return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// Children of this process that have exited but were never reaped.
int zombieChildren() {
    int zombies = 0;
#ifdef __APPLE__
    // The loop stops at the buffer's 4096 entries whatever proc_listchildpids reports, so a larger
    // count cannot read past the array.
    pid_t children[4096] = {}; // zombies included
    const int count = ::proc_listchildpids(::getpid(), children, int(sizeof children));
    for (int i = 0; i < count && i < 4096; ++i)
        zombies += isZombie(children[i]) ? 1 : 0;
#else
    const QString self = QString::number(::getpid());
    for (const auto& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // Splitting after the last ')' keeps a command name with spaces or parentheses from
        // shifting the fields: field 0 is the state and field 1 the parent pid, so "Z 4242 …"
        // counts when 4242 is this process.
        const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
            ++zombies;
    }
#endif
    return zombies;
}

// Two short durations for the runner's child handling, so tests that wait for it to escalate past
// a child ignoring termination finish in about a second.
ChildTimings quickTimings() {
    return ChildTimings{milliseconds(300), milliseconds(1000)};
}

} // namespace

TEST(LiveProcessRunnerStream, LinesArriveInOrderAndExitedIsLast) {
    LiveProcessRunner runner;
    // Stdout and stderr arrive as one Line stream in the order written, and the unterminated
    // "four" still becomes a line: four lines plus Exited make five events.
    const auto events = streamShell(runner, "echo one; echo two >&2; echo three; printf four");
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(linesOf(events), (QStringList{"one", "two", "three", "four"}));
    EXPECT_EQ(events.last(), Event::exited(0));
}

TEST(LiveProcessRunnerStream, EveryLineBreakKindAndBlankLines) {
    LiveProcessRunner runner;
    // Each escaped byte sequence after d, e and f ends a line just as \r, \r\n and \n do; \r\n
    // counts as one break, while \n\n yields the empty line between c and d.
    const auto events =
        streamShell(runner, R"(printf 'a\rb\r\nc\n\nd\302\205e\342\200\250f\342\200\251g')");
    EXPECT_EQ(linesOf(events), (QStringList{"a", "b", "c", "", "d", "e", "f", "g"}));
}

TEST(LiveProcessRunnerStream, ExitStatusIsReportedAsData) {
    LiveProcessRunner runner;
    // A nonzero exit is an ordinary result: the stream ends with Exited(3), and run returns it
    // with both outputs instead of throwing.
    EXPECT_EQ(streamShell(runner, "exit 3").last(), Event::exited(3));
    EXPECT_EQ(runner.run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}),
              (ProcessResult{3, "out\n", "err\n"}));
}

TEST(LiveProcessRunnerStream, MissingExecutableIsOneFailedToStart) {
    LiveProcessRunner runner;
    // A program that cannot be started yields exactly one FailedToStart carrying the system's
    // error text and no Exited, while run throws SystemError for the same case.
    const auto events = drain(runner.stream("/no/such/tool", {}, std::nullopt,
                                            std::make_shared<LiveProcessCancellation>()));
    ASSERT_EQ(events.size(), 1);
    ASSERT_NE(events[0].as<Event::FailedToStart>(), nullptr);
    EXPECT_EQ(events[0].as<Event::FailedToStart>()->message, "No such file or directory");
    EXPECT_THROW(runner.run("/no/such/tool", {}), SystemError);
}

TEST(LiveProcessRunnerStream, CancelBeforeLaunchTerminatesAtAttach) {
    LiveProcessRunner runner;
    auto handle = std::make_shared<LiveProcessCancellation>();
    // A cancel made before stream is called still takes effect: the child ends with SIGTERM well
    // before sleep's 30 s, the signal number standing in Exited's code.
    handle->cancel();
    const auto start = steady_clock::now();
    const auto events = drain(runner.stream("/bin/sleep", {"30"}, std::nullopt, handle));
    EXPECT_LT(steady_clock::now() - start, seconds(5));
    EXPECT_EQ(events.last(), Event::exited(SIGTERM));
}

TEST(LiveProcessRunnerStream, DroppingTheStreamTerminatesTheChildAndWhatItStarted) {
    LiveProcessRunner runner(quickTimings());
    auto handle = std::make_shared<LiveProcessCancellation>();
    auto stream =
        runner.stream("/bin/sh", {"-c", "sleep 30 & echo $$ $!; wait"}, std::nullopt, handle);
    auto first = stream.next();
    ASSERT_TRUE(first && first->as<Event::Line>());
    const QStringList pids = first->as<Event::Line>()->text.split(' ');
    ASSERT_EQ(pids.size(), 2);
    stream.cancel();
    EXPECT_TRUE(handle->isCanceled());
    EXPECT_TRUE(waitUntilGone(pids[0].toInt()));
    EXPECT_TRUE(waitUntilGone(pids[1].toInt())) << "the grandchild outlived the cancel";
    EXPECT_FALSE(stream.next().has_value());
}

TEST(LiveProcessRunnerStream, AChildIgnoringTerminationIsKilledAfterTheGrace) {
    LiveProcessRunner runner(quickTimings());
    // What ignores the end says so once it does: the leader, or a grandchild holding the
    // output open while the leader obeys. The group is read until it is killed after the
    // grace, whether its consumer left or the application quits (which returns only then).
    const QString ignores = R"(trap "" TERM; echo $$; while :; do sleep 0.05; done)";
    // The inner shell runs the TERM-ignoring loop, so the $$ it prints is its own pid, while the
    // outer shell, which obeys TERM, waits on it.
    const QString grandchild = "sh -c '" + ignores + "' & wait";
    // Three rounds: the leader ignores TERM; a grandchild ignores it; the same grandchild, ended
    // by shutting the shared workers down instead of canceling the stream.
    for (const auto& [script, quit] :
         {std::pair{ignores, false}, {grandchild, false}, {grandchild, true}}) {
        auto stream = runner.stream("/bin/sh", {"-c", script}, std::nullopt,
                                    std::make_shared<LiveProcessCancellation>());
        auto first = stream.next();
        ASSERT_TRUE(first && first->as<Event::Line>());
        const pid_t straggler = first->as<Event::Line>()->text.toInt();
        quit ? WorkerThreads::shared().shutdown() : stream.cancel();
        // A quit gets 1 s, a cancel 6 s so the grace can pass before the kill; the SIGKILL that
        // follows ends a survivor either way, so a failed round leaves no loop running.
        const bool gone = waitUntilGone(straggler, milliseconds(quit ? 1000 : 6000));
        ::kill(straggler, SIGKILL);
        EXPECT_TRUE(gone) << script.toStdString() << (quit ? ": outlived the quit" : "");
    }
}

TEST(LiveProcessRunnerRun, ACancelEndsTheChildAndWhatItStartedWithWhatItPrinted) {
    LiveProcessRunner runner(quickTimings());
    auto handle = std::make_shared<LiveProcessCancellation>();
    // Cancels from another thread 200 ms in, while runCancellable blocks on the child; the thread
    // is joined before the checks, as a std::thread destroyed unjoined terminates the program.
    std::thread canceler([&] {
        std::this_thread::sleep_for(milliseconds(200));
        handle->cancel();
    });
    const auto start = steady_clock::now();
    const auto result =
        runner.runCancellable("/bin/sh", {"-c", "echo $$; sleep 30 & wait"}, std::nullopt, handle);
    canceler.join();
    EXPECT_LT(steady_clock::now() - start, seconds(5));
    // Output printed before the cancel is kept: stdout_ holds the shell's pid, which must then
    // disappear.
    EXPECT_EQ(result.exitCode, SIGTERM);
    EXPECT_TRUE(waitUntilGone(result.stdout_.trimmed().toInt()));

    const auto early = std::make_shared<LiveProcessCancellation>();
    early->cancel();
    EXPECT_EQ(runner.runCancellable("/bin/sleep", {"30"}, std::nullopt, early).exitCode, SIGTERM);
}

TEST(LiveProcessRunnerRun, InvalidUtf8GivesEmptyTextForThatOutputOnly) {
    LiveProcessRunner runner;
    // Stderr gets bytes that do not decode as text; only that output comes back empty, and stdout
    // keeps its text.
    const auto result = runner.run("/bin/sh", {"-c", R"(echo fine; printf '\377\376' >&2)"});
    EXPECT_EQ(result.stdout_, "fine\n");
    EXPECT_EQ(result.stderr_, "");
}

TEST(LiveProcessRunnerRun, BothPipesDrainedWhileTheChildWrites) {
    LiveProcessRunner runner;
    // Each output receives 8388608 bytes (8 MiB) at the same time; if only one pipe were read
    // until it closed, the other's writer would block on a full pipe and the child would never
    // exit.
    const auto result =
        runner.run("/bin/sh", {"-c", "head -c 8388608 /dev/zero | tr '\\0' e >&2 & "
                                     "head -c 8388608 /dev/zero | tr '\\0' o; wait"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdout_.size(), 8388608);
    EXPECT_EQ(result.stderr_.size(), 8388608);
}

TEST(LiveProcessRunnerRun, StdinIsEmptyTheEnvironmentIsWholeWhenGivenAndTheFolderIsHome) {
    LiveProcessRunner runner;
    // Never the application's working folder, where an empty PATH entry would find programs.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(runner.run("/bin/pwd", {"-P"}).stdout_.trimmed(),
              QFileInfo(home.path()).canonicalFilePath());
    qputenv("HOME", oldHome);
    // cat ends at once with nothing, so its stdin is empty rather than the test's own.
    EXPECT_EQ(runner.run("/bin/cat", {}).stdout_, "");
    // Input handed over is read whole and then ends, even by a child that exits unread.
    EXPECT_EQ(linesOf(drain(runner.streamWithInput("/bin/cat", {}, std::nullopt, nullptr,
                                                   "{\"url\": \"k\"}\nend"))),
              (QStringList{"{\"url\": \"k\"}", "end"}));
    // The child exits without reading kMaxInput bytes; handing them over must neither hang the
    // stream nor lose exit code 4.
    EXPECT_EQ(drain(runner.streamWithInput("/bin/sh", {"-c", "exit 4"}, std::nullopt, nullptr,
                                           QByteArray(PosixChild::kMaxInput, 'x')))
                  .last(),
              Event::exited(4));
    // A given environment replaces the inherited one whole, so env lists only ONLY beside the
    // runner's mark entry.
    const auto result = runner.run("/usr/bin/env", {}, ProcessEnvironment{{"ONLY", "this one"}});
    // Besides the mark that tells what the child leaves for ours.
    EXPECT_EQ(result.stdout_, "ONLY=this one\n" + childMarkEntry(false) + "\n");
    qputenv("TOVR_INHERITED", "yes");
    EXPECT_TRUE(runner.run("/usr/bin/env", {}).stdout_.contains("TOVR_INHERITED=yes"));
}

TEST(LiveProcessRunnerRun, ADescendantHoldingTheOutputOpenCannotHangTheRun) {
    LiveProcessRunner runner(quickTimings());
    const auto start = steady_clock::now();
    // Far below the descendant's sleep, so a loaded machine's slow start-up does not count.
    const auto result = runner.run("/bin/sh", {"-c", "sleep 10 & echo started"});
    // 6 s stays below the background sleep's 10 s, so passing shows run returned when sh exited,
    // not when the descendant let go of the inherited output.
    EXPECT_LT(steady_clock::now() - start, milliseconds(6000));
    EXPECT_EQ(result, (ProcessResult{0, "started\n", ""}));

    const auto events = streamShell(runner, "sleep 3 & echo started");
    EXPECT_EQ(events, (QList<Event>{Event::line("started"), Event::exited(0)}));
}

TEST(WorkerThreads, TheQuitWaitsForAWorkerNoCancelReachesOnlyBriefly) {
    StopFlag release;
    // The worker waits up to 10 s on release and has no cancel target (nullptr), so a shutdown can
    // only wait for it.
    WorkerThreads::shared().start(nullptr, [&release] { release.waitFor(seconds(10)); });
    const auto start = steady_clock::now();
    // A 200 ms shutdown gives up, reports false and leaves the worker counted as live; once
    // released, a second shutdown finds nothing left.
    EXPECT_FALSE(WorkerThreads::shared().shutdown(milliseconds(200)));
    EXPECT_LT(steady_clock::now() - start, seconds(2));
    EXPECT_EQ(WorkerThreads::shared().liveCount(), 1u);
    release.requestStop();
    EXPECT_TRUE(WorkerThreads::shared().shutdown(seconds(5)));
    EXPECT_EQ(WorkerThreads::shared().liveCount(), 0u);
}

TEST(LiveProcessRunnerRun, TenAtOnceNeitherWaitForEachOtherNorLeaveZombies) {
    LiveProcessRunner runner;
    test::FakeExecutables bin;
    const QString tool = bin.write("probe", "echo \"$1\"; sleep 1");
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes only its own element and the vector never
    // reallocates under them.
    std::vector<ProcessResult> results(10);
    const auto start = steady_clock::now();
    for (int i = 0; i < 10; ++i)
        threads.emplace_back([&, i] { results[i] = runner.run(tool, {QString::number(i)}); });
    for (auto& t : threads)
        t.join();
    EXPECT_LT(steady_clock::now() - start, milliseconds(5000)); // 10 s one after another
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(results[i].stdout_, QString::number(i) + "\n");
    for (int i = 0; i < 5; ++i)
        streamShell(runner, "echo x");
    // What one shell asked a question leaves is ended once it has ended, never a shell that
    // is just starting beside it.
    Leftovers::becomeSubreaper();
    std::atomic<int> killed{0};
    threads.clear();
    // Each shell exits 0 on its own, so any nonzero code counts a shell ended from outside; across
    // 2 × 40 = 80 interleaved runs the count must stay 0.
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 40; ++k) {
                auto question = std::make_shared<LiveProcessCancellation>();
                question->endGroupOnExit();
                killed += runner.runRaw("/bin/sh", {"-c", "exit 0"}, {}, question).exitCode != 0;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(killed.load(), 0);
    // After the shared workers shut down, no child of this process may remain unreaped and no
    // worker live.
    WorkerThreads::shared().shutdown();
    EXPECT_EQ(zombieChildren(), 0);
    EXPECT_EQ(WorkerThreads::shared().liveCount(), 0u);
}

// A child that prints without end costs its bound, never memory, whichever way it is run;
// and nothing thrown inside a run (out of memory) leaves it.
TEST(LiveProcessRunnerRun, AFloodOfEveryKindOfChildIsCappedAndNothingEscapesARun) {
    LiveProcessRunner runner(quickTimings());
    // 64 MiB (67108864 bytes) per output, far above what is kept.
    const QString flood = "head -c 67108864 /dev/zero | tr '\\0' y";
    const auto run = runner.run("/bin/sh", {"-c", flood + " >&2 & " + flood + "; wait"});
    EXPECT_EQ(run.stdout_.size(), PosixChild::kMaxKeptOutput);
    EXPECT_EQ(run.stderr_.size(), PosixChild::kMaxKeptOutput);
    // Its first half and its last are kept: what came after the flood is there.
    const auto raw = runner.runRaw("/bin/sh", {"-c", flood + "; echo end"}, std::nullopt, nullptr);
    EXPECT_EQ(raw.stdout_.size(), PosixChild::kMaxKeptOutput);
    // The kept text is the flood's head and tail, so it starts with y and ends with the line
    // echoed after it; stdoutGap marks the cut at kMaxKeptOutput / 2, and stderrGap is -1 as
    // nothing on stderr was dropped.
    EXPECT_TRUE(raw.stdout_.startsWith("yy") && raw.stdout_.endsWith("yyend\n"));
    EXPECT_EQ(raw.stdoutGap, PosixChild::kMaxKeptOutput / 2);
    EXPECT_EQ(raw.stderrGap, -1);
    EXPECT_EQ(raw.exitCode, 0);

    // A line that never ends arrives in pieces of bounded size; dropping the stream ends it.
    {
        // tr writes y forever with no newline; each of three pieces stays within 2 << 20 = 2097152
        // characters, and the closing brace drops the stream.
        auto endless =
            runner.stream("/bin/sh", {"-c", "exec tr '\\0' y </dev/zero"}, std::nullopt, nullptr);
        for (int i = 0; i < 3; ++i) {
            const auto piece = endless.next();
            ASSERT_TRUE(piece && piece->as<Event::Line>());
            EXPECT_LE(piece->as<Event::Line>()->text.size(), 2 << 20);
        }
    }

    const auto start = steady_clock::now();
    // yes never stops, so the 300 ms limit must trip: tookTooLong is set, no result is kept, and
    // the call returns well within 5 s.
    const auto endless =
        TimeLimitedRun::run(runner, "/usr/bin/yes", {}, std::nullopt, milliseconds(300));
    EXPECT_TRUE(endless.tookTooLong);
    EXPECT_FALSE(endless.result);
    EXPECT_LT(steady_clock::now() - start, seconds(5));

    // Both methods throw std::bad_alloc; TimeLimitedRun must turn that into a failure text instead
    // of letting it propagate.
    struct OutOfMemory final : ProcessRunning {
        ProcessResult run(const QString&, const QStringList&,
                          const std::optional<ProcessEnvironment>&) override {
            throw std::bad_alloc();
        }
        EventStream<ProcessStreamEvent> stream(const QString&, const QStringList&,
                                               const std::optional<ProcessEnvironment>&,
                                               std::shared_ptr<LiveProcessCancellation>) override {
            throw std::bad_alloc();
        }
    } failing;
    const auto failed = TimeLimitedRun::run(failing, "/bin/true", {}, std::nullopt, seconds(5));
    EXPECT_FALSE(failed.result);
    EXPECT_EQ(failed.failure, "There wasn't enough memory to finish.");
    WorkerThreads::shared().shutdown();
}

// The quit ends every child, also one whose work no cancel reaches and which ignores the
// request to end, with what it started; nothing of ours is left: neither what a child that was
// reaped long ago left in its group (with an environment of its own) nor what left the group.
TEST(WorkerThreads, TheQuitEndsEveryChildEvenOneNoCancelReaches) {
    // The shell starts one sleep with an emptied environment and one in a new session, prints both
    // pids and exits; run returns anyway, and both sleeps must be gone after the quit below.
    const QStringList leftovers =
        LiveProcessRunner(quickTimings())
            .run("/bin/sh", {"-c", "env -i /bin/sleep 30 & echo $!; setsid sleep 30 & echo $!"})
            .stdout_.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(leftovers.size(), 2);
    LiveProcessRunner runner; // its own escalation comes seconds later
    std::atomic<pid_t> leader{0};
    test::FakeExecutables bin;
    // Ignores TERM and writes its background sleep's pid to the file named by its argument, so
    // only a kill ends it.
    const QString stubborn =
        bin.write("stubborn", "trap '' TERM; sleep 30 & echo $! > \"$1\"; wait; wait");
    const QString pidFile = bin.path("pid");
    // Runs the stubborn tool on a shared worker with no cancel target and stores its exit code,
    // expected to be SIGKILL, for the main thread.
    WorkerThreads::shared().start(nullptr, [&] {
        const auto result = runner.run(stubborn, {pidFile});
        leader = result.exitCode;
    });
    ASSERT_TRUE(test::spinUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t sleeper = file.readAll().trimmed().toInt();
    const auto start = steady_clock::now();
    // A quit with a 300 ms grace must return true within 3 s, having killed the leader, its sleep
    // and both earlier leftovers, leaving PosixChild no live child.
    EXPECT_TRUE(WorkerThreads::shared().quit(milliseconds(300)));
    EXPECT_LT(steady_clock::now() - start, seconds(3));
    EXPECT_EQ(leader.load(), SIGKILL);
    EXPECT_TRUE(waitUntilGone(sleeper));
    for (const QString& left : leftovers)
        EXPECT_TRUE(waitUntilGone(left.toInt())) << left.toStdString();
    EXPECT_EQ(PosixChild::liveCount(), 0u);
}

TEST(CancellableProcess, CancelBeforeRegisterCancelsTheNextHandleAtOnce) {
    // Cancel is idempotent and remembered: canceled twice before any handle exists, the latch
    // cancels the next registered handle once, at registration.
    CancellableProcess latch;
    EXPECT_FALSE(latch.isCanceled());
    latch.cancel();
    latch.cancel();
    EXPECT_TRUE(latch.isCanceled());
    auto handle = std::make_shared<CountingHandle>();
    latch.registerHandle(handle);
    EXPECT_EQ(handle->cancels.load(), 1);
}

TEST(CancellableProcess, CancelReachesTheCurrentChildOnly) {
    // Registering a second handle replaces the first, so a later cancel reaches only the second,
    // and registering does not itself cancel.
    CancellableProcess latch;
    auto first = std::make_shared<CountingHandle>();
    auto second = std::make_shared<CountingHandle>();
    latch.registerHandle(first);
    latch.registerHandle(second);
    EXPECT_EQ(second->cancels.load(), 0);
    latch.cancel();
    EXPECT_EQ(first->cancels.load(), 0);
    EXPECT_EQ(second->cancels.load(), 1);
}

TEST(CancellableProcess, RacingCancelAndRegisterNeverLoseTheCancel) {
    // Cancel and register race on two threads for 200 rounds; whichever comes first, the handle
    // must end canceled.
    for (int round = 0; round < 200; ++round) {
        CancellableProcess latch;
        auto handle = std::make_shared<LiveProcessCancellation>();
        std::thread canceller([&] { latch.cancel(); });
        latch.registerHandle(handle);
        canceller.join();
        EXPECT_TRUE(handle->isCanceled()) << "round " << round;
    }
}
