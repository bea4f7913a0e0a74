/*
 * Checks the small value types behind the setup workflow. Every enumeration's raw strings must
 * round-trip exactly and reject nearby spellings. SetupWorkflow answers its placement and ordering
 * queries by walking its steps in order. Stages and verification results compare field by field.
 * parseHomebrewVersion must pull a version only from well-formed output. step() builds a workflow
 * step around a BasicSetupStage, and that stage's classification decides whether the step counts
 * as pending.
 */
#include "model/BasicSetupStage.h"
#include "model/DomainPlacement.h"
#include "model/HomebrewVersion.h"
#include "model/SetupDiagnosis.h"
#include "model/SetupFlow.h"
#include "model/SetupVerificationResult.h"
#include "model/SetupWorkflow.h"
#include "model/VerifyPolicy.h"
#include "model/catalogues/ProjectTemplate.h"
#include "model/catalogues/TOVRLanguage.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every case must come back from its own raw value and from nothing else nearby.
template <class E, class Cases>
void expectExactRawValues(const Cases& cases, const QStringList& raws) {
    // Cases and raws are paired by index, so their lengths must agree before either is read.
    ASSERT_EQ(qsizetype(cases.size()), raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i) {
        SCOPED_TRACE(raws[i].toStdString());
        EXPECT_EQ(toRaw(cases[i]), raws[i]);
        EXPECT_EQ(fromRaw<E>(raws[i]), cases[i]);
        // The upper-cased text, a trailing or leading space, and a capitalised first letter must
        // all fail. Parsing therefore neither folds case nor trims.
        EXPECT_EQ(fromRaw<E>(raws[i].toUpper()), std::nullopt);
        EXPECT_EQ(fromRaw<E>(raws[i] + u' '), std::nullopt);
        EXPECT_EQ(fromRaw<E>(u' ' + raws[i]), std::nullopt);
        EXPECT_EQ(fromRaw<E>(raws[i].first(1).toUpper() + raws[i].mid(1)), std::nullopt);
    }
    // The empty string is never a raw value of any case.
    EXPECT_EQ(fromRaw<E>(u""), std::nullopt);
}

using C = SetupDiagnosisClassification;

// Headline and detail are placeholders: only domain, placement and classification affect the
// workflow queries. The default, fixable, makes the step pending.
WorkflowStep step(StageID domain, DomainPlacement placement, C classification = C::fixable) {
    return {
        std::make_shared<BasicSetupStage>(domain, SetupDiagnosis{u"h"_s, u"d"_s, classification}),
        placement};
}

} // namespace

// Each all… list must be in the same order as the raw strings given beside it.
TEST(RawValues, ParseOnlyTheirExactText) {
    expectExactRawValues<C>(std::array{C::ready, C::fixable, C::blocked, C::unknown},
                            {u"ready"_s, u"fixable"_s, u"blocked"_s, u"unknown"_s});
    expectExactRawValues<VerifyPolicy>(allVerifyPolicies,
                                       {u"localVerification"_s, u"installCompletion"_s});
    expectExactRawValues<DomainPlacement>(allDomainPlacements,
                                          {u"primary"_s, u"offer"_s, u"optional"_s});
    expectExactRawValues<SetupFlow>(allSetupFlows, {u"diagnose"_s, u"setupWorkflow"_s});
    expectExactRawValues<ProjectTemplate>(allProjectTemplates, {u"simple"_s, u"coding"_s});
    expectExactRawValues<TOVRLanguage>(allTOVRLanguages,
                                       {u"python"_s, u"node"_s, u"java"_s, u"ruby"_s, u"rust"_s});
    // Near misses: the other spellings a reader might try.
    EXPECT_EQ(fromRaw<C>(u"still_blocked "), std::nullopt);
    EXPECT_EQ(fromRaw<VerifyPolicy>(u"local_verification"), std::nullopt);
    EXPECT_EQ(fromRaw<SetupFlow>(u"setup_workflow"), std::nullopt);
    EXPECT_EQ(fromRaw<TOVRLanguage>(u"javascript"), std::nullopt);
}

