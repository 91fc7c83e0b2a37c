#pragma once
// What every verb group of vantora-cli shares: the refusal of a command line,
// the settings source, terminal text, and the mapping of failures to exit codes.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/cli/CliMain.h"
#include "config/ConfigU.h"

namespace cli {

// The command line or its input cannot be used: exit code 2, nothing done.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What start-up is given: this process's program file and environment, and no
// switches (the verbs' own arguments are not the program's command line).
TConfigSource CliSource();

// Text in the program's code page, as UTF-8 for the terminal.
std::string Utf8(std::string_view ansi);

// Runs `body` and returns its exit code; an EUsage becomes its message and 2,
// any other failure its message and 1.
template <typename F>
int Guarded(std::ostream& err, F&& body) {
  try {
    return body();
  } catch (const EUsage& e) {
    PrintError(err, e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    PrintError(err, e.what());
    return kExitFailure;
  }
}

}  // namespace cli
