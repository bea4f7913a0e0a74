#include "services/SetupRemediationRunner.h"

#include "model/LanguageRow.h"
#include "model/SetupFixKind.h"
#include "platform/FileChecks.h"
#include "services/AgentEnvDoc.h"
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
    return {
        AppServices{runner.process, runner.http, runner.fs, nullptr, false, runner.toolLocations},
        runner.adoptiumBaseURL, runner.homebrewInstallScriptURL, runner.sleeper};
}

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
        dispatch(remediation, privilegedPrompt, once, task);
    } catch (const Error& e) {
        // Workers report their own failures; this is the net under a thrown one.
        once(output(e.description()));
    } catch (const std::exception& e) {
        once(output(sentenceFor(e)));
    }
    once(StreamEvent::completed(-1));
}

void SetupRemediationRunner::dispatch(const SetupRemediation& remediation,
                                      const QString& privilegedPrompt, const Sink& sink,
                                      WorkerTask& task) const {
    using Runs = SetupFixKind::Runs;
    const SetupFixKind& kind = SetupFixKind::of(remediation.kind());
    switch (kind.runs) {
    case Runs::shellConfig:
        report(ShellConfigurator{fs, locations()}.configure(*process), sink);
        break;
    case Runs::environmentNote:
        report(AgentEnvDoc{fs, locations()}.document(), sink);
        break;
    case Runs::pathRepair:
        report(PathRepairer{fs, locations()}.repairPath(
                   remediation.as<SetupRemediation::RepairPath>()->directory),
               sink);
        break;
    case Runs::homebrewPathRepair:
        report(PathRepairer{fs, locations()}.repairHomebrewPath(), sink);
        break;
    case Runs::project: {
        const auto* project = remediation.as<SetupRemediation::CreateProject>();
        report(TemplateTreeCopier{fs}.createExample(project->template_, project->destinationPath,
                                                    resourcesDir),
               sink);
        break;
    }
    case Runs::skill:
        installSkill(*remediation.as<AgentSkill>(), sink, task);
        break;
    case Runs::mcpServer:
        addMCPServer(*remediation.as<SetupRemediation::AddMCPServer>(), sink, task);
        break;
    case Runs::gitConfig: {
        const auto* git = remediation.as<SetupRemediation::ConfigureGit>();
        GitSetup{process}.configureGit(*fs, locations(), git->name, git->email, sink, task);
        break;
    }
    case Runs::commandLineTools:
        CommandLineToolsInstaller{process, fs, PrivilegedExecutor{fs, nullptr}}.install(sink, task);
        break;
    case Runs::homebrew:
        workersOf(*this).homebrewInstaller().install(sink, task);
        break;
    case Runs::cask:
    case Runs::formula:
        installPackage(kind, privilegedPrompt, sink, task);
        break;
    case Runs::uvScript:
        toolInstaller().installUv(sink, task);
        break;
    case Runs::rustupScript:
        toolInstaller().installRustup(sink, task);
        break;
    case Runs::miseTool:
        installMiseLanguage(kind.kind, sink, task);
        break;
    case Runs::signIn:
        GitSetup{process}.githubAuth(sink, task);
        break;
    }
}

bool SetupRemediationRunner::homebrewGuard(const Sink& sink) const {
    if (brewPath && !brewPath->isEmpty())
        return true;
    sink(output(QString::fromUtf8(kNoHomebrew)));
    sink(StreamEvent::completed(-1));
    return false;
}

BrewRunner SetupRemediationRunner::brewRunner() const {
    return workersOf(*this).brewRunner(brewPath.value_or(QString()));
}

void SetupRemediationRunner::installPackage(const SetupFixKind& kind, const QString& prompt,
                                            const Sink& sink, WorkerTask& task) const {
    if (!homebrewGuard(sink))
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
        brewRunner().installFormula(package, held, task);
    else
        brewRunner().installCask(package, prompt, recoveryPolicy(kind.recovery), held, task);
    const auto* done = ending ? ending->as<StreamEvent::Completed>() : nullptr;
    if (done && done->exitCode == 0)
        for (const auto& line : followUp(kind.followUp))
            sink(output(line));
    if (ending)
        sink(std::move(*ending));
}

BrewRunner::CaskRecoveryPolicy
SetupRemediationRunner::recoveryPolicy(SetupFixKind::Recovery recovery) const {
    switch (recovery) {
    case SetupFixKind::Recovery::none:
        break;
    case SetupFixKind::Recovery::temurin:
        return brewRunner().temurinRecoveryPolicy();
    }
    return BrewRunner::CaskRecoveryPolicy::none();
}

QStringList SetupRemediationRunner::followUp(SetupFixKind::FollowUp followUp) const {
    using FollowUp = SetupFixKind::FollowUp;
    const InstallFollowUps followUps{fs, locations()};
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

void SetupRemediationRunner::installSkill(const AgentSkill& skill, const Sink& sink,
                                          WorkerTask& task) const {
    const auto written = SkillFolderInstaller{fs, locations()}.installSkill(
        skill, resourcesDir, *process, [&](const QString& line) { sink(output(line)); },
        task.latch().get());
    sink(StreamEvent::completed(written.ok ? 0 : 1));
}

void SetupRemediationRunner::addMCPServer(const SetupRemediation::AddMCPServer& request,
                                          const Sink& sink, WorkerTask& task) const {
    const auto written = MCPConfigWriter{fs, locations()}.addServer(
        request.server, request.apiKey, *process, [&](const QString& line) { sink(output(line)); },
        task.latch().get());
    sink(StreamEvent::completed(written.ok ? 0 : 1));
}

ToolInstaller SetupRemediationRunner::toolInstaller() const {
    return ToolInstaller{process, fs, locations(), installScripts};
}

void SetupRemediationRunner::installMiseLanguage(SetupFixKind::Kind kind, const Sink& sink,
                                                 WorkerTask& task) const {
    const LanguageRow* language = LanguageRow::installedThroughMise(kind);
    if (!language) { // a mise fix no language names: nothing to ask mise for
        sink(StreamEvent::completed(-1));
        return;
    }
    toolInstaller().installWithMise(ToolInstaller::MiseLanguage::of(*language), sink, task);
}

SetupRemediationRunner SetupRemediationRunner::live(const AppServices& services) {
    SetupRemediationRunner runner;
    if (services.fs)
        runner.brewPath = homebrewExecutable(*services.fs);
    runner.process = services.processRunner;
    runner.fs = services.fs;
    runner.http = services.http;
    runner.toolLocations = services.toolLocations;
    return runner;
}

} // namespace tovr
