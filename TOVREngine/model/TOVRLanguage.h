#pragma once

#include "platform/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>

namespace tovr {

// The programming languages the user can choose to install; each has its row (LanguageRow).
enum class TOVRLanguage {
    python,
    node,
    java,
    ruby,
    rust, // the last case: the list below follows it
};

// In the order the languages stage shows them.
inline constexpr std::array allTOVRLanguages{TOVRLanguage::python, TOVRLanguage::node,
                                             TOVRLanguage::java, TOVRLanguage::ruby,
                                             TOVRLanguage::rust};
static_assert(allTOVRLanguages.size() == static_cast<std::size_t>(TOVRLanguage::rust) + 1,
              "every language in the list");

QString toRaw(TOVRLanguage language);
template <> std::optional<TOVRLanguage> fromRaw<TOVRLanguage>(QStringView raw);

inline size_t qHash(TOVRLanguage language, size_t seed = 0) {
    return ::qHash(static_cast<int>(language), seed);
}

// The checkbox label of a language.
QString displayName(TOVRLanguage language);

} // namespace tovr
