/*
 * Tests for BrewRunner's cask and formula installs, run against a scripted brew in a temporary
 * folder. Each call of that script increments a counter file, appends its arguments and
 * environment to a log, and sources the step script written for that call's number. A test can
 * therefore script a sequence of outcomes and read back what ran. The fixture's runner records
 * each retry pause instead of waiting, fetches JDK assets from a loopback server, and sends
 * osascript calls to a FakeProcessRunner. Events are collected in order and compared whole or by
 * their tail.
 */
#include "services/BrewRunner.h"

#include "ServiceTestSupport.h"
#include "model/ProductConfig.h"
#include "platform/LoginEnvironmentRunner.h"
#include "platform/ShellQuote.h"
#include "services/Sha256Hex.h"
#include "services/private/BrewPhrases.h"
#include "support/FakeExecutables.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TaskRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;
using Event = BrewRunner::Event;

namespace {

// A `brew` that logs each call (arguments, HOMEBREW_NO_AUTO_UPDATE, SUDO_ASKPASS, the first
// PATH entry) and then runs the script written for that call's number, if any.
const char* kFakeBrew = R"(d=%1
n=$(( $(cat "$d/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$d/count"
echo "$*|${HOMEBREW_NO_AUTO_UPDATE-unset}|${SUDO_ASKPASS-unset}|${PATH%%:*}" >> "$d/log"
[ -f "$d/step$n" ] && . "$d/step$n"
exit 0)";

// The asset path for the Java 21 lookup. servePackage answers it, and the fallback test checks the
// query sent with it.
const QByteArray kAssetsPath = "/v3/assets/latest/21/hotspot";
const QString kLeftover = "Error: It seems there is already an App at '/Applications/Zed.app'.";
// The line the runner emits before its ordinary retry. Tests wait for it to know the pause has
// begun.
const QString kRetryMessage = "That didn’t work — retrying once in a moment…";

class BrewRunnerTest : public SandboxedMacTest {
protected:
    void SetUp() override {
        // %1 is the quoted bin folder, so the script keeps its counter, log and step files next to
        // itself.
        brew = bin.write("brew", QString(kFakeBrew).arg(shellQuote(bin.dir())));
    }

    BrewRunner runner() {
        // A fresh runner on each call. Its last argument replaces the real wait: it records the
        // pause length and, if onPause is set, runs it on the task. That is how tests cancel
        // during a pause without waiting.
        return BrewRunner{brew,
                          process,
                          http,
                          fs,
                          PrivilegedExecutor{fs, nullptr},
                          AdoptiumAPI{http, server.url("")},
                          [this](std::chrono::nanoseconds d, WorkerTask& task) {
                              pauses << d;
                              if (onPause)
                                  onPause(task);
                          }};
    }

    // What the `brew` call with this number prints and how it exits.
    void step(int n, const QString& body) {
        // The script sources stepN after logging the call, so the step's echoes and exit become
        // that call's output and status. A call with no step file prints nothing and exits 0.
        QFile f(bin.dir() + QString("/step%1").arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
    }
    // One "args|HOMEBREW_NO_AUTO_UPDATE|SUDO_ASKPASS|first PATH entry" line per call.
    QList<QStringList> calls() const {
        // With no log file the list is empty, meaning brew never started. Splitting on '|' gives
        // c[0] the argument string, c[1] HOMEBREW_NO_AUTO_UPDATE, c[2] SUDO_ASKPASS and c[3] the
        // first PATH entry. "unset" marks an absent variable.
        QFile f(bin.dir() + "/log");
        QList<QStringList> out;
        if (f.open(QIODevice::ReadOnly))
            for (const auto& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
                out << line.split('|');
        return out;
    }
    QStringList callArguments() const {
        QStringList out;
        for (const auto& c : calls())
            out << c[0];
        return out;
    }
    QList<Event>
    cask(const QString& name,
         const BrewRunner::CaskRecoveryPolicy& policy = BrewRunner::CaskRecoveryPolicy::none()) {
        // Runs installCask synchronously with the prompt "P" and gathers every event it sends.
        return collect(runner(), &BrewRunner::installCask, name, QString("P"), policy);
    }

    // A cask install on a task the test cancels.
    TaskRun<Event> caskRun(const QString& name) {
        // Captures a copy of the runner so the install can run on another thread, which the test
        // can wait on or cancel.
        return TaskRun<Event>([runner = runner(), name](const auto& sink, WorkerTask& task) {
            runner.installCask(name, "P", BrewRunner::CaskRecoveryPolicy::none(), sink, task);
        });
    }

    // The Adoptium answer for Java 21 pointing at the loopback package.
    void servePackage(const QByteArray& payload, const QString& checksum) {
        // One release whose installer link points back at /pkg on the same server. The checksum is
        // the caller's, so passing one that is not the payload's stages a mismatch.
        const QString json = QString(R"([{"binary":{"installer":{"checksum":"%1","link":"%2",
            "name":"x.pkg"}},"release_name":"jdk-21.0.4+7"}])")
                                 .arg(checksum, server.url("/pkg").toString());
        server.answer(kAssetsPath, 200, json.toUtf8());
        server.answer("/pkg", 200, payload);
    }
    QString cachedPackage() const {
        // The fallback's download target: the product's cache folder in the sandbox home, named by
        // Java major version and build architecture.
        return "/Users/dev/Library/Caches/" + ProductConfig::current().cacheDirName +
               "/temurin-21-" + AdoptiumAPI::buildArchitecture() + ".pkg";
    }

    FakeExecutables bin;
    QString brew;
    std::shared_ptr<FakeProcessRunner> fake = std::make_shared<FakeProcessRunner>();
    std::shared_ptr<RoutingProcessRunner> process =
        std::make_shared<RoutingProcessRunner>(QStringList{"/usr/bin/osascript"}, fake);
    LoopbackHTTPServer server;
    std::shared_ptr<SandboxedHTTPFetcher> http = std::make_shared<SandboxedHTTPFetcher>(sandbox);
    QList<std::chrono::nanoseconds> pauses;
    std::function<void(WorkerTask&)> onPause;
};

// sudo's two messages when it has neither a terminal nor an askpass helper, followed by exit 1.
// With a package fallback in the policy this leads to the .pkg path; without one the run ends
// canceled.
const QString kBypassed = "echo 'sudo: a terminal is required to read the password; either use "
                          "the -S option to read from standard input or configure an askpass "
                          "helper'\necho 'sudo: a password is required'\nexit 1\n";

} // namespace

