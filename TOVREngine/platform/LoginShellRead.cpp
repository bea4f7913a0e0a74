#include "platform/LoginShellRead.h"

#include "platform/Error.h"
#include "platform/LiveProcessRunner.h"
#include "platform/ProcessSweep.h"
#include "platform/RegularFileReader.h"
#include "platform/ShellQuote.h"
#include "platform/ShellRunner.h"
#include "platform/StartupFile.h"
#include "platform/TerminalLocale.h"
#include "platform/TimeLimitedRun.h"
#include "platform/WorkerTask.h"

#include <QDir>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <functional>

#include <functional>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tovr {

namespace {

// The start-up files zsh itself loads, in the order it loads them.
const QStringList& stages() {
    static const QStringList all{QStringLiteral(".zshenv"), QStringLiteral(".zprofile"),
                                 QStringLiteral(".zshrc"), QStringLiteral(".zlogin")};
    return all;
}

// Variables that describe the read's own shell, not what the user set up.
bool isTheReadsOwn(const QString& name) {
    return name == u"PS4" || name == u"_" || name == u"SHLVL" || name == u"PWD" ||
           name == u"OLDPWD" || name == QLatin1StringView(LoginShellRead::kReadingVariable) ||
           name == QLatin1StringView(kChildMarkName);
}

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

// Prints the answer after the marker. Aliases are off before the body is parsed, the
// options are zsh's own, and only builtins print, so nothing the start-up files defined
// stands in for them.
QString script(const QString& nonce) {
    const QString body =
        QStringLiteral(
            "builtin zmodload -F zsh/parameter +p:parameters 2>/dev/null\n"
            "builtin print -rn -- $'\\0'%1$'\\0'\n"
            "builtin typeset n\n"
            "for n in ${(k)parameters[(R)*export*]}; do\n"
            "  builtin print -rn -- \"$n=${(P)n}\"$'\\0'\n"
            "done\n"
            "builtin print -rn -- \":zdotdir=${ZDOTDIR-}\"$'\\0'\":ps4=${PS4-}\"$'\\0'%1$'\\0'\n")
            .arg(nonce);
    return QStringLiteral("\\builtin emulate -R zsh; \\builtin setopt noaliases; \\builtin eval ") +
           shellQuote(body);
}

// How the shell is started: as the Terminal starts it; as a login shell that is not
// interactive (it skips ~/.zshrc, where a start-up file that hands the terminal to another
// program usually is); or as a plain zsh, which reads ~/.zshenv alone.
enum class Start { asTerminal, notInteractive, zshenvOnly };

// The shells whose syntax the read speaks besides zsh's.
bool isPosixShell(const QString& name) {
    return name == u"bash" || name == u"sh" || name == u"dash";
}

// The start-up file a POSIX login shell reads: bash the first of its three, sh and dash
// ~/.profile.
QString posixProfile(const QString& home, const QString& name) {
    const QStringList files =
        name == u"bash" ? QStringList{QStringLiteral(".bash_profile"),
                                      QStringLiteral(".bash_login"), QStringLiteral(".profile")}
                        : QStringList{QStringLiteral(".profile")};
    for (const QString& file : files)
        if (QFileInfo::exists(home + u'/' + file))
            return home + u'/' + file;
    return {};
}

// The zsh the profile hands the terminal to, where an active line runs `exec zsh` (by any
// path, with options, or through `$(which zsh)`): the one it names by absolute path, else
// the system's. Empty where the profile starts no zsh.
QString profileZsh(const QString& home, const QString& name) {
    if (!home.startsWith(u'/'))
        return {};
    const QString path = posixProfile(home, name);
    if (path.isEmpty())
        return {};
    QString text;
    try {
        text = QString::fromUtf8(RegularFileReader::read(path, 1 << 20, path));
    } catch (const Error&) {
        return {};
    }
    static const QRegularExpression execZsh(QStringLiteral(
        "(?:^|[;&|{(]|\\b(?:then|do|else)\\b)\\s*exec\\s+(?:-\\S+\\s+)*"
        "(?:\\$\\((?:which|command -v)\\s+)?[\"']?([^\\s;&|\"')]*\\bzsh\\b[^\\s;&|\"')]*)"));
    // Only a plain path goes into the read's command line.
    static const QRegularExpression plainPath(QStringLiteral("^/[A-Za-z0-9._+/-]*/zsh$"));
    for (const QString& line : text.split(u'\n')) {
        const QString active = line.trimmed();
        if (active.startsWith(u'#'))
            continue;
        if (const auto match = execZsh.match(active); match.hasMatch())
            return plainPath.match(match.captured(1)).hasMatch() ? match.captured(1)
                                                                 : QStringLiteral("/bin/zsh");
    }
    return {};
}

// The command line for the read. A POSIX shell or fish reads its own files, then becomes the
// zsh the engine's commands run in; another kind of shell, whose syntax the read does not
// speak, is stood in for by zsh alone.
std::pair<QString, QStringList> commandLine(const QString& shell, const QString& nonce, Start start,
                                            const QString& terminalZsh) {
    const QString name = QFileInfo(shell).fileName();
    const QString zsh = name == u"zsh" ? shell : QStringLiteral("/bin/zsh");
    const QString login = start == Start::asTerminal ? QStringLiteral("-il") : QStringLiteral("-l");
    if (start == Start::zshenvOnly)
        return {zsh,
                {QStringLiteral("-o"), QStringLiteral("sourcetrace"), QStringLiteral("-c"),
                 script(nonce)}};
    // Where the profile hands every terminal to zsh, that zsh is one as a terminal has it.
    if (isPosixShell(name))
        return {shell,
                {login, QStringLiteral("-c"),
                 QStringLiteral("exec %1 -o sourcetrace %2 -c \"$1\"")
                     .arg(terminalZsh.isEmpty() ? QStringLiteral("/bin/zsh") : terminalZsh,
                          terminalZsh.isEmpty() ? QStringLiteral("-l") : login),
                 name, script(nonce)}};
    if (name == u"fish") {
        QStringList arguments{QStringLiteral("-l")};
        if (start == Start::asTerminal)
            arguments << QStringLiteral("-i");
        return {shell,
                arguments << QStringLiteral("-c")
                          << QStringLiteral("exec /bin/zsh -o sourcetrace -l -c \"$argv[1]\"")
                          << script(nonce)};
    }
    return {zsh,
            {QStringLiteral("-o"), QStringLiteral("sourcetrace"), login, QStringLiteral("-c"),
             script(nonce)}};
}

// The user start-up files zsh loaded itself (not through `source`), by name: from the
// trace lines "<nonce><depth>:<path>:<sourcetrace>" on standard error.
QMap<QString, QString> tracedStartupFiles(const QByteArray& err, const QByteArray& nonce) {
    QMap<QString, QString> traced;
    const QByteArray end = QByteArrayLiteral(":<sourcetrace>");
    for (const QByteArray& raw : err.split('\n')) {
        const qsizetype at = raw.indexOf(nonce);
        if (at < 0 || !raw.endsWith(end))
            continue;
        const auto line = strictUtf8(QByteArrayView(raw).sliced(
            at + nonce.size(), raw.size() - at - nonce.size() - end.size()));
        const qsizetype colon = line ? line->indexOf(u':') : -1;
        if (colon <= 0 || line->left(colon) != u"0")
            continue;
        const QString path = line->mid(colon + 1);
        const QString name = QFileInfo(path).fileName();
        if (path.startsWith(u'/') && stages().contains(name) && !traced.contains(name))
            traced.insert(name, QDir::cleanPath(path));
    }
    return traced;
}

// Where zsh reads each file the writers change: where it loaded it, else in the folder of a
// later file it loaded (nothing between could have moved it), else in the last $ZDOTDIR.
// A relative $ZDOTDIR depends on where each shell starts: no one place.
QMap<QString, QString> startupFiles(const QMap<QString, QString>& traced, const QString& zdotdir) {
    QMap<QString, QString> files;
    for (qsizetype i = 1; i <= 2; ++i) {
        const QString& name = stages()[i];
        QString path = traced.value(name);
        for (qsizetype later = i + 1; path.isEmpty() && later < stages().size(); ++later)
            if (traced.contains(stages()[later]))
                path = QFileInfo(traced.value(stages()[later])).path() + u'/' + name;
        if (!path.isEmpty())
            files.insert(name, path);
        else if (!zdotdir.isEmpty() && !zdotdir.startsWith(u'/'))
            files.insert(name, QString());
    }
    return files;
}

ToolLocations parse(const RawProcessResult& result, const QByteArray& nonce, const QString& ps4) {
    ToolLocations locations;
    locations.unanswered = true;
    const QByteArray start = '\0' + nonce + '\0';
    const qsizetype from = result.stdout_.indexOf(start);
    const qsizetype to = from < 0 ? -1 : result.stdout_.indexOf(nonce + '\0', from + start.size());
    // An answer astride the dropped middle of a flood is not whole.
    if (to < 0 || (result.stdoutGap > from && result.stdoutGap < to))
        return locations;
    QString zdotdir;
    bool traceHeld = false;
    const QByteArray records = result.stdout_.mid(from + start.size(), to - from - start.size());
    for (const QByteArray& bytes : records.split('\0')) {
        const auto record = strictUtf8(bytes); // one odd byte costs only its own record
        const qsizetype eq = record ? record->indexOf(u'=') : -1;
        if (eq <= 0)
            continue;
        const QString name = record->left(eq), value = record->mid(eq + 1);
        if (name == u":zdotdir")
            zdotdir = value;
        else if (name == u":ps4")
            traceHeld = value == ps4;
        else if (!isTheReadsOwn(name))
            locations.environment.insert(name, value);
    }
    for (const QString& name : ToolLocations::names())
        if (const auto value = locations.environment.constFind(name);
            value != locations.environment.cend())
            locations.variables.insert(name, *value);
    // zsh follows ZDOTDIR whether or not it is exported.
    if (!zdotdir.isEmpty())
        locations.variables.insert(QStringLiteral("ZDOTDIR"), zdotdir);
    locations.startupFiles = startupFiles(
        traceHeld ? tracedStartupFiles(result.stderr_, nonce) : QMap<QString, QString>(), zdotdir);
    locations.unanswered = false;
    return locations;
}

// What a read of ~/.zshenv alone tells for sure: the ~/.zprofile that a login shell reads
// next. The later files may move or set anything else, so nothing else is taken from it.
ToolLocations zprofileOnly(const ToolLocations& read) {
    ToolLocations known;
    known.unanswered = true;
    if (read.unanswered)
        return known;
    const QString zdotdir = read.variables.value(QStringLiteral("ZDOTDIR"));
    const QString folder =
        zdotdir.isEmpty() ? read.environment.value(QStringLiteral("HOME")) : zdotdir;
    known.startupFiles.insert(QStringLiteral(".zprofile"),
                              folder.startsWith(u'/')
                                  ? QDir::cleanPath(folder + QStringLiteral("/.zprofile"))
                                  : QString());
    return known;
}

// ~/.zshenv (or $ZDOTDIR's) mentions ZDOTDIR: zsh may read the later files elsewhere.
bool zshenvMovesFiles(const ProcessEnvironment& environment) {
    const QString zdotdir = environment.value(QStringLiteral("ZDOTDIR"));
    const QString zshenv =
        (zdotdir.isEmpty() ? environment.value(QStringLiteral("HOME")) : zdotdir) +
        QStringLiteral("/.zshenv");
    try {
        return RegularFileReader::read(zshenv, FileSystemOperating::kReadLimit, zshenv)
            .contains("ZDOTDIR");
    } catch (const Error&) {
        return false;
    }
}

// A start-up file that would hold the shell (a named pipe), never end (a device) or fill its
// memory is refused before any shell reads it; where ~/.zshenv moves the later ones, a zsh
// that reads it alone (`readZshenv`) tells where.
std::optional<RefusedStartupFile>
refusedBeforeReading(const ProcessEnvironment& environment, const QString& shellName,
                     const std::function<std::optional<ToolLocations>()>& readZshenv) {
    const QString home = environment.value(QStringLiteral("HOME"));
    const auto refused = refusedStartupFile(
        environment,
        isPosixShell(shellName) ? QStringList{posixProfile(home, shellName)} : QStringList());
    if (refused || !zshenvMovesFiles(environment))
        return refused;
    if (const auto zshenvOnly = readZshenv())
        if (const auto moved = zshenvOnly->variable(QStringLiteral("ZDOTDIR")))
            return refusedStartupFile(
                {{QStringLiteral("HOME"), home}, {QStringLiteral("ZDOTDIR"), *moved}});
    return std::nullopt;
}

} // namespace

