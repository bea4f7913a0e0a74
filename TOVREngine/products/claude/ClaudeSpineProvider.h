#pragma once

#include "model/SpineProvider.h"

namespace tovr {

// The Claude Code product's step list, and the workflow's step list for a product that
// has none or answers none.
class ClaudeSpineProvider final : public SpineProvider {
public:
    std::optional<QList<WorkflowStep>> spine(const std::optional<QString>& selector,
                                             const SystemProfile& profile,
                                             const SetupProbeBundle& probes) const override;
    // Homebrew is judged by whether `brew` was found at all; every other stage by its row.
    SetupDiagnosis diagnosis(StageID id, const SystemProfile& profile,
                             const SetupProbeBundle& probes) const override;
    QList<SetupRemediation> remediations(StageID id, const SystemProfile& profile,
                                         const SetupProbeBundle& probes) const override;
    using SpineProvider::remediations;

    // Five primary tools, ChatGPT (not on Intel Macs), three offers and five optional
    // stages: 14 steps, 13 on an Intel Mac.
    static QList<WorkflowStep> spine(const SystemProfile& profile, const SetupProbeBundle& probes);
    // Its stages, in order, where each sits in the flow; the first five are its primary tools.
    static QList<StageSlot> stageSlots();
    // "clt", "homebrew", "claude-cli", "warp" and "claude-desktop".
    static QList<WorkflowStep> primarySteps(const SystemProfile& profile,
                                            const SetupProbeBundle& probes);
};

// The render policy's hook for a stage shown as blocked: reports how many `claude`
// installs conflict when that stage is the CLI's. Returns at once.
void claudeConflictEvent(const QString& domainID, const SetupProbeBundle& probes);

} // namespace tovr
