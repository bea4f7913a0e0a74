/*
 * Tests for the system profiler and its Java probes, each built on a FixtureMac that pairs a fake
 * file system and fake process runner with the profile that machine should give. A parameterised
 * test profiles every fixture kind and compares it to the expected profile. Table-driven tests set
 * runner answers and files, then build a profiler from the mac and read one field of the result.
 * Answers and files must be in place before `profile()` or `collect()` runs, because those calls
 * are what consult them.
 */
#include "platform/SystemProfiler.h"
#include "platform/Probes.h"
#include "support/FixtureMac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <new>

using namespace tovr;
using namespace tovr::test;

namespace {

SystemProfile profileOf(const FixtureMac& mac) {
    auto profile = mac.profiler().profile();
    // The folder listing's order is the file system's; compare it as a set.
    profile.javaState.jvmDirContents.sort();
    return profile;
}

// Carries only the fixture kind as its parameter; each test instance builds its own mac from it.
class FixtureMacProfile : public ::testing::TestWithParam<FixtureMac::Kind> {};

} // namespace

// Checking fields one at a time makes a failure name the field that differs. The final
// whole-profile check then catches any field not listed here, such as `unanswered`.
TEST_P(FixtureMacProfile, MatchesTheMacsDescriptionFieldByField) {
    const FixtureMac mac(GetParam());
    const SystemProfile actual = profileOf(mac);
    const SystemProfile expected = mac.expectedProfile();
    EXPECT_EQ(actual.architecture, expected.architecture);
    EXPECT_EQ(actual.macosVersion, expected.macosVersion);
    EXPECT_EQ(actual.shell, expected.shell);
    EXPECT_EQ(actual.homebrewPrefix, expected.homebrewPrefix);
    EXPECT_EQ(actual.sdkmanRoot, expected.sdkmanRoot);
    EXPECT_EQ(actual.miseExecutable, expected.miseExecutable);
    EXPECT_EQ(actual.jenvRoot, expected.jenvRoot);
    EXPECT_EQ(actual.asdfRoot, expected.asdfRoot);
    EXPECT_EQ(actual.xcodeCommandLineToolsPath, expected.xcodeCommandLineToolsPath);
    EXPECT_EQ(actual.javaState.whichJava, expected.javaState.whichJava);
    EXPECT_EQ(actual.javaState.installedJDKs, expected.javaState.installedJDKs);
    EXPECT_EQ(actual.javaState.jvmDirContents, expected.javaState.jvmDirContents);
    EXPECT_EQ(actual.javaState.javaHomeInActiveShell, expected.javaState.javaHomeInActiveShell);
    // The tool structs are compared through their detected-ID lists, so a failure shows readable
    // names rather than flags.
    EXPECT_EQ(actual.aiTooling.detectedIDs(), expected.aiTooling.detectedIDs());
    EXPECT_EQ(actual.terminals.detectedIDs(), expected.terminals.detectedIDs());
    EXPECT_EQ(actual, expected);
}

// The name lambda turns each kind into the test instance's suffix, so a failing instance says
// which mac it was.
INSTANTIATE_TEST_SUITE_P(AllFixtureMacs, FixtureMacProfile,
                         ::testing::ValuesIn(FixtureMac::allKinds()),
                         [](const auto& info) { return FixtureMac::name(info.param); });

TEST(SystemProfiler, LikelyDeveloperAndIdentifiersOfTheFixtureMacs) {
    EXPECT_FALSE(
        FixtureMac(FixtureMac::Kind::newAppleSilicon).expectedProfile().isLikelyDeveloper());
    EXPECT_TRUE(FixtureMac(FixtureMac::Kind::broken).expectedProfile().isLikelyDeveloper());
    const auto dev = FixtureMac(FixtureMac::Kind::developerAppleSilicon).expectedProfile();
    // QStringList equality depends on order, so `detectedIDs()` must return these IDs in exactly
    // this alphabetical order.
    EXPECT_EQ(dev.aiTooling.detectedIDs(),
              (QStringList{"chatgpt-desktop", "claude-code-cli", "claude-desktop", "codex-cli",
                           "cursor", "intellij", "vs-code", "warp", "zed"}));
    EXPECT_EQ(dev.terminals.detectedIDs(), (QStringList{"ghostty", "iterm2", "warp"}));

    // An asdf root plus an installed JDK is not enough to count as a developer, but a single
    // terminal such as kitty is.
    SystemProfile onlyAsdfAndJava;
    onlyAsdfAndJava.asdfRoot = "/Users/dev/.asdf";
    onlyAsdfAndJava.javaState.installedJDKs = {{"21", "", "", "/x"}};
    EXPECT_FALSE(onlyAsdfAndJava.isLikelyDeveloper());
    SystemProfile onlyOneTerminal;
    onlyOneTerminal.terminals.kitty = true;
    EXPECT_TRUE(onlyOneTerminal.isLikelyDeveloper());
}

