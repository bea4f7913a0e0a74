#include "model/SetupDiagnosis.h"

#include <array>
#include <ostream>

namespace tovr {

QString toRaw(SetupDiagnosisClassification classification) {
    switch (classification) {
    case SetupDiagnosisClassification::ready:
        return QStringLiteral("ready");
    case SetupDiagnosisClassification::fixable:
        return QStringLiteral("fixable");
    case SetupDiagnosisClassification::blocked:
        return QStringLiteral("blocked");
    case SetupDiagnosisClassification::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

template <>
std::optional<SetupDiagnosisClassification> fromRaw<SetupDiagnosisClassification>(QStringView raw) {
    using C = SetupDiagnosisClassification;
    static constexpr std::array cases{C::ready, C::fixable, C::blocked, C::unknown};
    return detail::matchRaw<C>(raw, cases);
}

void PrintTo(SetupDiagnosisClassification classification, std::ostream* os) {
    *os << toRaw(classification).toStdString();
}

void PrintTo(const SetupDiagnosis& diagnosis, std::ostream* os) {
    PrintTo(diagnosis.classification, os);
    *os << ": \"" << diagnosis.headline.toStdString() << "\" (" << diagnosis.detail.toStdString()
        << ')';
}

} // namespace tovr
