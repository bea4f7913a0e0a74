/*
 * Runs the check between the diagnosis summary and the first stage. check() goes straight to the
 * first stage in fixture mode or when the policy asks for neither check. Otherwise it shows the
 * loading step, measures network and disk off the GUI thread and, back on it, reports each result
 * and queues those that need a warning. showNextWarning shows the queue one warning at a time.
 * recordAction takes continue or stop, reports each kind's first answer in a run, and then shows
 * the next warning or leaves the flow.
 */
#include "workflow/SetupReadinessCheck.h"

#include "platform/NetworkReadinessProbe.h"
#include "platform/VolumeCapacityReading.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"
#include "workflow/SetupStageWalk.h"

namespace tovr {

namespace {

using Classification = SetupDiagnosisClassification;
using Step = SetupFlowModel::Step;

// These are the only two answers recordAction accepts; any other action string makes it return
// false.
const QString kContinue = QStringLiteral("continue");
const QString kStop = QStringLiteral("stop");

// What the background task hands back; a field stays empty when that check was not asked for, and
// network also stays empty without an HTTP service.
struct ReadinessResult {
    std::optional<NetworkReadinessResult> network;
    std::optional<DiskReadinessResult> disk;
};

} // namespace

// A null reader falls back to the live one, so the disk check can dereference volumes_ without a
// test.
SetupReadinessCheck::SetupReadinessCheck(SetupFlowModel& flow,
                                         std::shared_ptr<const VolumeCapacityReading> volumes)
    : flow_(flow), volumes_(volumes ? std::move(volumes) : VolumeCapacityReading::live()) {}

void SetupReadinessCheck::emitDiagnosisIfNeeded(const QList<WorkflowStep>& steps) {
    // std::exchange sets the flag and returns its old value, so only the first call sends the
    // event.
    if (std::exchange(didEmitDiagnosis_, true))
        return;
    qint64 fixable = 0;
    qint64 blocked = 0;
    // Counts only primary stages; blocked outranks fixable, and fixable outranks ready. E.g. two
    // fixable and one blocked send reason "blocked" with fixable 2, blocked 1.
    for (const auto& step : steps) {
        if (step.placement != DomainPlacement::primary)
            continue;
        const auto classification = step.stage->diagnosis().classification;
        // Each comparison adds 0 or 1.
        fixable += classification == Classification::fixable;
        blocked += classification == Classification::blocked;
    }
    const QString reason = blocked > 0   ? QStringLiteral("blocked")
                           : fixable > 0 ? QStringLiteral("fixable")
                                         : QStringLiteral("ready");
    const auto& profile = flow_.profile_;
    const QStringList terminals = profile ? profile->terminals.detectedIDs() : QStringList{};
    sendUsageEvent(setupDiagnosisReachedEvent(reason, fixable, blocked, terminals));
}

void SetupReadinessCheck::check() {
    // Acts only from the diagnosis summary, so a call after the step has moved on does nothing.
    if (flow_.left_ || flow_.step().kind != Step::Kind::diagnosisSummary)
        return;
    const auto& policy = flow_.config_.spinePolicy;
    const auto& services = flow_.context_.services;
    if (services.isFixtureMode || (!policy.networkReadiness && !policy.diskReadiness)) {
        flow_.walk_->enterFirstStage();
        return;
    }
    // Each check gets a new run number; the completion compares it with run_, so a late result
    // from an earlier check is dropped.
    const quint64 run = ++run_;
    flow_.walk_->changeStep(Step::loading());
    flow_.keep(runInBackground(
        &flow_,
        [network = policy.networkReadiness, disk = policy.diskReadiness, http = services.http,
         fs = services.fs, volumes = volumes_](WorkerTask&) {
            ReadinessResult result;
            if (network && http)
                result.network = NetworkReadinessProbe(http).measure(*network);
            if (disk)
                result.disk = disk->evaluate(volumes->availableVolumeCapacity(fs->homeDirectory()));
            return result;
        },
        [this, run](ReadinessResult result) {
            // Dropped when a newer check has started, the flow was left, or the page has moved off
            // loading meanwhile.
            if (run != run_ || flow_.left_ || flow_.step().kind != Step::Kind::loading)
                return;
            // Network is queued before disk, so that is the order the warnings are shown in.
            QList<ReadinessWarning> warnings;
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
            showNextWarning(std::move(warnings));
        }));
}

void SetupReadinessCheck::showNextWarning(QList<ReadinessWarning> warnings) {
    // Nothing left to show: the queue is cleared and the walk enters the first stage.
    if (warnings.isEmpty()) {
        pending_.clear();
        flow_.walk_->enterFirstStage();
        return;
    }
    const ReadinessWarning first = warnings.takeFirst();
    // pending_ must be set before changeStep, which records it with the page so that Back can
    // restore the warnings that still followed.
    pending_ = std::move(warnings);
    flow_.walk_->changeStep(Step::readinessWarning(first));
}

bool SetupReadinessCheck::recordAction(const ReadinessWarning& shown, const QString& action) {
    // Refused when the flow was left, the given warning is not the step on screen, or the action
    // is neither continue nor stop.
    if (flow_.left_ || flow_.step() != Step::readinessWarning(shown) ||
        (action != kContinue && action != kStop))
        return false;
    // Back shows a warning again; its answer is reported once per run.
    const bool firstAnswer = !std::exchange(answered_[int(shown.value.index())], true);
    if (const auto* network = shown.asNetwork(); network && firstAnswer)
        sendUsageEvent(networkWarningActionEvent(action, network->verdict));
    else if (const auto* disk = shown.asDisk(); disk && firstAnswer)
        sendUsageEvent(diskWarningActionEvent(action, disk->verdict));
    if (action == kContinue) {
        showNextWarning(pending_);
    } else {
        // Stop marks the flow as left and drops the queue; the step itself is not changed, only
        // changed is emitted.
        flow_.left_ = true;
        pending_.clear();
        Q_EMIT flow_.changed();
    }
    return true;
}

} // namespace tovr
