/*
 * Converts ProjectTemplate values to and from their raw strings, matching raw text against
 * allProjectTemplates.
 */
#include "model/catalogues/ProjectTemplate.h"

namespace tovr {

QString toRaw(ProjectTemplate value) {
    switch (value) {
    case ProjectTemplate::simple:
        return QStringLiteral("simple");
    case ProjectTemplate::coding:
        return QStringLiteral("coding");
    }
    // Reached only for a value outside the enumerators, which then gives an empty string.
    return {};
}

template <> std::optional<ProjectTemplate> fromRaw<ProjectTemplate>(QStringView raw) {
    return detail::matchRaw<ProjectTemplate>(raw, allProjectTemplates);
}

} // namespace tovr
