#pragma once

#include "diagnosis/Verifier.h"
#include "model/Remediation.h"
#include "platform/SystemProfile.h"

#include <optional>

namespace tovr {

// The rules that pick a Java fix for the Mac at hand, and how a verification reads for the
// fix that ran. Pure; any thread.
struct JavaFixRules {
    // How a verification result reads for the fix that ran.
    enum class VerifyOutcome { passed, passedNeedsJavaHome, failed };

    // The install fix for Java major `major`, by the version managers the Mac has.
    static Remediation remediationForMajor(qint64 major, const SystemProfile& profile);
    // The fix that points JAVA_HOME at `jdk`, by the version managers the Mac has.
    static Remediation recommendedRemediation(const JDKInfo& jdk, const SystemProfile& profile);

    // The fixes that only point JAVA_HOME somewhere; every other one installs.
    static bool isJavaHomeKind(const Remediation& remediation);
    static VerifyOutcome verifyOutcome(const Remediation& remediation,
                                       const Verifier::Result& result);
    static QString verifyTitle(const Remediation& remediation, VerifyOutcome outcome);
    static QString verifyExplainer(VerifyOutcome outcome);
    // The warning after keeping a legacy Java that passed; absent otherwise.
    static std::optional<QString> legacyWarning(const Remediation& remediation,
                                                const Verifier::Result& result);
};

} // namespace tovr
