#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

namespace tovr {

// What the lines of a Git config file hold for the identity: the first [includeIf] section,
// the last [user] section and the identity keys that are there.
struct IdentityLayout {
    qsizetype firstIncludeIf = -1; // line index
    qsizetype lastUser = -1;
    QSet<QByteArray> keys;         // "name", "email"
    QList<qsizetype> blankEntries; // line indexes of an identity entry with no value
};

IdentityLayout identityLayout(const QList<QByteArray>& lines);

// The file without empty identity entries and with an identity git will set before its
// conditional includes, or absent when git would already: git sets a key where the file has
// it, else at the end of the last [user] section, else in a new one at the end, after an
// [includeIf] whose identity (at work, say) it would then override. Empty entries before the
// first one give git the place to set.
std::optional<QByteArray> identityBeforeIncludes(const QByteArray& text);

} // namespace tovr
