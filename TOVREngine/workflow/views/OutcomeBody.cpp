/*
 * Builds every part of the outcome page once, in its on-screen order, then keeps it current in
 * place. render() runs on each SetupFlowModel::changed and on setVerification(); it sets
 * visibility, default buttons and text, and refills lists. It reads the model through a QPointer,
 * so a model that is gone reads as no unfinished steps, zero checks and no result. Each render
 * helper remembers what it last built (shownUnfinished_, shownChecks_, shownAudit_, shownApps_)
 * and rebuilds only when that differs, so repeated change signals neither recreate widgets nor
 * repeat announcements.
 */
#include "workflow/views/OutcomeBody.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/Typography.h"
#include "ui/views/WrappingRowLayout.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupOutcome.h"
#include "workflow/SetupWorkflowCopy.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovr {

namespace {

// A green, filled circle with a check cut out in the window colour.
QPixmap checkmarkPixmap(int size, qreal ratio, const QPalette& palette) {
    // The pixmap is sized in device pixels while setDevicePixelRatio keeps painting in logical
    // units: size 18 at ratio 2 gives a 36×36 image drawn as an 18-unit circle, and the check's
    // points, as fractions of size, scale with it.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toneColor(Tone::success, palette));
    painter.drawEllipse(QRectF(0, 0, size, size));
    QPainterPath check;
    check.moveTo(size * 0.28, size * 0.52);
    check.lineTo(size * 0.44, size * 0.68);
    check.lineTo(size * 0.73, size * 0.36);
    painter.setPen(QPen(palette.color(QPalette::Window), size * 0.12, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
    return pixmap;
}

// Hidden at once so old widgets vanish before deleteLater removes them; deferred deletion lets
// this run while a removed widget may still be in one of its own signals.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

OutcomeBody::OutcomeBody(const ScreenContext& context, SetupFlowModel* model, QWidget* parent)
    : QWidget(parent), context_(context), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Null when there is no model or no spineCopy plugin; every text taken from it then falls back
    // to an empty string.
    const SpineCopyProviding* copy = model ? model->plugins().spineCopy.get() : nullptr;

    // What did not finish comes first: the checklist's heading speaks only of what did.
    unfinished_ = new QWidget(this);
    unfinished_->setObjectName(QStringLiteral("outcome-unfinished"));
    auto* unfinishedLayout = new QVBoxLayout(unfinished_);
    unfinishedLayout->setContentsMargins(0, 0, 0, 0);
    unfinishedLayout->setSpacing(8);
    unfinishedLayout->addWidget(makeHeadingLabel(tr("Didn't finish"), TextStyle::subheadline));
    layout->addWidget(unfinished_);
    // This heading is a placeholder: render() replaces it with verifiedHeading() once a pass is
    // shown with a model.
    layout->addWidget(makeChecklist(copy ? copy->allVerifiedText() : QString()));
    // After a failed check, what the explainer says the user can do, as buttons.
    layout->addWidget(makeFailedActions());
    // "Try again" may end in the same page a moment later: say that it did check again.
    checkedAgain_ = makePlainLabel(QString());
    checkedAgain_->setObjectName(QStringLiteral("outcome-checked-again"));
    layout->addWidget(checkedAgain_);
    // The report sentence and the raw output sit between the checked-again note and the
    // suggestion.
    addReport(layout);

    if (copy && !copy->extraNote().isEmpty()) {
        auto* suggestion = makePlainLabel(copy->extraNote(), TextStyle::callout);
        suggestion->setObjectName(QStringLiteral("outcome-agent-suggestion"));
        suggestion->setContentsMargins(0, 4, 0, 0);
        applySecondaryStyle(suggestion);
        layout->addWidget(suggestion);
    }

    openRow_ = new QWidget(this);
    openLayout_ = new WrappingRowLayout(openRow_);
    showProjects_ = makeButton(tr("Show Example Projects"), ButtonRole::bordered,
                               QStringLiteral("show-example-projects"), openRow_);
    connect(showProjects_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->revealExampleFolders();
    });
    openLayout_->addWidget(showProjects_);
    layout->addWidget(openRow_);

    // The question and its answers come last, after what they ask about.
    layout->addWidget(makeQuestion(copy ? copy->outcomeQuestion() : QString()));
    layout->addStretch(1);

    // Only connected when a model was given; without one the page renders once, in its failed
    // state.
    if (model)
        connect(model, &SetupFlowModel::changed, this, &OutcomeBody::render);
    // passed_ starts false, so the failed-state widgets show until setVerification() reports a
    // pass.
    render();
}

QWidget* OutcomeBody::makeChecklist(const QString& heading) {
    checklist_ = new QWidget(this);
    checklist_->setObjectName(QStringLiteral("outcome-checklist"));
    auto* checklistLayout = new QVBoxLayout(checklist_);
    checklistLayout->setContentsMargins(0, 0, 0, 0);
    checklistLayout->setSpacing(14);
    checklistHeading_ = makeHeadingLabel(heading, TextStyle::subheadline);
    checklistLayout->addWidget(checklistHeading_);
    sections_ = new QVBoxLayout;
    sections_->setSpacing(14);
    checklistLayout->addLayout(sections_);
    return checklist_;
}

void OutcomeBody::addReport(QVBoxLayout* layout) {
    // Command output: plain text, exactly as the verifier printed it, after a sentence that
    // says what it is.
    report_ = makePlainLabel(tr("The last check didn't pass. This is what it reported, word for "
                                "word, for anyone who helps you with it:"));
    report_->setObjectName(QStringLiteral("outcome-verify-report"));
    layout->addWidget(report_);
    // Left empty here; render() fills it only after a failure with non-blank output.
    output_ = makePlainLabel(QString(), TextStyle::caption);
    output_->setObjectName(QStringLiteral("outcome-verify-output"));
    applyMonospace(output_);
    applySecondaryStyle(output_);
    layout->addWidget(output_);
}

QWidget* OutcomeBody::makeQuestion(const QString& text) {
    ask_ = new QWidget(this);
    auto* askLayout = new QVBoxLayout(ask_);
    askLayout->setContentsMargins(0, 0, 0, 0);
    askLayout->setSpacing(16);
    auto* question = makePlainLabel(text);
    question->setContentsMargins(0, 4, 0, 0);
    askLayout->addWidget(question);

    // "Yes, all set" is the page's default (Return) after a pass with every step done; after a
    // failure the page's default is to run the setup again.
    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    resolved_ = makeButton(tr("Yes, all set"), ButtonRole::prominent,
                           QStringLiteral("outcome-resolved"), ask_);
    blocked_ =
        makeButton(tr("Not quite"), ButtonRole::bordered, QStringLiteral("outcome-blocked"), ask_);
    // These strings are what resolveOutcome() receives through answer().
    connect(resolved_, &QPushButton::clicked, this, [this] { answer(QStringLiteral("resolved")); });
    connect(blocked_, &QPushButton::clicked, this,
            [this] { answer(QStringLiteral("not_resolved")); });
    answers->addWidget(resolved_, 0, Qt::AlignVCenter);
    answers->addWidget(blocked_, 0, Qt::AlignVCenter);
    answers->addStretch(1);
    askLayout->addLayout(answers);
    return ask_;
}

QWidget* OutcomeBody::makeFailedActions() {
    failedActions_ = new QWidget(this);
    auto* actions = new WrappingRowLayout(failedActions_);
    rerun_ = makeButton(tr("Re-run the setup"), ButtonRole::prominent,
                        QStringLiteral("outcome-rerun"), failedActions_);
    // Default from the start; renderCheckedAgain() then moves the default between this button and
    // tryAgain_ on every render.
    markDefaultButton(rerun_);
    tryAgain_ = makeButton(tr("Try again"), ButtonRole::bordered,
                           QStringLiteral("outcome-try-again"), failedActions_);
    // Gives the bordered button the prominent one's minimum height, so the two match within the
    // wrapping row.
    tryAgain_->setMinimumHeight(rerun_->minimumHeight());
    connect(rerun_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->rerun();
    });
    connect(tryAgain_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->verifyAgain();
    });
    actions->addWidget(rerun_);
    actions->addWidget(tryAgain_);
    return failedActions_;
}

