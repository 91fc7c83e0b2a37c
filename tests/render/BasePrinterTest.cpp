// TBasePrinter's common behaviour, through a device that records every
// primitive call and measures with a fixed-width font (each byte is as wide,
// in units, as the font's size in points).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/BasePrinter.h"

namespace {

using render::TBasePrinter;
using render::TFontSpec;

// One record per text call on the device: the bytes plus the cursor position, font index and text
// angle in force when it was drawn. Font starts at -1 so an unset record is visible.
struct TDrawnText {
  std::string Text;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Font = -1;
  int32_t Angle = 0;
};

// Implements the base's drawing hooks without output. Text goes to Texts, other primitives go to
// Calls as "Name arg arg ..." strings, and widths are bytes × Font.Size, so the default 10-point
// font gives 10 units per byte.
class TTestDevice : public TBasePrinter {
 public:
  std::vector<TDrawnText> Texts;
  std::vector<std::string> Calls;
  // Copy of the spec last passed to SetFont; TextWidth reads its Size, so changing a font slot
  // only affects measuring after SelectFont applies it.
  TFontSpec Font;
  int32_t EndDocCalls = 0;

  // Every font slot becomes a 10-point font, so all widths in the tests are 10 per byte.
  // SelectFont(0) goes through SetFont, which also sets LineHeight. Calls is cleared afterwards so
  // each test sees only its own calls.
  TTestDevice() {
    for (TFontSpec& spec : Fonts) {
      spec.Name = "Mono";
      spec.Size = 10;
    }
    SelectFont(0);
    Calls.clear();
  }

  void EndDoc() override { ++EndDocCalls; }
  // UpdateLongPage runs after the store so it sees the new orientation.
  void SetOrientation(uint8_t orientation) override {
    Orientation = orientation;
    UpdateLongPage();
  }
  void SetFont(int32_t index, const TFontSpec& spec) override {
    FontIndex = index;
    Font = spec;
    // 1.12 × the size, rounded, then converted: 10 pt gives 11.2, rounded to 11, which is 153
    // units at the default scale (see HalfWidthAndUnits).
    LineHeight = PointsToUnits(render::Rnd(spec.Size * 1.12));
    Log("SetFont", index);
  }
  void SetTextAngle(int32_t degrees) override { Log("SetTextAngle", degrees); }
  void SetTextAlign(uint8_t mode) override { Log("SetTextAlign", mode); }
  // A new page puts the cursor one line down at X 1, so the first baseline has a line's room above
  // it.
  void StartPage() override {
    X = 1;
    Y = LineHeight;
    Log("StartPage");
  }
  void EndPage() override {
    ++PageNumber;
    Log("EndPage");
  }
  int32_t TextWidth(std::string_view text) override {
    return static_cast<int32_t>(text.size()) * Font.Size;
  }
  int32_t TextHeight(std::string_view /*text*/) override { return LineHeight; }
  // The record is taken after ApplyTextPreamble, so it holds any position the preamble adjusts. X
  // then advances by the width, as a real device would, so consecutive calls sit edge to edge.
  void WriteText(std::string_view text) override {
    ApplyTextPreamble();
    Texts.push_back({std::string(text), X, Y, FontIndex, TextAngle});
    X += TextWidth(text);
  }
  // X moves left first, so the record holds the text's left edge and the cursor ends there, ready
  // for the next leftward piece.
  void WriteTextLeftward(std::string_view text) override {
    X -= TextWidth(text);
    Texts.push_back({std::string(text), X, Y, FontIndex, TextAngle});
  }
  void SetPen(uint8_t thickness, uint8_t style) override { Log("SetPen", thickness, style); }
  void HorzLine(int32_t x, int32_t y, int32_t length) override { Log("HorzLine", x, y, length); }
  void VertLine(int32_t x, int32_t y, int32_t length) override { Log("VertLine", x, y, length); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    Log("Line", x1, y1, x2, y2);
  }
  void Rectangle(int32_t x, int32_t y, int32_t w, int32_t h) override {
    Log("Rectangle", x, y, w, h);
  }
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) override {
    Log("FillRect", x, y, w, h, color);
  }
  void Circle(int32_t cx, int32_t cy, int32_t r, uint8_t fill, uint32_t fillColor,
              uint32_t penColor) override {
    Log("Circle", cx, cy, r, fill, fillColor, penColor);
  }
  void Pie(int32_t cx, int32_t cy, int32_t r, uint16_t a, uint16_t b, uint8_t fill,
           uint32_t fillColor, uint32_t penColor) override {
    Log("Pie", cx, cy, r, a, b, fill, fillColor, penColor);
  }
  void RingSector(int32_t cx, int32_t cy, int32_t r1, int32_t r2, double a, double b, uint8_t fill,
                  uint32_t fillColor) override {
    Log("RingSector", cx, cy, r1, r2, a, b, fill, fillColor);
  }
  void DrawImage(int32_t x, int32_t y, int32_t w, int32_t h, std::string_view file) override {
    Log("DrawImage", x, y, w, h);
    // Log streams only numeric arguments, so the file name is appended to the entry it just
    // pushed.
    Calls.back() += " " + std::string(file);
  }

  // The drawn texts without the empty ones NewLine writes.
  std::vector<TDrawnText> Drawn() const {
    std::vector<TDrawnText> drawn;
    for (const TDrawnText& t : Texts) {
      if (!t.Text.empty()) drawn.push_back(t);
    }
    return drawn;
  }
  // Same filtering as Drawn, keeping just the bytes so whole lines can be compared.
  std::vector<std::string> DrawnStrings() const {
    std::vector<std::string> out;
    for (const TDrawnText& t : Drawn()) out.push_back(t.Text);
    return out;
  }

