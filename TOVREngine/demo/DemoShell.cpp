/*
 * Plays the demo Mac's shells and system programs. run() checks that the executable exists in the
 * sandbox, then program() answers it by name: shells run their -c script, sudo runs its command,
 * and a few system tools answer directly; everything else goes to tools_. A script is tokenized
 * and parsed with DemoScript, each step runs through command(), which resolves names on the
 * context's PATH, and redirectLines() routes or drops the output. Contexts carry PATH, variables
 * and standard input; loginContext() builds the PATH and JAVA_HOME from ~/.zshenv and ~/.zprofile.
 * Replies collect lines and deferred effects, which the runner applies later.
 */
#include "demo/DemoShell.h"

#include "demo/DemoScript.h"

#include "demo/DemoHTTPFetcher.h"
#include "platform/Error.h"
#include "platform/ShellRunner.h"
#include "services/CommandLineToolsInstaller.h"
#include "services/ZshrcPreflight.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tovr {

using namespace demoscript;

namespace {

const QString kCLT = QStringLiteral("/Library/Developer/CommandLineTools");

const QString kNoDeveloperDirectory = QStringLiteral(
    "xcode-select: error: unable to get active developer directory, use `sudo xcode-select "
    "--switch path/to/Xcode.app` to toggle between command line tools and Xcode.");

// Sends each line where the redirections say: on, over to the other stream, or nowhere.
void redirectLines(DemoReply& reply, const QList<Redirect>& redirects) {
    enum class To { out, err, null };
    To out = To::out, err = To::err;
    for (const auto& r : redirects) {
        // Redirections are read left to right. Example: ">/dev/null 2>&1" drops both streams, but
        // "2>&1 >/dev/null" first sends stderr to stdout and then drops only stdout.
        const To to = r.target == u"&1"   ? out
                      : r.target == u"&2" ? err
                                          : To::null; // /dev/null or a file: not shown
        if (r.fd == u"2")
            err = to;
        else if (r.fd == u"&")
            out = err = to;
        else
            out = to;
    }
    QList<DemoLine> kept;
    for (DemoLine line : reply.lines) {
        const To to = line.toStderr ? err : out;
        if (to == To::null)
            continue;
        // Lines that are kept are moved to whichever stream their redirection names.
        line.toStderr = to == To::err;
        kept.append(line);
    }
    reply.lines = kept;
}

} // namespace

DemoReply DemoShell::run(const QString& executable, const QStringList& arguments,
                         const QByteArray& input) const {
    // A relative or missing executable becomes a launch error, not a reply with an exit code.
    if (!executable.startsWith(u'/') || find(executable, {}, false).isEmpty()) {
        DemoReply reply;
        reply.launchError = QStringLiteral("No such file or directory");
        return reply;
    }
    // The application's context, not a login shell's, because here the app starts the program
    // directly.
    Context context = applicationContext();
    context.input = input;
    return program(executable, arguments, context);
}

DemoShell::Context DemoShell::applicationContext() const {
    Context context;
    context.path = QString::fromLatin1(kApplicationPath).split(u':');
    context.variables = {{QStringLiteral("HOME"), home()},
                         {QStringLiteral("SHELL"), QStringLiteral("/bin/zsh")},
                         {QStringLiteral("PATH"), QString::fromLatin1(kApplicationPath)}};
    return context;
}

