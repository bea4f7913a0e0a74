/*
 * Appends a marked block of lines to a text file unless a test finds it already present. preview()
 * reads the file and builds a DiffPreview of the old and proposed contents. apply() writes that
 * preview only while the file still matches it. write() pairs the two and redoes both when apply()
 * reports a change made meanwhile, up to kWriteAttempts tries. Failures surface as a WriteError
 * whose sentence says whether the backup or the write failed.
 */
#include "platform/FileAppendWriter.h"

#include "platform/FileChecks.h"
#include "platform/LineSplitter.h"
#include "platform/PrivateFiles.h"

#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <optional>

namespace tovr {

namespace {

using WriteError = FileAppendWriter::WriteError;

// The prefix names the failed step and the underlying system sentence follows it.
QString describe(WriteError::Kind kind, const SystemError& underlying) {
    const QString prefix = kind == WriteError::Kind::backupFailed
                               ? QStringLiteral("Couldn't write backup file: ")
                               : QStringLiteral("Couldn't write file: ");
    return prefix + underlying.description();
}

// Tabs and Unicode space separators count as blanks; newlines do not, since the text is already
// split into lines.
bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// An all-blank line yields an empty view, because start meets end.
QStringView trimBlanks(QStringView line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line[start]))
        ++start;
    while (end > start && isBlank(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

// Keeps the block one blank line away from what precedes it.
QString separatorBefore(const QString& text) {
    // Empty text needs nothing, and text ending "\n\n" already has its blank line. One trailing
    // newline needs one more. No trailing newline needs two, so "a" becomes "a\n\n" before the
    // block.
    if (text.isEmpty() || text.endsWith(QStringLiteral("\n\n")))
        return {};
    if (text.endsWith(u'\n'))
        return QStringLiteral("\n");
    return QStringLiteral("\n\n");
}

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The file's bytes as readText() would give them: UTF-8, a leading byte-order mark dropped.
std::optional<QString> decodeText(const QByteArray& bytes) {
    // Stateless, so invalid or truncated UTF-8 sets an error; the caller then sees no text and
    // treats the file as changed.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

FileAppendWriter::WriteError::WriteError(Kind kind, SystemError underlying)
    : Error(describe(kind, underlying)), kind_(kind), underlying_(std::move(underlying)) {}

QString FileAppendWriter::DiffPreview::backupClause() const {
    return backupPath.isEmpty() ? QString() : QStringLiteral(" (backup at ") + backupPath + u')';
}

FileAppendWriter::FileAppendWriter(QString target, std::shared_ptr<FileSystemOperating> fs,
                                   Marker marker, Clock clock)
    : target_(std::move(target)), fs_(std::move(fs)), marker_(std::move(marker)),
      clock_(std::move(clock)) {}

QString FileAppendWriter::markerComment(const QString& label, const QDateTime& date,
                                        const Marker& marker) {
    QString line = QStringLiteral("# ");
    // The line is "# ", then, when dated, a yyyy-MM-dd local date and a space, then the word, an
    // em dash and the label. The C locale keeps the digits plain.
    if (marker.dated)
        line += QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd")) + u' ';
    return line + marker.word + QStringLiteral(" \u2014 ") + label;
}

bool FileAppendWriter::anyActiveLine(QStringView text,
                                     const std::function<bool(QStringView)>& matches) {
    for (const QString& line : splitTextLines(text)) {
        const QStringView trimmed = trimBlanks(line);
        // Lines that start with '#' after trimming never count, so a commented-out copy does not
        // stop an append.
        if (!trimmed.startsWith(u'#') && matches(trimmed))
            return true;
    }
    return false;
}

bool FileAppendWriter::containsActiveLine(QStringView text, const QStringList& needles) {
    return anyActiveLine(text, [&](QStringView line) {
        for (const QString& needle : needles)
            if (line.contains(needle))
                return true;
        return false;
    });
}

FileAppendWriter::DiffPreview FileAppendWriter::append(const QString& line, const QString& label,
                                                       const QString& needle,
                                                       bool activeLineOnly) const {
    // The line is split on newlines, so a multi-line value joins the block one line at a time.
    return write(line.split(u'\n'), label, [&](const QString& old) {
        return activeLineOnly ? containsActiveLine(old, QStringList{needle}) : old.contains(needle);
    });
}

FileAppendWriter::DiffPreview
FileAppendWriter::write(const QStringList& lines, const QString& label,
                        const std::function<bool(const QString&)>& isPresent) const {
    for (int attempt = 1;; ++attempt) {
        DiffPreview result = preview(lines, label, isPresent);
        // A retry means the file changed between preview and apply, so the preview was rebuilt on
        // top of that change.
        result.keptAnotherChange = attempt > 1;
        try {
            apply(result);
            return result;
        } catch (const WriteError& error) {
            // Only a stale-file failure is retried; any other failure, and a failure on the last
            // attempt, propagates.
            if (attempt == kWriteAttempts || !ChangedMeanwhile::is(error.underlying()))
                throw;
        }
    }
}

FileAppendWriter::DiffPreview
FileAppendWriter::preview(const QStringList& lines, const QString& label,
                          const std::function<bool(const QString&)>& isPresent) const {
    DiffPreview preview;
    preview.path = target_;
    preview.wasCreated = !fs_->fileExists(target_);
    // A file that exists but cannot be read throws here: treating it as empty would
    // replace the user's file with the block alone. A file that is not there has nothing
    // to back up, and a file at the backup's name is left alone.
    if (!preview.wasCreated) {
        preview.originalContents = fs_->readText(target_);
        preview.backupPath = backupPathFor(*fs_, target_, fs_->readData(target_));
    }

    const QString& old = preview.originalContents;
    // When the block is present, the proposed contents equal the original and apply() writes
    // nothing.
    preview.alreadySet = isPresent(old);
    if (preview.alreadySet) {
        preview.proposedContents = old;
    } else {
        // An injected clock fixes the marker's date; without one, the current time is used.
        const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
        preview.linesAdded << markerComment(label, now, marker_);
        preview.linesAdded << lines;
        preview.proposedContents =
            old + separatorBefore(old) + preview.linesAdded.join(u'\n') + u'\n';
    }
    return preview;
}

void FileAppendWriter::apply(const DiffPreview& preview) const {
    if (preview.alreadySet)
        return;

    // A review sheet may apply a preview long after it was made; if the file changed in
    // the meantime, writing the preview would throw that change away.
    const bool exists = fs_->fileExists(preview.path);
    // A file that appeared or vanished since the preview flips this to false.
    bool unchanged = exists != preview.wasCreated;
    QByteArray originalBytes;
    // Only the existing-file branch passes this mode on; a new file leaves it at 0600 unused.
    int originalMode = 0600;
    if (unchanged && exists) {
        try {
            originalBytes = fs_->readData(preview.path);
            originalMode = backupModeOf(*fs_, preview.path);
        } catch (const SystemError& error) {
            throw WriteError(WriteError::Kind::writeFailed, error);
        }
        unchanged = decodeText(originalBytes) == preview.originalContents;
    }
    if (!unchanged)
        throw WriteError(
            WriteError::Kind::writeFailed,
            SystemError(ESTALE, shownFromHome(*fs_, preview.path) +
                                    QStringLiteral(" changed since it was shown, so nothing "
                                                   "was written to it.")));

    // A leading byte-order mark is put back, since the decoded text dropped it and the rewrite
    // would otherwise lose it.
    const bool hasByteOrderMark = originalBytes.startsWith(kByteOrderMark);
    const QString text =
        hasByteOrderMark ? QChar(0xFEFF) + preview.proposedContents : preview.proposedContents;
    try {
        if (preview.wasCreated)
            replaceIfUnchanged(*fs_, preview.path, text.toUtf8(), std::nullopt, std::nullopt);
        else
            writeWithBackup(*fs_, preview.path, text.toUtf8(), std::nullopt, preview.backupPath,
                            originalBytes, originalMode);
    } catch (const BackupError& error) {
        // A backup failure keeps its own wording.
        throw WriteError(WriteError::Kind::backupFailed, error);
    } catch (const SystemError& error) {
        throw WriteError(WriteError::Kind::writeFailed, error);
    }
}

} // namespace tovr