// Renders at once, so the page reflects the new result without waiting for a model change.
void OutcomeBody::setVerification(bool passed, QList<SpineRenderPolicy::OpenableApp> apps) {
    passed_ = passed;
    apps_ = std::move(apps);
    render();
}

void OutcomeBody::render() {
    const QStringList unfinished =
        model_ ? SetupWorkflowCopy::unfinishedSteps(*model_) : QStringList{};
    renderUnfinished(unfinished);
    // The checklist is shown only after a pass; after a failure it keeps its last content while
    // hidden.
    checklist_->setVisible(passed_);
    // Drawn as default on every pass but made the Return default only with nothing unfinished.
    // Example: passed with one step undone: "Yes, all set" still looks prominent, Return does
    // nothing, and the focus starts on "Not quite".
    setDrawnAsDefault(resolved_, passed_);
    // A pass with a step left undone is a page that says it isn't ready: Return answers
    // nothing there, and the focus begins on the answer the page's own words give.
    markDefaultButton(resolved_, passed_ && unfinished.isEmpty());
    blocked_->setProperty(kFirstFocusProperty, passed_ && !unfinished.isEmpty());
    if (passed_ && model_) {
        checklistHeading_->setText(SetupWorkflowCopy::verifiedHeading(*model_));
        renderSections(model_->outcomeAudit());
    }

    failedActions_->setVisible(!passed_);
    // Counts zero checks when the model is gone, which hides the checked-again note.
    renderCheckedAgain(model_ ? model_->verificationsDone() : 0);
    const auto result = model_ ? model_->verifyResult() : std::nullopt;
    // A blank or whitespace-only output counts as none, so the report sentence never stands over
    // an empty box; the text is set only when it differs.
    const bool showOutput = !passed_ && result && !result->rawOutput.trimmed().isEmpty();
    if (showOutput && output_->text() != result->rawOutput)
        output_->setText(result->rawOutput);
    report_->setVisible(showOutput);
    output_->setVisible(showOutput);

    renderApps();
}

