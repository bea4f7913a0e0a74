#include "demo/DemoMac.h"

#include "model/ProductConfig.h"
#include "model/catalogues/AgentSkill.h"
#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/ResourceLocator.h"
#include "platform/StreamedChild.h"
#include "platform/SystemProfiler.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/cli/CliProductConfig.h"
#include "services/CommandLineToolsInstaller.h"
#include "services/GitSetup.h"
#include "services/LiveHome.h"
#include "services/MCPConfigWriter.h"
#include "services/SetupRemediationRunner.h"
#include "services/ShellConfigurator.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"
#include "support/SandboxFileSystem.h"
#include "support/TestDemoMac.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;

namespace {

// A fix runner over the demo's live services.
SetupRemediationRunner runnerOn(const AppServices& services) {
    SetupRemediationRunner runner{ToolLocationsSource::fixed({})};
    runner.process = services.processRunner;
    runner.fs = services.fs;
    runner.http = services.http;
    return runner;
}

SystemProfile profileOf(const DemoMac& mac) {
    const AppServices services = mac.services();
    return SystemProfiler{ShellRunner{services.processRunner, ToolLocationsSource::fixed({})},
                          services.fs, mac.environment()}
        .profile();
}

} // namespace

// The demo answers every probe as the new Apple silicon fixture Mac does, through live
// services rather than fixture ones.
TEST(DemoMac, ProfilesAndProbesAsTheNewAppleSiliconMac) {
    const DemoMac demo(testDemoOptions());
    const FixtureMac fixture(FixtureMac::Kind::newAppleSilicon);
    EXPECT_FALSE(demo.services().isFixtureMode);

    SystemProfile expected = fixture.expectedProfile();
    expected.macosVersion = {14, 6, 1};
    EXPECT_TRUE(profileOf(demo) == expected);

    const ShellRunner demoShell{demo.services().processRunner, ToolLocationsSource::fixed({})};
    const ShellRunner fixtureShell{fixture.runner(), ToolLocationsSource::fixed({})};
    for (const auto& prober : std::initializer_list<std::shared_ptr<const SetupProber>>{
             cliProduct().prober, std::make_shared<ClaudeSetupProber>()}) {
        const SetupProbeBundle found = prober->probe(demoShell, demo.fs());
        EXPECT_TRUE(found == prober->probe(fixtureShell, fixture.fs()));
        EXPECT_TRUE(found.pathVisiblePrimaryTools.isEmpty());
        EXPECT_TRUE(found.installedPrimaryToolLocations.isEmpty());
        EXPECT_EQ(found.versionExitCode, 127);
    }

    // An odd start-up file in the host's home is not the Mac's: it changes no answer.
    const LiveHome host;
    host.putOdd(".zprofile", LiveHome::Odd::pipe);
    const ProcessResult unknown = demoShell.runInLoginShell("frobnicate --all 2>&1");
    EXPECT_EQ(unknown.exitCode, 127);
    EXPECT_EQ(unknown.stdout_, "zsh:1: command not found: frobnicate\n");
}

