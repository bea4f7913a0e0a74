/*
 * Drives the remediation sheet through its states using scripted workers, a sandbox file system
 * and recorded outcomes. It checks which buttons show, what Esc, Return and the close box do, and
 * which outcome reaches the callback. The fixture shares one sandbox between the screen context's
 * services and the tests. present() wraps a Remediation in a sheet model over the scripted workers
 * and appends each reported outcome to outcomes. Because events stream in asynchronously, tests
 * wait with spinUntil and settle, and they hold each sheet in a QPointer so its deletion shows as
 * isNull. The last test runs the sheet over the demo Mac's live installers instead of scripts.
 */
#include "diagnosis/ScriptedRemediationWorkers.h"
#include "support/RecordedTelemetry.h"
#include "support/SandboxFileSystem.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "demo/DemoMac.h"
#include "diagnosis/StreamingRemediationModel.h"
#include "diagnosis/ZprofileDiffSheetModel.h"
#include "diagnosis/views/RemediationProgressDialog.h"
#include "model/ProductConfig.h"
#include "ui/ToolLocationsState.h"
#include "ui/views/LiveLogView.h"
#include "ui/views/MarkdownText.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>

#include <gmock/gmock.h>

using namespace tovr;
using namespace tovr::test;
using ::testing::ElementsAre;

namespace {

// Members are built in declaration order, so fs and workers exist before screen, whose services
// take fs.
class RemediationProgressDialogTest : public ::testing::Test {
protected:
    RemediationProgressDialogTest() {
        // Every test starts with a brew executable already present in the sandbox.
        fs->createExecutable("/opt/homebrew/bin/brew");
        window.resize(760, 720);
        window.show();
    }

    // The QPointer lets a test see the sheet being deleted; the callback keeps outcomes in arrival
    // order so ElementsAre can check both count and order.
    QPointer<RemediationProgressDialog> present(const Remediation& remediation) {
        QPointer<RemediationProgressDialog> dialog = RemediationProgressDialog::present(
            &window, screen.context,
            std::make_unique<RemediationSheetModel>(screen.context, remediation, workers),
            [this](const RemediationOutcome& outcome) { outcomes.append(outcome); });
        dialog->resize(640, 520);
        return dialog;
    }

    // The plain text of the sheet's Markdown label `name`.
    static QString shown(QWidget* dialog, const QString& name) {
        auto* label = findVisible<QLabel>(dialog, name);
        QTextDocument rendered;
        // A missing label renders as empty text, so the caller's expectation fails instead of the
        // test crashing on a null pointer.
        rendered.setHtml(label ? label->text() : QString());
        return rendered.toPlainText();
    }

    // The close box, and Esc with no Cancel on show, leave the sheet where it is.
    static void expectNotDismissable(RemediationProgressDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        // close() plays the close box; settle lets any deferred close or deletion run before
        // visibility is checked.
        dialog->close();
        settle();
        EXPECT_TRUE(dialog->isVisible());
    }

    static AppServices fixtureServices(std::shared_ptr<SandboxFileSystem> fs) {
        // No tool locations are known, so paths fall back to the plain home directory until a test
        // supplies others.
        AppServices services{ToolLocationsSource::fixed({})};
        services.fs = std::move(fs);
        services.isFixtureMode = true;
        return services;
    }

