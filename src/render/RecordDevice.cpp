/*
 * Records the drawings the PDF device base hands to its Put* operations, one text line per op, and
 * replays such a dump against any TBasePrinter. PutBeginDoc clears the buffer and writes a header
 * line, each drawing appends a TOp tagged with its page and op name, PutEndDoc appends end_doc
 * with the page count and writes every line in one call, and PutAbandonDoc discards the buffer.
 * Text is stored as UTF-8 converted from the device code page and converted back on replay, where
 * a text that does not come back unchanged is rejected. ReplayOps reads the first line as the
 * header and feeds the rest to TReplayer, which checks page nesting and counts; any EOpsFormat is
 * rethrown prefixed with its line number.
 */
#include "render/RecordDevice.h"

#include <cstdio>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "render/pdf/PdfImages.h"

namespace render {

namespace {

// Used whenever CodePage is 0, both in the header's "codepage" and for every text conversion.
constexpr int32_t kDefaultCodePage = 1252;

// A code page without a single-byte table (the double-byte ones) carries its
// bytes as the code points U+0000..U+00FF, so they still come back unchanged.
const platform::TCodePage* TableOf(int codePage) {
  // A code page that Get rejects with std::invalid_argument gives nullptr, which both converters
  // take as the byte-per-code-point fallback.
  try {
    return &platform::TCodePage::Get(codePage);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

std::string BytesToUtf8(std::string_view bytes, int codePage) {
  if (const platform::TCodePage* page = TableOf(codePage)) return page->ToUtf8(bytes);
  std::u16string wide;
  // Going through unsigned char widens a byte such as 0xE9 to U+00E9 instead of sign-extending it.
  for (const char c : bytes) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return platform::Utf16ToUtf8(wide);
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Utf8ToBytes(const std::string& utf8, int codePage) {
  // Every code page the program writes in keeps ASCII as it is.
  if (IsAscii(utf8)) return utf8;
  std::string bytes;
  // With a table, characters it lacks become '\0'; the round trip below is what rejects them.
  if (const platform::TCodePage* page = TableOf(codePage)) {
    bytes = page->FromUtf8(utf8, '\0');
  } else {
    for (const char16_t u : platform::Utf8ToUtf16(utf8)) {
      // Without a table, code points above U+00FF become '\0' and fail the same round trip.
      bytes += u <= 0xFF ? static_cast<char>(u) : '\0';
    }
  }
  // Converting the bytes back and comparing them with the input rejects any text whose bytes would
  // not reproduce it.
  if (BytesToUtf8(bytes, codePage) != utf8) {
    throw EOpsFormat("a text that code page " + std::to_string(codePage) + " cannot hold");
  }
  return bytes;
}

int EffectiveCodePage(uint16_t codePage) {
  return codePage == 0 ? kDefaultCodePage : codePage;
}

}  // namespace

// The colour holds red in its lowest byte, so 0x0000FF gives "#ff0000"; the buffer fits the 7
// characters plus the terminator.
std::string ColorText(uint32_t color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

// Inverse of ColorText; accepts upper or lower case hex digits and throws on a wrong length, a
// missing '#' or any other digit.
uint32_t ParseColorText(const std::string& text) {
  auto hex = [&](char c) -> uint32_t {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    throw EOpsFormat("a colour that is not #rrggbb: \"" + text + "\"");
  };
  if (text.size() != 7 || text[0] != '#') {
    throw EOpsFormat("a colour that is not #rrggbb: \"" + text + "\"");
  }
  uint32_t color = 0;
  // "#rrggbb" holds red first; the colour value holds red in its lowest byte.
  for (int channel = 0; channel < 3; ++channel) {
    const size_t at = 1 + 2 * static_cast<size_t>(channel);
    // For "#ff8000", channel 0 adds 0xFF, channel 1 adds 0x80 << 8 and channel 2 adds 0, giving
    // 0x80FF.
    color |= (hex(text[at]) << 4 | hex(text[at + 1])) << (8 * channel);
  }
  return color;
}

TRecordDevice::TRecordDevice() {
  // Replaces the base's "output.pdf", so EndDoc writes the dump under this name unless the caller
  // sets another.
  OutputName = "output.ops";
}

std::string TRecordDevice::Utf8(std::string_view text) const {
  return BytesToUtf8(text, EffectiveCodePage(CodePage));
}

void TRecordDevice::Record(const TOp& op) {
  lines_.push_back(FormatOpLine(op));
}

// "page" is the ordinal of the open page, or 0 between pages, so a font op issued before StartPage
// is recorded as page 0.
TOp TRecordDevice::PageOp(const char* name) const {
  TOp op;
  op.Add("page", int64_t{inPage_ ? pages_ : 0}).Add("op", std::string(name));
  return op;
}

// Resetting the buffer and counters lets one device record several documents in turn; the header
// takes the page size and paper in effect at BeginDoc.
void TRecordDevice::PutBeginDoc() {
  lines_.clear();
  pages_ = 0;
  inPage_ = false;
  TOp header;
  header.Add("ops", int64_t{1})
      .Add("unit", std::string("0.001in"))
      .Add("page_width", int64_t{PageWidth})
      .Add("page_height", int64_t{PageHeight})
      .Add("paper", int64_t{PaperSize})
      .Add("codepage", int64_t{EffectiveCodePage(CodePage)});
  Record(header);
}

void TRecordDevice::PutEndDoc(const std::string& path) {
  TOp end;
  end.Add("op", std::string("end_doc")).Add("pages", int64_t{pages_});
  Record(end);
  std::string dump;
  // The whole dump is built in memory first and handed to WriteFileAtomic in a single call.
  for (const std::string& line : lines_) dump += line + '\n';
  platform::WriteFileAtomic(path, dump);
}

void TRecordDevice::PutAbandonDoc() {
  // pages_ and inPage_ are left as they are; the next PutBeginDoc resets them.
  lines_.clear();
}

void TRecordDevice::PutBeginPage() {
  // pages_ counts begin_page ops from 1 and is kept apart from PageNumber, which the report sets
  // and which is recorded as "number".
  ++pages_;
  inPage_ = true;
  TOp op = PageOp("begin_page");
  op.Add("number", int64_t{PageNumber})
      .Add("width", int64_t{PageWidth})
      .Add("height", int64_t{PageHeight})
      .Add("orientation", int64_t{Orientation});
  Record(op);
}

void TRecordDevice::PutEndPage() {
  Record(PageOp("end_page"));
  inPage_ = false;
}

void TRecordDevice::PutFont(int32_t index, const TFontSpec& spec) {
  TOp op = PageOp("font");
  op.Add("slot", int64_t{index})
      .Add("name", Utf8(spec.Name))
      .Add("size", int64_t{spec.Size})
      .Add("style", Utf8(spec.Style))
      .Add("color", ColorText(spec.Color))
      .Add("charset", int64_t{spec.Charset});
  Record(op);
}

// The text names its font by name, size and style rather than by slot, and its colour comes from
// TextColor, not from the font record.
void TRecordDevice::PutText(std::string_view text) {
  TOp op = PageOp("text");
  op.Add("x", int64_t{X})
      .Add("y", int64_t{Y})
      .Add("font", Utf8(CurrentFont().Name))
      .Add("size", int64_t{CurrentFont().Size})
      .Add("style", Utf8(CurrentFont().Style))
      .Add("color", ColorText(TextColor))
      .Add("angle", int64_t{TextAngle})
      .Add("align", int64_t{TextAlign()})
      .Add("text", Utf8(text));
  Record(op);
}

// Pen thickness, style and colour are read from the device state at this drawing, since the
// recorder emits no separate state ops.
void TRecordDevice::PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TOp op = PageOp("line");
  op.Add("x1", int64_t{x1})
      .Add("y1", int64_t{y1})
      .Add("x2", int64_t{x2})
      .Add("y2", int64_t{y2})
      .Add("thickness", int64_t{PenThickness})
      .Add("style", int64_t{PenStyle})
      .Add("color", ColorText(PenColor));
  Record(op);
}

void TRecordDevice::PutRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  TOp op = PageOp("rect");
  op.Add("x", int64_t{x})
      .Add("y", int64_t{y})
      .Add("w", int64_t{width})
      .Add("h", int64_t{height})
      .Add("thickness", int64_t{PenThickness})
      .Add("style", int64_t{PenStyle})
      .Add("color", ColorText(PenColor));
  Record(op);
}

// Only the brush colour is recorded; the pen plays no part in a filled rectangle.
void TRecordDevice::PutFillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  TOp op = PageOp("fill_rect");
  op.Add("x", int64_t{x})
      .Add("y", int64_t{y})
      .Add("w", int64_t{width})
      .Add("h", int64_t{height})
      .Add("color", ColorText(BrushColor));
  Record(op);
}

// A circle or pie: centre, radius, fill and the pen that outlines it.
TOp TRecordDevice::RoundShapeOp(const char* name, int32_t cx, int32_t cy, int32_t radius,
                                bool fill) const {
  TOp op = PageOp(name);
  op.Add("cx", int64_t{cx})
      .Add("cy", int64_t{cy})
      .Add("r", int64_t{radius})
      .Add("fill", int64_t{fill ? 1 : 0})
      .Add("fill_color", ColorText(BrushColor))
      .Add("color", ColorText(PenColor))
      .Add("thickness", int64_t{PenThickness})
      .Add("style", int64_t{PenStyle});
  return op;
}

void TRecordDevice::PutCircle(int32_t cx, int32_t cy, int32_t radius, bool fill) {
  Record(RoundShapeOp("circle", cx, cy, radius, fill));
}

void TRecordDevice::PutPie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle,
                           uint16_t endAngle, bool fill) {
  TOp op = RoundShapeOp("pie", cx, cy, radius, fill);
  // Pie angles are recorded as the integers given, after the fields shared with a circle.
  op.Add("start", int64_t{startAngle}).Add("end", int64_t{endAngle});
  Record(op);
}

void TRecordDevice::PutRingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                                  double startAngle, double endAngle, bool fill) {
  // A ring sector records no pen, and its angles are kept as reals.
  TOp op = PageOp("ring_sector");
  op.Add("cx", int64_t{cx})
      .Add("cy", int64_t{cy})
      .Add("r1", int64_t{radius1})
      .Add("r2", int64_t{radius2})
      .Add("start", startAngle)
      .Add("end", endAngle)
      .Add("fill", int64_t{fill ? 1 : 0})
      .Add("fill_color", ColorText(BrushColor));
  Record(op);
}

