/*
 * Finds where a Git config file holds the identity (user.name and user.email) and rewrites the
 * file so that git sets a missing identity before the first conditional include. identityLayout
 * walks the lines once, tracking the current section and backslash continuations.
 * identityBeforeIncludes drops the blank entries that walk finds, lays the lines out again because
 * the indexes have shifted, and may insert a [user] section.
 */
#include "services/private/IdentityLayout.h"

#include <cctype>
#include <utility>

namespace tovr {

namespace {

// An entry's value is nothing git could commit with: empty, blank or quoted blanks.
bool isBlankValue(const QByteArray& rest) {
    // A trailing backslash carries the value onto the next line, so it is not blank, and a key
    // with no '=' is not blank either; for example `= ""` and `= # note` are blank, `= x` is not.
    const QByteArray afterKey = rest.trimmed();
    if (!afterKey.startsWith('=') || afterKey.endsWith('\\'))
        return false;
    bool quoted = false;
    for (const char c : afterKey.mid(1)) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '#' || c == ';'))
            break;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A section header's name, lower-cased, with "" for a subsection ([user "x"] is not [user]).
QByteArray sectionName(const QByteArray& header) {
    // `[User "x"]` gives "" because a quote comes before the first ']'; `[includeIf
    // "gitdir:~/w/"]` keeps "includeif", and `[User]` gives "user".
    qsizetype end = 1;
    while (end < header.size() && header[end] != ']' && header[end] != ' ' && header[end] != '\t' &&
           header[end] != '"')
        ++end;
    const QByteArray name = header.mid(1, end - 1).toLower();
    const qsizetype close = header.indexOf(']');
    const bool subsection = header.indexOf('"') >= 0 && header.indexOf('"') < close;
    return subsection && name != "includeif" ? QByteArray() : name;
}

} // namespace

IdentityLayout identityLayout(const QList<QByteArray>& lines) {
    IdentityLayout layout;
    QByteArray section;
    bool continued = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        const bool wasContinued = std::exchange(continued, false);
        // A line after a continued one belongs to the previous entry, so it is skipped and passes
        // the continuation on if it ends in a backslash; blank and comment lines end any
        // continuation.
        if (wasContinued || line.isEmpty() || line.startsWith('#') || line.startsWith(';')) {
            continued = wasContinued && line.endsWith('\\');
            continue;
        }
        const bool header = line.startsWith('[');
        if (header) {
            section = sectionName(line);
            if (layout.firstIncludeIf < 0 && section == "includeif")
                layout.firstIncludeIf = i;
            if (section == "user")
                layout.lastUser = i;
            line = line.mid(line.indexOf(']') + 1).trimmed(); // "[user] name = x" is allowed
        }
        qsizetype end = 0;
        while (end < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-'))
            ++end;
        const QByteArray key = line.left(end).toLower();
        if (section == "user" && (key == "name" || key == "email")) {
            if (!header && isBlankValue(line.mid(end)))
                layout.blankEntries << i;
            else
                layout.keys.insert(key);
        }
        // Only an odd run of trailing backslashes continues the line: in `a\\` the second
        // backslash escapes the first.
        qsizetype backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        continued = backslashes % 2 == 1;
    }
    return layout;
}

std::optional<QByteArray> identityBeforeIncludes(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    IdentityLayout layout = identityLayout(lines);
    // git uses an identity's last entry, and will not set one that has several: an empty one
    // (a kill's leftover) goes, so the entry before it, or the one git sets, counts.
    const bool hadBlank = !layout.blankEntries.isEmpty();
    // Removing from the last index back keeps the earlier indexes valid.
    for (auto it = layout.blankEntries.crbegin(); it != layout.blankEntries.crend(); ++it)
        lines.removeAt(*it);
    if (hadBlank)
        layout = identityLayout(lines);
    // There is nothing to insert without an include, with both keys present, or when every [user]
    // section comes before the first include; the text is still returned if blanks were removed.
    if (layout.firstIncludeIf < 0 || layout.keys.size() == 2 ||
        (layout.lastUser >= 0 && layout.lastUser < layout.firstIncludeIf))
        return hadBlank ? std::optional(lines.join('\n')) : std::nullopt;
    QList<QByteArray> section{"[user]"};
    for (const char* key : {"name", "email"})
        if (!layout.keys.contains(key))
            section << QByteArray("\t") + key + " =";
    for (qsizetype i = 0; i < section.size(); ++i)
        lines.insert(layout.firstIncludeIf + i, section[i]);
    return lines.join('\n');
}

} // namespace tovr
