/*
 * Implements the device-independent half of TBasePrinter: the margin and colour setters, centring,
 * word-wrapped and bulleted paragraphs, and text laid along a circle. All of it draws through the
 * devices' primitives (WriteText, TextWidth, SetFont, FillRect). Paragraph writers collect words
 * into a line, measure it with TLineMeasure, and call BreakLine when the next word would pass
 * RightMargin. TMarginGuard restores the caller's margins on exit. Position arithmetic goes
 * through Add and Rnd, so report-supplied values saturate at the int32 limits instead of wrapping.
 */
#include "render/BasePrinter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "report/TextLine.h"

namespace render {

namespace {

// WriteArcText cuts its text to this many bytes before the per-character loop.
constexpr size_t kMaxArcTextBytes = 500;
// WriteChars clamps its count to 0..this, so a negative count writes an empty text.
constexpr int32_t kMaxRepeatedChars = 255;
// Where the width test of a bullet paragraph reserves room for the separator.
constexpr std::string_view kBulletReserve = "  ";
// IsSentenceEnd calls a word an abbreviation when it occurs anywhere in this string as a plain
// substring, e.g. "Mr." or "bzw.", so such words get a single separator.
constexpr std::string_view kAbbreviations = "|Ud.|UD.|Dr.|G.|ns.|Ms.|Mr.|Mrs.|bzw.|d.|h.|tzn.|";

// The 64-bit intermediate is saturated, e.g. 2147483000 + 1000 gives INT32_MAX rather than a
// negative value.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Coordinates are report-supplied; saturating keeps wild values from
// overflowing into the opposite side of the page.
int32_t Add(int32_t a, int64_t b) {
  return Clamp32(int64_t{a} + b);
}

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// arcsin(width / radius) in degrees, the argument clamped to -1..1: text wider
// than the circle then spans half of it instead of producing NaN.
double ArcSinDegrees(int32_t width, int32_t radius) {
  // Example: width 500 and radius 1000 give a ratio of 0.5, which is 30 degrees.
  const double ratio = std::clamp(static_cast<double>(width) / radius, -1.0, 1.0);
  return std::asin(ratio) * 180.0 / std::numbers::pi;
}

}  // namespace

// The range checks come before the cast because converting an out-of-range double to int32 is
// undefined. In the default rounding mode nearbyint gives 2.5 -> 2 and 3.5 -> 4.
int32_t Rnd(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// The sine term is subtracted because y grows downwards while angles turn counter-clockwise.
// Example: centre (5000,5000), radius 1000, angle 90 gives (5000,4000).
TPoint PointAt(int32_t cx, int32_t cy, double radius, double angle) {
  const double a = Radians(angle);
  return {Add(cx, Rnd(radius * std::cos(a))), Add(cy, -int64_t{Rnd(radius * std::sin(a))})};
}

// --- Measuring a growing line --------------------------------------------------

TLineMeasure::TLineMeasure(TBasePrinter& printer)
    : printer_(printer), additive_(printer.WidthsAdd()) {}

// Without additive widths, the joined text is built in trial_ and measured whole. With them, the
// word's sum is kept in wordSum_ for AppendedWord, and the tail is counted but not kept. Call With
// for a word before AppendedWord for that word.
int32_t TLineMeasure::With(const std::string& line, std::string_view word, std::string_view tail) {
  if (!additive_) {
    trial_.assign(line).append(word).append(tail);
    return printer_.TextWidth(trial_);
  }
  wordSum_ = printer_.WidthSum(word);
  const int64_t tailSum = tail.empty() ? 0 : printer_.WidthSum(tail);
  return printer_.UnitsOfWidthSum(sum_ + wordSum_ + tailSum);
}

// Needed only for the running sum; the other mode measures the joined text on every With.
void TLineMeasure::Appended(std::string_view part) {
  if (additive_ && !part.empty()) sum_ += printer_.WidthSum(part);
}

// Recomputes the sum from the whole line. After BreakLine empties the line this is 0; after a page
// break it is the line re-measured in whatever font is now selected.
void TLineMeasure::Restart(const std::string& line) {
  sum_ = additive_ ? printer_.WidthSum(line) : 0;
}

// --- Virtual operations common to all devices --------------------------------

int32_t TBasePrinter::LinesToUnits(int32_t lines) {
  // Multiplied in 64 bits, then saturated, so a huge line count cannot wrap to a negative length.
  return Clamp32(int64_t{lines} * LineHeight);
}

// Plain halving: keeping only the low 16 bits would centre widths beyond
// 65535 units (or negative ones) far off the mark.
int32_t TBasePrinter::HalfWidth(int32_t width) {
  // Integer division truncates toward zero: 7 gives 3, and -7 gives -3.
  return width / 2;
}

// NoSeparator follows whether the separator is empty. The zoom and paper size arguments are left
// to the devices.
bool TBasePrinter::BeginDoc(bool colorOutput, int32_t /*zoomPercent*/, bool rightToLeft,
                            std::string_view wordSeparator, uint8_t /*paperSize*/) {
  ColorOutput = colorOutput;
  RightToLeft = rightToLeft;
  WordSeparator = std::string(wordSeparator);
  NoSeparator = WordSeparator.empty();
  return true;
}

// While Aborted is set, every poll also calls EndDoc.
bool TBasePrinter::CheckAbort() {
  if (Aborted) EndDoc();
  return Aborted;
}

void TBasePrinter::SetPageSize(int32_t width, int32_t height) {
  CustomPageWidth = width;
  CustomPageHeight = height;
}

// A negative value is ignored and the previous margin stays.
void TBasePrinter::SetLeftMargin(int32_t value) {
  if (value >= 0) LeftMargin = value;
}

void TBasePrinter::SetRightMargin(int32_t value) {
  if (value >= 0) RightMargin = value;
}

void TBasePrinter::SetTopMargin(int32_t value) {
  if (value >= 0) TopMargin = value;
}

void TBasePrinter::SetBottomMargin(int32_t value) {
  if (value >= 0) BottomMargin = value;
}

// The kind doubles as the font slot handed to SetFont. Kinds 0, 1, 3 and 4 get their own face; 2
// and any other kind get Times New Roman 12.
void TBasePrinter::SetDefaultFont(int32_t kind) {
  TFontSpec spec;
  switch (kind) {
    case 0:
      spec.Name = "Courier";
      spec.Size = 12;
      break;
    case 1:
      spec.Name = "Arial";
      spec.Size = 20;
      spec.Style = "B";
      break;
    case 3:
      spec.Name = "Arial";
      spec.Size = 10;
      spec.Style = "I";
      break;
    case 4:
      spec.Name = "Arial";
      spec.Size = 8;
      break;
    default:  // 2 and every unknown kind
      spec.Name = "Times New Roman";
      spec.Size = 12;
      break;
  }
  SetFont(kind, spec);
}

// Black and white pass even without ColorOutput. A rejected colour leaves the stored colour and
// the device unchanged.
bool TBasePrinter::ColorAllowed(uint32_t color) const {
  return ColorOutput || color == kBlack || color == kWhite;
}

void TBasePrinter::SetTextColor(uint32_t color) {
  if (!ColorAllowed(color)) return;
  TextColor = color;
  ApplyTextColor(color);
}

void TBasePrinter::SetPenColor(uint32_t color) {
  if (!ColorAllowed(color)) return;
  PenColor = color;
  ApplyPenColor(color);
}

int32_t TBasePrinter::TextWidthZ(const char* text) {
  return text == nullptr ? 0 : TextWidth(std::string_view(text));
}

// True for a word of at least two bytes that ends in '.', '!' or '?' (looking past one closing
// quote), is not in kAbbreviations, and has fewer than two dots. So "end." and "ok?\"" are true,
// while "Mr." and "e.g." are false.
bool TBasePrinter::IsSentenceEnd(std::string_view word) {
  if (word.size() < 2) return false;
  char last = word.back();
  if (last == '"') last = word[word.size() - 2];
  if (last != '.' && last != '!' && last != '?') return false;
  if (kAbbreviations.find(word) != std::string_view::npos) return false;
  return std::count(word.begin(), word.end(), '.') < 2;
}

void TBasePrinter::GotoXY(int32_t newX, int32_t newY) {
  X = newX;
  Y = newY;
}

void TBasePrinter::MoveBy(int32_t dx, int32_t dy) {
  // Both coordinates are clamped at 0, so a relative move never leaves the page's top-left corner.
  X = std::max(0, Add(X, dx));
  Y = std::max(0, Add(Y, dy));
  GotoXY(X, Y);
}

void TBasePrinter::NewLine(double lines) {
  // The negated test also rejects NaN. Example: LineHeight 200 and 1.5 lines advance Y by 300.
  if (Aborted || !(lines > 0)) return;
  WriteText("");  // applies the preamble, so the step starts inside the margins
  X = 1;
  // X returns to 1, not to LeftMargin; the next WriteText's preamble moves it to the margin.
  GotoXY(1, Add(Y, Rnd(lines * LineHeight)));
}

void TBasePrinter::WriteRight(std::string_view text, int32_t atX, int32_t atY, int32_t fieldWidth) {
  // Right-aligns the text so that it ends at atX + fieldWidth.
  GotoXY(Add(atX, int64_t{fieldWidth} - TextWidth(text)), atY);
  WriteText(text);
}

void TBasePrinter::WriteChars(char ch, int32_t count) {
  if (Aborted) return;
  WriteText(std::string(static_cast<size_t>(std::clamp(count, 0, kMaxRepeatedChars)), ch));
}

void TBasePrinter::WriteCentered(std::string_view text, int32_t atY, int32_t linesAfter) {
  TMarginGuard guard(*this);
  // LeftMargin is zeroed so the preamble cannot push centred text right of the page centre; the
  // guard restores it, and NewLine below still runs with it zeroed.
  LeftMargin = 0;
  GotoXY(PageWidth / 2 - HalfWidth(TextWidth(text)), atY);
  WriteText(text);
  NewLine(linesAfter);
}

void TBasePrinter::WriteCenteredAt(std::string_view text, int32_t atX, int32_t atY) {
  TMarginGuard guard(*this);
  LeftMargin = 0;
  GotoXY(Add(atX, -int64_t{HalfWidth(TextWidth(text))}), atY);
  WriteText(text);
}

void TBasePrinter::WriteCenteredInMargins(std::string_view text, int32_t atY, int32_t linesAfter) {
  // Taken before the guard zeroes LeftMargin. Example: margins 1000 and 7000 give a centre of
  // 4000.
  const int32_t centre = Add(LeftMargin, (int64_t{RightMargin} - LeftMargin) / 2);
  TMarginGuard guard(*this);
  LeftMargin = 0;
  GotoXY(Add(centre, -int64_t{HalfWidth(TextWidth(text))}), atY);
  WriteText(text);
  NewLine(linesAfter);
}

void TBasePrinter::ShadowBox(int32_t leftX, int32_t rightX, int32_t topY, int32_t height,
                             uint32_t frameColor, uint32_t shadowColor) {
  const int32_t width = rightX - leftX;
  // The two shadow strips are painted first, along the right edge and under the bottom, so the
  // frames drawn afterwards lie on top of them.
  FillRect(rightX, topY + 50, 60, height, shadowColor);
  FillRect(leftX + 60, topY + height, width, 60, shadowColor);
  SetPenColor(frameColor);
  SetPen(0, 0);
  Rectangle(leftX, topY, width, height);
  SetPen(1, 0);
  // The inner frame is inset 50 units on every side. Example: leftX 1000 and rightX 3000 give
  // width 2000 and an inner frame spanning 1050..2950.
  Rectangle(leftX + 50, topY + 50, width - 100, height - 100);
}

// --- Paragraphs ------------------------------------------------------------------

// Writes the accumulated line and starts the next one at the paragraph's left
// edge.
void TBasePrinter::BreakLine(std::string& line, int32_t spacing, int32_t left) {
  WriteText(line);
  NewLine(spacing);
  // NewLine left X at 1, so the paragraph's left edge is set again before the next line. The
  // caller must Restart its measure, because the line is emptied.
  LeftMargin = left;
  if (X < left) GotoXY(left, Y);
  line.clear();
}

void TBasePrinter::WriteParagraph(int32_t indent, std::string_view label, int32_t left,
                                  const char* text, int32_t right, int32_t spacing) {
  TMarginGuard guard(*this);
  RightMargin = right;
  if (!label.empty()) {
    LeftMargin = Add(left, indent);  // a negative indent hangs the label
    WriteText(label);
  }
  LeftMargin = left;
  if (X < left) GotoXY(left, Y);

  // With NoSeparator set, each token is a single character.
  const report::TTextLine words(text, CodePage, NoSeparator);
  std::string line;
  TLineMeasure measure(*this);
  // Example: X 1000, line plus word 6200 wide, RightMargin 7000 gives 7200, so the line breaks
  // before this word.
  for (int32_t i = 0; i < words.TokenCount(); ++i) {
    const std::string_view word = words.TokenView(i);
    // A lone ":" stays with the word before it even when it overflows.
    if (int64_t{X} + measure.With(line, word) > RightMargin && word != ":") {
      BreakLine(line, spacing, left);
      measure.Restart(line);
    }
    line += word;
    measure.AppendedWord();
    // Two separators after a sentence end, one after any other word; an empty separator appends
    // nothing.
    const int separators = !WordSeparator.empty() && IsSentenceEnd(word) ? 2 : 1;
    for (int k = 0; k < separators; ++k) {
      line += WordSeparator;
      measure.Appended(WordSeparator);
    }
  }
  // The last partial line gets no NewLine, so X stays just after it.
  if (!line.empty()) WriteText(line);
}

// The report code's page break runs with the margins it knows (the outer
// ones); the paragraph then continues at its own left edge on the new page.
bool TBasePrinter::BulletPageBreak(const TPageBreak& pageBreak, int32_t outerLeft,
                                   int32_t outerRight) {
  // Runs only with a callback set and Y within two line heights of BreakY. Example: BreakY 9500
  // and LineHeight 200 trigger from Y 9100.
  if (!pageBreak || int64_t{Y} < int64_t{BreakY} - 2 * int64_t{LineHeight}) return false;
  const int32_t left = LeftMargin;
  const int32_t right = RightMargin;
  LeftMargin = outerLeft;
  RightMargin = outerRight;
  pageBreak();
  LeftMargin = left;
  RightMargin = right;
  GotoXY(LeftMargin, Y);
  return true;
}

void TBasePrinter::DrawBullet(std::string_view bullet, uint8_t bulletMode, int32_t indent,
                              int32_t bulletFont) {
  const int32_t savedFont = FontIndex;
  // A negative font is treated as 0, which keeps the current font. The saved font is selected
  // again at the end.
  const int32_t font = std::max(bulletFont, 0);
  if (font != 0 && font != FontIndex) SelectFont(font);
  // The indent's magnitude is the bullet's field. Mode 0 writes it at the left margin, mode 1
  // centres it in the field, and mode 2 right-aligns it in 0.7 of the field. Example: indent -400
  // centres at LeftMargin+200 in mode 1, and gives a 280-wide field in mode 2.
  const int64_t width = std::abs(int64_t{indent});
  switch (bulletMode) {
    case 0:
      GotoXY(LeftMargin, Y);
      WriteText(bullet);
      break;
    case 1:
      WriteCenteredAt(bullet, Add(LeftMargin, width / 2), Y);
      break;
    case 2:
      WriteRight(bullet, LeftMargin, Y, Rnd(static_cast<double>(width) * 0.7));
      break;
    default:
      break;
  }
  if (indent == 0) WriteText("  ");  // no indent: keep the bullet off the text
  if (FontIndex != savedFont) SelectFont(savedFont);
}

void TBasePrinter::WriteBulletParagraph(int32_t indent, std::string_view bullet, uint8_t bulletMode,
                                        int32_t left, const char* text, int32_t right,
                                        int32_t spacing, const TPageBreak& pageBreak,
                                        int32_t bulletFont) {
  TMarginGuard guard(*this);
  RightMargin = right;
  // Checked before the bullet is drawn, so the bullet and the first line land on the same page.
  BulletPageBreak(pageBreak, guard.Left(), guard.Right());
  LeftMargin = Add(left, indent);
  if (!bullet.empty()) DrawBullet(bullet, bulletMode, indent, bulletFont);
  LeftMargin = left;
  if (X < left) GotoXY(left, Y);

  const report::TTextLine words(text, CodePage, NoSeparator);
  std::string line;
  TLineMeasure measure(*this);
  // One separator after a word, two after a sentence end; never more than
  // two characters.
  const std::string doubled = (WordSeparator + WordSeparator).substr(0, 2);
  const std::string_view single =
      std::string_view(doubled).substr(0, std::min<size_t>(WordSeparator.size(), 2));
  for (int32_t i = 0; i < words.TokenCount(); ++i) {
    const std::string_view word = words.TokenView(i);
    // The width test adds kBulletReserve, so the line keeps room for the separator that follows
    // the word.
    if (int64_t{X} + measure.With(line, word, kBulletReserve) > RightMargin && word != ":") {
      BreakLine(line, spacing, left);
      measure.Restart(line);
    }
    // Checked after the break, so the line this word lands on is checked too.
    // A page break may leave another font selected.
    if (BulletPageBreak(pageBreak, guard.Left(), guard.Right())) {
      measure.Restart(line);
      measure.With(line, word);  // measured again in the font the new page left
    }
    const std::string_view separator = IsSentenceEnd(word) ? std::string_view(doubled) : single;
    // With RightToLeft the separator goes before each word instead of after it.
    if (RightToLeft) {
      line.append(separator).append(word);
    } else {
      line.append(word).append(separator);
    }
    measure.Appended(separator);
    measure.AppendedWord();
  }
  if (!line.empty()) WriteText(line);
}

// --- Text on a circle ------------------------------------------------------------

void TBasePrinter::WriteArcText(int32_t cx, int32_t cy, int32_t radius, double angle,
                                std::string_view text, bool outside) {
  // A non-positive radius draws nothing. One subtraction maps angles up to 720 into 0..360.
  if (radius <= 0) return;
  if (angle > 360) angle -= 360;
  // On the lower part of the circle the text runs counter-clockwise so that
  // it still reads left to right.
  const double direction = (angle > 210 && angle < 330) ? -1.0 : 1.0;
  text = text.substr(0, kMaxArcTextBytes);
  // The first character starts half the text's angular width ahead of the angle. Example: text
  // 1000 wide on radius 1000 starts 30 degrees ahead, and each character steps back from there.
  double theta = angle + direction * ArcSinDegrees(TextWidth(text) / 2, radius);
  std::string_view previous;
  for (size_t pos = 0; pos < text.size();) {
    // CharLength keeps multibyte characters of the code page whole.
    const std::string_view ch = text.substr(pos, report::CharLength(CodePage, text, pos));
    pos += ch.size();
    // Half this character plus half the previous one, so neighbouring centres are spaced by their
    // average width.
    int32_t step = TextWidth(ch) / 2;
    if (!previous.empty()) step += TextWidth(previous) / 2;
    theta -= direction * ArcSinDegrees(step, radius);
    WriteAtAngle(cx, cy, radius, theta, ch, 1, 0, outside);
    previous = ch;
  }
}

void TBasePrinter::WriteAtAngle(int32_t cx, int32_t cy, int32_t radius, double angle,
                                std::string_view text, uint8_t rotate, uint8_t mode, bool outside) {
  const double a = angle >= 360 ? angle - 360 : angle;
  // Outside text sits 0.7 line height further out. Example: LineHeight 200 adds 140.
  if (outside) radius = Add(radius, Rnd(LineHeight * 0.7));
  TPoint p = PointAt(cx, cy, radius, a);
  SetTextAlign(0);
  if (rotate == 1) {
    // Outside the circle the text's foot faces the centre the other way.
    const double h = outside ? a - 180 : a;
    // Example: inside text at angle 90 (the top) gets TextAngle 0, which is upright.
    TextAngle = Rnd(h - 90);
    SetTextAngle(TextAngle);
    // Step back half the text along the baseline so the text centres on the arc.
    p = PointAt(p.X, p.Y, TextWidth(text) / 2, Rnd(h + 90));
  } else {
    TextAngle = 0;
    SetTextAngle(0);
  }
  if (mode == 1) {
    WriteCenteredAt(text, p.X, p.Y);
  } else {
    GotoXY(p.X, p.Y);
    WriteText(text);
  }
  // Reset so that later text is drawn upright.
  TextAngle = 0;
  SetTextAngle(0);
}

void TBasePrinter::PolarPoints(int32_t cx, int32_t cy, int32_t radiusX, int32_t radiusY,
                               double angleA, double angleB, int32_t& xa, int32_t& ya, int32_t& xb,
                               int32_t& yb) {
  // Separate x and y radii put the points on an ellipse; y is subtracted as in PointAt.
  xa = Add(cx, Rnd(radiusX * std::cos(Radians(angleA))));
  ya = Add(cy, -int64_t{Rnd(radiusY * std::sin(Radians(angleA)))});
  xb = Add(cx, Rnd(radiusX * std::cos(Radians(angleB))));
  yb = Add(cy, -int64_t{Rnd(radiusY * std::sin(Radians(angleB)))});
}

// --- Small helpers ---------------------------------------------------------------

void TBasePrinter::ApplyTextPreamble() {
  // Text above the top margin jumps to x 1 first; the next test then moves it to LeftMargin.
  if (Y < TopMargin) GotoXY(1, TopMargin);
  if (X < LeftMargin) GotoXY(LeftMargin, Y);
}

void TBasePrinter::SelectFont(int32_t index) {
  // Out-of-range slots are ignored, including -1, the FontIndex default.
  if (index < 0 || index >= kFontSlots) return;
  SetFont(index, Fonts[static_cast<size_t>(index)]);
}

void TBasePrinter::WriteLine(std::string_view text, int32_t lines) {
  if (Aborted) return;
  WriteText(text);
  NewLine(lines);
}

void TBasePrinter::GotoLine(int32_t fallback, int32_t atY) {
  // A non-positive atY falls back to `fallback`.
  GotoXY(1, atY > 0 ? atY : fallback);
}

void TBasePrinter::NextWord(std::string_view text, int32_t& pos, int32_t lastPos,
                            std::string& word) {
  const int64_t last = std::min<int64_t>(lastPos, static_cast<int64_t>(text.size()));
  // A pos below 1 is treated as 1, and a lastPos past the text is cut to its length. Example: "
  // ab cd" from pos 1 skips two blanks, yields "ab" and leaves pos at 5.
  int64_t p = std::max(pos, 1);
  while (p <= last && text[static_cast<size_t>(p - 1)] == ' ') ++p;
  word.clear();
  while (p <= last && text[static_cast<size_t>(p - 1)] != ' ') {
    word.push_back(text[static_cast<size_t>(p - 1)]);
    ++p;
  }
  pos = Clamp32(p);
}

int32_t TBasePrinter::UnitsToPixelsX(int32_t value) const {
  // Example: DpiX 96 at zoom 1 turns 1000 units into 96 pixels.
  return Rnd(DpiX * (value / 1000.0) * Zoom);
}

int32_t TBasePrinter::UnitsToPixelsY(int32_t value) const {
  return Rnd(value / 1000.0 * DpiY * Zoom);
}

// Before the device knows its resolution the divisors are 0; converting to 0
// beats an infinite or NaN result.
int32_t TBasePrinter::PixelsToUnitsX(int32_t pixels) const {
  const double divisor = DpiX * Zoom;
  // The inverse of UnitsToPixelsX: 96 pixels at 96 dpi and zoom 1 give 1000 units.
  return divisor == 0 ? 0 : Rnd(pixels * 1000.0 / divisor);
}

int32_t TBasePrinter::PixelsToUnitsY(int32_t pixels) const {
  const double divisor = DpiY * Zoom;
  return divisor == 0 ? 0 : Rnd(pixels * 1000.0 / divisor);
}

int32_t TBasePrinter::PointsToUnits(int32_t points) const {
  // 72 points make an inch, so at zoom 1, 12 points become 166.67, rounded to 167 units.
  const double divisor = Zoom * 72;
  return divisor == 0 ? 0 : Rnd(points * 1000.0 / divisor);
}

}  // namespace render
