/*
 * Builds the CRC-16/CCITT lookup table at compile time, shifting each byte through eight
 * most-significant-bit-first steps of 0x1021; the static_assert pins entry 1 to that polynomial.
 */
#include "platform/Crc16.h"

namespace platform {
namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1;
    table[i] = static_cast<uint16_t>(crc & 0xFFFFu);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x1021);

}  // namespace

const std::array<uint16_t, 256>& Crc16CcittTable() {
  return kTable;
}

}  // namespace platform
