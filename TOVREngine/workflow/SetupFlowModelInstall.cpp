// The approved install: its sheet's report, and the re-probe that follows it.
#include "workflow/SetupFlowModel.h"

#include "services/SetupRemediationRunner.h"
#include "ui/BackgroundCall.h"

namespace tovr {

bool SetupFlowModel::requestInstall(PendingInstall install) {
    if (!stageActionAllowed(install.domainID) || pendingInstall_)
        return false;
    pendingInstall_ = std::move(install);
    Q_EMIT changed();
    return true;
}

void SetupFlowModel::finishStageAfterInstall(SetupActionOutcome outcome,
                                             const QString& failureReport) {
    if (!pendingInstall_)
        return;
    const QString domainID = pendingInstall_->domainID;
    pendingInstall_.reset();
    const auto stage = stageIDOf(domainID);
    const bool advancesPastFailure =
        stage && config_.spinePolicy.advanceOnPartialFailureDomains.contains(*stage);
    if (outcome == SetupActionOutcome::success)
        stageFailures_.remove(domainID);
    else if (outcome == SetupActionOutcome::failure)
        stageFailures_.insert(domainID, failureReport.isEmpty()
                                            ? QStringLiteral("The last install didn't finish.")
                                            : failureReport);
    // One change with the stage already marked as checked anew: a view told the sheet is
    // gone must not take the page for one that can act again in between.
    if (!left_ && (outcome == SetupActionOutcome::success ||
                   (outcome == SetupActionOutcome::failure && advancesPastFailure))) {
        refreshProbes(domainID);
        return;
    }
    Q_EMIT changed();
    if (left_)
        return;
    // The stage stays, but the run may have made files its captions speak of.
    rereadStartupFiles();
}

void SetupFlowModel::rereadStartupFiles() {
    const auto fs = context_.services.fs;
    if (!fs)
        return;
    keep(runInBackground(
        this,
        [fs, locations = context_.services.toolLocations](WorkerTask&) {
            return StartupFileFacts::read(*fs, locations.get());
        },
        [this](StartupFileFacts facts) {
            if (facts == startupFiles_)
                return;
            startupFiles_ = std::move(facts);
            Q_EMIT changed();
        }));
}

void SetupFlowModel::refreshProbes(const QString& domainID) {
    refreshingDomains_.insert(domainID);
    Q_EMIT changed();
    runProbe([this, domainID](bool) {
        refreshingDomains_.remove(domainID);
        // Fresh probes are kept either way; the stage is left only while it is on screen.
        if (!left_ && isOnStage(domainID))
            advanceFrom(domainID);
        else
            Q_EMIT changed();
    });
}

SetupActionProgressModel::FixStarter SetupFlowModel::fixStarter() const {
    return SetupActionProgressModel::starterFor(SetupRemediationRunner::live(context_.services));
}

} // namespace tovr
