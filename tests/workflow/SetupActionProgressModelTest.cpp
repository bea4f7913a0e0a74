/*
 * Tests the model behind the install sheet, which runs a list of fixes in order, collects their
 * output lines and reports one outcome. Each case builds a Sheet that wires the model to a
 * scripted starter, a line-counting clipboard and a fake URL opener, scripts how each fix ends,
 * then starts the model and spins the event loop until it stops running. Assertions read the log
 * lines, the outcome text and failure report, the telemetry caught by RecordedTelemetry, and the
 * outcomes from the finished signal, which these cases see only after continueOn or cancel.
 */
#include "support/FakeDesktop.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/ScriptedFixStarter.h"
#include "support/SpinUntil.h"

#include "model/ProductConfig.h"
#include "products/cli/CliProductConfig.h"
#include "services/SetupRemediationRunner.h"
#include "telemetry/TelemetryText.h"
#include "workflow/SetupActionProgressModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using Event = StreamEvent;

// A clipboard that notes how many log lines the sheet had when the code arrived.
class LineCountingClipboard final : public ClipboardWriting {
public:
    // Records the model's line count at the moment the code arrives, so a test can tell where the
    // copy fell among the log lines; -1 means no model was attached.
    void setText(const QString& text) override {
        texts.append(text);
        linesWhenSet.append(model ? model->lines().size() : -1);
    }
    SetupActionProgressModel* model = nullptr;
    QStringList texts;
    QList<qsizetype> linesWhenSet;
};

// One sheet's run over scripted fixes, with the outcomes it reported.
struct Sheet {
    // The members fixes_, clipboard and opener are declared before model, so they are built before
    // the model's initializer uses them; reordering the fields would hand the model unbuilt
    // objects.
    Sheet(QList<SetupRemediation> fixes, bool continuesPastFailure)
        : model({"Install", std::move(fixes), continuesPastFailure}, fixes_.starter(), clipboard,
                opener) {
        clipboard->model = &model;
        // Every finished emission is kept, so a test can prove an end was reported exactly once.
        QObject::connect(&model, &SetupActionProgressModel::finished,
                         [this](SetupActionOutcome outcome) { outcomes.append(outcome); });
    }
    // Returns false if spinUntil gives up before the model stops, which the tests turn into an
    // assertion failure.
    bool runToEnd() {
        model.start();
        return spinUntil([&] { return !model.isRunning(); });
    }

    // A fix given no script ends in success here, as the success and product cases rely on.
    ScriptedFixStarter fixes_;
    std::shared_ptr<LineCountingClipboard> clipboard = std::make_shared<LineCountingClipboard>();
    std::shared_ptr<FakeURLOpener> opener = std::make_shared<FakeURLOpener>();
    SetupActionProgressModel model;
    QList<SetupActionOutcome> outcomes;
};

// The fixes the run reported failed, each as "<id> <exit code>".
QStringList failedFixes(RecordedTelemetry& telemetry) {
    QStringList failed;
    for (const auto& event : telemetry.withName("remediation_failed")) {
        // Every failure these tests provoke is a nonzero exit, including the -1 of a stream that
        // ends without a completion.
        EXPECT_EQ(event["reason"].toString(), "nonzero_exit");
        failed << event["remediation_id"].toString() + ' ' +
                      QString::number(event["exit_code"].toInteger());
    }
    return failed;
}

QString didNotFinish(const SetupRemediation& fix, int code) {
    // Matches the model's sentence exactly, curly quotes included; with kGh and 2 it ends "(exit
    // code 2)." and the model may append the fix's first output line.
    return "“" + fix.title() + "” didn't finish (exit code " + QString::number(code) + ").";
}

const SetupRemediation kGh = SetupRemediation::installGh();
const SetupRemediation kUv = SetupRemediation::installUv();
const SetupRemediation kRustup = SetupRemediation::installRustup();

} // namespace

