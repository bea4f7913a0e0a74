#pragma once

#include "platform/ProcessRunning.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>

namespace tovr {

// The runner a check of the Mac runs its programs through: each run to completion ends
// (with what it started) once `limit` passes, and counts as a program that could not run,
// so a probe answers as it does for a missing program; the program's name is kept, so the
// screen can say what is unknown and why. Streams (installs the user watches and can
// cancel) pass through unbounded.
class ProbeRunner final : public ProcessRunning {
public:
    // Seconds for any one probe: a login shell that loads a version manager takes one or two.
    static constexpr std::chrono::milliseconds kLimit{10000};

    ProbeRunner(std::shared_ptr<ProcessRunning> inner, std::chrono::milliseconds limit = kLimit)
        : inner_(std::move(inner)), limit_(limit) {}

    // The programs that did not answer in time, each named once, in the order they gave up.
    QStringList unanswered() const;

    // What a run names when it does not answer: the program, or for a login shell's one-line
    // script the command it runs ("brew"), or "zsh" for the shell's own builtins.
    static QString programName(const QString& executable, const QStringList& arguments);

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment = {}) override;
    ProcessResult runCancellable(const QString& executable, const QStringList& arguments,
                                 const std::optional<ProcessEnvironment>& environment,
                                 std::shared_ptr<LiveProcessCancellation> cancellation) override;
    RawProcessResult runRaw(const QString& executable, const QStringList& arguments,
                            const std::optional<ProcessEnvironment>& environment,
                            std::shared_ptr<LiveProcessCancellation> cancellation) override;
    ProcessEnvironment baseEnvironment() const override { return inner_->baseEnvironment(); }
    EventStream<ProcessStreamEvent>
    stream(const QString& executable, const QStringList& arguments,
           const std::optional<ProcessEnvironment>& environment,
           std::shared_ptr<LiveProcessCancellation> cancellation) override;
    EventStream<ProcessStreamEvent>
    streamWithInput(const QString& executable, const QStringList& arguments,
                    const std::optional<ProcessEnvironment>& environment,
                    std::shared_ptr<LiveProcessCancellation> cancellation,
                    const QByteArray& input) override;

private:
    std::shared_ptr<ProcessRunning> inner_;
    const std::chrono::milliseconds limit_;
    mutable std::mutex lock_;
    QStringList unanswered_;
};

// The sentence that says which programs did not answer, so what they would tell is unknown;
// empty when every program answered.
QString unansweredSentence(const QStringList& programs);

} // namespace tovr
