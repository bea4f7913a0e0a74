#include "support/QtPrinting.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

#if defined(__linux__) && defined(TOVR_ATSPI_CLIENT)
#include "AtspiClient.h"

#include <QDBusReply>
#include <QScopeGuard>
#endif

namespace {

// The environment `make run` gives the application, in folders of the test's own: no XDG
// folders, no desktop session (no runtime folder, no session bus), the offscreen platform.
QProcessEnvironment demoEnvironment(const QString& tmp, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY",
                             "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TOVR_DEMO", "1");
    environment.insert("TMPDIR", tmp);
    environment.insert("HOME", home);
    return environment;
}

QStringList demoFoldersOf(const QString& folder, qint64 pid) {
    return QDir(folder).entryList({"tovr-demo-mac-" + QString::number(pid) + "-*"}, QDir::Dirs);
}

// The processes, the application's own and what it started however far removed, that
// carry `marker` in their environment.
QStringList processesMarked(const QByteArray& marker) {
    QStringList found;
#ifdef __APPLE__
    QProcess ps; // -E: each of our own processes' environment after its command
    ps.start("/bin/ps", {"-A", "-E", "-ww", "-o", "pid=,command="});
    ps.waitForFinished();
    for (const QByteArray& line : ps.readAllStandardOutput().split('\n'))
        if (line.split(' ').contains(marker))
            found << QString::fromLatin1(line.trimmed().split(' ').first());
#else
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile environ("/proc/" + pid + "/environ");
        if (pid.toLongLong() > 0 && environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains(marker))
            found << pid;
    }
#endif
    return found;
}

#ifdef TOVR_INSTALL_SHEET_DRIVER
// The sanitizer runtime this test program runs with, if any: a sanitized application wants
// it loaded before anything preloaded.
QString sanitizerRuntime() {
#ifdef __linux__ // a Mac's loader needs no such order
    QFile maps("/proc/self/maps");
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (line.contains('/') &&
                (path.contains("/libasan.so") || path.contains("/libtsan.so")))
                return path;
        }
#endif
    return {};
}

// The demo's environment with `marker` and the library that drives it to a running install.
QProcessEnvironment drivenEnvironment(QProcessEnvironment environment, const QByteArray& marker) {
    const QList<QByteArray> parts = marker.split('=');
    environment.insert(QString::fromLatin1(parts.first()), QString::fromLatin1(parts.last()));
    const QString variable =
        QSysInfo::kernelType() == "darwin" ? "DYLD_INSERT_LIBRARIES" : "LD_PRELOAD";
    QStringList preload{sanitizerRuntime(), TOVR_INSTALL_SHEET_DRIVER, environment.value(variable)};
    preload.removeAll(QString());
    environment.insert(variable, preload.join(':'));
    return environment;
}

QByteArray newMarker() {
    return "TOVR_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

// True once the driver says that the install sheet runs.
[[nodiscard]] bool installRuns(QProcess& process) {
    QByteArray said;
    return tovr::test::spinUntil(
        [&] {
            return (said += process.readAllStandardOutput()).contains("install-sheet-running\n");
        },
        60000);
}
#endif

// Everything under `folder`, to tell that nothing was written there.
QStringList entriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

// The built application, started as `make run` starts it, over the demo Mac, with a
// temporary folder and a home folder of the test's own.
class DemoApplication : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid() && QDir().mkpath(tmp) && QDir().mkpath(home));
    }
    // Starts the application in `environment`.
    [[nodiscard]] static bool start(QProcess& app, const QProcessEnvironment& environment) {
        app.setProcessEnvironment(environment);
        app.start(TOVR_APP_BINARY, {});
        return app.waitForStarted();
    }

    QTemporaryDir scratch;
    const QString tmp = scratch.filePath("tmp");
    const QString home = scratch.filePath("home");
};

} // namespace

TEST_F(DemoApplication, SigtermRemovesItsMacAndLeftoversOfKilledRuns) {

    // What earlier runs left: one of a process that is gone, one of a process that still
    // runs (this one), and a folder that is not the demo's.
    QProcess gone;
    gone.start("/bin/sh", {"-c", "exit 0"});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QStringList kept{"tovr-demo-mac-" + QString::number(QCoreApplication::applicationPid()) +
                               "-Abc123",
                           "tovr-other-" + QString::number(gonePid)};
    const QString killed = "tovr-demo-mac-" + QString::number(gonePid) + "-Xyz789";
    for (const QString& name : kept + QStringList{killed})
        ASSERT_TRUE(QDir().mkpath(tmp + '/' + name + "/Users/dev"));

    QProcess app;
    ASSERT_TRUE(start(app, demoEnvironment(tmp, home)));
    const QString mine = "tovr-demo-mac-" + QString::number(app.processId()) + "-*";
    auto ownFolders = [&] { return QDir(tmp).entryList({mine}, QDir::Dirs); };
    ASSERT_TRUE(tovr::test::spinUntil([&] { return !ownFolders().isEmpty(); }, 20000));
    // The handler is in place before the Mac is made, so the signal may come at once.
    EXPECT_FALSE(QFileInfo::exists(tmp + '/' + killed));

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(ownFolders().isEmpty());
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(tmp + '/' + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + "/.config"));
    EXPECT_FALSE(QFileInfo::exists(home + "/.local"));
}

