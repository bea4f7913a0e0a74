#include "shell/views/SetupJourney.h"

#include "support/RecordedTelemetry.h"

#include "services/SetupRemediationRunner.h"

#include <QAccessible>

#include <algorithm>

using namespace tovr;
using namespace tovr::test;
using Kind = SetupFlowModel::Step::Kind;

// A newcomer on a new Mac: every primary stage installed, verification passed, on through
// the optional stages (Claude installed, the rest skipped), "Yes, all set", a score, Done;
// then a second run in the same window starts afresh.
TEST(SetupJourney, NewMacInstallsEverythingAndGivesAScore) {
    RecordedTelemetry telemetry;
    SetupJourney journey;
    const auto fs = journey.demo().fs();
    fs->createFile("/Users/dev/.zprofile", "# mine\n"); // the user's own start-up file
    journey.openWindow("journey-new-mac");
    // The waits are pages too, told by their titles, the focus on what each waits for; a wait
    // over in a moment gives it nothing, and the focus goes once to the page after it.
    const auto toldInTurn = [&](const QString& page, const QString& focus) {
        const qsizetype at = journey.told.indexOf("page “" + page + "”");
        if (at < 0)
            return journey.told.filter("focus " + focus).isEmpty();
        return journey.told.value(at + 1).startsWith("focus " + focus);
    };
    journey.startSetup();
    const QStringList beforeSummary =
        journey.told.mid(0, journey.told.indexOf(QRegularExpression("page “Diagnosis.*")));
    EXPECT_TRUE(toldInTurn("Tovrin for the Command Line", "setup-loading “Checking your Mac…”") &&
                beforeSummary.filter("focus navigation-back").isEmpty()) // never through Back
        << beforeSummary.join(" / ").toStdString();
    const qsizetype pressed = journey.told.size();
    journey.press("diagnosis-continue");

    for (const QString& fix : QStringList{"clt", "shell-config", "homebrew", "brew:warp"}) {
        ASSERT_TRUE(journey.restsOn(Kind::stage)) << fix.toStdString();
        if (fix == "clt") {
            // From the summary straight to the stage: the quick checks between show no page.
            const QStringList titled =
                journey.told.mid(pressed).filter(QRegularExpression("^(title|page) "));
            EXPECT_TRUE(titled.size() == 2 &&
                        titled[0] == "title “" + journey.window()->windowTitle() + "”")
                << titled.join(" / ").toStdString();
            journey.shoot("first-stage");
        }
        journey.installFix(fix);
    }
    ASSERT_TRUE(journey.restsOn(Kind::keepGoingGate));
    EXPECT_TRUE(toldInTurn("Done", "verifying-progress “Verifying the command line…”"));
    EXPECT_TRUE(journey.model().verifyResult()->passed);
    journey.shoot("keep-going");
    journey.press("keep-going");

    ASSERT_EQ(journey.restedStage(), "ai-claude");
    journey.shoot("optional-stage");
    journey.install("ai-claude"); // both ticked at first
    // ChatGPT and Codex, the example project, the recommended skills, the first editor and
    // Git; the MCP servers, the languages and the agent note skipped.
    for (QString stage; journey.restsOnStageAfter(stage);) {
        stage = journey.stage();
        if (stage == "git") {
            journey.type("git-name", "Dev Example");
            journey.type("git-email", "dev@example.com");
        }
        const QMap<QString, QString> buttons{{"codex", "codex"},
                                             {"project", "create-project"},
                                             {"skills", "add-skills"},
                                             {"editor", QString()},
                                             {"git", "setup-git"}};
        buttons.contains(stage) ? journey.install(buttons[stage]) : journey.skip();
    }
    ASSERT_EQ(journey.model().step().kind, Kind::outcome);
    EXPECT_EQ(journey.stages, (QStringList{"clt", "shell-config", "homebrew", "warp", "ai-claude",
                                           "codex", "project", "skills", "mcp", "editor",
                                           "languages", "agent-docs", "git"}));

    // The outcome, titled as every page: the checklist with what the stages set up, apps to
    // open (Claude Desktop from /Applications), and "Yes, all set" where the focus is.
    ASSERT_TRUE(spinUntil([&] { return !journey.model().outcomeAudit().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return findVisible(journey.window(), "outcome-checklist"); }));
    EXPECT_EQ(journey.titleSize(), journey.summaryTitleSize);
    QStringList listed;
    for (const auto& section : journey.model().outcomeAudit())
        listed << section.items;
    for (const char* item :
         {"Git name and email set", "Signed in to GitHub", "ChatGPT Desktop installed",
          "Example project in Documents: AI-Simple-Project", "Skills added: "})
        EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(),
                                [&](const QString& it) { return it.startsWith(item); }))
            << item << " in " << listed.join(" | ").toStdString();
    EXPECT_TRUE(focusComesTo(journey.window(), "outcome-resolved")) << journey.focused();
    const auto top = [&](const char* name) {
        return findVisible(journey.window(), name)->mapTo(journey.window(), QPoint()).y();
    };
    EXPECT_LT(top("outcome-checklist"), top("outcome-resolved")); // asked after what it asks of
    journey.shoot("outcome");
    journey.press("open-Claude");
    EXPECT_TRUE(spinUntil([&] {
        return journey.urlOpener->opened.value(journey.urlOpener->opened.size() - 1) ==
               QUrl::fromLocalFile("/Applications/Claude.app");
    }));
    journey.doubleClick("outcome-resolved"); // one answer, however many presses
    ASSERT_TRUE(journey.restsOn(Kind::nps));
    EXPECT_TRUE(focusComesTo(journey.window(), "nps-done")) << journey.focused();
    // The question is the card's, heard as the focus enters it, not again with the page.
    auto* card = QAccessible::queryAccessibleInterface(findVisible(journey.window(), "nps-card"));
    EXPECT_TRUE(journey.told.filter("How likely").isEmpty() &&
                card->text(QAccessible::Name).startsWith("How likely"));
    journey.shoot("feedback");

    journey.press("nps-score-9");
    journey.press("nps-submit");
    ASSERT_TRUE(spinUntil([&] { return journey.model().npsResolved(); })); // the thanks
    journey.shoot("feedback-thanks");
    const QPointer<SetupFlowModel> first = &journey.model();
    journey.window()->activateWindow(); // as the window is again once its sheets are gone
    ASSERT_TRUE(spinUntil([&] { return journey.window()->isActiveWindow(); }));
    EXPECT_TRUE(waitOutClickGuard(findVisible(journey.window(), "nps-done")));
    QTest::keyClick(journey.window(), Qt::Key_Return); // Done
    EXPECT_TRUE(journey.isHome());

    // What was installed, and the start-up files with the user's own kept beside them.
    for (const char* path :
         {"/Library/Developer/CommandLineTools", "/opt/homebrew/bin/brew", "/Applications/Warp.app",
          "/Applications/Claude.app", "/Applications/Zed.app"})
        EXPECT_TRUE(fs->fileExists(path)) << path;
    const QByteArray now = fs->contents("/Users/dev/.zprofile"),
                     before = fs->contents("/Users/dev/.zprofile.bak");
    EXPECT_FALSE(before.isEmpty());
    EXPECT_TRUE(now.startsWith(before) && now != before);
    // ~/.zshrc is new: nothing of the user's to back up.
    EXPECT_TRUE(fs->fileExists("/Users/dev/.zshrc"));
    EXPECT_FALSE(fs->fileExists("/Users/dev/.zshrc.bak"));
    const QString zprofile = QString::fromUtf8(fs->contents("/Users/dev/.zprofile"));
    EXPECT_TRUE(zprofile.startsWith("# mine\n")) << zprofile.toStdString();
    EXPECT_TRUE(zprofile.contains("eval \"$(/opt/homebrew/bin/brew shellenv)\""));

    const auto reported = telemetry.withName("outcome_reported");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].value("self_report").toString(), "resolved");
    EXPECT_EQ(telemetry.count("verify_passed"), 1);
    EXPECT_EQ(telemetry.count("remediation_failed"), 0);
    EXPECT_EQ(telemetry.withName("app_opened").value(0).value("app").toString(), "Claude");
    const auto score = telemetry.withName("nps_submitted");
    ASSERT_EQ(score.size(), 1);
    EXPECT_EQ(score[0].value("score").toInt(), 9);
    EXPECT_EQ(telemetry.count("nps_dismissed"), 0);

    // A second run in the same window: a new model, from the start.
    journey.startSetup();
    EXPECT_TRUE(first.isNull() || first.data() != &journey.model());
    EXPECT_FALSE(journey.model().verifyResult().has_value());
    EXPECT_FALSE(journey.model().npsResolved());
}

