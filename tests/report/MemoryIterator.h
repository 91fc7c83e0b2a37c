/*
 * Serves a fixed vector of record images through the store's iterator interface, with one cursor
 * at_ that the moves set and GetRecord reads; the cursor is 0-based while GoTo takes 1-based
 * numbers, so GoTo(1) sets at_ to 0.
 */
#pragma once
// Respondents held in memory, 1-based as the database iterator is: the
// selection a report runs over in tests.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "records/VtaRec.h"
#include "store/VtaIter.h"

namespace report {

class TMemoryIterator : public store::TRecIterator {
 public:
  TMemoryIterator() = default;
  explicit TMemoryIterator(std::vector<TRecImage> images) : images_(std::move(images)) {}
  void First() override { at_ = 0; }
  void Last() override { at_ = Count() - 1; }
  bool IsFirst() const override { return at_ == 0; }
  bool IsLast() const override { return at_ + 1 == Count(); }
  // The comma expression steps the cursor and yields true only when a neighbour exists; at either
  // end the cursor stays put and the call returns false.
  bool Prior() override { return at_ > 0 && (--at_, true); }
  bool Next() override { return at_ + 1 < Count() && (++at_, true); }
  bool GetRecord(TRecImage& image) override {
    if (at_ < 0 || at_ >= Count()) return false;
    image = images_[static_cast<std::size_t>(at_)];
    return true;
  }
  bool GoTo(int32_t n) override {
    if (n < 1 || n > Count()) return false;
    at_ = n - 1;
    return true;
  }
  int32_t Count() const override { return static_cast<int32_t>(images_.size()); }

 private:
  std::vector<TRecImage> images_;
  int32_t at_ = 0;
};

}  // namespace report
