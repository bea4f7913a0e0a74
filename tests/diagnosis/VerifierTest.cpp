/*
 * Tests Verifier, which runs `java -version 2>&1` and an echo of JAVA_HOME after a marker in login
 * shells through ShellRunner, then reduces the answers to a Result: version output, exit code and
 * JAVA_HOME value. FakeLoginShells replaces the process runner. It checks every call is a framed
 * /bin/zsh -lc call and looks up the reply for the inner command. It then wraps that reply in the
 * frame's marker lines, throws as if the shell can't start, or blocks until the cancellation
 * terminates it. The tests cover pass and fail rules, start-up noise around the answers, and
 * abandoning a background run.
 */
#include "support/QtPrinting.h"
#include "support/SpinUntil.h"

#include "diagnosis/Verifier.h"
#include "platform/Error.h"
#include "platform/JDKInfo.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/ShellRunner.h"

#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace tovr;

namespace {

// Replies are keyed on these inner commands, which LoginShellFrame::parse extracts from the shell
// arguments.
const QString kVersionScript = "java -version 2>&1";
const QString kJavaHomeScript = "echo __QLM_VERIFY_JAVA_HOME__:$JAVA_HOME";

// Login shells that answer each script as told, or run until they are terminated.
class FakeLoginShells final : public ProcessRunning {
public:
    // cannotStart makes the call throw SystemError; hangs blocks the call until it is terminated,
    // then returns 15.
    struct Reply {
        ProcessResult result;
        bool cannotStart = false;
        bool hangs = false;
    };

    void reply(const QString& script, Reply reply) { replies_.insert(script, std::move(reply)); }
    static Reply prints(QString stdout_, qint32 exitCode = 0, QString stderr_ = {}) {
        return {{exitCode, std::move(stdout_), std::move(stderr_)}, false, false};
    }

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment) override {
        return runCancellable(executable, arguments, environment, nullptr);
    }

    ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation) override {
        EXPECT_EQ(executable, "/bin/zsh");
        EXPECT_EQ(arguments.value(0), "-lc");
        EXPECT_FALSE(environment) << "the shell inherits the application's environment";
        const auto framed = LoginShellFrame::parse(arguments);
        EXPECT_TRUE(framed) << "the answer is framed";
        // An unregistered or unparsable script gets a default Reply from QMap::value.
        const Reply reply = replies_.value(framed ? framed->command : QString());
        if (reply.cannotStart)
            throw SystemError(2, "No such file or directory");
        // Framing as zsh would: with marker M, output "x\n" and exit 0, each of stdout and stderr
        // becomes "M\nx\nM:0\n".
        if (!reply.hangs && framed) { // as zsh frames it
            ProcessResult result = reply.result;
            const QString marker = QString::fromLatin1(framed->marker);
            for (QString* output : {&result.stdout_, &result.stderr_})
                *output = marker + '\n' + *output + marker + ':' +
                          QString::number(result.exitCode) + '\n';
            return result;
        }
        // Reached only when the arguments didn't parse as a frame; the reply is returned
        // unwrapped.
        if (!reply.hangs)
            return reply.result;
        // A hanging shell is counted as started, attached to the cancellation so a cancel calls
        // terminate(), and blocks. When woken it is counted as ended.
        auto shell = std::make_shared<Shell>(this);
        {
            std::lock_guard lock(mutex_);
            ++started_;
        }
        // Notifying after the lock is released wakes waitForStarted and waitForEnded to re-check
        // the counts.
        changed_.notify_all();
        if (cancellation)
            cancellation->attach(shell);
        shell->waitUntilTerminated();
        {
            std::lock_guard lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
        return {15, {}, {}};
    }

    // Fails the test if called, then returns an already-finished empty stream so the caller
    // doesn't block.
    EventStream<ProcessStreamEvent> stream(const QString&, const QStringList&,
                                           const std::optional<ProcessEnvironment>&,
                                           std::shared_ptr<LiveProcessCancellation>) override {
        ADD_FAILURE() << "the verifier reads whole outputs";
        auto [events, continuation] = EventStream<ProcessStreamEvent>::make();
        continuation.finish();
        return std::move(events);
    }

    // Waits at most 5 s for n shells; false on timeout, which callers must check.
    [[nodiscard]] bool waitForStarted(int n) {
        return waitFor([&] { return started_ >= n; });
    }
    [[nodiscard]] bool waitForEnded(int n) {
        return waitFor([&] { return ended_ >= n; });
    }

private:
    // Shares the owner's mutex and condition variable, so terminate() wakes both the blocked run
    // and any waitFor.
    class Shell final : public ChildProcess {
    public:
        explicit Shell(FakeLoginShells* owner) : owner_(owner) {}
        bool isRunning() const override {
            std::lock_guard lock(owner_->mutex_);
            return !terminated_;
        }
        void terminate() override {
            {
                std::lock_guard lock(owner_->mutex_);
                terminated_ = true;
            }
            owner_->changed_.notify_all();
        }
        void waitUntilTerminated() {
            std::unique_lock lock(owner_->mutex_);
            owner_->changed_.wait(lock, [&] { return terminated_; });
        }

    private:
        FakeLoginShells* owner_;
        bool terminated_ = false;
    };

    template <class P> [[nodiscard]] bool waitFor(P done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), done);
    }

    QMap<QString, Reply> replies_;
    // Guards started_, ended_ and each Shell's terminated_.
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    int ended_ = 0;
};

