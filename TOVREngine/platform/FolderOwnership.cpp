#include "platform/FolderOwnership.h"

#include "platform/Error.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovr {

namespace {

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, const QString& name) {
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}

// Whether only this user and the superuser can change what `folder` holds; `passedThrough`
// trusts the sticky bit, which keeps others from replacing what they do not own.
bool onlyOursToChange(const struct stat& folder, bool passedThrough) {
    const uid_t me = ::geteuid();
    if (folder.st_uid != me && folder.st_uid != 0)
        return false;
    if ((folder.st_mode & 022) == 0)
        return true;
    return passedThrough && (folder.st_mode & S_ISVTX) != 0;
}

} // namespace

std::optional<QString> firstFolderOthersCanChange(const QString& path) {
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    for (int links = 0; !pending.isEmpty();) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            folder = parentOf(folder);
            continue;
        }
        struct stat here {};
        if (::stat(QFile::encodeName(folder).constData(), &here) != 0)
            return std::nullopt; // the write fails and says why
        const QString entry = joined(folder, name);
        struct stat st {};
        const bool exists = ::lstat(QFile::encodeName(entry).constData(), &st) == 0;
        const bool link = exists && S_ISLNK(st.st_mode);
        const bool passedThrough = exists && !link && !pending.isEmpty();
        if (!onlyOursToChange(here, passedThrough))
            return folder;
        // What is missing from here on, the write creates: ours.
        if (!exists || (pending.isEmpty() && !link))
            return std::nullopt;
        if (!link) {
            folder = entry;
            continue;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n =
            ::readlink(QFile::encodeName(entry).constData(), target.data(), target.size());
        if (n < 0 || ++links > 40)
            return std::nullopt; // the write fails on it too
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        if (to.startsWith(u'/'))
            folder = QStringLiteral("/");
        pending = to.split(u'/', Qt::SkipEmptyParts) + pending;
    }
    return std::nullopt;
}

QString removeWriteForOthers(const QString& path) {
    const QByteArray named = QFile::encodeName(path);
    char resolved[PATH_MAX];
    struct stat leadsTo {};
    if (!::realpath(named.constData(), resolved) || ::stat(named.constData(), &leadsTo) != 0)
        throw SystemError::fromErrno(errno, path);
    // O_NOFOLLOW: should a link take the folder's place meanwhile, the open fails rather than
    // change what the link leads to.
    const int fd = ::open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw SystemError::fromErrno(errno, path);
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (!error && (st.st_dev != leadsTo.st_dev || st.st_ino != leadsTo.st_ino))
        error = EAGAIN; // replaced while we looked
    else if (!error && st.st_uid != ::geteuid())
        error = EPERM; // another user's, or the system's
    else if (!error && (st.st_mode & 022) != 0 &&
             ::fchmod(fd, static_cast<mode_t>(st.st_mode & 07777 & ~mode_t(022))) != 0)
        error = errno;
    ::close(fd);
    if (error)
        throw SystemError::fromErrno(error, path);
    return QFile::decodeName(resolved);
}

} // namespace tovr
