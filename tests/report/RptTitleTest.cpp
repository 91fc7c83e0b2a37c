// Tests of the title page and the descriptor columns on the recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SectionRig.h"
#include "config/Cfg2.h"
#include "records/DiscValues.h"
#include "render/pdf/PdfImages.h"
#include "report/RptTitle.h"

namespace report {
namespace {

using render::TOp;

// Keeps the recorded device operations whose "op" field equals name, in recording order.
// Operations that have no "op" field are skipped. An empty result means nothing matched.
std::vector<TOp> OpsNamed(const TSectionRig& rig, const std::string& name) {
  std::vector<TOp> ops;
  for (const TOp& op : rig.Ops()) {
    if (op.Has("op") && op.Text("op") == name) ops.push_back(op);
  }
  return ops;
}

// Matches a recorded text only when it equals text exactly, so a text that merely contains it does
// not count.
bool HasText(const TSectionRig& rig, const std::string& text) {
  const auto texts = rig.Texts();
  return std::any_of(texts.begin(), texts.end(),
                     [&](const TSectionRig::TText& t) { return t.Text == text; });
}

// Fills the four person fields the title page prints and selects instrument set 1. The note-page
// cases run under set 1, while the environment test switches to set 3.
void SetPerson(TSectionRig& rig) {
  rig.report.Person.FullName = "James Carter";
  rig.report.Person.Company = "Northwind Ltd";
  rig.report.Person.Position = "Head of Sales";
  rig.report.Person.Date = "3-14-2026";
  rig.report.Respondent.InstrumentSet = 1;
}

// Graph I and II with the given raw counts; the above-midline flags follow
// the plotted positions.
void SetGraphs(TSectionRig& rig, std::array<int, 4> most, std::array<int, 4> least) {
  // For each graph, every factor's raw count is stored together with the position
  // Disc::PlotPosition gives for it. A count with no position is stored as 0, and a factor is
  // flagged high only when its position is strictly above 50.
  TRespondentScores& r = rig.report.Respondent;
  r.HasDisc = true;
  for (int graph = 1; graph <= 2; ++graph) {
    // graph runs from 1 to 2, so graph - 1 picks Graphs[0] for the most counts and Graphs[1] for
    // the least counts.
    TGraphRecord& g = r.Graphs.Graphs[static_cast<size_t>(graph - 1)];
    const std::array<int, 4>& raw = graph == 1 ? most : least;
    for (size_t f = 0; f < 4; ++f) {
      g.Raw[f] = raw[f];
      const int position = Disc::PlotPosition(graph, static_cast<int>(f) + 1, raw[f]).value_or(0);
      g.Position[f] = static_cast<int16_t>(position);
      g.High[f] = position > 50;
    }
  }
}

// Each note key maps to its own name, so a printed note can be found by searching for its key.
// Tests that want a logo append FINAL_LOGO=TRUE after this entry.
const std::vector<std::string> kTitleOptions = {
    "SECTIONKEY=TITLE", "SECTIONTYPE=TITLE",   "SECTIONHEADER=1Personal Style Report",
    "FINAL_LOGO=FALSE", "NOTETITLE=NOTETITLE", "NOTEA4=NOTEA4",
    "NOTET1=NOTET1",    "NOTET2=NOTET2"};

// Off A4, only the HP line applies: BY 3100, NY 3500 and IL 1200, with the unknown XX ignored. On
// A4, HPA4 applies after HP, so BY becomes 3300 and IL becomes 1100 while NY keeps 3500. The third
// line's NY=1 never applies, and BandMargin stays at its default in both cases.
TEST(TitleLayout, HpLinesApplyAndHpa4LinesOnlyOnA4) {
  struct TCase {
    bool A4;
    int32_t BoxY, NameY, IntroLeft;
  };
  const std::vector<std::string> lines = {"HP BY=3100 NY=3500 IL=1200 XX=7", "HPA4 BY=3300 IL=1100",
                                          "not a layout line NY=1"};
  for (const TCase& c : {TCase{false, 3100, 3500, 1200}, TCase{true, 3300, 3500, 1100}}) {
    TTitleLayout layout;
    ApplyTitleLayoutLines(layout, lines, c.A4);
    EXPECT_EQ(layout.BoxY, c.BoxY) << c.A4;
    EXPECT_EQ(layout.NameY, c.NameY) << c.A4;
    EXPECT_EQ(layout.IntroLeft, c.IntroLeft) << c.A4;
    EXPECT_EQ(layout.BandMargin, TTitleLayout{}.BandMargin);
  }
}

// Paper size 1 is the A4 case, so the name's Y comes from the HPA4 line (3700 plus the slot-5 line
// height). Otherwise it comes from the HP line (3600 plus the same height).
TEST(TitlePage, HpA4LinesOnlyOnA4Paper) {
  for (const uint8_t paper : {uint8_t{0}, uint8_t{1}}) {
    TSectionRig rig;
    SetPerson(rig);
    rig.device.SetPaperSize(paper);
    // The "]" line closes the layout block; nothing follows it here.
    rig.Load(kTitleOptions, "HP NY=3600\nHPA4 NY=3700\n]\n");
    PrintTitlePage(rig.report);
    const auto name = rig.Find("James");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Y, (paper == 1 ? 3700 : 3600) + rig.LineHeightOf(5)) << int{paper};
  }
}

TEST(TitlePage, NamePlacesFromTheLayoutLinesAndSlots) {
  TSectionRig rig;
  SetPerson(rig);
  std::vector<std::string> options = kTitleOptions;
  options.push_back("PREFOR=PREFOR");
  options.push_back("PREBY1=PREBY1");
  options.push_back("INTRO=INTRO1|INTRO2");
  // NY 3600 places the name block, while IY 6500 and IL 1500 place the intro. The bracketed text
  // after "]" becomes the intro body.
  rig.Load(options, "HP NY=3600 IY=6500 IL=1500 IR=7000\n]\n[ INTROTEXT follows here ]\n");
  PrintTitlePage(rig.report);
  EXPECT_EQ(rig.Pages(), 1);
  const auto prefor = rig.Find("PREFOR");
  ASSERT_TRUE(prefor);
  EXPECT_EQ(prefor->Y, 3600 + rig.LineHeightOf(kBodyFontSlot));  // texts stand on their baseline
  const auto name = rig.Find("James");
  const auto company = rig.Find("Northwind");
  const auto position = rig.Find("Head");
  const auto date = rig.Find("3-14-2026");
  const auto by = rig.Find("PREBY1");
  ASSERT_TRUE(name && company && position && date && by);
  // Y grows down the page, so this chain checks that the name block prints top to bottom in this
  // order.
  EXPECT_LT(prefor->Y, name->Y);
  EXPECT_LT(name->Y, company->Y);
  EXPECT_LT(company->Y, position->Y);
  EXPECT_LT(position->Y, date->Y);
  EXPECT_LT(date->Y, by->Y);
  const auto intro = rig.Find("INTRO1");
  const auto text = rig.Find("INTROTEXT");
  ASSERT_TRUE(intro && text);
  // The INTRO option is split at "|", and its first part is placed as a subheading whose baseline
  // lies one subheading line below IY.
  EXPECT_EQ(intro->Y, 6500 + rig.LineHeightOf(kSubheadingFontSlot));
  EXPECT_GT(text->Y, intro->Y);
  // The intro body keeps to the IL left edge.
  EXPECT_GE(text->X, 1500);
}

// In the ordinary case the title page stands alone. Graph I's four factors above the midline add a
// page with NOTEA4. The other two cases add NOTET1, and NOTET2 as well when both graphs qualify.
TEST(TitlePage, NotePageForTheFourCases) {
  struct TCase {
    const char* Name;
    std::array<int, 4> Most, Least;
    int64_t Pages;
    std::vector<std::string> Printed;
  };
  const std::vector<TCase> cases = {
      {"ordinary", {12, 2, 2, 2}, {2, 8, 8, 4}, 1, {}},
      {"graph I all above", {10, 8, 8, 8}, {2, 8, 8, 4}, 2, {"NOTEA4"}},
      {"graph I tight", {6, 3, 5, 4}, {2, 8, 8, 4}, 2, {"NOTET1"}},
      {"both tight", {7, 4, 4, 3}, {5, 5, 6, 7}, 2, {"NOTET1", "NOTET2"}},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    SetPerson(rig);
    SetGraphs(rig, c.Most, c.Least);
    rig.Load(kTitleOptions, "]\n");
    PrintTitlePage(rig.report);
    EXPECT_EQ(rig.Pages(), c.Pages) << c.Name;
    for (const char* key : {"NOTEA4", "NOTET1", "NOTET2"}) {
      // Every note key is checked in every case, so a note that prints when it should not also
      // fails the test.
      const bool wanted = std::find(c.Printed.begin(), c.Printed.end(), key) != c.Printed.end();
      EXPECT_EQ(rig.Find(key).has_value(), wanted) << c.Name << " " << key;
    }
    // Page 1 is the second page, which holds the note title.
    if (c.Pages == 2) {
      const auto title = rig.Find("NOTETITLE");
      ASSERT_TRUE(title) << c.Name;
      EXPECT_EQ(title->Page, 1);
    }
  }
  // Other languages and instrument sets print no note page.
  TSectionRig german(1);
  SetPerson(german);
  SetGraphs(german, {10, 8, 8, 8}, {2, 8, 8, 4});
  german.Load(kTitleOptions, "]\n");
  PrintTitlePage(german.report);
  EXPECT_EQ(german.Pages(), 1);
}

// Under instrument set 3, kinds 3 and 5 print the person's position, "vs.", then the compared
// person's position and name in an order that depends on the kind. Kind 1 prints only the person's
// name. No kind prints the company or the PREFOR text.
TEST(TitlePage, EnvironmentProgramsNameWhatIsCompared) {
  struct TCase {
    int Kind;
    std::vector<std::string> Lines;  // in page order
    bool Vs;
  };
  const std::vector<TCase> cases = {
      {3, {"Head of Sales", "vs.", "Area Manager", "Ann Lee"}, true},
      {5, {"Head of Sales", "vs.", "Ann Lee", "Area Manager"}, true},
      {1, {"James Carter"}, false},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    SetPerson(rig);
    rig.report.Respondent.InstrumentSet = 3;
    rig.report.Respondent.EnvironmentKind = c.Kind;
    rig.report.Respondent.Compared = {"Ann", "Lee", "Northwind Ltd", "Area Manager", false};
    std::vector<std::string> options = kTitleOptions;
    // The caption option key carries the kind, so each case finds its own caption and uses it as
    // the starting point for the page-order walk.
    options.push_back("WETYPE" + std::to_string(c.Kind) + "=CAPTION" + std::to_string(c.Kind));
    options.push_back("PREFOR=PREFOR");
    rig.Load(options, "]\n");
    PrintTitlePage(rig.report);
    const auto caption = rig.Find("CAPTION" + std::to_string(c.Kind));
    ASSERT_TRUE(caption) << c.Kind;
    // Each expected line must be found strictly below the previous one, which checks the order as
    // well as the presence.
    int64_t y = caption->Y;
    for (const std::string& line : c.Lines) {
      const auto texts = rig.Texts();
      const auto it = std::find_if(texts.begin(), texts.end(), [&](const TSectionRig::TText& t) {
        return t.Text == line && t.Y > y;
      });
      ASSERT_NE(it, texts.end()) << c.Kind << " " << line;
      y = it->Y;
    }
    // Only the comparing kinds print the "vs." line.
    EXPECT_EQ(HasText(rig, "vs."), c.Vs) << c.Kind;
    EXPECT_FALSE(HasText(rig, "Northwind Ltd")) << c.Kind;
    EXPECT_FALSE(HasText(rig, "PREFOR")) << c.Kind;
  }
}

TEST(TitlePage, QuoteStyles) {
  // Style 1 right-aligns each quote line on its own. Style 2 joins the first two lines with a
  // space into one text at QUOTEY, with the third line below it.
  for (const int style : {1, 2}) {
    TSectionRig rig;
    SetPerson(rig);
    std::vector<std::string> options = kTitleOptions;
    options.push_back("QUOTELINE1=Q1");
    options.push_back("QUOTELINE2=Q2");
    options.push_back("QUOTELINE3=Q3");
    options.push_back("QUOTESTYLE=" + std::to_string(style));
    options.push_back("QUOTEY=5200");
    rig.Load(options, "]\n");
    PrintTitlePage(rig.report);
    const auto q3 = rig.Find("Q3");
    ASSERT_TRUE(q3);
    // The quote font must be selected before measuring, or TextWidth would use another font's
    // widths.
    rig.device.SelectFont(kQuoteFontSlot);
    const int32_t rightEdge = rig.device.PageWidth - 500;  // no logo: the header's right
    // The right end of the last quote line lands exactly on the right edge.
    EXPECT_EQ(q3->X + rig.device.TextWidth("Q3"), rightEdge) << style;
    if (style == 1) {
      const auto q1 = rig.Find("Q1");
      ASSERT_TRUE(q1);
      EXPECT_EQ(q1->X + rig.device.TextWidth("Q1"), rightEdge);
    } else {
      const auto joined = rig.Find("Q1");
      ASSERT_TRUE(joined);
      EXPECT_EQ(joined->Text, "Q1 Q2");
      EXPECT_EQ(joined->Y, 5200);
      EXPECT_GT(q3->Y, joined->Y);
    }
  }
}

TEST(TitlePage, BuiltInLogoBandAndDoubleFrame) {
  struct TCase {
    int HeaderStyle;
    bool Frame;
  };
  // Only header style 0 draws the double frame; styles 3 and 4 still draw the band.
  for (const TCase& c : {TCase{0, true}, TCase{3, false}, TCase{4, false}}) {
    TSectionRig rig;
    SetPerson(rig);
    // Storing 0x800000 yields "#000080" in the recorded fill, so the integer holds blue in its
    // high byte.
    rig.report.BoxColor = 0x800000;  // navy
    std::vector<std::string> options = kTitleOptions;
    options.push_back("FINAL_LOGO=TRUE");
    options.push_back("HEADERSTYLE=" + std::to_string(c.HeaderStyle));
    rig.Load(options, "HP BY=3000 BH=3600 CBM=900\n]\n");
    PrintTitlePage(rig.report);
    std::vector<TOp> band;
    for (const TOp& op : OpsNamed(rig, "fill_rect")) {
      // CBM 900 puts the band at x 900, which separates it from other fills.
      if (op.Int("x") == 900) band.push_back(op);
    }
    // There are 36 strips, running from BY 3000 down to BY + BH = 6600.
    ASSERT_EQ(band.size(), 36u) << c.HeaderStyle;
    EXPECT_EQ(band.front().Int("y"), 3000);
    EXPECT_EQ(band.back().Int("y") + band.back().Int("h"), 6600);
    EXPECT_EQ(band.front().Text("color"), "#000080");
    // Lightness rises evenly: the blue channel climbs from 0x80 towards 0xff.
    EXPECT_EQ(band[18].Text("color"), "#7f7fbf");
    EXPECT_EQ(band.back().Text("color"), "#f7f7fb");
    int frameLines = 0;
    for (const TOp& op : OpsNamed(rig, "line")) {
      const int64_t h = rig.device.PageHeight;
      // The frame is two lines inset 500 and 550 from the left edge, plus two lines inset the same
      // from the bottom. Style 0 therefore records 4 such lines.
      const bool left =
          op.Int("x1") == op.Int("x2") && (op.Int("x1") == 500 || op.Int("x1") == 550);
      const bool bottom =
          op.Int("y1") == op.Int("y2") && (op.Int("y1") == h - 500 || op.Int("y1") == h - 550);
      frameLines += left || bottom ? 1 : 0;
    }
    EXPECT_EQ(frameLines, c.Frame ? 4 : 0) << c.HeaderStyle;
  }
}

// Each test gets a directory of its own under the system temp path. The name mixes the run's
// random seed with the fixture's address, and TearDown deletes the directory with everything
// written into it.
class TitleLogo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vta-title-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, which the image cases depend on.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
};

