/*
 * Exercises the CLI product from end to end against fake Macs: the step list it builds on each
 * fixture, the Homebrew install-state table and its copy, the facts BrewProber reads from a
 * scripted shell and file system, the verdicts CliVerifier reaches, and the values its config
 * carries. Each FixtureMac pairs a fake process runner, whose answerShell replies stand in for
 * real commands, with a fake file system. Probers and verifiers receive these through a
 * ShellRunner. The last test walks every stage row of the cli, brew and claude products, with
 * ScopedProductConfig making each product the running one for its scope.
 */
#include "model/ProductConfig.h"
#include "model/stages/HomebrewInstallState.h"
#include "model/stages/SharedStage.h"
#include "platform/DiskReadinessConfig.h"
#include "platform/NetworkReadinessConfig.h"
#include "platform/ProbeRunner.h"
#include "products/StageProbes.h"
#include "products/StepListExpectations.h"
#include "products/brew/BrewProber.h"
#include "products/brew/BrewProductConfig.h"
#include "products/claude/ClaudeProductConfig.h"
#include "products/cli/CliProductConfig.h"
#include "products/cli/CliSpineCopy.h"
#include "products/cli/CliSpineProvider.h"
#include "products/cli/CliVerifier.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/ScopedProductConfig.h"
#include "support/TestDemoMac.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tovr;
using namespace tovr::test;

namespace {

using C = SetupDiagnosisClassification;

} // namespace

// SCOPED_TRACE puts the fixture's name on any failure inside the loop, so a mismatch against
// cliSteps(kind) says which Mac it came from.
TEST(CliWorkflow, StepListOnEachFixtureMac) {
    for (const auto kind : FixtureMac::allKinds()) {
        SCOPED_TRACE(FixtureMac::name(kind));
        expectWorkflow(workflowOn(cliProduct(), FixtureMac(kind)), cliSteps(kind));
    }

    // A Mac lived in for years: git's identity, gh signed in as git's helper, Claude Code
    // without the note and the example project in Documents. Each stage says what it holds.
    const FixtureMac lived(FixtureMac::Kind::developerAppleSilicon);
    // The README makes the example project exist, which is what turns the project stage's headline
    // into "Your project is set up".
    lived.fs()->createFile(lived.fs()->homeDirectory() + "/Documents/AI-Simple-Project/README.md",
                           "# Simple");
    // Keyed by domainID, each entry holds the stage's headline and the ids of the actions it
    // offers. A stage with no actions gets an empty list, which the checks below read as "nothing
    // to fix".
    QMap<QString, std::pair<QString, QStringList>> said;
    for (const auto& step : workflowOn(cliProduct(), lived)) {
        QStringList fixes;
        for (const auto& action : step.stage->actions())
            fixes << action.id;
        said[step.stage->domainID()] = {step.stage->diagnosis().headline, fixes};
    }
    using Said = std::pair<QString, QStringList>;
    EXPECT_EQ(said["git"], Said("Git and GitHub are set up", {}));
    // Only agent-docs offers a fix on this Mac, its env-doc action, because the note is missing.
    EXPECT_EQ(said["agent-docs"], Said("Tell your AI agent how your Mac is set up", {"env-doc"}));
    EXPECT_EQ(said["project"], Said("Your project is set up", {}));
    EXPECT_EQ(said["shell-config"], Said("Your shell is configured", {}));
}

TEST(CliWorkflow, BrokenMacGetsANativeHomebrew) {
    // Index 2 is the third step, which the headline check shows is the homebrew stage on the
    // broken fixture.
    const auto homebrew =
        workflowOn(cliProduct(), FixtureMac(FixtureMac::Kind::broken))[2].stage->diagnosis();
    EXPECT_EQ(homebrew.headline, "Homebrew is installed for the wrong chip");
    const CliSpineCopy copy;
    // The screen copy passes the diagnosis through unchanged, while the status line uses its own
    // shorter wording.
    EXPECT_EQ(copy.screenCopy("homebrew", homebrew)->headline, homebrew.headline);
    EXPECT_EQ(copy.screenCopy("homebrew", homebrew)->body, homebrew.detail);
    EXPECT_EQ(copy.statusText("homebrew", homebrew), "Homebrew: installed for the wrong chip");
}

