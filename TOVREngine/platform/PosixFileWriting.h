#pragma once

#include "platform/LiveFileSystem.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace tovr {

// How the live file system writes a file: in place, appended, or staged beside it and renamed
// over it. POSIX only.

// The shell runs some of what we write and agents load some as instructions: nothing we
// create is writable by group or others, whatever the umask lets through.
inline constexpr mode_t kNewFileMode = 0644;

// `path` in the file system's own encoding.
QByteArray native(const QString& path);
// Throws the SystemError for `code`, saying what could not be done to `path`.
[[noreturn]] void fail(int code, const QString& what, const QString& path);
// The folder that holds `path`.
QString parentOf(const QString& path);

// Writes `data` into `fd` and closes it (on failure too); `sync` makes it durable first.
void fillAndClose(int fd, const QByteArray& data, const QString& path, bool sync);
// Writes `data` in full to a new temporary file beside `path` (after following its links),
// so that renaming it over the target replaces the file in one step. The new file's mode
// is `wanted`, else the replaced file's, else the default; the temporary file has it from
// its creation. Returns the temporary file.
QString stageAtomically(const QByteArray& data, const QString& path, std::optional<int> wanted,
                        const LiveFileSystem::CreationObserver& observe);
// Renames a draft file over the file `path` leads to; the draft file is gone either way.
void commitAtomically(const QString& draft, const QString& path);
// LiveFileSystem::exchangeDraft(), whose names change through `change`.
bool exchangeAtomically(const QString& draft, const QString& path, bool takeMode,
                        const LiveFileSystem::NameChangeCall& change,
                        const LiveFileSystem::CreationObserver& observe);
// Held by a writer of this app from its last look at the file `path` leads to until it is
// done with it: other copies of the app writing that folder wait, so that none renames over,
// or builds on, a file another has just put in place and may take back. Where the folder
// cannot be locked, they do not wait. Released when it goes.
class FolderTurn {
public:
    explicit FolderTurn(const QString& path);
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    ~FolderTurn();

private:
    int fd_ = -1;
};
// Opens `path` for writing (with `flags` besides), without waiting on a FIFO, and keeps it open
// only when it is a regular file. Returns the descriptor.
int openRegularFile(const QString& path, int flags);
// Writes `data` over the file at `path` in place, creating it when it is not there.
void writePlain(const QByteArray& data, const QString& path);

} // namespace tovr
