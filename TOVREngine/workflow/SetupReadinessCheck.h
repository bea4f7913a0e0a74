#pragma once

#include "workflow/SetupFlowModel.h"

#include <QList>

#include <array>
#include <memory>

namespace tovr {

// The flow's check before the first stage: the diagnosis summary's event, the network and
// disk checks off the GUI thread, and the warnings that ask the user to go on. Owned by
// SetupFlowModel; GUI thread only.
class SetupReadinessCheck {
public:
    using ReadinessWarning = SetupFlowModel::ReadinessWarning;

    SetupReadinessCheck(SetupFlowModel& flow, std::shared_ptr<const VolumeCapacityReading> volumes);

    // The summary's event, once per run of the flow.
    void emitDiagnosisIfNeeded(const QList<WorkflowStep>& steps);
    void check();
    bool recordAction(const ReadinessWarning& shown, const QString& action);

    // The warnings after the one on screen; Back puts back those a page had.
    const QList<ReadinessWarning>& pending() const { return pending_; }
    void setPending(QList<ReadinessWarning> warnings) { pending_ = std::move(warnings); }
    // A new run answers the warnings anew.
    void forgetAnswers() { answered_ = {}; }

private:
    void showNextWarning(QList<ReadinessWarning> warnings);

    SetupFlowModel& flow_;
    const std::shared_ptr<const VolumeCapacityReading> volumes_;
    QList<ReadinessWarning> pending_;
    std::array<bool, 2> answered_{}; // network, disk: answered in this run
    quint64 run_ = 0;
    bool didEmitDiagnosis_ = false;
};

} // namespace tovr
