/*
 * Builds the range dialog for the two graphs. Each of its two panels holds a graph box, a four-row
 * Low/High table and a reset button. Table cells are edited through a spin box held to that row's
 * limits, and every committed change repaints the panel's graph through ShowGraph. The constructor
 * fills the tables from the given range if it is an edited kind-1 range, and from Starting()
 * otherwise. Range() reads the eight Low/High pairs back under the key graph*4+factor. Hidden
 * TextHolder labels carry texts that localization may replace, so they are read only after
 * LocalizeComponent has run.
 */
#include "store/ui/Qrangsfm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "render/ui/GraphBx2.h"
#include "store/ui/Qeditfrm.h"

namespace storeui {

namespace {

// A step by the arrow keys is a whole entry.
class TCellBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // An arrow-key step always leaves a value inside the box's range, so the value counts as
  // committable even if the text typed before it did not.
  void stepBy(int steps) override {
    QSpinBox::stepBy(steps);
    setProperty("typedOk", true);
  }
};

// Edits a cell in a spin box held to the row's limits; a value outside them
// (a stored one) is shown as it is until the cell is edited.
class TLimitDelegate : public QStyledItemDelegate {
 public:
  explicit TLimitDelegate(TRangeTable* table) : QStyledItemDelegate(table), table_(table) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* box = new TCellBox(parent);
    box->setObjectName("CellEdit");
    box->setFrame(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    // Each editor is clamped to the limits of its own row. For example, row 0 of graph I's table
    // gets the MinValue and MaxValue of factor 1.
    box->setRange(table_->Minimum(index.row()), table_->Maximum(index.row()));
    // Stored only when what was typed last is a whole entry: an unfinished
    // one (below the lowest) is not put back as the box's last value.
    const auto typed = [box] { box->setProperty("typedOk", box->hasAcceptableInput()); };
    // textEdited fires only for user typing and not for setValue, so the flag tracks just what the
    // user typed. If the box has no line edit child, only a step can set the flag.
    if (auto* line = box->findChild<QLineEdit*>())
      connect(line, &QLineEdit::textEdited, box, typed);
    return box;
  }
  // The flag is cleared after setValue. Opening and closing the editor without typing or stepping
  // therefore writes nothing back.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QSpinBox*>(editor);
    box->setValue(index.data(Qt::EditRole).toInt());
    box->selectAll();
    box->setProperty("typedOk", false);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = static_cast<QSpinBox*>(editor);
    // Without this check, closing an untouched editor would write the box's clamped value over a
    // stored value that lies outside the row's limits.
    if (!box->property("typedOk").toBool()) return;
    // interpretText makes value() follow the text typed last rather than the box's last accepted
    // value.
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
  }

 private:
  TRangeTable* table_;
};

}  // namespace

// The label stays hidden and takes no room; only its text, possibly replaced by localization, is
// ever read.
QLabel* TextHolder(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->hide();
  return label;
}

// The table has two columns (0 Low, 1 High) and one row per label. minimum and maximum are indexed
// by row through at(), so a row with no limit entry throws once its editor opens.
TRangeTable::TRangeTable(QWidget* parent, const QStringList& rows, std::vector<int> minimum,
                         std::vector<int> maximum)
    : QTableWidget(static_cast<int>(rows.size()), 2, parent),
      minimum_(std::move(minimum)),
      maximum_(std::move(maximum)) {
  setVerticalHeaderLabels(rows);
  SetHeaders(QStringLiteral("Low"), QStringLiteral("High"));
  // The delegate is parented to the table, so the table deletes it.
  setItemDelegate(new TLimitDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Any key press opens the editor. Because setEditorData selects all text, typing a digit on a
  // selected cell replaces its value.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // With tab navigation off, Tab moves focus out of the table instead of from cell to cell.
  setTabKeyNavigation(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every cell gets an item holding 0, so Value and SetValue find an item for every row and column
  // in range.
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem;
      item->setData(Qt::EditRole, 0);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      setItem(r, c, item);
    }
  }
  setCurrentCell(0, 0);
  // The signal is connected after the cells are filled, so setting them up emits no ValueChanged.
  // Later SetValue calls emit it unless the table's signals are blocked.
  connect(this, &QTableWidget::cellChanged, this, &TRangeTable::ValueChanged);
}

void TRangeTable::SetHeaders(const QString& low, const QString& high) {
  setHorizontalHeaderLabels({low, high});
}

