#pragma once

#include "model/SetupDiagnosis.h"
#include "model/SpineScreenCopy.h"

#include <QString>

#include <optional>

namespace tovr {

// The Claude Code product's stage screens and status lines.
struct ClaudeSpineCopy {
    // Absent for a domain the product has no screen for.
    static std::optional<SpineScreenCopy> screen(const QString& domainID);
    // "<name>: <state>"; a domain without a name of its own is named by its id.
    static QString statusText(const QString& domainID, SetupDiagnosisClassification classification);
};

} // namespace tovr
