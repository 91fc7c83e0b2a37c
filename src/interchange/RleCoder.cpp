/*
 * Run-length coding in which the byte kMarker introduces a repeat count. Each byte is first
 * written plain; a marker with a count after a plain byte repeats that byte count - 1 more times,
 * and a marker followed by 0 stands for the marker byte itself. Encode and the shared decoding
 * routine Run keep the same rules, and Run serves both the string and the sink outputs.
 */
#include "interchange/RleCoder.h"

#include <algorithm>

#include "interchange/CompressError.h"

namespace Compress::Rle {

void Encode(std::string_view input, std::string& out, std::size_t limit,
            const TCoderProgress& progress) {
  const std::size_t start = out.size();
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t n = input.size();
  std::size_t nextCheck = kProgressStep;
  auto putPlain = [&](unsigned char b) {
    out.push_back(static_cast<char>(b));
    if (b == kMarker) out.push_back('\0');
  };
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    putPlain(b);
    ++i;
    // Runs of the marker byte are escaped one byte at a time and never given a count.
    if (b == kMarker) continue;  // the marker byte never starts a run
    // The run after the plain byte: count = 1 + equal bytes that follow.
    std::size_t count = 1;
    while (i < n && p[i] == b && count < 255) {
      ++count;
      ++i;
    }
    // For "aaaa", count is 4: the output is a, marker, 4, and the decoder adds 4 - 1 = 3 copies.
    // Two equal bytes are cheaper written plain, and a run over 255 continues with a new plain
    // byte on the next pass.
    if (count >= 3) {
      out.push_back(static_cast<char>(kMarker));
      out.push_back(static_cast<char>(count));
    } else if (count == 2) {
      putPlain(b);
    }
    if (i >= nextCheck) {
      if (limit != std::string::npos && out.size() - start >= limit) {
        throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
      }
      if (progress && !progress(i)) throw ECompressError(TCompressFault::Aborted, kMsgAborted);
      nextCheck = i + kProgressStep;
    }
  }
  if (limit != std::string::npos && out.size() - start >= limit) {
    throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
  }
}

namespace {

// Appends the decoded bytes to `out`; with a sink, hands them over whenever
// kSinkPiece have gathered (`out` is then only a buffer).
void Run(std::string_view coded, std::size_t originalSize, std::string& out, const TCoderSink* sink,
         const TCoderProgress& progress) {
  const std::size_t base = out.size();
  // With a sink, each step adds at most 254 bytes to a buffer that is under kSinkPiece, so
  // kSinkPiece + 256 bytes is enough room.
  out.reserve(base + std::min(originalSize, sink != nullptr ? kSinkPiece + 256 : kMaxReserve));
  const auto* p = reinterpret_cast<const unsigned char*>(coded.data());
  const std::size_t n = coded.size();
  std::size_t i = 0;
  std::size_t done = 0;
  std::size_t nextReport = kProgressStep;
  char previous = 0;
  while (done < originalSize) {
    // Coded bytes left after originalSize bytes are not read, while running out before then is
    // Truncated.
    if (i >= n) throw ECompressError(TCompressFault::Truncated, kMsgTruncated);
    const unsigned char b = p[i++];
    if (b != kMarker) {
      previous = static_cast<char>(b);
      out.push_back(previous);
      ++done;
    } else {
      if (i >= n) throw ECompressError(TCompressFault::Truncated, kMsgTruncated);
      const unsigned char count = p[i++];
      if (count == 0) {
        previous = static_cast<char>(kMarker);
        out.push_back(previous);
        ++done;
      } else {
        const std::size_t more = count - 1u;
        // With originalSize 10, done 8 and count 4, more is 3, which exceeds the 2 bytes left, so
        // the run is refused as an Overrun.
        if (more > originalSize - done) throw ECompressError(TCompressFault::Overrun, kMsgOverrun);
        out.append(more, previous);
        done += more;
      }
    }
    if (sink != nullptr && out.size() >= kSinkPiece) {
      (*sink)(out);
      out.clear();
    }
    if (done >= nextReport) {
      if (progress && !progress(done)) throw ECompressError(TCompressFault::Aborted, kMsgAborted);
      nextReport = done + kProgressStep;
    }
  }
  // The last partial piece goes out here, since the loop only hands over full pieces.
  if (sink != nullptr && !out.empty()) (*sink)(out);
}

}  // namespace

void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress) {
  Run(coded, originalSize, out, nullptr, progress);
}

void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress) {
  std::string buffer;
  Run(coded, originalSize, buffer, &sink, progress);
}

}  // namespace Compress::Rle