// With no desktop session Qt asks for a runtime folder; it is made inside the demo's folder
// and goes with it, and nothing else appears beside it.
TEST_F(DemoApplication, QtsRuntimeFolderIsInsideTheDemoFolder) {
    QProcess app;
    ASSERT_TRUE(start(app, demoEnvironment(tmp, home)));
    QStringList own;
    ASSERT_TRUE(tovr::test::spinUntil(
        [&] { return !(own = demoFoldersOf(tmp, app.processId())).isEmpty(); }, 20000));
    const QString runtime = tmp + '/' + own.first() + "/runtime";
    ASSERT_TRUE(tovr::test::spinUntil([&] { return QFileInfo(runtime).isDir(); }, 20000));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Qt has asked for its runtime folder once the Mac is being made.
    ASSERT_TRUE(tovr::test::spinUntil(
        [&] { return !QDir(tmp + '/' + own.first()).entryList({"mac-*"}, QDir::Dirs).isEmpty(); },
        20000));
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), own);

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_EQ(entriesUnder(tmp), QStringList());
    EXPECT_EQ(entriesUnder(home), QStringList());
}

// A TMPDIR that names nothing is the system's temporary folder, and the working folder is
// never searched for leftovers; one that names a file ends the start with a plain message.
TEST_F(DemoApplication, AMissingTemporaryFolderFallsBackAndAFileIsRefused) {
    const QString& work = tmp; // the working folder, this time
    QProcess gone;
    gone.start("/bin/sh", {"-c", "exit 0"});
    ASSERT_TRUE(gone.waitForStarted() && gone.waitForFinished());
    const QString lookAlike =
        work + "/tovr-demo-mac-" + QString::number(gone.processId()) + "-Abc123";
    ASSERT_TRUE(QDir().mkpath(lookAlike + "/Users/dev"));

    QProcess app;
    app.setWorkingDirectory(work);
    ASSERT_TRUE(start(app, demoEnvironment(scratch.filePath("missing"), home)));
    const QString system = "/tmp";
    ASSERT_TRUE(tovr::test::spinUntil(
        [&] { return !demoFoldersOf(system, app.processId()).isEmpty(); }, 20000));
    EXPECT_TRUE(demoFoldersOf("/", app.processId()).isEmpty());
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(demoFoldersOf(system, app.processId()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(lookAlike));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("missing")));

    const QString file = scratch.filePath("a-file");
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    QProcess refused;
    refused.setWorkingDirectory(work);
    refused.setProcessEnvironment(demoEnvironment(file, home));
    refused.start(TOVR_APP_BINARY, {});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(refused.readAllStandardError()).trimmed(),
              "TMPDIR is set to " + file +
                  ", which is not a folder. Point it at a folder you can write to, or unset it.");
    EXPECT_EQ(entriesUnder(home), QStringList());
    // A display that cannot be opened ends the start, and its demo folder goes with it.
    QProcessEnvironment noDisplay = demoEnvironment(tmp, home);
    noDisplay.remove("QT_QPA_PLATFORM");
    noDisplay.insert("DISPLAY", ":7919");
    QProcess unseen;
    unseen.setProcessEnvironment(noDisplay);
    unseen.setWorkingDirectory(tmp);
    unseen.start(TOVR_APP_BINARY, {});
    ASSERT_TRUE(unseen.waitForStarted());
    const qint64 pid = unseen.processId();
    ASSERT_TRUE(unseen.waitForFinished(20000));
    EXPECT_FALSE(unseen.exitStatus() == QProcess::NormalExit && unseen.exitCode() == 0);
    EXPECT_EQ(demoFoldersOf(tmp, pid), QStringList())
        << unseen.readAllStandardError().toStdString();
}