// Each distinct file is decoded once through LoadImageFile, so a file that does not decode fails
// the recording as it would fail the PDF; the op records the name as given, not the file that was
// resolved.
void TRecordDevice::PutImage(int32_t x, int32_t y, int32_t width, int32_t height,
                             const std::string& file, const std::string& asGiven) {
  // A picture the PDF device could not place stops the recording alike.
  bool checked = false;
  for (const std::string& done : checkedImages_) checked = checked || done == file;
  if (!checked) {
    pdf::LoadImageFile(file);
    checkedImages_.push_back(file);
  }
  TOp op = PageOp("image");
  op.Add("x", int64_t{x})
      .Add("y", int64_t{y})
      .Add("w", int64_t{width})
      .Add("h", int64_t{height})
      .Add("file", asGiven);
  Record(op);
}

// --- Replay ---------------------------------------------------------------------

namespace {

// Replayed coordinates must lie within plus or minus 2^30; kCoordMax also serves as the right and
// bottom margin.
constexpr int64_t kCoordMin = -(int64_t{1} << 30);
constexpr int64_t kCoordMax = int64_t{1} << 30;

int32_t Coord(const TOp& op, std::string_view key) {
  return static_cast<int32_t>(op.Int(key, kCoordMin, kCoordMax));
}

uint8_t Byte(const TOp& op, std::string_view key, int64_t high) {
  return static_cast<uint8_t>(op.Int(key, 0, high));
}

// Drives a device from parsed ops, tracking pages_ and inPage_ to check nesting and font_ to know
// which font the last op selected.
class TReplayer {
 public:
  explicit TReplayer(TBasePrinter& device) : device_(device) {}

