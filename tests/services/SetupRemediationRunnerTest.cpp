/*
 * Tests SetupRemediationRunner against scripted programs, a recording sandboxed file system and a
 * loopback HTTP server whose Homebrew install script answers 404. Each fixture run builds a fresh
 * runner wired to these fakes and collects every event it emits on the test thread. The tests
 * require every fix to end with exactly one Completed or Canceled event, even when starting a
 * program throws or a cancel arrives at any moment. They also check that odd files (pipes, device
 * links, huge files) are refused and left as they were. Further tests cover fixes that need
 * Homebrew, shell start-up writes after installs, the askpass environment for casks, the Command
 * Line Tools flow, and writer failures.
 */
#include "services/SetupRemediationRunner.h"

#include "ServiceTestSupport.h"
#include "model/SetupFixKind.h"
#include "platform/JoiningThread.h"
#include "platform/ShellQuote.h"
#include "platform/StopFlag.h"
#include "services/AgentEnvDoc.h"
#include "services/CommandLineToolsInstaller.h"
#include "support/EveryFix.h"
#include "support/FakeExecutables.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TaskRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;
using Event = StreamEvent;
using Kind = SetupRemediation::Kind;

namespace {

// The brew path each runner gets by default; the fixture scripts every call to it.
const QString kBrew = "/opt/homebrew/bin/brew";
// The line a Homebrew-needing fix prints when the runner has no brew path.
const QString kNoHomebrew = SetupRemediationRunner::kNoHomebrew;

// The fixes with a cask or formula to install.
bool needsHomebrew(Kind kind) {
    // True for kinds whose descriptor names a package to install; those are the fixes that need
    // brew.
    return *SetupFixKind::of(kind).package;
}

// A run's single terminal event is either a completion or a cancellation.
bool isEnding(const Event& event) {
    return event.as<Event::Completed>() || event.as<Event::Canceled>();
}

class SetupRemediationRunnerTest : public SandboxedMacTest {
protected:
    SetupRemediationRunnerTest() {
        // Every brew call succeeds; the Mac-only programs are scripted per test.
        fake->answerWhen([](const QString& exe, const QStringList&) { return exe == kBrew; },
                         {ProcessResult{0, "==> Done\n", ""}, {}, {}, {}});
        // A 404 here makes the Homebrew install fix end with code -1.
        server.answer("/install.sh", 404, "Not Found");
    }

    // Builds a runner from the fixture's current members, so replacing `fake` mid-test affects
    // every later runner. The no-op sleeper keeps any waits from slowing the tests.
    SetupRemediationRunner runner(std::optional<QString> brewPath = kBrew) {
        SetupRemediationRunner r{ToolLocationsSource::fixed({})};
        r.brewPath = brewPath;
        r.process = fake;
        r.fs = fs;
        r.http = http;
        r.homebrewInstallScriptURL = server.url("/install.sh");
        r.adoptiumBaseURL = server.url("");
        r.sleeper = [](std::chrono::nanoseconds, WorkerTask&) {};
        return r;
    }
    // Runs the fix to the end on this thread, passing a fixed prompt for any password dialog.
    QList<Event> run(const SetupRemediation& fix, std::optional<QString> brewPath = kBrew) {
        return collect(runner(brewPath), &SetupRemediationRunner::run, fix,
                       QString("Enter your password"));
    }

    // Shared with every runner, so calls made by any run can be inspected afterwards.
    std::shared_ptr<FakeProcessRunner> fake = std::make_shared<FakeProcessRunner>();
    std::shared_ptr<LiveHTTPFetcher> http = std::make_shared<LiveHTTPFetcher>();
    LoopbackHTTPServer server;
};

} // namespace