TEST_F(BrewRunnerTest, LeftoverFileGetsOneForcedInstallAndNoRetry) {
    // Call 1 fails with the leftover-app error and call 2, the forced install, fails with status
    // 3.
    step(1, "echo \"" + kLeftover + "\"\nexit 1\n");
    step(2, "echo 'Error: still blocked'\nexit 3\n");
    // Between the two runs the runner adds a blank line and its own explanation. The forced run's
    // status becomes the result, and no pause is taken.
    EXPECT_EQ(cask("zed"),
              QList<Event>({Event::output(kLeftover), Event::output(""),
                            Event::output("A leftover file is blocking the install. Retrying "
                                          "with `brew install --cask --force zed`…"),
                            Event::output("Error: still blocked"), Event::completed(3)}));
    EXPECT_EQ(callArguments(), QStringList({"install --cask zed", "install --cask --force zed"}));
    EXPECT_TRUE(pauses.isEmpty());

    // Cask runs ask through the dialog and leave auto-update alone; the folder goes once.
    for (const auto& call : calls()) {
        EXPECT_EQ(call[1], "unset");
        EXPECT_TRUE(call[2].startsWith("/tmp/qlm-priv-") && call[2].endsWith("/askpass.sh"));
        // The folder holding askpass.sh is also put first on PATH for the call.
        EXPECT_EQ(call[3] + "/askpass.sh", call[2]);
    }
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());
}