 protected:
  // Logged so tests can count how many colour changes actually reached the device.
  void ApplyTextColor(uint32_t color) override { Log("TextColor", color); }
  void ApplyPenColor(uint32_t color) override { Log("PenColor", color); }

 private:
  // Each argument is written after a space. Unary + promotes uint8_t to int, so a pen style prints
  // as a number rather than a raw byte: Log("SetPen", 1, 0) gives "SetPen 1 0".
  template <typename... Args>
  void Log(std::string_view name, Args... args) {
    std::ostringstream out;
    out << name;
    ((out << ' ' << +args), ...);
    Calls.push_back(out.str());
  }
};

// Splits on whitespace runs, so word order can be compared regardless of how many separators a
// line holds.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// --- Small operations ------------------------------------------------------------

TEST(BasePrinter, InitialStateAndFontRecordLimits) {
  TTestDevice d;
  EXPECT_EQ(d.LeftMargin, 1000);
  EXPECT_EQ(d.RightMargin, 7000);
  EXPECT_EQ(d.BottomMargin, 9750);
  EXPECT_EQ(d.PageNumber, 1);
  EXPECT_EQ(d.TrademarkText.str(), "\x99");
  EXPECT_EQ(d.CopySignText.str(), "\xA9");

  // The spec's text fields are bounded: a 40-byte name keeps 35 bytes, a 9-byte style keeps 7. The
  // trademark field keeps two bytes.
  TFontSpec spec;
  spec.Name = std::string(40, 'n');
  spec.Style = "BIUBIUBIU";
  EXPECT_EQ(spec.Name.size(), 35u);
  EXPECT_EQ(spec.Style.str(), "BIUBIUB");
  d.TrademarkText = "(TM)";
  EXPECT_EQ(d.TrademarkText.str(), "(T");
}

