#pragma once
// TStatisticsForm: the Statistics window. It shows the group's statistics
// tables (group::TStatsReport, records of set 1) page by page on screen;
// Print and PD&F make the print pipeline's report of the group (the DISC
// statistics of sets 1, 5 and 9 with the include-all option, or a wheel)
// on the run's printer or as a PDF file. Window section "STATIS" of the form
// language files.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "group/Statis.h"
#include "group/ui/GroupRun.h"
#include "render/ui/PrintJob.h"
#include "report/RptBase.h"

class QPushButton;
class TProgList;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace store {
class TRecIterator;
}

namespace groupui {

// A statistics report as the preview and the printing window drive it.
using TStatsRun = TGroupReportRun<group::TStatsJob>;

// The report object of a kind: the window's tables, the DISC statistics, a
// wheel or the values wheel.
std::unique_ptr<group::TStatsReportBase> MakeStatsReport(group::TStatsKind kind, int32_t language,
                                                         const report::TConfigInfo& context,
                                                         TSettings& settings);

struct TStatisticsContext {
  // Required: the texts and both option stores; not owned.
  TSettings* Settings = nullptr;
  report::TConfigInfo ReportContext;
  int32_t Language = 0;                     // the report language
  const TProgList* Programs = nullptr;      // not owned
  store::TRecIterator* Iterator = nullptr;  // the group; not owned, outlives the window
  // What Print and PD&F make: Disc, Wheel60 or Wheel48 (the dialog's report
  // type), with the include-all option and the chosen groups.
  group::TStatsKind PrintKind = group::TStatsKind::Disc;
  bool IncludeAll = false;
  group::TGenderChoice Genders;
  // Asks for the PDF file (caption, suggested path, filter); empty: cancelled.
  // None: the platform's save-file dialog.
  std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)>
      ChooseSaveFile;
};

// The context for `iterator` with the stored choices: REPORT_OPTIONS
// "STATSRPTTYPE" (1 DISC, 2 Wheel-60, 3 Wheel-48), "IGNORESTATS" and the
// gender options; the report language "LANG"/"Print".
TStatisticsContext StatisticsContextOf(TSettings& settings, report::TConfigInfo reportContext,
                                       store::TRecIterator* iterator);

class TStatisticsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStatisticsForm(TStatisticsContext context, QWidget* parent = nullptr);
  ~TStatisticsForm() override;

  // Prints the print pipeline's report on the run's printer ("PAGESUP").
  // False when there is no printer, or printing failed or was cancelled.
  bool PrintBtnClick();
  // Asks for the file, then CreatePdf.
  void PdfBtnClick();
  // Makes the print pipeline's report as the PDF `path` (".pdf" added when
  // missing); says in a message box whether it worked.
  bool CreatePdf(const QString& path);

  renderui::TPrPreviewScr* Preview() const { return preview_; }
  group::TStatsReport& Report() const { return *report_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* PdfButton() const { return pdf_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  // The preview closing itself (Escape on its pages) closes the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  group::TStatsJob JobOf(group::TStatsKind kind) const;
  QString WindowText(const char* name) const;

  TStatisticsContext c_;
  std::unique_ptr<group::TStatsReport> report_;
  std::unique_ptr<TStatsRun> run_;
  renderui::TPrPreviewScr* preview_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* pdf_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace groupui
