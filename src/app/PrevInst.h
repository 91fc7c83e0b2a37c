#pragma once
// The single-instance rule: the first start of the program holds a lock file
// and listens on a local socket; a second start finds the lock held, asks the
// running instance to come forward through the socket and ends at once.
//
// Lock file and socket live in the user's runtime folder
// (QStandardPaths::RuntimeLocation: $XDG_RUNTIME_DIR, or a folder only the
// user may enter), so no other user can plant or hold them.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace app {

class TPrevInst : public QObject {
  Q_OBJECT
 public:
  enum class TResult {
    Run,            // this process is the one to run
    OtherAnswered,  // another instance runs and was asked to come forward
    Failed,         // the check could not be made; Problem() says why
  };

  // `name`: the program file's name without folder, in upper case.
  explicit TPrevInst(const QString& name, QObject* parent = nullptr);
  ~TPrevInst() override;

  // A lock file that names no holder (empty or unreadable content, as a crash
  // between its creation and its first write leaves it) is stale and taken
  // over. A held lock whose instance does not answer is a failure, as is a
  // runtime folder or lock file that cannot be used: never a silent end.
  TResult Check();
  // Why Check failed, for the user (English: no language files are read yet).
  QString Problem() const { return problem_; }
  // The lock file's path (empty before Check).
  QString LockPath() const { return lockPath_; }

 signals:
  // Another start asked this instance to come forward.
  void bringForward();

 private:
  bool AskRunningToComeForward();
  TResult Listen();

  QString name_;
  QString lockPath_;
  QString socketPath_;
  QString problem_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace app
