/*
 * Records each report page as a QPicture and sets the page size and resolution a report is
 * measured in. BeginDoc picks the resolution: the screen's dpi with Zoom under ScreenMetrics, the
 * printer's resolution, or the 600 dpi reference. UpdatePageSize then sets PageWidth and
 * PageHeight from the first source that applies. StartPage opens a picture and painter of
 * PagePixels' size, and EndPage closes it into Pages() with its orientation, carrying the selected
 * font to the next page. Whenever pages are measured on a printer, the printer's page orientation
 * follows Orientation.
 */
#include "render/ui/ScreenDevice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

#include "render/ui/RunPrinter.h"

namespace render {

namespace {

// The PDF device's page for a paper size (portrait): the page a report is
// laid out on when there is no printer to ask.
constexpr int32_t kLetterWidth = 8500;
constexpr int32_t kLetterHeight = 10750;
constexpr int32_t kA4Width = 8250;
constexpr int32_t kA4Height = 11444;

}  // namespace

TScreenDevice::TScreenDevice() : TScreenDevice(RunPrinter()) {}

TScreenDevice::TScreenDevice(QPrinter* printer) : printer_(printer) {
  ColorOutput = true;
  ShadeColor = 0xB4B4B4;
  Zoom = 1.0;
  MeasureOnReference = true;
  DpiX = DpiY = kReferenceDpi;
}

TScreenDevice::~TScreenDevice() {
  if (painter_ != nullptr && painter_->isActive()) painter_->end();
}

bool TScreenDevice::BeginDoc(bool colorOutput, int32_t zoomPercent, bool rightToLeft,
                             std::string_view wordSeparator, uint8_t paperSize) {
  // PaperSize is set here as well, before UpdatePageSize below reads it.
  TCanvasDevice::BeginDoc(colorOutput, zoomPercent, rightToLeft, wordSeparator, paperSize);
  PaperSize = paperSize;
  if (printer_ != nullptr) {
    // The orientation is only changed when it differs, so a printer layout that already matches is
    // left untouched.
    const auto wanted = Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer_->pageLayout().orientation() != wanted) printer_->setPageOrientation(wanted);
  }
  if (zoomPercent > 0) {
    Zoom = zoomPercent / 100.0;
    ScreenMetrics = true;
    uint16_t dpi = ScreenDpi;
    // A ScreenDpi of 0 takes the primary screen's logical dpi rounded, e.g. 95.9 becomes 96, or 96
    // when there is no screen.
    if (dpi == 0) {
      const QScreen* screen = QGuiApplication::primaryScreen();
      dpi = static_cast<uint16_t>(screen != nullptr ? std::lround(screen->logicalDotsPerInchY())
                                                    : 96);
    }
    // Clamped to at least 1, so a screen reporting 0 never becomes the resolution.
    DpiX = DpiY = std::max<uint16_t>(dpi, 1);
  } else if (printer_ != nullptr) {
    DpiX = DpiY = static_cast<uint16_t>(std::max(printer_->resolution(), 1));
  } else {
    DpiX = DpiY = kReferenceDpi;
  }
  UpdatePageSize();
  savedFontIndex_ = -1;
  SetBrushStyle(0);
  return true;
}

void TScreenDevice::UpdatePageSize() {
  const bool landscape = Orientation == 1;
  // The first case that applies wins: zoomed screen metrics, then a custom page (CustomPageHeight
  // > 0 is the test), then the printer's printable rectangle, then the fixed paper values.
  if (ScreenMetrics) {
    PageWidth = landscape ? 11000 : 8500;
    PageHeight = landscape ? 8500 : 11000;
  } else if (CustomPageHeight > 0) {
    PageWidth = CustomPageWidth;
    PageHeight = CustomPageHeight;
  } else if (printer_ != nullptr) {
    const QRect page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    PageWidth = PixelsToUnitsX(page.width());
    // Only the height gets a floor; the width is the printer's printable width as it is.
    PageHeight = std::max(PixelsToUnitsY(page.height()), 10600);
  } else {
    // Any PaperSize other than 1 uses the Letter values; landscape swaps width and height.
    const bool a4 = PaperSize == 1;
    const int32_t width = a4 ? kA4Width : kLetterWidth;
    const int32_t height = a4 ? kA4Height : kLetterHeight;
    PageWidth = landscape ? height : width;
    PageHeight = landscape ? width : height;
  }
  UpdateLongPage();
}

