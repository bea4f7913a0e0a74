#include "platform/LiveKeyValueStore.h"
#include "platform/AppServices.h"
#include "platform/JoiningThread.h"
#include "platform/LiveFileSystem.h"
#include "platform/LiveHTTPFetcher.h"
#include "platform/LoginEnvironmentRunner.h"
#include "platform/SingleInstance.h"
#include "services/LiveHome.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tovr;
using namespace std::chrono_literals;

TEST(LiveKeyValueStore, StoresReadsAndRemoves) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        LiveKeyValueStore store(file);
        EXPECT_EQ(store.string("tovr.session_id"), std::nullopt);
        store.set(QVariant("ABC-123"), "tovr.session_id");
        store.set(QVariant(true), "tovr.consented");
        store.set(QVariant(QStringList{"a", "b"}), "tovr.list");
        EXPECT_EQ(store.string("tovr.session_id"), "ABC-123");
        EXPECT_EQ(store.boolean("tovr.consented"), true);
        EXPECT_EQ(store.string("tovr.list"), std::nullopt);
        EXPECT_EQ(store.boolean("tovr.session_id"), std::nullopt);

        store.set(QVariant("gone soon"), "tovr.other");
        store.set(std::nullopt, "tovr.other");
        EXPECT_EQ(store.string("tovr.other"), std::nullopt);
    }
    // A new store over the same file, as at the next launch.
    LiveKeyValueStore reopened(file);
    EXPECT_EQ(reopened.string("tovr.session_id"), "ABC-123");
    EXPECT_EQ(reopened.boolean("tovr.consented"), true);
    EXPECT_EQ(reopened.string("tovr.other"), std::nullopt);
}

// A change made on the GUI thread is written on a worker: a settings file slow to open holds
// neither the change nor its reads; a store that ends waits a moment for its write, not more.
TEST(LiveKeyValueStore, TheWindowNeverWaitsOnTheDisk) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    std::atomic<bool> held = false; // each open waits while held, 10 s at most
    const auto opener = [&] {
        for (QDeadlineTimer until(10s); held && !until.hasExpired();)
            std::this_thread::sleep_for(10ms);
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    };
    QElapsedTimer clock;
    {
        LiveKeyValueStore store(opener);
        held = true;
        clock.start();
        store.set(QVariant("a"), "tovr.first");
        store.set(QVariant("b"), "tovr.session_id"); // while the first is written
        EXPECT_LT(clock.elapsed(), 200);
        EXPECT_EQ(store.string("tovr.session_id"), "b");
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    held = false; // the write the store left finishes on its own
    EXPECT_TRUE(test::spinUntil(test::noWorkerRunning));
    const LiveKeyValueStore next(file);
    EXPECT_EQ(next.string("tovr.first").value_or("") + next.string("tovr.session_id").value_or(""),
              "ab");
}

TEST(AppServices, LiveIsOneBundleOfTheLiveServices) {
    // Opened from the Finder: the children and the tools' folders are what the login shell
    // exports, which the application's own environment lacks (read at first use, here).
    const test::LiveHome home;
    home.put(".zshenv", "export CODEX_HOME=$HOME/cx\n");
    std::vector<AppServices> seen(4, AppServices{ToolLocationsSource::fixed({})});
    {
        std::vector<JoiningThread> threads;
        for (auto& s : seen)
            threads.emplace_back([&s] { s = AppServices::live(); });
    }
    const AppServices live = AppServices::live();
    for (const auto& s : seen) {
        EXPECT_EQ(s.processRunner, live.processRunner);
        EXPECT_EQ(s.http, live.http);
        EXPECT_EQ(s.fs, live.fs);
        EXPECT_EQ(s.store, live.store);
    }
    EXPECT_FALSE(live.isFixtureMode);
    EXPECT_NE(dynamic_cast<LoginEnvironmentRunner*>(live.processRunner.get()), nullptr);
    EXPECT_NE(dynamic_cast<LiveHTTPFetcher*>(live.http.get()), nullptr);
    EXPECT_NE(dynamic_cast<LiveFileSystem*>(live.fs.get()), nullptr);
    EXPECT_NE(dynamic_cast<LiveKeyValueStore*>(live.store.get()), nullptr);
    EXPECT_EQ(live.toolLocations.get().codexHome(home.path()), home.file("cx"));
    EXPECT_EQ(live.processRunner->run("/bin/sh", {"-c", "printf %s \"$CODEX_HOME\""}),
              (ProcessResult{0, home.file("cx"), {}}));
}

namespace {

// Set for a start of ours in a process of its own, as the user's double clicks make them.
constexpr char kStartIn[] = "TOVR_TEST_START_IN";

// Says whether it runs; one that runs answers later starts until its standard input closes.
void startInOwnProcess(const QString& folder) {
    const SingleInstance start(folder);
    std::printf("\nstart %s\n", start.isFirst() ? "runs" : "ends");
    std::fflush(stdout);
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (start.isFirst())
        (void)test::spinUntil([&] { return ::poll(&in, 1, 0) == 1; }, 60000);
}

// Starts `count` copies at once over `folder`; how many run.
int startAtOnce(int count, const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kStartIn, folder);
    std::vector<std::unique_ptr<QProcess>> starts(static_cast<size_t>(count));
    for (auto& start : starts) {
        start = std::make_unique<QProcess>();
        start->setProcessEnvironment(environment);
        start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=SingleInstance.ASecondStartRaisesTheFirstAndEnds"});
    }
    int said = 0, runs = 0;
    EXPECT_TRUE(test::spinUntil([&] {
        for (auto& start : starts)
            while (start->canReadLine()) {
                const QByteArray line = start->readLine();
                said += line == "start runs\n" || line == "start ends\n";
                runs += line == "start runs\n";
            }
        return said == count;
    }));
    for (auto& start : starts) {
        start->closeWriteChannel();
        EXPECT_TRUE(start->state() == QProcess::NotRunning || start->waitForFinished(30000));
        EXPECT_EQ(start->exitCode(), 0);
    }
    return runs;
}

} // namespace

