#include "platform/PrivateFiles.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"

#include <cerrno>
#include <mutex>

namespace tovr {

int backupModeOf(const FileSystemOperating& fs, const QString& path) {
    const FileAttributes attributes = fs.attributesOfItem(path);
    if (attributes.type == FileType::symbolicLink || !attributes.posixPermissions)
        return 0600;
    return *attributes.posixPermissions & ~022;
}

ChangedMeanwhile::ChangedMeanwhile(const FileSystemOperating& fs, const QString& path)
    : SystemError(ESTALE, shownFromHome(fs, path) +
                              QStringLiteral(" changed while it was being updated, so nothing "
                                             "was written to it. Try again.")) {}

bool ChangedMeanwhile::is(const SystemError& error) {
    return error.code() == ESTALE;
}

QString keptAnotherChange(const FileSystemOperating& fs, const QString& path) {
    return QStringLiteral("Another program changed %1 while it was being updated; its change "
                          "was kept.")
        .arg(shownFromHome(fs, path));
}

namespace {

// The file holds `expected` (is missing, when that is absent): no one wrote it since we read
// it. Read afresh, not judged by size and time, which a quick second write can keep.
bool stillHolds(const FileSystemOperating& fs, const QString& path,
                const std::optional<QByteArray>& expected) {
    if (!expected)
        return !fs.fileExists(path);
    try {
        return fs.readData(path) == *expected;
    } catch (const Error&) {
        return false;
    }
}

// Held from the last look at a file to its rename: two writers of this process never both
// see the file unchanged and then both replace it (other copies of the app wait on takeTurn()).
// Other programs are caught by the look, and by what the rename replaced.
std::mutex renames;

bool startsWithData(const FileSystemOperating& fs, const QString& path, const QByteArray& data) {
    try {
        return fs.readData(path).startsWith(data);
    } catch (const Error&) {
        return false;
    }
}

bool mayReplace(const FileSystemOperating& fs, const QString& backupPath,
                const QByteArray& original) {
    FileAttributes attributes;
    try {
        attributes = fs.attributesOfItem(backupPath);
    } catch (const Error&) {
        return !entryExists(fs, backupPath);
    }
    if (attributes.type != FileType::regular || attributes.size.value_or(0) > original.size())
        return false;
    try {
        return original.startsWith(fs.readData(backupPath));
    } catch (const Error&) {
        return false;
    }
}

// Puts back the file an exchange took out of `path` (now at `draft`), with whatever was
// appended to ours (`data`) in between, so that the other writer's change stays and ours is
// undone.
void putBack(FileSystemOperating& fs, const QString& draft, const QString& path,
             const QByteArray& data) {
    try {
        if (!fs.exchangeDraft(draft, path, false))
            return;
    } catch (const Error&) {
        removeQuietly(fs, draft);
        return;
    }
    QByteArray ours;
    try {
        ours = fs.readData(draft);
    } catch (const Error&) {
    }
    removeQuietly(fs, draft);
    if (ours.size() <= data.size() || !ours.startsWith(data))
        return;
    // Lines appended to ours in that moment follow the other program's file, added as they
    // were, so that no one else's append is lost on the way.
    try {
        fs.appendData(ours.mid(data.size()), path);
    } catch (const Error&) {
    }
}

// A file with other names (hard links) is changed where it is, so that every name sees the
// change: an append, in one write, as a shell's `>>` makes it. Any other change is refused.
void appendInPlace(FileSystemOperating& fs, const QString& path, const QByteArray& data,
                   const std::optional<QByteArray>& expected) {
    if (!expected || !data.startsWith(*expected))
        throw SystemError(EMLINK, shownFromHome(fs, path) +
                                      QStringLiteral(" has more than one name (a hard link), so "
                                                     "it was left as it is: a new copy would "
                                                     "part it from its other names."));
    const QByteArray added = data.mid(expected->size());
    fs.appendData(added, path);
    QByteArray now;
    try {
        now = fs.readData(path);
    } catch (const Error&) {
    }
    if (!now.startsWith(*expected) || now.indexOf(added, expected->size()) < 0)
        throw ChangedMeanwhile(fs, path);
}

// Puts `draft` (holding `data`) in place of `path`, which held `expected` at the last look (was
// missing, when that is absent), and then looks at what it replaced: another program may have
// changed the file between that look and this step. Where it did, its file goes back and
// ChangedMeanwhile sends the writer to start again from it, so no line it wrote is lost. With
// `takeMode`, the new file keeps the mode the old one has at that moment.
void commitOver(FileSystemOperating& fs, const QString& draft, const QString& path,
                const QByteArray& data, const std::optional<QByteArray>& expected, bool takeMode) {
    bool exchanged = false;
    try {
        exchanged = fs.exchangeDraft(draft, path, takeMode);
    } catch (const SystemError& error) {
        removeQuietly(fs, draft);
        // It appeared, went, or was replaced, since the last look.
        if (error.code() == EEXIST || error.code() == ENOENT || error.code() == ESTALE)
            throw ChangedMeanwhile(fs, path);
        if (error.code() != EMLINK)
            throw;
        appendInPlace(fs, path, data, expected);
        return;
    }
    if (!exchanged) {
        // What the rename replaces is gone with it; only a change made over ours can be seen.
        fs.commitDraft(draft, path);
        if (!startsWithData(fs, path, data))
            throw ChangedMeanwhile(fs, path);
        return;
    }
    if (!entryExists(fs, draft))
        return; // there was no file, and none appeared
    std::optional<QByteArray> replaced;
    try {
        replaced = fs.readData(draft);
    } catch (const Error&) {
    }
    if (expected && replaced == *expected) {
        removeQuietly(fs, draft);
        return;
    }
    putBack(fs, draft, path, data);
    throw ChangedMeanwhile(fs, path);
}

QString writeDraftBackup(FileSystemOperating& fs, const QString& backupPath,
                         const QByteArray& bytes, int mode) {
    if (!mayReplace(fs, backupPath, bytes))
        throw SystemError(EEXIST, backupPath + QStringLiteral(" was not written by this app, so "
                                                              "it is left as it is"));
    return fs.writeDraft(bytes, backupPath, mode);
}

} // namespace

QString backupPathFor(const FileSystemOperating& fs, const QString& path,
                      const QByteArray& original) {
    const QString first = path + QStringLiteral(".bak");
    if (mayReplace(fs, first, original))
        return first;
    for (int n = 1; n <= 99; ++n)
        if (const QString next = first + u'.' + QString::number(n); mayReplace(fs, next, original))
            return next;
    return first; // the write refuses it and says why
}

void writeWithBackup(FileSystemOperating& fs, const QString& path, const QByteArray& data,
                     std::optional<int> mode, const QString& backupPath, const QByteArray& original,
                     int backupMode) {
    // Both files are written whole beside their places before either is renamed: on a full
    // disk the earlier backup stays unless the new file could be written too.
    QString draftBackup;
    try {
        draftBackup = writeDraftBackup(fs, backupPath, original, backupMode);
    } catch (const SystemError& error) {
        throw BackupError(error);
    }
    QString draft;
    try {
        draft = fs.writeDraft(data, path, mode);
    } catch (const SystemError&) {
        removeQuietly(fs, draftBackup);
        throw;
    }
    std::lock_guard guard(renames);
    const auto turn = fs.takeTurn(path);
    if (!stillHolds(fs, path, original)) {
        removeQuietly(fs, draft);
        removeQuietly(fs, draftBackup);
        throw ChangedMeanwhile(fs, path);
    }
    try {
        fs.commitDraft(draftBackup, backupPath);
    } catch (const SystemError& error) {
        removeQuietly(fs, draft);
        throw BackupError(error);
    }
    commitOver(fs, draft, path, data, original, !mode);
}

void replaceIfUnchanged(FileSystemOperating& fs, const QString& path, const QByteArray& data,
                        std::optional<int> mode, const std::optional<QByteArray>& expected) {
    const QString draft = fs.writeDraft(data, path, mode);
    std::lock_guard guard(renames);
    const auto turn = fs.takeTurn(path);
    if (!stillHolds(fs, path, expected)) {
        removeQuietly(fs, draft);
        throw ChangedMeanwhile(fs, path);
    }
    commitOver(fs, draft, path, data, expected, !mode);
}

void writePrivateText(FileSystemOperating& fs, const QString& text, const QString& path) {
    fs.writeDataWithMode(text.toUtf8(), path, 0600);
}

} // namespace tovr
