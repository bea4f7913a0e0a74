/*
 * Reads a whole file into memory only after checking that it is a regular file no larger than a
 * caller's limit, first by path and then again on the opened descriptor. read() checks with stat,
 * opens without blocking, checks again with fstat, then reads in blocking mode in 64 KiB chunks.
 * kindOf() supplies the noun for the refusal message. System errors name the host path, while
 * refusals for kind or size name the file as `shown`.
 */
#include "platform/RegularFileReader.h"

#include "platform/Error.h"
#include "platform/FileSystemOperating.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovr {

namespace {

// Turns an errno into a SystemError naming the host path; callers pass errno at once, before
// another call can overwrite it.
[[noreturn]] void cannotRead(int code, const QString& path) {
    throw SystemError::fromErrno(code, QStringLiteral("Cannot read ") + path);
}

} // namespace

QString RegularFileReader::kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return {};
}

QByteArray RegularFileReader::read(const QString& path, qint64 limit, const QString& shown) {
    // A FIFO blocks the open and a device never ends: look before opening, open without
    // waiting, and look again at what was opened, which may have been swapped in between.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        cannotRead(errno, path);
    if (!S_ISREG(st.st_mode))
        throw FileSystemOperating::notARegularFile(shown, kindOf(st.st_mode));
    if (st.st_size > limit)
        throw FileSystemOperating::tooLargeToRead(shown, limit);
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO took the file's place after
    // the stat; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        cannotRead(errno, path);
    QByteArray data;
    try {
        if (::fstat(fd, &st) != 0)
            cannotRead(errno, path);
        if (!S_ISREG(st.st_mode))
            throw FileSystemOperating::notARegularFile(shown, kindOf(st.st_mode));
        if (st.st_size > limit)
            throw FileSystemOperating::tooLargeToRead(shown, limit);
        // Blocking mode is restored so that read() waits for data instead of failing with EAGAIN.
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            cannotRead(errno, path);
        data.reserve(static_cast<qsizetype>(st.st_size));
        char buffer[64 * 1024];
        // One byte past the limit tells a file that grew while it was read.
        for (qint64 left = limit + 1; left > 0;) {
            const ssize_t n =
                ::read(fd, buffer, static_cast<size_t>(std::min<qint64>(left, sizeof buffer)));
            if (n > 0) {
                data.append(buffer, n);
                left -= n;
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                cannotRead(errno, path);
            }
        }
        if (data.size() > limit)
            throw FileSystemOperating::tooLargeToRead(shown, limit);
    } catch (...) {
        ::close(fd);
        // Every thrown path closes the descriptor before the exception goes on.
        throw;
    }
    ::close(fd);
    return data;
}

} // namespace tovr