TEST_F(TitleLogo, CustomLogoAtItsDefaultsAndUnplaceableLogosDrawNothing) {
  const uint8_t pixels[3 * 4] = {200, 30, 30, 30, 200, 30, 30, 30, 200, 250, 250, 250};
  // A 2 by 2, three-channel pixel array encoded as a real JPEG; it is the only file expected to be
  // drawn.
  Write("logo.jpg", pdf::EncodeJpeg(pixels, 2, 2, 3, 90));
  Write("mark.png", "\x89PNG\r\n\x1a\n not really");
  Write("broken.jpg", "\xFF\xD8 truncated");
  struct TCase {
    std::string File;
    bool Drawn;
  };
  for (const TCase& c : {TCase{"logo.jpg", true}, TCase{"mark.png", false},
                         TCase{"broken.jpg", false}, TCase{"missing.jpg", false}}) {
    std::vector<std::string> told;
    TSectionRig rig;
    // The callback records each skipped file so the test can count the reports.
    rig.report.Callbacks.PictureSkipped = [&](const std::string& file, const std::string&) {
      told.push_back(file);
    };
    SetPerson(rig);
    rig.report.Context.ProgramDir = dir_.string() + "/";
    std::vector<std::string> options = kTitleOptions;
    options.push_back("FINAL_LOGO=TRUE");
    options.push_back("CUSTOMLOGO=TRUE");
    options.push_back("CUSTOMLOGOBMP=" + c.File);
    rig.Load(options, "]\n");
    PrintTitlePage(rig.report);
    // Whatever the file, printing must not abort and must keep the title to one page.
    EXPECT_FALSE(rig.device.Aborted) << c.File;
    EXPECT_EQ(rig.Pages(), 1) << c.File;
    const std::vector<TOp> images = OpsNamed(rig, "image");
    ASSERT_EQ(images.size(), c.Drawn ? 1u : 0u) << c.File;
    const bool exists = std::filesystem::exists(dir_ / c.File);
    // A skip is reported only for a file that exists but is not drawn, so the missing file draws
    // nothing and reports nothing.
    EXPECT_EQ(told.size(), exists && !c.Drawn ? 1u : 0u) << c.File;
    if (c.Drawn) {
      // The drawn logo sits 500 in from the top and right edges and is 1000 wide and 778 high.
      EXPECT_EQ(images[0].Int("x"), rig.device.PageWidth - 1000 - 500);
      EXPECT_EQ(images[0].Int("y"), 500);
      EXPECT_EQ(images[0].Int("w"), 1000);
      EXPECT_EQ(images[0].Int("h"), 778);
    }
    // The built-in logo's band stands in for no custom logo.
    EXPECT_TRUE(OpsNamed(rig, "fill_rect").size() < 36) << c.File;
  }
}