// Ties go to the even neighbour, NaN gives 0, and values beyond the int32 range saturate at its
// limits.
TEST(BasePrinter, Rounding) {
  const struct {
    double In;
    int32_t Out;
  } cases[] = {{0.5, 0},   {1.5, 2}, {2.5, 2},          {-0.5, 0},
               {-1.5, -2}, {NAN, 0}, {1e20, INT32_MAX}, {-1e20, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(render::Rnd(c.In), c.Out) << c.In;
}

TEST(BasePrinter, NewLineTable) {
  const struct {
    double Lines;
    int32_t LineHeight;
    int32_t StartY;
    bool Aborted;
    int32_t EndX;
    int32_t EndY;
  } cases[] = {
      {0, 153, 2000, false, 3000, 2000},  // nothing at all
      {-1, 153, 2000, false, 3000, 2000},
      {1, 153, 2000, true, 3000, 2000},  // aborted output stays put
      {1.5, 153, 2000, false, 1, 2230},  // 229.5 rounds to even
      {1.5, 3, 2000, false, 1, 2004},    // 4.5 rounds to even
      {2.5, 1, 2000, false, 1, 2002},
      {1, 153, 0, false, 1, 1153},  // the preamble first moves below the top margin
  };
  for (const auto& c : cases) {
    TTestDevice d;
    d.LineHeight = c.LineHeight;
    d.Aborted = c.Aborted;
    d.GotoXY(3000, c.StartY);
    d.NewLine(c.Lines);
    EXPECT_EQ(d.X, c.EndX) << c.Lines;
    EXPECT_EQ(d.Y, c.EndY) << c.Lines;
    // A line break that moves the cursor draws exactly one empty text; one that does nothing draws
    // none.
    EXPECT_EQ(d.Texts.size(), c.EndY == c.StartY ? 0u : 1u) << c.Lines;
  }
}

// Moves are clamped to 0..INT32_MAX on both axes: 100 − 150 stops at 0, INT32_MIN deltas do not
// wrap, and INT32_MAX + 10 stays at INT32_MAX.
TEST(BasePrinter, MoveByClampsAtZero) {
  const struct {
    int32_t X0, Y0, DX, DY, X, Y;
  } cases[] = {{100, 100, -50, 20, 50, 120},
               {100, 100, -150, -101, 0, 0},
               {0, 0, INT32_MIN, INT32_MIN, 0, 0},
               {INT32_MAX, 5, 10, 0, INT32_MAX, 5}};
  for (const auto& c : cases) {
    TTestDevice d;
    d.GotoXY(c.X0, c.Y0);
    d.MoveBy(c.DX, c.DY);
    EXPECT_EQ(d.X, c.X);
    EXPECT_EQ(d.Y, c.Y);
  }
}

// Member pointers run one check over all four setters: −1 is refused and the field keeps its
// value, while 0 and 1234 are stored as given.
TEST(BasePrinter, MarginSettersIgnoreNegatives) {
  using Setter = void (TBasePrinter::*)(int32_t);
  const struct {
    Setter Set;
    int32_t TBasePrinter::*Field;
  } cases[] = {{&TBasePrinter::SetLeftMargin, &TBasePrinter::LeftMargin},
               {&TBasePrinter::SetRightMargin, &TBasePrinter::RightMargin},
               {&TBasePrinter::SetTopMargin, &TBasePrinter::TopMargin},
               {&TBasePrinter::SetBottomMargin, &TBasePrinter::BottomMargin}};
  for (const auto& c : cases) {
    TTestDevice d;
    (d.*c.Set)(-1);
    EXPECT_NE(d.*c.Field, -1);
    (d.*c.Set)(0);
    EXPECT_EQ(d.*c.Field, 0);
    (d.*c.Set)(1234);
    EXPECT_EQ(d.*c.Field, 1234);
  }
}

// Kinds 0..4 select fixed fonts. Any other kind, here 5 and −3, gets Times New Roman 12. FontIndex
// still takes the kind as passed, and colour and charset are reset to 0.
TEST(BasePrinter, SetDefaultFontKinds) {
  const struct {
    int32_t Kind;
    const char* Name;
    int32_t Size;
    const char* Style;
  } cases[] = {
      {0, "Courier", 12, ""},         {1, "Arial", 20, "B"}, {2, "Times New Roman", 12, ""},
      {3, "Arial", 10, "I"},          {4, "Arial", 8, ""},   {5, "Times New Roman", 12, ""},
      {-3, "Times New Roman", 12, ""}};
  for (const auto& c : cases) {
    TTestDevice d;
    d.SetDefaultFont(c.Kind);
    EXPECT_EQ(d.FontIndex, c.Kind);
    EXPECT_EQ(d.Font.Name.str(), c.Name);
    EXPECT_EQ(d.Font.Size, c.Size);
    EXPECT_EQ(d.Font.Style.str(), c.Style);
    EXPECT_EQ(d.Font.Color, 0u);
    EXPECT_EQ(d.Font.Charset, 0);
  }
}

// Without colour output only black and white pass; 0xFFFFFE, one step off white, is refused like
// red. With colour output every colour passes. Each applied setter logs one call, so a row sees 2
// calls or none.
TEST(BasePrinter, ColourRule) {
  const uint32_t red = 0x0000FF;
  const struct {
    bool ColorOutput;
    uint32_t Color;
    bool Applied;
  } cases[] = {{false, render::kBlack, true},
               {false, render::kWhite, true},
               {false, red, false},
               {false, 0xFFFFFE, false},
               {true, red, true},
               {true, render::kBlack, true}};
  for (const auto& c : cases) {
    TTestDevice d;
    d.ColorOutput = c.ColorOutput;
    d.TextColor = d.PenColor = 0x123456;
    d.SetTextColor(c.Color);
    d.SetPenColor(c.Color);
    const uint32_t expected = c.Applied ? c.Color : 0x123456u;
    EXPECT_EQ(d.TextColor, expected) << c.Color;
    EXPECT_EQ(d.PenColor, expected) << c.Color;
    EXPECT_EQ(d.Calls.size(), c.Applied ? 2u : 0u) << c.Color;
  }
}

// Judging by the logged calls, the box spans x 1000..5000 and y 1000..1400. Two 60-wide strips in
// 0xC0C0C0 (12632256) form the shadow, offset 50 to the right and below. Then, in the pen colour
// 0x0000FF (255), comes a pen-0 outline and a pen-1 rectangle inset by 50 on each side: 1050,
// 1050, 3900 × 300.
TEST(BasePrinter, ShadowBoxPrimitiveSequence) {
  TTestDevice d;
  d.ColorOutput = true;
  d.ShadowBox(1000, 5000, 1000, 400, 0x0000FF, 0xC0C0C0);
  const std::vector<std::string> expected = {"FillRect 5000 1050 60 400 12632256",
                                             "FillRect 1060 1400 4000 60 12632256",
                                             "PenColor 255",
                                             "SetPen 0 0",
                                             "Rectangle 1000 1000 4000 400",
                                             "SetPen 1 0",
                                             "Rectangle 1050 1050 3900 300"};
  EXPECT_EQ(d.Calls, expected);
}

// Halving truncates (11 → 5). 72 points give 1000 units before zoom and 500 at zoom 2. At 600 dpi
// and zoom 2, 1000 units become 1200 pixels; at 300 dpi they become 600. Mirroring reflects across
// the 8500-wide page only in right-to-left mode: 8500 − 1000 = 7500.
TEST(BasePrinter, HalfWidthAndUnits) {
  TTestDevice d;
  EXPECT_EQ(d.HalfWidth(11), 5);
  EXPECT_EQ(d.HalfWidth(70000), 35000);  // beyond 16 bits still centres
  d.LineHeight = 153;
  EXPECT_EQ(d.LinesToUnits(3), 459);
  EXPECT_EQ(d.PointsToUnits(72), 1000);
  EXPECT_EQ(d.PointsToUnits(11), 153);
  EXPECT_EQ(d.PixelsToUnitsX(300), 0);  // no resolution yet
  d.DpiX = 600;
  d.DpiY = 300;
  d.Zoom = 2.0;
  EXPECT_EQ(d.UnitsToPixelsX(1000), 1200);
  EXPECT_EQ(d.UnitsToPixelsY(1000), 600);
  EXPECT_EQ(d.PixelsToUnitsX(1200), 1000);
  EXPECT_EQ(d.PixelsToUnitsY(600), 1000);
  EXPECT_EQ(d.PointsToUnits(72), 500);
  EXPECT_EQ(d.MirrorX(1000), 1000);
  d.RightToLeft = true;
  EXPECT_EQ(d.MirrorX(1000), 7500);
}

// Positions are 1-based and Last is inclusive. Leading blanks are skipped and pos ends on the byte
// after the word: "  ab cd" from 1 gives "ab" and pos 5. Blanks up to Last give an empty word and
// pos Last + 1. Pos 0 and a Last past the end still read "ab" and stop at 3. The word is always
// overwritten.
TEST(BasePrinter, NextWord) {
  const struct {
    const char* Text;
    int32_t Pos, Last;
    const char* Word;
    int32_t After;
  } cases[] = {{"  ab cd", 1, 7, "ab", 5},
               {"  ab cd", 5, 7, "cd", 8},
               {"abcdef", 1, 3, "abc", 4},
               {"ab   ", 3, 5, "", 6},
               {"ab", 0, 99, "ab", 3}};
  for (const auto& c : cases) {
    int32_t pos = c.Pos;
    std::string word = "stale";
    TBasePrinter::NextWord(c.Text, pos, c.Last, word);
    EXPECT_EQ(word, c.Word) << c.Text << " " << c.Pos;
    EXPECT_EQ(pos, c.After) << c.Text << " " << c.Pos;
  }
}

// With these arguments the first point lies 50 units from the centre at 90°, the second 100 units
// at 180°.
TEST(BasePrinter, PolarPoints) {
  int32_t xa = 0, ya = 0, xb = 0, yb = 0;
  TBasePrinter::PolarPoints(500, 500, 100, 50, 90, 180, xa, ya, xb, yb);
  EXPECT_EQ(xa, 500);
  EXPECT_EQ(ya, 450);  // y grows downwards, so up is smaller
  EXPECT_EQ(xb, 400);
  EXPECT_EQ(yb, 500);
}

// One WriteChars draws at most 255 characters, so 300 is cut to 255. Once Aborted is set, text
// calls draw nothing, and CheckAbort reports the abort and ends the document exactly once.
TEST(BasePrinter, AbortAndRepeatedChars) {
  TTestDevice d;
  d.WriteChars('-', 300);
  d.WriteChars('=', 3);
  ASSERT_EQ(d.Texts.size(), 2u);
  EXPECT_EQ(d.Texts[0].Text, std::string(255, '-'));
  EXPECT_EQ(d.Texts[1].Text, "===");
  EXPECT_FALSE(d.CheckAbort());
  EXPECT_EQ(d.EndDocCalls, 0);

  d.Aborted = true;
  d.WriteChars('-', 3);
  d.WriteLine("x", 1);
  EXPECT_EQ(d.Texts.size(), 2u);
  EXPECT_TRUE(d.CheckAbort());
  EXPECT_EQ(d.EndDocCalls, 1);
}

// The first and third flags become ColorOutput and RightToLeft. A non-empty separator clears
// NoSeparator, an empty one sets it.
TEST(BasePrinter, BeginDocSetsSeparatorMode) {
  TTestDevice d;
  EXPECT_TRUE(d.BeginDoc(true, 100, true, " ", 1));
  EXPECT_TRUE(d.ColorOutput);
  EXPECT_TRUE(d.RightToLeft);
  EXPECT_FALSE(d.NoSeparator);
  EXPECT_EQ(d.PaperSize, 0);  // the PDF device reads the paper size, not the base
  d.BeginDoc(false, 100, false, "", 0);
  EXPECT_TRUE(d.NoSeparator);
}

// --- Centring and alignment --------------------------------------------------

TEST(BasePrinter, CentringVariants) {
  // Page 8500 wide, margins 6000..7000, "abcd" 40 wide.
  const struct {
    const char* Name;
    void (*Write)(TTestDevice&);
    int32_t X;
    int32_t EndY;
  } cases[] = {
      {"page centre ignores margins", [](TTestDevice& d) { d.WriteCentered("abcd", 2000, 1); },
       4230, 2153},
      {"margin centre", [](TTestDevice& d) { d.WriteCenteredInMargins("abcd", 2000, 0); }, 6480,
       2000},
      {"at a point", [](TTestDevice& d) { d.WriteCenteredAt("abcd", 300, 2000); }, 280, 2000},
      {"right aligned", [](TTestDevice& d) { d.WriteRight("abcd", 6500, 2000, 100); }, 6560, 2000},
  };
  // Page centring ignores the margins: (8500 − 40) / 2 = 4230, and that call also moves one line
  // down to 2153. Margin centring: 6000 + (1000 − 40) / 2 = 6480. Centring at 300: 300 − 20 = 280.
  // Right alignment at 6500 with 100: 6500 + 100 − 40 = 6560. No variant leaves a margin changed.
  for (const auto& c : cases) {
    TTestDevice d;
    d.LeftMargin = 6000;
    d.RightMargin = 7000;
    d.LineHeight = 153;
    c.Write(d);
    ASSERT_FALSE(d.Drawn().empty()) << c.Name;
    EXPECT_EQ(d.Drawn()[0].X, c.X) << c.Name;
    EXPECT_EQ(d.Drawn()[0].Y, 2000) << c.Name;
    EXPECT_EQ(d.Y, c.EndY) << c.Name;
    EXPECT_EQ(d.LeftMargin, 6000) << c.Name;
  }
}

// --- Sentence ends and paragraphs --------------------------------------------

TEST(BasePrinter, IsSentenceEndTable) {
  // Ends are words closing with . ? or !, optionally followed by a quote. Listed abbreviations,
  // words with an inner period, and single bytes are not ends.
  const struct {
    const char* Word;
    bool End;
  } cases[] = {
      {"end.", true},  {"end.\"", true}, {"Why?", true},  {"Go!", true},  {"Hans.", true},
      {"Mr.", false},  {"Dr.", false},   {"Mrs.", false}, {"Ud.", false}, {"bzw.", false},
      {"a.b.", false}, {"x", false},     {".", false},    {"end", false}, {"end\"", false},
      {"s.", false},  // a substring of the abbreviation list
  };
  TTestDevice d;
  for (const auto& c : cases) EXPECT_EQ(d.IsSentenceEnd(c.Word), c.End) << c.Word;
}

// Writes `text` as a plain paragraph across the whole default width.
std::vector<std::string> Paragraph(TTestDevice& d, const char* text, int32_t right = 7000) {
  d.GotoXY(1000, 2000);
  // Indent 0, no label, text from x 1000 to `right`, single spacing.
  d.WriteParagraph(0, "", 1000, text, right, 1);
  return d.DrawnStrings();
}

// The whole sentence fits on one line. The separator is doubled after "end.", "words?" and the
// quoted "so.", but not after "Mr." or "a.b.". The last word still gets its trailing separator.
TEST(BasePrinter, SentenceEndsGetTwoSeparators) {
  TTestDevice d;
  d.BeginDoc(false, 100, false, " ", 0);
  EXPECT_EQ(Paragraph(d, "One end. Two words? Mr. Smith said \"so.\" a.b. x"),
            std::vector<std::string>{"One end.  Two words?  Mr. Smith said \"so.\"  a.b. x "});

  // Bullet paragraphs double the separator too, cut to two bytes.
  const struct {
    const char* Separator;
    const char* Line;
  } cases[] = {{" ", "a b.  c "}, {"-", "a-b.--c-"}, {"--", "a--b.--c--"}};
  // The doubled separator is cut to two bytes: " " and "-" double to two, while "--" stays "--"
  // rather than "----".
  for (const auto& c : cases) {
    TTestDevice bullets;
    bullets.BeginDoc(false, 100, false, c.Separator, 0);
    bullets.GotoXY(1000, 2000);
    bullets.WriteBulletParagraph(0, "", 0, 1000, "a b. c", 7000, 1, nullptr, 0);
    EXPECT_EQ(bullets.DrawnStrings(), std::vector<std::string>{c.Line}) << c.Separator;
  }
}

// "aaaa bbbb " is 100 wide and fills 1000..1100. A lone ":" stays on the full line even though it
// overflows. A plain word or "::" wraps to the next line instead.
TEST(BasePrinter, LoneColonStaysOnTheLine) {
  // "aaaa bbbb " fills 1000..1100 exactly; the next word overflows.
  const struct {
    const char* Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"aaaa bbbb : cc", {"aaaa bbbb : ", "cc "}},
      {"aaaa bbbb x cc", {"aaaa bbbb ", "x cc "}},
      {"aaaa bbbb :: cc", {"aaaa bbbb ", ":: cc "}},
  };
  for (const auto& c : cases) {
    TTestDevice d;
    d.BeginDoc(false, 100, false, " ", 0);
    EXPECT_EQ(Paragraph(d, c.Text, 1100), c.Lines) << c.Text;
  }
}

// The label hangs at the text start plus the indent, 1000 − 200 = 800. The text lines begin at
// 1000, and with spacing 2 the second line sits two line heights down. The margins are restored
// afterwards.
TEST(BasePrinter, ParagraphLabelAndLines) {
  TTestDevice d;
  d.BeginDoc(false, 100, false, " ", 0);
  d.LeftMargin = 500;
  d.GotoXY(0, 2000);
  d.WriteParagraph(-200, "1.", 1000, "aaaa bbbb cccc", 1100, 2);
  const std::vector<TDrawnText> drawn = d.Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].Text, "1.");
  EXPECT_EQ(drawn[0].X, 800);  // hanging label
  EXPECT_EQ(drawn[1].X, 1000);
  EXPECT_EQ(drawn[1].Text, "aaaa bbbb ");
  EXPECT_EQ(drawn[2].Y, 2000 + 2 * d.LineHeight);
  EXPECT_EQ(d.LeftMargin, 500);
  EXPECT_EQ(d.RightMargin, 7000);
}