    RecordedTelemetry telemetry;
    std::shared_ptr<SandboxFileSystem> fs = std::make_shared<SandboxFileSystem>();
    std::shared_ptr<ScriptedRemediationWorkers> workers =
        std::make_shared<ScriptedRemediationWorkers>();
    // Must stay below fs: fixtureServices copies the shared pointer, and declared earlier it would
    // receive a null one.
    TestScreenContext screen{fixtureServices(fs)};
    // Parent for every sheet; the constructor shows it so the sheets can become visible.
    QWidget window;
    QList<RemediationOutcome> outcomes;
};

TEST_F(RemediationProgressDialogTest, ARunningInstallOffersOnlyCancelWhichEscPressesOnce) {
    // Three output lines with no completion event, so the install stays running for the whole
    // test.
    workers->script("installHomebrew",
                    {{StreamEvent::output("==> Checking for `sudo` access (which may request "
                                          "your password)..."),
                      StreamEvent::output("==> This script will install:"),
                      StreamEvent::output("/opt/homebrew/bin/brew")},
                     false});
    auto dialog = present(Remediation::installHomebrewThenWarp("warp"));
    EXPECT_EQ(dialog->minimumSize(), QSize(560, 420));
    // The model ends up with four lines for three scripted outputs; waiting for the count means
    // the stream has been consumed.
    ASSERT_TRUE(spinUntil([&] { return dialog->streamingModel()->lines().size() == 4; }));
    settle();
    // While running, Cancel is the only way out: there is no Continue.
    EXPECT_TRUE(findVisible(dialog, "remediation-cancel"));
    EXPECT_FALSE(findVisible(dialog, "remediation-continue"));
    EXPECT_TRUE(spinUntil([&] {
        return findVisible<LiveLogView>(dialog, "remediation-log")
            ->toPlainText()
            .endsWith("/opt/homebrew/bin/brew");
    }));
    saveScreenshot(dialog, "remediation-running");
    // The close box does not dismiss a running sheet.
    dialog->close();
    settle();
    EXPECT_TRUE(dialog->isVisible());

    // A second Esc is sent only if the sheet still exists; the single canceled outcome expected
    // below shows that repeated Esc reports Cancel once.
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (dialog)
        QTest::keyClick(dialog, Qt::Key_Escape);
    // Waits for both the outcome and the deletion, since they can arrive on different event-loop
    // turns.
    ASSERT_TRUE(spinUntil([&] { return !outcomes.isEmpty() && dialog.isNull(); }));
    settle();
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::canceled()));
}

TEST_F(RemediationProgressDialogTest, AFailedInstallLinksTheArticleAndCloseReportsTheFailure) {
    // The final completed(1) is a nonzero exit, which puts the sheet in its failed state.
    workers->script("installCask",
                    {{StreamEvent::output("==> Downloading warp"),
                      StreamEvent::output("Homebrew reports warp is already installed, but "
                                          "Warp.app is gone. Retrying with `brew reinstall "
                                          "--cask warp`…"),
                      StreamEvent::output("Error: Download failed"), StreamEvent::completed(1)}});
    auto dialog = present(Remediation::installWarpViaBrew("warp"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "remediation-close") != nullptr; }));
    // The retry notice's row, and only it, carries its identifier for assistive tools.
    auto* log = findVisible<LiveLogView>(dialog, "remediation-log");
    ASSERT_TRUE(spinUntil([&] { return log->lines().endsWith("Error: Download failed"); }));
    // Each accessible child of the log is one row, read here in row order.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(log);
    QStringList identifiers;
    for (int row = 0; row < rows->childCount(); ++row)
        identifiers << rows->child(row)->text(LiveLogView::kIdentifierText);
    // Exactly one row carries the identifier, and it is the row whose text contains the retry
    // notice; every other row's identifier is empty.
    EXPECT_EQ(identifiers.count("remediation-retry-line"), 1);
    EXPECT_EQ(identifiers.indexOf("remediation-retry-line"),
              log->lines().indexOf(QRegularExpression(".*Retrying with.*")));
    EXPECT_EQ(identifiers.count(""), identifiers.size() - 1);
    saveScreenshot(dialog, "remediation-failed");
    // A failed sheet ignores Esc and the close box too, so the failure is only reported through
    // Close.
    expectNotDismissable(dialog);

    clickButton(dialog, "remediation-open-article");
    // Opening the article records exactly one URL and reports no outcome.
    EXPECT_EQ(screen.urlOpener->opened, QList<QUrl>{ProductConfig::current().urls.installMethods});
    // Return does nothing here, so nothing is reported until Close is clicked.
    QTest::keyClick(dialog, Qt::Key_Return); // no default in this row
    EXPECT_TRUE(outcomes.isEmpty());
    clickButton(dialog, "remediation-close");
    ASSERT_EQ(outcomes.size(), 1);
    // Close reports a failure outcome, after which the sheet deletes itself.
    EXPECT_EQ(outcomes[0].kind, RemediationOutcome::Kind::failure);
    EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
}

