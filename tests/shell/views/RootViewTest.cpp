/*
 * Tests TOVRRootView's launch and welcome behavior. The RootView fixture profiles a newcomer's
 * fixture Mac live, under the CLI product config and with telemetry recorded. makeWindow shows the
 * window and waits until it is active. The tests show that consent gates every look at the Mac,
 * that settings which can't be written are reported once, and they cover the welcome screen's
 * keyboard and navigation, the Java product's diagnosis, the double-click guard and the goal
 * prompt.
 */
#include "support/FixtureMac.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/TestScreenContext.h"
#include "support/ui/Screenshots.h"
#include "support/ui/WidgetDriver.h"

#include "platform/LiveKeyValueStore.h"
#include "products/cli/CliProductConfig.h"
#include "shell/RootModel.h"
#include "shell/views/TOVRRootView.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <atomic>
#include <climits>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// Members are built in declaration order, so product_ and telemetry_ exist before the Mac and the
// screens and are destroyed after them.
class RootView : public ::testing::Test {
protected:
    RootView()
        : mac_(FixtureMac::Kind::newAppleSilicon), screens_(servicesOf(mac_), mac_.environment()) {}

    static AppServices servicesOf(const FixtureMac& mac) {
        AppServices services = mac.services();
        services.isFixtureMode = false; // the root profiles the Mac as it would live
        return services;
    }

    // Tests that swap userDefaults must do so before calling this, since the window takes
    // screens_.context when it is built.
    std::unique_ptr<TOVRRootView> makeWindow() {
        auto window = std::make_unique<TOVRRootView>(screens_.context);
        window->resize(720, 720);
        window->show();
        // Return reaches the page's default button through a shortcut of the active window.
        EXPECT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
        return window;
    }
    // Stores consent as given, so the window opens straight on the welcome screen.
    void giveConsent() { screens_.userDefaults->set(QVariant(true), consentKey()); }

    ScopedProductConfig product_{cliProduct()};
    RecordedTelemetry telemetry_;
    FixtureMac mac_;
    TestScreenContext screens_;
};

} // namespace

