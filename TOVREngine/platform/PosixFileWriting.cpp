#include "platform/PosixFileWriting.h"

#include "platform/DraftFiles.h"
#include "platform/Error.h"
#include "platform/RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovr {

namespace {

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void writeAll(int fd, const QByteArray& data, const QString& path) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, QStringLiteral("Cannot write"), path);
        }
        p += n;
        left -= n;
    }
}

// Opens a new file at `mode` (O_EXCL: never one that is there already) and brings it to
// exactly `mode`. The umask can only have taken bits away, so the file is never wider than
// `mode`, from its creation on; what the umask took is given back. An absent mode gives
// kNewFileMode less the umask. Returns the descriptor or -1 (errno).
int createExclusive(const QString& file, std::optional<mode_t> mode,
                    const LiveFileSystem::CreationObserver& observe) {
    const int fd = ::open(native(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          mode.value_or(kNewFileMode));
    if (fd < 0)
        return -1;
    if (observe)
        observe(file);
    struct stat st {};
    if (mode &&
        (::fstat(fd, &st) != 0 || ((st.st_mode & 07777) != *mode && ::fchmod(fd, *mode) != 0))) {
        const int error = errno;
        ::close(fd);
        ::unlink(native(file).constData());
        errno = error;
        return -1;
    }
    return fd;
}

// What a new file must not take the place of: a folder, another kind of file, or a file its
// owner took away their own right to write (a rename would replace it all the same).
void checkReplaceable(const struct stat& st, const QString& path) {
    if (S_ISDIR(st.st_mode))
        fail(EISDIR, QStringLiteral("Cannot write"), path);
    if (!S_ISREG(st.st_mode))
        throw FileSystemOperating::notARegularFile(path, RegularFileReader::kindOf(st.st_mode));
    if (!(st.st_mode & S_IWUSR))
        throw SystemError(EACCES, path + QStringLiteral(" is read-only, so it was left as it is. "
                                                        "To let this app change it, make it "
                                                        "writable (chmod u+w), then try again."));
}

// As checkReplaceable(), and the file has no other name: those would keep the old text.
void checkSwappable(const struct stat& st, const QString& path) {
    checkReplaceable(st, path);
    if (st.st_nlink > 1)
        fail(EMLINK, QStringLiteral("Cannot replace a file with other names (hard links):"), path);
}

struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A file system that cannot make this change in one step says so before it changes anything.
bool refusedByFileSystem(int error) {
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
           error == EXDEV || error == EPERM;
}

// Brings the open draft to the mode `st` tells, unless it has it.
void takeModeOf(int draft, const struct stat& st, const QString& path) {
    struct stat mine {};
    const mode_t mode = st.st_mode & 07777;
    if (::fstat(draft, &mine) != 0 ||
        ((mine.st_mode & 07777) != mode && ::fchmod(draft, mode) != 0))
        fail(errno, QStringLiteral("Cannot set the permissions of"), path);
}

// Copies the open file `fd`, from its start, to a new file `copy` born at `mode`.
void copyOpenFile(int fd, const QString& copy, mode_t mode,
                  const LiveFileSystem::CreationObserver& observe, const QString& path) {
    const int out = createExclusive(copy, mode, observe);
    if (out < 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
    try {
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buffer.data(), static_cast<size_t>(buffer.size()), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(errno, QStringLiteral("Cannot replace"), path);
            if (n == 0)
                break;
            writeAll(out, QByteArray::fromRawData(buffer.constData(), n), path);
            at += n;
        }
    } catch (...) {
        ::close(out);
        ::unlink(native(copy).constData());
        throw;
    }
    if (::close(out) != 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
}

using NameChange = LiveFileSystem::NameChange;

// The swap made with a plain rename, where the file system has none. The file `to` names is
// held open across the rename, so that what it held then, appends other programs made through
// descriptors they opened earlier included, is copied to the draft's name after it, at the
// mode it had. Only a file put in its place between the last look, right before the rename,
// and the rename itself is replaced unseen, and never one of this app's (FolderTurn).
void replaceKeepingACopy(const QString& draft, const QString& target, const QString& path, int ours,
                         bool takeMode, const LiveFileSystem::NameChangeCall& change,
                         const LiveFileSystem::CreationObserver& observe) {
    const QByteArray to = native(target);
    OpenFile held;
    struct stat was {};
    for (int look = 0;; ++look) {
        held.fd = ::open(to.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (held.fd < 0 || ::fstat(held.fd, &was) != 0)
            fail(errno, QStringLiteral("Cannot replace"), path);
        checkSwappable(was, path);
        if (takeMode)
            takeModeOf(ours, was, path);
        struct stat named {};
        if (::lstat(to.constData(), &named) == 0 && named.st_dev == was.st_dev &&
            named.st_ino == was.st_ino)
            break;
        ::close(held.fd);
        held.fd = -1;
        if (look == 2)
            fail(ESTALE, QStringLiteral("Cannot replace"), path);
    }
    if (change(NameChange::replace, native(draft), to) != 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
    if (::fstat(held.fd, &was) != 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
    if (takeMode)
        takeModeOf(ours, was, path);
    copyOpenFile(held.fd, draft, was.st_mode & 07777, observe, path);
}

// A rename that never replaces, where the file system has none: a second name for the draft,
// which fails where something is there, then the draft's own name goes. Where there are no
// hard links either, a look and a plain rename.
void createWithoutReplacing(const QByteArray& from, const QByteArray& to, const QString& path,
                            const LiveFileSystem::NameChangeCall& change) {
    if (change(NameChange::link, from, to) == 0) {
        if (::unlink(from.constData()) != 0)
            fail(errno, QStringLiteral("Cannot replace"), path);
        return;
    }
    if (errno == EEXIST || !refusedByFileSystem(errno))
        fail(errno, QStringLiteral("Cannot replace"), path);
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        fail(EEXIST, QStringLiteral("Cannot replace"), path);
    if (change(NameChange::replace, from, to) != 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
}

} // namespace

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void fail(int code, const QString& what, const QString& path) {
    throw SystemError::fromErrno(code, what + u' ' + path);
}

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Writes `data` into `fd` and closes it (on failure too); `sync` makes it durable first.
void fillAndClose(int fd, const QByteArray& data, const QString& path, bool sync) {
    try {
        writeAll(fd, data, path);
        if (sync && ::fsync(fd) != 0)
            fail(errno, QStringLiteral("Cannot write"), path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail(errno, QStringLiteral("Cannot write"), path);
}

// Writes `data` in full to a new temporary file beside `path` (after following its links),
// so that renaming it over the target replaces the file in one step. The new file's mode
// is `wanted`, else the replaced file's, else the default; the temporary file has it from
// its creation. Returns the temporary file.
QString stageAtomically(const QByteArray& data, const QString& path, std::optional<int> wanted,
                        const LiveFileSystem::CreationObserver& observe) {
    const QString target = LiveFileSystem::resolveLinkChain(path);
    struct stat existing {};
    const bool exists = ::stat(native(target).constData(), &existing) == 0;
    if (exists)
        checkReplaceable(existing, path);
    std::optional<mode_t> mode;
    if (wanted)
        mode = static_cast<mode_t>(*wanted) & 07777;
    else if (exists)
        mode = existing.st_mode & 07777;

    const QString dir = parentOf(target);
    removeStaleDrafts(dir, fileNameOf(target));
    QString temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = dir + u'/' + draftFileName(fileNameOf(target));
        fd = createExclusive(temp, mode, observe);
        if (fd < 0 && (errno != EEXIST || attempt > 8))
            fail(errno, QStringLiteral("Cannot write"), path);
    }
    try {
        fillAndClose(fd, data, path, true);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
    return temp;
}

// Renames a draft file over the file `path` leads to; the draft file is gone either way.
void commitAtomically(const QString& draft, const QString& path) {
    try {
        const QString target = LiveFileSystem::resolveLinkChain(path);
        if (::rename(native(draft).constData(), native(target).constData()) != 0)
            fail(errno, QStringLiteral("Cannot replace"), path);
    } catch (...) {
        ::unlink(native(draft).constData());
        throw;
    }
}

// Opens `path` for writing (with `flags` besides), without waiting on a FIFO, and keeps it open
// only when it is a regular file. Returns the descriptor.
int openRegularFile(const QString& path, int flags) {
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags, kNewFileMode);
    if (fd < 0)
        fail(errno, QStringLiteral("Cannot write"), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString kind = RegularFileReader::kindOf(st.st_mode);
        ::close(fd);
        throw FileSystemOperating::notARegularFile(path, kind);
    }
    return fd;
}

void writePlain(const QByteArray& data, const QString& path) {
    // Nothing truncated before it is known to be a file.
    const int fd = openRegularFile(path, O_CREAT);
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error, QStringLiteral("Cannot write"), path);
    }
    fillAndClose(fd, data, path, false);
}

bool exchangeAtomically(const QString& draft, const QString& path, bool takeMode,
                        const LiveFileSystem::NameChangeCall& change,
                        const LiveFileSystem::CreationObserver& observe) {
    const QString target = LiveFileSystem::resolveLinkChain(path);
    const QByteArray from = native(draft);
    const QByteArray to = native(target);
    // Held open, so that its mode follows the replaced file's whatever name it has by then.
    OpenFile ours;
    ours.fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (ours.fd < 0)
        fail(errno, QStringLiteral("Cannot replace"), path);
    struct stat was {};
    const bool exists = ::lstat(to.constData(), &was) == 0;
    if (exists) {
        checkSwappable(was, path);
        if (takeMode)
            takeModeOf(ours.fd, was, path);
    }
    if (change(exists ? NameChange::exchange : NameChange::createOnly, from, to) == 0) {
        // What it replaced is at the draft's name now, with the mode it had in that moment.
        if (exists && takeMode && ::lstat(from.constData(), &was) == 0)
            takeModeOf(ours.fd, was, path);
        return true;
    }
    if (!refusedByFileSystem(errno))
        fail(errno, QStringLiteral("Cannot replace"), path);
    if (exists)
        replaceKeepingACopy(draft, target, path, ours.fd, takeMode, change, observe);
    else
        createWithoutReplacing(from, to, path, change);
    return true;
}

FolderTurn::FolderTurn(const QString& path) {
    QString folder;
    try {
        folder = parentOf(LiveFileSystem::resolveLinkChain(path));
    } catch (const Error&) {
        return; // a link loop, which the write itself reports
    }
    fd_ = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderTurn::~FolderTurn() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tovr