// --- Bullet paragraphs -------------------------------------------------------

TEST(BasePrinter, BulletModes) {
  // Left 2000; the bullet "*" is 10 wide.
  const struct {
    uint8_t Mode;
    int32_t Indent;
    int32_t BulletX;
    bool Blanks;
    int32_t TextX;
  } cases[] = {
      {0, 300, 2300, false, 2310}, {0, -300, 1700, false, 2000},
      {1, 300, 2445, false, 2455}, {1, -300, 1845, false, 2000},
      {2, 300, 2500, false, 2510}, {2, -300, 1900, false, 2000},
      {0, 0, 2000, true, 2030},    {1, 0, 1995, true, 2025},
      {2, 0, 2000, true, 2030},  // the bullet's field ends at the margin     {7, -300, -1, false,
                                 // 2000},  // unknown mode: no bullet
  };
  // From the table: bullet at left + indent for mode 0 (2300), shifted for modes 1 and 2. Text
  // follows the 10-wide bullet (2310, 2455, 2510) or, with a negative indent, starts at the left
  // edge 2000. With indent 0 a separate two-blank text (20 wide) follows the bullet: 2000 + 10 +
  // 20 = 2030.
  for (const auto& c : cases) {
    TTestDevice d;
    d.BeginDoc(false, 100, false, " ", 0);
    d.LeftMargin = 0;
    d.GotoXY(0, 3000);
    d.WriteBulletParagraph(c.Indent, "*", c.Mode, 2000, "word", 7000, 1, nullptr, 0);
    const std::vector<TDrawnText> drawn = d.Drawn();
    size_t next = 0;
    // A negative BulletX means the row expects no bullet text.
    if (c.BulletX >= 0) {
      ASSERT_EQ(drawn.at(next).Text, "*");
      EXPECT_EQ(drawn[next++].X, c.BulletX) << +c.Mode << " " << c.Indent;
    }
    if (c.Blanks) {
      EXPECT_EQ(drawn.at(next++).Text, "  ");
    }
    ASSERT_EQ(drawn.at(next).Text, "word ");
    EXPECT_EQ(drawn[next].X, c.TextX) << +c.Mode << " " << c.Indent;
  }
}