// Profile equality is deep: the order of JDKs, a patch version and the name inside `Shell::other`
// each make two profiles unequal.
TEST(SystemProfiler, ProfilesDifferingOnlyDeepDownAreUnequal) {
    const auto base = FixtureMac(FixtureMac::Kind::intelWithThreeJDKs).expectedProfile();
    auto reordered = base;
    // Relies on this fixture listing at least two JDKs.
    std::swap(reordered.javaState.installedJDKs[0], reordered.javaState.installedJDKs[1]);
    EXPECT_NE(base, reordered);
    auto patched = base;
    patched.macosVersion.patchVersion += 1;
    EXPECT_NE(base, patched);
    SystemProfile sh = base, dash = base;
    sh.shell = Shell::other("sh");
    dash.shell = Shell::other("dash");
    EXPECT_NE(sh, dash);
}

TEST(SystemProfiler, ReadsTheMachineAsItIsPrinted) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    auto& run = *mac.runner();
    // `translated` is what sysctl.proc_translated prints: 1 under Rosetta, 0 natively, and
    // nothing on an Intel Mac, which does not know the name. A sysctl that does not answer
    // leaves the chip unknown, never Intel.
    const struct {
        std::optional<QString> printed;
        qint32 exit;
        Architecture expected;
        std::optional<QString> translated = std::nullopt;
        bool silent = false;
    } cases[] = {{"arm64\n", 0, Architecture::appleSilicon},
                 {"x86_64", 0, Architecture::intel},
                 {"ARM64\n", 0, Architecture::unknown},
                 {"", 0, Architecture::unknown},
                 {"arm64\n", 1, Architecture::appleSilicon},
                 {std::nullopt, 0, Architecture::unknown},
                 {"x86_64\n", 0, Architecture::appleSilicon, "1\n"},
                 {"x86_64\n", 0, Architecture::intel, "0\n"},
                 {"x86_64\n", 0, Architecture::intel, ""},
                 {"x86_64\n", 0, Architecture::unknown, "0\n", true}};
    for (const auto& c : cases) {
        FakeProcessRunner::Answer a;
        if (c.printed)
            a.result = ProcessResult{c.exit, *c.printed, {}};
        else
            a.launchError = "No such file or directory";
        run.answer("/usr/bin/uname", {"-m"}, a);
        FakeProcessRunner::Answer sysctl;
        if (c.translated)
            sysctl.result = ProcessResult{c.translated->isEmpty() ? 1 : 0, *c.translated, {}};
        else
            sysctl.launchError = "No such file or directory";
        if (c.silent)
            sysctl.delay = std::chrono::seconds(4);
        run.answer("/usr/sbin/sysctl", {"-n", "sysctl.proc_translated"}, sysctl);
        // A fresh profiler is built on each pass, so each one picks up that pass's answers.
        SystemProfiler profiler = mac.profiler();
        // The 200 ms limit is well under the 4 s delay of a silent case, so that sysctl times out.
        profiler.probeLimit = std::chrono::milliseconds(200);
        EXPECT_EQ(profiler.profile().architecture, c.expected)
            << (c.printed ? c.printed->toStdString() : "no uname") << " translated "
            << c.translated.value_or("none").toStdString();
    }
}

TEST(SystemProfiler, ShellComesFromTheEnvironment) {
    const struct {
        std::optional<QString> shell;
        Shell expected;
        // When the login-shell read finds a terminal running zsh, zsh wins over a bash or sh
        // `$SHELL`. A matching bash leaves the result as bash. An empty or unset `$SHELL` gives
        // `other("unknown")`.
        QString terminalRuns = {}; // the shell the login-shell read found a terminal runs
    } cases[] = {{"/bin/zsh", Shell::zsh()},
                 {"/bin/bash", Shell::bash(), "/bin/bash"},
                 {"/bin/bash", Shell::zsh(), "/bin/zsh"}, // its ~/.bash_profile runs exec zsh
                 {"/bin/bash", Shell::zsh(), "/opt/homebrew/bin/zsh"}, // or Homebrew's zsh
                 {"/bin/sh", Shell::zsh(), "/bin/zsh"}, // as any POSIX login shell's profile
                 {"/opt/homebrew/bin/fish", Shell::fish()},
                 {"/bin/sh", Shell::other("sh")},
                 {"", Shell::other("unknown")},
                 {std::nullopt, Shell::other("unknown")}};
    for (const auto& c : cases) {
        FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
        QMap<QString, QString> vars;
        if (c.shell)
            vars.insert("SHELL", *c.shell);
        SystemProfiler profiler = mac.profiler();
        // The fake environment holds only SHELL and macOS 14.0.0, so no real variable leaks in.
        profiler.environment =
            std::make_shared<FakeSystemEnvironment>(vars, OperatingSystemVersion{14, 0, 0});
        ToolLocations read;
        read.loginShell = c.terminalRuns;
        // A fixed read stands in for running a login shell, so `terminalRuns` alone decides what
        // the read found.
        profiler.shell.locations = ToolLocationsSource::fixed(read);
        EXPECT_EQ(profiler.profile().shell, c.expected) << c.shell.value_or("unset").toStdString();
    }
}

