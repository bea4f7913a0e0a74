#pragma once

#include "platform/Error.h"
#include "platform/FileSystemOperating.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovr {

// Files that may hold a key or a token (a start-up file, an agent's configuration, their
// backups) never become readable by more people than their owner allowed, not even for a
// moment: each is created at its final mode, and an atomic write keeps it.

// The mode a copy of `path` gets: the file's own without write access for group and others,
// or 0600 when it is a symbolic link (whose own mode says nothing of the file it leads to)
// or its mode is unknown. Throws SystemError when the file cannot be examined.
int backupModeOf(const FileSystemOperating& fs, const QString& path);

// The backup of a file could not be made; nothing was changed.
class BackupError : public SystemError {
public:
    explicit BackupError(const SystemError& cause) : SystemError(cause) {}
};

// Another program changed the file between our read and our rename; nothing was changed.
// The sentence names the file as the user reads it.
class ChangedMeanwhile : public SystemError {
public:
    ChangedMeanwhile(const FileSystemOperating& fs, const QString& path);
    // The error is one of these, whatever type it was caught as.
    static bool is(const SystemError& error);
};

// What a writer says once it started again from another program's change to `path` and
// wrote over it: that change is kept.
QString keptAnotherChange(const FileSystemOperating& fs, const QString& path);

// How often a writer that met another writer starts again from what is there now.
inline constexpr int kWriteAttempts = 3;

// Where the backup of `path`, which holds `original`, goes: "<path>.bak", or when something
// there may not be replaced, the first of "<path>.bak.1" to "<path>.bak.99" that may be. A
// backup is replaced only when it is a file whose every byte is still at the start of
// `original`, which the new backup keeps: what we saved before an append always is, and
// replacing it loses nothing. Anything else there (the user's own copy, a link, a folder) is
// not ours and is left as it is. Never throws.
QString backupPathFor(const FileSystemOperating& fs, const QString& path,
                      const QByteArray& original);

// Replaces `path` with `data` (at `mode` when given, else as writeData() would) after
// saving `original` as `backupPath` at `backupMode`, and changes nothing unless both files
// could be written whole: each is written beside its place first, and only then is each
// renamed into place, the backup first, provided `path` still holds `original` just before:
// else ChangedMeanwhile. What another program wrote in the moment between that look and the
// rename stays too: its file is put back, and ChangedMeanwhile sends the writer to start again.
// What is at `backupPath` is replaced only as backupPathFor() allows. Without `mode`, the file
// keeps the mode it has at the rename. A file with other names (hard links) is appended to in
// place where `data` is `original` and more, and otherwise left alone with a SystemError.
// Throws BackupError when the backup cannot be made, SystemError when the file cannot be
// written.
void writeWithBackup(FileSystemOperating& fs, const QString& path, const QByteArray& data,
                     std::optional<int> mode, const QString& backupPath, const QByteArray& original,
                     int backupMode);

// Replaces `path` with `data` in one rename (at `mode` when given, else as writeData() would),
// provided it still holds `expected` just before, or is still missing when `expected` is
// absent, up to the rename itself; else throws ChangedMeanwhile and changes nothing. Mode and
// hard links as writeWithBackup(). Throws SystemError.
void replaceIfUnchanged(FileSystemOperating& fs, const QString& path, const QByteArray& data,
                        std::optional<int> mode, const std::optional<QByteArray>& expected);

// Writes `text` to `path` atomically at 0600, the mode it is created with. A write that
// fails leaves `path` as it was (missing, if it was). Throws SystemError.
void writePrivateText(FileSystemOperating& fs, const QString& text, const QString& path);

} // namespace tovr
