#include "services/GitSetup.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/PrivateFiles.h"
#include "platform/ShellQuote.h"
#include "platform/ShellRunner.h"
#include "services/StreamedLoginShell.h"

#include <QSet>

#include <cctype>
#include <cerrno>
#include <utility>

namespace tovr {

namespace {

// What the lines of a Git config file hold for the identity: the first [includeIf] section,
// the last [user] section and the identity keys that are there.
struct IdentityLayout {
    qsizetype firstIncludeIf = -1; // line index
    qsizetype lastUser = -1;
    QSet<QByteArray> keys;         // "name", "email"
    QList<qsizetype> blankEntries; // line indexes of an identity entry with no value
};

// An entry's value is nothing git could commit with: empty, blank or quoted blanks.
bool isBlankValue(const QByteArray& rest) {
    const QByteArray afterKey = rest.trimmed();
    if (!afterKey.startsWith('=') || afterKey.endsWith('\\'))
        return false;
    bool quoted = false;
    for (const char c : afterKey.mid(1)) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '#' || c == ';'))
            break;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A section header's name, lower-cased, with "" for a subsection ([user "x"] is not [user]).
QByteArray sectionName(const QByteArray& header) {
    qsizetype end = 1;
    while (end < header.size() && header[end] != ']' && header[end] != ' ' && header[end] != '\t' &&
           header[end] != '"')
        ++end;
    const QByteArray name = header.mid(1, end - 1).toLower();
    const qsizetype close = header.indexOf(']');
    const bool subsection = header.indexOf('"') >= 0 && header.indexOf('"') < close;
    return subsection && name != "includeif" ? QByteArray() : name;
}

IdentityLayout identityLayout(const QList<QByteArray>& lines) {
    IdentityLayout layout;
    QByteArray section;
    bool continued = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        const bool wasContinued = std::exchange(continued, false);
        if (wasContinued || line.isEmpty() || line.startsWith('#') || line.startsWith(';')) {
            continued = wasContinued && line.endsWith('\\');
            continue;
        }
        const bool header = line.startsWith('[');
        if (header) {
            section = sectionName(line);
            if (layout.firstIncludeIf < 0 && section == "includeif")
                layout.firstIncludeIf = i;
            if (section == "user")
                layout.lastUser = i;
            line = line.mid(line.indexOf(']') + 1).trimmed(); // "[user] name = x" is allowed
        }
        qsizetype end = 0;
        while (end < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-'))
            ++end;
        const QByteArray key = line.left(end).toLower();
        if (section == "user" && (key == "name" || key == "email")) {
            if (!header && isBlankValue(line.mid(end)))
                layout.blankEntries << i;
            else
                layout.keys.insert(key);
        }
        qsizetype backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        continued = backslashes % 2 == 1;
    }
    return layout;
}

// The file without empty identity entries and with an identity git will set before its
// conditional includes, or absent when git would already: git sets a key where the file has
// it, else at the end of the last [user] section, else in a new one at the end, after an
// [includeIf] whose identity (at work, say) it would then override. Empty entries before the
// first one give git the place to set.
std::optional<QByteArray> identityBeforeIncludes(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    IdentityLayout layout = identityLayout(lines);
    // git uses an identity's last entry, and will not set one that has several: an empty one
    // (a kill's leftover) goes, so the entry before it, or the one git sets, counts.
    const bool hadBlank = !layout.blankEntries.isEmpty();
    for (auto it = layout.blankEntries.crbegin(); it != layout.blankEntries.crend(); ++it)
        lines.removeAt(*it);
    if (hadBlank)
        layout = identityLayout(lines);
    if (layout.firstIncludeIf < 0 || layout.keys.size() == 2 ||
        (layout.lastUser >= 0 && layout.lastUser < layout.firstIncludeIf))
        return hadBlank ? std::optional(lines.join('\n')) : std::nullopt;
    QList<QByteArray> section{"[user]"};
    for (const char* key : {"name", "email"})
        if (!layout.keys.contains(key))
            section << QByteArray("\t") + key + " =";
    for (qsizetype i = 0; i < section.size(); ++i)
        lines.insert(layout.firstIncludeIf + i, section[i]);
    return lines.join('\n');
}

} // namespace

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

bool GitSetup::usesGhCredentials() const {
    const QString command = QStringLiteral("git config --get-urlmatch credential.helper ") +
                            shellQuote(QStringLiteral("https://") + githubHost);
    try {
        const ProcessResult result = runInLoginShell(*process, command);
        return result.exitCode == 0 && isGhCredentialHelper(result.stdout_);
    } catch (const Error&) {
        return false;
    }
}

bool GitSetup::hasStoredCredential(CancellableProcess* latch) const {
    // git ends in failure when no helper answers and it may not ask. An empty GIT_ASKPASS
    // also keeps it from core.askPass and SSH_ASKPASS.
    const QString command =
        QStringLiteral("printf 'protocol=https\\nhost=%s\\n\\n' ") + shellQuote(githubHost) +
        QStringLiteral(" | GIT_TERMINAL_PROMPT=0 GIT_ASKPASS= SSH_ASKPASS= GCM_INTERACTIVE=never "
                       "git -c credential.interactive=false credential fill >/dev/null 2>&1");
    try {
        return runInLoginShell(*process, command, latch).exitCode == 0;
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
