#include "services/SetupRemediationRunner.h"

#include "model/SetupFixKind.h"
#include "model/catalogues/LanguageRow.h"
#include "platform/AppServices.h"
#include "platform/FileChecks.h"
#include "services/AgentEnvDoc.h"
#include "services/BrewRunner.h"
#include "services/CommandLineToolsInstaller.h"
#include "services/GitSetup.h"
#include "services/InstallFollowUps.h"
#include "services/MCPConfigWriter.h"
#include "services/PathRepairer.h"
#include "services/PrivilegedExecutor.h"
#include "services/ServiceWorkers.h"
#include "services/ShellConfigurator.h"
#include "services/SkillFolderInstaller.h"
#include "services/TemplateTreeCopier.h"

#include <array>

namespace tovr {

namespace {

StreamEvent output(const QString& text) {
    return StreamEvent::output(text);
}

// A writer's sentences, then `completed` 0 on success or 1 on failure.
void report(const WriterReport& written, const StreamSink& sink) {
    for (const auto& line : written.lines)
        sink(output(line));
    sink(StreamEvent::completed(written.ok ? 0 : 1));
}

// The shared workers over this runner's services and addresses.
ServiceWorkers workersOf(const SetupRemediationRunner& runner) {
    AppServices services{runner.toolLocations};
    services.processRunner = runner.process;
    services.http = runner.http;
    services.fs = runner.fs;
    return {services, runner.adoptiumBaseURL, runner.homebrewInstallScriptURL, runner.sleeper};
}

using Runner = SetupRemediationRunner;
using Sink = StreamSink;

// Read on the run's thread; the first read asks the login shell.
ToolLocations locations(const Runner& runner) {
    return runner.toolLocations.get();
}

bool homebrewGuard(const Runner& runner, const Sink& sink) {
    if (runner.brewPath && !runner.brewPath->isEmpty())
        return true;
    sink(output(QString::fromUtf8(Runner::kNoHomebrew)));
    sink(StreamEvent::completed(-1));
    return false;
}

BrewRunner brewRunner(const Runner& runner) {
    return workersOf(runner).brewRunner(runner.brewPath.value_or(QString()));
}

ToolInstaller toolInstaller(const Runner& runner) {
    return ToolInstaller{runner.process, runner.fs, locations(runner), runner.installScripts};
}

BrewRunner::CaskRecoveryPolicy recoveryPolicy(const Runner& runner,
                                              SetupFixKind::Recovery recovery) {
    switch (recovery) {
    case SetupFixKind::Recovery::none:
        break;
    case SetupFixKind::Recovery::temurin:
        return brewRunner(runner).temurinRecoveryPolicy();
    }
    return BrewRunner::CaskRecoveryPolicy::none();
}

// After a successful install; the sentences to show.
QStringList followUp(const Runner& runner, SetupFixKind::FollowUp followUp) {
    using FollowUp = SetupFixKind::FollowUp;
    const InstallFollowUps followUps{runner.fs, locations(runner)};
    switch (followUp) {
    case FollowUp::none:
        break;
    case FollowUp::claudeAutoUpdate:
        return {followUps.enableClaudeAutoUpdate()};
    case FollowUp::javaHome:
        return {followUps.setJavaHome()};
    case FollowUp::miseActivation:
        return followUps.configureMise();
    }
    return {};
}

// `brew install` of a formula or a cask, then the kind's follow-up once it installed.
void installPackage(const Runner& runner, const SetupRemediation& fix, const QString& prompt,
                    const Sink& sink, WorkerTask& task) {
    const SetupFixKind& kind = SetupFixKind::of(fix.kind());
    if (!homebrewGuard(runner, sink))
        return;
    // The install's lines as they come; its ending waits for the follow-up's sentences.
    std::optional<StreamEvent> ending;
    const Sink held = [&](StreamEvent event) {
        if (event.as<StreamEvent::Output>())
            sink(std::move(event));
        else
            ending = std::move(event);
    };
    const QString package = kind.packageName();
    if (kind.runs == SetupFixKind::Runs::formula)
        brewRunner(runner).installFormula(package, held, task);
    else
        brewRunner(runner).installCask(package, prompt, recoveryPolicy(runner, kind.recovery), held,
                                       task);
    const auto* done = ending ? ending->as<StreamEvent::Completed>() : nullptr;
    if (done && done->exitCode == 0)
        for (const auto& line : followUp(runner, kind.followUp))
            sink(output(line));
    if (ending)
        sink(std::move(*ending));
}

void installSkill(const Runner& runner, const AgentSkill& skill, const Sink& sink,
                  WorkerTask& task) {
    const auto written = SkillFolderInstaller{runner.fs, locations(runner)}.installSkill(
        skill, runner.resourcesDir, *runner.process,
        [&](const QString& line) { sink(output(line)); }, task.latch().get());
    sink(StreamEvent::completed(written.ok ? 0 : 1));
}

void addMCPServer(const Runner& runner, const SetupRemediation::AddMCPServer& request,
                  const Sink& sink, WorkerTask& task) {
    const auto written = MCPConfigWriter{runner.fs, locations(runner)}.addServer(
        request.server, request.apiKey, *runner.process,
        [&](const QString& line) { sink(output(line)); }, task.latch().get());
    sink(StreamEvent::completed(written.ok ? 0 : 1));
}

void installMiseLanguage(const Runner& runner, SetupFixKind::Kind kind, const Sink& sink,
                         WorkerTask& task) {
    const LanguageRow* language = LanguageRow::installedThroughMise(kind);
    if (!language) { // a mise fix no language names: nothing to ask mise for
        sink(StreamEvent::completed(-1));
        return;
    }
    toolInstaller(runner).installWithMise(ToolInstaller::MiseLanguage::of(*language), sink, task);
}

using Runs = SetupFixKind::Runs;
using Fix = SetupRemediation;
using Prompt = QString;

// Whether `runs` is a way of running; the compiler names a way missing here.
constexpr bool isWay(Runs runs) {
    switch (runs) {
    case Runs::shellConfig:
    case Runs::environmentNote:
    case Runs::pathRepair:
    case Runs::homebrewPathRepair:
    case Runs::project:
    case Runs::skill:
    case Runs::mcpServer:
    case Runs::gitConfig:
    case Runs::commandLineTools:
    case Runs::homebrew:
    case Runs::cask:
    case Runs::formula:
    case Runs::uvScript:
    case Runs::rustupScript:
    case Runs::miseTool:
    case Runs::signIn:
        return true;
    }
    return false;
}

constexpr std::size_t countWays() {
    std::size_t ways = 0;
    while (isWay(Runs(ways)))
        ++ways;
    return ways;
}

// The worker of each way a fix runs, in the order of `Runs`.
struct RunRow {
    Runs runs;
    void (*run)(const Runner&, const Fix&, const Prompt&, const Sink&, WorkerTask&);
};

constexpr std::array<RunRow, countWays()> runTable{{
    {Runs::shellConfig,
     [](const Runner& r, const Fix&, const Prompt&, const Sink& sink, WorkerTask&) {
         report(ShellConfigurator{r.fs, locations(r)}.configure(*r.process), sink);
     }},
    {Runs::environmentNote,
     [](const Runner& r, const Fix&, const Prompt&, const Sink& sink, WorkerTask&) {
         report(AgentEnvDoc{r.fs, locations(r)}.document(), sink);
     }},
    {Runs::pathRepair,
     [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink, WorkerTask&) {
         report(PathRepairer{r.fs, locations(r)}.repairPath(
                    fix.as<SetupRemediation::RepairPath>()->directory),
                sink);
     }},
    {Runs::homebrewPathRepair,
     [](const Runner& r, const Fix&, const Prompt&, const Sink& sink, WorkerTask&) {
         report(PathRepairer{r.fs, locations(r)}.repairHomebrewPath(), sink);
     }},
    {Runs::project,
     [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink, WorkerTask&) {
         const auto* project = fix.as<SetupRemediation::CreateProject>();
         report(TemplateTreeCopier{r.fs}.createExample(project->template_, project->destinationPath,
                                                       r.resourcesDir),
                sink);
     }},
    {Runs::skill, [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink,
                     WorkerTask& task) { installSkill(r, *fix.as<AgentSkill>(), sink, task); }},
    {Runs::mcpServer,
     [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink, WorkerTask& task) {
         addMCPServer(r, *fix.as<SetupRemediation::AddMCPServer>(), sink, task);
     }},
    {Runs::gitConfig,
     [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink, WorkerTask& task) {
         const auto* git = fix.as<SetupRemediation::ConfigureGit>();
         GitSetup{r.process}.configureGit(*r.fs, locations(r), git->name, git->email, sink, task);
     }},
    {Runs::commandLineTools,
     [](const Runner& r, const Fix&, const Prompt&, const Sink& sink, WorkerTask& task) {
         CommandLineToolsInstaller{r.process, r.fs, PrivilegedExecutor{r.fs, nullptr}}.install(
             sink, task);
     }},
    {Runs::homebrew,
     [](const Runner& r, const Fix&, const Prompt&, const Sink& sink, WorkerTask& task) {
         workersOf(r).homebrewInstaller().install(sink, task);
     }},
    {Runs::cask, installPackage},
    {Runs::formula, installPackage},
    {Runs::uvScript, [](const Runner& r, const Fix&, const Prompt&, const Sink& sink,
                        WorkerTask& task) { toolInstaller(r).installUv(sink, task); }},
    {Runs::rustupScript, [](const Runner& r, const Fix&, const Prompt&, const Sink& sink,
                            WorkerTask& task) { toolInstaller(r).installRustup(sink, task); }},
    {Runs::miseTool, [](const Runner& r, const Fix& fix, const Prompt&, const Sink& sink,
                        WorkerTask& task) { installMiseLanguage(r, fix.kind(), sink, task); }},
    {Runs::signIn, [](const Runner& r, const Fix&, const Prompt&, const Sink& sink,
                      WorkerTask& task) { GitSetup{r.process}.githubAuth(sink, task); }},
}};

constexpr bool everyWayHasItsWorker() {
    for (std::size_t i = 0; i < runTable.size(); ++i)
        if (runTable[i].runs != Runs(i))
            return false;
    return true;
}
static_assert(everyWayHasItsWorker(), "every SetupFixKind::Runs has one worker row, in order");

} // namespace

void SetupRemediationRunner::run(const SetupRemediation& remediation,
                                 const QString& privilegedPrompt, const Sink& sink,
                                 WorkerTask& task) const {
    // One ending gets through; a worker that returned without one failed with -1.
    bool ended = false;
    const Sink once = [&](StreamEvent event) {
        if (ended)
            return;
        ended = event.as<StreamEvent::Completed>() || event.as<StreamEvent::Canceled>();
        sink(std::move(event));
    };
    try {
        const auto& row =
            runTable[static_cast<std::size_t>(SetupFixKind::of(remediation.kind()).runs)];
        row.run(*this, remediation, privilegedPrompt, once, task);
    } catch (const Error& e) {
        // Workers report their own failures; this is the net under a thrown one.
        once(output(e.description()));
    } catch (const std::exception& e) {
        once(output(sentenceFor(e)));
    }
    once(StreamEvent::completed(-1));
}

SetupRemediationRunner SetupRemediationRunner::live(const AppServices& services) {
    SetupRemediationRunner runner{services.toolLocations};
    if (services.fs)
        runner.brewPath = homebrewExecutable(*services.fs);
    runner.process = services.processRunner;
    runner.fs = services.fs;
    runner.http = services.http;
    return runner;
}

} // namespace tovr
