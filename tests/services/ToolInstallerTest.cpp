/*
 * Tests ToolInstaller's shell command strings and, with fake executables first on PATH in a
 * temporary home, the event streams its installs produce. Each install (the uv script, the rustup
 * script, or a language through mise) is driven through collect, which gathers StreamEvents. Tests
 * check the output lines, the final completed exit code, and side effects such as ~/.zprofile and
 * the logs the fakes write into the home. A failed download must end with curl's code and leave
 * PATH configuration alone, and script addresses must stay literal inside the shell command.
 */
#include "services/ToolInstaller.h"
#include "LiveHome.h"
#include "ServiceTestSupport.h"
#include "model/catalogues/LanguageRow.h"
#include "platform/ShellRunner.h"
#include "support/FakeExecutables.h"
#include "support/SandboxFileSystem.h"

#include <gtest/gtest.h>

using namespace tovr;
using namespace tovr::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the mise description from the language's catalogue row, so tests use the same data the
// installer gets.
ToolInstaller::MiseLanguage mise(TOVRLanguage language) {
    return ToolInstaller::MiseLanguage::of(LanguageRow::of(language));
}

// Installs through real zsh, sh and curl stand-ins in a temporary home.
class ToolInstallerTest : public ::testing::Test {
protected:
    void SetUp() override { home_.usePath(bin_.dir()); }

    // Processes run for real; the script addresses use the reserved .test domain, so only a fake
    // curl can serve them.
    ToolInstaller installer() const {
        ToolInstaller tools{std::make_shared<LiveProcessRunner>(), home_.fs(), usualPlaces()};
        tools.scripts = {QUrl(u"https://scripts.test/uv/install.sh"_s),
                         QUrl(u"https://scripts.test/rustup"_s)};
        return tools;
    }
    // A curl that records its arguments and prints `script`, as a download would.
    void curlServes(const QString& script) {
        // The fake writes its arguments one per line to ~/curl.args, then prints the script
        // through a quoted here-document so its text is not expanded; the pipeline's sh runs it.
        bin_.write(u"curl"_s, u"printf '%s\\n' \"$@\" > \"$HOME/curl.args\"\ncat <<'SCRIPT'\n"_s +
                                  script + u"\nSCRIPT"_s);
    }
    // A tool that prints its arguments and ends with `code`.
    static QString printsArgs(const QString& name, int code = 0) {
        // For example, printsArgs("uv", 1) makes `uv python install --default` print "uv python
        // install --default" and exit with 1.
        return u"echo \""_s + name + u" $*\"\nexit "_s + QString::number(code);
    }

    LiveHome home_;
    FakeExecutables bin_;
};

} // namespace

// pipefail makes a failing curl fail the whole pipeline instead of taking sh's status. Each
// address is single-quoted as one word.
TEST(ToolInstallerCommands, ScriptAddressIsQuotedAndFailedDownloadsFailThePipeline) {
    const auto official = ToolInstaller::Scripts::official();
    EXPECT_EQ(ToolInstaller::uvScriptCommand(official.uv),
              u"set -o pipefail; curl -LsSf 'https://astral.sh/uv/install.sh' | sh -s -- "
              "--no-modify-path"_s);
    EXPECT_EQ(ToolInstaller::rustupScriptCommand(official.rustup),
              u"set -o pipefail; curl --proto '=https' --tlsv1.2 -sSf 'https://sh.rustup.rs' | sh "
              "-s -- -y --no-modify-path"_s);
    // Ruby's settings step is joined with &&, so `mise use` runs only if the setting succeeds.
    EXPECT_EQ(ToolInstaller::miseCommand(mise(TOVRLanguage::ruby)),
              u"mise settings ruby.compile=false && mise use -g ruby@latest"_s);
    EXPECT_EQ(ToolInstaller::miseCommand(mise(TOVRLanguage::node)), u"mise use -g node@lts"_s);
}

