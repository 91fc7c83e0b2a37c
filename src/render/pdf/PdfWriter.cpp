/*
 * Turns drawing calls (text, lines, curves, shapes, images) into a PDF content stream per page,
 * built on the TPdfFile object model. Calls must nest as document, then page, then one of the
 * text, graph or misc sub-states; opening one state closes a conflicting one, and a pending line
 * path is stroked before anything it would otherwise absorb. To keep streams short, the writer
 * remembers the last colour, font, size, rise and text position it wrote and skips repeats;
 * ClosePage forgets them, because each page's stream starts afresh. Positions come in user units
 * scaled by factor_, with y counted down from the page top and flipped on output. Fonts and images
 * become body objects once per document, named from one shared resources dictionary.
 */
#include "render/pdf/PdfWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

#include "render/pdf/PdfImages.h"

namespace pdf {

namespace {

// Width and height in points for each paper index; Paper swaps the pair for orientation 1.
constexpr std::array<std::array<int32_t, 2>, TPageStyle::kPaperCount> kPaperSizes{{
    {612, 792},
    {612, 1008},
    {595, 842},
    {499, 708},
    {459, 649},
}};

// Bytes reserved for each new page's content stream.
constexpr std::size_t kPageContentReserve = 4096;

// Type1 fonts are accepted only under these names. SetPdfFont matches them case-insensitively and
// writes the spelling listed here as /BaseFont.
constexpr std::array<std::string_view, 14> kStandardFonts{
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Only ASCII A–Z are folded: "helvetica" equals "Helvetica", but other letters must match
  // exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

double Rad(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// A colour component (0..255) as FormatNumber writes its share of 255. Colours
// change at nearly every text run; the 256 texts are made once.
const std::array<std::string, 256>& ComponentTexts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> t;
    // Component 128 gives 128/255 = 0.50196…, written "0.502"; 0 and 255 give "0" and "1".
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = FormatNumber(static_cast<double>(i) / 255.0);
    return t;
  }();
  return texts;
}

// Components of 0x00BBGGRR as "r g b ".
void AppendRgb(std::string& out, int32_t color) {
  // Red sits in the low byte and is written first: 0x0000FF gives "1 0 0 ", 0xFF0000 gives "0 0 1
  // ".
  const auto c = static_cast<uint32_t>(color);
  const auto& texts = ComponentTexts();
  for (const uint32_t shift : {0U, 8U, 16U}) {
    out += texts[(c >> shift) & 0xFF];
    out += ' ';
  }
}

// The value a formatted number stands for, so positions kept for later
// differences match what the stream says.
double Rounded(double v) {
  // LineTo and ShowText compare positions after this rounding, so two points that print alike
  // count as equal.
  return RoundToTenThousandths(v);
}

}  // namespace

// Every text position is rounded several times; std::round is a library call.
// Below 2^52 the truncated integer and the fraction left are exact, so
// rounding half away from zero on them gives std::round's value, sign of
// zero included.
double RoundToTenThousandths(double value) {
  const double scaled = value * 10000.0;
  // At or above 2^52, and for NaN (which fails the comparison), std::round does the work.
  if (!(std::fabs(scaled) < 0x1p52)) return std::round(scaled) / 10000.0;
  auto whole = static_cast<int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  // 1.23456 scales to 12345.6: the cast truncates to 12345, and the fraction 0.6 rounds it up,
  // giving 1.2346.
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  // A zero result keeps the sign of scaled, so -0.00004 gives -0.
  if (whole == 0) return std::copysign(0.0, scaled);
  return static_cast<double>(whole) / 10000.0;
}

namespace {

// The value in ten-thousandths when that rounding is beyond doubt: the scaled
// value lies clearly away from a half, so rounding it gives the digits exact
// decimal rounding of the double would. Content streams hold tens of
// thousands of numbers; this keeps them off the general formatter.
std::optional<int64_t> TenThousandths(double value) {
  const double scaled = value * 10000.0;
  // NaN fails this comparison too; such values and those beyond 1e15 go to the general formatter.
  if (!(std::fabs(scaled) < 1e15)) return std::nullopt;
  // The floor through the integer: exact below 2^53, and shorter than
  // std::floor on processors without a rounding instruction.
  auto floor = static_cast<int64_t>(scaled);
  if (static_cast<double>(floor) > scaled) --floor;
  const double fraction = scaled - static_cast<double>(floor);
  // Fractions within a millionth of 0.5 are left to to_chars, which rounds from the double's exact
  // value; 0.00005 scales to about 0.5 and goes there.
  if (std::fabs(fraction - 0.5) < 1e-6) return std::nullopt;
  // 1.5 scales to 15000 exactly and returns 15000. -0.00001 scales to -0.1, floors to -1 with
  // fraction 0.9, and returns 0.
  return fraction < 0.5 ? floor : floor + 1;
}

// The digits of a value in ten-thousandths: no trailing zeros after the
// point, no point for a whole number, no sign for zero.
void AppendTenThousandths(std::string& out, int64_t units) {
  const bool negative = units < 0;
  // Negating in unsigned arithmetic keeps the most negative int64_t from overflowing.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  char buf[32];
  char* p = buf;
  if (negative) *p++ = '-';
  // The whole part, e.g. 1 for 15000 units.
  p = std::to_chars(p, buf + sizeof buf, magnitude / 10000).ptr;
  const auto fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    // All four digits (constant divisors), then the trailing zeros cut.
    p[0] = '.';
    p[1] = static_cast<char>('0' + fraction / 1000);
    p[2] = static_cast<char>('0' + fraction / 100 % 10);
    p[3] = static_cast<char>('0' + fraction / 10 % 10);
    p[4] = static_cast<char>('0' + fraction % 10);
    p += 5;
    while (p[-1] == '0') --p;
  }
  out.append(buf, p);
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  // NaN and infinities are written as 0.
  if (!std::isfinite(value)) value = 0;
  if (const std::optional<int64_t> units = TenThousandths(value)) {
    AppendTenThousandths(out, *units);
    return;
  }
  char buf[400];
  // Fixed notation with four decimals, then trailing zeros and a bare point are cut: "2.5000"
  // becomes "2.5" and "3.0000" becomes "3".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  // to_chars never writes a comma; the point is the only separator.
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  // A small negative value rounds to "-0.0000" and is trimmed to "-0"; it is written as "0".
  if (s == "-0") s = "0";
  out += s;
}

std::string FormatNumber(double value) {
  std::string s;
  AppendNumber(s, value);
  return s;
}

TPageStyle TPageStyle::Paper(int index, int orientation, int rotation) {
  // An index outside 0..kPaperCount-1 throws std::out_of_range.
  if (index < 0 || index >= kPaperCount) throw std::out_of_range("paper index");
  const auto& size = kPaperSizes[static_cast<std::size_t>(index)];
  TPageStyle style;
  style.Orientation = orientation;
  style.Rotation = rotation;
  // Index 0 with orientation 1 gives width 792 and height 612; any other orientation keeps the
  // table's order.
  style.Width = orientation == 1 ? size[1] : size[0];
  style.Height = orientation == 1 ? size[0] : size[1];
  return style;
}

// The default writer owns its file, which OpenDocument may replace.
TPdfWriter::TPdfWriter() : ownFile_(std::make_unique<TPdfFile>()), file_(ownFile_.get()) {}

// Writes into the caller's file, which must outlive the writer; OpenDocument never replaces it.
TPdfWriter::TPdfWriter(TPdfFile& file) : file_(&file) {}

TPdfWriter::~TPdfWriter() = default;

void TPdfWriter::RequireDocument() const {
  if (!inDocument_) throw EPdfWriter("Not in document");
}

void TPdfWriter::RequirePage() const {
  if (!inPage_) throw EPdfWriter("Not in page");
}

void TPdfWriter::Emit(std::string_view line) {
  // Operands appended by Num already end in a blank, so Num(10), Num(20), Emit("m") give "10 20 m"
  // plus CR LF.
  content_ += line;
  content_ += kCrLf;
}

// Operands go straight into the stream, each followed by its blank.
void TPdfWriter::Num(double value) {
  AppendNumber(content_, value);
  content_ += ' ';
}

void TPdfWriter::Pt(double x, double y) {
  // Callers pass points already scaled by factor_. y counts down from the page top while PDF's
  // counts up, so y 72 on a 792-point page is written as 720.
  Num(x);
  Num(pageHeight_ - y);
}

// --- Document and pages ---

void TPdfWriter::OpenDocument(std::optional<TPageStyle> style) {
  if (inDocument_) throw EPdfWriter("Already in document");
  // Only an owned file that already holds objects is replaced. Every cache naming its objects is
  // dropped with it, and numbering restarts.
  if (ownFile_ && ownFile_->Body().Count() > 0) {  // a second document starts a new file
    ownFile_ = std::make_unique<TPdfFile>();
    file_ = ownFile_.get();
    nextNumber_ = 1;
    fonts_.clear();
    selections_.clear();
    images_.clear();
    font_ = nullptr;
  }
  docStyle_ = style;
  // Objects take numbers from NextNumber in the order they are added to the body, which TPdfFile's
  // cross-reference table requires.
  pages_ = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
  pages_->Dict().Add("Type", std::make_unique<TPdfName>("Pages"));
  // pages_ and kids_ point into the body, which owns them; ClosePage appends to kids_ and updates
  // /Count.
  kids_ = pages_->Dict().Add("Kids", std::make_unique<TPdfArray>());
  // A document without pages is still a valid file.
  pages_->Dict().Add("Count", std::make_unique<TPdfInteger>(0));

  auto* outlines = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
  outlines->Dict().Add("Type", std::make_unique<TPdfName>("Outlines"));
  outlines->Dict().Add("Count", std::make_unique<TPdfInteger>(0));

  auto* catalog = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
  catalog->Dict().Add("Type", std::make_unique<TPdfName>("Catalog"));
  catalog->Dict().Add("Pages", std::make_unique<TIndirectObjectRef>(pages_));
  catalog->Dict().Add("Outlines", std::make_unique<TIndirectObjectRef>(outlines));
  catalog->Dict().Add("PageMode", std::make_unique<TPdfName>("UseNone"));
  // Set, not Add: in a caller's file, a second document points /Root at its own catalog.
  file_->Trailer().Set("Root", std::make_unique<TIndirectObjectRef>(catalog));

  resources_ = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
  auto procSet = std::make_unique<TPdfArray>();
  for (const char* name : {"PDF", "Text", "ImageB", "ImageC"})
    procSet->Add(std::make_unique<TPdfName>(name));
  resources_->Dict().Add("ProcSet", std::move(procSet));
  // The /Font and /XObject sub-dictionaries are made on first use inside this document's resources
  // object (see AddResource).
  fontDict_ = nullptr;
  imageDict_ = nullptr;
  inDocument_ = true;
}

void TPdfWriter::CloseDocument() {
  RequireDocument();
  // An open page is closed so its stream is kept; the file itself is not written here.
  if (inPage_) ClosePage();
  inDocument_ = false;
}

void TPdfWriter::OpenPage(std::optional<TPageStyle> style) {
  if (inPage_) throw EPdfWriter("Already in page");
  RequireDocument();
  // The page style falls back on the document's style; with neither, this throws.
  if (!style) style = docStyle_;
  if (!style) throw EPdfWriter("Page style required");
  pageWidth_ = style->Width;
  pageHeight_ = style->Height;
  // The page takes its number now, so fonts, images and its content stream added while it is open
  // come after it in the body.
  page_ = file_->AddObject(std::make_unique<TPdfPage>(NextNumber(), pages_, style->Width,
                                                      style->Height, style->Rotation, resources_));
  content_.clear();
  // The last page's stream went with its buffer: room for a typical page.
  content_.reserve(kPageContentReserve);
  inPage_ = true;
  OpenMisc();
  // Each page's stream starts from the default pen: restore the one in use.
  if (lineWidth_ != 1) EmitLineWidth();
  if (!dash_.empty() || dashPhase_ != 0) SetDash(std::vector<int32_t>(dash_), dashPhase_);
}

void TPdfWriter::ClosePage() {
  // Sub-states close in this order so open text gets its ET and a pending path its S before the
  // stream is taken.
  RequirePage();
  if (inText_) CloseText();
  if (inGraph_) CloseGraph();
  if (inMisc_) CloseMisc();
  auto* stream = file_->AddObject(std::make_unique<TPdfStream>(NextNumber()));
  // The length is read before the move leaves content_ unspecified; the clear() that follows makes
  // it empty again.
  const auto length = static_cast<int32_t>(content_.size());
  stream->SetData(std::move(content_));
  content_.clear();
  page_->SetContents(stream, length);
  kids_->Add(std::make_unique<TIndirectObjectRef>(page_));
  // Set replaces /Count, moving it to the end of the Pages dictionary; it equals the number of
  // pages closed so far.
  pages_->Dict().Set("Count", std::make_unique<TPdfInteger>(static_cast<int32_t>(kids_->Count())));
  page_ = nullptr;
  inPage_ = false;
  // The next stream knows nothing of this one's state.
  lastStroke_ = -1;
  lastFill_ = -1;
  lastFont_ = nullptr;
  lastFontSize_ = 0;
  lastAlignment_ = 0;
  lastTextAngle_ = 0;
  lastEmitted_.reset();
}

// --- Sub-states ---

void TPdfWriter::OpenText() {
  RequirePage();
  if (inText_) throw EPdfWriter("Already in text");
  if (inGraph_) CloseGraph();
  Emit("BT");
  // BT resets the text matrix, so relative Td moves start again from the origin.
  lastText_ = {0, 0};
  inText_ = true;
}

void TPdfWriter::CloseText() {
  if (!inText_) throw EPdfWriter("Not in text");
  Emit("ET");
  inText_ = false;
}

void TPdfWriter::OpenGraph() {
  RequirePage();
  if (inGraph_) throw EPdfWriter("Already in graph");
  if (inText_) CloseText();
  inGraph_ = true;
}

void TPdfWriter::CloseGraph() {
  if (!inGraph_) throw EPdfWriter("Not in graph");
  // Leaving graphics strokes any open line path.
  StrokePending();
  inGraph_ = false;
}

void TPdfWriter::OpenMisc() {
  RequirePage();
  if (inMisc_) throw EPdfWriter("Already in misc");
  inMisc_ = true;
}

void TPdfWriter::CloseMisc() {
  if (!inMisc_) throw EPdfWriter("Not in misc");
  StrokePending();
  inMisc_ = false;
}

void TPdfWriter::StrokePending() {
  // Only LineTo and DrawCurve leave a path pending; shapes paint themselves at once.
  if (!pathPending_) return;
  Emit("S");
  pathPending_ = false;
}

void TPdfWriter::StartGraphics() {
  RequirePage();
  // Opening graph also closes open text.
  if (!inGraph_) OpenGraph();
  // A pending line path is stroked first, so the shape's paint operator does not apply to it.
  StrokePending();
}

// --- Units and lines ---

void TPdfWriter::SetUnits(int units) {
  // Unknown units leave factor_ as it was; centimetres use 28.35 points each.
  switch (units) {
    case kPoints:
      factor_ = 1;
      break;
    case kInches:
      factor_ = 72;
      break;
    case kCentimetres:
      factor_ = 28.35;
      break;
    default:
      break;
  }
}

void TPdfWriter::MoveTo(double x, double y) {
  // Only records the position; nothing is written until LineTo starts a subpath there.
  cur_ = {x * factor_, y * factor_};
}

void TPdfWriter::LineTo(double x, double y) {
  RequirePage();
  if (!inGraph_) OpenGraph();
  // A colour change inside a path would repaint the whole path: finish it first.
  if (strokeColor_ != lastStroke_) {
    StrokePending();
    EmitStrokeColor(strokeColor_);
  }
  // The line continues the pending path when it starts where the last written point ended,
  // compared as printed. MoveTo(0,0), LineTo(1,1), LineTo(2,2) give one "m" and two "l"; a MoveTo
  // elsewhere between them strokes the first path and begins a new one.
  const bool continues = pathPending_ && lastEmitted_ &&
                         Rounded(lastEmitted_->X) == Rounded(cur_.X) &&
                         Rounded(lastEmitted_->Y) == Rounded(cur_.Y);
  if (!continues) {
    StrokePending();
    Pt(cur_.X, cur_.Y);
    Emit("m");
  }
  cur_ = {x * factor_, y * factor_};
  Pt(cur_.X, cur_.Y);
  Emit("l");
  // lastEmitted_ is in points, like cur_.
  lastEmitted_ = cur_;
  pathPending_ = true;
}

void TPdfWriter::DrawCurve(const std::vector<TPoint>& points) {
  // The count must be 1 + 3k with k ≥ 1 (4, 7, 10, …): a start point, then three points per Bézier
  // segment.
  if (points.size() < 4 || (points.size() - 1) % 3 != 0)
    throw EPdfWriter("Need at least 4 points for curve");
  RequirePage();
  if (!inGraph_) OpenGraph();
  if (pathPending_) {
    Emit("S");
    Emit("n");
    pathPending_ = false;
  }
  EmitStrokeColor(strokeColor_);
  auto p = [this](const TPoint& q) { Pt(q.X * factor_, q.Y * factor_); };
  p(points[0]);
  Emit("m");
  for (std::size_t i = 1; i < points.size(); i += 3) {
    p(points[i]);
    p(points[i + 1]);
    p(points[i + 2]);
    Emit("c");
  }
  // The end becomes the current point, so a following LineTo from there continues this path.
  cur_ = {points.back().X * factor_, points.back().Y * factor_};
  lastEmitted_ = cur_;
  pathPending_ = true;
}

// --- Text ---

void TPdfWriter::ShowText(std::string_view text, double angle) {
  if (text.empty()) return;
  RequirePage();
  if (font_ == nullptr) throw EPdfWriter("Not in font");
  if (!inText_) OpenText();

  const double x = cur_.X;
  const double y = pageHeight_ - cur_.Y;
  // Tm sets an absolute matrix. It is used for rotated text and for the first text after rotated
  // text, which puts the matrix back; angle 90 gives "0 1 -1 0 x y Tm".
  if (angle != 0 || lastTextAngle_ != 0) {
    const double c = std::cos(Rad(angle));
    const double s = std::sin(Rad(angle));
    for (const double v : {c, s, -s, c, x, y}) Num(v);
    Emit("Tm");
    lastTextAngle_ = angle;
    // lastText_ keeps the rounded absolute position as the base for later Td moves.
    lastText_ = {Rounded(x), Rounded(y)};
  } else if (Rounded(x) != lastText_.X || Rounded(y) != lastText_.Y) {
    // Td moves relative to the last line start, and the rounded difference is added to lastText_
    // so it stays what a reader computes. From (100, 700) to x 150.00004 this writes "50 0 Td".
    const double dx = Rounded(x - lastText_.X);
    const double dy = Rounded(y - lastText_.Y);
    Num(dx);
    Num(dy);
    Emit("Td");
    lastText_ = {lastText_.X + dx, lastText_.Y + dy};
  }

  // With alignment 1 the baseline is lowered by the font's full height: Ascent 718, Descent -207
  // and size 10 give a rise of -(718 + 207) · 0.01 = -9.25.
  const double rise = -(font_->Metrics->Ascent - font_->Metrics->Descent) * 0.001 * fontSize_;
  // Entries of fonts_ stay put, so the entry's address names its resource.
  if (font_ != lastFont_ || fontSize_ != lastFontSize_) {
    content_ += '/';
    content_ += font_->Resource;
    content_ += ' ';
    Num(fontSize_);
    Emit("Tf");
    lastFont_ = font_;
    lastFontSize_ = fontSize_;
    // The rise scales with the size, so a new font or size writes Ts again even when the alignment
    // is unchanged.
    if (alignment_ == 1) {
      Num(rise);
      Emit("Ts");
      lastAlignment_ = 1;
    }
  }
  if (alignment_ != lastAlignment_) {
    Num(alignment_ == 1 ? rise : 0);
    Emit("Ts");
    lastAlignment_ = alignment_;
  }
  // Text is painted in the fill colour, and textColor_ shares lastFill_ with SetFillColor.
  if (textColor_ != lastFill_) EmitFillColor(textColor_);
  content_ += '(';
  TPdfString::AppendEscaped(content_, text);
  Emit(") Tj");

  // Widths are in thousandths of the font size, so a sum of 5000 at size 10 advances the cursor 50
  // points whatever the units.
  lastWidthSum_ = WidthSum(text);
  const double width = WidthOfSum(lastWidthSum_) * factor_;
  if (angle == 0) {
    cur_.X += width;  // cos 0 is exactly 1 and sin 0 exactly 0
  } else {
    cur_.X += width * std::cos(Rad(angle));
    // Y counts downward, so a positive angle moves the cursor up the page by decreasing Y.
    cur_.Y -= width * std::sin(Rad(angle));
  }
}

void TPdfWriter::SetPdfFont(std::string_view name, std::string_view style, std::string_view subtype,
                            std::string_view encoding, int32_t color, double size) {
  RequireDocument();
  // Reports switch among a few faces thousands of times: the same name, style
  // and subtype give the same key, hence the same entry, without building it.
  for (const TFontSelection& known : selections_) {
    if (known.Name == name && known.Style == style && known.Subtype == subtype) {
      font_ = known.Entry;
      fontSize_ = size;
      // A colour of -1 keeps the current text colour.
      if (color != -1) SetTextColor(color);
      return;
    }
  }
  const bool type1 = subtype == "Type1";
  if (!type1 && subtype != "TrueType") throw EPdfWriter("Unknown subType: " + std::string(subtype));
  std::string face;
  // Blanks are dropped from the face: "Courier New" becomes "CourierNew".
  for (char c : name)
    if (c != ' ') face += c;
  // The symbol faces come in one style only.
  const bool symbolic = EqualsNoCase(face, "ZapfDingbats") || EqualsNoCase(face, "Symbol");
  std::string key = face;
  // Type1 joins the style with "-" and TrueType with ",": "Helvetica" and "Bold" give
  // "Helvetica-Bold", "Arial" and "Bold" give "Arial,Bold". Type1 Symbol and ZapfDingbats ignore
  // the style.
  if (!style.empty() && !(type1 && symbolic)) key += (type1 ? "-" : ",") + std::string(style);

  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    TFontEntry entry;
    // Appended, not "F" + ...: GCC 12 sees a bogus overlap in that (-Wrestrict).
    entry.Resource = "F";
    // Resource names run F0, F1, … by the number of fonts known before this one.
    entry.Resource += std::to_string(fonts_.size());
    std::string baseFont = key;
    TIndirectObject* widths = nullptr;
    TPdfDictionaryObject* descriptor = nullptr;
    if (type1) {
      // The key must name one of the standard fonts, in any case.
      const auto* standard = std::find_if(kStandardFonts.begin(), kStandardFonts.end(),
                                          [&](std::string_view s) { return EqualsNoCase(s, key); });
      if (standard == kStandardFonts.end()) throw EPdfWriter("Unknown standard font: " + key);
      baseFont = std::string(*standard);
      entry.Metrics = StandardFontMetrics(baseFont);
      if (entry.Metrics == nullptr) throw EPdfWriter("Unknown standard font: " + key);
    } else {
      try {
        entry.Metrics = &TrueTypeFontMetrics(name, style, 0);
      } catch (const EFontMetrics& e) {
        // Metric errors are raised again as EPdfWriter with the same message, so callers catch one
        // error type.
        throw EPdfWriter(e.what());
      }
      const TFontMetrics& m = *entry.Metrics;
      auto array = std::make_unique<TPdfArray>();
      // One integer per metric width, in order. /FirstChar 0 and /LastChar 255 below tie entry i
      // to byte i.
      for (int32_t w : m.Widths) array->Add(std::make_unique<TPdfInteger>(w));
      widths = file_->AddObject(std::make_unique<TIndirectObject>(NextNumber(), std::move(array)));
      descriptor = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
      auto& d = descriptor->Dict();
      d.Add("Type", std::make_unique<TPdfName>("FontDescriptor"));
      d.Add("FontName", std::make_unique<TPdfName>(key));
      d.Add("Flags", std::make_unique<TPdfInteger>(32));
      d.Add("FontBBox", std::make_unique<TRectangle>(m.FontBBox[0], m.FontBBox[1], m.FontBBox[2],
                                                     m.FontBBox[3]));
      d.Add("MissingWidth", std::make_unique<TPdfInteger>(m.MissingWidth));
      d.Add("StemV", std::make_unique<TPdfInteger>(87));
      d.Add("StemH", std::make_unique<TPdfInteger>(31));
      d.Add("ItalicAngle", std::make_unique<TPdfInteger>(m.ItalicAngle));
      d.Add("CapHeight", std::make_unique<TPdfInteger>(m.CapHeight));
      d.Add("XHeight", std::make_unique<TPdfInteger>(m.XHeight));
      d.Add("Ascent", std::make_unique<TPdfInteger>(m.Ascent));
      d.Add("Descent", std::make_unique<TPdfInteger>(m.Descent));
      d.Add("Leading", std::make_unique<TPdfInteger>(m.Leading));
      d.Add("MaxWidth", std::make_unique<TPdfInteger>(m.MaxWidth));
      d.Add("AvgWidth", std::make_unique<TPdfInteger>(m.AvgWidth));
    }
    auto* font = file_->AddObject(std::make_unique<TPdfDictionaryObject>(NextNumber()));
    auto& d = font->Dict();
    d.Add("Type", std::make_unique<TPdfName>("Font"));
    d.Add("Subtype", std::make_unique<TPdfName>(std::string(subtype)));
    d.Add("BaseFont", std::make_unique<TPdfName>(baseFont));
    d.Add("FirstChar", std::make_unique<TPdfInteger>(0));
    d.Add("LastChar", std::make_unique<TPdfInteger>(255));
    // Only TrueType fonts get /Widths and /FontDescriptor.
    if (widths != nullptr) {
      d.Add("Widths", std::make_unique<TIndirectObjectRef>(widths));
      d.Add("FontDescriptor", std::make_unique<TIndirectObjectRef>(descriptor));
    }
    // Only these names are encodings a PDF font may name; for any other
    // (StandardEncoding of the symbol faces) the font's own encoding applies.
    if (encoding == "WinAnsiEncoding" || encoding == "MacRomanEncoding" ||
        encoding == "MacExpertEncoding")
      d.Add("Encoding", std::make_unique<TPdfName>(std::string(encoding)));
    // The font enters the resources once, when it is created; later selections reuse its resource
    // name.
    AddResource("Font", fontDict_, entry.Resource, font);
    it = fonts_.emplace(key, std::move(entry)).first;
  }
  font_ = &it->second;
  // Each new combination of arguments is recorded, so the next call with the same arguments takes
  // the early return.
  selections_.push_back({std::string(name), std::string(style), std::string(subtype), font_});
  fontSize_ = size;
  if (color != -1) SetTextColor(color);
}

