/*
 * Builds the Languages dialog from three parts: a read-only row for the screen language, a
 * drop-down of the family's questionnaire languages, and OK and Cancel buttons bound to accept and
 * reject. The constructor fills the list from TLanguages and hides the list, its label and the
 * print note when the family has one language or none. It applies the dialog's localized texts
 * last, and the accessors only read the state it leaves.
 */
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
  // When several entries share the preset's code, the last one stays selected, because each match
  // overwrites the index.
  int selected = 0;
  for (const TFileRes& lang : list.Items()) {
    if (lang.LangExt == preset) selected = box->count();
    box->addItem(FromAnsi(lang.DisplayName), QString::fromStdString(lang.LangExt));
  }
  // An empty family leaves the box with no current index, which Code turns into an empty code.
  if (box->count() > 0) box->setCurrentIndex(selected);
}

std::string Code(const QComboBox* box) {
  return box->currentIndex() < 0 ? std::string() : box->currentData().toString().toStdString();
}

}  // namespace

TLangDlg::TLangDlg(QWidget* parent, const TLanguages& languages, std::string_view family,
                   std::string_view shownCode, const TLoc* loc)
    : QDialog(parent), programCode_(languages.ScreenCode()) {
  setObjectName("LangDlg");
  setWindowTitle(QStringLiteral("Languages"));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The screen language: shown, not chosen here.
  QString screenName = QString::fromStdString(programCode_);
  // Falls back to the raw code when no form language has it.
  for (const TFileRes& lang : languages.FormLanguages().Items())
    if (lang.LangExt == programCode_) screenName = FromAnsi(lang.DisplayName);
  auto* programLbl = new QLabel(QStringLiteral("Program language:"), this);
  programLbl->setObjectName("ProgramLangLbl");
  auto* program = new QLabel(screenName, this);
  program->setObjectName("ProgramLangValueLbl");
  form->addRow(programLbl, program);
  auto* screenNote =
      new QLabel(LocText(loc, "Wizard", 24,
                         "The screen language is chosen in the main window's Language menu."),
                 this);
  screenNote->setObjectName("ScreenLangNoteLbl");
  screenNote->setWordWrap(true);
  form->addRow(screenNote);
  instrument_ = new QComboBox(this);
  instrument_->setObjectName("InstrumentLangCB");
  instrumentLbl_ = new QLabel(QStringLiteral("&Instrument Language:"), this);
  instrumentLbl_->setObjectName("InstrumentLangLbl");
  instrumentLbl_->setBuddy(instrument_);
  form->addRow(instrumentLbl_, instrument_);
  printNote_ = new QLabel(LocText(loc, "Wizard", 25,
                                  "The questionnaire language is also the language of the "
                                  "printed reports."),
                          this);
  printNote_->setObjectName("PrintLangNoteLbl");
  printNote_->setWordWrap(true);
  form->addRow(printNote_);
  outer->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);

  const TFileResList& familyList = languages.FamilyLanguages(family);
  Fill(instrument_, familyList, shownCode);
  // A single-language family still has its one entry selected while hidden, so InstrumentCode
  // returns that code.
  const bool shown = familyList.Count() > 1;
  instrument_->setVisible(shown);
  instrumentLbl_->setVisible(shown);
  printNote_->setVisible(shown);
  // Runs after every objectName is set, because the section addresses controls by those names.
  if (LocalizeOnCreate(languages)) LocalizeComponent(this, languages, "LANGDLG");
}

std::string TLangDlg::ProgramCode() const {
  return programCode_;
}

std::string TLangDlg::InstrumentCode() const {
  return Code(instrument_);
}

bool TLangDlg::InstrumentShown() const {
  // isHidden reflects the explicit setVisible(false) above even before the dialog is shown.
  return !instrument_->isHidden();
}

}  // namespace configui
