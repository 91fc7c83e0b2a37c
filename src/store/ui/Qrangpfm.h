#pragma once
// TRangePForm: the range of the six values totals beside a values graph
// showing it. Not yet edited, it starts at Low 10 and High 75 (and is stored
// so when left); typed entries lie in 10..72; a reset button puts the start
// back.

#include <QDialog>

#include "store/QueryCond.h"

class TLanguages;
class TLoc;

namespace renderui {
class TGraphBoxRHO;
}

namespace storeui {

class TRangeTable;

class TRangePForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kStartLow = 10;
  static constexpr int kStartHigh = 75;
  static constexpr int kEntryLow = 10;
  static constexpr int kEntryHigh = 72;

  TRangePForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
              const TLanguages* languages);

  ~TRangePForm() override;

  // The range as the boxes hold it (kind 2).
  store::TRange Range() const;
  static store::TRange Starting();
  void Reset();

  TRangeTable* Table() const { return table_; }
  renderui::TGraphBoxRHO* Graph() const { return graph_; }

 private:
  void ShowGraph();

  TRangeTable* table_ = nullptr;
  renderui::TGraphBoxRHO* graph_ = nullptr;
};

}  // namespace storeui