TEST_F(SetupRemediationRunnerTest, EveryFixEndsInExactlyOneCompletion) {
    // Only brew and sudo answer here: the login-shell fixes cannot start their shell, the
    // sign-in's status check fails with it, the shell's set-up cannot check what ~/.zshrc
    // would meet, and no Homebrew is on disk to repair.
    const QMap<Kind, qint32> failing{{Kind::configureShell, 1},      {Kind::configureGit, -1},
                                     {Kind::installUv, -1},          {Kind::installRustup, -1},
                                     {Kind::installNodeViaMise, -1}, {Kind::installRubyViaMise, -1},
                                     {Kind::installRustViaMise, -1}, {Kind::githubAuth, 1},
                                     {Kind::repairHomebrewPath, 1}};
    // The file writers' outcomes depend on the Mac; here only their single ending counts.
    const QSet<Kind> writers{Kind::createProject, Kind::installSkill, Kind::addMCPServer,
                             Kind::documentEnvironment};
    // Lets the privileged installs that go through sudo succeed.
    fake->answerWhen([](const QString& exe, const QStringList&) { return exe == "/usr/bin/sudo"; },
                     {ProcessResult{0, "", ""}, {}, {}, {}});
    const auto fixes = everyFix();
    QSet<Kind> kinds;
    for (const auto& fix : fixes) {
        SCOPED_TRACE(fix.id().toStdString());
        kinds << fix.kind();
        // Each fix runs in a fresh runner against the same sandbox, so earlier fixes' writes are
        // still on disk.
        const auto events = run(fix);
        // A worker says what it does before it ends, even where it fails: an emptied one only ends.
        ASSERT_FALSE(outputsOf(events).isEmpty());
        // Counts endings anywhere in the stream, not only at its end, so a stray second ending
        // would be caught.
        int terminals = 0;
        for (const auto& e : events)
            terminals += isEnding(e) ? 1 : 0;
        EXPECT_EQ(terminals, 1);
        ASSERT_TRUE(events.last().as<Event::Completed>());
        const qint32 code = events.last().as<Event::Completed>()->exitCode;
        if (failing.contains(fix.kind())) {
            EXPECT_EQ(code, failing.value(fix.kind()));
        } else if (writers.contains(fix.kind())) {
            continue;
        } else if (fix.kind() == Kind::installHomebrew) {
            EXPECT_EQ(code, -1); // the loopback script answers 404
        } else {
            EXPECT_EQ(code, 0);
        }
    }
    // Twenty-six distinct kinds means everyFix() covers every kind at least once.
    EXPECT_EQ(kinds.size(), 26);
    // Out of memory wherever a program is started: still one ending each, and nothing thrown.
    fake = std::make_shared<FakeProcessRunner>();
    fake->answerBy(
        [](const QString&, const QStringList&) -> std::optional<FakeProcessRunner::Answer> {
            // Every program start, brew or otherwise, throws out of the fake.
            throw std::bad_alloc();
        });
    for (const auto& fix : fixes) {
        SCOPED_TRACE(fix.id().toStdString());
        const auto events = run(fix);
        EXPECT_EQ(std::count_if(events.begin(), events.end(), isEnding), 1);
        EXPECT_TRUE(!events.isEmpty() && isEnding(events.last()));
    }
    // No worker or reader thread may outlive the runs.
    ASSERT_TRUE(waitForIdleThreads());
}

