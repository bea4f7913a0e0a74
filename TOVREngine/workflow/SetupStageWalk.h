#pragma once

#include "workflow/SetupFlowModel.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tovr {

// The flow's walk over its pages: the page on screen and those behind it for Back, the
// stages by placement, and the offers a stage shows. Owned by SetupFlowModel; GUI thread only.
class SetupStageWalk {
public:
    using Step = SetupFlowModel::Step;

    explicit SetupStageWalk(SetupFlowModel& flow) : flow_(flow) {}

    const Step& step() const { return step_; }
    bool isOnStage(const QString& domainID) const;
    // Stage actions act only on the stage on screen, and not while it is being re-probed.
    bool stageActionAllowed(const QString& domainID) const;

    void enterFirstStage();
    void stageAppeared(const QString& domainID);
    // The next pending stage of the domain's placement, or what follows that placement.
    void advanceFrom(const QString& domainID);
    void advanceFromStage(const QString& domainID);
    void recordOfferSelected(const QString& domainID);
    void recordOfferDismissed(const QString& domainID);
    void advance(DomainPlacement placement, const Step& fallback);
    void setStep(const Step& step);
    void changeStep(const Step& step);
    bool goBack();
    // A new run: no pages behind the one on screen.
    void forgetVisits() { visited_.clear(); }

private:
    // A page the user saw, and the warnings that were still to come after it.
    struct Visit {
        Step step;
        QList<SetupFlowModel::ReadinessWarning> pendingReadiness;
    };

    Step afterPrimaryStages() const;
    // A step Back can return to: one that asks the user something.
    bool canReturnTo(const Step& step) const;
    // The product's offer for the stage of that domain, if it makes one.
    const SpineRenderPolicy::SpineOffer* offerOn(const QString& domainID) const;

    SetupFlowModel& flow_;
    Step step_;
    QList<Visit> visited_;             // the pages before the one on screen, oldest first
    Visit shown_{Step::loading(), {}}; // the one on screen
    QSet<QString> emittedBlockedDomains_;
    QSet<QString> emittedOfferDomains_;
    QSet<QString> actedOfferDomains_;
};

} // namespace tovr