#ifdef TOVR_INSTALL_SHEET_DRIVER
// SIGTERM while an install runs: the run is canceled and the application ends at once, with
// nothing it started still running and its folder gone. A worker stuck where no cancel
// reaches holds the quit a few seconds at most, and the folder stays for the next start. A
// library preloaded into it presses its way to the install, says when the sheet runs, and
// keeps a worker stuck when asked. The rows run side by side, each in folders of its own, and
// each is signalled as soon as its install runs.
TEST_F(DemoApplication, SigtermDuringAnInstallEndsTheRunAndTheApplication) {
    struct Run {
        QByteArray stuckOpen; // words of a path a worker never comes back from opening
        QByteArray word;      // what the driver says when the run is there
        int endsWithinMs;
        QByteArray marker = newMarker();
        QProcess app{nullptr};
        qint64 pid = 0;
        QByteArray said{};
        QElapsedTimer signalled{};
        qint64 endedAfterMs = -1;
    } runs[] = {{"", "install-sheet-running", 5000},
                {"/.askpass", "worker-stuck", 9000}, // the run's password helper, being made
                {"cli.ini", "install-sheet-running", 9000}}; // settings, written by telemetry
    const auto folder = [&](const char* name, const Run& run) {
        const QString path = scratch.filePath(name + QString::number(&run - runs));
        return QDir().mkpath(path) ? path : QString();
    };
    for (Run& run : runs) {
        QProcessEnvironment environment =
            drivenEnvironment(demoEnvironment(folder("tmp", run), folder("home", run)), run.marker);
        environment.insert("TOVR_DRIVER_STUCK_OPEN", QString::fromLatin1(run.stuckOpen));
        QObject::connect(&run.app, &QProcess::finished,
                         [&run] { run.endedAfterMs = run.signalled.elapsed(); });
        ASSERT_TRUE(start(run.app, environment));
        run.pid = run.app.processId();
    }
    static_cast<void>(tovr::test::spinUntil(
        [&] {
            for (Run& run : runs)
                if (!run.signalled.isValid() &&
                    (run.said += run.app.readAllStandardOutput()).contains(run.word + '\n')) {
                    run.signalled.start();
                    ::kill(pid_t(run.pid), SIGTERM);
                }
            return std::all_of(std::begin(runs), std::end(runs),
                               [](const Run& run) { return run.signalled.isValid(); });
        },
        60000));
    for (Run& run : runs) {
        SCOPED_TRACE(run.word.toStdString());
        ASSERT_TRUE(run.signalled.isValid()) << run.app.readAllStandardError().toStdString();
        EXPECT_TRUE(!run.stuckOpen.isEmpty() || run.said.contains("text-unhinted\n"))
            << "laid out as a Mac lays its text out";
        EXPECT_EQ(run.said.contains("worker-stuck\n"), !run.stuckOpen.isEmpty());

        // At once for a run that ended while the others were waited for.
        run.app.waitForFinished(
            int(std::max<qint64>(1, run.endsWithinMs - run.signalled.elapsed())));
        ASSERT_TRUE(run.endedAfterMs >= 0 && run.endedAfterMs <= run.endsWithinMs)
            << "ended " << run.endedAfterMs << " ms after SIGTERM";
        EXPECT_EQ(run.app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.app.exitCode(), 0) << run.app.readAllStandardError().toStdString();
        EXPECT_EQ(processesMarked(run.marker), QStringList());
        if (run.stuckOpen.isEmpty()) {
            EXPECT_EQ(entriesUnder(folder("tmp", run)), QStringList());
        } else {
            EXPECT_EQ(demoFoldersOf(folder("tmp", run), run.pid).size(), 1)
                << "left for the next start to remove";
        }
        EXPECT_EQ(entriesUnder(folder("home", run)), QStringList());
    }
}

// On a display without a session bus nothing starts one (the accessibility bridge would
// have libdbus autolaunch dbus-launch, which outlives the application and writes into the
// home folder). The display outlives the application, as a desktop does: a bus tied to it
// would still run when the processes are looked at. Needs Xvfb, and dbus-launch to show
// the fault.
TEST_F(DemoApplication, OnADisplayWithoutASessionBusNoBusIsStarted) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty() || QStandardPaths::findExecutable("dbus-launch").isEmpty())
        GTEST_SKIP() << "needs Xvfb and dbus-launch";
    QProcess display; // prints the number of the free display it took
    display.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(display.waitForStarted());
    QByteArray number;
    ASSERT_TRUE(tovr::test::spinUntil([&] {
        number += display.readAllStandardOutput();
        return number.endsWith('\n');
    }));
    const QByteArray marker = newMarker();
    QProcessEnvironment environment = drivenEnvironment(demoEnvironment(tmp, home), marker);
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    QProcess app;
    ASSERT_TRUE(start(app, environment));
    ASSERT_TRUE(installRuns(app)) << app.readAllStandardError().toStdString();

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(tovr::test::spinUntil([&] { return processesMarked(marker).isEmpty(); }, 5000))
        << processesMarked(marker).join(' ').toStdString();
    EXPECT_EQ(entriesUnder(home), QStringList());
    EXPECT_EQ(entriesUnder(tmp), QStringList());
}
#endif