// Valid slots 3 and 1 are used for the bullet. Slot 0, negative and out-of-range indexes fall back
// to the current font 1. Text is drawn in font 1 and FontIndex is back to 1 afterwards.
TEST(BasePrinter, BulletFontIsSelectedAndRestored) {
  const struct {
    int32_t BulletFont;
    int32_t Drawn;
  } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}, {99, 1}};
  for (const auto& c : cases) {
    TTestDevice d;
    d.BeginDoc(false, 100, false, " ", 0);
    d.SelectFont(1);
    d.GotoXY(1000, 2000);
    d.WriteBulletParagraph(-200, "o", 0, 1000, "text", 7000, 1, nullptr, c.BulletFont);
    const std::vector<TDrawnText> drawn = d.Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].Font, c.Drawn) << c.BulletFont;
    EXPECT_EQ(drawn[1].Font, 1) << c.BulletFont;
    EXPECT_EQ(d.FontIndex, 1);
  }
}

// 5000 − 2 × 153 = 4694. A start at or past it calls the break before any text, and drawing
// continues from the callback's Y 1000. The callback sees the report's own margins, not the
// paragraph's.
TEST(BasePrinter, PageBreakComesBeforeAnythingIsDrawn) {
  // LineHeight 153, BreakY 5000: the threshold is 4694.
  const struct {
    int32_t StartY;
    bool Breaks;
  } cases[] = {{4694, true}, {4693, false}, {9000, true}, {1000, false}};
  for (const auto& c : cases) {
    TTestDevice d;
    d.BeginDoc(false, 100, false, " ", 0);
    d.BreakY = 5000;
    d.LeftMargin = 500;
    d.RightMargin = 8000;
    d.GotoXY(1, c.StartY);
    int32_t breaks = 0;
    auto pageBreak = [&] {
      ++breaks;
      EXPECT_TRUE(d.Texts.empty());
      EXPECT_EQ(d.LeftMargin, 500);  // the report code sees its own margins
      EXPECT_EQ(d.RightMargin, 8000);
      d.GotoXY(1, 1000);
    };
    d.WriteBulletParagraph(-200, "*", 0, 1500, "a few words", 6000, 1, pageBreak, 0);
    EXPECT_EQ(breaks, c.Breaks ? 1 : 0) << c.StartY;
    ASSERT_FALSE(d.Texts.empty());
    EXPECT_EQ(d.Texts[0].Y, c.Breaks ? 1000 : c.StartY) << c.StartY;
    EXPECT_EQ(d.LeftMargin, 500);
    EXPECT_EQ(d.RightMargin, 8000);
  }
}

