#include "support/FakeDesktop.h"
#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestDemoMac.h"
#include "support/ui/AccessibilityCheck.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "demo/DemoMac.h"
#include "products/cli/CliProductConfig.h"
#include "services/SetupRemediationRunner.h"
#include "shell/views/TOVRRootView.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/Typography.h"
#include "workflow/views/SetupWorkflowView.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovr;
using namespace tovr::test;
using Kind = SetupFlowModel::Step::Kind;

namespace {

// The setup workflow walked in one window over the demo Mac, as a person would: every
// action a press of a named button.
class Journey {
public:
    explicit Journey(std::chrono::milliseconds lineDelay = std::chrono::milliseconds(0))
        : demo_(testDemoOptions(lineDelay)) {}

    // The window, consent given, on the welcome screen.
    void openWindow(const QString& name) {
        name_ = name;
        ScreenContext base;
        base.services = demo_.services();
        base.userDefaults = demo_.userDefaults();
        base.environment = demo_.environment();
        base.urlOpener = urlOpener;
        base.fileRevealer = fileRevealer;
        base.clipboard = std::make_shared<FakeClipboard>();
        base.folderPicker = std::make_shared<FakeFolderPicker>();
        window_ = std::make_unique<TOVRRootView>(base);
        window_->resize(720, 720);
        window_->show();
        // Whatever room the screen has, the window fits it, from 720×700 where it can.
        const QRect room = window_->screen()->availableGeometry();
        const QSize frame = window_->frameGeometry().size() - window_->size();
        EXPECT_TRUE(room.contains(window_->frameGeometry()));
        EXPECT_EQ(window_->minimumSize(), QSize(720, 700).boundedTo(room.size() - frame));
        EXPECT_TRUE(spinUntil([&] {
            return window_->isActiveWindow() && findVisible(window_.get(), "consent-continue");
        }));
        EXPECT_TRUE(focusComesTo(window_.get(), "consent-continue")) << focused();
        EXPECT_TRUE(waitOutClickGuard(findVisible(window_.get(), "consent-continue")));
        QTest::keyClick(window_.get(), Qt::Key_Return); // consent
        EXPECT_TRUE(
            spinUntil([&] { return findVisible(window_.get(), "welcome-diagnose-button"); }));
    }

    // Welcome's button, then the diagnosis summary.
    void startSetup() {
        press("welcome-diagnose-button");
        ASSERT_TRUE(spinUntil([&] {
            workflow_ = findVisible<SetupWorkflowView>(window_.get(), QString());
            return workflow_ != nullptr;
        }));
        ASSERT_TRUE(restsOn(Kind::diagnosisSummary));
        summaryTitleSize = titleSize();
        shoot("summary");
    }

    SetupFlowModel& model() const { return *workflow_->model(); }
    QWidget* window() const { return window_.get(); }
    DemoMac& demo() { return demo_; }

    // Waits until the workflow rests on a step the user answers, and says whether it is
    // `kind`. Stages are listed as they are seen.
    bool restsOn(Kind kind) {
        const bool rested = spinUntil([&] {
            if (!workflow_)
                return true; // the workflow was left
            const Kind now = model().step().kind;
            return now != Kind::loading && now != Kind::verifying && !model().isRefreshing() &&
                   !model().pendingInstall();
        });
        settle();
        if (!workflow_)
            return false;
        const auto& step = model().step();
        if (step.kind == Kind::stage && (stages.isEmpty() || stages.last() != step.domainID))
            stages << step.domainID;
        return rested && step.kind == kind;
    }
    QString stage() const { return model().step().domainID; }

