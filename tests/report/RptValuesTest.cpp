// The values pages on the recording device: the bar graph's scale, colours
// and norm marks, the wheel's sectors and labels, the ranking table with its
// levels and ties, the attitude pages, the norms categories at their
// boundaries with the interpretation lists, the selling-summary form, and the
// group wheel; the ranks and categories printed are checked against a Python
// model of the rules.

#include "report/RptValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PdfRig.h"
#include "SectionRig.h"
#include "config/Cfg2.h"
#include "records/DerivedValues.h"
#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/RptSource.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace report {
namespace {

using Totals = std::array<int, 6>;

// Fills the rig's respondent as the report code reads it: totals, then level, rank and order per
// dimension taken from Derived::ValuesResults, so the three always agree with the totals. It also
// sets a fixed person and seeds, which makes every test's pages reproducible.
void SetTotals(TSectionRig& rig, const Totals& totals) {
  const Derived::TValuesResults results = Derived::ValuesResults(totals);
  TValuesScores& values = rig.report.Respondent.Values;
  values.Present = true;
  for (size_t i = 0; i < 6; ++i) {
    values.Totals[i] = totals[i];
    // Levels, Ranks and Order are all indexed by dimension minus one, the same as Totals.
    values.Levels[i] = results.Level[i];
    values.Ranks[i] = results.Rank[i];
    values.Order[i] = results.Order[i];
  }
  // The respondent keeps a second copy of the levels outside Values; both must hold the same
  // array.
  rig.report.Respondent.ValueLevels = values.Levels;
  for (size_t i = 0; i < rig.report.Respondent.Seeds.size(); ++i) {
    // Seeds are deterministic: 101, 138, 175 and so on, 37 apart.
    rig.report.Respondent.Seeds[i] = static_cast<int32_t>(101 + 37 * i);
  }
  // The name keeps its two trailing spaces; tests look it up by its first word only.
  rig.report.Person.FullName = "James Carter  ";
  rig.report.Person.Company = "Bluehill Insurance";
  rig.report.Person.Date = "5-1-2026";
}

// Options whose value is their own key ("LABEL3=LABEL3"), so the page shows
// which one it printed.
std::vector<std::string> OwnKeys(const std::vector<std::string>& keys) {
  // An empty key list gives no options.
  std::vector<std::string> options;
  for (const std::string& key : keys) options.push_back(key + "=" + key);
  return options;
}
// Builds key1 .. keycount, e.g. ("LABEL", 3) gives LABEL1, LABEL2, LABEL3; a count below 1 gives
// an empty list.
std::vector<std::string> Numbered(const std::string& key, int count) {
  std::vector<std::string> keys;
  for (int n = 1; n <= count; ++n) keys.push_back(key + std::to_string(n));
  return keys;
}
// Takes the first list by value and appends the second, so neither argument changes.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Collects the recorded ops whose "op" field equals name, in drawing order. Ops without an "op"
// field are skipped before their text is read.
std::vector<render::TOp> OpsNamed(const TSectionRig& rig, const std::string& name) {
  std::vector<render::TOp> ops;
  for (const render::TOp& op : rig.Ops()) {
    if (op.Has("op") && op.Text("op") == name) ops.push_back(op);
  }
  return ops;
}

// Returns the first op of that name whose integer fields all equal the given values. An empty
// field map matches the first op of the name. Callers that dereference the result without a check
// rely on the op being present.
std::optional<render::TOp> FindOp(const TSectionRig& rig, const std::string& name,
                                  const std::map<std::string, int64_t>& fields) {
  for (const render::TOp& op : OpsNamed(rig, name)) {
    bool all = true;
    for (const auto& [key, value] : fields) all = all && op.Int(key) == value;
    if (all) return op;
  }
  return std::nullopt;
}

// Texts drawn at x, in order of y.
std::vector<std::string> Column(const TSectionRig& rig, int64_t x) {
  std::vector<TSectionRig::TText> texts;
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.X == x) texts.push_back(t);
  }
  // The sort is stable, so texts on the same line keep their drawing order. Only texts whose x
  // matches exactly are kept.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto& a, const auto& b) { return a.Y < b.Y; });
  std::vector<std::string> column;
  for (const auto& t : texts) column.push_back(t.Text);
  return column;
}

// Measures with the device's own metrics for the font slot. Selecting the slot changes the
// device's current font as a side effect.
int32_t WidthIn(TSectionRig& rig, int slot, const std::string& text) {
  rig.device.SelectFont(slot);
  return rig.device.TextWidth(text);
}

// Each text op of `size` points whose start lies between rMin and rMax from
// the centre, strung together per values-wheel sector (1..6) in drawing order.
std::map<int, std::string> ArcTexts(const TSectionRig& rig, double cx, double cy, double rMin,
                                    double rMax, int64_t size) {
  std::map<int, std::string> sectors;
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Size != size) continue;
    const double dx = static_cast<double>(t.X) - cx;
    // Page y grows downward, so it is flipped to give counter-clockwise angles from the positive x
    // axis.
    const double dy = cy - static_cast<double>(t.Y);
    const double r = std::hypot(dx, dy);
    if (r < rMin || r > rMax) continue;
    double angle = std::atan2(dy, dx) * 180 / M_PI;
    for (int k = 1; k <= 6; ++k) {
      // Sector k covers the angles start to start + 60, with sector 1 from 30 to 90 degrees.
      // Example: a text at 45 degrees gives fmod(45 - 390 + 720, 360) = 15, so it lands in sector
      // 1. Adding 720 keeps fmod's argument positive for any atan2 angle, and because the six
      // ranges split the circle each text joins one sector.
      const double start = 390 - 60 * (k - 1);
      const double into = std::fmod(angle - start + 720, 360);
      if (into >= 0 && into < 60) sectors[k] += t.Text;
    }
  }
  return sectors;
}

// Shared by the tests that need each of the four levels to occur at least once.
const Totals kLevelsOneToFour{62, 50, 20, 45, 35, 40};  // levels 1, 2, 4, 3, 4, 3

// --- RHOGRAPH --------------------------------------------------------------------

struct TGraphColorCase {
  // Copied into the device's ColorOutput before printing.
  bool DeviceColor;
  const char* GraphColor;  // "RHO" GRAPHCOLOR, "" for the default
  // The expected result: bars in their dimension colours, or else all in the device's shade
  // colour.
  bool Colored;
};

// Test names and failure messages show the case, not its bytes.
void PrintTo(const TGraphColorCase& c, std::ostream* os) {
  *os << "device colour " << c.DeviceColor << ", GRAPHCOLOR '" << c.GraphColor << "'";
}

