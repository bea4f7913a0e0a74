// The Java diagnosis screen, one journey per road over fixture Macs and scripted fixes.
#include "diagnosis/ScriptedRemediationWorkers.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "diagnosis/views/DiagnoseView.h"
#include "diagnosis/views/JavaVersionChooserView.h"
#include "diagnosis/views/RemediationProgressDialog.h"
#include "model/ProductConfig.h"
#include "telemetry/UsageEventCatalogue.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using Kind = FixtureMac::Kind;
using Model = DiagnoseViewModel;

// Folder that holds every fixture JDK bundle; homeOf builds each bundle's home path from it.
const QString kJVM = "/Library/Java/JavaVirtualMachines/";
// shellsAnswer keys its scripted answers to these exact command strings, so a change here has to
// match the command the screen runs, or the answers go unused.
const QString kVersionScript = "java -version 2>&1";
// The marker is echoed before $JAVA_HOME, so even an unset JAVA_HOME gives a line the check can
// find; shellsAnswer adds the same prefix to each scripted answer.
const QString kJavaHomeScript = "echo __QLM_VERIFY_JAVA_HOME__:$JAVA_HOME";
// Version text of a Java 21 runtime, which the journeys that install or find Java 21 give to the
// fresh shell's version check.
const QString kJava21 = "openjdk version \"21.0.2\" 2024-01-16 LTS\n"
                        "OpenJDK Runtime Environment Temurin-21.0.2+13 (build 21.0.2+13-LTS)\n"
                        "OpenJDK 64-Bit Server VM Temurin-21.0.2+13 (build 21.0.2+13-LTS, mixed "
                        "mode)\n";
// Version text in the old 1.x numbering; the legacy journey expects it to be read as major 8, as
// verify_passed_with_legacy reports.
const QString kJava8 = "openjdk version \"1.8.0_402\"\n"
                       "OpenJDK Runtime Environment (Temurin)(build 1.8.0_402-b06)\n"
                       "OpenJDK 64-Bit Server VM (Temurin)(build 25.402-b06, mixed mode)\n";

// Example: homeOf("temurin-21.jdk") is kJVM + "temurin-21.jdk/Contents/Home".
QString homeOf(const QString& bundle) {
    return kJVM + bundle + "/Contents/Home";
}

// Clicks the visible button that shows `text` (for buttons without an identifier).
void clickText(QWidget* root, const QString& text) {
    // Reset on every pass of spinUntil, so a button seen earlier but now hidden or renamed is not
    // kept.
    QPushButton* found = nullptr;
    const bool ready = spinUntil([&] {
        found = nullptr;
        // If several visible buttons show the same text, the last one found is the one clicked.
        for (auto* button : root->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == text)
                found = button;
        // A button that is still guarded is not ready yet, so the loop waits rather than clicking
        // it.
        return found && !isGuardedAgainstSecondClick(found);
    });
    // The failure is non-fatal: the calling test carries on, and its next check reports the state
    // the screen is in.
    if (!ready) {
        ADD_FAILURE() << "no visible button " << text.toStdString();
        return;
    }
    QTest::mouseClick(found, Qt::LeftButton);
    // Lets the events queued by the click run before the caller looks at the model or the widgets.
    settle();
}

// The audit target that each passing journey expects after continue-to-audit: a heuristic entry
// prompted from the given surface, with no third value.
AuditContext heuristicAudit(BuildIntentSurface surface) {
    return {AuditEntry::heuristic, CompletionSurface::prompt(surface), std::nullopt};
}

