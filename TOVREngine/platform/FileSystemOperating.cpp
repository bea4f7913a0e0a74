/*
 * Defaults shared by every FileSystemOperating. removeWriteForOthers refuses with ENOTSUP unless
 * overridden, and the two refusal builders return SystemErrors with EINVAL or EFBIG for readers
 * and writers.
 */
#include "platform/FileSystemOperating.h"

#include <cerrno>

namespace tovr {

QString FileSystemOperating::removeWriteForOthers(const QString& path) {
    throw SystemError::fromErrno(ENOTSUP, path);
}

SystemError FileSystemOperating::notARegularFile(const QString& shown, const QString& kind) {
    if (kind.isEmpty())
        return SystemError(EINVAL, shown + QStringLiteral(" is not a regular file, so it was "
                                                          "left alone."));
    return SystemError(EINVAL, shown + QStringLiteral(" is ") + kind +
                                   QStringLiteral(", not a regular file, so it was left alone."));
}

SystemError FileSystemOperating::tooLargeToRead(const QString& shown, qint64 limit) {
    // The limit's bytes shifted by 20 give whole megabytes, rounded down: kReadLimit, 4 << 20,
    // reads "4 MB".
    return SystemError(EFBIG, shown + QStringLiteral(" is larger than %1 MB, far more than such "
                                                     "a file holds, so it was left alone.")
                                          .arg(limit >> 20));
}

} // namespace tovr
