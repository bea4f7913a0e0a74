#include "services/PKGInstaller.h"

#include "model/ProductConfig.h"
#include "platform/CancellableProcess.h"
#include "platform/DomainError.h"
#include "platform/FileChecks.h"
#include "services/BrewRunner.h"
#include "services/Sha256Hex.h"
#include "services/private/InstallerEnd.h"

#include <condition_variable>
#include <mutex>

namespace tovr {

namespace {

using Sink = StreamSink;

// The install's own cancellation, seen between steps that do not throw on their own.
class Canceled : public Error {
public:
    Canceled() : Error(QStringLiteral("Canceled")) {}
};

void throwIfCanceled(const WorkerTask& task) {
    if (task.isCanceled())
        throw Canceled();
}

// Tells the user once that a step outlasts its allowance. Once end() has returned its
// thread is over, so the notice never lands after the step's later events and nothing of
// it (the sleeper, the sink) is used after the install returns.
class Watchdog {
public:
    static std::shared_ptr<Watchdog> start(std::chrono::seconds allowance, const Sleeper& sleeper,
                                           Sink sink) {
        auto dog = std::make_shared<Watchdog>();
        WorkerTask::launch(dog->task_, [dog, allowance, sleeper, sink](WorkerTask& self) {
            if (!self.isCanceled())
                taskSleep(sleeper, allowance, self);
            if (!self.isCanceled())
                sink(StreamEvent::output(
                    QStringLiteral("Adoptium is responding slowly — still trying…")));
            {
                std::lock_guard guard(dog->lock_);
                dog->running_ = false;
            }
            dog->done_.notify_all();
        });
        return dog;
    }

    // Any thread, including from inside the notice's own delivery; does not wait.
    void cancel() { task_->cancel(); }

    // Cancels and waits until the watchdog's thread is over. Only from the install's task.
    void end() {
        cancel();
        std::unique_lock guard(lock_);
        done_.wait(guard, [this] { return !running_; });
    }

private:
    std::shared_ptr<WorkerTask> task_ = WorkerTask::make();
    std::mutex lock_;
    std::condition_variable done_;
    bool running_ = true;
};

// At most one watchdog runs at a time; the one left running is ended on every way out.
class WatchdogSlot {
public:
    WatchdogSlot(WorkerTask& task, const Sleeper& sleeper, const Sink& sink)
        : task_(task), sleeper_(sleeper), sink_(sink) {}
    ~WatchdogSlot() { end(); }

    void start(std::chrono::seconds allowance) {
        end();
        current_ = Watchdog::start(allowance, sleeper_, sink_);
        task_.onCancel([dog = std::weak_ptr<Watchdog>(current_)] {
            if (auto alive = dog.lock())
                alive->cancel();
        });
    }
    void end() {
        if (current_)
            current_->end();
        current_.reset();
    }

private:
    WorkerTask& task_;
    const Sleeper& sleeper_;
    const Sink& sink_;
    std::shared_ptr<Watchdog> current_;
};

using InstallerEnd = BrewRunner::InstallerOutcome;

} // namespace

QString PKGInstaller::packagePath(qint64 majorVersion) const {
    return packagePath(fs->cachesDirectory(), majorVersion, adoptium.architecture());
}

QString PKGInstaller::packagePath(const QString& caches, qint64 majorVersion,
                                  const QString& architecture) {
    return caches + u'/' + ProductConfig::current().cacheDirName + QStringLiteral("/temurin-") +
           QString::number(majorVersion) + u'-' + architecture + QStringLiteral(".pkg");
}

QString PKGInstaller::downloadLine(qint64 bytesReceived, std::optional<qint64> totalBytes) {
    constexpr double kMegabyte = 1048576.0;
    const double received = double(bytesReceived) / kMegabyte;
    // asprintf formats as the C locale does, whatever the user's locale.
    if (!totalBytes || *totalBytes < 1)
        return QString::asprintf("Downloaded %.1f MB", received);
    return QString::asprintf("Downloaded %.1f MB of %.1f MB", received,
                             double(*totalBytes) / kMegabyte);
}

void PKGInstaller::install(qint64 majorVersion, const QString& prompt, const StreamSink& sink,
                           WorkerTask& task) const {
    auto latch = task.latch();
    auto transfer = task.transfer();

    WatchdogSlot watchdog(task, sleeper, sink);
    std::optional<QString> downloaded; // the package path, once the package is there
    std::optional<InstallerEnd> last;
    try {
        sink(StreamEvent::output(QStringLiteral("Looking up Temurin ") +
                                 QString::number(majorVersion) + QStringLiteral(" on Adoptium…")));
        watchdog.start(kLookupAllowance);
        const QString architecture = adoptium.architecture();
        const auto asset = adoptium.latestInstaller(majorVersion, architecture, transfer);
        watchdog.end();
        throwIfCanceled(task);

        watchdog.start(kDownloadAllowance);
        const QString destination = packagePath(fs->cachesDirectory(), majorVersion, architecture);
        fs->createDirectory(destination.left(destination.lastIndexOf(u'/')), true);
        // An earlier run's package is replaced, never reused.
        removeQuietly(*fs, destination);

        HTTPRequest request;
        request.url = asset.downloadURL;
        const auto [temporary, response] = http->download(request, {}, transfer);
        if (response.statusCode < 200 || response.statusCode > 299) {
            removeQuietly(*fs, temporary);
            throw DomainError(QLatin1String(kErrorDomain), 2,
                              QStringLiteral("Adoptium download HTTP error"));
        }
        try {
            fs->moveItem(temporary, destination);
        } catch (const Error&) {
            removeQuietly(*fs, temporary);
            throw;
        }
        downloaded = destination;
        qint64 size = 0;
        try {
            size = fs->attributesOfItem(destination).size.value_or(0);
        } catch (const Error&) {
        }
        watchdog.end();
        sink(StreamEvent::output(downloadLine(size, size)));
        throwIfCanceled(task);

        sink(StreamEvent::output(QStringLiteral("Verifying SHA256 checksum…")));
        requireSha256(fs->readDataAtMost(destination, FileSystemOperating::kAnySize),
                      asset.checksum, QLatin1String(kErrorDomain), 6);
        throwIfCanceled(task);

        sink(StreamEvent::output(installerStartLine()));
        last = BrewRunner::runInstaller(*process, destination, prompt, *latch);
    } catch (const Error& e) {
        const auto* urlError = dynamic_cast<const URLError*>(&e);
        if (task.isCanceled() || dynamic_cast<const Canceled*>(&e) ||
            (urlError && urlError->code() == URLError::Code::canceled)) {
            last = InstallerEnd{InstallerEnd::Kind::canceled, {}};
        } else if (urlError && urlError->code() == URLError::Code::timedOut) {
            last = InstallerEnd{InstallerEnd::Kind::failed,
                                QStringLiteral("Adoptium didn't respond within 20 seconds. Try "
                                               "again in a moment, or use Other Java install "
                                               "methods.")};
        } else {
            last = InstallerEnd{InstallerEnd::Kind::failed,
                                e.description() + QStringLiteral(" (pkg: ") +
                                    downloaded.value_or(QStringLiteral("n/a")) + u')'};
        }
    }
    // The package never outlives the install: it is gone before the last event is handed on.
    watchdog.end();
    if (downloaded)
        removeQuietly(*fs, *downloaded);
    reportInstallerEnd(*last, QStringLiteral("Error: "), sink);
}

} // namespace tovr