TEST(TitlePage, TagLinesInTheirSlotsAtTheFoot) {
  TSectionRig rig;
  SetPerson(rig);
  // Every tag line except the address is flagged to print. The address text is set but not
  // flagged, so it must stay off the page.
  TTag& tag = rig.report.Context.EffectiveTag;
  tag.Prints = true;
  tag.PrintCompany = tag.PrintPhone = tag.PrintEmail = true;
  tag.Texts[static_cast<size_t>(TTagLine::Slogan)] = "SLOGAN";
  tag.Texts[static_cast<size_t>(TTagLine::Company)] = "COMPANY";
  tag.Texts[static_cast<size_t>(TTagLine::Address)] = "ADDRESS";  // not flagged
  tag.Texts[static_cast<size_t>(TTagLine::Phone)] = "PHONE";
  tag.Texts[static_cast<size_t>(TTagLine::Email)] = "EMAIL";
  rig.report.PrintCompanyLine = true;
  // The company line carries a trailing "|", yet the page shows "CONSULTANCY" alone.
  rig.report.CompanyLine = "CONSULTANCY|";
  std::vector<std::string> options = kTitleOptions;
  options.push_back("PRINTCOMP=TRUE");
  options.push_back("COMPOFFSETY=300");
  rig.Load(options, "]\n");
  PrintTitlePage(rig.report);
  EXPECT_FALSE(HasText(rig, "ADDRESS"));
  int64_t y = 0;
  // The foot reads top to bottom: company line, slogan, company, phone, email.
  for (const char* line : {"CONSULTANCY", "SLOGAN", "COMPANY", "PHONE", "EMAIL"}) {
    const auto t = rig.Find(line);
    ASSERT_TRUE(t) << line;
    EXPECT_GT(t->Y, y) << line;
    y = t->Y;
  }
  const auto slogan = rig.Find("SLOGAN");
  const auto company = rig.Find("CONSULTANCY");
  // The gap between the company line and the slogan is at least COMPOFFSETY 300 plus 150.
  EXPECT_GE(slogan->Y - company->Y, 300 + 150);
  // The last foot line stays above the inner bottom frame line at PageHeight - 550.
  EXPECT_LT(y, rig.device.PageHeight - 550);
}

