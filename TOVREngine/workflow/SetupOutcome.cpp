/*
 * Runs the end of the setup flow for SetupFlowModel: verification and its retry, the checklist of
 * what the Mac has, the example project folders, opening an installed app, and the outcome and
 * score-card answers. Work that reads the disk or starts programs goes through runInBackground.
 * Where a reply acts on the flow, it first checks that the flow is not left and, where it depends
 * on one, that the expected page is still shown. The checklist's shell runs share one deadline
 * through BoundedChecks, and programs that did not answer become an Unknown section. Separate
 * flags keep a pass, a failure, the outcome answer and the score-card dismissal each reported at
 * most once.
 */
#include "workflow/SetupOutcome.h"

#include "model/HomebrewVersion.h"
#include "model/LoginShell.h"
#include "model/catalogues/LanguageRow.h"
#include "model/catalogues/ProjectTemplate.h"
#include "platform/Error.h"
#include "platform/FileChecks.h"
#include "platform/ProbeRunner.h"
#include "services/GitSetup.h"
#include "services/MCPConfigWriter.h"
#include "services/ShellConfigurator.h"
#include "services/SkillFolderInstaller.h"
#include "services/TemplateTreeCopier.h"
#include "telemetry/TelemetryText.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"
#include "workflow/SetupFlowModel.h"
#include "workflow/SetupStageWalk.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <chrono>

namespace tovr {

namespace {

using Step = SetupFlowModel::Step;

// The skills and servers of the catalogue that are set up, and the example projects.
void listWhatTheStagesSetUp(const std::shared_ptr<FileSystemOperating>& fs,
                            const ToolLocations& locations,
                            const SetupOutcome::OutcomeAuditFacts& facts, QStringList& agents,
                            QStringList& projects) {
    // Only catalogue entries that are present on disk are listed, by display name and in catalogue
    // order.
    const SkillFolderInstaller installer{fs, locations};
    QStringList skills, servers;
    for (const AgentSkill& skill : facts.skills)
        if (installer.isInstalled(skill.slug))
            skills << skill.displayName;
    const MCPConfigWriter writer{fs, locations};
    for (const MCPServer& server : facts.servers)
        if (writer.isConfigured(server.slug))
            servers << server.displayName;
    // Skills and servers each make one comma-joined line, and only when at least one of them is
    // found.
    if (!skills.isEmpty())
        agents << QStringLiteral("Skills added: ") + skills.join(QStringLiteral(", "));
    if (!servers.isEmpty())
        agents << QStringLiteral("MCP servers added: ") + servers.join(QStringLiteral(", "));
    // Each example folder is shown by its last path part, so "home/Documents/demo" gives "demo".
    for (const QString& folder : SetupOutcome::exampleProjectFoldersIn(*fs))
        projects << QStringLiteral("Example project in Documents: ") +
                        folder.section(QLatin1Char('/'), -1);
}

// Git's version line, the identity and the GitHub sign-in, once Git is there.
template <class Run> void listGit(const Run& run, QStringList& foundation) {
    const auto git = run(QStringLiteral("git --version 2>&1"));
    // Nothing about identity or sign-in is listed when git itself does not run.
    if (!git.ok)
        return;
    QString line = QStringLiteral("git installed");
    for (const QString& candidate : git.output.split(QLatin1Char('\n')))
        if (!candidate.trimmed().isEmpty()) {
            line = candidate.trimmed();
            break;
        }
    foundation << line;
    // An identity the user keeps in an included file counts too, a blank one not. The check
    // prints nothing: the line after it says that it passed.
    if (run(GitSetup::identityCheckCommand() + QStringLiteral(" && echo set")).ok)
        foundation << QStringLiteral("Git name and email set");
    // Checks the github.com sign-in only. Its output is folded into the result and only success
    // counts.
    if (run(QStringLiteral("gh auth status --hostname github.com 2>&1")).ok)
        foundation << QStringLiteral("Signed in to GitHub");
}

// A row checked through mise is skipped when mise did not answer. Other rows run regardless, in
// the catalogue's checklist order.
template <class Run> QStringList listLanguages(const Run& run, bool misePassed) {
    QStringList languages;
    for (const LanguageRow* row : LanguageRow::inChecklistOrder())
        if ((misePassed || !row->checkedThroughMise) &&
            run(QString::fromLatin1(row->checklistCommand)).ok)
            languages << QString::fromUtf8(row->checklistLine);
    return languages;
}

// The checklist's runs through the login shell, each bounded as a probe is and all of them
// within `limit`: a start-up file that sleeps holds every run, and the checklist must still
// come. What did not answer, or was not asked once the time was up, is named.
class BoundedChecks {
public:
    // The deadline is fixed at construction, so every later run shares what remains of the limit.
    // The shared_ptr uses the aliasing constructor with an empty owner: it points at runner but
    // never deletes it, so runner must outlive this object.
    BoundedChecks(ProcessRunning& runner, std::chrono::milliseconds limit)
        : runner_(std::shared_ptr<ProcessRunning>(), &runner),
          deadline_(std::chrono::steady_clock::now() + limit) {}

