#pragma once

#include <cstddef>

namespace tovr {

// The language without its list of languages, for headers that only hold languages: adding a
// language then rebuilds what uses the languages, not everything that carries a selection.
enum class TOVRLanguage;

size_t qHash(TOVRLanguage language, size_t seed = 0);

} // namespace tovr
