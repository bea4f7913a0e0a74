/*
 * Spells each language two ways: the raw id used for storage and parsing, and the label shown
 * beside its checkbox.
 */
#include "model/TOVRLanguage.h"

namespace tovr {

QString toRaw(TOVRLanguage language) {
    switch (language) {
    case TOVRLanguage::python:
        return QStringLiteral("python");
    case TOVRLanguage::node:
        return QStringLiteral("node");
    case TOVRLanguage::java:
        return QStringLiteral("java");
    case TOVRLanguage::ruby:
        return QStringLiteral("ruby");
    case TOVRLanguage::rust:
        return QStringLiteral("rust");
    }
    // Reached only for a value outside the five cases, and gives an empty string.
    return {};
}

template <> std::optional<TOVRLanguage> fromRaw<TOVRLanguage>(QStringView raw) {
    // Parsing searches allTOVRLanguages, so only listed languages can be read back. For example,
    // "node" gives TOVRLanguage::node.
    return detail::matchRaw<TOVRLanguage>(raw, allTOVRLanguages);
}

QString displayName(TOVRLanguage language) {
    switch (language) {
    case TOVRLanguage::python:
        return QStringLiteral("Python");
    case TOVRLanguage::node:
        return QStringLiteral("JavaScript (Node)");
    case TOVRLanguage::java:
        return QStringLiteral("Java");
    case TOVRLanguage::ruby:
        return QStringLiteral("Ruby");
    case TOVRLanguage::rust:
        return QStringLiteral("Rust");
    }
    // This is the same empty fallback for a value outside the five cases.
    return {};
}

} // namespace tovr
