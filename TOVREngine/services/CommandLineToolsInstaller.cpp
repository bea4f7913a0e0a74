/*
 * Installs the tools through one privileged shell script and streams its lines to the caller's
 * sink. install checks the disk first, then prepares the executor with kPrompt and runs the script
 * as `sudo -A bash -c` inside runThenCleanUp. Every child line is forwarded and also scanned for a
 * not-administrator message, which chooses the closing sentence. Each path ends with exactly one
 * `completed`.
 */
#include "services/CommandLineToolsInstaller.h"

#include "platform/Error.h"
#include "platform/StreamedChild.h"
#include "services/ChildEnvironment.h"

namespace tovr {

QString CommandLineToolsInstaller::installScript() {
    // The marker file is created before softwareupdate runs and removed after it. A version sort
    // with tail keeps the newest matching label. The script's exit status comes from whether the
    // tools folder exists at the end, not from softwareupdate.
    return QStringLiteral(
        "/usr/bin/touch /tmp/.com.apple.dt.CommandLineTools.installondemand.in-progress\n"
        "LABEL=$(/usr/sbin/softwareupdate -l 2>/dev/null | /usr/bin/grep 'Label:.*Command Line "
        "Tools' | /usr/bin/sed -E 's/^.*Label: //' | /usr/bin/sort -V | /usr/bin/tail -n1)\n"
        "if [ -n \"$LABEL\" ]; then /usr/sbin/softwareupdate -i \"$LABEL\" --verbose; fi\n"
        "/bin/rm -f /tmp/.com.apple.dt.CommandLineTools.installondemand.in-progress\n"
        "/usr/bin/xcode-select --switch /Library/Developer/CommandLineTools 2>/dev/null || "
        "true\n"
        "if [ -d /Library/Developer/CommandLineTools ]; then exit 0; else exit 1; fi");
}

void CommandLineToolsInstaller::install(const Sink& sink, WorkerTask& task) const {
    // Either the clang binary or the bare folder counts as installed, so a partial folder also
    // completes at once with 0.
    if (fs->fileExists(QStringLiteral("/Library/Developer/CommandLineTools/usr/bin/clang")) ||
        fs->fileExists(QStringLiteral("/Library/Developer/CommandLineTools"))) {
        sink(StreamEvent::completed(0));
        return;
    }
    const QString cannotStart = QStringLiteral("Couldn't start the install: ");
    PrivilegedExecutor::Prepared prepared;
    try {
        // A failed prepare ends the stream with -1 before any child starts.
        prepared = executor.prepare(QLatin1String(kPrompt));
    } catch (const Error& e) {
        sink(StreamEvent::output(cannotStart + e.description()));
        sink(StreamEvent::completed(-1));
        return;
    }
    // The folder is gone before the ending is handed on.
    PrivilegedExecutor::runThenCleanUp(prepared, sink, [&](const Sink& held) {
        held(StreamEvent::output(QStringLiteral(
            "Installing Apple's Command Line Tools… macOS will ask for your password "
            "once. The download can take several minutes — please keep this window "
            "open.")));
        bool notAdministrator = false;
        const auto outcome = StreamedChild::run(
            *process, QStringLiteral("/usr/bin/sudo"),
            {QStringLiteral("-A"), QStringLiteral("/bin/bash"), QStringLiteral("-c"),
             installScript()},
            childEnvironment(*process, prepared.environment), task.latch().get(),
            [&](const QString& line) {
                held(StreamEvent::output(line));
                // Matched on the lowercased line; once any line matches, the flag stays set.
                notAdministrator =
                    notAdministrator || PrivilegedExecutor::saysNotAdministrator(line.toLower());
            });
        // A child that never started has no exit code, so -1 is reported instead.
        if (outcome.startFailure) {
            held(StreamEvent::output(cannotStart + *outcome.startFailure));
            held(StreamEvent::completed(-1));
            return;
        }
        const qint32 code = outcome.exitCode;
        if (code == 0)
            held(StreamEvent::output(QStringLiteral("Command Line Tools installed.")));
        else if (notAdministrator)
            held(StreamEvent::output(PrivilegedExecutor::administratorNeeded(
                QStringLiteral("Apple's Command Line Tools"))));
        else
            held(StreamEvent::output(
                QStringLiteral("The Command Line Tools install did not complete. You can retry.")));
        // The script's exit code is passed on as is: 0 only when the tools folder is present.
        held(StreamEvent::completed(code));
    });
}

} // namespace tovr
