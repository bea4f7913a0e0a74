#pragma once

#include "model/SetupRemediation.h"
#include "platform/FileSystemOperating.h"
#include "platform/HTTPFetching.h"
#include "platform/ProcessRunning.h"
#include "platform/ResourceLocator.h"
#include "platform/Sleeper.h"
#include "platform/StreamEvent.h"
#include "platform/ToolLocations.h"
#include "services/AdoptiumAPI.h"
#include "services/HomebrewInstaller.h"
#include "services/ToolInstaller.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tovr {

struct AppServices;

// Runs one approved setup fix: picks the worker for the fix's kind and runs it on the
// caller's task, handing the sink the fix's log lines (and the page a sign-in asks the user
// to open), then exactly one `completed` (with an exit code) or `canceled`. Cancelling the
// task stops the running child. The value holds no state: several runs may go on at once.
struct SetupRemediationRunner {
    using Sink = StreamSink;

    explicit SetupRemediationRunner(ToolLocationsSource locations)
        : toolLocations(std::move(locations)) {}

    // The `brew` executable, absent when Homebrew is not installed.
    std::optional<QString> brewPath;
    std::shared_ptr<ProcessRunning> process;
    std::shared_ptr<FileSystemOperating> fs;
    std::shared_ptr<HTTPFetching> http;
    // Where the Homebrew install script and the Temurin packages are looked up.
    QUrl homebrewInstallScriptURL = HomebrewInstaller::defaultInstallScriptURL();
    QUrl adoptiumBaseURL = AdoptiumAPI::defaultBaseURL();
    // Where the uv and rustup install scripts are fetched from.
    ToolInstaller::Scripts installScripts = ToolInstaller::Scripts::official();
    // The pause before a cask's retry; null waits on the run's task.
    Sleeper sleeper;
    // The application's resources (skills/, example-projects/).
    QString resourcesDir = resourcesDirectory();
    // Where the tools keep their files, as the login shell has it.
    ToolLocationsSource toolLocations;

    // The live runner over `services`, with the `brew` it finds there now.
    static SetupRemediationRunner live(const AppServices& services);

    // Runs the fix to its end; blocks, so never on the GUI thread. `privilegedPrompt` is the
    // password dialog's sentence for the cask installs; the other fixes ignore it.
    void run(const SetupRemediation& remediation, const QString& privilegedPrompt, const Sink& sink,
             WorkerTask& task) const;

    static constexpr const char* kNoHomebrew =
        "Homebrew isn't available yet — install Homebrew first.";
};

} // namespace tovr
