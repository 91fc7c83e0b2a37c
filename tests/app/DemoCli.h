#pragma once
// vantora-cli run as a real program on a fresh copy of the demo installation,
// and the small text helpers its tests read the output with.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace testsupport {

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names in a folder, sorted; none when it does not exist.
inline std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own copy of the demo installation (home_) and an output
// folder (out_, not made).
class TDemoCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    std::filesystem::copy(VTA_DEMO_HOME, home_, std::filesystem::copy_options::recursive);
    out_ = dir_.File("out");
  }

  TProgramRun Cli(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {{"VANTORA_HOME", home_}});
  }

  // db list's identities by the program column, in name order.
  std::map<int, std::vector<std::string>> IdsByProgram() const {
    std::map<int, std::vector<std::string>> ids;
    for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
      std::istringstream in(line);
      std::string id;
      int program = 0;
      if (in >> id >> program) ids[program].push_back(id);
    }
    return ids;
  }

  TTempDir dir_;
  std::string home_;
  std::string out_;
};

}  // namespace testsupport
