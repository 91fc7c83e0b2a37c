#pragma once
// TPrPreviewScr, the "Viewing Reports" window: renders one report at a time
// into a screen device and shows its recorded pages, page by page, with the
// respondents before and after it one click away; prints the page shown or
// all of them on the run's printer.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "render/ui/PrintJob.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace render {
class TScreenDevice;
}

namespace renderui {

class TPrPreviewScr : public QWidget {
  Q_OBJECT

 public:
  // `run` is not owned and must outlive the window. `barMode` 0 hides both
  // bars, 1 shows the page bar, 2 the page and the report bar.
  TPrPreviewScr(TReportRun& run, TPrintWindowContext context, int barMode,
                QWidget* parent = nullptr);
  ~TPrPreviewScr() override;

  // Renders the next (or previous) report and shows its first page. False
  // when the report failed (its error text, if any, was shown).
  bool Run(bool forward);
  // Prints pages `from`..`to` (0-based; -1 the last) on the run's printer.
  void PrintPages(int from, int to);

  int PageIndex() const { return page_; }
  int PageCount() const;
  bool Rendering() const { return rendering_; }
  const render::TScreenDevice* Device() const { return device_.get(); }

  void GoToPage(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TPaintBox;
  void CloseClicked();
  void UpdateButtons();
  void SizePaintBox();
  void ScrollBy(int steps);  // tenths of the range; 0 top, INT_MAX bottom
  void ShowPageNumber();
  void InstallCallbacks();

  TReportRun& run_;
  TPrintWindowContext context_;
  std::unique_ptr<render::TScreenDevice> device_;
  int page_ = 0;
  bool busy_ = true;  // nothing to show before the first rendering
  bool rendering_ = false;
  bool printing_ = false;
  bool closeAsked_ = false;
  bool printCancelled_ = false;
  QString title_, subtitle_;

  QWidget* pageBar_ = nullptr;
  QWidget* reportBar_ = nullptr;
  QLabel* pageNoLbl_ = nullptr;
  QPushButton* prevBtn_ = nullptr;
  QPushButton* nextBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QPushButton* printPageBtn_ = nullptr;
  QPushButton* printAllBtn_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
  TPaintBox* paintBox_ = nullptr;
  QWidget* statusHeader_ = nullptr;
  QLabel* status_[2] = {nullptr, nullptr};
  QLabel* rptNoLbl_ = nullptr;
  QPushButton* prevRptBtn_ = nullptr;
  QPushButton* nextRptBtn_ = nullptr;
  QString closeCaption_;
  TFormText* pageTxt_ = nullptr;
  TFormText* cancelTxt_ = nullptr;
  TFormText* printingTxt_ = nullptr;
};

// A preview that owns its report: shows the job's first report (the job's
// OutputKind is set to preview) and deletes itself with the run and the
// report when it is closed. The window is returned shown, also when the
// first rendering failed (its message was shown).
TPrPreviewScr* ShowFullReportPreview(std::unique_ptr<report::TFullReport> report,
                                     report::TFullReportJob job, TPrintWindowContext context,
                                     int barMode = 2, QWidget* parent = nullptr);

}  // namespace renderui
