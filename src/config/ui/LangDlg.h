#pragma once
// TLangDlg: the Languages dialog the wizard's language button opens. It
// applies one choice, the questionnaire (instrument) language: a drop-down
// list of the item-file languages of the questionnaire family being entered,
// preset to the language the questionnaire is shown in, offered only when the
// family has more than one language. The chosen language is also the print
// language of the reports, and the dialog says so. The screen language is
// shown as it is, with a note that the main window's Language menu changes
// it (the wizard always speaks the screen language). A preset that matches
// nothing selects the first entry. The caller applies the choice.

#include <QDialog>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class TFileResList;
class TLanguages;
class TLoc;

namespace configui {

class TLangDlg : public QDialog {
  Q_OBJECT
 public:
  // `family`: the instrument family ("ORB", "RHO", ...); `shownCode`: the
  // language the questionnaire is shown in; `loc`: the message texts (the
  // notes), or nullptr for the built-in English ones.
  TLangDlg(QWidget* parent, const TLanguages& languages, std::string_view family,
           std::string_view shownCode, const TLoc* loc = nullptr);

  // The screen language's code, as shown (not a choice).
  std::string ProgramCode() const;
  // The chosen questionnaire language's code ("" when the family has none).
  std::string InstrumentCode() const;
  // Whether the instrument list is shown (the family has several languages).
  bool InstrumentShown() const;

  QComboBox* InstrumentList() const { return instrument_; }

 private:
  std::string programCode_;
  QComboBox* instrument_ = nullptr;
  QLabel *instrumentLbl_ = nullptr, *printNote_ = nullptr;
};

}  // namespace configui