// Runs the graph test once for each TGraphColorCase.
class ValuesGraphColor : public testing::TestWithParam<TGraphColorCase> {};

TEST_P(ValuesGraphColor, BarsStandOnTheScaleWithNormMarksAtTheMeans) {
  const TGraphColorCase& c = GetParam();
  TSectionRig rig;
  rig.device.ColorOutput = c.DeviceColor;
  // An empty GRAPHCOLOR leaves the setting unwritten.
  if (*c.GraphColor) rig.report.Settings().WriteString("RHO", "GRAPHCOLOR", c.GraphColor);
  const Totals totals{72, 12, 40, 50, 38, 40};
  SetTotals(rig, totals);
  // LABEL1..6 and RANK1..6 print their own key names, so texts can be found by key.
  rig.Load(Join(OwnKeys(Numbered("LABEL", 6)), OwnKeys(Numbered("RANK", 6))), "");
  PrintValuesGraph(rig.report);
  ASSERT_EQ(rig.Pages(), 1);

  // The frame is found by x, width and height. Its y is read from it as y0, and every later
  // position is checked relative to y0.
  const auto frame = FindOp(rig, "rect", {{"x", 1250}, {"w", 5500}, {"h", 4680}});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Int("thickness"), 1);
  const int64_t y0 = frame->Int("y");
  // A second rectangle 40 units outside the frame on every side: 5500 + 2 x 40 = 5580 wide and
  // 4680 + 80 = 4760 high.
  EXPECT_TRUE(FindOp(rig, "rect", {{"x", 1210}, {"y", y0 - 40}, {"w", 5580}, {"h", 4760}}));
  for (int i = 1; i <= 6; ++i) {
    const int64_t x = 2000 + 800 * (i - 1);
    const int64_t t = totals[static_cast<size_t>(i - 1)];
    // A bar is identified by its centre column and its width, because its height depends on the
    // total.
    const auto bar = FindOp(rig, "fill_rect", {{"x", x - 125}, {"w", 250}});
    ASSERT_TRUE(bar) << i;
    // The scale is 72 units per point with 10 at the frame bottom. Dimension 2's total of 12 gives
    // a top at y0 + 4680 - 2 x 72.
    EXPECT_EQ(bar->Int("y"), y0 + 4680 - (t - 10) * 72) << i;
    EXPECT_EQ(bar->Int("y") + bar->Int("h"), y0 + 4680) << i;
    // With colour on, dimension i's bar takes ValuesColor(i); otherwise it takes the device's
    // ShadeColor.
    EXPECT_EQ(bar->Text("color"),
              render::ColorText(c.Colored ? ValuesColor(i) : rig.device.ShadeColor))
        << i;
    const int64_t mean = ValuesNorm(i).Mean;
    // The norm mark is a 350 x 26 bar, wider than the 250 bars so that it shows on both sides.
    const auto mark = FindOp(rig, "fill_rect", {{"x", x - 175}, {"w", 350}, {"h", 26}});
    ASSERT_TRUE(mark) << i;
    // The mark is centred on the mean, half of its 26 height above it and half below.
    EXPECT_EQ(mark->Int("y"), y0 + 4680 - (mean - 10) * 72 - 13) << i;
    EXPECT_EQ(mark->Text("color"), "#000000");
  }
  // The edge cases of the scale: 12 is 144 high, 72 reaches 216 below the top.
  EXPECT_EQ(FindOp(rig, "fill_rect", {{"x", 2675}, {"w", 250}})->Int("h"), 144);
  EXPECT_EQ(FindOp(rig, "fill_rect", {{"x", 1875}, {"w", 250}})->Int("y"), y0 + 216);
  // Scale numbers 70 .. 15 on both sides, five apart.
  EXPECT_EQ(rig.Find("70")->Y, y0 + 4680 - 60 * 72 + 50);
  EXPECT_EQ(rig.Find("15")->Y, y0 + 4680 - 5 * 72 + 50);
}

// A colour device with no setting draws in colour, a monochrome device does not, and GRAPHCOLOR
// "0" turns colour off even on a colour device.
INSTANTIATE_TEST_SUITE_P(Colors, ValuesGraphColor,
                         testing::Values(TGraphColorCase{true, "", true},
                                         TGraphColorCase{false, "", false},
                                         TGraphColorCase{true, "0", false}));

