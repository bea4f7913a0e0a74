/*
 * Drives the Java diagnosis screen through the DiagnoseFlow states: profiling the Mac, showing a
 * diagnosis, running a fix in the sheet, verifying it in fresh shells, and ending on a pass, a
 * failure or a JAVA_HOME follow-up. Background work in profiling_, verifying_ and followUp_
 * reports back through callbacks that first clear their task and then stop if left_ is set. The
 * last diagnosis and its proposed fixes are kept, so a canceled fix, an error or a verified result
 * can return to the same screen. The navigation path is compared with anchor_, the path up to this
 * screen's entry, so the next screen is pushed only once and a pop is noticed.
 */
#include "diagnosis/DiagnoseViewModel.h"

#include "diagnosis/DiagnosisDetailModel.h"
#include "diagnosis/JavaFixRules.h"
#include "diagnosis/RemediationSheetModel.h"
#include "model/DiagnosisProfile.h"
#include "model/ProductConfig.h"
#include "platform/FileChecks.h"
#include "platform/SystemProfiler.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"

namespace tovr {

namespace {

// The fixes that are not about Java end on the completion screen, not in a verification.
bool endsWithoutVerification(const Remediation& remediation) {
    // Decided by the fix's row: only rows that verify nothing skip the Java check.
    return remediation.row().verifies == RemediationKind::Verifies::nothing;
}

// The path up to the last entry of this screen: the entry the host is building it for.
QList<Screen> anchorOf(const QList<Screen>& path) {
    // The last entry, so an earlier diagnose screen deeper in the stack is not taken for this one;
    // e.g. [home, diagnose] gives index 1 and keeps both entries, and with no entry the whole path
    // is the anchor.
    const qsizetype index = path.lastIndexOf(Screen::diagnose());
    return index < 0 ? path : path.mid(0, index + 1);
}

} // namespace

DiagnoseViewModel::DiagnoseViewModel(ScreenContext context, QObject* parent,
                                     std::shared_ptr<RemediationWorkers> workers)
    : QObject(parent), context_(std::move(context)), sheetWorkers_(std::move(workers)) {
    // Without navigation, anchor_ stays empty and pushContinueRoute never adds a screen.
    if (context_.navigation) {
        anchor_ = anchorOf(context_.navigation->path());
        connect(context_.navigation, &AppNavigation::changed, this,
                &DiagnoseViewModel::navigationChanged);
    }
}

DiagnoseViewModel::~DiagnoseViewModel() {
    for (const auto& task : {profiling_, verifying_, followUp_})
        if (task)
            task->cancel();
}

void DiagnoseViewModel::setState(State state) {
    state_ = std::move(state);
    // Bumped on every change, even when the new state equals the old one.
    ++stateSerial_;
    Q_EMIT changed();
}

void DiagnoseViewModel::diagnose(const SystemProfile& profile) {
    // Without a diagnosis profile in the product config, every Mac is judged to have no errors.
    const auto judge = ProductConfig::current().diagnosisProfile;
    const Diagnosis diagnosis =
        judge ? judge->diagnose(profile.javaState) : Diagnosis::noErrorsFound();
    std::optional<Remediation> d2;
    // Only a D2 (JAVA_HOME unset) diagnosis with a detected JDK gets a proposed JAVA_HOME fix; d1
    // starts empty.
    if (diagnosis.kind() == Diagnosis::Kind::D2_HomeUnset && diagnosis.detectedJDK())
        d2 = JavaFixRules::recommendedRemediation(*diagnosis.detectedJDK(), profile);
    // Sent first: the screen's detail view reports its own events as it comes on screen.
    sendUsageEvent(javaDiagnosisReachedEvent(diagnosis, profile));
    setState(Diagnosed{diagnosis, std::nullopt, d2});
}

std::function<SystemProfile()> DiagnoseViewModel::profileWork() const {
    // The profiler is built here and copied into the work, so the background thread does not read
    // context_.
    const SystemProfiler profiler = context_.services.profiler(context_.environment);
    return [profiler] { return profiler.profile(); };
}

void DiagnoseViewModel::rediagnose() {
    // One fresh profile per screen: once freshProfile_ is set or a profiling is running, further
    // calls do nothing.
    if (left_ || freshProfile_ || profiling_ || !context_.services.processRunner)
        return;
    // Fixture mode reuses the profile the context already holds instead of running the profiler.
    if (context_.services.isFixtureMode && context_.currentProfile()) {
        freshProfile_ = context_.currentProfile();
        diagnoseFresh();
        return;
    }
    profiling_ = runInBackground(
        this, [work = profileWork()](WorkerTask&) { return work(); },
        [this](SystemProfile profile) {
            profiling_.reset();
            if (left_)
                return;
            freshProfile_ = std::move(profile);
            diagnoseFresh();
        });
}

void DiagnoseViewModel::diagnoseFresh() {
    // A state the user has already moved on from keeps its place.
    if (std::holds_alternative<Probing>(state_))
        diagnose(*freshProfile_);
    else
        Q_EMIT changed();
}

void DiagnoseViewModel::applyRemediation(const Remediation& remediation) {
    const auto* shown = std::get_if<Diagnosed>(&state_);
    if (left_ || !shown)
        return;
    // Copied first, since startRemediation replaces state_ and would leave references into it
    // dangling.
    const Diagnosed diagnosed = *shown;
    startRemediation(remediation, diagnosed.diagnosis, diagnosed.d1Remediation,
                     diagnosed.d2Remediation);
}

void DiagnoseViewModel::installChosenJava(qint64 major) {
    const auto* shown = std::get_if<Diagnosed>(&state_);
    // The fresh profile when one has been taken, otherwise the one the context already holds.
    const auto profile = freshProfile_ ? freshProfile_ : context_.currentProfile();
    if (left_ || !shown || !profile)
        return;
    const Remediation remediation = JavaFixRules::remediationForMajor(major, *profile);
    // The chosen install becomes the d1 fix of the shown diagnosis; the diagnosis is copied before
    // the state changes.
    startRemediation(remediation, Diagnosis(shown->diagnosis), remediation, std::nullopt);
}

void DiagnoseViewModel::keepLegacyJava() {
    const auto* shown = std::get_if<Diagnosed>(&state_);
    // Only a D3 (legacy-only) diagnosis with a detected JDK can be kept as it is; the kept JDK
    // goes in as the d2 fix.
    if (left_ || !shown || shown->diagnosis.kind() != Diagnosis::Kind::D3_LegacyOnly ||
        !shown->diagnosis.detectedJDK())
        return;
    const Remediation remediation =
        Remediation::keepCurrentLegacyJava(shown->diagnosis.detectedJDK()->path);
    startRemediation(remediation, Diagnosis(shown->diagnosis), std::nullopt, remediation);
}

void DiagnoseViewModel::startRemediation(const Remediation& remediation, const Diagnosis& diagnosis,
                                         std::optional<Remediation> d1,
                                         std::optional<Remediation> d2) {
    // A JAVA_HOME follow-up still profiling is dropped before a new fix takes the sheet.
    cancelFollowUp();
    lastDiagnosis_ = diagnosis;
    lastD1Remediation_ = std::move(d1);
    lastD2Remediation_ = std::move(d2);
    trackRemediationApplied(remediation);
    sheetRemediation_ = remediation;
    // Rises with each fix, even when the same remediation runs twice.
    ++sheetSerial_;
    setState(Remediating{remediation});
}

void DiagnoseViewModel::handleRemediationFinished(const RemediationOutcome& outcome) {
    // sheetRemediation_ is consumed here, so a second outcome for the same sheet is ignored.
    if (left_ || !sheetRemediation_)
        return;
    const Remediation remediation = *std::exchange(sheetRemediation_, std::nullopt);
    switch (outcome.kind) {
    case RemediationOutcome::Kind::success:
        if (endsWithoutVerification(remediation))
            setState(Completed{outcome.message});
        else
            startVerification(remediation);
        return;
    case RemediationOutcome::Kind::failure:
        setState(Error{outcome.message});
        return;
    case RemediationOutcome::Kind::canceled:
        // Canceled falls through to the diagnosis the fix started from, together with its fixes.
        break;
    }
    if (lastDiagnosis_)
        setState(Diagnosed{*lastDiagnosis_, lastD1Remediation_, lastD2Remediation_});
    else
        Q_EMIT changed(); // the sheet has closed
}

void DiagnoseViewModel::startVerification(const Remediation& remediation) {
    setState(Verifying{remediation});
    // Shells run through the process runner and the tool locations the services hold.
    const Verifier verifier{
        ShellRunner{context_.services.processRunner, context_.services.toolLocations}};
    verifying_ = verifier.verifyInBackground(this, [this, remediation](Verifier::Result result) {
        verifying_.reset();
        if (left_)
            return;
        // isPassing is told whether the fix was about JAVA_HOME; a kept legacy JDK reports its
        // path along with the pass.
        if (result.isPassing(JavaFixRules::isJavaHomeKind(remediation))) {
            const auto* legacy = remediation.as<Remediation::KeepCurrentLegacyJava>();
            sendUsageEvent(
                legacy ? verifyPassedWithLegacyEvent(result.javaVersionOutput, legacy->jdkPath)
                       : verifyPassedEvent(result.javaVersionOutput));
        } else {
            trackVerifyFailed(result.javaVersionOutput, result.javaVersionExitCode);
        }
        // Recorded whether it passed or not; the state moves on only if it is still Verifying.
        recordVerifyResult(result);
    });
}

void DiagnoseViewModel::recordVerifyResult(const Verifier::Result& result) {
    const auto* verifying = std::get_if<Verifying>(&state_);
    // A state the user left while verification ran keeps its place.
    if (left_ || !verifying)
        return;
    const Remediation remediation = verifying->remediation;
    setState(Verified{remediation, result});
    offerFollowUpIfShown();
}

void DiagnoseViewModel::offerFollowUpIfShown() {
    const auto* verified = std::get_if<Verified>(&state_);
    // Sent each time a verified result that still needs JAVA_HOME is shown, including each return
    // to this screen.
    if (verified && JavaFixRules::verifyOutcome(verified->remediation, verified->result) ==
                        JavaFixRules::VerifyOutcome::passedNeedsJavaHome)
        sendUsageEvent({QStringLiteral("verify_offered_followup"),
                        {{QStringLiteral("first_remediation_id"),
                          telemetryRemediationID(verified->remediation)}}});
}

void DiagnoseViewModel::returnToDiagnosis() {
    const bool offersBack =
        std::holds_alternative<Error>(state_) || std::holds_alternative<Verified>(state_);
    // Only from an error or a verified result, and only once a fix has stored the diagnosis it
    // started from.
    if (left_ || !offersBack || !lastDiagnosis_)
        return;
    cancelFollowUp();
    setState(Diagnosed{*lastDiagnosis_, lastD1Remediation_, lastD2Remediation_});
}

void DiagnoseViewModel::startJavaHomeFollowUp() {
    const auto* verified = std::get_if<Verified>(&state_);
    // One follow-up at a time, and only for a pass that still needs JAVA_HOME.
    if (left_ || followUp_ || !verified || !context_.services.processRunner ||
        JavaFixRules::verifyOutcome(verified->remediation, verified->result) !=
            JavaFixRules::VerifyOutcome::passedNeedsJavaHome)
        return;
    // Always a fresh profile: the fix just installed a JDK the earlier one cannot know.
    followUp_ = runInBackground(
        this, [work = profileWork()](WorkerTask&) { return work(); },
        [this](SystemProfile profile) {
            followUp_.reset();
            // The user went back or on meanwhile.
            if (left_ || !std::holds_alternative<Verified>(state_)) {
                Q_EMIT changed();
                return;
            }
            finishJavaHomeFollowUp(profile);
        });
    // Lets views see that a follow-up is now running.
    Q_EMIT changed();
}

void DiagnoseViewModel::finishJavaHomeFollowUp(const SystemProfile& profile) {
    freshProfile_ = profile;
    const auto& jdks = profile.javaState.installedJDKs;
    // No JDK found after all: the user is sent on with the last diagnosis instead of being offered
    // a fix.
    if (jdks.isEmpty()) {
        pushContinueRoute(lastDiagnosis_);
        Q_EMIT changed();
        return;
    }
    const JDKInfo& first = jdks.first();
    const Remediation remediation = JavaFixRules::recommendedRemediation(first, profile);
    // The profile's first JDK is taken as a D2 diagnosis; its recommended fix is both the running
    // fix and the d2 fix, so canceling returns to it.
    startRemediation(remediation, Diagnosis::D2_HomeUnset(first), std::nullopt, remediation);
}

bool DiagnoseViewModel::cancelFollowUp() {
    auto task = std::exchange(followUp_, nullptr);
    if (task)
        task->cancel();
    // True when a follow-up was running, so the caller knows views must be told it stopped.
    return task != nullptr;
}

void DiagnoseViewModel::continueFlow() {
    // From a diagnosis, its own completion surface; from a verified or completed fix, the stored
    // diagnosis, which may be absent.
    if (const auto* diagnosed = std::get_if<Diagnosed>(&state_))
        pushContinueRoute(diagnosed->diagnosis);
    else if (std::holds_alternative<Verified>(state_) || std::holds_alternative<Completed>(state_))
        pushContinueRoute(lastDiagnosis_);
}

void DiagnoseViewModel::pushContinueRoute(const std::optional<Diagnosis>& diagnosis) {
    // A second press, or a late result, finds another screen on top and adds nothing.
    if (left_ || !context_.navigation || context_.navigation->path() != anchor_)
        return;
    // The user went on: a follow-up still profiling opens nothing behind the next screen.
    const bool canceledFollowUp = cancelFollowUp();
    auto path = context_.navigation->path();
    // With a next-step prompt configured, that screen follows; otherwise the audit screen, with a
    // post-fix prompt when no diagnosis is known.
    if (ProductConfig::current().nextStepPrompt) {
        path.append(Screen::nextStep());
    } else {
        const CompletionSurface surface =
            diagnosis ? diagnosis->completionSurface()
                      : CompletionSurface::prompt(BuildIntentSurface::postFix);
        path.append(Screen::audit(AuditContext{AuditEntry::heuristic, surface, std::nullopt}));
    }
    context_.navigation->setPath(std::move(path));
    if (canceledFollowUp)
        Q_EMIT changed();
}

void DiagnoseViewModel::navigationChanged() {
    const auto& path = context_.navigation->path();
    if (left_)
        return;
    // Any path that is not anchor_ followed by more entries means this screen was popped; e.g. an
    // anchor [A, diagnose] with a path [A] leaves.
    if (path.size() < anchor_.size() || path.mid(0, anchor_.size()) != anchor_) {
        leave();
        return;
    }
    // Back on top after the screens the user went on to: the follow-up is offered anew (each
    // showing counts, not every change of the path).
    const bool covered = path.size() > anchor_.size();
    // Offered only on the change from covered to uncovered, not on every change of the path.
    if (std::exchange(covered_, covered) && !covered)
        offerFollowUpIfShown();
}

void DiagnoseViewModel::leave() {
    // Popped: nothing that arrives later may act on a screen the user has left.
    left_ = true;
    // Unlike in the destructor, the tasks are also cleared, so late callbacks find nothing to
    // reset.
    for (auto* task : {&profiling_, &verifying_, &followUp_})
        if (auto running = std::exchange(*task, nullptr))
            running->cancel();
}

std::unique_ptr<RemediationSheetModel> DiagnoseViewModel::makeSheetModel() const {
    if (!sheetRemediation_)
        return nullptr;
    return std::make_unique<RemediationSheetModel>(context_, *sheetRemediation_, sheetWorkers_);
}

DiagnosisDetailModel* DiagnoseViewModel::makeDetailModel(const Diagnosis& diagnosis,
                                                         std::optional<Remediation> d1,
                                                         std::optional<Remediation> d2, bool active,
                                                         QObject* parent) {
    DiagnosisDetailModel::Callbacks callbacks;
    // An inactive detail model gets no action callbacks; QPointer makes those it does get do
    // nothing once this model is gone.
    if (active) {
        QPointer<DiagnoseViewModel> model = this;
        callbacks.onRemediate = [model](const Remediation& remediation) {
            if (model)
                model->applyRemediation(remediation);
        };
        callbacks.onInstallChosen = [model](qint64 major) {
            if (model)
                model->installChosenJava(major);
        };
        callbacks.onKeepLegacy = [model] {
            if (model)
                model->keepLegacyJava();
        };
        callbacks.onContinue = [model] {
            if (model)
                model->continueFlow();
        };
    }
    // A copy, so the text callbacks do not depend on this model outliving the detail model.
    const ScreenContext known = context_;
    callbacks.namingFiles = [known](const QString& text) {
        return known.services.fs
                   ? namingStartupFiles(*known.services.fs, known.knownLocations(), text)
                   : text;
    };
    callbacks.filesNote = [known](const QString& text) {
        return unansweredShellNote(known.knownLocations(), text);
    };
    auto* detail = new DiagnosisDetailModel(diagnosis, std::move(d1), std::move(d2),
                                            std::move(callbacks), *context_.userDefaults, parent);
    // Its sentences follow what the window learns of the user's files, with its own signal.
    if (context_.locations)
        connect(context_.locations, &ToolLocationsState::changed, detail,
                &DiagnosisDetailModel::changed);
    return detail;
}

} // namespace tovr