ToolLocations LoginShellRead::run(ProcessRunning& runner, WorkerTask* task) const {
    using namespace std::chrono;
    const QByteArray nonce = LoginShellFrame().marker();
    const QString ps4 = QString::fromLatin1(nonce) + QStringLiteral("%e:%N:");
    ProcessEnvironment environment = runner.baseEnvironment();
    environment.insert(QStringLiteral("PS4"), ps4);
    // Start-up files can tell the read from a terminal by it (and skip an `exec tmux`).
    environment.insert(QString::fromLatin1(kReadingVariable), QStringLiteral("1"));
    const auto latch = task ? task->latch() : std::make_shared<CancellableProcess>();
    const auto deadline = steady_clock::now() + limit;
    // A POSIX login shell whose profile starts zsh (`exec zsh`) gives every new terminal a zsh.
    const QString name = QFileInfo(shell).fileName();
    const QString terminalZsh = isPosixShell(name)
                                    ? profileZsh(environment.value(QStringLiteral("HOME")), name)
                                    : QString();
    const bool becomesZsh = !terminalZsh.isEmpty();
    const auto ask = [&](const QString& asked, Start start, milliseconds within) {
        const auto [executable, arguments] =
            commandLine(asked, QString::fromLatin1(nonce), start, terminalZsh);
        return TimeLimitedRun::run(runner, executable, arguments, environment, within, latch.get());
    };
    std::optional<ToolLocations> zshenvRead;
    const auto readZshenv = [&] {
        if (!zshenvRead)
            if (const TimeLimitedRun asked =
                    ask(becomesZsh ? terminalZsh : shell, Start::zshenvOnly, limit / 5);
                asked.result)
                zshenvRead = parse(*asked.result, nonce, ps4);
        return zshenvRead;
    };
    const auto refused = refusedBeforeReading(environment, name, readZshenv);
    // A shell that ends without answering when it is interactive (a start-up file that hands
    // the terminal to another program) is asked once more, within the same limit, without -i.
    auto silence =
        refused ? ToolLocations::Silence::refusedFile : ToolLocations::Silence::tookTooLong;
    const auto read = [&](const QString& asked) {
        ToolLocations locations;
        locations.unanswered = true;
        for (const Start start : {Start::asTerminal, Start::notInteractive}) {
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            if (refused || left <= milliseconds(0) || latch->isCanceled())
                break;
            const TimeLimitedRun answer = ask(asked, start, left);
            if (!answer.started)
                silence = ToolLocations::Silence::didNotStart;
            if (!answer.result)
                break;
            locations = parse(*answer.result, nonce, ps4);
            // Asked again without ~/.zshrc: what it sets is unknown.
            locations.partial = !locations.unanswered && start == Start::notInteractive;
            if (!locations.unanswered)
                break;
            silence = ToolLocations::Silence::endedEarly;
        }
        return locations;
    };

    ToolLocations locations = read(shell);
    // That zsh is the shell read; where the profile ended the read, zsh is asked itself.
    const QString zsh = becomesZsh ? terminalZsh : QStringLiteral("/bin/zsh");
    if (becomesZsh && (locations.partial ||
                       (locations.unanswered && silence == ToolLocations::Silence::endedEarly)))
        if (ToolLocations asZsh = read(zsh); !asZsh.unanswered || locations.unanswered)
            locations = std::move(asZsh);
    // zsh reads ~/.zprofile where ~/.zshenv leaves ZDOTDIR, and ~/.zshenv is seldom what is
    // slow: a quick read of it alone still tells which ~/.zprofile a new terminal reads.
    const bool zshReadsItself = becomesZsh || (!isPosixShell(name) && name != u"fish");
    const bool zshenvRefused = refused && QFileInfo(refused->path).fileName() == u".zshenv";
    if (locations.unanswered && zshReadsItself && !latch->isCanceled() &&
        silence != ToolLocations::Silence::didNotStart && !zshenvRefused)
        if (const auto zshenvOnly = readZshenv())
            locations = zprofileOnly(*zshenvOnly);
    if (locations.unanswered) {
        locations.silence = silence;
        locations.refusal = refused ? refused->reason : QString();
    }
    locations.loginShell = becomesZsh ? zsh : shell;
    return locations;
}