TEST(BasePrinter, PageBreakBetweenLinesOfABulletParagraph) {
  TTestDevice d;
  d.BeginDoc(false, 100, false, " ", 0);
  d.BreakY = 5000;
  // Start 5000 − 459 = 4541. The first line fits below the 4694 threshold; the second would land
  // on it, so the break comes after one drawn line.
  d.GotoXY(1000, 5000 - 3 * d.LineHeight);
  size_t drawnAtBreak = 0;
  auto pageBreak = [&] {
    drawnAtBreak = d.Drawn().size();
    d.GotoXY(1, 1000);
  };
  // Each line holds two words of four letters: 2 × 50 + 20 reserve.
  d.WriteBulletParagraph(0, "", 0, 1000, "aaaa bbbb cccc dddd", 1120, 1, pageBreak, 0);
  const std::vector<TDrawnText> drawn = d.Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawnAtBreak, 1u);
  EXPECT_EQ(drawn[0].Text, "aaaa bbbb ");
  EXPECT_EQ(drawn[1].Text, "cccc dddd ");
  // After the break the line returns to the paragraph's left edge 1000, not the callback's X 1.
  EXPECT_EQ(drawn[1].X, 1000);
  EXPECT_EQ(drawn[1].Y, 1000);
}

// In right-to-left mode each separator precedes its word, a sentence end still doubles it ("
// two."), and nothing trails the last word.
TEST(BasePrinter, RightToLeftPutsSeparatorsBeforeWords) {
  TTestDevice d;
  d.BeginDoc(false, 100, true, " ", 0);
  d.GotoXY(1000, 2000);
  d.WriteBulletParagraph(0, "", 0, 1000, "one two. three", 7000, 1, nullptr, 0);
  EXPECT_EQ(d.DrawnStrings(), std::vector<std::string>{" one  two. three"});
}

