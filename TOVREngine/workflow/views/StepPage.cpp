/*
 * Builds the setup workflow's step pages behind StepPage's factory functions: a loading page while
 * the checks run, a summary of what they found, and a readiness warning with continue and stop.
 * The loading and summary pages keep the model and redraw from it in place in refresh(). The
 * readiness page keeps only copies of the warning and the leave callback inside its button
 * handlers. column, framing and fill are the shared layout pieces the pages are built from.
 */
#include "workflow/views/StepPage.h"

#include "ui/ScreenContext.h"
#include "ui/views/AccessibleText.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tovr {

namespace {

class LoadingPage : public StepPage {
public:
    explicit LoadingPage(SetupFlowModel* model) : model_(model) {
        auto* layout = new QVBoxLayout(this);
        spinner_ = new QProgressBar(this);
        spinner_->setObjectName("setup-loading");
        spinner_->setAccessibleName(SetupWorkflowCopy::checkingLabel());
        // A range of 0 to 0 makes the bar an indeterminate busy indicator, not a percentage.
        spinner_->setRange(0, 0);
        spinner_->setTextVisible(false);
        spinner_->setMaximumWidth(240);
        // The page's one stop: its first focus says what the wait is for, not "Back".
        spinner_->setFocusPolicy(Qt::TabFocus);
        failure_ = makePlainLabel({}, TextStyle::body, this);
        failure_->setObjectName("setup-check-failed");
        again_ = makeButton(SetupWorkflowCopy::checkAgainLabel(), ButtonRole::prominent,
                            QStringLiteral("setup-check-again"), this);
        markDefaultButton(again_);
        // "Check again" restarts the checks through the model's start().
        QObject::connect(again_, &QPushButton::clicked, model, &SetupFlowModel::start);
        layout->addStretch(1);
        layout->addWidget(spinner_, 0, Qt::AlignCenter);
        layout->addWidget(failure_, 0, Qt::AlignCenter);
        layout->addWidget(again_, 0, Qt::AlignCenter);
        layout->addStretch(1);
        settleBeforeFocus(this, kWaitSettles);
        refresh();
    }
    void refresh() override {
        // An empty failure means the checks are still running, so the spinner shows. A failure
        // swaps the spinner for the message and the button.
        const QString& failure = model_->checkFailure();
        // The spinner that held the focus goes: say why, or the user hears only the button.
        if (!failure.isEmpty() && failure != failure_->text())
            announceText(failure_, failure);
        failure_->setText(failure);
        failure_->setVisible(!failure.isEmpty());
        again_->setVisible(!failure.isEmpty());
        spinner_->setVisible(failure.isEmpty());
    }

private:
    SetupFlowModel* model_;
    QProgressBar* spinner_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* again_ = nullptr;
};

class SummaryPage : public StepPage {
public:
    SummaryPage(const ScreenContext& context, SetupFlowModel* model) : model_(model) {
        auto* scaffold = new ScreenScaffold(framing(SetupWorkflowCopy::pageCopy(*model)),
                                            context.urlOpener, this);
        fill(this, scaffold);
        // Built without a parent; setContent places it in the scaffold.
        auto* content = column(nullptr, 10);
        // Every summary row is added as a direct child label of rows_, which refresh() relies on
        // when it clears them.
        rows_ = column(content, 6);
        content->layout()->addWidget(rows_);
        auto* button = makeButton(SetupWorkflowCopy::continueLabel(), ButtonRole::prominent,
                                  QStringLiteral("diagnosis-continue"), content);
        markDefaultButton(button);
        QObject::connect(button, &QPushButton::clicked, model, &SetupFlowModel::checkReadiness);
        // The cast holds because column() always gives its widget a QVBoxLayout.
        static_cast<QVBoxLayout*>(content->layout())->addSpacing(8);
        content->layout()->addWidget(button);
        content->layout()->setAlignment(button, Qt::AlignLeft);
        scaffold->setContent(content);
        refresh();
    }
    void refresh() override {
        const QStringList rows = SetupWorkflowCopy::summaryRows(*model_);
        // Rows are rebuilt only when their text changes, so a model change that leaves the summary
        // the same keeps the labels in place.
        if (rows == shown_)
            return;
        shown_ = rows;
        // Deleting the direct child labels also removes them from rows_'s layout before the new
        // rows are added.
        qDeleteAll(rows_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
        for (const QString& row : rows)
            rows_->layout()->addWidget(makePlainLabel(row, TextStyle::body, rows_));
    }

private:
    SetupFlowModel* model_;
    QWidget* rows_ = nullptr;
    QStringList shown_;
};

class ReadinessPage : public StepPage {
public:
    // The page keeps no model of its own. Each button handler captures the model, this page's
    // warning and the leave callback.
    ReadinessPage(const ScreenContext& context, SetupFlowModel* model,
                  const SetupFlowModel::ReadinessWarning& warning,
                  std::function<void()> leaveWorkflow) {
        const ReadinessScreenCopy copy = SetupWorkflowCopy::readinessCopy(warning);
        auto* scaffold = new ScreenScaffold({copy.headline, TextStyle::largeTitle, copy.body,
                                             std::nullopt, std::nullopt, std::nullopt},
                                            context.urlOpener, this);
        fill(this, scaffold);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* go = makeButton(copy.continueLabel, ButtonRole::prominent,
                              QStringLiteral("readiness-continue"), content);
        markDefaultButton(go);
        auto* stop = makeButton(copy.stopLabel, ButtonRole::bordered,
                                QStringLiteral("readiness-stop"), content);
        // Each answer is for the warning this page shows; a late second press finds the
        // model on another step and does nothing.
        QObject::connect(go, &QPushButton::clicked, model, [model, warning] {
            model->recordReadinessAction(warning, QStringLiteral("continue"));
        });
        QObject::connect(stop, &QPushButton::clicked, model, [model, warning, leaveWorkflow] {
            // The workflow is left only when the model accepts "stop" for this warning. A press
            // after the model has moved on returns false and leaves the screen as it is.
            if (model->recordReadinessAction(warning, QStringLiteral("stop")))
                leaveWorkflow();
        });
        row->addWidget(go);
        row->addWidget(stop);
        row->addStretch(1);
        scaffold->setContent(content);
    }
};

} // namespace

// A plain widget with a margin-free vertical layout, for stacking rows spaced by `spacing`.
QWidget* StepPage::column(QWidget* parent, int spacing) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// A page's copy becomes scaffold options: large-title headline, body and the article link. The two
// options in between are left empty.
ScreenScaffold::Options StepPage::framing(const SetupWorkflowCopy::PageCopy& copy) {
    return {copy.headline, TextStyle::largeTitle, copy.body,
            std::nullopt,  std::nullopt,          copy.articleURL};
}

// Makes `content` fill `page` edge to edge through a margin-free layout.
void StepPage::fill(QWidget* page, QWidget* content) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// Each factory returns a new page with no parent given here; whoever places it in a layout or
// stack takes it over.
StepPage* StepPage::loading(SetupFlowModel* model) {
    return new LoadingPage(model);
}

StepPage* StepPage::summary(const ScreenContext& context, SetupFlowModel* model) {
    return new SummaryPage(context, model);
}

StepPage* StepPage::readiness(const ScreenContext& context, SetupFlowModel* model,
                              const SetupFlowModel::ReadinessWarning& warning,
                              std::function<void()> leaveWorkflow) {
    return new ReadinessPage(context, model, warning, std::move(leaveWorkflow));
}

} // namespace tovr
