/*
 * Moves the flow from page to page and keeps the history Back walks. changeStep is where a new
 * page is taken: it pushes the page being left onto visited_, records the new page with the
 * readiness warnings still queued, and emits changed. Stages are taken in workflow order within
 * their placement. When a placement runs out, the walk goes to the interstitial or verification,
 * the keep-going gate, or the outcome. goBack pops visits until it reaches one it can return to.
 * Blocked-stage hooks, offer-shown events and offer actions each go out at most once per domain.
 */
#include "workflow/SetupStageWalk.h"

#include "telemetry/UsageEvent.h"
#include "workflow/SetupInstallHandOff.h"
#include "workflow/SetupReadinessCheck.h"

namespace tovr {

namespace {

using Classification = SetupDiagnosisClassification;

UsageEvent offerEvent(const QString& name, const SpineRenderPolicy::SpineOffer& offer) {
    return {name,
            {{QStringLiteral("offer_id"), offer.offerID},
             {QStringLiteral("offer_surface"), offer.offerSurface}}};
}

void sendOfferShown(const SpineRenderPolicy::SpineOffer& offer) {
    UsageEvent event = offerEvent(QStringLiteral("offer_shown"), offer);
    event.properties.insert(QStringLiteral("eligibility_reason"), offer.eligibilityReason);
    // These keys are sent with a default JSONValue, having nothing to report here.
    event.properties.insert(QStringLiteral("next_step"), JSONValue());
    event.properties.insert(QStringLiteral("goal"), JSONValue());
    sendUsageEvent(event);
}

void sendOfferAction(const SpineRenderPolicy::SpineOffer& offer, const QString& action) {
    UsageEvent event = offerEvent(QStringLiteral("offer_action"), offer);
    event.properties.insert(QStringLiteral("action"), action);
    event.properties.insert(QStringLiteral("result"), JSONValue());
    event.properties.insert(QStringLiteral("next_step"), JSONValue());
    sendUsageEvent(event);
}

} // namespace

SetupStageWalk::Step SetupStageWalk::afterPrimaryStages() const {
    // When the policy has an interstitial, it comes between the primary stages and verification.
    return flow_.config_.spinePolicy.postPrimaryInterstitial ? Step::interstitial()
                                                             : Step::verifying();
}

void SetupStageWalk::enterFirstStage() {
    // With no workflow or no pending primary stage, the walk goes straight past the primary
    // stages.
    const auto first = flow_.workflow_
                           ? flow_.workflow_->nextPendingDomainID(DomainPlacement::primary)
                           : std::nullopt;
    changeStep(first ? Step::stage(*first) : afterPrimaryStages());
}

bool SetupStageWalk::isOnStage(const QString& domainID) const {
    return step_.kind == Step::Kind::stage && step_.domainID == domainID;
}

bool SetupStageWalk::stageActionAllowed(const QString& domainID) const {
    return !flow_.left_ && isOnStage(domainID) && !flow_.install_->isRefreshing(domainID);
}

const SpineRenderPolicy::SpineOffer* SetupStageWalk::offerOn(const QString& domainID) const {
    const auto id = flow_.stageIDOf(domainID);
    const auto& offers = flow_.config_.spinePolicy.offers;
    const auto offer = id ? offers.constFind(*id) : offers.constEnd();
    return offer != offers.constEnd() ? &*offer : nullptr;
}

void SetupStageWalk::stageAppeared(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto step = flow_.workflowStep(domainID);
    if (!step)
        return;
    const auto classification = step->stage->diagnosis().classification;
    // The blocked hook runs once per domain, and only once probes exist to hand it.
    if (classification == Classification::blocked && flow_.probes_ &&
        !emittedBlockedDomains_.contains(domainID)) {
        emittedBlockedDomains_.insert(domainID);
        if (flow_.config_.spinePolicy.onStageBlocked)
            flow_.config_.spinePolicy.onStageBlocked(domainID, *flow_.probes_);
    }
    // A stage that is already ready passes itself at once, and the ready test below keeps its
    // offer from being reported.
    if (classification == Classification::ready)
        advanceFrom(domainID);
    const auto* offer = offerOn(domainID);
    if (offer && classification != Classification::ready &&
        !emittedOfferDomains_.contains(domainID)) {
        emittedOfferDomains_.insert(domainID);
        sendOfferShown(*offer);
    }
}

void SetupStageWalk::advanceFromStage(const QString& domainID) {
    if (stageActionAllowed(domainID))
        advanceFrom(domainID);
}

void SetupStageWalk::advanceFrom(const QString& domainID) {
    // A domain with no placement, or no workflow at all, is treated as the end of the primary
    // stages.
    const auto placement = flow_.workflow_ ? flow_.workflow_->placement(domainID) : std::nullopt;
    if (!placement) {
        changeStep(afterPrimaryStages());
        return;
    }
    // The next pending domain of the same placement after this one, if any.
    const auto next = flow_.workflow_->nextPendingDomainID(*placement, domainID);
    if (next) {
        changeStep(Step::stage(*next));
        return;
    }
    // The placement ran out: primary goes on to the interstitial or verification, offer to the
    // keep-going gate, optional to the outcome.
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

void SetupStageWalk::recordOfferSelected(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto* offer = offerOn(domainID);
    // Selected and dismissed share actedOfferDomains_, so only the first of the two is reported
    // for a domain.
    if (!offer || actedOfferDomains_.contains(domainID))
        return;
    actedOfferDomains_.insert(domainID);
    sendOfferAction(*offer, QStringLiteral("selected"));
}

void SetupStageWalk::recordOfferDismissed(const QString& domainID) {
    if (!stageActionAllowed(domainID))
        return;
    const auto* offer = offerOn(domainID);
    if (offer && !actedOfferDomains_.contains(domainID)) {
        actedOfferDomains_.insert(domainID);
        sendOfferAction(*offer, QStringLiteral("dismissed"));
    }
    // Dismissing always advances, even when there is no offer or its action was already reported.
    advanceFrom(domainID);
}

void SetupStageWalk::advance(DomainPlacement placement, const Step& fallback) {
    if (flow_.left_)
        return;
    const auto first =
        flow_.workflow_ ? flow_.workflow_->nextPendingDomainID(placement) : std::nullopt;
    changeStep(first ? Step::stage(*first) : fallback);
}

void SetupStageWalk::setStep(const Step& step) {
    if (!flow_.left_)
        changeStep(step);
}

void SetupStageWalk::changeStep(const Step& step) {
    // Re-entering the page on screen pushes no visit, so Back finds no duplicate; shown_ is still
    // refreshed and changed emitted.
    if (!(step == step_))
        visited_.append(shown_);
    step_ = step;
    shown_ = {step, flow_.readiness_->pending()};
    Q_EMIT flow_.changed();
}

bool SetupStageWalk::canReturnTo(const Step& step) const {
    switch (step.kind) {
    // Loading, verifying and the last question are never returned to.
    case Step::Kind::loading:
    case Step::Kind::verifying:
    case Step::Kind::nps:
        return false;
    case Step::Kind::interstitial:
        // Only while the policy still has an interstitial to show.
        return flow_.config_.spinePolicy.postPrimaryInterstitial.has_value();
    case Step::Kind::stage: {
        // A stage done meanwhile would only pass itself again.
        const auto found = flow_.workflowStep(step.domainID);
        // A stage that has become ready is skipped, since returning there would only pass it
        // again.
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

bool SetupStageWalk::goBack() {
    // Back is refused once the flow is left and while an install is pending.
    if (flow_.left_ || flow_.install_->pending())
        return false;
    while (!visited_.isEmpty()) {
        const Visit visit = visited_.takeLast();
        // Visits equal to the current step or not returnable are dropped for good, so the loop
        // keeps looking further back.
        if (visit.step == step_ || !canReturnTo(visit.step))
            continue;
        step_ = visit.step;
        // Restores the queued warnings, so Continue after Back shows the same ones that followed
        // that page.
        flow_.readiness_->setPending(visit.pendingReadiness);
        shown_ = visit;
        Q_EMIT flow_.changed();
        return true;
    }
    return false;
}

} // namespace tovr
