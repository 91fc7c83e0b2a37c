#pragma once
// The 16-bit check the program's stored records and protected files carry. It
// runs over the CRC-16/CCITT table (polynomial 0x1021, most significant bit
// first) but keeps only the low byte of the running value between steps; files
// and records already stored depend on this exact form.

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// Entry i is the CRC-16/CCITT of byte i shifted into the high byte (entry 1 = 0x1021).
const std::array<uint16_t, 256>& Crc16CcittTable();

// Folds byte `b` into the running value `c`.
inline uint16_t Crc16Step(uint16_t c, uint8_t b) {
  const unsigned lo = c & 0xFFu;
  const auto low = static_cast<int8_t>(Crc16CcittTable()[(lo ^ b) & 0xFFu] & 0xFFu);
  const auto widened = static_cast<uint16_t>(static_cast<int16_t>(low));
  return static_cast<uint16_t>(((lo << 8) ^ widened) & 0xFFFFu);
}

inline uint16_t Crc16Bytes(uint16_t c, std::string_view bytes) {
  for (char b : bytes) c = Crc16Step(c, static_cast<uint8_t>(b));
  return c;
}

constexpr uint16_t kCrc16Start = 0xFFFF;

}  // namespace platform
