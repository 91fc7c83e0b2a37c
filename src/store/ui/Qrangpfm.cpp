/*
 * Edits a kind-2 range, which holds a low and a high bound for each of six totals, in a table
 * shown beside a graph. The table is the only place the values are kept: Range reads them back
 * from it, ShowGraph copies them into the graph after each change, and Reset reloads the starting
 * bounds. TRange counts totals from 1, while table rows count from 0.
 */
#include "store/ui/Qrangpfm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "render/ui/GraphBx2.h"
#include "store/ui/Qeditfrm.h"
#include "store/ui/Qrangsfm.h"

namespace storeui {

namespace {

constexpr int kTotals = 6;

}  // namespace

// Every total starts at kStartLow to kStartHigh. The range has kind 2, the same kind the
// constructor checks for and Range builds.
store::TRange TRangePForm::Starting() {
  store::TRange range(2);
  for (int i = 1; i <= kTotals; ++i) {
    range.SetLow(i, kStartLow);
    range.SetHigh(i, kStartHigh);
  }
  return range;
}

TRangePForm::TRangePForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
                         const TLanguages* languages)
    : QDialog(parent) {
  setObjectName("RangePForm");
  setWindowTitle(QStringLiteral("Values Totals Range"));
  // These labels carry captions under object names so localization can replace them. Their texts
  // are read only after LocalizeComponent has run.
  QLabel* lowTxt = TextHolder(this, "LowTxt", "Low");
  QLabel* highTxt = TextHolder(this, "HighTxt", "High");
  static constexpr const char* kNames[kTotals][2] = {
      {"TheTxt", "Theoretical"}, {"UtiTxt", "Utilitarian"},     {"AesTxt", "Aesthetic"},
      {"SocTxt", "Social"},      {"IndTxt", "Individualistic"}, {"TraTxt", "Traditional"}};
  static constexpr const char* kShort[kTotals][2] = {
      {"TheShortTxt", "The."}, {"UtiShortTxt", "Uti."}, {"AesShortTxt", "Aes."},
      {"SocShortTxt", "Soc."}, {"IndShortTxt", "Ind."}, {"TraShortTxt", "Tra."}};
  QLabel* names[kTotals] = {};
  QLabel* shortNames[kTotals] = {};
  for (int i = 0; i < kTotals; ++i) {
    names[i] = TextHolder(this, kNames[i][0], kNames[i][1]);
    shortNames[i] = TextHolder(this, kShort[i][0], kShort[i][1]);
  }

  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  outer->addLayout(row);
  graph_ = new renderui::TGraphBoxRHO(this);
  graph_->setObjectName("Graph");
  graph_->SetShowRange(true);
  graph_->SetShowScores(false);
  graph_->setMinimumSize(300, 260);
  row->addWidget(graph_, 1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  auto* tableLbl = new QLabel(QStringLiteral("&Totals:"), this);
  tableLbl->setObjectName("TotalsLbl");
  side->addWidget(tableLbl);
  auto* resetBtn = new QPushButton(QStringLiteral("&Reset"), this);
  resetBtn->setObjectName("ResetBtn");
  resetBtn->setAutoDefault(false);

  QDialogButtonBox* buttons = OkCancelButtons(this, loc);

  if (languages != nullptr && configui::LocalizeOnCreate(*languages))
    configui::LocalizeComponent(this, *languages, "QRANGPFM");

  // The row names and short graph labels are taken after localization, so both use the localized
  // captions.
  QStringList rows, values;
  for (int i = 0; i < kTotals; ++i) {
    rows << names[i]->text();
    values << shortNames[i]->text();
  }
  graph_->SetValues(values);
  table_ = new TRangeTable(this, rows, std::vector<int>(kTotals, kEntryLow),
                           std::vector<int>(kTotals, kEntryHigh));
  table_->setObjectName("Totals");
  table_->SetHeaders(lowTxt->text(), highTxt->text());
  tableLbl->setBuddy(table_);
  side->addWidget(table_);
  side->addWidget(resetBtn, 0, Qt::AlignLeft);
  side->addStretch();
  outer->addWidget(buttons);
  connect(resetBtn, &QPushButton::clicked, this, &TRangePForm::Reset);
  connect(table_, &TRangeTable::ValueChanged, this, &TRangePForm::ShowGraph);

  // A range of another kind, or one never edited, starts from the default bounds.
  const store::TRange start = range.Kind() == 2 && range.Edited() ? range : Starting();
  {
    // The table's signals are blocked while it is filled, so ShowGraph does not run for every
    // cell; it runs once afterwards.
    const QSignalBlocker quiet(table_);
    for (int i = 1; i <= kTotals; ++i) {
      table_->SetValue(i - 1, 0, start.Low(i));
      table_->SetValue(i - 1, 1, start.High(i));
    }
  }
  ShowGraph();
  table_->setFocus();
}

void TRangePForm::ShowGraph() {
  for (int i = 1; i <= kTotals; ++i) {
    // Graph scores 1 to 6 take the high bounds and scores 7 to 12 take the low bounds.
    graph_->SetScore(i, table_->Value(i - 1, 1));
    graph_->SetScore(kTotals + i, table_->Value(i - 1, 0));
  }
}

void TRangePForm::Reset() {
  const store::TRange start = Starting();
  {
    const QSignalBlocker quiet(table_);
    for (int i = 1; i <= kTotals; ++i) {
      table_->SetValue(i - 1, 0, start.Low(i));
      table_->SetValue(i - 1, 1, start.High(i));
    }
  }
  // After the quiet update, the table is repainted explicitly before the graph is refreshed.
  table_->viewport()->update();
  ShowGraph();
}

// Disconnecting first keeps a late ValueChanged from calling ShowGraph while the dialog's children
// are being destroyed.
TRangePForm::~TRangePForm() {
  // An editor open in a table commits while the window's children go.
  table_->disconnect(this);
}

store::TRange TRangePForm::Range() const {
  // The range is rebuilt from the table's current cells every time it is called.
  store::TRange range(2);
  for (int i = 1; i <= kTotals; ++i) {
    range.SetLow(i, table_->Value(i - 1, 0));
    range.SetHigh(i, table_->Value(i - 1, 1));
  }
  return range;
}

}  // namespace storeui
