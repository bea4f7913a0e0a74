#include "services/InstallOutputFilter.h"

#include <QRegularExpression>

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

} // namespace

QStringList InstallOutputFilter::filter(const QStringList& lines) {
    return Incremental().feed(lines);
}

QStringList InstallOutputFilter::Incremental::feed(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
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
