// The shell, Git and language fixes as the remediation runner dispatches them.

#include "ServiceTestSupport.h"
#include "model/ProductConfig.h"
#include "services/GitSetup.h"
#include "services/SetupRemediationRunner.h"
#include "services/ShellConfigurator.h"
#include "support/SandboxFileSystem.h"
#include "support/ScopedProductConfig.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;
using Event = StreamEvent;

namespace {

// The runner is told Homebrew lives here, and the install test answers every run of this
// executable.
const QString kBrew = u"/opt/homebrew/bin/brew"_s;

class ShellFixDispatchTest : public ::testing::Test {
protected:
    // Builds a new runner for each call from the fixture's fake, sandbox and current locations_,
    // so changing locations_ affects only later runs. The sleeper does nothing, so waits cost no
    // time.
    QList<Event> run(const SetupRemediation& fix) {
        // The empty source given to the constructor is replaced by locations_ below.
        SetupRemediationRunner runner{ToolLocationsSource::fixed({})};
        runner.brewPath = kBrew;
        runner.process = fake_;
        runner.fs = sandbox_;
        runner.sleeper = [](std::chrono::nanoseconds, WorkerTask&) {};
        runner.toolLocations = locations_;
        return collect(runner, &SetupRemediationRunner::run, fix, u"unused"_s);
    }
    // Paths are taken under /Users/dev, the home the sandbox's sentences and backups show.
    QByteArray file(const QString& name) const {
        return sandbox_->contents(u"/Users/dev/"_s + name);
    }

    // Shared across runs, so each new runner sees what earlier runs wrote.
    std::shared_ptr<SandboxFileSystem> sandbox_ = std::make_shared<SandboxFileSystem>();
    std::shared_ptr<FakeProcessRunner> fake_ = std::make_shared<FakeProcessRunner>();
    ToolLocationsSource locations_ = ToolLocationsSource::fixed({});
    ScopedProductConfig product_{markedProduct()};
};

} // namespace

TEST_F(ShellFixDispatchTest, WritersReportTheirSentencesAndCode) {
    // A bare zsh finds ~/.env clean, a new terminal no insecure completion folder.
    fake_->answerWhen(
        [](const QString& exe, const QStringList& args) {
            // Matches bare zsh runs, with -f first, and answers them with an empty result.
            return exe == u"/bin/zsh" && args.value(0) == u"-f";
        },
        {});
    answerCompletionAudit(*fake_);
    const auto shell = run(SetupRemediation::configureShell());
    // Five events: configure's four sentences for a fresh home, then completed(0).
    EXPECT_EQ(shell.size(), 5);
    EXPECT_EQ(shell.last(), Event::completed(0));
    EXPECT_TRUE(ShellConfigurator(sandbox_, usualPlaces()).isConfigured());

    EXPECT_EQ(run(SetupRemediation::repairPath(u"/Users/dev/.local/bin"_s)).last(),
              Event::completed(0));
    EXPECT_TRUE(file(u".zprofile"_s).contains("export PATH=\"/Users/dev/.local/bin:$PATH\""));

    // No brew exists at kBrew in the sandbox, so the repair reports nothing to do and completes
    // with 1.
    EXPECT_EQ(
        run(SetupRemediation::repairHomebrewPath()),
        QList<Event>({Event::output(u"Homebrew isn't installed yet \u2014 nothing to repair."_s),
                      Event::completed(1)}));

    // Where the login shell's ZDOTDIR moved zsh's start-up files.
    locations_ = ToolLocationsSource::fixed({{{u"ZDOTDIR"_s, u"/Users/dev/zsh"_s}}});
    // The ZDOTDIR folder must exist for the configurator to write there.
    sandbox_->createFolder(u"/Users/dev/zsh"_s);
    EXPECT_EQ(run(SetupRemediation::configureShell()).last(), Event::completed(0));
    // The extra parentheses stop the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_TRUE((ShellConfigurator{sandbox_, locations_.get()}.isConfigured()));
    EXPECT_EQ(run(SetupRemediation::repairPath(u"/opt/x"_s)).first(),
              Event::output(u"Added `/opt/x` to your PATH in ~/zsh/.zprofile (backup at "
                            "/Users/dev/zsh/.zprofile.bak)."_s));

    // A ZDOTDIR exported in ~/.zprofile as "~/zsh": zsh reads ~/.zprofile, and no .zshrc
    // anyone can name. What can be told is written; the rest is said, not "Configured".
    ToolLocations quoted;
    // A ZDOTDIR that isn't a full path, so the location of ~/.zshrc is unknown, shown by the empty
    // entry.
    quoted.variables = {{u"ZDOTDIR"_s, u"~/zsh"_s}};
    quoted.startupFiles = {{u".zprofile"_s, u"/Users/dev/.zprofile"_s}, {u".zshrc"_s, QString()}};
    locations_ = ToolLocationsSource::fixed(quoted);
    const QByteArray zshrcBefore = file(u".zshrc"_s);
    const auto told = run(SetupRemediation::configureShell());
    EXPECT_TRUE(told.contains(Event::output(
        u"Nothing was changed: couldn't tell which .zshrc zsh reads, because ZDOTDIR is set to "
        "“~/zsh”, which is not a full path. Set ZDOTDIR to a full path (such as "
        "\"$HOME/zsh\") or remove it, then try again."_s)));
    EXPECT_EQ(told.last(), Event::completed(1));
    // ~/.zprofile, whose location is known, still gets its line; ~/.zshrc stays byte for byte the
    // same, and the run completes with 1.
    EXPECT_TRUE(file(u".zprofile"_s).contains("typeset -U path PATH"));
    EXPECT_EQ(file(u".zshrc"_s), zshrcBefore);

    // A login shell that took too long: nothing is written where that cannot be told, and
    // only the ~/.zprofile that ~/.zshenv alone pointed to is.
    ToolLocations slow;
    // A login shell that didn't answer: with no start-up file known, the PATH repair writes
    // nothing.
    slow.unanswered = true;
    locations_ = ToolLocationsSource::fixed(slow);
    EXPECT_EQ(run(SetupRemediation::repairPath(u"/opt/y"_s)),
              QList<Event>({Event::output(u"Nothing was changed: your login shell didn't answer "
                                          "in time, so which .zprofile it reads couldn't be "
                                          "told. Reopen this app to ask your shell again."_s),
                            Event::completed(1)}));
    // Only ~/.zprofile's location is known, so the repair succeeds there while configureShell
    // still refuses ~/.zshrc.
    slow.startupFiles = {{u".zprofile"_s, u"/Users/dev/zsh/.zprofile"_s}};
    locations_ = ToolLocationsSource::fixed(slow);
    const auto slowShell = run(SetupRemediation::configureShell());
    EXPECT_TRUE(slowShell.contains(Event::output(
        u"Nothing was changed: your login shell didn't answer in time, so which .zshrc it reads "
        "couldn't be told. Reopen this app to ask your shell again."_s)));
    EXPECT_EQ(slowShell.last(), Event::completed(1));
    EXPECT_EQ(run(SetupRemediation::repairPath(u"/opt/y"_s)).first(),
              Event::output(u"Added `/opt/y` to your PATH in ~/zsh/.zprofile (backup at "
                            "/Users/dev/zsh/.zprofile.bak)."_s));
}