double TPdfWriter::StringWidth(std::string_view text) const {
  // Without a font the width is 0; otherwise it is in user units.
  if (font_ == nullptr) return 0;
  return WidthOfSum(WidthSum(text));
}

double TPdfWriter::WidthOfSum(int64_t sum) const {
  // A sum of 5000 at size 12 in inches (factor 72) gives 5000 · 12 · 0.001 / 72 ≈ 0.833.
  return static_cast<double>(sum) * fontSize_ * 0.001 / factor_;
}

// Summed as integers: the same value a double sum reaches (whole numbers far
// below 2^53 add exactly), without a floating-point add chained per byte.
int64_t TPdfWriter::WidthSum(std::string_view text) const {
  int64_t sum = 0;
  // Widths is indexed by the unsigned byte, so bytes above 127 read entries 128..255.
  for (char c : text) sum += font_->Metrics->Widths[static_cast<unsigned char>(c)];
  return sum;
}

double TPdfWriter::FontHeight() const {
  if (font_ == nullptr) return 0;
  const auto& m = *font_->Metrics;
  // Descent is negative, so abs adds its depth: Ascent 718, Descent -207, size 10 and points give
  // 9.25.
  return (m.Ascent + std::abs(m.Descent)) * 0.001 * fontSize_ / factor_;
}

