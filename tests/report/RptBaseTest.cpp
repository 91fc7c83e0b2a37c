// The report engine base on the recording device: page header and footer
// layout, text blocks and their page breaks, fixed columns, the option table,
// fonts from the settings and the DISC letters. Positions are read back from
// the recorded ops.

#include "report/RptBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/VTAKonst.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "support/TempDir.h"

namespace {

using report::TQorReportBase;
using report::TTextBlockLayout;

// Every font a face with standard metrics, each slot its own size.
const char* const kFonts[] = {"\"Arial\",24,BOLD,0",
                              "\"Arial\",20,BOLD,0",
                              "\"Arial\",16,BOLD,0",
                              "\"Times New Roman\",11,,0",
                              "\"Arial\",28,,0",
                              "\"Arial\",18,,0",
                              "\"Arial\",14,,0",
                              "\"Times New Roman\",12,,0",
                              "\"Times New Roman\",11,,0",
                              "\"Arial\",12,BOLD,0",
                              "\"Arial\",10,ITALIC,0",
                              "\"Arial\",9,BOLD,0",
                              "\"Arial\",8,,0",
                              "\"Arial\",8,,0",
                              "\"Arial\",8,,0",
                              "\"Times New Roman\",8,,0",
                              "\"Arial\",9,,0",
                              "\"Times New Roman\",12,ITALIC,0"};

// One recorded text op flattened for assertions: its position, point size, face name, string and
// the page it landed on, kept in the order the device recorded them.
struct TText {
  int64_t X, Y, Size;
  std::string Font, Text;
  int64_t Page;
};

// Each test gets its own settings holding all 18 font slots, a recording device and a report bound
// to that device with fonts loaded. Tests that need a clean dump build a fresh device and must
// repeat SetDevice and InitFonts, because InitFonts installs the fonts on whichever device is
// bound at that moment.
class RptBaseTest : public ::testing::Test {
 protected:
  RptBaseTest() {
    // Slots are numbered from 1, so slot n reads kFonts[n - 1]; the settings must be written
    // before InitFonts in the constructor body reads them.
    for (int slot = 1; slot <= 18; ++slot) {
      settings.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot), kFonts[slot - 1]);
    }
    // A false first argument gives the monochrome device that BoxColoursOnlyInColour relies on; a
    // colour device there is begun with true.
    device.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(device);
    report.InitFonts();
  }

  // Hands raw KEY=value lines to the report's option table, which PageHeader, FinishPage and
  // PrintTextBlock then consult.
  void Options(const std::vector<std::string>& lines) { report.LoadOptions(lines); }

  // Parses every dumped line and keeps only those whose op field equals name, in recording order;
  // lines without an op field are skipped rather than failing.
  std::vector<render::TOp> Ops(std::string_view name) const {
    std::vector<render::TOp> ops;
    for (const std::string& line : device.Lines()) {
      render::TOp op = render::ParseOpLine(line);
      if (op.Has("op") && op.Text("op") == name) ops.push_back(op);
    }
    return ops;
  }

  // Reads from the fixture device only, so tests that switch to a fresh device walk that device's
  // lines themselves.
  std::vector<TText> Texts() const {
    std::vector<TText> texts;
    for (const render::TOp& op : Ops("text")) {
      texts.push_back({op.Int("x"), op.Int("y"), op.Int("size"), op.Text("font"), op.Text("text"),
                       op.Int("page")});
    }
    return texts;
  }

  // Line height and width of a text in a font slot, as the device measures.
  int32_t LineHeightOf(int32_t slot) {
    // Selecting a slot here changes the device's current font, so this is only called for
    // measuring, never between report calls that draw.
    device.SelectFont(slot);
    return device.LineHeight;
  }
  int32_t WidthIn(int32_t slot, std::string_view text) {
    device.SelectFont(slot);
    return device.TextWidth(text);
  }

  // Runs a text block on a page opened by the header.
  void Block(const std::string& text, const TTextBlockLayout& layout, int32_t slot = 9) {
    report.Text.OpenText(text);
    report.PageHeader(false, false);
    report.UseFont(slot);
    report.PrintTextBlock(layout);
  }

  // Members are built in declaration order, so settings and device exist before the report's
  // constructor receives them; language 0 and an empty config info are used unless a test builds
  // its own report.
  Cfg2::TSectionedConfigFile settings{Cfg2::CreateEmpty, "", 0};
  render::TRecordDevice device;
  TQorReportBase report{0, report::TConfigInfo{}, settings};
};

// Strips trailing blanks only, because some dumped texts carry padding after the last word;
// leading blanks are kept.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// --- The engine's edge cases ---------------------------------------------------------

