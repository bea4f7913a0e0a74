/*
 * Maps the model's phase onto one page of a stack: two spinner pages made at construction, then
 * the completion, stage 1, stage 2 and report views, each built the first time it is needed and
 * kept in the stack afterwards. The model's changed signal drives render, which picks the page,
 * switches only when it differs, then guards against a second click and moves focus. startTask and
 * screenReappeared both run the model's appear task.
 */
#include "shell/views/StagedAuditFlowView.h"

#include "diagnosis/views/SimplifiedCompletionView.h"
#include "shell/Stage1Foundations.h"
#include "shell/Stage2Terminal.h"
#include "shell/views/FinalAuditReportView.h"
#include "shell/views/Stage1View.h"
#include "shell/views/Stage2View.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"

#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovr {

namespace {

// An indeterminate progress indicator, centred; `large` for the wait for a profile.
QWidget* spinnerPage(bool large, const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // A range of 0 to 0 turns the bar into a busy indicator with no value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Checking your Mac…"));
    bar->setFixedWidth(large ? 160 : 80);
    // The stretches above and below centre the bar vertically.
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

StagedAuditFlowView::StagedAuditFlowView(const ScreenContext& context, const AuditContext& audit,
                                         QWidget* parent)
    : QWidget(parent), context_(context), model_(new StagedAuditFlowModel(context, audit, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    waiting_ = spinnerPage(true, QStringLiteral("audit-waiting"));
    skipping_ = spinnerPage(false, QStringLiteral("audit-stage-passing"));
    pages_->addWidget(waiting_);
    pages_->addWidget(skipping_);
    connect(model_, &StagedAuditFlowModel::changed, this, &StagedAuditFlowView::render);
    // While the model is waiting, the stack already shows waiting_, the first page added, so
    // render returns early; any later phase is built and shown here.
    render();
}

void StagedAuditFlowView::startTask() {
    model_->appearTask();
}

void StagedAuditFlowView::screenReappeared() {
    model_->appearTask();
}

void StagedAuditFlowView::render() {
    // Waiting for a profile keeps this default.
    QWidget* page = waiting_;
    switch (model_->phase()) {
    case StagedAuditFlowModel::Phase::waitingForProfile:
        break;
    case StagedAuditFlowModel::Phase::simplifiedCompletion:
        if (!completion_) {
            completion_ = new SimplifiedCompletionView(context_, model_->simplifiedCompletion());
            pages_->addWidget(completion_);
        }
        page = completion_;
        break;
    case StagedAuditFlowModel::Phase::stage:
        // A stage the model does not render shows the small spinner while it passes.
        if (!model_->isStageRendered()) {
            page = skipping_;
        } else if (model_->currentStage() == model_->foundations()) {
            if (!stage1_) {
                stage1_ = new Stage1View(context_, model_->foundations());
                pages_->addWidget(stage1_);
            }
            page = stage1_;
        } else {
            if (!stage2_) {
                stage2_ = new Stage2View(context_, model_->terminal());
                pages_->addWidget(stage2_);
            }
            page = stage2_;
        }
        break;
    case StagedAuditFlowModel::Phase::finalReport:
        if (!report_) {
            report_ = new FinalAuditReportView(context_, model_->finalReport());
            pages_->addWidget(report_);
            // The report's appear task runs only once, when its view is first built.
            model_->finalReport()->appearTask();
        }
        page = report_;
        break;
    }
    // Returning on an unchanged page keeps repeated model changes from re-running the click guard
    // and taking focus from the control the user is on.
    if (pages_->currentWidget() == page)
        return;
    pages_->setCurrentWidget(page);
    // The second press of a double click must not reach the next stage's buttons.
    guardAgainstSecondClick(page);
    focusFirstControl(page);
}

} // namespace tovr
