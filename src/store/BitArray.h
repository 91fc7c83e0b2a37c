#pragma once
// The marked-record set: one bit per record position. A position at or beyond
// the size reads as unmarked; marking it grows the set.

#include <cstdint>
#include <vector>

namespace store {

class TBitArray {
 public:
  virtual ~TBitArray() = default;
  virtual int32_t Size() const = 0;
  virtual void SetSize(int32_t n) = 0;
  virtual bool Get(int32_t position) const = 0;
  virtual void Set(int32_t position, bool value) = 0;
  virtual int32_t CountSet() const = 0;
};

// Bit i lives in word i / 32 at bit i % 32.
class TMemBitArray : public TBitArray {
 public:
  int32_t Size() const override { return size_; }
  // Keeps ceil(n / 32) words; new words are zero, bits at n and beyond are cleared.
  void SetSize(int32_t n) override;
  // False for a negative position or one at or beyond Size.
  bool Get(int32_t position) const override;
  // Grows the set to position + 1 first when needed; a negative position is ignored.
  void Set(int32_t position, bool value) override;
  int32_t CountSet() const override;
  void Clear();

 private:
  int32_t size_ = 0;
  std::vector<uint32_t> words_;
};

}  // namespace store