// A Mac already set up, whose user gave a score in an earlier run: the summary leads
// straight to verification, and "Yes, all set" straight back to the welcome screen.
TEST(SetupJourney, ASetUpMacGoesFromTheSummaryToVerificationAndEndsWithoutAScore) {
    SetupJourney journey;
    // The Mac as a developer leaves it: what the primary stages install, there already.
    for (const auto& fix :
         {SetupRemediation::installCommandLineTools(), SetupRemediation::installHomebrew(),
          SetupRemediation::configureShell(), SetupRemediation::installWarp()}) {
        // A runner made for each finds Homebrew once it is installed.
        const SetupRemediationRunner runner =
            SetupRemediationRunner::live(journey.demo().services());
        WorkerTask task;
        runner.run(
            fix, fix.title(), [](const StreamEvent&) {}, task);
    }
    journey.demo().userDefaults()->set(QVariant(true),
                                       cliProduct().userDefaultsPrefix + ".nps_submitted");
    RecordedTelemetry telemetry;
    journey.openWindow("journey-set-up-mac");
    journey.startSetup();
    journey.press("diagnosis-continue");

    ASSERT_TRUE(journey.restsOn(Kind::keepGoingGate));
    EXPECT_TRUE(journey.stages.isEmpty());
    journey.press("finish-here");
    ASSERT_TRUE(journey.restsOn(Kind::outcome));
    ASSERT_TRUE(spinUntil([&] { return !journey.model().outcomeAudit().isEmpty(); }));
    journey.shoot("outcome");
    journey.pressReturn("outcome-resolved");
    EXPECT_TRUE(journey.isHome());

    QStringList names = telemetry.names();
    names.removeAll("app_launched");
    names.removeAll("network_check");
    names.removeAll("disk_space_check");
    EXPECT_EQ(names, (QStringList{"consent_given", "diagnosis_reached", "verify_passed",
                                  "outcome_reported"}));
}
