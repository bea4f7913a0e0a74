#include "products/claude/ClaudeProbes.h"
#include "model/stages/SharedStage.h"
#include "platform/ProbeRunner.h"
#include "products/StageProbes.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/claude/ClaudeSpineProvider.h"
#include "products/claude/ClaudeVerifier.h"
#include "services/GitSetup.h"
#include "services/LiveHome.h"
#include "support/FailingFileSystem.h"
#include "support/FixtureMac.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;

namespace {

ClaudeProbes probesOf(const FixtureMac& mac) {
    return ClaudeProbes{ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs()};
}

// Holds every command until `expected` of them have started, so the probe run can only
// finish when its commands run at the same time.
class BarrierRunner : public FakeProcessRunner {
public:
    explicit BarrierRunner(int expected) : expected_(expected) {}
    ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation) override {
        {
            std::unique_lock lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait_for(lock, 5s, [&] { return started_ >= expected_; });
            reachedTogether_ = reachedTogether_ || started_ >= expected_;
        }
        return FakeProcessRunner::runCancellable(executable, arguments, environment,
                                                 std::move(cancellation));
    }
    bool allStartedTogether() {
        std::lock_guard lock(mutex_);
        return reachedTogether_ && started_ == expected_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const int expected_;
    int started_ = 0;
    bool reachedTogether_ = false;
};

} // namespace

TEST(ClaudeProbes, ClaudeOnPathAndItsVersion) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    const auto probes = probesOf(mac);
    mac.runner()->answerShell("/usr/bin/which -a claude",
                              "/opt/homebrew/bin/claude  \r\n\r\n\t/Users/dev/.local/bin/claude\n");
    EXPECT_EQ(probes.claudePathEntries(),
              (QStringList{"/opt/homebrew/bin/claude", "/Users/dev/.local/bin/claude"}));
    mac.runner()->answerShell("/usr/bin/which -a claude", "claude not found\n", 1);
    EXPECT_TRUE(probes.claudePathEntries().isEmpty());

    mac.runner()->answerShell("claude --version 2>&1", "", 0);
    EXPECT_EQ(probes.claudeVersion(), std::pair(std::optional<QString>(), qint32(0)));
    mac.runner()->answerShell("claude --version 2>&1", "\n zsh:1: command not found: claude\n",
                              127);
    EXPECT_EQ(probes.claudeVersion(),
              std::pair(std::optional<QString>("zsh:1: command not found: claude"), qint32(127)));

    // Through real zsh and `which -a`: one file by three spellings ("//" from a PATH folder
    // ending in "/", a linked ~/bin, a doubled slash) is one command, named as installed.
    {
        LiveHome live;
        QDir(live.path()).mkpath(".local/bin");
        live.put(".local/bin/claude", "#!/bin/sh\necho '2.0.14 (Claude Code)'\n");
        QFile::setPermissions(live.file(".local/bin/claude"), QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::link(live.file(".local/bin"), live.file("bin")));
        qputenv("PATH", QFile::encodeName(live.path() + "/.local/bin/:" + live.path() +
                                          "/bin:" + live.path() + "//.local/bin"));
        const auto found = ClaudeSetupProber().probe(
            ShellRunner{std::make_shared<LiveProcessRunner>(), ToolLocationsSource::fixed({})},
            live.fs());
        EXPECT_EQ(found.pathVisiblePrimaryTools, QStringList{live.file(".local/bin/claude")});
        EXPECT_EQ(stageDiagnosis(StageID::claudeCli, {}, found).headline,
                  "Claude Code CLI is ready");
        // A ~/.zlogin that hands the terminal to tmux ends each login shell before it runs the
        // command: what `claude` would tell is unknown, and no PATH repair is offered.
        if (QFile::exists("/usr/bin/tmux")) {
            live.put(".zlogin", "exec tmux\n");
            const auto ended = ClaudeSetupProber().probe(
                ShellRunner{std::make_shared<LiveProcessRunner>(), ToolLocationsSource::fixed({})},
                live.fs());
            EXPECT_TRUE(ended.shellEndedPrograms.contains("claude"));
            EXPECT_EQ(stageDiagnosis(StageID::claudeCli, {}, ended).headline,
                      "Your login shell ended before it answered");
            EXPECT_EQ(stageRemediations(StageID::claudeCli, {}, ended), QList<SetupRemediation>{});
        } else {
            std::cerr << "[  SKIPPED ] exec tmux in ~/.zlogin: tmux is not installed\n";
        }
    }

    // A shell that cannot start: every check falls back, the version's exit code is -1.
    const auto bundle = ClaudeSetupProber().probe(
        ShellRunner{std::make_shared<FakeProcessRunner>(), ToolLocationsSource::fixed({})},
        mac.fs());
    EXPECT_EQ(bundle.versionExitCode, -1);
    EXPECT_EQ(bundle.versionOutput, std::nullopt);
    EXPECT_FALSE(bundle.ghPresent || bundle.ghAuthed || bundle.companionToolPresent ||
                 bundle.gitIdentitySet);
    EXPECT_TRUE(bundle.unansweredPrograms.isEmpty()); // not started is not unanswered

    // A command that hangs ends at the probe's bound and is named; the stage whose verdict
    // reads it says so and offers no fix.
    const struct {
        QString script;
        const char* program;
        StageID stage;
    } hangs[] = {{"claude --version 2>&1", "claude", StageID::claudeCli},
                 {"command -v codex", "codex", StageID::codex},
                 {"gh auth status --hostname github.com", "gh", StageID::git},
                 {GitSetup::identityCheckCommand(), "git", StageID::git}};
    for (const auto& hang : hangs) {
        const FixtureMac slow(FixtureMac::Kind::intelWithThreeJDKs); // git is available
        slow.runner()->answer("/bin/zsh", {"-lc", hang.script}, {{}, {}, {}, 5s});
        const auto started = std::chrono::steady_clock::now();
        const auto found = ClaudeSetupProber().probe(
            ShellRunner{std::make_shared<ProbeRunner>(slow.runner(), 200ms),
                        ToolLocationsSource::fixed({})},
            slow.fs());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << hang.program;
        EXPECT_EQ(found.unansweredPrograms, QStringList{hang.program});
        EXPECT_EQ(stageDiagnosis(hang.stage, {}, found).headline,
                  QString(hang.program) + " didn't answer in time");
        EXPECT_EQ(stageRemediations(hang.stage, {}, found), QList<SetupRemediation>{});
    }
}