TEST_F(BrewRunnerTest, ForcedInstallEndings) {
    step(1, "echo \"" + kLeftover.toUpper() + "\"\nexit 1\n"); // phrases ignore case
    // The forced call 2 finds no step file and exits 0, so the run succeeds.
    EXPECT_EQ(cask("zed").last(), Event::completed(0));

    // Removing the counter restarts the numbering at 1, so the step files apply to the next
    // install. The log is kept.
    QFile::remove(bin.dir() + "/count");
    step(1, "echo \"" + kLeftover + "\"\nexit 1\n");
    // A password refusal during the forced run ends as canceled, just as it would on a first run.
    step(2, "echo 'sudo: a password is required'\nexit 1\n");
    EXPECT_EQ(cask("zed").last(), Event::canceled());
    EXPECT_TRUE(pauses.isEmpty());

    // Replacing the app needs App Management: where to allow it, and no retry that would fail.
    const QString refused = "Error: Operation not permitted @ rb_file_s_rename - "
                            "(/Applications/Zed.app, /opt/homebrew/Caskroom/zed/0.1/Zed.app)";
    // The expected tail when macOS refuses to move the app into /Applications, whichever call gets
    // the refusal.
    const QList<Event> allow{
        Event::output(""),
        Event::output("macOS did not allow replacing an app in /Applications. You can allow it "
                      "in System Settings › Privacy & Security › App Management, then try again."),
        Event::completed(1)};
    QFile::remove(bin.dir() + "/count");
    // step1 still holds the leftover error, so the refusal comes from the forced call 2. mid(4)
    // skips the leftover line, the blank, the forced notice and the refusal line.
    step(2, "echo '" + refused + "'\nexit 1\n");
    EXPECT_EQ(cask("zed").mid(4), allow);
    QFile::remove(bin.dir() + "/count");
    // Now call 1 itself is refused. After its one output line the run ends the same way, with no
    // forced call.
    step(1, "echo '" + refused + "'\nexit 1\n");
    EXPECT_EQ(cask("zed").mid(1), allow);
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(BrewRunnerTest, OtherFailuresRetryOnceAfterThePause) {
    step(1, "echo 'Error: Download failed'\nexit 1\n");
    step(2, "echo 'Error: Download failed again'\nexit 4\n");
    // This failure is neither a leftover nor a password case, so the runner pauses 2 s and repeats
    // the same command once. The second run's status, 4, becomes the result.
    const auto events = cask("warp");
    EXPECT_EQ(events.mid(1),
              QList<Event>({Event::output(""), Event::output(kRetryMessage),
                            Event::output("Error: Download failed again"), Event::completed(4)}));
    EXPECT_EQ(pauses, QList<std::chrono::nanoseconds>({2s}));
    EXPECT_EQ(callArguments(), QStringList({"install --cask warp", "install --cask warp"}));
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);

    // A `brew` that cannot start counts as a failure without words: the retry follows.
    BrewRunner missing = runner();
    // A brew path that does not exist: the start error is the only output of each attempt and the
    // status is -1. The retry still happens, which adds a second recorded pause.
    missing.brewPath = bin.dir() + "/no-such-brew";
    const auto notStarted = collect(missing, &BrewRunner::installCask, QString("warp"),
                                    QString("P"), BrewRunner::CaskRecoveryPolicy::none());
    EXPECT_TRUE(notStarted[0].as<Event::Output>()->text.startsWith("Failed to start brew: "));
    EXPECT_EQ(notStarted.last(), Event::completed(-1));
    EXPECT_EQ(pauses.size(), 2);
}

