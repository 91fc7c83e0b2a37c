#include "app/PrevInst.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace app {

namespace {
constexpr char kForward[] = "FORWARD\n";
}

TPrevInst::TPrevInst(const QString& name, QObject* parent)
    : QObject(parent), name_(name + "-" + QString::number(getuid())) {}

TPrevInst::~TPrevInst() {
  if (server_) server_->close();
  if (lock_) lock_->unlock();
}

bool TPrevInst::Check() {
  try {
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(name_ + ".lock"));
    lock_->setStaleLockTime(0);  // a lock of a dead process is taken over
    if (!lock_->tryLock(0)) {
      // The running instance: ask it to come forward, then end.
      QLocalSocket socket;
      socket.connectToServer(name_);
      if (socket.waitForConnected(2000)) {
        socket.write(kForward);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
      }
      lock_.reset();
      return false;
    }
    server_ = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(name_);  // left behind by a process that died
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) return true;  // runs, but cannot be called forward
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
          if (socket->readAll().startsWith("FORWARD")) emit bringForward();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace app
