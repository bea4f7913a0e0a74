#pragma once

#include "model/SetupProbeBundle.h"
#include "model/StageIDFwd.h"
#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "products/StageChecks.h"
#include "products/claude/ClaudeProbes.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tovr {

// What one stage's probe learned. Written into the product's facts once every probe has
// ended, so that no two probes write at once.
using ProbeFacts = std::function<void(SetupProbeBundle&)>;

// What a stage's probe works with: the login shell, the file system, and the stage whose row
// names the programs it runs.
struct StageProbeContext {
    ShellRunner shell;
    std::shared_ptr<FileSystemOperating> fs;
    StageID stage;

    // The checks any probe may run, and the Claude Code product's, over the same shell and
    // files.
    StageChecks checks() const { return {shell, fs}; }
    ClaudeProbes claudeChecks() const { return {shell, fs}; }
    // The `index`-th program the stage's row names; empty when it names no such program.
    QString program(std::size_t index) const;
};

// The programs a probe did not hear from: out of time, or its login shell ended first.
struct Unheard {
    QStringList late, ended;
    Unheard operator+(const Unheard& other) const {
        return {late + other.late, ended + other.ended};
    }
};

// Passes the checks a runner that notes whether one of their commands went unheard, and says
// so under the name the stage's row gives the program.
class ProgramWatch {
public:
    ProgramWatch(const StageProbeContext& context, std::size_t program);
    // StageChecks or ClaudeProbes over the watched shell.
    template <class Checks> Checks checks() const { return {watchedShell(), context_.fs}; }
    Unheard unheard() const;

private:
    ShellRunner watchedShell() const;
    class TimeLimitWatch;
    std::shared_ptr<TimeLimitWatch> watch_;
    StageProbeContext context_;
    QString program_;
};

// What `check` answers, given the checks it takes, and the row's `program`-th program when one of
// its commands went unheard.
template <class F>
auto watched(const StageProbeContext& context, F check, std::size_t program = 0) {
    const ProgramWatch watch(context, program);
    using Checks =
        std::conditional_t<std::is_invocable_v<F, const StageChecks&>, StageChecks, ClaudeProbes>;
    auto value = check(watch.checks<Checks>());
    return std::pair{std::move(value), watch.unheard()};
}

void addUnanswered(SetupProbeBundle& bundle, const Unheard& unheard);

// Where the primary tool is installed, which of it the login shell finds, and its version.
struct PrimaryTool {
    QStringList installed;
    QStringList onPath;
    std::pair<std::optional<QString>, qint32> version;
    Unheard silent;
};
ProbeFacts primaryFacts(PrimaryTool tool);

} // namespace tovr
