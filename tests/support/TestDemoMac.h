#pragma once

#include "demo/DemoMac.h"
#include "services/SetupRemediationRunner.h"

#include <chrono>
#include <optional>

namespace tovr::test {

// The demo Mac for tests: install lines as fast as `lineDelay` allows.
inline DemoMac::Options testDemoOptions(std::chrono::milliseconds lineDelay = {}) {
    DemoMac::Options options;
    options.pace.lineDelay = lineDelay;
    return options;
}

// The lines a fix's run prints and the exit code it completes with.
struct FixRun {
    QStringList lines;
    std::optional<qint32> code;
};
inline FixRun runFix(const SetupRemediationRunner& runner, const SetupRemediation& fix) {
    FixRun run;
    WorkerTask task;
    runner.run(
        fix, QStringLiteral("Install"),
        [&run](const StreamEvent& event) {
            if (auto* line = event.as<StreamEvent::Output>())
                run.lines << line->text;
            else if (auto* done = event.as<StreamEvent::Completed>())
                run.code = done->exitCode;
        },
        task);
    return run;
}

} // namespace tovr::test