// The Homebrew fix downloads the install script, streams the installer's lines and
// completes; from then on the Mac has Homebrew (and the Command Line Tools it brings), and
// a formula installs through it.
TEST(DemoMac, HomebrewFixStreamsThenTheMacHasHomebrew) {
    const DemoMac demo(testDemoOptions());
    const AppServices services = demo.services();
    SetupRemediationRunner runner = runnerOn(services);
    const FixRun homebrew = runFix(runner, SetupRemediation::installHomebrew());
    EXPECT_EQ(homebrew.code, 0);
    EXPECT_TRUE(homebrew.lines.contains("==> Installation successful!"))
        << homebrew.lines.join('\n').toStdString();

    const SystemProfile after = profileOf(demo);
    EXPECT_EQ(after.homebrewPrefix, "/opt/homebrew/bin/brew");
    EXPECT_EQ(after.xcodeCommandLineToolsPath, "/Library/Developer/CommandLineTools");
    const SetupProbeBundle brew = cliProduct().prober->probe(
        ShellRunner{services.processRunner, ToolLocationsSource::fixed({})}, services.fs);
    EXPECT_EQ(brew.pathVisiblePrimaryTools, QStringList{"/opt/homebrew/bin/brew"});
    EXPECT_EQ(brew.versionOutput, "Homebrew 4.4.6");

    runner.brewPath = after.homebrewPrefix;
    EXPECT_EQ(runFix(runner, SetupRemediation::installGh()).code, 0);
    EXPECT_TRUE(
        ClaudeSetupProber{}
            .probe(ShellRunner{services.processRunner, ToolLocationsSource::fixed({})}, services.fs)
            .ghPresent);

    // Claude Code from Homebrew reads a server's options as the real tool does.
    const ShellRunner shell{services.processRunner, ToolLocationsSource::fixed({})};
    ASSERT_EQ(shell.runInLoginShell("brew install --cask claude-code").exitCode, 0);
    QStringList added;
    EXPECT_EQ(StreamedChild::run(
                  *services.processRunner, "/opt/homebrew/bin/claude",
                  MCPConfigWriter::claudeAddArguments("exa"), std::nullopt, nullptr,
                  [&](const QString& line) { added << line; },
                  MCPConfigWriter::claudeServerJSON("https://mcp.exa.ai/mcp"))
                  .exitCode,
              0);
    EXPECT_EQ(added, (QStringList{"Added http MCP server exa to user config",
                                  "File modified: /Users/dev/.claude.json"}));
    EXPECT_TRUE(MCPConfigWriter(services.fs, usualPlaces()).isConfigured("exa"));

    // mise answers where each command it installed is, as the outcome checklist asks.
    ASSERT_EQ(shell.runInLoginShell("brew install mise").exitCode, 0);
    ASSERT_EQ(shell.runInLoginShell("mise use -g node@lts rust@latest").exitCode, 0);
    EXPECT_EQ(shell.runInLoginShell("mise which cargo").stdout_,
              "/Users/dev/.local/share/mise/installs/rust/1.83.0/bin/cargo\n");
    EXPECT_NE(shell.runInLoginShell("mise which ruby 2>/dev/null").exitCode, 0);

    // The shell step's checks are answered as a new terminal of this Mac answers them, over
    // the ~/.env an earlier run that failed left.
    demo.fs()->createFile("/Users/dev/.env", ShellConfigurator::envTemplate().toUtf8(), 0600);
    const FixRun configured = runFix(runner, SetupRemediation::configureShell());
    EXPECT_EQ(configured.code, 0) << configured.lines.join('\n').toStdString();

    // A demo told to fail one install fails that one only, with Homebrew's reason.
    DemoMac::Options failing = testDemoOptions();
    failing.failingInstall = "codex";
    const DemoMac broken(failing);
    const ShellRunner brokenShell{broken.services().processRunner, ToolLocationsSource::fixed({})};
    ASSERT_EQ(runFix(runnerOn(broken.services()), SetupRemediation::installHomebrew()).code, 0);
    const auto codex = brokenShell.runInLoginShell("brew install --cask codex 2>&1");
    EXPECT_EQ(codex.exitCode, 1);
    EXPECT_TRUE(codex.stdout_.contains("Error: Download failed")) << codex.stdout_.toStdString();
    EXPECT_FALSE(broken.fs()->fileExists("/opt/homebrew/bin/codex"));
    EXPECT_EQ(brokenShell.runInLoginShell("brew install --cask claude-code").exitCode, 0);
}

