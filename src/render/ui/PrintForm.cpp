/*
 * Drives the printing window: Execute renders the run's reports one at a time, each into a fresh
 * screen device, and keeps their recorded pages with their pixel sizes. PrintSet then plays those
 * pages into one TPrintJob, several to a sheet as SheetLayoutOf decides. Without SeparateJobs
 * every remaining report is rendered first and printed as one set; with it, each report's job is
 * ended right after its pages print. cell_ counts the pages placed in the running job and chooses
 * the next cell. cancelled_, set by Cancel or by closing the window, is checked between pages and
 * between reports.
 */
#include "render/ui/PrintForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "render/PageCell.h"
#include "render/ui/ScreenDevice.h"

namespace renderui {

namespace {

// Holds the replacement box set by tests; while it is empty, AskAfterFailure shows a real
// QMessageBox instead.
TPrintForm::TFailureBox& FailureBox() {
  static TPrintForm::TFailureBox box;
  return box;
}

// A report failed: OK goes on with the next, Cancel stops the run.
int AskAfterFailure(QWidget* parent, const QString& text) {
  // Whatever a test box returns is taken as the button pressed; Execute compares it with
  // QMessageBox::Cancel.
  if (FailureBox()) return FailureBox()(text);
  QMessageBox box(QMessageBox::Critical, parent->windowTitle(), text,
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  return box.exec();
}

}  // namespace

void TPrintForm::SetFailureBoxForTesting(TFailureBox box) {
  FailureBox() = std::move(box);
}

// Maps the PAGESUP option to columns by rows: 2 gives two columns in one row, and 6 gives two
// columns by three rows. 1, 3 and any other unlisted value fall back to one page a sheet.
TSheetLayout SheetLayoutOf(int pagesUp) {
  switch (pagesUp) {
    case 2:
      return {2, 1};
    case 4:
      return {2, 2};
    case 6:
      return {2, 3};
    case 9:
      return {3, 3};
    case 16:
      return {4, 4};
    default:
      return {1, 1};
  }
}

TPrintForm::TPrintForm(TReportRun& run, TPrintWindowContext context, int pagesUp, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), context_(context), pagesUp_(pagesUp) {
  layout_ = SheetLayoutOf(pagesUp);
  // An unsupported value such as 3 yields a 1x1 layout, so pagesUp_ is reset to 1; this matters
  // because PrintSet picks the orientation from pagesUp_, not from the layout.
  if (layout_.Columns * layout_.Rows == 1) pagesUp_ = 1;
  setObjectName("PrintForm");
  setWindowTitle(QStringLiteral("Printing Reports"));
  copyTxt_ = new TFormText(this, "CopyTxt", "Printing copy %d");
  pageTxt_ = new TFormText(this, "PageTxt", "Page %d of %d");
  cancelledTxt_ = new TFormText(this, "CancelledTxt", "Printing cancelled");
  cancelledPageTxt_ =
      new TFormText(this, "CancelledPageTxt", "No more pages are sent to the printer.");

  auto* outer = new QVBoxLayout(this);
  titlePanel_ = new QLabel(this);
  titlePanel_->setObjectName("TitlePanel");
  titlePanel_->setAlignment(Qt::AlignCenter);
  titlePanel_->setFrameShape(QFrame::StyledPanel);
  pagePanel_ = new QLabel(this);
  pagePanel_->setObjectName("PagePanel");
  pagePanel_->setAlignment(Qt::AlignCenter);
  pagePanel_->setFrameShape(QFrame::StyledPanel);
  gaugePanel_ = new QWidget(this);
  gaugePanel_->setObjectName("GaugePanel");
  auto* gaugeLayout = new QHBoxLayout(gaugePanel_);
  gauge_ = new QProgressBar(gaugePanel_);
  gauge_->setObjectName("Gauge1");
  gaugeLayout->addWidget(gauge_);
  gaugePanel_->hide();
  cancelBtn_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn_->setObjectName("CancelBtn");
  outer->addWidget(titlePanel_);
  outer->addWidget(pagePanel_);
  outer->addWidget(gaugePanel_);
  outer->addWidget(cancelBtn_, 0, Qt::AlignCenter);
  connect(cancelBtn_, &QPushButton::clicked, this, &TPrintForm::Cancel);

  // Localizes only when a language set is given and that set asks for localizing at creation.
  if (context_.Languages != nullptr && configui::LocalizeOnCreate(*context_.Languages)) {
    configui::LocalizeComponent(this, *context_.Languages, "PRINFORM");
  }
  resize(420, 200);
  // Nothing else of the program may start while the run prints.
  setWindowModality(Qt::ApplicationModal);
}

TPrintForm::~TPrintForm() {
  // If the form is destroyed while Execute is still running, the run is told to stop.
  if (running_) run_.Cancel();
}

// Sets the flag that Execute and PrintSet read between pages, tells the run to stop rendering, and
// replaces the title and page texts with the cancelled texts.
void TPrintForm::Cancel() {
  cancelled_ = true;
  run_.Cancel();
  titlePanel_->setText(cancelledTxt_->Text());
  pagePanel_->setText(cancelledPageTxt_->Text());
}

void TPrintForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The loop stops at its next look; the window goes with it.
    Cancel();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TPrintForm::ShowGauge(int minimum, int maximum, int position) {
  // A report with no page count leaves the gauge hidden. The panel is a fifth of the window's
  // height but at least 16 pixels, so the default 200-pixel height gives 40.
  if (maximum <= 0) return;
  gaugePanel_->setFixedHeight(std::max(height() / 5, 16));
  gaugePanel_->show();
  gauge_->setRange(minimum, maximum);
  gauge_->setValue(std::clamp(position, minimum, maximum));
}

// Routes the run's progress into the window: Respondent shows the title and name and resets the
// gauge to the page count, Section advances the gauge, and every callback pumps events so that
// Cancel and closing are noticed while rendering.
void TPrintForm::InstallCallbacks() {
  report::TReportCallbacks callbacks;
  callbacks.Respondent = [this](const std::string& title, const std::string& name, int32_t pages) {
    title_ = configui::FromAnsi(title);
    subtitle_ = configui::FromAnsi(name);
    titlePanel_->setText(title_);
    pagePanel_->setText(subtitle_);
    ShowGauge(0, pages, 0);
    QCoreApplication::processEvents();
  };
  callbacks.Section = [this](int32_t page, int32_t) {
    // Clamped, so a section page beyond the announced count cannot push the bar past its maximum.
    if (gaugePanel_->isVisible()) gauge_->setValue(std::min(page, gauge_->maximum()));
    QCoreApplication::processEvents();
  };
  callbacks.Tick = [] { QCoreApplication::processEvents(); };
  run_.SetCallbacks(callbacks);
}

// Renders the run's next report into a new device built for the printer and appends a copy of each
// recorded page with its pixel size. A failed report appends nothing.
bool TPrintForm::RenderOne(std::vector<TRecorded>& pages) {
  InstallCallbacks();
  // A fresh device each report: the pages are kept here, so the device may go.
  auto device = std::make_unique<render::TScreenDevice>(context_.Printer);
  run_.SetDevice(device.get());
  const bool ok = run_.RenderNext();
  // Cleared before the local device is destroyed, so the run keeps no pointer to it.
  run_.SetDevice(nullptr);
  if (gaugePanel_->isVisible()) gauge_->setValue(gauge_->maximum());
  if (ok) {
    for (int i = 0; i < device->Pages().Count(); ++i) {
      const render::TMetaPage& page = device->Pages().Get(i);
      pages.push_back({page, device->PagePixels(page.Orientation)});
    }
  }
  return ok;
}

// Prints every page of the set once per copy, at least once. The first page begins a job, and an
// orientation change ends the job and begins another with cell_ reset to 0. Otherwise a new sheet
// starts whenever cell_ reaches a multiple of perSheet: 4-up with 10 pages gives new sheets at
// cells 4 and 8. cell_ keeps counting across copies and sets.
bool TPrintForm::PrintSet(TPrintJob& job, const std::vector<TRecorded>& pages) {
  const int perSheet = layout_.Columns * layout_.Rows;
  const QString title = JobTitle(title_, subtitle_);
  const int copies = std::max(run_.Copies, 1);
  for (int copy = 1; copy <= copies; ++copy) {
    titlePanel_->setText(copyTxt_->Numbers({copy}));
    for (size_t i = 0; i < pages.size(); ++i) {
      // Events are pumped before each page so a Cancel click is seen. Returning false here leaves
      // failure_ empty, and Execute then aborts the job.
      QCoreApplication::processEvents();
      if (cancelled_) return false;
      pagePanel_->setText(
          pageTxt_->Numbers({static_cast<long long>(i) + 1, static_cast<long long>(pages.size())}));
      const TRecorded& recorded = pages[i];
      // Two pages a sheet lie side by side on a landscape sheet; more stay
      // portrait; one keeps the page's own orientation.
      const uint8_t orientation = pagesUp_ == 2  ? uint8_t{1}
                                  : pagesUp_ > 2 ? uint8_t{0}
                                                 : recorded.Page.Orientation;
      if (!job.Active()) {
        cell_ = 0;
        if (!job.Begin(title, orientation)) {
          failure_ = job.Error();
          return false;
        }
      } else if (orientation != job.Orientation()) {
        cell_ = 0;
        if (!job.End() || !job.Begin(title, orientation)) {
          failure_ = job.Error();
          return false;
        }
      } else if (cell_ > 0 && cell_ % perSheet == 0 && !job.NewSheet()) {
        // NewSheet can fail without the job recording an error, so a fixed text makes sure
        // failure_ is non-empty and that Execute reports the failure.
        failure_ = job.Error().isEmpty() ? QStringLiteral("no new sheet") : job.Error();
        return false;
      }
      // The printable size is split into the layout's cells, column by column when the run asks
      // for it, and cell_ picks the cell.
      const QRect sheet = job.PageRect();
      const render::TPageCell cell =
          render::PageCellRect(0, 0, layout_.Columns, layout_.Rows, run_.ColumnMajor, cell_,
                               sheet.height(), sheet.width());
      // The page keeps its proportions in its cell, centred.
      QRect target(cell.Left, cell.Top, cell.Width, cell.Height);
      // With several pages to a sheet, the recorded size is scaled into the cell keeping its
      // proportions. For example, a 1000x1414 page in a 600x400 cell becomes 282x400, shifted
      // right by (600-282)/2 = 159. With one page a sheet, the page fills the whole printable
      // rect.
      if (perSheet > 1 && recorded.Pixels.width() > 0 && recorded.Pixels.height() > 0) {
        const QSize fitted = recorded.Pixels.scaled(target.size(), Qt::KeepAspectRatio);
        target = QRect(target.left() + (target.width() - fitted.width()) / 2,
                       target.top() + (target.height() - fitted.height()) / 2, fitted.width(),
                       fitted.height());
      }
      DrawMetaPage(job.Painter(), recorded.Page, target);
      ++cell_;
    }
  }
  return true;
}

// Shows the window and loops over the run: it renders a set, prints it, and asks whether to go on
// after a report that failed with an error text. A single TPrintJob spans the whole loop.
bool TPrintForm::Execute() {
  QPrinter* printer = context_.Printer;
  if (printer == nullptr) {
    configui::ShowBox(this, configui::TBoxKind::Error, NoPrinterText(context_.Loc));
    return false;
  }
  show();
  running_ = true;
  cancelled_ = false;
  failure_.clear();
  bool allWell = true;
  TPrintJob job(*printer);
  while (!cancelled_) {
    std::vector<TRecorded> pages;
    bool ok = RenderOne(pages);
    // A joined set keeps rendering until a report fails, the user cancels, or no report is left.
    // Pages of the failed report are not added, but earlier ones are.
    if (!run_.SeparateJobs) {
      while (ok && !cancelled_ && run_.HasNext()) ok = RenderOne(pages);
    }
    // What was rendered before a failure is printed all the same.
    if (!pages.empty() && !cancelled_) {
      if (!PrintSet(job, pages)) break;
      if (run_.SeparateJobs && job.Active() && !job.End()) {
        failure_ = job.Error();
        break;
      }
    }
    // A false render that has no error text is passed over: no question is asked and allWell stays
    // true.
    if (!ok && !cancelled_) {
      const std::string error = run_.ErrorText();
      if (!error.empty()) {
        allWell = false;
        // Cancel stops the run; what was printed before stands.
        if (AskAfterFailure(this, configui::FromAnsi(error)) == QMessageBox::Cancel) break;
      }
    }
    // The loop also ends through its condition once Cancel has been pressed.
    if (!run_.HasNext()) break;
  }
  // A cancelled run aborts the open job so its pages are not printed. Otherwise the job is ended,
  // and a failure recorded earlier takes precedence over the error from ending.
  if (job.Active()) {
    if (cancelled_) {
      job.Abort();
      if (!job.Error().isEmpty()) failure_ = job.Error();
    } else if (!job.End() && failure_.isEmpty()) {
      failure_ = job.Error();
    }
  }
  running_ = false;
  // The printer's complaint is told, not swallowed.
  if (!failure_.isEmpty()) {
    configui::ShowBox(this, configui::TBoxKind::Error, PrintJobFailedText(context_.Loc, failure_));
  }
  hide();
  // True only when no report failed with a text, nothing was cancelled and no job failed.
  return allWell && !cancelled_ && failure_.isEmpty();
}

// Sets the job to print output and takes the copy count from the printer, at least 1. PrintSet
// repeats the pages itself, while TPrintJob sets the printer to one copy per job and restores its
// count afterwards.
bool PrintFullReport(report::TFullReport& report, report::TFullReportJob job,
                     TPrintWindowContext context, int pagesUp, bool separateJobs, bool columnMajor,
                     QWidget* parent) {
  job.OutputKind = 1;
  TFullReportRun run(report, job);
  run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  run.SeparateJobs = separateJobs;
  run.ColumnMajor = columnMajor;
  TPrintForm form(run, context, pagesUp, parent);
  return form.Execute();
}

}  // namespace renderui
