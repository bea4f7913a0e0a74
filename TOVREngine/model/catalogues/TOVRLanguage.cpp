#include "model/catalogues/TOVRLanguage.h"

#include "model/catalogues/LanguageRow.h"

namespace tovr {

QString toRaw(TOVRLanguage language) {
    return QString::fromLatin1(LanguageRow::of(language).raw);
}

template <> std::optional<TOVRLanguage> fromRaw<TOVRLanguage>(QStringView raw) {
    return detail::matchRaw<TOVRLanguage>(raw, allTOVRLanguages);
}

QString displayName(TOVRLanguage language) {
    return QString::fromUtf8(LanguageRow::of(language).displayName);
}

} // namespace tovr