TEST(ClaudeProbes, FileChecksComeBeforeCommands) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    const auto probes = probesOf(mac);
    const QString home = mac.fs()->homeDirectory();
    mac.fs()->createExecutable("/usr/local/bin/gh");
    EXPECT_TRUE(probes.ghPresent());
    EXPECT_EQ(mac.runner()->shellScripts().count("command -v gh"), 0);
    // Signed in to a company's server only is not signed in to GitHub.
    mac.runner()->answerShell("gh auth status",
                              "ghe.example.com\n  ✓ Logged in to ghe.example.com\n");
    EXPECT_FALSE(probes.ghAuthed());

    mac.runner()->answerShell("command -v codex", " \n", 0);
    EXPECT_FALSE(probes.codexPresent());
    mac.runner()->answerShell("command -v codex", "/Users/dev/bin/codex\n", 0);
    EXPECT_TRUE(probes.codexPresent());

    // Without anything that provides git, git is never started.
    EXPECT_FALSE(probes.gitIdentitySet());
    EXPECT_EQ(mac.runner()->shellScripts().filter("git config").size(), 0);
    mac.fs()->createExecutable("/opt/homebrew/bin/git");
    mac.runner()->answerShell(GitSetup::identityCheckCommand(), {});
    EXPECT_TRUE(probes.gitIdentitySet());

    // All four places, in order; a folder counts.
    mac.fs()->createExecutable("/opt/homebrew/bin/claude");
    mac.fs()->createExecutable("/usr/local/bin/claude");
    mac.fs()->createExecutable(home + "/.local/bin/claude");
    mac.fs()->createFolder(home + "/.claude/local/claude");
    EXPECT_EQ(probes.claudeBinaryCandidates(),
              (QStringList{"/opt/homebrew/bin/claude", "/usr/local/bin/claude",
                           home + "/.local/bin/claude", home + "/.claude/local/claude"}));
    EXPECT_FALSE(probes.exampleProjectFolder());
    // A file of its name is not the project.
    mac.fs()->createFile(home + "/Documents/AI-Simple-Project", "notes");
    EXPECT_FALSE(probes.exampleProjectFolder());
    mac.fs()->removeItem(home + "/Documents/AI-Simple-Project");
    mac.fs()->createFolder(home + "/Documents/AI-Simple-Project");
    EXPECT_FALSE(probes.exampleProjectFolder()) << "an empty folder of its name is no project";
    mac.fs()->createFile(home + "/Documents/AI-Simple-Project/README.md", "# Simple");
    EXPECT_TRUE(probes.exampleProjectFolder());
    // Where macOS does not allow a look into Documents, the project is not "not there".
    SetupProbeBundle facts;
    projectFacts({probes.shell, probes.fs, StageID::project})(facts);
    EXPECT_FALSE(facts.projectLookRefused);
    projectFacts({probes.shell, std::make_shared<RefusingFileSystem>(mac.fs(), home + "/Documents"),
                  StageID::project})(facts);
    EXPECT_TRUE(facts.projectLookRefused);
    EXPECT_FALSE(facts.projectExists);
}

