#include "services/InstallOutputFilter.h"

#include <QRegularExpression>

#include <algorithm>

namespace tovr {

namespace {

// Blanks and tabs only: line breaks are not part of a line here.
QStringView trimBlanks(QStringView line) {
    qsizetype begin = 0, end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(begin, end - begin);
}

// A line of the system log: date, time, process[pid:thread], then the message. Only the part
// up to the third space is matched: a line of 200 kB is not handed whole to the pattern.
bool isSystemLogLine(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3,} \S+\[\d+:\d+\] $)"));
    qsizetype end = -1;
    for (int spaces = 0; spaces < 3; ++spaces)
        if ((end = line.indexOf(u' ', end + 1)) < 0)
            return false;
    return pattern.match(line.left(end + 1)).hasMatch();
}

constexpr int kMaxBlockLines = 30;

// A terminal's escape sequence that starts at `at` (an ESC): its length.
qsizetype escapeLength(const QString& line, qsizetype at) {
    qsizetype i = at + 1;
    if (i >= line.size())
        return 1;
    const char16_t kind = line[i].unicode();
    if (kind == u'[') { // CSI: parameters, intermediates, one final byte
        ++i;
        while (i < line.size() && line[i].unicode() >= 0x20 && line[i].unicode() <= 0x3F)
            ++i;
        return std::min(i + 1, line.size()) - at;
    }
    if (kind == u']' || kind == u'P' || kind == u'_' || kind == u'^') { // a string, to BEL or ST
        for (++i; i < line.size(); ++i) {
            if (line[i] == u'\a')
                return i + 1 - at;
            if (line[i] == u'\x1b' && i + 1 < line.size() && line[i + 1] == u'\\')
                return i + 2 - at;
        }
        return line.size() - at;
    }
    while (i < line.size() && line[i].unicode() >= 0x20 && line[i].unicode() <= 0x2F)
        ++i; // intermediates, then one final character
    return std::min(i + 1, line.size()) - at;
}

// The line as a person reads it: colours, cursor moves and other control characters (a
// greeting's, a progress bar's) are dropped, tabs kept.
QString withoutTerminalCodes(const QString& line) {
    const auto isControl = [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
    };
    if (std::none_of(line.cbegin(), line.cend(), isControl))
        return line;
    QString plain;
    plain.reserve(line.size());
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == u'\x1b') {
            i += escapeLength(line, i);
        } else {
            if (!isControl(line[i]))
                plain += line[i];
            ++i;
        }
    }
    return plain;
}

} // namespace

QString InstallOutputFilter::plainText(const QString& line) {
    return withoutTerminalCodes(line);
}

QStringList InstallOutputFilter::filter(const QStringList& lines) {
    return Incremental().feed(lines);
}

QStringList InstallOutputFilter::Incremental::feed(const QStringList& lines) {
    QStringList kept;
    for (const QString& raw : lines) {
        const QString line = withoutTerminalCodes(raw);
        if (skipping_) {
            ++seen_;
            if (line.contains(QLatin1String("docs.brew.sh"))) {
                skipping_ = false;
                continue;
            }
            const QStringView trimmed = trimBlanks(line);
            const bool blockShaped = trimmed.isEmpty() || trimmed.startsWith(u'-') ||
                                     line.startsWith(u' ') || line.startsWith(u'\t');
            if (blockShaped && seen_ <= kMaxBlockLines)
                continue;
            kept << line;
            skipping_ = false;
            continue;
        }
        if (trimBlanks(line).startsWith(QLatin1String("==> Next steps:"))) {
            skipping_ = true;
            seen_ = 0;
            continue;
        }
        if (isSystemLogLine(line))
            continue;
        kept << line;
        if (line.contains(QLatin1String("do not provide support for this old version")))
            kept << QString::fromUtf8(kOldMacOSNote);
    }
    return kept;
}

} // namespace tovr