TEST_F(RptBaseTest, HeaderLineTakesFontDigitAndGap) {
  // The leading digit picks slot 2 for the first line, "/3" asks for three extra gaps after it,
  // and "|" starts a second header line.
  Options({"SECTIONHEADER=2Personal Profile/3|Second"});
  report.PageHeader(false, false);
  const std::vector<TText> texts = Texts();
  // Exactly two texts: the digit and the "/3" are consumed and never printed.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "Personal Profile");
  EXPECT_EQ(texts[0].Size, 20);  // slot 2
  EXPECT_EQ(texts[1].Text, "Second");
  EXPECT_EQ(texts[1].Size, 24);  // HEADERLINE2FONT defaults to slot 1
  // 120 + 3 x 120 of space, then the second line's own line height.
  EXPECT_EQ(texts[1].Y - texts[0].Y, 120 + 3 * 120 + LineHeightOf(1));
  // Centred between SECTIONHEADERLEFTM (500) and the page width less it.
  EXPECT_LE(std::abs(texts[0].X + WidthIn(2, "Personal Profile") / 2 - device.PageWidth / 2), 1);
}

// A header line too wide for its slot is drawn at the largest point size whose width plus 400 fits
// between the two 500 margins, never below 12 points, and the slot's configured size is left
// untouched.
TEST_F(RptBaseTest, WideHeaderShrinksButNeverBelowTwelvePoints) {
  const std::string fits = "A header a little too wide for slot one at twenty four";
  const std::string never = std::string(150, 'W');
  // The first line is just too wide at 24 points; 150 capital W cannot fit even at 12, so it shows
  // the floor.
  for (const std::string& line : {fits, never}) {
    SCOPED_TRACE(line);
    // A fresh device per case keeps each case's ops apart, and the report is rebound and refitted
    // with fonts before options are loaded.
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    Options({"SECTIONHEADER=1" + line});
    report.PageHeader(false, false);
    // Takes the first text op of the header; a default op is returned if none was recorded, so the
    // size checks then fail instead of crashing.
    const render::TOp text = [&] {
      for (const std::string& l : fresh.Lines()) {
        render::TOp op = render::ParseOpLine(l);
        if (op.Has("op") && op.Text("op") == "text") return op;
      }
      return render::TOp();
    }();
    const int64_t size = text.Int("size");
    EXPECT_GE(size, 12);
    EXPECT_LT(size, 24);
    // Resizes slot 1 on the fresh device only after the header is recorded, so it measures without
    // changing what was drawn.
    auto width = [&](int64_t points) {
      render::TFontSpec spec = fresh.Fonts[1];
      spec.Size = static_cast<int32_t>(points);
      fresh.SetFont(1, spec);
      return fresh.TextWidth(line);
    };
    const int32_t box = fresh.PageWidth - 2 * 500;
    if (line == never) {
      EXPECT_EQ(size, 12);
    } else {
      // Together with the next check this pins the size as the largest that fits: the chosen size
      // fits the box and one point more does not.
      EXPECT_LE(width(size) + 400, box);
      EXPECT_GT(width(size + 1) + 400, box);
    }
    // The slot keeps its configured size.
    EXPECT_EQ(fresh.Fonts[1].Size, 24);
  }
}

TEST_F(RptBaseTest, CopyrightPartsAndPageNumberSitLeftCentreRight) {
  Options({"COPYRIGHT=Left part|Middle part", "PRINTPAGENO=TRUE"});
  report.PageHeader(false, false);
  report.FinishPage();
  const std::vector<TText> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  const int64_t y = device.BottomMargin + 200;
  for (const TText& text : texts) EXPECT_EQ(text.Y, y) << text.Text;
  EXPECT_EQ(Trimmed(texts[0].Text), "Left part");
  EXPECT_EQ(texts[0].X, 500);
  EXPECT_EQ(texts[1].Text, "Middle part");
  EXPECT_LE(std::abs(texts[1].X + WidthIn(16, "Middle part") / 2 - device.PageWidth / 2), 1);
  EXPECT_EQ(texts[2].Text, "1");
  EXPECT_EQ(texts[2].Size, 9);  // slot 17
  // Right-aligned: the number's right edge lands exactly on the page width less the 500 margin.
  EXPECT_EQ(texts[2].X + WidthIn(17, "1"), device.PageWidth - 500);
}

