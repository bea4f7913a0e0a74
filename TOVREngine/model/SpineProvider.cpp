/*
 * Gives SpineProvider's default stage verdicts and fixes by passing through to the stage table,
 * and turns a product's slots into workflow steps. steps calls diagnosis and remediations through
 * the virtual interface, so a product that overrides either also changes the steps it builds.
 */
#include "model/SpineProvider.h"

#include "model/BasicSetupStage.h"
#include "model/stages/SharedStage.h"

namespace tovr {

SetupDiagnosis SpineProvider::diagnosis(StageID id, const SystemProfile& profile,
                                        const SetupProbeBundle& probes) const {
    return stageDiagnosis(id, profile, probes);
}

QList<SetupRemediation> SpineProvider::remediations(StageID id, const SystemProfile& profile,
                                                    const SetupProbeBundle& probes) const {
    return stageRemediations(id, profile, probes);
}

QList<SetupRemediation> SpineProvider::remediations(const QString& domainID,
                                                    const SystemProfile& profile,
                                                    const SetupProbeBundle& probes) const {
    // Unknown text gives no fixes, not an error. For example, "homebrew" resolves to
    // StageID::homebrew, while "brew" gives an empty list.
    const auto id = fromRaw<StageID>(domainID);
    return id ? remediations(*id, profile, probes) : QList<SetupRemediation>{};
}

QList<WorkflowStep> SpineProvider::steps(const QList<StageSlot>& slots,
                                         const SystemProfile& profile,
                                         const SetupProbeBundle& probes) const {
    QList<WorkflowStep> steps;
    for (const StageSlot& slot : slots) {
        // Skipped slots are dropped entirely on Intel, not shown as empty steps.
        if (slot.skippedOnIntel && profile.architecture == Architecture::intel)
            continue;
        QList<SetupAction> actions;
        // The actions keep the order that remediations returns.
        for (const auto& fix : remediations(slot.id, profile, probes))
            actions << fix.setupAction();
        // The verdict is taken now, so the step reflects this call's profile and probes.
        steps << WorkflowStep{std::make_shared<const BasicSetupStage>(
                                  slot.id, diagnosis(slot.id, profile, probes), std::move(actions)),
                              slot.placement};
    }
    return steps;
}

} // namespace tovr
