/*
 * Downloads Homebrew's install script, runs it in bash with the privileged executor's environment,
 * and after a successful run adds a `brew shellenv` line to the login shell's .zprofile. install()
 * calls fetchScript(), then the executor's prepare(), then runScript() inside runThenCleanUp().
 * Whichever step stops the run sends the ending itself, so the sink gets `output` lines followed
 * by one `completed` or `canceled`. The task's latch is used by both the download and the script,
 * so a cancel stops whichever one is running.
 */
#include "services/HomebrewInstaller.h"

#include "model/ProductConfig.h"
#include "platform/CancellableProcess.h"
#include "platform/FileAppendWriter.h"
#include "platform/FileChecks.h"
#include "platform/LiveProcessRunner.h"
#include "platform/StartupFile.h"
#include "platform/StreamedChild.h"
#include "platform/SystemProfiler.h"
#include "services/ChildEnvironment.h"

namespace tovr {

namespace {

HomebrewInstaller::Event output(const QString& text) {
    return HomebrewInstaller::Event::output(text);
}

const QString kDownloadFailed = QStringLiteral("Couldn't download the Homebrew install script: ");

} // namespace

QUrl HomebrewInstaller::defaultInstallScriptURL() {
    return QUrl(
        QStringLiteral("https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh"));
}

void HomebrewInstaller::install(const Sink& sink, WorkerTask& task) const {
    auto latch = task.latch();
    // When fetchScript returns nothing it has already sent the ending, so install only returns.
    const auto script = fetchScript(sink, *latch, task.transfer());
    if (!script)
        return;

    PrivilegedExecutor::Prepared prepared;
    try {
        // If preparation fails, the run ends with completed(-1) before any script starts.
        prepared = executor.prepare(QLatin1String(kPrompt));
    } catch (const Error& e) {
        sink(output(QStringLiteral("Failed to set up privileged executor: ") + e.description()));
        sink(Event::completed(-1));
        return;
    }
    // The folder is gone before the ending is handed on.
    PrivilegedExecutor::runThenCleanUp(prepared, sink, [&](const Sink& held) {
        // runScript sends its ending through `held`, the sink that runThenCleanUp hands in, not
        // through the outer sink.
        runScript(*script, prepared.environment, held, *latch);
    });
}

// The script is fetched before anything runs: a failed download must never reach the shell
// as an empty script that "succeeds".
std::optional<QString>
HomebrewInstaller::fetchScript(const Sink& sink, const CancellableProcess& latch,
                               std::shared_ptr<HTTPCancellation> transfer) const {
    QString script;
    try {
        HTTPRequest request;
        request.url = installScriptURL;
        const auto [body, response] = http->data(request, std::move(transfer));
        // Only a 2xx status counts. For example, a 404 produces "...the server answered with
        // status 404." followed by completed(-1), and the body is never decoded.
        if (response.statusCode < 200 || response.statusCode > 299) {
            sink(output(kDownloadFailed + QStringLiteral("the server answered with status ") +
                        QString::number(response.statusCode) + u'.'));
            sink(Event::completed(-1));
            return std::nullopt;
        }
        // A body that cannot be decoded as UTF-8 becomes empty here, and the emptiness check below
        // catches it.
        script = decodeUtf8OrEmpty(body);
    } catch (const URLError& e) {
        // A URL error caused by cancelling, or any error that arrives after the latch was
        // canceled, ends as canceled rather than as a failure.
        if (e.code() == URLError::Code::canceled || latch.isCanceled()) {
            sink(Event::canceled());
        } else {
            sink(output(kDownloadFailed + e.description()));
            sink(Event::completed(-1));
        }
        return std::nullopt;
    }
    if (script.trimmed().isEmpty()) {
        sink(output(kDownloadFailed + QStringLiteral("it arrived empty or unreadable.")));
        sink(Event::completed(-1));
        return std::nullopt;
    }
    // This catches a cancel that came just as the download finished, before the privileged step
    // begins.
    if (latch.isCanceled()) {
        sink(Event::canceled());
        return std::nullopt;
    }
    return script;
}

void HomebrewInstaller::runScript(const QString& script, const ProcessEnvironment& privileged,
                                  const Sink& held, CancellableProcess& latch) const {
    ProcessEnvironment environment = childEnvironment(*process, privileged);
    // Homebrew's script reads NONINTERACTIVE=1 and skips its confirmation prompt, so the
    // unattended run does not stop and wait for input.
    environment.insert(QStringLiteral("NONINTERACTIVE"), QStringLiteral("1"));

    // Each output line is kept in lower case with a newline after it, so the ending can be judged
    // by case-insensitive phrases.
    QString lowered;
    const auto command =
        nativeCommand(translated, QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
    const auto outcome = StreamedChild::run(*process, command.first, command.second, environment,
                                            &latch, [&](const QString& line) {
                                                held(output(line));
                                                lowered += line.toLower() + u'\n';
                                            });
    const qint32 code = outcome.exitCode;
    if (outcome.startFailure)
        held(
            output(QStringLiteral("Failed to start Homebrew installer: ") + *outcome.startFailure));

    // Checks run in this order: start failure, then cancel, then exit code. A canceled run exits
    // non-zero, so checking the latch first keeps a cancel from being reported as a failure.
    if (outcome.startFailure) {
        held(Event::completed(-1));
    } else if (latch.isCanceled()) {
        held(Event::canceled());
    } else if (code != 0 && PrivilegedExecutor::saysNotAdministrator(lowered)) {
        held(output(PrivilegedExecutor::administratorNeeded(QStringLiteral("Homebrew"))));
        held(Event::completed(code));
    } else if (code != 0) {
        // A non-zero exit whose log mentions a dismissed password dialog or an askpass/password
        // failure counts as the user declining. For example, exit 1 with "User canceled" in the
        // log gives canceled, not completed(1).
        const bool refused = [&] {
            for (const char* phrase :
                 {"user canceled", "execution error: user canceled", "sudo_askpass", "askpass",
                  "a password is required", "authentication failed"})
                if (lowered.contains(QLatin1String(phrase)))
                    return true;
            return false;
        }();
        held(refused ? Event::canceled() : Event::completed(code));
    } else {
        // The shellenv step runs only after exit 0, and before completed(0), so its notes appear
        // ahead of the ending.
        appendShellenv(held);
        held(Event::completed(0));
    }
}

void HomebrewInstaller::appendShellenv(const Sink& sink) const {
    const QString brew = homebrewExecutable(*fs).value_or(QString());
    // If no brew is found, a note is shown and nothing is written; the install still ends with
    // completed(0).
    if (brew.isEmpty()) {
        sink(output(namingStartupFiles(*fs, locations,
                                       QStringLiteral("Note: brew not found in expected locations "
                                                      "after install; skipping ~/.zprofile "
                                                      "shellenv append."))));
        return;
    }
    // For example, brew at /opt/homebrew/bin/brew gives: eval "$(/opt/homebrew/bin/brew
    // shellenv)".
    const QString line = QStringLiteral("eval \"$(") + brew + QStringLiteral(" shellenv)\"");
    const StartupFile zprofile = StartupFile::of(*fs, locations, QStringLiteral(".zprofile"));
    const QString& shown = zprofile.shown;
    // When there is no usable .zprofile path, the `untold` message is shown instead and nothing is
    // written.
    if (!zprofile.path) {
        sink(output(zprofile.untold));
        return;
    }
    const QString note = otherLoginShellNote(locations);
    try {
        const FileAppendWriter writer(*zprofile.path, fs, ProductConfig::current().shellMarker());
        const auto preview = writer.append(line, QStringLiteral("Homebrew shellenv"),
                                           QStringLiteral("brew shellenv"), true);
        // If the line is already there, nothing is appended; otherwise the backup path is
        // mentioned only when the writer made one.
        if (preview.alreadySet) {
            sink(output(QStringLiteral("brew shellenv already active in ") + shown +
                        QStringLiteral(" — skipping.")));
        } else {
            sink(output(QStringLiteral("Appending brew shellenv to ") + shown +
                        QStringLiteral(" (so brew is fully integrated in new shells).")));
            sink(output(QStringLiteral("Appended.") +
                        (preview.backupPath.isEmpty()
                             ? QString()
                             : QStringLiteral(" Backup at ") + preview.backupPath + u'.')));
        }
        if (!note.isEmpty())
            sink(output(note));
    } catch (const Error& e) {
        sink(output(QStringLiteral("Couldn't append brew shellenv to ") + shown +
                    QStringLiteral(": ") + e.description()));
    }
}

} // namespace tovr
