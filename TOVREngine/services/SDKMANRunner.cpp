#include "services/SDKMANRunner.h"

#include "platform/ShellQuote.h"

namespace tovr {

void SDKMANRunner::run(const QStringList& arguments, const StreamSink& sink,
                       WorkerTask& task) const {
    QString script =
        QStringLiteral("source ") + shellQuote(initScript()) + QStringLiteral(" && sdk");
    if (!arguments.isEmpty())
        script += u' ' + shellQuoteJoined(arguments);
    shell.run(QStringLiteral("/bin/zsh"), {QStringLiteral("-lc"), script}, sink, task);
}

} // namespace tovr
