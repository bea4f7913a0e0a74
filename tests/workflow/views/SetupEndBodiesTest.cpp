/*
 * Checks the bodies at the end of the setup flow: the interstitial, the keep-going gate, the
 * outcome page and the feedback page. The EndBodies fixture builds a fixture Mac, a screen context
 * on its services, and recorded telemetry. modelAt() drives a SetupFlowModel through diagnosis and
 * verification using a scripted prober, spine and verifier, then sets the step under test. Each
 * body is built on that model and shown, buttons are clicked through the widget driver, and
 * navigation, the URL opener, the file revealer and telemetry are read afterwards. GuiThreadLooks
 * wraps the file system to count where and how often app and example folders are looked up.
 */
#include "support/FixtureMac.h"
#include "support/ForwardingFileSystem.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"
#include "workflow/SetupFlowTestSupport.h"

#include "model/BasicSetupStage.h"
#include "products/cli/CliProductConfig.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/Typography.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/views/SetupEndBodies.h"

#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using Step = SetupFlowModel::Step;
using C = SetupDiagnosisClassification;

namespace {

using Row = setupflow::Script::Row;

// Counts the looks into the Applications and Documents folders made on the GUI thread.
class GuiThreadLooks final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::fileExists;
    using ForwardingFileSystem::ForwardingFileSystem;
    // Counts the call, then forwards it, so the answer never changes. A path under Applications
    // looked up on the GUI thread raises both onGuiThread and applicationLooks. A Documents path
    // raises onGuiThread only when looked up on that thread.
    bool fileExists(const QString& path) const override {
        if (QThread::currentThread() == qApp->thread() &&
            (path.contains("/Applications/") || path.contains("/Documents/")))
            ++onGuiThread;
        if (path.contains("/Applications/"))
            ++applicationLooks;
        if (path.endsWith("/Documents/AI-Coding-Project"))
            ++exampleReads;
        return ForwardingFileSystem::fileExists(path);
    }
    // The counters are atomic and mutable because fileExists is const and may run on worker
    // threads while the test reads them.
    mutable std::atomic<int> onGuiThread{0};
    mutable std::atomic<int> applicationLooks{0};
    mutable std::atomic<int> exampleReads{0};
};

class EndBodies : public ::testing::Test {
protected:
    // Hands the fixture Mac's profile to the screen context before any model is built.
    EndBodies() { screens_.profile->set(mac_.profiler().profile()); }

    // A model that has verified and now shows `step`.
    SetupFlowModel& modelAt(const Step& step, SetupVerificationResult result,
                            QList<Row> rows = {}) {
        // One script feeds the prober, spine and verifier, so the rows and the result given here
        // are what the model meets at every stage.
        auto script = std::make_shared<setupflow::Script>();
        script->rows = std::move(rows);
        script->verification = std::move(result);
        ProductConfig config = cliProduct();
        config.prober = std::make_shared<setupflow::ScriptedProber>(script);
        config.spineProvider = std::make_shared<setupflow::ScriptedSpine>(script);
        config.verifier = std::make_shared<setupflow::ScriptedVerifier>(script);
        // Each call replaces model_ and destroys the model an earlier call returned, so tests
        // switch to the newly returned reference.
        model_ = std::make_unique<SetupFlowModel>(config, screens_.context);
        model_->start();
        // The step is set to verifying by hand before verify(). After the result arrives, settle
        // lets its queued effects land before the final step is set.
        EXPECT_TRUE(spinUntil([&] { return model_->step() == Step::diagnosisSummary(); }));
        model_->setStep(Step::verifying());
        model_->verify();
        EXPECT_TRUE(spinUntil([&] { return model_->verifyResult().has_value(); }));
        settle();
        model_->setStep(step);
        return *model_;
    }

    // Gives every body the same 640 by 480 size and lets layout finish before the body is
    // returned.
    template <class W> std::unique_ptr<W> shown(std::unique_ptr<W> widget) {
        widget->resize(640, 480);
        widget->show();
        settle();
        return widget;
    }

    // The user-defaults key that marks feedback as already submitted: the CLI product's prefix
    // plus ".nps_submitted".
    QString npsKey() const { return cliProduct().userDefaultsPrefix + ".nps_submitted"; }

