#pragma once
// TPrintDialogForm: the print dialog of the respondent reports, and without
// its output buttons the report options dialog. It chooses the report
// language, the output options, the standards, the pages of each program and
// their order, the fonts and colours, and opens the option form of a page.
// What it decides is stored in both option stores (report::ApplyPrintSettings)
// and handed to View, Print or Create PDF as a report::TFullReportJob.
//
// Window section "RPTDLG"; its messages and fixed words are captions of texts
// no control shows (PrintTab.Caption=..., NoFormMsg.Caption=...). Report texts
// 37 to 46 and 91 come from the "Report" message section.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/FullReport.h"
#include "report/PrintSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TProgList;
class TSettings;
namespace store {
class TRecIterator;
}

namespace reportui {

class TWindowText;

struct TPrintDialogContext {
  TSettings* Settings = nullptr;  // required; not owned
  bool SettingsOnly = false;
  int32_t ReportType = report::ReportType::kFull;
  int32_t Language = -1;  // the job's language; -1: "LANG"/"Print"
  // The programs of the selection (their pages are configured); settings-only
  // mode shows every installed program.
  std::vector<int32_t> Programs;
  const TProgList* ProgList = nullptr;      // not owned
  store::TRecIterator* Iterator = nullptr;  // not owned
  // The stored standard records (report::StoredStandardRecords).
  std::vector<report::TStandardRecord> Standards;
  std::string JobVariants;
  std::function<TTag(const TRecID&)> LoadTag;

  // What the output buttons do with the filled job (after Apply).
  using TJobHook = std::function<void(QWidget* parent, report::TFullReportJob& job)>;
  TJobHook View, Print, CreatePdf;
  // The platform's printer set-up.
  std::function<void(QWidget* parent)> SetupPrinter;
  // The font and colour choosers; none: Qt's dialogs. An empty answer is Cancel.
  std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> ChooseFont;
  std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> ChooseColor;
  // The page width the screen gives the preview, in percent of the page
  // ("Scale to screen"); 0: measured from the primary screen.
  int32_t ScreenFit = 0;
};

class TPrintDialogForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintDialogForm(TPrintDialogContext context, QWidget* parent = nullptr);

  // Stores the dialog's choices (report::ApplyPrintSettings); false, with
  // report text 43, when the shown program has no page selected.
  bool Apply();
  // The job the dialog describes for output kind 0 (preview) or 1 (print).
  report::TFullReportJob Job(int32_t outputKind) const;
  // The settings the controls show.
  report::TReportSettings Settings() const;

  void ViewBtnClick();
  void PrintBtnClick();
  void CreatePdfBtnClick();
  void CloseBtnClick();
  void MovePage(int by);
  void SelectAllPages(bool selected);
  void RestorePagesClick();
  void MakePagesPermanentClick();
  void ConfigurePageClick();
  void ChangeFontClick();
  void FontColorClick();
  void BoxColorClick();
  void ShadeColorClick();
  void RestoreFontsClick();
  void MakeFontsPermanentClick();
  void reject() override;

  QTabWidget* Tabs() const { return tabs_; }
  QComboBox* LanguageCombo() const { return language_; }
  QComboBox* PagesUpCombo() const { return pagesUp_; }
  QComboBox* ProgramCombo() const { return program_; }
  QListWidget* PageList() const { return pages_; }
  QListWidget* FontList() const { return fonts_; }
  QGroupBox* PdfGroup() const { return pdfGroup_; }
  QGroupBox* OptionsGroup() const { return optionsGroup_; }
  QCheckBox* TallyBox() const { return tally_; }
  QComboBox* StandardCombo(int type) const;  // 1..4; nullptr when not offered
  const std::vector<report::TPageEntry>& Pages() const { return pageEntries_; }
  const std::string& FontSetting(int slot) const;  // 1..18

 private:
  void BuildPrintTab(QWidget* tab);
  void BuildPageTab(QWidget* tab);
  void BuildFontTab(QWidget* tab);
  void LoadProgram(int index);
  void ShowPages();
  void ShowFont();
  void ShowColors();
  bool Output(const TPrintDialogContext::TJobHook& hook, int32_t outputKind);
  std::optional<QColor> AskColor(const QColor& initial);
  const TProgInfo* ShownProgram() const;
  // The language the list shows (the stored one before the list is filled).
  int32_t ChosenLanguage() const;
  QString ReportText(int number, const char* english) const;
  bool Confirm(int number, const char* english);

  TPrintDialogContext c_;
  report::TReportSettings settings_;
  std::vector<report::TReportLanguage> languages_;
  std::vector<report::TStandardList> standards_;
  std::vector<int32_t> programNumbers_;
  int shownProgram_ = -1;
  std::vector<report::TPageEntry> pageEntries_;
  std::string defaultsIni_;

  QTabWidget* tabs_ = nullptr;
  QComboBox* language_ = nullptr;
  QGroupBox* optionsGroup_ = nullptr;
  QCheckBox* color_ = nullptr;
  QCheckBox* tally_ = nullptr;
  QCheckBox* scaleToScreen_ = nullptr;
  QSpinBox* scale_ = nullptr;
  QComboBox* pagesUp_ = nullptr;
  QCheckBox* separate_ = nullptr;
  QGroupBox* pdfGroup_ = nullptr;
  QRadioButton* save_ = nullptr;
  QRadioButton* mail_ = nullptr;
  QRadioButton* letter_ = nullptr;
  QRadioButton* a4_ = nullptr;
  QGroupBox* standardsGroup_ = nullptr;
  std::vector<QComboBox*> standardCombos_;
  QComboBox* program_ = nullptr;
  QListWidget* pages_ = nullptr;
  QListWidget* fonts_ = nullptr;
  QLabel* fontSample_ = nullptr;
  QLabel* boxSwatch_ = nullptr;
  QLabel* shadeSwatch_ = nullptr;
  QRadioButton* logoBW_ = nullptr;
  QRadioButton* logoBox_ = nullptr;
  QPushButton* setupPrinter_ = nullptr;
  QPushButton* createPdf_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* close_ = nullptr;

  TWindowText* settingsCaption_ = nullptr;
  TWindowText* noneText_ = nullptr;
  TWindowText* builtInText_ = nullptr;
  TWindowText* sampleText_ = nullptr;
  TWindowText* styleWords_[4] = {};  // regular, bold, italic, underline
};

// Opens the dialog modally; 0 when the report type is refused (8 to 10),
// else the dialog's result.
int ShowPrintDialog(QWidget* parent, TPrintDialogContext context);

}  // namespace reportui