// Verifies with empty fixed tool locations.
Verifier::Result verifyWith(const std::shared_ptr<FakeLoginShells>& shells) {
    return Verifier(ShellRunner{shells, ToolLocationsSource::fixed({})}).verify();
}

const QString kTemurin21 = "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home";
const QString kVersion21 = "openjdk version \"21.0.2\" 2024-01-16 LTS\n"
                           "OpenJDK Runtime Environment Temurin-21.0.2+13 (build 21.0.2+13-LTS)\n";

} // namespace

TEST(Verifier, PassesWhenJavaRunsAndJavaHomeIsSetInAFreshShell) {
    auto shells = std::make_shared<FakeLoginShells>();
    shells->reply(kVersionScript, FakeLoginShells::prints(kVersion21, 0, "stderr is not read"));
    shells->reply(kJavaHomeScript,
                  FakeLoginShells::prints("__QLM_VERIFY_JAVA_HOME__:" + kTemurin21 + "\n"));
    const auto result = verifyWith(shells);
    // Result is {version output, version exit code, JAVA_HOME}; stderr text doesn't reach it.
    EXPECT_EQ(result, (Verifier::Result{kVersion21, 0, kTemurin21}));
    // isPassing(true) is the JAVA_HOME-fix check, so it also needs a JAVA_HOME value.
    EXPECT_TRUE(result.isPassing(true));

    // A legacy Java still answers: the verification passes and keeps the output whole, so
    // the result screen can tell which Java the shell found.
    const QString java8 = "java version \"1.8.0_402\"\nJava(TM) SE Runtime Environment\n";
    shells->reply(kVersionScript, FakeLoginShells::prints(java8));
    EXPECT_EQ(verifyWith(shells).javaVersionOutput, java8);
    // The major version of a "1.8.0_402" string is 8.
    EXPECT_EQ(parseJavaMajorVersion(verifyWith(shells).javaVersionOutput), 8);
}

