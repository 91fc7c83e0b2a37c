/*
 * Writes the script into a fresh temporary folder and runs it with the interpreter named by
 * VTA_PYTHON, or /usr/bin/python3 when that is unset or empty, collecting its output line by line.
 */
#include "support/Python.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace testsupport {

std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
  TTempDir dir;
  const std::string path = dir.Write("check.py", script);
  const char* python = std::getenv("VTA_PYTHON");
  std::vector<std::string> argv{python && *python ? python : "/usr/bin/python3", path};
  argv.insert(argv.end(), args.begin(), args.end());
  TChildProcess child(argv);
  // Closing standard input first lets a script that reads it see end of input at once.
  child.CloseInput();
  std::string out;
  while (auto line = child.ReadLine(60000)) out += *line + "\n";
  const int rc = child.Wait();
  if (rc != 0) ADD_FAILURE() << "python exited with " << rc << "; output:\n" << out;
  return rc == 0 ? out : std::string();
}

}  // namespace testsupport
