// The Claude Code product's configuration, carried beside the product this build ships.
#include "products/claude/ClaudeProductConfig.h"

#include "model/DiagnosisProfile.h"
#include "model/ProductConfig.h"
#include "model/catalogues/ClaudeStageCatalog.h"
#include "products/claude/ClaudeSetupProber.h"
#include "products/claude/ClaudeSetupVerifier.h"
#include "products/claude/ClaudeSpineCopyProvider.h"
#include "products/claude/ClaudeSpineProvider.h"
#include "telemetry/UsageEventCatalogue.h"

namespace tovr {

namespace {

using Policy = SpineRenderPolicy;

// Hands the answer to telemetry together with the engine's outcome, reported as "blocked" when the
// engine gave none, so every reported answer carries an outcome string.
void claudeOutcomeReported(const std::optional<QString>& engineOutcome, const QString& answer) {
    trackClaudeOutcomeReported(engineOutcome.value_or(QStringLiteral("blocked")), answer);
}

// Six title-and-text pairs, two for each of the Command Line Tools, Homebrew and Warp: first the
// wording for when the tool is present, then for when it is missing.
SharedDomainCopy claudeSharedDomainCopy() {
    // The literals contain em dashes and curly apostrophes, so each one is decoded explicitly as
    // UTF-8.
    auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    return {
        {text("Command Line Tools are installed"),
         text("Apple's Command Line Tools are present — required for Homebrew and Git.")},
        {text("Install Apple's Command Line Tools"),
         text("Homebrew and Git need Apple's Command Line Tools. We'll open Apple's installer; "
              "it takes a few minutes.")},
        {text("Homebrew is installed"),
         text("Homebrew is present — we'll use it to install Claude Code coherently and keep it "
              "updatable.")},
        {text("Homebrew isn't installed"),
         text("We'll install Homebrew first — it's how we install the Claude Code CLI and Desktop "
              "as one coherent, updatable, removable setup.")},
        {text("Warp is installed"), text("You already have Warp.")},
        {text("Try Warp — the AI-assisted terminal"),
         text("Warp is the modern macOS terminal we recommend for working with Claude Code.")},
    };
}

} // namespace

// Builds the outcome screen's "open app" buttons. Claude Desktop comes first and is added when
// either the verifier recorded desktop_present or the profile saw the app. The other four come
// only from the profile, so without a profile the list holds at most Claude Desktop. Example:
// there is no verification result, and the profile has zed and warpApp but not claudeCodeDesktop.
// That gives ["Open Zed", "Open Warp"].
QList<SpineRenderPolicy::OpenableApp>
claudeOpenableApps(const std::optional<SystemProfile>& profile,
                   const std::optional<SetupVerificationResult>& result) {
    QList<SpineRenderPolicy::OpenableApp> apps;
    const bool verifiedDesktop =
        result && result->details.value(QStringLiteral("desktop_present")) == u"true";
    if (verifiedDesktop || (profile && profile->aiTooling.claudeCodeDesktop))
        apps << SpineRenderPolicy::OpenableApp{"Open Claude Desktop", "Claude.app"};
    if (!profile)
        return apps;
    const AITooling& ai = profile->aiTooling;
    // The order of this array fixes the order of the buttons: ChatGPT, Zed, VS Code, Warp.
    const std::pair<bool, SpineRenderPolicy::OpenableApp> others[] = {
        {ai.chatgptDesktop, {"Open ChatGPT", "ChatGPT.app"}},
        {ai.zed, {"Open Zed", "Zed.app"}},
        {ai.vsCode, {"Open VS Code", "Visual Studio Code.app"}},
        {ai.warpApp, {"Open Warp", "Warp.app"}},
    };
    for (const auto& [installed, app] : others)
        if (installed)
            apps << app;
    return apps;
}

// Built once, on the first call, by a function-local static. The returned reference stays valid
// for the life of the program, and claudeProduct() takes its spinePolicy from here.
const SpineRenderPolicy& claudeSpinePolicy() {
    static const SpineRenderPolicy policy = [] {
        Policy p;
        // Warp and Codex are left out of the summary even though both are primary slots in
        // ClaudeSpineProvider::stageSlots.
        p.summaryExcludedDomains = {StageID::warp, StageID::codex};
        p.offers.insert(StageID::warp,
                        Policy::SpineOffer{QStringLiteral("warp"), QStringLiteral("post_cli"),
                                           QStringLiteral("warp_not_installed")});
        p.homebrewIndependentDomains = {StageID::clt, StageID::homebrew, StageID::project,
                                        StageID::skills, StageID::mcp};
        p.advanceOnPartialFailureDomains = {StageID::languages, StageID::project, StageID::skills,
                                            StageID::mcp};
        // Each path is relative to the article site; the five stages below are added afterwards so
        // that they share one path.
        p.stageArticlePaths = {{StageID::clt, "commandlinetools"},
                               {StageID::homebrew, "homebrew/3"},
                               {StageID::claudeCli, "claude-code/install"},
                               {StageID::warp, "download/warp"},
                               {StageID::claudeDesktop, "claude-code/vs-claude-desktop"},
                               {StageID::editor, "download/zed"},
                               {StageID::shellConfig, "terminal/configuration"},
                               {StageID::languages, "mise"},
                               {StageID::git, "git/config"}};
        // insert is used instead of another initializer entry so that the five stages share a
        // single literal.
        for (StageID stage :
             {StageID::codex, StageID::agentDocs, StageID::project, StageID::skills, StageID::mcp})
            p.stageArticlePaths.insert(stage, QStringLiteral("tovrin/coming-soon"));
        p.fallbackArticlePath = QStringLiteral("claude-code");
        p.privilegedActionReason = QStringLiteral("Set up Claude Code");
        p.privilegedReasons = {{"brew:temurin", "Enter a password to install Java"}};
        // This hook and the two below are plain function pointers. The blocked hook sends an event
        // only when the blocked stage is the Claude CLI.
        p.onStageBlocked = &claudeConflictEvent;
        p.remediationCaptions = {
            {"brew:warp", QString::fromUtf8("We'll install Warp via Homebrew — the modern, "
                                            "AI-assisted macOS terminal we recommend for working "
                                            "with Claude Code.")}};
        p.onOutcomeReported = &claudeOutcomeReported;
        p.outcomeOpenableApps = &claudeOpenableApps;
        // Codex is shown as a cask multiselect offering two Homebrew casks, ChatGPT Desktop and
        // the Codex CLI, each with its own action name.
        p.specialStages = {
            {StageID::languages, Policy::SpecialStageKind::languagesMultiselect()},
            {StageID::project, Policy::SpecialStageKind::projectActions()},
            {StageID::skills, Policy::SpecialStageKind::skillsMultiselect()},
            {StageID::mcp, Policy::SpecialStageKind::mcpMultiselect()},
            {StageID::git, Policy::SpecialStageKind::gitActions()},
            {StageID::codex, Policy::SpecialStageKind::caskMultiselect(
                                 "Install ChatGPT", "codex",
                                 {{"ChatGPT Desktop", "brew:chatgpt", "install-chatgpt-desktop"},
                                  {"Codex CLI", "brew:codex", "install-codex-cli"}})},
        };
        return p;
    }();
    return policy;
}

// Built once, on the first call. Building it also calls claudeSharedDomainCopy() and
// claudeSpinePolicy(), so the policy's static is initialised here if nothing has called it yet.
// The designated initializers must stay in ProductConfig's member order.
const ProductConfig& claudeProduct() {
    static const ProductConfig config = [] {
        return ProductConfig{
            .appID = QStringLiteral("tovr-claude"),
            .displayName = QStringLiteral("Tovrin for Claude Code"),
            .appSupportDirName = QStringLiteral("Tovrin for Claude Code"),
            .userDefaultsPrefix =
                publisherDefaultsPrefix.toString() + QStringLiteral(".tovr.claude"),
            .shellConfigMarker = QStringLiteral("Tovrin"),
            .datedShellMarker = false,
            .cacheDirName = QStringLiteral("TovrinClaude"),
            .copy =
                ProductCopy{QStringLiteral("Run a check to find if anything is missing. Nothing "
                                           "changes on your Mac without your okay."),
                            QStringLiteral("Check my setup"),
                            QStringLiteral("Is your Mac ready for Claude Code?")},
            .urls =
                ProductURLs{
                    articleSiteURL(u""),
                    articleSiteURL(u"/tovrin/privacy"),
                    articleSiteURL(u"/claude-code/install"),
                    articleSiteURL(u"/claude-code"),
                    articleSiteURL(u"/claude-code"),
                    articleSiteURL(u"/commandlinetools"),
                    articleSiteURL(u"/macos/upgrade"),
                    QUrl(warpSiteRoot.toString() +
                         QStringLiteral("/mac-terminal?utm_source=lumbrook&utm_medium=app"
                                        "&utm_campaign=lumbrook_20260516&utm_content=tovr_claude")),
                },
            .consent =
                ConsentCopy{
                    QStringLiteral("What this app does"),
                    {QStringLiteral("Checks what is needed to run Claude Code."),
                     QStringLiteral(
                         "Installs the Claude Code CLI and Claude Desktop with Homebrew, "
                         "if you wish."),
                     QStringLiteral("Asks for your permission before installing or changing "
                                    "anything.")},
                    QStringLiteral("Your privacy and Mac integrity are respected"),
                    ConsentCopy::setupPrivacyBullets()
                        << QStringLiteral("Not affiliated with Anthropic.")},
            .diagnosisProfile = std::make_shared<InertDiagnosisProfile>(),
            .goalPrompt = std::nullopt,
            .nextStepPrompt = std::nullopt,
            .offerCatalog = {},
            .flow = SetupFlow::setupWorkflow,
            .spineProvider = std::make_shared<ClaudeSpineProvider>(),
            .verifier = std::make_shared<ClaudeSetupVerifier>(),
            .sharedDomainCopy = claudeSharedDomainCopy(),
            .spinePolicy = claudeSpinePolicy(),
            .prober = std::make_shared<ClaudeSetupProber>(),
            .spineCopy = std::make_shared<ClaudeSpineCopyProvider>(),
            .stageCatalog = std::make_shared<ClaudeStageCatalog>(),
        };
    }();
    return config;
}

} // namespace tovr