    // Each run is bounded by the smaller of the time left and ProbeRunner::kLimit. If 3 s remain
    // and kLimit is longer, the run gets 3 s. Once the time is up, the command is not started and
    // its program is named as unanswered.
    LoginShellResult operator()(const QString& command) {
        // Rounding up means that a fraction of a millisecond still left counts as time.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            name(ProbeRunner::programName(QStringLiteral("/bin/zsh"),
                                          {QStringLiteral("-lc"), command}));
            return {};
        }
        ProbeRunner bounded(runner_, std::min(left, ProbeRunner::kLimit));
        LoginShellResult result = runLoginShell(bounded, command);
        for (const QString& program : bounded.unanswered())
            name(program);
        return result;
    }

    const QStringList& unanswered() const { return unanswered_; }

private:
    // Each program is named once, however many runs it held.
    void name(const QString& program) {
        if (!unanswered_.contains(program))
            unanswered_ << program;
    }

    std::shared_ptr<ProcessRunning> runner_; // not owned: the caller's, for the call
    std::chrono::steady_clock::time_point deadline_;
    QStringList unanswered_;
};

} // namespace

// Starts one verification for the verifying page. The runs go through a ProbeRunner, so a program
// that hangs cannot hold the page.
void SetupOutcome::verify() {
    if (flow_.left_ || flow_.step().kind != Step::Kind::verifying || verifying_)
        return;
    verifying_ = true;
    flow_.keep(runInBackground(
        &flow_,
        [verifier = flow_.plugins_.verifier, profile = flow_.profile_,
         services = flow_.context_.services](WorkerTask&) {
            // Bounded as the check is; a program that did not answer is named, and a failure
            // of any kind is a failed verification, never a page that waits for ever.
            const auto bounded = std::make_shared<ProbeRunner>(services.processRunner);
            // An exception from the verifier becomes a failed result carrying a sentence for the
            // error, instead of escaping the worker.
            try {
                SetupVerificationResult result = verifier->verify(
                    profile, ShellRunner{bounded, services.toolLocations}, services.fs);
                // Only a failed run in which some program did not answer has its output replaced
                // by a sentence that names those programs.
                if (!result.passed && !bounded->unanswered().isEmpty())
                    result.rawOutput = unansweredSentence(bounded->unanswered());
                return result;
            } catch (const std::exception& error) {
                return SetupVerificationResult(sentenceFor(error), false);
            }
        },
        [this](SetupVerificationResult result) {
            verifying_ = false;
            ++verificationsDone_;
            // answersTryAgain_ records whether this result answers a retry. tryingAgain_ is
            // cleared so that the next run counts as a first try.
            answersTryAgain_ = std::exchange(tryingAgain_, false);
            verifyResult_ = result;
            emitVerifyIfNeeded(result);
            // When the user left or changed pages meanwhile, the result is kept but the step is
            // not changed.
            if (flow_.left_ || flow_.step().kind != Step::Kind::verifying) {
                Q_EMIT flow_.changed();
                return;
            }
            if (result.passed)
                flow_.walk_->advance(DomainPlacement::offer, Step::keepGoingGate());
            else
                flow_.walk_->changeStep(Step::outcome());
        }));
}

// Retries from the outcome page. It marks the next result as a retry and returns to the verifying
// page, the only page from which verify() runs.
void SetupOutcome::verifyAgain() {
    if (flow_.left_ || flow_.step().kind != Step::Kind::outcome || verifying_)
        return;
    tryingAgain_ = true;
    flow_.walk_->changeStep(Step::verifying());
}

// Clears what one run produced before a new run. The telemetry flags are not touched.
void SetupOutcome::forgetRun() {
    verifyResult_.reset();
    outcomeAudit_.clear();
    verificationsDone_ = 0;
}

// While changed() is being emitted for new folders, a read asked for by a listener is skipped.
// Without this, a new read would start from inside the reply to the last one.
void SetupOutcome::readExampleFoldersUnlessTelling() {
    if (!announcingFolders_)
        readExampleFolders();
}

