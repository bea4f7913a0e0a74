#include "model/StageID.h"

namespace tovr {

QString toRaw(StageID id) {
    return QString::fromLatin1(rawName(id));
}

template <> std::optional<StageID> fromRaw<StageID>(QStringView raw) {
    return detail::matchRaw<StageID>(raw, allStageIDs);
}

} // namespace tovr
