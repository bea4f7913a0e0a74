#include "platform/LoginShellBatch.h"

#include "platform/DraftFiles.h"
#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/PosixChild.h"
#include "platform/RegularFileReader.h"
#include "platform/ShellRunner.h"
#include "platform/StartupFile.h"
#include "platform/WorkerThreads.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace tovr {

namespace {

// What a question may leave in its files, as a run keeps of each output: zsh's `ulimit -f`
// counts blocks of 512 bytes.
constexpr qsizetype kBlocksKept = PosixChild::kMaxKeptOutput / 512;

// The shell's script: every question in a subshell of its own, started at once, which sees
// none of the script's own arguments; each, once ended, prints "$1:<its index>" (a line the
// script's text never holds, so a start-up file's `setopt verbose` cannot forge it). The
// shell waits for its questions only, not for jobs its start-up files left behind.
QString batchScript(const QStringList& scripts) {
    QString text =
        QStringLiteral("\\builtin unsetopt errexit errreturn monitor xtrace verbose 2>/dev/null\n"
                       "\\builtin typeset -a __tovr_questions\n");
    for (qsizetype i = 0; i < scripts.size(); ++i)
        text += QStringLiteral("{ ( \\builtin set --; \\builtin ulimit -f %1 2>/dev/null\n%2) "
                               ">\"$2/%3.out\" 2>\"$2/%3.err\" </dev/null\n"
                               "\\builtin print -r -- \"$1:%3\"; } &\n"
                               "__tovr_questions+=($!)\n")
                    .arg(QString::number(kBlocksKept), scripts[i], QString::number(i));
    return text + QStringLiteral("\\builtin wait \"${__tovr_questions[@]}\"\n");
}

} // namespace

struct LoginShellBatch::State {
    struct Question {
        QString command;
        LoginShellFrame frame;
        std::optional<RawProcessResult> answer; // once its subshell has ended
        bool lost = false;                      // it ended, but its outputs could not be read
        bool givenUp = false;                   // a run that asked it stopped waiting
    };

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Question> questions; // the list itself never changes
    const QByteArray doneMarker = LoginShellFrame().marker();
    // The shell has ended, or never started: an unanswered question runs on its own.
    bool ended = false;
    // A shell that asks questions: what its start-up files leave is ended with it.
    const std::shared_ptr<LiveProcessCancellation> shell = [] {
        auto handle = std::make_shared<LiveProcessCancellation>();
        handle->endGroupOnExit();
        return handle;
    }();

    // Every question answered or given up: the shell has nothing left to do for anyone.
    bool settledLocked() const {
        for (const Question& q : questions)
            if (!q.answer && !q.lost && !q.givenUp)
                return false;
        return true;
    }

    // The index a done line names; absent for any other line.
    std::optional<qsizetype> doneIndex(const QString& line) const {
        const QString marker = QString::fromLatin1(doneMarker) + u':';
        const qsizetype at = line.lastIndexOf(marker);
        if (at < 0)
            return std::nullopt;
        bool ok = false;
        const qsizetype index = QStringView(line).sliced(at + marker.size()).toLongLong(&ok);
        return ok && index >= 0 && index < qsizetype(questions.size()) ? std::optional(index)
                                                                       : std::nullopt;
    }

    void take(qsizetype index, const QString& folder) {
        std::optional<RawProcessResult> raw;
        try {
            const QString base = folder + u'/' + QString::number(index);
            RawProcessResult read;
            read.stdout_ = RegularFileReader::read(base + QStringLiteral(".out"),
                                                   PosixChild::kMaxKeptOutput, base);
            read.stderr_ = RegularFileReader::read(base + QStringLiteral(".err"),
                                                   PosixChild::kMaxKeptOutput, base);
            raw = std::move(read);
        } catch (const Error&) {
        }
        // Read once: nothing of it stays on disk longer than it must.
        for (const char* suffix : {".out", ".err"})
            QFile::remove(folder + u'/' + QString::number(index) + QLatin1String(suffix));
        bool settled = false;
        {
            std::lock_guard guard(lock);
            Question& q = questions[std::size_t(index)];
            if (q.answer || q.lost)
                return;
            q.answer = std::move(raw);
            q.lost = !q.answer;
            settled = settledLocked();
        }
        changed.notify_all();
        if (settled)
            shell->cancel(); // ends what the start-up files left running too
    }

    void end() {
        {
            std::lock_guard guard(lock);
            ended = true;
        }
        changed.notify_all();
    }

    // Runs the shell and takes each answer as it comes. On a worker of its own; whatever
    // could not run is asked on its own.
    void run(ProcessRunning& inner) {
        QString folder;
        try {
            // A start-up file no shell of ours may read: each question is refused on its own.
            if (refusedStartupFile(inner.baseEnvironment())) {
                end();
                return;
            }
            const QString temporary = QDir::tempPath();
            QByteArray name =
                QFile::encodeName(temporary + u'/' + QLatin1String(LoginShellBatch::kFolderPrefix) +
                                  ownerTag() + QStringLiteral("-XXXXXX"));
            if (::mkdtemp(name.data()))
                folder = QFile::decodeName(name);
            if (!folder.isEmpty())
                answer(inner, folder);
        } catch (...) {
        }
        end();
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }

    void answer(ProcessRunning& inner, const QString& folder) {
        QStringList scripts;
        for (const Question& q : questions)
            scripts << q.frame.questionScript(q.command);
        auto events = inner.stream(QStringLiteral("/bin/zsh"),
                                   {QStringLiteral("-lc"), batchScript(scripts),
                                    QStringLiteral("zsh"), QString::fromLatin1(doneMarker), folder},
                                   std::nullopt, shell);
        while (const auto event = events.next()) {
            const auto* line = event->as<ProcessStreamEvent::Line>();
            if (!line)
                break;
            if (const auto index = doneIndex(line->text))
                take(*index, folder);
        }
    }
};

namespace {

// Wakes a run that waits for its answer when its cancellation handle is canceled.
class Waiter final : public ChildProcess {
public:
    explicit Waiter(std::shared_ptr<LoginShellBatch::State> state) : state_(std::move(state)) {}
    bool isRunning() const override {
        std::lock_guard guard(state_->lock);
        return !stopped_;
    }
    void terminate() override {
        {
            std::lock_guard guard(state_->lock);
            stopped_ = true;
        }
        state_->changed.notify_all();
    }
    bool stoppedLocked() const { return stopped_; }

private:
    std::shared_ptr<LoginShellBatch::State> state_;
    bool stopped_ = false; // guarded by the state's lock
};

// The batch's shell as the worker threads see it: ended at the quit.
class BatchShell final : public ChildProcess {
public:
    explicit BatchShell(std::shared_ptr<LoginShellBatch::State> state) : state_(std::move(state)) {}
    bool isRunning() const override {
        std::lock_guard guard(state_->lock);
        return !state_->ended;
    }
    void terminate() override { state_->shell->cancel(); }

private:
    std::shared_ptr<LoginShellBatch::State> state_;
};

} // namespace

std::shared_ptr<ProcessRunning> LoginShellBatch::over(std::shared_ptr<ProcessRunning> inner,
                                                      QStringList questions) {
    questions.removeDuplicates();
    if (!inner || questions.size() < 2 || !inner->runsProgramsHere())
        return inner;
    return std::shared_ptr<LoginShellBatch>(new LoginShellBatch(std::move(inner), questions));
}

LoginShellBatch::LoginShellBatch(std::shared_ptr<ProcessRunning> inner,
                                 const QStringList& questions)
    : inner_(std::move(inner)), state_(std::make_shared<State>()) {
    for (const QString& command : questions)
        state_->questions.push_back({command, LoginShellFrame(), std::nullopt});
    // The worker holds what it uses; it may end after the batch, its shell ended.
    WorkerThreads::shared().start(std::make_shared<BatchShell>(state_),
                                  [state = state_, inner = inner_] { state->run(*inner); });
}

LoginShellBatch::~LoginShellBatch() {
    state_->shell->cancel();
}

ProcessResult LoginShellBatch::run(const QString& executable, const QStringList& arguments,
                                   const std::optional<ProcessEnvironment>& environment) {
    return inner_->run(executable, arguments, environment);
}

ProcessResult
LoginShellBatch::runCancellable(const QString& executable, const QStringList& arguments,
                                const std::optional<ProcessEnvironment>& environment,
                                std::shared_ptr<LiveProcessCancellation> cancellation) {
    return inner_->runCancellable(executable, arguments, environment, std::move(cancellation));
}

RawProcessResult LoginShellBatch::runRaw(const QString& executable, const QStringList& arguments,
                                         const std::optional<ProcessEnvironment>& environment,
                                         std::shared_ptr<LiveProcessCancellation> cancellation) {
    const auto framed = executable == u"/bin/zsh" && !environment
                            ? LoginShellFrame::parse(arguments)
                            : std::nullopt;
    State& s = *state_;
    const auto asked =
        std::find_if(s.questions.begin(), s.questions.end(), [&](const State::Question& q) {
            return framed && q.command == framed->command;
        });
    if (asked == s.questions.end())
        return inner_->runRaw(executable, arguments, environment, std::move(cancellation));

    const auto waiter = std::make_shared<Waiter>(state_);
    if (cancellation)
        cancellation->attach(waiter); // outside the lock: a canceled handle ends it at once
    std::unique_lock guard(s.lock);
    State::Question& q = *asked;
    s.changed.wait(guard, [&] { return q.answer || q.lost || s.ended || waiter->stoppedLocked(); });
    if (q.answer) {
        // As the run's own shell would have printed it: its own marker around the answer.
        RawProcessResult raw = *q.answer;
        const auto answer = q.frame.answer(raw);
        raw.exitCode = answer ? answer->exitCode : -1;
        raw.stdout_.replace(q.frame.marker(), framed->marker);
        raw.stderr_.replace(q.frame.marker(), framed->marker);
        return raw;
    }
    if (waiter->stoppedLocked()) {
        q.givenUp = true;
        const bool settled = s.settledLocked();
        guard.unlock();
        if (settled)
            s.shell->cancel();
        return {SIGTERM, {}, {}};
    }
    guard.unlock();
    // The shell ended without answering: the question gets a shell of its own.
    return inner_->runRaw(executable, arguments, environment, std::move(cancellation));
}

EventStream<ProcessStreamEvent>
LoginShellBatch::stream(const QString& executable, const QStringList& arguments,
                        const std::optional<ProcessEnvironment>& environment,
                        std::shared_ptr<LiveProcessCancellation> cancellation) {
    return inner_->stream(executable, arguments, environment, std::move(cancellation));
}

EventStream<ProcessStreamEvent>
LoginShellBatch::streamWithInput(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation,
                                 const QByteArray& input) {
    return inner_->streamWithInput(executable, arguments, environment, std::move(cancellation),
                                   input);
}

} // namespace tovr