    void press(const QString& name) { clickButton(window_.get(), name); }
    // Two quick presses where the button is: the second lands on whatever is there by then.
    void doubleClick(const QString& name) {
        QPushButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            button = findVisible<QPushButton>(window_.get(), name);
            return button && !isGuardedAgainstSecondClick(button);
        })) << name.toStdString();
        const QPoint at = button->mapTo(window_.get(), button->rect().center());
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* under = window_->childAt(at);
        QTest::mouseClick(under ? under : window_.get(), Qt::LeftButton, {},
                          under ? under->mapFrom(window_.get(), at) : at);
        settle();
    }

    // A stage's button that starts an install (none: Return, the page's default), then the
    // sheet to its end: Continue, or Cancel while it runs.
    void install(const QString& button, bool cancel = false) {
        if (button.isEmpty()) {
            window_->activateWindow();
            ASSERT_TRUE(spinUntil([&] { return window_->isActiveWindow(); }));
            QPushButton* fix = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (fix = findDefaultButton(window_.get())); }));
            EXPECT_TRUE(waitOutClickGuard(fix));
            QTest::keyClick(window_.get(), Qt::Key_Return);
        } else {
            press(button);
        }
        QWidget* sheet = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (sheet = window_->findChild<QDialog*>("setup-action-sheet")) != nullptr;
        }));
        const QString end = cancel ? "setup-action-cancel" : "setup-action-continue";
        ASSERT_TRUE(spinUntil([&] {
            auto* b = findVisible<QPushButton>(sheet, end);
            return b && b->isEnabled();
        })) << end.toStdString();
        if (!cancel && sheets_++ == 0) {
            // The log shows new lines a frame later.
            EXPECT_TRUE(spinUntil([&] {
                auto* log = sheet->findChild<LiveLogView*>("setup-action-log");
                return log && !log->toPlainText().isEmpty();
            }));
            saveScreenshot(sheet, name_ + "-install-sheet");
        }
        clickButton(sheet, end);
    }
    // The stage's button for one fix.
    void installFix(const QString& fixID, bool cancel = false) {
        install("stage-fix-" + fixID, cancel);
    }
    // Skip by keys once the page's own focus is in place; the next page announces one focus.
    void skip() {
        QWidget* skip = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            skip = findVisible(window_.get(), "stage-skip");
            return skip && !skip->parentWidget()->property(kFocusPendingProperty).toBool();
        }));
        (void)spinUntil([] { return false; }, 50);
        // Its words start where the page's text does, not inside an edge of their own.
        const QImage drawn = skip->grab().toImage();
        int first = drawn.width();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < first; ++x)
                if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                    first = x;
        EXPECT_LT(first, 3);
        skip->setFocus();
        announced_.take();
        press("stage-skip");
        (void)spinUntil([] { return false; }, 100); // every focus the change fires
        const QStringList heard = announced_.take();
        EXPECT_LE(heard.size(), 1) << heard.join(", ").toStdString();
        // Heard inside the page, named by its title.
        QString page;
        for (QWidget* up = window_->focusWidget()->parentWidget(); up && page.isEmpty();
             up = up->parentWidget())
            page = up->accessibleName();
        EXPECT_TRUE(!page.isEmpty() && window_->windowTitle().startsWith(page)) << focused();
    }
    void type(const QString& field, const QString& text) {
        QLineEdit* edit = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (edit = findVisible<QLineEdit>(window_.get(), field));
        })) << field.toStdString();
        QTest::keyClicks(edit, text);
    }
    // Return, once the page's default button is `name` and takes presses.
    void pressReturn(const QString& name) {
        window_->activateWindow();
        QPushButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            button = findDefaultButton(window_.get());
            return window_->isActiveWindow() && button && button->objectName() == name;
        })) << name.toStdString();
        EXPECT_TRUE(waitOutClickGuard(button));
        QTest::keyClick(window_.get(), Qt::Key_Return);
    }
    // The size of the page's title, which every page shows alike.
    qreal titleSize() const {
        const QString heading = shownHeading(window_.get());
        for (QLabel* label : window_->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == heading)
                return label->font().pointSizeF();
        return 0;
    }

    // What has the focus, for a failure's message.
    std::string focused() const {
        QWidget* focus = window_->focusWidget();
        return "the focus is on " + (focus ? focus->objectName().toStdString() : "nothing");
    }

    void shoot(const QString& screen) {
        settle();
        saveScreenshot(window_.get(), name_ + "-" + screen);
    }

    QStringList stages;
    qreal summaryTitleSize = 0;
    FocusAnnouncements announced_;
    std::shared_ptr<FakeURLOpener> urlOpener = std::make_shared<FakeURLOpener>();
    std::shared_ptr<FakeFileRevealer> fileRevealer = std::make_shared<FakeFileRevealer>();

private:
    ScopedProductConfig product_{cliProduct()};
    DemoMac demo_;
    QString name_;
    std::unique_ptr<TOVRRootView> window_;
    QPointer<SetupWorkflowView> workflow_;
    int sheets_ = 0;
};

} // namespace

