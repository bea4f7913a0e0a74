#include "shell/views/SetupJourney.h"

#include "support/RecordedTelemetry.h"

#include <QAccessible>

using namespace tovr;
using namespace tovr::test;
using Kind = SetupFlowModel::Step::Kind;

// The same Mac where the user cancels the Command Line Tools install and the shell files
// cannot be written: each stage stays until skipped, Back steps back through them,
// verification fails and shows what the verifier printed; the user checks again, steps back,
// re-runs the setup, then answers "Not quite" and dismisses the score card.
TEST(SetupJourney, ACancelledAndAFailedInstallLeadToAFailedVerification) {
    RecordedTelemetry telemetry;
    SetupJourney journey(std::chrono::milliseconds(100)); // slow enough to cancel
    const auto fs = journey.demo().fs();
    fs->createFolder("/Users/dev/.zshrc"); // a folder where the file should be
    journey.openWindow("journey-failures");
    journey.startSetup();
    journey.press("diagnosis-continue");

    ASSERT_TRUE(journey.restsOn(Kind::stage));
    // "‹ Back" pressed through the accessibility tree while the install runs: it says it is
    // disabled and does nothing, and the navigation itself refuses to leave.
    journey.press("stage-fix-clt");
    QPointer<QDialog> sheet;
    ASSERT_TRUE(spinUntil(
        [&] { return (sheet = journey.window()->findChild<QDialog*>("setup-action-sheet")); }));
    auto* back = findVisible<QPushButton>(journey.window(), "navigation-back");
    ASSERT_NE(back, nullptr);
    QAccessibleInterface* backFace = QAccessible::queryAccessibleInterface(back);
    EXPECT_TRUE(backFace->state().disabled);
    backFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    auto& navigation = static_cast<TOVRRootView*>(journey.window())->navigation();
    navigation.setPath({});
    EXPECT_TRUE(spinUntil([&] { return !back->isDown(); }, 2000));
    settle();
    EXPECT_EQ(navigation.path(), QList<Screen>{Screen::setupWorkflow()});
    ASSERT_TRUE(sheet && findVisible(sheet, "setup-action-cancel")) << "the install runs on";
    clickButton(sheet, "setup-action-cancel");
    ASSERT_EQ(journey.restedStage(), "clt"); // canceled: the stage stays
    journey.skip();
    ASSERT_EQ(journey.restedStage(), "shell-config");
    // "‹ Back" goes to the page before, inside the workflow, and on again from there.
    journey.press("navigation-back");
    ASSERT_EQ(journey.restedStage(), "clt");
    journey.skip();
    ASSERT_EQ(journey.restedStage(), "shell-config");
    journey.told.clear();
    journey.installFix("shell-config");
    ASSERT_EQ(journey.restedStage(), "shell-config"); // failed: the stage stays
    // and says so, why in the step's own words, and what it changed before it stopped; a
    // screen reader is told.
    auto* failure = findVisible<QLabel>(journey.window(), "stage-failure");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->text().startsWith("“Set up my shell” didn't finish (exit code 1). "
                                           "Couldn't update ~/.zshrc: "))
        << failure->text().toStdString();
    EXPECT_TRUE(failure->text().contains(". Already done before it stopped: Configured "
                                         "~/.zprofile"));
    const auto said = [&](const QLabel* label) {
        return spinUntil([&] { return journey.told.contains("said “" + label->text() + "”"); });
    };
    // Once, with the page's title, as the focus comes back to it from the sheet.
    ASSERT_TRUE(focusComesTo(journey.window(), "stage-fix-shell-config"));
    const QStringList toldFailure = journey.told.filter(failure->text());
    EXPECT_EQ(toldFailure.size(), 1) << journey.told.join('\n').toStdString();
    EXPECT_TRUE(toldFailure.value(0).startsWith("page “Shell configuration | "))
        << toldFailure.value(0).toStdString();
    journey.shoot("failed-stage");
    for (QString left; journey.restsOnStageAfter(left); journey.skip())
        left = journey.stage();
    EXPECT_EQ(journey.stages,
              (QStringList{"clt", "shell-config", "clt", "shell-config", "homebrew", "warp"}));

    // The failed outcome offers what its explainer says the user can do, the default being to
    // re-run the setup, never an answer; the verifier's words come after a sentence of ours.
    const auto failedOutcome = [&](const char* focus = "outcome-rerun") {
        EXPECT_EQ(journey.model().step().kind, Kind::outcome);
        EXPECT_EQ(shownHeading(journey.window()),
                  journey.model().plugins().spineCopy->notReadyTitle());
        EXPECT_TRUE(focusComesTo(journey.window(), focus)) << journey.focused();
        EXPECT_NE(findVisible(journey.window(), "outcome-try-again"), nullptr);
        EXPECT_NE(findVisible(journey.window(), "outcome-verify-report"), nullptr);
        auto* output = findVisible<QLabel>(journey.window(), "outcome-verify-output");
        EXPECT_TRUE(output && output->text() == journey.model().verifyResult()->rawOutput);
        EXPECT_EQ(findVisible(journey.window(), "outcome-checklist"), nullptr);
    };
    failedOutcome();
    // The skipped step that failed is named.
    auto* unfinished = findVisible(journey.window(), "outcome-unfinished");
    EXPECT_TRUE(unfinished && unfinished->findChildren<QLabel*>().size() == 2);
    journey.shoot("outcome");
    const QPointer<QWidget> tried = findVisible(journey.window(), "outcome-try-again");
    journey.press("outcome-try-again"); // checks again, and fails again
    ASSERT_TRUE(journey.restsOn(Kind::outcome));
    failedOutcome("outcome-try-again"); // the focus stays where the user was, and Return too
    const QPushButton* byReturn = findDefaultButton(journey.window());
    EXPECT_EQ(byReturn ? byReturn->objectName() : QString(), "outcome-try-again");
    EXPECT_EQ(findVisible(journey.window(), "outcome-try-again"), tried.data())
        << "a check over at once leaves the page up, not passing through another";
    // It shows and says that it did.
    auto* again = findVisible<QLabel>(journey.window(), "outcome-checked-again");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(said(again));
    EXPECT_EQ(findVisible(journey.window(), "outcome-try-again")->accessibleDescription(),
              again->text());
    journey.shoot("outcome-after-try-again");
    journey.press("navigation-back"); // the last stage, past the checks
    ASSERT_EQ(journey.restedStage(), "warp");
    journey.skip();
    ASSERT_TRUE(journey.restsOn(Kind::outcome));
    journey.pressReturn("outcome-rerun");
    ASSERT_TRUE(journey.restsOn(Kind::diagnosisSummary));
    journey.press("diagnosis-continue");
    ASSERT_EQ(journey.restedStage(), "clt"); // the first stage still to do
    for (QString left; journey.restsOnStageAfter(left); journey.skip())
        left = journey.stage();
    failedOutcome();
    journey.press("outcome-blocked");
    ASSERT_TRUE(journey.restsOn(Kind::nps));
    journey.press("nps-dismiss"); // the step's one question gone, the step ends with it
    EXPECT_TRUE(journey.isHome());

    EXPECT_FALSE(fs->fileExists("/Library/Developer/CommandLineTools"));
    bool isFolder = false;
    EXPECT_TRUE(fs->fileExists("/Users/dev/.zshrc", &isFolder) && isFolder);
    EXPECT_FALSE(fs->fileExists("/Users/dev/.zshrc.bak"));
    EXPECT_EQ(telemetry.count("remediation_applied"), 2);
    EXPECT_EQ(telemetry.count("remediation_completed"), 0);
    EXPECT_EQ(telemetry.count("remediation_failed"), 1);
    EXPECT_EQ(telemetry.count("verify_failed"), 1); // however often it is checked again
    const auto reported = telemetry.withName("outcome_reported");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].value("self_report").toString(), "not_resolved");
    EXPECT_EQ(telemetry.count("nps_dismissed"), 1);
    EXPECT_EQ(telemetry.count("nps_submitted"), 0);
}
