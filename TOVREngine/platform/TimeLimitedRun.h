#pragma once

#include "platform/CancellableProcess.h"
#include "platform/ProcessRunning.h"

#include <chrono>
#include <optional>

namespace tovr {

// One child run to its end, or ended (with what it started, as the runner ends children) when
// its time limit passes or its latch is canceled first.
struct TimeLimitedRun {
    // What the child printed and its exit code; absent when it could not start, took too long
    // or was canceled.
    std::optional<RawProcessResult> result;
    bool tookTooLong = false;
    bool started = true;
    // Why there is no result when the child could not start, or the run failed in any other
    // way (out of memory): nothing of any kind leaves run().
    QString failure;

    // Blocks for at most about `limit`. Cancelling `latch` (none: only the limit ends it) ends
    // the child at once. With `endGroupOnExit` (a shell asked one question) what the child
    // leaves in its group is ended the moment it exits (LiveProcessCancellation).
    static TimeLimitedRun run(ProcessRunning& runner, const QString& executable,
                              const QStringList& arguments,
                              const std::optional<ProcessEnvironment>& environment,
                              std::chrono::milliseconds limit, CancellableProcess* latch = nullptr,
                              bool endGroupOnExit = false);
};

} // namespace tovr