  void Header(const TOp& op) {
    if (op.Int("ops") != 1) throw EOpsFormat("not an ops dump of version 1");
    if (op.Text("unit") != "0.001in") throw EOpsFormat("a unit other than 0.001in");
    // The range starts at 1 because the recorder always writes the effective code page, never 0.
    codePage_ = static_cast<int>(op.Int("codepage", 1, 65535));
    device_.SetCodePage(static_cast<uint16_t>(codePage_));
    device_.LeftMargin = 0;
    device_.TopMargin = 0;
    device_.RightMargin = static_cast<int32_t>(kCoordMax);
    device_.BottomMargin = static_cast<int32_t>(kCoordMax);
    // Always opens in colour, at 100% zoom, left to right, with a space as the word separator; the
    // paper value may only be 0 or 1.
    if (!device_.BeginDoc(true, 100, false, " ", Byte(op, "paper", 1))) {
      throw EOpsFormat("the device cannot open a document");
    }
  }

  // True at end_doc.
  bool Op(const TOp& op) {
    // end_doc, begin_page and font are accepted in any page state; every other op is rejected
    // outside a page.
    const std::string& name = op.Text("op");
    if (name == "end_doc") {
      if (inPage_) throw EOpsFormat("end_doc inside a page");
      // The page count must equal the number of begin_page ops replayed.
      if (op.Int("pages") != pages_) throw EOpsFormat("end_doc counts another number of pages");
      device_.EndDoc();
      return true;
    }
    if (name == "begin_page") {
      if (inPage_) throw EOpsFormat("begin_page inside a page");
      inPage_ = true;
      ++pages_;
      // Orientation and page number are set before StartPage so the new page starts with them.
      device_.SetOrientation(Byte(op, "orientation", 1));
      device_.PageNumber = static_cast<int32_t>(op.Int("number", kCoordMin, kCoordMax));
      device_.StartPage();
      return false;
    }
    if (name == "font") {
      TFontSpec spec = FontOf(op, "name");
      spec.Charset = Byte(op, "charset", 255);
      // A slot from -1 to kFontSlots - 1 is accepted.
      device_.SetFont(static_cast<int32_t>(op.Int("slot", -1, kFontSlots - 1)), spec);
      font_ = spec;
      haveFont_ = true;
      return false;
    }
    if (!inPage_) throw EOpsFormat("\"" + name + "\" outside a page");
    if (name == "end_page") {
      inPage_ = false;
      device_.EndPage();
    } else if (name == "text") {
      Text(op);
    } else if (name == "line" || name == "rect") {
      // Line and rectangle take their pen and colour from the op, because the recording holds no
      // other pen state.
      device_.SetPen(Byte(op, "thickness", 1), Byte(op, "style", 3));
      device_.SetPenColor(ParseColorText(op.Text("color")));
      if (name == "line") {
        device_.Line(Coord(op, "x1"), Coord(op, "y1"), Coord(op, "x2"), Coord(op, "y2"));
      } else {
        device_.Rectangle(Coord(op, "x"), Coord(op, "y"), Coord(op, "w"), Coord(op, "h"));
      }
    } else if (name == "fill_rect") {
      device_.FillRect(Coord(op, "x"), Coord(op, "y"), Coord(op, "w"), Coord(op, "h"),
                       ParseColorText(op.Text("color")));
    } else if (name == "circle") {
      // Outlines are drawn with the pen of the moment, which no other op may
      // have set.
      device_.SetPen(Byte(op, "thickness", 1), Byte(op, "style", 3));
      device_.Circle(Coord(op, "cx"), Coord(op, "cy"), Coord(op, "r"), Byte(op, "fill", 1),
                     ParseColorText(op.Text("fill_color")), ParseColorText(op.Text("color")));
    } else if (name == "pie") {
      device_.SetPen(Byte(op, "thickness", 1), Byte(op, "style", 3));
      device_.Pie(Coord(op, "cx"), Coord(op, "cy"), Coord(op, "r"),
                  static_cast<uint16_t>(op.Int("start", 0, 65535)),
                  static_cast<uint16_t>(op.Int("end", 0, 65535)), Byte(op, "fill", 1),
                  ParseColorText(op.Text("fill_color")), ParseColorText(op.Text("color")));
    } else if (name == "ring_sector") {
      device_.RingSector(Coord(op, "cx"), Coord(op, "cy"), Coord(op, "r1"), Coord(op, "r2"),
                         op.Real("start"), op.Real("end"), Byte(op, "fill", 1),
                         ParseColorText(op.Text("fill_color")));
    } else if (name == "image") {
      // The file is passed as it was recorded, so DrawImage repeats its own lookup, including the
      // .jpg beside a .bmp.
      device_.DrawImage(Coord(op, "x"), Coord(op, "y"), Coord(op, "w"), Coord(op, "h"),
                        op.Text("file"));
    } else {
      throw EOpsFormat("an unknown op \"" + name + "\"");
    }
    return false;
  }

