/*
 * Draws a report on a Qt painter so that it matches the PDF output. Positions are in thousandths
 * of an inch. Text is measured with the PDF font metrics chosen by ChoosePdfFont, so line breaks
 * match the file. It is drawn in a mapped Qt family that is created kFontOversize times too large
 * and then scaled down. SetCanvas must supply a painter before anything shows. While it is null,
 * drawing methods draw nothing, but WriteText still advances X. Pen and brush live in the painter
 * and are reapplied whenever their fields change. Shape methods set brush and pen for one call,
 * then put the brush back.
 */
#include "render/ui/CanvasDevice.h"

#include <sys/stat.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/CodePage.h"
#include "report/TextLine.h"

namespace render {

namespace {

// Fonts are created this many times larger than drawn and scaled down when
// drawn: whole pixel sizes would otherwise change the text's length by up to
// half a pixel per em.
constexpr double kFontOversize = 8.0;

// Reads 0x00BBGGRR with red in the low byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor ColorOf(uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// False when stat fails (a missing file) and for anything that is not a regular file, such as a
// directory.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The PDF device prefers "x.jpg" beside a named "x.bmp"; the screen shows the
// same picture.
std::string ImageFileOf(std::string_view fileName) {
  // A dot counts as an extension only after the last slash. "img/a.b/pic" therefore tries
  // "img/a.b/pic.jpg", and "pic.bmp" tries "pic.jpg". If that file does not exist, the name comes
  // back unchanged.
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string jpg = std::string(fileName.substr(0, hasExtension ? dot : fileName.size())) + ".jpg";
  if (IsRegularFile(jpg)) return jpg;
  return std::string(fileName);
}

// Any charset not listed falls back to code page 1252.
int CodePageOfCharset(uint8_t charset) {
  switch (charset) {
    case 161:
      return 1253;  // Greek
    case 162:
      return 1254;  // Turkish
    case 177:
      return 1255;  // Hebrew
    case 178:
      return 1256;  // Arabic
    case 186:
      return 1257;  // Baltic
    case 204:
      return 1251;  // Cyrillic
    case 238:
      return 1250;  // Central European
    default:
      return 1252;
  }
}

// A right-to-left text keeps Latin words (and numbers) in their own order:
// leading quotes, brackets and dashes do not count.
bool IsLatinWord(std::string_view word) {
  // Characters in kLeading are skipped, and the first other character decides. The range 65 to 122
  // takes in A to Z, a to z and the six characters between them. A word made only of skipped
  // characters is not Latin.
  static constexpr std::string_view kLeading = "\",$([-\x96\x97\xAB";
  for (const char c : word) {
    if (kLeading.find(c) != std::string_view::npos) continue;
    const auto code = static_cast<unsigned char>(c);
    return (code >= '0' && code <= '9') || (code >= 65 && code <= 122);
  }
  return false;
}

}  // namespace

// Starts from Arial 10 with its PDF choice and metrics already set, so measuring works before the
// first SetFont.
TCanvasDevice::TCanvasDevice() {
  currentFont_.Name = "Arial";
  currentFont_.Size = 10;
  fontChoice_ = ChoosePdfFont(currentFont_);
  metrics_ = &MetricsOf(fontChoice_);
  UsesZapfDingbats = true;
}

TCanvasDevice::~TCanvasDevice() = default;

// The PDF face picks the Qt family, and any other face name is taken as code page 1252 bytes and
// converted to UTF-8. The pixel size is rounded and never below 1.
QFont TCanvasDevice::QtFontOf(const TFontSpec& spec, double pixelSize) {
  const TPdfFontChoice choice = ChoosePdfFont(spec);
  QString family;
  if (choice.Face == "Helvetica")
    family = QStringLiteral("Nimbus Sans");
  else if (choice.Face == "Times-Roman" || choice.Face == "Times")
    family = QStringLiteral("Nimbus Roman");
  else if (choice.Face == "Courier")
    family = QStringLiteral("Nimbus Mono PS");
  else if (choice.Face == "ZapfDingbats")
    family = QStringLiteral("D050000L");
  else
    family = QString::fromStdString(platform::TCodePage::Get(1252).ToUtf8(choice.Face));
  QFont font(family);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  const std::string_view style = spec.Style;
  const bool symbol = choice.Face == "ZapfDingbats";
  // Bold and italic follow 'B' and 'I' in the style, except for the dingbat face. Underline ('U')
  // applies to every face.
  font.setBold(!symbol && style.find('B') != std::string_view::npos);
  font.setItalic(!symbol && style.find('I') != std::string_view::npos);
  font.setUnderline(style.find('U') != std::string_view::npos);
  // Advances as the font file gives them, as the PDF viewer places glyphs.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
  return font;
}

// Builds one QChar per byte, so the string keeps the byte count the width sums were made from.
QString TCanvasDevice::TextOf(std::string_view bytes, const TPdfFontChoice& choice, uint8_t charset,
                              uint16_t codePage) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  if (choice.Face == "ZapfDingbats") {
    // D050000L puts each dingbat at the Latin-1 code point of its byte.
    for (const char c : bytes) text += QChar(static_cast<unsigned char>(c));
    return text;
  }
  const platform::TCodePage* page = nullptr;
  try {
    // A Greek report shows Greek on screen even where its fonts say ANSI.
    const int number = charset != 0 ? CodePageOfCharset(charset) : codePage != 0 ? codePage : 1252;
    page = &platform::TCodePage::Get(number);
  } catch (const std::invalid_argument&) {
    page = &platform::TCodePage::Get(1252);
  }
  for (const char c : bytes) text += QChar(page->ToUnicode(static_cast<unsigned char>(c)));
  return text;
}

