#pragma once

#include "model/DomainPlacement.h"
#include "model/OutcomeAuditSection.h"
#include "model/ProductConfig.h"
#include "model/SetupProbeBundle.h"
#include "model/SetupVerificationResult.h"
#include "model/SetupWorkflow.h"
#include "platform/SystemProfile.h"
#include "platform/VolumeCapacityReading.h"
#include "products/EffectivePlugins.h"
#include "ui/ScreenContext.h"
#include "workflow/SetupActionOutcome.h"
#include "workflow/SetupFlowStep.h"
#include "workflow/SetupPendingInstall.h"
#include "workflow/StartupFileFacts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovr {

class SetupActionProgressModel;
class SetupInstallHandOff;
class SetupOutcome;
class SetupReadinessCheck;
class SetupStageWalk;
class WorkerTask;

// Leads the user through a setup product's workflow: profiles and probes the Mac, shows
// the diagnosis summary, runs the readiness checks, walks the stages by placement, re-probes
// after each install, verifies, gathers the outcome checklist and hands over to the score
// step. It composes the parts that do each (SetupReadinessCheck, SetupStageWalk,
// SetupInstallHandOff, SetupOutcome) and is their one face to the screens. GUI thread only; the
// screens render its state and call its actions. Blocking work runs on worker threads; a result
// that arrives after the model moved on, or after it is gone, is dropped.
//
// Every action acts only while the step it was offered on is still current, so a double
// press, a press during a refresh or a late result acts once and on what the user saw.
class SetupFlowModel : public QObject {
    Q_OBJECT

public:
    using ReadinessWarning = SetupReadinessWarning;
    using Step = SetupFlowStep;
    using PendingInstall = SetupPendingInstall;

    // `volumes` reads the free space of the home folder's disk; null means this machine's.
    SetupFlowModel(ProductConfig config, ScreenContext context,
                   std::shared_ptr<const VolumeCapacityReading> volumes = nullptr,
                   QObject* parent = nullptr);
    ~SetupFlowModel() override;

    // Published state; `changed` follows every change.
    const std::optional<SystemProfile>& profile() const { return profile_; }
    const std::optional<SetupProbeBundle>& probes() const { return probes_; }
    const std::optional<SetupWorkflow>& workflow() const { return workflow_; }
    const Step& step() const;
    const std::optional<SetupVerificationResult>& verifyResult() const;
    const QList<OutcomeAuditSection>& outcomeAudit() const;
    const std::optional<PendingInstall>& pendingInstall() const;
    // The install sheet's model for the pending install, running each fix through the live
    // runner with the first Homebrew the Mac has now; null while none is pending.
    std::unique_ptr<SetupActionProgressModel> makeSheetModel() const;
    // Why the last check of the Mac ended without a result; empty while it runs or once it
    // had one. The loading page then says it and offers to check again (start()).
    const QString& checkFailure() const { return checkFailure_; }
    // The warnings still to show after the one on screen.
    const QList<ReadinessWarning>& pendingReadiness() const;
    // The stage on screen is being re-probed after its install; its controls wait for it.
    bool isRefreshing() const;

    const ProductConfig& config() const { return config_; }
    // The product's plug-ins with the Claude Code fall-backs.
    const EffectivePlugins& plugins() const { return plugins_; }
    // The first workflow step of that domain.
    std::optional<WorkflowStep> workflowStep(const QString& domainID) const;
    // The stage that domain names in the workflow, by which the product's policy is looked up;
    // absent when no step has it.
    std::optional<StageID> stageIDOf(const QString& domainID) const;
    // A stage's text naming the files this Mac's login shell uses: zsh's start-up files
    // where ZDOTDIR moved them, and Git's global file where git writes it. Its promises of
    // a backup say what the step will do to each file as the latest probe found it.
    QString namingUsersFiles(const QString& text) const;

    // Whether the score card already reported a submission or dismissal. Not published.
    bool npsResolved() const;
    void setNpsResolved(bool resolved);
    // "Done" on the feedback step: a card that reported nothing counts as dismissed.
    void finishFeedback();

    // When the workflow screen is pushed: profile (live) or take the given profile
    // (fixture), probe, build the workflow and show the diagnosis summary. In fixture mode
    // without any profile the step stays `loading`.
    void start();
    // The diagnosis summary's "Continue": the readiness checks, then the first stage.
    void checkReadiness();
    // A readiness warning's answer, "continue" or "stop", for the warning on screen: sends
    // the warning's action event; "continue" shows the next warning or the first stage,
    // "stop" drops the rest. True when it acted; after "stop" the view leaves the workflow.
    bool recordReadinessAction(const ReadinessWarning& shown, const QString& action);