    // Members are built in declaration order, so mac_ exists before screens_ takes its services
    // and environment.
    ScopedProductConfig product_{cliProduct()};
    RecordedTelemetry telemetry_;
    FixtureMac mac_{FixtureMac::Kind::developerAppleSilicon};
    TestScreenContext screens_{mac_.services(), mac_.environment()};
    std::unique_ptr<SetupFlowModel> model_;
};

} // namespace

TEST_F(EndBodies, InterstitialAndGateButtonsMoveTheStep) {
    // The fixable optional claude-desktop row is where keep-going is expected to lead below.
    auto& model = modelAt(Step::interstitial(), {"ok", true},
                          {{StageID::shellConfig, DomainPlacement::optional, C::ready},
                           {StageID::claudeDesktop, DomainPlacement::optional, C::fixable}});
    auto interstitial = shown(std::make_unique<InterstitialBody>(
        screens_.context, &model,
        SpineRenderPolicy::InterstitialScreen{"W", "H", "B", "Got it", QString("Billed monthly."),
                                              ""}));
    EXPECT_EQ(findVisible<QLabel>(interstitial.get(), "interstitial-disclosure")->text(),
              "Billed monthly.");
    saveScreenshot(interstitial.get(), "workflow-interstitial-body");
    // Continue on the interstitial moves the step on to verifying.
    clickButton(interstitial.get(), "paid-plan-continue");
    EXPECT_EQ(model.step(), Step::verifying());

    model.setStep(Step::keepGoingGate());
    auto gate = shown(std::make_unique<KeepGoingButtons>(screens_.context, &model));
    clickButton(gate.get(), "keep-going");
    EXPECT_EQ(model.step(), Step::stage("claude-desktop"));
    clickButton(gate.get(), "finish-here"); // drawn for a gate no longer shown
    EXPECT_EQ(model.step(), Step::stage("claude-desktop"));
    // Once the gate is current again, finish-here takes the flow to the outcome.
    model.setStep(Step::keepGoingGate());
    clickButton(gate.get(), "finish-here");
    EXPECT_EQ(model.step(), Step::outcome());
}

TEST_F(EndBodies, OutcomeShowsTheChecklistOrTheVerifiersOwnOutput) {
    auto& model = modelAt(Step::outcome(), {"ok", true},
                          {{StageID::shellConfig, DomainPlacement::primary, C::fixable}});
    auto body = shown(std::make_unique<OutcomeBody>(screens_.context, &model));
    // A passing verification with no apps listed.
    body->setVerification(true, {});
    auto* checklist = findVisible(body.get(), "outcome-checklist");
    ASSERT_NE(checklist, nullptr);
    EXPECT_EQ(findVisible(body.get(), "Foundation"), nullptr);
    // The Foundation group appears only after the audit is built and arrives later, hence the
    // wait.
    model.buildOutcomeAudit();
    ASSERT_TRUE(spinUntil([&] { return findVisible(body.get(), "Foundation") != nullptr; }));
    EXPECT_EQ(findVisible(body.get(), "outcome-verify-output"), nullptr);
    // The question follows what it asks about.
    const auto top = [&](const char* name) {
        return findVisible(body.get(), name)->mapTo(body.get(), QPoint()).y();
    };
    EXPECT_LT(top("outcome-checklist"), top("outcome-resolved"));
    EXPECT_EQ(findVisible(body.get(), "outcome-unfinished"), nullptr);
    saveScreenshot(body.get(), "workflow-outcome-passed-body");

    // A step that failed and was skipped: named, and the heading no longer says "all".
    model.setStep(Step::stage("shell-config"));
    // A stage install is requested and then finished as a failure, so the outcome page has a
    // skipped step to name.
    ASSERT_TRUE(model.requestInstall({{}, "Set up my shell", {}, false, StageID::shellConfig}));
    model.finishStageAfterInstall(SetupActionOutcome::failure,
                                  "“Set up my shell” didn't finish (exit code 1).");
    model.setStep(Step::outcome());
    auto* unfinished = findVisible(body.get(), "outcome-unfinished");
    ASSERT_NE(unfinished, nullptr);
    QStringList words;
    for (auto* label : unfinished->findChildren<QLabel*>())
        words << label->text();
    EXPECT_EQ(words,
              (QStringList{"Didn't finish", "“Set up my shell” didn't finish (exit code 1)."}));
    for (auto* label : checklist->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("All tools")) << label->text().toStdString();
    // The unfinished block now sits above the checklist.
    EXPECT_LT(top("outcome-unfinished"), top("outcome-checklist"));
    // A page that says it isn't ready: "Yes, all set" keeps its look, but Return answers
    // nothing, and the focus begins on "Not quite".
    EXPECT_TRUE(isDrawnAsDefault(findVisible<QPushButton>(body.get(), "outcome-resolved")));
    EXPECT_EQ(findDefaultButton(body.get()), nullptr);
    EXPECT_EQ(firstFocus(body.get()), findVisible(body.get(), "outcome-blocked"));
    saveScreenshot(body.get(), "workflow-outcome-after-skipped-failure");

    // Leading and trailing blank lines are kept, because the label must show the verifier's output
    // exactly and as plain text.
    const QString output = "\nxcode-select: error: no developer tools\n\n";
    auto& failed = modelAt(Step::outcome(), {output, false, 1});
    auto second = shown(std::make_unique<OutcomeBody>(screens_.context, &failed));
    // A failed verification hides the checklist even when an app is listed.
    second->setVerification(false, {{"Open Zed", "Zed.app"}});
    saveScreenshot(second.get(), "workflow-outcome-failed-body");
    EXPECT_EQ(findVisible(second.get(), "outcome-checklist"), nullptr);
    auto* shownOutput = findVisible<QLabel>(second.get(), "outcome-verify-output");
    ASSERT_NE(shownOutput, nullptr);
    EXPECT_EQ(shownOutput->text(), output);
    EXPECT_EQ(shownOutput->textFormat(), Qt::PlainText);

    // Output that is only whitespace shows no output label at all.
    auto& blank = modelAt(Step::outcome(), {" \n\t\n", false, 1});
    auto third = shown(std::make_unique<OutcomeBody>(screens_.context, &blank));
    third->setVerification(false, {});
    EXPECT_EQ(findVisible(third.get(), "outcome-verify-output"), nullptr);
}