TEST(CliWorkflow, ASelectorGetsNoStepList) {
    // Handed the selector "claude", the CLI provider returns no step list at all, even with an
    // empty profile and empty probes.
    EXPECT_FALSE(CliSpineProvider().spine(QString("claude"), SystemProfile{}, SetupProbeBundle{}));
}

TEST(HomebrewInstallStates, AllFiveStates) {
    // Only three probe fields are set here; every other field keeps its default, so the state
    // depends on the installed locations, the PATH-visible tools and the version exit code alone.
    auto bundle = [](QStringList installed, QStringList onPath, std::optional<qint32> exit) {
        SetupProbeBundle b;
        b.installedPrimaryToolLocations = installed;
        b.pathVisiblePrimaryTools = onPath;
        b.versionExitCode = exit;
        return b;
    };
    const QString opt = "/opt/homebrew/bin/brew", usr = "/usr/local/bin/brew";
    using S = HomebrewInstallState;
    // Worked cases: on Apple silicon, /usr/local alone is wrongArchitecture whatever PATH and the
    // exit code say, while both locations with one on PATH is installedTwice. A missing exit code
    // (nullopt) gives notOnPath even when brew is on PATH. The trailing-slash path is not counted
    // as the /opt brew, so that case is notInstalled. With nothing installed, Intel gives
    // unavailableOnIntel and an unknown chip gives notInstalled.
    const struct {
        Architecture arch;
        SetupProbeBundle probes;
        S expected;
    } cases[] = {
        {Architecture::appleSilicon, bundle({opt, usr}, {usr}, 0), S::installedTwice},
        {Architecture::appleSilicon, bundle({usr}, {usr}, 0), S::wrongArchitecture},
        {Architecture::appleSilicon, bundle({usr}, {}, 127), S::wrongArchitecture},
        {Architecture::appleSilicon, bundle({opt, usr}, {}, 127), S::notOnPath},
        {Architecture::intel, bundle({usr}, {usr}, 0), S::ready},
        {Architecture::intel, bundle({opt}, {opt}, 0), S::ready},
        {Architecture::intel, bundle({opt, usr}, {opt}, 0), S::installedTwice},
        {Architecture::unknown, bundle({usr}, {usr}, 0), S::ready},
        {Architecture::unknown, bundle({opt}, {opt}, 127), S::notOnPath},
        {Architecture::appleSilicon, bundle({opt}, {}, 0), S::notOnPath},
        {Architecture::appleSilicon, bundle({opt}, {opt}, std::nullopt), S::notOnPath},
        {Architecture::appleSilicon, bundle({"/opt/homebrew/bin/brew/"}, {opt}, 0),
         S::notInstalled},
        {Architecture::intel, bundle({}, {}, 127), S::unavailableOnIntel},
        {Architecture::unknown, bundle({}, {}, 127), S::notInstalled},
    };
    // The streamed installed list names the failing row, since the cases carry no labels.
    for (const auto& c : cases)
        EXPECT_EQ(homebrewInstallState(c.arch, c.probes), c.expected)
            << c.probes.installedPrimaryToolLocations.join(",").toStdString();

    const auto& copy = SharedDomainCopy::standard();
    // Being installed twice is reported without needing action.
    EXPECT_FALSE(homebrewStatusCopy(copy, S::installedTwice).needsAction);
    EXPECT_EQ(homebrewStatusCopy(copy, S::notOnPath).detail,
              "brew is on your Mac but not on your PATH, so your terminal reports \"command not "
              "found\". We'll add it to ~/.zprofile (backed up first) and re-check in a fresh "
              "shell.");
    // notInstalled reuses the headline of the standard fixable Homebrew copy.
    EXPECT_EQ(homebrewStatusCopy(copy, S::notInstalled).headline, copy.homebrewFixable.headline);
}