TEST_F(RptBaseTest, HeaderSignsAndNumbers) {
  // The expected signs in the UTF-8 the dump holds, named for what the cases test.
  const std::string registered = "\xC2\xAE", trademark = "\xE2\x84\xA2";
  const struct {
    std::vector<std::string> Options;
    std::vector<std::string> Texts;
    int32_t Raise;  // of the sign, -1: by the sign's own line
  } cases[] = {
      {{"SECTIONHEADER=Profile-R"}, {"Profile", registered}, 0},
      {{"SECTIONHEADER=Brand-TM", "ATTRUP=TRUE"}, {"Brand", trademark}, -1},
      {{"SECTIONHEADER=Plain", "HEADERLINE1ATTR=2"}, {"Plain", registered}, 0},
      {{"SECTIONHEADER=Self-Reliance"}, {"Self-Reliance"}, 0},
      {{"SECTIONHEADER=2024 Results"}, {"2024 Results"}, 0},
      {{"SECTIONHEADER=Vantora\xAE Profile"}, {"Vantora", registered, " Profile"}, 20},
  };
  // Sign rules traced by the cases: a trailing "-R" or "-TM" is replaced by a separate small sign,
  // HEADERLINE1ATTR=2 appends the registered sign, a hyphenated word is kept whole, a leading
  // number is not taken as a font digit, and an inline sign byte splits the line into three texts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options[0]);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    Options(c.Options);
    report.PageHeader(false, false);
    std::vector<render::TOp> texts;
    for (const std::string& l : fresh.Lines()) {
      render::TOp op = render::ParseOpLine(l);
      if (op.Has("op") && op.Text("op") == "text") texts.push_back(op);
    }
    ASSERT_EQ(texts.size(), c.Texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].Text("text"), c.Texts[i]);
    // Even "2024 Results" stays in slot 1's 24 points, so its leading "2" did not select slot 2.
    EXPECT_EQ(texts[0].Int("size"), 24);  // slot 1 for every line here
    if (texts.size() < 2) continue;
    const render::TOp& sign = texts[1];
    EXPECT_EQ(sign.Text("font"), "Arial");
    EXPECT_EQ(sign.Int("size"), 8);
    render::TFontSpec first = fresh.Fonts[1];
    // Restores slot 1's own spec so the header text is measured in the face it was drawn in; the
    // sign must start right where that text ends.
    fresh.SetFont(1, first);
    EXPECT_EQ(sign.Int("x"), texts[0].Int("x") + fresh.TextWidth(texts[0].Text("text")));
    // The sign's 8-point face; its line height is the raise when ATTRUP is set, otherwise the
    // case's fixed raise applies (0 for a suffix, 20 for the inline byte).
    render::TFontSpec small;
    small.Name = "Arial";
    small.Size = 8;
    fresh.SetFont(1, small);
    const int64_t raise = c.Raise < 0 ? fresh.LineHeight : c.Raise;
    EXPECT_EQ(texts[0].Int("y") - sign.Int("y"), raise);
    // For the split line the left edge plus the right edge of " Profile" must equal the page
    // width, within 2 units of rounding, so the whole line including the sign is centred.
    if (texts.size() == 3) {
      // The whole line is centred, sign included.
      const int64_t right = texts[2].Int("x") + [&] {
        fresh.SetFont(1, first);
        return fresh.TextWidth(" Profile");
      }();
      EXPECT_LE(std::abs(texts[0].Int("x") + right - fresh.PageWidth), 2);
    }
  }
}

// Header styles differ only in decoration: style 0 draws two outline rects, two fills and a rule,
// style 3 one bar 50 high, style 4 nothing, while every style prints the same title, heading text
// and company lines.
TEST_F(RptBaseTest, HeaderStylesAndHeadingText) {
  report.PrintCompanyLine = true;
  report.CompanyLine = "Acme Ltd|Leeds";
  // Supplies the first name that the heading text's control byte turns into, giving "Hello Max."
  report.Names = report::MakeNameContext(true, "Max", "Roe", 0);
  const struct {
    int Style;
    size_t Rects;      // outline rectangles of the shadow box
    size_t Fills;      // shadow or bar
    size_t RuleLines;  // the rule under the header
  } cases[] = {{0, 2, 2, 1}, {3, 0, 1, 0}, {4, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Style);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    // CompanyLine is split at "|" into two printed lines, and SECTIONHEADERLEFTM moves the shadow
    // box's first rect to x 600.
    Options({"SECTIONHEADER=Title", "SECTIONTEXTFLG=TRUE", "HEADINGTEXT=Hello \x17.",
             "PRINTCOMP=TRUE", "HEADERSTYLE=" + std::to_string(c.Style), "SECTIONHEADERLEFTM=600"});
    report.PageHeader(true, false);
    size_t rects = 0, fills = 0, lines = 0;
    std::vector<std::string> texts;
    for (const std::string& l : fresh.Lines()) {
      const render::TOp op = render::ParseOpLine(l);
      if (!op.Has("op")) continue;
      const std::string& name = op.Text("op");
      if (name == "rect") {
        ++rects;
        if (rects == 1) {
          EXPECT_EQ(op.Int("x"), 600);
        }
      }
      if (name == "fill_rect") ++fills;
      if (name == "line") ++lines;
      if (name == "text") texts.push_back(Trimmed(op.Text("text")));
      if (name == "fill_rect" && c.Style == 3) {
        EXPECT_EQ(op.Int("h"), 50);
      }
    }
    EXPECT_EQ(rects, c.Rects);
    EXPECT_EQ(fills, c.Fills);
    EXPECT_EQ(lines, c.RuleLines);
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Hello Max.", "Acme Ltd", "Leeds"}));
    // The body starts below the header.
    EXPECT_GT(fresh.Y, 500);
  }
}

// Numbering continues from CurrentPage: each header and finish pair prints the current number and
// advances it by one.
TEST_F(RptBaseTest, PageNumbersRunOnFromPageToPage) {
  Options({"COPYRIGHT=x", "PRINTPAGENO=TRUE"});
  report.CurrentPage = 7;
  for (int page = 0; page < 3; ++page) {
    report.PageHeader(false, false);
    report.FinishPage();
  }
  std::vector<std::string> numbers;
  for (const TText& text : Texts()) {
    if (text.Size == 9) numbers.push_back(text.Text);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"7", "8", "9"}));
  // Three pages from 7 leave the counter at 10, ready for the next page.
  EXPECT_EQ(report.CurrentPage, 10);
}