// One copy of the application per user: a second start asks the first to come to the front
// and ends once it answers; once the first has gone, the next start runs.
TEST(SingleInstance, ASecondStartRaisesTheFirstAndEnds) {
    if (qEnvironmentVariableIsSet(kStartIn))
        return startInOwnProcess(qEnvironmentVariable(kStartIn));
    const pid_t ended = ::fork(); // a copy that has ended; forked before the test starts threads
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.filePath("app"));
    ASSERT_TRUE(first->isFirst());
    EXPECT_EQ(first->problem(), "");
    std::atomic<int> raised = 0;
    QObject::connect(first.get(), &SingleInstance::raiseRequested, [&] { ++raised; });

    // The second start waits for the answer, which the first gives from its event loop, and
    // only then brings the first to the front: its window is up by then.
    std::atomic<int> second = -1;
    std::atomic<qint64> broughtForward = 0;
    std::atomic<int> raisedBefore = -1;
    JoiningThread start([&] {
        second = SingleInstance(dir.filePath("app"), [&](qint64 pid) {
                     raisedBefore = raised.load();
                     broughtForward = pid;
                 }).isFirst();
    });
    EXPECT_TRUE(test::spinUntil([&] { return second != -1; }));
    EXPECT_EQ(second, 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(raisedBefore, 1);
    EXPECT_EQ(broughtForward, QCoreApplication::applicationPid());
    EXPECT_TRUE(SingleInstance(dir.filePath("other")).isFirst()); // another user's folder

    first.reset();
    EXPECT_TRUE(SingleInstance(dir.filePath("app")).isFirst());

    // Many starts at once, over nothing, the lock of a copy that ended, or an empty one: one
    // runs, the others wait until it answers.
    const QByteArray stale = QByteArray::number(ended) + "\n", empty;
    for (const QByteArray* lock : {(const QByteArray*)nullptr, &stale, &empty})
        for (const int count : {2, 20}) {
            const QString folder =
                dir.filePath(QString("many-%1-%2").arg(count).arg(lock ? lock->size() : -1));
            ASSERT_TRUE(QDir().mkpath(folder));
            if (lock) {
                QFile file(folder + "/running.lock");
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(*lock);
            }
            EXPECT_EQ(startAtOnce(count, folder), 1)
                << count << " over " << (lock ? lock->constData() : "nothing");
        }
}

// Only a live copy of ours sends a start away, and says why when it does not come forward;
// whatever else is in the way, this copy runs, and says why it could not make sure it is alone.
TEST(SingleInstance, WhatIsNotALiveCopyOfOursNeverStopsTheStart) {
    QTemporaryDir dir;
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const bool root = ::geteuid() == 0;
    put("file", "");
    QDir(dir.path()).mkpath("shared");
    QFile::setPermissions(dir.filePath("shared"), QFileDevice::Permissions(0x7777));
    QDir(dir.path()).mkpath("readonly");
    QFile::setPermissions(dir.filePath("readonly"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir(dir.path()).mkpath("silent");
    QLockFile silent(dir.filePath("silent/running.lock")); // held, but nobody listens
    ASSERT_TRUE(silent.tryLock(0));
    // What a crash on a full disk leaves: half a line.
    QDir(dir.path()).mkpath("cut");
    put("cut/running.lock", "4");
    QDir(dir.path()).mkpath("linked");
    ASSERT_EQ(::symlink("../file", QFile::encodeName(dir.filePath("linked/running.lock"))), 0);
    const struct {
        const char* folder;
        bool runs;
        bool unsure; // says why
    } starts[] = {{"file", true, true},     {"file/app", true, true},
                  {"shared", true, false}, // ours, as umask 000 made it: others' write goes
                  {"silent", false, true}, // waited for, then the user hears why not
                  {"cut", true, false},     {"linked", true, false},
                  {"readonly", true, !root}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.folder);
        const SingleInstance single(dir.filePath(start.folder), {}, 300ms);
        EXPECT_EQ(single.isFirst(), start.runs);
        EXPECT_EQ(single.problem().isEmpty(), !start.unsure) << single.problem().toStdString();
    }
    EXPECT_EQ(QFile::permissions(dir.filePath("shared")) &
                  (QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Another user's lock, naming a process that runs, is not believed: the start takes it.
    if (!root)
        GTEST_SKIP() << "planting another user's lock takes the superuser";
    QDir(dir.path()).mkdir("planted");
    QFile::setPermissions(dir.filePath("planted"), QFileDevice::Permissions(0x7700));
    put("planted/running.lock", QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                                    QCoreApplication::applicationName().toUtf8() + "\n\n");
    ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("planted/running.lock")), 65534, 65534), 0);
    const SingleInstance ours(dir.filePath("planted"));
    EXPECT_TRUE(ours.isFirst());
    EXPECT_EQ(ours.problem(), "");
    EXPECT_EQ(QFileInfo(dir.filePath("planted/running.lock")).ownerId(), ::geteuid());
    // A folder of theirs that anyone may write is not made ours: the start runs, unsure.
    QDir(dir.path()).mkdir("theirs");
    QFile::setPermissions(dir.filePath("theirs"), QFileDevice::Permissions(0x7777));
    ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("theirs")), 65534, 65534), 0);
    const SingleInstance unsure(dir.filePath("theirs"));
    EXPECT_TRUE(unsure.isFirst());
    EXPECT_NE(unsure.problem(), "");
}