// A null painter is accepted and turns drawing off. A new painter carries none of the device's
// pen, brush or hints, so they are set again here.
void TCanvasDevice::SetCanvas(QPainter* painter) {
  canvas_ = painter;
  if (canvas_ == nullptr) return;
  canvas_->setRenderHint(QPainter::Antialiasing, true);
  canvas_->setRenderHint(QPainter::TextAntialiasing, true);
  canvas_->setRenderHint(QPainter::SmoothPixmapTransform, true);
  ApplyPen();
  ApplyBrush();
}

// Fractional pixels from units: 1000 units at 96 dpi and zoom 1 give 96.0.
double TCanvasDevice::PxX(double units) const {
  return units / 1000.0 * DpiX * Zoom;
}
double TCanvasDevice::PxY(double units) const {
  return units / 1000.0 * DpiY * Zoom;
}

// Thickness 1 gives a pen 20 units wide and anything else 7 units. Style 1 is dotted, 3 dashed,
// and any other style solid.
void TCanvasDevice::ApplyPen() {
  if (canvas_ == nullptr) return;
  QPen pen(ColorOf(PenColor));
  pen.setWidthF(UnitsToPixelsY(PenThickness == 1 ? 20 : 7));
  pen.setStyle(PenStyle == 1 ? Qt::DotLine : PenStyle == 3 ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  canvas_->setPen(pen);
}

// Only brush style 1 fills; every other style leaves shapes unfilled.
void TCanvasDevice::ApplyBrush() {
  if (canvas_ == nullptr) return;
  if (brushStyle_ == 1)
    canvas_->setBrush(QBrush(ColorOf(BrushColor)));
  else
    canvas_->setBrush(Qt::NoBrush);
}

void TCanvasDevice::SetOrientation(uint8_t orientation) {
  Orientation = orientation;
  UpdateLongPage();
}

// An index of -1 leaves everything as it was. Otherwise the metrics change with the font, so
// TextWidth follows it, and the cached Qt font is marked stale. The brush style is reset to 0.
void TCanvasDevice::SetFont(int32_t index, const TFontSpec& spec) {
  if (index == -1) return;
  const TPdfFontChoice choice = ChoosePdfFont(spec);
  metrics_ = &MetricsOf(choice);
  fontChoice_ = choice;
  currentFont_ = spec;
  fontCached_ = false;
  FontIndex = index;
  SetTextColor(spec.Color);
  // The size drawn: the zoomed whole size on a zoomed screen.
  const double size = ScreenMetrics ? Rnd(std::abs(spec.Size) * Zoom) : std::abs(spec.Size);
  // Line height is the drawn size plus 12 percent. For size 10 it is Rnd(11.2) points, converted
  // to units.
  LineHeight = PointsToUnits(Rnd(size + size * 0.12));
  SetBrushStyle(0);
}

void TCanvasDevice::SetTextAngle(int32_t degrees) {
  TextAngle = degrees;
}

void TCanvasDevice::SetTextAlign(uint8_t mode) {
  // Only 0 (baseline) and 1 (top) are kept; other values leave the mode unchanged.
  if (mode <= 1) textAlign_ = mode;
}

void TCanvasDevice::SetBrushStyle(uint8_t style) {
  brushStyle_ = style == 1 ? 1 : 0;
  ApplyBrush();
}

void TCanvasDevice::SetBrushColor(uint32_t color) {
  BrushColor = color;
  ApplyBrush();
}

// Nothing to set here: DrawTextAt sets a pen from TextColor on every draw.
void TCanvasDevice::ApplyTextColor(uint32_t /*color*/) {}

void TCanvasDevice::ApplyPenColor(uint32_t /*color*/) {
  ApplyPen();
}

void TCanvasDevice::SetPen(uint8_t thickness, uint8_t style) {
  // Thicknesses above 1 and styles other than 0, 1 and 3 are ignored and the earlier value stays.
  if (thickness <= 1) PenThickness = thickness;
  if (style == 0 || style == 1 || style == 3) PenStyle = style;
  ApplyPen();
}

// The PDF device's metrics: the same widths give the same line breaks.
int64_t TCanvasDevice::WidthSum(std::string_view text) {
  // Adds each byte's width from the current metrics, in thousandths of an em; without metrics the
  // sum is 0.
  if (metrics_ == nullptr) return 0;
  int64_t sum = 0;
  for (const char c : text) sum += metrics_->Widths[static_cast<unsigned char>(c)];
  return sum;
}

// A zoomed preview draws whole point sizes of the zoomed font; the layout
// sees that size at the zoom taken away.
double TCanvasDevice::LayoutPoints() const {
  // With size 10 and Zoom 1.5 this is Rnd(15)/1.5 = 10. With Zoom 1.25 it is Rnd(12.5)/1.25, so
  // the layout sees the size actually drawn.
  const double size = std::abs(static_cast<double>(currentFont_.Size));
  if (ScreenMetrics && Zoom > 0) return Rnd(size * Zoom) / Zoom;
  return size;
}

int32_t TCanvasDevice::UnitsOfWidthSum(int64_t sum) {
  if (metrics_ == nullptr) return 0;
  // Ems to points (×size×0.001), then to inches (/72), then to units (×1000). A sum of 5000 at 10
  // points is 50 points, or about 694.4 units before QuickRnd.
  return QuickRnd(static_cast<double>(sum) * LayoutPoints() * 0.001 / 72.0 * 1000.0);
}

int32_t TCanvasDevice::TextWidth(std::string_view text) {
  return UnitsOfWidthSum(WidthSum(text));
}

int32_t TCanvasDevice::TextWidthZ(const char* text) {
  // A null string measures 0. Longer text is measured 255 bytes at a time, and each piece is
  // rounded on its own before the pieces are added.
  if (text == nullptr) return 0;
  std::string_view rest(text);
  int32_t width = 0;
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, 255);
    width += TextWidth(piece);
    rest.remove_prefix(piece.size());
  }
  return width;
}