// At 10 per byte the two 2-byte characters are 20 wide each and "abc" is 30. A right edge of 1045
// holds 1040 but not 1070, so the ASCII run wraps whole. Bullet rows add the 20-unit reserve to
// match.
TEST(BasePrinter, NoSeparatorLaysCharactersEdgeToEdge) {
  // Code page 936: two ideographs and an ASCII run; 20 + 20 + 30 wide.
  const std::string text =
      "\xC4\xE3\xBA\xC3"
      "abc";
  const struct {
    int32_t Right;
    std::vector<std::string> Lines;
  } cases[] = {{2000, {text}}, {1045, {"\xC4\xE3\xBA\xC3", "abc"}}};
  for (const auto& c : cases) {
    for (const bool bullets : {false, true}) {
      TTestDevice d;
      d.BeginDoc(false, 100, false, "", 0);
      d.SetCodePage(936);
      d.GotoXY(1000, 2000);
      if (bullets) {
        // Bullet lines keep two blanks' room free.
        d.WriteBulletParagraph(0, "", 0, 1000, text.c_str(), c.Right + 20, 1, nullptr, 0);
      } else {
        d.WriteParagraph(0, "", 1000, text.c_str(), c.Right, 1);
      }
      EXPECT_EQ(d.DrawnStrings(), c.Lines) << c.Right << " " << bullets;
    }
  }
}

// --- Text on a circle ------------------------------------------------------------

TEST(BasePrinter, ArcTextRunsLeftToRight) {
  const struct {
    double Angle;
    bool Outside;
    int Turn;             // +1 counter-clockwise: the text angle grows character by character
    int32_t MiddleAngle;  // of the middle character: 0 upright, 180 upside down
  } cases[] = {{270, false, +1, 180},
               {90, false, -1, 0},
               {270, true, +1, 0},
               {90, true, -1, -180},
               {450, false, -1, 0}};
  const int32_t cx = 4000, cy = 5000, radius = 500;
  for (const auto& c : cases) {
    TTestDevice d;
    d.LeftMargin = d.TopMargin = 0;
    d.Fonts[0].Size = 100;
    d.SelectFont(0);
    d.WriteArcText(cx, cy, radius, c.Angle, "ABCDE", c.Outside);
    const std::vector<TDrawnText> drawn = d.Drawn();
    ASSERT_EQ(drawn.size(), 5u) << c.Angle;
    // Outside text sits farther out by 0.7 of a line height.
    const double expectedRadius = radius + (c.Outside ? render::Rnd(d.LineHeight * 0.7) : 0);
    double previousX = -1e9;
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].Text, std::string(1, "ABCDE"[i]));
      // The middle of the baseline, half a character along the text's direction.
      const double t = drawn[i].Angle * std::numbers::pi / 180;
      const double mx = drawn[i].X + 50 * std::cos(t);
      const double my = drawn[i].Y - 50 * std::sin(t);
      // The baseline middle of each character lies on the expected circle within 3 units, and
      // successive middles move rightward.
      EXPECT_NEAR(std::hypot(mx - cx, my - cy), expectedRadius, 3) << c.Angle << " " << i;
      EXPECT_GT(mx, previousX) << c.Angle << " " << i;
      previousX = mx;
      if (i > 0) {
        EXPECT_GT((drawn[i].Angle - drawn[i - 1].Angle) * c.Turn, 0) << c.Angle << " " << i;
      }
    }
    EXPECT_NEAR(drawn[2].Angle, c.MiddleAngle, 5) << c.Angle;
    // The text angle is reset to 0 at the end, and that reset is the last logged call.
    EXPECT_EQ(d.TextAngle, 0);
    EXPECT_EQ(d.Calls.back(), "SetTextAngle 0");
  }
}

TEST(BasePrinter, ArcTextDegenerateCircles) {
  // A zero or negative radius draws and logs nothing.
  for (const int32_t radius : {0, -5}) {
    TTestDevice d;
    d.WriteArcText(4000, 5000, radius, 90, "ABC", false);
    EXPECT_TRUE(d.Texts.empty());
    EXPECT_TRUE(d.Calls.empty());
  }
  // Far wider than the circle: every step is clamped to a quarter turn.
  TTestDevice d;
  d.LeftMargin = d.TopMargin = 0;
  d.Fonts[0].Size = 100;
  d.SelectFont(0);
  // Characters 100 wide on a radius of 40 would need more than a quarter turn each. The checks
  // only require the angle to keep falling, the points to stay within radius plus half a character
  // of the centre, and the angles to stay within ±720.
  d.WriteArcText(4000, 5000, 40, 90, "WIDE TEXT", false);
  ASSERT_EQ(d.Texts.size(), 9u);
  for (size_t i = 1; i < d.Texts.size(); ++i) {
    EXPECT_LT(d.Texts[i].Angle, d.Texts[i - 1].Angle) << i;  // still stepping clockwise
  }
  for (const TDrawnText& t : d.Texts) {
    EXPECT_LE(std::abs(t.X - 4000), 40 + 50);
    EXPECT_LE(std::abs(t.Y - 5000), 40 + 50);
    EXPECT_LE(std::abs(t.Angle), 720);
  }
}

// --- Properties over random paragraphs -------------------------------------------

struct TRandomParagraph {
  std::vector<std::string> Words;
  std::string Text;
  int32_t Left = 0;
  int32_t Right = 0;
};

