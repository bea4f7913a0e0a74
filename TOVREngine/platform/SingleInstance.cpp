#include "platform/SingleInstance.h"

#include "platform/Logging.h"

#include <QDir>
#include <QLocalSocket>

namespace tovr {

namespace {

const QByteArray kRaise = "raise\n";

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
    QDir().mkpath(folder);
    lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/running.lock"));
    lock_->setStaleLockTime(0); // held for as long as the application runs
    // A socket path is short (104 bytes on a Mac): in the temporary folder, named after the
    // lock, which is the user's own.
    const QString address =
        QStringLiteral("tovr-") + QString::number(qHash(lock_->fileName()) & 0xffffffffu, 36);
    first_ = lock_->tryLock(0);
    if (!first_) {
        // A local socket answers at once or not at all: this waits on no one.
        QLocalSocket other;
        other.connectToServer(address);
        if (other.waitForConnected(1000)) {
            other.write(kRaise);
            other.waitForBytesWritten(1000);
            other.disconnectFromServer();
        } else {
            qCWarning(lcProcess) << "Another copy holds" << lock_->fileName()
                                 << "but did not answer:" << other.errorString();
        }
        return;
    }
    // Left by a copy that ended without closing it.
    QLocalServer::removeServer(address);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(address))
        qCWarning(lcProcess) << "Cannot listen for later starts:" << server_.errorString();
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto read = [this, socket] {
                if (socket->readAll().contains(kRaise))
                    Q_EMIT raiseRequested();
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            read(); // what came with the connection
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
}

} // namespace tovr