// Each test builds one FixtureMac, a TestScreenContext over its services and a DiagnoseView inside
// a 760x720 window, then drives the view by object names. open reads the fields locations and
// known, so a test must assign them before it calls open.
class DiagnoseJourney : public ::testing::Test {
protected:
    // Opens the screen on `kind` after `prepare`; with `fixtureMode` the window's profile of
    // the Mac is diagnosed, otherwise the screen profiles the Mac itself.
    void open(Kind kind, const std::function<void(FixtureMac&)>& prepare, bool fixtureMode) {
        // prepare runs before the services are taken, so the JDKs and files it adds are part of
        // what the screen sees.
        mac = std::make_unique<FixtureMac>(kind);
        if (prepare)
            prepare(*mac);
        auto services = mac->services();
        services.isFixtureMode = fixtureMode;
        services.toolLocations = locations;
        screen = std::make_unique<TestScreenContext>(services, mac->environment());
        screen->context.locations = known;
        // In fixture mode the profile starts out as the fixture profiler's own result.
        if (fixtureMode)
            screen->profile->set(mac->profiler().profile());
        // The path starts with the diagnose screen alone; continue-to-audit is expected to push
        // the audit screen after it.
        screen->navigation->setPath({Screen::diagnose()});
        // A snapshot taken before any fix runs; journeys compare homeListing with it to show
        // exactly which files a fix added.
        homeBefore = homeListing();
        window.resize(760, 720);
        // The layout is parented to window, and window owns the view through it, so the view is
        // never deleted on its own.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DiagnoseView(screen->context,
                                new DiagnoseViewModel(screen->context, nullptr, workers), &window);
        layout->addWidget(view);
        window.show();
        // Diagnosis starts only here, after the window is shown; tests then spin until the model
        // reaches Diagnosed.
        view->startTask();
    }

    // What a fresh login shell answers, after `ms`.
    void shellsAnswer(const QString& version, const QString& javaHome, int ms = 0) {
        mac->runner()->answer(
            "/bin/zsh", {"-lc", kVersionScript},
            {ProcessResult{0, version, {}}, {}, {}, std::chrono::milliseconds(ms)});
        mac->runner()->answerShell(kJavaHomeScript, "__QLM_VERIFY_JAVA_HOME__:" + javaHome + "\n");
    }

    // The default, an empty fixed source, gives the screen no settings from the login shell.
    ToolLocationsSource locations =
        ToolLocationsSource::fixed({}); // the login shell's, when set before open
    // Null unless a test points it at a state before open.
    QPointer<ToolLocationsState> known; // the window's knowledge of it, when set before open

    Model* model() const { return view->model(); }
    // Example: on<Model::Diagnosed>() is true only while the model's state variant holds
    // Diagnosed.
    template <class S> bool on() const { return std::holds_alternative<S>(model()->state()); }
    bool showing(const QString& page) const { return view->currentPage()->objectName() == page; }

    // Returns the first visible progress dialog under the view, or null; hidden dialogs are
    // skipped.
    RemediationProgressDialog* sheet() const {
        for (auto* dialog : view->findChildren<RemediationProgressDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Waits for the button `name` of the open sheet, then clicks it.
    void clickInSheet(const QString& name, const QString& screenshot = {}) {
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(spinUntil([&] { return sheet() && findVisible(sheet(), name); }))
            << name.toStdString();
        if (!screenshot.isEmpty())
            saveScreenshot(sheet(), screenshot);
        clickButton(sheet(), name);
    }

    QStringList homeListing() const {
        const QString home = mac->fs()->homeDirectory();
        QStringList names = mac->fs()->contentsOfDirectory(home);
        // Sorted, so comparisons do not depend on the order the fixture lists the directory.
        names.sort();
        return names;
    }
    QString homeFile(const QString& name) const {
        return QString::fromUtf8(mac->fs()->contents(mac->fs()->homeDirectory() + "/" + name));
    }

    // Members are built in declaration order, so the product config and the telemetry recorder
    // exist before the workers and the Mac do.
    ScopedProductConfig java{ProductConfig::javaDiagnosis()};
    RecordedTelemetry telemetry;
    std::shared_ptr<ScriptedRemediationWorkers> workers =
        std::make_shared<ScriptedRemediationWorkers>();
    std::unique_ptr<FixtureMac> mac;
    std::unique_ptr<TestScreenContext> screen;
    QStringList homeBefore;
    // Destroyed before screen and mac, because members are destroyed in reverse order; the view
    // inside the window therefore never outlives the context it was built from.
    QWidget window;
    DiagnoseView* view = nullptr;
};

} // namespace

