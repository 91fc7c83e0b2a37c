#include "config/ui/LangDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"

namespace configui {

namespace {

// Fills `box` with the languages of `list` (the code as item data) and
// selects `preset`, or the first entry when no entry has it.
void Fill(QComboBox* box, const TFileResList& list, std::string_view preset) {
  int selected = 0;
  for (const TFileRes& lang : list.Items()) {
    if (lang.LangExt == preset) selected = box->count();
    box->addItem(FromAnsi(lang.DisplayName), QString::fromStdString(lang.LangExt));
  }
  if (box->count() > 0) box->setCurrentIndex(selected);
}

std::string Code(const QComboBox* box) {
  return box->currentIndex() < 0 ? std::string() : box->currentData().toString().toStdString();
}

}  // namespace

TLangDlg::TLangDlg(QWidget* parent, const TLanguages& languages, std::string_view family,
                   std::string_view reportCode)
    : QDialog(parent) {
  setObjectName("LangDlg");
  setWindowTitle(QStringLiteral("Languages"));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  program_ = new QComboBox(this);
  program_->setObjectName("ProgramLangCB");
  wizard_ = new QComboBox(this);
  wizard_->setObjectName("WizardLangCB");
  instrument_ = new QComboBox(this);
  instrument_->setObjectName("InstrumentLangCB");
  auto label = [this](const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  form->addRow(label("ProgramLangLbl", "&Program Language:", program_), program_);
  form->addRow(label("WizardLangLbl", "&Wizard Language:", wizard_), wizard_);
  instrumentLbl_ = label("InstrumentLangLbl", "&Instrument Language:", instrument_);
  form->addRow(instrumentLbl_, instrument_);
  outer->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);

  Fill(program_, languages.FormLanguages(), languages.ScreenCode());
  Fill(wizard_, languages.FormLanguages(), languages.WizardCode());
  const TFileResList& familyList = languages.FamilyLanguages(family);
  Fill(instrument_, familyList, reportCode);
  const bool shown = familyList.Count() > 1;
  instrument_->setVisible(shown);
  instrumentLbl_->setVisible(shown);
  if (LocalizeOnCreate(languages)) LocalizeComponent(this, languages, "LANGDLG");
}

std::string TLangDlg::ProgramCode() const {
  return Code(program_);
}

std::string TLangDlg::WizardCode() const {
  return Code(wizard_);
}

std::string TLangDlg::InstrumentCode() const {
  return Code(instrument_);
}

bool TLangDlg::InstrumentShown() const {
  return !instrument_->isHidden();
}

}  // namespace configui
