// The selling summary's rules and its behaviour panel, drawn on the
// recording device and read back from the ops.

#include "group/RptBrExSum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../report/SectionRig.h"
#include "interchange/XML.h"
#include "render/OpsDump.h"

namespace group {
namespace {

// Each case lists the questionnaire sets of the chosen records. Here only four records are
// accepted: one each of sets 1, 2 and 4 and one of 14 or 15, in any order.
TEST(SellingSummarySelection, FitsOnlyFourRecordsOfTheFourQuestionnaires) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Sets;
    bool Fits;
  };
  const TCase cases[] = {
      {"behaviour, values, sales situation, attitude 14", {1, 2, 4, 14}, true},
      {"attitude of set 15", {1, 2, 4, 15}, true},
      {"order does not matter", {15, 4, 2, 1}, true},
      {"three records", {1, 2, 4}, false},
      {"five records", {1, 2, 4, 14, 15}, false},
      {"five with a repeat", {1, 2, 4, 14, 14}, false},
      // A program-723 record whose catalogue entry is of set 8, not 1.
      {"behaviour record of set 8", {8, 2, 4, 14}, false},
      {"two values, no sales situation", {1, 2, 2, 14}, false},
      {"no attitude", {1, 2, 4, 4}, false},
      {"none", {}, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SellingSummarySelectionFits(c.Sets), c.Fits) << c.Name;
  }
}

// In these cases SummaryProgramOf maps any program of set 1 to 723 and keeps other programs as
// they are. SlotTakes is one-way: slot 724 takes 731, but slot 731 does not take 724.
TEST(SellingSummarySlots, SetOneCountsAsBehaviourAnd731AsAttitude) {
  EXPECT_EQ(SummaryProgramOf(1, 1), 723);
  EXPECT_EQ(SummaryProgramOf(52, 1), 723);
  EXPECT_EQ(SummaryProgramOf(723, 8), 723);
  EXPECT_EQ(SummaryProgramOf(1243, 2), 1243);
  EXPECT_TRUE(SlotTakes(724, 731));
  EXPECT_TRUE(SlotTakes(724, 724));
  EXPECT_FALSE(SlotTakes(731, 724));
  EXPECT_FALSE(SlotTakes(243, 1243));  // only program 243 fills the values slot
  EXPECT_FALSE(SlotTakes(73, 174));
}

// Map entry S7 names section 3 and S9 holds a non-number. Only SECTION3 exists, with two
// strengths, one item to improve and two tendencies.
constexpr const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<DOCUMENT><MAP><S7>3</S7><S9>x</S9></MAP><SECTIONS>"
    "<SECTION3><STRENGTHS><ITEM>Alpha one</ITEM><ITEM>Alpha two</ITEM></STRENGTHS>"
    "<IMPROVE><ITEM>Beta one</ITEM></IMPROVE>"
    "<TENDENCIES><ITEM>Gamma words in a paragraph.</ITEM><ITEM>Delta words.</ITEM></TENDENCIES>"
    "</SECTION3></SECTIONS></DOCUMENT>";

// Program 7 goes through MAP/S7 to SECTION3. Programs 0 and 8 have no map entry, 9 has text that
// is not a number, and a null document also yields section 0.
TEST(SummaryText, MapChoosesTheSectionAndMissingPartsAreEmpty) {
  const xml::TDocument doc{std::string_view(kDocument)};
  const TSummaryText seven = SummaryTextOf(&doc, 7);
  EXPECT_EQ(seven.Section, 3);
  EXPECT_EQ(seven.Strengths, (std::vector<std::string>{"Alpha one", "Alpha two"}));
  EXPECT_EQ(seven.Improve, (std::vector<std::string>{"Beta one"}));
  EXPECT_EQ(seven.Tendencies.size(), 2u);
  for (const int w : {0, 8, 9}) {  // no entry, no number: section 0, nothing to print
    const TSummaryText none = SummaryTextOf(&doc, w);
    EXPECT_EQ(none.Section, 0) << w;
    EXPECT_TRUE(none.Strengths.empty() && none.Improve.empty() && none.Tendencies.empty());
  }
  EXPECT_EQ(SummaryTextOf(nullptr, 7).Section, 0);
}

