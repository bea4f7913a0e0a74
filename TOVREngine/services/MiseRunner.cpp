/*
 * Builds mise command lines with the Java version shell-quoted and hands each to streamLoginShell,
 * which runs it in the user's login shell under the runner's `translated` setting. The activation
 * check asks missingZshrcLines whether ~/.zshrc already holds a "mise activate" line and otherwise
 * returns the eval line to add.
 */
#include "services/MiseRunner.h"

#include "platform/ShellQuote.h"
#include "services/StreamedLoginShell.h"
#include "services/ZshrcStartupLines.h"

namespace tovr {

namespace {

QString useGlobal(const QString& version) {
    return QStringLiteral("mise use -g java@") + shellQuote(version);
}

} // namespace

void MiseRunner::installJava(const QString& version, const StreamSink& sink,
                             WorkerTask& task) const {
    // With "&&", the global switch runs only when the install exits with status 0.
    const QString script = QStringLiteral("mise install java@") + shellQuote(version) +
                           QStringLiteral(" && ") + useGlobal(version);
    streamLoginShell(*shell.process, script, sink, task, translated);
}

void MiseRunner::useGlobalJava(const QString& version, const StreamSink& sink,
                               WorkerTask& task) const {
    streamLoginShell(*shell.process, useGlobal(version), sink, task, translated);
}

QStringList MiseRunner::ensureShellActivation() const {
    return missingZshrcLines(
        *fs, shell.toolLocations(),
        {{QStringLiteral("mise activate"), QStringLiteral(R"sh(eval "$(mise activate zsh)")sh")}});
}

} // namespace tovr