// The graph as a PDF rasterised by Ghostscript at 100 dpi (a pixel is ten
// units): each bar, found by its dimension's colour, stands at its column and
// is (total - 10) x 72 units high.
TEST(ValuesGraph, BarsKeepTheirHeightsInTheRasterisedPdf) {
  // Prints into a PDF file instead of recording ops.
  TPdfRig rig("values.pdf", true);
  TQorReportBase& report = rig.report;
  const Totals totals{72, 12, 40, 50, 38, 40};
  // Only totals and ranks are set here, not the whole respondent that SetTotals fills.
  const Derived::TValuesResults results = Derived::ValuesResults(totals);
  for (size_t i = 0; i < 6; ++i) {
    report.Respondent.Values.Totals[i] = totals[i];
    report.Respondent.Values.Ranks[i] = results.Rank[i];
  }
  PrintValuesGraph(report);
  rig.device.EndDoc();

  // The rasterised page is one pixel per ten units, so pixel counts are multiplied by ten to
  // compare with the units.
  const TRaster raster = Rasterise(rig.Path());
  ASSERT_GT(raster.Width, 0);
  // Dimension 5's bar is black like the text and the norm marks.
  for (const int d : {1, 2, 3, 4, 6}) {
    const uint32_t color = ValuesColor(d);
    // The bounds start inverted, so the first matching pixel sets all four. If no pixel matches,
    // bottom stays -1 and the next assertion fails.
    int top = raster.Height, bottom = -1, left = raster.Width, right = -1;
    for (int y = 0; y < raster.Height; ++y) {
      for (int x = 0; x < raster.Width; ++x) {
        if (!raster.Is(x, y, color)) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(bottom, top) << d;
    const int total = totals[static_cast<size_t>(d - 1)];
    // The tolerance of 20 units is two pixels, enough for the edges to fall either way. Dimension
    // 1 (72) should be 62 x 72 = 4464 units high.
    EXPECT_NEAR((bottom + 1 - top) * 10, (total - 10) * 72, 20) << d;
    // The centre in units is (left + right + 1) / 2 pixels times ten, checked against the bar's
    // column 2000 + 800 x (d - 1).
    EXPECT_NEAR((left + right + 1) * 5, 2000 + 800 * (d - 1), 20) << d;
    EXPECT_NEAR((right + 1 - left) * 10, 250, 20) << d;
  }
}

// Both captions are right-aligned to x 1550: start x plus width in the body font equals 1550. Rank
// is one 250-unit row below Score.
TEST(ValuesGraph, ScoreAndRankCaptionsEndAtTheFrame) {
  TSectionRig rig;
  SetTotals(rig, kLevelsOneToFour);
  rig.Load(OwnKeys(Numbered("RANK", 6)), "");
  PrintValuesGraph(rig.report);
  const auto score = rig.Find("Score");
  const auto rank = rig.Find("Rank");
  ASSERT_TRUE(score && rank);
  EXPECT_EQ(score->X + WidthIn(rig, kBodyFontSlot, "Score"), 1550);
  EXPECT_EQ(rank->X + WidthIn(rig, kBodyFontSlot, "Rank"), 1550);
  EXPECT_EQ(rank->Y - score->Y, 250);
}

// Title fonts taller than the page's spacing: the graph's title lines start
// higher so that the date ends above the labels, and the norms table's name
// row takes the name face no larger than the row.
TEST(ValuesGraph, TallTitleFontsKeepClearOfTheLabelsAndTheNormsRow) {
  // Font slots 5 and 6 are made large; the graph must still place its title lines above the
  // labels.
  TSectionRig graph;
  graph.device.Fonts[5].Size = 28;
  graph.device.Fonts[6].Size = 18;
  SetTotals(graph, kLevelsOneToFour);
  graph.Load(OwnKeys(Numbered("LABEL", 6)), "");
  PrintValuesGraph(graph.report);
  const int64_t y0 = FindOp(graph, "rect", {{"x", 1250}, {"w", 5500}})->Int("y");
  const auto date = graph.Find("5-1-2026");
  const auto label = graph.Find("LABEL1");
  ASSERT_TRUE(date && label);
  // The labels stay 100 above the frame whatever the title font; only the title lines move.
  EXPECT_EQ(label->Y, y0 - 100);
  // The date ends at least one body-font line above the labels.
  EXPECT_LE(date->Y, y0 - 100 - graph.LineHeightOf(kBodyFontSlot));
  // The name is drawn below the top of the first rectangle the page draws.
  EXPECT_GT(graph.Find("James")->Y, OpsNamed(graph, "rect").front().Int("y"));

  // A separate rig with only slot 5 enlarged checks the norms page's name row.
  TSectionRig norms;
  norms.device.Fonts[5].Size = 28;
  SetTotals(norms, kLevelsOneToFour);
  norms.Load({}, "");
  PrintValuesNorms(norms.report);
  const auto name = norms.Find("James");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->Page, 1);
  EXPECT_LE(name->Size, 16);  // rnd(16 x 1.12) points are 250 units
  EXPECT_GE(name->Size, 15);
}

// --- Ranking ties ----------------------------------------------------------------

// An "RHOATT" body: six parts, each an option block and four level blocks of
// three statements named after their dimension and level ("D3L2B").
std::string AttitudeBody() {
  // Each part starts with a "|" line and its options: header "Attitude d", lead-in LEADd and
  // SECTIONMAXSTATES=3, closed by a "]" line.
  std::ostringstream body;
  for (int d = 1; d <= 6; ++d) {
    body << "|\nSECTIONHEADER=Attitude " << d << "\nLEADIN=LEAD" << d
         << "\nSECTIONMAXSTATES=3\n]\n";
    for (int level = 1; level <= 4; ++level) {
      // Each of the four level blocks opens with a "[" line, a "3" line and three blank lines,
      // followed by its three statement names.
      body << "[\n3\n\n\n\n";
      for (const char s : {'A', 'B', 'C'}) body << "D" << d << "L" << level << s << "\n";
    }
  }
  return body.str();
}

// Labels, ranks, three level texts, a table heading, one paragraph and one note, all printing
// their own key names.
std::vector<std::string> AttitudeOptions() {
  return Join(Join(OwnKeys(Numbered("LABEL", 6)), OwnKeys(Numbered("RANK", 6))),
              Join(OwnKeys(Numbered("LEVEL", 3)), OwnKeys({"TABLEHEADING", "PAR1", "NOTE1"})));
}

// With six equal totals, the ranks follow only the tie order 2, 1, 5, 6, 3, 4, and each page must
// agree with it.
TEST(ValuesRanking, EqualTotalsKeepTheTieOrderOnEveryPage) {
  // All equal: utilitarian, theoretical, individualistic, traditional,
  // aesthetic, social.
  const Totals equal{42, 42, 42, 42, 42, 42};
  // Rank n's dimension, as a string for building keys.
  const std::vector<std::string> order{"2", "1", "5", "6", "3", "4"};

  TSectionRig table;
  SetTotals(table, equal);
  table.Load(AttitudeOptions(), AttitudeBody());
  PrintValuesAttitudes(table.report);
  const auto rect = *FindOp(table, "rect", {{"h", 1750}});
  // The ranking table's label column lies 700 units right of the table's left edge.
  const std::vector<std::string> rows = Column(table, rect.Int("x") + 700);
  ASSERT_EQ(rows.size(), 6u);
  for (size_t n = 0; n < 6; ++n) EXPECT_EQ(rows[n], "LABEL" + order[n]);
  // The attitude pages follow in rank order.
  for (size_t n = 0; n < 6; ++n) {
    const auto lead = table.Find("LEAD" + order[n]);
    ASSERT_TRUE(lead) << n;
    // Page 1 is the table, so rank n + 1 is on page n + 2.
    EXPECT_EQ(lead->Page, static_cast<int64_t>(n) + 2);
  }

  TSectionRig graph;
  SetTotals(graph, equal);
  graph.Load(OwnKeys(Numbered("RANK", 6)), "");
  PrintValuesGraph(graph.report);
  const int64_t y0 = FindOp(graph, "rect", {{"x", 1250}, {"w", 5500}})->Int("y");
  std::vector<std::pair<int64_t, std::string>> captions;
  for (const auto& t : graph.Texts()) {
    // Rank captions sit 5330 below the frame top, 650 below its bottom; the row's own "Rank"
    // caption shares that y and is left out.
    if (t.Y == y0 + 5330 && t.Text != "Rank") captions.emplace_back(t.X, t.Text);
  }
  std::sort(captions.begin(), captions.end());
  // Sorted by x, the captions go by dimension: dimension 1 is rank 2 and dimension 2 is rank 1.
  // This is the inverse of the order list above.
  const std::vector<std::string> ranks{"RANK2", "RANK1", "RANK5", "RANK6", "RANK3", "RANK4"};
  ASSERT_EQ(captions.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(captions[i].second, ranks[i]);
}

// --- RHOATT ----------------------------------------------------------------------

TEST(ValuesAttitudes, TableShowsLevelTextsAndEachAttitudePageItsLevelBlock) {
  // kLevelsOneToFour ranks 62 (d1), 50 (d2), 45 (d4), 40 (d6), 35 (d5), 20 (d3).
  TSectionRig rig;
  SetTotals(rig, kLevelsOneToFour);
  rig.Load(AttitudeOptions(), AttitudeBody());
  PrintValuesAttitudes(rig.report);
  // One table page and six attitude pages.
  ASSERT_EQ(rig.Pages(), 7);

  const auto rect = *FindOp(rig, "rect", {{"h", 1750}});
  const int64_t left = rect.Int("x");
  const int64_t top = rect.Int("y");
  EXPECT_EQ(rect.Int("w"), 6000);  // 500 + 3500 + 2000 for short texts
  EXPECT_EQ(rect.Int("h"), 1750);
  // Centred in an 8500-wide page: (8500 - 6000) / 2 = 1250.
  EXPECT_EQ(left, (8500 - 6000) / 2);
  // Ranks 1..6 are theoretical, utilitarian, social, traditional,
  // individualistic, aesthetic; levels 1, 2, 3, 3, 4, 4.
  EXPECT_EQ(Column(rig, left + 700),
            (std::vector<std::string>{"LABEL1", "LABEL2", "LABEL4", "LABEL6", "LABEL5", "LABEL3"}));
  // The level column starts 4000 in, after the 500 and 3500 columns. Four levels share three
  // texts: levels 1 and 2 print LEVEL1, level 3 prints LEVEL2 and level 4 prints LEVEL3.
  EXPECT_EQ(Column(rig, left + 4000 + 200),
            (std::vector<std::string>{"LEVEL1", "LEVEL1", "LEVEL2", "LEVEL2", "LEVEL3", "LEVEL3"}));
  EXPECT_EQ(rig.Find("TABLEHEADING")->Y, top + 200);
  // The note stays on the table's page.
  EXPECT_EQ(rig.Find("NOTE1")->Page, 1);

  // Page n + 1 holds the statements of the dimension at rank n, from the block
  // of its level.
  const std::vector<std::pair<int, int>> pages{{1, 1}, {2, 2}, {4, 3}, {6, 3}, {5, 4}, {3, 4}};
  for (size_t n = 0; n < pages.size(); ++n) {
    const auto [d, level] = pages[n];
    std::vector<std::string> words;
    for (const auto& t : rig.Texts()) {
      // A text op can hold several words, so each is checked on its own. Statement names are the
      // only five-letter words starting with D.
      std::istringstream in(t.Text);
      std::string word;
      while (in >> word) {
        if (t.Page == static_cast<int64_t>(n) + 2 && word.size() == 5 && word[0] == 'D') {
          words.push_back(word);
        }
      }
    }
    std::sort(words.begin(), words.end());
    const std::string stem = "D" + std::to_string(d) + "L" + std::to_string(level);
    // Sorting first makes the check independent of the order the statements printed in.
    EXPECT_EQ(words, (std::vector<std::string>{stem + "A", stem + "B", stem + "C"})) << n;
  }
}

TEST(ValuesAttitudes, TableWidensForALongLabelAndStaysCentred) {
  TSectionRig rig;
  SetTotals(rig, kLevelsOneToFour);
  const std::string longLabel = "An attitude label written far too long for its column";
  std::vector<std::string> options = AttitudeOptions();
  // The later LABEL3 entry is meant to replace the short one loaded by AttitudeOptions.
  options.push_back("LABEL3=" + longLabel);
  rig.Load(options, AttitudeBody());
  rig.report.Settings().WriteBool("REPORT_OPTIONS", "RHOSIX", false);
  PrintValuesAttitudes(rig.report);
  EXPECT_EQ(rig.Pages(), 1);  // no attitude pages without "RHOSIX"
  // The attitude column grows to the label's width plus 400 when that exceeds 3500.
  const int32_t attitude = WidthIn(rig, kBodyFontSlot, longLabel) + 400;
  ASSERT_GT(attitude, 3500);
  const auto rect = *FindOp(rig, "rect", {{"h", 1750}});
  EXPECT_EQ(rect.Int("w"), 500 + attitude + 2000);
  // The wider table is centred again, so its left edge moves left by half the growth.
  EXPECT_EQ(rect.Int("x"), (8500 - (500 + attitude + 2000)) / 2);
  const auto lines = OpsNamed(rig, "line");
  // A vertical line marks the end of the widened attitude column.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const render::TOp& l) {
    return l.Int("x1") == rect.Int("x") + 500 + attitude && l.Int("x2") == l.Int("x1");
  }));
}

