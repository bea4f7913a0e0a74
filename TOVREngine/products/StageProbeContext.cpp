/*
 * Wraps a stage probe's process runner so that two kinds of unheard run are remembered: a command
 * that hit its time limit, and a login shell that ended before it ran its command. Each is then
 * reported under the program name the stage's row gives. ProgramWatch builds one TimeLimitWatch
 * over the context's runner and hands checks a ShellRunner over it. Once the checks return,
 * unheard() reads the two flags. addUnanswered merges those names into a bundle, and primaryFacts
 * packs a primary tool's findings into a closure that is applied to the shared bundle later.
 */
#include "products/StageProbeContext.h"

#include "model/stages/SharedStage.h"
#include "platform/Error.h"

#include <atomic>
#include <cerrno>
#include <type_traits>

namespace tovr {

// Passes every run on, noting one that ended at its time limit: the probes catch that end
// as they catch a program that cannot start, and only this tells the two apart.
class ProgramWatch::TimeLimitWatch final : public ProcessRunning {
public:
    explicit TimeLimitWatch(std::shared_ptr<ProcessRunning> inner) : inner_(std::move(inner)) {}
    bool reached() const { return reached_; }
    // A login shell ended before it ran the command it was given.
    bool endedEarly() const { return endedEarly_; }

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment = {}) override {
        // Plain and cancellable runs go through watch(); the two stream calls below pass straight
        // to the inner runner, so a time limit hit while streaming sets no flag.
        return watch([&] { return inner_->run(executable, arguments, environment); });
    }
    ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation) override {
        return watch([&] {
            return inner_->runCancellable(executable, arguments, environment, cancellation);
        });
    }
    RawProcessResult runRaw(const QString& executable, const QStringList& arguments,
                            const std::optional<ProcessEnvironment>& environment,
                            std::shared_ptr<LiveProcessCancellation> cancellation) override {
        RawProcessResult raw =
            watch([&] { return inner_->runRaw(executable, arguments, environment, cancellation); });
        // Only a command framed as a login-shell command is checked here: its marker is parsed
        // back from the arguments, and when the frame finds no answer in the raw result, the shell
        // is counted as having ended early.
        if (const auto framed = LoginShellFrame::parse(arguments);
            framed && !LoginShellFrame(framed->marker).answer(raw))
            endedEarly_ = true;
        return raw;
    }
    ProcessEnvironment baseEnvironment() const override { return inner_->baseEnvironment(); }
    EventStream<ProcessStreamEvent>
    stream(const QString& executable, const QStringList& arguments,
           const std::optional<ProcessEnvironment>& environment,
           std::shared_ptr<LiveProcessCancellation> cancellation) override {
        return inner_->stream(executable, arguments, environment, std::move(cancellation));
    }
    EventStream<ProcessStreamEvent>
    streamWithInput(const QString& executable, const QStringList& arguments,
                    const std::optional<ProcessEnvironment>& environment,
                    std::shared_ptr<LiveProcessCancellation> cancellation,
                    const QByteArray& input) override {
        return inner_->streamWithInput(executable, arguments, environment, std::move(cancellation),
                                       input);
    }

private:
    // Every error is rethrown unchanged. Only a SystemError whose code is ETIMEDOUT sets the flag,
    // so a program that fails to start leaves reached_ false, and the caller still sees the same
    // exception.
    template <class F> std::invoke_result_t<F&> watch(F call) {
        try {
            return call();
        } catch (const SystemError& error) {
            if (error.code() == ETIMEDOUT)
                reached_ = true;
            throw;
        }
    }

    std::shared_ptr<ProcessRunning> inner_;
    // Both flags only ever go from false to true, and nothing resets them, so one watch reports
    // every unheard run since it was built.
    std::atomic<bool> reached_ = false;
    std::atomic<bool> endedEarly_ = false;
};

QString StageProbeContext::program(std::size_t index) const {
    // QList::value gives a default-constructed, empty QString for an index past the row's
    // programs, so an out-of-range index never throws.
    return programsProbedFor(stage).value(static_cast<qsizetype>(index));
}

// The watch wraps the context's process runner while the shell's locations are kept, so the
// watched shell differs only in how it runs processes.
ProgramWatch::ProgramWatch(const StageProbeContext& context, std::size_t program)
    : watch_(std::make_shared<TimeLimitWatch>(context.shell.process)), context_(context),
      program_(context.program(program)) {}

ShellRunner ProgramWatch::watchedShell() const {
    return {watch_, context_.shell.locations};
}

Unheard ProgramWatch::unheard() const {
    // A program the row does not name is not named: the verdict then takes its silence for
    // absence, which the stage table's test catches.
    const QStringList named = program_.isEmpty() ? QStringList{} : QStringList{program_};
    // Example: with program_ set, a timed-out run and no early end give late = [program_] and
    // ended = []; with program_ empty, both lists stay empty whatever happened.
    return {watch_->reached() ? named : QStringList{},
            watch_->endedEarly() ? named : QStringList{}};
}

// Names are appended in the order given and skipped when the list already holds them, so adding
// the same Unheard twice leaves the bundle as after once.
void addUnanswered(SetupProbeBundle& bundle, const Unheard& unheard) {
    for (const QString& program : unheard.late)
        if (!bundle.unansweredPrograms.contains(program))
            bundle.unansweredPrograms << program;
    for (const QString& program : unheard.ended)
        if (!bundle.shellEndedPrograms.contains(program))
            bundle.shellEndedPrograms << program;
}

ProbeFacts primaryFacts(PrimaryTool tool) {
    // The tool is moved into the closure, which runs later, when the bundle is written.
    // version.second becomes the exit code, which the version readers set to -1 when the shell
    // could not start.
    return [tool = std::move(tool)](SetupProbeBundle& bundle) {
        bundle.installedPrimaryToolLocations = tool.installed;
        bundle.pathVisiblePrimaryTools = tool.onPath;
        bundle.versionOutput = tool.version.first;
        bundle.versionExitCode = tool.version.second;
        addUnanswered(bundle, tool.silent);
    };
}

} // namespace tovr