// Visibility follows every call, but the lines are rebuilt only when the list itself changes.
void OutcomeBody::renderUnfinished(const QStringList& unfinished) {
    unfinished_->setVisible(!unfinished.isEmpty());
    if (unfinished == shownUnfinished_)
        return;
    shownUnfinished_ = unfinished;
    for (QLabel* line : std::as_const(unfinishedLines_)) {
        line->hide();
        line->deleteLater();
    }
    unfinishedLines_.clear();
    for (const QString& text : unfinished) {
        auto* line = makePlainLabel(text, TextStyle::callout, unfinished_);
        applyTone(line, Tone::failure);
        // Added under the "Didn't finish" heading, which stays the first item in this layout.
        unfinished_->layout()->addWidget(line);
        unfinishedLines_ << line;
    }
}

void OutcomeBody::renderCheckedAgain(int checks) {
    // Shown only after a failure that is not the first check: a count of 1 hides the note, a count
    // of 2 shows "check 2".
    const bool again = !passed_ && checks > 1;
    checkedAgain_->setVisible(again);
    // After "Try again" the focus comes back to it, and Return tries again: the user was
    // there, and is likely to be again.
    const bool retried = !passed_ && model_ && model_->answersTryAgain();
    // Exactly one of the two buttons is the default; on a pass retried is false, so rerun_ holds
    // it while hidden.
    markDefaultButton(tryAgain_, retried);
    markDefaultButton(rerun_, !retried);
    setDrawnAsDefault(tryAgain_, retried);
    setDrawnAsDefault(rerun_, !retried);
    // The sentence, the button's description and the announcement change only for a new count, so
    // renders at the same count announce once.
    if (!again || shownChecks_ == checks)
        return;
    shownChecks_ = checks;
    const QString sentence =
        tr("Checked again just now (check %1): it still didn't pass.").arg(checks);
    checkedAgain_->setText(sentence);
    // Heard with the button the focus is on, and told once it is on screen.
    tryAgain_->setAccessibleDescription(sentence);
    markAsDescriptionOf(checkedAgain_, tryAgain_);
    announceText(checkedAgain_, sentence);
}

