/*
 * Bounds every run to completion of another runner by a time limit, and turns a run that gives no
 * result into a SystemError. run and runCancellable both go through runRaw, which hands the inner
 * runner, the limit and a fresh latch to TimeLimitedRun. A run that times out throws ETIMEDOUT, a
 * canceled one ECANCELED and any other failure EIO. Before a timeout throws, the program's name,
 * worked out by programName, is added to a mutex-guarded list; unanswered() copies that list, and
 * unansweredSentence turns a list of names into text. Streams go straight to the inner runner with
 * no limit and no record.
 */
#include "platform/ProbeRunner.h"

#include "platform/CancellableProcess.h"
#include "platform/Error.h"
#include "platform/LiveProcessCancellation.h"
#include "platform/LiveProcessRunner.h"
#include "platform/ShellRunner.h"
#include "platform/TimeLimitedRun.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace tovr {

namespace {

// Lets a caller's cancellation handle end a bounded run: ending this "child" cancels the
// run's latch, which ends the real one.
class LatchAsChild final : public ChildProcess {
public:
    explicit LatchAsChild(std::shared_ptr<CancellableProcess> latch) : latch_(std::move(latch)) {}
    // Reports running until the latch is canceled, whether or not the bounded run has already
    // ended.
    bool isRunning() const override { return !latch_->isCanceled(); }
    void terminate() override { latch_->cancel(); }

private:
    std::shared_ptr<CancellableProcess> latch_;
};

// Compared against a file name only, so programName passes QFileInfo's fileName of the executable,
// and "/bin/zsh" matches.
bool isShell(const QString& name) {
    return name == u"zsh" || name == u"sh" || name == u"bash";
}

} // namespace

QString ProbeRunner::programName(const QString& executable, const QStringList& arguments) {
    const QString program = QFileInfo(executable).fileName();
    // Each indexOf gives -1 when its flag is absent, so the max is -1 only when neither flag is
    // present, and is the later index when both are. For ["-c", "x"] it is 0.
    const qsizetype flag =
        std::max(arguments.indexOf(QStringLiteral("-lc")), arguments.indexOf(QStringLiteral("-c")));
    // A non-shell, or a flag with no script after it, is named by the executable's file name.
    if (!isShell(program) || flag < 0 || flag + 1 >= arguments.size())
        return program;
    // A framed run's script is the frame; the command it runs is what was asked.
    const auto framed = LoginShellFrame::parse(arguments);
    // If LoginShellFrame::parse recognises the arguments, its command is used; otherwise the
    // argument right after the flag is the script.
    const QString script = framed ? framed->command : arguments[flag + 1];
    static const QStringList builtins{
        QStringLiteral("echo"),  QStringLiteral("command"), QStringLiteral("type"),
        QStringLiteral("print"), QStringLiteral("printf"),  QStringLiteral("cd"),
        QStringLiteral("true"),  QStringLiteral("false"),   QStringLiteral("exit")};
    // Assignments before a command set its environment: the program is the word after them.
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    // Takes the first space-separated word that is not an assignment, so "FOO=1 /usr/bin/git
    // status" gives "git". An empty word, a word holding '$' or a listed builtin gives an empty
    // string, so that stage names nothing.
    const auto programOf = [&](const QString& part) {
        QString word;
        for (const QString& each : part.split(u' ', Qt::SkipEmptyParts))
            if (!assignment.match(each).hasMatch()) {
                word = each;
                break;
            }
        return word.isEmpty() || word.contains(u'$') || builtins.contains(word)
                   ? QString()
                   : QFileInfo(word).fileName();
    };
    // The first command that runs a program; in a pipeline, the stage that reads the others'
    // output (`printf … | git credential fill` waits on git).
    static const QRegularExpression sequence(QStringLiteral("&&|\\|\\||;"));
    // Splits on "&&", "||" and ";". For "cd /x && brew list", "cd" names nothing, so the second
    // command gives "brew".
    for (const QString& command : script.split(sequence)) {
        QString named;
        // Later stages overwrite earlier ones, so the last stage that names a program wins:
        // "printf x | git credential fill" gives "git".
        for (const QString& stage : command.split(u'|'))
            if (const QString name = programOf(stage); !name.isEmpty())
                named = name;
        if (!named.isEmpty())
            return named;
    }
    // Every command named nothing, for example "echo hi", so the shell's own name ("zsh") stands.
    return program;
}

