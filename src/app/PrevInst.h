#pragma once
// The single-instance rule: the first start of the program holds a lock file
// and listens on a local socket; a second start finds the lock held, asks the
// running instance to come forward through the socket and ends at once.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace app {

class TPrevInst : public QObject {
  Q_OBJECT
 public:
  // `name`: the program file's name without folder, in upper case.
  explicit TPrevInst(const QString& name, QObject* parent = nullptr);
  ~TPrevInst() override;

  // True when this process is the one to run; false when another instance
  // runs (it has been asked to come forward) or the check failed.
  bool Check();

 signals:
  // Another start asked this instance to come forward.
  void bringForward();

 private:
  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace app
