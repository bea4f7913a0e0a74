/*
 * Tests the scripts that the jenv, mise and SDKMAN runners hand to a login zsh, and the start-up
 * lines each runner reports as missing from ~/.zshrc. One fixture records calls on a fake process
 * runner over a sandboxed file system to compare exact script text. RealShell runs the scripts
 * through the real /bin/zsh with fake tools that log their arguments. It shows that values holding
 * quotes, command substitutions and backticks reach each tool as single arguments, that set -e and
 * && stop at the expected step, and that a talkative ~/.zprofile adds no events.
 */
#include "services/JEnvRunner.h"
#include "services/MiseRunner.h"
#include "services/SDKMANRunner.h"

#include "ServiceTestSupport.h"
#include "platform/ShellQuote.h"
#include "support/FakeExecutables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;

namespace {

// Names a folder may have that a careless script would run.
const QString kHostile = R"(it's "q" $(touch "$HOME/pwned") `touch ~/pwned` \ x)";

// The live runner with the login shell's PATH led by the fake tools and HOME in a
// temporary folder, so that no start-up file of the machine's user is read.
class ToolsOnPath final : public ProcessRunning {
public:
    ToolsOnPath(QString bin, QString home) : bin_(std::move(bin)), home_(std::move(home)) {}

    // The environment passed in is discarded in favour of environment().
    ProcessResult run(const QString& e, const QStringList& a,
                      const std::optional<ProcessEnvironment>&) override {
        return live_.run(e, a, environment());
    }
    EventStream<ProcessStreamEvent> stream(const QString& e, const QStringList& a,
                                           const std::optional<ProcessEnvironment>&,
                                           std::shared_ptr<LiveProcessCancellation> c) override {
        return live_.stream(e, a, environment(), std::move(c));
    }

private:
    // Only PATH and HOME are set. The fake tools' folder comes first so a name like jenv resolves
    // there, and HOME makes zsh read the test's own .zprofile.
    ProcessEnvironment environment() const {
        return {{"PATH", bin_ + ":/usr/bin:/bin"}, {"HOME", home_}};
    }
    QString bin_, home_;
    LiveProcessRunner live_;
};

// Only the result is set; the rest of the Answer keeps its defaults.
FakeProcessRunner::Answer answerOf(ProcessResult result) {
    FakeProcessRunner::Answer answer;
    answer.result = std::move(result);
    return answer;
}

class JavaVersionManagerRunnersTest : public ::testing::Test {
protected:
    // Every call answers exit 0 with "done" on stdout unless a test replaces fake.
    void SetUp() override { fake->setDefault(answerOf({0, "done\n", ""})); }

    void zshrc(const QByteArray& text) { sandbox->createFile("/Users/dev/.zshrc", text); }
    // The runner is built on each call from the current fake, so after a test replaces fake the
    // next runner uses the new one.
    JEnvRunner jenv() {
        return {"/Users/dev/.jenv", ShellRunner{fake, ToolLocationsSource::fixed({})}, sandbox};
    }
    MiseRunner mise() {
        return {"/usr/bin/env", ShellRunner{fake, ToolLocationsSource::fixed({})}, sandbox};
    }

    // The one script the shell was asked to run, as "/bin/zsh -lc" with no environment.
    QString onlyScript() {
        const auto calls = fake->calls();
        EXPECT_EQ(calls.size(), 1);
        // On a wrong count the failure is recorded and an empty script returned, so later
        // comparisons fail instead of indexing past the list.
        if (calls.size() != 1)
            return {};
        EXPECT_EQ(calls[0].executable, "/bin/zsh");
        // The script runs with no environment of its own, so the login shell sets it up before -lc
        // runs the script.
        EXPECT_FALSE(calls[0].environment.has_value());
        EXPECT_EQ(calls[0].arguments.size(), 2);
        EXPECT_EQ(calls[0].arguments.value(0), "-lc");
        return calls[0].arguments.value(1);
    }

