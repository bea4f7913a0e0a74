#include "support/RecordedTelemetry.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "ui/views/AccessibilityEvents.h"
#include "ui/views/ColorContrast.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/NPSFeedbackCard.h"
#include "ui/views/PaletteStyle.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovr;
using namespace tovr::test;

// The scores are one group of exclusive choices, the scale's words under its ends: a screen
// reader hears each as a radio button and the chosen one as selected; keys choose as clicks
// do. Once the feedback is sent, none can be chosen.
TEST(NPSFeedbackCard, TheScoresAreOneChoiceThatIsSpentOnceSent) {
    RecordedTelemetry telemetry;
    TestScreenContext context{AppServices{ToolLocationsSource::fixed({})}};
    NPSFeedbackCard card(context.context, nullptr, std::chrono::milliseconds(20));
    card.resize(640, 420);
    card.show();
    const auto heard = [&](int n) {
        return QAccessible::queryAccessibleInterface(
            card.findChild<QPushButton*>(QStringLiteral("nps-score-%1").arg(n)));
    };
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    // The scale's words stand under its ends.
    const auto rightEdge = [&](QWidget* widget) {
        return widget->mapTo(&card, QPoint(widget->width(), 0)).x();
    };
    QLabel* extremely = nullptr;
    for (QLabel* label : card.findChildren<QLabel*>())
        if (label->text() == "Extremely likely")
            extremely = label;
    ASSERT_NE(extremely, nullptr);
    EXPECT_NEAR(rightEdge(extremely), rightEdge(card.findChild<QPushButton*>("nps-score-10")), 1);
    // Tab comes to the row without choosing, on its first score; the arrows keep to the row.
    const auto score = [&](int n) {
        return card.findChild<QPushButton*>(QStringLiteral("nps-score-%1").arg(n));
    };
    score(10)->setFocus(); // where the pointer left it
    card.findChild<QPushButton*>("nps-dismiss")->setFocus();
    for (int i = 0; i < 3 && !card.focusWidget()->objectName().startsWith("nps-score"); ++i)
        moveFocusInReadingOrder(&card, true);
    EXPECT_EQ(card.focusWidget(), score(0));
    EXPECT_EQ(card.model()->score(), std::nullopt);
    struct Keys : QObject {
        int passedOn = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            passedOn += event->type() == QEvent::KeyPress;
            return false;
        }
    } keys;
    card.installEventFilter(&keys);
    QTest::keyClick(card.focusWidget(), Qt::Key_Left);
    EXPECT_EQ(card.focusWidget(), score(0));
    EXPECT_EQ(keys.passedOn, 0) << "the key went on past the row";
    for (const auto key : {Qt::Key_Right, Qt::Key_Space}) // on the second score
        QTest::keyClick(card.focusWidget(), key);
    QTest::keyClick(card.focusWidget(), Qt::Key_Right); // the choice moves with the focus
    EXPECT_EQ(card.model()->score(), 2);
    saveScreenshot(&card, "nps-card-scored");
    // Its grey words read on the card, and its cells' edges stand out from it, in both palettes.
    QLabel* reasonLabel = nullptr;
    for (QLabel* label : card.findChildren<QLabel*>())
        if (label->text().startsWith("What's the main reason"))
            reasonLabel = label;
    ASSERT_NE(reasonLabel, nullptr);
    const auto measure = [&] {
        const QImage drawn = card.grab().toImage();
        const QPoint cell = score(5)->mapTo(&card, QPoint(0, score(5)->height() / 2));
        EXPECT_GE(contrastRatio(drawn.pixelColor(cell), drawn.pixelColor(cell - QPoint(2, 0))),
                  kEdgeContrast);
        EXPECT_GE(contrastRatio(reasonLabel->palette().color(QPalette::WindowText),
                                drawn.pixelColor(reasonLabel->mapTo(&card, QPoint(0, 0)))),
                  kTextContrast);
    };
    measure();
    withDarkPalette(measure);
    score(10)->setFocus();
    QTest::keyClick(card.focusWidget(), Qt::Key_Right);
    EXPECT_EQ(card.focusWidget(), score(10));
    EXPECT_EQ(card.model()->score(), 2);

    clickButton(&card, "nps-score-9");
    EXPECT_EQ(heard(9)->role(), QAccessible::RadioButton);
    EXPECT_TRUE(heard(9)->state().checked);
    EXPECT_FALSE(heard(2)->state().checked);

    card.findChild<QPushButton*>("nps-submit")->setFocus();
    AccessibilityEvents heardThanks;
    QTest::keyClick(card.focusWidget(), Qt::Key_Space);
    const auto anyEnabled = [&] {
        const auto scores = card.findChildren<QPushButton*>(QRegularExpression("^nps-score-"));
        return std::any_of(scores.cbegin(), scores.cend(),
                           [](const QPushButton* score) { return score->isEnabled(); });
    };
    EXPECT_FALSE(anyEnabled()) << "while the score is sent";
    ASSERT_TRUE(
        spinUntil([&] { return card.model()->phase() == NPSFeedbackCardModel::Phase::thanks; }));
    EXPECT_FALSE(anyEnabled()) << "after the thanks";
    EXPECT_FALSE(heard(9)->state().checked) << "a score sent is no longer marked";
    // Said once, away from the focus that Submit, hidden, gave up; also where the host takes the
    // card away as it thanks (the audit's pages learn of the score only then).
    const auto thankedOnce = [&] {
        QStringList told;
        return spinUntil([&] {
            told += heardThanks.take();
            return told.count(QStringLiteral("said “Thanks for the feedback.”")) == 1;
        });
    };
    EXPECT_TRUE(thankedOnce());
    QWidget page;
    auto* hosted = new NPSFeedbackCard(context.context, &page, std::chrono::milliseconds(20));
    QObject::connect(hosted, &NPSFeedbackCard::submitted, hosted, &QWidget::hide);
    page.show();
    clickButton(&page, "nps-score-3");
    clickButton(&page, "nps-submit");
    EXPECT_TRUE(thankedOnce());
}
