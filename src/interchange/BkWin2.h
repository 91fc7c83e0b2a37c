#pragma once
// TBkWin2: the reader of a WIN2 source ("Database.dat", read whole when the
// source was described): the images of each selected, restorable item in turn.

#include <cstddef>

#include "interchange/BkBase.h"
#include "interchange/Bkupinfo.h"

namespace backup {

class TBkWin2 : public TBkBase {
 public:
  TBkWin2(const TBackupInfo& info, TTouchContext touch);
  bool NextRecord(TRecImage& image) override;

 private:
  const TBackupInfo& info_;
  TTouchContext touch_;
  std::size_t index_ = 0;
  std::size_t next_ = 0;
};

}  // namespace backup
