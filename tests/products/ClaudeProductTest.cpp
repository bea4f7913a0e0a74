/*
 * Tests of the Claude product: its full step list on each fixture Mac, and how the spine's length
 * and placements follow the architecture. They also cover how the claude-cli stage turns a
 * SetupProbeBundle into a headline, classification and fixes, and the diagnoses of the other
 * domains. The rest covers conflict counting, the verifier's results, the product's copy and its
 * config callbacks. Step-list rows give the domain id, placement, classification and remediation
 * ids. claudeAt builds a bundle in which only the four claude-cli fields are set, so each case
 * changes only where claude was found and what `claude --version` said.
 */
#include "model/ProductConfig.h"
#include "model/stages/ClaudeCliStage.h"
#include "model/stages/SharedStage.h"
#include "products/StepListExpectations.h"
#include "products/claude/ClaudeProbes.h"
#include "products/claude/ClaudeProductConfig.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/claude/ClaudeSetupVerifier.h"
#include "products/claude/ClaudeSpineCopy.h"
#include "products/claude/ClaudeSpineCopyProvider.h"
#include "products/claude/ClaudeSpineProvider.h"
#include "products/claude/ClaudeVerifier.h"
#include "services/GitSetup.h"
#include "services/LiveHome.h"
#include "support/FailingFileSystem.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/ScopedProductConfig.h"
#include "telemetry/UsageEventCatalogue.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

using C = SetupDiagnosisClassification;
// Short names for the placement column of the expectWorkflow tables; F is an offer, not a failure.
constexpr auto P = DomainPlacement::primary;
constexpr auto F = DomainPlacement::offer;
constexpr auto O = DomainPlacement::optional;

// onPath fills the `which -a` results and installed fills the fixed places where a binary was
// found. The version output and exit code stay unset unless given, meaning the version was never
// read. Every other bundle field keeps its default.
SetupProbeBundle claudeAt(QStringList onPath, QStringList installed,
                          std::optional<QString> version = {},
                          std::optional<qint32> exitCode = {}) {
    SetupProbeBundle b;
    b.pathVisiblePrimaryTools = std::move(onPath);
    b.installedPrimaryToolLocations = std::move(installed);
    b.versionOutput = std::move(version);
    b.versionExitCode = exitCode;
    return b;
}

} // namespace

// The Claude Code product's whole step list on each fixture Mac.
TEST(ClaudeWorkflow, NewAppleSiliconMacNeedsEverything) {
    // On a fresh Mac every stage is fixable except agent-docs. Codex offers two installs, and the
    // editor offers two choices.
    expectWorkflow(workflowOn(claudeProduct(), FixtureMac(FixtureMac::Kind::newAppleSilicon)),
                   {{"clt", P, C::fixable, {"clt"}},
                    {"homebrew", P, C::fixable, {"homebrew"}},
                    {"claude-cli", P, C::fixable, {"brew:claude-code@latest"}},
                    {"warp", P, C::fixable, {"brew:warp"}},
                    {"claude-desktop", P, C::fixable, {"brew:claude"}},
                    {"codex", P, C::fixable, {"brew:codex", "brew:chatgpt"}},
                    {"project", F, C::fixable, {"example:simple"}},
                    {"skills", F, C::fixable, {}},
                    {"mcp", F, C::fixable, {}},
                    {"editor", O, C::fixable, {"brew:zed", "brew:visual-studio-code"}},
                    {"shell-config", O, C::fixable, {"shell-config"}},
                    {"languages", O, C::fixable, {}},
                    {"agent-docs", O, C::ready, {}},
                    {"git", O, C::fixable, {}}});
}

