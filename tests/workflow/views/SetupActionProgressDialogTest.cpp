/*
 * Drives the setup-action progress sheet and two setup cards through real widgets, and checks what
 * a keyboard user or screen reader would meet. Window holds a shown parent widget, a screen
 * context and a ScriptedFixStarter. Its present() opens the sheet over that parent and records
 * each outcome the sheet reports, then runs an optional hook that stands for the owner's own work.
 * Each remediation id is scripted on the starter before the sheet is presented, and a run that is
 * still open can be fed by hand through the producer the starter handed out. The log, focus and
 * closing change only as the event loop runs, so the tests poll with spinUntil and settle instead
 * of checking at once.
 */
#include "support/ScriptedFixStarter.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "ui/views/AccessibilityEvents.h"
#include "ui/views/BuildIntentPromptView.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/NPSFeedbackCard.h"
#include "workflow/views/SetupActionProgressDialog.h"

#include <QAccessible>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using Event = StreamEvent;

// What a Homebrew install prints, system-log noise and the closing block included.
QList<Event> homebrewOutput(int extraLines) {
    // Builds the twelve fixed lines first, then the numbered extra lines, so the extra lines
    // always form the tail of the log.
    QList<Event> events;
    for (const char* line :
         {"==> Checking for `sudo` access (which may request your password)...",
          "==> This script will install:", "/opt/homebrew/bin/brew",
          "/opt/homebrew/share/doc/homebrew", "==> Downloading and installing Homebrew...",
          "2024-05-01 10:11:12.345 softwareupdate[123:4567] Finding updates",
          "HEAD is now at 5f3b2c1 Merge pull request #17000",
          "Warning: We do not provide support for this old version.",
          "==> Installation successful!",
          "==> Next steps:", "- Run these commands:", "    https://docs.brew.sh"})
        events.append(Event::output(QString::fromUtf8(line)));
    // Numbering runs from 1, so with extraLines 60 the last line reads "Pouring package 60 of 60".
    for (int i = 0; i < extraLines; ++i)
        events.append(
            Event::output(QString("==> Pouring package %1 of %2").arg(i + 1).arg(extraLines)));
    return events;
}

// Shows a 720 by 700 parent so the window-modal sheet has a visible window to attach to. It keeps
// every outcome the sheets report, in order.
struct Window {
    Window() : context(AppServices{ToolLocationsSource::fixed({})}) {
        window.resize(720, 700);
        window.show();
    }
    // The callback appends the outcome before it calls onOutcome, so a hook already finds the
    // outcome in the list.
    SetupActionProgressDialog* present(QList<SetupRemediation> fixes) {
        return SetupActionProgressDialog::present(
            &window, context.context, {"Install Homebrew", std::move(fixes), false},
            fixes_.starter(), [this](SetupActionOutcome outcome, const QString&) {
                outcomes.append(outcome);
                if (onOutcome)
                    onOutcome();
            });
    }
    std::function<void()> onOutcome; // the owner's own work on the outcome
    QWidget window;
    TestScreenContext context;
    // Tests script each remediation id here before present() opens the sheet that starts the run.
    ScriptedFixStarter fixes_;
    QList<SetupActionOutcome> outcomes;
};

} // namespace

