/*
 * Runs HomebrewInstaller end to end against a loopback HTTP server that serves the install script,
 * a sandboxed file system, and live or fake process runners. Each test sets the server's answer
 * for /install.sh, builds a fresh installer and collects the Event stream that install emits. It
 * then checks the last event (completed with a code, or canceled), the output lines, the
 * ~/.zprofile edits, and whether a "qlm-priv-" askpass folder was made and removed. Order inside a
 * test matters, because later checks count removals and requests that earlier runs in the same
 * fixture already made.
 */
#include "services/HomebrewInstaller.h"
#include "services/RemediationWorkers.h"

#include "ServiceTestSupport.h"
#include "platform/ShellQuote.h"
#include "support/LoopbackHTTPServer.h"
#include "support/SandboxFileSystem.h"
#include "support/TaskRun.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;
using Event = HomebrewInstaller::Event;

namespace {

// Answers every address with the loopback server's script, as the live workers fetch theirs.
class ToLoopback final : public HTTPFetching {
public:
    explicit ToLoopback(QUrl script) : script_(std::move(script)) {}
    std::pair<QByteArray, HTTPResponse> data(const HTTPRequest& request,
                                             std::shared_ptr<HTTPCancellation> c) override {
        // The request is copied and only its url replaced, so everything else the caller set
        // reaches the live fetcher unchanged.
        HTTPRequest local = request;
        local.url = script_;
        return live_.data(local, std::move(c));
    }
    std::pair<QString, HTTPResponse> download(const HTTPRequest&, DownloadProgress,
                                              std::shared_ptr<HTTPCancellation>) override {
        // Any download or byte sample made through this fetcher fails as though the host could not
        // be found.
        throw URLError(URLError::Code::cannotFindHost);
    }
    ByteSample sampleBytes(const HTTPRequest&, qint64, double) override {
        throw URLError(URLError::Code::cannotFindHost);
    }

private:
    QUrl script_;
    LiveHTTPFetcher live_;
};

class HomebrewInstallerTest : public SandboxedMacTest {
protected:
    HomebrewInstaller installer() {
        // A fresh installer is built on each call and shares the fixture's process runner, file
        // system and fetcher. The PrivilegedExecutor gets a null second argument, and the script
        // URL points at the loopback server's /install.sh.
        return HomebrewInstaller(process, fs, PrivilegedExecutor{fs, nullptr}, http, usualPlaces(),
                                 server.url("/install.sh"));
    }
    // An install script that puts `brew` where a Mac's would be and reports its environment.
    QByteArray installingScript() const {
        // This is the sandbox's real host path for /opt/homebrew/bin/brew. It is shell-quoted
        // because %1 splices it into the script unescaped.
        const QString brew = shellQuote(sandbox->hostPath("/opt/homebrew/bin/brew"));
        // ${PATH%%:*} keeps only the first PATH entry, which the first test compares with the
        // askpass folder. set -e makes a failed mkdir or chmod end the script with an error.
        return QString(
                   "set -e\n"
                   "echo \"==> Checking for sudo access (which may request your password)...\"\n"
                   "mkdir -p \"$(dirname %1)\" && printf '#!/bin/sh\\n' > %1 && chmod 755 %1\n"
                   "echo \"env:$NONINTERACTIVE|$SUDO_ASKPASS|${PATH%%:*}\"\n"
                   "echo '==> Installation successful!'\n")
            .arg(brew)
            .toUtf8();
    }
    QStringList lines(const QList<Event>& events) { return outputsOf(events); }

    // Both are live by default; a test may swap an installer's process runner for a fake after
    // building it.
    std::shared_ptr<LiveProcessRunner> process = std::make_shared<LiveProcessRunner>();
    std::shared_ptr<LiveHTTPFetcher> http = std::make_shared<LiveHTTPFetcher>();
    LoopbackHTTPServer server;
};

} // namespace

