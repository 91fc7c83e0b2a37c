#pragma once
// TStringZ: a fixed-capacity, zero-terminated byte buffer, as the line reader
// fills it. The buffer always holds Capacity() + 1 bytes, the last of which is
// a terminator that no operation overwrites.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class TStringZ {
 public:
  // `capacity` bytes, all zero (negative counts as 0).
  explicit TStringZ(int32_t capacity);

  int32_t Capacity() const { return capacity_; }
  // Replaces the content. A longer text than the capacity reallocates the
  // buffer to exactly its length (the capacity then equals that length); a
  // shorter one leaves the capacity and zeroes the bytes after it.
  void Assign(std::string_view text);
  // The text up to the first zero byte.
  std::string Str() const;
  // Every byte before the terminator set to `ch`.
  void Fill(char ch);

  char* Data() { return buffer_.data(); }
  const char* Data() const { return buffer_.data(); }

 private:
  int32_t capacity_;
  std::vector<char> buffer_;
};

}  // namespace report