// A directory named by the test's random seed keeps runs apart. The damaged file leaves MAP
// unclosed, so reading it must throw with the path in the message.
TEST(SummaryText, MissingFileIsNoDocumentAndADamagedOneNamesTheFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("exsum-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "PIP.XML").string();
  EXPECT_EQ(LoadSummaryDocument(path), nullptr);
  {
    std::ofstream out(path);
    out << "<DOCUMENT><MAP></DOCUMENT>";
  }
  try {
    LoadSummaryDocument(path);
    ADD_FAILURE() << "a damaged document was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

// Draws the panel for positions 80, 50, 20 and 100 at y = top. It then checks the frame, the chart
// box inside it, the three joining lines and the two text columns.
TEST(BehaviourPanel, GeometryPointsAndColumns) {
  report::TSectionRig rig;
  rig.device.StartPage();
  const int32_t top = 2000;
  rig.device.GotoXY(1, top);
  const xml::TDocument doc{std::string_view(kDocument)};
  TSummaryText text = SummaryTextOf(&doc, 7);
  const std::array<int, 4> positions = {80, 50, 20, 100};
  DrawBehaviourPanel(rig.report, positions, text);
  rig.device.EndPage();

  // The panel is 7000 wide and centred, so its left edge is half of the page width that is left
  // over.
  const int32_t x0 = (rig.device.PageWidth - 7000) / 2;
  EXPECT_EQ(PanelLeft(rig.device.PageWidth), x0);
  EXPECT_EQ(PanelPointY(top, 50), top + 2000);  // the midline
  EXPECT_EQ(PanelPointY(top, 100), top + 1000);
  EXPECT_EQ(PanelPointY(top, 0), top + 3000);

  std::vector<render::TOp> rects, lines;
  for (const render::TOp& op : rig.Ops()) {
    if (!op.Has("op")) continue;
    if (op.Text("op") == "rect") rects.push_back(op);
    if (op.Text("op") == "line") lines.push_back(op);
  }
  // The first rectangle is the whole 7000 by 3500 panel; the second, the chart box, starts 2750 in
  // and 1000 down.
  ASSERT_GE(rects.size(), 2u);
  EXPECT_EQ(rects[0].Int("x"), x0);
  EXPECT_EQ(rects[0].Int("y"), top);
  EXPECT_EQ(rects[0].Int("w"), 7000);
  EXPECT_EQ(rects[0].Int("h"), 3500);
  EXPECT_EQ(rects[1].Int("x"), x0 + 2750);
  EXPECT_EQ(rects[1].Int("y"), top + 1000);

  // The three joining lines, point to point: y = top + 3000 - 20v.
  std::vector<std::pair<int64_t, int64_t>> points;
  for (const render::TOp& op : lines) {
    // Skips vertical and horizontal lines, so only the slanted joining lines remain, each giving
    // its two end points.
    if (op.Int("x1") == op.Int("x2") || op.Int("y1") == op.Int("y2")) continue;
    points.emplace_back(op.Int("x1"), op.Int("y1"));
    points.emplace_back(op.Int("x2"), op.Int("y2"));
  }
  // D to I is slanted; I (50) to S (20) too; S (20) to C (100) too.
  ASSERT_EQ(points.size(), 6u);
  // Points run p0 to p5 for the three lines. Index 0 is the first start and 2f - 1 is the end of
  // line f, so f = 1, 2, 3 read points 1, 3 and 5. Each step is 300 further right: f = 0 sits at
  // x0 + 3050, and 80 maps to top + 3000 - 1600 = top + 1400.
  for (size_t f = 0; f < 4; ++f) {
    const size_t at = f == 0 ? 0 : 2 * f - 1;
    EXPECT_EQ(points[at].first, x0 + 2750 + 300 * static_cast<int64_t>(f + 1)) << f;
    EXPECT_EQ(points[at].second, top + 3000 - 20 * positions[f]) << f;
  }

  const auto strength = rig.Find("Alpha");
  const auto tendency = rig.Find("Gamma");
  const auto strengthsHeading = rig.Find("STRENGTHS");
  const auto tendencies = rig.Find("TENDENCIES");
  ASSERT_TRUE(strength && tendency && strengthsHeading && tendencies);
  EXPECT_EQ(strength->X, x0 + 250);  // after the bullet's indent
  EXPECT_EQ(tendency->X, x0 + 4600);
  EXPECT_EQ(strengthsHeading->Font, "Arial");
  EXPECT_GT(strength->Y, strengthsHeading->Y);
  EXPECT_EQ(tendencies->Y, strengthsHeading->Y);  // both columns start at the top
  // The four letters stand in one row, 900 below the panel's top.
  for (const char* letter : {"D", "T", "P", "C"}) {
    const auto found = rig.Find(letter);
    ASSERT_TRUE(found) << letter;
    EXPECT_EQ(found->Y, top + 900) << letter;
  }
  // No text lies more than 400 below the chart's zero line at top + 3000.
  for (const auto& t : rig.Texts()) EXPECT_LE(t.Y, top + 3000 + 400) << t.Text;
  // The device ends four lines under the panel.
  EXPECT_GT(rig.device.Y, top + 3500);
}

// Forty strengths cannot all fit. Each printed one must lie within the 3500-high panel, and more
// than five but fewer than forty must be printed.
TEST(BehaviourPanel, StatementsThatWouldRunPastThePanelAreLeftOut) {
  report::TSectionRig rig;
  rig.device.StartPage();
  const int32_t top = 1000;
  rig.device.GotoXY(1, top);
  TSummaryText text;
  for (int i = 0; i < 40; ++i) text.Strengths.push_back("Statement " + std::to_string(i));
  DrawBehaviourPanel(rig.report, {60, 40, 30, 70}, text);
  rig.device.EndPage();
  int printed = 0;
  for (const auto& t : rig.Texts()) {
    if (t.Text.starts_with("Statement")) {
      ++printed;
      EXPECT_LE(t.Y, top + 3500) << t.Text;
    }
  }
  EXPECT_GT(printed, 5);
  EXPECT_LT(printed, 40);
}

}  // namespace
}  // namespace group
