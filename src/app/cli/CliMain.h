#pragma once
// The verb dispatcher of vantora-cli. Each group of verbs lives in its own unit
// and hands over a table of TCommand; adding a group means adding its table to
// the list in CliMain.cpp.

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work itself failed (e.g. a write)
inline constexpr int kExitUsage = 2;    // bad command line or unusable input

inline constexpr std::string_view kProgramName = "vantora-cli";

// The arguments after the command's own words.
using TCommandFn = int (*)(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err);

struct TCommand {
  std::string_view Words;      // the words that name it, e.g. "record show"
  std::string_view Arguments;  // e.g. "FILE"
  std::string_view Summary;    // one line for the usage text
  std::size_t ArgumentCount;   // how many arguments it takes
  TCommandFn Run;
  std::size_t OptionalCount = 0;  // how many more it may take
};

// Runs the command line `args` (without the program name) and returns the
// exit code. "--help" or "-h" prints the usage of every verb; an unknown verb
// or a wrong number of arguments prints the usage on `err` and returns 2.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reports a failure as one line "vantora-cli: <message>" on `err`.
void PrintError(std::ostream& err, std::string_view message);

}  // namespace cli
