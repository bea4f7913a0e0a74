#include "platform/SingleInstance.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tovr {

namespace {

const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";

// Makes each missing folder on the way to `path` for this user alone, at that mode from the
// start (whatever the umask); an empty string when `path` is a folder, else why not.
QString makeOwnFolder(const QString& path) {
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += u'/' + part;
        const QByteArray native = QFile::encodeName(at);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0)
            continue;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return at + QStringLiteral(" could not be made: ") +
                   QString::fromLocal8Bit(strerror(errno));
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return path + QStringLiteral(" is not a folder");
    return {};
}

// Someone other than this user could have put `path` there or changed it.
bool othersCouldPlant(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// This user's folder that others may write (made under umask 000): their write is taken away,
// on the folder itself, every other bit kept. False when the folder is someone else's.
bool closeToOthers(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool closed = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                        ::fchmod(fd, st.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) == 0;
    ::close(fd);
    return closed;
}

// Who is at the other end of a local socket: their user (absent when it cannot be told) and
// their process (0 when it cannot be told).
struct Peer {
    std::optional<uid_t> user;
    qint64 process = 0;
};

Peer peerOf(qintptr socket) {
    Peer peer;
    if (socket < 0)
        return peer;
    const int fd = static_cast<int>(socket);
#if defined(__linux__)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
        peer.user = credentials.uid;
        peer.process = credentials.pid;
    }
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(fd, &user, &group) == 0)
        peer.user = user;
#if defined(__APPLE__)
    pid_t process = 0;
    socklen_t size = sizeof process;
    if (::getsockopt(fd, SOL_LOCAL, LOCAL_PEERPID, &process, &size) == 0)
        peer.process = process;
#endif
#endif
    return peer;
}