TEST_F(BrewRunnerTest, RefusedPasswordEndsAsCanceledWithoutRetry) {
    step(1, "echo 'sudo: a password is required'\nexit 1\n");
    // The refusal text is passed on and the run ends canceled, with no retry and no pause.
    EXPECT_EQ(cask("zed"),
              QList<Event>({Event::output("sudo: a password is required"), Event::canceled()}));
    // Without a package fallback the bypass phrases count as a refusal too.
    QFile::remove(bin.dir() + "/count");
    step(1, kBypassed);
    EXPECT_EQ(cask("zed").last(), Event::canceled());
    // The log was not cleared, so two lines mean one brew call for each of the two installs.
    EXPECT_EQ(callArguments().size(), 2);
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(BrewRunnerTest, StaleCaskroomIsReinstalledOnlyWhenThePolicyAsks) {
    step(1, "echo 'Warning: Not upgrading temurin, the latest version is already installed'\n");
    // The check counts how often it is asked and always reports the artifact as missing. After the
    // already-installed notice with exit 0, the runner asks once and then reinstalls.
    BrewRunner::CaskRecoveryPolicy stale;
    int asked = 0;
    stale.staleCaskroom = {[&] { return ++asked > 0; }, "the JDK is gone"};
    const auto events = cask("temurin", stale);
    EXPECT_EQ(events.mid(1, 2),
              QList<Event>({Event::output(""),
                            Event::output("Homebrew reports temurin is already installed, but the "
                                          "JDK is gone. Retrying with `brew reinstall --cask "
                                          "temurin`…")}));
    EXPECT_EQ(events.last(), Event::completed(0));
    EXPECT_EQ(callArguments(), QStringList({"install --cask temurin", "reinstall --cask temurin"}));
    EXPECT_EQ(asked, 1);

    // With the default policy the same notice is accepted: one more call, exit 0, no reinstall.
    QFile::remove(bin.dir() + "/count");
    EXPECT_EQ(cask("temurin").last(), Event::completed(0));
    EXPECT_EQ(callArguments().size(), 3);
}

TEST_F(BrewRunnerTest, CancelDuringThePauseStartsNothingMore) {
    step(1, "echo 'Error: flaky'\nexit 1\n");
    // As the stream's termination would: the task is canceled while it waits.
    onPause = [](WorkerTask& task) { task.cancel(); };
    // onPause cancels the task during the pause.
    QList<Event> events;
    WorkerTask task;
    runner().installCask(
        "zed", "P", BrewRunner::CaskRecoveryPolicy::none(), [&](Event e) { events << e; }, task);
    // Canceled during the pause: the result is canceled, the second brew call never starts, and
    // the privileged folder is still removed once.
    EXPECT_EQ(events.last(), Event::canceled());
    EXPECT_EQ(callArguments().size(), 1);
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);

    // A cancel from another thread ends the real wait at once.
    QFile::remove(bin.dir() + "/count");
    // Fresh counter and log. This time the pause is a real 30 s sleep on the task.
    QFile::remove(bin.dir() + "/log");
    onPause = [](WorkerTask& task) { task.sleepFor(30s); };
    TaskRun<Event> run = caskRun("zed");
    // The retry notice shows the runner has reached its pause, and the cancel comes from the test
    // thread. Finishing within 5 s shows the sleep was cut short.
    ASSERT_TRUE(run.waitFor(Event::output(kRetryMessage)));
    const auto started = std::chrono::steady_clock::now();
    run.cancel();
    EXPECT_EQ(run.wait().last(), Event::canceled());
    // Waits for the worker thread to settle before the timing and cleanup checks.
    ASSERT_TRUE(waitForIdleThreads());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(callArguments().size(), 1);
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());
}

TEST_F(BrewRunnerTest, CancelTerminatesARunningBrew) {
    // Call 1 prints and then sleeps 30 s. The 5 s bound shows the cancel stopped the running
    // process, and the privileged folder is still cleaned up.
    step(1, "echo started\nsleep 30\n");
    TaskRun<Event> run = caskRun("zed");
    ASSERT_TRUE(run.waitFor(Event::output("started")));
    const auto started = std::chrono::steady_clock::now();
    run.cancel();
    EXPECT_EQ(run.wait().last(), Event::canceled());
    ASSERT_TRUE(waitForIdleThreads());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(callArguments().size(), 1);
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);
    EXPECT_TRUE(privilegedFolders(*sandbox).isEmpty());
}

TEST_F(BrewRunnerTest, FailedPasswordSetupRunsNothing) {
    // When setting attributes on askpass.sh fails, the install stops before brew: one output
    // naming the error, status -1, and an empty call log.
    fs->failSetAttributes("askpass.sh");
    const auto events = cask("zed");
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[0].as<Event::Output>()->text.startsWith(
        "Failed to set up privileged executor: Operation not permitted: /tmp/qlm-priv-"));
    EXPECT_EQ(events[1], Event::completed(-1));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(BrewRunnerTest, FormulaInstallTurnsAutoUpdateOff) {
    step(1, "echo '==> Pouring gh'\nexit 0\n");
    EXPECT_EQ(collect(runner(), &BrewRunner::installFormula, QString("gh")),
              QList<Event>({Event::output("==> Pouring gh"), Event::completed(0)}));
    ASSERT_EQ(calls().size(), 1);
    // Formula installs set HOMEBREW_NO_AUTO_UPDATE to 1 and use no askpass, unlike cask installs.
    EXPECT_EQ(calls()[0].mid(0, 3), QStringList({"install gh", "1", "unset"}));

    // Call 2 exits 7 with no output. The status is passed through as the only event, so no retry
    // follows.
    step(2, "exit 7\n");
    EXPECT_EQ(collect(runner(), &BrewRunner::installFormula, QString("gh")),
              QList<Event>({Event::completed(7)}));

    // The environment it starts from is the login shell's, not the application's.
    ToolLocations login;
    login.environment = {{"PATH", "/login/bin:/usr/bin:/bin"}};
    BrewRunner fromLogin = runner();
    // Wraps the routing runner with a fixed login environment. Its first PATH entry is what the
    // third logged call records.
    fromLogin.process =
        std::make_shared<LoginEnvironmentRunner>(process, ToolLocationsSource::fixed(login));
    collect(fromLogin, &BrewRunner::installFormula, QString("gh"));
    // One logged call for each of the three formula installs so far.
    ASSERT_EQ(calls().size(), 3);
    EXPECT_EQ(calls()[2].mid(1), QStringList({"1", "unset", "/login/bin"}));

    // No bottle for this Mac: the run ends on the sentence that says why, not on a retry.
    step(4, "echo 'Error: gh: no bottle available!'\nexit 1\n");
    // Call 4 prints the no-bottle error. With macOS 14 on Apple silicon set on the runner, the
    // echoed line is followed by the sentence built from those values, then status 1.
    BrewRunner sonoma = runner();
    sonoma.macOS = {14, 7, 0};
    sonoma.chip = Architecture::appleSilicon;
    EXPECT_EQ(collect(sonoma, &BrewRunner::installFormula, QString("gh")).mid(1),
              QList<Event>({Event::output(BrewPhrases::missingBuildSentence(
                                "gh", BrewPhrases::MissingBuild::noBottle, {14, 7, 0},
                                Architecture::appleSilicon)),
                            Event::completed(1)}));
}

