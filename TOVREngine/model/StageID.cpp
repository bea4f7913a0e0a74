/*
 * Text and hash conversions of StageID, built on rawName and allStageIDs.
 */
#include "model/StageID.h"

#include <ostream>

namespace tovr {

size_t qHash(StageID id, size_t seed) {
    // Hashes the integer value, so equal ids land together as QSet and QMap keys.
    return ::qHash(int(id), seed);
}

QString toRaw(StageID id) {
    return QString::fromLatin1(rawName(id));
}

template <> std::optional<StageID> fromRaw<StageID>(QStringView raw) {
    return detail::matchRaw<StageID>(raw, allStageIDs);
}

void PrintTo(StageID id, std::ostream* os) {
    *os << rawName(id);
}

} // namespace tovr