TEST(ValuesAttitudes, LanguageElevenSetsTheTableALineAnd150Higher) {
  // Table tops for language 0 and language 11, in that order.
  std::array<int64_t, 2> tops{};
  int32_t lineHeight = 0;
  for (const int language : {0, 11}) {
    TSectionRig rig(language);
    SetTotals(rig, kLevelsOneToFour);
    rig.Load(AttitudeOptions(), AttitudeBody());
    PrintValuesAttitudes(rig.report);
    tops[language == 0 ? 0 : 1] = FindOp(rig, "rect", {{"h", 1750}})->Int("y");
    // The line height kept is language 11's, from the last loop pass.
    lineHeight = rig.LineHeightOf(kBodyFontSlot);
  }
  // A positive difference means language 11's table starts higher on the page, by 150 plus one
  // body line.
  EXPECT_EQ(tops[0] - tops[1], 150 + lineHeight);
}

// --- RHOWHEEL --------------------------------------------------------------------

TEST(ValuesWheel, SectorsHoldTheirDimensionsInWheelOrder) {
  // Sector order, radii and texts must be the same in colour and in monochrome; only the fill
  // changes.
  for (const bool color : {true, false}) {
    TSectionRig rig;
    rig.device.ColorOutput = color;
    const Totals totals{62, 50, 20, 45, 35, 40};
    SetTotals(rig, totals);
    rig.Load(Join(OwnKeys(Numbered("LABEL", 6)), OwnKeys(Numbered("RANK", 6))), "");
    PrintValuesWheel(rig.report);
    ASSERT_EQ(rig.Pages(), 1);

    const auto sectors = OpsNamed(rig, "ring_sector");
    ASSERT_EQ(sectors.size(), 6u);
    const int64_t cx = sectors[0].Int("cx");
    const int64_t cy = sectors[0].Int("cy");
    const auto fx = static_cast<double>(cx);
    const auto fy = static_cast<double>(cy);
    EXPECT_EQ(cx, 4250);
    // Dimension shown in each wheel sector, clockwise from the top right.
    const std::array<int, 6> order{1, 2, 5, 3, 4, 6};
    for (size_t k = 0; k < 6; ++k) {
      const int d = order[k];
      // Sector k (from 0) runs from 390 - 60k to 450 - 60k degrees, i.e. 30 to 90 for the first.
      EXPECT_DOUBLE_EQ(sectors[k].Real("start"), 390.0 - 60.0 * static_cast<double>(k));
      EXPECT_DOUBLE_EQ(sectors[k].Real("end"), 450.0 - 60.0 * static_cast<double>(k));
      // The radius is total x 2400 / 72, so 72 reaches the 2400 rim. Example: 62 gives 2066.67,
      // rounded to 2067.
      EXPECT_EQ(sectors[k].Int("r1"), std::lrint(totals[static_cast<size_t>(d - 1)] * 2400 / 72.0));
      // An inner radius of 0 makes each sector a full wedge from the centre.
      EXPECT_EQ(sectors[k].Int("r2"), 0);
      EXPECT_EQ(sectors[k].Text("fill_color"),
                render::ColorText(color ? ValuesColor(d) : 0x808080u));
    }
    int spokes = 0;
    for (const auto& line : OpsNamed(rig, "line")) {
      // Spokes are the lines that start at the wheel's centre; each should reach the rim within a
      // unit.
      if (line.Int("x1") != cx || line.Int("y1") != cy) continue;
      ++spokes;
      EXPECT_NEAR(std::hypot(line.Int("x2") - cx, line.Int("y2") - cy), 2400, 1);
    }
    EXPECT_EQ(spokes, 6);
    EXPECT_TRUE(FindOp(rig, "circle", {{"cx", cx}, {"cy", cy}, {"r", 2400}, {"thickness", 1}}));

    // Labels outside the rim, ranks and totals inside, each in its sector;
    // the lower two read upright, a little further out.
    const double c14 = rig.LineHeightOf(kSubheadingFontSlot);
    const auto labels = ArcTexts(rig, fx, fy, 2490, 2510 + c14, 14);
    // Ranks and totals are 10-point texts in two rings inside the rim: ranks nearer the centre,
    // totals nearer the rim.
    const auto ranks = ArcTexts(rig, fx, fy, 1940, 2080, 10);
    const auto sums = ArcTexts(rig, fx, fy, 2140, 2280, 10);
    const Derived::TValuesResults results = Derived::ValuesResults(totals);
    for (int k = 1; k <= 6; ++k) {
      const size_t d = static_cast<size_t>(order[static_cast<size_t>(k - 1)] - 1);
      EXPECT_EQ(labels.at(k), "LABEL" + std::to_string(d + 1)) << k;
      EXPECT_EQ(ranks.at(k), "RANK" + std::to_string(results.Rank[d])) << k;
      EXPECT_EQ(sums.at(k), std::to_string(totals[d])) << k;
    }
  }
}

