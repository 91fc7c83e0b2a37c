#pragma once
// TPdfWriter: builds a PDF file page by page.
//
// Positions and lengths are in the units set with SetUnits, y counted down
// from the top of the page; the writer turns them into PDF points counted up
// from the bottom. Each page gets one content stream. Operators are written
// lazily: a line path is stroked only when something else happens, colours,
// fonts and text positions only when they differ from what the stream already
// says, so the stream stays short.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/pdf/FontMetrics.h"
#include "render/pdf/PdfObjects.h"

namespace pdf {

// A value in a content stream: 4 decimals at most, no trailing zeros, a full
// stop whatever the locale ("72", "1.5", "-0.0001", "0").
std::string FormatNumber(double value);
// FormatNumber's text appended to `out`.
void AppendNumber(std::string& out, double value);
// std::round(value * 10000) / 10000, the same double to the bit.
double RoundToTenThousandths(double value);

struct TPageStyle {
  // The paper sizes, in points: 0 Letter, 1 Legal, 2 A4, 3 and 4 smaller.
  static constexpr int kPaperCount = 5;
  // Throws std::out_of_range for an unknown paper index. Orientation 0 is
  // portrait, 1 landscape.
  static TPageStyle Paper(int index, int orientation, int rotation = 0);

  int32_t Width = 612;  // media box (and crop box) [0 0 Width Height]
  int32_t Height = 792;
  int Orientation = 0;
  int Rotation = 0;
};

enum TUnits : int { kPoints = 0, kInches = 1, kCentimetres = 2 };

struct TPoint {
  double X = 0;
  double Y = 0;
};

class TPdfWriter {
 public:
  TPdfWriter();                         // writes into a file of its own
  explicit TPdfWriter(TPdfFile& file);  // writes into `file`, which it does not own
  ~TPdfWriter();
  TPdfWriter(const TPdfWriter&) = delete;
  TPdfWriter& operator=(const TPdfWriter&) = delete;

  TPdfFile& File() { return *file_; }

  // Document and pages. A page without a style of its own takes the document's.
  void OpenDocument(std::optional<TPageStyle> style);
  void CloseDocument();
  void OpenPage(std::optional<TPageStyle> style = std::nullopt);
  void ClosePage();

  // The sub-states of a page. Text and graphics exclude each other: opening
  // one closes the other. Drawing operations open them as needed.
  void OpenText();
  void CloseText();
  void OpenGraph();
  void CloseGraph();
  void OpenMisc();
  void CloseMisc();

  void SetUnits(int units);  // TUnits; an unknown value is ignored
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // A start point and groups of three (two control points and an end point).
  void DrawCurve(const std::vector<TPoint>& points);

  // `text` is in the font's single-byte encoding (WinAnsi for text faces).
  // `angle` in degrees, counter-clockwise.
  void ShowText(std::string_view text, double angle = 0);
  // `subtype` "Type1" (one of the 14 standard faces, by name and style words
  // such as "Bold", "Oblique", "BoldItalic") or "TrueType" (any installed
  // family). `color` 0x00BBGGRR, or -1 to keep the text colour. `size` in points.
  void SetPdfFont(std::string_view name, std::string_view style, std::string_view subtype,
                  std::string_view encoding, int32_t color, double size);
  double StringWidth(std::string_view text) const;  // in units
  // The metrics of the current font (nullptr before any SetPdfFont), and the
  // sum of the widths of the text ShowText showed last, in those metrics.
  const TFontMetrics* FontMetrics() const { return font_ != nullptr ? font_->Metrics : nullptr; }
  int64_t LastWidthSum() const { return lastWidthSum_; }
  double FontHeight() const;  // in units

  void DrawRect(bool stroke, bool fill, double x, double y, double width, double height);
  void DrawCircle(bool stroke, bool fill, double x, double y, double radius);
  void DrawPie(bool stroke, bool fill, double x, double y, double radius, double startAngle,
               double endAngle);
  void DrawArcBand(bool stroke, bool fill, double x, double y, double radius1, double radius2,
                   double startAngle, double endAngle);

