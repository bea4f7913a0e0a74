/*
 * Adapts ClaudeSpineCopy to the provider interface. Only the Homebrew screen is reworded from the
 * diagnosis; every other screen and every status line passes through unchanged.
 */
#include "products/claude/ClaudeSpineCopyProvider.h"

#include "model/StageID.h"
#include "model/stages/HomebrewInstallState.h"
#include "products/claude/ClaudeSpineCopy.h"

namespace tovr {

std::optional<SpineScreenCopy>
ClaudeSpineCopyProvider::screenCopy(const QString& domainID,
                                    const std::optional<SetupDiagnosis>& diagnosis) const {
    auto screen = ClaudeSpineCopy::screen(domainID);
    // The screen is checked before it is dereferenced, because an id with no screen yields an
    // empty optional.
    if (screen && fromRaw<StageID>(domainID) == StageID::homebrew)
        wordHomebrewPage(*screen, diagnosis);
    return screen;
}

QString ClaudeSpineCopyProvider::statusText(const QString& domainID,
                                            const SetupDiagnosis& diagnosis) const {
    return ClaudeSpineCopy::statusText(domainID, diagnosis.classification);
}

} // namespace tovr
