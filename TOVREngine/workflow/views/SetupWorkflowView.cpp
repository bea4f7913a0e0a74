#include "workflow/views/SetupWorkflowView.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"
#include "workflow/SetupWorkflowCopy.h"
#include "workflow/views/SetupActionProgressDialog.h"
#include "workflow/views/SetupEndBodies.h"
#include "workflow/views/StageBodyView.h"
#include "workflow/views/StepPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tovr {

namespace {

using Kind = SetupFlowModel::Step::Kind;

class StagePage : public StepPage {
public:
    StagePage(const ScreenContext& context, SetupFlowModel* model, SetupSelections* selections,
              QString domainID)
        : context_(context), model_(model), selections_(selections),
          domainID_(std::move(domainID)) {
        // Titled by refresh(), from the stage's verdict.
        const QUrl article =
            SetupWorkflowCopy::stageArticleURL(model->config(), model->stageIDOf(domainID_));
        scaffold_ = new ScreenScaffold(framing({{}, {}, article}), context.urlOpener, this);
        fill(this, scaffold_);
        refresh();
    }
    // False when there is nothing to show: no such stage, or no profile or probes yet.
    bool hasStage() const { return hasStage_; }

    void refresh() override {
        const auto page = SetupWorkflowCopy::stagePage(*model_, domainID_);
        hasStage_ = page.has_value();
        scaffold_->setVisible(hasStage_);
        if (!hasStage_)
            return;
        scaffold_->setTitle(page->title);
        scaffold_->setExplainer(page->explainer);
        if (shown_ && shown_->classification == page->classification &&
            shown_->footer == page->footer && shown_->failure == page->failure &&
            shown_->blockedDetail == page->blockedDetail)
            return;
        const bool newFailure =
            !page->failure.isEmpty() && (!shown_ || shown_->failure != page->failure);
        shown_ = page;
        auto* content = column(nullptr, 16);
        // A failed install leaves the page as it was: say so, and what it already changed.
        if (!page->failure.isEmpty()) {
            auto* note = makePlainLabel(page->failure, TextStyle::body, content);
            note->setObjectName(QStringLiteral("stage-failure"));
            applyTone(note, Tone::failure);
            content->layout()->addWidget(note);
            // Above the controls in reading order: the page is told again, the note among its
            // first lines, as the focus comes back to it from the sheet.
            if (newFailure)
                markAsPage(this, QString());
        }
        switch (page->classification) {
        case SetupDiagnosisClassification::ready:
            break;
        case SetupDiagnosisClassification::fixable:
        case SetupDiagnosisClassification::unknown: {
            // A page with a verdict is one of the workflow's stages.
            content->layout()->addWidget(new StageBodyView(context_, StageBodyModels(context_),
                                                           model_, selections_,
                                                           *model_->stageIDOf(domainID_), content));
            if (page->footer) {
                auto* note = makePlainLabel(*page->footer, TextStyle::footnote, content);
                applySecondaryStyle(note);
                content->layout()->addWidget(note);
            }
            break;
        }
        case SetupDiagnosisClassification::blocked: {
            auto* detail = makePlainLabel(page->blockedDetail, TextStyle::callout, content);
            applySecondaryStyle(detail);
            content->layout()->addWidget(detail);
            auto* button = makeButton(SetupWorkflowCopy::continueLabel(), ButtonRole::prominent,
                                      QStringLiteral("stage-blocked-continue"), content);
            markDefaultButton(button);
            const QString id = domainID_;
            QObject::connect(button, &QPushButton::clicked, model_,
                             [model = model_, id] { model->advanceFromStage(id); });
            content->layout()->addWidget(button);
            content->layout()->setAlignment(button, Qt::AlignLeft);
            break;
        }
        }
        scaffold_->setContent(content);
    }

private:
    ScreenContext context_;
    SetupFlowModel* model_;
    SetupSelections* selections_;
    QString domainID_;
    ScreenScaffold* scaffold_ = nullptr;
    bool hasStage_ = false;
    std::optional<SetupWorkflowCopy::StagePageCopy> shown_; // what the content was built for
};

class FramedPage : public StepPage {
public:
    FramedPage(const ScreenContext& context, ScreenScaffold::Options options, QWidget* body,
               int spacing = 16) {
        scaffold_ = new ScreenScaffold(std::move(options), context.urlOpener, this);
        fill(this, scaffold_);
        auto* content = column(nullptr, spacing);
        content->layout()->addWidget(body);
        scaffold_->setContent(content);
    }
    ScreenScaffold* scaffold() const { return scaffold_; }

private:
    ScreenScaffold* scaffold_ = nullptr;
};

class VerifyingPage : public StepPage {
public:
    VerifyingPage(const ScreenContext& context, SetupFlowModel* model) {
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(12);
        layout->addStretch(1);
        layout->addWidget(new VerifyingBody(context, model, this), 0, Qt::AlignCenter);
        layout->addStretch(1);
        settleBeforeFocus(this, kWaitSettles);
    }
};

class OutcomePage : public StepPage {
public:
    OutcomePage(const ScreenContext& context, SetupFlowModel* model) : model_(model) {
        body_ = new OutcomeBody(context, model);
        page_ = new FramedPage(context,
                               {SetupWorkflowCopy::outcomeTitle(*model), TextStyle::largeTitle,
                                QString(), std::nullopt, std::nullopt, std::nullopt},
                               body_);
        fill(this, page_);
        refresh();
    }
    void refresh() override {
        auto page = SetupWorkflowCopy::outcomePage(*model_);
        page_->scaffold()->setTitle(page.title);
        page_->scaffold()->setExplainer(page.explainer);
        page_->scaffold()->setArticleURL(page.articleURL);
        body_->setVerification(page.passed, std::move(page.apps));
    }

private:
    SetupFlowModel* model_;
    OutcomeBody* body_ = nullptr;
    FramedPage* page_ = nullptr;
};

} // namespace