// A new Mac with no JDK, profiled by the screen itself, reaches d1; the user picks Java 21,
// installs it and passes verification.
TEST_F(DiagnoseJourney, NoJavaChoose21InstallVerifyAndOnToTheAudit) {
    open(Kind::newAppleSilicon, nullptr, false);
    ASSERT_TRUE(showing("diagnose-probing"));
    saveScreenshot(&window, "diagnose-probing");
    ASSERT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    settle();
    saveScreenshot(&window, "diagnose-d1-no-jdk");

    QRadioButton* row21 = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        row21 = findVisible<QRadioButton>(view, JavaVersionChooserView::rowIdentifier("d1", 21));
        return row21 && !isGuardedAgainstSecondClick(row21);
    }));
    QTest::mouseClick(row21, Qt::LeftButton);
    ASSERT_EQ(findVisible<QPushButton>(view, "diagnosis-d1-install-chosen")->text(),
              "Install Java 21");
    // Scripted before the click, with a 300 ms delay, so the check after the install finds answers
    // and the verifying page can be captured.
    shellsAnswer(kJava21, homeOf("temurin-21.jdk"), 300);
    clickButton(view, "diagnosis-d1-install-chosen");
    // Checked without spinning: the click moves the model into Remediating at once.
    ASSERT_TRUE(on<Model::Remediating>());
    clickInSheet("remediation-continue", "diagnose-d1-install-sheet");

    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-verifying"); }));
    saveScreenshot(&window, "diagnose-verifying");
    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-verified"); }));
    settle();
    saveScreenshot(&window, "diagnose-d1-verified");
    EXPECT_TRUE(findVisible(view, "verify-result-pass"));
    EXPECT_FALSE(findVisible(view, "verify-legacy-warning"));

    clickButton(view, "continue-to-audit");
    EXPECT_EQ(screen->navigation->path(),
              (QList<Screen>{Screen::diagnose(),
                             Screen::audit(heuristicAudit(BuildIntentSurface::postFix))}));

    EXPECT_EQ(telemetry.names(),
              (QStringList{"diagnosis_reached", "chooser_shown", "remediation_applied",
                           "remediation_completed", "verify_passed"}));
    // default_offered stays 25 although 21 was picked, because the event describes the chooser as
    // it was first shown.
    EXPECT_EQ(telemetry.withName("chooser_shown")[0],
              (QJsonObject{{"screen", "d1"}, {"default_offered", 25}}));
    EXPECT_EQ(telemetry.withName("remediation_applied")[0]["remediation_id"],
              telemetryRemediationID(Remediation::installViaPKG(21)));
    EXPECT_EQ(telemetry.withName("verify_passed")[0]["java_major_version"], 21);
    EXPECT_EQ(workers->callNames(), QStringList{"installPKG"});
    // The home listing stays the same: the install leaves no trace in the home folder.
    EXPECT_EQ(homeListing(), homeBefore); // the package writes nothing in the home folder
}

// With zsh's start-up files moved by the user's ZDOTDIR.
TEST_F(DiagnoseJourney, ModernJavaWithoutJavaHomeReviewApplyAndVerify) {
    const QString zprofile = "export PATH=\"$HOME/bin:$PATH\"\n";
    // ZDOTDIR points zsh at a zsh folder inside the home, so the fix must write there and not to
    // ~/.zprofile.
    locations = ToolLocationsSource::fixed({{{"ZDOTDIR", "/Users/dev/zsh"}}});
    ToolLocationsState windowKnows;
    // The window's state starts empty; it learns ZDOTDIR only at windowKnows.set further down.
    known = &windowKnows;
    open(
        Kind::newAppleSilicon,
        [&](FixtureMac& m) {
            m.installJDK("temurin-21.jdk");
            m.fs()->createFile(m.fs()->homeDirectory() + "/zsh/.zprofile", zprofile.toUtf8());
        },
        true);
    ASSERT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    settle();
    saveScreenshot(&window, "diagnose-d2-home-unset");
    // Scripted while the screen still shows Diagnosed, before apply, so the later check finds Java
    // 21 with its home set.
    shellsAnswer(kJava21, homeOf("temurin-21.jdk"));
    // The button follows what the window knows, not the read behind it, and changes in place.
    auto* button = findVisible<QPushButton>(view, "remediation-primary-button");
    EXPECT_EQ(button->text(), "Set JAVA_HOME in ~/.zprofile (recommended)");
    windowKnows.set(locations.get());
    // Changing only the window's state renames the button at once, with no new diagnosis.
    EXPECT_EQ(button->text(), "Set JAVA_HOME in ~/zsh/.zprofile (recommended)");
    clickButton(view, "remediation-primary-button");
    ASSERT_EQ(model()->sheetRemediation(),
              Remediation::writeJavaHomeToZprofile(homeOf("temurin-21.jdk")));
    // Writing the zprofile takes two steps in the sheet: Apply on the review, then Continue.
    clickInSheet("zprofile-apply", "diagnose-d2-zprofile-review");
    clickInSheet("zprofile-continue");

    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-verified"); }));
    settle();
    saveScreenshot(&window, "diagnose-d2-verified");
    EXPECT_TRUE(findVisible(view, "verify-result-pass"));
    clickButton(view, "continue-to-audit");
    EXPECT_EQ(screen->navigation->path().last(),
              Screen::audit(heuristicAudit(BuildIntentSurface::postFix)));

    EXPECT_EQ(telemetry.names(), (QStringList{"diagnosis_reached", "remediation_applied",
                                              "remediation_completed", "verify_passed"}));
    // The old content is kept at the start, the export line is added, the original is saved as
    // .zprofile.bak, and the default ~/.zprofile is never created.
    EXPECT_TRUE(homeFile("zsh/.zprofile").startsWith(zprofile));
    EXPECT_TRUE(homeFile("zsh/.zprofile").contains("export JAVA_HOME=$(/usr/libexec/java_home)\n"));
    EXPECT_EQ(homeFile("zsh/.zprofile.bak"), zprofile);
    EXPECT_FALSE(mac->fs()->fileExists("/Users/dev/.zprofile"));
}

