#include "model/stages/SharedStage.h"

namespace tovr {

namespace {

// In the order the stages' verdicts are looked up.
const QList<SharedStage>& sharedStages() {
    static const QList<SharedStage> stages{
        aiClaudeStage(),  codexStage(),   editorStage(), shellConfigStage(), languagesStage(),
        agentDocsStage(), projectStage(), skillsStage(), mcpStage(),         gitStage()};
    return stages;
}

} // namespace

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
    return {QString::fromUtf8(windowTitle), QString::fromUtf8(headline), QString::fromUtf8(body),
            footer ? std::optional(QString::fromUtf8(footer)) : std::nullopt};
}

const SharedStage* SharedStage::find(const QString& domainID) {
    for (const auto& stage : sharedStages())
        if (stage.domainID == domainID)
            return &stage;
    return nullptr;
}

std::optional<SetupDiagnosis> stageDiagnosis(const QString& domainID, const SystemProfile& profile,
                                             const SetupProbeBundle& probes) {
    if (const auto* stage = SharedStage::find(domainID))
        return stage->diagnosis(profile, probes);
    return std::nullopt;
}

QList<SetupRemediation> stageRemediations(const QString& domainID, const SystemProfile& profile,
                                          const SetupProbeBundle& probes) {
    if (const auto* stage = SharedStage::find(domainID))
        return stage->remediations(profile, probes);
    return {};
}

bool isCatalogDomain(const QString& domainID) {
    return SharedStage::find(domainID) != nullptr;
}

} // namespace tovr