// --- RHONORMS --------------------------------------------------------------------

struct TNormsCase {
  // Case name shown in test names and messages.
  const char* Name;
  std::array<double, 6> Shift;  // deviations from the mean, in standard deviations
  std::array<int, 6> Extra;     // plus this many points
  // Expected category text per dimension, in dimension order.
  std::array<const char*, 6> Category;
  std::vector<std::string> Listed;  // the interpretation page's entries, in order
};

void PrintTo(const TNormsCase& c, std::ostream* os) {
  *os << c.Name;
}

// Runs the norms test once for each TNormsCase.
class ValuesNormsCategory : public testing::TestWithParam<TNormsCase> {};

TEST_P(ValuesNormsCategory, BoundariesSortTheTotalsAndTheInterpretationLists) {
  const TNormsCase& c = GetParam();
  Totals totals{};
  for (size_t i = 0; i < 6; ++i) {
    const TValuesNorm norm = ValuesNorm(static_cast<int>(i) + 1);
    // Builds each total from its norm. Example: a shift of 1 with extra 1 gives mean + deviation +
    // 1, one point past the upper main-stream boundary.
    totals[i] = norm.Mean + static_cast<int>(c.Shift[i] * norm.Deviation) + c.Extra[i];
  }
  TSectionRig rig;
  SetTotals(rig, totals);
  // The heading keys are read in either spelling (sources keep keys upper-case).
  const std::vector<std::string> keys{"ULReport", "MSPAR1",  "LEGEND1",
                                      "LEGEND2",  "LEGEND3", "TABLEHEADING"};
  // The upper-case key UHREPORT is given mixed-case text, so its text shows up under the UHReport
  // key below.
  rig.Load(Join(Join(OwnKeys(Numbered("LABEL", 6)), Join(OwnKeys(keys), {"UHREPORT=UHReport"})),
                Join(Join(OwnKeys(Numbered("UH", 6)), OwnKeys(Numbered("UL", 6))),
                     OwnKeys(Numbered("MSBUL", 4)))),
           "");
  PrintValuesNorms(rig.report);
  ASSERT_EQ(rig.Pages(), 2);

  // A 6700-wide table centred on 8500 starts at x 900.
  const int64_t left = (8500 - 6700) / 2;
  const auto frame = FindOp(rig, "rect", {{"x", left}, {"w", 6700}, {"h", 2000}});
  ASSERT_TRUE(frame);
  const int64_t top = frame->Int("y");
  const std::vector<std::string> categories = Column(rig, left + 5300);
  ASSERT_EQ(categories.size(), 6u);
  const int32_t star = WidthIn(rig, kBodyFontSlot, "*");
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(categories[i], c.Category[i]) << i + 1;
    const TValuesNorm norm = ValuesNorm(static_cast<int>(i) + 1);
    // Row i + 1's baseline: 500 below the top, then 250 per row.
    const int64_t b = top + 250 * static_cast<int64_t>(i + 1) + 500;
    // The scale maps 84 points onto 3000 units from left + 2200. Example: 42 maps to left + 2200 +
    // 1500.
    const auto x = [left](double v) { return left + 2200 + std::lrint(v * 3000 / 84); };
    // The norm band is 200 high and spans mean - deviation to mean + deviation.
    const auto band = FindOp(rig, "fill_rect", {{"y", b - 225}, {"h", 200}});
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Int("x"), x(norm.Mean - norm.Deviation));
    EXPECT_EQ(band->Int("w"), std::lrint(2.0 * norm.Deviation * 3000 / 84));
    // The mean is marked by a vertical line through the full band height.
    EXPECT_TRUE(FindOp(rig, "line", {{"x1", x(norm.Mean)}, {"y1", b - 225}, {"y2", b - 25}}));
    bool starAtTotal = false;
    for (const auto& t : rig.Texts()) {
      starAtTotal =
          starAtTotal || (t.Text == "*" && t.Y == b - 83 && t.X + star / 2 == x(totals[i]));
    }
    EXPECT_TRUE(starAtTotal) << i + 1;
  }
  // The legend: three lines from x 1425 under the table.
  const std::vector<std::string> legend = Column(rig, 1425);
  EXPECT_EQ(legend, (std::vector<std::string>{"LEGEND1", "LEGEND2", "LEGEND3"}));

  std::vector<std::string> listed;
  for (const auto& t : rig.Texts()) {
    if (t.Page != 2) continue;
    for (const std::string& key :
         Join(Join(Numbered("UH", 6), Numbered("UL", 6)),
              Join(Numbered("MSBUL", 4), {"UHReport", "ULReport", "MSPAR1"}))) {
      // A key matches only a text no more than one character longer. This keeps "UL1" from
      // matching inside "MSBUL1", where the text is three characters longer.
      if (t.Text.find(key) != std::string::npos && t.Text.size() <= key.size() + 1) {
        listed.push_back(key);
      }
    }
  }
  // The interpretation page lists entries in drawing order.
  EXPECT_EQ(listed, c.Listed);
}

