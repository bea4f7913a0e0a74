#pragma once

#include "model/SetupProbeBundle.h"
#include "model/StageIDFwd.h"
#include "platform/FileSystemOperating.h"
#include "platform/ShellRunner.h"
#include "products/claude/ClaudeProbes.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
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

    // The checks, over the same shell and files.
    ClaudeProbes checks() const { return {shell, fs}; }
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
    ClaudeProbes checks() const;
    Unheard unheard() const;

private:
    class TimeLimitWatch;
    std::shared_ptr<TimeLimitWatch> watch_;
    StageProbeContext context_;
    QString program_;
};

// What `check` answers, and the row's `program`-th program when one of its commands went
// unheard.
template <class F>
auto watched(const StageProbeContext& context, F check, std::size_t program = 0) {
    const ProgramWatch watch(context, program);
    auto value = check(watch.checks());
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
