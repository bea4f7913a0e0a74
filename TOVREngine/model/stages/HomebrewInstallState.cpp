/*
 * Sorts Homebrew into one install state from the chip and from where the probes found brew, then
 * maps each state to the words the user reads and whether it needs action. homebrewStatusCopy
 * takes the ready and notInstalled words from the product's shared copy and writes the others
 * here. The Intel case reuses homebrewUnavailableOnIntel, so the stage verdict and the status
 * words agree. wordHomebrewPage recognises that verdict only by kHomebrewIntelHeadline, so that
 * headline must stay the one homebrewUnavailableOnIntel returns.
 */
#include "model/stages/HomebrewInstallState.h"

namespace tovr {

HomebrewInstallState homebrewInstallState(Architecture architecture,
                                          const SetupProbeBundle& probes) {
    const bool inOptHomebrew =
        probes.installedPrimaryToolLocations.contains(QStringLiteral("/opt/homebrew/bin/brew"));
    const bool inUsrLocal =
        probes.installedPrimaryToolLocations.contains(QStringLiteral("/usr/local/bin/brew"));
    // Usable needs both a zero version exit code and brew seen on the PATH; a zero code alone does
    // not count.
    const bool usable = probes.versionExitCode == 0 && !probes.pathVisiblePrimaryTools.isEmpty();

    if (!inOptHomebrew && !inUsrLocal)
        return architecture == Architecture::intel ? HomebrewInstallState::unavailableOnIntel
                                                   : HomebrewInstallState::notInstalled;
    // On Apple Silicon a /usr/local copy is judged first. Alone, it is the wrong chip's; beside
    // /opt/homebrew, it is a second copy, or notOnPath when brew isn't usable. Example: both
    // paths, exit code 0 and a PATH hit give installedTwice.
    if (architecture == Architecture::appleSilicon && inUsrLocal) {
        if (!inOptHomebrew)
            return HomebrewInstallState::wrongArchitecture;
        return usable ? HomebrewInstallState::installedTwice : HomebrewInstallState::notOnPath;
    }
    // Reached by an Intel Mac with some brew, or by Apple Silicon with only /opt/homebrew. An
    // Intel Mac with both paths and a usable brew also ends as installedTwice.
    if (!usable)
        return HomebrewInstallState::notOnPath;
    return inOptHomebrew && inUsrLocal ? HomebrewInstallState::installedTwice
                                       : HomebrewInstallState::ready;
}

HomebrewStatusCopy homebrewStatusCopy(const SharedDomainCopy& copy, HomebrewInstallState state) {
    switch (state) {
    case HomebrewInstallState::ready:
        return {copy.homebrewReady.headline, copy.homebrewReady.detail, false};
    case HomebrewInstallState::installedTwice:
        return {QStringLiteral("Homebrew is installed"),
                QStringLiteral("You have Homebrew in two places (/opt/homebrew and /usr/local). "
                               "We'll use the native /opt/homebrew and leave the other one "
                               "untouched."),
                false};
    case HomebrewInstallState::notOnPath:
        return {kHomebrewNotOnPathHeadline.toString(),
                QStringLiteral("brew is on your Mac but not on your PATH, so your terminal "
                               "reports \"command not found\". We'll add it to ~/.zprofile "
                               "(backed up first) and re-check in a fresh shell."),
                true};
    case HomebrewInstallState::wrongArchitecture:
        return {kHomebrewWrongChipHeadline.toString(),
                QStringLiteral("Your Mac is Apple Silicon, but Homebrew is in the Intel location "
                               "(/usr/local). We'll install the native Homebrew in /opt/homebrew "
                               "and leave the existing one untouched."),
                true};
    case HomebrewInstallState::notInstalled:
        return {copy.homebrewFixable.headline, copy.homebrewFixable.detail, true};
    case HomebrewInstallState::unavailableOnIntel: {
        const auto verdict = homebrewUnavailableOnIntel();
        return {verdict.headline, verdict.detail, true};
    }
    }
    // Reached only for a value outside the enum: empty words and no action.
    return {};
}

SetupDiagnosis homebrewUnavailableOnIntel() {
    return {kHomebrewIntelHeadline.toString(),
            QString::fromUtf8("Homebrew's installer now stops on Intel Macs, so we can't install "
                              "it on this one. The steps that don't need Homebrew still work — "
                              "press Continue to go on to them."),
            SetupDiagnosisClassification::blocked};
}

void wordHomebrewPage(SpineScreenCopy& screen, const std::optional<SetupDiagnosis>& diagnosis) {
    // Only the Intel verdict, recognised by its headline, rewrites the page; any other or absent
    // diagnosis leaves the screen as given.
    if (!diagnosis || diagnosis->headline != kHomebrewIntelHeadline)
        return;
    screen.headline = diagnosis->headline;
    screen.body = QStringLiteral("Homebrew now supports only Apple silicon Macs. A Homebrew that "
                                 "is already installed keeps working; a new one can't be "
                                 "installed.");
}

} // namespace tovr