// Translated by Rosetta on Apple silicon, brew runs natively: Homebrew refuses its Apple
// silicon prefix to an Intel process.
TEST_F(BrewRunnerTest, UnderRosettaBrewRunsNatively) {
    BrewRunner translated = runner();
    // With translated set and the plain fake as the process runner, which answers every call with
    // status 0, both installs start /usr/bin/arch with -arm64 ahead of the brew path and its
    // arguments.
    translated.translated = true;
    translated.process = fake;
    fake->setDefault(FakeProcessRunner::Answer{ProcessResult{0, {}, {}}, {}, {}, {}});
    EXPECT_EQ(collect(translated, &BrewRunner::installFormula, QString("gh")).last(),
              Event::completed(0));
    EXPECT_EQ(collect(translated, &BrewRunner::installCask, QString("zed"), QString("P"),
                      BrewRunner::CaskRecoveryPolicy::none())
                  .last(),
              Event::completed(0));
    const auto started = fake->calls();
    ASSERT_EQ(started.size(), 2);
    for (const auto& call : started)
        EXPECT_EQ(call.executable, "/usr/bin/arch");
    EXPECT_EQ(started[0].arguments, QStringList({"-arm64", brew, "install", "gh"}));
    EXPECT_EQ(started[1].arguments, QStringList({"-arm64", brew, "install", "--cask", "zed"}));
}

