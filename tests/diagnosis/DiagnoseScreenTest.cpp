// The Java diagnosis screen's own decisions, on its headless model over fixture Macs.
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/RecordedTelemetry.h"
#include "support/ScopedProductConfig.h"
#include "support/SpinUntil.h"
#include "support/TestScreenContext.h"

#include "diagnosis/DiagnoseViewModel.h"
#include "diagnosis/JavaFixRules.h"
#include "model/ProductConfig.h"
#include "telemetry/UsageEventCatalogue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using Model = DiagnoseViewModel;

// True when the model's state variant currently holds the alternative S. The tests use it to check
// which phase the screen is in (Probing, Diagnosed, Remediating, Verifying or Verified) without
// comparing the payload.
template <class S> bool in(const Model& model) {
    return std::holds_alternative<S>(model.state());
}

// The text the fixture's login shell prints for `java -version`. It is given here and again, with
// a delay, in APoppedScreenDropsItsLateResults, so verification always sees Java 21.
const QString kVersion21 = "openjdk version \"21.0.2\" 2024-01-16 LTS\n"
                           "OpenJDK Runtime Environment Temurin-21.0.2+13 (build 21.0.2+13-LTS)\n";

// A new Mac without Java whose profiler answers after `profileDelay`; its login shells
// report Java 21 without JAVA_HOME, as after an installer package.
class DiagnoseScreen : public ::testing::Test {
protected:
    // With these two shell answers, a check after an install finds Java 21 but an empty JAVA_HOME.
    // That is what leads to the verified-without-JAVA_HOME state and the follow-up offer. The path
    // starts as the diagnose screen alone, so navigation checks can compare against it.
    DiagnoseScreen() {
        mac.runner()->answerShell("java -version 2>&1", kVersion21);
        mac.runner()->answerShell("echo __QLM_VERIFY_JAVA_HOME__:$JAVA_HOME",
                                  "__QLM_VERIFY_JAVA_HOME__:\n");
        screen.navigation->setPath({Screen::diagnose()});
    }

    // The profiler's first command answers late.
    void slowProfiler(int ms) {
        // A profile begins with `/usr/bin/uname -m`, so delaying this one answer keeps a profile
        // in flight. A test then has time to press Back or Continue before the profile returns.
        mac.runner()->answer(
            "/usr/bin/uname", {"-m"},
            {ProcessResult{0, "arm64\n", {}}, {}, {}, std::chrono::milliseconds(ms)});
    }
    // Each profile issues uname once, so counting the recorded uname calls counts the profiles
    // started. The follow-up test compares this before and after to prove only one profile ran.
    int profiles() const {
        int count = 0;
        for (const auto& call : mac.runner()->calls())
            count += call.executable == "/usr/bin/uname";
        return count;
    }

    // Diagnosed with no Java, Java 21 installed, verified without JAVA_HOME.
    std::unique_ptr<Model> verifiedWithoutJavaHome() {
        // The new Mac is diagnosed with no JDK and the install of 21 opens the package sheet. The
        // JDK is put on the fixture before success is reported, so the verification that success
        // starts finds Java 21 and, lacking JAVA_HOME, lands in Verified.
        screen.profile->set(mac.profiler().profile());
        auto model = std::make_unique<Model>(screen.context);
        model->rediagnose();
        EXPECT_TRUE(in<Model::Diagnosed>(*model));
        model->installChosenJava(21);
        EXPECT_EQ(model->sheetRemediation(), Remediation::installViaPKG(21));
        mac.installJDK("temurin-21.jdk");
        model->handleRemediationFinished(RemediationOutcome::success("Temurin installed."));
        EXPECT_TRUE(spinUntil([&] { return in<Model::Verified>(*model); }));
        return model;
    }

    // The product config and the telemetry recorder are declared first. They are therefore built
    // before the fixture Mac and the screen context and destroyed after them. The screen context
    // needs the fixture's services, so it must follow mac.
    ScopedProductConfig java{ProductConfig::javaDiagnosis()};
    RecordedTelemetry telemetry;
    FixtureMac mac{FixtureMac::Kind::newAppleSilicon};
    TestScreenContext screen{mac.services(), mac.environment()};
};

} // namespace

