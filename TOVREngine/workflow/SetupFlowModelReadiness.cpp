// The diagnosis summary and the readiness checks before the first stage.
#include "workflow/SetupFlowModel.h"

#include "platform/NetworkReadinessProbe.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"

namespace tovr {

namespace {

using Classification = SetupDiagnosisClassification;

// These are the only two answers a readiness warning accepts. recordReadinessAction refuses any
// other answer.
const QString kContinue = QStringLiteral("continue");
const QString kStop = QStringLiteral("stop");

} // namespace

// Sends the diagnosis event once per model and counts only stages placed as primary. Blocked
// outranks fixable, which outranks ready. Example: two fixable stages and one blocked stage give
// the reason "blocked" with counts 2 and 1.
void SetupFlowModel::emitDiagnosisIfNeeded(const QList<WorkflowStep>& steps) {
    if (std::exchange(didEmitDiagnosis_, true))
        return;
    qint64 fixable = 0;
    qint64 blocked = 0;
    for (const auto& step : steps) {
        if (step.placement != DomainPlacement::primary)
            continue;
        const auto classification = step.stage->diagnosis().classification;
        // A bool adds as 0 or 1, so each stage raises at most one counter.
        fixable += classification == Classification::fixable;
        blocked += classification == Classification::blocked;
    }
    const QString reason = blocked > 0   ? QStringLiteral("blocked")
                           : fixable > 0 ? QStringLiteral("fixable")
                                         : QStringLiteral("ready");
    const QStringList terminals = profile_ ? profile_->terminals.detectedIDs() : QStringList{};
    sendUsageEvent(setupDiagnosisReachedEvent(reason, fixable, blocked, terminals));
}

// Acts only from the diagnosis summary. In fixture mode, or when the policy asks for neither
// check, the first stage is entered at once with no loading page.
void SetupFlowModel::checkReadiness() {
    if (left_ || step_.kind != Step::Kind::diagnosisSummary)
        return;
    const auto& policy = config_.spinePolicy;
    if (context_.services.isFixtureMode || (!policy.networkReadiness && !policy.diskReadiness)) {
        enterFirstStage();
        return;
    }
    // Each run gets a new number. A reply from an earlier run sees a different readinessRun_ and
    // is dropped.
    const quint64 run = ++readinessRun_;
    changeStep(Step::loading());
    keep(runInBackground(
        this,
        [network = policy.networkReadiness, disk = policy.diskReadiness,
         http = context_.services.http, fs = context_.services.fs,
         volumes = volumes_](WorkerTask&) {
            ReadinessResult result;
            // The network is measured only when there is both a policy and an HTTP client. The
            // disk check reads the free capacity of the volume that holds the home folder.
            if (network && http)
                result.network = NetworkReadinessProbe(http).measure(*network);
            if (disk)
                result.disk = disk->evaluate(volumes->availableVolumeCapacity(fs->homeDirectory()));
            return result;
        },
        [this, run](ReadinessResult result) {
            // The reply is also dropped when the user left or the loading page was replaced in the
            // meantime.
            if (run != readinessRun_ || left_ || step_.kind != Step::Kind::loading)
                return;
            QList<ReadinessWarning> warnings;
            // Each check is reported whether or not it needs a warning. Warnings queue network
            // first, then disk.
            if (result.network) {
                sendUsageEvent(networkCheckEvent(*result.network));
                if (result.network->needsWarning())
                    warnings << ReadinessWarning::network(*result.network);
            }
            if (result.disk) {
                sendUsageEvent(diskSpaceCheckEvent(*result.disk));
                if (result.disk->needsWarning())
                    warnings << ReadinessWarning::disk(*result.disk);
            }
            showNextReadinessWarning(std::move(warnings));
        }));
}

// Shows the head of the queue and keeps the rest in pendingReadiness_. An empty queue is cleared
// and the first stage is entered.
void SetupFlowModel::showNextReadinessWarning(QList<ReadinessWarning> warnings) {
    if (warnings.isEmpty()) {
        pendingReadiness_.clear();
        enterFirstStage();
        return;
    }
    const ReadinessWarning first = warnings.takeFirst();
    // The rest is stored before changeStep, so that the visit recorded for Back carries the queue
    // that was left at this warning.
    pendingReadiness_ = std::move(warnings);
    changeStep(Step::readinessWarning(first));
}

// Accepts an answer only for the warning on screen and only "continue" or "stop". Any other call
// returns false.
bool SetupFlowModel::recordReadinessAction(const ReadinessWarning& shown, const QString& action) {
    if (left_ || step_ != Step::readinessWarning(shown) || (action != kContinue && action != kStop))
        return false;
    // Back shows a warning again; its answer is reported once per run.
    const bool firstAnswer = !std::exchange(answeredReadiness_[int(shown.value.index())], true);
    // answeredReadiness_ is indexed by which alternative of the warning's variant is shown, so the
    // network warning and the disk warning each report once.
    if (const auto* network = shown.asNetwork(); network && firstAnswer)
        sendUsageEvent(networkWarningActionEvent(action, network->verdict));
    else if (const auto* disk = shown.asDisk(); disk && firstAnswer)
        sendUsageEvent(diskWarningActionEvent(action, disk->verdict));
    // "Continue" shows the next queued warning, or the first stage when no warning is left. "Stop"
    // ends the flow and drops the queue.
    if (action == kContinue) {
        showNextReadinessWarning(pendingReadiness_);
    } else {
        left_ = true;
        pendingReadiness_.clear();
        Q_EMIT changed();
    }
    return true;
}

} // namespace tovr
