/*
 * Builds the Homebrew stage from homebrewInstallState, which both lambdas compute afresh from the
 * same chip and probes. The verdict turns the state's status words into fixable or ready by
 * needsAction, and the Intel case is returned as its blocked verdict. The fixes repair the PATH
 * for notOnPath and install Homebrew for wrongArchitecture or notInstalled. The stage has no
 * screen of its own and an empty status name.
 */
#include "model/ProductConfig.h"
#include "model/stages/HomebrewInstallState.h"
#include "model/stages/SharedStage.h"

namespace tovr {

// Homebrew, judged by where it is installed and whether the shell finds it.
SharedStage homebrewStage() {
    return {StageID::homebrew,
            [](const SystemProfile& profile, const SetupProbeBundle& probes) {
                const auto state = homebrewInstallState(profile.architecture, probes);
                if (state == HomebrewInstallState::unavailableOnIntel)
                    return homebrewUnavailableOnIntel();
                const auto status =
                    homebrewStatusCopy(ProductConfig::current().sharedDomainCopy, state);
                return SetupDiagnosis{status.headline, status.detail,
                                      status.needsAction ? SetupDiagnosisClassification::fixable
                                                         : SetupDiagnosisClassification::ready};
            },
            [](const SystemProfile& profile, const SetupProbeBundle& probes) {
                switch (homebrewInstallState(profile.architecture, probes)) {
                case HomebrewInstallState::ready:
                case HomebrewInstallState::installedTwice:
                // These states offer nothing: installedTwice keeps both copies, and on Intel there
                // is nothing to install.
                case HomebrewInstallState::unavailableOnIntel:
                    break;
                case HomebrewInstallState::notOnPath:
                    return QList<SetupRemediation>{SetupRemediation::repairHomebrewPath()};
                case HomebrewInstallState::wrongArchitecture:
                case HomebrewInstallState::notInstalled:
                    return QList<SetupRemediation>{SetupRemediation::installHomebrew()};
                }
                return QList<SetupRemediation>{};
            },
            std::nullopt, QString()};
}

} // namespace tovr
