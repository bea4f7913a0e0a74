#include "platform/PrivateFiles.h"

#include "platform/Error.h"
#include "platform/FileChecks.h"

#include <cerrno>

namespace tovr {

int backupModeOf(const FileSystemOperating& fs, const QString& path) {
    const FileAttributes attributes = fs.attributesOfItem(path);
    if (attributes.type == FileType::symbolicLink || !attributes.posixPermissions)
        return 0600;
    return *attributes.posixPermissions & ~022;
}

namespace {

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

QString stageBackup(FileSystemOperating& fs, const QString& backupPath, const QByteArray& bytes,
                    int mode) {
    if (!mayReplace(fs, backupPath, bytes))
        throw SystemError(EEXIST, backupPath + QStringLiteral(" was not written by this app, so "
                                                              "it is left as it is"));
    return fs.stageData(bytes, backupPath, mode);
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
    QString stagedBackup;
    try {
        stagedBackup = stageBackup(fs, backupPath, original, backupMode);
    } catch (const SystemError& error) {
        throw BackupError(error);
    }
    QString staged;
    try {
        staged = fs.stageData(data, path, mode);
    } catch (const SystemError&) {
        removeQuietly(fs, stagedBackup);
        throw;
    }
    try {
        fs.commitStaged(stagedBackup, backupPath);
    } catch (const SystemError& error) {
        removeQuietly(fs, staged);
        throw BackupError(error);
    }
    fs.commitStaged(staged, path);
}

void writePrivateText(FileSystemOperating& fs, const QString& text, const QString& path) {
    fs.writeDataWithMode(text.toUtf8(), path, 0600);
}

} // namespace tovr