SetupWorkflowView::SetupWorkflowView(const ScreenContext& context,
                                     std::shared_ptr<const VolumeCapacityReading> volumes,
                                     QWidget* parent)
    : QWidget(parent), context_(context) {
    model_ = new SetupFlowModel(ProductConfig::current(), context_, std::move(volumes), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    connect(model_, &SetupFlowModel::changed, this, &SetupWorkflowView::render);
    render();
}

void SetupWorkflowView::startTask() {
    // On screen now: the loading step's title too, which no change of step would set.
    showWindowTitle();
    model_->start();
}

void SetupWorkflowView::showWindowTitle() {
    if (isVisible())
        tovr::showWindowTitle(window(), SetupWorkflowCopy::windowTitle(*model_) +
                                            window()->property("tovrTitleSuffix").toString());
}

bool SetupWorkflowView::waitsBeforeLoadingPage(const SetupFlowModel::Step& step) {
    // "Try again" on the outcome checks again from the page the user is on.
    const bool checkAgain =
        step.kind == Kind::verifying && shownStep_ && shownStep_->kind == Kind::outcome;
    const bool checks =
        step.kind == Kind::loading && shownStep_ && shownStep_->kind != Kind::loading;
    if (!checkAgain && !checks) {
        loadingWait_.reset();
        return false;
    }
    // A wait that follows a page (the readiness checks after the summary, a check made again)
    // gets a page of its own only once it lasts: one over at once leaves the page up until
    // the next, so neither the window's title nor a screen reader passes through a page
    // nobody could see, and the focus stays where it was.
    if (!loadingWait_) {
        const quint64 wait = ++loadingWaits_;
        loadingWait_ = LoadingWait{wait, false};
        if (checkAgain) // the verifying page, which would start it, is not up yet
            verifyLater();
        QTimer::singleShot(kQuickWait, this, [this, wait] {
            if (loadingWait_ && loadingWait_->id == wait) {
                loadingWait_->due = true;
                render();
            }
        });
    }
    return !loadingWait_->due;
}

void SetupWorkflowView::render() {
    const auto& step = model_->step();
    if (waitsBeforeLoadingPage(step))
        return;
    // Titled before the focus moves: the window is never heard by the page it left.
    showWindowTitle();
    if (!shownStep_ || !(*shownStep_ == step)) {
        shownStep_ = step;
        QWidget* next = makePage(step);
        // Named by its title: a screen reader is told it, and its first lines, as it comes.
        markAsPage(next, SetupWorkflowCopy::windowTitle(*model_));
        stack_->addWidget(next);
        showPageFocusingOnce(stack_, next);
        if (page_) {
            // Replaced from inside one of its own buttons' signals: deleted later.
            stack_->removeWidget(page_);
            page_->deleteLater();
        }
        page_ = next;
        guardAgainstSecondClick(next);
        focusFirstControl(next);
        focusAfterSheet_ = false;
    } else {
        updatePage();
    }

    // The sheet opens when a pending install appears (or another one replaces it).
    const auto& pending = model_->pendingInstall();
    if (!pending) {
        if (std::exchange(presentedInstall_, std::nullopt))
            focusAfterSheet_ = true;
    } else if (presentedInstall_ != pending) {
        presentedInstall_ = pending;
        presentInstallSheet();
    }
    // The sheet is gone and the page can act again (its stage checked anew): the focus goes
    // back to the page's main control, wherever it was left.
    if (focusAfterSheet_ && !pending && !model_->isRefreshing()) {
        focusAfterSheet_ = false;
        focusFirstControl(page_);
    } else if (focusAfterSheet_ && !pending && !window()->isActiveWindow()) {
        // Checked anew: coming to the front gives the focus to none of its waiting controls.
        parkFocus(window());
    }
}

void SetupWorkflowView::updatePage() {
    if (auto* page = dynamic_cast<StepPage*>(page_.data()))
        page->refresh();
}

QWidget* SetupWorkflowView::makePage(const SetupFlowModel::Step& step) {
    QPointer<SetupFlowModel> model = model_;
    // A step's task runs once the page is up, by a queued call, never inside `changed`.
    auto later = [this, model](std::function<void(SetupFlowModel&)> task) {
        QTimer::singleShot(0, model_, [model, task] {
            if (model)
                task(*model);
        });
    };
    switch (step.kind) {
    case Kind::loading:
        return StepPage::loading(model_);
    case Kind::diagnosisSummary:
        return StepPage::summary(context_, model_);
    case Kind::readinessWarning:
        return StepPage::readiness(context_, model_, *step.warning, [this] { leaveWorkflow(); });
    case Kind::stage: {
        auto* page = new StagePage(context_, model_, &selections_, step.domainID);
        if (page->hasStage())
            later([id = step.domainID](SetupFlowModel& m) { m.stageAppeared(id); });
        return page;
    }
    case Kind::interstitial: {
        const auto& interstitial = model_->config().spinePolicy.postPrimaryInterstitial;
        if (!interstitial) {
            // Nothing to show: on to verification, as the interstitial's button would.
            later([](SetupFlowModel& m) {
                if (m.step().kind == Kind::interstitial)
                    m.setStep(SetupFlowModel::Step::verifying());
            });
            return new StepPage;
        }
        return new FramedPage(context_, StepPage::framing(SetupWorkflowCopy::pageCopy(*model_)),
                              new InterstitialBody(context_, model_, *interstitial));
    }
    case Kind::verifying:
        verifyLater();
        return new VerifyingPage(context_, model_);
    case Kind::keepGoingGate:
        return new FramedPage(context_, StepPage::framing(SetupWorkflowCopy::pageCopy(*model_)),
                              new KeepGoingButtons(context_, model_), 12);
    case Kind::outcome:
        later([](SetupFlowModel& m) { m.buildOutcomeAudit(); });
        return new OutcomePage(context_, model_);
    case Kind::nps:
        return new FramedPage(context_, StepPage::framing(SetupWorkflowCopy::pageCopy(*model_)),
                              new NPSBody(context_, model_));
    }
    return new StepPage;
}

void SetupWorkflowView::verifyLater() {
    // By a queued call, never inside `changed`; a second start while one runs does nothing.
    QTimer::singleShot(0, model_, [model = QPointer<SetupFlowModel>(model_)] {
        if (model)
            model->verify();
    });
}

void SetupWorkflowView::presentInstallSheet() {
    QPointer<SetupFlowModel> model = model_;
    QPointer<QWidget> window = this->window();
    SetupActionProgressDialog::present(
        this, context_, model_->makeSheetModel(),
        [model, window](SetupActionOutcome outcome, const QString& report) {
            // Parked as the sheet goes, while the window is not yet in front: coming to the
            // front, and the page checked anew, then hand the focus to none of its controls
            // until the page gives it back.
            if (window && !window->isActiveWindow())
                parkFocus(window);
            if (model)
                model->finishStageAfterInstall(outcome, report);
        });
}

void SetupWorkflowView::leaveWorkflow() {
    if (context_.navigation)
        context_.navigation->setPath({});
}

} // namespace tovr