TEST_F(EndBodies, AppsOpenFromTheFirstApplicationsFolderThatHoldsThem) {
    auto fs = mac_.fs();
    fs->createFolder("/Applications/Zed.app"); // and in ~/Applications
    // The second app now exists only in the home Applications folder, and the third in neither.
    fs->moveItem("/Applications/Visual Studio Code.app",
                 "/Users/dev/Applications/Visual Studio Code.app");
    fs->removeItem("/Applications/ChatGPT.app");
    // The folders are looked in off the GUI thread: a disk that hangs must not freeze it.
    auto looks = std::make_shared<GuiThreadLooks>(fs);
    // The counting wrapper is installed before modelAt, so both the model and the body use it.
    screens_.context.services.fs = looks;
    auto& model = modelAt(Step::outcome(), {"ok", true});
    auto body = shown(std::make_unique<OutcomeBody>(screens_.context, &model));
    EXPECT_EQ(findVisible(body.get(), "show-example-projects"), nullptr);
    body->setVerification(true, {{"Open Zed", "Zed.app"},
                                 {"Open VS Code", "Visual Studio Code.app"},
                                 {"Open ChatGPT", "ChatGPT.app"}});

    clickButton(body.get(), "open-Zed");
    ASSERT_TRUE(spinUntil([&] { return screens_.urlOpener->opened.size() == 1; }));
    clickButton(body.get(), "open-Visual Studio Code");
    ASSERT_TRUE(spinUntil([&] { return screens_.urlOpener->opened.size() == 2; }));
    // The third app must be looked for in both folders, which is two looks, and nothing opens for
    // it.
    const int looked = looks->applicationLooks;
    clickButton(body.get(), "open-ChatGPT"); // in neither folder: nothing at all
    ASSERT_TRUE(spinUntil([&] { return looks->applicationLooks == looked + 2; }));
    EXPECT_EQ(screens_.urlOpener->opened,
              (QList<QUrl>{QUrl::fromLocalFile("/Applications/Zed.app"),
                           QUrl::fromLocalFile("/Users/dev/Applications/Visual Studio Code.app")}));
    // Only the two apps that opened are recorded, in click order.
    const auto opened = telemetry_.withName("app_opened");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].value("app").toString(), "Visual Studio Code");

    // A folder made while the screen is up shows the button on the next change.
    fs->createFile("/Users/dev/Documents/AI-Coding-Project/README.md", "# Coding");
    // Emitting changed makes the body look for the example folders again.
    Q_EMIT model.changed();
    ASSERT_TRUE(spinUntil([&] { return findVisible(body.get(), "show-example-projects"); }));
    clickButton(body.get(), "show-example-projects");
    EXPECT_EQ(screens_.fileRevealer->reveals,
              QList<QStringList>{{"/Users/dev/Documents/AI-Coding-Project"}});
    // Both folders: one reveal that selects them together. Telling of them reads no more.
    fs->createFile("/Users/dev/Documents/AI-Simple-Project/README.md", "# Simple");
    // Reads of the first example folder so far. The next change may add one read, and no more may
    // follow within 300 ms.
    const int reads = looks->exampleReads;
    Q_EMIT model.changed();
    ASSERT_TRUE(spinUntil([&] { return model.exampleFolders().size() == 2; }));
    EXPECT_FALSE(spinUntil([&] { return looks->exampleReads > reads + 1; }, 300));
    clickButton(body.get(), "show-example-projects");
    EXPECT_EQ(screens_.fileRevealer->reveals.last(),
              (QStringList{"/Users/dev/Documents/AI-Simple-Project",
                           "/Users/dev/Documents/AI-Coding-Project"}));
    // Every app and example lookup in this test ran off the GUI thread.
    EXPECT_EQ(looks->onGuiThread, 0);
}

