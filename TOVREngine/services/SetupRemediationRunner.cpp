/*
 * Carries out one setup fix by looking up its kind in a constant table of handler functions and
 * running that handler on the caller's task. Each handler builds the worker it needs from the
 * runner's file system, process runner, HTTP client and tool locations at call time. Homebrew
 * installs hold back the ending until after-install sentences are shown. Writer-style fixes turn a
 * WriterReport into lines and an exit code. run() lets exactly one ending reach the caller and
 * supplies -1 when a handler returned without one or threw.
 */
#include "services/SetupRemediationRunner.h"

#include "model/SetupFixKind.h"
#include "model/catalogues/LanguageRow.h"
#include "platform/AppServices.h"
#include "platform/FileChecks.h"
#include "services/AfterInstallWrites.h"
#include "services/AgentEnvDoc.h"
#include "services/BrewRunner.h"
#include "services/CommandLineToolsInstaller.h"
#include "services/GitSetup.h"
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

// The shared workers over this runner's services and addresses.
ServiceWorkers workersOf(const SetupRemediationRunner& runner) {
    // The shared workers get the same process runner, HTTP client and file system as this runner's
    // own fixes.
    AppServices services{runner.toolLocations};
    services.processRunner = runner.process;
    services.http = runner.http;
    services.fs = runner.fs;
    // Field order is services, Adoptium base URL, install-script URL, sleeper; architectureLimit
    // keeps its default.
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
    // Without a Homebrew path the fix prints kNoHomebrew and ends with -1 itself; the caller must
    // then return without running brew.
    sink(output(QString::fromUtf8(Runner::kNoHomebrew)));
    sink(StreamEvent::completed(-1));
    return false;
}

BrewRunner brewRunner(const Runner& runner) {
    // value_or only covers the absent case; brewInstall reaches here only after homebrewGuard
    // accepted a non-empty path.
    return workersOf(runner).brewRunner(runner.brewPath.value_or(QString()));
}

ToolInstaller toolInstaller(const Runner& runner) {
    return ToolInstaller{runner.process, runner.fs, locations(runner), runner.installScripts};
}

// One fix on its way: the runner, the fix, the password dialog's sentence, where its events go
// and the task that cancels it.
struct FixRun {
    const Runner& runner;
    const SetupRemediation& fix;
    const QString& prompt;
    const Sink& sink;
    WorkerTask& task;

    // Used by handlers whose fix holds a Payload, since the result of as<Payload>() is
    // dereferenced directly.
    template <typename Payload> const Payload& payload() const { return *fix.as<Payload>(); }
    // A writer's sentences, then its ending.
    void report(const WriterReport& written) const {
        for (const auto& line : written.lines)
            sink(output(line));
        end(written);
    }
    // `completed` 0 when the writer succeeded, 1 when it failed.
    void end(const WriterReport& written) const {
        // For example, a report with ok false ends as completed(1).
        sink(StreamEvent::completed(written.ok ? 0 : 1));
    }
};

// What a brew install writes into the shell's start-up files once it succeeded: the sentences
// to show. Null: nothing.
using AfterInstall = QStringList (*)(const AfterInstallWrites&);

// `brew install` of the fix's package by `install`, its lines as they come; its ending waits
// for `after`'s sentences.
template <typename Install>
void brewInstall(const FixRun& run, const Install& install, AfterInstall after) {
    if (!homebrewGuard(run.runner, run.sink))
        return;
    std::optional<StreamEvent> ending;
    // Output lines pass straight through while the ending is held, so after-install sentences
    // appear before it; a later ending replaces an earlier one.
    const Sink held = [&](StreamEvent event) {
        if (event.as<StreamEvent::Output>())
            run.sink(std::move(event));
        else
            ending = std::move(event);
    };
    install(brewRunner(run.runner), SetupFixKind::of(run.fix.kind()).packageName(), held);
    // after runs only on a Completed ending with exit code 0. A cancel, a failure or no ending
    // skips the writes.
    const auto* done = ending ? ending->as<StreamEvent::Completed>() : nullptr;
    if (after && done && done->exitCode == 0)
        for (const auto& line : after(AfterInstallWrites{run.runner.fs, locations(run.runner)}))
            run.sink(output(line));
    // With no ending held, none is sent here and run() closes with -1.
    if (ending)
        run.sink(std::move(*ending));
}

