/*
 * Builds the wheel-positions dialog: an adapted wheel and a natural wheel side by side, each with
 * a label that gives it focus. Titles, a hint, pie names and input words come from hidden
 * TextHolder labels, read after localization, and are passed to both wheels. The constructor uses
 * the stored positions only for an edited kind-3 range, and otherwise checks every position.
 * Range() reads each wheel's positions back as a kind-3 range, keeping only positions 1 to 60.
 */
#include "store/ui/Qrangwfm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "render/ui/Wheel.h"
#include "store/ui/Qeditfrm.h"
#include "store/ui/Qrangsfm.h"

namespace storeui {

namespace {

constexpr int kPositions = 60;

// Duplicates collapse and the positions come out in ascending order.
std::set<int> SetOf(const std::vector<int>& positions) {
  return {positions.begin(), positions.end()};
}

// Positions outside 1 to kPositions are dropped; {0, 5, 61}, for example, gives {5}. The set's
// order keeps the list ascending.
std::vector<int> ListOf(const std::set<int>& positions) {
  std::vector<int> out;
  for (const int p : positions) {
    if (p >= 1 && p <= kPositions) out.push_back(p);
  }
  return out;
}

// "A, B" gives {"A", "B"}; an empty text gives a single empty string.
QStringList Split(const QString& text) {
  QStringList out;
  for (const QString& part : text.split(',')) out << part.trimmed();
  return out;
}

}  // namespace

store::TRange TRangeWForm::Starting() {
  store::TRange range(3);
  std::vector<int> all;
  for (int p = 1; p <= kPositions; ++p) all.push_back(p);
  range.SetNatural(all);
  range.SetAdapted(all);
  return range;
}

TRangeWForm::TRangeWForm(QWidget* parent, const store::TRange& range, const TLoc* loc,
                         const TLanguages* languages)
    : QDialog(parent) {
  setObjectName("RangeWForm");
  setWindowTitle(QStringLiteral("Wheel Positions"));
  QLabel* titles[2] = {TextHolder(this, "AdaptedTitleTxt", "Graph I"),
                       TextHolder(this, "NaturalTitleTxt", "Graph II")};
  QLabel* pieNames =
      TextHolder(this, "PieNamesTxt",
                 "CONDUCTOR,PERSUADER,PROMOTER,RELATER,SUPPORTER,COORDINATOR,ANALYZER,IMPLEMENTOR");
  QLabel* inputText = TextHolder(this, "InputTextTxt", "ALL,NONE");

  QLabel* hint = TextHolder(this, "WheelHintTxt",
                            "Click a style name to choose its positions, or type a position "
                            "number, a style name, ALL or NONE and press Enter");
  auto* outer = new QVBoxLayout(this);
  auto* wheels = new QHBoxLayout;
  outer->addLayout(wheels);
  static constexpr const char* kLabels[2][3] = {{"AdaptedLbl", "&Adapted style:", "AdaptedWheel"},
                                                {"NaturalLbl", "&Natural style:", "NaturalWheel"}};
  QLabel* labels[2] = {};
  renderui::TWheelBox* boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* column = new QVBoxLayout;
    wheels->addLayout(column);
    labels[i] = new QLabel(QString::fromUtf8(kLabels[i][1]), this);
    labels[i]->setObjectName(kLabels[i][0]);
    column->addWidget(labels[i]);
    boxes[i] = new renderui::TWheelBox(this);
    boxes[i]->setObjectName(kLabels[i][2]);
    // A label gives the focus only to a buddy that takes it; the wheel passes
    // it on to its first box.
    boxes[i]->setFocusPolicy(Qt::StrongFocus);
    labels[i]->setBuddy(boxes[i]);
    column->addWidget(boxes[i], 1);
  }
  adapted_ = boxes[0];
  natural_ = boxes[1];

  outer->addWidget(OkCancelButtons(this, loc));

  if (languages != nullptr && configui::LocalizeOnCreate(*languages))
    configui::LocalizeComponent(this, *languages, "QRANGWFM");
  for (int i = 0; i < 2; ++i) {
    renderui::TWheelBox* box = boxes[i];
    // The title is cut to at most kMaxTitle characters.
    box->SetTitle(titles[i]->text().left(renderui::TWheelBase::kMaxTitle));
    box->setToolTip(hint->text());
    box->SetPieNames(Split(pieNames->text()));
    box->SetInputText(Split(inputText->text()));
  }

  // A stored range is applied only if it is kind 3 and edited; otherwise both wheels start with
  // every position checked.
  if (range.Kind() == 3 && range.Edited()) {
    adapted_->SetPositions(SetOf(range.Adapted()));
    natural_->SetPositions(SetOf(range.Natural()));
  } else {
    adapted_->CheckAll();
    natural_->CheckAll();
    adapted_->SetPositions(adapted_->Positions());  // a start, not a change
    natural_->SetPositions(natural_->Positions());
  }
  adapted_->setFocus();
}

// Each wheel's set goes through ListOf, so the stored lists hold only positions 1 to 60, in
// ascending order.
store::TRange TRangeWForm::Range() const {
  store::TRange range(3);
  range.SetNatural(ListOf(natural_->Positions()));
  range.SetAdapted(ListOf(adapted_->Positions()));
  return range;
}

}  // namespace storeui