TEST(BrewProber, FactsOfTheShellAndTheDisk) {
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    // The fixture already has the /opt brew, so adding /usr/local gives two installed copies,
    // listed with /opt first.
    mac.fs()->createExecutable("/usr/local/bin/brew");
    // The which output carries trailing spaces and a blank line. The expected PATH list shows
    // these are trimmed and dropped while which's order is kept, so /usr/local stays first.
    mac.runner()->answerShell("/usr/bin/which -a brew",
                              "/usr/local/bin/brew  \n\n/opt/homebrew/bin/brew\n");
    // Empty version output comes back as nullopt rather than an empty string, while the exit code
    // 0 is still kept.
    mac.runner()->answerShell("brew --version 2>&1", "");
    const auto b =
        BrewProber().probe(ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs());
    EXPECT_EQ(b.installedPrimaryToolLocations,
              (QStringList{"/opt/homebrew/bin/brew", "/usr/local/bin/brew"}));
    EXPECT_EQ(b.pathVisiblePrimaryTools,
              (QStringList{"/usr/local/bin/brew", "/opt/homebrew/bin/brew"}));
    EXPECT_EQ(b.versionOutput, std::nullopt);
    EXPECT_EQ(b.versionExitCode, 0);
    EXPECT_TRUE(b.shellConfigured);
    // The later stages' facts, as the Mac holds them.
    EXPECT_TRUE(b.agentDocNeeded && b.ghPresent && b.gitIdentitySet && b.ghAuthed &&
                b.gitUsesGhCredentials && b.companionToolPresent);
    EXPECT_FALSE(b.projectExists);
    // Moved by ZDOTDIR, zsh never reads the configured files in the home folder.
    const ShellRunner moved{mac.runner(), ToolLocationsSource::fixed({{{"ZDOTDIR", "/tmp/zsh"}}})};
    EXPECT_FALSE(BrewProber().probe(moved, mac.fs()).shellConfigured);

    const FixtureMac fresh(FixtureMac::Kind::newAppleSilicon);
    const auto none =
        BrewProber().probe(ShellRunner{fresh.runner(), ToolLocationsSource::fixed({})}, fresh.fs());
    EXPECT_TRUE(none.pathVisiblePrimaryTools.isEmpty());
    // On a fresh Mac the fixture's shell answers the version check with zsh's not-found message
    // and exit 127, and both are recorded as they come.
    EXPECT_EQ(none.versionOutput, "zsh:1: command not found: brew");
    EXPECT_EQ(none.versionExitCode, 127);

    // This runner has no scripted answers, so no command starts. The prober then records -1 as the
    // exit code and no output.
    auto noShell = std::make_shared<FakeProcessRunner>(); // nothing can start
    const auto failed =
        BrewProber().probe(ShellRunner{noShell, ToolLocationsSource::fixed({})}, fresh.fs());
    EXPECT_EQ(failed.versionExitCode, -1);
    EXPECT_EQ(failed.versionOutput, std::nullopt);
}

TEST(CliVerifier, VerdictsFromTheLoginShell) {
    const CliVerifier verifier;
    // Every case runs the verifier with no selector (the nullopt first argument) and an empty set
    // of tool locations.
    auto verify = [&](const FixtureMac& mac) {
        return verifier.verify(std::nullopt,
                               ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs());
    };
    {
        FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
        // Blank lines and indentation around git's version line are trimmed off before it becomes
        // a verified item.
        mac.runner()->answerShell("git --version 2>&1",
                                  "\n\n  git version 2.39.5 (Apple Git-154)\n");
        const auto r = verify(mac);
        EXPECT_TRUE(r.passed);
        EXPECT_EQ(r.engineOutcome, "likely_resolved");
        EXPECT_EQ(r.verifiedItems, (QStringList{"Command Line Tools installed",
                                                "git version 2.39.5 (Apple Git-154)"}));
    }
    {
        FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
        mac.runner()->answerShell("git --version 2>&1", "zsh:1: command not found: git\n", 127);
        const auto r = verify(mac);
        // A failed git check keeps the raw output, newline included, along with exit 127 and the
        // "blocked" outcome.
        EXPECT_EQ(r, SetupVerificationResult("zsh:1: command not found: git\n", false, 127,
                                             QString("blocked")));
    }
    {
        // When the Command Line Tools check fails, verification stops with exit 2 and never runs
        // git, which the empty count of git scripts confirms.
        const FixtureMac mac(FixtureMac::Kind::newAppleSilicon); // xcode-select fails
        const auto r = verify(mac);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(mac.runner()->shellScripts().count("git --version 2>&1"), 0);
    }
    {
        // Exit 0 alone does not pass: output that is only a newline is still judged blocked.
        const FixtureMac mac(FixtureMac::Kind::broken); // prints only a newline, exits 0
        const auto r = verify(mac);
        EXPECT_EQ(r, SetupVerificationResult("\n", false, 0, QString("blocked")));
    }
    {
        const FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs);
        // A runner that cannot start anything yields empty output, exit -1 and blocked.
        const auto r = verifier.verify(
            std::nullopt,
            ShellRunner{std::make_shared<FakeProcessRunner>(), ToolLocationsSource::fixed({})},
            mac.fs());
        EXPECT_EQ(r, SetupVerificationResult("", false, -1, QString("blocked")));
    }
}

