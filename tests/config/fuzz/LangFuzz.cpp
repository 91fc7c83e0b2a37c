// Fuzz target for the language file readers: any bytes, split into lines, go
// through the message line processing and the form section parser. Neither may
// read past a line or the section; a damaged line must raise ELocError.
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVTA_FUZZ=ON -DVTA_SANITIZE=ON
//   ninja -C build/fuzz lang_fuzz && build/fuzz/tests/config/fuzz/lang_fuzz -max_total_time=60

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/CfgText.h"
#include "config/ImpLang.h"
#include "config/LocU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = CfgText::SplitLines(text);
  for (const std::string& line : lines) {
    try {
      const std::string processed = ProcessLocLine(line, "fuzz");
      if (processed.size() > line.size()) __builtin_trap();  // escapes only shrink a line
    } catch (const ELocError&) {
    }
  }
  std::vector<std::string> problems;
  const std::vector<TFormEntry> entries = ParseFormSection(lines, "LANG.FZ", "FUZZ", problems);
  std::size_t items = 0;
  for (const TFormEntry& entry : entries) items += entry.Items.size();
  if (items > lines.size()) __builtin_trap();
  return 0;
}