TEST(SystemProfiler, PathChecksNeedTheRightKindOfItem) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    auto& fs = *mac.fs();
    // Homebrew's usual brew exists here without the executable bit, so it is skipped and the
    // /usr/local one is chosen.
    fs.createFile("/opt/homebrew/bin/brew", "#!/bin/sh\n", 0644); // not executable
    fs.createExecutable("/usr/local/bin/brew");
    fs.createFolder("/Users/dev/Applications/Claude.app");
    fs.createFile("/Applications/Cursor.app", "");
    fs.createExecutable("/usr/local/bin/claude");
    fs.createFolder("/Applications/IntelliJ IDEA CE.app");
    fs.createFolder("/Applications/Warp.app");
    // `which` reports success but prints nothing, yet aider is still found through the executable
    // in /opt/homebrew/bin.
    FakeProcessRunner::Answer emptyButZero;
    emptyButZero.result = ProcessResult{0, "", ""};
    mac.runner()->answer("/usr/bin/which", {"aider"}, emptyButZero);
    fs.createExecutable("/opt/homebrew/bin/aider");
    const auto p = mac.profiler().profile();
    EXPECT_EQ(p.homebrewPrefix, "/usr/local/bin/brew");
    EXPECT_TRUE(p.aiTooling.claudeCodeDesktop);
    EXPECT_FALSE(p.aiTooling.cursor);
    EXPECT_TRUE(p.aiTooling.claudeCodeCLI);
    EXPECT_TRUE(p.aiTooling.aider);
    EXPECT_TRUE(p.aiTooling.intellij);
    EXPECT_TRUE(p.aiTooling.warpApp);
    EXPECT_TRUE(p.terminals.warp);
    // `which mise` ran only because no fixed place held an executable mise.
    EXPECT_EQ(mac.runner()->callCount("/usr/bin/which"), 5);

    // Claude Code's own install place counts where the read lacks a new terminal's PATH: a
    // second copy is no fix.
    FixtureMac local(FixtureMac::Kind::newAppleSilicon);
    local.fs()->createExecutable("/Users/dev/.local/bin/claude");
    // With a complete read that lacks claude, the copy in ~/.local/bin is ignored; only a partial
    // read lets it count.
    for (const bool partial : {false, true}) {
        ToolLocations read;
        read.partial = partial;
        SystemProfiler profiler = local.profiler();
        profiler.shell.locations = ToolLocationsSource::fixed(read);
        EXPECT_EQ(profiler.profile().aiTooling.claudeCodeCLI, partial);
    }
}

// Each bundle is malformed in a different way; only plain.jdk yields a JDK.
TEST(JavaProbes, BadInputNeverCrashesNorInventsAFinding) {
    FixtureMac mac(FixtureMac::Kind::broken);
    auto& fs = *mac.fs();
    const QString jvm = "/Library/Java/JavaVirtualMachines/";
    // A release file without quotes is still read; one with no usable version falls back
    // to a property list that is cut short, and the entry is left out.
    fs.createFile(jvm + "plain.jdk/Contents/Home/release",
                  "JAVA_VERSION=11.0.2\nIMPLEMENTOR=Plain Vendor\n");
    fs.createFile(jvm + "twice.jdk/Contents/Home/release",
                  "JAVA_VERSION=\"abc\" JAVA_VERSION=\"17\"\n");
    // The explicit length of 11 keeps the three bytes after the 8-byte binary property-list
    // header, giving a list that stops right after its start.
    fs.createFile(jvm + "twice.jdk/Contents/Info.plist", QByteArray("bplist00\xd1\x01\x02", 11));
    fs.createFile(jvm + "notafolder.jdk", "a file where a bundle belongs");
    // java_home exits 0 with empty stdout and garbage on stderr, so its output cannot add a JDK.
    mac.runner()->answer(
        "/usr/libexec/java_home", {"-V"},
        FakeProcessRunner::Answer{{0, "", "\x01\x02garbage (((\n   \n"}, {}, {}, {}});
    // Probes are built straight from the mac's runner and file system with an empty fixed read,
    // without a SystemProfiler around them.
    const auto bundle =
        Probes{ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs()}.collect();
    ASSERT_EQ(bundle.installedJDKs.size(), 1);
    EXPECT_EQ(bundle.installedJDKs[0],
              (JDKInfo{"11.0.2", "Plain Vendor", "", jvm + "plain.jdk/Contents/Home"}));
    // The folder listing is counted apart from the JDKs found: five entries against one usable
    // JDK.
    EXPECT_EQ(bundle.jvmDirContents.size(), 5);

    // The JVM folder itself is a file: nothing listed, nothing scanned.
    FixtureMac other(FixtureMac::Kind::newAppleSilicon);
    other.fs()->createFile("/Library/Java/JavaVirtualMachines", "oops");
    const auto none =
        Probes{ShellRunner{other.runner(), ToolLocationsSource::fixed({})}, other.fs()}.collect();
    EXPECT_TRUE(none.jvmDirContents.isEmpty());
    EXPECT_TRUE(none.installedJDKs.isEmpty());
}