TEST(SetupActionProgress, TheFirstFailureDecidesAndStopsTheRunUnlessItContinuesPastFailures) {
    {
        RecordedTelemetry telemetry;
        Sheet sheet({kGh, kUv, kRustup}, true);
        // The gh fix exits 2 and prints one line; uv exits 5 with no output; rustup is unscripted
        // and succeeds.
        sheet.fixes_.exits(kGh.id(), 2, {"gh failed"});
        sheet.fixes_.exits(kUv.id(), 5);
        ASSERT_TRUE(sheet.runToEnd());
        EXPECT_EQ(sheet.fixes_.callNames(), QStringList({kGh.id(), kUv.id(), kRustup.id()}));
        // The third recorded field names the thread the fix was started on.
        for (const auto& call : sheet.fixes_.calls())
            EXPECT_EQ(call[2], "worker") << "a fix was started on the GUI thread";
        // Why, as the sheet says it and a screen reader speaks it.
        EXPECT_EQ(sheet.model.outcomeText(), didNotFinish(kGh, 2) + " gh failed.");
        EXPECT_EQ(sheet.model.failureReport(), didNotFinish(kGh, 2) + " gh failed.");
        // Applied counts every started fix (3), failed counts gh and uv, completed counts only
        // rustup; the outcome still names gh, the first failure.
        EXPECT_EQ(telemetry.count("remediation_applied"), 3);
        EXPECT_EQ(failedFixes(telemetry), QStringList({kGh.id() + " 2", kUv.id() + " 5"}));
        EXPECT_EQ(telemetry.count("remediation_completed"), 1);
        sheet.model.continueOn();
        EXPECT_EQ(sheet.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::failure});
    }
    {
        RecordedTelemetry telemetry;
        // Without continuing past failures the run stops at gh, so uv and rustup are never
        // started.
        Sheet sheet({kGh, kUv, kRustup}, false);
        // Why, in the fix's own words, before what it had done.
        sheet.fixes_.exits(kGh.id(), 2,
                           {"Couldn't update ~/.zshrc: it is a folder.", "Created ~/.env", ""});
        ASSERT_TRUE(sheet.runToEnd());
        EXPECT_EQ(sheet.fixes_.callNames(), QStringList{kGh.id()});
        EXPECT_EQ(sheet.model.outcomeText(),
                  didNotFinish(kGh, 2) + " Couldn't update ~/.zshrc: it is a folder.");
        // The report adds the fix's later lines as already done; the trailing empty line is
        // dropped.
        EXPECT_EQ(sheet.model.failureReport(),
                  didNotFinish(kGh, 2) + " Couldn't update ~/.zshrc: it is a folder. Already "
                                         "done before it stopped: Created ~/.env");
        // The exact list shows no completion event was sent for the stopped run.
        EXPECT_EQ(telemetry.names(), QStringList({"remediation_applied", "remediation_failed"}));
    }
    {
        // An empty list is a success at once; a stream that ends without a completion is -1.
        Sheet empty({}, false);
        ASSERT_TRUE(empty.runToEnd());
        EXPECT_EQ(empty.model.outcomeText(), "Done — every step finished.");
        RecordedTelemetry telemetry;
        Sheet silent({kGh}, false);
        // The true flag lets the stream end after its events; the cancel case passes false to
        // leave it open.
        silent.fixes_.script(kGh.id(), {{Event::output("no code")}, true});
        ASSERT_TRUE(silent.runToEnd());
        // No completed event arrived, so the exit code reads as -1 and the first output line
        // becomes the reason.
        EXPECT_EQ(silent.model.outcomeText(), didNotFinish(kGh, -1) + " no code.");
        EXPECT_EQ(failedFixes(telemetry), QStringList{kGh.id() + " -1"});
        empty.model.continueOn();
        EXPECT_EQ(empty.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::success});
    }
}

