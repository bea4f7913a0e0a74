#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/HTTPFetching.h"
#include "platform/ProcessRunning.h"
#include "platform/Sleeper.h"
#include "platform/StreamEvent.h"
#include "platform/WorkerTask.h"
#include "services/AdoptiumAPI.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tovr {

// Installs one Temurin JDK from Adoptium's installer package, without Homebrew: looks it
// up, downloads it into the product's cache folder, checks its SHA-256 and runs
// /usr/sbin/installer through osascript's own password dialog. Each step is a line for the
// log; every install ends with exactly one `completed` (0 once installed, 1 after the
// "Error: " line) or `canceled`, and the package is gone by then.
struct PKGInstaller {
    std::shared_ptr<ProcessRunning> process;
    std::shared_ptr<HTTPFetching> http;
    std::shared_ptr<FileSystemOperating> fs;
    AdoptiumAPI adoptium;
    // The slow-step watchdogs' waits; null waits on the watchdog's own task.
    Sleeper sleeper;

    // Blocks on the caller's task: `sink` gets every event, the last one terminal, and is
    // never called after this returns. Cancelling `task` cancels whatever step runs.
    void install(qint64 majorVersion, const QString& prompt, const StreamSink& sink,
                 WorkerTask& task) const;

    // The download's line; sizes in units of 2^20 bytes.
    static QString downloadLine(qint64 bytesReceived, std::optional<qint64> totalBytes);

    // Where the package of `majorVersion` for the Mac's processor is kept while it is
    // installed.
    QString packagePath(qint64 majorVersion) const;
    static QString packagePath(const QString& caches, qint64 majorVersion,
                               const QString& architecture);

    static constexpr const char* kErrorDomain = "PKGInstaller";
    // How long the lookup and the download may take before the user is told.
    static constexpr std::chrono::seconds kLookupAllowance{8};
    static constexpr std::chrono::seconds kDownloadAllowance{15};
};

} // namespace tovr
