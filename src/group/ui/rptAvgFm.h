#pragma once
// TAvgGrForm: the options dialog of the group average report ("Group
// Average"). In average mode it chooses the report title (with the history
// of the last eight), the print language, the questionnaire to average and
// whether records without the statistics bit count; in statistics mode the
// same dialog chooses, for the statistical reports, the groups printed
// (male and female together, male only, female only), the report type (DISC,
// Wheel-60, Wheel-48) and the include-all option. View shows the report in a
// preview, Print prints it on the run's printer, PD&F makes a PDF file (only
// where "GLOBAL"/"ALLOWPDF" allows it).
//
// The choices live in "REPORT_OPTIONS" ("AVGGRAPHINST", "IGNORESTATS",
// "STATSMALEFEMALE", "STATSMALE", "STATSFEMALE", "STATSRPTTYPE"), "LANG"/
// "Print" and the section "AVGGRAPHTITLES" of both option stores. Window
// section "RPTAVGFM" of the form language files; texts no control shows are
// captions of hidden objects (DiscTxt.Caption=... and so on).

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "group/Statis.h"
#include "group/rptAvg.h"
#include "report/PdfFiles.h"
#include "report/PrintSettings.h"
#include "report/RptBase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TProgList;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace reportui {
class TWindowText;
}
namespace store {
class TRecIterator;
}

namespace groupui {

enum class TAvgFormMode { Average, Statistics };

struct TAvgFormContext {
  // Required: the texts and both option stores; not owned.
  TSettings* Settings = nullptr;
  report::TConfigInfo ReportContext;
  const TProgList* Programs = nullptr;      // not owned
  store::TRecIterator* Iterator = nullptr;  // the group; not owned, outlives the window
  TAvgFormMode Mode = TAvgFormMode::Average;
  // PD&F: the "Create PDF File(s)" window first (save or mail, the paper),
  // else straight to the run's questions; `PdfAsk` answers single questions
  // in place of Qt's (tests).
  bool ShowPdfWindow = true;
  report::TPdfFilesAsk PdfAsk;
};

// The context of the dialog for `iterator` in `mode`, with the installation's
// catalogue.
TAvgFormContext AvgFormContextOf(TSettings& settings, report::TConfigInfo reportContext,
                                 store::TRecIterator* iterator, TAvgFormMode mode);

class TAvgGrForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAvgGrForm(TAvgFormContext context, QWidget* parent = nullptr);
  ~TAvgGrForm() override;

  // The report the controls describe now (average mode).
  group::TAvgGraphJob AverageJob() const;
  // The statistical report the controls describe now (statistics mode).
  group::TStatsKind StatsKind() const;
  group::TStatsJob StatsJob() const;
  int32_t ChosenLanguage() const;

  // Stores the choices in both option stores; a title used goes first in the
  // history when `useTitle`.
  void StoreSettings(bool useTitle);
  // Stores the choices and shows the report in a preview window of its own,
  // the dialog's child while it is open, deleted when closed.
  renderui::TPrPreviewScr* ViewBtnClick();
  // Stores the choices and prints the report through the printing window on
  // the run's printer. False when there is no printer, or printing failed or
  // was cancelled.
  bool PrintBtnClick();
  // Stores the choices and makes the PDF file as the PDF run asks ("PDFSAVE",
  // "PDFLETTER", "PDFLASTPATH" kept afterwards). False when nothing ran
  // (hidden button, cancelled).
  bool PdfBtnClick();

  // Close and Escape store the choices.
  void reject() override;

  TAvgFormMode Mode() const { return c_.Mode; }
  QComboBox* TitleCombo() const { return title_; }
  QComboBox* LanguageCombo() const { return language_; }
  QComboBox* InstrumentCombo() const { return instrument_; }
  QCheckBox* IgnoreBox() const { return ignore_; }
  // 0 male and female, 1 male only, 2 female only.
  QCheckBox* GenderBox(int n) const { return genders_[n]; }
  // 0 DISC, 1 Wheel-60, 2 Wheel-48.
  QRadioButton* TypeRadio(int n) const { return types_[n]; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* PdfButton() const { return pdf_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  void WriteBoth(const char* section, const char* key, const std::string& value);
  // Keeps one gender box ticked: none ticked ticks "Male && Female".
  void KeepAGroup();

  TAvgFormContext c_;
  std::vector<report::TReportLanguage> languages_;
  QComboBox* title_ = nullptr;
  QComboBox* language_ = nullptr;
  QComboBox* instrument_ = nullptr;
  QCheckBox* ignore_ = nullptr;
  QGroupBox* genderGroup_ = nullptr;
  QCheckBox* genders_[3] = {};
  QGroupBox* typeGroup_ = nullptr;
  QRadioButton* types_[3] = {};
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* pdf_ = nullptr;
  QPushButton* close_ = nullptr;
  reportui::TWindowText* instrumentNames_[4] = {};
  reportui::TWindowText* fileNames_[2] = {};
};

// Opens the dialog modally; returns when it is closed.
void ShowAvgGraphForm(QWidget* parent, TAvgFormContext context);

}  // namespace groupui
