#pragma once
// Runs a program to its end and collects what it printed, for tests that use
// our command-line tools as a user would.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct TProgramRun {
  int Code = -1;    // exit code, or 128 + signal
  std::string Out;  // standard output
  std::string Err;  // standard error
  // Standard error as one line: its lines joined by blanks, trimmed.
  std::string ErrLine() const;
};

// Changes to the environment the program gets: a value sets a variable,
// nullopt removes it.
using TEnvChanges = std::map<std::string, std::optional<std::string>>;

// Starts argv[0] (a path) in the folder `cwd` (empty: this process's own) with
// `input` on its standard input and waits for it. Throws std::runtime_error
// when it cannot be started.
TProgramRun RunProgram(const std::vector<std::string>& argv, const TEnvChanges& env = {},
                       const std::string& input = {}, const std::string& cwd = {});

}  // namespace testsupport
