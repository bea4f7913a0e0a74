/*
 * Tests the PKGInstaller's Java 21 install from start to end, using a loopback HTTP server for the
 * Adoptium lookup and package, a sandboxed file system, and a fake process runner that answers
 * osascript. Each test sets up its answers first. It then builds an installer through the fixture
 * and runs it on a cancellable InstallRun. Finally it compares the streamed events with the
 * expected log lines and checks the files and process calls left behind. The fixture's pause hook
 * records each watchdog allowance. Unless `slow` is set, the hook parks that watchdog until its
 * step ends, so no slow-response line appears.
 */
#include "services/PKGInstaller.h"

#include "ServiceTestSupport.h"
#include "model/ProductConfig.h"
#include "platform/LiveProcessRunner.h"
#include "platform/ShellQuote.h"
#include "services/BrewRunner.h"
#include "services/ServiceWorkers.h"
#include "services/Sha256Hex.h"
#include "support/FakeExecutables.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TaskRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

using namespace tovr;
using namespace tovr::test;
using namespace std::chrono_literals;
using Event = StreamEvent;
using Events = QList<StreamEvent>;

namespace {

// The lookup path that servePackage answers; tests read its recorded requests to check the query
// string.
const QByteArray kAssetsPath = "/v3/assets/latest/21/hotspot";
const QString kPrompt =
    "Enter Mac password to install Temurin to /Library/Java/JavaVirtualMachines/";
// The message expected when either the lookup or the download times out.
const QString kTimeoutSentence = "Adoptium didn't respond within 20 seconds. Try again in a "
                                 "moment, or use Other Java install methods.";

// What an install of Java 21 tells its log, step by step.
const Event kFetching = Event::output("Looking up Temurin 21 on Adoptium…");
// Logged once by a watchdog whose pause returned before its step finished, which happens only when
// the fixture sets `slow`.
const Event kSlowResponse = Event::output("Adoptium is responding slowly — still trying…");
const Event kVerifying = Event::output("Verifying SHA256 checksum…");
const Event kInstalling =
    Event::output("Running /usr/sbin/installer (macOS will ask for your password)…");
// The two events that end every successful install.
const Events kCompleted{Event::output("Installer completed."), Event::completed(0)};
// A failed install ends with an "Error: " line and completion code 1; errorOf strips exactly that
// seven-character prefix.
Events error(const QString& message) {
    return {Event::output("Error: " + message), Event::completed(1)};
}

// Only the delay is set here; servePackage fills in the body afterwards.
LoopbackHTTPServer::Answer delayed(std::chrono::milliseconds delay) {
    LoopbackHTTPServer::Answer answer;
    answer.delay = delay;
    return answer;
}

// The live fetcher, except that the calls a test names fail with a transport error, after a
// moment as a real time-out would.
class FailingHTTP final : public HTTPFetching {
public:
    // Both error fields start empty, so every call passes through to the inner fetcher until a
    // test sets one.
    explicit FailingHTTP(std::shared_ptr<HTTPFetching> inner) : inner_(std::move(inner)) {}
    std::optional<URLError::Code> dataError, downloadError;

    std::pair<QByteArray, HTTPResponse> data(const HTTPRequest& r,
                                             std::shared_ptr<HTTPCancellation> c) override {
        // The 300 ms wait lets the lookup's watchdog log kSlowResponse before the error, as the
        // time-out test expects.
        if (dataError) {
            std::this_thread::sleep_for(300ms);
            throw URLError(*dataError);
        }
        return inner_->data(r, std::move(c));
    }
    std::pair<QString, HTTPResponse> download(const HTTPRequest& r, DownloadProgress p,
                                              std::shared_ptr<HTTPCancellation> c) override {
        if (downloadError) {
            std::this_thread::sleep_for(300ms);
            throw URLError(*downloadError);
        }
        return inner_->download(r, std::move(p), std::move(c));
    }
    // Byte sampling never fails here.
    ByteSample sampleBytes(const HTTPRequest& r, qint64 limit, double timeout) override {
        return inner_->sampleBytes(r, limit, timeout);
    }

private:
    std::shared_ptr<HTTPFetching> inner_;
};

// One install of Java 21 on a task the test can cancel.
struct InstallRun : TaskRun<StreamEvent> {
    // The installer is captured by value, so the task keeps its own copy after the temporary
    // passed in is gone.
    InstallRun(const PKGInstaller& installer, qint64 major)
        : TaskRun<StreamEvent>([installer, major](const auto& sink, WorkerTask& task) {
              installer.install(major, kPrompt, sink, task);
          }) {}
};

class PKGInstallerTest : public SandboxedMacTest {
protected:
    // Each test must leave no worker thread running behind it.
    void TearDown() override { EXPECT_TRUE(waitForIdleThreads()); }

