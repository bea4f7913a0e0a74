// A whole profile against a runner whose every command takes 100 ms: the probes run at
// once, so the profile should take about one slow command, not the sum of them.
#include "platform/LiveFileSystem.h"
#include "platform/SystemProfiler.h"

#include "Figures.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tovr;
using namespace tovr::bench;

namespace {

// The cost of every faked command, and the unit the figures below are judged against.
constexpr auto kCommandTime = std::chrono::milliseconds(100);

// Each run sleeps for the command time and hands back the same result, so every probe's work is
// pure waiting; calls is atomic so that runs from concurrent probes are all counted.
class SlowRunner final : public ProcessRunning {
public:
    ProcessResult run(const QString&, const QStringList&,
                      const std::optional<ProcessEnvironment>&) override {
        ++calls;
        std::this_thread::sleep_for(kCommandTime);
        return ProcessResult{1, {}, {}};
    }
    // Streaming takes no time here: it returns an empty stream at once.
    EventStream<ProcessStreamEvent> stream(const QString&, const QStringList&,
                                           const std::optional<ProcessEnvironment>&,
                                           std::shared_ptr<LiveProcessCancellation>) override {
        return {};
    }
    std::atomic<int> calls{0};
};

// The shell runner gets an empty fixed set of tool locations and the slow runner; files come from
// the live file system.
SystemProfiler makeProfiler(const std::shared_ptr<SlowRunner>& runner) {
    return SystemProfiler{ShellRunner{runner, ToolLocationsSource::fixed({})},
                          std::make_shared<LiveFileSystem>()};
}

// One runner serves every iteration, so its call count keeps growing across them.
void BM_ProfileWithSlowCommands(benchmark::State& state) {
    auto runner = std::make_shared<SlowRunner>();
    const auto profiler = makeProfiler(runner);
    for (auto _ : state)
        benchmark::DoNotOptimize(profiler.profile());
}
BENCHMARK(BM_ProfileWithSlowCommands)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Against one slow command, each profile beside one command's time.
    auto runner = std::make_shared<SlowRunner>();
    const auto profiler = makeProfiler(runner);
    // Each round times one whole profile and, as the baseline, one bare call to the same slow
    // runner.
    const auto profiles = alternate(
        5, [&] { return secondsOf([&] { profiler.profile(); }); },
        [&] { return secondsOf([&] { runner->run({}, {}, std::nullopt); }); });
    // The counter also holds one call per baseline round, removed before dividing: 5 profiles of
    // 12 commands give (65 − 5) / 5 = 12.
    std::printf("\nprofile: %.0f ms for %d commands of %.0f ms each\n",
                profiles.ours.median() * 1000,
                (runner->calls.load() - profiles.ours.count()) / profiles.ours.count(),
                std::chrono::duration<double, std::milli>(kCommandTime).count());
    // A ratio under 2 means the profile took less than two command times, so its commands
    // overlapped.
    printFigure("profile_slowest_probe_ratio", profiles.ratio, "< 2");
    return 0;
}
