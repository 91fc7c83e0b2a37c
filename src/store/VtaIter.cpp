/*
 * Moves a zero-based cursor over the records of the query it owns, refusing any move past either
 * end, and reads the record at the cursor from that query.
 */
#include "store/VtaIter.h"

namespace store {

bool TVtaIterator::Prior() {
  if (index_ < 1) return false;
  --index_;
  return true;
}

bool TVtaIterator::Next() {
  if (index_ >= Count() - 1) return false;
  ++index_;
  return true;
}

bool TVtaIterator::GetRecord(TRecImage& image) {
  return query_->GetRecord(index_, image);
}

bool TVtaIterator::GoTo(int32_t n) {
  if (n < 1 || n > Count()) return false;
  index_ = n - 1;
  return true;
}

}  // namespace store
