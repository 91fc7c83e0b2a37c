/*
 * Hands out the stored images of each selected, restorable item in item order. It touches a copy
 * of each image and keeps the untouched image as Original().
 */
#include "interchange/BkWin2.h"

namespace backup {

TBkWin2::TBkWin2(const TBackupInfo& info, TTouchContext touch)
    : info_(info), touch_(std::move(touch)) {}

bool TBkWin2::NextRecord(TRecImage& image) {
  while (index_ < info_.Items.size()) {
    const TRecordInfo& item = info_.Items[index_];
    // An unselected, unrestorable or exhausted item moves the cursor to the next item's first
    // image.
    if (!item.Selected || item.NotRestorable || next_ >= item.Images.size()) {
      ++index_;
      next_ = 0;
      continue;
    }
    original_ = item.Images[next_++];
    item_ = static_cast<int>(index_);
    image = original_;
    try {
      TouchRecord(image, touch_);
    } catch (const std::invalid_argument&) {
      image = original_;
    }
    return true;
  }
  return false;
}

}  // namespace backup
