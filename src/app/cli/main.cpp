// vantora-cli: the program's core for scripts and for use without a display.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CliMain.h"

int main(int argc, char** argv) {
  // A file-size limit must end a write with EFBIG (reported, temporary files
  // removed), not kill the process half-way through.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = cli::RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    cli::PrintError(std::cerr, "cannot write to standard output");
    return cli::kExitFailure;
  }
  return code;
}