// Inclusive boundaries: mean plus or minus one deviation is still main stream, one point beyond it
// is passionate or indifferent, and plus or minus two deviations is still not extreme. Extremes
// are listed under UH or UL by their side.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ValuesNormsCategory,
    testing::Values(TNormsCase{"OneDeviationIsMainStream",
                               {1, 1, -1, -1, 2, -2},
                               {0, 1, 0, -1, 1, -1},
                               {"Main stream", "Passionate", "Main stream", "Indifferent",
                                "Extreme", "Extreme"},
                               {"UHReport", "UH2", "UH5", "ULReport", "UL4", "UL6"}},
                    TNormsCase{"TwoDeviationsAreNotYetExtreme",
                               {2, -2, 0, 2, 0, 0},
                               {0, 0, 0, 0, 0, 0},
                               {"Passionate", "Indifferent", "Main stream", "Passionate",
                                "Main stream", "Main stream"},
                               {"UHReport", "UH1", "UH4", "ULReport", "UL2"}},
                    TNormsCase{"AllMainStream",
                               {0, 1, -1, 0, 0, 0},
                               {0, 0, 0, 0, 0, 0},
                               {"Main stream", "Main stream", "Main stream", "Main stream",
                                "Main stream", "Main stream"},
                               {"MSPAR1", "MSBUL1", "MSBUL2", "MSBUL3", "MSBUL4"}}),
    [](const testing::TestParamInfo<TNormsCase>& param) { return std::string(param.param.Name); });

// Long interpretation texts for six outstanding values go on over the page
// instead of running below the bottom margin.
TEST(ValuesNorms, LongInterpretationListsBreakThePage) {
  TSectionRig rig;
  // Three totals at the top of the range and three at the bottom, summing to 252. The six pass two
  // deviations for every norm, so all six get an interpretation text.
  SetTotals(rig, {72, 72, 12, 12, 12, 72});
  std::string words;
  for (int i = 0; i < 160; ++i) words += " word";
  std::vector<std::string> options{"SECTIONHEADER=Norms"};
  for (int d = 1; d <= 6; ++d) {
    options.push_back("UH" + std::to_string(d) + "=High" + std::to_string(d) + words);
    options.push_back("UL" + std::to_string(d) + "=Low" + std::to_string(d) + words);
  }
  rig.Load(options, "");
  PrintValuesNorms(rig.report);
  EXPECT_GT(rig.Pages(), 2);
  // No text may start below the bottom margin on any page.
  for (const auto& t : rig.Texts()) EXPECT_LE(t.Y, rig.device.BottomMargin) << t.Text;
  std::vector<std::string> listed;
  for (const auto& t : rig.Texts()) {
    // Only each entry's first line starts with High or Low, so each entry is counted once.
    if (t.Page >= 2 && (t.Text.rfind("High", 0) == 0 || t.Text.rfind("Low", 0) == 0)) {
      listed.push_back(t.Text.substr(0, t.Text.find(' ')));
    }
  }
  // High entries come first in dimension order, then the Low entries in dimension order.
  EXPECT_EQ(listed, (std::vector<std::string>{"High1", "High2", "High6", "Low3", "Low4", "Low5"}));
}

// --- Selling summary -------------------------------------------------------------

TEST(ValuesSummary, AttitudesAndNormsDrawOnTheOpenPage) {
  TSectionRig rig;
  SetTotals(rig, kLevelsOneToFour);
  // Report type 14 with an already open summary page makes both sections draw on that page.
  rig.report.ReportType = 14;
  rig.OpenSummaryPage();
  // Header, footer and page-number options that a full section page would print.
  const std::vector<std::string> page{"SECTIONHEADER=HEADER", "COPYRIGHT=FOOTER",
                                      "PRINTPAGENO=TRUE"};
  const std::vector<std::string> prose{"PAR1",   "PAR2",     "BULLET1",  "NOTE1",  "MSLEG",
                                       "EXTLEG", "UHReport", "ULReport", "MSPAR1", "LEGEND1"};
  const std::vector<std::string> options = Join(Join(page, AttitudeOptions()), OwnKeys(prose));
  rig.Load(options, AttitudeBody());
  PrintValuesAttitudes(rig.report);
  // The norms section is given the same option set again before it prints.
  rig.report.LoadOptions(options);
  PrintValuesNorms(rig.report);

  // The page stays open for the summary to end.
  EXPECT_EQ(rig.Pages(), 1);
  EXPECT_TRUE(OpsNamed(rig, "end_page").empty());
  const auto rects = OpsNamed(rig, "rect");
  ASSERT_EQ(rects.size(), 2u);  // the ranking table, then the norms table under it
  // The norms table starts 2000 below the ranking table's top.
  EXPECT_EQ(rects[1].Int("y"), rects[0].Int("y") + 2000);
  EXPECT_TRUE(rig.Find("LEGEND1"));
  // None of the section-page furniture, prose or attitude pages appear in the summary.
  for (const char* absent : {"HEADER", "FOOTER", "PAR1", "PAR2", "BULLET1", "NOTE1", "MSLEG",
                             "EXTLEG", "UHReport", "ULReport", "MSPAR1", "LEAD1", "D1L1A"}) {
    EXPECT_FALSE(rig.Find(absent)) << absent;
  }
}

