#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace tovr {

// Reads a file only when it is a regular one, without ever blocking on what is not: a named
// pipe would block the open and a device never ends.
struct RegularFileReader {
    // Reads the regular file `path` leads to, at most `limit` bytes; more, or anything that is
    // not a regular file, is refused with a SystemError naming the file as `shown`.
    static QByteArray read(const QString& path, qint64 limit, const QString& shown);
    // What an item that is not a regular file is, for the sentence that refuses it; empty for
    // a regular file.
    static QString kindOf(mode_t mode);
};

} // namespace tovr
