#pragma once
// TBasePrinter: the drawing surface every report draws on. It holds the page
// geometry, position, margins, font, pen and brush, and lays out text (word
// wrapped paragraphs, bullets, centring, text on a circle) once for all
// devices; the devices (screen/printer and PDF) supply the primitives.
//
// Coordinates, lengths and radii are units of 1/1000 inch, origin top-left,
// y growing downwards. Angles are degrees counter-clockwise from 3 o'clock.
// Colours are 0x00BBGGRR. Texts are bytes in the device's code page.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace render {

// A string that never holds more than N bytes: longer text is cut when it is
// assigned, as the fixed-size fields of the stored records require.
template <size_t N>
class TShortString {
 public:
  TShortString() = default;
  TShortString(std::string_view text) : text_(text.substr(0, N)) {}
  TShortString(const std::string& text) : TShortString(std::string_view(text)) {}
  TShortString(const char* text)
      : TShortString(text == nullptr ? std::string_view() : std::string_view(text)) {}

  static constexpr size_t MaxLength() { return N; }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const TShortString& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

// The font record, as report code fills the font slots.
struct TFontSpec {
  TShortString<35> Name;  // face name, e.g. "Arial"
  int32_t Size = 0;       // points
  TShortString<7> Style;  // any of "B", "I", "U"
  uint32_t Color = 0;
  uint8_t Charset = 0;  // 0 = ANSI
};

// Round half to even, as all device arithmetic does; NaN gives 0 and values
// outside the int32 range are clamped, so no conversion is undefined.
int32_t Rnd(double value);

// The point at `angle` degrees and `radius` around (cx, cy).
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
TPoint PointAt(int32_t cx, int32_t cy, double radius, double angle);

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFontSlots = 21;

class TBasePrinter {
 public:
  using TPageBreak = std::function<void()>;

  TBasePrinter() = default;
  virtual ~TBasePrinter() = default;
  TBasePrinter(const TBasePrinter&) = delete;
  TBasePrinter& operator=(const TBasePrinter&) = delete;

  // --- State: read by report code, partly written by it -------------------
  int32_t X = 0;
  int32_t Y = 0;
  int32_t LeftMargin = 1000;
  int32_t RightMargin = 7000;  // an x coordinate, not a distance from the edge
  int32_t TopMargin = 1000;
  int32_t BottomMargin = 9750;
  int32_t BreakY = 0;        // paragraph writers call their page-break callback near it
  int32_t PageWidth = 8500;  // canvas defaults; the PDF device sets its paper size
  int32_t PageHeight = 11000;
  int32_t CustomPageWidth = 0;
  int32_t CustomPageHeight = 0;  // <= 0: the device's paper size applies
  uint8_t PaperSize = 0;
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
  bool RightToLeft = false;
  std::string WordSeparator;
  // Words are then single characters; true from the start because the
  // separator starts empty (BeginDoc sets both).
  bool NoSeparator = true;
  int32_t LineHeight = 1;
  uint16_t DpiX = 0;
  uint16_t DpiY = 0;
  double Zoom = 1.0;
  bool ScreenMetrics = false;
  bool ColorOutput = false;
  uint32_t ShadeColor = 0xB4B4B4;  // screen grey; the PDF device uses 0xC0C0C0
  int32_t FontIndex = -1;
  uint32_t TextColor = kBlack;
  int32_t TextAngle = 0;
  std::array<TFontSpec, kFontSlots> Fonts{};
  uint8_t PenThickness = 0;
  uint8_t PenStyle = 0;
  uint32_t PenColor = kBlack;
  uint32_t BrushColor = kBlack;
  int32_t PageNumber = 1;
  bool Aborted = false;
  bool LongPage = false;
  bool IsPdf = false;
  bool UsesZapfDingbats = false;
  uint16_t CodePage = 0;
  // The ™, ® and © signs in code page 1252.
  TShortString<2> TrademarkText = "\x99";
  TShortString<3> RegisteredText = "\xAE";
  TShortString<3> CopySignText = "\xA9";
  // Working storage of report code for colour sweeps; never read here.
  int32_t GradientRed = 0;
  int32_t GradientGreen = 0;
  int32_t GradientBlue = 0;

