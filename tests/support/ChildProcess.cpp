/*
 * Runs a helper program as a second process, with a pipe on its standard input and another on its
 * standard output. The test writes whole lines to it and reads its output back line by line, with
 * a deadline for each read. exitCode_ is the state that Kill, Wait and the destructor share: once
 * it is set, the child is never signalled or waited for again. To end the child politely, call
 * CloseInput so it sees end of input, then Wait.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

// The test's environment is passed on unchanged to the child.
extern char** environ;

namespace testsupport {

TChildProcess::TChildProcess(const std::vector<std::string>& argv) {
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child. dup2 clears the flag on the
  // copies, so only descriptors 0 and 1 survive in the child.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must be a path. It returns the error number
  // instead of setting errno, hence strerror(rc).
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the child's ends lets the parent see end of file when the child exits, and lets the
  // child see end of input once toChild_ is closed.
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // The destructor does not run for a constructor that throws, so both remaining ends are closed
  // here.
  if (rc != 0) {
    close(toChild_);
    close(fromChild_);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
}

TChildProcess::~TChildProcess() {
  if (!exitCode_) Kill();
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
}

// Lines are taken from the buffer first, so one read holding several lines yields them one call at
// a time. For example, "a\nb" returns "a" and keeps "b" until its newline arrives. The deadline is
// fixed once, so retries do not extend it. At end of output, text without a newline stays in the
// buffer.
std::optional<std::string> TChildProcess::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fromChild_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    // A signal interrupting poll is not a timeout. The loop recomputes the time left and polls
    // again.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[256];
    const ssize_t n = read(fromChild_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

void TChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  // A write that sends fewer bytes than the line holds throws.
  if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot write to child");
}

void TChildProcess::CloseInput() {
  if (toChild_ >= 0) close(toChild_);
  // -1 marks the end as closed, so the destructor does not close it a second time.
  toChild_ = -1;
}

void TChildProcess::Kill() {
  // Once the child has been reaped its pid may belong to another process, so no signal is sent.
  if (exitCode_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

int TChildProcess::Wait() {
  if (exitCode_) return *exitCode_;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A killed child reports 128 plus the signal number, for example 137 after SIGKILL (9).
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exitCode_;
}

std::string HelperPath(const std::string& name) {
  char self[4096];
  // readlink does not add a terminating null, so only its returned length is used. If it fails,
  // the bare name is returned.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string dir(self, static_cast<size_t>(n));
  // Keeps everything up to and including the last slash, for example "/build/tests/ui_test" with
  // "helper" gives "/build/tests/helper".
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

}  // namespace testsupport