// With the right edge set exactly to the width of "aaaa bbbb :", a lone colon that still fits
// stays on the first line, while a word of the same width position wraps.
TEST_F(RptBaseTest, ColonAtTheEndOfAFullLineStays) {
  struct TCase {
    std::string Word;
    std::string FirstLine;
  };
  const TCase cases[] = {{":", "aaaa bbbb :"}, {"dd", "aaaa bbbb"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Word);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    // With this position and the page opened straight on the device, the block prints without a
    // page header.
    Options({"SECTIONHEADERPOS=6"});
    fresh.StartPage();
    fresh.SelectFont(9);
    TTextBlockLayout layout;
    layout.LeftX = 1000;
    layout.RightX = 1000 + fresh.TextWidth("aaaa bbbb :");
    // The "]" line ends the block, so "cccc" forms the second and last line.
    report.Text.OpenText("aaaa bbbb " + c.Word + " cccc ]\n");
    report.PrintTextBlock(layout);
    std::vector<std::string> lines;
    for (const std::string& l : fresh.Lines()) {
      const render::TOp op = render::ParseOpLine(l);
      if (op.Has("op") && op.Text("op") == "text") lines.push_back(Trimmed(op.Text("text")));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.FirstLine);
  }
}

// Spacing 15 is read as one and a half lines; the baseline step is Rnd(factor times line height),
// for example a 250-unit line gives 375 at 15 and 500 at 2.
TEST_F(RptBaseTest, LineSpacingFifteenMeansOneAndAHalf) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  const struct {
    double Spacing;
    double Lines;
  } cases[] = {{1, 1.0}, {15, 1.5}, {2, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Spacing);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    Options({});
    TTextBlockLayout layout;
    layout.LeftX = 1000;
    layout.RightX = 7500;
    layout.Spacing = c.Spacing;
    report.Text.OpenText(words + "]\n");
    report.PageHeader(false, false);
    report.UseFont(9);
    // Line height is captured after UseFont(9) and before printing, from the same device the block
    // draws on.
    const int32_t lineHeight = fresh.LineHeight;
    report.PrintTextBlock(layout);
    std::vector<int64_t> ys;
    for (const std::string& l : fresh.Lines()) {
      const render::TOp op = render::ParseOpLine(l);
      if (op.Has("op") && op.Text("op") == "text") ys.push_back(op.Int("y"));
    }
    ASSERT_GE(ys.size(), 3u);
    for (size_t i = 1; i < ys.size(); ++i) {
      EXPECT_EQ(ys[i] - ys[i - 1], render::Rnd(c.Lines * lineHeight));
    }
  }
}

// Option keys are case sensitive: the lower-case entry is stored and found only under its own
// spelling, so the header never prints it.
TEST_F(RptBaseTest, LowerCaseKeyIsNotTheOption) {
  Options({"sectionheader=Quiet", "SECTIONHEADERBOXY=900"});
  EXPECT_EQ(report.GetOption("SECTIONHEADER", "none"), "none");
  EXPECT_EQ(report.GetOption("sectionheader", "none"), "Quiet");
  report.PageHeader(false, false);
  for (const TText& text : Texts()) EXPECT_NE(text.Text, "Quiet");
}

// Position 5 draws nothing, starts no page, registers no footer entries and leaves the bottom
// margin alone, only moving Y down 32 lines of slot 9.
TEST_F(RptBaseTest, PositionFiveDrawsNothingAndStartsThirtyTwoLinesDown) {
  Options({"SECTIONHEADERPOS=5", "SECTIONHEADER=Title", "COPYRIGHT=c", "PRINTPAGENO=TRUE"});
  const int32_t bottom = device.BottomMargin;
  // Only ops added by PageHeader are checked, so anything recorded earlier is ignored.
  const size_t before = device.Lines().size();
  report.PageHeader(true, false);
  for (size_t i = before; i < device.Lines().size(); ++i) {
    const render::TOp op = render::ParseOpLine(device.Lines()[i]);
    EXPECT_NE(op.Text("op"), "text");
    EXPECT_NE(op.Text("op"), "begin_page");
    EXPECT_NE(op.Text("op"), "rect");
  }
  EXPECT_TRUE(report.Footer.Entries.empty());
  EXPECT_EQ(device.BottomMargin, bottom);
  EXPECT_EQ(device.Y, 32 * LineHeightOf(9));
}

// --- Fixed columns ---------------------------------------------------------------