int32_t TCanvasDevice::TextHeight(std::string_view /*text*/) {
  // The text is not looked at; only the font's ascent and descent count. Ascent 718 and descent
  // -207 at 10 points give 925×0.01/72 inches, or Rnd(128.47) units.
  if (metrics_ == nullptr) return 0;
  const double height =
      (metrics_->Ascent + std::abs(metrics_->Descent)) * 0.001 * LayoutPoints() / 72.0;
  return Rnd(height * 1000.0);
}

void TCanvasDevice::GotoXY(int32_t newX, int32_t newY) {
  // Sets the position only; no margin is checked.
  X = newX;
  Y = newY;
}

// `unitsX` is already mirrored where the caller wants it.
void TCanvasDevice::DrawTextAt(double unitsX, double unitsY, std::string_view text) {
  if (canvas_ == nullptr || text.empty() || metrics_ == nullptr) return;
  const double pixels = LayoutPoints() / 72.0 * DpiY * Zoom;
  if (pixels <= 0) return;
  // The Qt font is rebuilt only when the font changed or the pixel size did (zoom, DPI or size).
  if (!fontCached_ || cachedPixels_ != pixels) {
    cachedFont_ = QtFontOf(currentFont_, pixels * kFontOversize);
    cachedPixels_ = pixels;
    fontCached_ = true;
  }
  const QFont& font = cachedFont_;
  // pixelSize is a rounded whole number, so scaling by pixels over it gives the exact fractional
  // size.
  const double scale = pixels / font.pixelSize();
  // Top alignment lowers the baseline by the font's height, as the PDF does.
  const double rise =
      textAlign_ == 1 ? (metrics_->Ascent + std::abs(metrics_->Descent)) * 0.001 * font.pixelSize()
                      : 0.0;
  const QPen linePen = canvas_->pen();
  canvas_->save();
  canvas_->translate(UnitsToPixelsX(static_cast<int32_t>(unitsX)),
                     UnitsToPixelsY(static_cast<int32_t>(unitsY)));
  // TextAngle counts counter-clockwise, and Qt rotates clockwise with y pointing down, hence the
  // minus.
  if (TextAngle != 0) canvas_->rotate(-TextAngle);
  canvas_->scale(scale, scale);
  canvas_->setFont(font);
  canvas_->setPen(ColorOf(TextColor));
  canvas_->drawText(QPointF(0, rise), TextOf(text, fontChoice_, currentFont_.Charset, CodePage));
  canvas_->restore();
  // The text colour was set as the pen for drawing, so the line pen is put back for later lines.
  canvas_->setPen(linePen);
}