void TScreenDevice::EndDoc() {}

void TScreenDevice::SetOrientation(uint8_t orientation) {
  Orientation = orientation;
  if (!ScreenMetrics && printer_ != nullptr)
    printer_->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  UpdatePageSize();
}

void TScreenDevice::SetPaperSize(uint8_t paperSize) {
  PaperSize = paperSize;
  UpdatePageSize();
}

QSize TScreenDevice::PagePixels(uint8_t orientation) const {
  const bool landscape = orientation == 1;
  QSize size;
  if (ScreenMetrics) {
    // Under ScreenMetrics the page is 8.5 × 11 times dpi and zoom: e.g. 96 dpi at 150% gives 1224
    // × 1584 pixels, transposed for landscape.
    size = QSize(Rnd(DpiX * 8.5 * Zoom), Rnd(DpiY * 11.0 * Zoom));
    if (landscape) size.transpose();
  } else if (CustomPageHeight > 0) {
    size = QSize(UnitsToPixelsX(CustomPageWidth), UnitsToPixelsY(CustomPageHeight));
  } else if (printer_ != nullptr) {
    // A copy of the layout takes the asked orientation, so either orientation's size can be read
    // without changing the printer.
    QPageLayout layout = printer_->pageLayout();
    layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    size = layout.paintRectPixels(printer_->resolution()).size();
  } else {
    const bool a4 = PaperSize == 1;
    size = QSize(UnitsToPixelsX(a4 ? kA4Width : kLetterWidth),
                 UnitsToPixelsY(a4 ? kA4Height : kLetterHeight));
    if (landscape) size.transpose();
  }
  return size;
}

void TScreenDevice::StartPage() {
  // A page still open is closed first, which stores it in Pages() and advances PageNumber.
  if (painter_ != nullptr) EndPage();
  // Orientation may have changed since the last page, so the printer's layout is brought in step
  // before this page is recorded.
  if (!ScreenMetrics && printer_ != nullptr)
    printer_->setPageOrientation(Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  pagePixels_ = PagePixels(Orientation);
  picture_ = std::make_unique<QPicture>();
  picture_->setBoundingRect(QRect(QPoint(0, 0), pagePixels_));
  painter_ = std::make_unique<QPainter>(picture_.get());
  // The page is white even where nothing is drawn.
  painter_->fillRect(QRect(QPoint(0, 0), pagePixels_), Qt::white);
  SetCanvas(painter_.get());
  GotoXY(1, LineHeight);
  SetTextAlign(0);
  // FontIndex is cleared before SelectFont so the font kept by EndPage is selected anew on this
  // page's painter; after BeginDoc the kept index is -1.
  const int32_t fontIndex = savedFontIndex_;
  FontIndex = -1;
  SelectFont(fontIndex);
}

void TScreenDevice::EndPage() {
  if (painter_ != nullptr) {
    // Kept so the next StartPage selects the same font again.
    savedFontIndex_ = FontIndex;
    painter_->end();
    SetCanvas(nullptr);
    painter_.reset();
    // The bounding rect is the page, not the drawing's extent.
    picture_->setBoundingRect(QRect(QPoint(0, 0), pagePixels_));
    pages_.Add(std::move(*picture_), Orientation);
    picture_.reset();
  }
  // PageNumber advances even when no page was open.
  ++PageNumber;
  // Keeps the windows responsive and lets a Cancel click reach the report.
  QCoreApplication::processEvents();
}

}  // namespace render