void SetupOutcome::readExampleFolders() {
    const auto fs = flow_.context_.services.fs;
    if (!fs)
        return;
    // The latest read wins: an earlier one may have looked before a folder came.
    if (exampleFoldersRead_)
        exampleFoldersRead_->cancel();
    // The task is kept here so the next read can cancel it, and it is also kept by the flow.
    exampleFoldersRead_ = runInBackground(
        &flow_, [fs](WorkerTask&) { return exampleProjectFoldersIn(*fs); },
        [this](QStringList folders) {
            // An unchanged list does not redraw.
            if (folders == exampleFolders_)
                return;
            exampleFolders_ = std::move(folders);
            // announcingFolders_ is true only for the duration of the emit. The rollback restores
            // it when the scope ends.
            const QScopedValueRollback announcing(announcingFolders_, true);
            Q_EMIT flow_.changed();
        });
    flow_.keep(exampleFoldersRead_);
}

// Reveals the folders from the last read. It does nothing without a revealer or without folders.
void SetupOutcome::revealExampleFolders() {
    if (flow_.context_.fileRevealer && !exampleFolders_.isEmpty())
        flow_.context_.fileRevealer->reveal(exampleFolders_);
}

// Looks for the app in /Applications, then in the user's own Applications folder, and opens the
// first one found. A missing app is neither reported nor opened.
void SetupOutcome::openOutcomeApp(const QString& appName) {
    const auto fs = flow_.context_.services.fs;
    if (!fs)
        return;
    flow_.keep(runInBackground(
        &flow_,
        [fs, appName](WorkerTask&) -> std::optional<QString> {
            for (const QString& folder : {QStringLiteral("/Applications/"),
                                          fs->homeDirectory() + QStringLiteral("/Applications/")})
                if (fs->fileExists(folder + appName))
                    return folder + appName;
            return std::nullopt;
        },
        [this, appName](std::optional<QString> path) {
            if (!path)
                return;
            // The event names the app without its .app text.
            sendUsageEvent({QStringLiteral("app_opened"),
                            {{QStringLiteral("app"), withoutAppSuffix(appName)}}});
            if (flow_.context_.urlOpener)
                flow_.context_.urlOpener->open(QUrl::fromLocalFile(*path));
        }));
}

// QString::remove drops every occurrence of ".app", so "Zed.app" gives "Zed".
QString SetupOutcome::withoutAppSuffix(QString appName) {
    return appName.remove(QStringLiteral(".app"));
}

// A folder counts only when TemplateTreeCopier says it holds an example project, not merely when
// it exists.
QStringList SetupOutcome::exampleProjectFoldersIn(FileSystemOperating& fs) {
    QStringList folders;
    const QString documents = fs.homeDirectory() + QStringLiteral("/Documents/");
    for (ProjectTemplate projectTemplate : allProjectTemplates) {
        const QString folder = documents + TemplateTreeCopier::folderName(projectTemplate);
        if (TemplateTreeCopier::holdsExampleProject(fs, folder))
            folders << folder;
    }
    return folders;
}

void SetupOutcome::emitVerifyIfNeeded(const SetupVerificationResult& result) {
    // A failure is reported once, and so is a pass after "Try again": a retry that passes is
    // news, a second failure is not.
    if (std::exchange(result.passed ? didEmitVerifyPassed_ : didEmitVerifyFailed_, true))
        return;
    // A missing engine outcome is sent as an empty string, and a missing exit code as -1.
    const QString engineOutcome = result.engineOutcome.value_or(QString());
    if (!result.passed) {
        trackEngineVerifyFailed(engineOutcome, result.exitCode.value_or(-1));
        return;
    }
    // Version output may name a path in the user's home folder.
    const QString excerpt = stringPrefix(redactHomePath(result.rawOutput.trimmed()), 200);
    sendUsageEvent({QStringLiteral("verify_passed"),
                    {{QStringLiteral("engine_outcome"), engineOutcome},
                     {QStringLiteral("cli_version_excerpt"), excerpt}}});
}

// Builds the checklist only on the outcome page, after a passed verification, and one build at a
// time. The catalogue's skills and servers are read on the GUI thread and handed to the worker as
// facts.
void SetupOutcome::buildOutcomeAudit() {
    if (flow_.left_ || flow_.step().kind != Step::Kind::outcome || auditRunning_ ||
        !verifyResult_ || !verifyResult_->passed)
        return;
    auditRunning_ = true;
    flow_.keep(runInBackground(
        &flow_,
        [profile = flow_.profile_, services = flow_.context_.services,
         facts = OutcomeAuditFacts{flow_.plugins_.stageCatalog->skills(true),
                                   flow_.plugins_.stageCatalog->mcpServers()}](WorkerTask&) {
            return collectOutcomeAudit(profile, *services.processRunner, services.fs,
                                       services.toolLocations.get(), facts);
        },
        [this](QList<OutcomeAuditSection> sections) {
            auditRunning_ = false;
            // A result that arrives after the user left the outcome page is dropped.
            if (flow_.left_ || flow_.step().kind != Step::Kind::outcome)
                return;
            outcomeAudit_ = std::move(sections);
            Q_EMIT flow_.changed();
        }));
}