    std::shared_ptr<SandboxFileSystem> sandbox = std::make_shared<SandboxFileSystem>();
    std::shared_ptr<FakeProcessRunner> fake = std::make_shared<FakeProcessRunner>();
};

// Runs scripts through a real login zsh with fake tools that log their arguments, and a
// ~/.zprofile that greets and asks a question, as lived-in ones do: neither may reach an answer.
class RealShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists("/bin/zsh"))
            GTEST_SKIP() << "zsh is not installed here";
        QDir().mkpath(work.filePath("home"));
        QFile profile(work.filePath("home/.zprofile"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        // The profile prints a line and then reads one; in the tests below neither the greeting
        // nor a "you said" line appears among the events.
        profile.write("echo 'Agent pid 6237'\nread -r reply && echo \"you said $reply\"\n");
    }

    ShellRunner shell() {
        return ShellRunner{std::make_shared<ToolsOnPath>(bin.dir(), work.filePath("home")),
                           ToolLocationsSource::fixed({})};
    }
    // A tool that appends its arguments, one "|"-ended field each, as a line of its log.
    QString loggingTool(const QString& name, const QString& then = {}) {
        // Each argument is printed followed by '|' and a lone echo ends the line, so `jenv add
        // /jdk` logs "add|/jdk|". `then` runs afterwards and decides the exit status.
        return bin.write(name, "for a in \"$@\"; do printf '%s|' \"$a\"; done >> " +
                                   shellQuote(log(name)) + "\necho >> " + shellQuote(log(name)) +
                                   "\n" + then);
    }
    QString log(const QString& name) const { return work.filePath(name + ".log"); }
    QStringList logged(const QString& name) const {
        QFile f(log(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A missing log means the tool never ran, which gives an empty list.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Nothing that the hostile names hold has run.
    void expectNothingRan() const { EXPECT_FALSE(QFile::exists(work.filePath("home/pwned"))); }

    FakeExecutables bin;
    QTemporaryDir work;
};

} // namespace

TEST_F(JavaVersionManagerRunnersTest, ScriptsQuoteEveryValueAndPassTheShellsStreamOn) {
    const QString home = "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home";
    // The shell's output line and exit code pass straight through as events.
    EXPECT_EQ(collect(jenv(), &JEnvRunner::setGlobal, home, qint64(21)),
              QList<StreamEvent>({StreamEvent::output("done"), StreamEvent::completed(0)}));
    // The JDK path is single-quoted. enable-plugin and add may fail without stopping set -e, but a
    // failing rehash or global does stop it.
    EXPECT_EQ(onlyScript(), "set -e\n"
                            "jenv enable-plugin export || true\n"
                            "jenv add '" +
                                home +
                                "' || true\n"
                                "jenv rehash\n"
                                "jenv global 21");

    fake = std::make_shared<FakeProcessRunner>();
    // With exit 4 and an error line, the output is passed on and the code kept.
    fake->setDefault(answerOf({4, "mise ERROR no such version\n", ""}));
    EXPECT_EQ(collect(mise(), &MiseRunner::installJava, QString("temurin-21")),
              QList<StreamEvent>(
                  {StreamEvent::output("mise ERROR no such version"), StreamEvent::completed(4)}));
    // && makes `use -g` run only after a successful install.
    EXPECT_EQ(onlyScript(), "mise install java@'temurin-21' && mise use -g java@'temurin-21'");

    fake = std::make_shared<FakeProcessRunner>();
    collect(mise(), &MiseRunner::useGlobalJava, QString("temurin-17"));
    EXPECT_EQ(onlyScript(), "mise use -g java@'temurin-17'");

    fake = std::make_shared<FakeProcessRunner>();
    // The space in the SDKMAN folder stays inside the quoted source path.
    SDKMANRunner sdkman{"/Users/dev/my tools/.sdkman",
                        ShellRunner{fake, ToolLocationsSource::fixed({})}, sandbox};
    // This fresh fake has no answer set, so the start fails; the message becomes output and the
    // code is -1.
    EXPECT_EQ(collect(sdkman, &SDKMANRunner::run, QStringList{"install", "java", "21.0.4-tem"}),
              QList<StreamEvent>({StreamEvent::output("Failed to start /bin/zsh: No such file or "
                                                      "directory"),
                                  StreamEvent::completed(-1)}));
    EXPECT_EQ(onlyScript(), "source '/Users/dev/my tools/.sdkman/bin/sdkman-init.sh' && sdk "
                            "'install' 'java' '21.0.4-tem'");

    // Under Rosetta the shell starts for the Mac's own processor, so SDKMAN fetches its JDK.
    fake = std::make_shared<FakeProcessRunner>();
    sdkman.shell = ShellRunner{fake, ToolLocationsSource::fixed({})};
    sdkman.translated = true;
    collect(sdkman, &SDKMANRunner::run, QStringList{"current"});
    ASSERT_EQ(fake->calls().size(), 1);
    // Only the first two arguments are checked: -arm64, then the shell.
    EXPECT_EQ(fake->calls()[0].arguments.mid(0, 2), QStringList({"-arm64", "/bin/zsh"}));
}

TEST_F(JavaVersionManagerRunnersTest, MissingJEnvLinesFollowTheActiveLinesOfZshrc) {
    // These are the two lines jenv needs, returned in this order, each only when ~/.zshrc has no
    // active form of it.
    const QString path = R"(export PATH="$HOME/.jenv/bin:$PATH")";
    const QString init = R"sh(eval "$(jenv init -)")sh";
    // No file at all.
    EXPECT_EQ(jenv().ensureShellInit(), QStringList({path, init}));

    // A commented-out init line does not count.
    zshrc("alias ll='ls -l'\n# eval \"$(jenv init -)\"\n");
    EXPECT_EQ(jenv().ensureShellInit(), QStringList({path, init}));

    // Leading spaces still count as active.
    zshrc("  eval \"$(jenv init -)\"\n");
    EXPECT_EQ(jenv().ensureShellInit(), QStringList({path}));

    zshrc("export PATH=\"$HOME/.jenv/bin:$PATH\"\n");
    EXPECT_EQ(jenv().ensureShellInit(), QStringList({init}));

    // A tab before eval and extra words after `jenv init -` still count, so nothing is missing.
    zshrc("export PATH=\"$HOME/.jenv/bin:$PATH\"\n\teval \"$(jenv init - zsh)\"\n");
    EXPECT_TRUE(jenv().ensureShellInit().isEmpty());

    // Text that is not UTF-8 is read as nothing, and left alone.
    zshrc("export PATH=\"$HOME/.jenv/bin:$PATH\"\n\xff\xfe\n");
    // Undecodable bytes make the whole file count as empty, so both lines are reported even though
    // the PATH line is present, and the bytes are left as they were.
    EXPECT_EQ(jenv().ensureShellInit(), QStringList({path, init}));
    EXPECT_EQ(sandbox->contents("/Users/dev/.zshrc"),
              "export PATH=\"$HOME/.jenv/bin:$PATH\"\n\xff\xfe\n");
}

TEST_F(JavaVersionManagerRunnersTest, MissingMiseLineFollowsTheActiveLinesOfZshrc) {
    const QStringList activation{R"sh(eval "$(mise activate zsh)")sh"};
    EXPECT_EQ(mise().ensureShellActivation(), activation);
    zshrc("#eval \"$(mise activate zsh)\"\n");
    EXPECT_EQ(mise().ensureShellActivation(), activation);
    // An indented line inside an if block counts as active.
    zshrc("if true; then\n    eval \"$(mise activate zsh)\"\nfi\n");
    EXPECT_TRUE(mise().ensureShellActivation().isEmpty());
    // Only the file is read; no process is started.
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(RealShell, AHostileJDKPathReachesJEnvAsOneArgumentAndRunsNothing) {
    loggingTool("jenv");
    // The folder name holds quotes, $( ), backticks and a backslash. HOME is work/home, so both
    // touch targets would create home/pwned, the file expectNothingRan checks.
    const QString home = work.filePath(kHostile + "/Contents/Home");
    JEnvRunner runner{work.filePath("home/.jenv"), shell(), nullptr};
    EXPECT_EQ(collect(runner, &JEnvRunner::setGlobal, home, qint64(21)).last(),
              StreamEvent::completed(0));
    EXPECT_EQ(logged("jenv"),
              QStringList({"enable-plugin|export|", "add|" + home + "|", "rehash|", "global|21|"}));
    expectNothingRan();
}

TEST_F(RealShell, JEnvStopsAtAFailingRehashButNotAtAKnownJDK) {
    // add exits 1, and rehash prints a line and exits 3; other subcommands end with status 0.
    loggingTool("jenv",
                "case \"$1\" in add) exit 1;; rehash) echo 'rehash failed'; exit 3;; esac\n");
    JEnvRunner runner{work.filePath("home/.jenv"), shell(), nullptr};
    EXPECT_EQ(
        collect(runner, &JEnvRunner::setGlobal, QString("/jdk"), qint64(17)),
        QList<StreamEvent>({StreamEvent::output("rehash failed"), StreamEvent::completed(3)}));
    // global is never called: `|| true` let the failing add pass, but set -e stopped the script
    // after rehash.
    EXPECT_EQ(logged("jenv"), QStringList({"enable-plugin|export|", "add|/jdk|", "rehash|"}));
}

TEST_F(RealShell, MiseMakesTheVersionGlobalOnlyAfterItInstalled) {
    // install exits 2 only while the file named fail exists; every other call exits 0.
    loggingTool("mise", "[ \"$1\" = install ] && [ -f " + shellQuote(work.filePath("fail")) +
                            " ] && exit 2\nexit 0\n");
    MiseRunner runner{"/usr/bin/env", shell(), nullptr};
    const QString version = "temurin-21" + kHostile;
    // There are no output events, because the profile's greeting and read produce none.
    EXPECT_EQ(collect(runner, &MiseRunner::installJava, version),
              QList<StreamEvent>({StreamEvent::completed(0)}));
    EXPECT_EQ(logged("mise"),
              QStringList({"install|java@" + version + "|", "use|-g|java@" + version + "|"}));

    // Creating the fail file makes install exit 2; the log is removed so that only this run's
    // calls are seen.
    QFile fail(work.filePath("fail"));
    ASSERT_TRUE(fail.open(QIODevice::WriteOnly));
    QFile::remove(log("mise"));
    EXPECT_EQ(collect(runner, &MiseRunner::installJava, QString("temurin-21")).last(),
              StreamEvent::completed(2));
    // `use -g` did not run after the failed install.
    EXPECT_EQ(logged("mise"), QStringList({"install|java@temurin-21|"}));
    expectNothingRan();
}

TEST_F(RealShell, SDKMANIsLoadedFromAFolderWithAnyNameAndGetsEachWordWhole) {
    // The SDKMAN folder's init script defines `sdk` as a function, as the real one does.
    const QString root = work.filePath(kHostile + "/.sdkman");
    QDir().mkpath(root + "/bin");
    QFile init(root + "/bin/sdkman-init.sh");
    ASSERT_TRUE(init.open(QIODevice::WriteOnly));
    // sdk prints each argument followed by '|' on one stdout line, so the word boundaries show in
    // the single output event.
    init.write("sdk() { for a in \"$@\"; do printf '%s|' \"$a\"; done; echo; }\n");
    init.close();

    SDKMANRunner runner{root, shell(), nullptr};
    // The semicolon and the command after it must stay inside one argument.
    const QString candidate = "21.0.4-tem; touch ~/pwned";
    EXPECT_EQ(collect(runner, &SDKMANRunner::run, QStringList{"install", "java", candidate}),
              QList<StreamEvent>({StreamEvent::output("install|java|" + candidate + "|"),
                                  StreamEvent::completed(0)}));
    expectNothingRan();
}