TEST(CliProductConfig, ValuesAReaderChecks) {
    const auto& cli = cliProduct();
    // The display name doubles as the application-support folder name.
    EXPECT_EQ(cli.displayName, cli.appSupportDirName);
    EXPECT_EQ(cli.flow, SetupFlow::setupWorkflow);
    // All five plugins are set, so resolving them for the CLI product never needs a fallback.
    EXPECT_TRUE(cli.spineProvider && cli.verifier && cli.prober && cli.spineCopy &&
                cli.stageCatalog);
    EXPECT_EQ(cli.urls.article(u"terminal/configuration").toString(),
              "https://tovrin.app/articles/terminal/configuration");
    const auto& policy = cli.spinePolicy;
    // codex has no article of its own and falls back to fallbackArticlePath.
    EXPECT_FALSE(policy.stageArticlePaths.contains(StageID::codex));
    EXPECT_EQ(policy.fallbackArticlePath, "tovrin/coming-soon");
    // None of these five domains lets the workflow advance after a partial failure.
    for (StageID domain :
         {StageID::clt, StageID::homebrew, StageID::shellConfig, StageID::warp, StageID::git})
        EXPECT_FALSE(policy.advanceOnPartialFailureDomains.contains(domain)) << rawName(domain);
    ASSERT_TRUE(policy.networkReadiness && policy.diskReadiness);
    EXPECT_EQ(policy.networkReadiness->endpoints.size(), 3);
    // Free space below 3,000,000,000 bytes counts as critical.
    EXPECT_EQ(policy.diskReadiness->criticalFreeBytes, 3'000'000'000);
    EXPECT_EQ(cli.spineCopy->workspacePrompt(), "Choose a folder to work in");
    // mcp has no display name here, so its raw id leads its status line. The blocked, ready and
    // fixable classifications read as "needs attention", "installed" and "not installed".
    EXPECT_EQ(cli.spineCopy->statusText("mcp", {"x", "", C::blocked}), "mcp: needs attention");
    EXPECT_EQ(cli.spineCopy->statusText("git", {"x", "", C::ready}), "Git and GitHub: installed");
    EXPECT_EQ(cli.spineCopy->statusText("shell-config", {"x", "", C::fixable}),
              "Shell configuration: not installed");
    // Without a diagnosis there is no screen copy.
    EXPECT_FALSE(cli.spineCopy->screenCopy("shell-config", std::nullopt));

    // Two editors and one terminal are marked present. Only the editors come back as openable, in
    // this order, and the terminal gets no entry.
    SystemProfile profile;
    profile.aiTooling.zed = true;
    profile.aiTooling.vsCode = true;
    profile.terminals.warp = true;
    QStringList labels;
    for (const auto& app : policy.outcomeOpenableApps(profile, std::nullopt))
        labels << app.label;
    EXPECT_EQ(labels, (QStringList{"Open Zed", "Open VS Code"}));
    // Without a profile no app is offered.
    EXPECT_TRUE(policy.outcomeOpenableApps(std::nullopt, std::nullopt).isEmpty());
}

// Every stage of every product, on each fixture Mac and the demo Mac: probed and judged; on the
// demo Mac each fix its row offers installs, and probed again the stage is ready.
TEST(StageTable, EveryRowOfEveryProductProbesJudgesInstallsAndIsReady) {
    // shown gathers every stage id any product displays, so the check after the loop can find rows
    // that belong to no product.
    std::set<StageID> shown;
    // These offer a choice each time and are never "ready"; every other row must be ready on
    // some Mac, which a row wired to the wrong probe never is.
    const std::set<StageID> offersChoicesOnly{StageID::skills, StageID::mcp, StageID::languages};
    for (const auto& product : {cliProduct(), brewProduct(), claudeProduct()}) {
        SCOPED_TRACE(product.displayName.toStdString());
        const ScopedProductConfig running(product);
        std::map<StageID, std::set<C>> reached;
        // judge checks that each displayed stage has a probe in its table row and records the
        // stage's classification. A stage listed in fixed must also be ready. fromRaw is
        // dereferenced, so each domainID must name a StageID.
        const auto judge = [&](const Look& look, const std::set<StageID>& fixed = {}) {
            for (const auto& step : look.steps) {
                const StageID id = *fromRaw<StageID>(step.stage->domainID());
                EXPECT_TRUE(stageProbeTable[indexOf(id)].probe)
                    << "the " << toRaw(id).toStdString() << " row has no probe";
                reached[id].insert(step.stage->diagnosis().classification);
                EXPECT_TRUE(!fixed.count(id) || step.stage->diagnosis().classification == C::ready)
                    << toRaw(id).toStdString() << " is not ready after its fixes ran: "
                    << testing::PrintToString(step.stage->diagnosis());
            }
        };
        // The fixture Macs are judged with no fixes run, which only adds to the verdicts each
        // stage has reached.
        for (const auto kind : FixtureMac::allKinds()) {
            const FixtureMac mac(kind);
            judge(lookAt(product, mac.services(), mac.environment()));
        }
        const DemoMac demo(testDemoOptions());
        const Look before = lookAt(product, demo.services(), demo.environment());
        std::set<StageID> fixed;
        // Every remediation the provider offers for each stage runs live on the demo Mac and must
        // exit 0. A stage counts as fixed only if it offered at least one fix.
        for (const auto& step : before.steps)
            for (const auto& fix : product.spineProvider->remediations(
                     step.stage->domainID(), before.profile, before.probes)) {
                EXPECT_EQ(runFix(SetupRemediationRunner::live(demo.services()), fix).code, 0)
                    << step.stage->domainID().toStdString() << "'s fix " << fix.id().toStdString();
                fixed.insert(*fromRaw<StageID>(step.stage->domainID()));
            }
        // The second look, taken after the fixes, is the one that must show each fixed stage as
        // ready.
        judge(lookAt(product, demo.services(), demo.environment()), fixed);
        // Each row must have been fixable somewhere and also ready somewhere, unless it is in
        // offersChoicesOnly. A row wired to the wrong probe would never reach both.
        for (const auto& [id, verdicts] : reached)
            EXPECT_TRUE(verdicts.count(C::fixable) &&
                        (verdicts.count(C::ready) || offersChoicesOnly.count(id)))
                << "the " << toRaw(id).toStdString() << " row never reached both verdicts";
        for (const auto& entry : reached)
            shown.insert(entry.first);
    }
    for (const StageID id : allStageIDs)
        EXPECT_TRUE(shown.count(id))
            << "the " << toRaw(id).toStdString() << " row is in no product";
    // Each probe alone, every command it starts hanging past the bound: a stage whose probe
    // runs a program is unknown then, not missing, which takes the program's name in its row.
    const FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs); // git is available
    // Each row's probe runs alone behind a ProbeRunner bounded at 100 ms, while every command it
    // starts answers only after 5 s. A probe that started any command must leave facts its stage
    // judges unknown. A probe that started none passes unchecked.
    for (const StageProbeRow& row : stageProbeTable) {
        const auto hung = std::make_shared<FakeProcessRunner>();
        hung->setDefault(FakeProcessRunner::Answer{{}, {}, {}, std::chrono::seconds(5)});
        SetupProbeBundle facts;
        // probe(...) returns a callable that writes the gathered facts into facts.
        row.probe({ShellRunner{std::make_shared<ProbeRunner>(hung, std::chrono::milliseconds(100)),
                               ToolLocationsSource::fixed({})},
                   mac.fs(), row.id})(facts);
        EXPECT_TRUE(hung->calls().isEmpty() ||
                    stageDiagnosis(row.id, {}, facts).classification == C::unknown)
            << "the " << toRaw(row.id).toStdString() << " row runs a program it does not name";
    }
}
