#include "platform/PosixFileWriting.h"

#include "platform/DraftFiles.h"
#include "platform/Error.h"
#include "platform/RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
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
    if (exists && S_ISDIR(existing.st_mode))
        fail(EISDIR, QStringLiteral("Cannot write"), path);
    if (exists && !S_ISREG(existing.st_mode))
        throw FileSystemOperating::notARegularFile(path,
                                                   RegularFileReader::kindOf(existing.st_mode));
    // Its owner took away their own right to write it: a rename would replace it all the same.
    if (exists && !(existing.st_mode & S_IWUSR))
        throw SystemError(EACCES, path + QStringLiteral(" is read-only, so it was left as it is. "
                                                        "To let this app change it, make it "
                                                        "writable (chmod u+w), then try again."));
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

} // namespace tovr