// Takes the user's answer on the outcome page. The hook gets the engine outcome of the stored
// verification, or nothing when there is none.
bool SetupOutcome::resolveOutcome(const QString& answer) {
    if (flow_.left_ || flow_.step().kind != Step::Kind::outcome)
        return false;
    // Back from the score card asks again; the answer is reported once.
    if (flow_.config_.spinePolicy.onOutcomeReported && !std::exchange(didReportOutcome_, true))
        flow_.config_.spinePolicy.onOutcomeReported(
            verifyResult_ ? verifyResult_->engineOutcome : std::nullopt, answer);
    const QString key =
        ProductConfig::current().userDefaultsPrefix + QStringLiteral(".nps_submitted");
    // When a score was already submitted, the flow ends here and true is returned. Otherwise the
    // score card is shown and false is returned, which is also the result of a refused call.
    if (flow_.context_.userDefaults && flow_.context_.userDefaults->boolean(key).value_or(false)) {
        flow_.left_ = true;
        return true;
    }
    trackRecommendationCardShown();
    flow_.walk_->changeStep(Step::nps());
    return false;
}

// Builds up to five titled sections, dropping any without lines. When some program did not answer
// within the limit, an Unknown section built with the third field set is added. Example: if the
// deadline passes before the mise check, mise counts as failed, no mise-checked languages are
// listed, and the Unknown section names the program.
QList<OutcomeAuditSection> SetupOutcome::collectOutcomeAudit(
    const std::optional<SystemProfile>& profile, ProcessRunning& runner,
    const std::shared_ptr<FileSystemOperating>& fs, const ToolLocations& locations,
    const OutcomeAuditFacts& facts, std::chrono::milliseconds limit) {
    QStringList foundation, editors, agents, projects;
    BoundedChecks checks(runner, limit);
    const auto run = [&](const QString& command) { return checks(command); };

    if (run(QStringLiteral("xcode-select -p 2>&1")).ok) {
        foundation << QStringLiteral("Command Line Tools installed");
        listGit(run, foundation);
    }
    if (const auto brew = run(QStringLiteral("brew --version 2>&1")); brew.ok) {
        const auto version = parseHomebrewVersion(brew.output);
        foundation << (version ? QStringLiteral("Homebrew installed — version ") + *version
                               : QStringLiteral("Homebrew installed"));
    }
    // The shell configuration check does not go through the bounded runs, so it does not spend the
    // deadline.
    if (ShellConfigurator{fs, locations}.isConfigured())
        foundation << QStringLiteral("Shell configuration in place");
    const bool misePassed = run(QStringLiteral("mise --version 2>&1")).ok;
    if (misePassed)
        foundation << QStringLiteral("mise installed for language version management");

    if (profile) {
        const AITooling& ai = profile->aiTooling;
        if (ai.warpApp || profile->terminals.warp)
            editors << QStringLiteral("Warp installed");
        if (ai.zed)
            editors << QStringLiteral("Zed installed");
        if (ai.vsCode)
            editors << QStringLiteral("VS Code installed");
        if (ai.claudeCodeDesktop)
            agents << QStringLiteral(
                "Claude Desktop installed (paid subscription required for Claude Code)");
        if (ai.claudeCodeCLI)
            agents << QStringLiteral("Claude Code CLI installed (paid subscription required)");
        if (ai.chatgptDesktop)
            agents << QStringLiteral("ChatGPT Desktop installed");
        if (ai.codexCLI)
            agents << QStringLiteral("Codex CLI installed");
    }
    // Without a file system, the skill, server and project lines are skipped.
    if (fs)
        listWhatTheStagesSetUp(fs, locations, facts, agents, projects);

    const QStringList languages = listLanguages(run, misePassed);

    QList<OutcomeAuditSection> sections;
    const std::pair<QString, QStringList> lists[] = {
        {QStringLiteral("Foundation"), foundation}, {QStringLiteral("Editors & terminal"), editors},
        {QStringLiteral("AI agents"), agents},      {QStringLiteral("Languages"), languages},
        {QStringLiteral("Projects"), projects},
    };
    for (const auto& [title, items] : lists)
        if (!items.isEmpty())
            sections << OutcomeAuditSection{title, items};
    // The Unknown section always comes after the titled sections.
    if (!checks.unanswered().isEmpty())
        sections << OutcomeAuditSection{
            QStringLiteral("Unknown"), {unansweredSentence(checks.unanswered())}, true};
    return sections;
}

// Reports the score card's dismissal once; later calls do nothing.
void SetupOutcome::finishFeedback() {
    if (std::exchange(npsResolved_, true))
        return;
    sendUsageEvent({QStringLiteral("nps_dismissed"), {}});
}

} // namespace tovr
