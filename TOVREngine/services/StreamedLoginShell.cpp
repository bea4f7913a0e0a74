#include "services/StreamedLoginShell.h"

#include "platform/ShellRunner.h"
#include "platform/StreamedChild.h"

namespace tovr {

qint32 runStreamedLoginShell(ProcessRunning& process, const QString& command,
                             const std::function<void(const QString&)>& onLine,
                             CancellableProcess* latch) {
    const LoginShellFrame frame;
    LoginShellFrame::Lines lines(frame.marker());
    const auto outcome =
        StreamedChild::run(process, QStringLiteral("/bin/zsh"), frame.arguments(command),
                           std::nullopt, latch, [&](const QString& line) {
                               if (const auto own = lines.take(line); own && onLine)
                                   onLine(*own);
                           });
    if (outcome.startFailure) {
        if (onLine)
            onLine(QStringLiteral("Failed to start: ") + *outcome.startFailure);
        return outcome.exitCode;
    }
    if (lines.exitCode())
        return *lines.exitCode();
    // A start-up file ended the shell (an `exit`, an `exec`) before the command did, or a
    // cancel came: the shell's own code is not the command's.
    if (!lines.started() && outcome.exitCode >= 0 && onLine && !(latch && latch->isCanceled()))
        onLine(QStringLiteral("Your login shell ended before it ran this step: a start-up file "
                              "(~/.zshenv or ~/.zprofile) ends it or starts another program."));
    return outcome.exitCode == 0 ? -1 : outcome.exitCode;
}

} // namespace tovr
