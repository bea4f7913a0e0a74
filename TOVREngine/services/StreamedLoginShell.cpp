#include "services/StreamedLoginShell.h"

#include "platform/ShellRunner.h"
#include "platform/StartupFile.h"
#include "platform/StreamedChild.h"
#include "platform/SystemProfiler.h"

namespace tovr {

namespace {

// The framed run; a shell that cannot start is told as `startFailure` + the reason.
qint32 framedRun(ProcessRunning& process, const QString& command,
                 const std::function<void(const QString&)>& onLine, CancellableProcess* latch,
                 bool translated, const QString& startFailure) {
    if (const auto refused = refusedStartupFile(process.baseEnvironment())) {
        if (onLine)
            onLine(refused->reason);
        return -1;
    }
    const LoginShellFrame frame;
    LoginShellFrame::Lines lines(frame.marker());
    const auto [program, arguments] =
        nativeCommand(translated, QStringLiteral("/bin/zsh"), frame.streamedArguments(command));
    const auto outcome = StreamedChild::run(
        process, program, arguments, std::nullopt, latch, [&](const QString& line) {
            if (const auto own = lines.take(line); own && onLine)
                onLine(*own);
        });
    if (outcome.startFailure) {
        if (onLine)
            onLine(startFailure + *outcome.startFailure);
        return outcome.exitCode;
    }
    if (lines.exitCode())
        return *lines.exitCode();
    // A start-up file ended the shell (an `exit`, an `exec`) before the command did, or a
    // cancel came: the shell's own code is not the command's.
    if (!lines.started() && outcome.exitCode >= 0 && onLine && !(latch && latch->isCanceled()))
        onLine(lines.builtinReplaced()
                   ? LoginShellFrame::builtinReplaced(QStringLiteral("this step"))
                   : QStringLiteral("Your login shell ended before it ran this step: a start-up "
                                    "file (~/.zshenv or ~/.zprofile) ends it or starts another "
                                    "program."));
    return outcome.exitCode == 0 ? -1 : outcome.exitCode;
}

} // namespace

qint32 runStreamedLoginShell(ProcessRunning& process, const QString& command,
                             const std::function<void(const QString&)>& onLine,
                             CancellableProcess* latch, bool translated) {
    return framedRun(process, command, onLine, latch, translated,
                     QStringLiteral("Failed to start: "));
}

void streamLoginShell(ProcessRunning& process, const QString& command, const StreamSink& sink,
                      WorkerTask& task, bool translated) {
    const auto latch = task.latch(); // lives while the task may still cancel it
    sink(StreamEvent::completed(framedRun(
        process, command, [&sink](const QString& line) { sink(StreamEvent::output(line)); },
        latch.get(), translated, QStringLiteral("Failed to start /bin/zsh: "))));
}

} // namespace tovr