TEST(JavaProbes, LoginShellJavaHomeIsTheLastMarkerLine) {
    FixtureMac mac(FixtureMac::Kind::newAppleSilicon);
    // `answerShell` is keyed by this exact script, so it must match what the probes send to the
    // shell.
    const QString script = "echo __QLM_JAVA_HOME__:$JAVA_HOME";
    const Probes probes{ShellRunner{mac.runner(), ToolLocationsSource::fixed({})}, mac.fs()};
    const struct {
        QString output;
        std::optional<QString> expected;
    } cases[] = {
        {"noise\n__QLM_JAVA_HOME__:/jdk/Home\n", "/jdk/Home"},
        {"__QLM_JAVA_HOME__:/earlier\n__QLM_JAVA_HOME__:  \n", std::nullopt},
        {"__QLM_JAVA_HOME__:/jdk\ntrailing noise\n", "/jdk"},
        {"no marker at all\n", std::nullopt},
    };
    for (const auto& c : cases) {
        mac.runner()->answerShell(script, c.output);
        EXPECT_EQ(probes.collect().javaHomeInActiveShell, c.expected) << c.output.toStdString();
    }
}

// A program that does not answer, or whose run fails in any way, costs the profile its bound:
// what it would tell is unknown, and the profile names it.
TEST(SystemProfiler, AProgramThatDoesNotAnswerIsNamedAndTheProfileStillEnds) {
    // Throws only for java_home; every other program gets the runner's default answer.
    struct Failing final : FakeProcessRunner {
        ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                     const std::optional<ProcessEnvironment>& environment,
                                     std::shared_ptr<LiveProcessCancellation> handle) override {
            if (executable == u"/usr/libexec/java_home")
                throw std::bad_alloc();
            return FakeProcessRunner::runCancellable(executable, arguments, environment, handle);
        }
    };
    FixtureMac mac(FixtureMac::Kind::developerAppleSilicon);
    auto runner = std::make_shared<Failing>();
    FakeProcessRunner::Answer hung;
    hung.result = {0, "arm64\n", {}};
    hung.delay = std::chrono::seconds(4);
    // The default answers every call after 4 s. The swapped-in runner has no specific answers, so
    // each probe gets this delayed answer.
    runner->setDefault(hung);
    SystemProfiler profiler = mac.profiler();
    profiler.shell.process = runner;
    profiler.probeLimit = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    auto p = profiler.profile();
    // Each call would take 4 s, so finishing under 3 s shows the 200 ms limit cut the waits short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The arm64 answer arrives only after the limit, so it is not used.
    EXPECT_EQ(p.architecture, Architecture::unknown);
    EXPECT_FALSE(p.xcodeCommandLineToolsPath);
    p.unanswered.sort();
    EXPECT_EQ(p.unanswered, (QStringList{"uname", "which", "xcode-select", "zsh"}));
    EXPECT_EQ(unansweredSentence({"uname", "git"}),
              "uname and git didn't answer in time, so what they would tell is unknown here, "
              "not missing. Check again once they answer.");
    // For a `-lc` script the name comes from its command: a path is reduced to its last part, and
    // the `printf` and variable assignments before `git` are passed over. For `command -v gh` the
    // shell itself is named.
    EXPECT_EQ(ProbeRunner::programName("/bin/zsh", {"-lc", "gh auth status"}), "gh");
    EXPECT_EQ(ProbeRunner::programName("/bin/zsh", {"-lc", "/usr/bin/which -a brew"}), "which");
    EXPECT_EQ(ProbeRunner::programName(
                  "/bin/zsh", {"-lc", "printf 'host=github.com\\n' | GIT_TERMINAL_PROMPT=0 "
                                      "GIT_ASKPASS= git credential fill"}),
              "git");
    EXPECT_EQ(ProbeRunner::programName("/bin/zsh", {"-lc", "command -v gh"}), "zsh");
}