void TCanvasDevice::WriteText(std::string_view text) {
  ApplyTextPreamble();
  // Left to right: the text is drawn at X, Y and X moves on by its width.
  if (!RightToLeft) {
    DrawTextAt(X, Y, text);
    X += TextWidth(text);
    return;
  }
  // Runs advance from the right edge leftwards; Latin words stay together
  // in their own order.
  const report::TTextLine words{std::string(text), static_cast<int>(CodePage), NoSeparator};
  std::vector<std::string> runs;
  bool lastLatin = false;
  // Tokens are trimmed of spaces and empty ones dropped. Consecutive Latin words join into one run
  // with single spaces, so "abc" "12" stays "abc 12".
  for (int32_t i = 0; i < words.TokenCount(); ++i) {
    std::string_view word = words.TokenView(i);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    if (word.empty()) continue;
    const bool latin = IsLatinWord(word);
    if (latin && lastLatin && !runs.empty())
      runs.back() += " " + std::string(word);
    else
      runs.emplace_back(word);
    lastLatin = latin;
  }
  for (const std::string& run : runs) {
    // Each run gets a leading space and ends at the mirrored X. X grows by its width, so the next
    // run lands further left.
    const std::string shown = " " + run;
    const int32_t width = TextWidth(shown);
    DrawTextAt(MirrorX(X) - width, Y, shown);
    X += width;
  }
}

void TCanvasDevice::WriteTextLeftward(std::string_view text) {
  // A Y above TopMargin sends the position to x 1 on TopMargin, and an X past RightMargin is
  // pulled back to it.
  if (Y < TopMargin) GotoXY(1, TopMargin);
  if (X > RightMargin) GotoXY(RightMargin, Y);
  // The text ends at the old X, and X is left at its start, ready for the next piece to its left.
  GotoXY(X - TextWidth(text), Y);
  DrawTextAt(X, Y, text);
}

void TCanvasDevice::HorzLine(int32_t atX, int32_t atY, int32_t length) {
  if (canvas_ == nullptr) return;
  const int32_t x = UnitsToPixelsX(MirrorX(atX));
  const int32_t y = UnitsToPixelsY(atY);
  // Right to left, the line runs leftwards from the mirrored start.
  const int32_t dx = RightToLeft ? -UnitsToPixelsX(length) : UnitsToPixelsX(length);
  canvas_->drawLine(QPointF(x, y), QPointF(x + dx, y));
}