TEST_F(BrewRunnerTest, PackageFallbackDownloadsChecksAndInstalls) {
    // A 70,000-byte payload, published with its real SHA-256 as the checksum.
    const QByteArray payload(70'000, 'j');
    servePackage(payload, sha256HexOf(payload));
    // osascript succeeds, so the installer step passes.
    fake->answerWhen(
        [](const QString& exe, const QStringList&) { return exe.endsWith("osascript"); },
        {ProcessResult{0, "", ""}, {}, {}, {}});
    step(1, kBypassed);
    // temurinRecoveryPolicy supplies the package fallback. From index 2 on, after the two sudo
    // lines, the events narrate the lookup, download, save, checksum, installer and success.
    const auto events = cask("temurin@21", runner().temurinRecoveryPolicy());
    const QString arch = AdoptiumAPI::buildArchitecture();
    EXPECT_EQ(events.mid(2),
              QList<Event>({Event::output(""),
                            Event::output("Homebrew bypassed our sudo wrapper. Falling back to "
                                          "direct .pkg install…"),
                            Event::output("Looking up Temurin 21 (" + arch + ") on Adoptium…"),
                            Event::output("GET " + server.url("/pkg").toString()),
                            Event::output("Saved to " + cachedPackage()),
                            Event::output("Verifying download checksum…"),
                            Event::output("Running /usr/sbin/installer (macOS will ask for your "
                                          "password)…"),
                            Event::output("Installer completed."), Event::completed(0)}));
    EXPECT_EQ(sandbox->contents(cachedPackage()), payload);
    // One brew call and no pause: the fallback takes the place of a retry.
    EXPECT_EQ(callArguments().size(), 1);
    EXPECT_TRUE(pauses.isEmpty());
    // The lookup asks for this build's architecture, the jdk image and the mac OS.
    EXPECT_EQ(server.requests(kAssetsPath)[0].target,
              kAssetsPath + "?architecture=" + arch.toUtf8() + "&image_type=jdk&os=mac");

    const auto installer = fake->calls();
    ASSERT_EQ(installer.size(), 1);
    // The installer runs through osascript's do shell script with administrator privileges. The
    // cached path is single-quoted and "P" is the prompt.
    EXPECT_EQ(installer[0].arguments,
              QStringList({"-e", "do shell script \"/usr/sbin/installer -pkg '" + cachedPackage() +
                                     "' -target /\" with administrator privileges with prompt "
                                     "\"P\""}));
    EXPECT_EQ(fs->removals("qlm-priv-"), 1);
}

TEST_F(BrewRunnerTest, PackageFallbackFailures) {
    step(1, kBypassed);
    const auto policy = runner().temurinRecoveryPolicy();
    // Resets the counter so each run's brew hits the bypass again in step1, then keeps the last
    // two events: the fallback's failure line and the status.
    auto ending = [&](const QString& cask) {
        QFile::remove(bin.dir() + "/count");
        const auto events = this->cask(cask, policy);
        return events.mid(events.size() - 2);
    };

    // A package that does not match its checksum is kept but never installed.
    const QByteArray payload("not the real package");
    // A checksum of 64 'a's does not match the payload. The download is saved, the mismatch is
    // reported with both values, and osascript is never called.
    const QString published(64, 'a');
    servePackage(payload, published);
    EXPECT_EQ(ending("temurin@21"),
              QList<Event>({Event::output("Fallback failed: Checksum mismatch (expected " +
                                          published + ", got " + sha256HexOf(payload) + ")"),
                            Event::completed(1)}));
    EXPECT_EQ(sandbox->contents(cachedPackage()), payload);
    EXPECT_TRUE(fake->calls().isEmpty());

    // The lookup still succeeds, but the package itself answers 404, and the fallback ends on the
    // HTTP error.
    server.answer("/pkg", 404, "gone");
    EXPECT_EQ(ending("temurin@21"),
              QList<Event>({Event::output("Fallback failed: Install-asset download HTTP error"),
                            Event::completed(1)}));

    // A version after '@' that is not a number is rejected as a bad major version.
    EXPECT_EQ(ending("temurin@abc"),
              QList<Event>({Event::output("Fallback failed: Bad Temurin major version: abc"),
                            Event::completed(1)}));
    // No "@": the default major version is looked up.
    ending("temurin");
    // With no '@' the lookup goes to major 25. Across all four cases no installer call reached
    // osascript.
    EXPECT_EQ(server.requests("/v3/assets/latest/25/hotspot").size(), 1);
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(BrewRunnerTest, InstallerDialogCancelIsACancel) {
    const QByteArray payload("pkg");
    servePackage(payload, sha256HexOf(payload));
    // osascript exits 1 with the -128 user-cancel text, which the runner treats as a cancel rather
    // than a failure.
    fake->answerWhen(
        [](const QString& exe, const QStringList&) { return exe.endsWith("osascript"); },
        {ProcessResult{1, "0:1: execution error: User canceled. (-128)\n", ""}, {}, {}, {}});
    step(1, kBypassed);
    EXPECT_EQ(cask("temurin@21", runner().temurinRecoveryPolicy()).last(), Event::canceled());
}

TEST_F(BrewRunnerTest, InstallerOutcomes) {
    CancellableProcess latch;
    // A failed installer reports its output trimmed of surrounding blank lines and spaces.
    fake->answer("/usr/bin/osascript", {"-e", BrewRunner::installerAppleScript("/p.pkg", "P")},
                 {ProcessResult{1, "\n  installer: Error - bad package  \n", ""}, {}, {}, {}});
    auto outcome = runner().runInstaller("/p.pkg", "P", latch);
    EXPECT_EQ(outcome.kind, BrewRunner::InstallerOutcome::Kind::failed);
    EXPECT_EQ(outcome.message, "installer: Error - bad package");

    // With no output, the message names osascript's exit status instead, 5 here.
    fake->answer("/usr/bin/osascript", {"-e", BrewRunner::installerAppleScript("/q.pkg", "P")},
                 {ProcessResult{5, "", ""}, {}, {}, {}});
    EXPECT_EQ(runner().runInstaller("/q.pkg", "P", latch).message, "osascript exited 5");
}

TEST(BrewRunnerScript, APackagePathCannotRunCommands) {
    EXPECT_EQ(BrewRunner::installerAppleScript("/p.pkg", "P"),
              "do shell script \"/usr/sbin/installer -pkg '/p.pkg' -target /\" with "
              "administrator privileges with prompt \"P\"");

    // Undo the AppleScript escaping as osascript does, then let a real shell run the command
    // with `installer` standing in as a program that prints its arguments.
    const QString path = R"(/tmp/a "b" $(touch pwned) `touch pwned` it's \ x.pkg)";
    // The path holds double quotes, $( ), backticks, a single quote and a backslash; the prompt
    // holds quotes and a backslash.
    const QString script = BrewRunner::installerAppleScript(path, R"(say "yes" \ no)");
    const QString prefix = "do shell script \"";
    const qsizetype end = script.indexOf("\" with administrator privileges");
    QString command = script.mid(prefix.size(), end - prefix.size());
    // Undoes the escaping: each \" becomes a quote first, then each doubled backslash becomes one.
    command.replace("\\\"", "\"").replace("\\\\", "\\");
    // printf prints each argument it receives on its own line.
    command.replace("/usr/sbin/installer", "printf '%s\\n'");
    EXPECT_TRUE(script.endsWith(R"(with prompt "say \"yes\" \\ no")"));

    QTemporaryDir dir;
    LiveProcessRunner live;
    // Run inside a temporary folder, so any touch would create pwned there. Exactly four lines,
    // with the path intact as one of them, and no such file show that the path reached the command
    // as a single argument and ran nothing.
    const auto result =
        live.run("/bin/sh", {"-c", "cd " + shellQuote(dir.path()) + " && " + command});
    EXPECT_EQ(result.stdout_, "-pkg\n" + path + "\n-target\n/\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(BrewRunnerTemurin, InstalledMeansAnExecutableJavaInTheRightBundle) {
    auto fs = std::make_shared<SandboxFileSystem>();
    // Only the file system is given. No process runner or HTTP is needed for these checks.
    const BrewRunner runner{"/opt/homebrew/bin/brew", nullptr, nullptr, fs, {fs, nullptr}, {}, {}};
    const QString jvms = "/Library/Java/JavaVirtualMachines/";
    EXPECT_FALSE(runner.isTemurinInstalled("temurin"));

    // A temurin-17 java without execute bits and a java in a non-Temurin bundle both count as
    // absent, so the stale-caskroom check reports the artifact missing.
    fs->createFolder(jvms + "temurin-17.jdk/Contents/Home/bin");
    fs->createFile(jvms + "temurin-17.jdk/Contents/Home/bin/java", "", 0644);
    fs->createExecutable(jvms + "zulu-21.jdk/Contents/Home/bin/java");
    EXPECT_FALSE(runner.isTemurinInstalled("temurin@17"));
    EXPECT_FALSE(runner.isTemurinInstalled("temurin"));
    EXPECT_TRUE(runner.temurinRecoveryPolicy().staleCaskroom->artifactMissing());

    // Once an executable temurin-21 java exists, plain "temurin" and "@21" match. "@17" still does
    // not, because that bundle's java is not executable.
    fs->createExecutable(jvms + "temurin-21.jdk/Contents/Home/bin/java");
    EXPECT_TRUE(runner.isTemurinInstalled("temurin"));
    EXPECT_TRUE(runner.isTemurinInstalled("temurin@21"));
    EXPECT_FALSE(runner.isTemurinInstalled("temurin@17"));
    EXPECT_TRUE(runner.isTemurinInstalled("temurin@")); // nothing after "@": any bundle
    EXPECT_FALSE(runner.temurinRecoveryPolicy().staleCaskroom->artifactMissing());

    // With no '@', or nothing after it, versionFromCaskName gives 25, the major the failure test
    // saw looked up.
    const auto fallback = *runner.temurinRecoveryPolicy().pkgFallback;
    EXPECT_EQ(fallback.versionFromCaskName("temurin"), "25");
    EXPECT_EQ(fallback.versionFromCaskName("temurin@"), "25");
    EXPECT_EQ(fallback.versionFromCaskName("temurin@21"), "21");
}
