#include "ui/views/NPSFeedbackCard.h"
#include "ui/views/AccessibilityEvents.h"
#include "ui/views/AccessibleText.h"

#include "model/ProductConfig.h"
#include "ui/views/Typography.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tovr {

NPSFeedbackCard::NPSFeedbackCard(const ScreenContext& context, QWidget* parent,
                                 std::chrono::milliseconds thanksDelay)
    : QFrame(parent) {
    useAccessibleRoles(); // a panel, not a frame
    setObjectName(QStringLiteral("nps-card"));
    applySurface(this, Surface::card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    model_ = new NPSFeedbackCardModel(context.userDefaults, thanksDelay, this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);

    addHeader(stack);
    addScores(stack);
    addReason(stack);
    addThanks(stack);

    connect(model_, &NPSFeedbackCardModel::changed, this, &NPSFeedbackCard::render);
    connect(model_, &NPSFeedbackCardModel::submitted, this, &NPSFeedbackCard::submitted);
    connect(model_, &NPSFeedbackCardModel::dismissed, this, &NPSFeedbackCard::dismissed);
    render();
}

// The heading, the Dismiss button beside it and the question.
void NPSFeedbackCard::addHeader(QVBoxLayout* stack) {
    auto* header = new QHBoxLayout;
    auto* heading =
        makeHeadingLabel(QStringLiteral("How are we doing?"), TextStyle::headline, this);
    header->addWidget(heading, 1);
    auto* dismiss = makeButton(QStringLiteral("Dismiss"), ButtonRole::borderless,
                               QStringLiteral("nps-dismiss"), this);
    applyTextStyle(dismiss, TextStyle::footnote);
    connect(dismiss, &QPushButton::clicked, model_, &NPSFeedbackCardModel::dismiss);
    header->addWidget(dismiss, 0, Qt::AlignTop);
    stack->addLayout(header);

    const QString question = QStringLiteral("How likely are you to recommend ") +
                             ProductConfig::current().displayName +
                             QStringLiteral(" to a friend or colleague?");
    // The card is heard by its question as the focus enters it, and the page, which is heard
    // before, leaves it to the card: said once.
    setAccessibleName(question);
    auto* asked = makePlainLabel(question, TextStyle::callout, this);
    markAsDescriptionOf(asked, this);
    stack->addWidget(asked);
}

void NPSFeedbackCard::addScores(QVBoxLayout* stack) {
    // The scale's words stand under its ends: "Extremely likely" ends where 10 does.
    auto* scale = new QGridLayout;
    scale->setHorizontalSpacing(4);
    scale->setVerticalSpacing(stack->spacing());
    // One choice of eleven: a screen reader hears each score as a radio button, the chosen
    // one as selected, and the ends of the scale with their words.
    scoreGroup_ = new QButtonGroup(this);
    scoreGroup_->setExclusive(true);
    for (int n = 0; n <= 10; ++n) {
        auto* cell = makeButton(QString::number(n), ButtonRole::score,
                                QStringLiteral("nps-score-%1").arg(n), this);
        cell->setFixedSize(30, 30);
        cell->setAutoExclusive(true); // the radio-button role; the group keeps one chosen
        scoreGroup_->addButton(cell, n);
        applyTextStyle(cell, TextStyle::callout);
        connect(cell, &QPushButton::toggled, this, [this, n](bool on) { scoreToggled(n, on); });
        cell->installEventFilter(this);
        scale->addWidget(cell, 0, n);
        scores_.append(cell);
    }
    scores_.first()->setAccessibleDescription(QStringLiteral("Not at all likely"));
    scores_.last()->setAccessibleDescription(QStringLiteral("Extremely likely"));

    auto* low = makePlainLabel(QStringLiteral("Not at all likely"), TextStyle::caption, this);
    auto* high = makePlainLabel(QStringLiteral("Extremely likely"), TextStyle::caption, this);
    markAsDescriptionOf(low, scores_.first());
    markAsDescriptionOf(high, scores_.last());
    for (QLabel* words : {low, high}) {
        words->setWordWrap(false);
        applySecondaryStyle(words);
    }
    scale->addWidget(low, 1, 0, 1, 6, Qt::AlignLeft);
    scale->addWidget(high, 1, 5, 1, 6, Qt::AlignRight);
    auto* row = new QHBoxLayout;
    row->addLayout(scale);
    row->addStretch(1);
    stack->addLayout(row);
}

void NPSFeedbackCard::addReason(QVBoxLayout* stack) {
    reasonArea_ = new QWidget(this);
    auto* reasonStack = new QVBoxLayout(reasonArea_);
    reasonStack->setContentsMargins(0, 4, 0, 0);
    reasonStack->setSpacing(6);
    auto* reasonLabel =
        makePlainLabel(QStringLiteral("What's the main reason for your score? (optional)"),
                       TextStyle::caption, reasonArea_);
    applySecondaryStyle(reasonLabel);
    reasonStack->addWidget(reasonLabel);
    reason_ = new QPlainTextEdit(reasonArea_);
    reason_->setObjectName(QStringLiteral("nps-reason"));
    reason_->setAccessibleName(QStringLiteral("What's the main reason for your score?"));
    reason_->setTabChangesFocus(true);
    reason_->setMinimumHeight(60);
    reason_->setMaximumHeight(90);
    applyTextStyle(reason_, TextStyle::callout);
    applyFieldStyle(reason_);
    connect(reason_, &QPlainTextEdit::textChanged, model_,
            [this] { model_->setReasonText(reason_->toPlainText()); });
    reasonStack->addWidget(reason_);
    auto* submit = makeButton(QStringLiteral("Submit feedback"), ButtonRole::prominent,
                              QStringLiteral("nps-submit"), reasonArea_);
    connect(submit, &QPushButton::clicked, model_, &NPSFeedbackCardModel::submit);
    reasonStack->addWidget(submit, 0, Qt::AlignRight);
    stack->addWidget(reasonArea_);
}

void NPSFeedbackCard::addThanks(QVBoxLayout* stack) {
    thanksRow_ = new QWidget(this);
    auto* thanks = new QHBoxLayout(thanksRow_);
    thanks->setContentsMargins(0, 4, 0, 0);
    thanks->setSpacing(6);
    auto* check = new QLabel(QStringLiteral("✓"), thanksRow_);
    check->setAccessibleName(QStringLiteral("Sent"));
    QFont bold = check->font();
    bold.setWeight(QFont::DemiBold);
    check->setFont(bold);
    applyTone(check, Tone::success);
    thanks->addWidget(check);
    thanks->addWidget(
        makePlainLabel(QStringLiteral("Thanks for the feedback."), TextStyle::callout, thanksRow_),
        1);
    stack->addWidget(thanksRow_);
}

bool NPSFeedbackCard::eventFilter(QObject* watched, QEvent* event) {
    const auto at = scores_.indexOf(static_cast<QPushButton*>(watched));
    // A focused radio button makes itself the group's one Tab stop: once the focus has left
    // it, the stop is the chosen score again, else the first.
    if (at >= 0 && event->type() == QEvent::FocusOut)
        keepOneTabStop();
    if (at < 0 || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return QFrame::eventFilter(watched, event);
    }
    const auto to = std::clamp<qsizetype>(at + step, 0, scores_.size() - 1);
    if (to != at) {
        // As in any group of radio buttons: once a score is chosen, the choice moves with it.
        if (scores_[at]->isChecked())
            scores_[to]->click();
        scores_[to]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    return true; // at either end the focus stays in the row
}

void NPSFeedbackCard::keepOneTabStop() {
    // One Tab stop for the row, which chooses nothing: the chosen score, else the first.
    const int stop = model_->score().value_or(0);
    for (int n = 0; n < scores_.size(); ++n)
        scores_[n]->setFocusPolicy(n == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void NPSFeedbackCard::scoreToggled(int score, bool checked) {
    if (checked)
        model_->selectScore(score);
    else if (std::any_of(scores_.cbegin(), scores_.cend(),
                         [](const QPushButton* cell) { return cell->isChecked(); }))
        return; // another score took its place and brings the model's choice with it
    render();
}

void NPSFeedbackCard::render() {
    if (model_->didDismiss()) {
        hide();
        return;
    }
    const auto score = model_->score();
    // Once sent, the scores are spent: none is marked and none can be chosen.
    const auto phase = model_->phase();
    const bool canScore = phase == NPSFeedbackCardModel::Phase::notYet ||
                          phase == NPSFeedbackCardModel::Phase::scored;
    scoreGroup_->setExclusive(false); // an exclusive group cannot show no score
    for (int n = 0; n < scores_.size(); ++n) {
        const QSignalBlocker blocker(scores_[n]);
        scores_[n]->setChecked(score == n);
        scores_[n]->setEnabled(canScore);
    }
    scoreGroup_->setExclusive(true);
    keepOneTabStop();
    reasonArea_->setVisible(model_->phase() == NPSFeedbackCardModel::Phase::scored);
    const bool thanked = model_->phase() == NPSFeedbackCardModel::Phase::thanks;
    if (thanked && thanksRow_->isHidden())
        tellThanks();
    thanksRow_->setVisible(thanked);
}

void NPSFeedbackCard::tellThanks() {
    // The thanks comes away from the focus (on whatever took it from Submit): told once, after
    // the host has heard of it. A host that takes the card away then leaves it told from where
    // the card stood.
    const QPointer<QWidget> stood = parentWidget();
    QTimer::singleShot(0, stood ? stood.data() : this, [card = QPointer(this), stood] {
        QWidget* source = card && card->isVisible() ? card->thanksRow_ : stood.data();
        if (source && source->isVisible())
            AccessibilityEvents::announce(source, QStringLiteral("Thanks for the feedback."));
    });
}

} // namespace tovr