    PKGInstaller installer() {
        // A fresh installer is built on every call from the current `process`, so a test that
        // swaps the runner affects only later installs.
        return PKGInstaller{process, http, fs, AdoptiumAPI{http, server.url("")},
                            [this](std::chrono::nanoseconds d, WorkerTask& task) {
                                {
                                    // The hook runs on watchdog threads while the test thread
                                    // reads `pauses`.
                                    std::lock_guard guard(lock);
                                    pauses << d;
                                }
                                // With `slow` off, the sleep returns only when the step ends, so
                                // the watchdog never reports slowness.
                                if (!slow)
                                    task.sleepFor(1h); // until the step ends
                            }};
    }
    Events install() { return InstallRun(installer(), 21).wait(); }

    // The Adoptium answer for Java 21, pointing at the loopback package.
    void servePackage(const QByteArray& payload, const QString& checksum,
                      LoopbackHTTPServer::Answer lookup = {},
                      LoopbackHTTPServer::Answer package = {}) {
        // One release whose installer checksum and link point at the loopback /pkg path.
        lookup.body = QString(R"([{"binary":{"installer":{"checksum":"%1","link":"%2",
            "name":"x.pkg"}},"release_name":"jdk-21.0.4+7"}])")
                          .arg(checksum, server.url("/pkg").toString())
                          .toUtf8();
        server.answer(kAssetsPath, lookup);
        package.body = payload;
        server.answer("/pkg", package);
    }
    // osascript answers this way and notes whether the package was in place when it ran.
    void answerInstaller(ProcessResult result) {
        // The predicate runs on each process call and records the package bytes present at that
        // moment. Only osascript gets the given result.
        fake->answerWhen(
            [this](const QString& exe, const QStringList&) {
                packageSeenByInstaller = sandbox->contents(packagePath());
                return exe == "/usr/bin/osascript";
            },
            {result, {}, {}, {}});
    }
    // Depends only on the major version, so a throwaway installer gives the same path as the one
    // under test.
    QString packagePath() { return installer().packagePath(21); }
    // The message of the "Error: " line that ends an install, if it ended so.
    QString errorOf(const Events& events) {
        // Needs at least two events ending in completed(1). For example, {"Error: boom",
        // completed(1)} gives "boom", while a successful run gives "<no error>".
        const auto* line = events.size() > 1 && events.last() == Event::completed(1)
                               ? events[events.size() - 2].as<Event::Output>()
                               : nullptr;
        return line ? line->text.mid(7) : "<no error>";
    }

    std::shared_ptr<FakeProcessRunner> fake = std::make_shared<FakeProcessRunner>();
    // An alias of `fake`; tests may point it at another runner while `fake` still holds its
    // recorded calls.
    std::shared_ptr<ProcessRunning> process = fake;
    LoopbackHTTPServer server;
    // Wraps the sandboxed fetcher, so downloads land in the sandbox unless a test injects an
    // error.
    std::shared_ptr<FailingHTTP> http =
        std::make_shared<FailingHTTP>(std::make_shared<SandboxedHTTPFetcher>(sandbox));
    std::mutex lock;
    QList<std::chrono::nanoseconds> pauses;
    bool slow = false; // the watchdogs' sleeps return at once
    QByteArray packageSeenByInstaller;
};

} // namespace

