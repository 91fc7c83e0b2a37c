#pragma once
// TRecCache: a window of N consecutive query indexes whose images are kept in
// a ring of N slots, so that scrolling a list reads each record once while it
// stays in the window. The cache reads the query but does not own it.

#include <cstdint>
#include <memory>
#include <vector>

#include "records/VtaRec.h"
#include "store/VtaDB.h"

namespace store {

class TRecCache {
 public:
  TRecCache(TVtaQuery& query, int32_t size);
  // The image at query index `index`, or nullptr when it cannot be read.
  const TRecImage* Get(int32_t index);
  // The record position at `index`, -1 when the record cannot be read.
  int32_t GetRef(int32_t index);
  void Invalidate(int32_t index);

  int32_t Size() const { return size_; }
  int32_t WindowStart() const { return windowStart_; }
  int32_t Head() const { return head_; }
  // Whether the slot (not the index) holds a read image.
  bool SlotValid(int32_t slot) const { return slots_.at(static_cast<std::size_t>(slot)).Valid; }
  // The slot that holds (or would hold) `index` of the current window.
  int32_t SlotOf(int32_t index) const;

 private:
  struct TSlot {
    bool Valid = false;
    std::unique_ptr<TRecImage> Image;
    int32_t Position = -1;
  };
  void Move(int32_t index);
  void Reset(int32_t index);
  void InvalidateFrom(int32_t from, int32_t count);
  TSlot* Fill(int32_t index);

  TVtaQuery* query_;
  int32_t size_;
  std::vector<TSlot> slots_;
  int32_t windowStart_ = 0;
  int32_t head_ = 0;
};

}  // namespace store