// A default-constructed workflow has no steps, so every lookup returns nullopt or an empty list.
TEST(SetupWorkflow, EmptyWorkflowAnswersNothing) {
    const SetupWorkflow workflow;
    EXPECT_EQ(workflow.placement(u"clt"_s), std::nullopt);
    EXPECT_EQ(workflow.firstDomainID(), std::nullopt);
    EXPECT_EQ(workflow.domainIDAfter(u"clt"_s), std::nullopt);
    EXPECT_EQ(workflow.nextPendingDomainID(DomainPlacement::primary), std::nullopt);
    EXPECT_TRUE(workflow.primaryDomainIDs().isEmpty());
    EXPECT_TRUE(workflow.offerDomainIDs().isEmpty());
    EXPECT_TRUE(workflow.optionalDomainIDs().isEmpty());
}

TEST(SetupWorkflow, QueriesFollowStepOrder) {
    using P = DomainPlacement;
    // homebrew appears twice, first as optional and last as primary, to show how a repeated domain
    // is resolved.
    const SetupWorkflow workflow{
        {step(StageID::clt, P::primary, C::ready), step(StageID::homebrew, P::optional),
         step(StageID::shellConfig, P::primary), step(StageID::warp, P::offer),
         step(StageID::editor, P::optional, C::ready), step(StageID::git, P::optional),
         step(StageID::homebrew, P::primary)}};
    // Each list keeps step order within its placement, so homebrew shows up in both the primary
    // and the optional list.
    EXPECT_EQ(workflow.primaryDomainIDs(),
              (QStringList{u"clt"_s, u"shell-config"_s, u"homebrew"_s}));
    EXPECT_EQ(workflow.offerDomainIDs(), QStringList{u"warp"_s});
    EXPECT_EQ(workflow.optionalDomainIDs(), (QStringList{u"homebrew"_s, u"editor"_s, u"git"_s}));
    EXPECT_EQ(workflow.placement(u"homebrew"_s), P::optional); // the first step wins
    EXPECT_EQ(workflow.placement(u"Homebrew"_s), std::nullopt);
    EXPECT_EQ(workflow.firstDomainID(), u"clt"_s);
    // domainIDAfter finds the first step with the ID and returns the next step's ID whatever its
    // placement. After homebrew (second step) comes shell-config; after git comes the second
    // homebrew; an ID with no step gives nullopt.
    EXPECT_EQ(workflow.domainIDAfter(u"clt"_s), u"homebrew"_s);
    EXPECT_EQ(workflow.domainIDAfter(u"homebrew"_s), u"shell-config"_s);
    EXPECT_EQ(workflow.domainIDAfter(u"git"_s), u"homebrew"_s);
    EXPECT_EQ(workflow.domainIDAfter(u"mcp"_s), std::nullopt);

    // Ready stages are skipped; "after" is looked up only within the placement.
    EXPECT_EQ(workflow.nextPendingDomainID(P::primary), u"shell-config"_s);
    // Starting after shell-config skips the steps between it and the next primary step, giving
    // homebrew. After the last primary step there is nothing left.
    EXPECT_EQ(workflow.nextPendingDomainID(P::primary, u"shell-config"_s), u"homebrew"_s);
    EXPECT_EQ(workflow.nextPendingDomainID(P::primary, u"homebrew"_s), std::nullopt);
    // clt is not an offer step, so an "after" outside the placement finds nothing rather than
    // starting from the top.
    EXPECT_EQ(workflow.nextPendingDomainID(P::offer, u"clt"_s), std::nullopt);
    // The optional homebrew is fixable, so it comes first. editor is ready and skipped, so after
    // homebrew comes git.
    EXPECT_EQ(workflow.nextPendingDomainID(P::optional), u"homebrew"_s);
    EXPECT_EQ(workflow.nextPendingDomainID(P::optional, u"homebrew"_s), u"git"_s);
}

