#pragma once

#include "platform/CancellableProcess.h"
#include "platform/FileSystemOperating.h"
#include "platform/HTTPFetching.h"
#include "platform/ProcessRunning.h"
#include "platform/StreamEvent.h"
#include "platform/ToolLocations.h"
#include "platform/WorkerTask.h"
#include "services/PrivilegedExecutor.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tovr {

// Installs Homebrew with its official script, unattended, asking for the password through
// the system's dialog; then makes `brew` available in new login shells through
// ~/.zprofile. Reports `output` lines, then exactly one `completed` or `canceled`.
struct HomebrewInstaller {
    using Event = StreamEvent;
    using Sink = StreamSink;

    HomebrewInstaller(std::shared_ptr<ProcessRunning> process,
                      std::shared_ptr<FileSystemOperating> fs, PrivilegedExecutor executor,
                      std::shared_ptr<HTTPFetching> http, ToolLocations locations,
                      QUrl installScriptURL = defaultInstallScriptURL())
        : process(std::move(process)), fs(std::move(fs)), executor(std::move(executor)),
          http(std::move(http)), locations(std::move(locations)),
          installScriptURL(std::move(installScriptURL)) {}

    std::shared_ptr<ProcessRunning> process;
    std::shared_ptr<FileSystemOperating> fs;
    PrivilegedExecutor executor;
    std::shared_ptr<HTTPFetching> http;
    ToolLocations locations; // where zsh's start-up files are
    // Where the install script is downloaded from.
    QUrl installScriptURL;
    // This program runs translated on Apple silicon: the script runs natively, as Homebrew
    // refuses to install under Rosetta in Apple silicon's prefix (runsTranslated()).
    bool translated = false;

    // Blocks on the caller's task; cancelling it stops the download or the script.
    void install(const Sink& sink, WorkerTask& task) const;

    static QUrl defaultInstallScriptURL();
    static constexpr const char* kPrompt = "Enter Mac password to install Homebrew.";

private:
    // The install script; nothing when the run already ended (failed or canceled).
    std::optional<QString> fetchScript(const Sink& sink, const CancellableProcess& latch,
                                       std::shared_ptr<HTTPCancellation> transfer) const;
    // The script in bash with the password dialog's environment; hands `held` the ending.
    void runScript(const QString& script, const ProcessEnvironment& privileged, const Sink& held,
                   CancellableProcess& latch) const;
    void appendShellenv(const Sink& sink) const;
};

} // namespace tovr
