#pragma once

#include "platform/FileSystemOperating.h"
#include "platform/ProbeRunner.h"
#include "platform/ProcessRunning.h"
#include "platform/ShellRunner.h"
#include "platform/SystemEnvironment.h"
#include "platform/SystemProfile.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace tovr {

// The Mac's processor, as the profile has it: `uname -m`, and Apple silicon also where that
// says x86_64 because this program runs translated (Rosetta). Blocks on the two programs.
Architecture machineArchitecture(ProcessRunning& process);

// This program runs translated by Rosetta (an Intel build on Apple silicon), as the kernel
// tells the process itself (sysctl.proc_translated); false elsewhere.
bool runsTranslated();

// `program` and `arguments` as a command for the Mac's own processor. A translated program's
// children start as Intel ones too, where Homebrew refuses Apple silicon's prefix: there they
// run through /usr/bin/arch -arm64. Elsewhere, as given.
std::pair<QString, QStringList> nativeCommand(bool translated, const QString& program,
                                              const QStringList& arguments);

// Takes a snapshot of the Mac. Every probe runs at once, none can fail, and nothing on the
// Mac changes: it reads the environment, tests paths and runs read-only commands.
struct SystemProfiler {
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;
    std::shared_ptr<const SystemEnvironment> environment = SystemEnvironment::live();
    // How long any one of its programs may take before what it tells counts as unknown.
    std::chrono::milliseconds probeLimit = ProbeRunner::kLimit;

    // Ends within about `probeLimit` (plus the login shell's own bounded read), whatever
    // the programs do.
    SystemProfile profile() const;
    // The same while `alongside` runs with the shell runner it is given: the questions the
    // two ask a login shell (`questions` are those of `alongside`) go to one shell. (The
    // profile alone asks one.)
    SystemProfile profileAlongside(const QStringList& questions,
                                   const std::function<void(const ShellRunner&)>& alongside) const;
    // What profile() asks a login shell.
    static QStringList loginShellQuestions();

    // An application bundle folder of that name in /Applications or ~/Applications.
    bool isAppInstalled(const QString& bundleName) const;

private:
    SystemProfile profileEach() const;
    Architecture detectArchitecture() const;
    Shell detectShell() const;
    std::optional<QString> detectHomebrew() const;
    std::optional<QString> detectSDKMAN() const;
    std::optional<QString> detectMise() const;
    std::optional<QString> detectJEnv() const;
    std::optional<QString> detectAsdf() const;
    AITooling detectAITooling() const;
    Terminals detectTerminals() const;
    bool whichExecutable(const QString& command) const;
    std::optional<QString> homeFolder(const QString& name) const;
};

} // namespace tovr