  void SetStrokeColor(int32_t color);  // 0x00BBGGRR
  void SetFillColor(int32_t color);
  void SetTextColor(int32_t color);
  void SetDash(const std::vector<int32_t>& values, int32_t phase);
  void SetLineWidth(double width);  // in units
  void SetTextAlignment(int mode);  // 0 baseline, 1 top; other values ignored

  // A JPEG (.jpg, .jpeg) or bitmap (.bmp) file with its upper-left corner at
  // x, y. A width or height that is not positive takes the picture's pixel
  // size as points. The same file placed again reuses its image object.
  void PlaceImage(const std::string& fileName, double x, double y, double width, double height);

  bool InDocument() const { return inDocument_; }
  bool InPage() const { return inPage_; }
  double X() const { return cur_.X / factor_; }
  double Y() const { return cur_.Y / factor_; }
  double PageWidth() const { return pageWidth_ / factor_; }
  double PageHeight() const { return pageHeight_ / factor_; }

 private:
  struct TFontEntry {
    std::string Resource;
    const TFontMetrics* Metrics = nullptr;
  };
  struct TImageEntry {
    std::string Resource;
    const TPdfImage* Image = nullptr;
  };

  int32_t NextNumber() { return nextNumber_++; }
  void RequireDocument() const;
  void RequirePage() const;
  void Emit(std::string_view line);
  int64_t WidthSum(std::string_view text) const;  // of the current font
  double WidthOfSum(int64_t sum) const;           // in units
  void Num(double value);                         // a number and its blank
  void Pt(double x, double y);                    // "x y " of a point (top-based points)
  void EmitLineWidth();
  void StrokePending();
  void StartGraphics();  // ends text, strokes a pending path
  void EmitStrokeColor(int32_t color);
  void EmitFillColor(int32_t color);
  void Paint(bool stroke, bool fill);
  void PaintColors(bool stroke, bool fill);
  void Arc(double cx, double cy, double radius, double a, double b, bool pathOpen);
  void AddResource(const char* kind, TPdfDictionary*& dict, const std::string& name,
                   const TIndirectObject* object);
  const TPdfImage& LoadImage(const std::string& path);

  std::unique_ptr<TPdfFile> ownFile_;
  TPdfFile* file_;
  int32_t nextNumber_ = 1;

  bool inDocument_ = false;
  bool inPage_ = false;
  bool inText_ = false;
  bool inGraph_ = false;
  bool inMisc_ = false;
  bool pathPending_ = false;

  std::optional<TPageStyle> docStyle_;
  TPdfDictionaryObject* pages_ = nullptr;
  TPdfArray* kids_ = nullptr;
  TPdfDictionaryObject* resources_ = nullptr;
  TPdfDictionary* fontDict_ = nullptr;
  TPdfDictionary* imageDict_ = nullptr;
  TPdfPage* page_ = nullptr;
  std::string content_;

  double factor_ = 1;
  double pageWidth_ = 612;
  double pageHeight_ = 792;
  TPoint cur_;  // points, y from the top
  std::optional<TPoint> lastEmitted_;
  TPoint lastText_;  // the last Td/Tm target, PDF points

  // Current font.
  const TFontEntry* font_ = nullptr;
  // SetPdfFont's arguments that chose each entry of fonts_.
  struct TFontSelection {
    std::string Name;
    std::string Style;
    std::string Subtype;
    const TFontEntry* Entry = nullptr;
  };
  std::vector<TFontSelection> selections_;
  double fontSize_ = 0;
  std::map<std::string, TFontEntry> fonts_;
  std::map<std::string, TImageEntry> images_;

  int32_t strokeColor_ = 0;
  int32_t fillColor_ = 0;
  int32_t textColor_ = 0;
  int32_t lastStroke_ = -1;
  int32_t lastFill_ = -1;
  const TFontEntry* lastFont_ = nullptr;  // the font the stream is set in
  double lastFontSize_ = 0;
  int64_t lastWidthSum_ = 0;
  int alignment_ = 0;
  int lastAlignment_ = 0;
  double lastTextAngle_ = 0;

  // The pen outlives a page: a new page's stream starts from the defaults.
  int32_t lineWidth_ = 1;
  std::vector<int32_t> dash_;
  int32_t dashPhase_ = 0;
};

}  // namespace pdf
