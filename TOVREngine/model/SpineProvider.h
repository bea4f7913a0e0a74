#pragma once

#include "model/DomainPlacement.h"
#include "model/SetupProbeBundle.h"
#include "model/SetupRemediation.h"
#include "model/SetupWorkflow.h"
#include "model/StageID.h"
#include "platform/SystemProfile.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovr {

// One stage of a product's list and where it sits in the flow.
struct StageSlot {
    StageID id;
    DomainPlacement placement;
    bool skippedOnIntel = false; // the stage has nothing to offer an Intel Mac
};

// The stages of `slots`, in order: what a product's prober probes.
inline QList<StageID> stageIDsOf(const QList<StageSlot>& slots) {
    QList<StageID> ids;
    for (const StageSlot& slot : slots)
        ids << slot.id;
    return ids;
}

// Builds a product's step list and says which fixes each of its stages offers. A stage is
// judged and fixed by its row of the stage table unless the product overrides it.
class SpineProvider {
public:
    virtual ~SpineProvider() = default;
    // The product's full step list when no selector is given. Every product answers
    // absent for a selector; the workflow then falls back to the Claude Code steps.
    virtual std::optional<QList<WorkflowStep>> spine(const std::optional<QString>& selector,
                                                     const SystemProfile& profile,
                                                     const SetupProbeBundle& probes) const = 0;
    virtual SetupDiagnosis diagnosis(StageID id, const SystemProfile& profile,
                                     const SetupProbeBundle& probes) const;
    // The fixes offered for a stage, in display order.
    virtual QList<SetupRemediation> remediations(StageID id, const SystemProfile& profile,
                                                 const SetupProbeBundle& probes) const;
    // The same for a spelled stage id; none for a text no stage has.
    virtual QList<SetupRemediation> remediations(const QString& domainID,
                                                 const SystemProfile& profile,
                                                 const SetupProbeBundle& probes) const;

protected:
    // The steps of `slots` on this Mac, in order, each with its verdict and its fixes as rows.
    QList<WorkflowStep> steps(const QList<StageSlot>& slots, const SystemProfile& profile,
                              const SetupProbeBundle& probes) const;
};

} // namespace tovr
