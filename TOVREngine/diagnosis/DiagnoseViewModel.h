#pragma once

#include "diagnosis/DiagnoseFlow.h"
#include "diagnosis/RemediationOutcome.h"
#include "diagnosis/Verifier.h"
#include "model/Diagnosis.h"
#include "model/Remediation.h"
#include "model/Screen.h"
#include "platform/SystemProfile.h"
#include "ui/ScreenContext.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tovr {

class DiagnosisDetailModel;
class RemediationSheetModel;
class RemediationWorkers;
class WorkerTask;

// The Java diagnosis screen's model: where the flow stands and the screen's own work: its
// fresh profile, the fix it runs in a sheet (picked by JavaFixRules), the verification that
// follows and the JAVA_HOME follow-up. GUI thread only.
class DiagnoseViewModel : public QObject {
    Q_OBJECT

public:
    // Where the flow stands.
    using Probing = DiagnoseFlow::Probing;
    using Diagnosed = DiagnoseFlow::Diagnosed;
    using Remediating = DiagnoseFlow::Remediating;
    using Verifying = DiagnoseFlow::Verifying;
    using Verified = DiagnoseFlow::Verified;
    using Completed = DiagnoseFlow::Completed;
    using Error = DiagnoseFlow::Error;
    using State = DiagnoseFlow::State;

    // The screen's model. It belongs to the navigation entry that is last on the path now;
    // once that entry leaves the path it drops every late result. `workers` are what the fix
    // sheet's run calls; null: the live ones over the context's services.
    explicit DiagnoseViewModel(ScreenContext context, QObject* parent = nullptr,
                               std::shared_ptr<RemediationWorkers> workers = nullptr);
    ~DiagnoseViewModel() override;

    const State& state() const { return state_; }
    // Every assignment notifies, as the screen moves the flow on.
    void setState(State state);
    // Counts assignments, so a view can tell a state entered anew from a change within it.
    quint64 stateSerial() const { return stateSerial_; }

    // Diagnoses the profile with the current product's diagnosis profile, publishes it with
    // the proposed JAVA_HOME fix and sends "diagnosis_reached" (every call).
    void diagnose(const SystemProfile& profile);

    // The screen's view state.
    const std::optional<SystemProfile>& freshProfile() const { return freshProfile_; }
    // The fix whose sheet is open; a new value (with a new serial) asks for a sheet.
    const std::optional<Remediation>& sheetRemediation() const { return sheetRemediation_; }
    quint64 sheetSerial() const { return sheetSerial_; }
    // The sheet's model for the fix on show, over this screen's services and workers.
    std::unique_ptr<RemediationSheetModel> makeSheetModel() const;
    // The detail page's model, a child of `parent`: its buttons act on this model while
    // `active`, and its sentences name the user's files as the window learns them.
    DiagnosisDetailModel* makeDetailModel(const Diagnosis& diagnosis, std::optional<Remediation> d1,
                                          std::optional<Remediation> d2, bool active,
                                          QObject* parent);
    // The diagnosis a fix started from, to go back to.
    const std::optional<Diagnosis>& lastDiagnosis() const { return lastDiagnosis_; }
    const std::optional<Remediation>& lastD1Remediation() const { return lastD1Remediation_; }
    const std::optional<Remediation>& lastD2Remediation() const { return lastD2Remediation_; }
    // The follow-up is profiling the Mac; its button does nothing meanwhile.
    bool isFollowUpRunning() const { return followUp_ != nullptr; }
    // The screen's entry is still on the navigation path.
    bool isOnPath() const { return !left_; }

    // The screen task: profiles the Mac (the window's profile with fixture services) and
    // diagnoses it while probing. Does nothing once a fresh profile is held.
    void rediagnose();
    // The detail view's choices, acting only on the diagnosis on screen.
    void applyRemediation(const Remediation& remediation);
    void installChosenJava(qint64 major);
    void keepLegacyJava();
    // The sheet's one outcome; any later one, or one without an open sheet, is ignored.
    void handleRemediationFinished(const RemediationOutcome& outcome);
    void recordVerifyResult(const Verifier::Result& result);
    // Back from the error or the verification result.
    void returnToDiagnosis();
    // Profiles afresh, then points JAVA_HOME at the first JDK found, or goes on.
    void startJavaHomeFollowUp();
    // Continue from the screen on show: the detail view's diagnosis, else the remembered one.
    void continueFlow();
    // Appends the next destination, only while this screen is the top of the path.
    void pushContinueRoute(const std::optional<Diagnosis>& diagnosis);

Q_SIGNALS:
    void changed();

private:
    std::function<SystemProfile()> profileWork() const;
    void diagnoseFresh();
    void startRemediation(const Remediation& remediation, const Diagnosis& diagnosis,
                          std::optional<Remediation> d1, std::optional<Remediation> d2);
    void startVerification(const Remediation& remediation);
    void finishJavaHomeFollowUp(const SystemProfile& profile);
    // "verify_offered_followup" when the result on screen offers the JAVA_HOME follow-up.
    void offerFollowUpIfShown();
    bool cancelFollowUp();
    void navigationChanged();
    void leave();

    State state_ = Probing{};
    quint64 stateSerial_ = 0;

    ScreenContext context_;
    std::shared_ptr<RemediationWorkers> sheetWorkers_;
    // The path up to and including this screen's entry.
    QList<Screen> anchor_;
    bool left_ = false;
    bool covered_ = false; // a screen the user went on to stands on top of this one

    std::optional<SystemProfile> freshProfile_;
    std::optional<Remediation> sheetRemediation_;
    quint64 sheetSerial_ = 0;
    std::optional<Diagnosis> lastDiagnosis_;
    std::optional<Remediation> lastD1Remediation_;
    std::optional<Remediation> lastD2Remediation_;

    std::shared_ptr<WorkerTask> profiling_;
    std::shared_ptr<WorkerTask> verifying_;
    std::shared_ptr<WorkerTask> followUp_;
};

} // namespace tovr