// The PATH and variables of `zsh -l`: path_helper's folders, then what ~/.zprofile adds.
DemoShell::Context DemoShell::loginContext() const {
    Context context = applicationContext();
    // The folders path_helper gives on a new Mac, before any start-up file adds to them.
    QStringList path{
        QStringLiteral("/usr/local/bin"), QStringLiteral("/System/Cryptexes/App/usr/bin"),
        QStringLiteral("/usr/bin"),       QStringLiteral("/bin"),
        QStringLiteral("/usr/sbin"),      QStringLiteral("/sbin")};
    // Walking the list backwards keeps its order at the front and moves any folder already
    // present: prepending {a, b} to [x, a] gives [a, b, x].
    auto prepend = [&](const QStringList& folders) {
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            path.removeAll(*it);
            path.prepend(*it);
        }
    };
    static const QRegularExpression javaHomeLine(
        QStringLiteral("^export JAVA_HOME=[\"']?([^\"']*)"));
    // Both start-up files are read as one text, ~/.zshenv first; lines are matched by what they
    // contain, not run.
    const QString startup =
        QString::fromUtf8(fs_->contents(home() + QStringLiteral("/.zshenv")) + '\n' +
                          fs_->contents(home() + QStringLiteral("/.zprofile")));
    for (const QString& raw : startup.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'#'))
            continue;
        // The Homebrew folders are added only if brew is actually installed, just as shellenv
        // fails when it is missing.
        if (line.contains(QLatin1String("brew shellenv")) &&
            !find(QStringLiteral("/opt/homebrew/bin/brew"), {}, false).isEmpty())
            prepend({QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/opt/homebrew/sbin")});
        if (line.contains(QLatin1String(".local/bin")) && line.contains(QLatin1String("PATH")))
            prepend({home() + "/.local/bin"});
        if (line.contains(QLatin1String(".cargo/bin")) ||
            line.contains(QLatin1String(".cargo/env")))
            prepend({home() + "/.cargo/bin"});
        if (line.contains(QLatin1String("mise activate")))
            prepend({home() + "/.local/share/mise/shims"});
        if (const auto m = javaHomeLine.match(line); m.hasMatch()) {
            QString value = m.captured(1);
            // A value that runs java_home takes the first output line of the demo's java_home, or
            // is empty when that output is missing or went to stderr.
            if (value.contains(QLatin1String("java_home"))) {
                const auto listing = tools_.javaHome(QStringList{}).lines;
                value = listing.isEmpty() || listing.first().toStderr ? QString()
                                                                      : listing.first().text;
            }
            context.variables.insert(QStringLiteral("JAVA_HOME"), value);
        }
    }
    context.path = path;
    context.variables.insert(QStringLiteral("PATH"), path.join(u':'));
    return context;
}

QStringList DemoShell::find(const QString& name, const QStringList& path, bool all) const {
    QStringList found;
    // A name containing a slash is checked as written; any other is tried in each PATH folder in
    // order.
    const QStringList candidates = name.contains(u'/') ? QStringList{name} : [&] {
        QStringList list;
        for (const auto& folder : path)
            list << folder + u'/' + name;
        return list;
    }();
    for (const auto& candidate : candidates) {
        try {
            // Relative candidates, for example from a relative PATH entry, are never found.
            if (candidate.startsWith(u'/') && fs_->isExecutableFile(candidate)) {
                found << candidate;
                if (!all)
                    break;
            }
        } catch (const Error&) {
            // A path that leaves the sandbox is no executable of this Mac.
        }
    }
    return found;
}

DemoReply DemoShell::script(const QString& text, const Context& context) const {
    DemoReply all;
    qint32 status = 0;
    for (const Step& step : parse(tokenize(text, context.variables))) {
        // A skipped step leaves the status unchanged: "false || echo a && echo b" runs both
        // echoes.
        if ((step.connector == u"&&" && status != 0) || (step.connector == u"||" && status == 0))
            continue;
        const auto& pipeline = step.pipeline;
        DemoReply reply;
        const QString first = pipeline.first().argv.value(0);
        const QString last = QFileInfo(pipeline.last().argv.value(0)).fileName();
        // A curl piped into a shell is treated as one download-and-run, answered by tools_.
        if (pipeline.size() > 1 && QFileInfo(first).fileName() == u"curl" &&
            (last == u"sh" || last == u"bash" || last == u"zsh")) {
            reply = tools_.curlPipedToShell(pipeline.first().argv);
        } else if (pipeline.size() == 2 && last == u"grep" &&
                   pipeline.last().argv.value(1) == u"-q") {
            // Whether a line the first command prints to the pipe matches.
            const DemoReply source = command(pipeline.first().argv, context);
            const QRegularExpression pattern(pipeline.last().argv.value(2));
            reply.effects = source.effects;
            reply.exitCode = std::any_of(source.lines.cbegin(), source.lines.cend(),
                                         [&](const DemoLine& l) {
                                             return !l.toStderr && pattern.match(l.text).hasMatch();
                                         })
                                 ? 0
                                 : 1;
        } else {
            // For any other pipeline only the last command runs; earlier commands and their
            // effects are dropped.
            reply = command(pipeline.last().argv, context);
        }
        redirectLines(reply, pipeline.last().redirects);
        all.lines += reply.lines;
        all.effects += reply.effects;
        status = reply.exitCode;
        // exit stops the script, and its code becomes the script's status.
        if (pipeline.last().argv.value(0) == u"exit")
            break;
    }
    all.exitCode = status;
    return all;
}