void TCanvasDevice::VertLine(int32_t atX, int32_t atY, int32_t length) {
  if (canvas_ == nullptr) return;
  const int32_t x = UnitsToPixelsX(MirrorX(atX));
  const int32_t y = UnitsToPixelsY(atY);
  canvas_->drawLine(QPointF(x, y), QPointF(x, y + UnitsToPixelsY(length)));
}

void TCanvasDevice::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (canvas_ == nullptr) return;
  canvas_->drawLine(QPointF(UnitsToPixelsX(MirrorX(x1)), UnitsToPixelsY(y1)),
                    QPointF(UnitsToPixelsX(MirrorX(x2)), UnitsToPixelsY(y2)));
}

void TCanvasDevice::Rectangle(int32_t atX, int32_t atY, int32_t width, int32_t height) {
  if (canvas_ == nullptr) return;
  const int32_t left = UnitsToPixelsX(MirrorX(atX));
  const int32_t right = RightToLeft ? left - UnitsToPixelsX(width) : left + UnitsToPixelsX(width);
  const int32_t top = UnitsToPixelsY(atY);
  const int32_t penWidth = UnitsToPixelsY(PenThickness == 1 ? 20 : 7);
  // The bottom is raised by half the pen width.
  const int32_t bottom = top + UnitsToPixelsY(height) - penWidth / 2;
  const QPointF corners[5] = {{double(left), double(top)},
                              {double(right), double(top)},
                              {double(right), double(bottom)},
                              {double(left), double(bottom)},
                              {double(left), double(top)}};
  // Drawn as a closed polyline rather than a rectangle, so the brush never fills it.
  canvas_->drawPolyline(corners, 5);
}

void TCanvasDevice::FillRect(int32_t atX, int32_t atY, int32_t width, int32_t height,
                             uint32_t color) {
  if (canvas_ == nullptr) return;
  int32_t left = UnitsToPixelsX(atX);
  // The extra pixel on the right closes the gap left by whole-pixel rounding. Right to left
  // mirrors through PageWidth - atX directly.
  int32_t right = left + UnitsToPixelsX(width) + 1;
  if (RightToLeft) {
    right = UnitsToPixelsX(PageWidth - atX);
    left = right - UnitsToPixelsX(width);
    right += 1;
  }
  const int32_t top = UnitsToPixelsY(atY);
  const int32_t bottom = top + UnitsToPixelsY(height);
  canvas_->fillRect(QRect(left, top, right - left, bottom - top), ColorOf(color));
}

void TCanvasDevice::Circle(int32_t cx, int32_t cy, int32_t radius, uint8_t fill, uint32_t fillColor,
                           uint32_t penColor) {
  if (canvas_ == nullptr) return;
  // The brush is saved and restored around the ellipse; the given colours hold only for this call.
  const uint32_t brushColor = BrushColor;
  const uint8_t brushStyle = brushStyle_;
  BrushColor = fillColor;
  SetBrushStyle(fill == 0 ? 0 : 1);
  SetPenColor(penColor);
  // The pen keeps its width, as in the PDF: preview and file draw alike.
  const double x = MirrorX(cx);
  canvas_->drawEllipse(QRectF(
      QPointF(UnitsToPixelsX(static_cast<int32_t>(x) - radius), UnitsToPixelsY(cy - radius)),
      QPointF(UnitsToPixelsX(static_cast<int32_t>(x) + radius), UnitsToPixelsY(cy + radius))));
  BrushColor = brushColor;
  SetBrushStyle(brushStyle);
}

