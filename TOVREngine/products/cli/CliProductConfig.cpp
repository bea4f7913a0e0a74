// The configuration of the product this build ships.
#include "products/cli/CliProductConfig.h"

#include "model/DiagnosisProfile.h"
#include "model/ProductConfig.h"
#include "model/catalogues/ClaudeStageCatalog.h"
#include "products/brew/BrewProber.h"
#include "products/brew/BrewProductConfig.h"
#include "products/cli/CliSpineCopy.h"
#include "products/cli/CliSpineProvider.h"
#include "products/cli/CliVerifier.h"

namespace tovr {

// The Homebrew product's policy, with Git and the shell files counted as needing no
// Homebrew, and the command line named in the password dialog.
const SpineRenderPolicy& cliSpinePolicy() {
    // Built once, from a copy of the Homebrew product's policy. The changes below do not alter
    // brewSpinePolicy(), whose own static is initialised first.
    static const SpineRenderPolicy policy = [] {
        SpineRenderPolicy p = brewSpinePolicy();
        // This replaces the inherited list as a whole, so any stage that should be independent of
        // Homebrew has to be named here.
        p.homebrewIndependentDomains = {StageID::clt, StageID::homebrew, StageID::shellConfig,
                                        StageID::git, StageID::project,  StageID::skills,
                                        StageID::mcp};
        // This is the reason shown in the password dialog for a privileged action.
        p.privilegedActionReason = QStringLiteral("Set up the command line");
        return p;
    }();
    return policy;
}

// Built once, on the first call. The prober is a BrewProber given CliSpineProvider's stage list,
// so it probes exactly the slots that the provider turns into steps. The stage catalogue is the
// Claude one, and the Warp link differs from the Claude product's only in its utm_content value.
const ProductConfig& cliProduct() {
    static const ProductConfig config = [] {
        return ProductConfig{
            .appID = QStringLiteral("tovr-cli"),
            .displayName = QStringLiteral("Tovrin for the Command Line"),
            .appSupportDirName = QStringLiteral("Tovrin for the Command Line"),
            .userDefaultsPrefix = publisherDefaultsPrefix.toString() + QStringLiteral(".tovr.cli"),
            .shellConfigMarker = QStringLiteral("Tovrin"),
            .datedShellMarker = false,
            .cacheDirName = QStringLiteral("TovrinCli"),
            .copy =
                ProductCopy{
                    QStringLiteral("Software developers need command-line tools running in a "
                                   "terminal. The app will run a check to see what's needed, "
                                   "then offer to install and configure the essentials: the "
                                   "Command Line Tools, your shell, Homebrew package manager, "
                                   "an upgraded terminal, and Git. Nothing changes without "
                                   "your okay."),
                    QStringLiteral("Check my setup"), QStringLiteral("Tovrin to build software")},
            .urls =
                ProductURLs{
                    articleSiteURL(u""),
                    articleSiteURL(u"/tovrin/privacy"),
                    articleSiteURL(u"/commandlinetools"),
                    articleSiteURL(u"/terminal/configuration"),
                    articleSiteURL(u"/terminal/configuration"),
                    articleSiteURL(u"/commandlinetools"),
                    articleSiteURL(u"/macos/upgrade"),
                    QUrl(warpSiteRoot.toString() +
                         QStringLiteral("/mac-terminal?utm_source=lumbrook&utm_medium=app"
                                        "&utm_campaign=lumbrook_20260516&utm_content=tovr_cli")),
                },
            .consent =
                ConsentCopy{
                    QStringLiteral("What this app does"),
                    {QStringLiteral("Checks whether the command-line tools you need are set up."),
                     QStringLiteral("Installs and configures them if you wish."),
                     QStringLiteral("Asks for your permission before installing or changing "
                                    "anything.")},
                    QStringLiteral("Your privacy and Mac integrity are respected"),
                    ConsentCopy::setupPrivacyBullets()},
            .diagnosisProfile = std::make_shared<InertDiagnosisProfile>(),
            .goalPrompt = std::nullopt,
            .nextStepPrompt = std::nullopt,
            .offerCatalog = {},
            .flow = SetupFlow::setupWorkflow,
            .spineProvider = std::make_shared<CliSpineProvider>(),
            .verifier = std::make_shared<CliVerifier>(),
            .sharedDomainCopy = SharedDomainCopy::standard(),
            .spinePolicy = cliSpinePolicy(),
            .prober = std::make_shared<BrewProber>(stageIDsOf(CliSpineProvider::stageSlots())),
            .spineCopy = std::make_shared<CliSpineCopy>(),
            .stageCatalog = std::make_shared<ClaudeStageCatalog>(),
        };
    }();
    // The reference stays valid for the life of the program, and cliSpinePolicy() has been built
    // by this point.
    return config;
}

} // namespace tovr