QStringList ProbeRunner::unanswered() const {
    // The copy is taken under the lock, so a caller gets a snapshot while other runs may still
    // append.
    std::lock_guard guard(lock_);
    return unanswered_;
}

ProcessResult ProbeRunner::run(const QString& executable, const QStringList& arguments,
                               const std::optional<ProcessEnvironment>& environment) {
    return runCancellable(executable, arguments, environment, nullptr);
}

ProcessResult ProbeRunner::runCancellable(const QString& executable, const QStringList& arguments,
                                          const std::optional<ProcessEnvironment>& environment,
                                          std::shared_ptr<LiveProcessCancellation> cancellation) {
    const auto raw = runRaw(executable, arguments, environment, std::move(cancellation));
    // The gap offsets of the raw result are dropped, and each output is decoded through
    // decodeUtf8OrEmpty.
    return {raw.exitCode, decodeUtf8OrEmpty(raw.stdout_), decodeUtf8OrEmpty(raw.stderr_)};
}

RawProcessResult ProbeRunner::runRaw(const QString& executable, const QStringList& arguments,
                                     const std::optional<ProcessEnvironment>& environment,
                                     std::shared_ptr<LiveProcessCancellation> cancellation) {
    // Each run gets its own latch. TimeLimitedRun receives only the raw pointer, which stays valid
    // because this local and any LatchAsChild share ownership.
    auto latch = std::make_shared<CancellableProcess>();
    if (cancellation)
        cancellation->attach(std::make_shared<LatchAsChild>(latch));
    TimeLimitedRun run =
        TimeLimitedRun::run(*inner_, executable, arguments, environment, limit_, latch.get(),
                            cancellation && cancellation->endsGroupOnExit());
    // Any result is returned as it is, a nonzero exit code too; only a run with no result goes on
    // to throw.
    if (run.result)
        return std::move(*run.result);
    // Checked before cancellation, so ETIMEDOUT wins even if the latch was also canceled. The name
    // is added only once, so the list keeps the order of first timeouts, and the lock is released
    // before throwing.
    if (run.tookTooLong) {
        const QString name = programName(executable, arguments);
        {
            std::lock_guard guard(lock_);
            if (!unanswered_.contains(name))
                unanswered_ << name;
        }
        throw SystemError(ETIMEDOUT, name + QStringLiteral(" didn't answer in time"));
    }
    if (latch->isCanceled())
        throw SystemError(ECANCELED, executable + QStringLiteral(" was stopped"));
    // Uses the run's own failure text, or a generic message naming the executable when that text
    // is empty.
    throw SystemError(EIO, run.failure.isEmpty() ? executable + QStringLiteral(" couldn't run")
                                                 : run.failure);
}

EventStream<ProcessStreamEvent>
ProbeRunner::stream(const QString& executable, const QStringList& arguments,
                    const std::optional<ProcessEnvironment>& environment,
                    std::shared_ptr<LiveProcessCancellation> cancellation) {
    // Streams bypass the limit, the latch and the unanswered list.
    return inner_->stream(executable, arguments, environment, std::move(cancellation));
}

EventStream<ProcessStreamEvent>
ProbeRunner::streamWithInput(const QString& executable, const QStringList& arguments,
                             const std::optional<ProcessEnvironment>& environment,
                             std::shared_ptr<LiveProcessCancellation> cancellation,
                             const QByteArray& input) {
    return inner_->streamWithInput(executable, arguments, environment, std::move(cancellation),
                                   input);
}

QString unansweredSentence(const QStringList& programs) {
    // No names gives an empty string, so a caller can show it unconditionally.
    if (programs.isEmpty())
        return {};
    QString names = programs.first();
    // "and" goes before the last name and commas before the others: ["git", "brew", "zsh"] gives
    // "git, brew and zsh".
    for (qsizetype i = 1; i < programs.size(); ++i)
        names += (i + 1 == programs.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) +
                 programs[i];
    return names +
           (programs.size() == 1 ? QStringLiteral(" didn't answer in time, so what it would tell "
                                                  "is unknown here, not missing.")
                                 : QStringLiteral(" didn't answer in time, so what they would "
                                                  "tell is unknown here, not missing.")) +
           QStringLiteral(" Check again once they answer.");
}

} // namespace tovr
