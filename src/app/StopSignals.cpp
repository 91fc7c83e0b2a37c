/*
 * Turns SIGTERM, SIGINT and SIGHUP into the stopRequested signal. The handler writes the signal's
 * number into a non-blocking pipe, and a socket notifier on the read end calls ReadPipe in the
 * event loop. The pipe ends are global, so only one object may exist at a time, and the
 * constructor refuses a second one.
 */
#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe's ends; one set of handlers per process.
int pipeFds[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
  // The handler can interrupt code that reads errno, so the value is put back afterwards.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // With the non-blocking pipe a full pipe makes write fail instead of blocking the handler;
  // losing that byte is harmless.
  [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
  errno = saved;
}

// The default actions back, the pipe closed.
void Uninstall() noexcept {
  // Restores only the three handled signals.
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

}  // namespace

TStopSignals::TStopSignals(QObject* parent) : QObject(parent) {
  // A second object would overwrite the global pipe ends.
  if (pipeFds[0] != -1) throw std::logic_error("The stop signals are already handled");
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("Cannot create the signal pipe: ") + std::strerror(errno));
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TStopSignals::ReadPipe);
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted calls resume; the handler runs once, a second signal ends the
  // process by its default action.
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESTART) | SA_RESETHAND);
  for (int signal : kSignals) {
    if (::sigaction(signal, &action, nullptr) != 0) {
      const int error = errno;
      // The notifier goes before the descriptor it watches is closed.
      notifier_.reset();
      Uninstall();  // nothing stays installed
      throw std::runtime_error(std::string("Cannot handle signal ") + std::to_string(signal) +
                               ": " + std::strerror(error));
    }
  }
}

TStopSignals::~TStopSignals() {
  notifier_.reset();
  Uninstall();
}

void TStopSignals::ReadPipe() {
  unsigned char number = 0;
  int last = 0;
  while (::read(pipeFds[0], &number, 1) == 1) last = number;
  if (last != 0) emit stopRequested(last);
}

}  // namespace app
