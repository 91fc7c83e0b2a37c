#pragma once
// The published LZHUF coding: LZ77 over a 4096-byte ring buffer that starts
// filled with blanks, look-ahead 60, copies of 3 or more bytes; literals and
// copy lengths share one adaptive Huffman tree of 314 symbols (a copy of k
// bytes is symbol k + 253), rebuilt with halved frequencies when the root's
// frequency reaches 0x8000; a copy's position (distance - 1) is sent as its
// upper 6 bits through the fixed code table followed by its lower 6 bits.
// The streams are raw: no size prefix.

#include <cstddef>
#include <string>
#include <string_view>

#include "interchange/CoderProgress.h"

namespace Compress::Lzhuf {

inline constexpr std::size_t kRingSize = 4096;
inline constexpr std::size_t kLookAhead = 60;
inline constexpr std::size_t kMinMatch = 3;

// As Lh5::Encode, for this coding.
void Encode(std::string_view input, std::string& out, std::size_t limit = std::string::npos,
            const TCoderProgress& progress = {});

// As Lh5::Decode (this coding has no tables, so no BadTable).
void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress = {});

// The same, sending the decoded bytes to `sink` instead of keeping them: only
// a small window of them is held at any time.
void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress = {});

}  // namespace Compress::Lzhuf