TEST_F(SetupRemediationRunnerTest, FilesThatAreNotWhatTheySeemAreRefusedAtOnceAndLeftAlone) {
    sandbox->createFolder("/Users/dev/.claude");
    sandbox->createFolder("/Users/dev/.codex");
    // Each file under the home folder is paired with a fix that reads it before writing.
    const QList<std::pair<QString, SetupRemediation>> readers{
        {".zprofile", SetupRemediation::configureShell()},
        {".zshrc", SetupRemediation::configureShell()},
        {".gitconfig", SetupRemediation::configureGit("Ada", "ada@example.com")},
        {".codex/config.toml", everyFix().at(4)},
        {".claude/CLAUDE.md", SetupRemediation::documentEnvironment()},
        {".codex/AGENTS.md", SetupRemediation::documentEnvironment()}};
    // A named pipe (its open waits for a writer), a link to an endless device, and a sparse
    // file of 2 GB: none is read, none is replaced.
    enum class Kind { pipe, device, huge };
    for (const auto& [name, fix] : readers) {
        for (const Kind kind : {Kind::pipe, Kind::device, Kind::huge}) {
            SCOPED_TRACE((name + u' ' + QString::number(int(kind))).toStdString());
            // The sandbox's real path, for raw POSIX calls that the sandbox API does not offer.
            const QByteArray host = QFile::encodeName(sandbox->hostPath("/Users/dev/" + name));
            ::unlink(host.constData()); // what the other cases' fixes wrote
            if (kind == Kind::pipe) {
                ASSERT_EQ(::mkfifo(host.constData(), 0644), 0);
            } else if (kind == Kind::device) {
                ASSERT_EQ(::symlink("/dev/zero", host.constData()), 0);
            } else {
                const int fd = ::open(host.constData(), O_WRONLY | O_CREAT, 0644);
                // 2 << 30 is 2147483648 bytes; ftruncate extends the file without writing data, so
                // it stays sparse.
                ASSERT_EQ(::ftruncate(fd, qint64(2) << 30), 0);
                ::close(fd);
            }
            // A reader stuck on the pipe is let go after a while, to fail rather than hang.
            StopFlag done;
            QList<Event> events;
            const auto start = std::chrono::steady_clock::now();
            {
                // Opens the pipe for writing once a second and closes it at once, freeing a reader
                // blocked in open. JoiningThread joins it when the block ends.
                JoiningThread release([&] {
                    while (!done.waitFor(1s))
                        ::close(::open(host.constData(), O_WRONLY | O_NONBLOCK));
                });
                events = run(fix);
                done.requestStop();
            }
            // The release thread's first open comes only after a full second, so under one second
            // proves the fix refused the file without ever blocking on it.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
            const QString said = outputsOf(events).join(u'\n');
            // The message names the file as "~/<name> is …" and says it was left alone.
            EXPECT_TRUE(said.contains("~/" + name + " is ") && said.contains("left alone"))
                << said.toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(host.constData(), &st), 0);
            // lstat does not follow links, so each case must still be the same pipe, the same
            // symlink, or the same 2 GB file.
            EXPECT_TRUE(kind == Kind::pipe     ? S_ISFIFO(st.st_mode)
                        : kind == Kind::device ? S_ISLNK(st.st_mode)
                                               : st.st_size == qint64(2) << 30);
            ::unlink(host.constData());
        }
    }
}

// With no brew path, each such fix prints only kNoHomebrew and ends with -1, and brew is never
// called.
TEST_F(SetupRemediationRunnerTest, HomebrewRowsNeedBrew) {
    for (const auto& fix : everyFix()) {
        if (!needsHomebrew(fix.kind()))
            continue;
        SCOPED_TRACE(fix.id().toStdString());
        EXPECT_EQ(run(fix, std::nullopt),
                  QList<Event>({Event::output(kNoHomebrew), Event::completed(-1)}));
    }
    EXPECT_EQ(fake->callCount(kBrew), 0);
}

TEST_F(SetupRemediationRunnerTest, AfterInstallWritesNeverChangeTheInstallsCode) {
    // The setting is already present, so the install must report that and leave the file byte for
    // byte as it was.
    sandbox->createFile("/Users/dev/.zprofile",
                        "export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n");
    auto claude = run(SetupRemediation::installClaudeCLI());
    EXPECT_EQ(claude.mid(claude.size() - 2),
              QList<Event>({Event::output("Claude Code auto-update is already enabled in "
                                          "~/.zprofile."),
                            Event::completed(0)}));
    EXPECT_EQ(sandbox->contents("/Users/dev/.zprofile"),
              "export CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n");

    sandbox->removeItem("/Users/dev/.zprofile");
    claude = run(SetupRemediation::installClaudeCLI());
    // Without the file, the install creates it and appends the export line after earlier content.
    EXPECT_EQ(outputsOf(claude).last(), "Enabled Claude Code auto-update in ~/.zprofile.");
    EXPECT_TRUE(sandbox->contents("/Users/dev/.zprofile")
                    .endsWith("\nexport CLAUDE_CODE_PACKAGE_MANAGER_AUTO_UPDATE=1\n"));

    // A failed install leaves the start-up files alone.
    fake->answerWhen([](const QString& exe, const QStringList&) { return exe == kBrew; },
                     {ProcessResult{1, "sudo: a password is required\n", ""}, {}, {}, {}});
    // A cask refused for lack of a password ends as canceled rather than with an exit code.
    FakeProcessRunner::Answer refused{
        ProcessResult{1, "sudo: a password is required\n", ""}, {}, {}, {}};
    fake->answer(kBrew, {"install", "--cask", "claude-code@latest"}, refused);
    fake->answer(kBrew, {"install", "--cask", "temurin"}, refused);
    // A formula failing with 9 ends with that code and prints no lines.
    fake->answer(kBrew, {"install", "mise"}, {ProcessResult{9, "", ""}, {}, {}, {}});
    const QByteArray before = sandbox->contents("/Users/dev/.zprofile");
    EXPECT_EQ(run(SetupRemediation::installClaudeCLI()).last(), Event::canceled());
    EXPECT_EQ(run(SetupRemediation::installTemurin()),
              QList<Event>({Event::output("sudo: a password is required"), Event::canceled()}));
    EXPECT_EQ(run(SetupRemediation::installMise()), QList<Event>({Event::completed(9)}));
    // None of the three failed installs touched ~/.zprofile.
    EXPECT_EQ(sandbox->contents("/Users/dev/.zprofile"), before);
}

