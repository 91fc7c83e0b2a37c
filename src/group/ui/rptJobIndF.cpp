/*
 * Asks whether the job indicator report uses the respondent's original education level or levels
 * the user ticks, and encodes the answer as a string. The level boxes are enabled only while the
 * "following" choice is selected. Levels reads the controls, and AskJobIndicatorLevels runs the
 * dialog modally, returning the cancel marker for anything but OK.
 */
#include "group/ui/rptJobIndF.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"

namespace groupui {

TJobIndicatorAskForm::TJobIndicatorAskForm(TSettings* settings, QWidget* parent) : QDialog(parent) {
  setObjectName("JobIndicatorAskForm");
  setWindowTitle(QStringLiteral("Job Indicator Education Level"));
  auto* outer = new QVBoxLayout(this);
  original_ = new QRadioButton(QStringLiteral("Print using Original Education Level"), this);
  original_->setObjectName("OriginalRadio");
  following_ = new QRadioButton(QStringLiteral("Print using the following Education Levels"), this);
  following_->setObjectName("FollowingRadio");
  auto* choice = new QButtonGroup(this);
  choice->addButton(original_);
  choice->addButton(following_);
  outer->addWidget(original_);
  outer->addWidget(following_);

  const char* names[3] = {"HighSchoolChk", "AssociateChk", "BachelorPlusChk"};
  const char* texts[3] = {"High School", "A.A. or B.A.", "B.A. Plus"};
  auto* boxes = new QVBoxLayout;
  // The left margin indents the boxes under the choice they belong to.
  boxes->setContentsMargins(24, 0, 0, 0);  // under the choice they belong to
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    levels_[i] = new QCheckBox(QString::fromUtf8(texts[i]), this);
    levels_[i]->setObjectName(names[i]);
    boxes->addWidget(levels_[i]);
  }
  outer->addLayout(boxes);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("OkBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName("CancelBtn");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(following_, &QRadioButton::toggled, this, [this](bool on) {
    for (QCheckBox* box : levels_) box->setEnabled(on);
  });

  // Without settings, or when LocalizeOnCreate declines, the English texts stay.
  if (settings != nullptr && configui::LocalizeOnCreate(settings->Languages())) {
    configui::LocalizeComponent(this, settings->Languages(), "RPTJOBINDF");
  }

  // original_ starts unchecked, so checking it does not emit following_'s toggled; the boxes are
  // therefore disabled explicitly.
  original_->setChecked(true);
  for (QCheckBox* box : levels_) box->setEnabled(false);
  original_->setFocus();
}

TJobIndicatorAskForm::~TJobIndicatorAskForm() = default;

// For example, ticking High School and B.A. Plus gives "13"; the "following" choice with no box
// ticked also gives "".
std::string TJobIndicatorAskForm::Levels() const {
  std::string digits;
  if (original_->isChecked()) return digits;
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (levels_[i]->isChecked()) digits += static_cast<char>('1' + i);
  }
  return digits;
}

std::string AskJobIndicatorLevels(TSettings* settings, QWidget* parent) {
  TJobIndicatorAskForm form(settings, parent);
  // Cancel, Escape and closing the window all give the cancel marker.
  if (form.exec() != QDialog::Accepted) return kJobIndicatorCancelled;
  return form.Levels();
}

}  // namespace groupui