TEST(SetupActionProgress, TheMiseLanguagesAreSkippedAfterMiseFailed) {
    RecordedTelemetry telemetry;
    const auto mise = SetupRemediation::installMise();
    const auto node = SetupRemediation::installNodeViaMise();
    // Node depends on mise, so mise's failure skips node while uv, independent, still runs.
    Sheet sheet({mise, node, kUv}, true);
    sheet.fixes_.exits(mise.id(), 1);
    ASSERT_TRUE(sheet.runToEnd());
    EXPECT_EQ(sheet.fixes_.callNames(), QStringList({mise.id(), kUv.id()}));
    EXPECT_TRUE(sheet.model.lines().contains("Skipping " + node.title() +
                                             " — it needs a step that didn't finish."));
    // The skipped node fix is neither started nor counted as applied.
    EXPECT_EQ(telemetry.count("remediation_applied"), 2);
    EXPECT_EQ(failedFixes(telemetry), QStringList{mise.id() + " 1"});
    // Mise printed nothing, so no reason follows the sentence.
    EXPECT_EQ(sheet.model.outcomeText(), didNotFinish(mise, 1));
}

TEST(SetupActionProgress, SignInPutsTheCodeOnTheClipboardBeforeItsLineThenOpensThePage) {
    const auto auth = SetupRemediation::githubAuth();
    Sheet sheet({auth}, false);
    // The first browser event carries a code and a valid URL; the second has neither, so it opens
    // nothing but still logs a line.
    sheet.fixes_.script(auth.id(),
                        {{Event::output("! First copy your one-time code: AB12-CD34"),
                          Event::openBrowser("https://github.com/login/device", "AB12-CD34"),
                          Event::openBrowser("not a url at all"), Event::completed(0)},
                         true});
    ASSERT_TRUE(sheet.runToEnd());
    EXPECT_EQ(sheet.clipboard->texts, QStringList{"AB12-CD34"});
    // One line means the code was copied after the output line and before the browser line was
    // added.
    EXPECT_EQ(sheet.clipboard->linesWhenSet, QList<qsizetype>{1});
    // mid(1) skips the fix's own output line.
    EXPECT_EQ(sheet.model.lines().mid(1),
              QStringList({"Opened your browser. Your one-time code is AB12-CD34 (copied to the "
                           "clipboard) — paste it and authorize.",
                           "Opened your browser — follow the GitHub sign-in there."}));
    EXPECT_EQ(sheet.opener->opened, QList<QUrl>{QUrl("https://github.com/login/device")});
}

TEST(SetupActionProgress, CancelReportsAtOnceAndTheLeftFixCanNeitherCountNorContinue) {
    RecordedTelemetry telemetry;
    Sheet sheet({kGh, kUv}, true);
    // The false flag keeps gh's stream open, so the fix is still running when cancel arrives.
    sheet.fixes_.script(kGh.id(), {{Event::output("Downloading…")}, false});
    sheet.model.start();
    ASSERT_TRUE(spinUntil([&] { return sheet.model.lines().size() == 1; }));

    sheet.model.cancel();
    // Reported before the child has stopped; the fix's task is canceled, which stops it.
    EXPECT_EQ(sheet.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::canceled});
    EXPECT_EQ(sheet.model.outcomeText(), "Canceled before every step finished.");
    EXPECT_TRUE(spinUntil([&] { return sheet.fixes_.canceledNames() == QStringList{kGh.id()}; }));
    ASSERT_TRUE(spinUntil(noWorkerRunning));
    // Delivers anything the worker queued on its way out, so a late completion would show up in
    // the checks below.
    QCoreApplication::sendPostedEvents(); // whatever the fix's end set off, were it anything
    sheet.model.continueOn();
    sheet.model.cancel();
    // Neither continueOn nor a second cancel adds an outcome, and uv is never started.
    EXPECT_EQ(sheet.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::canceled});
    EXPECT_EQ(sheet.fixes_.callNames(), QStringList{kGh.id()});
    EXPECT_EQ(sheet.model.lines(), QStringList{"Downloading…"});
    EXPECT_EQ(telemetry.names(), QStringList{"remediation_applied"});
}