TEST_F(SetupRemediationRunnerTest, CasksGetThePromptAndFormulaeDoNot) {
    run(SetupRemediation::installZed());
    run(SetupRemediation::installGh());
    const auto calls = fake->calls();
    // Only the two brew calls are recorded; neither fix starts any other program here.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, QStringList({"install", "--cask", "zed"}));
    EXPECT_TRUE(calls[0].environment->value("SUDO_ASKPASS").endsWith("/askpass.sh"));
    // Casks may prompt for a password, so they get the askpass environment; formulae get
    // HOMEBREW_NO_AUTO_UPDATE=1 instead.
    EXPECT_FALSE(calls[0].environment->contains("HOMEBREW_NO_AUTO_UPDATE"));
    EXPECT_EQ(calls[1].arguments, QStringList({"install", "gh"}));
    EXPECT_EQ(calls[1].environment->value("HOMEBREW_NO_AUTO_UPDATE"), "1");
    // The cask's private folder is gone once its run ends.
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());
    // Reading the askpass path after the run yields no bytes.
    EXPECT_EQ(sandbox->contents(calls[0].environment->value("SUDO_ASKPASS")), QByteArray());
}

TEST_F(SetupRemediationRunnerTest, CommandLineTools) {
    const auto clt = SetupRemediation::installCommandLineTools();
    // The install script runs in bash under sudo -A, so sudo asks the prompt script for the
    // password.
    const QStringList sudoArgs{"-A", "/bin/bash", "-c", CommandLineToolsInstaller::installScript()};

    // Missing sudo: the launch error, and the folder still goes.
    auto events = run(clt);
    // mid(1) skips the opening line so that only the launch failure and its code are compared.
    EXPECT_EQ(events.mid(1), QList<Event>({Event::output("Couldn't start the install: No such "
                                                         "file or directory"),
                                           Event::completed(-1)}));
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    fake->answer("/usr/bin/sudo", sudoArgs,
                 {ProcessResult{0, "Software Update Tool\nDone.\n", ""}, {}, {}, {}});
    // The program's output is relayed line by line between the opening and closing messages.
    EXPECT_EQ(run(clt),
              QList<Event>({Event::output("Installing Apple's Command Line Tools… macOS "
                                          "will ask for your password once. The "
                                          "download can take several minutes — please "
                                          "keep this window open."),
                            Event::output("Software Update Tool"), Event::output("Done."),
                            Event::output("Command Line Tools installed."), Event::completed(0)}));
    const auto call = fake->calls().last();
    EXPECT_TRUE(call.environment->value("SUDO_ASKPASS").startsWith("/tmp/qlm-priv-"));
    EXPECT_TRUE(call.environment->value("PATH").startsWith("/tmp/qlm-priv-"));
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    fake->answer("/usr/bin/sudo", sudoArgs, {ProcessResult{1, "", ""}, {}, {}, {}});
    // A plain failure offers a retry and passes on sudo's exit code.
    EXPECT_EQ(run(clt).mid(1), QList<Event>({Event::output("The Command Line Tools install did "
                                                           "not complete. You can retry."),
                                             Event::completed(1)}));
    // A standard account: sudo refuses whatever the password, so no retry is offered.
    fake->answer("/usr/bin/sudo", sudoArgs,
                 {ProcessResult{1, "ana is not in the sudoers file.\n", ""}, {}, {}, {}});
    // A sudoers refusal cannot be fixed by retrying, so the administrator message replaces the
    // retry offer.
    EXPECT_EQ(outputsOf(run(clt)).last(),
              PrivilegedExecutor::administratorNeeded("Apple's Command Line Tools"));

    // Already there, even without clang: nothing is asked.
    const int calls = fake->calls().size();
    // The folder alone counts as installed, so the run ends at once with code 0 and starts
    // nothing.
    sandbox->createFolder("/Library/Developer/CommandLineTools");
    EXPECT_EQ(run(clt), QList<Event>({Event::completed(0)}));
    EXPECT_EQ(fake->calls().size(), calls);
    // Four runs prepared a folder (missing sudo, success, failure, refusal) and each removed it;
    // the fifth prepared none.
    EXPECT_EQ(fs->removals("qlm-priv-"), 4);
}

