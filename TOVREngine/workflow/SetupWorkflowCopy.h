#pragma once

#include "model/SpineRenderPolicy.h"
#include "platform/ReadinessScreenCopy.h"
#include "workflow/SetupFlowModel.h"

#include <QUrl>

namespace tovr {

// The wording and links of the setup workflow's screens, from the product's copy and
// render policy: pure functions of the model's state.
namespace SetupWorkflowCopy {

// The article base with `path` appended as one path component; the base itself for an
// empty path.
QUrl articleURL(const ProductConfig& config, const QString& path);
// The stage's article: its own path, else the product's fallback.
QUrl stageArticleURL(const ProductConfig& config, std::optional<StageID> stage);
// The window's title for the step on screen; a stage's, when the copy has none, its page's title.
QString windowTitle(const SetupFlowModel& model);
// The rows of the diagnosis summary: the primary stages not excluded from it, in order.
QStringList summaryRows(const SetupFlowModel& model);
// The verification passed (no result counts as not passed).
bool verificationPassed(const SetupFlowModel& model);
// The verification passed and no step was left unfinished.
bool allFinished(const SetupFlowModel& model);
// The outcome's title: ready only when all finished.
QString outcomeTitle(const SetupFlowModel& model);
// The apps the outcome offers to open.
QList<SpineRenderPolicy::OpenableApp> outcomeApps(const SetupFlowModel& model);

// The words of the pages' own controls, the same for every product: the loading page's
// spinner and its button after a check without a result, and the summary's and a blocked
// stage's button.
QString checkingLabel();
QString checkAgainLabel();
QString continueLabel();

// What the page of a step drawn over a body of its own says above it: the summary, the
// interstitial, the keep-going gate and the feedback step. Empty for any other step.
struct PageCopy {
    QString headline;
    QString body;
    QUrl articleURL;
};
PageCopy pageCopy(const SetupFlowModel& model);

// A readiness warning's screen.
ReadinessScreenCopy readinessCopy(const SetupFlowModel::ReadinessWarning& warning);

// What a stage page says: the product's screen copy where it has one, else the verdict's own
// words, each naming the files this Mac's login shell uses.
struct StagePageCopy {
    SetupDiagnosisClassification classification = SetupDiagnosisClassification::unknown;
    QString title;
    QString explainer;
    std::optional<QString> footer;
    QString failure;       // the stage's last failed install; empty: none
    QString blockedDetail; // under a blocked verdict
};
// Absent while there is nothing to show: no such stage, or no profile or probes yet.
std::optional<StagePageCopy> stagePage(const SetupFlowModel& model, const QString& domainID);

// What the outcome page says, after a passed check or a failed one.
struct OutcomePageCopy {
    bool passed = false;
    QString title;
    QString explainer; // empty after a passed check
    QUrl articleURL;
    QList<SpineRenderPolicy::OpenableApp> apps;
};
OutcomePageCopy outcomePage(const SetupFlowModel& model);
// What did not finish: each stage's last failed install, in workflow order, however the
// stage was left (skipped, or passed over after the failure).
QStringList unfinishedSteps(const SetupFlowModel& model);
// The checklist's heading: "every tool is verified" only when no step failed.
QString verifiedHeading(const SetupFlowModel& model);

} // namespace SetupWorkflowCopy

} // namespace tovr