// A second press, on either answer, reports nothing more.
TEST_F(EndBodies, OneAnswerPerOutcomeScreen) {
    // A second click on either answer must report nothing more.
    auto& model = modelAt(Step::outcome(), {"ok", false});
    auto body = shown(std::make_unique<OutcomeBody>(screens_.context, &model));
    screens_.navigation->setPath({Screen::setupWorkflow()});
    auto* resolved = findVisible<QPushButton>(body.get(), "outcome-resolved");
    ASSERT_NE(resolved, nullptr);
    resolved->click();
    resolved->click();
    auto* blocked = findVisible<QPushButton>(body.get(), "outcome-blocked");
    blocked->click();
    const auto reported = telemetry_.withName("outcome_reported");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].value("self_report").toString(), "resolved");
    // With no feedback given before, the answer moves to the feedback step and leaves navigation
    // as it was.
    EXPECT_EQ(model.step(), Step::nps());
    EXPECT_EQ(screens_.navigation->path().size(), 1);

    // Feedback given before: the answer leaves the workflow.
    screens_.userDefaults->set(QVariant(true), npsKey());
    auto& again = modelAt(Step::outcome(), {"ok", false});
    auto second = shown(std::make_unique<OutcomeBody>(screens_.context, &again));
    clickButton(second.get(), "outcome-blocked");
    EXPECT_TRUE(screens_.navigation->path().isEmpty());
    EXPECT_EQ(telemetry_.count("outcome_reported"), 2);
}

TEST_F(EndBodies, DoneLeavesAndRecordsADismissalOnlyWhenTheCardReportedNothing) {
    auto& model = modelAt(Step::nps(), {"ok", true});
    auto body = shown(std::make_unique<NPSBody>(screens_.context, &model));
    screens_.navigation->setPath({Screen::setupWorkflow()});
    saveScreenshot(body.get(), "workflow-nps-body");
    auto* done = findDefaultButton(body.get());
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->objectName(), "nps-done");
    // Two clicks record one dismissal, resolve the feedback step and leave the workflow.
    clickButton(body.get(), "nps-done");
    clickButton(body.get(), "nps-done");
    EXPECT_EQ(telemetry_.count("nps_dismissed"), 1);
    EXPECT_TRUE(model.npsResolved());
    EXPECT_TRUE(screens_.navigation->path().isEmpty());

    // Dismissed through the card: "Done" adds no second dismissal.
    auto& dismissed = modelAt(Step::nps(), {"ok", true});
    auto second = shown(std::make_unique<NPSBody>(screens_.context, &dismissed));
    clickButton(second.get(), "nps-dismiss");
    EXPECT_EQ(telemetry_.count("nps_dismissed"), 2);
    // Done after the card's dismiss adds no second dismissal.
    clickButton(second.get(), "nps-done");
    EXPECT_EQ(telemetry_.count("nps_dismissed"), 2);
}
