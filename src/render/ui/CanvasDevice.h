#pragma once
// TCanvasDevice: the report primitives on a QPainter, in pixels of the
// target's resolution (DpiX, DpiY). Text is measured with the PDF device's
// metrics and drawn in the URW faces those metrics describe, so lines break
// on screen and on paper exactly where they break in the PDF file.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/BasePrinter.h"
#include "render/PdfDevice.h"

class QPainter;

namespace render {

class TCanvasDevice : public TBasePrinter {
 public:
  TCanvasDevice();
  ~TCanvasDevice() override;

  // Set by the screen device; measuring never uses a canvas here, since the
  // PDF device's metrics are the reference for every device.
  bool MeasureOnReference = false;

  // The painter drawn on (owned by the subclass; nullptr between pages).
  QPainter* Canvas() const { return canvas_; }

  void SetOrientation(uint8_t orientation) override;
  void SetFont(int32_t index, const TFontSpec& spec) override;
  void SetTextAngle(int32_t degrees) override;
  void SetTextAlign(uint8_t mode) override;
  void SetBrushStyle(uint8_t style) override;
  void SetBrushColor(uint32_t color) override;
  void SetPen(uint8_t thickness, uint8_t style) override;
  int32_t TextWidth(std::string_view text) override;
  int32_t TextWidthZ(const char* text) override;
  int32_t TextHeight(std::string_view text) override;
  bool WidthsAdd() const override { return true; }
  int64_t WidthSum(std::string_view text) override;
  int32_t UnitsOfWidthSum(int64_t sum) override;
  void GotoXY(int32_t newX, int32_t newY) override;
  void WriteText(std::string_view text) override;
  void WriteTextLeftward(std::string_view text) override;
  void HorzLine(int32_t atX, int32_t atY, int32_t length) override;
  void VertLine(int32_t atX, int32_t atY, int32_t length) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Rectangle(int32_t atX, int32_t atY, int32_t width, int32_t height) override;
  void FillRect(int32_t atX, int32_t atY, int32_t width, int32_t height, uint32_t color) override;
  void Circle(int32_t cx, int32_t cy, int32_t radius, uint8_t fill, uint32_t fillColor,
              uint32_t penColor) override;
  void Pie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle, uint16_t endAngle,
           uint8_t fill, uint32_t fillColor, uint32_t penColor) override;
  void RingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2, double startAngle,
                  double endAngle, uint8_t fill, uint32_t fillColor) override;
  void DrawImage(int32_t atX, int32_t atY, int32_t width, int32_t height,
                 std::string_view fileName) override;

  // The Qt font a font record is drawn in at `pixelSize` (the URW face for
  // the standard faces, D050000L for "Wingdings").
  static QFont QtFontOf(const TFontSpec& spec, double pixelSize);
  // The characters a run of bytes stands for: ZapfDingbats codes for
  // "Wingdings"; else the code page of the record's character set, or for
  // ANSI records the report's code page (0: 1252).
  static QString TextOf(std::string_view bytes, const TPdfFontChoice& choice, uint8_t charset,
                        uint16_t codePage);

 protected:
  // The subclass opens and closes the painter around each page; a new
  // painter gets the device's current font, pen and brush.
  void SetCanvas(QPainter* painter);
  const TFontSpec& CurrentFont() const { return currentFont_; }

  void ApplyTextColor(uint32_t color) override;
  void ApplyPenColor(uint32_t color) override;

  // Pixels of a unit coordinate, fractional: shapes keep the PDF's geometry.
  double PxX(double units) const;
  double PxY(double units) const;

 private:
  void DrawTextAt(double unitsX, double unitsY, std::string_view text);
  double LayoutPoints() const;
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();

  QPainter* canvas_ = nullptr;
  TFontSpec currentFont_;
  TPdfFontChoice fontChoice_;
  const pdf::TFontMetrics* metrics_ = nullptr;
  // The Qt font of the current record, made once per font change.
  QFont cachedFont_;
  double cachedPixels_ = 0;
  bool fontCached_ = false;
  uint8_t textAlign_ = 0;
  uint8_t brushStyle_ = 0;  // 0 clear, 1 solid
};

}  // namespace render