int TRangeTable::Value(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell != nullptr ? cell->data(Qt::EditRole).toInt() : 0;
}

void TRangeTable::SetValue(int row, int column, int value) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setData(Qt::EditRole, value);
}

// The height of each row is fixed here as a side effect. For example, a font height of 16 gives
// rows of 24, so four rows take 96 plus the header height and both frames. The width is the widest
// row label plus 16, plus two columns. Each column is at least the width of "-000" plus 16, or a
// header title plus 16 if that is wider.
QSize TRangeTable::sizeHint() const {
  const int rowHeight = fontMetrics().height() + 8;
  int header = 0;
  for (int r = 0; r < rowCount(); ++r) {
    verticalHeader()->resizeSection(r, rowHeight);
    header = std::max(header, fontMetrics().horizontalAdvance(
                                  verticalHeaderItem(r) ? verticalHeaderItem(r)->text() : ""));
  }
  int column = fontMetrics().horizontalAdvance(QStringLiteral("-000")) + 16;
  for (int c = 0; c < 2; ++c) {
    if (const QTableWidgetItem* h = horizontalHeaderItem(c))
      column = std::max(column, fontMetrics().horizontalAdvance(h->text()) + 16);
  }
  const int width = header + 16 + 2 * column + 2 * frameWidth();
  const int height =
      horizontalHeader()->sizeHint().height() + rowCount() * rowHeight + 2 * frameWidth();
  return {width, height};
}

namespace {

// Maps panel index 0 and 1 to the graph number used by the graph boxes and their limit functions.
constexpr renderui::TORBGraphNum kGraphNum[2] = {renderui::TORBGraphNum::gnGraphI,
                                                 renderui::TORBGraphNum::gnGraphII};

}  // namespace

store::TRange TRangeForm::Starting() {
  store::TRange range(1);
  for (int graph = 0; graph < 2; ++graph) {
    for (int factor = 1; factor <= 4; ++factor) {
      range.SetLow(graph * 4 + factor, 0);
      range.SetHigh(graph * 4 + factor, renderui::TGraphBoxORB::MaxValue(kGraphNum[graph], factor));
    }
  }
  return range;
}