// `temurin`: a cask Homebrew could not finish is taken again, or as Adoptium's package.
void cask(const FixRun& run, AfterInstall after, bool temurin = false) {
    brewInstall(
        run,
        [&](const BrewRunner& brew, const QString& package, const Sink& held) {
            // temurin chooses the brew runner's own Temurin recovery policy; every other cask gets
            // none.
            brew.installCask(package, run.prompt,
                             temurin ? brew.temurinRecoveryPolicy()
                                     : BrewRunner::CaskRecoveryPolicy::none(),
                             held, run.task);
        },
        after);
}

void formula(const FixRun& run, AfterInstall after) {
    brewInstall(
        run,
        [&](const BrewRunner& brew, const QString& package, const Sink& held) {
            brew.installFormula(package, held, run.task);
        },
        after);
}

void installCask(const FixRun& run) {
    cask(run, nullptr);
}

void installClaudeCLI(const FixRun& run) {
    cask(run, [](const AfterInstallWrites& after) {
        // The after-install step's one sentence is shown only once the cask succeeded.
        return QStringList{after.enableClaudeAutoUpdate()};
    });
}

void installTemurin(const FixRun& run) {
    cask(
        run, [](const AfterInstallWrites& after) { return QStringList{after.setJavaHome()}; },
        true);
}

void installFormula(const FixRun& run) {
    formula(run, nullptr);
}

void installMise(const FixRun& run) {
    formula(run, [](const AfterInstallWrites& after) { return after.configureMise(); });
}

void installMiseLanguage(const FixRun& run) {
    // Maps the fix's kind to its language row; the Node, Ruby and Rust via-mise kinds all share
    // this handler.
    const LanguageRow* language = LanguageRow::installedThroughMise(run.fix.kind());
    if (!language) { // a mise fix no language names: nothing to ask mise for
        run.sink(StreamEvent::completed(-1));
        return;
    }
    toolInstaller(run.runner)
        .installWithMise(ToolInstaller::MiseLanguage::of(*language), run.sink, run.task);
}

void installSkill(const FixRun& run) {
    const Runner& r = run.runner;
    const auto written = SkillFolderInstaller{r.fs, locations(r)}.installSkill(
        run.payload<AgentSkill>(), r.resourcesDir, *r.process,
        [&](const QString& line) { run.sink(output(line)); }, run.task.latch().get());
    run.end(written);
}

void addMCPServer(const FixRun& run) {
    const Runner& r = run.runner;
    const auto& request = run.payload<SetupRemediation::AddMCPServer>();
    // As with skills, lines stream live and only the ending comes from the returned report.
    const auto written = MCPConfigWriter{r.fs, locations(r)}.addServer(
        request.server, request.apiKey, *r.process,
        [&](const QString& line) { run.sink(output(line)); }, run.task.latch().get());
    run.end(written);
}

void repairPath(const FixRun& run) {
    // report() shows the repairer's sentences, then ends with 0 or 1 from the report's ok.
    run.report(PathRepairer{run.runner.fs, locations(run.runner)}.repairPath(
        run.payload<SetupRemediation::RepairPath>().directory));
}

void repairHomebrewPath(const FixRun& run) {
    run.report(PathRepairer{run.runner.fs, locations(run.runner)}.repairHomebrewPath());
}

void createProject(const FixRun& run) {
    const auto& project = run.payload<SetupRemediation::CreateProject>();
    run.report(TemplateTreeCopier{run.runner.fs}.createExample(
        project.template_, project.destinationPath, run.runner.resourcesDir));
}

void configureShell(const FixRun& run) {
    run.report(
        ShellConfigurator{run.runner.fs, locations(run.runner)}.configure(*run.runner.process));
}

void documentEnvironment(const FixRun& run) {
    run.report(AgentEnvDoc{run.runner.fs, locations(run.runner)}.document());
}

void configureGit(const FixRun& run) {
    const Runner& r = run.runner;
    const auto& git = run.payload<SetupRemediation::ConfigureGit>();
    GitSetup{r.process}.configureGit(*r.fs, locations(r), git.name, git.email, run.sink, run.task);
}

void githubAuth(const FixRun& run) {
    GitSetup{run.runner.process}.githubAuth(run.sink, run.task);
}

void installCommandLineTools(const FixRun& run) {
    const Runner& r = run.runner;
    // The executor's null environment means the inherited PATH is read from this process.
    CommandLineToolsInstaller{r.process, r.fs, PrivilegedExecutor{r.fs, nullptr}}.install(run.sink,
                                                                                          run.task);
}

