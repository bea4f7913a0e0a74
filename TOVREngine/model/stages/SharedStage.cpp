/*
 * Gives the stages their shared verdict and screen builders, the table lookup, and the wrappers
 * callers go through. stageDiagnosis and stageRemediations first ask whether a program behind the
 * stage stayed silent while the stage's own verdict is fixable. If one did, the verdict becomes
 * unknown and no fixes are offered, so nothing is installed over a fact that was never read.
 * Otherwise they defer to the stage's own lambdas through of(), which describes every row once, on
 * first use.
 */
#include "model/stages/SharedStage.h"

#include "platform/ProbeRunner.h"
#include "platform/ToolLocations.h"

#include <algorithm>

namespace tovr {

SetupDiagnosis SharedStage::verdict(bool ready, const char* readyHeadline, const char* readyDetail,
                                    const char* fixableHeadline, const char* fixableDetail) {
    if (ready)
        return {QString::fromUtf8(readyHeadline), QString::fromUtf8(readyDetail),
                SetupDiagnosisClassification::ready};
    return fixable(fixableHeadline, fixableDetail);
}

SetupDiagnosis SharedStage::fixable(const char* headline, const char* detail) {
    return {QString::fromUtf8(headline), QString::fromUtf8(detail),
            SetupDiagnosisClassification::fixable};
}

QList<SetupRemediation> SharedStage::noFixes(const SystemProfile&, const SetupProbeBundle&) {
    return {};
}

SpineScreenCopy SharedStage::screenOf(const char* windowTitle, const char* headline,
                                      const char* body, const char* footer) {
    // A null footer leaves the screen without one, which is what the header's default argument
    // gives.
    return {QString::fromUtf8(windowTitle), QString::fromUtf8(headline), QString::fromUtf8(body),
            footer ? std::optional(QString::fromUtf8(footer)) : std::nullopt};
}

const SharedStage& SharedStage::of(StageID id) {
    // Built on the first call, by calling each row's describe in table order, and kept from then
    // on.
    static const auto stages = [] {
        std::array<std::optional<SharedStage>, stageCount> described;
        for (std::size_t i = 0; i < stageCount; ++i)
            described[i] = stageTable[i].describe();
        return described;
    }();
    // indexOf(id) picks the right slot because the header's static_assert ties each row to its
    // StageID in order, and the loop above filled every slot.
    return *stages[indexOf(id)];
}

const SharedStage* SharedStage::find(const QString& domainID) {
    const auto id = fromRaw<StageID>(domainID);
    // Text that names no StageID yields null rather than a stage.
    return id ? &of(*id) : nullptr;
}

SetupDiagnosis SharedStage::partialRead(const QString& headline, const char* command) {
    return {headline,
            QStringLiteral("Your ~/.zshrc starts another program (such as exec tmux), so only "
                           "~/.zprofile could be read and the PATH of a new terminal is unknown: "
                           "nothing will be installed or changed for `") +
                QLatin1String(command) + QStringLiteral("`. ") + ToolLocations::partialAdvice(),
            SetupDiagnosisClassification::unknown};
}

std::optional<SetupDiagnosis> SharedStage::foldersUnknown(const char* headline,
                                                          const SetupProbeBundle& probes) {
    // An empty loginShellUnread means the login shell was read whole, and the stage's own verdict
    // stands.
    if (probes.loginShellUnread.isEmpty())
        return std::nullopt;
    return SetupDiagnosis{QString::fromUtf8(headline),
                          QStringLiteral("Nothing will be added: where Claude Code and Codex "
                                         "keep their files can't be told. ") +
                              probes.loginShellUnread,
                          SetupDiagnosisClassification::unknown};
}

namespace {

QStringList namedPrograms(const auto& programs) {
    QStringList named;
    // Empty slots of a row's fixed array are null and are skipped: {"brew"} gives just brew.
    for (const char* program : programs)
        if (program)
            named << QString::fromLatin1(program);
    return named;
}

QStringList silentPrograms(StageID id, const SystemProfile& profile,
                           const SetupProbeBundle& probes) {
    QStringList silent;
    // A program counts as silent when the profile lacks its answer, when the probe got none, or
    // when the shell ended before it ran.
    for (const QString& program : namedPrograms(stageTable[indexOf(id)].profilePrograms))
        if (profile.unanswered.contains(program))
            silent << program;
    for (const QString& program : programsProbedFor(id))
        if (probes.unansweredPrograms.contains(program) ||
            probes.shellEndedPrograms.contains(program))
            silent << program;
    return silent;
}

// What is unknown because the login shell ended before it ran `programs`, and what to do.
SetupDiagnosis shellEndedFirst(const QStringList& programs) {
    ToolLocations ended;
    ended.silence = ToolLocations::Silence::endedEarly;
    return {QStringLiteral("Your login shell ended before it answered"),
            QStringLiteral("It ended before it ran ") + programs.join(QStringLiteral(" and ")) +
                (programs.size() == 1 ? QStringLiteral(", so what it would tell")
                                      : QStringLiteral(", so what they would tell")) +
                QStringLiteral(" is unknown here, not missing. ") + ended.silenceAdvice(),
            SetupDiagnosisClassification::unknown};
}

// The programs a stage would call a fix for had they answered; empty when its verdict stands.
QStringList silentBehindFix(StageID id, const SystemProfile& profile,
                            const SetupProbeBundle& probes) {
    const QStringList silent = silentPrograms(id, profile, probes);
    // Silence matters only when the stage would ask for a fix; a ready or unknown verdict stands
    // as judged.
    if (silent.isEmpty() || SharedStage::of(id).diagnosis(profile, probes).classification !=
                                SetupDiagnosisClassification::fixable)
        return {};
    return silent;
}

} // namespace

QStringList programsProbedFor(StageID id) {
    return namedPrograms(stageTable[indexOf(id)].programs);
}

SetupDiagnosis stageDiagnosis(StageID id, const SystemProfile& profile,
                              const SetupProbeBundle& probes) {
    const QStringList silent = silentBehindFix(id, profile, probes);
    if (silent.isEmpty())
        return SharedStage::of(id).diagnosis(profile, probes);
    // Example: gh is only in shellEndedPrograms and git answered, so silent is [gh]. No unanswered
    // entry exists, so the shell-ended verdict names gh. Had gh been in unansweredPrograms, the
    // verdict below is used instead.
    if (std::all_of(silent.cbegin(), silent.cend(), [&](const QString& program) {
            return !profile.unanswered.contains(program) &&
                   !probes.unansweredPrograms.contains(program);
        }))
        return shellEndedFirst(silent);
    // A mix of ended and unanswered programs also lands here, with every silent program named in
    // one headline.
    return {silent.join(QStringLiteral(", ")) + QStringLiteral(" didn't answer in time"),
            unansweredSentence(silent), SetupDiagnosisClassification::unknown};
}

bool shellEndedFor(StageID id, const SetupProbeBundle& probes) {
    const QStringList programs = programsProbedFor(id);
    // A stage whose row names no programs always gives false.
    return std::any_of(programs.cbegin(), programs.cend(), [&](const QString& program) {
        return probes.shellEndedPrograms.contains(program);
    });
}

QList<SetupRemediation> stageRemediations(StageID id, const SystemProfile& profile,
                                          const SetupProbeBundle& probes) {
    // What is unknown is not installed again.
    if (!silentBehindFix(id, profile, probes).isEmpty())
        return {};
    // This uses the same silence test as stageDiagnosis, so the fixes never outrun an unknown
    // verdict.
    return SharedStage::of(id).remediations(profile, probes);
}

} // namespace tovr
