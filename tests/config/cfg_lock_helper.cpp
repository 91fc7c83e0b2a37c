// A second process for the configuration lock tests.
//
//   cfg_lock_helper <cfg1|cfgutil> <file> hold <key> <value>
//     locks <file> (AutoSync), prints "locked", waits for a line on standard
//     input (or its end), writes key=value, unlocks and prints "done".
//   cfg_lock_helper <cfg1|cfgutil> <file> count <key> <times>
//     <times> times: lock, add 1 to the integer under <key>, unlock; then
//     prints "done".
// Exits with 1 when a lock cannot be had within 30 seconds, 2 on other errors.

#include <exception>
#include <iostream>
#include <string>

#include "config/Cfg1.h"
#include "config/CfgUtil.h"

namespace {

constexpr int kLockTimeoutMs = 30000;

template <class TFile>
int Run(const std::string& path, const std::string& command, const std::string& key,
        const std::string& arg) {
  TFile file(path, true, false);
  if (command == "hold") {
    if (!file.Lock(kLockTimeoutMs)) return 1;
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    file.WriteString(key, arg);
    file.Unlock();
  } else if (command == "count") {
    const int times = std::stoi(arg);
    for (int i = 0; i < times; ++i) {
      if (!file.Lock(kLockTimeoutMs)) return 1;
      file.WriteInteger(key, file.ReadInteger(key, 0) + 1);
      file.Unlock();
    }
  } else {
    return 2;
  }
  std::cout << "done" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: cfg_lock_helper <cfg1|cfgutil> <file> <hold|count> <key> <arg>\n";
    return 2;
  }
  const std::string family = argv[1];
  try {
    if (family == "cfg1") return Run<Cfg1::TConfigFile>(argv[2], argv[3], argv[4], argv[5]);
    if (family == "cfgutil") return Run<CfgUtil::TConfigFile>(argv[2], argv[3], argv[4], argv[5]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
  }
  return 2;
}