TEST_F(RptBaseTest, FixedColumnsWriteAnOverlongWordInWholeLinePieces) {
  // A 100-letter word cycling through the alphabet, longer than one 79-column line.
  std::string word;
  for (int i = 0; i < 100; ++i) word += static_cast<char>('a' + i % 26);
  TTextBlockLayout layout;
  layout.LeftX = 800;
  layout.RightX = 8000;
  layout.FixedColumns = true;
  // Slot 0 is the fixed-pitch slot; the word is cut into a full 79-character line and a
  // 21-character rest, each drawn at the left edge on its own line.
  Block("short " + word + " tail end.\nnext ]\n", layout, 0);
  const std::vector<TText> texts = Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].Text, "short");
  EXPECT_EQ(texts[1].Text, word.substr(0, 79));
  EXPECT_EQ(texts[2].Text, word.substr(79));
  EXPECT_EQ(texts[3].Text, "tail end.  next");  // two blanks after a sentence
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_LE(texts[i].Text.size(), 79u);
    EXPECT_EQ(texts[i].X, 800);
    EXPECT_EQ(texts[i].Font, "Courier New");
    if (i > 0) {
      EXPECT_GT(texts[i].Y, texts[i - 1].Y);
    }
  }
}

// Forty 10-column words, 400 characters; eight words with seven blanks take exactly 79 columns, so
// filled lines hold eight words each.
TEST_F(RptBaseTest, FixedColumnsFillSeventyNineCharacterLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "abcdefghi ";  // 10 columns each
  TTextBlockLayout layout;
  layout.LeftX = 800;
  layout.FixedColumns = true;
  Block(text + "]\n", layout, 0);
  std::string joined;
  for (const TText& t : Texts()) {
    EXPECT_LE(t.Text.size(), 79u);
    joined += t.Text + " ";
  }
  // Joining the lines with one blank each rebuilds the input exactly, trailing blank included, so
  // breaks fall only at blanks and no word is lost or split.
  EXPECT_EQ(joined, text);
}

// --- Option table ----------------------------------------------------------------

TEST_F(RptBaseTest, OptionTableHoldsOneHundredFiftyEntries) {
  report.ClearOptions();
  report.SetOption("SECTIONKEY=GENCHAR");
  for (int i = 1; i < 150; ++i) report.SetOption("K" + std::to_string(i) + "=v");
  report.SetOption("K7=replaced");  // replacing needs no room
  EXPECT_EQ(report.GetOption("K7", ""), "replaced");
  EXPECT_EQ(report.Options().size(), 150u);
  try {
    report.SetOption("K150=v");
    FAIL() << "a 151st entry was taken";
  } catch (const report::ESectionError& error) {
    EXPECT_NE(std::string(error.what()).find("GENCHAR"), std::string::npos) << error.what();
  }
  EXPECT_THROW(report.SetOption("no equals sign"), report::ESectionError);
  EXPECT_EQ(report.Options().size(), 150u);
}

