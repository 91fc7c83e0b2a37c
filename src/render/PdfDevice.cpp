#include "render/PdfDevice.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "render/pdf/PdfObjects.h"

namespace render {

namespace {

constexpr uint8_t kA4 = 1;
// The layout page in units (portrait): paper size 0 (Letter) and 1 (A4).
constexpr int32_t kLetterWidth = 8500;
constexpr int32_t kLetterHeight = 10750;
constexpr int32_t kA4Width = 8250;
constexpr int32_t kA4Height = 11444;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "x.bmp" -> "x.jpg"; a name without an extension gets ".jpg" added.
std::string WithJpgExtension(std::string_view file) {
  const size_t slash = file.find_last_of('/');
  const size_t dot = file.find_last_of('.');
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(file.substr(0, hasExtension ? dot : file.size())) + ".jpg";
}

}  // namespace

// Below 2^52, adding and taking away 2^52 leaves the whole number the current
// rounding mode gives, as nearbyint does; the sign of the magic number keeps
// the halves of negative values symmetric. Out of range, Rnd clamps.
int32_t QuickRnd(double value) {
  if (!(std::fabs(value) < 2147483647.0)) return Rnd(value);
  const double magic = std::copysign(0x1p52, value);
  return static_cast<int32_t>((value + magic) - magic);
}

TPdfFontChoice ChoosePdfFont(const TFontSpec& spec) {
  const std::string_view name = spec.Name;
  const std::string_view style = spec.Style;
  const bool bold = Contains(style, "B");
  const bool italic = Contains(style, "I");
  TPdfFontChoice choice;
  choice.Subtype = "Type1";
  // Courier and Helvetica call their italics "Oblique".
  auto words = [&](std::string_view italicWord) {
    return std::string(bold ? "Bold" : "") + (italic ? std::string(italicWord) : "");
  };
  if (spec.Charset != 0) {
    choice.Face = name;
    choice.Subtype = "TrueType";
    choice.StyleWords = words("Italic");
  } else if (Contains(name, "Courier")) {
    choice.Face = "Courier";
    choice.StyleWords = words("Oblique");
  } else if (Contains(name, "Times")) {
    choice.StyleWords = words("Italic");
    choice.Face = choice.StyleWords.empty() ? "Times-Roman" : "Times";
  } else if (Contains(name, "Helvetica") || Contains(name, "Arial")) {
    choice.Face = "Helvetica";
    choice.StyleWords = words("Oblique");
  } else {
    choice.Face = name;
    choice.Subtype = "TrueType";
    choice.StyleWords = words("Italic");
  }
  choice.Encoding = "WinAnsiEncoding";
  if (Contains(name, "Wingdings")) {
    // The symbol face exists in one style only.
    choice.Face = "ZapfDingbats";
    choice.StyleWords.clear();
    choice.Subtype = "Type1";
    choice.Encoding = "StandardEncoding";
  }
  return choice;
}

const pdf::TFontMetrics& MetricsOf(const TPdfFontChoice& choice) {
  if (choice.Subtype == "Type1") {
    std::string key = choice.Face;
    if (!choice.StyleWords.empty()) key += "-" + choice.StyleWords;
    if (const pdf::TFontMetrics* metrics = pdf::StandardFontMetrics(key)) return *metrics;
    throw pdf::EFontMetrics("no standard font " + key);
  }
  // Measured in the ANSI character set whatever the record says: the PDF
  // writes every face with WinAnsi codes.
  return pdf::TrueTypeFontMetrics(choice.Face, choice.StyleWords, 0);
}

TPdfDeviceBase::TPdfDeviceBase() {
  IsPdf = true;
  UsesZapfDingbats = true;
  ColorOutput = true;
  ShadeColor = 0xC0C0C0;
  UpdatePageSize();
}

void TPdfDeviceBase::UpdatePageSize() {
  const bool a4 = PaperSize == kA4;
  const int32_t width = a4 ? kA4Width : kLetterWidth;
  const int32_t height = a4 ? kA4Height : kLetterHeight;
  const bool landscape = Orientation == 1;
  PageWidth = landscape ? height : width;
  PageHeight = landscape ? width : height;
  UpdateLongPage();
}

bool TPdfDeviceBase::BeginDoc(bool colorOutput, int32_t zoomPercent, bool rightToLeft,
                              std::string_view wordSeparator, uint8_t paperSize) {
  TBasePrinter::BeginDoc(colorOutput, zoomPercent, rightToLeft, wordSeparator, paperSize);
  if (inDocument_) {
    inDocument_ = false;
    PutAbandonDoc();
  }
  PaperSize = paperSize;
  UpdatePageSize();
  PutBeginDoc();
  inDocument_ = true;
  // A font chosen before the document opened is the one its text starts in.
  if (metrics_ != nullptr && !Aborted) PutFont(FontIndex, currentFont_);
  return true;
}

void TPdfDeviceBase::EndDoc() {
  if (!inDocument_) return;
  inDocument_ = false;
  PutEndDoc(OutputPath());
}

void TPdfDeviceBase::SetOrientation(uint8_t orientation) {
  Orientation = orientation;
  UpdatePageSize();
}

void TPdfDeviceBase::SetPaperSize(uint8_t paperSize) {
  PaperSize = paperSize;
  UpdatePageSize();
}

void TPdfDeviceBase::SetFont(int32_t index, const TFontSpec& spec) {
  // Reports select fonts far more often than they change face: the choice
  // and metrics of the face in use are kept.
  const bool sameFace = metrics_ != nullptr && spec.Name.str() == currentFont_.Name.str() &&
                        spec.Style.str() == currentFont_.Style.str() &&
                        spec.Charset == currentFont_.Charset;
  if (!sameFace) {
    const TKnownFace& face = KnownFace(spec);
    metrics_ = face.Metrics;
    fontChoice_ = face.Choice;
  }
  currentFont_ = spec;
  FontIndex = index;
  SetTextColor(spec.Color);
  LineHeight = PointsToUnits(Rnd(spec.Size * 1.12));
  if (inDocument_ && !Aborted) PutFont(index, spec);
}

// Reports switch among a few faces all the time: each face's choice and
// metrics (which live as long as the process) are found again by name.
const TPdfDeviceBase::TKnownFace& TPdfDeviceBase::KnownFace(const TFontSpec& spec) {
  for (const TKnownFace& face : knownFaces_)
    if (face.Name == spec.Name.str() && face.Style == spec.Style.str() &&
        face.Charset == spec.Charset)
      return face;
  TKnownFace face;
  face.Choice = ChoosePdfFont(spec);
  face.Metrics = &MetricsOf(face.Choice);
  face.Name = spec.Name.str();
  face.Style = spec.Style.str();
  face.Charset = spec.Charset;
  // A report uses a handful of faces; beyond that the oldest makes room.
  if (knownFaces_.size() == kKnownFaceLimit) knownFaces_.erase(knownFaces_.begin());
  knownFaces_.push_back(std::move(face));
  return knownFaces_.back();
}

void TPdfDeviceBase::SetTextAngle(int32_t degrees) {
  if (!Aborted) TextAngle = degrees;
}

void TPdfDeviceBase::SetTextAlign(uint8_t mode) {
  if (mode > 1) return;
  textAlign_ = mode;
  if (inDocument_ && !Aborted) PutTextAlign();
}

void TPdfDeviceBase::SetBrushColor(uint32_t color) {
  BrushColor = color;
  if (inDocument_ && !Aborted) PutBrushColor();
}

void TPdfDeviceBase::ApplyTextColor(uint32_t /*color*/) {
  if (inDocument_ && !Aborted) PutTextColor();
}

void TPdfDeviceBase::ApplyPenColor(uint32_t /*color*/) {
  if (inDocument_ && !Aborted) PutPenColor();
}

void TPdfDeviceBase::StartPage() {
  GotoXY(1, LineHeight);
  if (!Aborted) PutBeginPage();
  SetTextAlign(0);
}

void TPdfDeviceBase::EndPage() {
  if (!Aborted) PutEndPage();
  ++PageNumber;
}

int32_t TPdfDeviceBase::TextWidth(std::string_view text) {
  return UnitsOfWidthSum(WidthSum(text));
}

// Whole numbers add up exactly: the same sum as the writer's, in integers.
int64_t TPdfDeviceBase::WidthSum(std::string_view text) {
  if (metrics_ == nullptr) return 0;
  int64_t sum = 0;
  for (const char c : text) sum += metrics_->Widths[static_cast<unsigned char>(c)];
  return sum;
}

// The PDF writer's own measure (inches at the font size), in units.
int32_t TPdfDeviceBase::UnitsOfWidthSum(int64_t sum) {
  if (Aborted || metrics_ == nullptr) return 0;
  return QuickRnd(static_cast<double>(sum) * currentFont_.Size * 0.001 / 72.0 * 1000.0);
}

int32_t TPdfDeviceBase::TextHeight(std::string_view /*text*/) {
  if (metrics_ == nullptr) return 0;
  const double height =
      (metrics_->Ascent + std::abs(metrics_->Descent)) * 0.001 * currentFont_.Size / 72.0;
  return Rnd(height * 1000.0);
}

void TPdfDeviceBase::GotoXY(int32_t newX, int32_t newY) {
  if (Aborted) return;
  X = newX;
  Y = newY;
  if (inDocument_) PutMove();
}

void TPdfDeviceBase::WriteText(std::string_view text) {
  ApplyTextPreamble();
  if (Aborted) return;
  X += UnitsOfWidthSum(text.empty() ? 0 : PutMeasuredText(text));
}

int64_t TPdfDeviceBase::PutMeasuredText(std::string_view text) {
  PutText(text);
  return WidthSum(text);
}

// Drawn as the preview draws it: the text ends at the current position, which
// moves to its start.
void TPdfDeviceBase::WriteTextLeftward(std::string_view text) {
  if (Aborted) return;
  if (Y < TopMargin) GotoXY(1, TopMargin);
  if (X > RightMargin) GotoXY(RightMargin, Y);
  GotoXY(X - TextWidth(text), Y);
  if (!text.empty()) PutText(text);
}

void TPdfDeviceBase::SetPen(uint8_t thickness, uint8_t style) {
  if (thickness <= 1) PenThickness = thickness;
  if (style == 0 || style == 1 || style == 3) PenStyle = style;
  if (inDocument_ && !Aborted) PutPen();
}

void TPdfDeviceBase::HorzLine(int32_t atX, int32_t atY, int32_t length) {
  Line(atX, atY, atX + length, atY);
}

void TPdfDeviceBase::VertLine(int32_t atX, int32_t atY, int32_t length) {
  Line(atX, atY, atX, atY + length);
}

void TPdfDeviceBase::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (Aborted) return;
  PutLine(x1, y1, x2, y2);
}

