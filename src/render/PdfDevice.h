#pragma once
// The behaviour of the PDF device, shared by the device that writes PDF files
// (TPdf) and the one that records what it would draw (TRecordDevice): paper
// sizes, font choice and metrics, the state a report sees, what happens once
// output is aborted. What a drawing finally becomes is left to the subclass
// through the Put* operations, which are called with the device state already
// updated (position, font, colours, pen).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/BasePrinter.h"
#include "render/pdf/FontMetrics.h"

namespace render {

// How a font record is written in a PDF file.
struct TPdfFontChoice {
  std::string Face;        // "Helvetica", "Times-Roman", "Times", "ZapfDingbats", "DejaVu Sans"
  std::string StyleWords;  // "", "Bold", "Italic", "Oblique", "BoldOblique", ...
  std::string Subtype;     // "Type1" or "TrueType"
  std::string Encoding;    // "WinAnsiEncoding" or "StandardEncoding"

  friend bool operator==(const TPdfFontChoice&, const TPdfFontChoice&) = default;
};

// Rnd's value without its library call: every word a paragraph lays out is
// measured through it.
int32_t QuickRnd(double value);

// Arial, Times and Courier map onto the standard faces; a face with a
// character set other than ANSI, and any other face, is TrueType; Wingdings
// becomes ZapfDingbats (which has no bold or italic).
TPdfFontChoice ChoosePdfFont(const TFontSpec& spec);

// The metrics of a chosen font. Throws pdf::EFontMetrics when a TrueType face
// cannot be measured.
const pdf::TFontMetrics& MetricsOf(const TPdfFontChoice& choice);

class TPdfDeviceBase : public TBasePrinter {
 public:
  TPdfDeviceBase();

  // Where EndDoc writes: OutputDir (with its trailing '/', or empty for the
  // current folder) followed by OutputName.
  std::string OutputDir;
  std::string OutputName = "output.pdf";
  std::string OutputPath() const { return OutputDir + OutputName; }

  bool BeginDoc(bool colorOutput, int32_t zoomPercent, bool rightToLeft,
                std::string_view wordSeparator, uint8_t paperSize) override;
  // Nothing when no document is open (CheckAbort may have closed it).
  void EndDoc() override;
  void SetOrientation(uint8_t orientation) override;
  void SetPaperSize(uint8_t paperSize) override;
  void SetFont(int32_t index, const TFontSpec& spec) override;
  void SetTextAngle(int32_t degrees) override;
  void SetTextAlign(uint8_t mode) override;
  void SetBrushColor(uint32_t color) override;
  void StartPage() override;
  void EndPage() override;
  // Final, so the device's own calls among them need no virtual dispatch.
  int32_t TextWidth(std::string_view text) final;
  bool WidthsAdd() const override { return true; }
  int64_t WidthSum(std::string_view text) final;
  int32_t UnitsOfWidthSum(int64_t sum) final;
  int32_t TextHeight(std::string_view text) override;
  void GotoXY(int32_t newX, int32_t newY) override;
  void WriteText(std::string_view text) override;
  void WriteTextLeftward(std::string_view text) override;
  void SetPen(uint8_t thickness, uint8_t style) override;
  void HorzLine(int32_t atX, int32_t atY, int32_t length) override;
  void VertLine(int32_t atX, int32_t atY, int32_t length) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Rectangle(int32_t atX, int32_t atY, int32_t width, int32_t height) override;
  void FillRect(int32_t atX, int32_t atY, int32_t width, int32_t height, uint32_t color) override;
  void ShadowBox(int32_t leftX, int32_t rightX, int32_t topY, int32_t height, uint32_t frameColor,
                 uint32_t shadowColor) override;
  void Circle(int32_t cx, int32_t cy, int32_t radius, uint8_t fill, uint32_t fillColor,
              uint32_t penColor) override;
  void Pie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle, uint16_t endAngle,
           uint8_t fill, uint32_t fillColor, uint32_t penColor) override;
  void RingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2, double startAngle,
                  double endAngle, uint8_t fill, uint32_t fillColor) override;
  // A missing file draws nothing; beside "x.bmp" a "x.jpg" is taken instead.
  // A file that does not decode throws pdf::EPdfWriter naming it.
  void DrawImage(int32_t atX, int32_t atY, int32_t width, int32_t height,
                 std::string_view fileName) override;

  bool InDocument() const { return inDocument_; }
  uint8_t TextAlign() const { return textAlign_; }
  const TPdfFontChoice& FontChoice() const { return fontChoice_; }
  // The face name of the current font record ("" before any SetFont).
  const TFontSpec& CurrentFont() const { return currentFont_; }

 protected:
  // Output of the subclass, called only while no abort is set.
  virtual void PutBeginDoc() = 0;
  // The document is complete; write it to `path` (whole or not at all).
  virtual void PutEndDoc(const std::string& path) = 0;
  // Whatever happens, the document is closed afterwards.
  virtual void PutAbandonDoc() = 0;
  virtual void PutBeginPage() = 0;
  virtual void PutEndPage() = 0;
  virtual void PutFont(int32_t index, const TFontSpec& spec) = 0;
  virtual void PutMove() {}                         // X, Y changed
  virtual void PutText(std::string_view text) = 0;  // at the current point
  // PutText, returning WidthSum(text): a writer that measures the text as it
  // draws it may give its own sum when it measured with the same metrics.
  virtual int64_t PutMeasuredText(std::string_view text);
  virtual void PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void PutRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void PutFillRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void PutCircle(int32_t cx, int32_t cy, int32_t radius, bool fill) = 0;
  virtual void PutPie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle,
                      uint16_t endAngle, bool fill) = 0;
  virtual void PutRingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                             double startAngle, double endAngle, bool fill) = 0;
  virtual void PutImage(int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& file, const std::string& asGiven) = 0;
  // State changes a writer emits; the recorder reads the state at each drawing.
  virtual void PutTextColor() {}
  virtual void PutPenColor() {}
  virtual void PutBrushColor() {}
  virtual void PutPen() {}
  virtual void PutTextAlign() {}

  void ApplyTextColor(uint32_t color) override;
  void ApplyPenColor(uint32_t color) override;
  // The metrics of the current font record (nullptr before any SetFont).
  const pdf::TFontMetrics* Metrics() const { return metrics_; }

 private:
  struct TKnownFace {
    std::string Name;  // the font record's face, style and character set
    std::string Style;
    uint8_t Charset = 0;
    TPdfFontChoice Choice;
    const pdf::TFontMetrics* Metrics = nullptr;
  };
  static constexpr std::size_t kKnownFaceLimit = 16;

  void UpdatePageSize();
  // Throws pdf::EFontMetrics as MetricsOf does.
  const TKnownFace& KnownFace(const TFontSpec& spec);

  bool inDocument_ = false;
  uint8_t textAlign_ = 0;
  TFontSpec currentFont_;
  TPdfFontChoice fontChoice_;
  const pdf::TFontMetrics* metrics_ = nullptr;
  std::vector<TKnownFace> knownFaces_;
};

}  // namespace render