// Only Continue, reached with Return, ends the sheet. The close box and Esc are ignored both while
// the run goes on and after it succeeds, and two Returns still report a single success.
TEST(SetupActionProgressDialog, TheCloseBoxAndEscWithoutCancelDoNothingAndReturnContinuesOnce) {
    Window w;
    const auto brew = SetupRemediation::installHomebrew();
    auto events = homebrewOutput(60);
    events.prepend(Event::output("Installing Apple's Command Line Tools… macOS will ask for your "
                                 "password once. The download can take several minutes — please "
                                 "keep this window open."));
    // The run stays open after these events, and the test later ends it by hand through the
    // producer.
    w.fixes_.script(brew.id(), {events, false});
    QPointer<SetupActionProgressDialog> sheet = w.present({brew});
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->minimumWidth(), 560);
    EXPECT_GE(sheet->minimumHeight(), 420);
    auto* log = sheet->findChild<LiveLogView*>("setup-action-log");
    ASSERT_NE(log, nullptr);
    // The script's 13 lines less the system-log line and the three of the block, plus the note.
    ASSERT_TRUE(spinUntil([&] { return log->lines().size() == 10 + 60; }));
    // Appended lines keep the log scrolled to its bottom.
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    // The long first line wraps: all of it is read at the top, nothing to scroll to sideways.
    log->scrollToTop();
    EXPECT_GE(log->visualRect(log->model()->index(0, 0)).height(), 2 * log->fontMetrics().height());
    EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
    // While the run goes on, Cancel is offered and Continue is not.
    EXPECT_NE(findVisible<QPushButton>(sheet, "setup-action-cancel"), nullptr);
    EXPECT_EQ(findVisible<QPushButton>(sheet, "setup-action-continue"), nullptr);
    saveScreenshot(sheet, "install-sheet-running");
    // The busy indicator stands in the row of the caption and Cancel.
    auto* bar = sheet->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(),
              sheet->findChild<QPushButton*>("setup-action-cancel")->parentWidget());
    // Kept so the test can check below that the log does not move when Continue replaces Cancel.
    const QPoint logAt = log->mapTo(sheet, QPoint(0, 0));

    // The close box during a run leaves the sheet up and reports no outcome.
    sheet->close();
    settle();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(w.outcomes.isEmpty());

    // The first run the starter opened. An output line, exit code 0 and end() together finish it.
    auto producer = w.fixes_.openCalls().first();
    producer->send(Event::output("==> Homebrew is ready."));
    producer->send(Event::completed(0));
    producer->end();
    ASSERT_TRUE(spinUntil([&] { return !sheet->model()->isRunning(); }));
    ASSERT_TRUE(
        spinUntil([&] { return findVisible<QPushButton>(sheet, "setup-action-continue"); }));
    EXPECT_TRUE(spinUntil([&] { return log->lines().last() == "==> Homebrew is ready."; }));
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    saveScreenshot(sheet, "install-sheet-finished");
    EXPECT_EQ(log->mapTo(sheet, QPoint(0, 0)), logAt);

    // Esc and the close box are still refused after success, and only Return through Continue
    // closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->close();
    settle();
    ASSERT_TRUE(sheet && sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Return);
    // The second Return must add nothing, so the list holds exactly one success.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull(); }));
    settle();
    EXPECT_EQ(w.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::success});
    EXPECT_TRUE(sheet.isNull());

    // A run over at once is heard by its Continue alone, not by Cancel first.
    AccessibilityEvents heard;
    const auto gh = SetupRemediation::installGh();
    // Scripts a run for this id that ends with exit code 0 without any output.
    w.fixes_.exits(gh.id(), 0);
    w.window.activateWindow();
    QPointer<SetupActionProgressDialog> quick = w.present({gh});
    ASSERT_TRUE(spinUntil([&] {
        auto* done = findVisible<QPushButton>(quick, "setup-action-continue");
        return done && done->hasFocus();
    }));
    (void)spinUntil([] { return false; }, 500); // a focus that would follow
    // Any focus move onto Cancel fails the test, and the failure message lists every recorded
    // move.
    const QStringList moves = AccessibilityEvents::focuses(heard.take());
    EXPECT_EQ(moves.filter("setup-action-cancel"), QStringList{}) << moves.join('\n').toStdString();
}

