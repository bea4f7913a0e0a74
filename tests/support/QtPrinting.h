#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt texts in GoogleTest failure messages. Found by argument-dependent lookup, so
// these live beside QString, in the global namespace.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << '}';
}

#include "model/SetupDiagnosis.h"
#include "model/StageID.h"
#include "model/catalogues/LanguageDetector.h"

namespace tovr {

// The engine's stage and verdict values in words, found beside them by the same lookup.
inline void PrintTo(StageID id, std::ostream* os) {
    *os << toRaw(id).toStdString();
}
inline void PrintTo(SetupDiagnosisClassification classification, std::ostream* os) {
    *os << toRaw(classification).toStdString();
}
inline void PrintTo(const SetupDiagnosis& diagnosis, std::ostream* os) {
    PrintTo(diagnosis.classification, os);
    *os << ": \"" << diagnosis.headline.toStdString() << "\" (" << diagnosis.detail.toStdString()
        << ')';
}
inline void PrintTo(const LanguageDetector::Status& status, std::ostream* os) {
    using S = LanguageDetector::Status;
    if (const auto* ours = status.as<S::AlreadySetUp>())
        *os << "already set up with " << ours->name.toStdString();
    else if (const auto* other = status.as<S::ManagedByOther>())
        *os << "managed by " << other->name.toStdString();
    else
        *os << (status.as<S::NotInstalled>() ? "not installed" : "installed by hand");
}

} // namespace tovr