    // The stage screen's task, each time the stage comes on screen.
    void stageAppeared(const QString& domainID);
    // The stage's "Continue": the next pending stage of its placement, or what follows it.
    void advanceFromStage(const QString& domainID);
    // A stage's single-fix install button, before `requestInstall`; reports only for a
    // domain with an offer.
    void recordOfferSelected(const QString& domainID);
    // The stage's "Skip": reports the dismissed offer, then leaves the stage.
    void recordOfferDismissed(const QString& domainID);
    // An install button: presents the install sheet for `install`. Refused (false) unless
    // its stage is on screen and no other install is pending.
    bool requestInstall(PendingInstall install);
    // The sheet's report: clears the pending install; success re-probes and then leaves the
    // install's stage while it is on screen, as does a failure in a domain that advances
    // after a partial failure; any other failure, and a cancel, leaves the stage as it is.
    // A second report finds nothing pending and does nothing. A failure that leaves the stage
    // keeps `failureReport` for the stage's page until an install there succeeds.
    void finishStageAfterInstall(SetupActionOutcome outcome, const QString& failureReport = {});
    // What the last failed install of the stage did before it stopped; empty: none failed.
    QString stageFailure(const QString& domainID) const;
    // How many verifications have ended in this run of the flow.
    int verificationsDone() const;
    // The latest verification was the failed outcome's "Try again".
    bool answersTryAgain() const;

    // The first pending stage of `placement`, else `fallback`.
    void advance(DomainPlacement placement, const Step& fallback);
    // "‹ Back": the page shown before this one, as it was (a readiness warning with the
    // warnings after it). Stages that need nothing now and the steps that only wait are passed
    // over. False when there is no page before, or while an install is pending.
    bool goBack();
    // The failed outcome's "Re-run the setup": probes the Mac afresh and starts again from
    // the summary, as a new run with no pages behind it.
    void rerun();
    // The failed outcome's "Try again": verifies again.
    void verifyAgain();
    // Shows `step` at once: no advance logic, no events.
    void setStep(const Step& step);

    // The verifying screen's task: verifies, then the outcome (failed) or the offer stages
    // and the keep-going gate (passed).
    void verify();
    // The outcome screen's task: after a passed verification, the checklist of what is in
    // place.
    void buildOutcomeAudit();
    // The example project folders in ~/Documents as last read. They may come and go while the
    // outcome is up: each change there reads them again off the GUI thread, and a read that
    // finds them changed notifies.
    const QStringList& exampleFolders() const;
    // "Show Example Projects": every folder, selected together in one window.
    void revealExampleFolders();
    // An outcome app's button: opens the app from /Applications, else ~/Applications, and
    // sends "app_opened"; in neither, nothing. The folders are looked in off the GUI thread.
    void openOutcomeApp(const QString& appName);
    // The outcome answer, "resolved" or "not_resolved". True when feedback was given before
    // and the view leaves the workflow; otherwise the score step follows.
    bool resolveOutcome(const QString& answer);

Q_SIGNALS:
    void changed();

private:
    // Each part keeps the state of what it does and reaches the flow's shared state.
    friend class SetupReadinessCheck;
    friend class SetupStageWalk;
    friend class SetupInstallHandOff;
    friend class SetupOutcome;

    // Probes off the GUI thread and publishes the result on it, unless a newer probe has
    // published since; then `done` learns whether there was a result. Dropped when the
    // model is gone.
    void runProbe(std::function<void(bool)> done);
    void keep(std::shared_ptr<WorkerTask> task);

    const ProductConfig config_;
    const EffectivePlugins plugins_;
    const ScreenContext context_;

    std::optional<SystemProfile> profile_;
    std::optional<SetupProbeBundle> probes_;
    std::optional<SetupWorkflow> workflow_;
    StartupFileFacts startupFiles_; // as the latest probe found them
    QString checkFailure_;
    bool left_ = false; // the user left the workflow; nothing acts any more

    quint64 probeRuns_ = 0;      // every probe run gets the next number
    quint64 publishedProbe_ = 0; // the run whose result is published
    quint64 startRun_ = 0;       // the probe run of the latest start
    QList<std::weak_ptr<WorkerTask>> tasks_;

    std::unique_ptr<SetupReadinessCheck> readiness_;
    std::unique_ptr<SetupStageWalk> walk_;
    std::unique_ptr<SetupInstallHandOff> install_;
    std::unique_ptr<SetupOutcome> outcome_;
};

} // namespace tovr
