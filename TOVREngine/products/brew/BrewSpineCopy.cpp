/*
 * Supplies the wording of the Homebrew product's screens and status lines. screenCopy gives fixed
 * copy for three stages. For homebrew, it takes a diagnosis's headline and detail when the
 * diagnosis reports one of two known states, then hands the copy to wordHomebrewPage. statusText
 * names the stage and passes it to brewFamilyStatusText, which checks the same two headlines to
 * choose its state word.
 */
#include "products/brew/BrewSpineCopy.h"

#include "model/StageID.h"
#include "model/stages/HomebrewInstallState.h"

namespace tovr {

std::optional<SpineScreenCopy>
BrewSpineCopy::screenCopy(const QString& domainID,
                          const std::optional<SetupDiagnosis>& diagnosis) const {
    // Any id other than these three stages' ends at the final nullopt, with no copy.
    const auto stage = fromRaw<StageID>(domainID);
    if (stage == StageID::clt)
        return SpineScreenCopy{QStringLiteral("Command Line Tools"),
                               QStringLiteral("Install the Command Line Tools"),
                               QStringLiteral("Apple's Command Line Tools provide basic programs "
                                              "Homebrew needs. This can take many minutes; press "
                                              "Continue when it finishes."),
                               std::nullopt};
    if (stage == StageID::homebrew) {
        SpineScreenCopy copy{QStringLiteral("Homebrew package manager"),
                             QStringLiteral("Install Homebrew"),
                             QStringLiteral("This installs Homebrew, the macOS package manager, "
                                            "and wires it onto your PATH."),
                             std::nullopt};
        // Only these two headlines replace the default text. Any other diagnosis keeps it, and a
        // missing one skips the check, but both still go to wordHomebrewPage.
        if (diagnosis && (diagnosis->headline == kHomebrewNotOnPathHeadline ||
                          diagnosis->headline == kHomebrewWrongChipHeadline)) {
            copy.headline = diagnosis->headline;
            copy.body = diagnosis->detail;
        }
        wordHomebrewPage(copy, diagnosis);
        return copy;
    }
    if (stage == StageID::warp)
        return SpineScreenCopy{QStringLiteral("The terminal"),
                               QStringLiteral("Install Warp, a better terminal"),
                               QStringLiteral("Warp is a fast terminal with AI to help learn and "
                                              "remember commands. Lumbrook recommends it."),
                               std::nullopt};
    return std::nullopt;
}

QString brewFamilyStatusText(const QString& name, const QString& domainID,
                             const SetupDiagnosis& diagnosis) {
    // Example: a homebrew diagnosis with the not-on-PATH headline gives "Homebrew: installed, not
    // on PATH", whatever its classification; other stages always use the classification's word.
    QString state = setupStatusWord(diagnosis.classification);
    const bool homebrew = fromRaw<StageID>(domainID) == StageID::homebrew;
    if (homebrew && diagnosis.headline == kHomebrewNotOnPathHeadline)
        state = QStringLiteral("installed, not on PATH");
    else if (homebrew && diagnosis.headline == kHomebrewWrongChipHeadline)
        state = QStringLiteral("installed for the wrong chip");
    return name + QStringLiteral(": ") + state;
}

QString BrewSpineCopy::statusText(const QString& domainID, const SetupDiagnosis& diagnosis) const {
    // Stages other than these three show their raw domain id as the name.
    QString name = domainID;
    const auto stage = fromRaw<StageID>(domainID);
    if (stage == StageID::clt)
        name = QStringLiteral("Command Line Tools");
    else if (stage == StageID::homebrew)
        name = QStringLiteral("Homebrew");
    else if (stage == StageID::warp)
        name = QStringLiteral("Warp");
    return brewFamilyStatusText(name, domainID, diagnosis);
}

} // namespace tovr
