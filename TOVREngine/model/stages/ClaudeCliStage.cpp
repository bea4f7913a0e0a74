/*
 * Diagnoses the `claude` command from the probes and picks its fix. Paths seen on the PATH and
 * paths found installed are merged into one sorted, deduplicated list, and cliStatus tests it in
 * order: several installs block, an unanswered or partly read login shell leaves the state
 * unknown, no install means install, on the PATH and running means ready, on the PATH but failing
 * means reinstall, and installed off the PATH means a PATH repair. The fix list reruns cliStatus,
 * so it offers something only for a fixable outcome.
 */
#include "model/stages/ClaudeCliStage.h"

#include "model/stages/SharedStage.h"

#include <QFileInfo>

#include <algorithm>

namespace tovr {

// Sorting first is what lets std::unique drop adjacent duplicates, so one install reported both
// ways, such as "/x/bin/claude" twice, counts once.
QStringList knownClaudeLocations(const SetupProbeBundle& probes) {
    QStringList all = probes.pathVisiblePrimaryTools + probes.installedPrimaryToolLocations;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

namespace {

// Both a zero exit code and captured output are required; a zero exit without output does not
// count as a run.
bool versionRan(const SetupProbeBundle& probes) {
    return probes.versionExitCode == 0 && probes.versionOutput.has_value();
}

// The folder that holds an executable.
QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

SetupDiagnosis cliStatus(const SetupProbeBundle& probes) {
    using Classification = SetupDiagnosisClassification;
    const QStringList locations = knownClaudeLocations(probes);
    // Checked before anything else, so two distinct paths block even when one of them runs fine.
    if (locations.size() >= 2)
        return {QStringLiteral("More than one `claude` command found"),
                QStringLiteral("We found multiple `claude` installs (") +
                    locations.join(QStringLiteral(", ")) +
                    QStringLiteral("). To avoid breaking a setup you rely on, we won't remove "
                                   "anything automatically. Recommended: keep the "
                                   "Homebrew-managed one and remove the others, then make sure "
                                   "Homebrew's bin directory comes first on your PATH."),
                Classification::blocked};
    // Not found without the terminal's PATH is not missing, and a second copy is no fix.
    if (locations.isEmpty() && probes.loginShellUnanswered)
        return {QStringLiteral("Claude Code CLI wasn't found"),
                QStringLiteral("Your login shell didn't answer, so the PATH of a new terminal "
                               "couldn't be read: `claude` may be installed where only it looks. "
                               "Reopen this app to ask your shell again."),
                Classification::unknown};
    // Read without ~/.zshrc: the PATH it sets is unknown, and so is whether `claude` is on it.
    if (probes.loginShellPartial && probes.pathVisiblePrimaryTools.isEmpty())
        return SharedStage::partialRead(locations.isEmpty()
                                            ? QStringLiteral("Claude Code CLI wasn't found")
                                            : QStringLiteral("Claude Code is installed"),
                                        "claude");
    // Getting here with no location means the shell answered and was not partly read, so the empty
    // list really means nothing is installed.
    if (locations.isEmpty())
        return {QStringLiteral("Claude Code CLI isn't installed"),
                QStringLiteral("We'll install it via Homebrew (`claude-code@latest`) and verify "
                               "`claude --version` runs."),
                Classification::fixable};
    // Ready needs `claude` on the PATH and a clean version run, and its output is quoted in the
    // text.
    if (!probes.pathVisiblePrimaryTools.isEmpty() && versionRan(probes))
        return {QStringLiteral("Claude Code CLI is ready"),
                QStringLiteral("`claude` runs: ") + *probes.versionOutput, Classification::ready};
    if (!probes.pathVisiblePrimaryTools.isEmpty())
        return {QStringLiteral("Claude Code CLI needs attention"),
                QStringLiteral("`claude` is on your PATH but didn't run cleanly. We'll "
                               "(re)install it via Homebrew."),
                Classification::fixable};
    // At this point the PATH list is empty, so the path shown comes from the installed locations.
    const QString path = probes.installedPrimaryToolLocations.isEmpty()
                             ? locations.first()
                             : probes.installedPrimaryToolLocations.first();
    return {QStringLiteral("Claude Code is installed but not on your PATH"),
            QStringLiteral("`claude` exists at ") + path +
                QStringLiteral(" but your shell can't find it. We'll add it to your PATH (after "
                               "backing up `~/.zprofile`)."),
            Classification::fixable};
}

} // namespace

// The Claude Code command: one install, found by the shell, that runs.
SharedStage claudeCliStage() {
    return {StageID::claudeCli,
            [](const SystemProfile&, const SetupProbeBundle& probes) { return cliStatus(probes); },
            [](const SystemProfile&, const SetupProbeBundle& probes) {
                // Several installs are blocked: nothing is offered until the user chooses.
                if (cliStatus(probes).classification != SetupDiagnosisClassification::fixable)
                    return QList<SetupRemediation>{};
                // Only the off-PATH case repairs the PATH, using the folder of the first installed
                // copy: "/x/bin/claude" gives "/x/bin". The missing case and the failing case both
                // get the CLI install.
                if (probes.pathVisiblePrimaryTools.isEmpty() &&
                    !probes.installedPrimaryToolLocations.isEmpty())
                    return QList{SetupRemediation::repairPath(
                        folderOf(probes.installedPrimaryToolLocations.first()))};
                return QList{SetupRemediation::installClaudeCLI()};
            },
            std::nullopt, QString()};
}

} // namespace tovr