void TPdfDeviceBase::Rectangle(int32_t atX, int32_t atY, int32_t width, int32_t height) {
  if (Aborted) return;
  PutRect(atX, atY, width, height);
}

void TPdfDeviceBase::FillRect(int32_t atX, int32_t atY, int32_t width, int32_t height,
                              uint32_t color) {
  if (Aborted) return;
  SetBrushColor(color);
  PutFillRect(atX, atY, width, height);
}

void TPdfDeviceBase::ShadowBox(int32_t leftX, int32_t rightX, int32_t topY, int32_t height,
                               uint32_t frameColor, uint32_t shadowColor) {
  if (Aborted) return;
  SetPenColor(frameColor);
  TBasePrinter::ShadowBox(leftX, rightX, topY, height, frameColor, shadowColor);
}

void TPdfDeviceBase::Circle(int32_t cx, int32_t cy, int32_t radius, uint8_t fill,
                            uint32_t fillColor, uint32_t penColor) {
  if (Aborted) return;
  SetPenColor(penColor);
  if (fill != 0) SetBrushColor(fillColor);
  PutCircle(cx, cy, radius, fill != 0);
}

void TPdfDeviceBase::Pie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle,
                         uint16_t endAngle, uint8_t fill, uint32_t fillColor, uint32_t penColor) {
  if (Aborted) return;
  SetPenColor(penColor);
  if (fill != 0) SetBrushColor(fillColor);
  PutPie(cx, cy, radius, startAngle, endAngle, fill != 0);
}

void TPdfDeviceBase::RingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                                double startAngle, double endAngle, uint8_t fill,
                                uint32_t fillColor) {
  if (Aborted) return;
  if (fill != 0) SetBrushColor(fillColor);
  PutRingSector(cx, cy, radius1, radius2, startAngle, endAngle, fill != 0);
}

void TPdfDeviceBase::DrawImage(int32_t atX, int32_t atY, int32_t width, int32_t height,
                               std::string_view fileName) {
  if (Aborted) return;
  std::string file = WithJpgExtension(fileName);
  if (!IsRegularFile(file)) file = std::string(fileName);
  if (!IsRegularFile(file)) return;
  PutImage(atX, atY, width, height, file, std::string(fileName));
}

}  // namespace render