// --- Shapes ---

void TPdfWriter::EmitStrokeColor(int32_t color) {
  // lastStroke_ is -1 after ClosePage, so a real colour is written at its first use on a new page.
  if (color == lastStroke_) return;
  AppendRgb(content_, color);
  Emit("RG");
  lastStroke_ = color;
}

void TPdfWriter::EmitFillColor(int32_t color) {
  if (color == lastFill_) return;
  AppendRgb(content_, color);
  Emit("rg");
  lastFill_ = color;
}

void TPdfWriter::PaintColors(bool stroke, bool fill) {
  if (stroke) EmitStrokeColor(strokeColor_);
  if (fill) EmitFillColor(fillColor_);
}

void TPdfWriter::Paint(bool stroke, bool fill) {
  // B strokes and fills, S strokes, f fills, and n ends the path unpainted.
  Emit(stroke && fill ? "B" : stroke ? "S" : fill ? "f" : "n");
}

void TPdfWriter::DrawRect(bool stroke, bool fill, double x, double y, double width, double height) {
  StartGraphics();
  PaintColors(stroke, fill);
  // re takes the lower-left corner, so the bottom edge y + height is flipped: page height 792, y
  // 100, height 50 and factor 1 give 642.
  for (const double v :
       {x * factor_, pageHeight_ - (y + height) * factor_, width * factor_, height * factor_})
    Num(v);
  Emit("re");
  Paint(stroke, fill);
}

