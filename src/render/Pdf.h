#pragma once
// TPdf: the device that writes a report as a PDF file (OutputDir +
// OutputName), through the PDF writer. The file is written whole at EndDoc,
// through a temporary file: a failure leaves no half file under the name.

#include <memory>

#include "render/PdfDevice.h"
#include "render/pdf/PdfWriter.h"

namespace render {

class TPdf : public TPdfDeviceBase {
 public:
  TPdf();
  ~TPdf() override;

 protected:
  void PutBeginDoc() override;
  void PutEndDoc(const std::string& path) override;
  void PutAbandonDoc() override;
  void PutBeginPage() override;
  void PutEndPage() override;
  void PutFont(int32_t index, const TFontSpec& spec) override;
  void PutMove() override;
  void PutText(std::string_view text) override;
  int64_t PutMeasuredText(std::string_view text) override;
  void PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void PutRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void PutFillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void PutCircle(int32_t cx, int32_t cy, int32_t radius, bool fill) override;
  void PutPie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle, uint16_t endAngle,
              bool fill) override;
  void PutRingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2, double startAngle,
                     double endAngle, bool fill) override;
  void PutImage(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& file,
                const std::string& asGiven) override;
  void PutTextColor() override;
  void PutPenColor() override;
  void PutBrushColor() override;
  void PutPen() override;
  void PutTextAlign() override;

 private:
  pdf::TPageStyle PageStyle() const;

  std::unique_ptr<pdf::TPdfWriter> writer_;
};

}  // namespace render
