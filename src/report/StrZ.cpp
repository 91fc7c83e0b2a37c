/*
 * Keeps text in a zero-filled vector one byte longer than the capacity, so a terminator always
 * follows the content.
 */
#include "report/StrZ.h"

#include <algorithm>
#include <cstring>

namespace report {

// Clamping a negative capacity to 0 still leaves a one-byte buffer, so Fill's end() - 1 stays
// valid.
TStringZ::TStringZ(int32_t capacity)
    : capacity_(std::max<int32_t>(capacity, 0)),
      buffer_(static_cast<size_t>(capacity_) + 1, '\0') {}

void TStringZ::Assign(std::string_view text) {
  if (text.size() > static_cast<size_t>(capacity_)) {
    capacity_ = static_cast<int32_t>(text.size());
    buffer_.assign(text.size() + 1, '\0');
  } else {
    std::fill(buffer_.begin(), buffer_.end(), '\0');
  }
  std::memcpy(buffer_.data(), text.data(), text.size());
}

std::string TStringZ::Str() const {
  return std::string(buffer_.data());
}

void TStringZ::Fill(char ch) {
  std::fill(buffer_.begin(), buffer_.end() - 1, ch);
  buffer_.back() = '\0';
}

}  // namespace report