TEST(SetupActionProgress, EachEndIsReportedOnceAndARunnerCancelIsNoFailure) {
    {
        Sheet sheet({kGh}, false);
        ASSERT_TRUE(sheet.runToEnd());
        // Repeated continueOn and a trailing cancel still leave one success.
        sheet.model.continueOn();
        sheet.model.continueOn();
        sheet.model.cancel();
        EXPECT_EQ(sheet.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::success});
    }
    {
        // A refused password: the runner cancels; nothing fails, nothing more runs.
        RecordedTelemetry telemetry;
        Sheet sheet({kGh, kUv}, true);
        // A canceled event from the runner ends the run as canceled, with no failure telemetry and
        // no outcome until continueOn; uv is not started even though the run continues past
        // failures.
        sheet.fixes_.script(kGh.id(), {{Event::canceled()}, true});
        ASSERT_TRUE(sheet.runToEnd());
        EXPECT_EQ(sheet.model.outcomeText(), "Canceled before every step finished.");
        EXPECT_TRUE(sheet.outcomes.isEmpty());
        EXPECT_EQ(telemetry.names(), QStringList{"remediation_applied"});
        sheet.model.continueOn();
        EXPECT_EQ(sheet.outcomes, QList<SetupActionOutcome>{SetupActionOutcome::canceled});
    }
}

TEST(SetupActionProgress, PasswordReasonAndAgentEventsFollowTheProduct) {
    ProductConfig config = cliProduct();
    // With the product-wide reason cleared, only uv has a reason of its own; the repair fix falls
    // back to the display name.
    config.spinePolicy.privilegedActionReason = std::nullopt;
    config.spinePolicy.privilegedReasons = {{kUv.id(), "Install uv"}};
    ScopedProductConfig product(config);
    RecordedTelemetry telemetry;
    const auto repair = SetupRemediation::repairPath("/Users/" + currentUserName() + "/.local/bin");
    const auto claude = SetupRemediation::installClaudeCLI();
    Sheet sheet({kUv, repair, claude}, false);
    ASSERT_TRUE(sheet.runToEnd());
    const auto calls = sheet.fixes_.calls();
    ASSERT_EQ(calls.size(), 3);
    // The second field of each call is the password reason shown for that fix.
    EXPECT_EQ(calls[0][1], "Install uv");
    EXPECT_EQ(calls[1][1], config.displayName);
    // The telemetry replaces the user's name in the path with ~; when the name is empty the
    // directory is sent unchanged.
    EXPECT_EQ(telemetry.withName("claude_path_repaired").value(0)["directory"].toString(),
              currentUserName().isEmpty() ? repair.as<SetupRemediation::RepairPath>()->directory
                                          : "/Users/~/.local/bin");
    EXPECT_EQ(telemetry.withName("claude_cli_installed").value(0)["method"].toString(), "brew");
}

TEST(SetupActionProgress, TheLiveRunnerReachesTheLogAndTheOutcome) {
    // The runner itself, on a Mac without Homebrew: its guard line and -1 arrive like any fix's.
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    RecordedTelemetry telemetry;
    // The live runner is adapted by starterFor, and clipboard and opener are null since no fix
    // here copies or opens anything.
    SetupActionProgressModel model(
        {"Install", {kGh}, false},
        SetupActionProgressModel::starterFor(SetupRemediationRunner::live(mac.services())), nullptr,
        nullptr);
    model.start();
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    // On a Mac without Homebrew the runner's guard line is the only log line and the fix ends with
    // -1.
    EXPECT_EQ(model.lines(), QStringList{SetupRemediationRunner::kNoHomebrew});
    EXPECT_TRUE(model.outcomeText().startsWith(didNotFinish(kGh, -1) + " " +
                                               SetupRemediationRunner::kNoHomebrew))
        << model.outcomeText().toStdString();
    EXPECT_EQ(failedFixes(telemetry), QStringList{kGh.id() + " -1"});
}
