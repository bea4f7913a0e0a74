// The Homebrew product's configuration, carried beside the product this build ships.
#include "products/brew/BrewProductConfig.h"

#include "model/DiagnosisProfile.h"
#include "model/ProductConfig.h"
#include "model/catalogues/ClaudeStageCatalog.h"
#include "platform/DiskReadinessConfig.h"
#include "platform/NetworkReadinessConfig.h"
#include "products/brew/BrewProber.h"
#include "products/brew/BrewSpineCopy.h"
#include "products/brew/BrewSpineProvider.h"
#include "products/brew/BrewVerifier.h"

namespace tovr {

namespace {

using Policy = SpineRenderPolicy;

// Download servers whose answer speed stands for the big installs ahead.
const QLatin1String kHomebrewFormulaIndex("https://formulae.brew.sh/api/formula.json");
const QLatin1String
    kAppleSoftwareUpdateCatalog("https://swscan.apple.com/content/catalogs/index.sucatalog");
const QLatin1String kGitHubRoot("https://github.com/");

} // namespace

// The command-line product's policy starts from this one.
const SpineRenderPolicy& brewSpinePolicy() {
    // A static local is initialised once, on first call, even when first calls race, and the
    // returned reference stays valid for the rest of the program.
    static const SpineRenderPolicy policy = [] {
        Policy p;
        // StageID::warp is both kept out of the summary and given an offer, keyed by the three
        // strings that follow.
        p.summaryExcludedDomains = {StageID::warp};
        p.offers.insert(StageID::warp,
                        Policy::SpineOffer{QStringLiteral("warp"), QStringLiteral("post_homebrew"),
                                           QStringLiteral("warp_not_installed")});
        // project, skills and mcp sit in this set and in the partial-failure set below; clt and
        // homebrew only here, languages only there.
        p.homebrewIndependentDomains = {StageID::clt, StageID::homebrew, StageID::project,
                                        StageID::skills, StageID::mcp};
        p.advanceOnPartialFailureDomains = {StageID::languages, StageID::project, StageID::skills,
                                            StageID::mcp};
        // Stages with no entry here, such as codex, project, skills and mcp, have no path of their
        // own in this map.
        p.stageArticlePaths = {
            {StageID::clt, "commandlinetools"}, {StageID::homebrew, "homebrew"},
            {StageID::warp, "download/warp"},   {StageID::aiClaude, "claude-code/install"},
            {StageID::editor, "download/zed"},  {StageID::shellConfig, "terminal/configuration"},
            {StageID::languages, "mise"},       {StageID::git, "git"}};
        p.fallbackArticlePath = QStringLiteral("tovrin/coming-soon");
        p.privilegedActionReason = QStringLiteral("Set up Homebrew");
        // Maps one action id to the prompt text shown for it.
        p.privilegedReasons = {{"brew:temurin", "Enter a password to install Java"}};

        auto network = std::make_shared<NetworkReadinessConfig>();
        network->endpoints = {QUrl(kHomebrewFormulaIndex), QUrl(kAppleSoftwareUpdateCatalog),
                              QUrl(kGitHubRoot)};
        // Downloading 1.5 GB within the 600 s threshold needs about 2.5 MB/s (1'500'000'000 /
        // 600). Each sample reads at most 800 kB, and each probe of the three endpoints waits at
        // most 3 s.
        network->estimatedPayloadBytes = 1'500'000'000;
        network->slowThresholdSeconds = 600;
        network->maxSampleBytes = 800'000;
        network->probeTimeoutSeconds = 3.0;
        p.networkReadiness = network;
        auto disk = std::make_shared<DiskReadinessConfig>();
        // Sizes are in bytes: a 15 GB worst-case install, a 10 GB free floor and a 3 GB critical
        // level, so critical sits below the floor, which sits below the worst case.
        disk->worstCaseInstallBytes = 15'000'000'000;
        disk->freeFloorBytes = 10'000'000'000;
        disk->criticalFreeBytes = 3'000'000'000;
        p.diskReadiness = disk;

        // Keyed by action id, like privilegedReasons, so the key must match the action's id
        // exactly.
        p.remediationCaptions = {
            {"brew:warp",
             "We'll install Warp via Homebrew, the fast terminal Lumbrook recommends."}};
        // Plain function pointers, so the static policy holds no captured state.
        p.onOutcomeReported = &brewOutcomeReported;
        p.outcomeOpenableApps = &brewOpenableApps;
        // Each multiselect lists its choices as a display name, an install action id and a third
        // identifier. aiClaude and codex offer two choices each, and the other five stages take a
        // preset kind.
        p.specialStages = {
            {StageID::aiClaude,
             Policy::SpecialStageKind::caskMultiselect(
                 "Install Claude", "ai-claude",
                 {{"Claude Desktop", "brew:claude", "install-claude-desktop"},
                  {"Claude Code CLI", "brew:claude-code@latest", "install-claude-cli"}})},
            {StageID::codex, Policy::SpecialStageKind::caskMultiselect(
                                 "Install ChatGPT", "codex",
                                 {{"ChatGPT Desktop", "brew:chatgpt", "install-chatgpt-desktop"},
                                  {"Codex CLI", "brew:codex", "install-codex-cli"}})},
            {StageID::project, Policy::SpecialStageKind::projectActions()},
            {StageID::skills, Policy::SpecialStageKind::skillsMultiselect()},
            {StageID::mcp, Policy::SpecialStageKind::mcpMultiselect()},
            {StageID::languages, Policy::SpecialStageKind::languagesMultiselect()},
            {StageID::git, Policy::SpecialStageKind::gitActions()},
        };
        return p;
    }();
    return policy;
}

const ProductConfig& brewProduct() {
    // Built once, like the policy. Calling brewSpinePolicy() inside builds that policy first if it
    // is not built yet.
    static const ProductConfig config = [] {
        // Designated initialisers must follow ProductConfig's member order, so a new field goes at
        // its declared place. The prober is built with no stages, so it probes BrewSpineProvider's
        // own stage slots.
        return ProductConfig{
            .appID = QStringLiteral("tovr-brew"),
            .displayName = QStringLiteral("Tovrin with Homebrew"),
            .appSupportDirName = QStringLiteral("Tovrin with Homebrew"),
            .userDefaultsPrefix = publisherDefaultsPrefix.toString() + QStringLiteral(".tovr.brew"),
            .shellConfigMarker = QStringLiteral("Tovrin"),
            .datedShellMarker = false,
            .cacheDirName = QStringLiteral("TovrinBrew"),
            .copy = ProductCopy{QStringLiteral(
                                    "Homebrew is the package manager developers use to install "
                                    "tools on a Mac. The app will run a check to see what's "
                                    "needed. Nothing changes without your okay."),
                                QStringLiteral("Check my setup"),
                                QStringLiteral("Set up Homebrew on your Mac")},
            .urls =
                ProductURLs{
                    articleSiteURL(u""),
                    articleSiteURL(u"/tovrin/privacy"),
                    articleSiteURL(u"/homebrew"),
                    articleSiteURL(u"/homebrew"),
                    articleSiteURL(u"/homebrew"),
                    articleSiteURL(u"/commandlinetools"),
                    articleSiteURL(u"/macos/upgrade"),
                    QUrl(warpSiteRoot.toString() +
                         QStringLiteral("/mac-terminal?utm_source=lumbrook&utm_medium=app"
                                        "&utm_campaign=lumbrook_20260516&utm_content=tovr_brew")),
                },
            .consent =
                ConsentCopy{
                    QStringLiteral("What this app does"),
                    {QStringLiteral("Checks whether Homebrew and the tools it needs are set up."),
                     QStringLiteral(
                         "Installs Homebrew and Apple's Command Line Tools, if you wish."),
                     QStringLiteral("Asks for your permission before installing or changing "
                                    "anything.")},
                    QStringLiteral("Your privacy and Mac integrity are respected"),
                    ConsentCopy::setupPrivacyBullets()},
            .diagnosisProfile = std::make_shared<InertDiagnosisProfile>(),
            .goalPrompt = std::nullopt,
            .nextStepPrompt = std::nullopt,
            .offerCatalog = {},
            .flow = SetupFlow::setupWorkflow,
            .spineProvider = std::make_shared<BrewSpineProvider>(),
            .verifier = std::make_shared<BrewVerifier>(),
            .sharedDomainCopy = SharedDomainCopy::standard(),
            .spinePolicy = brewSpinePolicy(),
            .prober = std::make_shared<BrewProber>(),
            .spineCopy = std::make_shared<BrewSpineCopy>(),
            .stageCatalog = std::make_shared<ClaudeStageCatalog>(),
        };
    }();
    return config;
}

} // namespace tovr