TEST_F(SetupRemediationRunnerTest, ACancelEndsTheChildAndTheRunWithOneEnding) {
    // A real child that keeps running until it is terminated.
    FakeExecutables bin;
    // The script prints one line, then sleeps long enough that only a cancel can end it within the
    // test's time limit.
    const QString brew = bin.write("brew", "echo started\nsleep 30\necho late");
    SetupRemediationRunner live{ToolLocationsSource::fixed({})};
    live.brewPath = brew;
    live.process = std::make_shared<LiveProcessRunner>();
    live.fs = fs;
    live.http = http;
    const auto started = std::chrono::steady_clock::now();
    {
        TaskRun<Event> run([&live](const auto& sink, WorkerTask& task) {
            live.run(SetupRemediation::installZed(), "P", sink, task);
        });
        ASSERT_TRUE(run.waitFor(Event::output("started")));
        run.cancel();
        // Cancelling after "started" ends the child before "late" is printed and yields exactly
        // one Canceled.
        EXPECT_EQ(run.wait(), QList<Event>({Event::output("started"), Event::canceled()}));
    }
    // Well under the script's 30-second sleep, so the child was terminated rather than waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    // Canceled at any moment, a run still ends once, last.
    for (int i = 0; i < 40; ++i) {
        // Odd rounds use a formula and even rounds a cask, covering runs with and without a
        // private folder.
        const auto fix = i % 2 ? SetupRemediation::installGh() : SetupRemediation::installZed();
        TaskRun<Event> run([fix, r = runner()](const auto& sink, WorkerTask& task) {
            r.run(fix, "P", sink, task);
        });
        // Rounds with i % 4 below 2 wait 50·i µs before cancelling, for example 250 µs at i = 5;
        // the others cancel at once.
        if (i % 4 < 2)
            std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
        run.cancel();
        const auto seen = run.wait();
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), isEnding), 1);
        EXPECT_TRUE(isEnding(seen.last()));
    }
    ASSERT_TRUE(waitForIdleThreads());
}

TEST_F(SetupRemediationRunnerTest, WriterReportsBecomeLinesAndACode) {
    sandbox->createFolder("/Users/dev/.claude");
    // The writer's report lines become output events, and success becomes code 0.
    const auto events = run(SetupRemediation::documentEnvironment());
    EXPECT_FALSE(outputsOf(events).isEmpty());
    EXPECT_EQ(events.last(), Event::completed(0));
    EXPECT_TRUE(
        sandbox->contents("/Users/dev/.claude/CLAUDE.md").contains(AgentEnvDoc::kMarkerPhrase));

    // A template that cannot be found is the writer's failure: code 1.
    auto r = runner();
    // No template can be found under this folder, so project creation fails with the writer's code
    // 1.
    r.resourcesDir = "/nowhere";
    EXPECT_EQ(collect(r, &SetupRemediationRunner::run,
                      SetupRemediation::createProject(ProjectTemplate::simple), QString())
                  .last(),
              Event::completed(1));
}
