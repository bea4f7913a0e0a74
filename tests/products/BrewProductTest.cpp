/*
 * Tests of the brew product: its step list on each fixture Mac, the wording its BrewSpineCopy
 * gives each screen and status line, BrewVerifier's verdicts, and its ProductConfig values. Step
 * lists come from workflowOn over a FixtureMac and are checked row by row with expectWorkflow.
 * Verdicts come from the answers a FakeProcessRunner gives to `brew --version 2>&1` in the login
 * shell. The config test compares the brew spine policy field by field with cliSpinePolicy(),
 * since the two differ in only two fields.
 */
#include "model/ProductConfig.h"
#include "model/stages/HomebrewInstallState.h"
#include "products/StepListExpectations.h"
#include "products/brew/BrewProber.h"
#include "products/brew/BrewProductConfig.h"
#include "products/brew/BrewSpineCopy.h"
#include "products/brew/BrewSpineProvider.h"
#include "products/brew/BrewVerifier.h"
#include "products/cli/CliProductConfig.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/ScopedProductConfig.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using C = SetupDiagnosisClassification;

// Turns shared Homebrew status copy into the diagnosis a stage would carry: needsAction maps to
// fixable and anything else to ready. This lets the copy tests compare screen text against the
// same headline and detail the status copy holds.
SetupDiagnosis fromHomebrewStatus(const HomebrewStatusCopy& status) {
    return {status.headline, status.detail, status.needsAction ? C::fixable : C::ready};
}

// Runs the verifier with no selector, a shell over the given runner with no fixed tool locations,
// and nullptr as the third argument. A runner with no answers therefore shows what the verifier
// reports when the shell gives nothing.
SetupVerificationResult verifyBrew(const std::shared_ptr<FakeProcessRunner>& runner) {
    return BrewVerifier().verify(std::nullopt, ShellRunner{runner, ToolLocationsSource::fixed({})},
                                 nullptr);
}

} // namespace

// SCOPED_TRACE names the fixture kind, so a failed row says which Mac it came from.
TEST(BrewWorkflow, StepListOnEachFixtureMac) {
    for (const auto kind : FixtureMac::allKinds()) {
        SCOPED_TRACE(FixtureMac::name(kind));
        expectWorkflow(workflowOn(brewProduct(), FixtureMac(kind)), brewSteps(kind));
    }
}

TEST(BrewWorkflow, IntelHomebrewOnAppleSiliconIsReplacedNotRepaired) {
    // Index 1 is the homebrew stage, the second step of the brew list on the broken fixture.
    const auto homebrew =
        workflowOn(brewProduct(), FixtureMac(FixtureMac::Kind::broken))[1].stage->diagnosis();
    const BrewSpineCopy copy;
    // On the broken Mac the screen headline is fixed wording, while the body is the diagnosis
    // detail unchanged.
    EXPECT_EQ(copy.screenCopy("homebrew", homebrew)->headline,
              "Homebrew is installed for the wrong chip");
    EXPECT_EQ(copy.screenCopy("homebrew", homebrew)->body, homebrew.detail);
    EXPECT_EQ(copy.statusText("homebrew", homebrew), "Homebrew: installed for the wrong chip");
}

TEST(BrewWorkflow, ASelectorOrAnUnknownArchitectureChangesTheList) {
    const BrewSpineProvider provider;
    // Any selector string gives no step list at all; only std::nullopt gives one.
    EXPECT_FALSE(provider.spine(QString("claude"), SystemProfile{}, SetupProbeBundle{}));
    SystemProfile unknown;
    unknown.architecture = Architecture::unknown;
    const auto steps = *provider.spine(std::nullopt, unknown, SetupProbeBundle{});
    // With an unknown architecture the list has 13 steps, codex is the fifth (index 4), and no
    // step is placed as an offer.
    EXPECT_EQ(steps.size(), 13);
    EXPECT_EQ(steps[4].stage->domainID(), "codex");
    for (const auto& step : steps)
        EXPECT_NE(step.placement, DomainPlacement::offer);
}