TEST_F(DiagnoseScreen, TheSheetsOutcomeActsOnceAndOnlyWhileItIsOpen) {
    screen.profile->set(mac.profiler().profile());
    Model model(screen.context);
    model.rediagnose();
    ASSERT_TRUE(in<Model::Diagnosed>(model));
    // The Diagnosed state is copied here, so the next step can prove that an outcome arriving with
    // no sheet open leaves it unchanged.
    const Model::State diagnosed = model.state();

    model.handleRemediationFinished(RemediationOutcome::failure("no sheet is open"));
    EXPECT_EQ(model.state(), diagnosed);

    model.installChosenJava(21);
    // The first press opens the 21 sheet; this second press leaves that sheet as it is.
    model.installChosenJava(17); // a second press finds the sheet open
    EXPECT_EQ(model.state(), Model::State(Model::Remediating{Remediation::installViaPKG(21)}));
    // Canceling closes the sheet and returns to the diagnosis. The late failure then arrives with
    // no sheet open and is dropped, just as the first one was.
    model.handleRemediationFinished(RemediationOutcome::canceled());
    model.handleRemediationFinished(RemediationOutcome::failure("late"));
    // Back on the diagnosis, with the chosen install remembered as its D1 fix.
    EXPECT_EQ(model.state(),
              Model::State(Model::Diagnosed{Diagnosis::D1_NoJDK(), Remediation::installViaPKG(21),
                                            std::nullopt}));
    EXPECT_FALSE(model.sheetRemediation());
    // Only the single sheet that actually opened counts as applied. The second press and the two
    // outcomes add no event.
    EXPECT_EQ(telemetry.count("remediation_applied"), 1);
}

TEST_F(DiagnoseScreen, TheFollowUpProfilesOnceAndOpensOneSheetForTheFirstJDK) {
    auto model = verifiedWithoutJavaHome();
    // Reaching Verified without JAVA_HOME sends exactly one offer, naming the remediation that was
    // applied first.
    const auto offered = telemetry.withName("verify_offered_followup");
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], (QJsonObject{{"first_remediation_id",
                                        telemetryRemediationID(Remediation::installViaPKG(21))}}));
    slowProfiler(150);
    const int before = profiles();
    // The second press comes while the slowed profile is still running and must not start another
    // one; profiles() proves this with before + 1.
    model->startJavaHomeFollowUp();
    model->startJavaHomeFollowUp();
    EXPECT_TRUE(model->isFollowUpRunning());
    ASSERT_TRUE(spinUntil([&] { return in<Model::Remediating>(*model); }));
    ASSERT_TRUE(settleWorkers());
    EXPECT_EQ(profiles(), before + 1);
    // The follow-up's fresh profile holds the JDK the package installed. Its first JDK decides
    // both the zprofile fix the sheet opens with and the D2 diagnosis that is recorded.
    const JDKInfo first = model->freshProfile()->javaState.installedJDKs.first();
    EXPECT_EQ(model->sheetRemediation(), Remediation::writeJavaHomeToZprofile(first.path));
    EXPECT_EQ(model->lastDiagnosis(), Diagnosis::D2_HomeUnset(first));
    EXPECT_EQ(model->lastD2Remediation(), model->sheetRemediation());
    // Two applied remediations: the package install and the JAVA_HOME sheet that the follow-up
    // opened.
    EXPECT_EQ(telemetry.count("remediation_applied"), 2);
}

TEST_F(DiagnoseScreen, TheFollowUpIsOfferedAgainEachTimeTheUserComesBackToIt) {
    auto model = verifiedWithoutJavaHome();
    const auto here = screen.navigation->path();
    // Continue pushes the next screen. Restoring the old path and emitting changed makes this
    // screen current again, and each return must offer the follow-up once more.
    model->continueFlow();
    ASSERT_NE(screen.navigation->path(), here);
    screen.navigation->setPath(here);    // back from the next screen
    Q_EMIT screen.navigation->changed(); // a change that shows nothing anew
    EXPECT_TRUE(spinUntil([&] { return telemetry.count("verify_offered_followup") == 2; }));
    ASSERT_TRUE(settleWorkers());
    // After the workers settle the count is still exactly two, so no extra offer arrives late.
    EXPECT_EQ(telemetry.count("verify_offered_followup"), 2);
}