// --- Descriptors -------------------------------------------------------------------

TEST(DescriptorRows, RowsFollowThePlottedPositions) {
  // Position 100 maps to row 1, 50 to the midline row 18, and 0 to row 34. Positions 52 and 48
  // fall just above and just below the midline.
  EXPECT_EQ(DescriptorRow(100), 1);
  EXPECT_EQ(DescriptorRow(50), 18);
  EXPECT_EQ(DescriptorRow(0), 34);
  EXPECT_EQ(DescriptorRow(52), 17);
  EXPECT_EQ(DescriptorRow(48), 19);
  for (int factor = 1; factor <= 4; ++factor) {
    // Each factor's row list has one entry per count, sized by kDescriptorCounts.
    const std::vector<int> row = DescriptorCountRow(factor);
    ASSERT_EQ(row.size(), static_cast<size_t>(kDescriptorCounts[static_cast<size_t>(factor - 1)]));
    EXPECT_EQ(row.front(), 1) << factor;  // a count of 0 plots at the top of graph II
    for (size_t count = 0; count < row.size(); ++count) {
      const int position = Disc::PlotPosition(2, factor, static_cast<int>(count)).value();
      // The formatter spaced this oddly; it reads (row < 18) == (position > 50). A count lands
      // above the midline row exactly when its graph II position is above 50.
      EXPECT_EQ(row[count]<18, position> 50) << factor << " " << count;
      EXPECT_EQ(row[count] > 18, position < 50) << factor << " " << count;
      if (count > 0) {
        // Rows never move up as the count grows.
        EXPECT_GE(row[count], row[count - 1]) << factor << " " << count;
      }
    }
  }
  // Factor 0 is outside 1 to 4 and gets no rows.
  EXPECT_TRUE(DescriptorCountRow(0).empty());
}