// As the PDF device draws it: nothing for equal angles, and an end below the
// start runs on counter-clockwise through 0 degrees.
void TCanvasDevice::Pie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle,
                        uint16_t endAngle, uint8_t fill, uint32_t fillColor, uint32_t penColor) {
  if (canvas_ == nullptr) return;
  int sweep = int{endAngle} - int{startAngle};
  if (sweep == 0) return;
  // Start 300 and end 30 give -270, then 90 degrees. Qt takes sixteenths of a degree,
  // counter-clockwise from three o'clock.
  if (sweep < 0) sweep += 360;
  const uint32_t oldPen = PenColor;
  const uint32_t brushColor = BrushColor;
  const uint8_t brushStyle = brushStyle_;
  BrushColor = fillColor;
  SetBrushStyle(fill == 0 ? 0 : 1);
  SetPenColor(penColor);
  const int32_t x = MirrorX(cx);
  const QRectF box(QPointF(UnitsToPixelsX(x - radius), UnitsToPixelsY(cy - radius)),
                   QPointF(UnitsToPixelsX(x + radius), UnitsToPixelsY(cy + radius)));
  canvas_->drawPie(box, int{startAngle} % 360 * 16, sweep * 16);
  BrushColor = brushColor;
  SetBrushStyle(brushStyle);
  // Unlike the brush, the pen colour is restored by field and reapplied.
  PenColor = oldPen;
  ApplyPen();
}

// A polygon of points every half degree along both arcs, without a limit on
// their number, closed at the exact end angle. Like the PDF device: nothing
// for equal angles, the arcs run the way the angles give, and only a filled
// sector shows (it has no outline).
void TCanvasDevice::RingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                               double startAngle, double endAngle, uint8_t fill,
                               uint32_t fillColor) {
  // Equal angles and non-finite angles draw nothing.
  if (canvas_ == nullptr || startAngle == endAngle || !std::isfinite(startAngle) ||
      !std::isfinite(endAngle))
    return;
  const double cxPx = PxX(MirrorX(cx));
  const double cyPx = PxY(cy);
  const double direction = endAngle > startAngle ? 1.0 : -1.0;
  // Start 0 and end 10.2 give 20 steps. The inner arc gets points 0 to 10 plus 10.2, and the outer
  // arc runs back the same way.
  const int steps = static_cast<int>(std::floor(std::abs(endAngle - startAngle) / 0.5));
  QPolygonF points;
  points.reserve(2 * steps + 4);
  auto add = [&](double radius, double angle) {
    const double rad = angle * M_PI / 180.0;
    // The y offset is subtracted because screen y grows downwards while angles count
    // counter-clockwise.
    points << QPointF(cxPx + PxX(radius * std::cos(rad)), cyPx - PxY(radius * std::sin(rad)));
  };
  for (int i = 0; i <= steps; ++i) add(radius1, startAngle + direction * 0.5 * i);
  add(radius1, endAngle);
  add(radius2, endAngle);
  for (int i = steps; i >= 0; --i) add(radius2, startAngle + direction * 0.5 * i);
  const uint32_t brushColor = BrushColor;
  const uint8_t brushStyle = brushStyle_;
  SetBrushStyle(fill);
  SetBrushColor(fillColor);
  // Only a filled sector is drawn, with the pen off so it has no outline; the old pen returns
  // afterwards.
  if (brushStyle_ == 1) {
    const QPen pen = canvas_->pen();
    canvas_->setPen(Qt::NoPen);
    canvas_->drawPolygon(points, Qt::WindingFill);
    canvas_->setPen(pen);
  }
  BrushColor = brushColor;
  SetBrushStyle(brushStyle);
}

void TCanvasDevice::DrawImage(int32_t atX, int32_t atY, int32_t width, int32_t height,
                              std::string_view fileName) {
  if (canvas_ == nullptr) return;
  // A "x.jpg" beside the named file is used in preference to it, as the PDF device does.
  const std::string file = ImageFileOf(fileName);
  if (!IsRegularFile(file)) return;
  // Read as bytes: the name is the report's, in no particular encoding.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Qt detects the format from the bytes, and data it cannot decode draws nothing.
  const QImage image =
      QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (image.isNull()) return;
  const int32_t left = UnitsToPixelsX(atX);
  const int32_t top = UnitsToPixelsY(atY);
  // A zero width or height takes the picture's pixel size.
  const int32_t w = width == 0 ? image.width() : UnitsToPixelsX(width);
  const int32_t h = height == 0 ? image.height() : UnitsToPixelsY(height);
  canvas_->drawImage(QRect(left, top, w, h), image);
}

}  // namespace render
