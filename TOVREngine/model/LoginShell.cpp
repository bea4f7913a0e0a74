/*
 * Runs a command through the login-shell helper and turns the result into trimmed output plus a
 * success flag; a thrown std::exception gives the default (false, "").
 */
#include "model/LoginShell.h"

#include "platform/Error.h"
#include "platform/ShellRunner.h"

namespace tovr {

LoginShellResult runLoginShell(ProcessRunning& runner, const QString& command) {
    ProcessResult result;
    try {
        result = runInLoginShell(runner, command);
    } catch (const std::exception&) {
        return {};
    }
    QString output = result.stdout_.trimmed();
    const bool ok = result.exitCode == 0 && !output.isEmpty();
    return {ok, std::move(output)};
}

} // namespace tovr
