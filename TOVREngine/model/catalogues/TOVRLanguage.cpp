/*
 * Reads each language's raw name and checkbox label from its LanguageRow, parses raw names against
 * allTOVRLanguages, and hashes a language by its underlying int.
 */
#include "model/catalogues/TOVRLanguage.h"

#include "model/catalogues/LanguageRow.h"

#include <QHashFunctions>

namespace tovr {

QString toRaw(TOVRLanguage language) {
    return QString::fromLatin1(LanguageRow::of(language).raw);
}

template <> std::optional<TOVRLanguage> fromRaw<TOVRLanguage>(QStringView raw) {
    return detail::matchRaw<TOVRLanguage>(raw, allTOVRLanguages);
}

size_t qHash(TOVRLanguage language, size_t seed) {
    return ::qHash(static_cast<int>(language), seed);
}

QString displayName(TOVRLanguage language) {
    return QString::fromUtf8(LanguageRow::of(language).displayName);
}

} // namespace tovr
