#pragma once
// TPrintForm, the "Printing Reports" window: renders the reports of a run
// without showing them and sends their pages to the run's printer, several
// to a sheet if asked, as often as the report's copy count says.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "render/ui/MetaPage.h"
#include "render/ui/PrintJob.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace renderui {

// Columns and rows of a sheet holding `pagesUp` pages (1, 2, 4, 6, 9, 16;
// anything else one page).
struct TSheetLayout {
  int Columns = 1;
  int Rows = 1;
};
TSheetLayout SheetLayoutOf(int pagesUp);

class TPrintForm : public QWidget {
  Q_OBJECT

 public:
  // `run` is not owned and must outlive the window; `pagesUp` is the report
  // option "PAGESUP".
  TPrintForm(TReportRun& run, TPrintWindowContext context, int pagesUp, QWidget* parent = nullptr);
  ~TPrintForm() override;

  // Prints every report of the run. False when there is no printer, a job
  // failed, a report failed, or the user cancelled.
  bool Execute();
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  int PagesUp() const { return pagesUp_; }

  // The box that tells a failed report offers OK (go on) and Cancel (stop);
  // tests answer it with a QMessageBox button.
  using TFailureBox = std::function<int(const QString& text)>;
  static void SetFailureBoxForTesting(TFailureBox box);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct TRecorded {
    render::TMetaPage Page;
    QSize Pixels;
  };
  bool RenderOne(std::vector<TRecorded>& pages);
  // Prints the set `copies` times; false when a job failed or was cancelled.
  bool PrintSet(TPrintJob& job, const std::vector<TRecorded>& pages);
  void InstallCallbacks();
  void ShowGauge(int minimum, int maximum, int position);

  TReportRun& run_;
  TPrintWindowContext context_;
  int pagesUp_ = 1;
  TSheetLayout layout_;
  bool cancelled_ = false;
  bool running_ = false;
  int cell_ = 0;  // pages on sheets of the running job
  QString title_, subtitle_;
  QString failure_;

  QLabel* titlePanel_ = nullptr;
  QLabel* pagePanel_ = nullptr;
  QWidget* gaugePanel_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  TFormText* copyTxt_ = nullptr;
  TFormText* pageTxt_ = nullptr;
  TFormText* cancelledTxt_ = nullptr;
  TFormText* cancelledPageTxt_ = nullptr;
};

// Prints a full report job on the context's printer (the job's OutputKind is
// set to print): the copy count is the printer's (as its dialog left it),
// `pagesUp` the report option "PAGESUP". False as TPrintForm::Execute.
bool PrintFullReport(report::TFullReport& report, report::TFullReportJob job,
                     TPrintWindowContext context, int pagesUp, bool separateJobs = false,
                     bool columnMajor = false, QWidget* parent = nullptr);

}  // namespace renderui