TEST_F(PKGInstallerTest, DownloadsChecksInstallsAndRemovesThePackage) {
    // 1,572,864 bytes is 1.5 × 1,048,576, which the progress line shows as "1.5 MB".
    const QByteArray payload(1'572'864, 'j');
    // The service may write the checksum in capitals; the client lower-cases it.
    servePackage(payload, sha256HexOf(payload).toUpper());
    // A stale file at the target path must be replaced: packageSeenByInstaller equalling the
    // payload proves this.
    sandbox->createFile(packagePath(), "left by an earlier run");
    answerInstaller({0, "installer: The upgrade was successful.\n", ""});

    EXPECT_EQ(install(), Events({kFetching, Event::output("Downloaded 1.5 MB of 1.5 MB"),
                                 kVerifying, kInstalling}) +
                             kCompleted);
    EXPECT_EQ(packagePath(), "/Users/dev/Library/Caches/" + ProductConfig::current().cacheDirName +
                                 "/temurin-21-" + AdoptiumAPI::buildArchitecture() + ".pkg");
    EXPECT_EQ(packageSeenByInstaller, payload);
    EXPECT_FALSE(sandbox->fileExists(packagePath()));
    // A watchdog whose step ends before its thread first looks never pauses, so only the
    // allowances of those that did are seen, in order.
    const QList<std::chrono::nanoseconds> allowances{8s, 15s};
    // Depending on thread timing, both allowances, just one of them, or neither may be recorded,
    // but they keep this order.
    EXPECT_TRUE(pauses == allowances || pauses == allowances.mid(0, 1) ||
                pauses == allowances.mid(1) || pauses.isEmpty())
        << pauses.size();

    const auto calls = fake->calls();
    // Only osascript runs; an installer built directly does not query uname or sysctl.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments,
              QStringList({"-e", BrewRunner::installerAppleScript(packagePath(), kPrompt)}));
    EXPECT_FALSE(calls[0].environment.has_value());
    EXPECT_EQ(server.requests(kAssetsPath)[0].target,
              kAssetsPath + "?architecture=" + AdoptiumAPI::buildArchitecture().toUtf8() +
                  "&image_type=jdk&os=mac");

    // The Mac's processor, as the workers the application builds read it, picks the package,
    // not the build's: an Intel build running under Rosetta installs the Apple silicon JDK.
    const bool builtForIntel = AdoptiumAPI::buildArchitecture() == "x64";
    // For an Intel build, uname gives x86_64 and a translated flag of 1, which together mean Apple
    // silicon. For an Apple silicon build, the flag is 0, so the Mac is Intel. Either way, the
    // other chip is expected.
    fake->answerOutput("/usr/bin/uname", {"-m"}, "x86_64\n");
    fake->answerOutput("/usr/sbin/sysctl", {"-n", "sysctl.proc_translated"},
                       builtForIntel ? "1\n" : "0\n");
    // Real workers, given the test's process runner, fetcher, file system and server.
    ServiceWorkers workers{AppServices{ToolLocationsSource::fixed({})}};
    workers.services.processRunner = process;
    workers.services.http = http;
    workers.services.fs = fs;
    workers.adoptiumBaseURL = server.url("");
    PKGInstaller onOtherChip = workers.pkgInstaller();
    const QString otherName = builtForIntel ? "aarch64" : "x64";
    EXPECT_EQ(InstallRun(onOtherChip, 21).wait().last(), Event::completed(0));
    EXPECT_TRUE(server.requests(kAssetsPath)
                    .last()
                    .target.contains("?architecture=" + otherName.toUtf8() + "&"));
    EXPECT_TRUE(
        fake->calls().last().arguments.last().contains("/temurin-21-" + otherName + ".pkg"));

    // A uname that does not answer leaves the build's processor once the bound passes.
    fake->answer("/usr/bin/uname", {"-m"}, {{0, "x86_64\n", ""}, {}, {}, 5s});
    workers.architectureLimit = 200ms;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(InstallRun(workers.pkgInstaller(), 21).wait().last(), Event::completed(0));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(fake->calls().last().arguments.last().contains(
        "/temurin-21-" + AdoptiumAPI::buildArchitecture() + ".pkg"));
}

