#pragma once
// TRangeForm: the range of the behavioural-style counts, Low and High for the
// four counts of each graph beside a graph-I and a graph-II graph showing the
// range as it is typed. Not yet edited, it starts at Low 0 and High the
// graph's limit of each factor; a reset button per graph puts them back.
//
// TRangeTable, the grid of Low/High values both count editors use: a row per
// count, typed entries held to the row's limits.

#include <QDialog>
#include <QTableWidget>
#include <array>
#include <vector>

#include "store/QueryCond.h"

class QLabel;
class TLanguages;
class TLoc;

namespace renderui {
class TGraphBoxORB;
}

namespace storeui {

class TRangeTable : public QTableWidget {
  Q_OBJECT
 public:
  // One row per label; typed entries of row r lie in [minimum[r], maximum[r]].
  TRangeTable(QWidget* parent, const QStringList& rows, std::vector<int> minimum,
              std::vector<int> maximum);
  void SetHeaders(const QString& low, const QString& high);
  // row 0-based; column 0 Low, 1 High.
  int Value(int row, int column) const;
  void SetValue(int row, int column, int value);
  int Minimum(int row) const { return minimum_.at(static_cast<std::size_t>(row)); }
  int Maximum(int row) const { return maximum_.at(static_cast<std::size_t>(row)); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void ValueChanged(int row, int column);

 private:
  std::vector<int> minimum_, maximum_;
};

// A hidden label holding a text of the window's language section that no
// control shows (graph headers, column titles).
QLabel* TextHolder(QWidget* parent, const char* name, const char* text);

class TRangeForm : public QDialog {
  Q_OBJECT
 public:
  TRangeForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
             const TLanguages* languages);

  ~TRangeForm() override;

  // The range as the boxes hold it (kind 1).
  store::TRange Range() const;
  // Low 0 and High the graph limit of each count.
  static store::TRange Starting();
  // Puts a graph's eight boxes back to its limits (graph 0: I, 1: II).
  void ResetGraph(int graph);

  TRangeTable* Table(int graph) const { return tables_.at(static_cast<std::size_t>(graph)); }
  renderui::TGraphBoxORB* Graph(int graph) const {
    return graphs_.at(static_cast<std::size_t>(graph));
  }

 private:
  void ShowGraph(int graph);

  std::array<TRangeTable*, 2> tables_{};
  std::array<renderui::TGraphBoxORB*, 2> graphs_{};
};

}  // namespace storeui
