#include "TovrinCliApp.h"

#include "Activation.h"

#include "QuitOnSignals.h"
#include "demo/DemoRunFolder.h"
#include "demo/views/DemoSession.h"
#include "platform/AppServices.h"
#include "platform/Leftovers.h"
#include "platform/LiveFileRevealer.h"
#include "platform/LiveKeyValueStore.h"
#include "platform/SingleInstance.h"
#include "platform/TemporaryFolder.h"
#include "platform/WorkerThreads.h"
#include "telemetry/TelemetryService.h"
#include "ui/views/AccessibilityEvents.h"
#include "ui/views/ApplicationMenu.h"
#include "ui/views/ApplicationQuit.h"
#include "ui/views/LiveDesktopServices.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tovr;

namespace {

// Without a display Qt aborts with a message few people understand; say it plainly.
bool hasDisplay() {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

// On a Mac the application sets up the Mac itself; elsewhere, or when asked, it runs over the
// demo Mac.
bool runsOverDemoMac() {
#if defined(Q_OS_MACOS)
    return qEnvironmentVariable("TOVR_DEMO") == QLatin1String("1");
#else
    return true;
#endif
}

// Qt may start an opener and reap that child itself: no sweep of leftovers takes it meanwhile.
class OpenerAmongChildren final : public URLOpening {
public:
    void open(const QUrl& url) override {
        const auto starting = Leftovers::startingDetached();
        opener_.open(url);
    }

private:
    LiveURLOpener opener_;
};

ScreenContext liveContext(const std::shared_ptr<LiveFolderPicker>& picker) {
    ScreenContext context{AppServices::live()};
    context.userDefaults = std::make_shared<LiveKeyValueStore>();
    context.environment = SystemEnvironment::live();
    context.urlOpener = std::make_shared<OpenerAmongChildren>();
    context.clipboard = std::make_shared<LiveClipboard>();
    context.folderPicker = picker;
    context.fileRevealer = std::make_shared<LiveFileRevealer>(context.urlOpener);
    return context;
}

// The demo Mac's run folder, with the session's environment pointing into it; null, and said
// on standard error, when it cannot be made in `temporary`.
std::unique_ptr<DemoRunFolder> prepareDemoRun(const TemporaryFolder& temporary) {
    // The demo sends nothing anywhere: its usage events are switched off before the
    // telemetry service first reads the environment.
    qputenv("TOVR_TELEMETRY_DISABLED", "1");
    DemoMac::removeLeftovers();
    auto runFolder = std::make_unique<DemoRunFolder>();
    if (!runFolder->isValid()) {
        std::fprintf(stderr, "Couldn't make the demo Mac's folder in %s: %s\n",
                     qPrintable(temporary.path), qPrintable(runFolder->errorString()));
        return nullptr;
    }
    runFolder->provideSessionEnvironment();
    return runFolder;
}

// Null, and said on standard error, when the demo Mac cannot be set up.
std::unique_ptr<DemoSession> makeDemoSession(const DemoRunFolder& runFolder) {
    DemoMac::Options options;
    options.parentFolder = runFolder.path();
    options.failingInstall = qEnvironmentVariable("TOVR_DEMO_FAIL");
    try {
        return std::make_unique<DemoSession>(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Couldn't set up the demo Mac in %s: %s\n",
                     qPrintable(runFolder.path()), error.what());
        return nullptr;
    }
}

// Qt ends the process when it cannot open the display, past every destructor: the demo
// Mac's folder is removed first, not left for the next start.
QString& folderToRemoveOnFatal() {
    static QString path;
    return path;
}
QtMessageHandler& handlerBeforeDemo() {
    static QtMessageHandler handler = nullptr;
    return handler;
}
void removeDemoFolderOnFatal(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type == QtFatalMsg && !folderToRemoveOnFatal().isEmpty())
        QDir(folderToRemoveOnFatal()).removeRecursively();
    if (QtMessageHandler previous = handlerBeforeDemo())
        previous(type, context, message);
}

// A second start brings this copy's window to the front instead.
void raiseOnRequest(SingleInstance& single, QWidget* window) {
    QObject::connect(&single, &SingleInstance::raiseRequested, window, [window] {
        activateApplication();
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

// This copy runs though it could not make sure it is the only one: the user hears why.
void tellUnsure(const SingleInstance& single, QWidget* window) {
    if (single.problem().isEmpty())
        return;
    auto* note = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                                 single.problem(), QMessageBox::Ok, window);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setWindowModality(Qt::WindowModal);
    note->open();
}

// Another copy runs, so this one ends: quietly once that copy has come to the front, else
// after telling the user why nothing else opens.
int endBehindRunningCopy(const SingleInstance& single, QApplication& app) {
    if (single.problem().isEmpty())
        return 0;
    auto* note = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                                 single.problem(), QMessageBox::Ok);
    note->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(note, &QDialog::finished, &app, &QCoreApplication::quit);
    note->open();
    app.exec();
    return 1;
}

// Once the window is gone nothing outlives it: children are ended with their groups (killed
// when they do not end), workers joined, events persisted, and then the demo Mac's folder
// goes. A worker that no cancel reaches (stuck in a call that does not return, the usage
// events' own among them) does not hold the quit: after a short wait the process ends
// without it, leaving the demo Mac's folder for the next start to remove.
int windUp(int rc, std::unique_ptr<DemoSession>& demo) {
    const bool workersEnded = WorkerThreads::shared().quit(std::chrono::seconds(3));
    if (!TelemetryService::stopShared(std::chrono::seconds(1)) || !workersEnded)
        std::_Exit(rc);
    demo.reset();
    TelemetryService::shutdownShared();
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "No display to open the window on. Run it on a desktop session, or under a "
                     "virtual display: xvfb-run make run\n");
        return 2;
    }
    // Before any child starts: a daemon that leaves a child's group (ssh-agent from a start-up
    // file) comes back to us, so that it can be ended (a Mac offers nothing of the kind).
    Leftovers::becomeSubreaper();
    // Before anything is made that must be cleaned up: a signal ends the event loop, and
    // everything below is undone in order.
    QuitOnSignals quitOnSignals;
    // Qt, the demo Mac and every child take temporary files from one folder that exists.
    const TemporaryFolder temporary = TemporaryFolder::settle();
    if (!temporary.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(temporary.problem));
        return 1;
    }
    const bool demoMode = runsOverDemoMac();
    std::unique_ptr<DemoRunFolder> runFolder;
    if (demoMode && !(runFolder = prepareDemoRun(temporary)))
        return 1;
    if (runFolder) {
        folderToRemoveOnFatal() = runFolder->path();
        handlerBeforeDemo() = qInstallMessageHandler(removeDemoFolderOnFatal);
    }
    QApplication app(argc, argv);
    if (runFolder) {
        qInstallMessageHandler(handlerBeforeDemo());
        folderToRemoveOnFatal().clear();
    }
    ApplicationQuit quit;
    quitOnSignals.onSignal(&quit, [&quit] { quit.quit(); });
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QApplication::setApplicationName(QStringLiteral("Tovrin for the Command Line"));
    QApplication::setApplicationVersion(QStringLiteral(TOVR_VERSION));
    // A by-hand check of what a screen reader is told (it then hears nothing itself).
    std::unique_ptr<AccessibilityEvents> heard;
    if (qEnvironmentVariable("TOVR_ACCESSIBILITY_LOG") == QLatin1String("1"))
        heard = std::make_unique<AccessibilityEvents>([](const QString& line) {
            std::fprintf(stderr, "accessibility: %s\n", qPrintable(line));
        });
    const TovrinCliApp application;
    // Two copies on one home would write the same files at once. The demo Mac is each run's
    // own, and writes nothing into the home.
    std::unique_ptr<SingleInstance> single;
    if (!demoMode) {
        single = std::make_unique<SingleInstance>(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
            bringRunningCopyForward);
        if (!single->isFirst())
            return endBehindRunningCopy(*single, app);
    }

    std::unique_ptr<DemoSession> demo;
    const auto picker = std::make_shared<LiveFolderPicker>();
    if (demoMode && !(demo = makeDemoSession(*runFolder)))
        return 1;
    std::unique_ptr<QWidget> window(
        application.makeWindow(demo ? demo->context() : liveContext(picker),
                               demo ? QStringLiteral(" — Demo Mac") : QString()));
    // The application's menus and their keys; their Quit ends it as every other quit does.
    new ApplicationMenu(window.get(), [&quit] { quit.quit(); }); // the window owns it
    if (demo)
        demo->setWindow(window.get());
    else
        picker->setWindow(window.get());
    window->show();
    if (single) {
        raiseOnRequest(*single, window.get());
        tellUnsure(*single, window.get());
    }

    const int rc = app.exec();
    window.reset();
    return windUp(rc, demo);
}
