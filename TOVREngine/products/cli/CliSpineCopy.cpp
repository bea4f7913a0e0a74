/*
 * Supplies the command-line product's screen and status wording on top of the Homebrew product's
 * wording. The Command Line Tools stage gets its own fixed screen text. A shared stage that has a
 * status name gets its status through the Homebrew-family phrasing. Every other case falls through
 * to BrewSpineCopy unchanged.
 */
#include "products/cli/CliSpineCopy.h"

#include "model/stages/SharedStage.h"

namespace tovr {

std::optional<SpineScreenCopy>
CliSpineCopy::screenCopy(const QString& domainID,
                         const std::optional<SetupDiagnosis>& diagnosis) const {
    // Only this stage is matched here, and its screen text doesn't depend on the diagnosis.
    if (fromRaw<StageID>(domainID) == StageID::clt)
        return SpineScreenCopy{QStringLiteral("Command Line Tools"),
                               QStringLiteral("Install the Command Line Tools"),
                               QStringLiteral("Apple's Command Line Tools are the basics needed "
                                              "for all software development. This can take many "
                                              "minutes; press Continue when it finishes."),
                               std::nullopt};
    // A shared stage shows its verdict, worded in model/stages/.
    return BrewSpineCopy::screenCopy(domainID, diagnosis);
}

QString CliSpineCopy::statusText(const QString& domainID, const SetupDiagnosis& diagnosis) const {
    // A shared stage whose status name is empty falls through to the base wording, like an
    // unshared one.
    if (const auto* shared = SharedStage::find(domainID); shared && !shared->statusName.isEmpty())
        return brewFamilyStatusText(shared->statusName, domainID, diagnosis);
    return BrewSpineCopy::statusText(domainID, diagnosis);
}

} // namespace tovr