TEST(SetupWorkflow, EveryNonReadyVerdictIsPending) {
    using P = DomainPlacement;
    const SetupWorkflow workflow{{step(StageID::clt, P::primary, C::ready),
                                  step(StageID::homebrew, P::primary, C::blocked),
                                  step(StageID::git, P::primary, C::unknown)}};
    // blocked and unknown count as pending just like fixable; only ready is skipped.
    EXPECT_EQ(workflow.nextPendingDomainID(P::primary), u"homebrew"_s);
    EXPECT_EQ(workflow.nextPendingDomainID(P::primary, u"homebrew"_s), u"git"_s);
}

TEST(SetupValues, StagesAndResultsCompareByValue) {
    const SetupAction zed{u"brew:zed"_s, u"Install Zed"_s, {}, VerifyPolicy::installCompletion};
    const BasicSetupStage stage{StageID::editor, {u"h"_s, u"d"_s, C::fixable}, {zed}};
    // Stages compare by id, diagnosis and actions, so changing the classification or dropping the
    // action breaks equality.
    EXPECT_EQ(stage, (BasicSetupStage{StageID::editor, {u"h"_s, u"d"_s, C::fixable}, {zed}}));
    EXPECT_NE(stage, (BasicSetupStage{StageID::editor, {u"h"_s, u"d"_s, C::ready}, {zed}}));
    EXPECT_NE(stage, (BasicSetupStage{StageID::editor, {u"h"_s, u"d"_s, C::fixable}}));

    // A result built from two values leaves exit code and engine outcome unset and both
    // collections empty. Setting any one of them makes a copy unequal to it.
    const SetupVerificationResult brief{QString(), false};
    EXPECT_EQ(brief.exitCode, std::nullopt);
    EXPECT_EQ(brief.engineOutcome, std::nullopt);
    EXPECT_TRUE(brief.verifiedItems.isEmpty());
    EXPECT_TRUE(brief.details.isEmpty());
    auto exited = brief;
    exited.exitCode = 0;
    EXPECT_NE(brief, exited);
    auto detailed = brief;
    detailed.details.insert(u"brew"_s, u"4.4"_s);
    EXPECT_NE(brief, detailed);
}

TEST(HomebrewVersion, RealOutputAndGarbage) {
    // The version is the token after a case-sensitive "Homebrew" on the first non-blank line, kept
    // verbatim with any suffix or comparison prefix. A warning line first, a missing token or any
    // other text gives nullopt.
    const struct {
        const char* output;
        std::optional<QString> version;
    } cases[] = {
        {"Homebrew 4.4.6\n", "4.4.6"},
        {"Homebrew 4.2.9\nHomebrew/homebrew-core (git revision 5d0c1a; last commit "
         "2024-02-20)\nHomebrew/homebrew-cask (git revision 9a1b; last commit 2024-02-20)\n",
         "4.2.9"},
        {"Homebrew 3.6.21-12-g4f2f0b1\n", "3.6.21-12-g4f2f0b1"},
        {"Homebrew >=2.5.0 (shallow or no git repository)\n", ">=2.5.0"},
        {"\n  Homebrew   4.1.0  \n", "4.1.0"},
        // A warning before the version line hides the version.
        {"Warning: No remote 'origin' in /opt/homebrew, skipping update!\nHomebrew 4.2.9\n",
         std::nullopt},
        {"Homebrew\n", std::nullopt},
        {"homebrew 4.0.0\n", std::nullopt},
        {"zsh:1: command not found: brew\n", std::nullopt},
        {"", std::nullopt},
        {"  \n\n ", std::nullopt},
        {"\x01\x02\xff\xfe", std::nullopt},
    };
    // fromUtf8 replaces the invalid bytes of the last case during decoding, and the result must
    // still give nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(parseHomebrewVersion(QString::fromUtf8(c.output)), c.version) << c.output;
}
