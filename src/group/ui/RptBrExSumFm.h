#pragma once
// TBrExSumForm, the "Executive Summary" window: View or Print the selling
// summary of four selected records, one page a sheet or four ("Four up"),
// laid out across or down. The choices live in "REPORT_OPTIONS" ("EXSUM4UP",
// "EXSUM4DOWN") of both option stores, read when the window opens and
// written back when it closes. Window section "RPTBREXSUM".
//
// Four-up belongs to the printer here: the preview shows the summary page by
// page (it has no sheets), and a PDF of the summary holds one page a page.

#include <QDialog>

#include "report/FullReport.h"
#include "report/RptBase.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TProgList;
class TSettings;
namespace renderui {
class TPrPreviewScr;
}
namespace store {
class TRecIterator;
}

namespace groupui {

struct TExSumContext {
  TSettings* Settings = nullptr;  // required; not owned
  report::TConfigInfo ReportContext;
  const TProgList* Programs = nullptr;      // not owned
  store::TRecIterator* Iterator = nullptr;  // the four records; not owned
};

class TBrExSumForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBrExSumForm(TExSumContext context, QWidget* parent = nullptr);
  ~TBrExSumForm() override;

  // The job of output kind `outputKind` (0 preview, 1 print): report type
  // 14, the iterator, the "DAD" block of program 73's key as the fourth
  // dialog block. Throws when the key cannot be read.
  report::TFullReportJob Job(int32_t outputKind) const;
  // The summary in a preview window, the dialog's child; nullptr when the
  // job could not be made (the reason was shown).
  renderui::TPrPreviewScr* ViewBtnClick();
  // The summary through the printing window on the run's printer, four to a
  // sheet with "Four up". False when nothing was printed.
  bool PrintBtnClick();
  void StoreSettings();
  void done(int result) override;

  QCheckBox* FourUpBox() const { return fourUp_; }
  QGroupBox* LayoutGroup() const { return layout_; }
  QRadioButton* AcrossRadio() const { return across_; }
  QRadioButton* DownRadio() const { return down_; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  TExSumContext c_;
  bool stored_ = false;
  QCheckBox* fourUp_ = nullptr;
  QGroupBox* layout_ = nullptr;
  QRadioButton* across_ = nullptr;
  QRadioButton* down_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The view/print window's check before the summary: false, after the
// selection rule's message (App text 70), unless the iterator holds exactly
// four records of instrument sets 1, 2, 4 and 14 or 15.
bool SellingSummarySelectionOk(QWidget* parent, TSettings& settings, store::TRecIterator& iterator,
                               const TProgList* programs);

// Shows TBrExSumForm modally for the selection.
void RunSellingSummary(QWidget* parent, TExSumContext context);

}  // namespace groupui
