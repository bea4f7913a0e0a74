// Walking the stages by placement, the offers they show, and Back.
#include "workflow/SetupFlowModel.h"

#include "telemetry/UsageEvent.h"

namespace tovr {

namespace {

using Classification = SetupDiagnosisClassification;

// The base event shared by the shown and action events carries the offer's id and surface.
UsageEvent offerEvent(const QString& name, const SpineRenderPolicy::SpineOffer& offer) {
    return {name,
            {{QStringLiteral("offer_id"), offer.offerID},
             {QStringLiteral("offer_surface"), offer.offerSurface}}};
}

// stageAppeared sends this once per domain. The next step and goal fields go out as default JSON
// values.
void sendOfferShown(const SpineRenderPolicy::SpineOffer& offer) {
    UsageEvent event = offerEvent(QStringLiteral("offer_shown"), offer);
    event.properties.insert(QStringLiteral("eligibility_reason"), offer.eligibilityReason);
    event.properties.insert(QStringLiteral("next_step"), JSONValue());
    event.properties.insert(QStringLiteral("goal"), JSONValue());
    sendUsageEvent(event);
}

// Reports the user's choice on an offer. The result and next step go out as default JSON values.
void sendOfferAction(const SpineRenderPolicy::SpineOffer& offer, const QString& action) {
    UsageEvent event = offerEvent(QStringLiteral("offer_action"), offer);
    event.properties.insert(QStringLiteral("action"), action);
    event.properties.insert(QStringLiteral("result"), JSONValue());
    event.properties.insert(QStringLiteral("next_step"), JSONValue());
    sendUsageEvent(event);
}

} // namespace

// The page that follows the primary stages is the interstitial when the policy configures one, and
// verification otherwise.
SetupFlowModel::Step SetupFlowModel::afterPrimaryStages() const {
    return config_.spinePolicy.postPrimaryInterstitial ? Step::interstitial() : Step::verifying();
}

// Enters the first pending primary stage. With no workflow, or nothing pending, the flow goes
// straight past the primary stages.
void SetupFlowModel::enterFirstStage() {
    const auto first =
        workflow_ ? workflow_->nextPendingDomainID(DomainPlacement::primary) : std::nullopt;
    changeStep(first ? Step::stage(*first) : afterPrimaryStages());
}

bool SetupFlowModel::isOnStage(const QString& domainID) const {
    return step_.kind == Step::Kind::stage && step_.domainID == domainID;
}

// Stage actions are refused once the flow is left, for any stage not on screen, and while that
// stage's probes are being refreshed.
bool SetupFlowModel::stageActionAllowed(const QString& domainID) const {
    return !left_ && isOnStage(domainID) && !refreshingDomains_.contains(domainID);
}

// Maps the domain to its stage id and looks up the policy's offer. Returns null when the domain
// has no stage id or no offer is configured for it.
const SpineRenderPolicy::SpineOffer* SetupFlowModel::offerOn(const QString& domainID) const {
    const auto id = stageIDOf(domainID);
    const auto& offers = config_.spinePolicy.offers;
    const auto offer = id ? offers.constFind(*id) : offers.constEnd();
    return offer != offers.constEnd() ? &*offer : nullptr;
}

// Handles a stage page coming on screen. A blocked stage is passed to the policy hook once per
// domain, and only when probes exist. A ready stage is passed at once. An offer is reported as
// shown once per domain, unless the stage was ready.
void SetupFlowModel::stageAppeared(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto step = workflowStep(domainID);
    if (!step)
        return;
    const auto classification = step->stage->diagnosis().classification;
    if (classification == Classification::blocked && probes_ &&
        !emittedBlockedDomains_.contains(domainID)) {
        emittedBlockedDomains_.insert(domainID);
        if (config_.spinePolicy.onStageBlocked)
            config_.spinePolicy.onStageBlocked(domainID, *probes_);
    }
    // A ready stage needs no action, so the walk moves on. The offer below is then not reported.
    if (classification == Classification::ready)
        advanceFrom(domainID);
    const auto* offer = offerOn(domainID);
    if (offer && classification != Classification::ready &&
        !emittedOfferDomains_.contains(domainID)) {
        emittedOfferDomains_.insert(domainID);
        sendOfferShown(*offer);
    }
}

void SetupFlowModel::advanceFromStage(const QString& domainID) {
    if (stageActionAllowed(domainID))
        advanceFrom(domainID);
}

// Moves to the next pending stage after this one that has the same placement. At the end of its
// placement, primary leads past the primary stages, offer leads to the keep-going gate and
// optional leads to the outcome. A domain without a placement is treated as past the primary
// stages.
void SetupFlowModel::advanceFrom(const QString& domainID) {
    const auto placement = workflow_ ? workflow_->placement(domainID) : std::nullopt;
    if (!placement) {
        changeStep(afterPrimaryStages());
        return;
    }
    const auto next = workflow_->nextPendingDomainID(*placement, domainID);
    if (next) {
        changeStep(Step::stage(*next));
        return;
    }
    switch (*placement) {
    case DomainPlacement::primary:
        changeStep(afterPrimaryStages());
        break;
    case DomainPlacement::offer:
        changeStep(Step::keepGoingGate());
        break;
    case DomainPlacement::optional:
        changeStep(Step::outcome());
        break;
    }
}

// Selecting and dismissing share one set, so only the first of the two is reported for a domain.
// Selecting does not move the flow.
void SetupFlowModel::recordOfferSelected(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto* offer = offerOn(domainID);
    if (!offer || actedOfferDomains_.contains(domainID))
        return;
    actedOfferDomains_.insert(domainID);
    sendOfferAction(*offer, QStringLiteral("selected"));
}

// Dismissal is reported at most once per domain, but it always advances from the stage.
void SetupFlowModel::recordOfferDismissed(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto* offer = offerOn(domainID);
    if (offer && !actedOfferDomains_.contains(domainID)) {
        actedOfferDomains_.insert(domainID);
        sendOfferAction(*offer, QStringLiteral("dismissed"));
    }
    advanceFrom(domainID);
}

// Enters the first pending stage of a placement, counted from its start, or the fallback page when
// none is pending. It does nothing once the flow is left.
void SetupFlowModel::advance(DomainPlacement placement, const Step& fallback) {
    if (left_)
        return;
    const auto first = workflow_ ? workflow_->nextPendingDomainID(placement) : std::nullopt;
    changeStep(first ? Step::stage(*first) : fallback);
}

void SetupFlowModel::setStep(const Step& step) {
    if (!left_)
        changeStep(step);
}

// A real page change pushes the previously shown visit onto the Back history. Re-entering the same
// step only refreshes shown_ and redraws. shown_ pairs the step with the readiness queue of that
// moment, so that Back can restore both.
void SetupFlowModel::changeStep(const Step& step) {
    if (!(step == step_))
        visited_.append(shown_);
    step_ = step;
    shown_ = {step, pendingReadiness_};
    Q_EMIT changed();
}

// Pages that only wait on work, and the score card, are never Back targets. The interstitial is a
// target only while the policy configures one.
bool SetupFlowModel::canReturnTo(const Step& step) const {
    switch (step.kind) {
    case Step::Kind::loading:
    case Step::Kind::verifying:
    case Step::Kind::nps:
        return false;
    case Step::Kind::interstitial:
        return config_.spinePolicy.postPrimaryInterstitial.has_value();
    case Step::Kind::stage: {
        // A stage done meanwhile would only pass itself again.
        const auto found = workflowStep(step.domainID);
        return found && found->stage->diagnosis().classification != Classification::ready;
    }
    case Step::Kind::readinessWarning:
    case Step::Kind::diagnosisSummary:
    case Step::Kind::keepGoingGate:
    case Step::Kind::outcome:
        return true;
    }
    return false;
}

// Pops visits until one differs from the current page and may be returned to. Skipped visits are
// discarded. Back is refused once the flow is left or while an install is pending. Example: with
// history [summary, stage A, verifying] on the outcome page, verifying is popped and skipped, then
// stage A is restored unless it is ready, in which case the summary is restored.
bool SetupFlowModel::goBack() {
    if (left_ || pendingInstall_)
        return false;
    while (!visited_.isEmpty()) {
        const Visit visit = visited_.takeLast();
        if (visit.step == step_ || !canReturnTo(visit.step))
            continue;
        // The page is restored directly rather than through changeStep, so going back pushes
        // nothing onto the history.
        step_ = visit.step;
        pendingReadiness_ = visit.pendingReadiness;
        shown_ = visit;
        Q_EMIT changed();
        return true;
    }
    return false;
}

} // namespace tovr
