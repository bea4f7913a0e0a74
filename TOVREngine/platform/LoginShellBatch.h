#pragma once

#include "platform/ProcessRunning.h"

#include <QStringList>

#include <memory>

namespace tovr {

// One check's questions to the user's login shell, asked of one shell as a terminal would be
// asked them: the start-up files run once for the check, not once per question. The shell
// starts at once and runs the questions side by side, each framed in a subshell of its own
// with a marker of its own, its outputs kept in a private folder (at most what a run keeps);
// each answer is taken the moment its question has ended, so one that hangs holds up no
// other. Nothing is kept past the batch: a check that follows asks its own shell again.
//
// It stands between the check and the runner below it. A framed command (runInLoginShell)
// that is one of the questions takes its answer from that shell, framed as its own shell
// would have framed it; any other run, and a question the shell ended without answering, runs
// as it would without the batch. Cancelling a question's run (its time limit) ends the wait
// alone; the shell, and what it still runs, ends once every question was answered or given
// up, or with the batch.
class LoginShellBatch final : public ProcessRunning {
public:
    // `inner` with `questions` asked of one shell where that saves one: two questions or
    // more, and an `inner` that runs real programs. `inner` itself otherwise.
    static std::shared_ptr<ProcessRunning> over(std::shared_ptr<ProcessRunning> inner,
                                                QStringList questions);
    ~LoginShellBatch() override;
    LoginShellBatch(const LoginShellBatch&) = delete;
    LoginShellBatch& operator=(const LoginShellBatch&) = delete;

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment = {}) override;
    ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation) override;
    // Blocks until the question's answer comes, its shell ends or `cancellation` is canceled.
    RawProcessResult runRaw(const QString& executable, const QStringList& arguments,
                            const std::optional<ProcessEnvironment>& environment,
                            std::shared_ptr<LiveProcessCancellation> cancellation) override;
    ProcessEnvironment baseEnvironment() const override { return inner_->baseEnvironment(); }
    bool runsProgramsHere() const override { return inner_->runsProgramsHere(); }
    EventStream<ProcessStreamEvent>
    stream(const QString& executable, const QStringList& arguments,
           const std::optional<ProcessEnvironment>& environment,
           std::shared_ptr<LiveProcessCancellation> cancellation) override;
    EventStream<ProcessStreamEvent>
    streamWithInput(const QString& executable, const QStringList& arguments,
                    const std::optional<ProcessEnvironment>& environment,
                    std::shared_ptr<LiveProcessCancellation> cancellation,
                    const QByteArray& input) override;

    // A batch's private folder is "<kFolderPrefix><ownerTag()>-XXXXXX" in the temporary
    // folder; what a killed run left is removed at the next start, with its other leftovers.
    static constexpr const char* kFolderPrefix = "tovr-questions-";

    struct State;

private:
    LoginShellBatch(std::shared_ptr<ProcessRunning> inner, const QStringList& questions);

    std::shared_ptr<ProcessRunning> inner_;
    std::shared_ptr<State> state_;
};

} // namespace tovr
