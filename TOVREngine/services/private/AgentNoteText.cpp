/*
 * Composes lines of the agents' setup note and reconciles a note already in a file. noteIn finds
 * the stretch from the marker line to the closing paragraph. isEdited tests every line of that
 * stretch against isOurLine, which accepts fixed texts plus anchored patterns for generated lines.
 * restated swaps only the lines that describe the Mac (the intro, the found-lines and the closing)
 * for those of a fresh section, and leaves the user's own lines where they stand.
 */
#include "services/private/AgentNoteText.h"

#include "model/catalogues/LanguageRow.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace tovr {

namespace {

// Both prefixes are shared by the code that recognizes lines and the code that rewrites them, so
// they must match the start of the generated intro and closing lines.
const QString kIntro = QStringLiteral("This Mac's developer toolchain was configured by");
const QString kClosing = QStringLiteral("PATH and tool activation live in");

} // namespace

QString AgentNoteText::miseLine(bool node, bool ruby) {
    if (node && ruby)
        return QStringLiteral("- Node / Ruby: mise manages versions. `mise use node@<version>` / "
                              "`mise use ruby@<version>` per project (writes `mise.toml`); `mise "
                              "use -g <tool>@<version>` sets the global default.");
    // With one flag set, %1 gets the capitalized name and %2 its lower-case form, so node alone
    // yields "Node" and "node@<version>".
    const QString name = node ? QStringLiteral("Node") : QStringLiteral("Ruby");
    return QStringLiteral("- %1: mise manages versions. `mise use %2@<version>` per project "
                          "(writes `mise.toml`); `mise use -g <tool>@<version>` sets the global "
                          "default.")
        .arg(name, name.toLower());
}

QString AgentNoteText::ownerLine(TOVRLanguage language, const AgentLanguageOwner& owner) {
    // %1 occurs twice and both places take the language's sentence name.
    return QStringLiteral("- %1: %2 owns %1 in a new terminal (`%3`); use %2 for its versions.")
        .arg(QString::fromUtf8(LanguageRow::of(language).sentenceName), owner.manager,
             owner.command);
}

namespace {

// A line the note could hold as we write it, for some Mac: a line the user changed or added
// is none.
bool isOurLine(const QString& line) {
    // Built once on first use; the empty string makes blank lines count as ours, and each language
    // row with a non-empty noteLine adds that line.
    static const QStringList fixed = [] {
        QStringList lines{
            QString(),
            QStringLiteral("## Development environment (Tovrin)"),
            QStringLiteral("- Homebrew is the base package manager (`brew`)."),
            AgentNoteText::miseLine(true, true),
            AgentNoteText::miseLine(true, false),
            AgentNoteText::miseLine(false, true),
        };
        for (const LanguageRow* row : LanguageRow::inInstallOrder())
            if (*row->noteLine)
                lines << QString::fromUtf8(row->noteLine);
        return lines;
    }();
    // Every pattern is anchored at both ends, so a generated line with anything added or removed
    // no longer matches. The intro pattern allows its middle sentence to be absent or one of two
    // texts, and the owner pattern's \1 requires the same language name twice.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("^<!-- ") +
                           QString::fromUtf8(AgentEnvDoc::kMarkerPhrase) +
                           QStringLiteral(" \\(managed; you can edit the lines below\\) -->$")),
        QRegularExpression(QStringLiteral("^This Mac's developer toolchain was configured by "
                                          "Tovrin\\. (|More than one version manager is on PATH "
                                          "for a language: a new terminal uses the one named "
                                          "below\\. |One owner per language \\(no conflicting "
                                          "version managers on PATH\\)\\. )When working in a "
                                          "project, drive per-project versions with the manager "
                                          "that owns the language:$")),
        QRegularExpression(QStringLiteral("^- (Python|Node|Ruby|Java): (.+) owns \\1 in a new "
                                          "terminal \\(`[^`]*`\\); use \\2 for its versions\\.$")),
        QRegularExpression(QStringLiteral("^- Java: `JAVA_HOME` is `[^`]*` in a new terminal(, "
                                          "but there is no JDK there)?\\.$")),
        QRegularExpression(QStringLiteral("^- Java: `JAVA_HOME` is set in `[^`]*`\\.$")),
        QRegularExpression(QStringLiteral("^PATH and tool activation live in `[^`]*` \\(login "
                                          "shells, including this agent's own subshells\\) and "
                                          "`[^`]*` \\(interactive mise activation\\)\\. API keys "
                                          "go in `~/\\.env` \\(sourced by `[^`]*`\\); never "
                                          "hardcode a key\\.$")),
    };
    return fixed.contains(line) ||
           std::any_of(patterns.cbegin(), patterns.cend(), [&](const QRegularExpression& pattern) {
               return pattern.match(line).hasMatch();
           });
}