// A Mac with only Java 8 reaches d3; keeping it writes JAVA_HOME, and verification passes with the
// legacy warning.
TEST_F(DiagnoseJourney, LegacyJavaOnlyKeepItAndVerify) {
    open(
        Kind::newAppleSilicon, [](FixtureMac& m) { m.installJDK("temurin-8.jdk"); }, true);
    ASSERT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    settle();
    saveScreenshot(&window, "diagnose-d3-legacy-only");
    // The fresh shell reports Java 8 with its home, which is what leads to
    // verify_passed_with_legacy instead of verify_passed.
    shellsAnswer(kJava8, homeOf("temurin-8.jdk"));
    clickButton(view, "diagnosis-d3-keep-legacy");
    ASSERT_EQ(model()->sheetRemediation(),
              Remediation::keepCurrentLegacyJava(homeOf("temurin-8.jdk")));
    clickInSheet("zprofile-apply", "diagnose-d3-zprofile-review");
    clickInSheet("zprofile-continue");

    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-verified"); }));
    settle();
    saveScreenshot(&window, "diagnose-d3-verified");
    auto* warning = findVisible<QLabel>(view, "verify-legacy-warning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(),
              "JAVA_HOME is now set, but Java 8 cannot run software that requires a newer Java.");
    clickButton(view, "continue-to-audit");
    EXPECT_EQ(screen->navigation->path().last(),
              Screen::audit(heuristicAudit(BuildIntentSurface::postFix)));

    EXPECT_EQ(telemetry.names(),
              (QStringList{"diagnosis_reached", "chooser_shown", "remediation_applied",
                           "remediation_completed", "verify_passed_with_legacy"}));
    EXPECT_EQ(telemetry.withName("chooser_shown")[0]["screen"], "d3");
    const auto legacy = telemetry.withName("verify_passed_with_legacy")[0];
    EXPECT_EQ(legacy["java_major_version"], 8);
    EXPECT_EQ(legacy["chosen_path"], homeOf("temurin-8.jdk"));
    EXPECT_TRUE(homeFile(".zprofile").contains("export JAVA_HOME=$(/usr/libexec/java_home)\n"));
    // Only .zprofile is new: there was no file to back up, so no .bak appears.
    QStringList written = homeBefore + QStringList{".zprofile"}; // nothing to back up
    written.sort();
    EXPECT_EQ(homeListing(), written);
}

