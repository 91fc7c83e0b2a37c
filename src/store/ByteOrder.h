#pragma once
// Little-endian integers inside stored bytes, and the fixed fields of a B-tree
// page (ItemCount at 0, LowPage at 2). Stored files depend on this form.

#include <cstdint>

namespace store {

inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(GetI32(p));
}
inline void PutI32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline int GetCount(const uint8_t* page) {
  return page[0] | page[1] << 8;
}
inline void SetCount(uint8_t* page, int count) {
  page[0] = static_cast<uint8_t>(count);
  page[1] = static_cast<uint8_t>(count >> 8);
}
inline int32_t GetLow(const uint8_t* page) {
  return GetI32(page + 2);
}
inline void SetLow(uint8_t* page, int32_t low) {
  PutI32(page + 2, low);
}

}  // namespace store
