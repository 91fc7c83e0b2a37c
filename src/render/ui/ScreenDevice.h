#pragma once
// TScreenDevice: the device every report is drawn on for the preview and the
// printer. Each page is recorded as a QPicture in Pages(), in pixels of the
// measuring resolution (DpiX × DpiY): the printer's, the screen's under
// ScreenMetrics (a zoomed preview), or 600 dpi when the system has no printer
// (then the page is the PDF device's page for the paper and nothing prints).

#include <QPainter>
#include <QPicture>
#include <memory>

#include "render/ui/CanvasDevice.h"
#include "render/ui/MetaPage.h"

class QPrinter;

namespace render {

class TScreenDevice : public TCanvasDevice {
 public:
  // The resolution measured on without a printer.
  static constexpr uint16_t kReferenceDpi = 600;

  // `printer`: the run's printer by default; nullptr means "no printer".
  TScreenDevice();
  explicit TScreenDevice(QPrinter* printer);
  ~TScreenDevice() override;

  // The pixels per inch of the screen under ScreenMetrics; 0 (the default)
  // takes the primary screen's logical resolution. Set before BeginDoc.
  uint16_t ScreenDpi = 0;

  TMetaPageList& Pages() { return pages_; }
  const TMetaPageList& Pages() const { return pages_; }
  // False when the pages were measured without a printer, or zoomed
  // (ScreenMetrics): such pages cannot be printed.
  bool Printable() const { return printer_ != nullptr && !ScreenMetrics; }
  QPrinter* Printer() const { return printer_; }
  // The size of a recorded page of the given orientation, in pixels at
  // DpiX × DpiY and the zoom: each picture's bounding rectangle.
  QSize PagePixels(uint8_t orientation) const;

  // ZoomPercent > 0 measures on the screen at that zoom (ScreenMetrics).
  // Always true: without a printer the 600-dpi reference is used.
  bool BeginDoc(bool colorOutput, int32_t zoomPercent, bool rightToLeft,
                std::string_view wordSeparator, uint8_t paperSize) override;
  void EndDoc() override;
  void SetOrientation(uint8_t orientation) override;
  void SetPaperSize(uint8_t paperSize) override;
  void StartPage() override;
  void EndPage() override;

 private:
  void UpdatePageSize();

  QPrinter* printer_ = nullptr;
  TMetaPageList pages_;
  std::unique_ptr<QPicture> picture_;
  std::unique_ptr<QPainter> painter_;
  int32_t savedFontIndex_ = -1;
  QSize pagePixels_;
};

}  // namespace render
