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

} // namespace tovr
