#include "ui/views/LiveLogLines.h"

#include "platform/ReleaseOnWorker.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tovr {

LiveLogLines::~LiveLogLines() {
    releaseOnWorker(std::move(lines_));
}

int LiveLogLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant LiveLogLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const QString& line = lines_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown(line);
    case kIdentifierRole:
        return identify_ ? identify_(line) : QString();
    default:
        return {};
    }
}

void LiveLogLines::append(const QStringList& from, qsizetype start, qsizetype count) {
    // The rows end up as many as the source's lines: room for those at once when a flood has
    // them waiting, else half as much again, so a trickle does not copy every frame.
    if (lines_.capacity() < from.size())
        lines_.reserve(std::max(from.size(), lines_.size() + lines_.size() / 2));
    beginInsertRows({}, int(lines_.size()), int(lines_.size() + count - 1));
    for (qsizetype i = start; i < start + count; ++i)
        lines_.append(from.at(i));
    endInsertRows();
}

namespace {

// A character that may join the one before it into one grapheme cluster, or any character a
// cluster can be made of beyond Latin-1: a line without one has no long cluster to look for.
bool mayJoin(QChar c) {
    return c.unicode() >= 0x300;
}

// `text` with each grapheme cluster longer than kLongestCluster cut to its start and an
// ellipsis: a text layout shapes a cluster as a whole, and one of ten thousand joiners and
// marks takes a paint far past a frame.
QString withShortClusters(const QString& text) {
    if (std::none_of(text.begin(), text.end(), mayJoin))
        return text;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    QString result;
    bool cut = false;
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        const qsizetype length = end - start;
        if (length > LiveLogLines::kLongestCluster) {
            if (!cut)
                result = text.left(start);
            cut = true;
            qsizetype kept = LiveLogLines::kLongestCluster;
            if (text.at(start + kept - 1).isHighSurrogate())
                --kept;
            result += QStringView(text).mid(start, kept);
            result += u'…';
        } else if (cut) {
            result += QStringView(text).mid(start, length);
        }
        start = end;
    }
    return cut ? result : text;
}

} // namespace

QString LiveLogLines::shown(const QString& line) {
    if (line.size() <= kShownCharacters)
        return withShortClusters(line);
    // Never half a surrogate pair at the cut.
    const qsizetype cut =
        line.at(kShownCharacters - 1).isHighSurrogate() ? kShownCharacters - 1 : kShownCharacters;
    return withShortClusters(line.left(cut)) + u'…';
}

} // namespace tovr