TEST(Verifier, FailsWithoutARunningJavaOrWithoutJavaHomeWhenTheFixWasAboutIt) {
    auto shells = std::make_shared<FakeLoginShells>();
    // The macOS stub: no Java, exit 1, and the word appears nowhere.
    shells->reply(kVersionScript,
                  FakeLoginShells::prints("The operation couldn’t be completed. Unable to locate "
                                          "a Java Runtime.\n",
                                          1));
    shells->reply(kJavaHomeScript, FakeLoginShells::prints("__QLM_VERIFY_JAVA_HOME__:\n"));
    auto result = verifyWith(shells);
    EXPECT_EQ(result.javaVersionExitCode, 1);
    EXPECT_EQ(result.javaHomeValue, std::nullopt) << "unset JAVA_HOME is the bare marker";
    EXPECT_FALSE(result.isPassing(false));

    // Exit 0 alone is not enough: the output needs a version line, matched regardless of case as
    // "OPENJDK VERSION" shows. A nonzero exit such as 127 fails even with that line.
    result.javaVersionExitCode = 0;
    EXPECT_FALSE(result.isPassing(false)) << "exit 0 without a version line";
    result.javaVersionOutput = "OPENJDK VERSION \"21\"";
    EXPECT_TRUE(result.isPassing(false));
    EXPECT_FALSE(result.isPassing(true)) << "a JAVA_HOME fix needs JAVA_HOME";
    result.javaVersionExitCode = 127;
    EXPECT_FALSE(result.isPassing(false));

    // A login shell that cannot start at all.
    auto missing = std::make_shared<FakeLoginShells>();
    // When neither shell can start, the Result is empty output, exit -1 and no JAVA_HOME.
    missing->reply(kVersionScript, {{}, true, false});
    missing->reply(kJavaHomeScript, {{}, true, false});
    EXPECT_EQ(verifyWith(missing), (Verifier::Result{"", -1, std::nullopt}));
}

// Start-up files print around the answers. The version output is kept whole, and JAVA_HOME is
// taken from after the marker with surrounding spaces, tabs and \r trimmed.
TEST(Verifier, FindsTheAnswersAmidWhatTheStartupFilesPrint) {
    auto shells = std::make_shared<FakeLoginShells>();
    const QString noisy = "zsh: warning: /Users/ana/.zprofile:3: no such file: ~/.cargo/env\n"
                          "Picked up JAVA_TOOL_OPTIONS: -Dfile.encoding=UTF-8\n" +
                          kVersion21;
    shells->reply(kVersionScript, FakeLoginShells::prints(noisy));
    shells->reply(kJavaHomeScript,
                  FakeLoginShells::prints("Last login: Mon Dec  7 09:12:44 on ttys000\r\n"
                                          "motd: __QLM_VERIFY_JAVA_HOME__: \t" +
                                          kTemurin21 + " \r\nnvm: using node 20\r\n"));
    auto result = verifyWith(shells);
    EXPECT_EQ(result, (Verifier::Result{noisy, 0, kTemurin21}));
    EXPECT_TRUE(result.isPassing(true));

    // The last reply decides, even when it is empty.
    shells->reply(
        kJavaHomeScript,
        FakeLoginShells::prints("__QLM_VERIFY_JAVA_HOME__:/old\n__QLM_VERIFY_JAVA_HOME__:  \n"));
    EXPECT_EQ(verifyWith(shells).javaHomeValue, std::nullopt);
}

// Both replies hang. Destroying the context object must terminate both shells, and no result may
// reach the callback.
TEST(Verifier, AnAbandonedVerificationEndsBothShellsAndDeliversNothing) {
    auto shells = std::make_shared<FakeLoginShells>();
    shells->reply(kVersionScript, {{}, false, true});
    shells->reply(kJavaHomeScript, {{}, false, true});
    bool delivered = false;
    auto screen = std::make_unique<QObject>();
    Verifier(ShellRunner{shells, ToolLocationsSource::fixed({})})
        .verifyInBackground(screen.get(), [&](Verifier::Result) { delivered = true; });
    // Two started shells show both scripts run concurrently rather than one after the other.
    ASSERT_TRUE(shells->waitForStarted(2)) << "both shells run side by side";

    screen.reset();
    EXPECT_TRUE(shells->waitForEnded(2));
    // Whatever the workers sent back is queued once they have ended.
    ASSERT_TRUE(test::spinUntil(test::noWorkerRunning));
    // Flushes posted events so a queued result, had one been sent, would run now and set
    // delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}
