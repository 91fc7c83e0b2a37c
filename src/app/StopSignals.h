#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in order, as Exit does: the
// signal handler only writes the signal's number into a pipe (nothing else is
// safe there); the event loop reads it and reports stopRequested. A second
// signal of the same kind ends the process at once (the default action).

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace app {

class TStopSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; throws std::runtime_error when it cannot.
  explicit TStopSignals(QObject* parent = nullptr);
  // Restores the default actions and closes the pipe.
  ~TStopSignals() override;
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

 signals:
  void stopRequested(int signal);

 private:
  void ReadPipe();
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app