void installHomebrew(const FixRun& run) {
    workersOf(run.runner).homebrewInstaller().install(run.sink, run.task);
}

void installUv(const FixRun& run) {
    toolInstaller(run.runner).installUv(run.sink, run.task);
}

void installRustup(const FixRun& run) {
    toolInstaller(run.runner).installRustup(run.sink, run.task);
}

using Kind = SetupFixKind::Kind;

// How each kind of fix runs, one row per kind in the order of SetupFixKind::Kind; a kind
// without its row does not compile.
struct FixRow {
    Kind kind;
    void (*run)(const FixRun&);
};

// run() indexes this by the kind's value. Several kinds share installCask or installMiseLanguage,
// which take their package from SetupFixKind.
constexpr std::array<FixRow, setupFixKindCount> fixTable{{
    {Kind::repairPath, repairPath},
    {Kind::createProject, createProject},
    {Kind::installSkill, installSkill},
    {Kind::addMCPServer, addMCPServer},
    {Kind::configureGit, configureGit},
    {Kind::installCommandLineTools, installCommandLineTools},
    {Kind::installHomebrew, installHomebrew},
    {Kind::installClaudeCLI, installClaudeCLI},
    {Kind::repairHomebrewPath, repairHomebrewPath},
    {Kind::installWarp, installCask},
    {Kind::installClaudeDesktop, installCask},
    {Kind::installZed, installCask},
    {Kind::installVSCode, installCask},
    {Kind::installCodexCLI, installCask},
    {Kind::installChatGPTDesktop, installCask},
    {Kind::configureShell, configureShell},
    {Kind::installUv, installUv},
    {Kind::installMise, installMise},
    {Kind::installNodeViaMise, installMiseLanguage},
    {Kind::installRubyViaMise, installMiseLanguage},
    {Kind::installRustViaMise, installMiseLanguage},
    {Kind::installRustup, installRustup},
    {Kind::installTemurin, installTemurin},
    {Kind::documentEnvironment, documentEnvironment},
    {Kind::installGh, installFormula},
    {Kind::githubAuth, githubAuth},
}};

// Evaluated at compile time: row i must hold Kind(i) and a non-null function. A reordered row or a
// missing handler fails the static_assert below, and the array's size fixes the number of rows.
constexpr bool everyKindHasItsRow() {
    for (std::size_t i = 0; i < fixTable.size(); ++i)
        if (fixTable[i].kind != Kind(i) || !fixTable[i].run)
            return false;
    return true;
}
static_assert(everyKindHasItsRow(), "every SetupFixKind::Kind has one row of fixTable, in order");

} // namespace

void SetupRemediationRunner::run(const SetupRemediation& remediation,
                                 const QString& privilegedPrompt, const Sink& sink,
                                 WorkerTask& task) const {
    // One ending gets through; a worker that returned without one failed with -1.
    bool ended = false;
    // Events pass until the first Completed or Canceled; everything after it is dropped, including
    // the -1 sent at the end.
    const Sink once = [&](StreamEvent event) {
        if (ended)
            return;
        ended = event.as<StreamEvent::Completed>() || event.as<StreamEvent::Canceled>();
        sink(std::move(event));
    };
    try {
        // The kind's value is its row, as the static_assert above keeps.
        fixTable[static_cast<std::size_t>(remediation.kind())].run(
            {*this, remediation, privilegedPrompt, once, task});
    } catch (const Error& e) {
        // Workers report their own failures; this is the net under a thrown one.
        once(output(e.description()));
    } catch (const std::exception& e) {
        // Other exceptions become a sentence through sentenceFor. In either case the -1 below ends
        // the run if nothing had.
        once(output(sentenceFor(e)));
    }
    // Does nothing when the handler already ended; otherwise a handler that returned or threw
    // without an ending counts as failed.
    once(StreamEvent::completed(-1));
}

SetupRemediationRunner SetupRemediationRunner::live(const AppServices& services) {
    SetupRemediationRunner runner{services.toolLocations};
    // Without a file system no Homebrew path is looked up, so every brew fix ends in homebrewGuard
    // with -1.
    if (services.fs)
        runner.brewPath = homebrewExecutable(*services.fs);
    runner.process = services.processRunner;
    runner.fs = services.fs;
    runner.http = services.http;
    return runner;
}

} // namespace tovr