TEST_F(ShellFixDispatchTest, SuccessfulInstallsAddTheirStartUpLines) {
    // Every run of brew is answered from this list, the first with a success line.
    fake_->answerWhen([](const QString& exe, const QStringList&) { return exe == kBrew; },
                      {ProcessResult{0, "==> Done\n", ""}, {}, {}, {}});

    const auto mise = run(SetupRemediation::installMise());
    // The mise install's last events are the two start-up sentences and completed(0).
    EXPECT_EQ(mise.mid(mise.size() - 3),
              QList<Event>({Event::output(u"Configured mise shims (~/.zprofile)."_s),
                            Event::output(u"Configured mise activate (~/.zshrc)."_s),
                            Event::completed(0)}));

    const auto temurin = run(SetupRemediation::installTemurin());
    EXPECT_EQ(
        temurin.mid(temurin.size() - 2),
        QList<Event>({Event::output(u"Set JAVA_HOME in ~/.zprofile (macOS finds `java` on its "
                                    "own; backup at /Users/dev/.zprofile.bak)."_s),
                      Event::completed(0)}));
    // The JAVA_HOME line is appended at the end of ~/.zprofile, with a backup, since the file
    // existed from the mise step.
    EXPECT_TRUE(file(u".zprofile"_s).endsWith("export JAVA_HOME=$(/usr/libexec/java_home)\n"));
}

TEST_F(ShellFixDispatchTest, SignInHandsThePageAndCodeToTheSheet) {
    FakeProcessRunner::Answer login;
    // The sign-in's output holds the one-time code and the page on separate lines; both must reach
    // a single openBrowser event.
    login.lines = QStringList{u"! First copy your one-time code: 7A3F-B21C"_s,
                              u"Open this URL to continue in your web browser: "
                              "https://github.com/login/device"_s};
    fake_->answer(u"/bin/zsh"_s, {u"-lc"_s, GitSetup{}.signInCommand()}, login);
    // Exit 0 from the status check lets the sign-in count as done, and setup-git then completes
    // it.
    fake_->answerShell(u"gh auth status --hostname 'github.com' >/dev/null 2>&1"_s, {}, 0);
    fake_->answerShell(u"gh auth setup-git"_s, {}, 0);

    const auto events = run(SetupRemediation::githubAuth());

    EXPECT_EQ(
        events.count(Event::openBrowser(u"https://github.com/login/device"_s, u"7A3F-B21C"_s)), 1);
    EXPECT_EQ(events.last(), Event::completed(0));
}

TEST_F(ShellFixDispatchTest, LanguageAndGitFixesRunInTheLoginShell) {
    // The Ruby fix runs as one login-shell command, announced first and then echoed.
    fake_->answerShell(u"mise settings ruby.compile=false && mise use -g ruby@latest"_s, u"ok"_s,
                       0);
    EXPECT_EQ(run(SetupRemediation::installRubyViaMise()),
              QList<Event>({Event::output(u"Running mise use -g ruby@latest\u2026"_s),
                            Event::output(u"ok"_s), Event::completed(0)}));

    // git writes a copy of its file, which then takes the file's place.
    fake_->answerWhen(
        [](const QString&, const QStringList& args) {
            // args.value(1) is the command string passed after -lc; only git config runs on a
            // --file that set this user.name are answered.
            return args.value(1).startsWith(u"git config --file "_s) &&
                   args.value(1).contains(u"user.name 'Ada'"_s);
        },
        {});
    EXPECT_EQ(run(SetupRemediation::configureGit(u"Ada"_s, u"ada@example.com"_s)).last(),
              Event::completed(0));
    // Git's file is where the login shell points git.
    locations_ =
        ToolLocationsSource::fixed({{{u"GIT_CONFIG_GLOBAL"_s, u"/Users/dev/work.gitconfig"_s}}});
    // With GIT_CONFIG_GLOBAL set by the login shell, the saved sentence names that file, shortened
    // under ~.
    EXPECT_TRUE(run(SetupRemediation::configureGit(u"Ada"_s, u"ada@example.com"_s))
                    .contains(Event::output(u"Saved to ~/work.gitconfig."_s)));
}