// A line the note writes about what this Mac has (edited or not): what was found restates it.
bool saysWhatWasFound(const QString& line) {
    // These are prefixes, so an edited version of a line that states what was found is still
    // recognized and replaced.
    static const QStringList starts{
        QStringLiteral("- Homebrew is the base package manager"),
        QStringLiteral("- Python: "),
        QStringLiteral("- Node: "),
        QStringLiteral("- Node / Ruby: "),
        QStringLiteral("- Ruby: "),
        QStringLiteral("- Rust: rustup"),
        QStringLiteral("- Java: "),
    };
    return line.startsWith(kIntro) || line.startsWith(kClosing) ||
           std::any_of(starts.cbegin(), starts.cend(),
                       [&](const QString& start) { return line.startsWith(start); });
}

// Where our note stands in `lines`: from its marker line to its closing paragraph, both
// included; absent where there is no such stretch.
std::optional<std::pair<qsizetype, qsizetype>> noteIn(const QStringList& lines) {
    const QString marker = QStringLiteral("<!-- ") + QString::fromUtf8(AgentEnvDoc::kMarkerPhrase);
    qsizetype start = 0;
    // With no marker, start reaches the end, the closing search finds nothing, and the function
    // returns no note.
    while (start < lines.size() && !lines[start].startsWith(marker))
        ++start;
    qsizetype end = start;
    // The closing search begins at the marker, so a closing paragraph above the marker is never
    // taken as the note's end.
    while (end < lines.size() && !lines[end].startsWith(kClosing))
        ++end;
    if (end >= lines.size())
        return std::nullopt;
    return std::pair{start, end};
}

} // namespace

bool AgentNoteText::isEdited(const QString& text) {
    const QStringList lines = text.split(u'\n');
    const auto note = noteIn(lines);
    // The range includes the closing line, hence the +1; text with no note is never reported as
    // edited.
    return note &&
           !std::all_of(lines.cbegin() + note->first, lines.cbegin() + note->second + 1, isOurLine);
}

QString AgentNoteText::restated(const QString& text, const QString& section) {
    QStringList lines = text.split(u'\n');
    const auto note = noteIn(lines);
    if (!note)
        return text;
    const auto [start, end] = *note;
    QString intro, closing;
    QStringList list;
    // Only the last intro and closing lines of the section are kept, found-lines keep their order,
    // and the section's other lines (marker, heading, blanks) are ignored.
    for (const QString& line : section.split(u'\n')) {
        if (line.startsWith(kIntro))
            intro = line;
        else if (line.startsWith(kClosing))
            closing = line;
        else if (saysWhatWasFound(line))
            list << line;
    }
    QStringList block;
    qsizetype introAt = -1, listAt = -1;
    // The old intro is replaced in place, the end line becomes the new closing, and user lines are
    // kept. Every old found-line is dropped, and listAt records where the first one stood, which
    // is where the new list goes.
    for (qsizetype i = start; i <= end; ++i) {
        const QString& line = lines[i];
        if (line.startsWith(kIntro)) {
            introAt = block.size();
            block << intro;
        } else if (i == end) {
            block << closing;
        } else if (!saysWhatWasFound(line)) {
            block << line;
        } else if (listAt < 0) {
            listAt = block.size();
        }
    }
    // A note that listed nothing gets its list after the intro and its blank line.
    if (listAt < 0)
        listAt = introAt < 0 ? block.size() - 1 : std::min(introAt + 2, block.size() - 1);
    // Example: block [marker, intro, blank, closing] with introAt 1 gives listAt min(3, 3) = 3, so
    // the list lands just before the closing.
    for (qsizetype i = 0; i < list.size(); ++i)
        block.insert(listAt + i, list[i]);
    // The old stretch is removed whole and the rebuilt block is inserted at its start; the two may
    // differ in length.
    lines.remove(start, end - start + 1);
    for (qsizetype i = 0; i < block.size(); ++i)
        lines.insert(start + i, block[i]);
    return lines.join(u'\n');
}

} // namespace tovr
