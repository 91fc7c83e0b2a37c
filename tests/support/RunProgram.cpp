/*
 * Spawns a program with pipes on all three standard streams, an environment edited from this
 * process's own and an optional working folder. One poll loop feeds its input and drains both
 * outputs, then the child is reaped and its status folded into a single code.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {

// Copies the inherited environment minus every name in changes, then appends those with a value;
// e.g. {HOME: "/x", LANG: nullopt} drops both inherited entries and adds HOME=/x.
std::vector<std::string> ChangedEnvironment(const TEnvChanges& changes) {
  std::vector<std::string> result;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) result.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) result.push_back(name + "=" + *value);
  return result;
}

// The pointers point into items, which must outlive their use; the trailing null ends the list as
// argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& items) {
  std::vector<char*> pointers;
  for (auto& item : items) pointers.push_back(item.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string TProgramRun::ErrLine() const {
  std::string line;
  // Newlines become blanks first, so "a\nb\n" becomes "a b " and then trims to "a b".
  for (char c : Err) line += c == '\n' || c == '\r' ? ' ' : c;
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

TProgramRun RunProgram(const std::vector<std::string>& argv, const TEnvChanges& env,
                       const std::string& input, const std::string& cwd) {
  signal(SIGPIPE, SIG_IGN);  // a child that quits early must not take the test with it
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; dup2 onto 0, 1 and 2 gives the child
  // its own copies without that flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> args = argv, environment = ChangedEnvironment(env);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                             Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends so that a read sees end of file once the child exits,
  // instead of waiting on its own open write end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
  }

  // Feed the input and drain both outputs together, so that neither side can
  // block on a full pipe.
  TProgramRun run;
  size_t written = 0;
  int toChild = in[1];
  // With no input the child gets end of file at once; otherwise writes are nonblocking, so a
  // partial write never stalls the draining of the outputs.
  if (input.empty()) {
    close(toChild);
    toChild = -1;
  } else {
    fcntl(toChild, F_SETFL, O_NONBLOCK);
  }
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
  int openOutputs = 2;
  while (openOutputs > 0 || fds[2].fd >= 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP also counts, since a pipe whose writer has closed may report only that; the read
      // then returns 0 and the stream is retired by setting its fd to -1, which poll ignores.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        (i == 0 ? run.Out : run.Err).append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openOutputs;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A real error, such as EPIPE from a child that stopped reading (SIGPIPE is ignored above),
      // abandons the rest of the input.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written >= input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // E.g. a child killed by SIGKILL (9) gets code 137.
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace testsupport
