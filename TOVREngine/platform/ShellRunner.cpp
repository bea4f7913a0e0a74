#include "platform/ShellRunner.h"

#include "platform/Error.h"
#include "platform/LineSplitter.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/LiveProcessRunner.h"
#include "platform/PosixChild.h"
#include "platform/ShellQuote.h"
#include "platform/StartupFile.h"
#include "platform/StreamedChild.h"
#include "platform/TextTrimming.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace tovr {

namespace {

// The exit code after "<marker>:", up to the end of the line.
std::optional<qint32> codeAfter(QByteArrayView text) {
    const qsizetype end = text.indexOf('\n');
    bool ok = false;
    const qint32 code = (end < 0 ? text : text.first(end)).toByteArray().toInt(&ok);
    return ok ? std::optional(code) : std::nullopt;
}

struct Frame {
    QByteArray text;
    qint32 code;
};

// The first frame in `output` that opens with the line `open` and closes with `open:<code>`,
// skipping any that spans the place where the output's middle was dropped.
std::optional<Frame> frameIn(const QByteArray& output, qsizetype gap, const QByteArray& open) {
    const QByteArray start = open + '\n';
    const QByteArray close = open + ':';
    for (qsizetype from = output.indexOf(start); from >= 0;
         from = output.indexOf(start, from + 1)) {
        const qsizetype text = from + start.size();
        const qsizetype to = output.indexOf(close, text);
        if (to < 0)
            return std::nullopt;
        const auto code = codeAfter(QByteArrayView(output).sliced(to + close.size()));
        if (code && !(gap > from && gap < to + close.size()))
            return Frame{output.mid(text, to - text), *code};
    }
    return std::nullopt;
}

// The frame opened by `open` in either output, as questionScript() prints it.
std::optional<Frame> frameInEither(const RawProcessResult& raw, const QByteArray& open) {
    if (auto frame = frameIn(raw.stdout_, raw.stdoutGap, open))
        return frame;
    return frameIn(raw.stderr_, raw.stderrGap, open);
}

// What zsh prints (on standard error) when the script finds a function named "builtin":
// the error of a redirection from a file that cannot exist, the one way to say so that no
// function can stand in for.
QByteArray builtinNotice(const QByteArray& marker) {
    return ": /" + marker + ":builtin";
}

// The script's first line: zsh runs a function named "builtin" in place of every
// "\builtin …" the frame says, so then the script only says so.
QString unlessBuiltinReplaced(const QString& marker) {
    return QStringLiteral("if (( ${+functions[builtin]} )); then [[ -n %1 ]] <\"/%1:builtin\"; "
                          "else\n"
                          "\\builtin unsetopt xtrace verbose errexit errreturn 2>/dev/null\n")
        .arg(marker);
}

} // namespace

LoginShellFrame::LoginShellFrame() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    marker_ = QByteArrayLiteral("tovr") +
              QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QString LoginShellFrame::questionScript(const QString& command) const {
    // The marker names the variable too. In it, the command substitution leaves what the
    // command wrote to standard error, the marker, its standard output, "/", its exit code
    // and the marker again; what its own children write later comes after and is dropped.
    // Builtins only, unaliased, so nothing a start-up file defined stands in for them; no
    // line ends in the marker, so a verbose shell's echo of the script never opens a frame.
    return unlessBuiltinReplaced(QString::fromLatin1(marker_)) +
           QStringLiteral("%1=$(\\builtin exec 3>&1; %1=$(\\builtin eval %2 2>&3 3>&-; "
                          "\\builtin print -rn -- \"/$?\"); \\builtin print -rn -- \"%1${%1}%1\")\n"
                          "\\builtin print -rn -- \"%1/1\"$'\\n'\"${${${%1#*%1}%%1*}%/*}"
                          "%1/1:${${${%1#*%1}%%1*}##*/}\"$'\\n'\n"
                          "\\builtin print -rn -- \"%1/2\"$'\\n'\"${%1%%%1*}"
                          "%1/2:${${${%1#*%1}%%1*}##*/}\"$'\\n' >&2\n"
                          "\\builtin unset %1; fi\n")
               .arg(QString::fromLatin1(marker_), shellQuote(command));
}

QStringList LoginShellFrame::arguments(const QString& command) const {
    return {QStringLiteral("-lc"), questionScript(command) + QStringLiteral("\\builtin exit\n"),
            QStringLiteral("zsh"), command};
}

QStringList LoginShellFrame::streamedArguments(const QString& command) const {
    const QString marker = QString::fromLatin1(marker_);
    const QString script = unlessBuiltinReplaced(marker) +
                           QStringLiteral("\\builtin print -r -- %1; \\builtin print -r -- %1 >&2\n"
                                          "\\builtin eval \"$1\"\n"
                                          "\\builtin set -- $?\n"
                                          "\\builtin print -r -- %1:$1 >&2; "
                                          "\\builtin print -r -- %1:$1\n"
                                          "\\builtin exit $1; fi\n")
                               .arg(marker);
    return {QStringLiteral("-lc"), script, QStringLiteral("zsh"), command};
}

std::optional<LoginShellFrame::Parsed> LoginShellFrame::parse(const QStringList& arguments) {
    if (arguments.size() != 4 || arguments[0] != u"-lc" || arguments[2] != u"zsh")
        return std::nullopt;
    static const QRegularExpression marker(QStringLiteral("tovr[0-9a-f]{32}"));
    const auto match = marker.match(arguments[1]);
    if (!match.hasMatch())
        return std::nullopt;
    const LoginShellFrame frame(match.captured().toLatin1());
    if (frame.arguments(arguments[3]) != arguments &&
        frame.streamedArguments(arguments[3]) != arguments)
        return std::nullopt;
    return Parsed{frame.marker_, arguments[3]};
}

