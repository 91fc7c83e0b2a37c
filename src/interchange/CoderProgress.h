#pragma once
// How a coder reports its progress: called now and then with the number of
// input bytes taken so far; answering false stops the work with
// ECompressError(Aborted).

#include <cstddef>
#include <functional>
#include <string_view>

namespace Compress {

using TCoderProgress = std::function<bool(std::size_t bytesDone)>;

// Coders call the progress function once per this many bytes.
inline constexpr std::size_t kProgressStep = 64 * 1024;

// A first reservation for decoded output: never more than this, whatever a
// header announces; the output grows as data really arrives.
inline constexpr std::size_t kMaxReserve = 1024 * 1024;

// Where a decoder sends its output when the whole of it is not to be held in
// memory: called with the decoded bytes in order, in pieces of at most about
// kSinkPiece bytes (never empty). Whatever it throws stops the decoding; when
// decoding fails, what was already sent is to be dropped.
using TCoderSink = std::function<void(std::string_view bytes)>;
inline constexpr std::size_t kSinkPiece = 1024 * 1024;

}  // namespace Compress
