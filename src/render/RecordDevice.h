#pragma once
// TRecordDevice: behaves as the PDF device in every choice a report can see
// (page sizes, metrics, IsPdf, colours, abort, image errors) but draws
// nothing: it records every drawing the PDF device would make and writes them
// at EndDoc as an "ops" dump (OpsDump.h) to OutputDir + OutputName, whole or
// not at all. ReplayOps draws such a dump on any device.

#include <string>
#include <string_view>
#include <vector>

#include "render/OpsDump.h"
#include "render/PdfDevice.h"

namespace render {

class TRecordDevice : public TPdfDeviceBase {
 public:
  TRecordDevice();

  // The dump's lines so far (the last one once EndDoc has run).
  const std::vector<std::string>& Lines() const { return lines_; }

 protected:
  void PutBeginDoc() override;
  void PutEndDoc(const std::string& path) override;
  void PutAbandonDoc() override;
  void PutBeginPage() override;
  void PutEndPage() override;
  void PutFont(int32_t index, const TFontSpec& spec) override;
  void PutText(std::string_view text) override;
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

 private:
  TOp PageOp(const char* name) const;
  TOp RoundShapeOp(const char* name, int32_t cx, int32_t cy, int32_t radius, bool fill) const;
  void Record(const TOp& op);
  std::string Utf8(std::string_view text) const;

  std::vector<std::string> lines_;
  int32_t pages_ = 0;
  bool inPage_ = false;
  std::vector<std::string> checkedImages_;
};

// "#rrggbb" of a 0x00BBGGRR colour, and back (EOpsFormat for anything else).
std::string ColorText(uint32_t color);
uint32_t ParseColorText(const std::string& text);

// Draws the dump `lines` on `device` and ends its document (the device's
// output names must be set). Margins are 0 while it draws, so every op lands
// where it was recorded. Throws EOpsFormat "LINE: what is wrong" (1-based)
// for a broken dump; then the device's document is left unfinished.
void ReplayOps(const std::vector<std::string>& lines, TBasePrinter& device);

}  // namespace render