std::optional<ProcessResult> LoginShellFrame::answer(const RawProcessResult& raw) const {
    if (const auto out = frameInEither(raw, marker_ + "/1")) {
        const auto err = frameInEither(raw, marker_ + "/2");
        return ProcessResult{out->code, decodeUtf8OrEmpty(out->text),
                             err ? decodeUtf8OrEmpty(err->text) : QString()};
    }
    // Each output framed in itself, as the stand-ins of the shell frame an answer.
    const auto out = frameIn(raw.stdout_, raw.stdoutGap, marker_);
    if (!out)
        return std::nullopt;
    const auto err = frameIn(raw.stderr_, raw.stderrGap, marker_);
    return ProcessResult{out->code, decodeUtf8OrEmpty(out->text),
                         err ? decodeUtf8OrEmpty(err->text) : QString()};
}

QString LoginShellFrame::builtinReplaced(const QString& what) {
    return QStringLiteral("Your login shell could not run ") + what +
           QStringLiteral(": a start-up file (~/.zshenv or ~/.zprofile) defines a function "
                          "named builtin, which zsh then runs in place of its own commands.");
}

QString LoginShellFrame::whyUnanswered(const RawProcessResult& raw, const QString& command) const {
    const QByteArray notice = builtinNotice(marker_);
    if (raw.stderr_.contains(notice) || raw.stdout_.contains(notice))
        return builtinReplaced(command);
    if (raw.stdoutGap >= 0 || raw.stderrGap >= 0)
        return QStringLiteral("Your login shell printed more than the %1 MiB kept of its "
                              "output, and its answer to ")
                   .arg(PosixChild::kMaxKeptOutput >> 20) +
               command + QStringLiteral(" was in the part not kept.");
    if (frameInEither(raw, marker_ + "/2"))
        return QStringLiteral("Your login shell ran ") + command +
               QStringLiteral(", but a start-up file (~/.zshenv or ~/.zprofile) sends its "
                              "output elsewhere (an exec >… line), so the answer was lost.");
    return QStringLiteral("Your login shell gave no answer to ") + command +
           QStringLiteral(": a start-up file (~/.zshenv or ~/.zprofile) ends it, starts "
                          "another program in its place, or sends all of its output "
                          "elsewhere.");
}

std::optional<QString> LoginShellFrame::Lines::take(const QString& line) {
    if (exitCode_)
        return std::nullopt; // ~/.zlogout
    const QString marker = QString::fromLatin1(marker_);
    // A start marker, one for each output, after what the start-up files printed.
    if (line.endsWith(marker)) {
        started_ = true;
        return std::nullopt;
    }
    if (!started_) {
        if (line.contains(QString::fromLatin1(builtinNotice(marker_))))
            builtinReplaced_ = true;
        return std::nullopt;
    }
    const qsizetype end = line.indexOf(marker + u':');
    if (end < 0)
        return line;
    exitCode_ = codeAfter(QStringView(line).sliced(end + marker.size() + 1).toLatin1());
    if (!exitCode_)
        exitCode_ = -1;
    return end == 0 ? std::nullopt : std::optional(line.left(end));
}

void ShellRunner::run(const QString& executable, const QStringList& arguments,
                      const StreamSink& sink, WorkerTask& task,
                      const std::optional<ProcessEnvironment>& environment) const {
    const auto outcome =
        StreamedChild::run(*process, executable, arguments, environment, task.latch().get(),
                           [&sink](const QString& line) { sink(StreamEvent::output(line)); });
    if (outcome.startFailure)
        sink(StreamEvent::output(QStringLiteral("Failed to start ") + executable +
                                 QStringLiteral(": ") + *outcome.startFailure));
    sink(StreamEvent::completed(outcome.exitCode));
}

ProcessResult runInLoginShell(ProcessRunning& runner, const QString& command,
                              CancellableProcess* latch, const QStringList& startupFiles) {
    if (const auto refused = refusedStartupFile(runner.baseEnvironment(), startupFiles))
        throw Error(refused->reason);
    const LoginShellFrame frame;
    auto handle = std::make_shared<LiveProcessCancellation>();
    handle->endGroupOnExit();
    if (latch)
        latch->registerHandle(handle);
    const RawProcessResult raw =
        runner.runRaw(QStringLiteral("/bin/zsh"), frame.arguments(command), std::nullopt, handle);
    if (auto answer = frame.answer(raw))
        return *answer;
    throw Error(frame.whyUnanswered(raw, command));
}

ProcessResult ShellRunner::runInLoginShell(const QString& command,
                                           CancellableProcess* latch) const {
    // Where the runner starts children from the login shell's environment, this waits for
    // its read, which traced where the start-up files are.
    (void)process->baseEnvironment();
    const auto read = locations.ifRead();
    return tovr::runInLoginShell(*process, command, latch,
                                 read ? tracedStartupFiles(*read) : QStringList());
}

QString ShellRunner::pathEntriesCommand(const QString& tool) {
    return QStringLiteral("/usr/bin/which -a ") + tool;
}

QStringList ShellRunner::pathEntries(const QString& tool) const {
    try {
        const auto result = runInLoginShell(pathEntriesCommand(tool));
        if (result.exitCode != 0)
            return {};
        QStringList entries;
        for (const QString& line : splitTextLines(result.stdout_)) {
            const QString entry = trimHorizontalWhitespace(line);
            if (!entry.isEmpty())
                entries << entry;
        }
        return entries;
    } catch (const Error&) {
        return {};
    }
}

} // namespace tovr
