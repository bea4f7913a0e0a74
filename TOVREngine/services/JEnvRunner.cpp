/*
 * Sets jEnv's global Java by running jenv commands as one script in the login shell, and reports
 * which jEnv start-up lines are missing from ~/.zshrc.
 */
#include "services/JEnvRunner.h"

#include "platform/ShellQuote.h"
#include "services/StreamedLoginShell.h"
#include "services/ZshrcStartupLines.h"

namespace tovr {

void JEnvRunner::setGlobal(const QString& javaHome, qint64 major, const StreamSink& sink,
                           WorkerTask& task) const {
    // The lines are joined with newlines into one script. Under `set -e`, for example, `jenv
    // global 17` runs only if `jenv rehash` succeeded.
    const QString script =
        QStringList{
            QStringLiteral("set -e"),
            QStringLiteral("jenv enable-plugin export || true"),
            QStringLiteral("jenv add ") + shellQuote(javaHome) + QStringLiteral(" || true"),
            QStringLiteral("jenv rehash"),
            QStringLiteral("jenv global ") + QString::number(major),
        }
            .join(u'\n');
    streamLoginShell(*shell.process, script, sink, task, translated);
}

QStringList JEnvRunner::ensureShellInit() const {
    return missingZshrcLines(
        *fs, shell.toolLocations(),
        {{QStringLiteral(".jenv/bin"),
          QStringLiteral(R"sh(export PATH="$HOME/.jenv/bin:$PATH")sh")},
         {QStringLiteral("jenv init"), QStringLiteral(R"sh(eval "$(jenv init -)")sh")}});
}

} // namespace tovr
