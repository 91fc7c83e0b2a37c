// vta-progsign: signs an installed report-program file.
//
//   vta-progsign FILE
//
// FILE is a report-program file as installed (Windows-1252, CR LF), written
// without a "P00" line. The tool checks the keys the catalogue needs, appends
// "P00=<checksum>" with the checksum the catalogue verifies, writes the file as
// a whole and loads it back through the catalogue to prove it is accepted. A
// file that already carries "P00" is refused: the value is never written by
// hand.

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/CfgText.h"
#include "config/CfgValue.h"
#include "platform/AtomicFile.h"
#include "records/Progs.h"

namespace {

std::optional<std::string> ValueOf(const std::vector<std::string>& lines, std::string_view key) {
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && std::string_view(line).substr(0, eq) == key) {
      return line.substr(eq + 1);
    }
  }
  return std::nullopt;
}

void Sign(const std::string& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) throw std::runtime_error(path + ": no such file");
  const std::vector<std::string> lines = CfgText::SplitLines(*bytes);
  if (ValueOf(lines, "P00")) {
    throw std::runtime_error(path + ": already carries P00; sources are written without it");
  }
  const std::optional<int> number = CfgValue::ParseInteger(ValueOf(lines, "P01").value_or(""));
  if (!number || *number < 1 || *number > 32767) {
    throw std::runtime_error(path + ": P01 must be a program number 1..32767");
  }
  const std::optional<int> set = CfgValue::ParseInteger(ValueOf(lines, "P02").value_or(""));
  if (!set || InstrumentSetInfo(*set) == nullptr) {
    throw std::runtime_error(path + ": P02 must be a known instrument set");
  }
  if (!CfgValue::ParseInteger(ValueOf(lines, "P05").value_or(""))) {
    throw std::runtime_error(path + ": P05 must be a list code");
  }
  if (ValueOf(lines, "P09").value_or("").empty() || ValueOf(lines, "P10").value_or("").empty()) {
    throw std::runtime_error(path + ": P09 and P10 (names) must not be empty");
  }
  const std::string stem = ValueOf(lines, "P11").value_or("");
  if (stem.empty() || stem != ValueOf(lines, "P12").value_or("")) {
    throw std::runtime_error(path + ": P11 and P12 must be the same file code");
  }
  const std::optional<int> sum = ProgramFileChecksum(path);
  if (!sum) throw std::runtime_error(path + ": cannot be read");
  std::vector<std::string> signedLines = lines;
  signedLines.push_back("P00=" + std::to_string(*sum));
  platform::WriteFileAtomic(path, CfgText::JoinLines(signedLines));
  const std::unique_ptr<TProgInfo> check = TProgInfo::Load(path);
  if (!check || check->Number != *number) {
    throw std::runtime_error(path + ": the signed file is not accepted by the catalogue");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vta-progsign FILE\n";
    return 2;
  }
  try {
    Sign(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "vta-progsign: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
