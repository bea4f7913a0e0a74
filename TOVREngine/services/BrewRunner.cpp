/*
 * Runs Homebrew as a child process to install formulas and casks, handing each output line to the
 * sink and ending every call with a single completed or canceled event. installCask prepares the
 * privileged executor and runs `brew install --cask`. On failure it passes the lower-cased output
 * to recover, which uses Homebrew's phrases to choose between an App Management hint, a forced
 * install, the package fallback, one plain retry and cancellation. The package fallback resolves
 * an asset through the policy's callbacks, downloads and caches it, checks its SHA-256 and runs
 * the system installer through osascript. The task's latch is checked after each child run, so a
 * cancel becomes the canceled ending.
 */
#include "services/BrewRunner.h"

#include "model/ProductConfig.h"
#include "platform/DomainError.h"
#include "platform/ShellQuote.h"
#include "platform/StreamedChild.h"
#include "platform/SystemProfiler.h"
#include "services/ChildEnvironment.h"
#include "services/Sha256Hex.h"
#include "services/private/BrewPhrases.h"
#include "services/private/InstallerEnd.h"

#include <QDir>

#include <algorithm>

namespace tovr {

namespace {

// The folder where macOS keeps JDK bundles; isTemurinInstalled looks here for Temurin bundles.
const QString kJVMFolder = QStringLiteral("/Library/Java/JavaVirtualMachines");

BrewRunner::Event output(const QString& text) {
    return BrewRunner::Event::output(text);
}

// The part after the first "@", when there is one and it is not empty.
std::optional<QString> versionSuffix(const QString& caskName) {
    // For "temurin@21" this gives "21"; "temurin" and "temurin@" both give nothing, the second
    // because the "@" is the last character.
    const auto at = caskName.indexOf(u'@');
    if (at < 0 || at + 1 >= caskName.size())
        return std::nullopt;
    return caskName.mid(at + 1);
}

} // namespace

// One default policy shared by every caller, with both optionals empty. recover then has only the
// App Management message, the forced install, the single retry and cancel on an authentication
// failure.
const BrewRunner::CaskRecoveryPolicy& BrewRunner::CaskRecoveryPolicy::none() {
    static const CaskRecoveryPolicy policy;
    return policy;
}

// Turning auto-update off keeps brew from updating itself before the install. `missing` gathers
// what the output says about a build Homebrew no longer provides, and it is reported only when the
// install fails.
void BrewRunner::installFormula(const QString& formula, const Sink& sink, WorkerTask& task) const {
    auto latch = task.latch();
    const auto command = nativeCommand(translated, brewPath, {QStringLiteral("install"), formula});
    auto missing = BrewPhrases::MissingBuild::none;
    const auto outcome = StreamedChild::run(
        *process, command.first, command.second,
        childEnvironment(*process,
                         {{QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")}}),
        latch.get(), [&](const QString& line) {
            sink(output(line));
            // Taking the maximum keeps the strongest match seen on any line, so a later line with
            // a weaker match or none does not undo it.
            missing = std::max(missing, BrewPhrases::missingBuild(line.toLower()));
        });
    // Cancel is checked before the exit code because a stopped child can still exit non-zero; a
    // start failure comes first because it has no exit code at all.
    if (outcome.startFailure) {
        sink(output(QStringLiteral("Failed to start brew: ") + *outcome.startFailure));
        sink(Event::completed(-1));
    } else if (latch->isCanceled()) {
        sink(Event::canceled());
    } else {
        if (outcome.exitCode != 0 && missing != BrewPhrases::MissingBuild::none)
            sink(output(BrewPhrases::missingBuildSentence(formula, missing, macOS, chip)));
        sink(Event::completed(outcome.exitCode));
    }
}

// Builds `brew <verb> --cask [--force] <cask>`. The output is kept lower-cased with a line feed
// after each line, so recover's phrase checks ignore case.
BrewRunner::Attempt BrewRunner::runBrew(const QString& verb, const QString& cask,
                                        const ProcessEnvironment& extra, bool force,
                                        CancellableProcess& latch, const Sink& sink) const {
    QStringList brewArguments{verb, QStringLiteral("--cask")};
    if (force)
        brewArguments << QStringLiteral("--force");
    brewArguments << cask;
    const auto command = nativeCommand(translated, brewPath, brewArguments);

    Attempt attempt;
    const auto outcome =
        StreamedChild::run(*process, command.first, command.second,
                           childEnvironment(*process, extra), &latch, [&](const QString& line) {
                               sink(output(line));
                               attempt.output += line.toLower() + u'\n';
                           });
    if (outcome.startFailure) {
        sink(output(QStringLiteral("Failed to start brew: ") + *outcome.startFailure));
        // A start failure gives exit code -1 and no output.
        return Attempt{};
    }
    attempt.exitCode = outcome.exitCode;
    return attempt;
}

void BrewRunner::installCask(const QString& cask, const QString& prompt,
                             const CaskRecoveryPolicy& policy, const Sink& sink,
                             WorkerTask& task) const {
    auto latch = task.latch();

    PrivilegedExecutor::Prepared prepared;
    try {
        // When prepare throws, no brew runs: the message and completed(-1) are the whole result.
        prepared = executor.prepare(prompt);
    } catch (const Error& e) {
        sink(output(QStringLiteral("Failed to set up privileged executor: ") + e.description()));
        sink(Event::completed(-1));
        return;
    }
    // The folder is gone before the ending is handed on.
    PrivilegedExecutor::runThenCleanUp(prepared, sink, [&](const Sink& held) {
        const auto& extra = prepared.environment;

        // From here, events go to `held` rather than `sink`, so the ending passes through
        // runThenCleanUp.
        const Attempt first = runBrew(QStringLiteral("install"), cask, extra, false, *latch, held);
        if (latch->isCanceled()) {
            held(Event::canceled());
            return;
        }
        if (first.exitCode != 0) {
            // recover sends the ending itself, so nothing more is sent here.
            recover(first, cask, prompt, policy, extra, *latch, held, task);
            return;
        }
        // Homebrew may report success for a cask whose files were deleted behind its back.
        if (policy.staleCaskroom && BrewPhrases::isAlreadyInstalledNotice(first.output) &&
            policy.staleCaskroom->artifactMissing()) {
            held(output(QString()));
            held(output(QStringLiteral("Homebrew reports ") + cask +
                        QStringLiteral(" is already installed, but ") +
                        policy.staleCaskroom->missingArtifactDescription +
                        QStringLiteral(". Retrying with `brew reinstall --cask ") + cask +
                        QStringLiteral("`…")));
            // Only one reinstall is tried. If it fails, recover works from the reinstall's output,
            // not the first attempt's.
            const Attempt again =
                runBrew(QStringLiteral("reinstall"), cask, extra, false, *latch, held);
            if (latch->isCanceled())
                held(Event::canceled());
            else if (again.exitCode == 0)
                held(Event::completed(0));
            else
                recover(again, cask, prompt, policy, extra, *latch, held, task);
            return;
        }
        held(Event::completed(0));
    });
}

// The checks run in a fixed order: App Management refusal, leftover file, package fallback, plain
// retry, and cancel on an authentication failure. Each branch sends exactly one ending, directly
// or through runPKGFallback.
void BrewRunner::recover(const Attempt& failed, const QString& cask, const QString& prompt,
                         const CaskRecoveryPolicy& policy, const ProcessEnvironment& extra,
                         CancellableProcess& latch, const Sink& sink, WorkerTask& task) const {
    // This returns true only when the policy has a package fallback and the output shows the sudo
    // wrapper was bypassed; runPKGFallback then sends the ending. With the Temurin policy,
    // "temurin@21" asks for version 21 and "temurin" for 25.
    auto fallBack = [&](const Attempt& attempt) {
        if (!policy.pkgFallback || !BrewPhrases::isSudoWrapperBypassed(attempt.output))
            return false;
        sink(output(QString()));
        sink(
            output(QStringLiteral("Homebrew bypassed our sudo wrapper. Falling back to direct .pkg "
                                  "install…")));
        const auto& fallback = *policy.pkgFallback;
        runPKGFallback(fallback, fallback.versionFromCaskName(cask), prompt, latch, sink, task);
        return true;
    };

    // Replacing an app in /Applications needs the App Management permission: no retry passes
    // until the person allows it, so say where.
    auto refusedAppManagement = [&](const Attempt& attempt) {
        if (latch.isCanceled() || !BrewPhrases::isAppManagementRefusal(attempt.output))
            return false;
        sink(output(QString()));
        sink(output(QStringLiteral(
            "macOS did not allow replacing an app in /Applications. You can allow it in System "
            "Settings › Privacy & Security › App Management, then try again.")));
        sink(Event::completed(attempt.exitCode));
        return true;
    };

    if (refusedAppManagement(failed))
        return;
    // The output is lower-cased, so this phrase must be written in lower case to match.
    if (!latch.isCanceled() && failed.output.contains(QLatin1String("it seems there is already"))) {
        sink(output(QString()));
        sink(output(QStringLiteral("A leftover file is blocking the install. Retrying with `brew "
                                   "install --cask --force ") +
                    cask + QStringLiteral("`…")));
        const Attempt forced = runBrew(QStringLiteral("install"), cask, extra, true, latch, sink);
        // Once the forced install fails, no plain retry follows. Only the App Management hint, the
        // package fallback or cancel on an authentication failure can replace the plain failure.
        if (latch.isCanceled())
            sink(Event::canceled());
        else if (forced.exitCode == 0)
            sink(Event::completed(0));
        else if (refusedAppManagement(forced) || fallBack(forced))
            return;
        else if (BrewPhrases::isAuthenticationFailure(forced.output))
            sink(Event::canceled());
        else
            sink(Event::completed(forced.exitCode)); // no retry after --force
        return;
    }
    if (fallBack(failed))
        return;
    // Any failure other than authentication earns exactly one retry after a kRetryPause
    // (two-second) pause. Cancel is checked again after the pause, so a cancel during the wait
    // does not start brew.
    if (!BrewPhrases::isAuthenticationFailure(failed.output)) {
        sink(output(QString()));
        sink(output(QStringLiteral("That didn’t work — retrying once in a moment…")));
        taskSleep(sleeper, kRetryPause, task);
        if (latch.isCanceled()) {
            sink(Event::canceled());
            return;
        }
        const Attempt retry = runBrew(QStringLiteral("install"), cask, extra, false, latch, sink);
        if (latch.isCanceled())
            sink(Event::canceled());
        else
            sink(Event::completed(retry.exitCode));
        return;
    }
    // The user refused or failed the password dialog.
    sink(Event::canceled());
}

// Looks up the asset, downloads it, caches it as a .pkg, verifies its checksum and runs the
// installer. Any thrown error becomes either canceled, when the task was cancelled, or a message
// with completed(1).
void BrewRunner::runPKGFallback(const CaskRecoveryPolicy::PKGFallback& fallback,
                                const QString& version, const QString& prompt,
                                CancellableProcess& latch, const Sink& sink,
                                WorkerTask& task) const {
    const QString architecture = adoptium.architecture();
    auto transfer = task.transfer();
    try {
        sink(output(fallback.lookupMessage(version, architecture)));
        const auto [downloadURL, checksum] = fallback.resolveAsset(version, architecture, transfer);
        sink(output(QStringLiteral("GET ") + downloadURL.toString(QUrl::FullyEncoded)));

        HTTPRequest request;
        request.url = downloadURL;
        const auto [temporary, response] = http->download(request, {}, transfer);
        // On a status outside 200–299 the temporary download is removed, ignoring any failure to
        // remove it, and DomainError 2 reports "Fallback failed".
        if (response.statusCode < 200 || response.statusCode > 299) {
            try {
                fs->removeItem(temporary);
            } catch (const Error&) {
            }
            throw DomainError(QLatin1String(kPKGErrorDomain), 2,
                              QStringLiteral("Install-asset download HTTP error"));
        }

        const QString folder = fs->cachesDirectory() + u'/' + ProductConfig::current().cacheDirName;
        fs->createDirectory(folder, true);
        // For the Temurin policy with version 21 this is
        // <caches>/<cacheDirName>/temurin-21-<architecture>.pkg, one file per version and
        // architecture.
        const QString destination = folder + u'/' + fallback.cacheFilePrefix + u'-' + version +
                                    u'-' + architecture + QStringLiteral(".pkg");
        try {
            // An earlier download under that name is removed first; failure is ignored because
            // usually there is none.
            fs->removeItem(destination);
        } catch (const Error&) {
            // Nothing cached yet.
        }
        fs->moveItem(temporary, destination);

        sink(output(QStringLiteral("Saved to ") + destination));
        sink(output(QStringLiteral("Verifying download checksum…")));
        // Throws DomainError 5 on a mismatch, so the installer runs only on a file whose SHA-256
        // matches the one resolveAsset returned.
        verifyChecksum(destination, checksum);

        sink(output(installerStartLine()));
        reportInstallerEnd(runInstaller(destination, prompt, latch),
                           QStringLiteral("Installer failed: "), sink);
    } catch (const URLError& e) {
        // The task's own cancel flag is checked as well, since a cancel can surface as a URL error
        // with another code.
        if (e.code() == URLError::Code::canceled || task.isCanceled()) {
            sink(Event::canceled());
        } else if (e.code() == URLError::Code::timedOut) {
            sink(output(fallback.timeoutMessage));
            sink(Event::completed(1));
        } else {
            sink(output(QStringLiteral("Fallback failed: ") + e.description()));
            sink(Event::completed(1));
        }
    } catch (const Error& e) {
        if (task.isCanceled()) {
            sink(Event::canceled());
        } else {
            sink(output(QStringLiteral("Fallback failed: ") + e.description()));
            sink(Event::completed(1));
        }
    }
}

void BrewRunner::verifyChecksum(const QString& path, const QString& expected) const {
    // The whole file is read (kAnySize) and its SHA-256 is compared with `expected`.
    requireSha256(fs->readDataAtMost(path, FileSystemOperating::kAnySize), expected,
                  QLatin1String(kPKGErrorDomain), 5);
}

QString BrewRunner::installerAppleScript(const QString& packagePath, const QString& prompt) {
    // The path is quoted for the shell that `do shell script` starts before it is escaped
    // for the AppleScript string: no character of it can run as a command as root.
    return QStringLiteral("do shell script \"/usr/sbin/installer -pkg ") +
           PrivilegedExecutor::appleScriptEscaped(shellQuote(packagePath)) +
           QStringLiteral(" -target /\" with administrator privileges with prompt \"") +
           PrivilegedExecutor::appleScriptEscaped(prompt) + u'"';
}

BrewRunner::InstallerOutcome BrewRunner::runInstaller(const QString& packagePath,
                                                      const QString& prompt,
                                                      CancellableProcess& latch) const {
    return runInstaller(*process, packagePath, prompt, latch);
}

// Output is collected rather than streamed so that a failure can return the dialog's or
// installer's text as the message.
BrewRunner::InstallerOutcome BrewRunner::runInstaller(ProcessRunning& process,
                                                      const QString& packagePath,
                                                      const QString& prompt,
                                                      CancellableProcess& latch) {
    // The password dialog's words are collected for the outcome, not shown as they come.
    QString collected;
    const auto outcome = StreamedChild::run(
        process, QStringLiteral("/usr/bin/osascript"),
        {QStringLiteral("-e"), installerAppleScript(packagePath, prompt)}, std::nullopt, &latch,
        [&](const QString& line) { collected += line + u'\n'; });
    using Kind = InstallerOutcome::Kind;
    if (outcome.startFailure)
        return {Kind::failed,
                QStringLiteral("Failed to start osascript: ") + *outcome.startFailure};
    const qint32 code = outcome.exitCode;
    if (latch.isCanceled())
        return {Kind::canceled, {}};
    if (code == 0)
        return {Kind::installed, {}};
    const QString trimmed = collected.trimmed();
    // -128 is AppleScript's user-canceled error, so dismissing the password dialog counts as a
    // cancel, not a failure.
    if (trimmed.contains(QLatin1String("(-128)")) ||
        trimmed.toLower().contains(QLatin1String("user canceled")))
        return {Kind::canceled, {}};
    if (!trimmed.isEmpty())
        return {Kind::failed, trimmed};
    // Used only when osascript failed silently, e.g. "osascript exited 1".
    return {Kind::failed, QStringLiteral("osascript exited ") + QString::number(code)};
}

// With a version suffix only that bundle counts: "temurin@21" checks
// temurin-21.jdk/Contents/Home/bin/java. Without one, any temurin-*.jdk with an executable java
// counts, and a folder that cannot be listed means none.
bool BrewRunner::isTemurinInstalled(const QString& caskName) const {
    auto hasJava = [this](const QString& bundle) {
        return fs->isExecutableFile(kJVMFolder + u'/' + bundle +
                                    QStringLiteral("/Contents/Home/bin/java"));
    };
    if (const auto major = versionSuffix(caskName))
        return hasJava(QStringLiteral("temurin-") + *major + QStringLiteral(".jdk"));
    QStringList entries;
    try {
        entries = fs->contentsOfDirectory(kJVMFolder);
    } catch (const Error&) {
        return false;
    }
    for (const auto& entry : entries)
        if (entry.startsWith(QLatin1String("temurin-")) && entry.endsWith(QLatin1String(".jdk")) &&
            hasJava(entry))
            return true;
    return false;
}

BrewRunner::CaskRecoveryPolicy BrewRunner::temurinRecoveryPolicy() const {
    CaskRecoveryPolicy policy;
    // The callbacks capture a copy of the runner rather than `this`, so they stay usable after
    // this object is gone; the copy shares the same process, HTTP and file system objects.
    const BrewRunner self = *this;
    policy.staleCaskroom = CaskRecoveryPolicy::StaleCaskroomRecovery{
        [self] { return !self.isTemurinInstalled(QStringLiteral("temurin")); },
        QStringLiteral("the JDK is missing from /Library/Java/JavaVirtualMachines/")};
    CaskRecoveryPolicy::PKGFallback fallback;
    fallback.cacheFilePrefix = QStringLiteral("temurin");
    fallback.lookupMessage = [](const QString& version, const QString& architecture) {
        return QStringLiteral("Looking up Temurin ") + version + QStringLiteral(" (") +
               architecture + QStringLiteral(") on Adoptium…");
    };
    fallback.timeoutMessage = QStringLiteral("Adoptium didn't respond in time. Try again in a "
                                             "moment, or use Other Java install methods.");
    fallback.versionFromCaskName = [](const QString& caskName) {
        return versionSuffix(caskName).value_or(QStringLiteral("25"));
    };
    fallback.resolveAsset = [self](const QString& version, const QString& architecture,
                                   std::shared_ptr<HTTPCancellation> cancellation) {
        bool ok = false;
        // The version must be a base-10 integer. A suffix such as "lts" from "temurin@lts" throws
        // DomainError 1 before Adoptium is asked.
        const qint64 major = version.toLongLong(&ok, 10);
        if (!ok)
            throw DomainError(QLatin1String(kPKGErrorDomain), 1,
                              QStringLiteral("Bad Temurin major version: ") + version);
        const auto asset =
            self.adoptium.latestInstaller(major, architecture, std::move(cancellation));
        return std::make_pair(asset.downloadURL, asset.checksum);
    };
    policy.pkgFallback = std::move(fallback);
    return policy;
}

} // namespace tovr