TEST_F(DiagnoseScreen, TheFollowUpsProfileIsDroppedWhenTheUserWentBack) {
    auto model = verifiedWithoutJavaHome();
    slowProfiler(150);
    model->startJavaHomeFollowUp();
    // Back is pressed while the slowed profile is still out. When the profile returns it must open
    // no sheet, and the state must fall back to the diagnosis that remembers the install fix.
    model->returnToDiagnosis();
    ASSERT_TRUE(settleWorkers());
    EXPECT_EQ(model->state(),
              Model::State(Model::Diagnosed{Diagnosis::D1_NoJDK(), Remediation::installViaPKG(21),
                                            std::nullopt}));
    EXPECT_FALSE(model->sheetRemediation());
    EXPECT_FALSE(model->isFollowUpRunning());
    EXPECT_EQ(telemetry.count("remediation_applied"), 1);
}

TEST_F(DiagnoseScreen, TheFollowUpsProfileIsDroppedWhenTheUserWentOn) {
    auto model = verifiedWithoutJavaHome();
    slowProfiler(150);
    model->startJavaHomeFollowUp();
    model->continueFlow();
    // Continue during the follow-up pushes the audit screen and drops the pending profile, so the
    // model stays Verified.
    model->continueFlow(); // a second press finds the audit on top and adds nothing
    ASSERT_TRUE(settleWorkers());
    EXPECT_TRUE(in<Model::Verified>(*model));
    EXPECT_FALSE(model->sheetRemediation());
    EXPECT_FALSE(model->isFollowUpRunning());
    EXPECT_EQ(telemetry.count("remediation_applied"), 1);
    // The audit is tagged with the postFix surface because the flow continues after a fix.
    EXPECT_EQ(screen.navigation->path(),
              (QList<Screen>{Screen::diagnose(),
                             Screen::audit({AuditEntry::heuristic,
                                            CompletionSurface::prompt(BuildIntentSurface::postFix),
                                            std::nullopt})}));
}

TEST_F(DiagnoseScreen, APoppedScreenDropsItsLateResults) {
    // A profile that comes back after Back: no diagnosis, no event.
    auto services = mac.services();
    // Turning fixture mode off makes rediagnose take the profiling path, which the slowed uname
    // answer delays.
    services.isFixtureMode = false;
    TestScreenContext live(services, mac.environment());
    live.navigation->setPath({Screen::diagnose()});
    slowProfiler(150);
    Model probing(live.context);
    probing.rediagnose();
    // Clearing the path pops the screen, and isOnPath turns false at once. The profile that comes
    // back afterwards leaves the model in Probing with no fresh profile.
    live.navigation->setPath({});
    EXPECT_FALSE(probing.isOnPath());
    ASSERT_TRUE(settleWorkers());
    EXPECT_TRUE(in<Model::Probing>(probing));
    EXPECT_FALSE(probing.freshProfile());

    // A verification that ends after Back, and an outcome that comes after it.
    screen.profile->set(mac.profiler().profile());
    Model verifying(screen.context);
    verifying.rediagnose();
    verifying.installChosenJava(21);
    // Delaying the shell's java answer keeps the verification running when the path is cleared
    // below.
    mac.runner()->answer(
        "/bin/zsh", {"-lc", "java -version 2>&1"},
        {ProcessResult{0, kVersion21, {}}, {}, {}, std::chrono::milliseconds(150)});
    verifying.handleRemediationFinished(RemediationOutcome::success("Temurin installed."));
    ASSERT_TRUE(in<Model::Verifying>(verifying));
    screen.navigation->setPath({});
    ASSERT_TRUE(settleWorkers());
    EXPECT_TRUE(in<Model::Verifying>(verifying));
    // A result handed in directly after the screen has left is also ignored, so the model stays
    // Verifying.
    verifying.recordVerifyResult({kVersion21, 0, std::nullopt});
    EXPECT_TRUE(in<Model::Verifying>(verifying));

    // The popped probing model adds nothing. The dropped verification and the late result add
    // nothing after the one diagnosis and one applied remediation.
    EXPECT_EQ(telemetry.names(),
              (QStringList{"diagnosis_reached", "remediation_applied"})); // the second model's
}

