#include "products/StageProbes.h"

#include "platform/Concurrently.h"
#include "platform/Error.h"
#include "platform/ShellRunner.h"
#include "products/brew/BrewProber.h"
#include "services/AgentEnvDoc.h"
#include "services/GitSetup.h"
#include "services/ShellConfigurator.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <type_traits>

namespace tovr {

namespace {

// Passes every run on, noting one that ended at its time limit: the probes catch that end
// as they catch a program that cannot start, and only this tells the two apart.
class TimeLimitWatch final : public ProcessRunning {
public:
    explicit TimeLimitWatch(std::shared_ptr<ProcessRunning> inner) : inner_(std::move(inner)) {}
    bool reached() const { return reached_; }
    // A login shell ended before it ran the command it was given.
    bool endedEarly() const { return endedEarly_; }

    ProcessResult run(const QString& executable, const QStringList& arguments,
                      const std::optional<ProcessEnvironment>& environment = {}) override {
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
    std::atomic<bool> reached_ = false;
    std::atomic<bool> endedEarly_ = false;
};

// The programs a probe did not hear from: out of time, or its login shell ended first.
struct Unheard {
    QStringList late, ended;
    Unheard operator+(const Unheard& other) const {
        return {late + other.late, ended + other.ended};
    }
};

// What `check` answers, and `program` when one of its commands went unheard.
template <class F> auto watched(const ClaudeProbes& probes, const char* program, F check) {
    const auto watch = std::make_shared<TimeLimitWatch>(probes.shell.process);
    auto value = check(ClaudeProbes{ShellRunner{watch, probes.shell.locations}, probes.fs});
    const QStringList named{QString::fromLatin1(program)};
    return std::pair{std::move(value), Unheard{watch->reached() ? named : QStringList{},
                                               watch->endedEarly() ? named : QStringList{}}};
}

void addUnanswered(SetupProbeBundle& bundle, const Unheard& unheard) {
    for (const QString& program : unheard.late)
        if (!bundle.unansweredPrograms.contains(program))
            bundle.unansweredPrograms << program;
    for (const QString& program : unheard.ended)
        if (!bundle.shellEndedPrograms.contains(program))
            bundle.shellEndedPrograms << program;
}

// Where the primary tool is installed, which of it the login shell finds, and its version.
struct PrimaryTool {
    QStringList installed;
    QStringList onPath;
    std::pair<std::optional<QString>, qint32> version;
    Unheard silent;
};

ProbeFacts primaryFacts(PrimaryTool tool) {
    return [tool = std::move(tool)](SetupProbeBundle& bundle) {
        bundle.installedPrimaryToolLocations = tool.installed;
        bundle.pathVisiblePrimaryTools = tool.onPath;
        bundle.versionOutput = tool.version.first;
        bundle.versionExitCode = tool.version.second;
        addUnanswered(bundle, tool.silent);
    };
}

ProbeFacts loginShellFacts(const ClaudeProbes& probes) {
    const ToolLocations locations = probes.shell.toolLocations();
    return [unanswered = locations.unanswered, partial = locations.partial,
            unread = locations.unreadShell()](SetupProbeBundle& b) {
        b.loginShellUnanswered = unanswered;
        b.loginShellPartial = partial;
        b.loginShellUnread = unread;
    };
}

} // namespace

ProbeFacts profileOnly(const ClaudeProbes&) {
    return [](SetupProbeBundle&) {};
}

ProbeFacts brewFacts(const ClaudeProbes& probes) {
    const auto [onPath, version, installed] = concurrently(
        [&] {
            return watched(probes, "brew", [](const ClaudeProbes& p) {
                return BrewProber::brewPathEntries(p.shell);
            });
        },
        [&] {
            return watched(probes, "brew",
                           [](const ClaudeProbes& p) { return BrewProber::brewVersion(p.shell); });
        },
        [&] { return BrewProber::brewBinaryCandidates(*probes.fs); });
    return primaryFacts({installed, onPath.first, version.first, onPath.second + version.second});
}

ProbeFacts claudeFacts(const ClaudeProbes& probes) {
    const auto [candidates, onPath, version] =
        concurrently([&] { return probes.claudeBinaryCandidates(); },
                     [&] {
                         return watched(probes, "claude", [](const ClaudeProbes& p) {
                             return p.claudePathEntries();
                         });
                     },
                     [&] {
                         return watched(probes, "claude",
                                        [](const ClaudeProbes& p) { return p.claudeVersion(); });
                     });
    const QStringList installed = probes.onePerFile(candidates);
    return primaryFacts({installed, probes.onePerFile(onPath.first, installed), version.first,
                         onPath.second + version.second});
}

ProbeFacts codexFacts(const ClaudeProbes& probes) {
    const auto codex =
        watched(probes, "codex", [](const ClaudeProbes& p) { return p.codexPresent(); });
    return [codex](SetupProbeBundle& bundle) {
        bundle.companionToolPresent = codex.first;
        addUnanswered(bundle, codex.second);
    };
}

ProbeFacts projectFacts(const ClaudeProbes& probes) {
    const bool exists = probes.exampleProjectFolder();
    const bool refused = !exists && probes.exampleProjectLookRefused();
    return [exists, refused](SetupProbeBundle& bundle) {
        bundle.projectExists = exists;
        bundle.projectLookRefused = refused;
    };
}

ProbeFacts shellConfigFacts(const ClaudeProbes& probes) {
    const bool configured =
        ShellConfigurator{probes.fs, probes.shell.toolLocations()}.isConfigured();
    return [configured](SetupProbeBundle& bundle) { bundle.shellConfigured = configured; };
}

ProbeFacts agentDocFacts(const ClaudeProbes& probes) {
    const auto note = AgentEnvDoc{probes.fs, probes.shell.toolLocations()}.noteState();
    return [note](SetupProbeBundle& bundle) {
        bundle.agentDocNeeded = note.needed;
        bundle.agentDocStale = note.stale;
    };
}

ProbeFacts gitFacts(const ClaudeProbes& probes) {
    const auto check = [&](const char* program, bool (ClaudeProbes::*fact)() const) {
        return [&probes, program, fact] {
            return watched(probes, program, [fact](const ClaudeProbes& p) { return (p.*fact)(); });
        };
    };
    const auto found = concurrently(
        check("gh", &ClaudeProbes::ghPresent), check("git", &ClaudeProbes::gitIdentitySet),
        check("gh", &ClaudeProbes::ghAuthed), check("git", &ClaudeProbes::gitUsesGhCredentials),
        check("git", &ClaudeProbes::gitHasGitHubCredential),
        [&] { return GitSetup::globalConfigFile(*probes.fs, probes.shell.toolLocations()); });
    return [found](SetupProbeBundle& bundle) {
        const auto& [gh, identity, authed, helper, credential, configFile] = found;
        bundle.ghPresent = gh.first;
        bundle.gitIdentitySet = identity.first;
        bundle.ghAuthed = authed.first;
        bundle.gitUsesGhCredentials = helper.first;
        bundle.gitHasGitHubCredential = credential.first;
        bundle.gitConfigFile = configFile;
        for (const auto& silent :
             {gh.second, identity.second, authed.second, helper.second, credential.second})
            addUnanswered(bundle, silent);
    };
}

QStringList brewQuestions(const ClaudeProbes&) {
    return BrewProber::brewQuestions();
}

QStringList claudeQuestions(const ClaudeProbes& probes) {
    return probes.claudeQuestions();
}

QStringList codexQuestions(const ClaudeProbes& probes) {
    return probes.toolQuestions(QStringLiteral("codex"));
}

QStringList gitQuestions(const ClaudeProbes& probes) {
    return probes.gitQuestions();
}

namespace {

// The rows a product's probe runs: those of `stages` and of its primary tool's stage, each
// probe once.
QList<StageProbeRow> rowsProbed(StageID primary, const QList<StageID>& stages) {
    QList<StageProbeRow> rows;
    for (const StageID id : QList{primary} + stages) {
        const StageProbeRow& row = stageProbeTable[indexOf(id)];
        if (row.probe && (!row.primaryTool || id == primary) &&
            std::none_of(rows.cbegin(), rows.cend(),
                         [&](const StageProbeRow& r) { return r.probe == row.probe; }))
            rows << row;
    }
    return rows;
}

} // namespace

QStringList stageQuestions(const ClaudeProbes& probes, StageID primary,
                           const QList<StageID>& stages) {
    QStringList questions;
    for (const StageProbeRow& row : rowsProbed(primary, stages))
        if (row.questions)
            questions << row.questions(probes);
    return questions;
}

SetupProbeBundle probeStages(const ClaudeProbes& probes, StageID primary,
                             const QList<StageID>& stages) {
    using Probe = ProbeFacts (*)(const ClaudeProbes&);
    QList<Probe> run{loginShellFacts};
    for (const StageProbeRow& row : rowsProbed(primary, stages))
        run << row.probe;
    SetupProbeBundle bundle;
    for (const ProbeFacts& facts :
         concurrentlyMap(run, [&](const Probe& probe) { return probe(probes); }))
        facts(bundle);
    return bundle;
}

} // namespace tovr