std::shared_ptr<ProcessRunning> LoginShellRead::runner() {
    ChildTimings timings;
    timings.outputDrainBound = std::chrono::milliseconds(200);
    timings.killGrace = std::chrono::milliseconds(0);
    timings.endGroupOnExit = true;
    return std::make_shared<LiveProcessRunner>(timings);
}

ToolLocationsSource LoginShellRead::source(std::shared_ptr<ProcessRunning> runner,
                                           const SystemEnvironment& environment) {
    const LoginShellRead read{userLoginShell(environment)};
    return ToolLocationsSource([read, runner = std::move(runner)](WorkerTask& task) {
        ToolLocations locations = read.run(*runner, &task);
        giveTerminalLocale(locations.environment, *runner, isMacLocaleInstalled);
        return locations;
    });
}

QString LoginShellRead::userLoginShell(const SystemEnvironment& environment) {
    const QString shell = environment.variable(QStringLiteral("SHELL")).value_or(QString());
    if (shell.startsWith(u'/'))
        return shell;
    // The account's shell, as the directory service has it (on a Mac too).
    passwd account{};
    passwd* found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(::getuid(), &account, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_shell && found->pw_shell[0] == '/')
        return QFile::decodeName(found->pw_shell);
    return QStringLiteral("/bin/zsh");
}

} // namespace tovr