TEST_F(DiagnoseScreen, ContinueAddsOneDestinationChosenByTheDiagnosis) {
    Model model(screen.context);
    const JDKInfo java21{"21.0.2", "Eclipse Adoptium", "arm64",
                         "/Library/Java/x.jdk/Contents/Home"};
    model.setState(Model::Diagnosed{Diagnosis::D4_ModernHomeSet(java21), {}, {}});
    // A D4 diagnosis leads to the audit with the modernHomeSet surface. The second press finds the
    // audit on top and adds nothing.
    model.continueFlow();
    model.continueFlow();
    EXPECT_EQ(
        screen.navigation->path(),
        (QList<Screen>{Screen::diagnose(),
                       Screen::audit({AuditEntry::heuristic,
                                      CompletionSurface::prompt(BuildIntentSurface::modernHomeSet),
                                      std::nullopt})}));

    // Back on this screen in a product with the next-step question: that question, whatever
    // the diagnosis.
    ProductConfig withNextStep = ProductConfig::javaDiagnosis();
    // Once the product carries a next-step prompt, Continue goes to the next-step screen, even for
    // an unknown diagnosis.
    withNextStep.nextStepPrompt = NextStepPrompt{"What next?", "", "tovr", {}};
    ScopedProductConfig nextStep(withNextStep);
    screen.navigation->setPath({Screen::diagnose()});
    model.setState(Model::Diagnosed{Diagnosis::unknown("odd"), {}, {}});
    model.continueFlow();
    EXPECT_EQ(screen.navigation->path(), (QList<Screen>{Screen::diagnose(), Screen::nextStep()}));
}

// A package install passes on a zero exit code, even with version text like "Java Version 21".
// Without a JAVA_HOME it passes but still needs one. A zprofile fix fails with no home or with
// exit code 1.
TEST(DiagnoseVerifyResult, JudgesTheResultByTheKindOfFix) {
    using Outcome = JavaFixRules::VerifyOutcome;
    const auto pkg = Remediation::installViaPKG(21);
    const auto zprofile = Remediation::writeJavaHomeToZprofile("/Library/Java/x.jdk/Contents/Home");
    const auto legacy = Remediation::keepCurrentLegacyJava("/Library/Java/y.jdk/Contents/Home");
    const Verifier::Result capitalV{"Java Version 21", 0, "/jdk"};
    const Verifier::Result noHome{"openjdk version \"21\"", 0, std::nullopt};
    const Verifier::Result exitOne{"openjdk version \"21\"", 1, "/jdk"};
    EXPECT_EQ(JavaFixRules::verifyOutcome(pkg, capitalV), Outcome::passed);
    EXPECT_EQ(JavaFixRules::verifyOutcome(pkg, noHome), Outcome::passedNeedsJavaHome);
    EXPECT_EQ(JavaFixRules::verifyOutcome(zprofile, noHome), Outcome::failed);
    EXPECT_EQ(JavaFixRules::verifyOutcome(zprofile, exitOne), Outcome::failed);
    EXPECT_EQ(JavaFixRules::verifyTitle(zprofile, Outcome::failed),
              "Java configuration incomplete");
    EXPECT_EQ(JavaFixRules::verifyTitle(pkg, Outcome::passedNeedsJavaHome), "Java installed");

    const Verifier::Result java8{"openjdk version \"1.8.0_402\"", 0, "/jdk8"};
    // The warning names the major taken from the version text, e.g. "1.8.0_402" gives Java 8, and
    // falls back to "this old version" when none is found. There is no warning for an empty home
    // or for any fix other than keeping the legacy Java.
    EXPECT_EQ(JavaFixRules::legacyWarning(legacy, java8),
              "JAVA_HOME is now set, but Java 8 cannot run software that requires a newer Java.");
    EXPECT_EQ(JavaFixRules::legacyWarning(legacy, {"some version", 0, "/jdk8"}),
              "JAVA_HOME is now set, but Java this old version cannot run software that requires "
              "a newer Java.");
    EXPECT_FALSE(JavaFixRules::legacyWarning(legacy, {"openjdk version \"1.8.0_402\"", 0, ""}));
    EXPECT_FALSE(JavaFixRules::legacyWarning(zprofile, java8));
}