TEST_F(RemediationProgressDialogTest, ASucceededInstallContinuesOnReturn) {
    // Exit code 0 puts the sheet in its succeeded state, with Continue shown.
    workers->script("installCask", {{StreamEvent::output("==> Installing Cask warp"),
                                     StreamEvent::output("warp was successfully installed!"),
                                     StreamEvent::completed(0)}});
    auto dialog = present(Remediation::installWarpViaBrew("warp"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "remediation-continue") != nullptr; }));
    EXPECT_EQ(findVisible<QPushButton>(dialog, "remediation-continue")->text(), "Continue");
    saveScreenshot(dialog, "remediation-succeeded");
    expectNotDismissable(dialog);

    // The Return presses are sent only once waitOutClickGuard reports true.
    EXPECT_TRUE(waitOutClickGuard(dialog));
    QTest::keyClick(dialog, Qt::Key_Return);
    // The second Return must not add a second outcome: exactly one success is expected.
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return dialog.isNull(); }));
    settle();
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::success("Warp installed.")));
}

// With zsh's start-up files moved by the user's ZDOTDIR, which the window learns while the
// sheet is up.
TEST_F(RemediationProgressDialogTest, TheZshrcChangeAppliesOnReturnBeforeContinuing) {
    // The workers report ZDOTDIR, but the window's location state stays empty until
    // windowKnows.set below.
    workers->locations = ToolLocationsSource::fixed({{{"ZDOTDIR", "/Users/dev/zsh"}}});
    ToolLocationsState windowKnows;
    screen.context.locations = &windowKnows;
    fs->createFile("/Users/dev/zsh/.zshrc", "export EDITOR=vim\n");
    // Lines the workers offer to append to the zsh start-up file.
    workers->mise = {"eval \"$(mise activate zsh)\""};
    workers->script("miseInstallJava", {{StreamEvent::output("mise java@temurin-21 ✓ installed"),
                                         StreamEvent::completed(0)}});
    auto dialog = present(Remediation::installViaMise("temurin-21"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "remediation-apply-zshrc"); }));
    EXPECT_FALSE(findVisible(dialog, "remediation-continue"));
    auto* apply = findVisible<QPushButton>(dialog, "remediation-apply-zshrc");
    // Before the window knows ZDOTDIR, the button names the default path.
    EXPECT_EQ(apply->text(), "Apply ~/.zshrc change");
    windowKnows.set(workers->locations.get());
    // The label updates while the sheet is up, with no new sheet.
    EXPECT_EQ(apply->text(), "Apply ~/zsh/.zshrc change");
    saveScreenshot(dialog, "remediation-zshrc-prompt");

    EXPECT_TRUE(waitOutClickGuard(dialog));
    // Return takes the apply button, which appends the line under ZDOTDIR and then shows Continue.
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "remediation-continue"); }));
    EXPECT_TRUE(fs->contents("/Users/dev/zsh/.zshrc").endsWith("eval \"$(mise activate zsh)\"\n"));
    EXPECT_EQ(findVisible<QPushButton>(dialog, "remediation-continue")->text(),
              "Continue to verify");
    clickButton(dialog, "remediation-continue");
    // Continue reports success straight away, before any deletion.
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::success("Installed Temurin via Mise.")));

    // A sheet whose subtitle names ~/.zshrc says it again once the window learns where it is.
    ToolLocationsState later;
    // A fresh, empty state, so the second sheet again starts with the default path.
    screen.context.locations = &later;
    auto viaMise = present(Remediation::setJavaHomeViaMise("21"));
    EXPECT_TRUE(shown(viaMise, "remediation-subtitle").contains("~/.zshrc"));
    later.set(workers->locations.get());
    EXPECT_TRUE(shown(viaMise, "remediation-subtitle").contains("~/zsh/.zshrc"));
}