void TPdfWriter::DrawCircle(bool stroke, bool fill, double x, double y, double radius) {
  StartGraphics();
  PaintColors(stroke, fill);
  const double cx = x * factor_;
  const double cy = pageHeight_ - y * factor_;
  const double r = radius * factor_;
  // The usual Bézier control distance for a quarter circle, 4(√2 − 1)/3 of the radius.
  const double k = r * 0.5522847498307935;
  auto line = [this](std::initializer_list<double> values, std::string_view op) {
    for (const double v : values) Num(v);
    Emit(op);
  };
  // Starts at the rightmost point and draws four quarters counter-clockwise in PDF space.
  line({cx + r, cy}, "m");
  line({cx + r, cy + k, cx + k, cy + r, cx, cy + r}, "c");
  line({cx - k, cy + r, cx - r, cy + k, cx - r, cy}, "c");
  line({cx - r, cy - k, cx - k, cy - r, cx, cy - r}, "c");
  line({cx + k, cy - r, cx + r, cy - k, cx + r, cy}, "c");
  Paint(stroke, fill);
}

// cx, cy in PDF points; angles in degrees, counter-clockwise from 3 o'clock.
void TPdfWriter::Arc(double cx, double cy, double radius, double a, double b, bool pathOpen) {
  const double sweep = b - a;
  if (sweep == 0) return;
  // Pieces of at most 90°: a sweep of 180 gives 2 and 200 gives 3. The 1e-9 keeps a sweep a hair
  // above a multiple of 90 from adding a piece.
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
  const double theta = Rad(sweep / (2.0 * n));
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // Control points of a cubic for an arc from -theta to +theta on the unit circle about the x
  // axis. Each piece scales them by the radius and rotates them by phi, the angle of its middle.
  const double k = (1 - c) * (3 - c) / (3 * s);
  const std::array<TPoint, 4> unit{{{c, -s}, {(4 - c) / 3, -k}, {(4 - c) / 3, k}, {c, s}}};
  for (int i = 0; i < n; ++i) {
    const double phi = Rad(a) + theta * (2 * i + 1);
    const double cp = std::cos(phi);
    const double sp = std::sin(phi);
    for (std::size_t j = 0; j < 4; ++j) {
      const double ux = unit[j].X * radius;
      const double uy = unit[j].Y * radius;
      Num(cx + ux * cp - uy * sp);
      Num(cy + ux * sp + uy * cp);
      // The first point of the first piece starts the path with m, or with pathOpen joins the
      // current point with l. Every later piece also writes l to its start point.
      if (j == 0) Emit(i == 0 && !pathOpen ? "m" : "l");
    }
    // The other three points, then c, finish the piece.
    Emit("c");
  }
}

