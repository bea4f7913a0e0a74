/*
 * Sources SDKMAN's init script in a login shell and then runs sdk with each argument quoted,
 * streaming the command's events to the sink.
 */
#include "services/SDKMANRunner.h"

#include "platform/ShellQuote.h"
#include "services/StreamedLoginShell.h"

namespace tovr {

void SDKMANRunner::run(const QStringList& arguments, const StreamSink& sink,
                       WorkerTask& task) const {
    QString script =
        QStringLiteral("source ") + shellQuote(initScript()) + QStringLiteral(" && sdk");
    if (!arguments.isEmpty())
        script += u' ' + shellQuoteJoined(arguments);
    streamLoginShell(*shell.process, script, sink, task, translated);
}

} // namespace tovr