DemoReply DemoShell::command(QStringList argv, const Context& context) const {
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    // Leading NAME=value words are removed and not stored, so they never reach the variables.
    while (!argv.isEmpty() && assignment.match(argv.first()).hasMatch())
        argv.removeFirst();
    DemoReply reply;
    if (argv.isEmpty())
        return reply;
    const QString name = argv.takeFirst();
    // These builtins succeed silently and change nothing, cd and export included.
    static const QStringList quiet{"set",  "export", "cd",       "source",   ".", "eval", "typeset",
                                   "true", ":",      "autoload", "compinit", "{", "}"};
    if (quiet.contains(name))
        return reply;
    if (name == u"false" || name == u"exit") {
        // exit takes its code from its argument; a missing or non-numeric argument gives 0.
        reply.exitCode = name == u"false" ? 1 : argv.value(0).toInt();
        return reply;
    }
    if (name == u"echo") {
        reply.print(argv.join(u' '));
        return reply;
    }
    if (name == u"command" && argv.value(0) == u"-v") {
        const auto found = find(argv.value(1), context.path, false);
        if (found.isEmpty())
            reply.exitCode = 1;
        else
            reply.print(found.first());
        return reply;
    }
    const auto found = find(name, context.path, false);
    // 127 as zsh returns it; a name containing a slash is reported as a missing file rather than
    // an unknown command.
    if (found.isEmpty())
        return DemoReply::failure(QStringLiteral("zsh:1: ") +
                                      (name.contains(u'/')
                                           ? QStringLiteral("no such file or directory: ")
                                           : QStringLiteral("command not found: ")) +
                                      name,
                                  127);
    return program(found.first(), argv, context);
}

DemoReply DemoShell::shellProgram(const QStringList& args, const QByteArray& input) const {
    // A login shell is asked for with -l or any short option group containing l, as in "-lc".
    const bool login =
        args.contains(QStringLiteral("-l")) ||
        std::any_of(args.cbegin(), args.cend(), [](const QString& a) {
            return a.startsWith(u'-') && !a.startsWith(QLatin1String("--")) && a.contains(u'l');
        });
    // The script is the argument after the first short option group containing c; without one the
    // shell does nothing and returns an empty reply.
    qsizetype at = -1;
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i].startsWith(u'-') && !args[i].startsWith(QLatin1String("--")) &&
            args[i].contains(u'c')) {
            at = i + 1;
            break;
        }
    if (at < 0 || at >= args.size())
        return {}; // no script and no terminal: reads nothing and exits
    // A command the engine framed: zsh's own markers around what the command prints.
    if (const auto framed = LoginShellFrame::parse(args)) {
        Context context = loginContext();
        context.input = input;
        DemoReply reply = script(framed->command, context);
        const QString marker = QString::fromLatin1(framed->marker);
        const QString end = marker + u':' + QString::number(reply.exitCode);
        reply.lines = QList<DemoLine>{{marker, false, 0}, {marker, true, 0}} + reply.lines +
                      QList<DemoLine>{{end, true, 0}, {end, false, 0}};
        return reply;
    }
    const QString text = args[at];
    // The two installers the app downloads or writes itself are recognised whole: exactly
    // the script the engine builds, or the one the demo's network serves.
    if (text == CommandLineToolsInstaller::installScript())
        return tools_.installCommandLineTools();
    if (text == DemoHTTPFetcher::homebrewInstallScript())
        return tools_.installHomebrew();
    // The demo Mac's completion folders are all its user's and private: a clean audit.
    if (text == ZshrcPreflight::completionAuditScript()) {
        // The nonce is the second argument after the script, echoed around NUL-separated fields
        // that report a clean audit.
        const QString nonce = args.value(at + 2);
        DemoReply reply;
        const QChar nul(0);
        reply.print(nul + nonce + nul + QStringLiteral("compinit=0") + nul +
                    QStringLiteral("status=0") + nul + nonce + nul);
        return reply;
    }
    // The ~/.env check: lines of NAME=value, each perhaps exported, read clean; anything else
    // is an error, as zsh would report one.
    if (text == ZshrcPreflight::envCheckScript()) {
        static const QRegularExpression clean(
            QStringLiteral("^(export\\s+)?[A-Za-z_][A-Za-z0-9_]*="));
        DemoReply reply;
        // The file to check is the second argument after the script; the first line that is not
        // blank, a comment or an assignment prints one "errors" line to stderr and ends the check.
        for (const QString& raw : QString::fromUtf8(fs_->contents(args.value(at + 2))).split(u'\n'))
            if (const QString line = raw.trimmed();
                !line.isEmpty() && !line.startsWith(u'#') && !clean.match(line).hasMatch()) {
                reply.lines.append({QStringLiteral("errors"), true, 0});
                break;
            }
        return reply;
    }
    Context context = login ? loginContext() : applicationContext();
    // The script's commands share the shell's standard input.
    context.input = input; // the script's commands share the shell's standard input
    return script(text, context);
}

