/*
 * Pins the defaults of the spine render policy and the texts of the shared domain copy. A
 * default-built policy must leave every hook, offer, map and override empty; only
 * homebrewIndependentDomains starts filled, with two stage IDs. Special stage kinds must compare
 * equal only when both the case and the payload match. The shared copy is one static instance, and
 * its ready and fixable states supply the headline and detail of the diagnoses it computes from a
 * SystemProfile.
 */
#include "model/SharedDomainCopy.h"
#include "model/SpineRenderPolicy.h"

#include "model/SetupDiagnosis.h"
#include "model/SetupVerificationResult.h"
#include "model/StageID.h"
#include "platform/SystemProfile.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;

// A default policy alters no behaviour: every optional value is unset and every collection is
// empty, apart from homebrewIndependentDomains.
TEST(SpineRenderPolicy, DefaultPolicyChangesNothing) {
    const SpineRenderPolicy policy;
    EXPECT_EQ(policy.homebrewIndependentDomains, (QSet<StageID>{StageID::clt, StageID::homebrew}));
    EXPECT_TRUE(policy.summaryExcludedDomains.isEmpty());
    EXPECT_TRUE(policy.offers.isEmpty());
    EXPECT_TRUE(policy.advanceOnPartialFailureDomains.isEmpty());
    EXPECT_TRUE(policy.stageArticlePaths.isEmpty());
    EXPECT_TRUE(policy.fallbackArticlePath.isEmpty());
    EXPECT_EQ(policy.privilegedActionReason, std::nullopt);
    EXPECT_TRUE(policy.privilegedReasons.isEmpty());
    // The callable-like members are tested by conversion to bool, so a default-built one must
    // convert to false.
    EXPECT_FALSE(policy.onStageBlocked);
    EXPECT_EQ(policy.postPrimaryInterstitial, std::nullopt);
    EXPECT_EQ(policy.networkReadiness, nullptr);
    EXPECT_EQ(policy.diskReadiness, nullptr);
    EXPECT_TRUE(policy.remediationCaptions.isEmpty());
    EXPECT_FALSE(policy.onOutcomeReported);
    EXPECT_FALSE(policy.outcomeOpenableApps);
    EXPECT_TRUE(policy.specialStages.isEmpty());
}

TEST(SpineRenderPolicy, SpecialStageKindsCompareByCaseAndPayload) {
    using K = SpineRenderPolicy::SpecialStageKind;
    const SpineRenderPolicy::CaskChoice zed{u"Zed"_s, u"brew:zed"_s, u"cask-zed"_s};
    // Equality looks at the payload too. The same two strings with the same choice list match, but
    // the same strings with an empty choice list do not.
    EXPECT_EQ(K::caskMultiselect(u"T"_s, u"i"_s, {zed}), K::caskMultiselect(u"T"_s, u"i"_s, {zed}));
    EXPECT_NE(K::caskMultiselect(u"T"_s, u"i"_s, {zed}), K::caskMultiselect(u"T"_s, u"i"_s, {}));
    // A difference in the third string alone is enough to make two grouped installs unequal.
    EXPECT_NE(K::groupedInstall(u"T"_s, u"i"_s, u"a"_s), K::groupedInstall(u"T"_s, u"i"_s, u"b"_s));
    // Kinds without a payload still differ by case, and each equals itself.
    EXPECT_NE(K::skillsMultiselect(), K::mcpMultiselect());
    EXPECT_EQ(K::gitActions(), K::gitActions());
}

TEST(SharedDomainCopy, StandardCopyDrivesTheTwoSharedVerdicts) {
    const auto& copy = SharedDomainCopy::standard();
    // standard() returns the same object on every call, so callers can keep a reference to it.
    EXPECT_EQ(&copy, &SharedDomainCopy::standard());
    // Each pair holds a state read from the copy and the headline and detail it should carry. The
    // loop streams the headline, so a failing pair names itself.
    const QList<std::pair<SharedDomainCopy::State, SharedDomainCopy::State>> expected{
        {copy.cltReady,
         {u"Command Line Tools are installed"_s,
          u"Apple's Command Line Tools are present — required for Homebrew and Git."_s}},
        {copy.cltFixable,
         {u"Install Apple's Command Line Tools"_s,
          u"Homebrew and Git need Apple's Command Line Tools. We'll open Apple's installer; it "
          "takes a few minutes."_s}},
        {copy.homebrewReady,
         {u"Homebrew is installed"_s,
          u"Homebrew is present — we'll use it to install your tools coherently and keep them "
          "updatable."_s}},
        {copy.homebrewFixable,
         {u"Homebrew isn't installed"_s,
          u"We'll install Homebrew first — it's how we install your tools as one coherent, "
          "updatable, removable setup."_s}},
        {copy.warpReady, {u"Warp is installed"_s, u"You already have Warp."_s}},
        {copy.warpFixable,
         {u"Try Warp — the AI-assisted terminal"_s,
          u"Warp is a modern macOS terminal we recommend."_s}},
    };
    for (const auto& [actual, wanted] : expected)
        EXPECT_EQ(actual, wanted) << wanted.headline.toStdString();

    // A default SystemProfile has neither path set. Setting both paths on the second profile
    // should make both diagnoses ready.
    SystemProfile bare;
    SystemProfile ready;
    ready.xcodeCommandLineToolsPath = u"/Library/Developer/CommandLineTools"_s;
    ready.homebrewPrefix = u"/opt/homebrew/bin/brew"_s;
    using C = SetupDiagnosisClassification;
    // Each diagnosis reuses the matching state's headline and detail verbatim. It adds ready when
    // the profile has the path and fixable when the path is empty.
    EXPECT_EQ(copy.cltDiagnosis(ready),
              (SetupDiagnosis{copy.cltReady.headline, copy.cltReady.detail, C::ready}));
    EXPECT_EQ(copy.cltDiagnosis(bare),
              (SetupDiagnosis{copy.cltFixable.headline, copy.cltFixable.detail, C::fixable}));
    EXPECT_EQ(copy.homebrewDiagnosis(ready),
              (SetupDiagnosis{copy.homebrewReady.headline, copy.homebrewReady.detail, C::ready}));
    EXPECT_EQ(
        copy.homebrewDiagnosis(bare),
        (SetupDiagnosis{copy.homebrewFixable.headline, copy.homebrewFixable.detail, C::fixable}));
}