TRangeForm::TRangeForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
                       const TLanguages* languages)
    : QDialog(parent) {
  setObjectName("RangeForm");
  setWindowTitle(QStringLiteral("Behavioral Counts Range"));
  QLabel* lowTxt = TextHolder(this, "LowTxt", "Low");
  QLabel* highTxt = TextHolder(this, "HighTxt", "High");
  QLabel* heads[2][2] = {{TextHolder(this, "GraphIHead1Txt", "Graph I: MOST"),
                          TextHolder(this, "GraphIHead2Txt", "Response to Environment")},
                         {TextHolder(this, "GraphIIHead1Txt", "Graph II: LEAST"),
                          TextHolder(this, "GraphIIHead2Txt", "Basic Style")}};
  auto* outer = new QVBoxLayout(this);
  auto* panels = new QHBoxLayout;
  outer->addLayout(panels);
  QLabel* tableLbl[2] = {};
  QPushButton* resetBtn[2] = {};
  static constexpr const char* kTableLbl[2][2] = {{"GraphILbl", "&Most (graph I):"},
                                                  {"GraphIILbl", "&Least (graph II):"}};
  static constexpr const char* kReset[2][2] = {{"ResetIBtn", "&Reset Graph I"},
                                               {"ResetIIBtn", "R&eset Graph II"}};
  for (int graph = 0; graph < 2; ++graph) {
    auto* panel = new QVBoxLayout;
    panels->addLayout(panel);
    auto* box = new renderui::TGraphBoxORB(this);
    box->setObjectName(graph == 0 ? "GraphI" : "GraphII");
    box->SetGraphNum(kGraphNum[graph]);
    box->SetShowRange(true);
    box->SetShowScores(false);
    box->setMinimumSize(260, 260);
    graphs_[static_cast<std::size_t>(graph)] = box;
    panel->addWidget(box, 1);
    tableLbl[graph] = new QLabel(QString::fromUtf8(kTableLbl[graph][1]), this);
    tableLbl[graph]->setObjectName(kTableLbl[graph][0]);
    panel->addWidget(tableLbl[graph]);
    std::vector<int> minimum, maximum;
    for (int factor = 1; factor <= 4; ++factor) {
      minimum.push_back(renderui::TGraphBoxORB::MinValue(kGraphNum[graph], factor));
      maximum.push_back(renderui::TGraphBoxORB::MaxValue(kGraphNum[graph], factor));
    }
    auto* table = new TRangeTable(this, {"D", "I", "S", "C"}, minimum, maximum);
    table->setObjectName(graph == 0 ? "TableI" : "TableII");
    tableLbl[graph]->setBuddy(table);
    tables_[static_cast<std::size_t>(graph)] = table;
    panel->addWidget(table);
    resetBtn[graph] = new QPushButton(QString::fromUtf8(kReset[graph][1]), this);
    resetBtn[graph]->setObjectName(kReset[graph][0]);
    resetBtn[graph]->setAutoDefault(false);
    panel->addWidget(resetBtn[graph], 0, Qt::AlignLeft);
    connect(resetBtn[graph], &QPushButton::clicked, this, [this, graph] { ResetGraph(graph); });
    connect(table, &TRangeTable::ValueChanged, this, [this, graph] { ShowGraph(graph); });
  }
  outer->addWidget(OkCancelButtons(this, loc));

  // Localization runs before the headers are copied, so the tables and graphs get the localized
  // texts.
  if (languages != nullptr && configui::LocalizeOnCreate(*languages))
    configui::LocalizeComponent(this, *languages, "QRANGSFM");
  for (int graph = 0; graph < 2; ++graph) {
    Table(graph)->SetHeaders(lowTxt->text(), highTxt->text());
    Graph(graph)->SetHeaders({heads[graph][0]->text(), heads[graph][1]->text()});
  }

  // Any other stored range, whether of another kind or never edited, is replaced by the starting
  // values.
  const store::TRange start = range.Kind() == 1 && range.Edited() ? range : Starting();
  for (int graph = 0; graph < 2; ++graph) {
    // Blocking the table's signals stops each of the eight SetValue calls from repainting the
    // graph; ShowGraph runs once afterwards.
    const QSignalBlocker quiet(Table(graph));
    for (int factor = 1; factor <= 4; ++factor) {
      Table(graph)->SetValue(factor - 1, 0, start.Low(graph * 4 + factor));
      Table(graph)->SetValue(factor - 1, 1, start.High(graph * 4 + factor));
    }
    ShowGraph(graph);
  }
  Table(0)->setFocus();
}

// High values go to scores 1 to 4 and Low values to scores 5 to 8. For example, the High of row 2
// becomes score 3 and its Low becomes score 7.
void TRangeForm::ShowGraph(int graph) {
  renderui::TGraphBoxORB* box = Graph(graph);
  for (int factor = 1; factor <= 4; ++factor) {
    box->SetScore(factor, Table(graph)->Value(factor - 1, 1));
    box->SetScore(4 + factor, Table(graph)->Value(factor - 1, 0));
  }
}

// Only this graph's eight cells are reset. The other table keeps what was typed.
void TRangeForm::ResetGraph(int graph) {
  const store::TRange start = Starting();
  {
    const QSignalBlocker quiet(Table(graph));
    for (int factor = 1; factor <= 4; ++factor) {
      Table(graph)->SetValue(factor - 1, 0, start.Low(graph * 4 + factor));
      Table(graph)->SetValue(factor - 1, 1, start.High(graph * 4 + factor));
    }
  }
  // Since cellChanged was blocked, the repaint of the table and the graph are both asked for
  // directly.
  Table(graph)->viewport()->update();
  ShowGraph(graph);
}

// Cutting the tables' connections to this form first keeps a late commit from running the
// ShowGraph lambdas on a form that is being destroyed.
TRangeForm::~TRangeForm() {
  // An editor open in a table commits while the window's children go.
  for (TRangeTable* table : tables_) table->disconnect(this);
}

// The cells are read as they stand. This includes a stored value outside the limits that was never
// edited. The result is kind 1 even when the form was started from another kind.
store::TRange TRangeForm::Range() const {
  store::TRange range(1);
  for (int graph = 0; graph < 2; ++graph) {
    for (int factor = 1; factor <= 4; ++factor) {
      range.SetLow(graph * 4 + factor, Table(graph)->Value(factor - 1, 0));
      range.SetHigh(graph * 4 + factor, Table(graph)->Value(factor - 1, 1));
    }
  }
  return range;
}

}  // namespace storeui