DemoReply DemoShell::program(const QString& path, const QStringList& args,
                             const Context& context) const {
    const QString name = QFileInfo(path).fileName();
    DemoReply reply;
    if (name == u"zsh" || name == u"bash" || name == u"sh")
        return shellProgram(args, context.input);
    if (name == u"sudo") {
        QStringList rest = args;
        // sudo drops the arguments that start with "-" at the front and runs the rest as a command
        // in the same context.
        while (!rest.isEmpty() && rest.first().startsWith(u'-'))
            rest.removeFirst();
        return command(rest, context);
    }
    if (name == u"uname") {
        reply.print(args.contains(QStringLiteral("-m")) ? QStringLiteral("arm64")
                                                        : QStringLiteral("Darwin"));
        return reply;
    }
    if (name == u"sw_vers") {
        reply.print(QStringLiteral("ProductName:\t\tmacOS"));
        reply.print(QStringLiteral("ProductVersion:\t\t14.6.1"));
        reply.print(QStringLiteral("BuildVersion:\t\t23G93"));
        return reply;
    }
    if (name == u"which") {
        const bool all = args.contains(QStringLiteral("-a"));
        // which prints each tool it finds (all matches with -a) and exits 1 if any tool is
        // missing.
        for (const auto& tool : DemoTools::operands(args)) {
            const auto found = find(tool, context.path, all);
            for (const auto& f : found)
                reply.print(f);
            if (found.isEmpty())
                reply.exitCode = 1;
        }
        return reply;
    }
    if (name == u"xcode-select") {
        if (args.contains(QStringLiteral("-p")) || args.contains(QStringLiteral("--print-path"))) {
            // The printed path depends only on whether tools_ reports the Command Line Tools as
            // installed; without them it fails with exit 2.
            if (!tools_.hasCommandLineTools())
                return DemoReply::failure(kNoDeveloperDirectory, 2);
            reply.print(kCLT);
        } else if (args.contains(QStringLiteral("--install"))) {
            reply.print(QStringLiteral(
                "xcode-select: note: install requested for command line developer tools"));
        }
        return reply;
    }
    if (name == u"java_home")
        return tools_.javaHome(args);
    // Only install or reinstall naming the failing formula or cask among its operands fails here;
    // all other brew commands go to tools_.
    if (name == u"brew" && !failingInstall_.isEmpty() &&
        (args.value(0) == u"install" || args.value(0) == u"reinstall") &&
        DemoTools::operands(args.mid(1)).contains(failingInstall_)) {
        reply.print(QStringLiteral("==> Fetching ") + failingInstall_, 1);
        reply.printError(QStringLiteral("Error: Download failed: Could not resolve host: "
                                        "formulae.brew.sh"));
        reply.exitCode = 1;
        return reply;
    }
    // A program tools_ does not answer, but that exists on the Mac, succeeds with no output.
    if (auto answer = tools_.answer(path, args, context.input))
        return *answer;
    return reply; // a program this Mac has but the app never asks anything of
}

void DemoShell::buildNewMac(SandboxFileSystem& fs, const QString& systemPrograms) {
    // The user's usual home folders, including Library/Preferences, which DemoMac opens its
    // settings store in.
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Library/Preferences", "Movies",
                               "Music", "Pictures", "Public"})
        fs.createFolder(fs.homeDirectory() + u'/' + QLatin1String(folder));
    fs.createFolder(QStringLiteral("/Applications/Safari.app/Contents"));
    fs.createFolder(QStringLiteral("/System/Applications/Utilities/Terminal.app/Contents"));
    // The programs a Mac keeps on its sealed system volume, each an inert script, are shared
    // by every demo Mac rather than written again for each.
    for (const char* folder : {"/bin", "/usr/bin", "/usr/sbin", "/usr/libexec"})
        fs.shareHostFolder(systemPrograms + QLatin1String(folder), QLatin1String(folder));
}

} // namespace tovr
