#pragma once
// The LHA lh5 coding: LZ77 over an 8192-byte window that starts filled with
// blanks, copies of 3 to 256 bytes, and blocks of static Huffman codes as the
// public-domain ar002 coder writes them. The streams are raw (no LHA header):
// LHA tools read them as the data of a "-lh5-" member.

#include <cstddef>
#include <string>
#include <string_view>

#include "interchange/CoderProgress.h"

namespace Compress::Lh5 {

inline constexpr std::size_t kWindowSize = 8192;
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 256;
// The coder's symbol buffer (as ar002 counts it) is sent as a block when it
// reaches this many bytes.
inline constexpr std::size_t kBlockBufferLimit = 16360;

// Appends the coded form of `input` to `out`. When `limit` is given and the
// coded bytes reach it, throws ECompressError(NotCompressible) (what is left
// in `out` is then to be dropped). An empty input codes to nothing.
void Encode(std::string_view input, std::string& out, std::size_t limit = std::string::npos,
            const TCoderProgress& progress = {});

// Appends exactly `originalSize` decoded bytes to `out`, or throws
// ECompressError: BadTable for a table no encoder writes, Truncated when the
// codes need bits beyond the end of `coded`, Overrun when a copy would pass
// `originalSize`.
void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress = {});

// The same, sending the decoded bytes to `sink` instead of keeping them: only
// a small window of them is held at any time.
void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress = {});

}  // namespace Compress::Lh5
