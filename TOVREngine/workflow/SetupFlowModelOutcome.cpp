// The flow's end: verification, the checklist of what the Mac now has, and the outcome
// answer.
#include "workflow/SetupFlowModel.h"

#include "model/HomebrewVersion.h"
#include "model/LoginShell.h"
#include "model/ProjectTemplate.h"
#include "services/ShellConfigurator.h"
#include "services/TemplateTreeCopier.h"
#include "telemetry/TelemetryText.h"
#include "telemetry/UsageEvent.h"
#include "telemetry/UsageEventCatalogue.h"
#include "ui/BackgroundCall.h"

namespace tovr {

// Starts one verification for the verifying page. It does nothing once the flow is left, on any
// other page, or while a run is still out. The verifier, the profile and the services are copied
// into the worker, so the worker never reads the model's members.
void SetupFlowModel::verify() {
    if (left_ || step_.kind != Step::Kind::verifying || verifying_)
        return;
    // The flag is set before the work starts, so a second call made while the run is out returns
    // at the guard above.
    verifying_ = true;
    keep(runInBackground(
        this,
        [verifier = plugins_.verifier, profile = profile_,
         services = context_.services](WorkerTask&) {
            return verifier->verify(profile, ShellRunner{services.processRunner}, services.fs);
        },
        [this](SetupVerificationResult result) {
            // The flag is cleared first so that a later call can start a new run. The result is
            // stored and reported even when the page has moved on.
            verifying_ = false;
            verifyResult_ = result;
            emitVerifyIfNeeded(result);
            // If the user left, or moved off the verifying page in the meantime, only a redraw is
            // asked for and the step is not changed under them.
            if (left_ || step_.kind != Step::Kind::verifying) {
                Q_EMIT changed();
                return;
            }
            // A pass moves to the first pending offer stage, or to the keep-going gate when none
            // is pending. A failure goes straight to the outcome page.
            if (result.passed)
                advance(DomainPlacement::offer, Step::keepGoingGate());
            else
                changeStep(Step::outcome());
        }));
}

// Lists the folders under the home folder's Documents that are named after a project template and
// exist, in template order. The list is empty when there is no file system.
QStringList SetupFlowModel::exampleProjectFolders() const {
    QStringList folders;
    const auto& fs = context_.services.fs;
    if (!fs)
        return folders;
    const QString documents = fs->homeDirectory() + QStringLiteral("/Documents/");
    for (ProjectTemplate projectTemplate : allProjectTemplates) {
        const QString folder = documents + TemplateTreeCopier::folderName(projectTemplate);
        if (fs->fileExists(folder))
            folders << folder;
    }
    return folders;
}

// Only the first verification result of the model is reported. std::exchange returns the old flag,
// so any later result, pass or fail, sends nothing.
void SetupFlowModel::emitVerifyIfNeeded(const SetupVerificationResult& result) {
    if (std::exchange(didEmitVerify_, true))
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

// Builds the checklist only on the outcome page after a passed verification, and only one build at
// a time. A failed or missing verification builds nothing.
void SetupFlowModel::buildOutcomeAudit() {
    if (left_ || step_.kind != Step::Kind::outcome || auditRunning_ || !verifyResult_ ||
        !verifyResult_->passed)
        return;
    auditRunning_ = true;
    keep(runInBackground(
        this,
        [profile = profile_, services = context_.services](WorkerTask&) {
            // The checks start programs through the login shell on the worker thread, so the page
            // is not held while they run.
            return collectOutcomeAudit(profile, *services.processRunner, services.fs,
                                       toolLocationsOf(services.toolLocations));
        },
        [this](QList<OutcomeAuditSection> sections) {
            auditRunning_ = false;
            // A result that arrives after the user left the outcome page is dropped, not stored.
            if (left_ || step_.kind != Step::Kind::outcome)
                return;
            outcomeAudit_ = std::move(sections);
            Q_EMIT changed();
        }));
}

// Takes the user's answer on the outcome page. Returns true when the flow ends here because a
// score was already submitted. Returns false when the score card is shown or when the call is not
// allowed.
bool SetupFlowModel::resolveOutcome(const QString& answer) {
    if (left_ || step_.kind != Step::Kind::outcome)
        return false;
    // The hook gets the engine outcome of the stored verification, or nothing when no verification
    // has finished.
    if (config_.spinePolicy.onOutcomeReported)
        config_.spinePolicy.onOutcomeReported(
            verifyResult_ ? verifyResult_->engineOutcome : std::nullopt, answer);
    // The flag is kept under the product's user-defaults prefix. A missing store or a missing key
    // counts as not submitted.
    const QString key =
        ProductConfig::current().userDefaultsPrefix + QStringLiteral(".nps_submitted");
    if (context_.userDefaults && context_.userDefaults->boolean(key).value_or(false)) {
        // Marks the flow as left, which the guards of this and the other steps check before they
        // act.
        left_ = true;
        return true;
    }
    trackRecommendationCardShown();
    changeStep(Step::nps());
    return false;
}

// Runs a fixed sequence of login-shell checks and reads the profile to build up to four titled
// sections. A section with no lines is dropped, so a Mac where nothing is found yields an empty
// list.
QList<OutcomeAuditSection> SetupFlowModel::collectOutcomeAudit(
    const std::optional<SystemProfile>& profile, ProcessRunning& runner,
    const std::shared_ptr<FileSystemOperating>& fs, const ToolLocations& locations) {
    QStringList foundation, editors, agents, languages;
    const auto run = [&](const QString& command) { return runLoginShell(runner, command); };

    // git is only checked when the Command Line Tools answer, so when they are missing neither
    // line appears.
    if (run(QStringLiteral("xcode-select -p 2>&1")).ok) {
        foundation << QStringLiteral("Command Line Tools installed");
        const auto git = run(QStringLiteral("git --version 2>&1"));
        if (git.ok) {
            QString line = QStringLiteral("git installed");
            // The first non-blank line of git's output replaces the generic text. For output "\n
            // git version X\n" the line becomes "git version X". Output made only of blank lines
            // keeps the generic text.
            for (const QString& candidate : git.output.split(QLatin1Char('\n')))
                if (!candidate.trimmed().isEmpty()) {
                    line = candidate.trimmed();
                    break;
                }
            foundation << line;
        }
    }
    // When no version can be parsed from the output, the line leaves the version out.
    if (const auto brew = run(QStringLiteral("brew --version 2>&1")); brew.ok) {
        const auto version = parseHomebrewVersion(brew.output);
        foundation << (version ? QStringLiteral("Homebrew installed — version ") + *version
                               : QStringLiteral("Homebrew installed"));
    }
    if (ShellConfigurator{fs, {}, locations}.isConfigured())
        foundation << QStringLiteral("Shell configuration in place");
    // The mise result is kept because the language checks below go through mise and are skipped
    // without it.
    const bool misePassed = run(QStringLiteral("mise --version 2>&1")).ok;
    if (misePassed)
        foundation << QStringLiteral("mise installed for language version management");

    // Editors and agents come only from the stored profile, not from fresh commands. Without a
    // profile both sections stay empty.
    if (profile) {
        const AITooling& ai = profile->aiTooling;
        // Warp counts when either the AI tooling or the terminal scan found it.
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

    if (run(QStringLiteral("uv --version 2>&1")).ok)
        languages << QStringLiteral("Python installed (with uv)");
    if (misePassed) {
        // Each pair is a tool that mise is asked to locate and the line shown when mise finds it.
        // The order here is the order of the lines.
        const std::pair<const char*, const char*> miseTools[] = {
            {"node", "JavaScript installed (with mise via Node)"},
            {"ruby", "Ruby installed (with mise)"},
            {"cargo", "Rust installed (with mise via rustup)"},
        };
        for (const auto& [tool, label] : miseTools)
            if (run(QStringLiteral("mise which %1 2>/dev/null").arg(QLatin1String(tool))).ok)
                languages << QString::fromUtf8(label);
    }
    // Java is checked without mise, through the system's java_home helper. Its error output is
    // discarded and only whether the run succeeds matters.
    if (run(QStringLiteral("/usr/libexec/java_home 2>/dev/null")).ok)
        languages << QStringLiteral("Java installed");

    QList<OutcomeAuditSection> sections;
    // Sections keep this order, and a section without lines is left out.
    const std::pair<QString, QStringList> lists[] = {
        {QStringLiteral("Foundation"), foundation},
        {QStringLiteral("Editors & terminal"), editors},
        {QStringLiteral("AI agents"), agents},
        {QStringLiteral("Languages"), languages},
    };
    for (const auto& [title, items] : lists)
        if (!items.isEmpty())
            sections << OutcomeAuditSection{title, items};
    return sections;
}

} // namespace tovr
