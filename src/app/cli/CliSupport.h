#pragma once
// What every verb group of vantora-cli shares: the refusal of a command line,
// the settings source, terminal text, and the mapping of failures to exit codes.

#include <cstddef>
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

// The whole content of an input file the user named, at most `maxBytes` long.
// Anything that makes it unusable is an EUsage naming the file: missing, a
// folder or other non-regular file, unreadable, or larger than `maxBytes`
// (checked before anything is read, so a huge file or a device costs nothing).
std::string ReadInputFile(const std::string& path, std::size_t maxBytes);
// The first `headBytes` (or fewer, when the file is shorter) of an input file
// that ReadInputFile would accept: for checking what a file is before reading
// the whole of it.
std::string ReadInputHead(const std::string& path, std::size_t maxBytes, std::size_t headBytes);

// Checks a file name the user gave for a verb to write, before any work is
// done: an empty name or an existing folder is an EUsage naming the option
// (`option`, e.g. "-o" or "OUT"). Whether the write itself succeeds is found
// when it happens (exit 1).
void CheckOutputFile(const std::string& option, const std::string& path);

// UTF-8 text for a plain-text listing: control characters (stored names may
// hold line breaks or terminal escapes) are shown as \n, \t, \r, \e or \xHH.
std::string Printable(std::string_view utf8);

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