#if defined(__linux__) && defined(TOVR_ATSPI_CLIENT)
using tovr::test::Accessible;
using tovr::test::AtspiClient;

// Over the real bridge, a page change reaches a screen reader as the focus inside the new
// page, a panel named by its title with its first lines, and nothing on the way up that is
// said by its role alone. Needs Xvfb, dbus-daemon and at-spi2-core's bus launcher.
TEST_F(DemoApplication, APageChangeReachesAScreenReaderAsTheNamedPage) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    const QString launcher = "/usr/libexec/at-spi-bus-launcher";
    const QString manager = QStandardPaths::findExecutable("openbox");
    if (xvfb.isEmpty() || daemon.isEmpty() || manager.isEmpty() ||
        !QFileInfo(launcher).isExecutable())
        GTEST_SKIP() << "needs Xvfb, dbus-daemon, openbox and at-spi2-core";
    const auto firstLine = [](QProcess& process) {
        QByteArray line;
        EXPECT_TRUE(tovr::test::spinUntil([&] {
            line += process.readAllStandardOutput();
            return line.endsWith('\n');
        }));
        return QString::fromLatin1(line.trimmed());
    };
    QProcess display, session, a11y, windows, app;
    // Ended however the test ends: killed, the bus launcher would leave its bus running.
    const auto end = qScopeGuard([&] {
        for (QProcess* process : {&app, &windows, &a11y, &session, &display}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    });
    display.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp"});
    session.start(daemon, {"--session", "--nofork", "--print-address=1"});
    QProcessEnvironment environment = demoEnvironment(tmp, home);
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", ":" + firstLine(display));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", firstLine(session));
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    a11y.setProcessEnvironment(environment);
    a11y.start(launcher, {"--launch-immediately"});
    // A window manager activates the new window, as a desktop does.
    // A window mapped before the manager is up is never activated: wait for it.
    windows.setProcessEnvironment(environment);
    windows.start(manager, {"--startup", "echo managing"});
    QByteArray managing;
    ASSERT_TRUE(tovr::test::spinUntil([&] {
        managing += windows.readAllStandardOutput();
        return managing.contains("managing\n");
    }));
    QDBusConnection sessionBus = QDBusConnection::connectToBus(
        environment.value("DBUS_SESSION_BUS_ADDRESS"), "tovr-session");
    QString address;
    ASSERT_TRUE(tovr::test::spinUntil(
        [&] {
            address = QDBusReply<QString>(
                          sessionBus.call(QDBusMessage::createMethodCall(
                              "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")))
                          .value();
            return !address.isEmpty();
        },
        10000));
    QDBusConnection::disconnectFromBus("tovr-session");
    AtspiClient client(address);
    ASSERT_TRUE(start(app, environment));

    // The consent page's button, then, pressed as a screen reader presses it, the next page's.
    ASSERT_TRUE(tovr::test::spinUntil([&] { return !client.focused.isEmpty(); }, 20000))
        << app.readAllStandardError().toStdString();
    // The first panel above `control`, with the roles of everything up to the window.
    const auto pageOf = [&](Accessible control, QList<uint>& roles) {
        constexpr uint panel = 39, frame = 23; // ATSPI_ROLE_PANEL, ATSPI_ROLE_FRAME
        Accessible page;
        for (Accessible up = client.parent(control); !up.path.isEmpty() && roles.size() < 20;
             up = client.parent(up)) {
            roles << client.role(up);
            if (roles.last() == panel && page.path.isEmpty())
                page = up;
            if (roles.last() == frame)
                break;
        }
        return page;
    };
    QList<uint> consentRoles, pageRoles;
    const Accessible first = client.focused.last();
    const QString consent = client.property(pageOf(first, consentRoles), "Name").toString();
    client.press(first);
    ASSERT_TRUE(tovr::test::spinUntil([&] { return client.focused.last().path != first.path; }));
    const Accessible page = pageOf(client.focused.last(), pageRoles);
    const QString title = client.property(page, "Name").toString();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_NE(title, consent);
    EXPECT_FALSE(client.property(page, "Description").toString().isEmpty());
    // Up to the window only what a screen reader passes over (ATSPI_ROLE_FILLER) besides the
    // page: never a layered pane or another panel it would say.
    EXPECT_EQ(pageRoles.count(39u), 1) << pageRoles.size();
    EXPECT_EQ(pageRoles.value(pageRoles.size() - 1), 23u);
    for (uint role : pageRoles)
        EXPECT_TRUE(role == 20u || role == 39u || role == 23u) << role;
}

#include "moc_AtspiClient.cpp"
#endif