TEST(ClaudeWorkflow, IntelMacWithClaudeOffPathGetsAPathRepair) {
    const FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
    const QString folder = mac.fs()->homeDirectory() + "/.local/bin";
    const auto steps = workflowOn(claudeProduct(), mac);
    // This list has 13 rows and no codex stage, which matches the 13-step spine the ClaudeSpine
    // test gets for Intel. Claude exists only under ~/.local/bin, so the fix is a PATH repair
    // naming that folder rather than an install.
    expectWorkflow(steps, {{"clt", P, C::ready, {}},
                           {"homebrew", P, C::ready, {}},
                           {"claude-cli", P, C::fixable, {"path-repair:" + folder}},
                           {"warp", P, C::fixable, {"brew:warp"}},
                           {"claude-desktop", P, C::fixable, {"brew:claude"}},
                           {"project", F, C::fixable, {"example:simple", "example:coding"}},
                           {"skills", F, C::fixable, {}},
                           {"mcp", F, C::fixable, {}},
                           {"editor", O, C::ready, {}},
                           {"shell-config", O, C::fixable, {"shell-config"}},
                           {"languages", O, C::fixable, {}},
                           {"agent-docs", O, C::fixable, {"env-doc"}},
                           {"git", O, C::fixable, {}}});
    const auto cli = steps[2].stage->diagnosis();
    EXPECT_EQ(cli.headline, "Claude Code is installed but not on your PATH");
    EXPECT_TRUE(cli.detail.startsWith("`claude` exists at " + folder + "/claude but"));
    // A PATH repair is checked locally, not through a full verification.
    EXPECT_EQ(steps[2].stage->actions().first().verifyPolicy, VerifyPolicy::localVerification);

    // Claude Code's own local install runs in every terminal through the alias its installer
    // wrote, which `which` in a login shell cannot see: it is on the PATH, nothing to install.
    const FixtureMac local(FixtureMac::Kind::newAppleSilicon);
    const QString cliPath = local.fs()->homeDirectory() + "/.claude/local/claude";
    local.fs()->createExecutable(cliPath);
    const QString zshrc = local.fs()->homeDirectory() + "/.zshrc";
    // A commented-out alias line does not count, so the profile still reports no CLI.
    local.fs()->createFile(zshrc, "# alias claude=\"~/.claude/local/claude\"\n");
    EXPECT_FALSE(local.profiler().profile().aiTooling.claudeCodeCLI);
    local.fs()->createFile(zshrc, "alias claude=\"~/.claude/local/claude\"\n");
    // The version is asked of the alias target by its quoted full path, since `claude` itself is
    // not found by name.
    local.runner()->answerShell("'" + cliPath + "' --version 2>&1", "2.1.0 (Claude Code)\n");
    EXPECT_TRUE(local.profiler().profile().aiTooling.claudeCodeCLI);
    const auto localCli = workflowOn(claudeProduct(), local)[2].stage;
    // Once the alias counts, the stage reports what the binary printed and offers no actions.
    EXPECT_EQ(localCli->diagnosis().detail, "`claude` runs: 2.1.0 (Claude Code)");
    EXPECT_TRUE(localCli->actions().isEmpty());
}

TEST(ClaudeWorkflow, DeveloperMacIsReadyButForTheOpenStages) {
    const auto steps =
        workflowOn(claudeProduct(), FixtureMac(FixtureMac::Kind::developerAppleSilicon));
    // Every primary stage is ready here. The project, skills and mcp offers, languages and
    // agent-docs stay fixable because nothing on this Mac fills them.
    expectWorkflow(steps, {{"clt", P, C::ready, {}},
                           {"homebrew", P, C::ready, {}},
                           {"claude-cli", P, C::ready, {}},
                           {"warp", P, C::ready, {}},
                           {"claude-desktop", P, C::ready, {}},
                           {"codex", P, C::ready, {}},
                           {"project", F, C::fixable, {"example:simple", "example:coding"}},
                           {"skills", F, C::fixable, {}},
                           {"mcp", F, C::fixable, {}},
                           {"editor", O, C::ready, {}},
                           {"shell-config", O, C::ready, {}},
                           {"languages", O, C::fixable, {}},
                           {"agent-docs", O, C::fixable, {"env-doc"}},
                           {"git", O, C::ready, {}}});
    EXPECT_EQ(steps[2].stage->diagnosis().detail, "`claude` runs: 2.0.14 (Claude Code)");
}