TEST_F(RemediationProgressDialogTest, TheZprofileReviewShowsItsDiffAndAppliesIt) {
    // Existing content that the backup file must keep word for word.
    fs->createFile("/Users/dev/.zprofile", "eval \"$(/opt/homebrew/bin/brew shellenv)\"\n");
    auto dialog = present(Remediation::writeJavaHomeToZprofile("/Library/Java/jdk"));
    // This remediation has no streaming model: it goes straight to the diff review.
    ASSERT_EQ(dialog->streamingModel(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "zprofile-apply") != nullptr; }));
    clickButton(dialog, "zprofile-show-full");
    auto* rows = findVisible(dialog, "zprofile-listing");
    ASSERT_TRUE(rows);
    // The full listing shows four label rows for this one-line file.
    EXPECT_EQ(rows->findChildren<QLabel*>().size(), 4);
    saveScreenshot(dialog, "zprofile-review");
    dialog->close(); // Esc here is Cancel
    settle();
    EXPECT_TRUE(dialog->isVisible());

    EXPECT_TRUE(waitOutClickGuard(dialog));
    // Return is Apply on the review; afterwards Cancel is gone and only Continue remains.
    QTest::keyClick(dialog, Qt::Key_Return); // Apply
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "zprofile-continue") != nullptr; }));
    EXPECT_FALSE(findVisible(dialog, "zprofile-cancel"));
    expectNotDismissable(dialog);
    clickButton(dialog, "zprofile-continue");
    EXPECT_THAT(outcomes,
                ElementsAre(RemediationOutcome::success("JAVA_HOME set in ~/.zprofile.")));
    // The backup holds the file as it was before the edit.
    EXPECT_EQ(fs->contents("/Users/dev/.zprofile.bak"),
              "eval \"$(/opt/homebrew/bin/brew shellenv)\"\n");
    EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));

    // A login shell that did not answer in time: nothing to apply, and the sheet says why
    // once the window learns so.
    ToolLocations unanswered;
    unanswered.unanswered = true;
    // The login shell reports no answer, so there is nothing to diff and the sheet shows a load
    // error.
    screen.context.services.toolLocations = ToolLocationsSource::fixed(unanswered);
    ToolLocationsState windowKnows;
    screen.context.locations = &windowKnows;
    auto silent = present(Remediation::writeJavaHomeToZprofile("/Library/Java/jdk"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(silent, "zprofile-load-error"); }));
    windowKnows.set(unanswered);
    // The subtitle picks up the explanation only once windowKnows is told about the unanswered
    // shell.
    EXPECT_TRUE(shown(silent, "remediation-subtitle").endsWith("your shell may read another."));
}