// For each of D, I, S and C, the body gives a "[ letter" header, the count rows separated by
// spaces, and 34 words named letter plus number. A closing block follows the four columns.
std::string DescriptorBody(const std::vector<std::vector<int>>& rows) {
  std::string body;
  const char* const letters = "DISC";
  for (size_t f = 0; f < 4; ++f) {
    body += std::string("[ ") + letters[f] + "\n";
    for (size_t i = 0; i < rows[f].size(); ++i) body += (i ? " " : "") + std::to_string(rows[f][i]);
    body += "\n";
    for (int w = 1; w <= 34; ++w) body += std::string(1, letters[f]) + std::to_string(w) + "\n";
  }
  body += "[ CLOSING text under the columns. ]\n";
  return body;
}

TEST(DescriptorPage, ColumnsWordsAndTheFramedRegion) {
  std::vector<std::vector<int>> rows;
  for (int f = 1; f <= 4; ++f) rows.push_back(DescriptorCountRow(f));
  struct TCase {
    const char* Name;
    std::array<int, 4> Least;
    std::array<int, 4> FramedTo;  // the row the frame reaches from the midline; 0 none
  };
  // Graph II D count 0 plots at 100 (row 1); S count 0 too; C count 17 lies
  // beyond C's 17 integers.
  const std::vector<TCase> cases = {
      {"mixed", {0, 10, 6, 17}, {1, rows[1][10], rows[2][6], 0}},
      {"all low counts", {0, 0, 0, 0}, {1, 1, 1, 1}},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    SetPerson(rig);
    SetGraphs(rig, {4, 4, 4, 4}, c.Least);
    rig.Load(
        {"SECTIONKEY=DES", "SECTIONTYPE=DES", "SECTIONHEADER=1Descriptors", "ISUBHEAD=Influence"},
        DescriptorBody(rows));
    PrintDescriptors(rig.report);
    EXPECT_EQ(rig.Pages(), 1) << c.Name;
    // The four columns are 1550 wide at a 1750 pitch, so they span 3 × 1750 + 1550 = 6800, centred
    // on the page.
    const int32_t left = (rig.device.PageWidth - 6800) / 2;
    const auto d1 = rig.Find("D1");
    const auto c34 = rig.Find("C34");
    ASSERT_TRUE(d1 && c34);
    // The word list has 34 entries, but entry 18 falls on the midline row and is not printed.
    EXPECT_FALSE(HasText(rig, "D18")) << "the 18th entry is the midline";
    // Slot 19 gets the body font at the size recorded for C34, so the width is measured as the
    // word was drawn.
    render::TFontSpec wordFont = rig.device.Fonts[kBodyFontSlot];
    wordFont.Size = static_cast<int32_t>(c34->Size);
    rig.device.SetFont(19, wordFont);
    // The centre of C34 is the centre of the fourth column: left + 3 × 1750 + 1550 / 2.
    EXPECT_EQ(c34->X + rig.device.TextWidth("C34") / 2, left + 3 * 1750 + 775);
    EXPECT_TRUE(HasText(rig, "Influence"));
    EXPECT_TRUE(rig.Find("CLOSING"));
    // The frames are the rectangles inset 60 in their column.
    std::vector<TOp> frames;
    for (const TOp& op : OpsNamed(rig, "rect")) {
      // Frames are inset 60 on each side of their column, leaving 1550 - 120 wide.
      if (op.Int("w") == 1550 - 120) frames.push_back(op);
    }
    const auto rowOf = [&](const std::string& word) { return rig.Find(word)->Y; };
    size_t next = 0;
    for (size_t f = 0; f < 4; ++f) {
      const int to = c.FramedTo[f];
      if (to == 0) continue;
      ASSERT_LT(next, frames.size()) << c.Name << " " << f;
      const TOp& frame = frames[next++];
      EXPECT_EQ(frame.Int("x"), left + static_cast<int64_t>(f) * 1750 + 60);
      const std::string word = std::string(1, "DISC"[f]) + std::to_string(to);
      const int64_t wordY = rowOf(word);
      // A frame reaching above the midline starts at or above its target word and extends past row
      // 17. One reaching below starts above row 19 and ends below its word.
      if (to < 18) {
        EXPECT_LE(frame.Int("y"), wordY) << c.Name << " " << word;
        EXPECT_GT(frame.Int("y") + frame.Int("h"), rowOf(std::string(1, "DISC"[f]) + "17"));
      } else {
        EXPECT_GT(frame.Int("y") + frame.Int("h"), wordY) << c.Name << " " << word;
        EXPECT_LT(frame.Int("y"), rowOf(std::string(1, "DISC"[f]) + "19"));
      }
    }
    // No frame is left over beyond those the cases expect.
    EXPECT_EQ(next, frames.size()) << c.Name;
  }
}

