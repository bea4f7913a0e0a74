#include "platform/ShellRunner.h"

#include "platform/Error.h"
#include "platform/LineSplitter.h"
#include "platform/StreamedChild.h"
#include "platform/TextTrimming.h"

namespace tovr {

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

ProcessResult ShellRunner::runInLoginShell(const QString& command,
                                           CancellableProcess* latch) const {
    return runUnderLatch(*process, QStringLiteral("/bin/zsh"), {QStringLiteral("-lc"), command},
                         latch);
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