void TPdfWriter::DrawPie(bool stroke, bool fill, double x, double y, double radius,
                         double startAngle, double endAngle) {
  double sweep = endAngle - startAngle;
  if (sweep == 0) return;
  // An end below the start runs on counter-clockwise through 0 degrees.
  if (sweep < 0) sweep += 360;
  StartGraphics();
  PaintColors(stroke, fill);
  const double cx = x * factor_;
  const double cy = pageHeight_ - y * factor_;
  // Starts at the centre; Arc joins it to the rim with l, and h closes back, giving the wedge.
  // Start 300 with end 30 gives a 90° wedge through 0.
  Num(cx);
  Num(cy);
  Emit("m");
  Arc(cx, cy, radius * factor_, startAngle, startAngle + sweep, true);
  Emit("h");
  Paint(stroke, fill);
}

void TPdfWriter::DrawArcBand(bool stroke, bool fill, double x, double y, double radius1,
                             double radius2, double startAngle, double endAngle) {
  if (startAngle == endAngle) return;
  StartGraphics();
  PaintColors(stroke, fill);
  const double cx = x * factor_;
  const double cy = pageHeight_ - y * factor_;
  // The outer arc runs forward, then the second radius runs back from end to start (a negative
  // sweep turns clockwise), joined by a line; h closes the band.
  Arc(cx, cy, radius1 * factor_, startAngle, endAngle, false);
  Arc(cx, cy, radius2 * factor_, endAngle, startAngle, true);
  Emit("h");
  Paint(stroke, fill);
}