// --- The group wheel -------------------------------------------------------------

TEST(ValuesWheelStats, EmptyGroupPrintsCountsWithoutPercentages) {
  // Group sizes 0 and 7, each with the wheel's colour argument on and off.
  for (const int32_t size : {0, 7}) {
    for (const bool color : {true, false}) {
      TSectionRig rig;
      // The device is always colour here; only the colour argument passed to the page changes.
      rig.device.ColorOutput = true;
      rig.Load(Join(OwnKeys(Numbered("LABEL", 6)), {"GENDERTITLE2=Men"}), "");
      // Counts per dimension of respondents in the first, second and third rings.
      TValuesWheelCounts counts;
      counts.First = {3, 1, 0, 2, 1, 0};
      counts.Second = {1, 2, 1, 1, 1, 1};
      counts.Third = {0, 1, 3, 1, 2, 0};
      ValuesWheelStatsPage(rig.report, "Sales team", 2, size, color, counts);
      ASSERT_EQ(rig.Pages(), 1);
      EXPECT_TRUE(rig.Find("Men"));
      EXPECT_TRUE(rig.Find("N=" + std::to_string(size)));
      EXPECT_TRUE(rig.Find("Outside") && rig.Find("Middle") && rig.Find("Inside"));

      // The colour band adds a 2500 circle and moves the labels 300 units further out.
      const double band = color ? 300 : 0;
      std::vector<int64_t> radii;
      for (const auto& circle : OpsNamed(rig, "circle")) radii.push_back(circle.Int("r"));
      // Ring radii are fixed: the outer 2200, then 1474 and 726.
      std::vector<int64_t> expected{2200, 1474, 726};
      if (color) expected.push_back(2500);
      EXPECT_EQ(radii, expected);
      EXPECT_EQ(OpsNamed(rig, "ring_sector").size(), color ? 6u : 0u);
      EXPECT_EQ(OpsNamed(rig, "pie").size(), 3u);

      const auto circle = OpsNamed(rig, "circle").front();
      const double cx = static_cast<double>(circle.Int("cx"));
      const double cy = static_cast<double>(circle.Int("cy"));
      // First-ring counts and their shares are two rings of 10-point text; third-ring counts lie
      // near the centre.
      const auto first = ArcTexts(rig, cx, cy, 1770, 1900, 10);
      const auto firstShare = ArcTexts(rig, cx, cy, 1950, 2080, 10);
      const auto third = ArcTexts(rig, cx, cy, 395, 520, 10);
      const auto labels = ArcTexts(rig, cx, cy, 2290 + band, 2460 + band, 14);
      // Sector 1 is theoretical, sector 3 individualistic.
      EXPECT_EQ(first.at(1), "3");
      // Sector 3 is dimension 5, whose third-ring count is Third[4] = 2.
      EXPECT_EQ(third.at(3), "2");
      EXPECT_EQ(labels.at(3), "LABEL5");
      // With a group size of 0, no shares are printed and no "%" appears anywhere.
      if (size == 0) {
        EXPECT_TRUE(firstShare.empty());
        EXPECT_FALSE(rig.Find("%"));
      } else {
        // Shares are the count over the group size to two places: 3 / 7 = 42.857 prints as 42.86%,
        // and 1 / 7 prints as 14.29%.
        EXPECT_EQ(firstShare.at(1), "42.86%");
        EXPECT_EQ(firstShare.at(2), "14.29%");
        EXPECT_EQ(firstShare.at(4), "0.00%");  // aesthetic
      }
    }
  }
}

// --- Against a Python model ------------------------------------------------------

// Random totals as the questionnaire gives them: six values 12..72 summing to
// 252, some with ties.
std::vector<Totals> RandomTotals(size_t count) {
  // A fixed seed gives the same totals on every run.
  std::mt19937 random(20261213);
  std::vector<Totals> all;
  // The set count only grows when a set is accepted, so rejected draws repeat with the same rules.
  while (all.size() < count) {
    Totals t{};
    int sum = 0;
    for (size_t i = 0; i < 5; ++i) {
      // Every fourth set draws from 40..72 and the rest from 12..72.
      t[i] = std::uniform_int_distribution<int>(all.size() % 4 == 0 ? 40 : 12, 72)(random);
      // In every third set, positions 1..4 copy the one before, so all five equal t[0]. The sixth
      // is then 252 - 5 x t[0], which is only in range for t[0] from 36 to 48; 42 gives six equal
      // totals.
      if (all.size() % 3 == 0 && i > 0) t[i] = t[i - 1];  // ties
      sum += t[i];
    }
    // The sixth value makes the sum 252; sets where it falls outside 12..72 are dropped.
    t[5] = 252 - sum;
    if (t[5] >= 12 && t[5] <= 72) all.push_back(t);
  }
  return all;
}

// Reads lines of "totals|rows|categories". It ranks dimensions by descending total, breaking ties
// by the TIE list, and sorts each total into a category with the same inclusive boundaries as the
// norms tests. It prints every mismatch, then "checked", and exits 1 on any mismatch.
constexpr const char* kModel = R"PY(
import sys
MEAN = [47, 47, 34, 45, 38, 42]
SD = [9, 11, 11, 9, 9, 7]
TIE = [2, 1, 5, 6, 3, 4]  # utilitarian first among equals
bad = 0
for line in open(sys.argv[1]):
    totals, rows, cats = line.rstrip("\n").split("|")
    t = [int(v) for v in totals.split()]
    order = sorted(range(1, 7), key=lambda d: (-t[d - 1], TIE.index(d)))
    want_rows = ["LABEL%d" % d for d in order]
    want_cats = []
    for d in range(6):
        m, s = MEAN[d], SD[d]
        if t[d] < m - 2 * s or t[d] > m + 2 * s: want_cats.append("Extreme")
        elif t[d] < m - s: want_cats.append("Indifferent")
        elif t[d] > m + s: want_cats.append("Passionate")
        else: want_cats.append("Main stream")
    if rows.split(",") != want_rows or cats.split(",") != want_cats:
        bad += 1
        print("mismatch:", totals, rows, want_rows, cats, want_cats)
print("checked")
sys.exit(1 if bad else 0)
)PY";