// Up to 60 words, each with a 1-in-20 chance per kind. Kind 0 is a lone ":". Kind 1 is 20–40
// letters, up to 400 wide, which may not fit a line as narrow as 60. Kind 2 ends a sentence, kind
// 3 becomes "Mr.", and the rest are 1–12 letters. One to three blanks follow each word, so
// collapsing of blank runs is exercised too.
TRandomParagraph MakeParagraph(std::mt19937& rng) {
  TRandomParagraph p;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int count = pick(0, 60);
  for (int i = 0; i < count; ++i) {
    std::string word;
    const int kind = pick(0, 19);
    if (kind == 0) {
      word = ":";
    } else {
      const int length = kind == 1 ? pick(20, 40) : pick(1, 12);
      for (int k = 0; k < length; ++k) word.push_back(static_cast<char>('a' + pick(0, 25)));
      if (kind == 2) word += ".";
      if (kind == 3) word = "Mr.";
    }
    p.Words.push_back(word);
    p.Text += word + std::string(static_cast<size_t>(pick(1, 3)), ' ');
  }
  p.Left = pick(0, 3000);
  p.Right = p.Left + pick(60, 3000);
  return p;
}

// A line may pass the right margin only when it is one word that fits
// nowhere (with the room a bullet line keeps free) or it ends with a lone ":".
bool FitsOrIsExcused(const TDrawnText& t, int32_t right, int32_t width, int32_t reserve) {
  // Example: a 25-letter word needs 250 (+20 on bullet lines), so with 200 left before `right` it
  // may overhang.
  if (t.X + width <= right) return true;
  const std::vector<std::string> words = WordsOf(t.Text);
  if (words.size() == 1 && static_cast<int32_t>(words[0].size()) * 10 + reserve > right - t.X) {
    return true;
  }
  return !words.empty() && words.back() == ":";
}

TEST(BasePrinterProperty, ParagraphsKeepWordsAndMargins) {
  // A fixed seed makes failures reproducible. Odd runs use bullet paragraphs, and right-to-left
  // runs (run % 4 == 3) are always bullet runs.
  std::mt19937 rng(20240607);
  for (int run = 0; run < 300; ++run) {
    const TRandomParagraph p = MakeParagraph(rng);
    const bool bullets = run % 2 == 1;
    const bool rightToLeft = run % 4 == 3;
    TTestDevice d;
    d.BeginDoc(false, 100, rightToLeft, " ", 0);
    d.LeftMargin = 0;
    d.GotoXY(p.Left, 2000);
    if (bullets) {
      d.WriteBulletParagraph(0, "", 0, p.Left, p.Text.c_str(), p.Right, 1, nullptr, 0);
    } else {
      d.WriteParagraph(0, "", p.Left, p.Text.c_str(), p.Right, 1);
    }
    std::vector<std::string> words;
    for (const TDrawnText& t : d.Drawn()) {
      for (const std::string& w : WordsOf(t.Text)) words.push_back(w);
      // Trailing separators may overhang in plain paragraphs; bullet lines
      // reserve room for them.
      std::string shown = t.Text;
      // An all-blank line makes find_last_not_of return npos, and npos + 1 wraps to 0, erasing the
      // whole string.
      if (!bullets) shown.erase(shown.find_last_not_of(' ') + 1);
      const int32_t width = static_cast<int32_t>(shown.size()) * 10;
      EXPECT_TRUE(FitsOrIsExcused(t, p.Right, width, bullets ? 20 : 0))
          << "run " << run << ": \"" << t.Text << "\" at " << t.X << " > " << p.Right;
    }
    // WordsOf ignores separator counts, so this checks that no word was lost, split, duplicated or
    // reordered.
    EXPECT_EQ(words, p.Words) << "run " << run;
  }
}

TEST(BasePrinterProperty, BulletLinesStayAboveTheBreak) {
  std::mt19937 rng(7);
  int32_t totalBreaks = 0;
  for (int run = 0; run < 300; ++run) {
    const TRandomParagraph p = MakeParagraph(rng);
    TTestDevice d;
    d.BeginDoc(false, 100, run % 2 == 1, " ", 0);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    d.TopMargin = pick(0, 2000);
    // At least three line heights below the top margin keeps the threshold at least one line below
    // it, so a line fits after every break. The start Y may lie past the break, forcing an
    // immediate one.
    d.BreakY = d.TopMargin + d.LineHeight * pick(3, 12) + pick(0, 152);
    const int32_t threshold = d.BreakY - 2 * d.LineHeight;
    d.GotoXY(p.Left, pick(d.TopMargin, d.BreakY + 500));
    // The break may only be requested once Y has reached the threshold. The callback then ends and
    // starts a page and returns to the top margin.
    auto pageBreak = [&] {
      EXPECT_GE(d.Y, threshold);
      ++totalBreaks;
      d.EndPage();
      d.StartPage();
      d.GotoXY(1, d.TopMargin);
    };
    d.WriteBulletParagraph(-150, "\x95", static_cast<uint8_t>(run % 3), p.Left, p.Text.c_str(),
                           p.Right, pick(1, 2), pageBreak, 0);
    std::vector<std::string> words;
    for (const TDrawnText& t : d.Drawn()) {
      EXPECT_LT(t.Y, threshold) << "run " << run << ": \"" << t.Text << "\"";
      for (const std::string& w : WordsOf(t.Text)) {
        // Skip the bullet text so only paragraph words are compared.
        if (w != "\x95") words.push_back(w);
      }
    }
    EXPECT_EQ(words, p.Words) << "run " << run;
  }
  // More than 100 breaks over 300 runs shows the break path was actually exercised.
  EXPECT_GT(totalBreaks, 100);
}

}  // namespace
