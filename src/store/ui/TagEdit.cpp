/*
 * Builds the tag editor from a grid of label and line-edit pairs, one per tag line, filled from
 * the record image, plus five boxes that choose which contact lines print on reports. The mode
 * then adjusts the window: it sets the title, hides the first three lines in distributor mode, and
 * makes every field read-only in view mode. The image is written only in SaveBtnClick, after every
 * visible line passes the storable-text check, so Cancel or closing the window leaves it
 * unchanged. Enter never presses Save in the editing modes; keyPressEvent takes it and moves the
 * focus from line to line instead.
 */
#include "store/ui/TagEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ImpLang.h"
#include "config/LocU.h"
#include "config/ui/LocalizeComponent.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

namespace storeui {

namespace {

// The four line tables are in tag-line order: element i of kLabelNames, kEditNames and kLabelTexts
// belongs to TTagLine i, and the constructor and CopyBtnClick index them by that number.
constexpr const char* kLabelNames[kTagLineCount] = {"NameLbl",    "AboutLbl",   "SloganLbl",
                                                    "CompanyLbl", "AddressLbl", "LocaleLbl",
                                                    "PhoneLbl",   "EmailLbl"};
constexpr const char* kEditNames[kTagLineCount] = {"NameEdit",    "AboutEdit",   "SloganEdit",
                                                   "CompanyEdit", "AddressEdit", "LocaleEdit",
                                                   "PhoneEdit",   "EmailEdit"};
constexpr const char* kLabelTexts[kTagLineCount] = {"&Name:",
                                                    "&About:",
                                                    "&Slogan:",
                                                    "&Company:",
                                                    "A&ddress:",
                                                    "C&ity, state, postal code:",
                                                    "&Telephone and fax:",
                                                    "&E-mail and web:"};
// The five print boxes follow the texts Company, Address, City, Telephone and E-mail, and box k is
// paired with kTagLineFlags[k] when it is loaded and saved.
constexpr const char* kBoxNames[5] = {"CompanyChk", "AddressChk", "LocaleChk", "PhoneChk",
                                      "EmailChk"};
constexpr const char* kBoxTexts[5] = {"Com&pany", "Add&ress", "Cit&y", "Telep&hone", "E-&mail"};

}  // namespace

TEditTagForm::TEditTagForm(QWidget* parent, TRecImage& image, TMode mode, const TLoc* loc,
                           const TLanguages* languages, const TTag* current)
    : QDialog(parent), image_(image), mode_(mode), loc_(loc), current_(current) {
  setObjectName("EditTagForm");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  for (int i = 0; i < kTagLineCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    labels_[k] = new QLabel(QString::fromUtf8(kLabelTexts[k]), this);
    labels_[k]->setObjectName(kLabelNames[k]);
    edits_[k] = new QLineEdit(this);
    edits_[k]->setObjectName(kEditNames[k]);
    // The maximum length comes from the line's stored capacity, so typed text cannot grow past the
    // field it is saved into.
    edits_[k]->setMaxLength(static_cast<int>(kTagLineCapacities[k]));
    edits_[k]->setMinimumWidth(360);
    edits_[k]->setText(FromAnsi(TagText(image, static_cast<TTagLine>(i))));
    labels_[k]->setBuddy(edits_[k]);
    grid->addWidget(labels_[k], i, 0);
    grid->addWidget(edits_[k], i, 1);
  }
  auto* group = new QGroupBox(QStringLiteral("Print on reports (at most three lines)"), this);
  group->setObjectName("PrintGrp");
  auto* boxes = new QHBoxLayout(group);
  // A new tag starts with Company and Telephone ticked. The other modes show the flags already in
  // the image.
  const uint16_t flags = mode == TMode::Create
                             ? static_cast<uint16_t>(kTagPrintCompany | kTagPrintPhone)
                             : TagFlags(image);
  for (int i = 0; i < 5; ++i) {
    const auto k = static_cast<std::size_t>(i);
    boxes_[k] = new QCheckBox(QString::fromUtf8(kBoxTexts[k]), group);
    boxes_[k]->setObjectName(kBoxNames[k]);
    // Distributor mode ticks all five boxes whatever the flags say, and the boxes are disabled
    // further down.
    boxes_[k]->setChecked(mode == TMode::Distributor || (flags & kTagLineFlags[k]) != 0);
    boxes->addWidget(boxes_[k]);
    // Each lambda captures its own index, so BoxClicked knows which box was just clicked.
    connect(boxes_[k], &QCheckBox::clicked, this, [this, i] { BoxClicked(i); });
  }
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  copyBtn_ = new QPushButton(QStringLiteral("Copy &from Current Tag"), this);
  copyBtn_->setObjectName("CopyBtn");
  saveBtn_ = new QPushButton(QStringLiteral("Sa&ve"), this);
  saveBtn_->setObjectName("SaveBtn");
  saveBtn_->setAutoDefault(false);
  auto* cancelBtn = new QPushButton(QStringLiteral("Cance&l"), this);
  cancelBtn->setObjectName("CancelBtn");
  cancelBtn->setAutoDefault(false);
  buttons->addWidget(copyBtn_);
  buttons->addStretch();
  buttons->addWidget(saveBtn_);
  buttons->addWidget(cancelBtn);
  layout->addLayout(buttons);
  connect(saveBtn_, &QPushButton::clicked, this, &TEditTagForm::SaveBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(copyBtn_, &QPushButton::clicked, this, &TEditTagForm::CopyBtnClick);
  // Only the Name line controls whether Save is enabled, so only its edits need to call
  // UpdateSave.
  connect(edits_[0], &QLineEdit::textChanged, this, &TEditTagForm::UpdateSave);

  // The mode adjustments below run after the form section is applied and set their own texts: the
  // distributor label and the OK caption.
  if (languages != nullptr) configui::LocalizeComponent(this, *languages, "TAGEDIT");
  static constexpr const char* kTitles[] = {"New Tag", "Edit Tag", "View Tag",
                                            "Distributor Information"};
  // The message numbers do not follow the mode order. For example, View (mode 2) uses message 3
  // with the fallback "View Tag", and Distributor (mode 3) uses message 2.
  static constexpr int kTitleNo[] = {0, 1, 3, 2};
  const auto m = static_cast<std::size_t>(mode);
  setWindowTitle(LocText(loc, "TagEdit", kTitleNo[m], kTitles[m]));

  // Copying is offered only in distributor mode, and only when a real current tag exists to copy
  // from.
  copyBtn_->setVisible(mode == TMode::Distributor && current != nullptr && current->ID != kNoTagID);
  if (mode == TMode::Distributor) {
    for (int i = 0; i < 3; ++i) {
      labels_[static_cast<std::size_t>(i)]->hide();
      edits_[static_cast<std::size_t>(i)]->hide();
    }
    labels_[3]->setText(LocText(loc, "TagEdit", 8, "Distri&butor") + ":");
    for (QCheckBox* box : boxes_) box->setEnabled(false);
  }
  if (mode == TMode::View) {
    for (QLineEdit* edit : edits_) edit->setReadOnly(true);
    for (QCheckBox* box : boxes_) box->setEnabled(false);
    saveBtn_->setText(LocText(loc, "Common", 0, "OK"));
    saveBtn_->setDefault(true);  // Enter closes the view
    cancelBtn->hide();
  }
  UpdateSave();
}

// In View and Distributor modes Save keeps its enabled state. In Create and Edit it needs a Name
// that is not blank after trimming.
void TEditTagForm::UpdateSave() {
  if (mode_ == TMode::Create || mode_ == TMode::Edit) {
    saveBtn_->setEnabled(!edits_[0]->text().trimmed().isEmpty());
  }
}

// Only a tick is checked, since unticking can never break the limit. Every box is then counted,
// and if there are too many the box just clicked is unticked again. For example, with a limit of
// three and three boxes ticked, ticking a fourth counts 4, so that fourth box goes back off.
void TEditTagForm::BoxClicked(int index) {
  QCheckBox* box = boxes_[static_cast<std::size_t>(index)];
  if (!box->isChecked()) return;
  int ticked = 0;
  for (QCheckBox* b : boxes_) ticked += b->isChecked() ? 1 : 0;
  if (ticked > kMaxTagLineFlags) {
    box->setChecked(false);
    ShowBox(this, TBoxKind::Warning,
            LocText(loc_, "TagEdit", 4,
                    "At most three of the contact lines can be printed. Please untick "
                    "another line first."));
  }
}

void TEditTagForm::CopyBtnClick() {
  if (current_ == nullptr) return;
  for (int i = 3; i < kTagLineCount; ++i) {
    edits_[static_cast<std::size_t>(i)]->setText(
        FromAnsi(current_->Text(static_cast<TTagLine>(i))));
  }
}

void TEditTagForm::SaveBtnClick() {
  if (mode_ == TMode::View) {
    accept();
    return;
  }
  // This repeats the Save button's Name check, because SaveBtnClick is public and can run while
  // the button is disabled.
  if (mode_ != TMode::Distributor && edits_[0]->text().trimmed().isEmpty()) return;
  if (mode_ == TMode::Distributor && edits_[3]->text().trimmed().isEmpty()) {
    ShowBox(this, TBoxKind::Warning,
            LocText(loc_, "TagEdit", 9, "Please enter the distributor's company name."));
    return;
  }
  // The lines are stored in the code page and printed one per line: a
  // character the code page lacks or a control character is refused.
  for (int i = 0; i < kTagLineCount; ++i) {
    QLineEdit* edit = edits_[static_cast<std::size_t>(i)];
    // Hidden lines (Name, About and Slogan in distributor mode) are not checked, since the user
    // cannot see or correct them.
    if (edit->isHidden()) continue;
    if (!configui::AcceptStorable(this, loc_, {edit}, true)) return;
  }
  for (int i = 0; i < kTagLineCount; ++i) {
    if (mode_ == TMode::Distributor && i < 3) continue;
    SetTagText(image_, static_cast<TTagLine>(i),
               ToAnsi(edits_[static_cast<std::size_t>(i)]->text().trimmed()));
  }
  // The low six flag bits are cleared and rebuilt: kTagPrints, plus the flag of each ticked box.
  // Bits above 0x3F are carried over unchanged from the image.
  uint16_t flags = static_cast<uint16_t>(TagFlags(image_) & ~0x3F);
  flags = static_cast<uint16_t>(flags | kTagPrints);
  for (std::size_t k = 0; k < boxes_.size(); ++k) {
    if (boxes_[k]->isChecked()) flags = static_cast<uint16_t>(flags | kTagLineFlags[k]);
  }
  SetTagFlags(image_, flags);
  // Each save stamps the image with the current date and time.
  image_.SetStamp(TagOffset::kStamp, TStamp::FromDateTime(platform::NowDateTime()));
  accept();
}

// Any key other than Return or Enter goes to QDialog's default handling.
void TEditTagForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QDialog::keyPressEvent(event);
    return;
  }
  if (mode_ == TMode::View) {  // nothing to edit: Enter closes the view
    accept();
    return;
  }
  // Enter moves to the next enabled edit line, cyclically.
  std::size_t at = 0;
  // If no line has the focus, at stays 0, so the search starts after the Name line.
  for (std::size_t k = 0; k < edits_.size(); ++k) {
    if (edits_[k]->hasFocus()) at = k;
  }
  // Moves forward through the lines, wrapping round, and stops at the first one that is visible
  // and enabled. For example, in distributor mode with the focus on E-mail (7), it tries 0, 1 and
  // 2, which are hidden, and lands on Company (3).
  for (std::size_t step = 1; step <= edits_.size(); ++step) {
    QLineEdit* next = edits_[(at + step) % edits_.size()];
    if (!next->isHidden() && next->isEnabled()) {
      next->setFocus();
      break;
    }
  }
}

}  // namespace storeui
