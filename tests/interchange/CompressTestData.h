#pragma once
// Inputs shared by the compression tests: deterministic random bytes, real
// text (C headers of this machine), and blanks.

#include <cstdint>
#include <string>

namespace compresstest {

// `size` bytes from a fixed-seed generator (the same on every run).
std::string RandomBytes(std::size_t size, uint32_t seed = 1);

// About `size` bytes of real English/C text: the system's C headers in file
// name order, repeated when there are too few.
std::string RealText(std::size_t size);

// CRC-16 as LHA archives carry it (polynomial 0xA001 reflected, start 0).
uint16_t LhaCrc16(const std::string& bytes);

// A one-member LHA archive (level-0 header) holding `coded` as the member's
// raw data under the method `method` ("-lh5-", "-lh1-").
std::string WrapLevel0(const std::string& method, const std::string& name, const std::string& coded,
                       const std::string& original);

}  // namespace compresstest