// The bundled example projects are copied from the application's own resources.
TEST(DemoMac, ExampleProjectsComeFromTheBundledResources) {
    const DemoMac demo(testDemoOptions());
    const AppServices services = demo.services();
    SetupRemediationRunner runner = runnerOn(services);
    const FixRun project = runFix(runner, SetupRemediation::createProject(ProjectTemplate::simple));
    EXPECT_EQ(project.code, 0) << project.lines.join('\n').toStdString();
    EXPECT_TRUE(services.fs->fileExists("/Users/dev/Documents/AI-Simple-Project"));
    // As inside an application bundle, the resources cannot be changed; nor, as on a Mac's
    // sealed system volume, its programs, which every demo Mac shares.
    EXPECT_THROW(services.fs->createDirectory(resourcesDirectory() + "/skills/new", true),
                 SystemError);
    EXPECT_FALSE(QFileInfo::exists(resourcesDirectory() + "/skills/new"));
    EXPECT_TRUE(services.fs->isExecutableFile("/usr/bin/git"));
    const auto refusal = [](const std::function<void()>& change) {
        try {
            change();
        } catch (const SystemError& e) {
            return std::pair(e.code(), e.description());
        }
        return std::pair(0, QString());
    };
    const auto [code, words] = refusal([&] { services.fs->writeData("echo", "/usr/bin/git"); });
    EXPECT_EQ(code, EACCES);
    EXPECT_TRUE(words.contains("/usr/bin/git") && !words.contains("demo-mac"))
        << words.toStdString();
    EXPECT_TRUE(services.fs->readText("/usr/bin/git").contains("never run"));
    // A missing program is named by its Mac path too.
    const QString missing = refusal([&] { services.fs->readData("/usr/bin/frob"); }).second;
    EXPECT_TRUE(missing.contains("/usr/bin/frob") && !missing.contains("demo-mac"))
        << missing.toStdString();
}

// The fetched skill is cloned at its pinned revision and installs as on a Mac.
TEST(DemoMac, FetchedSkillInstallsFromItsPinnedRevision) {
    const DemoMac demo(testDemoOptions());
    const AppServices services = demo.services();
    demo.fs()->createFolder("/Library/Developer/CommandLineTools");
    demo.fs()->createFolder("/Users/dev/.claude");
    SetupRemediationRunner runner = runnerOn(services);
    const auto skills = AgentSkill::catalog(true);
    const auto fetched = std::find_if(skills.cbegin(), skills.cend(), [](const AgentSkill& s) {
        return s.source.as<AgentSkill::Source::Fetch>() != nullptr;
    });
    ASSERT_NE(fetched, skills.cend());
    EXPECT_EQ(runFix(runner, SetupRemediation::installSkill(*fetched)).code, 0);
    EXPECT_TRUE(
        services.fs->fileExists("/Users/dev/.claude/skills/" + fetched->slug + "/SKILL.md"));
}

// Only the installers' own commands install: a command that merely mentions an installer's
// variable or program runs as written.
TEST(DemoShell, ACommandThatMentionsAnInstallerIsNotThatInstaller) {
    const DemoMac demo(testDemoOptions());
    demo.fs()->createFolder("/Library/Developer/CommandLineTools");
    const ShellRunner shell{demo.services().processRunner, ToolLocationsSource::fixed({})};
    const ProcessResult git = shell.runInLoginShell(
        GitSetup::gitConfigCommands("HOMEBREW_PREFIX fan", "fan@example.com"));
    EXPECT_EQ(git.exitCode, 0) << git.stdout_.toStdString();
    EXPECT_EQ(shell.runInLoginShell("git config --global user.name").stdout_,
              "HOMEBREW_PREFIX fan\n");
    EXPECT_EQ(shell.runInLoginShell("echo softwareupdate CommandLineTools").stdout_,
              "softwareupdate CommandLineTools\n");
    demo.fs()->removeItem("/Library/Developer/CommandLineTools");
    EXPECT_FALSE(profileOf(demo).homebrewPrefix);
    EXPECT_FALSE(profileOf(demo).xcodeCommandLineToolsPath);
}