TEST_F(HomebrewInstallerTest, InstallsThenAddsShellenvOnce) {
    server.answer("/install.sh", 200, installingScript());
    // brew shellenv appears here only in a comment, so it is not active and the install still
    // appends.
    sandbox->createFile("/Users/dev/.zprofile", "# brew shellenv, once upon a time\n");
    const auto events = collect(installer(), &HomebrewInstaller::install);
    ASSERT_EQ(events.last(), Event::completed(0));
    const QStringList out = lines(events);
    // The five lines are the sudo check, the env report, the success banner and the two append
    // messages; the joined text shows them all when the count is off.
    ASSERT_EQ(out.size(), 5) << out.join('\n').toStdString();
    // mid(4) drops "env:", leaving NONINTERACTIVE, SUDO_ASKPASS and the first PATH entry, split on
    // '|'.
    const QStringList env = out[1].mid(4).split('|');
    EXPECT_EQ(env[0], "1");
    EXPECT_TRUE(env[1].startsWith("/tmp/qlm-priv-") && env[1].endsWith("/askpass.sh"));
    // The askpass script's folder leads PATH, so the first PATH entry plus /askpass.sh equals
    // SUDO_ASKPASS.
    EXPECT_EQ(env[2] + "/askpass.sh", env[1]);
    EXPECT_EQ(out.mid(3), QStringList({"Appending brew shellenv to ~/.zprofile (so brew is fully "
                                       "integrated in new shells).",
                                       "Appended. Backup at /Users/dev/.zprofile.bak."}));
    const QByteArray zprofile = sandbox->contents("/Users/dev/.zprofile");
    EXPECT_TRUE(zprofile.endsWith("\neval \"$(/opt/homebrew/bin/brew shellenv)\"\n"));
    // The backup holds the file exactly as it was before the append.
    EXPECT_EQ(sandbox->contents("/Users/dev/.zprofile.bak"), "# brew shellenv, once upon a time\n");
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    // Again: the active line is found and the file is left alone.
    const auto again = collect(installer(), &HomebrewInstaller::install);
    EXPECT_EQ(lines(again).last(), "brew shellenv already active in ~/.zprofile — skipping.");
    EXPECT_EQ(again.last(), Event::completed(0));
    EXPECT_EQ(sandbox->contents("/Users/dev/.zprofile"), zprofile);
    // Two runs give two removals, one for each install, including the run that skipped the append.
    EXPECT_EQ(fs->removals("qlm-priv-"), 2);

    // Where the login shell's ZDOTDIR moved zsh's start-up files, the Java sheet's installer
    // appends there.
    sandbox->createFolder("/Users/dev/zsh");
    // Only the tool locations differ here: ZDOTDIR comes from a fixed source, and ToLoopback
    // steers the workers' script fetch to the same loopback server.
    AppServices moved{ToolLocationsSource::fixed({{{"ZDOTDIR", "/Users/dev/zsh"}}})};
    moved.processRunner = process;
    moved.http = std::make_shared<ToLoopback>(server.url("/install.sh"));
    moved.fs = fs;
    const auto java = liveRemediationWorkers(moved);
    EXPECT_TRUE(lines(collect(*java, &RemediationWorkers::installHomebrew))
                    .contains("Appending brew shellenv to ~/zsh/.zprofile (so brew is fully "
                              "integrated in new shells)."));
    EXPECT_TRUE(sandbox->contents("/Users/dev/zsh/.zprofile").contains("brew shellenv"));
}

TEST_F(HomebrewInstallerTest, SuccessWithoutBrewOnDiskIsStillSuccess) {
    // The script creates no brew, yet exit 0 still ends as completed(0).
    server.answer("/install.sh", 200, "echo done\n");
    // Translated by Rosetta on Apple silicon, the script runs natively.
    HomebrewInstaller translated = installer();
    // With translated set, the run goes through /usr/bin/arch -arm64 /bin/bash -c with the script
    // as one argument. The fake answers exit 0 with no output, so only the command line is
    // checked.
    translated.translated = true;
    auto fake = std::make_shared<FakeProcessRunner>();
    fake->setDefault(FakeProcessRunner::Answer{ProcessResult{0, {}, {}}, {}, {}, {}});
    translated.process = fake;
    EXPECT_EQ(collect(translated, &HomebrewInstaller::install).last(), Event::completed(0));
    // Exactly one process call is made: the script itself.
    ASSERT_EQ(fake->calls().size(), 1);
    EXPECT_EQ(fake->calls()[0].executable, "/usr/bin/arch");
    EXPECT_EQ(fake->calls()[0].arguments,
              QStringList({"-arm64", "/bin/bash", "-c", "echo done\n"}));
    // Run live, the script's output comes first, then a note that the append was skipped; no
    // ~/.zprofile is created.
    EXPECT_EQ(collect(installer(), &HomebrewInstaller::install),
              QList<Event>({Event::output("done"),
                            Event::output("Note: brew not found in expected locations after "
                                          "install; skipping ~/.zprofile shellenv append."),
                            Event::completed(0)}));
    EXPECT_FALSE(sandbox->fileExists("/Users/dev/.zprofile"));
}