// One journey over the live installers: Homebrew, then Warp, on the simulated new Mac.
// Paths read from the Mac show as typed in the sheet's Markdown copy and in the failure it
// reports for the error page: underscores and a backtick neither style nor break the text.
TEST_F(RemediationProgressDialogTest, PathsFromTheMacShowAsTyped) {
    // Underscores and a backtick in the home path would be styling or code marks in Markdown; the
    // expectations below require them shown literally.
    const QString home = "/Users/dev/_wo`rk_";
    // The sandbox is replaced and the services re-pointed to it, so the sheets see the new home.
    fs = std::make_shared<SandboxFileSystem>(home);
    screen.context.services.fs = fs;

    fs->createFile(home + "/.zshrc", "export EDITOR=vim\n");
    workers->mise = {"eval \"$(mise activate zsh)\""};
    workers->script("miseInstallJava", {{StreamEvent::completed(0)}});
    auto zshrc = present(Remediation::installViaMise("temurin-21"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(zshrc, "remediation-apply-zshrc"); }));
    EXPECT_EQ(shown(zshrc, "zshrc-prompt"), "One more thing: we need to append to " + home +
                                                "/.zshrc so JAVA_HOME gets set in fresh shells.");
    EXPECT_EQ(shown(zshrc, "zshrc-backup"), "Backup: " + home + "/.zshrc.bak");
    // Skipping the zshrc change still leads to Continue; this is the first recorded outcome.
    clickButton(zshrc, "remediation-skip-zshrc");
    ASSERT_TRUE(spinUntil([&] { return findVisible(zshrc, "remediation-continue"); }));
    clickButton(zshrc, "remediation-continue");

    fs->createFile(home + "/.zprofile", "# mine\n");
    auto zprofile = present(Remediation::writeJavaHomeToZprofile("/Library/Java/jdk"));
    ASSERT_TRUE(spinUntil([&] { return findVisible(zprofile, "zprofile-apply") != nullptr; }));
    EXPECT_EQ(shown(zprofile, "zprofile-backup"), "Backup: " + home + "/.zprofile.bak");
    // A folder sitting at the backup path makes the write fail, so the sheet ends in its failed
    // state with Close.
    fs->createFolder(home + "/.zprofile.bak"); // not ours to replace
    clickButton(zprofile, "zprofile-apply");
    ASSERT_TRUE(spinUntil([&] { return findVisible(zprofile, "zprofile-close") != nullptr; }));
    clickButton(zprofile, "zprofile-close");
    // Two outcomes: success from the zshrc sheet, then this failure.
    ASSERT_EQ(outcomes.size(), 2);
    ASSERT_EQ(outcomes[1].kind, RemediationOutcome::Kind::failure);
    // The error page shows the message as its explainer, through the one converter.
    QTextDocument errorPage;
    // The failure message goes through the same Markdown converter the error page uses; the plain
    // text must keep the path intact.
    errorPage.setHtml(markdownToHtml(outcomes[1].message));
    EXPECT_EQ(errorPage.toPlainText(),
              "Couldn't write backup file: " + home +
                  "/.zprofile.bak was not written by this app, so it is left as it is");
}

TEST(RemediationProgressDialogJourney, InstallsHomebrewThenWarpOnTheDemoMac) {
    DemoMac::Options options;
    // With no per-line delay, the demo installers run as fast as the event loop allows.
    options.pace.lineDelay = std::chrono::milliseconds(0);
    DemoMac mac(options);
    TestScreenContext screen(mac.services(), mac.environment());
    QWidget window;
    window.show();
    QList<RemediationOutcome> outcomes;
    QPointer<RemediationProgressDialog> dialog = RemediationProgressDialog::present(
        &window, screen.context,
        std::make_unique<RemediationSheetModel>(screen.context,
                                                Remediation::installHomebrewThenWarp("warp")),
        [&](const RemediationOutcome& outcome) { outcomes.append(outcome); });
    dialog->resize(640, 520);
    // On timeout the streamed log is printed to show how far the journey got.
    ASSERT_TRUE(spinUntil([&] { return findVisible(dialog, "remediation-continue") != nullptr; }))
        << dialog->streamingModel()->lines().join("\n").toStdString();
    // The handoff line shows the Homebrew step finished before the Warp step started.
    EXPECT_TRUE(dialog->streamingModel()->lines().contains(
        "Homebrew installed. Now installing Warp via Homebrew…"));
    saveScreenshot(dialog, "remediation-demo-homebrew-warp");
    clickButton(dialog, "remediation-continue");
    EXPECT_THAT(outcomes, ElementsAre(RemediationOutcome::success("Homebrew + Warp installed.")));
}

} // namespace