TEST(ClaudeProbes, EightCommandsRunAtOnceAndSignInIsAskedEvenWithoutGh) {
    const FixtureMac mac(FixtureMac::Kind::intelWithThreeJDKs); // git is available
    auto runner = std::make_shared<BarrierRunner>(8);
    runner->setDefault(FakeProcessRunner::Answer{ProcessResult{1, {}, {}}, {}, {}, {}});
    const auto bundle =
        ClaudeSetupProber().probe(ShellRunner{runner, ToolLocationsSource::fixed({})}, mac.fs());
    EXPECT_TRUE(runner->allStartedTogether());
    EXPECT_TRUE(runner->shellScripts().contains("gh auth status --hostname github.com"));
    EXPECT_FALSE(bundle.ghPresent || bundle.ghAuthed);
    EXPECT_EQ(bundle.versionExitCode, 1);
    EXPECT_EQ(bundle.installedPrimaryToolLocations,
              QStringList{mac.fs()->homeDirectory() + "/.local/bin/claude"});
    EXPECT_TRUE(bundle.agentDocNeeded);
    // A check asks of one shell what the probe will ask: each of its questions, no other.
    const ShellRunner shell{runner, ToolLocationsSource::fixed({})};
    auto declared = ClaudeSetupProber().loginShellQuestions(shell, mac.fs());
    auto asked = runner->shellScripts();
    declared.sort();
    asked.sort();
    EXPECT_EQ(declared, asked);

    // A product runs the probes of the stages it lists only: no Git stage, no git or gh.
    const auto quiet = std::make_shared<FakeProcessRunner>();
    const ShellRunner quietShell{quiet, ToolLocationsSource::fixed({})};
    probeStages(quietShell, mac.fs(), StageID::homebrew, {StageID::clt, StageID::codex});
    auto scripts = quiet->shellScripts();
    scripts.sort();
    EXPECT_EQ(scripts,
              (QStringList{"/usr/bin/which -a brew", "brew --version 2>&1", "command -v codex"}));
    declared =
        stageQuestions(quietShell, mac.fs(), StageID::homebrew, {StageID::clt, StageID::codex});
    declared.sort();
    EXPECT_EQ(declared, scripts);
}

TEST(ClaudeVersion, RealOutputAndGarbage) {
    const struct {
        const char* output;
        std::optional<QString> version;
    } cases[] = {
        {"2.0.14 (Claude Code)\n", "2.0.14"},
        {"1.0.3 (Claude Code)", "1.0.3"},
        {"0.2.125\n", "0.2.125"},
        {"\n\t 1.0.58 (Claude Code)\n", "1.0.58"},
        {"2.1.0\t(Claude Code)", "2.1.0"},
        // Anything before the number leaves it unknown.
        {"Claude Code 2.0.14\n", std::nullopt},
        {"Warning: claude was installed with npm; run `claude migrate-installer`\n1.0.3 "
         "(Claude Code)\n",
         std::nullopt},
        {"v2.0.14", std::nullopt},
        {"zsh:1: command not found: claude", std::nullopt},
        {"", std::nullopt},
        {" \n\t ", std::nullopt},
        {"\x01\x02\xff\xfe", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeVerifier::parseVersion(QString::fromUtf8(c.output)), c.version) << c.output;
}
