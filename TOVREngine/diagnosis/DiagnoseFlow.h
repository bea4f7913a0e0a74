#pragma once

#include "diagnosis/Verifier.h"
#include "model/Diagnosis.h"
#include "model/Remediation.h"

#include <optional>
#include <variant>

namespace tovr {

// Where the Java diagnosis screen's flow stands.
struct DiagnoseFlow {
    // Profiling the Mac.
    struct Probing {
        bool operator==(const Probing&) const = default;
    };
    // Showing the diagnosis and its fixes; `d2Remediation` is the proposed JAVA_HOME fix.
    struct Diagnosed {
        Diagnosis diagnosis;
        std::optional<Remediation> d1Remediation;
        std::optional<Remediation> d2Remediation;
        bool operator==(const Diagnosed&) const = default;
    };
    // A fix runs in the fix sheet.
    struct Remediating {
        Remediation remediation;
        bool operator==(const Remediating&) const = default;
    };
    // Re-checking Java in fresh login shells.
    struct Verifying {
        Remediation remediation;
        bool operator==(const Verifying&) const = default;
    };
    struct Verified {
        Remediation remediation;
        Verifier::Result result;
        bool operator==(const Verified&) const = default;
    };
    // A fix that is not about Java (Warp, Homebrew) finished.
    struct Completed {
        QString message;
        bool operator==(const Completed&) const = default;
    };
    // A fix failed; its failure message.
    struct Error {
        QString message;
        bool operator==(const Error&) const = default;
    };
    using State =
        std::variant<Probing, Diagnosed, Remediating, Verifying, Verified, Completed, Error>;
};

} // namespace tovr
