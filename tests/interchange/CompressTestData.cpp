/*
 * Builds repeatable inputs for the compression tests: xorshift bytes from a seed, text read from
 * the top-level C headers of /usr/include, and a reflected CRC-16. It also builds a one-member
 * level-0 LHA archive byte by byte. WrapLevel0 uses LhaCrc16 for the member's check value and Le
 * for every multi-byte field.
 */
#include "CompressTestData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace compresstest {

std::string RandomBytes(std::size_t size, uint32_t seed) {
  std::string out(size, '\0');
  // Each output byte is bits 24-31 of a 64-bit xorshift state (shifts 13, 7, 17), so one seed
  // always yields the same bytes.
  uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : out) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    c = static_cast<char>(s >> 24);
  }
  return out;
}

std::string RealText(std::size_t size) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // Only regular .h files directly in the directory are used. Sorting them makes the text the same
  // on every run on one machine.
  for (const auto& e : fs::directory_iterator("/usr/include")) {
    if (e.is_regular_file() && e.path().extension() == ".h") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::string out;
  while (out.size() < size) {
    const std::size_t before = out.size();
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (out.size() >= size) break;
    }
    // When a pass adds nothing, a fixed sentence is appended so the loop still ends. resize then
    // trims the overshoot of the last file.
    if (out.size() == before) out += "No headers here: plain text stands in for them.\n";
  }
  out.resize(size);
  return out;
}

uint16_t LhaCrc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int i = 0; i < 8; ++i)
      crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u)
                       : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

namespace {
// Appends the lowest `bytes` bytes of v, least significant first; for example 0x0126 with 2 bytes
// gives 26 01.
void Le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
}  // namespace

// The first byte is the body length, and the second is the low 8 bits of the body's byte sum.
// Neither byte counts itself. For a five-character method the body is 22 bytes plus the name. The
// coded data follows, then a zero byte that ends the archive.
std::string WrapLevel0(const std::string& method, const std::string& name, const std::string& coded,
                       const std::string& original) {
  std::string body = method;
  Le(body, static_cast<uint32_t>(coded.size()), 4);
  Le(body, static_cast<uint32_t>(original.size()), 4);
  Le(body, 0x5B8C0000u, 4);  // a DOS date in 2025, midnight
  body.push_back(0x20);      // attributes
  body.push_back(0);         // header level
  body.push_back(static_cast<char>(name.size()));
  body += name;
  Le(body, LhaCrc16(original), 2);
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  std::string out;
  out.push_back(static_cast<char>(body.size()));
  out.push_back(static_cast<char>(sum & 0xFFu));
  out += body;
  out += coded;
  out.push_back(0);  // end of archive
  return out;
}

}  // namespace compresstest
