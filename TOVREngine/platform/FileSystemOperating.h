#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cerrno>

#include <limits>
#include <memory>
#include <optional>

namespace tovr {

enum class FileType { regular, directory, symbolicLink, other };

// The attributes of one item that the system reads or sets. Absent fields are unknown
// (when read) or left alone (when set).
struct FileAttributes {
    std::optional<qint64> size;
    std::optional<int> posixPermissions; // e.g. 0600
    std::optional<FileType> type;
    std::optional<QDateTime> modificationDate;
    bool operator==(const FileAttributes&) const = default;
};

// Which file a path names: two paths with the same identity are one file, however they are
// spelled (links, "//", a trailing "/").
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Every file operation of the system. Paths are absolute, without a trailing slash.
// Failing operations throw SystemError with the platform's message.
class FileSystemOperating {
public:
    virtual ~FileSystemOperating() = default;

    // Existence, following symbolic links.
    virtual bool fileExists(const QString& path) const = 0;
    // Existence, and whether the item is a folder.
    virtual bool fileExists(const QString& path, bool* isDirectory) const = 0;
    // An executable file exists there; never fails.
    virtual bool isExecutableFile(const QString& path) const = 0;
    // Entry names, hidden ones included, without "." and "..", in no particular order.
    virtual QStringList contentsOfDirectory(const QString& path) const = 0;
    // An existing folder is no error. A new one is never writable by group or others.
    virtual void createDirectory(const QString& path, bool withIntermediateDirectories) = 0;
    // Creates one folder, born with exactly `mode` (never wider at any moment); its parent
    // must exist, and anything already at `path` is an error.
    virtual void createDirectoryWithMode(const QString& path, int mode) = 0;
    // A folder is removed with its contents.
    virtual void removeItem(const QString& path) = 0;
    // Never over an existing item. Across file systems only a file or a link moves (a file
    // is copied beside its place, then renamed into it); a folder is refused with EXDEV.
    virtual void moveItem(const QString& from, const QString& to) = 0;
    virtual FileAttributes attributesOfItem(const QString& path) const = 0;
    // Sets the given attributes; the system sets POSIX permissions only.
    virtual void setAttributes(const FileAttributes& attributes, const QString& path) = 0;
    // The current user's home folder.
    virtual QString homeDirectory() const = 0;
    // Writes text as UTF-8; atomically means a temporary file, then a rename. A symbolic
    // link at `path` stays a link and its final target gets the text; a file that is
    // replaced keeps its permission mode, and a new one is never writable by group or others.
    virtual void write(const QString& text, const QString& path, bool atomically) = 0;
    // What a reader reads at most unless it says otherwise: a start-up file, a git
    // configuration or an agent's note is far smaller, and a larger one is not what it seems.
    static constexpr qint64 kReadLimit = qint64(4) << 20;
    // The limit of a reader that takes a file of its own whatever its size (a download).
    static constexpr qint64 kAnySize = std::numeric_limits<qint64>::max() - 1;
    // Reads a whole regular file (or one a link leads to) of at most kReadLimit bytes; throws
    // when it is missing, unreadable, larger, or not a regular file (a FIFO, a device, a
    // folder), without waiting on it and without reading more than the limit.
    virtual QByteArray readData(const QString& path) const = 0;
    // As readData(), for a file that may sensibly be larger than kReadLimit.
    virtual QByteArray readDataAtMost(const QString& path, qint64 limit) const {
        QByteArray data = readData(path);
        if (data.size() > limit)
            throw tooLargeToRead(path, limit);
        return data;
    }
    // The refusals of readers and writers, naming the file as `shown`; `kind` says what it
    // is instead ("a named pipe"), when that is known.
    static SystemError notARegularFile(const QString& shown, const QString& kind);
    static SystemError tooLargeToRead(const QString& shown, qint64 limit);
    // Writes a whole file atomically, replacing an existing one (links and mode as write()).
    virtual void writeData(const QByteArray& data, const QString& path) = 0;
    // As writeData(), but the file gets exactly `mode`, and its temporary file is created at
    // that mode in the same call that creates it: no one can open it whom the final file
    // would refuse, not even for a moment.
    virtual void writeDataWithMode(const QByteArray& data, const QString& path, int mode) = 0;
    // The first half of writeData() (writeDataWithMode() when `mode` is given): `data` is
    // written in full to a new temporary file beside the file `path` leads to, and nothing
    // else changes. Returns the temporary file, for commitDraft() or removeItem().
    virtual QString writeDraft(const QByteArray& data, const QString& path,
                               std::optional<int> mode) = 0;
    // The second half: renames `draft` over the file `path` leads to, in one step.
    virtual void commitDraft(const QString& draft, const QString& path) = 0;
    // As commitDraft(), but what was there is kept: afterwards `draft` names the file `path`
    // held at that very moment (appends made to it later included), or nothing when there was
    // none; a file that appears at `path` meanwhile is never replaced (EEXIST). Where the file
    // system cannot swap two names, a plain rename does it, and `draft` then names a copy of
    // the replaced file, read after the rename through a descriptor opened before it. With
    // `takeMode`, the new file gets the mode the replaced one had at that moment. A file under
    // more than one name (a hard link) is never replaced, which would part it from the others:
    // EMLINK. On a failure the draft stays. False, and nothing changed, where the file system
    // can do neither.
    virtual bool exchangeDraft(const QString& draft, const QString& path, bool takeMode) {
        (void)draft;
        (void)path;
        (void)takeMode;
        return false;
    }
    // Held by a writer from its last look at the file `path` leads to until it is done with it:
    // other copies of this app writing files in that folder wait meanwhile, so that none builds
    // on a file another may still take back. Nothing where the file system cannot tell them.
    virtual std::shared_ptr<void> takeTurn(const QString& path) {
        (void)path;
        return {};
    }
    // Adds `data` at the end of the existing regular file `path` leads to, in one write, as a
    // shell's `>>` does: what other programs append at the same time stays. Throws SystemError.
    virtual void appendData(const QByteArray& data, const QString& path) {
        (void)data;
        throw SystemError(ENOTSUP, QStringLiteral("Cannot append to ") + path);
    }
    // Reads a file as UTF-8, as readData() does; throws also when it is not UTF-8.
    virtual QString readText(const QString& path) const = 0;
    // The user's caches folder, created when missing.
    virtual QString cachesDirectory() = 0;
    // The user's Application Support folder; throws when it cannot be resolved or created.
    virtual QString applicationSupportDirectory(bool create) = 0;
    // The system's temporary folder.
    virtual QString temporaryDirectory() const = 0;
    // The file at `path`, links followed; absent when nothing is there or it cannot be told.
    virtual std::optional<FileIdentity> fileIdentity(const QString& path) const {
        (void)path;
        return std::nullopt;
    }
    // A folder that another user could change on the way to the file `path` names: one they
    // own, or one group or others may write (with the sticky bit only above the folder that
    // holds the file or a link on the way, where no one else can replace what is ours).
    // Absent when only this user and the superuser can change where a write of `path` lands.
    virtual std::optional<QString> folderOthersCanChange(const QString& path) const {
        (void)path;
        return std::nullopt;
    }
    // Takes write permission for group and others from the folder `path` leads to, when it is
    // this user's own; every other bit stays, and a link is never what changes. Returns the
    // folder, links resolved; throws when it cannot.
    virtual QString removeWriteForOthers(const QString& path);
};

} // namespace tovr
