#pragma once

#include "model/SpineProvider.h"

namespace tovr {

// The Homebrew product's step list: Command Line Tools, Homebrew and Warp first, then the
// optional stages, each judged by its row of the stage table.
class BrewSpineProvider final : public SpineProvider {
public:
    // Its stages, in order, where each sits in the flow.
    static QList<StageSlot> stageSlots();
    // 13 steps, or 12 on an Intel Mac, which gets no "codex" step.
    std::optional<QList<WorkflowStep>> spine(const std::optional<QString>& selector,
                                             const SystemProfile& profile,
                                             const SetupProbeBundle& probes) const override;
};

} // namespace tovr