// Conversion rules traced by the cases: "$" marks hex, so $1F gives 31; surrounding blanks are
// trimmed; trailing text or a value too large for 32 bits gives 0, not the default; only "true"
// without padding reads as true; a missing key gives the default; and "A" does not match "AB".
TEST_F(RptBaseTest, OptionLookupsAndConversions) {
  Options({"A=1", "AB=2", "NOEQUALS", "NOEQUALS", "EMPTY=", "HEX=$1F", "NEG=-3", "BLANKS= 7 ",
           "TEXT=12abc", "BIG=99999999999", "YES=true", "Y2=TRUE ", "Y3=yes"});
  EXPECT_EQ(report.Options().size(), 13u);  // entries without "=" are never merged
  const struct {
    const char* Key;
    int32_t Int;
    bool Bool;
  } cases[] = {{"A", 1, false},    {"AB", 2, false},   {"EMPTY", 0, false},
               {"HEX", 31, false}, {"NEG", -3, false}, {"BLANKS", 7, false},
               {"TEXT", 0, false}, {"BIG", 0, false},  {"YES", 0, true},
               {"Y2", 0, false},   {"Y3", 0, false},   {"MISSING", 42, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(report.GetIntOption(c.Key, 42), c.Int);
    EXPECT_EQ(report.GetBoolOption(c.Key, true), c.Bool);
  }
  EXPECT_EQ(report.GetOption("EMPTY", "def"), "");
  // An empty key never matches, even though stored entries exist.
  EXPECT_EQ(report.GetOption("", "def"), "def");
}

TEST_F(RptBaseTest, ReadSectionOptionsStopsAtTheBracketLine) {
  // Blank lines are skipped and a repeated key keeps its last value, so A=1 gives way to A=2.
  report.Text.OpenText("SECTIONKEY=X\n\nA=1\nA=2\n]\nbody line\n");
  report.ReadSectionOptions();
  EXPECT_EQ(report.Options(), (std::vector<std::string>{"SECTIONKEY=X", "A=2"}));
  // Reading stops right after the "]" line, leaving the reader at the body.
  EXPECT_EQ(report.Text.ReadLine(), "body line");
  report.Text.OpenText("A=1\nB=2");  // no "]": the end of the text ends the block
  report.ReadSectionOptions();
  EXPECT_EQ(report.Options().size(), 2u);
}

// --- Footer ----------------------------------------------------------------------

TEST_F(RptBaseTest, FooterTagLinesAreCentredAboveTheFooterLine) {
  // Tag lines are printed only if PRINTPAGETAG is true and their own flag is set, so the address
  // stays out even though it has text; each printed tag line is a footer entry.
  report.Context.EffectiveTag.Prints = true;
  report.Context.EffectiveTag.PrintCompany = true;
  report.Context.EffectiveTag.PrintEmail = true;
  report.Context.EffectiveTag.PrintAddress = false;
  report.Context.EffectiveTag.Texts[static_cast<size_t>(TTagLine::Company)] = "Acme Ltd";
  report.Context.EffectiveTag.Texts[static_cast<size_t>(TTagLine::Address)] = "1 Road";
  report.Context.EffectiveTag.Texts[static_cast<size_t>(TTagLine::Email)] = "x@acme.example";
  const struct {
    bool PrintTag;
    std::vector<std::string> Expected;
  } cases[] = {{true, {"Acme Ltd", "x@acme.example", "Foot"}}, {false, {"Foot"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PrintTag);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    // INCHESATBOTTOM is subtracted from the page height along with the footer entries and a fixed
    // 200 to place the bottom margin.
    Options({"COPYRIGHT=Foot", std::string("PRINTPAGETAG=") + (c.PrintTag ? "TRUE" : "FALSE"),
             "INCHESATBOTTOM=300"});
    report.PageHeader(false, false);
    report.FinishPage();
    std::vector<std::string> texts;
    std::vector<int64_t> ys;
    for (const std::string& l : fresh.Lines()) {
      const render::TOp op = render::ParseOpLine(l);
      if (op.Has("op") && op.Text("op") == "text") {
        texts.push_back(Trimmed(op.Text("text")));
        ys.push_back(op.Int("y"));
      }
    }
    EXPECT_EQ(texts, c.Expected);
    int32_t total = 0;
    // The stored total must equal the sum of the entry heights, since the bottom margin is derived
    // from it.
    for (const report::TFooterEntry& entry : report.Footer.Entries) total += entry.Height;
    EXPECT_EQ(total, report.Footer.TotalHeight);
    EXPECT_EQ(fresh.BottomMargin, fresh.PageHeight - total - 300 - 200);
    EXPECT_EQ(ys.front(), fresh.BottomMargin + 200);
    if (c.PrintTag) {
      fresh.SelectFont(12);
      EXPECT_EQ(ys[1] - ys[0], fresh.LineHeight);
      fresh.SelectFont(15);
      EXPECT_EQ(ys[2] - ys[1], fresh.LineHeight + 100);  // the last tag line's extra space
    }
  }
}

TEST_F(RptBaseTest, CopyrightControlByteBecomesTheSignInArial) {
  report.Context.SecondFooterLine = "Second line";
  Options({"COPYRIGHT=\x1F 2024 Vantora"});
  report.PageHeader(false, false);
  report.FinishPage();
  const std::vector<TText> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(Trimmed(texts[0].Text), "\xC2\xA9");  // UTF-8 in the dump
  EXPECT_EQ(texts[0].Font, "Arial");
  EXPECT_EQ(texts[0].Size, 8);  // slot 16's size
  EXPECT_EQ(Trimmed(texts[1].Text), "2024 Vantora");
  EXPECT_EQ(texts[1].Font, "Times New Roman");
  EXPECT_EQ(texts[1].Y, texts[0].Y);
  EXPECT_GT(texts[1].X, texts[0].X);
  EXPECT_EQ(Trimmed(texts[2].Text), "Second line");
  EXPECT_GT(texts[2].Y, texts[1].Y);
}

// --- Text blocks and page breaks -------------------------------------------------

TEST_F(RptBaseTest, TextBlockBreaksPagesInsideTheMargins) {
  // Two thousand numbered words; every 97th ends its paragraph with " [" and every 13th ends a
  // source line, so the block spans several pages with paragraph and line breaks inside.
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "w" + std::to_string(i) + (i % 97 == 96 ? " [\n" : (i % 13 == 12 ? "\n" : " "));
  }
  const struct {
    bool Repeat;
    bool Rules;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Repeat);
    render::TRecordDevice fresh;
    fresh.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(fresh);
    report.InitFonts();
    Options({"SECTIONHEADER=Body test", "COPYRIGHT=Foot", "PRINTPAGENO=TRUE"});
    // Numbering from 1 makes the printed page numbers match their position in the dump.
    report.CurrentPage = 1;
    report.Text.OpenText(text + "]\n");
    report.PageHeader(false, false);
    report.UseFont(9);
    TTextBlockLayout layout;
    layout.LeftX = 1000;
    layout.RightX = 7500;
    layout.FirstLineIndent = true;
    layout.PageBreakCheck = true;
    layout.RepeatHeader = c.Repeat;
    layout.BottomRules = c.Rules;
    report.PrintTextBlock(layout);
    report.FinishPage();

    const int32_t lineHeight = LineHeightOf(9);
    std::string words;
    int64_t pages = 0;
    std::vector<std::string> numbers;
    for (const std::string& l : fresh.Lines()) {
      const render::TOp op = render::ParseOpLine(l);
      if (!op.Has("op") || op.Text("op") != "text") continue;
      pages = std::max(pages, op.Int("page"));
      if (op.Int("size") == 9) numbers.push_back(op.Text("text"));
      // Only slot 9's 11-point text is body text; header, footer and page numbers use other sizes.
      if (op.Text("font") != "Times New Roman" || op.Int("size") != 11) continue;
      EXPECT_GE(op.Int("y"), 500) << op.Text("text");
      EXPECT_LE(op.Int("y") + lineHeight, fresh.BottomMargin) << op.Text("text");
      EXPECT_LE(op.Int("x"), 7500);
      words += op.Text("text");
    }
    EXPECT_GE(pages, 3);
    // Every word, in order, nothing lost at the breaks.
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "w" + std::to_string(i);
    // Blanks are removed so that where the lines wrapped does not matter, only the order of the
    // words.
    std::erase(words, ' ');
    EXPECT_EQ(words, expected);
    // Exactly one page number per page, counting 1, 2, 3 and so on.
    ASSERT_EQ(numbers.size(), static_cast<size_t>(pages));
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));
  }
}

