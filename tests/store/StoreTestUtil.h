#pragma once
// Helpers shared by the record-store tests: engine start and stop around a
// test, quick Fileblock creation, and raw access to the stored bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/EngineError.h"
#include "store/Filer.h"

namespace storetest {

// Starts the engine for one test and stops it (closing whatever is open) after.
class TEngineScope {
 public:
  explicit TEngineScope(int netMode = store::kNetModeNetwork, int buffers = 10) {
    if (store::EngineStarted()) store::StopEngine();
    store::StartEngine(netMode, buffers);
  }
  ~TEngineScope() {
    if (store::EngineStarted()) store::StopEngine();
  }
  TEngineScope(const TEngineScope&) = delete;
  TEngineScope& operator=(const TEngineScope&) = delete;
};

inline std::string ErrorName(int error) {
  return std::to_string(error) + " (" + store::EngineErrorText(error) + ")";
}

#define EXPECT_ENGINE(expected) \
  EXPECT_EQ(store::EngineResult(), (expected)) << storetest::ErrorName(store::EngineResult())
#define ASSERT_ENGINE_OK() \
  ASSERT_EQ(store::EngineResult(), 0) << storetest::ErrorName(store::EngineResult())

inline int32_t GetI32(const std::string& bytes, std::size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(v);
}

inline void PutI32(std::string& bytes, std::size_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The ten-key descriptor of the respondent database.
inline store::TKeyLayout DatabaseKeys() {
  return {{16, 0}, {37, 1}, {16, 1}, {4, 1}, {16, 1}, {15, 0}, {15, 0}, {35, 1}, {35, 1}, {20, 1}};
}

}  // namespace storetest