TEST_F(RootView, FirstLaunchShowsOnlyConsentAndReturnAcceptsIt) {
    std::atomic<int> reads = 0;       // of the login shell: only after consent, then published
    std::atomic<bool> answer = false; // once the welcome screen is up
    // The read waits up to 1000 × 10 ms for `answer`, which lets the test show that nothing waits
    // on it, and then returns a ZDOTDIR location.
    screens_.context.services.toolLocations = ToolLocationsSource([&](WorkerTask&) {
        ++reads;
        for (int waited = 0; !answer && waited < 1000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ToolLocations{{{"ZDOTDIR", "/Users/dev/zsh"}}};
    });
    // What a killed run of ours left goes once the app may look at the Mac, not before.
    const QString left = mac_.fs()->createFile("/Users/dev/..zprofile.tovr-" +
                                               QString::number(INT_MAX - 1) + "-0123456789abc");
    auto window = makeWindow();
    EXPECT_NE(findVisible(window.get(), "consent-continue"), nullptr);
    EXPECT_EQ(findVisible(window.get(), "welcome-diagnose-button"), nullptr);
    // Before consent, no command runs on the Mac.
    EXPECT_TRUE(mac_.runner()->calls().isEmpty());
    // Workers are settled first, so the leftover file still being there means nothing removed it.
    EXPECT_TRUE(settleWorkers() && mac_.fs()->fileExists(left));
    EXPECT_TRUE(telemetry_.names().isEmpty());
    EXPECT_EQ(reads, 0);
    saveScreenshot(window.get(), "shell-consent");

    EXPECT_TRUE(waitOutClickGuard(findVisible(window.get(), "consent-continue")));
    // Return or Space on the focused privacy link opens the policy; neither consents.
    QWidget* link = findVisible(window.get(), "consent-privacy-link");
    link->setFocus(Qt::TabFocusReason);
    // The privacy URL is opened three times, once per key, while the consent key stays unset.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(link, key);
    EXPECT_EQ(screens_.urlOpener->opened, QList<QUrl>(3, cliProduct().urls.privacy));
    EXPECT_FALSE(screens_.userDefaults->boolean(consentKey()).has_value());
    findVisible(window.get(), "consent-continue")->setFocus(Qt::TabFocusReason);
    // Return on the window, with continue focused, is what consents.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return findVisible(window.get(), "welcome-diagnose-button"); }));
    // Neither the window nor what asks the read itself waits for the shell.
    EXPECT_FALSE(window->context().knownLocations() ||
                 screens_.context.services.toolLocations.ifRead());
    // Releases the blocked read so the locations can be published.
    answer = true;
    EXPECT_EQ(screens_.userDefaults->boolean(consentKey()), true);
    ASSERT_TRUE(spinUntil([&] { return window->context().currentProfile().has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return telemetry_.names().size() == 2; }));
    EXPECT_EQ(telemetry_.names(), (QStringList{"consent_given", "app_launched"}));
    // The newcomer fixture reports arm64.
    EXPECT_EQ(telemetry_.withName("app_launched").first().value("arch").toString(), "arm64");
    ASSERT_TRUE(spinUntil([&] { return window->context().knownLocations().has_value(); }));
    EXPECT_EQ(window->context().knownLocations()->variable("ZDOTDIR"), "/Users/dev/zsh");
    // The login shell was read exactly once.
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(spinUntil([&] { return !mac_.fs()->fileExists(left); }));
}

// Settings that cannot be written: the choice holds for this run, and the welcome screen says
// once that it was not saved, and why; a later write that fails says nothing more.
TEST_F(RootView, AChoiceThatCannotBeSavedIsSaidOnceOnTheWelcomeScreen) {
    // Four broken places are built in a temporary directory: a read-only file, a directory that
    // can't be written, a directory named like the settings file, and a file where the settings
    // folder would be.
    QTemporaryDir dir;
    const auto put = [&](const QString& name, QFileDevice::Permissions mode) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.setPermissions(mode));
    };
    put("read-only.ini", QFileDevice::ReadOwner);
    put("in-the-way", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(dir.path()).mkpath("closed");
    QFile::setPermissions(dir.filePath("closed"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir(dir.path()).mkpath("folder.ini");
    const struct {
        const char* file;
        const char* why;
        bool evenForRoot;
    } places[] = {{"read-only.ini", "read-only.ini is read-only", false},
                  {"closed/settings.ini", "closed can't be written to", false},
                  {"folder.ini", "a folder stands where the settings file", true},
                  {"in-the-way/settings.ini", "a file stands where the settings folder", true}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.file);
        // The first two places rely on permissions, which the superuser ignores.
        if (!place.evenForRoot && ::geteuid() == 0)
            continue; // the superuser writes there all the same
        // A store for each place is put into the context before makeWindow, so that window writes
        // through it.
        const auto store = std::make_shared<LiveKeyValueStore>(dir.filePath(place.file));
        screens_.context.userDefaults = store;
        const auto window = makeWindow();
        clickButton(window.get(), "consent-continue");
        // Collects the visible labels that say a choice couldn't be saved; the checks require
        // exactly one.
        const auto said = [&] {
            QStringList found;
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->isVisible() && label->text().contains("couldn't be saved"))
                    found << label->text();
            return found;
        };
        ASSERT_TRUE(spinUntil([&] { return said().size() == 1; }));
        EXPECT_TRUE(said().first().contains(place.why)) << said().first().toStdString();
        EXPECT_TRUE(said().first().contains("ask for it again")) << said().first().toStdString();
        saveScreenshot(window.get(), "shell-welcome-choice-not-saved");
        // For this run the store still answers true from memory.
        EXPECT_EQ(store->boolean(consentKey()), true);
        // A later failing write of another key must add no second message.
        store->set(QVariant(true), cliProduct().userDefaultsPrefix + ".nps_submitted");
        EXPECT_TRUE(settleWorkers());
        EXPECT_EQ(said().size(), 1);
        // A new store on the same file finds no value, so nothing reached the disk.
        EXPECT_EQ(LiveKeyValueStore(dir.filePath(place.file)).boolean(consentKey()), std::nullopt);
    }
}

