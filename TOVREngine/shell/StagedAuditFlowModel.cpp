/*
 * Runs the staged audit: it gathers a system profile in the background, then chooses between
 * waiting, the short completion screen, one of the two audit stages and the final report, and at
 * the end routes navigation. update() is the only place the phase is worked out again. It is
 * re-entered from stage changes, window profile changes, background completions and advances, and
 * it returns early before the first appearance and while either stage is busy. currentIndex_ only
 * grows: advanceFrom moves it, and so does update when it passes a stage that does not render. The
 * two background tasks are held so the destructor can cancel them.
 */
#include "shell/StagedAuditFlowModel.h"

#include "diagnosis/SimplifiedCompletionModel.h"
#include "platform/SystemProfiler.h"
#include "shell/FinalAuditReportModel.h"
#include "shell/Stage1Foundations.h"
#include "shell/Stage2Terminal.h"
#include "telemetry/UsageEvent.h"
#include "ui/BackgroundCall.h"

#include <QScopedValueRollback>

namespace tovr {

StagedAuditFlowModel::StagedAuditFlowModel(ScreenContext context, AuditContext auditContext,
                                           QObject* parent)
    : QObject(parent), context_(std::move(context)), auditContext_(std::move(auditContext)) {
    // Foundations gets a callback into refreshProfile, so after its own work it can ask for a
    // fresh look at the Mac and then go on; both stages share the window's URL opener.
    foundations_ = new Stage1Foundations(
        [this](std::function<void()> then) { refreshProfile(std::move(then)); }, context_.urlOpener,
        this);
    terminal_ = new Stage2Terminal(auditContext_.tovr, context_.urlOpener, this);
    // Each stage's advance carries its own index, so advanceFrom can ignore an advance from a
    // stage that is no longer current.
    foundations_->setOnAdvance([this] { advanceFrom(0); });
    terminal_->setOnAdvance([this] { advanceFrom(1); });
    // An audit stage that stops being busy lets the flow catch up with what changed meanwhile.
    for (int index = 0; index < kStageCount; ++index)
        connect(stageAt(index), &AuditStage::changed, this, &StagedAuditFlowModel::update);
    // Watched because profile() falls back to the window's profile while no fresh one is held.
    if (context_.profile)
        connect(context_.profile, &SystemProfileState::changed, this,
                &StagedAuditFlowModel::update);
}

StagedAuditFlowModel::~StagedAuditFlowModel() {
    // Cancels whichever background profiling is still held; a finished task has already reset its
    // own pointer in its completion callback.
    for (const auto& task : {appearProfiling_, refreshProfiling_})
        if (task)
            task->cancel();
}

// Only the heuristic entry can be gated; a buildIntent entry, as pushed by openFullAudit, never
// is.
bool StagedAuditFlowModel::isGated(const AuditContext& context, const SystemProfile& profile) {
    return context.entry == AuditEntry::heuristic && !profile.isLikelyDeveloper();
}

std::optional<SystemProfile> StagedAuditFlowModel::profile() const {
    // Prefers the profile this model collected and falls back to the window's, which may be empty
    // and leaves the phase at waitingForProfile.
    return freshProfile_ ? freshProfile_ : context_.currentProfile();
}

AuditStage* StagedAuditFlowModel::stageAt(int index) const {
    // Index 0 is foundations and any other index gives the terminal stage; callers pass only 0 up
    // to kStageCount - 1.
    return index == 0 ? static_cast<AuditStage*>(foundations_)
                      : static_cast<AuditStage*>(terminal_);
}

AuditStage* StagedAuditFlowModel::currentStage() const {
    // Null in every phase but stage.
    return phase_ == Phase::stage ? stageAt(currentIndex_) : nullptr;
}

std::function<SystemProfile()> StagedAuditFlowModel::profileWork() const {
    // The profiler is built here on the GUI thread, and the returned function captures it, so the
    // worker does not reach into this object.
    const SystemProfiler profiler = context_.services.profiler(context_.environment);
    return [profiler] { return profiler.profile(); };
}

void StagedAuditFlowModel::appearTask() {
    // std::exchange returns the old flag, so only the second and later appearances reset
    // reportedIndex_; the outcome event for the current stage then goes out again.
    if (std::exchange(appeared_, true))
        reportedIndex_ = -1; // back on screen: the current audit stage is shown anew
    if (!freshProfile_) {
        // In fixture mode the window's profile is taken at once and no background job runs.
        if (context_.services.isFixtureMode) {
            freshProfile_ = context_.currentProfile();
            sendReachedOnce();
        } else if (!appearProfiling_) {
            appearProfiling_ = runInBackground(
                this, [work = profileWork()](WorkerTask&) { return work(); },
                [this](SystemProfile profile) {
                    appearProfiling_.reset();
                    // A profile that refreshProfile stored in the meantime is kept.
                    if (!freshProfile_) // a refresh may have brought a newer one
                        freshProfile_ = std::move(profile);
                    sendReachedOnce();
                    update();
                });
        }
    }
    // Runs even while profiling, so on a first appearance with no window profile the phase becomes
    // waitingForProfile.
    update();
}

void StagedAuditFlowModel::refreshProfile(std::function<void()> then) {
    // Fixture mode collects nothing but still calls then, so the caller goes on.
    if (context_.services.isFixtureMode) {
        if (then)
            then();
        return;
    }
    refreshProfiling_ = runInBackground(
        this, [work = profileWork()](WorkerTask&) { return work(); },
        [this, then = std::move(then)](SystemProfile profile) {
            refreshProfiling_.reset();
            // Unlike the appear path, a refresh always replaces the held profile.
            freshProfile_ = std::move(profile);
            update();
            // then runs after this update; an update skipped while a stage is busy comes back when
            // that stage emits changed.
            if (then)
                then();
        });
}

void StagedAuditFlowModel::sendReachedOnce() {
    // Both appear paths call this; the flag makes it once per model, not once per showing.
    if (!freshProfile_ || didEmitAuditReached_)
        return;
    didEmitAuditReached_ = true;
    sendUsageEvent(auditReachedEvent(*freshProfile_, auditContext_.entry));
    // audit_gated goes out on every heuristic entry, with likely_developer true or false.
    if (auditContext_.entry == AuditEntry::heuristic)
        sendUsageEvent(
            {QStringLiteral("audit_gated"),
             {{QStringLiteral("likely_developer"), freshProfile_->isLikelyDeveloper()}}});
}

bool StagedAuditFlowModel::isHolding() const {
    return foundations_->isBusy() || terminal_->isBusy();
}

void StagedAuditFlowModel::update() {
    // Nothing switches under an open dialog or a refresh; the audit stage's end calls back here.
    if (updating_ || !appeared_ || isHolding())
        return;
    // The rollback resets updating_ on every way out, so a signal fired during this pass cannot
    // start a nested run.
    const QScopedValueRollback guard(updating_, true);
    const auto current = profile();
    // Cleared on each pass and set again only when a stage renders.
    stageOutcome_.reset();
    if (!current) {
        phase_ = Phase::waitingForProfile;
    } else if (isGated(auditContext_, *current)) {
        phase_ = Phase::simplifiedCompletion;
        // The completion model is created on the first gated pass and kept afterwards.
        if (!completion_)
            completion_ = new SimplifiedCompletionModel(
                auditContext_.completionSurface, [this] { openFullAudit(); }, [this] { goHome(); },
                context_.userDefaults, this);
    } else {
        // This runs again whenever the current audit stage's outcome may have changed, so an
        // audit stage that turns into a skip is passed; it reports once per showing.
        while (currentIndex_ < kStageCount) {
            AuditStage* stage = stageAt(currentIndex_);
            stage->setProfile(*current);
            const StageOutcome outcome = stage->evaluate(*current);
            // The outcome event goes out only when the index differs from the last one reported.
            // With reportedIndex_ -1 and index 0 it is sent; a rerun at 0 sends nothing; a skip to
            // 1 sends once for stage 1.
            if (std::exchange(reportedIndex_, currentIndex_) != currentIndex_)
                sendUsageEvent(auditStageOutcomeEvent(stage->id(), outcome));
            // Any outcome other than rendered counts as a skip, and the loop moves on.
            if (outcome == StageOutcome::rendered) {
                stageOutcome_ = outcome;
                break;
            }
            ++currentIndex_;
        }
        if (currentIndex_ < kStageCount) {
            phase_ = Phase::stage;
        } else {
            phase_ = Phase::finalReport;
            // The report is created once; later passes hand it the newer profile.
            if (!report_)
                report_ = new FinalAuditReportModel(
                    context_, *current, [this] { followThenRoute(); }, this);
            else
                report_->setInitialProfile(*current);
        }
    }
    Q_EMIT changed();
}

void StagedAuditFlowModel::advanceFrom(int index) {
    // Only the showing the advance was offered on counts: a skip during the refresh after an
    // install and the install's own advance must not pass two audit stages.
    if (index != currentIndex_ || phase_ != Phase::stage)
        return;
    ++currentIndex_;
    update();
}

void StagedAuditFlowModel::openFullAudit() {
    if (!context_.navigation)
        return;
    auto path = context_.navigation->path();
    // The pushed audit uses the buildIntent entry, so it is never gated, and it has no TOVR
    // context.
    path.append(Screen::audit(
        AuditContext{AuditEntry::buildIntent, CompletionSurface::excluded(), std::nullopt}));
    context_.navigation->setPath(std::move(path));
}

void StagedAuditFlowModel::goHome() {
    // An empty path is the home page.
    if (context_.navigation)
        context_.navigation->setPath({});
}

void StagedAuditFlowModel::followThenRoute() {
    if (!context_.navigation)
        return;
    const std::optional<OfferRoute> route =
        auditContext_.tovr ? auditContext_.tovr->thenRoute : std::nullopt;
    auto path = context_.navigation->path();
    // Without a TOVR context or a then-route, and also for an Audit route, the flow goes home
    // instead of stacking another screen.
    if (!route || route->as<OfferRoute::Audit>()) {
        context_.navigation->setPath({});
        return;
    }
    // A content route carries its offer ID, GuidedHelpWTP leads to guided help, and every other
    // kind leads to the AI coding offer.
    if (const auto* content = route->as<OfferRoute::Content>())
        path.append(Screen::contentOffer(content->offerID));
    else if (route->as<OfferRoute::GuidedHelpWTP>())
        path.append(Screen::guidedHelpOffer());
    else
        path.append(Screen::aiCodingOffer());
    context_.navigation->setPath(std::move(path));
}

} // namespace tovr
