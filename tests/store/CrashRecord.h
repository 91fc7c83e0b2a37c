#pragma once
// The records a crash child writes and the keys that belong to each, so that
// the test can check and rebuild them from the stored bytes alone.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "store/Filer.h"

namespace storetest {

inline constexpr int32_t kCrashRecordSize = 256;

inline store::TKeyLayout CrashKeys() {
  return {{16, 0}, {37, 1}, {4, 1}};
}

inline std::vector<uint8_t> CrashRecord(uint32_t seed, uint32_t index) {
  std::vector<uint8_t> rec(kCrashRecordSize);
  uint32_t x = seed * 2654435761u ^ index * 40503u;
  for (auto& b : rec) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  for (int i = 0; i < 4; ++i) {
    rec[static_cast<std::size_t>(i)] = 0;
    rec[static_cast<std::size_t>(4 + i)] = static_cast<uint8_t>(seed >> (8 * i));
    rec[static_cast<std::size_t>(8 + i)] = static_cast<uint8_t>(index >> (8 * i));
  }
  return rec;
}

inline uint32_t RecordWord(const std::vector<uint8_t>& rec, std::size_t offset) {
  return static_cast<uint32_t>(rec[offset]) | static_cast<uint32_t>(rec[offset + 1]) << 8 |
         static_cast<uint32_t>(rec[offset + 2]) << 16 |
         static_cast<uint32_t>(rec[offset + 3]) << 24;
}

// Key k (1..3) of a stored crash record.
inline std::string CrashKey(const std::vector<uint8_t>& rec, int k) {
  const uint32_t seed = RecordWord(rec, 4);
  const uint32_t index = RecordWord(rec, 8);
  char text[40];
  switch (k) {
    case 1:
      std::snprintf(text, sizeof text, "%08X%08X", seed, index);
      break;
    case 2:
      std::snprintf(text, sizeof text, "NAME %u, PERSON %u", index % 97, index % 7);
      break;
    default:
      std::snprintf(text, sizeof text, "%04X", index % 13);
      break;
  }
  return text;
}

}  // namespace storetest