TEST(ClaudeWorkflow, TwoClaudeInstallsBlockTheStage) {
    const FixtureMac mac(FixtureMac::Kind::broken);
    const QString home = mac.fs()->homeDirectory();
    const auto steps = workflowOn(claudeProduct(), mac);
    // Two installs make claude-cli blocked with no fix, while the other stages are diagnosed as
    // usual.
    expectWorkflow(steps, {{"clt", P, C::fixable, {"clt"}},
                           {"homebrew", P, C::ready, {}},
                           {"claude-cli", P, C::blocked, {}},
                           {"warp", P, C::fixable, {"brew:warp"}},
                           {"claude-desktop", P, C::fixable, {"brew:claude"}},
                           {"codex", P, C::fixable, {"brew:codex", "brew:chatgpt"}},
                           {"project", F, C::fixable, {"example:simple", "example:coding"}},
                           {"skills", F, C::fixable, {}},
                           {"mcp", F, C::fixable, {}},
                           {"editor", O, C::fixable, {"brew:zed", "brew:visual-studio-code"}},
                           {"shell-config", O, C::fixable, {"shell-config"}},
                           {"languages", O, C::fixable, {}},
                           {"agent-docs", O, C::fixable, {"env-doc"}},
                           {"git", O, C::fixable, {}}});
    EXPECT_EQ(steps[2].stage->diagnosis().headline, "More than one `claude` command found");
    // The detail lists both install paths, the one under .claude/local first.
    EXPECT_TRUE(steps[2].stage->diagnosis().detail.startsWith(
        "We found multiple `claude` installs (" + home + "/.claude/local/claude, " + home +
        "/.npm-global/bin/claude). To avoid"));
}

TEST(ClaudeSpine, PlacementAndLengthFollowTheArchitecture) {
    const ScopedProductConfig product(claudeProduct());
    SystemProfile profile;
    profile.architecture = Architecture::intel;
    // Intel drops codex, giving 13 steps. Unknown architecture keeps it as a primary sixth step
    // (index 5), giving 14.
    EXPECT_EQ(ClaudeSpineProvider::spine(profile, {}).size(), 13);
    profile.architecture = Architecture::unknown;
    const auto steps = ClaudeSpineProvider::spine(profile, {});
    ASSERT_EQ(steps.size(), 14);
    EXPECT_EQ(steps[5].stage->domainID(), "codex");
    EXPECT_EQ(steps[5].placement, DomainPlacement::primary);
    // primarySteps gives 5 for the unknown-architecture profile.
    EXPECT_EQ(ClaudeSpineProvider::primarySteps(profile, {}).size(), 5);
    // As with brew, a selector string yields no spine and std::nullopt yields one.
    EXPECT_FALSE(ClaudeSpineProvider().spine(QString("x"), profile, {}));
    EXPECT_TRUE(ClaudeSpineProvider().spine(std::nullopt, profile, {}).has_value());
}