// Translated by Rosetta on Apple silicon, each install's shell starts for the Mac's own
// processor, as Homebrew's runs do: an Intel shell would install the Intel tools.
TEST(ToolInstallerCommands, UnderRosettaTheInstallsRunNatively) {
    // The fake runner only records starts, so their shape can be checked without running anything.
    auto fake = std::make_shared<FakeProcessRunner>();
    ToolInstaller tools{fake, std::make_shared<SandboxFileSystem>(), usualPlaces()};
    tools.translated = true;
    collect(tools, &ToolInstaller::installUv);
    collect(tools, &ToolInstaller::installRustup);
    collect(tools, &ToolInstaller::installWithMise, mise(TOVRLanguage::node));
    const auto started = fake->calls();
    // One recorded start per collected install, each going through arch to zsh.
    ASSERT_EQ(started.size(), 3);
    for (const auto& call : started) {
        EXPECT_EQ(call.executable, u"/usr/bin/arch"_s);
        EXPECT_EQ(call.arguments.mid(0, 2), QStringList({u"-arm64"_s, u"/bin/zsh"_s}));
    }
}

TEST_F(ToolInstallerTest, UvScriptThenItsPathLineThenPython) {
    // The script installs uv into ~/.local/bin; only the PATH line lets the next shell find it.
    curlServes(u"mkdir -p \"$HOME/.local/bin\"\n"
               "printf '#!/bin/sh\\necho \"uv $*\"\\n' > \"$HOME/.local/bin/uv\"\n"
               "chmod +x \"$HOME/.local/bin/uv\"\necho 'installed uv'"_s);

    // Expected order: announcement, script output, PATH line, Python announcement, then the fake
    // uv's echo.
    const auto events = collect(installer(), &ToolInstaller::installUv);

    EXPECT_EQ(outputsOf(events),
              QStringList({u"Installing uv (Astral's installer)\u2026"_s, u"installed uv"_s,
                           u"Configured uv on PATH (~/.zprofile)."_s,
                           u"Installing the latest Python with uv\u2026"_s,
                           u"uv python install --default"_s}));
    EXPECT_EQ(events.back(), StreamEvent::completed(0));
    // The address arrives as a single argument after the flags.
    EXPECT_EQ(home_.read(u"curl.args"_s), "-LsSf\nhttps://scripts.test/uv/install.sh\n");
}

TEST_F(ToolInstallerTest, FailedDownloadIsAFailureAndChangesNothing) {
    bin_.write(u"curl"_s,
               u"echo 'curl: (22) The requested URL returned error: 404' >&2\nexit 22"_s);
    bin_.write(u"uv"_s, printsArgs(u"uv"_s));

    const auto events = collect(installer(), &ToolInstaller::installUv);

    // The final code is curl's 22, carried through pipefail.
    EXPECT_EQ(events.back(), StreamEvent::completed(22));
    EXPECT_FALSE(outputsOf(events).contains(u"Installing the latest Python with uv\u2026"_s));
    // "<missing>" means no .zprofile was written, so PATH was left unchanged.
    EXPECT_EQ(home_.read(u".zprofile"_s), "<missing>");
}

TEST_F(ToolInstallerTest, FailedPythonInstallIsTheFixsCode) {
    curlServes(u"echo 'installed uv'"_s);
    bin_.write(u"uv"_s, printsArgs(u"uv"_s, 1));

    const auto events = collect(installer(), &ToolInstaller::installUv);

    // The PATH line is written before Python is installed, so it survives uv failing; the final
    // code is uv's 1.
    EXPECT_TRUE(outputsOf(events).contains(u"Configured uv on PATH (~/.zprofile)."_s));
    EXPECT_EQ(events.back(), StreamEvent::completed(1));
}

TEST_F(ToolInstallerTest, UnreachableRustupHostIsAFailure) {
    // The real curl against a closed loopback port: no script, so no PATH line either.
    ToolInstaller tools = installer();
    // No fake curl is written here, and nothing listens on port 1 on loopback, so the real curl
    // fails to connect.
    tools.scripts.rustup = QUrl(u"https://127.0.0.1:1/rustup-init.sh"_s);

    const auto events = collect(tools, &ToolInstaller::installRustup);

    const auto* completed = events.back().as<StreamEvent::Completed>();
    ASSERT_NE(completed, nullptr);
    // Only a nonzero code is required, not a specific one.
    EXPECT_NE(completed->exitCode, 0);
    EXPECT_EQ(home_.read(u".zprofile"_s), "<missing>");
}

