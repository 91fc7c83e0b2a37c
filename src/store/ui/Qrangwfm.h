#pragma once
// TRangeWForm: the wheel positions a search selects, on an adapted (graph I)
// and a natural (graph II) wheel. Not yet edited, every position of both is
// selected.

#include <QDialog>

#include "store/QueryCond.h"

class TLanguages;
class TLoc;

namespace renderui {
class TWheelBox;
}

namespace storeui {

class TRangeWForm : public QDialog {
  Q_OBJECT
 public:
  TRangeWForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
              const TLanguages* languages);

  // The range as the wheels hold it (kind 3).
  store::TRange Range() const;
  // All 60 positions in both sets.
  static store::TRange Starting();

  renderui::TWheelBox* Adapted() const { return adapted_; }
  renderui::TWheelBox* Natural() const { return natural_; }

 private:
  renderui::TWheelBox* adapted_ = nullptr;
  renderui::TWheelBox* natural_ = nullptr;
};

}  // namespace storeui