TEST(ClaudeSpine, CliStatusFromWhereClaudeWasFound) {
    // Returns a copy of the bundle with loginShellPartial set.
    const auto partially = [](SetupProbeBundle p) { return p.loginShellPartial = true, p; };
    const SystemProfile profile;
    const QString brewClaude = "/opt/homebrew/bin/claude";
    const QString localClaude = "/Users/dev/.local/bin/claude";
    const ClaudeSpineProvider provider;
    // Collects the remediation ids for claude-cli, so each case can compare its fixes as plain
    // strings.
    auto fixIDs = [&](const SetupProbeBundle& probes) {
        QStringList ids;
        for (const auto& fix : provider.remediations("claude-cli", profile, probes))
            ids << fix.id();
        return ids;
    };
    const struct {
        const char* name;
        SetupProbeBundle probes;
        const char* headline;
        C classification;
        QStringList fixes;
    } cases[] = {
        {"nothing", claudeAt({}, {}, "zsh:1: command not found: claude", 127),
         "Claude Code CLI isn't installed", C::fixable, QStringList{"brew:claude-code@latest"}},
        {"nothing, where the login shell did not answer",
         [] {
             auto probes = claudeAt({}, {}, "zsh:1: command not found: claude", 127);
             probes.loginShellUnanswered = true;
             return probes;
         }(),
         "Claude Code CLI wasn't found", C::unknown, QStringList{}},
        {"on PATH and runs, also a fixed location",
         claudeAt({brewClaude}, {brewClaude}, "2.0.14 (Claude Code)", 0),
         "Claude Code CLI is ready", C::ready, QStringList{}},
        {"exit 0 without output", claudeAt({brewClaude}, {brewClaude}, std::nullopt, 0),
         "Claude Code CLI needs attention", C::fixable, QStringList{"brew:claude-code@latest"}},
        {"on PATH but fails", claudeAt({brewClaude}, {}, "Error: not found", 1),
         "Claude Code CLI needs attention", C::fixable, QStringList{"brew:claude-code@latest"}},
        {"only in a fixed location", claudeAt({}, {localClaude}),
         "Claude Code is installed but not on your PATH", C::fixable,
         QStringList{"path-repair:/Users/dev/.local/bin"}},
        {"two places", claudeAt({localClaude}, {brewClaude}, "2.0.14 (Claude Code)", 0),
         "More than one `claude` command found", C::blocked, QStringList{}},
        {"fixed place, partial", partially(claudeAt({}, {localClaude})), "Claude Code is installed",
         C::unknown, QStringList{}},
        {"nothing, partial", partially(claudeAt({}, {})), "Claude Code CLI wasn't found",
         C::unknown, QStringList{}},
        {"fixed place, the login shell ended before it ran which",
         [&] {
             // The exit code -1 goes with shellEndedPrograms naming claude: the shell ended before
             // it answered, so the result is unknown with no fix.
             auto probes = claudeAt({}, {localClaude}, std::nullopt, -1);
             probes.shellEndedPrograms = QStringList{"claude"};
             return probes;
         }(),
         "Your login shell ended before it answered", C::unknown, QStringList{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = stageDiagnosis(StageID::claudeCli, profile, c.probes);
        EXPECT_EQ(status.headline, c.headline);
        EXPECT_EQ(status.classification, c.classification);
        EXPECT_EQ(fixIDs(c.probes), c.fixes);
    }
    // cases[6] is "two places". The detail lists the path under /Users first, here where it came
    // from `which`; the conflict test below lists it first too, where it was in the which results
    // but not in the fixed-place list.
    EXPECT_EQ(stageDiagnosis(StageID::claudeCli, profile, cases[6].probes).detail,
              "We found multiple `claude` installs (" + localClaude + ", " + brewClaude +
                  "). To avoid breaking a setup you rely on, we won't remove anything "
                  "automatically. Recommended: keep the Homebrew-managed one and remove the "
                  "others, then make sure Homebrew's bin directory comes first on your PATH.");
    // cases[7] is "fixed place, partial"; its detail contains the text "|| exec tmux".
    EXPECT_TRUE(stageDiagnosis(StageID::claudeCli, profile, cases[7].probes)
                    .detail.contains("|| exec tmux"));
}

TEST(ClaudeSpine, DiagnosesOfTheOtherDomains) {
    // The scoped config makes the provider word its diagnoses with the Claude product's copy,
    // which the homebrew detail below depends on.
    const ScopedProductConfig product(claudeProduct());
    SystemProfile profile;
    SetupProbeBundle probes;
    // companionToolPresent alone is enough for codex to be ready.
    probes.companionToolPresent = true;
    const ClaudeSpineProvider provider;
    EXPECT_EQ(provider.diagnosis(StageID::codex, profile, probes).classification, C::ready);
    EXPECT_EQ(provider.diagnosis(StageID::warp, profile, probes).headline,
              QString::fromUtf8("Try Warp — the AI-assisted terminal"));
    // Worded by the running product, here Claude Code's own copy.
    EXPECT_TRUE(provider.diagnosis(StageID::homebrew, profile, probes)
                    .detail.contains("Claude Code CLI and Desktop"));
    // Setting warpApp turns warp ready, and a ready warp offers no remediation.
    profile.aiTooling.warpApp = true;
    profile.aiTooling.claudeCodeDesktop = true;
    EXPECT_EQ(provider.diagnosis(StageID::warp, profile, probes).classification, C::ready);
    EXPECT_TRUE(ClaudeSpineProvider().remediations("warp", profile, probes).isEmpty());
    EXPECT_EQ(provider.diagnosis(StageID::claudeDesktop, profile, probes).headline,
              "Claude Desktop is installed");
    // An unknown domain id gives an empty list.
    EXPECT_TRUE(ClaudeSpineProvider().remediations("nonsense", profile, probes).isEmpty());
}

TEST(ClaudeSpine, ConflictCountsEachPlaceOnce) {
    // The Homebrew path appears in both lists but is counted once, so there are two places, not
    // three.
    const auto probes = claudeAt({"/opt/homebrew/bin/claude", "/Users/dev/.local/bin/claude"},
                                 {"/opt/homebrew/bin/claude"});
    EXPECT_EQ(knownClaudeLocations(probes),
              (QStringList{"/Users/dev/.local/bin/claude", "/opt/homebrew/bin/claude"}));
    // The conflict event carries the count of installs as install_count.
    EXPECT_EQ(claudeConflictSurfacedEvent(2),
              (UsageEvent{"claude_conflict_surfaced", {{"install_count", 2}}}));
    // The Claude policy sets an onStageBlocked callback; the brew policy leaves it empty.
    EXPECT_TRUE(claudeSpinePolicy().onStageBlocked);
}

TEST(ClaudeVerifier, ResultsFromOutputExitCodeAndDesktop) {
    const QMap<QString, QString> present{{"desktop_present", "true"}};
    const QMap<QString, QString> absent{{"desktop_present", "false"}};
    // makeResult takes the output, the exit code and whether the desktop app is present. A clean
    // version line passes with the version in its item. The desktop flag adds a second item and
    // always fills desktop_present in details.
    EXPECT_EQ(
        ClaudeVerifier::makeResult("2.0.14 (Claude Code)\n", 0, true),
        SetupVerificationResult("2.0.14 (Claude Code)\n", true, 0, QString("likely_resolved"),
                                {QString::fromUtf8("Claude Code CLI installed — version 2.0.14"),
                                 "Claude Desktop installed"},
                                present));
    // A warning first: installed, version unknown.
    EXPECT_EQ(
        ClaudeVerifier::makeResult("Warning: update available\n2.0.14 (Claude Code)\n", 0, false)
            .verifiedItems,
        QStringList{"Claude Code CLI installed"});
    // Whitespace output with exit 0 is blocked and has no items, but it still records the desktop
    // flag.
    EXPECT_EQ(ClaudeVerifier::makeResult(" \n", 0, true),
              SetupVerificationResult(" \n", false, 0, QString("blocked"), {}, present));
    EXPECT_EQ(ClaudeVerifier::makeResult("zsh:1: command not found: claude\n", 127, false),
              SetupVerificationResult("zsh:1: command not found: claude\n", false, 127,
                                      QString("blocked"), {}, absent));
}

TEST(ClaudeVerifier, OnTheFixtureMacs) {
    auto verify = [](const FixtureMac& mac) {
        // Unlike verifyBrew, this passes the fixture's file system, which the verifier uses for
        // the desktop check.
        return ClaudeSetupVerifier().verify(
            std::nullopt, ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs());
    };
    const auto developer = verify(FixtureMac(FixtureMac::Kind::developerAppleSilicon));
    EXPECT_TRUE(developer.passed);
    // On the developer Mac both the CLI and desktop items are verified.
    EXPECT_EQ(developer.verifiedItems.size(), 2);
    // Its Claude.app is a file, not an app; its `claude` cannot start node.
    const auto broken = verify(FixtureMac(FixtureMac::Kind::broken));
    EXPECT_EQ(broken.details.value("desktop_present"), "false");
    // On the broken Mac the exit code of 9 comes from the fixture's `claude`, which fails to
    // start.
    EXPECT_EQ(broken.exitCode, 9);
    EXPECT_FALSE(broken.passed);

    const FixtureMac fresh(FixtureMac::Kind::newAppleSilicon);
    const auto noShell = ClaudeSetupVerifier().verify(
        std::nullopt,
        ShellRunner{std::make_shared<FakeProcessRunner>(), ToolLocationsSource::fixed({})},
        fresh.fs());
    // A runner with no answers gives exit -1 and is blocked. desktop_present is still filled from
    // the file system.
    EXPECT_EQ(noShell, SetupVerificationResult("", false, -1, QString("blocked"), {},
                                               {{"desktop_present", "false"}}));
}

TEST(ClaudeSpineCopy, ScreensAndStatusLines) {
    const ClaudeSpineCopyProvider copy;
    // Codex uses its raw id in status lines, while claude-cli and claude-desktop get display
    // names.
    EXPECT_EQ(copy.statusText("codex", {"x", "", C::fixable}), "codex: not installed");
    EXPECT_EQ(copy.statusText("claude-cli", {"x", "", C::blocked}), "Claude Code: needs attention");
    EXPECT_EQ(ClaudeSpineCopy::statusText("claude-desktop", C::ready), "Claude Desktop: installed");
    // Only the codex screen has a footer. ai-claude has no screen, and git has its own window
    // title.
    EXPECT_EQ(copy.screenCopy("codex", std::nullopt)->footer,
              "We're not affiliated with OpenAI. We just like using both.");
    EXPECT_EQ(copy.screenCopy("claude-cli", std::nullopt)->footer, std::nullopt);
    EXPECT_FALSE(copy.screenCopy("ai-claude", std::nullopt));
    EXPECT_EQ(copy.screenCopy("git", std::nullopt)->windowTitle,
              "Version control with Git and GitHub");
    EXPECT_EQ(copy.workspacePrompt(), "Choose a folder for Claude to work in");
    EXPECT_EQ(copy.verifyingTitle(), QString::fromUtf8("Verifying Claude Code…"));
}

TEST(ClaudeProductConfig, ValuesAndCallbacks) {
    const auto& claude = claudeProduct();
    EXPECT_EQ(claude.appID, "tovr-claude");
    EXPECT_EQ(claude.userDefaultsPrefix, "app.tovrin.tovr.claude");
    EXPECT_EQ(claude.consent.privacyBullets.last(), "Not affiliated with Anthropic.");
    EXPECT_EQ(claude.urls.troubleshooting.toString(), "https://tovrin.app/articles/claude-code");
    // The Claude product's shared domain copy is not the standard one, which is why the homebrew
    // detail above names its tools.
    EXPECT_NE(claude.sharedDomainCopy, SharedDomainCopy::standard());
    const auto& policy = claude.spinePolicy;
    // mcp points at a placeholder article path, and anything not listed falls back to the
    // claude-code article.
    EXPECT_EQ(policy.stageArticlePaths.value(StageID::mcp), "tovrin/coming-soon");
    EXPECT_EQ(policy.fallbackArticlePath, "claude-code");
    EXPECT_FALSE(policy.specialStages.contains(StageID::aiClaude));
    EXPECT_FALSE(policy.networkReadiness || policy.diskReadiness);

    // Keeps only the labels, so openable-app lists compare as plain strings.
    auto labels = [](const QList<SpineRenderPolicy::OpenableApp>& apps) {
        QStringList out;
        for (const auto& app : apps)
            out << app.label;
        return out;
    };
    SetupVerificationResult verified("2.0.14", true);
    verified.details = {{"desktop_present", "true"}};
    // A verified result whose desktop_present is "true" offers Claude Desktop. With no
    // verification result, no app is offered.
    EXPECT_EQ(labels(claudeOpenableApps(std::nullopt, verified)),
              QStringList{"Open Claude Desktop"});
    EXPECT_TRUE(claudeOpenableApps(std::nullopt, std::nullopt).isEmpty());
    SystemProfile profile;
    profile.aiTooling.warpApp = true;
    profile.aiTooling.chatgptDesktop = true;
    profile.aiTooling.claudeCodeDesktop = true;
    // With all three apps in the profile the outcome lists them in a fixed order, Claude Desktop
    // first.
    EXPECT_EQ(labels(policy.outcomeOpenableApps(profile, std::nullopt)),
              (QStringList{"Open Claude Desktop", "Open ChatGPT", "Open Warp"}));
}
