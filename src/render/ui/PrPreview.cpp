/*
 * Renders a report onto a screen device and shows its recorded pages one at a time. Pages can be
 * changed with buttons, keys, the wheel and mouse clicks, and one page or all pages can be
 * printed. Run swaps in a fresh device, renders the next or previous report while pumping events,
 * and then resets paging; PrintPages replays the device's pages onto the printer. The flags
 * rendering_ and printing_ block re-entry from those event loops, busy_ blanks the page until a
 * render has pages, and closeAsked_ delays closing until a loop has stopped. ShowFullReportPreview
 * ties a full report's lifetime to the window.
 */
#include "render/ui/PrPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "render/ui/ScreenDevice.h"

namespace renderui {

namespace {

// Smallest window width, applied after the initial size has been chosen.
constexpr int kMinWidth = 500;

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);  // the keys belong to the page
  layout->addWidget(b);
  return b;
}

}  // namespace

// The page: white, with the recorded picture stretched over it.
class TPrPreviewScr::TPaintBox : public QWidget {
 public:
  // Created without a parent; the scroll area takes it over as its widget.
  explicit TPaintBox(TPrPreviewScr& owner) : QWidget(nullptr), owner_(owner) {
    setObjectName("PaintBox1");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const render::TScreenDevice* device = owner_.device_.get();
    // The page stays plain white while rendering, without a device, or when page_ is past the last
    // recorded page.
    if (owner_.busy_ || device == nullptr || owner_.page_ >= device->Pages().Count()) return;
    const render::TMetaPage& page = device->Pages().Get(owner_.page_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawMetaPage(painter, page, rect());
  }

 private:
  TPrPreviewScr& owner_;
};

TPrPreviewScr::TPrPreviewScr(TReportRun& run, TPrintWindowContext context, int barMode,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), context_(context) {
  setObjectName("PrPreviewScr");
  setWindowTitle(QStringLiteral("Viewing Reports"));
  pageTxt_ = new TFormText(this, "PageTxt", "Page %d of %d");
  cancelTxt_ = new TFormText(this, "CancelTxt", "&Cancel");
  printingTxt_ = new TFormText(this, "PrintingTxt", "Printing");

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  pageBar_ = new QWidget(this);
  pageBar_->setObjectName("PageBar");
  auto* pages = new QHBoxLayout(pageBar_);
  prevBtn_ = Button(pageBar_, pages, "PrevBtn", "<< Page");
  nextBtn_ = Button(pageBar_, pages, "NextBtn", "Page >>");
  pageNoLbl_ = new QLabel(pageBar_);
  pageNoLbl_->setObjectName("PageNoLbl");
  pageNoLbl_->setMinimumWidth(120);
  pages->addWidget(pageNoLbl_);
  pages->addStretch(1);
  printPageBtn_ = Button(pageBar_, pages, "PrintPageBtn", "&Print Page");
  printAllBtn_ = Button(pageBar_, pages, "PrintAllBtn", "Print &Report");
  cancelBtn_ = Button(pageBar_, pages, "CancelBtn", "&Close");
  outer->addWidget(pageBar_);

  reportBar_ = new QWidget(this);
  reportBar_->setObjectName("ReportBar");
  auto* reports = new QHBoxLayout(reportBar_);
  prevRptBtn_ = Button(reportBar_, reports, "PrevRptBtn", "<< Report");
  nextRptBtn_ = Button(reportBar_, reports, "NextRptBtn", "Report >>");
  rptNoLbl_ = new QLabel(reportBar_);
  rptNoLbl_->setObjectName("RptNoLbl");
  reports->addWidget(rptNoLbl_, 1);
  outer->addWidget(reportBar_);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName("ScrollBox");
  scrollBox_->setBackgroundRole(QPalette::Dark);
  scrollBox_->setFocusPolicy(Qt::NoFocus);
  paintBox_ = new TPaintBox(*this);
  scrollBox_->setWidget(paintBox_);
  // The paint box keeps the size SizePaintBox gives it, so the scroll area scrolls instead of
  // squeezing the page.
  scrollBox_->setWidgetResizable(false);
  // Wheel events on the viewport and clicks on the page reach eventFilter.
  scrollBox_->viewport()->installEventFilter(this);
  paintBox_->installEventFilter(this);
  outer->addWidget(scrollBox_, 1);

  statusHeader_ = new QWidget(this);
  statusHeader_->setObjectName("StatusHeader");
  auto* status = new QHBoxLayout(statusHeader_);
  status->setContentsMargins(4, 2, 4, 2);
  for (int i = 0; i < 2; ++i) {
    status_[i] = new QLabel(statusHeader_);
    status_[i]->setObjectName(i == 0 ? "StatusSection1" : "StatusSection2");
    status_[i]->setFrameShape(QFrame::StyledPanel);
    status->addWidget(status_[i], i == 0 ? 1 : 2);
  }
  outer->addWidget(statusHeader_);

  // barMode 0 hides both bars, 1 shows only the page bar, and 2 or more also shows the report bar.
  pageBar_->setVisible(barMode >= 1);
  reportBar_->setVisible(barMode >= 2);

  connect(prevBtn_, &QPushButton::clicked, this, [this] { GoToPage(page_ - 1); });
  connect(nextBtn_, &QPushButton::clicked, this, [this] { GoToPage(page_ + 1); });
  connect(cancelBtn_, &QPushButton::clicked, this, &TPrPreviewScr::CloseClicked);
  connect(printPageBtn_, &QPushButton::clicked, this, [this] { PrintPages(page_, page_); });
  connect(printAllBtn_, &QPushButton::clicked, this, [this] { PrintPages(0, -1); });
  connect(prevRptBtn_, &QPushButton::clicked, this, [this] { Run(false); });
  connect(nextRptBtn_, &QPushButton::clicked, this, [this] { Run(true); });

  if (context_.Languages != nullptr && configui::LocalizeOnCreate(*context_.Languages)) {
    configui::LocalizeComponent(this, *context_.Languages, "PREVIEW");
  }
  // Saved after localization, so the caption restored after rendering or printing is the localized
  // one.
  closeCaption_ = cancelBtn_->text();

  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->size().width() : 1024;
  // The size is chosen from the primary screen's width. Without a screen a width of 1024 is
  // assumed, which gives 850 x 680.
  if (screenWidth <= 640) {
    resize(600, 400);
  } else if (screenWidth <= 800) {
    resize(780, 500);
  } else {
    resize(850, 680);
  }
  setMinimumWidth(kMinWidth);
  setFocusPolicy(Qt::StrongFocus);
  UpdateButtons();
}

// While rendering, a run started by Run is still drawing on device_ through the event loop.
TPrPreviewScr::~TPrPreviewScr() {
  // The report must not draw on a device that is gone.
  if (rendering_) run_.Cancel();
}

int TPrPreviewScr::PageCount() const {
  return device_ ? device_->Pages().Count() : 0;
}

void TPrPreviewScr::InstallCallbacks() {
  report::TReportCallbacks callbacks;
  // At each report start, the title and name go into both status sections and the report label.
  callbacks.Respondent = [this](const std::string& title, const std::string& name, int32_t) {
    title_ = configui::FromAnsi(title);
    subtitle_ = configui::FromAnsi(name);
    status_[0]->setText(title_);
    status_[1]->setText(subtitle_);
    rptNoLbl_->setText(subtitle_);
    QCoreApplication::processEvents();
  };
  // Section and tick calls keep the window responsive, so Close can cancel in the middle of a
  // render.
  callbacks.Section = [](int32_t, int32_t) { QCoreApplication::processEvents(); };
  callbacks.Tick = [] { QCoreApplication::processEvents(); };
  run_.SetCallbacks(callbacks);
}

bool TPrPreviewScr::Run(bool forward) {
  // Refused while a render or a print is in progress, since both pump events.
  if (rendering_ || printing_) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The old device is detached from the run before it is freed.
  if (device_) {
    run_.Cancel();
    run_.SetDevice(nullptr);
    device_.reset();
  }
  // busy_ keeps the page blank and the page buttons off until the new device has a page.
  busy_ = true;
  paintBox_->update();
  InstallCallbacks();
  device_ = std::make_unique<render::TScreenDevice>(context_.Printer);
  run_.SetDevice(device_.get());
  rendering_ = true;
  closeAsked_ = false;
  cancelBtn_->setText(cancelTxt_->Text());
  UpdateButtons();
  // Blocks until the report is drawn, pumping events through the callbacks.
  const bool ok = forward ? run_.RenderNext() : run_.RenderPrevious();
  // A scaled preview is measured on the screen: its pages cannot be printed.
  if (device_->ScreenMetrics) run_.Printable = false;
  rendering_ = false;
  cancelBtn_->setText(closeCaption_);
  QApplication::restoreOverrideCursor();
  // A close asked for during rendering is carried out now that the run has returned.
  if (closeAsked_) {
    close();
    return false;
  }
  // A failed step keeps the report shown before it when the report drew it
  // again.
  if (device_->Pages().Count() > 0) {
    // Paging restarts at the first page only when the new device recorded something; otherwise
    // busy_ stays set.
    busy_ = false;
    page_ = 0;
    SizePaintBox();
  }
  UpdateButtons();
  ShowPageNumber();
  paintBox_->update();
  if (!ok) {
    const std::string error = run_.ErrorText();
    if (!error.empty()) {
      configui::ShowBox(this, configui::TBoxKind::Error, configui::FromAnsi(error));
    }
  }
  return ok;
}

void TPrPreviewScr::GoToPage(int index) {
  // Out-of-range indexes are ignored, so callers may pass page_ - 1 or page_ + 1 unchecked.
  if (busy_ || index < 0 || index >= PageCount()) return;
  page_ = index;
  SizePaintBox();
  UpdateButtons();
  ShowPageNumber();
  paintBox_->update();
}

void TPrPreviewScr::ShowPageNumber() {
  // With page_ 2 of 12 pages, Numbers fills the text as "Page 3 of 12".
  pageNoLbl_->setText(busy_ ? QString() : pageTxt_->Numbers({page_ + 1, PageCount()}));
}

void TPrPreviewScr::UpdateButtons() {
  // Every state change scrolls back to the top left.
  scrollBox_->horizontalScrollBar()->setValue(0);
  scrollBox_->verticalScrollBar()->setValue(0);
  const bool idle = !rendering_ && !printing_;
  const bool shown = !busy_ && idle;
  prevBtn_->setEnabled(shown && page_ > 0);
  // With no pages, PageCount() - 1 is -1, so Next stays disabled.
  nextBtn_->setEnabled(shown && page_ < PageCount() - 1);
  prevRptBtn_->setEnabled(idle && run_.HasPrevious());
  nextRptBtn_->setEnabled(idle && run_.HasNext());
  // Printing also needs run_.Printable, which Run clears after a render measured on the screen.
  printPageBtn_->setEnabled(shown && run_.Printable);
  printAllBtn_->setEnabled(shown && run_.Printable);
}

void TPrPreviewScr::SizePaintBox() {
  if (!device_ || busy_ || PageCount() == 0) return;
  const render::TMetaPage& page = device_->Pages().Get(page_);
  // The page's pixel size depends on its orientation.
  const QSize pixels = device_->PagePixels(page.Orientation);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int width = 0;
  int height = 0;
  if (device_->ScreenMetrics) {
    // Zoomed: the page at its size on the screen.
    width = pixels.width();
    height = pixels.height();
  } else {
    // Example: a scroll box 800 wide with frame 1 and a 16-pixel scroll bar gives 800 - 2 - 16 - 1
    // = 781. An 850 x 1100 page at equal DPI then gets height round(781 * 1100 / 850) = 1011. The
    // width is never below 50.
    width = std::max(scrollBox_->width() - 2 * scrollBox_->frameWidth() - scrollBar - 1, 50);
    const double ratio =
        device_->DpiY > 0 ? static_cast<double>(device_->DpiX) / device_->DpiY : 1.0;
    height = static_cast<int>(std::lround(width * static_cast<double>(pixels.height()) /
                                          std::max(pixels.width(), 1) * ratio));
  }
  paintBox_->resize(width, height);
}

void TPrPreviewScr::ScrollBy(int steps) {
  QScrollBar* bar = scrollBox_->verticalScrollBar();
  const int range = bar->maximum() - bar->minimum();
  // INT_MIN and INT_MAX jump to the top and bottom. Any other step moves a tenth of the range,
  // clamped to the bar; with a range of 1000, each step moves 100.
  if (steps == INT_MIN) {
    bar->setValue(bar->minimum());
  } else if (steps == INT_MAX) {
    bar->setValue(bar->maximum());
  } else {
    const int step = static_cast<int>(std::lround(range * 0.1));
    bar->setValue(std::clamp(bar->value() + steps * step, bar->minimum(), bar->maximum()));
  }
}

void TPrPreviewScr::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  // Escape is handled even during rendering or printing, where it cancels.
  if (event->key() == Qt::Key_Escape) {
    CloseClicked();
    return;
  }
  if (rendering_ || printing_) return;
  switch (event->key()) {
    case Qt::Key_Home:
      GoToPage(0);
      break;
    case Qt::Key_End:
      GoToPage(PageCount() - 1);
      break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
      // With Ctrl held, this jumps to the last or first page.
      if (nextBtn_->isEnabled()) GoToPage(ctrl ? PageCount() - 1 : page_ + 1);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
      if (prevBtn_->isEnabled()) GoToPage(ctrl ? 0 : page_ - 1);
      break;
    case Qt::Key_Up:
      ScrollBy(ctrl ? INT_MIN : -1);
      break;
    case Qt::Key_Down:
      ScrollBy(ctrl ? INT_MAX : 1);
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool TPrPreviewScr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollBox_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    // Each wheel event scrolls one step whatever its size, and the event is always consumed.
    if (delta != 0) ScrollBy(delta > 0 ? -1 : 1);
    return true;
  }
  if (watched == paintBox_ && event->type() == QEvent::MouseButtonPress && !rendering_ &&
      !printing_) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A left click goes back a page and a right click goes forward. Clicks are consumed even when
    // the page does not change.
    if (mouse->button() == Qt::LeftButton && prevBtn_->isEnabled()) {
      GoToPage(page_ - 1);
    } else if (mouse->button() == Qt::RightButton && nextBtn_->isEnabled()) {
      GoToPage(page_ + 1);
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TPrPreviewScr::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Pages fitted to the width follow the window's width.
  SizePaintBox();
}

void TPrPreviewScr::CloseClicked() {
  // During rendering, the run is cancelled and the window closes when Run returns. During
  // printing, the loop sees printCancelled_ before its next page.
  if (rendering_) {
    run_.Cancel();
    closeAsked_ = true;
  } else if (printing_) {
    printCancelled_ = true;
  } else {
    close();
  }
}

void TPrPreviewScr::closeEvent(QCloseEvent* event) {
  if (rendering_ || printing_) {
    // The rendering or printing loop closes the window once it has stopped.
    CloseClicked();
    // Set after CloseClicked because the printing branch does not set it, so printing also closes
    // the window at its end.
    closeAsked_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TPrPreviewScr::PrintPages(int from, int to) {
  // Nothing is printed while the page is blank, another loop is running, the run forbids printing,
  // or there are no pages.
  if (busy_ || rendering_ || printing_ || !run_.Printable || PageCount() == 0) return;
  QPrinter* printer = context_.Printer;
  if (printer == nullptr || !device_->Printable()) {
    configui::ShowBox(this, configui::TBoxKind::Error, NoPrinterText(context_.Loc));
    return;
  }
  // Example: Print Report passes (0, -1), and to becomes the last page; from is then clamped into
  // 0..to.
  if (to < 0 || to >= PageCount()) to = PageCount() - 1;
  from = std::clamp(from, 0, to);
  printing_ = true;
  printCancelled_ = false;
  cancelBtn_->setText(cancelTxt_->Text());
  UpdateButtons();
  const QString oldStatus = status_[0]->text();
  const QString oldPage = status_[1]->text();
  status_[0]->setText(printingTxt_->Text() + QStringLiteral("..."));
  const QString title = JobTitle(title_, subtitle_);
  QString failure;
  {
    // The block scope ends the job's lifetime before the status texts are restored.
    TPrintJob job(*printer);
    const render::TMetaPageList& pages = device_->Pages();
    if (!job.Begin(title, pages.Get(from).Orientation)) failure = job.Error();
    for (int i = from; failure.isEmpty() && i <= to; ++i) {
      QCoreApplication::processEvents();
      // Checked before each page, after events have had the chance to deliver a Close.
      if (printCancelled_) {
        job.Abort();
        failure = job.Error();
        break;
      }
      status_[1]->setText(pageTxt_->Numbers({i + 1, PageCount()}));
      const render::TMetaPage& page = pages.Get(i);
      if (page.Orientation != job.Orientation()) {
        // A run of the other orientation is a job of its own.
        if (!job.End() || !job.Begin(title, page.Orientation)) {
          failure = job.Error();
          break;
        }
      } else if (i > from && !job.NewSheet()) {
        failure = job.Error().isEmpty() ? QStringLiteral("no new sheet") : job.Error();
        break;
      }
      DrawMetaPage(job.Painter(), page, job.PageRect());
    }
    // A job still open is ended here. An earlier failure keeps its own message.
    if (job.Active() && !job.End() && failure.isEmpty()) failure = job.Error();
  }
  printing_ = false;
  cancelBtn_->setText(closeCaption_);
  status_[0]->setText(oldStatus);
  status_[1]->setText(oldPage);
  UpdateButtons();
  // The printer's complaint is told, not swallowed.
  if (!failure.isEmpty()) {
    configui::ShowBox(this, configui::TBoxKind::Error, PrintJobFailedText(context_.Loc, failure));
  }
  // A close asked for during printing is carried out here.
  if (closeAsked_) close();
}

namespace {

// The report and its run, freed with the window (after it: children go last).
class TOwnedRun : public QObject {
 public:
  // report_ is declared before run_, so it is built first and is already valid when run_ takes a
  // reference to it.
  TOwnedRun(QObject* parent, std::unique_ptr<report::TFullReport> report,
            const report::TFullReportJob& job)
      : QObject(parent), report_(std::move(report)), run_(*report_, job) {}
  TFullReportRun& Run() { return run_; }

 private:
  std::unique_ptr<report::TFullReport> report_;
  TFullReportRun run_;
};

}  // namespace

TPrPreviewScr* ShowFullReportPreview(std::unique_ptr<report::TFullReport> report,
                                     report::TFullReportJob job, TPrintWindowContext context,
                                     int barMode, QWidget* parent) {
  // The output kind is forced to 0 before the run is built from the job.
  job.OutputKind = 0;
  // The run lives in a holder made before the window and handed to it.
  auto* holder = new TOwnedRun(nullptr, std::move(report), job);
  // The holder has no parent at first because the window needs the run in its constructor. Once
  // reparented, it is freed as a child after the window's destructor has run.
  auto* window = new TPrPreviewScr(holder->Run(), context, barMode, parent);
  holder->setParent(window);
  // Closing deletes the window, and the holder with it.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // The first report is rendered right after the window is shown.
  window->Run(true);
  return window;
}

}  // namespace renderui