// Git names are stored as git stores them and read back whole, by the demo's git and, when
// this machine has git, by the real one. The fix names the demo's own file, whatever this
// machine's environment says.
TEST(DemoShell, GitNamesReadBackAsStored) {
    const DemoMac demo(testDemoOptions());
    demo.fs()->createFolder("/Library/Developer/CommandLineTools");
    const ShellRunner shell{demo.services().processRunner, ToolLocationsSource::fixed({})};
    {
        const QByteArray machines = qgetenv("GIT_CONFIG_GLOBAL");
        qputenv("GIT_CONFIG_GLOBAL", "/etc/machine-gitconfig");
        const AppServices services = demo.services();
        SetupRemediationRunner runner{ToolLocationsSource::fixed({})};
        runner.process = services.processRunner;
        runner.fs = services.fs;
        runner.toolLocations = services.toolLocations;
        const QStringList lines =
            runFix(runner, SetupRemediation::configureGit("Ann", "a@b.c")).lines;
        EXPECT_TRUE(lines.contains("Saved to ~/.gitconfig.")) << lines.join('\n').toStdString();
        // After its sign-in the demo's git pushes through gh, as a real Mac's would.
        demo.fs()->createExecutable("/usr/local/bin/gh");
        const GitSetup git{services.processRunner};
        EXPECT_FALSE(git.usesGhCredentials());
        EXPECT_EQ(runFix(runner, SetupRemediation::githubAuth()).code, 0);
        EXPECT_TRUE(git.usesGhCredentials());
        EXPECT_TRUE(git.hasStoredCredential());
        machines.isNull() ? qunsetenv("GIT_CONFIG_GLOBAL") : qputenv("GIT_CONFIG_GLOBAL", machines);
    }
    const QString hostGit = QStandardPaths::findExecutable("git");
    for (const QString& name : {QStringLiteral("Ann \"Nan\" O'Neil"), QStringLiteral("Ann\nBob"),
                                QStringLiteral("-n"), QStringLiteral(" Tab\tand; #hash\\ ")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(shell.runInLoginShell(GitSetup::gitConfigCommands(name, "a@b.c")).exitCode, 0);
        EXPECT_EQ(shell.runInLoginShell("git config --global --get user.name").stdout_,
                  name + '\n');
        EXPECT_EQ(shell.runInLoginShell("git config --global user.email").stdout_, "a@b.c\n");
        if (hostGit.isEmpty())
            continue;
        QProcess real;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GIT_CONFIG_GLOBAL", demo.fs()->hostPath("/Users/dev/.gitconfig"));
        real.setProcessEnvironment(environment);
        real.start(hostGit, {"config", "--global", "--get", "user.name"});
        ASSERT_TRUE(real.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(real.readAllStandardOutput()), name + '\n');
        real.start(hostGit,
                   {"config", "--get-urlmatch", "credential.helper", "https://github.com"});
        ASSERT_TRUE(real.waitForFinished(10000));
        EXPECT_TRUE(GitSetup::isGhCredentialHelper(real.readAllStandardOutput()));
    }
}

// Cancelling a paced install ends it at once, as a terminated child, with nothing installed.
TEST(DemoMac, CancelledInstallEndsAtOnceAndInstallsNothing) {
    const DemoMac demo(testDemoOptions(10s));
    auto handle = std::make_shared<LiveProcessCancellation>();
    auto events = demo.services().processRunner->stream(
        "/usr/bin/sudo", {"-A", "/bin/bash", "-c", CommandLineToolsInstaller::installScript()},
        std::nullopt, handle);

    ASSERT_EQ(events.next(), ProcessStreamEvent::line("Software Update Tool"));
    QElapsedTimer clock;
    clock.start();
    handle->cancel();
    std::optional<ProcessStreamEvent> last;
    while (auto event = events.next())
        last = event;
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(last, ProcessStreamEvent::exited(15));
    EXPECT_FALSE(profileOf(demo).xcodeCommandLineToolsPath);
}