TEST_F(ToolInstallerTest, RustupAddsCargoToPathAfterTheScript) {
    curlServes(u"echo \"rustup-init $*\""_s);

    const auto events = collect(installer(), &ToolInstaller::installRustup);

    EXPECT_EQ(outputsOf(events),
              QStringList({u"Installing rustup and the stable Rust toolchain\u2026"_s,
                           u"rustup-init -y --no-modify-path"_s,
                           u"Configured Rust (cargo) on PATH (~/.zprofile)."_s}));
    EXPECT_EQ(events.back(), StreamEvent::completed(0));
    // A new zsh in the home finds ~/.cargo/bin on PATH through the line written to .zprofile.
    EXPECT_TRUE(
        home_.zsh(u"print -r -- $PATH"_s, false).stdout_.contains(home_.file(u".cargo/bin"_s)));
}

TEST_F(ToolInstallerTest, ScriptAddressCannotRunCommands) {
    curlServes(u"true"_s);
    ToolInstaller tools = installer();
    // The address embeds a command substitution, with ${IFS} for spaces, that would create ~/pwned
    // if the shell expanded it.
    tools.scripts.uv = QUrl(u"https://scripts.test/x'$(touch${IFS}$HOME/pwned)'"_s);
    bin_.write(u"uv"_s, printsArgs(u"uv"_s));

    collect(tools, &ToolInstaller::installUv);

    EXPECT_EQ(home_.read(u"pwned"_s), "<missing>");
    // curl received the substitution text literally.
    EXPECT_TRUE(home_.read(u"curl.args"_s).contains("$(touch"));
}

TEST_F(ToolInstallerTest, RubySettingsFailureSkipsMiseUse) {
    // The fake logs every call and exits with 3 only for `settings`.
    bin_.write(u"mise"_s,
               u"echo \"$*\" >> \"$HOME/mise.log\"\ncase \"$1\" in settings) exit 3 ;; esac"_s);

    const auto ruby =
        collect(installer(), &ToolInstaller::installWithMise, mise(TOVRLanguage::ruby));
    // The announcement names the `mise use` command, not the settings step.
    EXPECT_EQ(ruby.front(), StreamEvent::output(u"Running mise use -g ruby@latest\u2026"_s));
    EXPECT_EQ(ruby.back(), StreamEvent::completed(3));
    // Only the settings call was logged, so `use` never ran and the code is settings' 3.
    EXPECT_EQ(home_.read(u"mise.log"_s), "settings ruby.compile=false\n");

    const auto node =
        collect(installer(), &ToolInstaller::installWithMise, mise(TOVRLanguage::node));
    EXPECT_EQ(node.back(), StreamEvent::completed(0));
    // The log accumulates across runs; node adds just its `use` line and no settings step.
    EXPECT_EQ(home_.read(u"mise.log"_s), "settings ruby.compile=false\nuse -g node@lts\n");
}

TEST_F(ToolInstallerTest, MissingMiseIsTheShellsOwnFailure) {
    const auto events =
        collect(installer(), &ToolInstaller::installWithMise, mise(TOVRLanguage::rust));
    // 127 is the shell's command-not-found code, since no mise is on PATH.
    EXPECT_EQ(events.back(), StreamEvent::completed(127));
    EXPECT_TRUE(outputsOf(events).join(u'\n').contains(u"mise"_s));
    // A start-up file whose function stands in for zsh's own commands is named as the cause.
    home_.put(u".zprofile"_s, "builtin() { :; }\n");
    EXPECT_TRUE(
        outputsOf(collect(installer(), &ToolInstaller::installWithMise, mise(TOVRLanguage::rust)))
            .contains(LoginShellFrame::builtinReplaced(u"this step"_s)));
}

TEST_F(ToolInstallerTest, CancelingTheTaskStopsTheRunningCommand) {
    // exec keeps the same process id, so the recorded pid is the sleeping process that cancel must
    // stop.
    bin_.write(u"mise"_s, u"echo $$ > \"$HOME/mise.pid\"\necho started\nexec sleep 30"_s);
    WorkerTask task;
    QList<StreamEvent> events;
    installer().installWithMise(
        mise(TOVRLanguage::node),
        [&](const StreamEvent& event) {
            events << event;
            // Cancel fires from inside the callback once "started" arrives. installWithMise
            // returns only after the run ends, so the checks below see its final state.
            if (event == StreamEvent::output(u"started"_s))
                task.cancel(); // the sheet's Cancel
        },
        task);
    const pid_t pid = home_.read(u"mise.pid"_s).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // The recorded process must be gone, and the stream must still end with a Completed event.
    EXPECT_TRUE(processGone(pid)) << "the command outlived its cancel";
    EXPECT_TRUE(events.back().as<StreamEvent::Completed>());
}