// --- Colours and pen ---

void TPdfWriter::SetStrokeColor(int32_t color) {
  strokeColor_ = color;
  // Outside a page the colour is only stored; the first shape or line on a page writes it, because
  // lastStroke_ differs.
  if (!inPage_) return;
  // The pending path is stroked first; otherwise the new colour would paint it.
  StrokePending();
  EmitStrokeColor(color);
}

void TPdfWriter::SetFillColor(int32_t color) {
  fillColor_ = color;
  if (!inPage_) return;
  StrokePending();
  EmitFillColor(color);
}

void TPdfWriter::SetTextColor(int32_t color) {
  textColor_ = color;
  if (!inPage_) return;
  // Text uses the fill operator rg, like SetFillColor.
  StrokePending();
  EmitFillColor(color);
}

void TPdfWriter::SetDash(const std::vector<int32_t>& values, int32_t phase) {
  // Kept so OpenPage replays it on later pages.
  dash_ = values;
  dashPhase_ = phase;
  if (!inPage_) return;
  StrokePending();
  // Values {3, 2} with phase 0 give "[3 2 ] 0 d".
  content_ += '[';
  for (int32_t v : values) {
    content_ += std::to_string(v);
    content_ += ' ';
  }
  content_ += "] ";
  content_ += std::to_string(phase);
  Emit(" d");
}

