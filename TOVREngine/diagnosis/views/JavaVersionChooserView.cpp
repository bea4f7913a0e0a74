/*
 * Offers a fixed list of Java major versions as radio-marked rows whose marks always follow
 * chosen_, not the user's click. A click anywhere on a row, or any toggle of its radio button,
 * emits majorPicked. The host is expected to confirm the choice with setChosenMajor. render resets
 * every mark from chosen_ with signals blocked, so an unconfirmed pick snaps back and updates made
 * in code never re-enter pick.
 */
#include "diagnosis/views/JavaVersionChooserView.h"

#include "ui/views/AccessibleText.h"
#include "ui/views/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace tovr {

namespace {

// A row whose whole rectangle picks it, caption and empty space included.
class ChoiceRow final : public QWidget {
public:
    ChoiceRow(std::function<void()> onPick, QWidget* parent)
        : QWidget(parent), onPick_(std::move(onPick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left-button release inside the row picks, so a press dragged off the row and
        // released elsewhere does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onPick_();
    }

private:
    std::function<void()> onPick_;
};

} // namespace

QList<qint64> JavaVersionChooserView::offeredMajors() {
    // The order here is the top-to-bottom order of the rows.
    return {25, 21, 17};
}

QString JavaVersionChooserView::rowTitle(qint64 major) {
    const QString title = QStringLiteral("Java ") + QString::number(major);
    // Only 25 gets the suffix. For example, rowTitle(21) gives "Java 21" and rowTitle(25) gives
    // "Java 25 (recommended)".
    return major == 25 ? title + QStringLiteral(" (recommended)") : title;
}

QString JavaVersionChooserView::rowCaption(qint64 major) {
    switch (major) {
    case 25:
        return QStringLiteral("Current LTS (long-term support). Recommended for most users.");
    case 21:
        return QStringLiteral("Previous LTS, good until 2031. Used in some workplaces and "
                              "university courses.");
    case 17:
        return QStringLiteral("Older LTS, good until 2029. Used in some workplaces and "
                              "university courses.");
    default:
        // A major outside the offered list gets an empty caption.
        return {};
    }
}

QString JavaVersionChooserView::rowIdentifier(const QString& screenContext, qint64 major) {
    // For example, a screen context of "home" and major 21 give "diagnosis-home-pick-java-21".
    return QStringLiteral("diagnosis-") + screenContext + QStringLiteral("-pick-java-") +
           QString::number(major);
}

JavaVersionChooserView::JavaVersionChooserView(qint64 chosenMajor, const QString& screenContext,
                                               QWidget* parent)
    : QWidget(parent), chosen_(chosenMajor) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(10);
    for (qint64 major : offeredMajors()) {
        auto* row = new ChoiceRow([this, major] { pick(major); }, this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);

        // The radio button is the row's control: its mark, its title and its selected state
        // for assistive technology.
        auto* choice = new QRadioButton(rowTitle(major), row);
        choice->setObjectName(rowIdentifier(screenContext, major));
        // Exclusivity comes from render instead of Qt's automatic grouping, so marks change only
        // through chosen_.
        choice->setAutoExclusive(false);
        applyTextStyle(choice, TextStyle::headline);
        applyFocusRing(choice);
        // However the mark changed (a click, Space, an accessibility toggle): a row marked
        // is picked, one unmarked by hand is marked again.
        connect(choice, &QRadioButton::toggled, this, [this, major](bool on) {
            if (on)
                pick(major);
            else
                render();
        });

        auto* caption = makePlainLabel(rowCaption(major), TextStyle::subheadline, row);
        applySecondaryStyle(caption);
        choice->setAccessibleDescription(caption->text()); // heard with its explainer
        markAsDescriptionOf(caption, choice);
        caption->setTextInteractionFlags(Qt::NoTextInteraction);
        // Clicks on the caption pass through to the ChoiceRow underneath, so they pick the row
        // too.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Under the title, past the mark.
        caption->setIndent(
            choice->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, choice) +
            choice->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, choice));

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(choice);
        texts->addWidget(caption);
        line->addLayout(texts, 1);
        stack->addWidget(row);
        // rows_ maps each major to its radio button and is what render walks.
        rows_.insert(major, choice);
    }
    // Marks the row of the major given to the constructor.
    render();
}

void JavaVersionChooserView::setChosenMajor(qint64 major) {
    chosen_ = major;
    render();
}

void JavaVersionChooserView::pick(qint64 major) {
    // For example, with 25 chosen, a click on 21 emits majorPicked(21). If the host calls
    // setChosenMajor(21), 21 is marked and 25 unmarked. Otherwise render puts the mark back on 25.
    Q_EMIT majorPicked(major);
    // The host normally answers with setChosenMajor; a click never unmarks a row by itself.
    render();
}

void JavaVersionChooserView::render() {
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        // Blocking toggled here keeps setChecked from calling pick or render again from inside
        // render.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(it.key() == chosen_);
    }
}

} // namespace tovr