TEST_F(PKGInstallerTest, SlowLookupAndSlowDownloadAreEachNoticedOnce) {
    // Both the lookup and the package are delayed by 300 ms, and the pauses return at once, so
    // each step logs kSlowResponse exactly once. The 3-byte payload shows as 0.0 MB.
    slow = true;
    const QByteArray payload("pkg");
    servePackage(payload, sha256HexOf(payload), delayed(300ms), delayed(300ms));
    answerInstaller({0, "", ""});
    EXPECT_EQ(install(),
              Events({kFetching, kSlowResponse, kSlowResponse,
                      Event::output("Downloaded 0.0 MB of 0.0 MB"), kVerifying, kInstalling}) +
                  kCompleted);
}

TEST_F(PKGInstallerTest, FailuresNameThePackageOnlyOnceItIsDownloaded) {
    const QByteArray payload("not the real package");
    // 64 'a's can't match the payload's digest. The package exists by then, so its path appears in
    // the error, and it is deleted before osascript could run.
    const QString published(64, 'a');
    servePackage(payload, published);
    EXPECT_EQ(errorOf(install()), "Checksum mismatch (expected " + published + ", got " +
                                      sha256HexOf(payload) + ") (pkg: " + packagePath() + ")");
    EXPECT_TRUE(fake->calls().isEmpty());
    EXPECT_FALSE(sandbox->fileExists(packagePath()));

    // The package is never saved, so the error says "n/a", and no partial download is left in
    // /tmp.
    server.answer("/pkg", 404, "gone");
    const auto notFound = install();
    EXPECT_EQ(notFound.first(), kFetching);
    EXPECT_EQ(errorOf(notFound), "Adoptium download HTTP error (pkg: n/a)");
    EXPECT_FALSE(sandbox->fileExists(packagePath()));
    EXPECT_TRUE(sandbox->contentsOfDirectory("/tmp").isEmpty()); // the download is gone too

    // An empty release list fails before any download, naming the build's architecture.
    server.answer(kAssetsPath, 200, "[]");
    EXPECT_EQ(errorOf(install()), "No installer asset for Java 21 on " +
                                      AdoptiumAPI::buildArchitecture() + " (pkg: n/a)");
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(PKGInstallerTest, TimeOutsInLookupOrDownloadGiveTheTwentySecondsSentence) {
    slow = true;
    // The lookup fails after 300 ms; with `slow` on, its watchdog logs once first.
    http->dataError = URLError::Code::timedOut;
    EXPECT_EQ(install(), Events({kFetching, kSlowResponse}) + error(kTimeoutSentence));

    http->dataError.reset();
    // The lookup succeeds this time, and the download time-out gives the same sentence.
    http->downloadError = URLError::Code::timedOut;
    servePackage("pkg", sha256HexOf("pkg"));
    EXPECT_EQ(errorOf(install()), kTimeoutSentence);
    EXPECT_FALSE(sandbox->fileExists(packagePath()));
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(PKGInstallerTest, InstallerEndings) {
    const QByteArray payload("pkg");
    servePackage(payload, sha256HexOf(payload));
    // Each case gets a fresh fake, so calls and answers don't carry over. With no answer,
    // osascript fails to start. Only the events after kInstalling are returned.
    auto ending = [&](std::optional<ProcessResult> result) {
        fake = std::make_shared<FakeProcessRunner>();
        process = fake;
        if (result)
            answerInstaller(*result);
        const auto events = install();
        EXPECT_FALSE(sandbox->fileExists(packagePath()));
        return events.mid(events.indexOf(kInstalling) + 1);
    };
    // The dialog's Cancel button.
    EXPECT_EQ(ending(ProcessResult{1, "0:1: execution error: User canceled. (-128)\n", ""}),
              Events{Event::canceled()});
    // The installer's stdout, trimmed of blank space and newlines, becomes the error message.
    EXPECT_EQ(ending(ProcessResult{1, "\n installer: Error - bad package \n", ""}),
              error("installer: Error - bad package"));
    EXPECT_EQ(ending(ProcessResult{3, "", ""}), error("osascript exited 3"));
    EXPECT_EQ(ending(std::nullopt), error("Failed to start osascript: No such file or directory"));
}

TEST_F(PKGInstallerTest, CancelDuringTheLookupEndsAtOnce) {
    // The lookup would take 5 s; cancelling after kFetching must end the run without waiting for
    // it, and the package is never requested.
    servePackage("pkg", sha256HexOf("pkg"), delayed(5000ms));
    InstallRun run(installer(), 21);
    ASSERT_TRUE(run.waitFor(kFetching));
    run.cancel();
    EXPECT_EQ(run.wait(), Events({kFetching, Event::canceled()}));
    EXPECT_TRUE(server.requests("/pkg").isEmpty());
}

TEST_F(PKGInstallerTest, CancelMidDownloadLeavesNoPackageAndStartsNoInstaller) {
    const QByteArray payload(200'000, 'p');
    LoopbackHTTPServer::Answer stalled;
    // The server stops sending after 1000 bytes, so the download hangs until it is cancelled.
    stalled.stallAfter = 1000;
    servePackage(payload, sha256HexOf(payload), {}, stalled);
    answerInstaller({0, "", ""});
    auto waitForDownload = [&] {
        // Polls for up to 5 s until the package request arrives.
        for (int i = 0; i < 500 && server.requests("/pkg").isEmpty(); ++i)
            std::this_thread::sleep_for(10ms);
        return !server.requests("/pkg").isEmpty();
    };

    // The caller cancels the task: the install says so, last.
    InstallRun run(installer(), 21);
    ASSERT_TRUE(waitForDownload());
    run.cancel();
    EXPECT_EQ(run.wait(), Events({kFetching, Event::canceled()}));
    // Lets the download's cleanup finish before the sandbox is checked.
    EXPECT_TRUE(waitForIdleThreads());
    EXPECT_FALSE(sandbox->fileExists(packagePath()));
    EXPECT_TRUE(sandbox->contentsOfDirectory("/tmp").isEmpty());
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(PKGInstallerTest, CancelWhileThePasswordDialogWaitsEndsOsascript) {
    // osascript stands in as a script that notes its process id and waits.
    FakeExecutables bin;
    const QString pidFile = bin.path("pid");
    const QString osascript =
        bin.write("osascript", "echo $$ > " + shellQuote(pidFile) + "\nexec sleep 30\n");
    // stream() runs the script regardless of the executable named, using the real process runner.
    // run() is passed through unchanged.
    class Redirect final : public ProcessRunning {
    public:
        explicit Redirect(QString to) : to_(std::move(to)) {}
        ProcessResult run(const QString& e, const QStringList& a,
                          const std::optional<ProcessEnvironment>& env) override {
            return live_.run(e, a, env);
        }
        EventStream<ProcessStreamEvent>
        stream(const QString&, const QStringList& a, const std::optional<ProcessEnvironment>& env,
               std::shared_ptr<LiveProcessCancellation> c) override {
            return live_.stream(to_, a, env, std::move(c));
        }

    private:
        QString to_;
        LiveProcessRunner live_;
    };
    process = std::make_shared<Redirect>(osascript);
    servePackage("pkg", sha256HexOf("pkg"));

    InstallRun run(installer(), 21);
    ASSERT_TRUE(run.waitFor(kInstalling));
    // The shell makes the file before it writes the number: wait for the number.
    pid_t pid = 0;
    // Polls for up to 10 s.
    for (int i = 0; i < 1000 && pid <= 0; ++i) {
        QFile f(pidFile);
        if (f.open(QIODevice::ReadOnly))
            pid = f.readAll().trimmed().toInt();
        if (pid <= 0)
            std::this_thread::sleep_for(10ms);
    }
    // Cancels before ASSERT_GT leaves the test, so the task isn't left waiting on the sleeping
    // script.
    if (pid <= 0)
        run.cancel();
    ASSERT_GT(pid, 0);

    run.cancel();
    EXPECT_EQ(run.wait().last(), Event::canceled());
    // kill with signal 0 only probes whether the process exists; this polls for up to 5 s until
    // the probe fails.
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_FALSE(sandbox->fileExists(packagePath()));
}