// Runs once by clicking Cancel and once by pressing Esc. Either way the test expects one canceled
// outcome, one task cancel for the first fix, and the sheet deleted.
TEST(SetupActionProgressDialog, CancelAndEscReportCanceledOnceAndCloseTheSheet) {
    for (const bool byEsc : {false, true}) {
        Window w;
        const auto gh = SetupRemediation::installGh();
        // The sheet gets two fixes, but only gh's id is expected among the canceled names, so the
        // second fix never starts.
        w.fixes_.script(gh.id(), {{Event::output("==> Fetching gh")}, false});
        // The sheet goes with its focus still on Cancel, and leaves the page's focus where the
        // owner put it as it took the outcome, not on the button that opened the sheet.
        auto* opener = new QPushButton("Install", &w.window);
        auto* replacement = new QPushButton("Install", &w.window);
        // The comma operator chains the calls. The opener holds the page's focus before the sheet
        // appears.
        opener->show(), replacement->show(), opener->setFocus();
        QPointer<SetupActionProgressDialog> sheet = w.present({gh, SetupRemediation::githubAuth()});
        QString focusAtEnd;
        // Records which widget held the sheet's focus at the moment of the outcome, then moves the
        // page's focus as an owner might.
        w.onOutcome = [&] {
            focusAtEnd = sheet->focusWidget()->objectName();
            replacement->setFocus();
        };
        // Waits until the single scripted line has reached the sheet's model.
        ASSERT_TRUE(spinUntil([&] { return sheet->model()->lines().size() == 1; }));
        // A run that lasts gives Cancel the focus once the sheet has stood a moment.
        ASSERT_TRUE(spinUntil([&] {
            return sheet->focusWidget() &&
                   sheet->focusWidget()->objectName() == "setup-action-cancel";
        }));
        if (!byEsc)
            clickButton(sheet, "setup-action-cancel");
        // Presses Esc at most twice and stops once the sheet is gone. A second press, when it
        // happens, must add no outcome.
        for (int press = 0; byEsc && press < 2 && sheet; ++press)
            QTest::keyClick(sheet, Qt::Key_Escape);
        // The fix's task is canceled on its worker thread.
        ASSERT_TRUE(
            spinUntil([&] { return sheet.isNull() && !w.fixes_.canceledNames().isEmpty(); }));
        settle();
        EXPECT_EQ(w.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::canceled});
        EXPECT_EQ(w.fixes_.canceledNames(), QStringList{gh.id()});
        EXPECT_EQ(focusAtEnd, "setup-action-cancel");
        // Focus must stay where the hook put it rather than return to the opener.
        EXPECT_EQ(w.window.focusWidget(), replacement);
    }
}

// Score buttons pick a score whether clicked or toggled through accessibility, and Submit appears
// only once a score is chosen. Dismiss hides the card and emits once, and every opt-in click emits
// again.
TEST(SetupCards, ScoreDismissAndRecommendationsButtonsReachTheirModels) {
    TestScreenContext context{AppServices{ToolLocationsSource::fixed({})}};
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* card = new NPSFeedbackCard(context.context, &host);
    auto* prompt = new BuildIntentPromptView(&host);
    layout->addWidget(card);
    layout->addWidget(prompt);
    host.resize(640, 520);
    host.show();
    EXPECT_EQ(findVisible<QPushButton>(card, "nps-submit"), nullptr);
    // A screen reader's toggle, which sends no click, chooses as a click does; its untoggling
    // the chosen score leaves it chosen.
    const auto toggle = [&](const char* name) {
        // Uses the accessible action interface, the path a screen reader takes, instead of a mouse
        // click.
        QAccessible::queryAccessibleInterface(findVisible<QPushButton>(card, name))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle("nps-score-3");
    EXPECT_EQ(card->model()->score(), 3);
    EXPECT_NE(findVisible<QPushButton>(card, "nps-submit"), nullptr);
    clickButton(card, "nps-score-8");
    EXPECT_EQ(card->model()->score(), 8);
    // Choosing 8 unchecks 3, so the score buttons act as one exclusive group.
    EXPECT_FALSE(findVisible<QPushButton>(card, "nps-score-3")->isChecked());
    // Toggling the already chosen score must neither clear it nor uncheck it.
    toggle("nps-score-8");
    EXPECT_EQ(card->model()->score(), 8);
    EXPECT_TRUE(findVisible<QPushButton>(card, "nps-score-8")->isChecked());
    saveScreenshot(&host, "score-and-build-intent-cards");

    int dismissed = 0, opted = 0;
    QObject::connect(card, &NPSFeedbackCard::dismissed, [&] { ++dismissed; });
    QObject::connect(prompt, &BuildIntentPromptView::seeRecommendations, [&] { ++opted; });
    clickButton(card, "nps-dismiss");
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(card->isVisible());
    // Two clicks give two signals, so the opt-in can be used more than once.
    clickButton(prompt, "completion-build-intent-optin");
    clickButton(prompt, "completion-build-intent-optin");
    EXPECT_EQ(opted, 2);
}
