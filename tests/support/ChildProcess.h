#pragma once
// A real second process for tests of locks and shared files: started with
// pipes on its standard input and output, talked to line by line, and ended
// politely (closing its input) or by SIGKILL.

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TChildProcess {
 public:
  // Starts argv[0] (a path) with the given arguments. Throws when it cannot start.
  explicit TChildProcess(const std::vector<std::string>& argv);
  ~TChildProcess();  // kills the child if it still runs
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // The next line the child printed (without the newline), or nullopt after
  // `timeoutMs` or at end of output.
  std::optional<std::string> ReadLine(int timeoutMs = 10000);
  void WriteLine(const std::string& line);
  void CloseInput();
  void Kill();  // SIGKILL, then reaps the child
  // Waits for the child to end and returns its exit code (128 + signal when killed).
  int Wait();

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffered_;
  std::optional<int> exitCode_;
};

// Path of a helper program built in the same folder as the running test program.
std::string HelperPath(const std::string& name);

}  // namespace testsupport
