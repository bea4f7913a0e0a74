#include "workflow/SetupInstallHandOff.h"

#include "model/StageID.h"
#include "services/SetupRemediationRunner.h"
#include "ui/BackgroundCall.h"
#include "workflow/SetupActionProgressModel.h"
#include "workflow/SetupStageWalk.h"

namespace tovr {

bool SetupInstallHandOff::request(PendingInstall install) {
    if (!flow_.walk_->stageActionAllowed(toRaw(install.stage)) || pending_)
        return false;
    pending_ = std::move(install);
    Q_EMIT flow_.changed();
    return true;
}

std::unique_ptr<SetupActionProgressModel> SetupInstallHandOff::makeSheetModel() const {
    if (!pending_)
        return nullptr;
    const ScreenContext& context = flow_.context_;
    return std::make_unique<SetupActionProgressModel>(
        SetupActionProgressModel::Request{pending_->title, pending_->remediations,
                                          pending_->continuesPastFailure},
        SetupActionProgressModel::starterFor(SetupRemediationRunner::live(context.services)),
        context.clipboard, context.urlOpener);
}

void SetupInstallHandOff::finish(SetupActionOutcome outcome, const QString& failureReport) {
    if (!pending_)
        return;
    const StageID stage = pending_->stage;
    const QString domainID = toRaw(stage);
    pending_.reset();
    const bool advancesPastFailure =
        flow_.config_.spinePolicy.advanceOnPartialFailureDomains.contains(stage);
    if (outcome == SetupActionOutcome::success)
        stageFailures_.remove(domainID);
    else if (outcome == SetupActionOutcome::failure)
        stageFailures_.insert(domainID, failureReport.isEmpty()
                                            ? QStringLiteral("The last install didn't finish.")
                                            : failureReport);
    // One change with the stage already marked as checked anew: a view told the sheet is
    // gone must not take the page for one that can act again in between.
    if (!flow_.left_ && (outcome == SetupActionOutcome::success ||
                         (outcome == SetupActionOutcome::failure && advancesPastFailure))) {
        refreshProbes(domainID);
        return;
    }
    Q_EMIT flow_.changed();
    if (flow_.left_)
        return;
    // The stage stays, but the run may have made files its captions speak of.
    rereadStartupFiles();
}

void SetupInstallHandOff::rereadStartupFiles() {
    const auto fs = flow_.context_.services.fs;
    if (!fs)
        return;
    flow_.keep(runInBackground(
        &flow_,
        [fs, locations = flow_.context_.services.toolLocations](WorkerTask&) {
            return StartupFileFacts::read(*fs, locations.get());
        },
        [this](StartupFileFacts facts) {
            if (facts == flow_.startupFiles_)
                return;
            flow_.startupFiles_ = std::move(facts);
            Q_EMIT flow_.changed();
        }));
}

void SetupInstallHandOff::refreshProbes(const QString& domainID) {
    refreshingDomains_.insert(domainID);
    Q_EMIT flow_.changed();
    flow_.runProbe([this, domainID](bool) {
        refreshingDomains_.remove(domainID);
        // Fresh probes are kept either way; the stage is left only while it is on screen.
        if (!flow_.left_ && flow_.walk_->isOnStage(domainID))
            flow_.walk_->advanceFrom(domainID);
        else
            Q_EMIT flow_.changed();
    });
}

} // namespace tovr
