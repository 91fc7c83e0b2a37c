#pragma once
// Bit streams of the two LZ coders: bits are written most significant first
// and the last byte is padded with zero bits.
//
// The reader may look ahead past the end of its input (the published decoders
// fill their bit buffer that way and find zero padding there), but consuming a
// bit that is not in the input is an error: Overrun() tells, and Finish()
// throws ECompressError(Truncated).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Compress {

class TBitWriter {
 public:
  explicit TBitWriter(std::string& out) : out_(out) {}
  // Appends the low `count` bits of `value` (count <= 24).
  void Put(unsigned count, uint32_t value) {
    acc_ = (acc_ << count) | (value & ((1u << count) - 1u));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(static_cast<char>((acc_ >> bits_) & 0xFFu));
    }
  }
  // Pads the last byte with zero bits.
  void Flush() {
    if (bits_ > 0) Put(8 - bits_, 0);
    acc_ = 0;
  }
  std::size_t BytesWritten() const { return out_.size(); }

 private:
  std::string& out_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
};

class TBitReader {
 public:
  explicit TBitReader(std::string_view in)
      : p_(reinterpret_cast<const unsigned char*>(in.data())),
        end_(p_ + in.size()),
        inputBits_(static_cast<uint64_t>(in.size()) * 8u) {
    Refill();
  }

  // The next `count` bits (count <= 24) without consuming them.
  uint32_t Peek(unsigned count) const { return static_cast<uint32_t>(buf_ >> (64 - count)); }
  void Skip(unsigned count) {
    buf_ <<= count;
    bits_ -= static_cast<int>(count);
    consumed_ += count;
    if (bits_ < 32) Refill();
  }
  uint32_t Get(unsigned count) {
    if (count == 0) return 0;
    const uint32_t v = Peek(count);
    Skip(count);
    return v;
  }
  uint32_t Bit() { return Get(1); }

  // True once more bits were consumed than the input holds.
  bool Overrun() const { return consumed_ > inputBits_; }
  // Throws ECompressError(Truncated) when Overrun().
  void CheckNotOverrun() const;

 private:
  void Refill() {
    while (bits_ <= 56) {
      uint64_t byte = 0;
      if (p_ < end_) byte = *p_++;
      buf_ |= byte << (56 - bits_);
      bits_ += 8;
    }
  }

  const unsigned char* p_;
  const unsigned char* end_;
  uint64_t inputBits_;
  uint64_t consumed_ = 0;
  uint64_t buf_ = 0;
  int bits_ = 0;  // valid bits at the top of buf_
};

}  // namespace Compress