// A newcomer on a new Mac: every primary stage installed, verification passed, on through
// the optional stages (Claude installed, the rest skipped), "Yes, all set", a score, Done;
// then a second run in the same window starts afresh.
TEST(SetupJourney, NewMacInstallsEverythingAndGivesAScore) {
    RecordedTelemetry telemetry;
    Journey journey;
    const auto fs = journey.demo().fs();
    fs->createFile("/Users/dev/.zprofile", "# mine\n"); // the user's own start-up file
    journey.openWindow("journey-new-mac");
    journey.startSetup();
    journey.press("diagnosis-continue");

    for (const QString& fix : QStringList{"clt", "shell-config", "homebrew", "brew:warp"}) {
        ASSERT_TRUE(journey.restsOn(Kind::stage)) << fix.toStdString();
        if (fix == "clt")
            journey.shoot("first-stage");
        journey.installFix(fix);
    }
    ASSERT_TRUE(journey.restsOn(Kind::keepGoingGate));
    EXPECT_TRUE(journey.model().verifyResult()->passed);
    journey.shoot("keep-going");
    journey.press("keep-going");

    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "ai-claude");
    journey.shoot("optional-stage");
    journey.install("ai-claude"); // both ticked at first
    // ChatGPT and Codex, the example project, the recommended skills, the first editor and
    // Git; the MCP servers, the languages and the agent note skipped.
    while (journey.restsOn(Kind::stage)) {
        const QString stage = journey.stage();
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
    // open (Claude Desktop from /Applications), and no answer that Return would give.
    ASSERT_TRUE(spinUntil([&] { return !journey.model().outcomeAudit().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return findVisible(journey.window(), "outcome-checklist"); }));
    EXPECT_EQ(journey.titleSize(), journey.summaryTitleSize);
    QStringList listed;
    for (const auto& section : journey.model().outcomeAudit())
        listed << section.items;
    for (const char* item : {"Git name and email set", "Signed in to GitHub",
                             "Example project in Documents: AI-Simple-Project", "Skills added: "})
        EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(),
                                [&](const QString& it) { return it.startsWith(item); }))
            << item << " in " << listed.join(" | ").toStdString();
    EXPECT_EQ(findDefaultButton(journey.window()), nullptr);
    const auto top = [&](const char* name) {
        return findVisible(journey.window(), name)->mapTo(journey.window(), QPoint()).y();
    };
    EXPECT_LT(top("outcome-resolved"), top("outcome-checklist")); // asked above the long list
    journey.shoot("outcome");
    journey.press("open-Claude");
    EXPECT_TRUE(spinUntil([&] {
        return journey.urlOpener->opened.value(journey.urlOpener->opened.size() - 1) ==
               QUrl::fromLocalFile("/Applications/Claude.app");
    }));
    journey.doubleClick("outcome-resolved"); // one answer, however many presses
    ASSERT_TRUE(journey.restsOn(Kind::nps));
    EXPECT_TRUE(focusComesTo(journey.window(), "nps-done")) << journey.focused();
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
    EXPECT_TRUE(
        spinUntil([&] { return findVisible(journey.window(), "welcome-diagnose-button"); }));
    auto* root = static_cast<TOVRRootView*>(journey.window());
    EXPECT_TRUE(root->navigation().path().isEmpty());

    // What was installed, and the start-up files with the user's own kept beside them.
    for (const char* path :
         {"/Library/Developer/CommandLineTools", "/opt/homebrew/bin/brew", "/Applications/Warp.app",
          "/Applications/Claude.app", "/Applications/Zed.app"})
        EXPECT_TRUE(fs->fileExists(path)) << path;
    for (const char* file : {"/Users/dev/.zprofile", "/Users/dev/.zshrc"}) {
        const QByteArray now = fs->contents(file), before = fs->contents(QString(file) + ".bak");
        EXPECT_FALSE(before.isEmpty()) << file;
        EXPECT_TRUE(now.startsWith(before) && now != before) << file;
    }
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