// Block commands traced: a lone backslash forces a line break, a "\C" line centres the next line,
// the control byte becomes the first name, a "\I" line insets to x 3000 until the next "[" break,
// and "]" ends the block.
TEST_F(RptBaseTest, TextBlockCommands) {
  Options({"SECTIONHEADERPOS=6"});
  device.StartPage();
  report.UseFont(9);
  report.Names = report::MakeNameContext(false, "Ann", "Lee", 0);
  TTextBlockLayout layout;
  layout.LeftX = 1000;
  layout.RightX = 7500;
  report.Text.OpenText("one \\ two\n\\C\nCentred \x17\n\\I\nInset\nafter [ para ]\n");
  report.PrintTextBlock(layout);
  const std::vector<TText> texts = Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(Trimmed(texts[0].Text), "one");
  EXPECT_EQ(Trimmed(texts[1].Text), "two");
  EXPECT_EQ(texts[1].X, 1000);
  EXPECT_EQ(texts[2].Text, "Centred Ann");
  EXPECT_LE(std::abs(texts[2].X + WidthIn(9, "Centred Ann") / 2 - device.PageWidth / 2), 1);
  EXPECT_EQ(texts[3].Text, "Inset");
  EXPECT_EQ(texts[3].X, 3000);
  EXPECT_EQ(Trimmed(texts[4].Text), "after");
  EXPECT_EQ(texts[4].X, 3000);  // the inset holds until the next break
  EXPECT_EQ(Trimmed(texts[5].Text), "para");
  EXPECT_EQ(texts[5].X, 1000);
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_GT(texts[i].Y, texts[i - 1].Y);
}

// Unlike ReadSectionOptions, a text block must end with "]"; reaching the end of the text throws
// EInOutError.
TEST_F(RptBaseTest, TextBlockWithoutEndFailsWithEof) {
  Options({"SECTIONHEADERPOS=6"});
  device.StartPage();
  report.Text.OpenText("no closing bracket\n");
  EXPECT_THROW(report.PrintTextBlock(TTextBlockLayout{}), report::EInOutError);
}

// --- Fonts, colours, navigation ----------------------------------------------------

TEST_F(RptBaseTest, FontsComeFromSettingsThenDefaults) {
  // Fonts come first from the report's own settings, then from system/defaults.ini under
  // ProgramDir, and otherwise fall back to the System face; the file is written with CRLF line
  // ends.
  testsupport::TTempDir dir;
  dir.Write("system/defaults.ini",
            "[REPORT_OPTIONS]\r\nFONT5=\"Times New Roman\",30,BOLD UNDERLINE,255\r\n"
            "FONT6=\"Arial\",7,,0\r\n");
  Cfg2::TSectionedConfigFile own{Cfg2::CreateEmpty, "", 0};
  // Style words in any case and order are stored as letters, "italic bold" giving "BI", and the
  // colour 16711680 is 0xFF0000.
  own.WriteString("REPORT_OPTIONS", "FONT1", "\"Arial\",14,italic bold,16711680");
  own.WriteString("REPORT_OPTIONS", "FONT6", "\"Courier New\",9,,0");
  report::TConfigInfo context;
  // ProgramDir is joined directly with the file's relative path, so it needs the trailing slash.
  context.ProgramDir = dir.Path() + "/";
  TQorReportBase greek(8, context, own);  // any language with its own character set
  greek.SetDevice(device);
  greek.InitFonts();
  const render::TFontSpec& f1 = device.Fonts[1];
  EXPECT_EQ(f1.Name.str(), "Arial");
  EXPECT_EQ(f1.Size, 14);
  EXPECT_EQ(f1.Style.str(), "BI");
  EXPECT_EQ(f1.Color, 0xFF0000u);
  EXPECT_EQ(device.Fonts[5].Name.str(), "Times New Roman");
  EXPECT_EQ(device.Fonts[5].Style.str(), "BU");
  EXPECT_EQ(device.Fonts[6].Name.str(), "Courier New");  // the settings win
  // Slot 0 is always the fixed-pitch face at 12 points, whatever the settings hold.
  EXPECT_EQ(device.Fonts[0].Name.str(), "Courier New");
  EXPECT_EQ(device.Fonts[0].Size, 12);
  for (int slot : {2, 19, 20})
    EXPECT_EQ(device.Fonts[static_cast<size_t>(slot)].Name.str(), "System");
  // Every slot, including fallbacks, gets the character set of language 8, and the device takes
  // that language's code page.
  for (const render::TFontSpec& spec : device.Fonts) {
    EXPECT_EQ(spec.Charset, static_cast<uint8_t>(LanguageCharset(8)));
  }
  EXPECT_EQ(device.CodePage, LanguageCodePage(8));
}