// On the developer Mac the proposed fix is the SDKMAN one; a failing run and a run that leaves a
// fresh shell without JAVA_HOME both end back on the diagnosis.
TEST_F(DiagnoseJourney, AFailedFixAndAFailedVerificationEachLeadBackToTheDiagnosis) {
    open(Kind::developerAppleSilicon, nullptr, true);
    ASSERT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    settle();
    saveScreenshot(&window, "diagnose-d2-sdkman");
    // Snapshots taken so the end of the test can show that neither run changed the shell files.
    const QString zshrc = homeFile(".zshrc");
    const QString zprofile = homeFile(".zprofile");

    // The fix fails: the error, and Back.
    workers->script("runSDKMAN", {{StreamEvent::output("Stop! java 21.0.2-tem is not installed."),
                                   StreamEvent::completed(1)}});
    clickButton(view, "remediation-primary-button");
    ASSERT_EQ(model()->sheetRemediation(), Remediation::setJavaHomeViaSDKMAN("21.0.2-tem"));
    clickInSheet("remediation-close", "diagnose-sdkman-failed-sheet");
    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-error"); }));
    settle();
    saveScreenshot(&window, "diagnose-error");
    clickText(view, "Back");
    // Back from the error page returns the model to Diagnosed.
    ASSERT_TRUE(on<Model::Diagnosed>());

    // The fix runs, but a fresh shell still has no JAVA_HOME: the failure, its article, Back.
    workers->script("runSDKMAN", {{StreamEvent::output("Default java version set to 21.0.2-tem"),
                                   StreamEvent::completed(0)}});
    // An empty home means the marker line has nothing after it, so verification fails even though
    // the version check exits with 0 (exit_code 0 below).
    shellsAnswer(kJava21, QString());
    settle();
    clickButton(view, "remediation-primary-button");
    clickInSheet("remediation-continue");
    ASSERT_TRUE(spinUntil([&] { return showing("diagnose-verified"); }));
    settle();
    saveScreenshot(&window, "diagnose-verify-failed");
    EXPECT_TRUE(findVisible(view, "verify-result-fail"));
    // A failed verification offers no way on to the audit.
    EXPECT_FALSE(findVisible(view, "continue-to-audit"));
    clickText(view, "Open the article");
    EXPECT_EQ(screen->urlOpener->opened,
              QList<QUrl>{ProductConfig::current().urls.troubleshooting});
    ASSERT_TRUE(on<Model::Verified>());
    clickText(view, "Back");
    // Back restores Diagnosed with the last diagnosis, nothing in the second field, and the SDKMAN
    // fix proposed again.
    EXPECT_EQ(model()->state(),
              Model::State(Model::Diagnosed{*model()->lastDiagnosis(), std::nullopt,
                                            Remediation::setJavaHomeViaSDKMAN("21.0.2-tem")}));

    // remediation_applied appears twice, once for each run, and the failed run is followed by
    // remediation_failed rather than remediation_completed.
    EXPECT_EQ(telemetry.names(),
              (QStringList{"diagnosis_reached", "remediation_applied", "remediation_failed",
                           "remediation_applied", "remediation_completed", "verify_failed"}));
    EXPECT_EQ(telemetry.withName("verify_failed")[0]["exit_code"], 0);
    EXPECT_EQ(workers->callNames(), (QStringList{"runSDKMAN", "runSDKMAN"}));
    EXPECT_EQ(homeListing(), homeBefore);
    EXPECT_EQ(homeFile(".zshrc"), zshrc);
    EXPECT_EQ(homeFile(".zprofile"), zprofile);
    // The path never got past the diagnose screen.
    EXPECT_TRUE(screen->navigation->path() == QList<Screen>{Screen::diagnose()});
}

TEST_F(DiagnoseJourney, TheSheetsCloseBoxDoesNothingAndASheetThatGoesAwayCountsAsCanceled) {
    open(Kind::newAppleSilicon, nullptr, true);
    ASSERT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    clickButton(view, "diagnosis-d1-install-chosen");
    ASSERT_TRUE(spinUntil([&] { return sheet() != nullptr; }));
    QPointer<RemediationProgressDialog> dialog = sheet();
    // close() is ignored: the sheet stays up and the model stays in Remediating.
    dialog->close(); // Esc is the sheet's Cancel, tested with the sheet

    settle();
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(on<Model::Remediating>());

    // Deleting the dialog from outside makes the sheet go away; the model counts that as canceled
    // and goes back to Diagnosed.
    delete dialog.data();
    EXPECT_TRUE(spinUntil([&] { return on<Model::Diagnosed>(); }));
    EXPECT_TRUE(showing("diagnose-detail-page"));
    // The diagnosis is shown anew: its chooser counts as shown again.
    EXPECT_EQ(telemetry.count("chooser_shown"), 2);
}
