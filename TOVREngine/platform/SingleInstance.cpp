#include "platform/SingleInstance.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tovr {

namespace {

const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
constexpr int kAnswerMs = 3000;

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

// The user at the other end of a local socket; absent when it cannot be told.
std::optional<uid_t> peerUser(qintptr socket) {
    if (socket < 0)
        return std::nullopt;
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
        return credentials.uid;
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(static_cast<int>(socket), &user, &group) == 0)
        return user;
#endif
    return std::nullopt;
}

bool peerIsThisUser(qintptr socket) {
    const auto user = peerUser(socket);
    return user && *user == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, Raised raised, QObject* parent)
    : QObject(parent) {
    claim(folder, raised);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

void SingleInstance::runUnsure(const QString& why) {
    first_ = true;
    problem_ = QStringLiteral("Couldn't make sure no other copy of the app is running: ") + why +
               QStringLiteral(". If another copy is open, quit one of them.");
    qCWarning(lcProcess).noquote() << problem_;
}

void SingleInstance::claim(const QString& folder, const Raised& raised) {
    if (const QString why = makeOwnFolder(folder); !why.isEmpty())
        return runUnsure(why);
    // A folder another user can write could hold a lock or socket of theirs.
    if (othersCouldPlant(folder) && !closeToOthers(folder))
        return runUnsure(folder + QStringLiteral(" can be changed by another user"));
    lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/running.lock"));
    lock_->setStaleLockTime(0); // held for as long as the application runs
    // A socket path is short (104 bytes on a Mac): in the folder when it fits, else in the
    // temporary folder (the user's own on a Mac), named after the lock.
    const QString inFolder = folder + QStringLiteral("/running.sock");
    const QString address =
        QFile::encodeName(inFolder).size() < 100
            ? inFolder
            : QStringLiteral("tovr-") + QString::number(qHash(lock_->fileName()) & 0xffffffffu, 36);
    if (lock_->tryLock(0))
        return listen(address);
    if (lock_->error() == QLockFile::LockFailedError && othersCouldPlant(lock_->fileName())) {
        // Not ours, whatever process it names: gone, and the lock is ours.
        QFile::remove(lock_->fileName());
        if (lock_->tryLock(0))
            return listen(address);
    }
    if (lock_->error() != QLockFile::LockFailedError)
        return runUnsure(lock_->fileName() + QStringLiteral(" could not be made"));
    if (askHolder(address, raised))
        return; // the running copy comes to the front instead
    runUnsure(QStringLiteral("the copy that holds ") + lock_->fileName() +
              QStringLiteral(" did not answer"));
}

bool SingleInstance::askHolder(const QString& address, const Raised& raised) {
    // A local socket answers at once or not at all: this waits on no one for long.
    QLocalSocket other;
    other.connectToServer(address);
    if (!other.waitForConnected(kAnswerMs) || !peerIsThisUser(other.socketDescriptor()))
        return false;
    other.write(kRaise);
    QByteArray answer;
    while (!answer.contains(kRaised) && other.waitForReadyRead(kAnswerMs))
        answer += other.readAll();
    other.disconnectFromServer();
    if (!answer.contains(kRaised))
        return false;
    // Its window is shown and unminimized by now, so what comes to the front is the window.
    qint64 pid = 0;
    if (raised && lock_->getLockInfo(&pid, nullptr, nullptr))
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
