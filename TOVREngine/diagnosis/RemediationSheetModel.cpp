/*
 * Builds exactly one of two children for a fix's sheet, chosen by the fix kind's row, and passes
 * both the same report lambda. That lambda forwards to whatever onFinish_ holds when the outcome
 * arrives, so an outcome that comes before setOnFinish is dropped. start and cancel forward to the
 * child that exists.
 */
#include "diagnosis/RemediationSheetModel.h"

#include "diagnosis/StreamingRemediationModel.h"
#include "diagnosis/ZprofileDiffSheetModel.h"

namespace tovr {

RemediationSheetModel::RemediationSheetModel(const ScreenContext& context,
                                             const Remediation& remediation,
                                             std::shared_ptr<RemediationWorkers> workers,
                                             QObject* parent)
    : QObject(parent) {
    const auto report = [this](const RemediationOutcome& outcome) { this->report(outcome); };
    // The review has no run, so it returns before any navigation hold is set up.
    if (remediation.row().reviewedInZprofile) { // the two cases the review carries out
        zprofile_ = new ZprofileDiffSheetModel(remediation, context.services.fs,
                                               context.services.toolLocations, report, this,
                                               context.locations);
        return;
    }
    streaming_ = new StreamingRemediationModel(remediation, context.services, std::move(workers),
                                               context.urlOpener, report, this);
    streaming_->followLocations(context.locations);
    // The hold is applied once now and then again on every change of the run, so navigation is
    // released once hasRunEnded turns true. The lambda holds the child's raw pointer, and that
    // child is parented to this model.
    const auto hold = [model = streaming_, navigation = context.navigation] {
        if (navigation)
            navigation->holdWhileRunning(model, !model->hasRunEnded());
    };
    hold();
    connect(streaming_, &StreamingRemediationModel::changed, this, hold);
}

void RemediationSheetModel::start() {
    if (streaming_)
        streaming_->start();
    else
        zprofile_->loadPreview();
}

void RemediationSheetModel::cancel() {
    if (streaming_)
        streaming_->cancel();
}

void RemediationSheetModel::report(const RemediationOutcome& outcome) {
    if (onFinish_)
        onFinish_(outcome);
}

} // namespace tovr
