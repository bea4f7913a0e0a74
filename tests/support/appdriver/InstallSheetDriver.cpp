// Loaded into the built application by a test (LD_PRELOAD), never linked into it: presses
// what a person would on a new demo Mac, from consent to the first stage's install, and
// says on stdout, once, when the install sheet is up with its run going, and how its text is
// laid out. Asked to, it keeps a worker stuck where no cancel reaches it.

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr const char* kPath[] = {"consent-continue", "welcome-diagnose-button",
                                 "diagnosis-continue"};

QAbstractButton* pressable(const QString& name, bool prefix) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (auto* button : window->findChildren<QAbstractButton*>()) {
            const QString own = button->objectName();
            if ((prefix ? own.startsWith(name) : own == name) && button->isVisible() &&
                button->isEnabled())
                return button;
        }
    }
    return nullptr;
}

bool installIsRunning() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("setup-action-sheet"))
            for (auto* cancel :
                 window->findChildren<QAbstractButton*>(QStringLiteral("setup-action-cancel")))
                if (cancel->isVisible())
                    return true;
    return false;
}

// Once a tick: pages guard against a second click for a moment after they change, and a
// press they swallow is made again on the next tick.
void step(QTimer* timer) {
    if (installIsRunning()) {
        timer->stop();
        std::fputs(QApplication::font().hintingPreference() == QFont::PreferNoHinting
                       ? "text-unhinted\n"
                       : "text-hinted\n",
                   stdout);
        std::fputs("install-sheet-running\n", stdout);
        std::fflush(stdout);
        return;
    }
    QAbstractButton* button = pressable(QStringLiteral("stage-fix-"), true);
    for (const char* name : kPath)
        if (!button)
            button = pressable(QString::fromLatin1(name), false);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

void startDriving() {
    auto* timer = new QTimer(QCoreApplication::instance());
    // A page swallows presses for a double-click interval after it changes: no person
    // double-clicks here, so the pages are not waited out.
    QApplication::styleHints()->setMouseDoubleClickInterval(1);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] { step(timer); });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)

// With TOVR_DRIVER_STUCK_OPEN set, a worker that opens a path holding those words never comes
// back from the open; the main thread's opens pass. Says "worker-stuck" once when it happens.
namespace {

const pthread_t mainThread = pthread_self(); // a preloaded library is set up on it

bool stuckHere(const char* path) {
    static const char* const words = std::getenv("TOVR_DRIVER_STUCK_OPEN");
    return words && *words && path && !pthread_equal(pthread_self(), mainThread) &&
           std::strstr(path, words);
}

mode_t modeOf(int flags, va_list args) {
    bool created = flags & O_CREAT;
#ifdef O_TMPFILE
    created = created || (flags & O_TMPFILE) == O_TMPFILE;
#endif
    return created ? mode_t(va_arg(args, int)) : 0;
}

int openOrStay(const char* path, int flags, mode_t mode, int (*open)(const char*, int, ...)) {
    if (!stuckHere(path))
        return open(path, flags, mode);
    static std::once_flag said;
    std::call_once(said, [] {
        std::fputs("worker-stuck\n", stdout);
        std::fflush(stdout);
    });
    for (;;)
        ::pause();
}

} // namespace

#if defined(__APPLE__)
// The Mac's loader calls this in place of open() everywhere but in this library.
static int openOrStayStuck(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openOrStay(path, flags, mode, &::open);
}
__attribute__((used)) static const struct {
    const void* replacement;
    const void* replaced;
} interposedOpen __attribute__((section("__DATA,__interpose"))) = {
    reinterpret_cast<const void*>(&openOrStayStuck), reinterpret_cast<const void*>(&::open)};
#else
#include <dlfcn.h>

// Preloaded, it comes before the C library's own, which it calls on.
extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real =
        reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    return openOrStay(path, flags, mode, real);
}

// Qt opens its files through this one.
extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real =
        reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open64"));
    return openOrStay(path, flags, mode, real);
}
#endif
