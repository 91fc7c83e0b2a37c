#pragma once
// Static canonical Huffman codes as the lh5 block format uses them: code
// lengths of at most 16 bits, codes assigned in order of length and, within a
// length, of symbol; a table is valid only when its lengths fill the code
// space exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interchange/BitIO.h"

namespace Compress {

inline constexpr unsigned kMaxCodeLength = 16;

// Code lengths (at most kMaxCodeLength) for symbols with the given
// frequencies; symbols of frequency 0 get length 0. Meant for two or more
// symbols of non-zero frequency (a lone symbol gets length 0).
std::vector<uint8_t> MakeCodeLengths(const std::vector<uint32_t>& freq);

// The canonical codes of `lengths` (as the decoder assigns them).
std::vector<uint16_t> MakeCodes(const std::vector<uint8_t>& lengths);

class THuffmanDecoder {
 public:
  // Builds the table; false when the lengths do not describe a complete code
  // (a length over 16, or a code space left unfilled or overfilled).
  bool Build(const uint8_t* lengths, std::size_t count, unsigned tableBits);
  // Every code is `symbol`, taking no bits.
  void BuildSingle(unsigned symbol, unsigned tableBits);

  unsigned Decode(TBitReader& in) const {
    const uint32_t v = in.Peek(16);
    uint16_t e = table_[v >> (16 - tableBits_)];
    if (e & kSubFlag) {
      const unsigned subBits = 16 - tableBits_;
      e = sub_[(static_cast<std::size_t>(e & ~kSubFlag) << subBits) | (v & ((1u << subBits) - 1u))];
    }
    in.Skip(e & 31u);
    return e >> 5;
  }

 private:
  static constexpr uint16_t kSubFlag = 0x8000;
  unsigned tableBits_ = 0;
  std::vector<uint16_t> table_;
  std::vector<uint16_t> sub_;
};

}  // namespace Compress
