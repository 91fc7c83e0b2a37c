#pragma once
// TLangDlg: the Languages dialog the wizard's language button opens. Three
// drop-down lists: the program language and the wizard language (the installed
// form languages, preset to the screen and wizard codes) and the instrument
// language (the item-file languages of the questionnaire family being entered,
// preset to the report language, shown only when the family has more than one
// language). A preset that matches nothing selects the first entry. Only the
// instrument language is applied, by the caller.

#include <QDialog>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class TFileResList;
class TLanguages;

namespace configui {

class TLangDlg : public QDialog {
  Q_OBJECT
 public:
  // `family`: the instrument family ("ORB", "RHO", ...); `reportCode`: the
  // report language's code.
  TLangDlg(QWidget* parent, const TLanguages& languages, std::string_view family,
           std::string_view reportCode);

  // The chosen codes ("" when a list is empty).
  std::string ProgramCode() const;
  std::string WizardCode() const;
  std::string InstrumentCode() const;
  // Whether the instrument list is shown (the family has several languages).
  bool InstrumentShown() const;

  QComboBox* InstrumentList() const { return instrument_; }

 private:
  QComboBox *program_ = nullptr, *wizard_ = nullptr, *instrument_ = nullptr;
  QLabel* instrumentLbl_ = nullptr;
};

}  // namespace configui