// The first two checks read values loaded by the fixture's InitFonts on the monochrome device; the
// colour keys take effect once fonts are loaded again on a colour device.
TEST_F(RptBaseTest, BoxColoursOnlyInColour) {
  settings.WriteString("REPORT_OPTIONS", "BOXCOLOR", "255");
  settings.WriteString("REPORT_OPTIONS", "SHADECOLOR", "65280");
  EXPECT_EQ(report.BoxColor, 0u);  // monochrome fixture
  EXPECT_EQ(report.ShadeColor, device.ShadeColor);
  render::TRecordDevice colour;
  colour.BeginDoc(true, 100, false, " ", 0);
  report.SetDevice(colour);
  report.InitFonts();
  EXPECT_EQ(report.BoxColor, 255u);
  EXPECT_EQ(report.ShadeColor, 65280u);
}

// Navigation clamps to the page range: going back from the start leaves page 1, and three steps
// forward stop at LastPage 3.
TEST_F(RptBaseTest, NavigationAndCancel) {
  report.LastPage = 3;
  report.PreviousPage();
  EXPECT_EQ(report.CurrentPage, 1);
  EXPECT_FALSE(report.CanGoBack);
  report.NextPage();
  report.NextPage();
  report.NextPage();
  EXPECT_EQ(report.CurrentPage, 3);
  EXPECT_TRUE(report.CanGoBack);
  EXPECT_FALSE(report.CanGoForward);
  EXPECT_EQ(report.ErrorText(), "Error creating report!");
  report.SetCallbacks(1, 2, {}, 3, 4);
  // Cancel aborts the device, marks the report cancelled and zeroes all four progress values.
  report.Cancel();
  EXPECT_TRUE(device.Aborted);
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(report.Progress, (std::array<int32_t, 4>{}));
}

// --- DISC letters --------------------------------------------------------------------

TEST_F(RptBaseTest, DiscLettersFallBackFromSettingsToConstantsToContext) {
  // DISC letters come first from a GLOBAL override key, then from the constants file's DEF_ key,
  // then from the context; a value that is not four letters is passed over, and a context that is
  // not four letters gives "DISC".
  testsupport::TTempDir dir;
  const std::string ini = dir.Write("DEFAULTS.INI",
                                    "[VTAK]\r\nDEF_DISC_OverrideGR=KONS\r\n"
                                    "DEF_DISC_Override=KUSA\r\n");
  // The constants are read from the temporary DEFAULTS.INI, with one key for language 4 and the
  // unsuffixed key used by languages 0 and 12.
  const TKonst konst(ini);
  const struct {
    const char* Name;
    int Language;
    const char* Global;  // GLOBAL key and value, or nullptr
    const char* Value;
    bool WithKonst;
    const char* Context;
    const char* Expected;
  } cases[] = {
      {"override wins", 4, "DISC_OverrideGR", "DIEG", true, "ABCD", "DIEG"},
      {"constants next", 4, nullptr, nullptr, true, "ABCD", "KONS"},
      {"context last", 4, nullptr, nullptr, false, "ABCD", "ABCD"},
      {"three letters passed over", 4, "DISC_OverrideGR", "DIE", false, "ABCD", "ABCD"},
      {"US has no code", 0, "DISC_Override", "USUS", true, "ABCD", "USUS"},
      {"UK reads the US key", 12, "DISC_Override", "UKUK", true, "ABCD", "UKUK"},
      {"UK constants", 12, nullptr, nullptr, true, "ABCD", "KUSA"},
      {"another language's key", 4, "DISC_Override", "USUS", false, "ABCD", "ABCD"},
      {"bad context", 4, nullptr, nullptr, false, "TOOLONG", "DISC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Cfg2::TSectionedConfigFile own{Cfg2::CreateEmpty, "", 0};
    // Language 4 reads only its suffixed key, so the unsuffixed key in the last cases but one is
    // ignored.
    if (c.Global != nullptr) own.WriteString("GLOBAL", c.Global, c.Value);
    report::TConfigInfo context;
    context.SetDiscLetters(c.Context);
    // A null Konst skips the constants step, so the lookup goes straight to the context letters.
    context.Konst = c.WithKonst ? &konst : nullptr;
    const TQorReportBase disc(c.Language, context, own);
    EXPECT_EQ(disc.DiscLetters(c.Language), c.Expected);
  }
}

}  // namespace
