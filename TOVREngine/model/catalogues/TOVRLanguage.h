#pragma once

#include "platform/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>

namespace tovr {

// The programming languages the user can choose to install; each has its row (LanguageRow).
enum class TOVRLanguage { python, node, java, ruby, rust };

// In the order the languages stage shows them.
inline constexpr std::array allTOVRLanguages{TOVRLanguage::python, TOVRLanguage::node,
                                             TOVRLanguage::java, TOVRLanguage::ruby,
                                             TOVRLanguage::rust};

QString toRaw(TOVRLanguage language);
template <> std::optional<TOVRLanguage> fromRaw<TOVRLanguage>(QStringView raw);

inline size_t qHash(TOVRLanguage language, size_t seed = 0) {
    return ::qHash(static_cast<int>(language), seed);
}

// The checkbox label of a language.
QString displayName(TOVRLanguage language);

} // namespace tovr
