/*
 * One instance per user: Check puts a lock file and a socket path in the user's runtime folder. If
 * it takes the lock, Listen starts a local server, and each later read that begins with FORWARD
 * emits bringForward. If the lock is held, it sends the FORWARD line over the socket and returns
 * OtherAnswered. Otherwise it takes over a lock file of this user that names no holder, or stores
 * a text in problem_ and returns Failed. The destructor closes the server and releases the lock.
 */
#include "app/PrevInst.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace app {

namespace {
// The server checks only the prefix, so the trailing newline makes no difference.
constexpr char kForward[] = "FORWARD\n";
}

TPrevInst::TPrevInst(const QString& name, QObject* parent)
    : QObject(parent), name_(name + "-" + QString::number(getuid())) {}

TPrevInst::~TPrevInst() {
  if (server_) server_->close();
  if (lock_) lock_->unlock();
}

bool TPrevInst::AskRunningToComeForward() {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  // The 2000 ms waits mean a holder that does not answer leads to false and to the failure text,
  // never to a wait without end.
  if (!socket.waitForConnected(2000)) return false;
  socket.write(kForward);
  const bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return sent;
}

TPrevInst::TResult TPrevInst::Check() {
  try {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
      problem_ =
          "The runtime folder of this user (XDG_RUNTIME_DIR) cannot be used, so Vantora 7 cannot "
          "tell whether it is already running.";
      return TResult::Failed;
    }
    lockPath_ = QDir(folder).filePath(name_ + ".lock");
    socketPath_ = QDir(folder).filePath(name_);
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);  // a lock of a dead process is taken over
    if (lock_->tryLock(0)) return Listen();
    if (lock_->error() == QLockFile::LockFailedError) {
      // Held: the running instance is asked to come forward.
      if (AskRunningToComeForward()) {
        // Drops the lock object without holding it; this process is about to end.
        lock_.reset();
        return TResult::OtherAnswered;
      }
      qint64 pid = 0;
      QString host, application;
      // Fails when the file's content names no process, such as an empty file.
      if (!lock_->getLockInfo(&pid, &host, &application)) {
        // No holder named in it: a leftover of our own, taken over.
        struct stat st {};
        // lstat does not follow a symbolic link, so only a regular file owned by this user is
        // removed before the lock is taken again.
        if (::lstat(QFile::encodeName(lockPath_).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == getuid() && lock_->removeStaleLockFile() && lock_->tryLock(0))
          return Listen();
        problem_ = "The lock file " + lockPath_ +
                   " names no running Vantora 7 and cannot be replaced. Please delete it, then "
                   "start Vantora 7 again.";
        return TResult::Failed;
      }
      problem_ = QString(
                     "Vantora 7 seems to be running already (process %1), but it does not "
                     "answer. If it is not running, delete %2, then start Vantora 7 again.")
                     .arg(pid)
                     .arg(lockPath_);
      return TResult::Failed;
    }
    problem_ = "The lock file " + lockPath_ + " cannot be created or read (" +
               (lock_->error() == QLockFile::PermissionError ? QString("permission denied")
                                                             : QString("unknown error")) +
               "), so Vantora 7 cannot tell whether it is already running.";
    return TResult::Failed;
  } catch (const std::exception& e) {
    problem_ = QString::fromUtf8(e.what());
    return TResult::Failed;
  }
}

TPrevInst::TResult TPrevInst::Listen() {
  server_ = std::make_unique<QLocalServer>();
  // The lock is held at this point, so no live instance owns a socket file at this path.
  QLocalServer::removeServer(socketPath_);  // left behind by a process that died
  // Restricts the socket to the user who created it.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    // Runs as the only instance, but a second start cannot call it forward.
    qWarning("vantora: cannot listen on %s: %s", qPrintable(socketPath_),
             qPrintable(server_->errorString()));
    // A failed listen still returns Run; only the warning is logged.
    return TResult::Run;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    // One newConnection may stand for several clients, so the loop takes every pending socket.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->readAll().startsWith("FORWARD")) emit bringForward();
      });
      // Each client socket deletes itself once it disconnects, so finished connections do not pile
      // up.
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return TResult::Run;
}

}  // namespace app
