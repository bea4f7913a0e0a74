/*
 * Turns the flow model's state into the words and links the setup windows show: window titles,
 * page headings and bodies, stage pages, the outcome page and the summary rows. Each function
 * reads the model, the product config and the copy plugin afresh and keeps no state. allFinished,
 * meaning a passed check and no stage failure, picks between done and not-ready wording in several
 * places. Text that may name the user's files goes through the model's namingUsersFiles.
 */
#include "workflow/SetupWorkflowCopy.h"

#include "platform/ProbeRunner.h"

namespace tovr::SetupWorkflowCopy {

namespace {

// After a failed check: the Command Line Tools the user skipped, which the check needs first,
// said in words rather than left to the check's own error.
QString skippedCommandLineTools(const SetupFlowModel& model) {
    const QString clt = toRaw(StageID::clt);
    const auto step = model.workflowStep(clt);
    // Says nothing when the tools stage is absent, ready, or failed on its own, since that failure
    // is shown by itself; only a skipped stage gets the sentence.
    if (!step || step->stage->diagnosis().classification == SetupDiagnosisClassification::ready ||
        !model.stageFailure(clt).isEmpty())
        return {};
    return QString::fromUtf8("The Command Line Tools aren't installed: that step was skipped, and "
                             "the check needs them first. Re-run the setup to install them, or "
                             "install them and try again.");
}

} // namespace

// An empty path returns the base unchanged. Otherwise a slash is added only when the base path
// lacks one: base path "/help" or "/help/" with "setup" both give "/help/setup".
QUrl articleURL(const ProductConfig& config, const QString& path) {
    const QUrl base = config.urls.articleBase;
    if (path.isEmpty())
        return base;
    QString joined = base.path();
    if (!joined.endsWith(u'/'))
        joined += u'/';
    QUrl url = base;
    url.setPath(joined + path);
    return url;
}

QUrl stageArticleURL(const ProductConfig& config, std::optional<StageID> stage) {
    const auto& policy = config.spinePolicy;
    // A stage without its own article, or no stage, falls back to the policy's fallback path.
    const auto path =
        stage ? policy.stageArticlePaths.constFind(*stage) : policy.stageArticlePaths.constEnd();
    return articleURL(
        config, path != policy.stageArticlePaths.constEnd() ? *path : policy.fallbackArticlePath);
}

QString windowTitle(const SetupFlowModel& model) {
    const ProductConfig& config = model.config();
    const auto& copy = *model.plugins().spineCopy;
    const auto& step = model.step();
    using Kind = SetupFlowModel::Step::Kind;
    switch (step.kind) {
    case Kind::loading:
        return config.displayName;
    case Kind::readinessWarning:
        return readinessCopy(*step.warning).windowTitle;
    case Kind::stage:
        // Tries the plugin's screen title first, then the stage's diagnosis headline, then the
        // summary title when the domain has no step.
        if (const auto screen = copy.screenCopy(step.domainID, std::nullopt))
            return screen->windowTitle;
        // Named by the page's own title rather than the summary's, so that no two stages
        // share a window title.
        if (const auto shown = model.workflowStep(step.domainID))
            return shown->stage->diagnosis().headline;
        return copy.diagnosisWindowTitle();
    case Kind::diagnosisSummary:
        return copy.diagnosisWindowTitle();
    case Kind::interstitial:
        if (const auto& interstitial = config.spinePolicy.postPrimaryInterstitial)
            return interstitial->windowTitle;
        return config.displayName;
    case Kind::verifying:
        return copy.doneLabel();
    case Kind::outcome:
        // A failed check or step is not "Done": the window says what the page's heading says.
        return allFinished(model) ? copy.doneLabel() : copy.notReadyTitle();
    case Kind::keepGoingGate:
        return copy.keepGoingTitle();
    case Kind::nps:
        return copy.lastQuestionTitle();
    }
    return config.displayName;
}

QStringList summaryRows(const SetupFlowModel& model) {
    QStringList rows;
    if (!model.workflow())
        return rows;
    const auto& excluded = model.config().spinePolicy.summaryExcludedDomains;
    // Only primary stages not excluded by the policy get a row, in workflow order.
    for (const auto& step : model.workflow()->steps) {
        if (step.placement != DomainPlacement::primary || excluded.contains(step.stage->stageID()))
            continue;
        rows.append(
            model.plugins().spineCopy->statusText(step.stage->domainID(), step.stage->diagnosis()));
    }
    // A program that did not answer left its facts unknown; the rows above must not be read
    // as "not installed" without that said.
    if (model.profile() && !model.profile()->unanswered.isEmpty())
        rows.append(unansweredSentence(model.profile()->unanswered));
    return rows;
}

bool verificationPassed(const SetupFlowModel& model) {
    return model.verifyResult() && model.verifyResult()->passed;
}

bool allFinished(const SetupFlowModel& model) {
    return verificationPassed(model) && unfinishedSteps(model).isEmpty();
}

QString outcomeTitle(const SetupFlowModel& model) {
    const auto& copy = *model.plugins().spineCopy;
    return allFinished(model) ? copy.readyTitle() : copy.notReadyTitle();
}

QList<SpineRenderPolicy::OpenableApp> outcomeApps(const SetupFlowModel& model) {
    const auto& apps = model.config().spinePolicy.outcomeOpenableApps;
    // Without an apps function in the policy, the outcome offers no apps.
    return apps ? apps(model.profile(), model.verifyResult())
                : QList<SpineRenderPolicy::OpenableApp>{};
}

QString checkingLabel() {
    return QStringLiteral("Checking your Mac…");
}

QString checkAgainLabel() {
    return QStringLiteral("Try again");
}

QString continueLabel() {
    return QStringLiteral("Continue");
}

PageCopy pageCopy(const SetupFlowModel& model) {
    const ProductConfig& config = model.config();
    const auto& copy = *model.plugins().spineCopy;
    using Kind = SetupFlowModel::Step::Kind;
    switch (model.step().kind) {
    case Kind::diagnosisSummary:
        return {copy.summaryHeadline(), copy.consentFootnote(),
                articleURL(config, copy.prerequisitesArticlePath())};
    case Kind::interstitial:
        if (const auto& interstitial = config.spinePolicy.postPrimaryInterstitial)
            return {interstitial->headline, interstitial->body,
                    articleURL(config, interstitial->articlePath)};
        return {};
    case Kind::keepGoingGate: {
        // Not "ready" while a step the user skipped after it failed is still undone, and
        // the page says which.
        const QStringList unfinished = unfinishedSteps(model);
        // With failures, each failure text is joined by spaces above the usual body; e.g. "A
        // failed." and "B failed." give "A failed. B failed.", a blank line, then the keep-going
        // body.
        if (unfinished.isEmpty())
            return {copy.keepGoingHeadline(), copy.keepGoingBody(), config.urls.articleBase};
        return {copy.notReadyTitle(),
                unfinished.join(u' ') + QStringLiteral("\n\n") + copy.keepGoingBody(),
                config.urls.articleBase};
    }
    case Kind::nps:
        return {QStringLiteral("We need your feedback"),
                QStringLiteral("One quick question before you go."), config.urls.articleBase};
    // Stage, outcome and the other kinds take their copy from their own functions, not this one.
    default:
        return {};
    }
}

ReadinessScreenCopy readinessCopy(const SetupFlowModel::ReadinessWarning& warning) {
    if (const auto* network = warning.asNetwork())
        return ReadinessScreenCopy::network(*network);
    // Not network means disk, as the variant holds only those two kinds.
    return ReadinessScreenCopy::disk(*warning.asDisk());
}

std::optional<StagePageCopy> stagePage(const SetupFlowModel& model, const QString& domainID) {
    const auto step = model.workflowStep(domainID);
    // No stage page before the profile and probes exist.
    if (!step || !model.profile() || !model.probes())
        return std::nullopt;
    const SetupDiagnosis diagnosis = step->stage->diagnosis();
    const auto screen = model.plugins().spineCopy->screenCopy(domainID, diagnosis);
    StagePageCopy page;
    page.classification = diagnosis.classification;
    page.title = screen ? screen->headline : diagnosis.headline;
    page.explainer = model.namingUsersFiles(screen ? screen->body : diagnosis.detail);
    if (screen && screen->footer)
        page.footer = model.namingUsersFiles(*screen->footer);
    const QString failure = model.stageFailure(domainID);
    if (!failure.isEmpty())
        page.failure = model.namingUsersFiles(failure);
    // A blocked stage shows the diagnosis detail even when the screen copy replaced the body.
    if (diagnosis.classification == SetupDiagnosisClassification::blocked)
        page.blockedDetail = model.namingUsersFiles(diagnosis.detail);
    return page;
}

OutcomePageCopy outcomePage(const SetupFlowModel& model) {
    const auto& copy = *model.plugins().spineCopy;
    OutcomePageCopy page;
    page.passed = verificationPassed(model);
    page.title = outcomeTitle(model);
    // Its buttons (re-run, try again) show only after a failed check.
    if (!page.passed) {
        const QString skipped = skippedCommandLineTools(model);
        // The skipped-tools sentence, when there is one, takes the place of the generic unverified
        // text.
        page.explainer = skipped.isEmpty() ? copy.someUnverifiedText() : skipped;
    }
    page.articleURL = articleURL(model.config(), page.passed ? copy.updateArticlePath()
                                                             : copy.commandNotFoundArticlePath());
    page.apps = outcomeApps(model);
    return page;
}

QStringList unfinishedSteps(const SetupFlowModel& model) {
    QStringList unfinished;
    if (!model.workflow())
        return unfinished;
    // Covers every stage in the workflow, of any placement, not only the primary ones.
    for (const auto& step : model.workflow()->steps)
        if (const QString failure = model.stageFailure(step.stage->domainID()); !failure.isEmpty())
            unfinished << model.namingUsersFiles(failure);
    return unfinished;
}

QString verifiedHeading(const SetupFlowModel& model) {
    // Fully verified wording only when no stage failed; otherwise the heading limits the claim to
    // what is listed.
    if (unfinishedSteps(model).isEmpty())
        return model.plugins().spineCopy->allVerifiedText();
    return QStringLiteral("Verified as working: what is listed here. Not every step finished.");
}

} // namespace tovr::SetupWorkflowCopy
