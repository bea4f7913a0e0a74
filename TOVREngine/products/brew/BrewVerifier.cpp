/*
 * Checks after setup that the login shell runs `brew --version`. It returns the output, a success
 * flag, the exit code and a status word, with an item naming the version when one can be parsed.
 */
#include "products/brew/BrewVerifier.h"

#include "model/HomebrewVersion.h"
#include "platform/Error.h"

namespace tovr {

// Runs through the shell runner it is handed, so fixture services never reach the Mac.
SetupVerificationResult BrewVerifier::verify(const std::optional<SystemProfile>&,
                                             const ShellRunner& shell,
                                             const std::shared_ptr<FileSystemOperating>&) const {
    const QString blocked = QStringLiteral("blocked");
    ProcessResult result;
    try {
        result = shell.runInLoginShell(QStringLiteral("brew --version 2>&1"));
    } catch (const Error&) {
        // A shell that cannot start gives empty output, exit code -1 and the status "blocked".
        return SetupVerificationResult(QString(), false, -1, blocked);
    }
    // Exit code 0 with only whitespace output still counts as blocked, and the real output and
    // exit code are passed back.
    if (result.exitCode != 0 || result.stdout_.trimmed().isEmpty())
        return SetupVerificationResult(result.stdout_, false, result.exitCode, blocked);
    // Without a parsable version, the item still says Homebrew is installed, only without a
    // number.
    const auto version = parseHomebrewVersion(result.stdout_);
    const QString item = version ? QString::fromUtf8("Homebrew installed — version ") + *version
                                 : QStringLiteral("Homebrew installed");
    return SetupVerificationResult(result.stdout_, true, 0, QStringLiteral("likely_resolved"),
                                   {item});
}

} // namespace tovr
