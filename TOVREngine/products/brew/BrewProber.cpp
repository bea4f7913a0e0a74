/*
 * Probes a Mac for Homebrew. Static helpers read where `brew` is installed, which copies the login
 * shell finds, and what `brew --version` prints. probe() and loginShellQuestions() hand the
 * product's stage list to the shared stage probes with homebrew as the primary stage, so both
 * cover the same rows.
 */
#include "products/brew/BrewProber.h"

#include "platform/Error.h"
#include "products/StageProbes.h"
#include "products/brew/BrewSpineProvider.h"

namespace tovr {

namespace {

// 2>&1 folds error text into stdout, so a failing brew still leaves output to show, and
// brewQuestions() lists this exact string.
const QString kVersionCommand = QStringLiteral("brew --version 2>&1");

} // namespace

QStringList BrewProber::brewQuestions() {
    return {ShellRunner::pathEntriesCommand(QStringLiteral("brew")), kVersionCommand};
}

QStringList BrewProber::brewPathEntries(const ShellRunner& shell) {
    return shell.pathEntries(QStringLiteral("brew"));
}

std::pair<std::optional<QString>, qint32> BrewProber::brewVersion(const ShellRunner& shell) {
    try {
        const auto result = shell.runInLoginShell(kVersionCommand);
        const QString output = result.stdout_.trimmed();
        // Example: output of only spaces trims to empty, giving an absent version with the real
        // exit code. A thrown Error instead gives absent and -1.
        return {output.isEmpty() ? std::nullopt : std::optional(output), result.exitCode};
    } catch (const Error&) {
        return {std::nullopt, -1};
    }
}

QStringList BrewProber::brewBinaryCandidates(FileSystemOperating& fs) {
    QStringList found;
    // Paths are checked and kept in this order, so when both exist, /opt/homebrew's comes first.
    for (const char* path : {"/opt/homebrew/bin/brew", "/usr/local/bin/brew"})
        if (fs.fileExists(QString::fromLatin1(path)))
            found << QString::fromLatin1(path);
    return found;
}

BrewProber::BrewProber(QList<StageID> stages)
    : stages_(stages.isEmpty() ? stageIDsOf(BrewSpineProvider::stageSlots()) : std::move(stages)) {}

SetupProbeBundle BrewProber::probe(const ShellRunner& shell,
                                   const std::shared_ptr<FileSystemOperating>& fs) const {
    return probeStages(shell, fs, StageID::homebrew, stages_);
}

QStringList BrewProber::loginShellQuestions(const ShellRunner& shell,
                                            const std::shared_ptr<FileSystemOperating>& fs) const {
    return stageQuestions(shell, fs, StageID::homebrew, stages_);
}

} // namespace tovr
