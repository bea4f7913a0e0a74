#include "platform/ShellRunner.h"

#include "platform/Error.h"
#include "platform/LineSplitter.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/LiveProcessRunner.h"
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

// What one output holds between the two markers, and the code after the second.
std::optional<std::pair<QByteArray, qint32>> framed(const QByteArray& output,
                                                    const QByteArray& marker) {
    const QByteArray start = marker + '\n';
    const qsizetype from = output.indexOf(start);
    const qsizetype to = from < 0 ? -1 : output.indexOf(marker + ':', from + start.size());
    if (to < 0)
        return std::nullopt;
    const auto code = codeAfter(QByteArrayView(output).sliced(to + marker.size() + 1));
    if (!code)
        return std::nullopt;
    return std::pair{output.mid(from + start.size(), to - from - start.size()), *code};
}

} // namespace

LoginShellFrame::LoginShellFrame() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    marker_ = QByteArrayLiteral("tovr") +
              QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QStringList LoginShellFrame::arguments(const QString& command) const {
    // Builtins only, unaliased, so nothing a start-up file defined stands in for them.
    const QString script =
        QStringLiteral("\\builtin unsetopt errexit errreturn 2>/dev/null\n"
                       "\\builtin print -r -- %1; \\builtin print -r -- %1 >&2\n"
                       "\\builtin eval \"$1\"\n"
                       "\\builtin set -- $?\n"
                       "\\builtin print -r -- %1:$1 >&2; \\builtin print -r -- %1:$1\n"
                       "\\builtin exit $1\n")
            .arg(QString::fromLatin1(marker_));
    return {QStringLiteral("-lc"), script, QStringLiteral("zsh"), command};
}

std::optional<LoginShellFrame::Parsed> LoginShellFrame::parse(const QStringList& arguments) {
    if (arguments.size() != 4 || arguments[0] != u"-lc" || arguments[2] != u"zsh")
        return std::nullopt;
    static const QRegularExpression marker(QStringLiteral("tovr[0-9a-f]{32}"));
    const auto match = marker.match(arguments[1]);
    if (!match.hasMatch())
        return std::nullopt;
    LoginShellFrame frame;
    frame.marker_ = match.captured().toLatin1();
    if (frame.arguments(arguments[3]) != arguments)
        return std::nullopt;
    return Parsed{frame.marker_, arguments[3]};
}

std::optional<ProcessResult> LoginShellFrame::answer(const RawProcessResult& raw) const {
    const auto out = framed(raw.stdout_, marker_);
    if (!out)
        return std::nullopt;
    const auto err = framed(raw.stderr_, marker_);
    return ProcessResult{out->second, decodeUtf8OrEmpty(out->first),
                         err ? decodeUtf8OrEmpty(err->first) : QString()};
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
    if (!started_)
        return std::nullopt;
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
                              CancellableProcess* latch) {
    const LoginShellFrame frame;
    auto handle = std::make_shared<LiveProcessCancellation>();
    handle->endGroupOnExit();
    if (latch)
        latch->registerHandle(handle);
    const RawProcessResult raw =
        runner.runRaw(QStringLiteral("/bin/zsh"), frame.arguments(command), std::nullopt, handle);
    if (auto answer = frame.answer(raw))
        return *answer;
    throw Error(QStringLiteral("Your login shell ended before it ran ") + command);
}

ProcessResult ShellRunner::runInLoginShell(const QString& command,
                                           CancellableProcess* latch) const {
    return tovr::runInLoginShell(*process, command, latch);
}

QStringList ShellRunner::pathEntries(const QString& tool) const {
    try {
        const auto result = runInLoginShell(QStringLiteral("/usr/bin/which -a ") + tool);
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
