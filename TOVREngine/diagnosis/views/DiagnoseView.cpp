/*
 * Shows the Java diagnosis flow as a QStackedWidget with one page per alternative of the model's
 * state variant. The waiting, result, completed and error pages are built once in the constructor
 * and only refilled on later renders. The detail page is rebuilt whenever the model enters a new
 * Diagnosed state, or when the diagnosis behind an open sheet differs from the one shown. Each
 * time the model signals `changed`, render compares the model's state serial with the last one
 * shown, picks and focuses the page, and then presents the fix sheet once per sheet serial. The
 * sheet's result reaches the model exactly once: either the sheet's own outcome or `canceled` when
 * the sheet is destroyed.
 */
#include "diagnosis/views/DiagnoseView.h"

#include "diagnosis/DiagnosisDetailModel.h"
#include "diagnosis/JavaFixRules.h"
#include "diagnosis/views/DiagnosisDetailView.h"
#include "diagnosis/views/RemediationProgressDialog.h"
#include "model/ProductConfig.h"
#include "platform/URLOpening.h"
#include "ui/views/ClickGuard.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/NPSFeedbackCard.h"
#include "ui/views/ScreenScaffold.h"
#include "ui/views/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovr {

namespace {

using Model = DiagnoseViewModel;

QProgressBar* makeLargeSpinner(QWidget* parent, const QString& accessibleName) {
    auto* spinner = new QProgressBar(parent);
    spinner->setAccessibleName(accessibleName);
    // A range of 0 to 0 turns QProgressBar into an indeterminate busy indicator instead of a
    // percentage bar.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    return spinner;
}

// Every page of this screen uses the large title style. The screen's URL opener is handed to the
// scaffold as well.
ScreenScaffold* makeScaffold(const QString& title, const QString& explainer,
                             const ScreenContext& context) {
    ScreenScaffold::Options options;
    options.title = title;
    options.titleFont = TextStyle::largeTitle;
    options.explainer = explainer;
    return new ScreenScaffold(options, context.urlOpener);
}

// Returns a widget that has no parent yet and passes its layout back through the out-parameter.
// The caller places the widget, for example with setContent. Zero margins leave the spacing to the
// scaffold.
QWidget* makeStack(QVBoxLayout** layout, int spacing) {
    auto* content = new QWidget;
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return content;
}

// A page of a title, a paragraph and a spinner under it.
QWidget* makeWaitingPage(const QString& title, const QString& explainer, int gapAbove,
                         const ScreenContext& context) {
    auto* scaffold = makeScaffold(title, explainer, context);
    QVBoxLayout* stack = nullptr;
    auto* content = makeStack(&stack, 0);
    // The probing page uses a gap of 8 and the verifying page a gap of 0.
    stack->addSpacing(gapAbove);
    // The spinner takes the page title as its accessible name, so assistive technology announces
    // what is being waited for.
    stack->addWidget(makeLargeSpinner(content, title), 0, Qt::AlignLeft);
    scaffold->setContent(content);
    return scaffold;
}

// A labelled box of command output, shown as plain text and selectable.
QWidget* makeOutputBlock(const QString& label, QLabel** value, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* caption = makePlainLabel(label, TextStyle::caption, block);
    applySecondaryStyle(caption);
    stack->addWidget(caption);
    auto* box = new QFrame(block);
    box->setObjectName(QStringLiteral("verify-output-box"));
    box->setAccessibleName(label);
    applySurface(box, Surface::textBox);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    *value = makePlainLabel({}, TextStyle::callout, box);
    applyMonospace(*value);
    inner->addWidget(*value);
    stack->addWidget(box);
    return block;
}

// A horizontal row with no margins and 12 points between its buttons. It is shared by the result
// page's button rows.
QHBoxLayout* makeRow(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

} // namespace

DiagnoseView::DiagnoseView(const ScreenContext& context, DiagnoseViewModel* model, QWidget* parent)
    : QWidget(parent), context_(context), model_(model ? model : new DiagnoseViewModel(context)) {
    // The model becomes a child of the view whether it was passed in or made here, so Qt deletes
    // it together with the view.
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    // Shown for any state that render does not match, and behind a sheet when no earlier diagnosis
    // exists.
    blank_ = new QWidget;
    probing_ = makeWaitingPage(QStringLiteral("Diagnosing Java…"),
                               QStringLiteral("Running three quick checks to figure out what's "
                                              "going on."),
                               8, context_);
    probing_->setObjectName(QStringLiteral("diagnose-probing"));
    verifying_ = makeWaitingPage(QStringLiteral("Verifying…"),
                                 QStringLiteral("Re-running `java -version` in a fresh login "
                                                "shell to confirm the fix took."),
                                 0, context_);
    verifying_->setObjectName(QStringLiteral("diagnose-verifying"));
    makeResultPage();
    makeEndPages();

    // The casts give the initializer list one element type, QWidget*, because some of the pages
    // are ScreenScaffold*. Detail pages are added to the stack later by makeDetail.
    for (QWidget* page : {blank_, probing_, verifying_, static_cast<QWidget*>(result_),
                          static_cast<QWidget*>(completed_), static_cast<QWidget*>(error_)})
        pages_->addWidget(page);

    connect(model_, &DiagnoseViewModel::changed, this, &DiagnoseView::render);
    // The first render shows the model's current state at once, without waiting for a change
    // signal.
    render();
}

// The verification result: every part is built once and shown by outcome.
void DiagnoseView::makeResultPage() {
    // The title and explainer are left empty here, because renderResult sets both from the
    // verification outcome.
    result_ = makeScaffold({}, {}, context_);
    result_->setObjectName(QStringLiteral("diagnose-verified"));
    QVBoxLayout* stack = nullptr;
    auto* content = makeStack(&stack, 16);
    // versionBlock_ is kept so that renderResult can switch its object name between the pass and
    // fail names.
    versionBlock_ = makeOutputBlock(QStringLiteral("java -version"), &versionValue_, content);
    stack->addWidget(versionBlock_);
    stack->addWidget(makeOutputBlock(QStringLiteral("JAVA_HOME"), &javaHomeValue_, content));
    legacyWarning_ = makePlainLabel({}, TextStyle::callout, content);
    legacyWarning_->setObjectName(QStringLiteral("verify-legacy-warning"));
    legacyWarning_->setContentsMargins(10, 10, 10, 10);
    applySurface(legacyWarning_, Surface::warning);
    stack->addWidget(legacyWarning_);

    passedRow_ = new QWidget(content);
    auto* passed = makeRow(passedRow_);
    auto* passedContinue =
        makeButton(QStringLiteral("Continue to system audit"), ButtonRole::prominent,
                   QStringLiteral("continue-to-audit"), passedRow_);
    // This row and the follow-up row both hold a default button, but their rows are visible for
    // different outcomes, so at most one of them is on screen.
    markDefaultButton(passedContinue);
    connect(passedContinue, &QPushButton::clicked, model_, &DiagnoseViewModel::continueFlow);
    passed->addWidget(passedContinue);
    passed->addStretch(1);
    stack->addWidget(passedRow_);

    // The follow-up sits between the passed and failed rows. renderResult shows each of the three
    // for exactly one outcome value.
    stack->addWidget(makeFollowUp(content));

    failedRow_ = new QWidget(content);
    auto* failed = makeRow(failedRow_);
    auto* article =
        makeButton(QStringLiteral("Open the article"), ButtonRole::link, QString(), failedRow_);
    connect(article, &QPushButton::clicked, this, [this] {
        // Without a URL opener in the context, the button does nothing.
        if (context_.urlOpener)
            context_.urlOpener->open(ProductConfig::current().urls.troubleshooting);
    });
    failed->addWidget(article);
    auto* failedBack =
        makeButton(QStringLiteral("Back"), ButtonRole::prominent, QString(), failedRow_);
    connect(failedBack, &QPushButton::clicked, model_, &DiagnoseViewModel::returnToDiagnosis);
    failed->addWidget(failedBack);
    failed->addStretch(1);
    stack->addWidget(failedRow_);
    result_->setContent(content);
}

// The offer to set JAVA_HOME after an install that left it unset.
QWidget* DiagnoseView::makeFollowUp(QWidget* content) {
    followUp_ = new QWidget(content);
    auto* followStack = new QVBoxLayout(followUp_);
    followStack->setContentsMargins(0, 4, 0, 0);
    followStack->setSpacing(10);
    auto* headline = makeHeadingLabel(QStringLiteral("Now point JAVA_HOME at the new Java"),
                                      TextStyle::headline, followUp_);
    followStack->addWidget(headline);
    auto* followRowWidget = new QWidget(followUp_);
    auto* followRow = makeRow(followRowWidget);
    setJavaHome_ = makeButton(QStringLiteral("Set JAVA_HOME (recommended)"), ButtonRole::prominent,
                              QString(), followRowWidget);
    markDefaultButton(setJavaHome_);
    // renderResult disables this button while the model reports the follow-up as running.
    connect(setJavaHome_, &QPushButton::clicked, model_, &DiagnoseViewModel::startJavaHomeFollowUp);
    followRow->addWidget(setJavaHome_);
    auto* followContinue =
        makeButton(QStringLiteral("Continue to system audit"), ButtonRole::bordered,
                   QStringLiteral("continue-to-audit"), followRowWidget);
    connect(followContinue, &QPushButton::clicked, model_, &DiagnoseViewModel::continueFlow);
    followRow->addWidget(followContinue);
    followRow->addStretch(1);
    followStack->addWidget(followRowWidget);
    return followUp_;
}

void DiagnoseView::makeEndPages() {
    // The explainer of each end page comes from the message of the Completed or Error state in
    // render. The button has no parent until setContent places it.
    completed_ = makeScaffold(QStringLiteral("Done"), {}, context_);
    completed_->setObjectName(QStringLiteral("diagnose-completed"));
    auto* completedContinue =
        makeButton(QStringLiteral("Continue to system audit"), ButtonRole::prominent,
                   QStringLiteral("continue-to-audit"));
    connect(completedContinue, &QPushButton::clicked, model_, &DiagnoseViewModel::continueFlow);
    completed_->setContent(completedContinue);

    error_ = makeScaffold(QStringLiteral("Something went wrong"), {}, context_);
    error_->setObjectName(QStringLiteral("diagnose-error"));
    auto* errorBack = makeButton(QStringLiteral("Back"), ButtonRole::prominent, QString());
    connect(errorBack, &QPushButton::clicked, model_, &DiagnoseViewModel::returnToDiagnosis);
    error_->setContent(errorBack);
}

void DiagnoseView::startTask() {
    model_->rediagnose();
}

QWidget* DiagnoseView::currentPage() const {
    return pages_->currentWidget();
}

void DiagnoseView::render() {
    // True when the model has moved to a new state since the last render, even one of the same
    // kind. For example, if serial 4 was shown and the model is now at 5 while still Probing,
    // `entered` is true and the page is set, guarded and focused again.
    const bool entered = model_->stateSerial() != shownStateSerial_;
    shownStateSerial_ = model_->stateSerial();
    // Stays blank_ when no alternative below matches.
    QWidget* page = blank_;
    const Model::State& state = model_->state();
    if (std::holds_alternative<Model::Probing>(state)) {
        page = probing_;
    } else if (std::holds_alternative<Model::Diagnosed>(state) ||
               std::holds_alternative<Model::Remediating>(state)) {
        page = showDetail(entered);
    } else if (std::holds_alternative<Model::Verifying>(state)) {
        page = verifying_;
    } else if (const auto* verified = std::get_if<Model::Verified>(&state)) {
        renderResult(*verified);
        page = result_;
    } else if (const auto* completed = std::get_if<Model::Completed>(&state)) {
        completed_->setExplainer(completed->message);
        page = completed_;
    } else if (const auto* error = std::get_if<Model::Error>(&state)) {
        error_->setExplainer(error->message);
        page = error_;
    }
    // A change inside the same state with the same page, such as a follow-up starting, leaves
    // focus where it is. Switching pages or entering a new state moves focus to the first control.
    if (pages_->currentWidget() != page || entered) {
        pages_->setCurrentWidget(page);
        // The second press of a double click must not reach what now stands there.
        guardAgainstSecondClick(page);
        focusFirstControl(page);
    }
    // Called on every render. presentSheet itself returns early unless the model offers a sheet
    // with a serial not presented yet.
    presentSheet();
}

QWidget* DiagnoseView::showDetail(bool entered) {
    if (const auto* diagnosed = std::get_if<Model::Diagnosed>(&model_->state())) {
        // A new Diagnosed state gets a fresh detail view so its choosers start over. The view is
        // made current before its model is told it appeared, so the notice comes while it is the
        // shown page.
        if (entered || !detail_) {
            makeDetail(diagnosed->diagnosis, diagnosed->d1Remediation, diagnosed->d2Remediation,
                       true);
            pages_->setCurrentWidget(detail_);
            detail_->model()->appeared();
        }
        return detail_;
    }
    // Behind the sheet: the diagnosis the fix started from, doing nothing. The view the
    // fix was chosen on stays as the user left it.
    const auto& last = model_->lastDiagnosis();
    if (!last)
        return blank_;
    // Only the diagnosis and the second remediation are compared. When both match, the existing
    // detail view is kept as it is.
    const bool showsLast = detail_ && detail_->model() && detail_->model()->diagnosis() == *last &&
                           detail_->model()->d2Remediation() == model_->lastD2Remediation();
    if (!showsLast)
        makeDetail(*last, model_->lastD1Remediation(), model_->lastD2Remediation(), false);
    return detail_;
}

DiagnosisDetailView* DiagnoseView::makeDetail(const Diagnosis& diagnosis,
                                              std::optional<Remediation> d1,
                                              std::optional<Remediation> d2, bool active) {
    auto* detailModel =
        model_->makeDetailModel(diagnosis, std::move(d1), std::move(d2), active, nullptr);
    // The feedback-card factory below captures this copy by value, so it does not reach into the
    // view's member.
    const ScreenContext context = context_;
    auto* view = new DiagnosisDetailView(
        detailModel, context_.urlOpener,
        [context](QWidget* parent, std::function<void()> onSubmitted,
                  std::function<void()> onDismissed) -> QWidget* {
            auto* card = new NPSFeedbackCard(context, parent);
            // The card is the context object of both connections, so they end when the card is
            // destroyed.
            connect(card, &NPSFeedbackCard::submitted, card, std::move(onSubmitted));
            connect(card, &NPSFeedbackCard::dismissed, card, std::move(onDismissed));
            return card;
        });
    view->setObjectName(QStringLiteral("diagnose-detail-page"));
    // The new view joins the stack before the old one leaves it, and detail_ points to the new
    // view from here on.
    pages_->addWidget(view);
    // std::exchange hands back the previous pointer. If the old view was already deleted, the
    // QPointer is null and nothing is removed.
    if (QPointer<DiagnosisDetailView> old = std::exchange(detail_, view)) {
        // Possibly replaced from inside one of its own buttons: deleted later.
        pages_->removeWidget(old);
        old->deleteLater();
    }
    return view;
}

void DiagnoseView::renderResult(const DiagnoseViewModel::Verified& verified) {
    // The outcome is derived from the remediation together with the check's result, and title,
    // explainer and row visibility all follow from it.
    const auto outcome = JavaFixRules::verifyOutcome(verified.remediation, verified.result);
    result_->setTitle(JavaFixRules::verifyTitle(verified.remediation, outcome));
    result_->setExplainer(JavaFixRules::verifyExplainer(outcome));
    const Verifier::Result& result = verified.result;
    // Every outcome except `failed`, passedNeedsJavaHome included, carries the pass name.
    versionBlock_->setObjectName(outcome == JavaFixRules::VerifyOutcome::failed
                                     ? QStringLiteral("verify-result-fail")
                                     : QStringLiteral("verify-result-pass"));
    // Empty output is shown as "(no output)".
    versionValue_->setText(result.javaVersionOutput.isEmpty() ? QStringLiteral("(no output)")
                                                              : result.javaVersionOutput);
    // A JAVA_HOME with no value is shown as "(unset)". An empty string is shown as it is.
    javaHomeValue_->setText(result.javaHomeValue.value_or(QStringLiteral("(unset)")));
    const auto warning = JavaFixRules::legacyWarning(verified.remediation, result);
    // The warning label is visible only when legacyWarning returns a text.
    legacyWarning_->setVisible(warning.has_value());
    legacyWarning_->setText(warning.value_or(QString()));
    passedRow_->setVisible(outcome == JavaFixRules::VerifyOutcome::passed);
    followUp_->setVisible(outcome == JavaFixRules::VerifyOutcome::passedNeedsJavaHome);
    // Disabled while the follow-up runs, so a second press cannot start it again.
    setJavaHome_->setEnabled(!model_->isFollowUpRunning());
    failedRow_->setVisible(outcome == JavaFixRules::VerifyOutcome::failed);
}

void DiagnoseView::presentSheet() {
    const auto& remediation = model_->sheetRemediation();
    // No offered remediation, or a serial already presented, means there is nothing new to show.
    // This keeps each sheet serial presented at most once.
    if (!remediation || model_->sheetSerial() == presentedSheetSerial_)
        return;
    presentedSheetSerial_ = model_->sheetSerial();
    // The screen learns exactly one outcome: the sheet's own, or canceled when the sheet
    // went away without one.
    auto delivered = std::make_shared<bool>(false);
    // The QPointer becomes null if the model is deleted first, so neither callback reaches a
    // deleted model.
    QPointer<DiagnoseViewModel> model = model_;
    auto* sheet =
        RemediationProgressDialog::present(this, context_, model_->makeSheetModel(),
                                           [model, delivered](const RemediationOutcome& outcome) {
                                               if (std::exchange(*delivered, true))
                                                   return;
                                               if (model)
                                                   model->handleRemediationFinished(outcome);
                                           });
    // With model_ as the context object, this connection is dropped if the model is destroyed
    // before the sheet.
    connect(sheet, &QObject::destroyed, model_, [model, delivered] {
        if (!std::exchange(*delivered, true) && model)
            model->handleRemediationFinished(RemediationOutcome::canceled());
    });
}

} // namespace tovr