TEST(BrewSpineCopy, ScreensAndStatusLines) {
    const BrewSpineCopy copy;
    const auto& shared = SharedDomainCopy::standard();
    const SetupDiagnosis notInstalled =
        fromHomebrewStatus(homebrewStatusCopy(shared, HomebrewInstallState::notInstalled));
    const SetupDiagnosis notOnPath =
        fromHomebrewStatus(homebrewStatusCopy(shared, HomebrewInstallState::notOnPath));
    // Not installed gets the full fixed screen: window title, headline, body and no footer.
    EXPECT_EQ(copy.screenCopy("homebrew", notInstalled),
              (SpineScreenCopy{"Homebrew package manager", "Install Homebrew",
                               "This installs Homebrew, the macOS package manager, and wires it "
                               "onto your PATH.",
                               std::nullopt}));
    // With no diagnosis the screen falls back to the not-installed headline.
    EXPECT_EQ(copy.screenCopy("homebrew", std::nullopt)->headline, "Install Homebrew");
    // Installed but not on PATH reuses the diagnosis's own headline and detail.
    EXPECT_EQ(copy.screenCopy("homebrew", notOnPath)->headline, notOnPath.headline);
    EXPECT_EQ(copy.screenCopy("homebrew", notOnPath)->body, notOnPath.detail);
    EXPECT_EQ(copy.statusText("homebrew", notOnPath), "Homebrew: installed, not on PATH");
    EXPECT_TRUE(copy.screenCopy("clt", std::nullopt)->body.contains("basic programs Homebrew"));
    // The shell-config stage has no screen of its own, so screenCopy returns an empty optional.
    EXPECT_FALSE(copy.screenCopy("shell-config", std::nullopt));

    // Status lines map fixable to "not installed", ready to "installed", blocked to "needs
    // attention" and unknown to "unknown". Only clt gets a display name; the other ids are printed
    // as they are.
    EXPECT_EQ(copy.statusText("editor", {"x", "", C::fixable}), "editor: not installed");
    EXPECT_EQ(copy.statusText("clt", {"x", "", C::ready}), "Command Line Tools: installed");
    // Only the command-line product names these two.
    EXPECT_EQ(copy.statusText("git", {"x", "", C::blocked}), "git: needs attention");
    EXPECT_EQ(copy.statusText("shell-config", {"x", "", C::unknown}), "shell-config: unknown");
    EXPECT_EQ(copy.verifyingTitle(), QString::fromUtf8("Verifying Homebrew…"));
    EXPECT_EQ(copy.workspacePrompt(), "Choose a folder to work in");
}

TEST(BrewVerifier, VerdictsFromTheLoginShell) {
    {
        const FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
        // The Intel fixture answers with a clean version line, so the result passes as
        // likely_resolved, and its item carries the version.
        EXPECT_EQ(
            verifyBrew(mac.runner()),
            SetupVerificationResult("Homebrew 4.2.9\n", true, 0, QString("likely_resolved"),
                                    {QString::fromUtf8("Homebrew installed — version 4.2.9")}));
    }
    {
        // A warning first: still installed, but no version to report.
        const FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
        // A warning before the version line still passes, but the item drops the version, and the
        // raw output is kept whole.
        const QString output = "Warning: Homebrew is not in a supported configuration.\n"
                               "Homebrew 4.4.6\n";
        mac.runner()->answerShell("brew --version 2>&1", output);
        const auto r = verifyBrew(mac.runner());
        EXPECT_TRUE(r.passed);
        EXPECT_EQ(r.rawOutput, output);
        EXPECT_EQ(r.verifiedItems, QStringList{"Homebrew installed"});
    }
    {
        const FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
        // Command not found (exit 127) is blocked and has no items.
        EXPECT_EQ(verifyBrew(mac.runner()),
                  SetupVerificationResult("zsh:1: command not found: brew\n", false, 127,
                                          QString("blocked")));
    }
    {
        const FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
        // Whitespace-only output is blocked even though the exit code is 0.
        mac.runner()->answerShell("brew --version 2>&1", " \n\n");
        EXPECT_EQ(verifyBrew(mac.runner()),
                  SetupVerificationResult(" \n\n", false, 0, QString("blocked")));
    }
    // A runner with no answers gives exit -1 and empty output, which is blocked.
    EXPECT_EQ(verifyBrew(std::make_shared<FakeProcessRunner>()),
              SetupVerificationResult("", false, -1, QString("blocked")));
}

TEST(BrewProductConfig, ValuesAReaderChecks) {
    const auto& brew = brewProduct();
    EXPECT_EQ(brew.appID, "tovr-brew");
    EXPECT_EQ(brew.userDefaultsPrefix, "app.tovrin.tovr.brew");
    EXPECT_EQ(brew.flow, SetupFlow::setupWorkflow);
    EXPECT_TRUE(brew.spineProvider && brew.verifier && brew.prober && brew.spineCopy &&
                brew.stageCatalog);
    EXPECT_EQ(brew.urls.installMethods.toString(), "https://tovrin.app/articles/homebrew");
    EXPECT_EQ(brew.urls.warpAffiliate.query(),
              "utm_source=lumbrook&utm_medium=app&utm_campaign=lumbrook_20260516"
              "&utm_content=tovr_brew");
    EXPECT_EQ(brew.consent.privacyBullets.size(), 4);

    // The command-line product's policy is this one but for two fields.
    const auto& policy = brew.spinePolicy;
    const auto& cli = cliSpinePolicy();
    EXPECT_EQ(policy.privilegedActionReason, "Set up Homebrew");
    EXPECT_EQ(cli.privilegedActionReason, "Set up the command line");
    EXPECT_FALSE(policy.homebrewIndependentDomains.contains(StageID::git));
    EXPECT_TRUE(cli.homebrewIndependentDomains.contains(StageID::git));
    EXPECT_EQ(policy.stageArticlePaths, cli.stageArticlePaths);
    EXPECT_EQ(policy.specialStages, cli.specialStages);
    EXPECT_EQ(policy.offers, cli.offers);
    EXPECT_EQ(policy.remediationCaptions, cli.remediationCaptions);
    EXPECT_EQ(policy.networkReadiness, cli.networkReadiness);
    // Brew sets neither callback, unlike the Claude policy, whose onStageBlocked is set.
    EXPECT_FALSE(policy.onStageBlocked);
    EXPECT_FALSE(policy.postPrimaryInterstitial);
}