TEST_F(RootView, ALaterLaunchWelcomesAtOnceAndReturnOnItsOnlyMainButtonOpensTheSetupWorkflow) {
    giveConsent();
    auto window = makeWindow();
    EXPECT_NE(findVisible(window.get(), "welcome-diagnose-button"), nullptr);
    // Consent was already stored, so the only event is app_launched.
    ASSERT_TRUE(spinUntil([&] { return telemetry_.names() == QStringList{"app_launched"}; }));
    saveScreenshot(window.get(), "shell-welcome");

    EXPECT_TRUE(waitOutClickGuard(findVisible(window.get(), "welcome-diagnose-button")));
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(window->navigation().path(), QList<Screen>{Screen::setupWorkflow()});
    EXPECT_TRUE(spinUntil([&] { return findVisible(window.get(), "navigation-back"); }));

    // Emptying the path from any depth shows the welcome screen, the profile kept.
    const auto profile = window->context().currentProfile();
    // A deeper path is set first, so emptying it is checked from more than one level.
    window->navigation().setPath({Screen::setupWorkflow(), Screen::nextStep(), Screen::nextStep()});
    settle();
    window->navigation().setPath({});
    EXPECT_TRUE(spinUntil([&] { return findVisible(window.get(), "welcome-diagnose-button"); }));
    // The profile survives the return to the welcome screen, and the launch isn't reported again.
    EXPECT_EQ(window->context().currentProfile(), profile);
    EXPECT_EQ(telemetry_.count("app_launched"), 1);
}

TEST_F(RootView, TheJavaProductsWelcomeOpensTheDiagnosisWhichDiagnosesTheMac) {
    ScopedProductConfig java(ProductConfig::javaDiagnosis());
    giveConsent();
    auto window = makeWindow();
    clickButton(window.get(), "welcome-diagnose-button");
    // Under the Java product the welcome button pushes the diagnosis, which is reported once as
    // reached.
    EXPECT_EQ(window->navigation().path(), QList<Screen>{Screen::diagnose()});
    ASSERT_TRUE(spinUntil([&] { return findVisible(window.get(), "diagnose-headline"); }));
    EXPECT_EQ(telemetry_.count("diagnosis_reached"), 1);
}

TEST_F(RootView, TheSecondPressOfADoubleClickOnConsentPressesNothingOnTheWelcomeScreen) {
    // Held for the whole test, from before the window exists.
    const LongDoubleClickInterval slowMachine;
    auto window = makeWindow();
    clickButton(window.get(), "consent-continue");
    auto* welcome = findVisible<QPushButton>(window.get(), "welcome-diagnose-button");
    ASSERT_NE(welcome, nullptr);
    // The welcome button is guarded, so the next click counts as the second press of the
    // double-click.
    ASSERT_TRUE(isGuardedAgainstSecondClick(welcome));
    QTest::mouseClick(welcome, Qt::LeftButton);
    settle();
    // The path stays empty: the second press did nothing.
    EXPECT_TRUE(window->navigation().path().isEmpty());
}

TEST_F(RootView, TheGoalPromptIgnoresReturnUntilAnOptionIsChosen) {
    ProductConfig product = cliProduct();
    // The 10 caps the detail: "  more than ten chars" keeps its first 10 characters, "  more tha",
    // and is sent trimmed as "more tha".
    product.goalPrompt = GoalPrompt{"What brings you here?",
                                    "Pick one.",
                                    "welcome",
                                    10,
                                    {{"learn", "Learn to code", std::nullopt},
                                     {"other", "Something else", QString("Tell us more")}}};
    ScopedProductConfig scope(product);
    giveConsent();
    auto window = makeWindow();
    EXPECT_TRUE(waitOutClickGuard(findVisible(window.get(), "goal-option-other")));
    // With no option chosen, Return leaves the path empty.
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(window->navigation().path().isEmpty());

    // "other" has a detail prompt, so choosing it shows the detail field.
    clickButton(window.get(), "goal-option-other");
    auto* field = findVisible<QLineEdit>(window.get(), "goal-detail-field");
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "  more than ten chars");
    EXPECT_EQ(field->text(), "  more tha");
    saveScreenshot(window.get(), "shell-goal-prompt");
    // Return in the field submits: the goal "other" is stored, the diagnosis is pushed and one
    // goal_selected event is sent.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !window->navigation().path().isEmpty(); }));
    EXPECT_EQ(window->navigation().selectedGoal(), QString("other"));
    EXPECT_EQ(window->navigation().path(), QList<Screen>{Screen::diagnose()});
    const auto goal = telemetry_.withName("goal_selected");
    ASSERT_EQ(goal.size(), 1);
    EXPECT_EQ(goal.first().value("detail").toString(), "more tha");
}
