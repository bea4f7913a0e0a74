#pragma once

#include "model/catalogues/TOVRLanguageFwd.h"
#include "platform/RawValue.h"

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

// The checkbox label of a language.
QString displayName(TOVRLanguage language);

} // namespace tovr