 private:
  // Charset is not part of this op's fields; each caller sets it afterwards.
  TFontSpec FontOf(const TOp& op, std::string_view nameKey) const {
    TFontSpec spec;
    spec.Name = Utf8ToBytes(op.Text(nameKey), codePage_);
    spec.Size = static_cast<int32_t>(op.Int("size", 0, 10000));
    spec.Style = Utf8ToBytes(op.Text("style"), codePage_);
    spec.Color = ParseColorText(op.Text("color"));
    return spec;
  }

  // A text names its font; when it is not the one the last font op chose
  // (a dump written by hand), it is selected in the current slot.
  void Text(const TOp& op) {
    TFontSpec spec = FontOf(op, "font");
    // Colour is left out of the comparison because it is applied through SetTextColor below
    // whether or not the font changes.
    if (!haveFont_ || spec.Name.str() != font_.Name.str() || spec.Size != font_.Size ||
        spec.Style.str() != font_.Style.str()) {
      spec.Charset = font_.Charset;
      device_.SetFont(device_.FontIndex, spec);
      font_ = spec;
      haveFont_ = true;
    }
    // Angles from -3600 to 3600 are accepted.
    device_.SetTextAngle(static_cast<int32_t>(op.Int("angle", -3600, 3600)));
    device_.SetTextAlign(Byte(op, "align", 1));
    device_.SetTextColor(spec.Color);
    device_.GotoXY(Coord(op, "x"), Coord(op, "y"));
    device_.WriteText(Utf8ToBytes(op.Text("text"), codePage_));
  }

  TBasePrinter& device_;
  int codePage_ = kDefaultCodePage;
  int32_t pages_ = 0;
  bool inPage_ = false;
  TFontSpec font_;
  bool haveFont_ = false;
};

}  // namespace

void ReplayOps(const std::vector<std::string>& lines, TBasePrinter& device) {
  TReplayer replayer(device);
  size_t number = 0;
  bool ended = false;
  try {
    for (const std::string& line : lines) {
      ++number;
      // Any line after end_doc fails before it is parsed.
      if (ended) throw EOpsFormat("a line after end_doc");
      const TOp op = ParseOpLine(line);
      if (number == 1) {
        replayer.Header(op);
      } else {
        ended = replayer.Op(op);
      }
    }
    if (!ended) {
      ++number;
      throw EOpsFormat(number == 1 ? "an empty dump" : "the dump ends without end_doc");
    }
  } catch (const EOpsFormat& e) {
    throw EOpsFormat(std::to_string(number) + ": " + e.what());
  }
}

}  // namespace render
