#pragma once
// Run-length coding with the marker byte 148: a byte is written as it is,
// the marker byte as marker, 0; a run of n >= 3 equal bytes after its first
// byte as marker, n (n <= 255); shorter runs as plain copies.
//
// Decoding repeats the last byte put out; runs are written so that a decoder
// that repeats the last byte it read sees the same data: a run never follows
// the marker byte's marker, 0 pair nor a run that reached 255 directly.

#include <cstddef>
#include <string>
#include <string_view>

#include "interchange/CoderProgress.h"

namespace Compress::Rle {

inline constexpr unsigned char kMarker = 148;

void Encode(std::string_view input, std::string& out, std::size_t limit = std::string::npos,
            const TCoderProgress& progress = {});

// Appends exactly `originalSize` bytes; Truncated when the input ends first
// (or a marker is the last byte), Overrun when a run passes `originalSize`.
void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress = {});

// The same, sending the decoded bytes to `sink` instead of keeping them: only
// a small window of them is held at any time.
void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress = {});

}  // namespace Compress::Rle
