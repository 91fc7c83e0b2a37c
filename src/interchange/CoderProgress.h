#pragma once
// How a coder reports its progress: called now and then with the number of
// input bytes taken so far; answering false stops the work with
// ECompressError(Aborted).

#include <cstddef>
#include <functional>

namespace Compress {

using TCoderProgress = std::function<bool(std::size_t bytesDone)>;

// Coders call the progress function once per this many bytes.
inline constexpr std::size_t kProgressStep = 64 * 1024;

// A first reservation for decoded output: never more than this, whatever a
// header announces; the output grows as data really arrives.
inline constexpr std::size_t kMaxReserve = 1024 * 1024;

}  // namespace Compress