TEST(DescriptorPage, HeadingsInTheFactorColoursOrShaded) {
  std::vector<std::vector<int>> rows;
  for (int f = 1; f <= 4; ++f) rows.push_back(DescriptorCountRow(f));
  struct TCase {
    bool Colour, Shaded;
    std::vector<std::string> Fills;  // heading fills D, I, S, C; empty: none
    std::string InfluenceText;       // colour of the I heading's writing
  };
  // With colour on, each heading is filled in its factor colour. With colour off but shading on,
  // every heading gets ShadeColor. With neither, there are no heading fills.
  const std::vector<TCase> cases = {
      {true, true, {"#c00000", "#f0e000", "#008000", "#0000c0"}, "#000000"},
      {false, true, {"#c0c0c0", "#c0c0c0", "#c0c0c0", "#c0c0c0"}, "#000000"},
      {false, false, {}, "#000000"},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    SetPerson(rig);
    SetGraphs(rig, {4, 4, 4, 4}, {3, 3, 3, 3});
    rig.device.ColorOutput = c.Colour;
    Cfg2::TSectionedConfigFile& settings = rig.report.Settings();
    settings.WriteString("DESCRIPTORS", "COLOR", "1");
    settings.WriteString("DESCRIPTORS", "SHADED", c.Shaded ? "1" : "0");
    // The stored integers put blue in the high byte, so 0x0000C0 shows up as "#c00000".
    settings.WriteString("DESCRIPTORS", "DCOLOR", std::to_string(0x0000C0));
    settings.WriteString("DESCRIPTORS", "ICOLOR", std::to_string(0x00E0F0));
    settings.WriteString("DESCRIPTORS", "SCOLOR", std::to_string(0x008000));
    settings.WriteString("DESCRIPTORS", "CCOLOR", std::to_string(0xC00000));
    rig.report.ShadeColor = 0xC0C0C0;
    rig.Load({"SECTIONKEY=DES", "SECTIONTYPE=DES", "DSUBHEAD=HD", "ISUBHEAD=HI", "SSUBHEAD=HS",
              "CSUBHEAD=HC"},
             DescriptorBody(rows));
    PrintDescriptors(rig.report);
    std::vector<std::string> fills;
    for (const TOp& op : OpsNamed(rig, "fill_rect")) {
      // Heading fills span the full 1550 column width, which separates them from the inset frames.
      if (op.Int("w") == 1550) fills.push_back(op.Text("color"));
    }
    EXPECT_EQ(fills, c.Fills) << c.Colour << c.Shaded;
    const std::vector<TOp> texts = OpsNamed(rig, "text");
    for (const TOp& op : texts) {
      if (op.Text("text") == "HI") {
        EXPECT_EQ(op.Text("color"), c.InfluenceText);
      }
      if (op.Text("text") == "HD") {
        EXPECT_EQ(op.Text("color"), c.Colour ? "#ffffff" : "#000000");
      }
    }
  }
}

TEST(DescriptorPage, NothingWithoutDiscCounts) {
  TSectionRig rig;
  SetPerson(rig);
  // HasDisc is never set, so there are no counts to place and the section prints no page.
  rig.Load({"SECTIONKEY=DES", "SECTIONTYPE=DES"}, "[ D\n1\n");
  PrintDescriptors(rig.report);
  EXPECT_EQ(rig.Pages(), 0);
}

}  // namespace
}  // namespace report
