/*
 * Profiles and probes the Mac off the GUI thread and publishes what it finds; every other action
 * is handed to the part that owns it (readiness checks, stage walk, install hand-off, outcome).
 * probeMac builds a Probed bundle on a worker thread. runProbe numbers each run, so only a newer
 * result replaces the published profile, probes, workflow and start-up file facts. start and rerun
 * chain onto runProbe. The destructor cancels any worker task still alive, found through the weak
 * pointers keep collects.
 */
#include "workflow/SetupFlowModel.h"

#include "platform/FileChecks.h"
#include "platform/ProbeRunner.h"
#include "platform/SystemProfiler.h"
#include "ui/BackgroundCall.h"
#include "workflow/SetupActionProgressModel.h"
#include "workflow/SetupInstallHandOff.h"
#include "workflow/SetupOutcome.h"
#include "workflow/SetupReadinessCheck.h"
#include "workflow/SetupStageWalk.h"

namespace tovr {

namespace {

// The Mac's profile and the product's facts, and the step list built from them.
struct Probed {
    SystemProfile profile;
    SetupProbeBundle probes;
    // Built by the plug-ins' spine only after the profile is final, so it sees the merged list of
    // unanswered programs.
    QList<WorkflowStep> steps;
    // Left default-constructed when the services have no file system.
    StartupFileFacts startupFiles;
};

// Live: profiles the Mac afresh while the prober runs. Fixture: the given profile, none
// without one.
std::optional<Probed> probeMac(const AppServices& services, std::optional<SystemProfile> given,
                               const std::shared_ptr<const SystemEnvironment>& environment,
                               const EffectivePlugins& plugins) {
    Probed result;
    if (!services.isFixtureMode) {
        // In live mode the prober's check produces both the profile and the probes, so `given` is
        // not used here.
        auto checked = plugins.prober->check(services.profiler(environment), services.fs);
        result.profile = std::move(checked.profile);
        result.probes = std::move(checked.probes);
    } else {
        // A fixture with no profile yields no result; runProbe then reports false and start leaves
        // the step at loading.
        if (!given)
            return std::nullopt;
        // The product's checks are bounded as the profiler's are; what did not answer joins
        // the profile's list of unknowns.
        const auto bounded = std::make_shared<ProbeRunner>(services.processRunner);
        result.profile = std::move(*given);
        result.probes =
            plugins.prober->probe(ShellRunner{bounded, services.toolLocations}, services.fs);
        // Merges without duplicates: profile unknowns {git} plus bounded unanswered {git, brew}
        // leave {git, brew}.
        for (const QString& program : bounded->unanswered())
            if (!result.profile.unanswered.contains(program))
                result.profile.unanswered << program;
    }
    result.steps = plugins.spine(result.profile, result.probes);
    if (services.fs)
        result.startupFiles = StartupFileFacts::read(*services.fs, services.toolLocations.get());
    return result;
}

} // namespace

// plugins_ reads config_ in the initializer list, which relies on config_ being declared before
// plugins_, since members initialise in declaration order. The parts receive *this and are built
// last.
SetupFlowModel::SetupFlowModel(ProductConfig config, ScreenContext context,
                               std::shared_ptr<const VolumeCapacityReading> volumes,
                               QObject* parent)
    : QObject(parent), config_(std::move(config)), plugins_(resolvePlugins(config_)),
      context_(std::move(context)),
      readiness_(std::make_unique<SetupReadinessCheck>(*this, std::move(volumes))),
      walk_(std::make_unique<SetupStageWalk>(*this)),
      install_(std::make_unique<SetupInstallHandOff>(*this)),
      outcome_(std::make_unique<SetupOutcome>(*this)) {
    // The sentences that name the user's files follow what the window learns of them.
    if (context_.locations)
        connect(context_.locations, &ToolLocationsState::changed, this, &SetupFlowModel::changed);
    // Example folders may come and go while the outcome is up: every change there looks again,
    // and a look that finds them changed notifies once more (without looking again for it).
    connect(this, &SetupFlowModel::changed, this, [this] {
        // Runs on every change of the flow, but only re-reads the folders while the outcome step
        // is shown.
        if (step() == Step::outcome())
            outcome_->readExampleFoldersUnlessTelling();
    });
}

SetupFlowModel::~SetupFlowModel() {
    // Tasks that already ended have expired weak pointers and are skipped; only live ones are
    // cancelled.
    for (const auto& weak : tasks_)
        if (const auto task = weak.lock())
            task->cancel();
}

std::optional<WorkflowStep> SetupFlowModel::workflowStep(const QString& domainID) const {
    // Before the first published probe there is no workflow, so every domain is absent.
    if (!workflow_)
        return std::nullopt;
    // Returns a copy of the first step whose stage has that domain ID.
    for (const auto& step : workflow_->steps)
        if (step.stage->domainID() == domainID)
            return step;
    return std::nullopt;
}

std::optional<StageID> SetupFlowModel::stageIDOf(const QString& domainID) const {
    const auto step = workflowStep(domainID);
    return step ? std::optional(step->stage->stageID()) : std::nullopt;
}

QString SetupFlowModel::namingUsersFiles(const QString& text) const {
    // Without a file system the text comes back unchanged, with no Git path rewrite and no note
    // either.
    const auto& fs = context_.services.fs;
    if (!fs)
        return text;
    const auto locations = context_.knownLocations();
    // Order matters: the backup promises are told first, then the start-up file names are
    // substituted, then Git's path, then the note.
    QString named = namingStartupFiles(*fs, locations, startupFiles_.telling(text));
    if (probes_ && !probes_->gitConfigFile.isEmpty())
        named.replace(QStringLiteral("~/.gitconfig"), shownFromHome(*fs, probes_->gitConfigFile));
    // The note about shells that did not answer is appended after a single space, and only when it
    // is non-empty.
    if (const QString note = unansweredShellNote(locations, named); !note.isEmpty())
        named += u' ' + note;
    return named;
}

void SetupFlowModel::keep(std::shared_ptr<WorkerTask> task) {
    // Pruning expired entries first keeps the list from growing with every finished probe or read.
    tasks_.removeIf([](const std::weak_ptr<WorkerTask>& weak) { return weak.expired(); });
    tasks_.append(task);
}

void SetupFlowModel::runProbe(std::function<void(bool)> done) {
    // Prefix increment, so the first run is 1 and compares greater than the initial
    // publishedProbe_ of 0.
    const quint64 run = ++probeRuns_;
    checkFailure_.clear();
    // Prefers the profile already published over the context's current one.
    std::optional<SystemProfile> given = profile_ ? profile_ : context_.currentProfile();
    const auto environment =
        context_.environment ? context_.environment : SystemEnvironment::live();
    keep(runInBackground(
        this,
        [services = context_.services, given = std::move(given), environment, plugins = plugins_](
            WorkerTask&) { return probeMac(services, given, environment, plugins); },
        [this, run, done](std::optional<Probed> result) {
            // An older probe never overwrites what a newer one published.
            const bool found = result.has_value();
            // Example: run 1 starts, then run 2; if run 2 publishes first, publishedProbe_ becomes
            // 2 and run 1's later result fails `run > 2` and is dropped.
            if (result && run > publishedProbe_) {
                publishedProbe_ = run;
                profile_ = std::move(result->profile);
                probes_ = std::move(result->probes);
                workflow_ = SetupWorkflow{std::move(result->steps)};
                startupFiles_ = std::move(result->startupFiles);
            }
            // `done` learns only that a result existed, even when an older run's result was not
            // published.
            done(found);
        },
        [this, done](const QString& failure) {
            // A check that failed says so on the page that waits for it.
            checkFailure_ = failure;
            // The failure path emits changed itself so the loading page can show checkFailure_.
            Q_EMIT changed();
            done(false);
        }));
}

void SetupFlowModel::start() {
    if (left_)
        return;
    // Only the latest start ends on the summary.
    startRun_ = probeRuns_ + 1;
    runProbe([this, run = startRun_](bool found) {
        // Acts only for a result that exists, from the latest start, while the user is still in
        // the workflow.
        if (!found || run != startRun_ || left_)
            return;
        // `found` means some result was published by now, so workflow_ holds a value here.
        readiness_->emitDiagnosisIfNeeded(workflow_->steps);
        walk_->changeStep(Step::diagnosisSummary());
    });
}

void SetupFlowModel::rerun() {
    // Rerun is offered only on the outcome step, and never after the user left.
    if (left_ || step().kind != Step::Kind::outcome)
        return;
    // Each part forgets the answers and failures of the run before the flow starts over.
    outcome_->forgetRun();
    readiness_->forgetAnswers();
    install_->forgetFailures();
    walk_->changeStep(Step::loading());
    // Visits are forgotten after the switch to loading, so the new run has no pages behind it,
    // loading included.
    walk_->forgetVisits();
    start();
}

const SetupFlowModel::Step& SetupFlowModel::step() const {
    return walk_->step();
}

// From here on, each call forwards to the part that keeps that state; the flow itself holds none
// of it.
const QList<SetupFlowModel::ReadinessWarning>& SetupFlowModel::pendingReadiness() const {
    return readiness_->pending();
}

void SetupFlowModel::checkReadiness() {
    readiness_->check();
}

bool SetupFlowModel::recordReadinessAction(const ReadinessWarning& shown, const QString& action) {
    return readiness_->recordAction(shown, action);
}

void SetupFlowModel::stageAppeared(const QString& domainID) {
    walk_->stageAppeared(domainID);
}

void SetupFlowModel::advanceFromStage(const QString& domainID) {
    walk_->advanceFromStage(domainID);
}

void SetupFlowModel::recordOfferSelected(const QString& domainID) {
    walk_->recordOfferSelected(domainID);
}

void SetupFlowModel::recordOfferDismissed(const QString& domainID) {
    walk_->recordOfferDismissed(domainID);
}

void SetupFlowModel::advance(DomainPlacement placement, const Step& fallback) {
    walk_->advance(placement, fallback);
}

bool SetupFlowModel::goBack() {
    return walk_->goBack();
}

void SetupFlowModel::setStep(const Step& step) {
    walk_->setStep(step);
}

const std::optional<SetupFlowModel::PendingInstall>& SetupFlowModel::pendingInstall() const {
    return install_->pending();
}

bool SetupFlowModel::isRefreshing() const {
    const Step& shown = step();
    // Only a stage step can be refreshing; the summary, loading and outcome steps never are.
    return shown.kind == Step::Kind::stage && install_->isRefreshing(shown.domainID);
}

bool SetupFlowModel::requestInstall(PendingInstall install) {
    return install_->request(std::move(install));
}

std::unique_ptr<SetupActionProgressModel> SetupFlowModel::makeSheetModel() const {
    // The sheet model is built by the install part from the install pending there.
    return install_->makeSheetModel();
}

void SetupFlowModel::finishStageAfterInstall(SetupActionOutcome outcome,
                                             const QString& failureReport) {
    // Clearing, re-probing and leaving the stage are all decided by the install part.
    install_->finish(outcome, failureReport);
}

QString SetupFlowModel::stageFailure(const QString& domainID) const {
    return install_->stageFailure(domainID);
}

const std::optional<SetupVerificationResult>& SetupFlowModel::verifyResult() const {
    return outcome_->verifyResult();
}

const QList<OutcomeAuditSection>& SetupFlowModel::outcomeAudit() const {
    return outcome_->outcomeAudit();
}

int SetupFlowModel::verificationsDone() const {
    return outcome_->verificationsDone();
}

bool SetupFlowModel::answersTryAgain() const {
    return outcome_->answersTryAgain();
}

void SetupFlowModel::verify() {
    outcome_->verify();
}

void SetupFlowModel::verifyAgain() {
    outcome_->verifyAgain();
}

void SetupFlowModel::buildOutcomeAudit() {
    outcome_->buildOutcomeAudit();
}

const QStringList& SetupFlowModel::exampleFolders() const {
    return outcome_->exampleFolders();
}

void SetupFlowModel::revealExampleFolders() {
    outcome_->revealExampleFolders();
}

void SetupFlowModel::openOutcomeApp(const QString& appName) {
    outcome_->openOutcomeApp(appName);
}

bool SetupFlowModel::resolveOutcome(const QString& answer) {
    return outcome_->resolveOutcome(answer);
}

bool SetupFlowModel::npsResolved() const {
    return outcome_->npsResolved();
}

void SetupFlowModel::setNpsResolved(bool resolved) {
    outcome_->setNpsResolved(resolved);
}

void SetupFlowModel::finishFeedback() {
    outcome_->finishFeedback();
}

} // namespace tovr
