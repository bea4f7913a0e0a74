/*
 * Implements the scripted process runner. Each entry point first checks whether the command
 * arrived wrapped as a login-shell frame. If so, it reduces the command to "-lc" plus the inner
 * command, so it matches answers registered with answerShell. It then asks lookup for an answer,
 * which records the call under the mutex. The result is framed again with the marker, so the
 * caller's frame parser sees output shaped as zsh would print it. A delay is served by a blocking
 * sleep in run and by a cancellable wait in runCancellable, while a stream delivers all its events
 * before it is returned.
 */
#include "support/FakeProcessRunner.h"

#include "platform/Error.h"
#include "platform/LineSplitter.h"
#include "platform/ShellRunner.h"

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace tovr::test {

namespace {

// NUL separates the executable and each argument, so {"-l", "a"} and {"-l a"} give different keys.
QString keyOf(const QString& executable, const QStringList& arguments) {
    return executable + QChar(0) + arguments.join(QChar(0));
}

// A fake child: "runs" until its events are delivered; terminating it is recorded.
class FakeChild : public ChildProcess {
public:
    // isRunning is always false and terminate does nothing, so a cancellation attached to a fake
    // stream has nothing to stop.
    bool isRunning() const override { return false; }
    void terminate() override {}
};

// A fake child that runs through its answer's delay unless it is terminated first.
class DelayedChild final : public ChildProcess {
public:
    // Reports running until terminate is called, whether or not the delay has passed.
    bool isRunning() const override {
        std::lock_guard guard(mutex_);
        return !terminated_;
    }
    void terminate() override {
        {
            // The flag is set under the lock and the notify comes after the lock is released, so
            // the waiting thread wakes and can take the lock straight away.
            std::lock_guard guard(mutex_);
            terminated_ = true;
        }
        wake_.notify_all();
    }
    // False when it was terminated before the delay was over.
    bool runFor(std::chrono::milliseconds delay) {
        // The predicate is checked before waiting, so a terminate that came first returns at once,
        // and a spurious wake cannot end the wait early; this returns true only when the whole
        // delay passed.
        std::unique_lock lock(mutex_);
        return !wake_.wait_for(lock, delay, [this] { return terminated_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;
};

} // namespace

// A command the engine framed for the login shell: the fake answers the command inside,
// keyed and recorded as "-lc" command, and frames the answer as zsh would, start-up files
// printing nothing.
struct Framing {
    QString marker;
    QStringList inner;
    QString start() const { return marker; }
    // With marker "M" and exit code 3, this yields "M:3".
    QString end(qint32 code) const { return marker + u':' + QString::number(code); }
    ProcessResult frame(ProcessResult result) const {
        // Both streams are wrapped: stdout "hi\n" with code 0 and marker "M" becomes
        // "M\nhi\nM:0\n".
        for (QString* output : {&result.stdout_, &result.stderr_})
            *output = start() + u'\n' + *output + end(result.exitCode) + u'\n';
        return result;
    }
};

// Only an exact "/bin/zsh" whose arguments LoginShellFrame recognises counts as framed; every
// other call is looked up with its own arguments.
static std::optional<Framing> framingOf(const QString& executable, const QStringList& arguments) {
    const auto parsed = LoginShellFrame::parse(arguments);
    if (executable != QLatin1String("/bin/zsh") || !parsed)
        return std::nullopt;
    return Framing{QString::fromLatin1(parsed->marker), {QStringLiteral("-lc"), parsed->command}};
}

// QMap::insert replaces any earlier exact answer for the same command line, so a later call
// overrides an earlier one.
void FakeProcessRunner::answer(const QString& executable, const QStringList& arguments,
                               Answer answer) {
    std::lock_guard guard(mutex_);
    exact_.insert(keyOf(executable, arguments), std::move(answer));
}

// Rules are kept in the order they were added, and lookup takes the first that matches.
void FakeProcessRunner::answerWhen(std::function<bool(const QString&, const QStringList&)> matches,
                                   Answer answer) {
    std::lock_guard guard(mutex_);
    rules_.append({std::move(matches), std::move(answer)});
}

void FakeProcessRunner::answerBy(Responder respond) {
    std::lock_guard guard(mutex_);
    responders_.append(std::move(respond));
}

void FakeProcessRunner::answerOutput(const QString& executable, const QStringList& arguments,
                                     QString stdout_, qint32 exitCode, QString stderr_) {
    answer(executable, arguments,
           Answer{ProcessResult{exitCode, std::move(stdout_), std::move(stderr_)}, {}, {}, {}});
}

void FakeProcessRunner::answerShell(const QString& script, QString stdout_, qint32 exitCode,
                                    QString stderr_) {
    answerOutput(QStringLiteral("/bin/zsh"), {QStringLiteral("-lc"), script}, std::move(stdout_),
                 exitCode, std::move(stderr_));
}

void FakeProcessRunner::setDefault(std::optional<Answer> answer) {
    std::lock_guard guard(mutex_);
    default_ = std::move(answer);
}

// Returns a copy, so the caller can inspect the calls without holding the lock while other threads
// keep running commands.
QList<FakeProcessRunner::Call> FakeProcessRunner::calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
}

// Counts by executable only, so every framed or "-lc" script counts under "/bin/zsh".
int FakeProcessRunner::callCount(const QString& executable) const {
    std::lock_guard guard(mutex_);
    int n = 0;
    for (const auto& c : calls_)
        n += c.executable == executable ? 1 : 0;
    return n;
}

// Framed calls were recorded as "-lc" plus the command, so they show up here too, in call order.
QStringList FakeProcessRunner::shellScripts() const {
    QStringList scripts;
    for (const auto& c : calls())
        if (c.executable == QLatin1String("/bin/zsh") && c.arguments.size() == 2)
            scripts << c.arguments[1];
    return scripts;
}

// The call is recorded before matching, so unanswered calls still appear in calls(). Matchers and
// responders run with the mutex held, so one that calls back into this runner would deadlock on
// the non-recursive std::mutex.
FakeProcessRunner::Answer FakeProcessRunner::lookup(const QString& executable,
                                                    const QStringList& arguments,
                                                    const std::optional<ProcessEnvironment>& env,
                                                    bool streamed,
                                                    std::optional<QByteArray> input) {
    std::lock_guard guard(mutex_);
    calls_.append(Call{executable, arguments, env, streamed, std::move(input)});
    if (auto it = exact_.constFind(keyOf(executable, arguments)); it != exact_.cend())
        return *it;
    for (const auto& [matches, answer] : rules_)
        if (matches(executable, arguments))
            return answer;
    for (const auto& respond : responders_)
        if (auto answer = respond(executable, arguments))
            return *answer;
    if (default_)
        return *default_;
    // The fallback answer: a program that cannot be launched.
    Answer missing;
    missing.launchError = QStringLiteral("No such file or directory");
    return missing;
}

// The delay is a plain sleep that nothing can cut short, and it comes before the launch-error
// check, so a delayed missing program still waits first.
ProcessResult FakeProcessRunner::run(const QString& executable, const QStringList& arguments,
                                     const std::optional<ProcessEnvironment>& environment) {
    const auto framing = framingOf(executable, arguments);
    const Answer a = lookup(executable, framing ? framing->inner : arguments, environment, false);
    if (a.delay.count() > 0)
        std::this_thread::sleep_for(a.delay);
    if (a.launchError)
        throw SystemError(2, *a.launchError);
    return framing ? framing->frame(a.result) : a.result;
}

// A child exists only when the answer has a delay, and only then is it attached to the
// cancellation. A cancel during the wait returns exit code SIGTERM with empty output, and the
// launch error and the scripted result are never reached.
ProcessResult
FakeProcessRunner::runCancellable(const QString& executable, const QStringList& arguments,
                                  const std::optional<ProcessEnvironment>& environment,
                                  std::shared_ptr<LiveProcessCancellation> cancellation) {
    const auto framing = framingOf(executable, arguments);
    const Answer a = lookup(executable, framing ? framing->inner : arguments, environment, false);
    if (a.delay.count() > 0) {
        auto child = std::make_shared<DelayedChild>();
        if (cancellation)
            cancellation->attach(child);
        if (!child->runFor(a.delay))
            return ProcessResult{SIGTERM, {}, {}};
    }
    if (a.launchError)
        throw SystemError(2, *a.launchError);
    return framing ? framing->frame(a.result) : a.result;
}

// Recorded as streamed, with no input.
EventStream<ProcessStreamEvent>
FakeProcessRunner::stream(const QString& executable, const QStringList& arguments,
                          const std::optional<ProcessEnvironment>& environment,
                          std::shared_ptr<LiveProcessCancellation> cancellation) {
    const auto framing = framingOf(executable, arguments);
    return streamAnswer(lookup(executable, framing ? framing->inner : arguments, environment, true),
                        std::move(cancellation), framing);
}

// All events are queued and the continuation is finished before the stream is returned. For
// example, stdout "a\nb\n" with marker M and code 0 yields the lines M, a, b, "M:0", then
// exited(0). Without explicit lines, stdout and stderr are joined before LineSplitter splits them.
EventStream<ProcessStreamEvent>
FakeProcessRunner::streamAnswer(const Answer& a,
                                std::shared_ptr<LiveProcessCancellation> cancellation,
                                const std::optional<Framing>& framing) {
    auto [events, continuation] = EventStream<ProcessStreamEvent>::make();
    if (a.launchError) {
        continuation.yield(ProcessStreamEvent::failedToStart(*a.launchError));
        continuation.finish();
        return std::move(events);
    }
    if (cancellation)
        cancellation->attach(std::make_shared<FakeChild>());
    QStringList lines =
        a.lines ? *a.lines : LineSplitter::split((a.result.stdout_ + a.result.stderr_).toUtf8());
    if (framing)
        lines =
            QStringList{framing->start()} + lines + QStringList{framing->end(a.result.exitCode)};
    for (const auto& line : lines)
        continuation.yield(ProcessStreamEvent::line(line));
    continuation.yield(ProcessStreamEvent::exited(a.result.exitCode));
    continuation.finish();
    return std::move(events);
}

// Like stream(), but it records the bytes handed over as the call's input.
EventStream<ProcessStreamEvent>
FakeProcessRunner::streamWithInput(const QString& executable, const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>& environment,
                                   std::shared_ptr<LiveProcessCancellation> cancellation,
                                   const QByteArray& input) {
    const auto framing = framingOf(executable, arguments);
    return streamAnswer(
        lookup(executable, framing ? framing->inner : arguments, environment, true, input),
        std::move(cancellation), framing);
}

} // namespace tovr::test