  // --- Virtual operations --------------------------------------------------
  virtual int32_t LinesToUnits(int32_t lines);
  virtual int32_t HalfWidth(int32_t width);
  // Stores RightToLeft, WordSeparator, NoSeparator and ColorOutput and returns
  // true; devices open their output and call this first.
  virtual bool BeginDoc(bool colorOutput, int32_t zoomPercent, bool rightToLeft,
                        std::string_view wordSeparator, uint8_t paperSize);
  virtual void EndDoc() {}
  virtual bool CheckAbort();
  // Devices recompute the page size, then call UpdateLongPage().
  virtual void SetOrientation(uint8_t orientation) = 0;
  virtual void SetPaperSize(uint8_t paperSize) { PaperSize = paperSize; }
  virtual void SetPageSize(int32_t width, int32_t height);
  virtual void SetLeftMargin(int32_t value);
  virtual void SetRightMargin(int32_t value);
  virtual void SetTopMargin(int32_t value);
  virtual void SetBottomMargin(int32_t value);
  virtual void SetFont(int32_t index, const TFontSpec& spec) = 0;
  virtual void SetDefaultFont(int32_t kind);
  virtual void SetTextAngle(int32_t degrees) = 0;
  // The colour rule (black and white always, others only with ColorOutput)
  // lives here; devices react through ApplyTextColor / ApplyPenColor.
  virtual void SetTextColor(uint32_t color);
  virtual void SetTextAlign(uint8_t mode) = 0;
  virtual void SetBrushStyle(uint8_t /*style*/) {}
  virtual void SetBrushColor(uint32_t color) { BrushColor = color; }
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  virtual int32_t TextWidth(std::string_view text) = 0;
  virtual int32_t TextWidthZ(const char* text);
  virtual int32_t TextHeight(std::string_view text) = 0;
  virtual bool IsSentenceEnd(std::string_view word);
  virtual void GotoXY(int32_t newX, int32_t newY);
  virtual void MoveBy(int32_t dx, int32_t dy);
  // Devices start with ApplyTextPreamble(), draw, and advance X.
  virtual void WriteText(std::string_view text) = 0;
  virtual void NewLine(double lines);
  virtual void WriteTextLeftward(std::string_view text) = 0;
  virtual void WriteRight(std::string_view text, int32_t atX, int32_t atY, int32_t fieldWidth);
  virtual void WriteChars(char ch, int32_t count);
  // `text` is zero-terminated (nullptr = empty).
  virtual void WriteParagraph(int32_t indent, std::string_view label, int32_t left,
                              const char* text, int32_t right, int32_t spacing);
  virtual void WriteBulletParagraph(int32_t indent, std::string_view bullet, uint8_t bulletMode,
                                    int32_t left, const char* text, int32_t right, int32_t spacing,
                                    const TPageBreak& pageBreak, int32_t bulletFont);
  virtual void WriteArcText(int32_t cx, int32_t cy, int32_t radius, double angle,
                            std::string_view text, bool outside);
  virtual void WriteCentered(std::string_view text, int32_t atY, int32_t linesAfter);
  virtual void WriteCenteredAt(std::string_view text, int32_t atX, int32_t atY);
  virtual void WriteCenteredInMargins(std::string_view text, int32_t atY, int32_t linesAfter);
  virtual void SetPen(uint8_t thickness, uint8_t style) = 0;
  virtual void SetPenColor(uint32_t color);
  virtual void HorzLine(int32_t atX, int32_t atY, int32_t length) = 0;
  virtual void VertLine(int32_t atX, int32_t atY, int32_t length) = 0;
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void Rectangle(int32_t atX, int32_t atY, int32_t width, int32_t height) = 0;
  virtual void FillRect(int32_t atX, int32_t atY, int32_t width, int32_t height,
                        uint32_t color) = 0;
  virtual void ShadowBox(int32_t leftX, int32_t rightX, int32_t topY, int32_t height,
                         uint32_t frameColor, uint32_t shadowColor);
  virtual void Circle(int32_t cx, int32_t cy, int32_t radius, uint8_t fill, uint32_t fillColor,
                      uint32_t penColor) = 0;
  virtual void Pie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle, uint16_t endAngle,
                   uint8_t fill, uint32_t fillColor, uint32_t penColor) = 0;
  virtual void RingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                          double startAngle, double endAngle, uint8_t fill, uint32_t fillColor) = 0;
  virtual void DrawImage(int32_t atX, int32_t atY, int32_t width, int32_t height,
                         std::string_view fileName) = 0;

  // --- Helpers common to all devices ----------------------------------------
  // Index -1 (and any index outside the slots) selects nothing.
  void SelectFont(int32_t index);
  void SetCodePage(uint16_t codePage) { CodePage = codePage; }
  void WriteLine(std::string_view text, int32_t lines);
  void GotoLine(int32_t fallback, int32_t atY);
  // Skips blanks from the 1-based `pos`, then collects the word up to the
  // next blank or past `lastPos`; `pos` ends on the first byte after it.
  static void NextWord(std::string_view text, int32_t& pos, int32_t lastPos, std::string& word);
  // Rotate 0 upright, 1 along the tangent; Mode 1 centres the text on the point.
  void WriteAtAngle(int32_t cx, int32_t cy, int32_t radius, double angle, std::string_view text,
                    uint8_t rotate, uint8_t mode, bool outside);
  static void PolarPoints(int32_t cx, int32_t cy, int32_t radiusX, int32_t radiusY, double angleA,
                          double angleB, int32_t& xa, int32_t& ya, int32_t& xb, int32_t& yb);
  // Canvas conversions; a zero resolution or zoom converts to 0.
  int32_t UnitsToPixelsX(int32_t value) const;
  int32_t UnitsToPixelsY(int32_t value) const;
  int32_t PixelsToUnitsX(int32_t pixels) const;
  int32_t PixelsToUnitsY(int32_t pixels) const;
  int32_t PointsToUnits(int32_t points) const;

  // For the paragraph writers, which measure the line so far plus each next
  // word: a device whose text width depends only on the sum of the bytes'
  // widths in the current font (no kerning or shaping) says so, and then
  // TextWidth(t) == UnitsOfWidthSum(WidthSum(t)) for every text, so the writers
  // keep a running sum instead of measuring the growing line again.
  virtual bool WidthsAdd() const { return false; }
  virtual int64_t WidthSum(std::string_view /*text*/) { return 0; }
  virtual int32_t UnitsOfWidthSum(int64_t /*sum*/) { return 0; }
  int32_t MirrorX(int32_t value) const { return RightToLeft ? PageWidth - value : value; }

 protected:
  // What every WriteText does before drawing: text never goes above the top
  // margin nor left of the left margin.
  void ApplyTextPreamble();
  // LongPage follows the page height; SetOrientation calls it.
  void UpdateLongPage() { LongPage = PageHeight > 11000; }
  // Called after SetTextColor / SetPenColor accepted a colour.
  virtual void ApplyTextColor(uint32_t /*color*/) {}
  virtual void ApplyPenColor(uint32_t /*color*/) {}

 private:
  bool ColorAllowed(uint32_t color) const;
  // True when the callback ran.
  bool BulletPageBreak(const TPageBreak& pageBreak, int32_t outerLeft, int32_t outerRight);
  void DrawBullet(std::string_view bullet, uint8_t bulletMode, int32_t indent, int32_t bulletFont);
  void BreakLine(std::string& line, int32_t spacing, int32_t left);
};

