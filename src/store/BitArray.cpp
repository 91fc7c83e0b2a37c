/*
 * Stores bits packed into 32-bit words, growing on demand when a bit beyond the size is set. Bits
 * past the size are kept zero, so counting whole words stays exact.
 */
#include "store/BitArray.h"

#include <bit>

namespace store {

void TMemBitArray::SetSize(int32_t n) {
  if (n < 0) n = 0;
  words_.resize((static_cast<std::size_t>(n) + 31) / 32, 0u);
  // Shrinking to n=40 keeps only the low 8 bits of word 1, so a later regrow reads them as
  // unmarked.
  if (n < size_ && n % 32 != 0) words_.back() &= (1u << (n % 32)) - 1u;
  size_ = n;
}

bool TMemBitArray::Get(int32_t position) const {
  if (position < 0 || position >= size_) return false;
  const auto p = static_cast<std::size_t>(position);
  return ((words_[p / 32] >> (p % 32)) & 1u) != 0;
}

void TMemBitArray::Set(int32_t position, bool value) {
  if (position < 0) return;
  if (position >= size_) {
    if (!value) return;
    SetSize(position + 1);
  }
  const auto p = static_cast<std::size_t>(position);
  if (value) {
    words_[p / 32] |= 1u << (p % 32);
  } else {
    words_[p / 32] &= ~(1u << (p % 32));
  }
}

int32_t TMemBitArray::CountSet() const {
  int32_t n = 0;
  for (uint32_t w : words_) n += std::popcount(w);
  return n;
}

void TMemBitArray::Clear() {
  for (uint32_t& w : words_) w = 0;
}

}  // namespace store