// For each of 200 random sets, prints both tables on one summary page and writes one line with the
// totals, the table's label column and the norms category column.
TEST(ValuesModel, RanksAndCategoriesMatchThePythonModel) {
  std::ostringstream lines;
  for (const Totals& totals : RandomTotals(200)) {
    TSectionRig rig;
    SetTotals(rig, totals);
    rig.report.ReportType = 14;
    rig.OpenSummaryPage();
    rig.Load(Join(OwnKeys(Numbered("LABEL", 6)), OwnKeys(Numbered("RANK", 6))), "");
    PrintValuesAttitudes(rig.report);
    PrintValuesNorms(rig.report);
    const int64_t tableLeft = FindOp(rig, "rect", {{"h", 1750}})->Int("x");
    std::vector<std::string> rows = Column(rig, tableLeft + 700);
    std::vector<std::string> categories = Column(rig, (8500 - 6700) / 2 + 5300);
    for (const int t : totals) lines << t << ' ';
    lines << '|';
    for (size_t i = 0; i < rows.size(); ++i) lines << (i ? "," : "") << rows[i];
    lines << '|';
    for (size_t i = 0; i < categories.size(); ++i) lines << (i ? "," : "") << categories[i];
    lines << '\n';
  }
  testsupport::TTempDir dir;
  const std::string path = dir.Write("values.txt", lines.str());
  // Any mismatch line printed before "checked" makes the output differ, so this fails too.
  EXPECT_EQ(testsupport::RunPython(kModel, {path}), "checked\n");
}

// --- The demo values reports ---------------------------------------------------

// The attitude statements of a demo source's RHOATT include, by dimension and
// level, as a male respondent named James Carter reads them.
std::map<std::pair<int, int>, std::vector<std::string>> AttitudeStatements(
    const std::string& path, const std::string& name, const std::string& pronoun) {
  std::map<std::pair<int, int>, std::vector<std::string>> blocks;
  std::ifstream in(path);
  std::string line;
  int part = 0;
  int level = 0;
  bool inBlock = false;
  // Matches "{first/rest}" with no braces inside and keeps only the first alternative, e.g.
  // "{his/her}" becomes "his".
  const std::regex alternatives(R"(\{([^/{}]*)/[^{}]*\})");
  while (std::getline(in, line)) {
    if (line == "|") {
      ++part;
      level = 0;
    } else if (line == "%%statements") {
      ++level;
      inBlock = true;
    } else if (line == "%%end") {
      inBlock = false;
    } else if (inBlock) {
      std::string text = line.substr(line.find('|') + 2);
      // {Name} and {He} hold no slash, so they are replaced here rather than by the alternatives
      // rule.
      text = std::regex_replace(text, std::regex(R"(\{Name\})"), name);
      text = std::regex_replace(text, std::regex(R"(\{He\})"), pronoun);
      text = std::regex_replace(text, alternatives, "$1");
      blocks[{part, level}].push_back(text);
    }
  }
  return blocks;
}

struct TDemoSource {
  // Demo report source, compiled in the test.
  const char* Source;
  // Attitude include in the demo folder's values subfolder, parsed for the expected statements.
  const char* Include;
  // Language number for compiling the source and for the rig.
  int Language;
  const char* Name;     // {Name} for James Carter
  const char* Pronoun;  // {He} for a man
};

void PrintTo(const TDemoSource& c, std::ostream* os) {
  *os << c.Source;
}

// Runs the demo test once for each TDemoSource.
class ValuesDemo : public testing::TestWithParam<TDemoSource> {};

// Every attitude page of the compiled demo report prints six to eight
// statements of the block for its value and level, in rank order.
TEST_P(ValuesDemo, AttitudePagesTakeTheBlockOfTheirValueAndLevel) {
  const std::string folder = VTA_DEMO_REPORTS;
  const TCompiledSource compiled =
      CompileReportSource(folder + "/" + GetParam().Source, GetParam().Language);
  // The streamed message is only built when the assertion fails, so front() is only called when
  // there is an error.
  ASSERT_TRUE(compiled.Errors.empty()) << compiled.Errors.front().Text();
  const auto section = std::find_if(compiled.Sections.begin(), compiled.Sections.end(),
                                    [](const TSourceSection& s) { return s.Key == "RHOATT"; });
  ASSERT_NE(section, compiled.Sections.end());
  const auto blocks = AttitudeStatements(folder + "/values/" + GetParam().Include, GetParam().Name,
                                         GetParam().Pronoun);
  // Six dimensions times four levels.
  ASSERT_EQ(blocks.size(), 24u);

  for (const Totals& totals : RandomTotals(24)) {
    TSectionRig rig(GetParam().Language);
    SetTotals(rig, totals);
    rig.report.Text.OpenText(compiled.Text);
    rig.report.Text.SetFirstAlternative(true);  // as a report opens it for a man
    rig.report.Text.EnableAlternatives(true);
    // Positions the text reader at the RHOATT section and reads its options, as a report does
    // before printing the section.
    rig.report.Text.Seek(section->Offset);
    rig.report.Text.SkipToMarker('+', 1);
    rig.report.ReadSectionOptions();
    PrintValuesAttitudes(rig.report);
    ASSERT_EQ(rig.Pages(), 7);
    const TValuesScores& values = rig.report.Respondent.Values;
    for (int n = 1; n <= 6; ++n) {
      // Order holds the dimension at each rank, counted from 1.
      const int d = values.Order[static_cast<size_t>(n - 1)];
      const auto& block = blocks.at({d, values.Levels[static_cast<size_t>(d - 1)]});
      int printed = 0;
      bool afterBullet = false;
      for (const auto& t : rig.Texts()) {
        if (t.Page != n + 1) continue;
        // A bullet starts a statement, and the next text is the statement's first line.
        if (t.Text == "\u2022") {  // a statement's bullet; its first line follows
          ++printed;
          afterBullet = true;
          continue;
        }
        if (!afterBullet) continue;
        afterBullet = false;
        std::string first = t.Text;
        while (!first.empty() && first.back() == ' ') first.pop_back();
        EXPECT_TRUE(std::any_of(block.begin(), block.end(), [&first](const std::string& s) {
          return s.compare(0, first.size(), first) == 0;
        })) << first;
      }
      EXPECT_GE(printed, 6) << n;
      EXPECT_LE(printed, 8) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ValuesDemo,
    testing::Values(TDemoSource{"RHO243.US.txt", "RHOATT.US.inc", 0, "James", "He"},
                    TDemoSource{"RHO1243.GR.txt", "RHOATT.GR.inc", 4, "James Carter", "Er"}),
    [](const testing::TestParamInfo<TDemoSource>& param) {
      // Names each instance by its language: US for 0 and GR otherwise.
      return param.param.Language == 0 ? std::string("US") : std::string("GR");
    });

}  // namespace
}  // namespace report
