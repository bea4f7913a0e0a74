#include "services/GitSetup.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/ShellQuote.h"
#include "platform/ShellRunner.h"
#include "services/StreamedLoginShell.h"
#include "services/private/IdentityLayout.h"

#include <cerrno>
#include <utility>

namespace tovr {

GitSetup::DeviceFlowScanner::DeviceFlowScanner(const QString& host)
    : codePattern_(QStringLiteral("[A-Z0-9]{4}-[A-Z0-9]{4}")),
      pagePattern_(QStringLiteral("https://") + QRegularExpression::escape(host) +
                   QStringLiteral("/login/device")) {}

std::optional<GitSetup::OpenBrowser> GitSetup::DeviceFlowScanner::scan(const QString& line) {
    if (!code_ && line.contains(u"code", Qt::CaseInsensitive)) {
        if (const auto match = codePattern_.match(line); match.hasMatch())
            code_ = match.captured();
    }
    if (opened_)
        return std::nullopt;
    const auto page = pagePattern_.match(line);
    if (!page.hasMatch())
        return std::nullopt;
    opened_ = true;
    return OpenBrowser{page.captured(), code_};
}

bool GitSetup::DeviceFlowScanner::showsFlow(const QString& line) const {
    return (line.contains(u"code", Qt::CaseInsensitive) && codePattern_.match(line).hasMatch()) ||
           pagePattern_.match(line).hasMatch();
}

QString GitSetup::gitConfigCommands(const QString& name, const QString& email,
                                    const QString& file) {
    const QString config = QStringLiteral("git config ") +
                           (file.isEmpty() ? QStringLiteral("--global")
                                           : QStringLiteral("--file ") + shellQuote(file)) +
                           u' ';
    return QStringList{
        config + QStringLiteral("user.name ") + shellQuote(name),
        config + QStringLiteral("user.email ") + shellQuote(email),
        config + QStringLiteral("init.defaultBranch main"),
        config + QStringLiteral("push.autoSetupRemote true"),
    }
        .join(QStringLiteral(" && "));
}

QString GitSetup::signInCommand(bool skipSshKey) const {
    return QStringLiteral("gh auth login --web --git-protocol https --hostname ") +
           shellQuote(githubHost) + (skipSshKey ? QStringLiteral(" --skip-ssh-key") : QString());
}

QString GitSetup::globalConfigFile(const FileSystemOperating& fs, const ToolLocations& locations) {
    if (const auto global = locations.variable(QStringLiteral("GIT_CONFIG_GLOBAL")))
        return *global;
    const QString home = fs.homeDirectory();
    const QString user = home + QStringLiteral("/.gitconfig");
    const QString xdgHome =
        locations.variable(QStringLiteral("XDG_CONFIG_HOME")).value_or(QString());
    const QString xdg = (xdgHome.isEmpty() ? home + QStringLiteral("/.config") : xdgHome) +
                        QStringLiteral("/git/config");
    return !fs.fileExists(user) && fs.fileExists(xdg) ? xdg : user;
}

bool GitSetup::refusesSkipSshKey(const QString& line) {
    return line.contains(u"unknown flag: --skip-ssh-key");
}

bool GitSetup::isGhCredentialHelper(const QString& value) {
    static const QRegularExpression helper(
        QStringLiteral("^!\\s*['\"]?(?:[^'\"]*/)?gh['\"]?\\s+auth\\s+git-credential\\s*$"));
    return helper.match(value.trimmed()).hasMatch();
}

QString GitSetup::identityCheckCommand() {
    // Without --includes, `--global` reads the one file and misses an [include]d identity.
    // The value judged is the last, the one git uses: empty or blank is no identity, as git
    // refuses to commit with it, whatever an earlier entry held.
    return QStringLiteral(
        "git config --global --includes --get user.name | grep -q '[^[:space:]]' && "
        "git config --global --includes --get user.email | grep -q '[^[:space:]]'");
}

bool GitSetup::identitySet() const {
    const QString command = identityCheckCommand();
    try {
        return runInLoginShell(*process, command).exitCode == 0;
    } catch (const Error&) {
        return false;
    }
}

QString GitSetup::credentialHelperCommand() const {
    return QStringLiteral("git config --get-urlmatch credential.helper ") +
           shellQuote(QStringLiteral("https://") + githubHost);
}

bool GitSetup::usesGhCredentials() const {
    try {
        const ProcessResult result = runInLoginShell(*process, credentialHelperCommand());
        return result.exitCode == 0 && isGhCredentialHelper(result.stdout_);
    } catch (const Error&) {
        return false;
    }
}

QString GitSetup::storedCredentialCommand() const {
    // git ends in failure when no helper answers and it may not ask. An empty GIT_ASKPASS
    // also keeps it from core.askPass and SSH_ASKPASS.
    return QStringLiteral("printf 'protocol=https\\nhost=%s\\n\\n' ") + shellQuote(githubHost) +
           QStringLiteral(
               " | GIT_TERMINAL_PROMPT=0 GIT_ASKPASS= SSH_ASKPASS= GCM_INTERACTIVE=never "
               "git -c credential.interactive=false credential fill >/dev/null 2>&1");
}

bool GitSetup::hasStoredCredential(CancellableProcess* latch) const {
    try {
        return runInLoginShell(*process, storedCredentialCommand(), latch).exitCode == 0;
    } catch (const Error&) {
        return false;
    }
}

void GitSetup::configureGit(FileSystemOperating& fs, const ToolLocations& locations,
                            const QString& name, const QString& email, const Sink& sink,
                            WorkerTask& task) const {
    const auto emit = [&sink](const QString& line) { sink(StreamEvent::output(line)); };
    emit(QStringLiteral("Saving your Git name and email\u2026"));
    const QString file = globalConfigFile(fs, locations); // before git creates ~/.gitconfig
    bool kept = false;
    for (int attempt = 1;; ++attempt) {
        kept = attempt > 1;
        try {
            const qint32 code = configureCopy(fs, file, name, email, emit, task);
            if (code != 0) {
                sink(StreamEvent::completed(code));
                return;
            }
            break;
        } catch (const SystemError& e) {
            if (attempt < kWriteAttempts && ChangedMeanwhile::is(e))
                continue;
            emit(QStringLiteral("Couldn't update ") + shownFromHome(fs, file) +
                 QStringLiteral(": ") + e.description());
        } catch (const Error& e) {
            emit(QStringLiteral("Couldn't update ") + shownFromHome(fs, file) +
                 QStringLiteral(": ") + e.description());
        }
        sink(StreamEvent::completed(1));
        return;
    }
    if (kept)
        emit(keptAnotherChange(fs, file));
    emit(QStringLiteral("Saved to ") + shownFromHome(fs, file) + u'.');
    sink(StreamEvent::completed(0));
}

qint32 GitSetup::configureCopy(FileSystemOperating& fs, const QString& file, const QString& name,
                               const QString& email,
                               const std::function<void(const QString&)>& emit,
                               WorkerTask& task) const {
    // git writes a copy beside the file, which replaces it in one rename only once every
    // setting is in: a kill at any moment leaves the old file or the new one, never empty
    // entries that git cannot commit with.
    std::optional<QByteArray> original;
    if (entryExists(fs, file))
        original = fs.readData(file); // refuses a folder or a pipe in its place
    QByteArray staged = original.value_or(QByteArray());
    // Where the file includes others on a condition (a work identity under [includeIf]), the
    // identity goes before them, so that theirs still wins where they apply.
    if (auto placed = identityBeforeIncludes(staged))
        staged = std::move(*placed);
    const QString draft = fs.writeDraft(staged, file, std::nullopt);
    // A git killed while it wrote our copy leaves its lock beside it; no one else uses that.
    const auto removeCopy = [&] {
        removeQuietly(fs, draft);
        removeQuietly(fs, draft + QStringLiteral(".lock"));
    };
    QByteArray written;
    try {
        const qint32 code = runStreamedLoginShell(*process, gitConfigCommands(name, email, draft),
                                                  emit, task.latch().get());
        if (code == 0)
            written = fs.readData(draft);
        removeCopy();
        if (code != 0)
            return code;
    } catch (const Error&) {
        removeCopy();
        throw;
    }
    // git itself holds this while it changes the file.
    if (entryExists(fs, file + QStringLiteral(".lock")))
        throw SystemError(EBUSY, QStringLiteral("another program is changing it (") +
                                     shownFromHome(fs, file + QStringLiteral(".lock")) +
                                     QStringLiteral(" is there)"));
    replaceIfUnchanged(fs, file, written, std::nullopt, original);
    return 0;
}

void GitSetup::githubAuth(const Sink& sink, WorkerTask& task) const {
    const auto held = task.latch(); // lives while the task may still cancel it
    CancellableProcess& latch = *held;
    const auto emit = [&sink](const QString& line) { sink(StreamEvent::output(line)); };
    emit(QStringLiteral("Starting GitHub sign-in\u2026"));
    // gh's helper would take GitHub from the one git pushes with now, perhaps another account.
    if (hasStoredCredential(&latch)) {
        if (latch.isCanceled())
            return;
        emit(QStringLiteral("Git already has a saved sign-in for GitHub, so pushes won't ask "
                            "for a password. It's left as is: nothing was changed."));
        sink(StreamEvent::completed(0));
        return;
    }
    if (latch.isCanceled())
        return;
    bool signedIn = false;
    try {
        signedIn =
            runInLoginShell(*process,
                            QStringLiteral("gh auth status --hostname ") + shellQuote(githubHost),
                            &latch)
                .exitCode == 0;
    } catch (const Error&) {
    }
    if (latch.isCanceled())
        return;
    if (signedIn)
        emit(QStringLiteral("You're already signed in to GitHub."));
    else if (!signIn(sink, latch))
        return;
    if (runStreamedLoginShell(*process, QStringLiteral("gh auth setup-git"), emit, &latch) != 0) {
        if (latch.isCanceled())
            return;
        emit(QStringLiteral("Signed in to GitHub, but Git isn't set up to use it yet. Run "
                            "`gh auth setup-git` in your terminal to finish."));
        sink(StreamEvent::completed(1));
        return;
    }
    emit(QStringLiteral("Signed in to GitHub. Git is ready \u2014 pushes won't ask for a "
                        "password."));
    sink(StreamEvent::completed(0));
}

bool GitSetup::signIn(const Sink& sink, CancellableProcess& latch) const {
    const auto emit = [&sink](const QString& line) { sink(StreamEvent::output(line)); };

    DeviceFlowScanner scanner(githubHost);
    const auto show = [&](const QString& line) {
        emit(line);
        if (auto page = scanner.scan(line))
            sink(StreamEvent::openBrowser(std::move(*page)));
    };
    // The first run's lines wait until gh has shown whether it takes "--skip-ssh-key": a
    // line of the flow says it does (the page must open while gh waits), its refusal says
    // it does not; with neither, the lines go out when gh ends.
    QStringList held;
    bool accepted = false;
    bool refused = false;
    const auto release = [&] {
        accepted = true;
        for (const QString& line : std::exchange(held, {}))
            show(line);
    };
    runStreamedLoginShell(
        *process, signInCommand(),
        [&](const QString& line) {
            if (accepted) {
                show(line);
            } else if (!refused) {
                refused = refusesSkipSshKey(line);
                held << line;
                if (scanner.showsFlow(line))
                    release();
            }
        },
        &latch);
    if (latch.isCanceled())
        return false;
    if (refused) {
        runStreamedLoginShell(*process, signInCommand(false), show, &latch);
        if (latch.isCanceled())
            return false;
    } else {
        release();
    }

    // Asked about our host alone: without --hostname gh answers 0 for a sign-in to any host.
    const QString check = QStringLiteral("gh auth status --hostname ") + shellQuote(githubHost) +
                          QStringLiteral(" >/dev/null 2>&1");
    if (runStreamedLoginShell(*process, check, emit, &latch) != 0) {
        emit(QStringLiteral("GitHub sign-in not completed. You can finish anytime by running "
                            "`gh auth login` in your terminal."));
        sink(StreamEvent::completed(1));
        return false;
    }
    return !latch.isCanceled();
}

} // namespace tovr
