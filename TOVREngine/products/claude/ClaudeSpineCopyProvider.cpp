#include "products/claude/ClaudeSpineCopyProvider.h"

#include "products/claude/ClaudeSpineCopy.h"

namespace tovr {

std::optional<SpineScreenCopy>
ClaudeSpineCopyProvider::screenCopy(const QString& domainID,
                                    const std::optional<SetupDiagnosis>&) const {
    return ClaudeSpineCopy::screen(domainID);
}

QString ClaudeSpineCopyProvider::statusText(const QString& domainID,
                                            const SetupDiagnosis& diagnosis) const {
    return ClaudeSpineCopy::statusText(domainID, diagnosis.classification);
}

} // namespace tovr