// The same Mac where the user cancels the Command Line Tools install and the shell files
// cannot be written: each stage stays until skipped, Back steps back through them,
// verification fails and shows what the verifier printed; the user checks again, steps back,
// re-runs the setup, then answers "Not quite" and dismisses the score card.
TEST(SetupJourney, ACancelledAndAFailedInstallLeadToAFailedVerification) {
    RecordedTelemetry telemetry;
    Journey journey(std::chrono::milliseconds(100)); // slow enough to cancel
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
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "clt"); // canceled: the stage stays
    journey.skip();
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    ASSERT_EQ(journey.stage(), "shell-config");
    // "‹ Back" goes to the page before, inside the workflow, and on again from there.
    journey.press("navigation-back");
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "clt");
    journey.skip();
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    ASSERT_EQ(journey.stage(), "shell-config");
    journey.installFix("shell-config");
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "shell-config"); // failed: the stage stays
    // and says so, with what the step changed before it stopped.
    const auto* failure = findVisible<QLabel>(journey.window(), "stage-failure");
    EXPECT_TRUE(failure && failure->text().startsWith("“Set up my shell” didn't finish (exit code "
                                                      "1). Already done before it stopped: "
                                                      "Configured ~/.zprofile"));
    journey.shoot("failed-stage");
    while (journey.restsOn(Kind::stage))
        journey.skip();
    EXPECT_EQ(journey.stages,
              (QStringList{"clt", "shell-config", "clt", "shell-config", "homebrew", "warp"}));

    // The failed outcome offers what its explainer says the user can do, the default being to
    // re-run the setup, never an answer; the verifier's words come after a sentence of ours.
    const auto failedOutcome = [&] {
        EXPECT_EQ(journey.model().step().kind, Kind::outcome);
        EXPECT_EQ(shownHeading(journey.window()),
                  journey.model().plugins().spineCopy->notReadyTitle());
        EXPECT_TRUE(focusComesTo(journey.window(), "outcome-rerun")) << journey.focused();
        EXPECT_NE(findVisible(journey.window(), "outcome-try-again"), nullptr);
        EXPECT_NE(findVisible(journey.window(), "outcome-verify-report"), nullptr);
        auto* output = findVisible<QLabel>(journey.window(), "outcome-verify-output");
        EXPECT_TRUE(output && output->text() == journey.model().verifyResult()->rawOutput);
        EXPECT_EQ(findVisible(journey.window(), "outcome-checklist"), nullptr);
    };
    failedOutcome();
    journey.shoot("outcome");
    journey.press("outcome-try-again"); // checks again, and fails again
    ASSERT_TRUE(journey.restsOn(Kind::outcome));
    failedOutcome();
    EXPECT_NE(findVisible(journey.window(), "outcome-checked-again"), nullptr); // it shows it did
    journey.press("navigation-back"); // the last stage, past the checks
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "warp");
    journey.skip();
    ASSERT_TRUE(journey.restsOn(Kind::outcome));
    journey.pressReturn("outcome-rerun");
    ASSERT_TRUE(journey.restsOn(Kind::diagnosisSummary));
    journey.press("diagnosis-continue");
    ASSERT_TRUE(journey.restsOn(Kind::stage));
    EXPECT_EQ(journey.stage(), "clt"); // the first stage still to do
    while (journey.restsOn(Kind::stage))
        journey.skip();
    failedOutcome();
    journey.press("outcome-blocked");
    ASSERT_TRUE(journey.restsOn(Kind::nps));
    journey.press("nps-dismiss"); // the step's one question gone, the step ends with it
    EXPECT_TRUE(
        spinUntil([&] { return findVisible(journey.window(), "welcome-diagnose-button"); }));

    EXPECT_FALSE(fs->fileExists("/Library/Developer/CommandLineTools"));
    bool isFolder = false;
    EXPECT_TRUE(fs->fileExists("/Users/dev/.zshrc", &isFolder) && isFolder);
    EXPECT_FALSE(fs->fileExists("/Users/dev/.zshrc.bak"));
    EXPECT_EQ(telemetry.count("remediation_applied"), 2);
    EXPECT_EQ(telemetry.count("remediation_completed"), 0);
    EXPECT_EQ(telemetry.count("remediation_failed"), 1);
    EXPECT_EQ(telemetry.count("verify_failed"), 4); // each check: Try again, Back, re-run too
    const auto reported = telemetry.withName("outcome_reported");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].value("self_report").toString(), "not_resolved");
    EXPECT_EQ(telemetry.count("nps_dismissed"), 1);
    EXPECT_EQ(telemetry.count("nps_submitted"), 0);
}

// A Mac already set up, whose user gave a score in an earlier run: the summary leads
// straight to verification, and "Yes, all set" straight back to the welcome screen.
TEST(SetupJourney, ASetUpMacGoesFromTheSummaryToVerificationAndEndsWithoutAScore) {
    Journey journey;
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
    journey.press("outcome-resolved");
    EXPECT_TRUE(
        spinUntil([&] { return findVisible(journey.window(), "welcome-diagnose-button"); }));
    auto* root = static_cast<TOVRRootView*>(journey.window());
    EXPECT_TRUE(root->navigation().path().isEmpty());

    QStringList names = telemetry.names();
    names.removeAll("app_launched");
    names.removeAll("network_check");
    names.removeAll("disk_space_check");
    EXPECT_EQ(names, (QStringList{"consent_given", "diagnosis_reached", "verify_passed",
                                  "outcome_reported"}));
}
