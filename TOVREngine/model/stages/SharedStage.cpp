#include "model/stages/SharedStage.h"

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
    return {QString::fromUtf8(windowTitle), QString::fromUtf8(headline), QString::fromUtf8(body),
            footer ? std::optional(QString::fromUtf8(footer)) : std::nullopt};
}

const SharedStage& SharedStage::of(StageID id) {
    static const auto stages = [] {
        std::array<std::optional<SharedStage>, stageCount> described;
        for (std::size_t i = 0; i < stageCount; ++i)
            described[i] = stageTable[i].describe();
        return described;
    }();
    return *stages[indexOf(id)];
}

const SharedStage* SharedStage::find(const QString& domainID) {
    const auto id = fromRaw<StageID>(domainID);
    return id ? &of(*id) : nullptr;
}

SetupDiagnosis stageDiagnosis(StageID id, const SystemProfile& profile,
                              const SetupProbeBundle& probes) {
    return SharedStage::of(id).diagnosis(profile, probes);
}

QList<SetupRemediation> stageRemediations(StageID id, const SystemProfile& profile,
                                          const SetupProbeBundle& probes) {
    return SharedStage::of(id).remediations(profile, probes);
}

} // namespace tovr