// The width of a line being collected word by word, plus a next word: a
// running sum where the device's widths add up (each word measured once),
// else the joined text measured. Restart it after the line was emptied or the
// font may have changed under it.
class TLineMeasure {
 public:
  explicit TLineMeasure(TBasePrinter& printer);

  // The width of `line` with `word` and `tail` after it. The word's width is
  // kept for AppendedWord.
  int32_t With(const std::string& line, std::string_view word, std::string_view tail = {});
  // The word last given to With now ends the line.
  void AppendedWord() { sum_ += wordSum_; }
  // `part` now ends the line.
  void Appended(std::string_view part);
  void Restart(const std::string& line);

 private:
  TBasePrinter& printer_;
  const bool additive_;
  int64_t sum_ = 0;
  int64_t wordSum_ = 0;
  std::string trial_;  // reused: measuring allocates nothing once it has grown
};

// The left and right margins of a layout routine or a page come back when it
// ends, even if a device throws mid-way.
class TMarginGuard {
 public:
  explicit TMarginGuard(TBasePrinter& printer)
      : printer_(printer), left_(printer.LeftMargin), right_(printer.RightMargin) {}
  ~TMarginGuard() {
    printer_.LeftMargin = left_;
    printer_.RightMargin = right_;
  }
  TMarginGuard(const TMarginGuard&) = delete;
  TMarginGuard& operator=(const TMarginGuard&) = delete;

  int32_t Left() const { return left_; }
  int32_t Right() const { return right_; }

 private:
  TBasePrinter& printer_;
  int32_t left_;
  int32_t right_;
};

}  // namespace render
