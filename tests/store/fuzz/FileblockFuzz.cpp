// libFuzzer target: the input is split into a data file and an index file,
// which are opened as a Fileblock and walked with every kind of operation;
// then the same files are repaired by RebuildKeys, which must never shorten
// the data file, and the repaired Fileblock is walked again.
// Build: cmake -DVTA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ...
// Run:   build/fuzz/tests/store/fuzz/fileblock_fuzz -max_total_time=60

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../FileblockWalk.h"
#include "store/Filer.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::string dir = [] {
    char pattern[] = "/tmp/vta-fileblock-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made == nullptr ? "/tmp" : made);
  }();
  if (!store::EngineStarted()) store::StartEngine(store::kNetModeSingle, 8);
  const std::size_t split =
      (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) % (size - 1);
  const std::string name = dir + "/FUZZ";
  WriteFile(name + ".DAT", data + 2, split);
  WriteFile(name + ".IX", data + 2 + split, size - 2 - split);
  const storetest::TWalkResult walk = storetest::WalkFileblock(name);
  if (walk.Runaway) __builtin_trap();

  // The repair. Record size and key as the engine tests use them; a slot is
  // judged to hold a record by a byte the input controls.
  WriteFile(name + ".DAT", data + 2, split);
  WriteFile(name + ".IX", data + 2 + split, size - 2 - split);
  constexpr int32_t kRecordSize = 64;
  const store::TSlotJudge judge = [](const uint8_t* slot, std::size_t bytes) {
    return bytes > 8 && (slot[8] & 1) != 0;
  };
  store::TFileBlockHandle fb =
      store::RebuildKeys(name, kRecordSize, 1, {{8, 0}}, false, judge);
  if (fb != nullptr) store::DetachFileBlock(fb);
  std::error_code ignored;
  if (std::filesystem::file_size(name + ".DAT", ignored) < split && !ignored) __builtin_trap();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    if (entry.path().filename().string().rfind("FUZZ.DAT.recovered-", 0) == 0)
      std::filesystem::remove(entry.path(), ignored);
  }
  if (fb != nullptr && storetest::WalkFileblock(name).Runaway) __builtin_trap();
  return 0;
}