TEST_F(HomebrewInstallerTest, RefusedPasswordIsACancelOtherFailuresKeepTheirCode) {
    // This output with exit 1 counts as a refused password and is reported as canceled rather than
    // as a failure code.
    server.answer("/install.sh", 200, "echo 'Sudo: A Password Is Required'\nexit 1\n");
    EXPECT_EQ(collect(installer(), &HomebrewInstaller::install).last(), Event::canceled());
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    // Any other failure passes its output on and completes with the script's own exit code.
    server.answer("/install.sh", 200, "echo 'Error: no network'\nexit 3\n");
    EXPECT_EQ(collect(installer(), &HomebrewInstaller::install),
              QList<Event>({Event::output("Error: no network"), Event::completed(3)}));
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    // A standard account: the script stops before asking, and no retry can help.
    server.answer("/install.sh", 200,
                  "echo '==> Checking for `sudo` access (which may request your password)...'\n"
                  "echo 'Need sudo access on macOS (e.g. the user ana needs to be an "
                  "Administrator)!'\nexit 1\n");
    // The four events are the two echoed lines, the administrator-needed message, then
    // completed(1) with the script's code.
    const auto standard = collect(installer(), &HomebrewInstaller::install);
    ASSERT_EQ(standard.size(), 4);
    EXPECT_EQ(standard[2], Event::output(PrivilegedExecutor::administratorNeeded("Homebrew")));
    EXPECT_EQ(standard[3], Event::completed(1));
}

TEST_F(HomebrewInstallerTest, AFailedDownloadIsAFailureAndRunsNothing) {
    const QString prefix = "Couldn't download the Homebrew install script: ";
    // A non-200 status is reported with its number and completes with -1.
    server.answer("/install.sh", 404, "Not Found");
    EXPECT_EQ(collect(installer(), &HomebrewInstaller::install),
              QList<Event>({Event::output(prefix + "the server answered with status 404."),
                            Event::completed(-1)}));

    LoopbackHTTPServer::Answer dropped;
    dropped.body = installingScript();
    // The connection drops after 20 bytes of the body, so the fetch fails mid-transfer; only the
    // message prefix is fixed.
    dropped.dropAfter = 20;
    server.answer("/install.sh", dropped);
    auto events = collect(installer(), &HomebrewInstaller::install);
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(lines(events)[0].startsWith(prefix));
    EXPECT_EQ(events.last(), Event::completed(-1));

    // A body of only whitespace is refused with -1 as well.
    server.answer("/install.sh", 200, "  \n");
    EXPECT_EQ(collect(installer(), &HomebrewInstaller::install).last(), Event::completed(-1));

    // Nothing ran: no brew, no password folder ever made.
    EXPECT_FALSE(sandbox->fileExists("/opt/homebrew/bin/brew"));
    // Zero removals shows that no askpass folder is made unless a usable script was fetched.
    EXPECT_EQ(fs->removals("qlm-priv-"), 0);
}

TEST_F(HomebrewInstallerTest, CancelStopsTheScriptAndRemovesTheFolder) {
    // sleep 30 keeps the script running long enough to cancel it mid-run.
    server.answer("/install.sh", 200, "echo started\nsleep 30\n");
    TaskRun<Event> run([installer = installer()](const auto& sink, WorkerTask& task) {
        installer.install(sink, task);
    });
    // Once "started" arrives the script is running and exactly one privileged folder exists.
    ASSERT_TRUE(run.waitFor(Event::output("started")));
    ASSERT_EQ(privilegedFolders(*sandbox).size(), 1);
    const auto started = std::chrono::steady_clock::now();
    run.cancel();
    EXPECT_EQ(run.wait().last(), Event::canceled());
    ASSERT_TRUE(waitForIdleThreads());
    // The limit is far under the 30-second sleep, so cancel must end the process rather than wait
    // for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());

    // Cancelled while the script is still downloading: nothing starts.
    LoopbackHTTPServer::Answer stalled;
    stalled.body = QByteArray(10'000, '#');
    // The server sends ten bytes and then stalls, so the fetch never finishes on its own.
    stalled.stallAfter = 10;
    server.answer("/install.sh", stalled);
    QList<Event> events;
    WorkerTask task;
    std::thread canceller([&] {
        // The server still holds the first half's request, so a count of 2 means this install's
        // download has begun.
        while (server.requests("/install.sh").size() < 2)
            std::this_thread::sleep_for(5ms);
        task.cancel();
    });
    installer().install([&](Event e) { events << e; }, task);
    canceller.join();
    EXPECT_EQ(events, QList<Event>({Event::canceled()}));
    // The one removal is the first half's, which shows the stalled download never made a folder.
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);
}
