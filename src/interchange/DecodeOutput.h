#pragma once
// The output of a decoder that copies from what it has already produced: kept
// whole (appended to a string), or handed piece by piece to a sink while only
// the last `window` bytes stay in memory for later copies. Either way it grows
// only as data really arrives, never beyond the announced size.

#include <algorithm>
#include <cstddef>
#include <string>

#include "interchange/CoderProgress.h"
#include "interchange/CompressError.h"

namespace Compress {

class TDecodeOutput {
 public:
  // Appends to `out`.
  TDecodeOutput(std::string& out, std::size_t size) : buffer_(out), base_(out.size()), size_(size) {
    buffer_.resize(base_ + std::min(size_, kMaxReserve));
  }
  // Sends to `sink`; a copy never reaches back more than `window` bytes.
  TDecodeOutput(const TCoderSink& sink, std::size_t size, std::size_t window)
      : buffer_(own_), sink_(&sink), size_(size), window_(window) {
    buffer_.resize(std::min(size_, kSinkPiece + window_));
  }
  TDecodeOutput(const TDecodeOutput&) = delete;
  TDecodeOutput& operator=(const TDecodeOutput&) = delete;

  // Space for `n` more bytes after the first `done`.
  char* Room(std::size_t done, std::size_t n) {
    std::size_t used = done - sent_;
    if (sink_ != nullptr && used + n > kSinkPiece + window_ && used > window_) {
      const std::size_t piece = used - window_;
      (*sink_)(std::string_view(buffer_.data(), piece));
      buffer_.erase(0, piece);
      sent_ += piece;
      used = window_;
    }
    if (base_ + used + n > buffer_.size()) {
      std::size_t want = std::max(buffer_.size() - base_, std::size_t{4096}) * 2;
      want = std::min(std::max(want, used + n), size_ - sent_);
      if (sink_ != nullptr) want = std::max(std::min(want, kSinkPiece + window_ + n), used + n);
      buffer_.resize(base_ + want);
    }
    return buffer_.data() + base_ + used;
  }

  // The byte already produced at `position` (counted from the first).
  const char* At(std::size_t position) const {
    if (position < sent_) throw ECompressError(TCompressFault::BadTable, kMsgBadTable);
    return buffer_.data() + base_ + (position - sent_);
  }

  // The first `done` bytes are the whole output.
  void Finish(std::size_t done) {
    if (sink_ == nullptr) {
      buffer_.resize(base_ + done);
    } else if (done > sent_) {
      (*sink_)(std::string_view(buffer_.data(), done - sent_));
      sent_ = done;
    }
  }

 private:
  std::string own_;
  std::string& buffer_;
  const TCoderSink* sink_ = nullptr;
  std::size_t base_ = 0;
  std::size_t size_;
  std::size_t window_ = 0;
  std::size_t sent_ = 0;  // bytes already given to the sink (and dropped)
};

}  // namespace Compress