bool peerIsThisUser(qintptr socket) {
    const auto user = peerOf(socket).user;
    return user && *user == ::geteuid();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes away what stands at `path` when it is still `judged`: set aside under a name of this
// process's and removed there. Anything else it moved (a lock another start made meanwhile)
// is put back. False when nothing could be moved.
bool removeIfStill(const QByteArray& path, const struct stat& judged) {
    const QByteArray aside = path + ".old." + QByteArray::number(::getpid());
    if (::rename(path.constData(), aside.constData()) != 0)
        return errno == ENOENT; // gone already
    struct stat moved {};
    if (::lstat(aside.constData(), &moved) == 0 && !sameFile(moved, judged))
        ::link(aside.constData(), path.constData());
    ::unlink(aside.constData());
    return true;
}

QString because(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

int remainingMs(const QDeadlineTimer& until) {
    return static_cast<int>(std::clamp<qint64>(until.remainingTime(), 1, INT_MAX));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, Raised raised,
                               std::chrono::milliseconds patience, QObject* parent)
    : QObject(parent) {
    claim(folder, raised, patience);
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_ >= 0)
        ::close(lock_); // the next start may run
}

void SingleInstance::runUnsure(const QString& why) {
    first_ = true;
    problem_ = QStringLiteral("Couldn't make sure no other copy of the app is running: ") + why +
               QStringLiteral(". If another copy is open, quit one of them.");
    qCWarning(lcProcess).noquote() << problem_;
}

void SingleInstance::claim(const QString& folder, const Raised& raised,
                           std::chrono::milliseconds patience) {
    if (const QString why = makeOwnFolder(folder); !why.isEmpty())
        return runUnsure(why);
    // A folder another user can write could hold a lock or socket of theirs.
    if (othersCouldPlant(folder) && !closeToOthers(folder))
        return runUnsure(folder + QStringLiteral(" can be changed by another user"));
    const QString path = folder + QStringLiteral("/running.lock");
    // A socket path is short (104 bytes on a Mac): in the folder when it fits, else in the
    // temporary folder (the user's own on a Mac), named after the lock.
    const QString inFolder = folder + QStringLiteral("/running.sock");
    const QString address =
        QFile::encodeName(inFolder).size() < 100
            ? inFolder
            : QStringLiteral("tovr-") + QString::number(qHash(path) & 0xffffffffu, 36);
    // The copy that holds the lock may have only just taken it: it listens a moment later,
    // and answers once its window is up. One that ends meanwhile leaves the lock to a start.
    const QDeadlineTimer until(patience);
    for (;;) {
        QString why;
        const Take taken = take(path, &why);
        if (taken == Take::Held)
            return listen(address);
        if (taken == Take::Failed)
            return runUnsure(why);
        if (taken == Take::Busy && askHolder(address, raised, until))
            return; // the running copy comes to the front instead
        if (until.hasExpired())
            break;
        if (taken == Take::Busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = QStringLiteral("Another copy of the app is running but didn't come to the front. "
                              "Quit it, or force it to quit, and open the app again.");
    qCWarning(lcProcess).noquote() << problem_;
}

SingleInstance::Take SingleInstance::take(const QString& path, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    // Never waits on what stands there (a FIFO), never follows a link.
    const int fd =
        ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        // A link, or what this user may not open: no copy of ours can hold it.
        const bool removable = error == ELOOP || error == EACCES || error == EPERM ||
                               error == ENXIO || error == EOPNOTSUPP;
        if (removable && ::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            removeIfStill(native, st))
            return Take::Again;
        *why = path + (error == EISDIR ? QStringLiteral(" is a folder")
                                       : QStringLiteral(" could not be made: ") + because(error));
        return Take::Failed;
    }
    struct stat locked {};
    if (::fstat(fd, &locked) != 0) {
        *why = path + QStringLiteral(" could not be read: ") + because(errno);
        ::close(fd);
        return Take::Failed;
    }
    // Not a file of ours: another user's, whatever process it names or whoever holds it.
    const bool foreign = !S_ISREG(locked.st_mode) || locked.st_uid != ::geteuid();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (foreign && removeIfStill(native, locked))
            return Take::Again;
        if (foreign) {
            *why = path + QStringLiteral(" is not this user's lock and could not be removed");
            return Take::Failed;
        }
        if (error == EWOULDBLOCK || error == EINTR)
            return Take::Busy;
        *why = path + QStringLiteral(" cannot be locked: ") + because(error);
        return Take::Failed;
    }
    // A start that set a file aside between the open and the lock: what is locked is no
    // longer the lock.
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0 || !sameFile(named, locked)) {
        ::close(fd);
        return Take::Again;
    }
    if (foreign) {
        const bool gone = removeIfStill(native, locked);
        ::close(fd);
        if (!gone)
            *why = path + QStringLiteral(" is not this user's lock and could not be removed");
        return gone ? Take::Again : Take::Failed;
    }
    if ((locked.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    // The process id, for a person who looks: what counts is the lock, which the system lets
    // go of when this process ends. Another name of the same file is left as it is.
    if (locked.st_nlink == 1 && ::ftruncate(fd, 0) == 0) {
        const QByteArray note = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, note.constData(), size_t(note.size()));
    }
    lock_ = fd;
    return Take::Held;
}

bool SingleInstance::askHolder(const QString& address, const Raised& raised,
                               const QDeadlineTimer& until) {
    // A copy that is not listening yet refuses at once: the caller tries again.
    QLocalSocket other;
    other.connectToServer(address);
    if (!other.waitForConnected(remainingMs(until)) || !peerIsThisUser(other.socketDescriptor()))
        return false;
    const qint64 pid = peerOf(other.socketDescriptor()).process;
    other.write(kRaise);
    QByteArray answer;
    while (!answer.contains(kRaised) && other.waitForReadyRead(remainingMs(until)))
        answer += other.readAll();
    other.disconnectFromServer();
    if (!answer.contains(kRaised))
        return false;
    // Its window is shown and unminimized by now, so what comes to the front is the window.
    if (raised && pid > 0)
        raised(pid);
    return true;
}

void SingleInstance::listen(const QString& address) {
    first_ = true;
    // Left by a copy that ended without closing it.
    QLocalServer::removeServer(address);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(address))
        qCWarning(lcProcess) << "Cannot listen for later starts:" << server_.errorString();
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            auto read = [this, socket] {
                if (!socket->readAll().contains(kRaise))
                    return;
                Q_EMIT raiseRequested();
                socket->write(kRaised);
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            read(); // what came with the connection
        }
    });
}

} // namespace tovr