void TPdfWriter::SetLineWidth(double width) {
  // Rounded to whole points: 0.5 inch gives 36, and 0.3 point gives 0.
  lineWidth_ = static_cast<int32_t>(std::lround(width * factor_));
  if (!inPage_) return;
  StrokePending();
  EmitLineWidth();
}

void TPdfWriter::EmitLineWidth() {
  content_ += std::to_string(lineWidth_);
  Emit(" w");
}

void TPdfWriter::SetTextAlignment(int mode) {
  // Other modes are ignored.
  if (mode == 0 || mode == 1) alignment_ = mode;
}

// --- Images ---

void TPdfWriter::AddResource(const char* kind, TPdfDictionary*& dict, const std::string& name,
                             const TIndirectObject* object) {
  // The sub-dictionary is made on first use and its pointer kept by the caller, so later resources
  // join the same one.
  if (dict == nullptr) dict = resources_->Dict().Add(kind, std::make_unique<TPdfDictionary>());
  dict->Add(name, std::make_unique<TIndirectObjectRef>(object));
}

void TPdfWriter::PlaceImage(const std::string& fileName, double x, double y, double width,
                            double height) {
  RequirePage();
  // Keyed by the whole path: two folders may hold pictures of the same name.
  std::error_code ec;
  // Keyed by the normalised absolute path, so "./a/../logo.jpg" and "logo.jpg" share one image.
  std::string key = std::filesystem::absolute(fileName, ec).lexically_normal().string();
  // If the path cannot be made absolute, the name as given is the key.
  if (ec) key = fileName;
  auto it = images_.find(key);
  if (it == images_.end()) {
    TJpegImage jpeg = LoadImageFile(fileName);
    auto image = std::make_unique<TPdfImage>(NextNumber(), jpeg.Width, jpeg.Height);
    auto& d = image->Dict();
    d.Add("Type", std::make_unique<TPdfName>("XObject"));
    d.Add("Subtype", std::make_unique<TPdfName>("Image"));
    d.Add("Width", std::make_unique<TPdfInteger>(jpeg.Width));
    d.Add("Height", std::make_unique<TPdfInteger>(jpeg.Height));
    d.Add("BitsPerComponent", std::make_unique<TPdfInteger>(8));
    // Any component count other than 1 or 3 becomes DeviceCMYK.
    d.Add("ColorSpace", std::make_unique<TPdfName>(jpeg.Components == 1   ? "DeviceGray"
                                                   : jpeg.Components == 3 ? "DeviceRGB"
                                                                          : "DeviceCMYK"));
    if (jpeg.Components == 4 && jpeg.AdobeMarker) {
      // Adobe's CMYK JPEGs hold the inks inverted.
      auto decode = std::make_unique<TPdfArray>();
      for (int i = 0; i < 4; ++i) {
        // Decode [1 0 1 0 1 0 1 0] maps each ink back from its inverted value.
        decode->Add(std::make_unique<TPdfInteger>(1));
        decode->Add(std::make_unique<TPdfInteger>(0));
      }
      d.Add("Decode", std::move(decode));
    }
    // The JPEG bytes go into the stream as they are, and the reader decodes them.
    d.Add("Filter", std::make_unique<TPdfName>("DCTDecode"));
    image->SetData(std::move(jpeg.Bytes));
    // Resource names run Im0, Im1, … by the number of images before this one.
    TImageEntry entry{"Im" + std::to_string(images_.size()), file_->AddObject(std::move(image))};
    AddResource("XObject", imageDict_, entry.Resource, entry.Image);
    it = images_.emplace(key, std::move(entry)).first;
  }
  StartGraphics();
  const TImageEntry& entry = it->second;
  // A width or height of 0 or less uses the pixel size as points, so a 200×100 image is drawn
  // 200×100 points.
  const double w = width > 0 ? width * factor_ : entry.Image->Width();
  const double h = height > 0 ? height * factor_ : entry.Image->Height();
  Emit("q");
  // An image fills the unit square. cm scales it to w by h and puts its lower-left corner at the
  // flipped y moved down by h; q and Q keep that matrix to this image alone.
  for (const double v : {w, 0.0, 0.0, h, x * factor_, pageHeight_ - y * factor_ - h}) Num(v);
  Emit("cm");
  content_ += '/';
  content_ += entry.Resource;
  Emit(" Do");
  Emit("Q");
}

}  // namespace pdf