// An unchanged audit leaves the built boxes alone; any difference clears and rebuilds all of them.
void OutcomeBody::renderSections(const QList<OutcomeAuditSection>& audit) {
    if (audit == shownAudit_)
        return;
    shownAudit_ = audit;
    clearLayout(sections_);
    // The icon is 90% of the line height wide: a height of 20 gives 18, and the label is fixed at
    // 18×20.
    const int iconSize = fontMetrics().height() * 9 / 10;
    for (const OutcomeAuditSection& section : audit) {
        auto* box = new QWidget(checklist_);
        box->setObjectName(section.title);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(8);
        auto* title = makeHeadingLabel(section.title, TextStyle::subheadline);
        applySecondaryStyle(title);
        boxLayout->addWidget(title);
        for (const QString& item : section.items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* icon = new QLabel(box);
            if (section.unknown) { // no check for what could not be learnt
                icon->setAccessibleName(QStringLiteral("Unknown"));
                icon->setText(QStringLiteral("?"));
            } else {
                icon->setAccessibleName(QStringLiteral("Installed"));
                // The pixmap is drawn inside the lambda handed to followPalette, which reads
                // QApplication::palette() and the label's device pixel ratio each time it runs.
                followPalette(icon, [icon, iconSize] {
                    icon->setPixmap(checkmarkPixmap(iconSize, icon->devicePixelRatioF(),
                                                    QApplication::palette()));
                });
            }
            // The full line height keeps each icon level with the first line of its item, with
            // AlignTop below.
            icon->setFixedSize(iconSize, fontMetrics().height());
            icon->setAlignment(Qt::AlignCenter);
            row->addWidget(icon, 0, Qt::AlignTop);
            row->addWidget(makePlainLabel(item, TextStyle::callout, box), 1);
            boxLayout->addLayout(row);
        }
        sections_->addWidget(box);
    }
}

// Buttons are rebuilt only when the app list changes; the row's visibility is worked out on every
// call.
void OutcomeBody::renderApps() {
    if (apps_ != shownApps_) {
        shownApps_ = apps_;
        for (QPushButton* button : std::as_const(appButtons_)) {
            openLayout_->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        appButtons_.clear();
        for (const auto& app : std::as_const(apps_)) {
            auto* button = makeButton(
                app.label, ButtonRole::bordered,
                QStringLiteral("open-") + SetupOutcome::withoutAppSuffix(app.appName), openRow_);
            connect(button, &QPushButton::clicked, this, [this, appName = app.appName] {
                if (model_)
                    model_->openOutcomeApp(appName);
            });
            // Inserting at the count already placed keeps app buttons in list order ahead of
            // showProjects_: with two apps they take positions 0 and 1, and showProjects_ moves to
            // 2.
            openLayout_->insertWidget(int(appButtons_.size()), button);
            appButtons_.append(button);
        }
        // Made after the answers, the buttons still come before them for Tab.
        QList<QWidget*> order(appButtons_.cbegin(), appButtons_.cend());
        order << showProjects_ << resolved_;
        // The chain runs tryAgain_, then each app button, then showProjects_, then resolved_.
        QWidget* previous = tryAgain_;
        for (QWidget* next : std::as_const(order)) {
            QWidget::setTabOrder(previous, next);
            previous = next;
        }
    }
    const bool anyFolder = model_ && !model_->exampleFolders().isEmpty();
    showProjects_->setVisible(anyFolder);
    // The whole row hides when there is neither an example folder nor an app to open.
    openRow_->setVisible(anyFolder || !apps_.isEmpty());
}

void OutcomeBody::answer(const QString& answer) {
    // One answer per screen: a second press must not report the outcome again.
    if (answered_ || !model_)
        return;
    // Set before the model call, and both buttons are disabled, whatever resolveOutcome() returns.
    answered_ = true;
    resolved_->setEnabled(false);
    blocked_->setEnabled(false);
    // The navigation path is cleared only when resolveOutcome() returns true and a navigation is
    // present; otherwise the page stays with its answers disabled.
    if (model_->resolveOutcome(answer) && context_.navigation)
        context_.navigation->setPath({});
}

} // namespace tovr
