// The selling-attitude pages: the score bar's geometry and words, item,
// component and overall scores, the second scale, the selling summary's weak
// items and page breaks, two-profile records, and a demo report read back from
// its PDF.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PdfRig.h"
#include "SectionRig.h"
#include "records/Progs.h"
#include "records/ScoreAxio.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "render/BasePrinter.h"
#include "report/RptAttitude.h"
#include "report/RptScores.h"
#include "report/RptSource.h"
#include "support/RunProgram.h"

namespace report {
namespace {

// The demo report sources. A relative __FILE__ is relative to the build
// folder, three levels above this test's executable.
std::string DemoReports() {
  // canonical resolves the /proc/self/exe link to the running test binary, and the three
  // parent_path calls climb from that binary to the folder that a relative __FILE__ is written
  // against; this lookup works only where /proc exists.
  std::filesystem::path source(__FILE__);
  if (source.is_relative()) {
    source =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path() /
        source;
  }
  // From this test's folder, the two ".." segments reach the tree root, where demo/reports lives;
  // lexically_normal removes the ".." segments as text, without touching the filesystem.
  return (source.parent_path() / ".." / ".." / "demo" / "reports").lexically_normal().string();
}

// A text as drawn, without the blank a paragraph line ends with.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Only trailing blanks are dropped; leading blanks and other whitespace stay, so " = VG   "
  // would become " = VG".
  return text;
}

// This matches the whole trimmed text of a drawn string, not a part of it.
bool Drawn(const TSectionRig& rig, std::string_view text) {
  const std::vector<TSectionRig::TText> texts = rig.Texts();
  return std::any_of(texts.begin(), texts.end(),
                     [&](const TSectionRig::TText& t) { return Trimmed(t.Text) == text; });
}

// All ranks at the reference: every item scores 100.
TAttitudeRanks ReferenceRanks() {
  // The zero-initialised array is filled in full: four profiles of eighteen statements give 72
  // slots, and each slot gets its reference rank.
  TAttitudeRanks ranks{};
  for (int p = 1; p <= 4; ++p) {
    for (int s = 1; s <= 18; ++s) {
      // Slot index is (profile - 1) * 18 + statement - 1; for example, profile 2 statement 3 is
      // slot 20 and profile 4 statement 18 is the last slot, 71.
      ranks[static_cast<size_t>((p - 1) * 18 + s - 1)] =
          static_cast<uint8_t>(AxioKey::ReferenceRank(p, s));
    }
  }
  return ranks;
}

void SetRank(TAttitudeRanks& ranks, int profile, int statement, int rank) {
  // There is no range check: profile and statement must be 1..4 and 1..18. The rank is narrowed to
  // uint8_t, so out-of-range ranks such as 0, 19 or 255 can be stored to test unscored items.
  ranks[static_cast<size_t>((profile - 1) * 18 + statement - 1)] = static_cast<uint8_t>(rank);
}

// ---------------------------------------------------------------------------
// Score bar

struct BarCase {
  // No value means the item has no score; the bar then draws nothing at all.
  std::optional<int32_t> Score;
  int Scale;
  // The shaded fill is 100 * Units + 60 wide, so 25 units give 2560 and 51 units give 5160.
  int32_t Units;  // -1: no bar
  const char* Number;
  const char* Word;
};

TEST(ScoreBar, GeometryNumberAndWord) {
  // The rows sit on both sides of each word band's edge on both scales. Out-of-range scores are
  // clamped: -20 prints as 0.0 POOR with no shading, and 130 prints as 10.0 EX with full shading.
  const std::vector<BarCase> cases{
      {0, 1, 0, "0.0", "POOR"},       {50, 1, 25, "5.0", "POOR"}, {51, 1, 25, "5.1", "FAIR"},
      {66, 1, 33, "6.6", "FAIR"},     {67, 1, 33, "6.7", "GOOD"}, {77, 1, 38, "7.7", "VG"},
      {89, 1, 44, "8.9", "EX"},       {100, 1, 51, "10.0", "EX"}, {0, 2, 0, "0.0", "WEAK"},
      {51, 2, 25, "5.1", "FAIR"},     {76, 2, 38, "7.6", "AVG"},  {77, 2, 38, "7.7", "GOOD"},
      {100, 2, 51, "10.0", "STRONG"}, {-20, 1, 0, "0.0", "POOR"}, {130, 1, 51, "10.0", "EX"},
      {std::nullopt, 1, -1, "", ""}};
  for (const BarCase& c : cases) {
    // The trace labels each failure with score/scale, or "none" for the empty score.
    SCOPED_TRACE(c.Score ? std::to_string(*c.Score) + "/" + std::to_string(c.Scale) : "none");
    TSectionRig rig;
    rig.device.StartPage();
    const int32_t y = 5000;
    // The expected x values below are fixed, so the bar's horizontal place does not follow the
    // cursor's x of 1.
    rig.device.GotoXY(1, y);
    DrawScoreBar(rig.report, c.Score, c.Scale);
    // One line of the item font below, with or without a bar.
    EXPECT_EQ(rig.device.Y, y + rig.LineHeightOf(2));
    // The item font stays selected after the bar, and it is the same font the expected line height
    // came from.
    EXPECT_EQ(rig.device.FontIndex, 2);

    std::vector<render::TOp> fills, rects;
    // Ops without an "op" key are skipped. Fills and outlines are kept in drawing order, which the
    // indexed checks below rely on.
    for (const render::TOp& op : rig.Ops()) {
      if (!op.Has("op")) continue;
      if (op.Text("op") == "fill_rect") fills.push_back(op);
      if (op.Text("op") == "rect") rects.push_back(op);
    }
    const std::vector<TSectionRig::TText> texts = rig.Texts();
    // With no score the cursor still moves one line (checked above), but no shape or text is
    // drawn.
    if (c.Units < 0) {
      EXPECT_TRUE(fills.empty());
      EXPECT_TRUE(rects.empty());
      EXPECT_TRUE(texts.empty());
    } else {
      // The outline spans x 1000 to 6180. The bottom shadow starts 120 in and ends at 6240, and
      // the right shadow starts exactly where the outline ends. A full bar (5160) stops 20 short
      // of the outline's 5180.
      ASSERT_EQ(fills.size(), 3u);
      // The shaded bar, then the two shadow strips.
      const std::array<std::array<int64_t, 4>, 3> expected{
          {{1000, y - 130, 100 * c.Units + 60, 180},
           {1120, y + 50, 5120, 60},
           {6180, y - 70, 60, 180}}};
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fills[i].Int("x"), expected[i][0]);
        EXPECT_EQ(fills[i].Int("y"), expected[i][1]);
        EXPECT_EQ(fills[i].Int("w"), expected[i][2]);
        EXPECT_EQ(fills[i].Int("h"), expected[i][3]);
      }
      ASSERT_EQ(rects.size(), 1u);
      EXPECT_EQ(rects[0].Int("x"), 1000);
      EXPECT_EQ(rects[0].Int("y"), y - 130);
      EXPECT_EQ(rects[0].Int("w"), 5180);
      EXPECT_EQ(rects[0].Int("h"), 180);
      ASSERT_EQ(texts.size(), 2u);
      // The number starts 150 right of the outline's end, 10 above the cursor line.
      EXPECT_EQ(texts[0].Text, c.Number);
      EXPECT_EQ(texts[0].X, 6330);
      EXPECT_EQ(texts[0].Y, y - 10);
      EXPECT_EQ(texts[1].Text, c.Word);
      // The right-alignment check measures with font 0, so the word must end at x 7400 when drawn
      // in that font.
      rig.device.SelectFont(0);
      EXPECT_EQ(texts[1].X + rig.device.TextWidth(c.Word), 7400);
      EXPECT_EQ(texts[0].Font, texts[1].Font);
    }
  }
}

TEST(ScoreBar, WeakWordsOnly) {
  // Weak means the two lowest bands on either scale, up to 66. A 67 is GOOD on scale 1 and AVG on
  // scale 2, and an item without a score is never weak.
  EXPECT_TRUE(IsWeakAttitudeScore(50, 1));
  EXPECT_TRUE(IsWeakAttitudeScore(66, 1));
  EXPECT_FALSE(IsWeakAttitudeScore(67, 1));
  EXPECT_TRUE(IsWeakAttitudeScore(0, 2));
  EXPECT_TRUE(IsWeakAttitudeScore(66, 2));
  EXPECT_FALSE(IsWeakAttitudeScore(67, 2));  // "AVG"
  EXPECT_FALSE(IsWeakAttitudeScore(std::nullopt, 1));
}

// ---------------------------------------------------------------------------
// Scoring

TEST(AttitudeScoring, ItemScoreByDistanceFromTheReference) {
  // Starting at the reference makes every other item score 100, so only the item being changed can
  // differ.
  TAttitudeRanks ranks = ReferenceRanks();
  // Profile 1, statement 7 has reference rank 1; profile 2, statement 3 has 18.
  struct Case {
    int Profile, Statement, Rank;
    std::optional<int32_t> Score;
  };
  // Scores follow 100 * (17 - d) / 17 rounded, where d is the distance from the reference rank.
  // Rank 2 against reference 1 gives 1600/17 = 94.1, so 94; rank 7 gives 1100/17 = 64.7, so 65.
  // Ranks outside 1..18 give no score.
  const std::vector<Case> cases{{1, 7, 1, 100},
                                {1, 7, 2, 94},
                                {1, 7, 7, 65},
                                {1, 7, 18, 0},
                                {2, 3, 1, 0},
                                {2, 3, 12, 65},
                                {1, 7, 0, std::nullopt},
                                {1, 7, 19, std::nullopt},
                                {4, 18, 3, 100},
                                {4, 18, 255, std::nullopt}};
  for (const Case& c : cases) {
    // Each case overwrites the rank of the item it tests, so the earlier cases on profile 1
    // statement 7 do not leak into later ones.
    SetRank(ranks, c.Profile, c.Statement, c.Rank);
    EXPECT_EQ(AttitudeItemScore(ranks, c.Profile, c.Statement), c.Score)
        << c.Profile << "." << c.Statement << " rank " << c.Rank;
  }
  // A profile outside 1..4 or a statement outside 1..18 yields no score rather than reading a
  // slot.
  EXPECT_EQ(AttitudeItemScore(ranks, 5, 1), std::nullopt);
  EXPECT_EQ(AttitudeItemScore(ranks, 1, 19), std::nullopt);
  EXPECT_EQ(AttitudeItemScore(ranks, 0, 1), std::nullopt);
}

TEST(AttitudeScoring, ItemLinePrefixIsRemoved) {
  const TAttitudeRanks ranks = ReferenceRanks();
  // The "profile.statement:" prefix and the blanks after it are dropped from the text, and the
  // parsed pair is scored against the ranks.
  const TAttitudeItem scored = ParseAttitudeItem("2.16:  Asks open questions.", ranks);
  EXPECT_EQ(scored.Text, "Asks open questions.");
  EXPECT_EQ(scored.Profile, 2);
  EXPECT_EQ(scored.Statement, 16);
  EXPECT_EQ(scored.Score, 100);
  // A colon without a leading number pair leaves the text whole and unscored.
  const TAttitudeItem plain = ParseAttitudeItem("A note: no statement.", ranks);
  EXPECT_EQ(plain.Text, "A note: no statement.");
  EXPECT_EQ(plain.Score, std::nullopt);
  // Statement 19 is still removed from the text as a prefix, but it gets no score.
  const TAttitudeItem bad = ParseAttitudeItem("1.19:Beyond the profile.", ranks);
  EXPECT_EQ(bad.Text, "Beyond the profile.");
  EXPECT_EQ(bad.Score, std::nullopt);
}

TEST(AttitudeScoring, MeansRoundHalfToEvenAndSkipMissingScores) {
  using S = std::optional<int32_t>;
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{94, 71}), 82);   // 82.5
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{100, 71}), 86);  // 85.5
  // The 0, 100, 100 row sums to 200 over 3 = 66.67, which rounds to 67. In the 88, missing, 65
  // row, the missing entry is skipped, so 153 over 2 = 76.5 rounds to the even 76.
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{0, 100, 100}), 67);
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{88, std::nullopt, 65}), 76);
  // When every value is missing, or the list is empty, the result has no mean rather than zero.
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{std::nullopt, std::nullopt}), std::nullopt);
  EXPECT_EQ(RoundedMeanScore(std::vector<S>{}), std::nullopt);
}

// ---------------------------------------------------------------------------
// The pages

// Six parts; component 5 has no scored item (profiles 3 and 4 unanswered, a
// line without a statement). Item scores: C1 94, 100 (97); C2 94, 71 (82.5 ->
// 82); C3 88, 65 (76.5 -> 76); C4 100, 71 (85.5 -> 86); C5 none; C6 0, 100,
// 100 (67). Overall (97 + 82 + 76 + 86 + 67) / 5 = 81.6 -> 82.
const char* const kCraftedBody =
    "|\nNAME=C1\n]\n1.1:Item one one\n1.2:Item one two\n]\n"
    "|\nNAME=C2\n]\n1.3:Item two one\n1.4:Item two two\n]\n"
    "|\nNAME=C3\n]\n1.5:Item three one\n1.6:Item three weak\n]\n"
    "|\nNAME=C4\n]\n1.7:Item four one\n1.8:Item four two\n]\n"
    "|\nNAME=C5\n]\n3.1:Item five one\n4.1:Item five two\nItem five plain\n]\n"
    "|\nNAME=C6\n]\n2.16:Item six weak\n2.17:Item six two\n2.18:Item six three\n]\n";

// Each change notes the item's reference rank and the score it yields. For example, rank 10
// against reference 5 gives d = 5, so 1200/17 = 70.6, which becomes 71. Blanking profiles 3 and 4
// leaves component 5 with nothing scored.
TAttitudeRanks CraftedRanks() {
  TAttitudeRanks ranks = ReferenceRanks();
  SetRank(ranks, 1, 1, 15);   // ref 16: 94
  SetRank(ranks, 1, 3, 13);   // ref 14: 94
  SetRank(ranks, 1, 4, 10);   // ref 5: 71
  SetRank(ranks, 1, 5, 9);    // ref 7: 88
  SetRank(ranks, 1, 6, 14);   // ref 8: 65
  SetRank(ranks, 1, 8, 8);    // ref 13: 71
  SetRank(ranks, 2, 16, 18);  // ref 1: 0
  for (int s = 1; s <= 18; ++s) {
    SetRank(ranks, 3, s, 0);
    SetRank(ranks, 4, s, 0);
  }
  return ranks;
}

void PrintCrafted(TSectionRig& rig, std::string_view type, int reportType,
                  const TAttitudeRanks& ranks, const std::string& body = kCraftedBody) {
  // Report type 14 is the selling-summary form checked below. Type 1 gives one page per component
  // plus the cumulative page.
  rig.report.ReportType = reportType;
  rig.report.Respondent.HasAttitude = true;
  rig.report.Respondent.AttitudeRanks = ranks;
  // The section header "Attitude" set here is the text the long-component test counts on each
  // page.
  rig.Load({"SECTIONHEADER=Attitude", "SUMMARYTITLE=Summary"}, body);
  // The summary form draws onto a summary page, which must be open before printing.
  if (reportType == 14) rig.OpenSummaryPage();
  PrintSellingAttitude(rig.report, type);
}

// (number, word) pairs as the bars print them, page by page.
std::vector<std::pair<std::string, std::string>> Bars(const TSectionRig& rig, int64_t page) {
  std::vector<std::pair<std::string, std::string>> bars;
  const std::vector<TSectionRig::TText> texts = rig.Texts();
  // Each bar number at x 6330 is paired with the text drawn right after it, its word. The loop
  // stops one short of the end so that i + 1 stays in range.
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    if (texts[i].Page == page && texts[i].X == 6330)
      bars.emplace_back(texts[i].Text, texts[i + 1].Text);
  }
  return bars;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(SellingAttitude, ComponentPagesAndCumulativeRounding) {
  TSectionRig rig;
  PrintCrafted(rig, "VSKASSESSMENT", 1, CraftedRanks());
  // Six component pages are followed by the cumulative page.
  ASSERT_EQ(rig.Pages(), 7);
  EXPECT_EQ(Bars(rig, 1), (Pairs{{"9.4", "EX"}, {"10.0", "EX"}, {"9.7", "EX"}}));
  EXPECT_EQ(Bars(rig, 2), (Pairs{{"9.4", "EX"}, {"7.1", "GOOD"}, {"8.2", "VG"}}));
  EXPECT_EQ(Bars(rig, 3), (Pairs{{"8.8", "VG"}, {"6.5", "FAIR"}, {"7.6", "GOOD"}}));
  EXPECT_EQ(Bars(rig, 4), (Pairs{{"10.0", "EX"}, {"7.1", "GOOD"}, {"8.6", "VG"}}));
  EXPECT_EQ(Bars(rig, 5), Pairs{});  // nothing scored: rulers only
  EXPECT_EQ(Bars(rig, 6),
            (Pairs{{"0.0", "POOR"}, {"10.0", "EX"}, {"10.0", "EX"}, {"6.7", "GOOD"}}));
  // The cumulative page repeats each scored component's mean (C5 has none, so it is left out) and
  // ends with the overall 82.
  EXPECT_EQ(Bars(rig, 7), (Pairs{{"9.7", "EX"},
                                 {"8.2", "VG"},
                                 {"7.6", "GOOD"},
                                 {"8.6", "VG"},
                                 {"6.7", "GOOD"},
                                 {"8.2", "VG"}}));
  // Page 5 still shows a ruler for each of its three items and the component.
  int rulers = 0;
  for (const auto& t : rig.Texts()) {
    // Rulers are found by their "0....1" prefix. They print whether or not the line has a score.
    if (t.Page == 5 && t.Text.rfind("0....1", 0) == 0) ++rulers;
  }
  EXPECT_EQ(rulers, 4);
  // Titles, the step names and the prefix-free item texts.
  for (const char* text :
       {"COMPONENT ANALYSIS FOR : James Carter", "CUMULATIVE ANALYSIS FOR : James Carter",
        "Prospecting", "Closing and Follow-up", "OVERALL QUOTIENT"}) {
    EXPECT_TRUE(Drawn(rig, text)) << text;
  }
  EXPECT_TRUE(rig.Find("C3").has_value());
  // No item text keeps its "1.6:" prefix, on any page.
  for (const auto& t : rig.Texts()) EXPECT_EQ(t.Text.find("1.6:"), std::string::npos) << t.Text;
}

TEST(SellingAttitude, SecondScaleOnlyForTheAttitudeFormsFirstComponent) {
  struct Case {
    const char* Type;
    const char* FirstWord;  // the first item (94) of component 1
    const char* Legend;
    bool Scale2Legend;
  };
  // Only VSKATTITUDE2 draws component 1 with second-scale words (94 is STRONG there).
  // VSKASSESSMENT2 keeps EX but still prints the two-scale legend.
  for (const Case& c :
       {Case{"VSKASSESSMENT", "EX", "The following scale is used throughout the report.", false},
        Case{"VSKATTITUDE", "EX", "The following scale is used throughout the report.", false},
        Case{"VSKASSESSMENT2", "EX", "The following scales are used throughout the report.", true},
        Case{"VSKATTITUDE2", "STRONG", "The following scales are used throughout the report.",
             true}}) {
    SCOPED_TRACE(c.Type);
    TSectionRig rig;
    PrintCrafted(rig, c.Type, 1, CraftedRanks());
    const Pairs first = Bars(rig, 1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].second, c.FirstWord);
    EXPECT_EQ(first[2].second, c.FirstWord);  // the component's own bar (97)
    EXPECT_EQ(Bars(rig, 2)[0].second, "EX");  // component 2 stays on scale 1
    const Pairs cumulative = Bars(rig, 7);
    ASSERT_EQ(cumulative.size(), 6u);
    EXPECT_EQ(cumulative[0].second, c.FirstWord);
    // The overall 82 is VG on scale 1, so the quotient never switches scales.
    EXPECT_EQ(cumulative[5].second, "VG");  // the overall quotient: scale 1
    EXPECT_TRUE(rig.Find("report.").has_value());
    bool legend = false, strong = false, padded = false;
    for (const auto& t : rig.Texts()) {
      legend |= t.Text == c.Legend;
      strong |= t.Text == "/ STRONG";
      // The padded " = VG   " entry appears only in the two-scale legend, untrimmed.
      padded |= t.Text == " = VG   ";
    }
    EXPECT_TRUE(legend);
    EXPECT_EQ(strong, c.Scale2Legend);
    EXPECT_EQ(padded, c.Scale2Legend);
  }
}

TEST(SellingAttitude, SellingSummaryPrintsWeakItemsOnly) {
  TSectionRig rig;
  PrintCrafted(rig, "VSKASSESSMENT", 14, CraftedRanks());
  // The summary form fits on one page and has no ANALYSIS titles.
  EXPECT_EQ(rig.Pages(), 1);
  std::vector<std::string> items;
  for (const auto& t : rig.Texts()) {
    if (t.Text.rfind("Item", 0) == 0) items.push_back(Trimmed(t.Text));
    EXPECT_EQ(t.Text.find("ANALYSIS"), std::string::npos) << t.Text;
  }
  // Only the items at 65 (C3) and 0 (C6) fall in a weak band.
  EXPECT_EQ(items, (std::vector<std::string>{"Item three weak", "Item six weak"}));
  // Each weak item comes under its component's name; components without a
  // weak item (and the one without a score) are not named.
  EXPECT_TRUE(rig.Find("C3").has_value());
  EXPECT_TRUE(rig.Find("C6").has_value());
  for (const char* name : {"C1", "C2", "C4", "C5"})
    EXPECT_FALSE(rig.Find(name).has_value()) << name;
  // The weak items' bars, then the cumulative bars and the overall quotient.
  EXPECT_EQ(Bars(rig, 1), (Pairs{{"6.5", "FAIR"},
                                 {"0.0", "POOR"},
                                 {"9.7", "EX"},
                                 {"8.2", "VG"},
                                 {"7.6", "GOOD"},
                                 {"8.6", "VG"},
                                 {"6.7", "GOOD"},
                                 {"8.2", "VG"}}));
  EXPECT_TRUE(rig.Find("Summary").has_value());

  // On the second scale the attitude form's first component shows all items.
  TSectionRig second;
  // Here component 1's items are listed even though 94 and 100 are not weak on either scale.
  PrintCrafted(second, "VSKATTITUDE2", 14, CraftedRanks());
  std::vector<std::string> shown;
  for (const auto& t : second.Texts()) {
    if (t.Text.rfind("Item", 0) == 0) shown.push_back(Trimmed(t.Text));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Item one one", "Item one two", "Item three weak",
                                             "Item six weak"}));
}

TEST(SellingAttitude, SellingSummaryBreaksPagesWithLessThan1000Left) {
  // Twenty weak items in one component.
  std::string body = "|\nNAME=Many\n]\n";
  // Statement 1.7 at rank 12 against reference 1 gives d = 11, so 600/17 = 35.3, which is 35 and
  // weak. The five other components carry one item at the reference (100) each.
  for (int i = 1; i <= 20; ++i) body += "1.7:Weak item " + std::to_string(i) + "\n";
  body += "]\n";
  for (int c = 2; c <= 6; ++c) body += "|\nNAME=Other\n]\n1.1:Fine\n]\n";
  TAttitudeRanks ranks = ReferenceRanks();
  SetRank(ranks, 1, 7, 12);  // ref 1: 35, weak
  TSectionRig rig;
  // The bottom margin is saved so the test can show that printing restores it.
  const int32_t before = rig.device.BottomMargin;
  PrintCrafted(rig, "VSKASSESSMENT", 14, ranks, body);
  EXPECT_EQ(rig.device.BottomMargin, before);  // as the next section expects it
  ASSERT_GE(rig.Pages(), 3);
  // The plain pages have no footer: they end 500 above the paper's edge.
  const int32_t bottom = rig.device.PageHeight - 500;
  const int32_t itemLine = rig.LineHeightOf(2);
  // These vectors are indexed by page number, which starts at 1; slot 0 is unused.
  std::vector<int64_t> lastBarY(static_cast<size_t>(rig.Pages()) + 1, 0);
  std::vector<bool> opensWithItem(static_cast<size_t>(rig.Pages()) + 1, false);
  int items = 0;
  int64_t stepsPage = 0, quotientPage = 0, legendPage = 0, lastItemPage = 0;
  for (const auto& t : rig.Texts()) {
    EXPECT_LT(t.Y, bottom) << t.Text;
    const size_t page = static_cast<size_t>(t.Page);
    if (t.Text.rfind("Weak item", 0) == 0) {
      ++items;
      EXPECT_GE(bottom - t.Y, 1000) << t.Text;
      // A page counts as opening with an item when no bar has yet been drawn on it.
      if (lastBarY[page] == 0) opensWithItem[page] = true;
      lastItemPage = t.Page;
    }
    if (Trimmed(t.Text) == "Prospecting") stepsPage = t.Page;
    if (Trimmed(t.Text) == "OVERALL QUOTIENT") quotientPage = t.Page;
    if (t.Text.rfind("The following scale", 0) == 0) legendPage = t.Page;
    // The bar number sits 10 above its line, so adding 10 recovers that line's y.
    if (t.X == 6330) lastBarY[page] = t.Y + 10;
  }
  EXPECT_EQ(items, 20);
  // A page of items ends only when the next item would start with less than
  // 1000 left.
  EXPECT_GE(std::count(opensWithItem.begin() + 2, opensWithItem.end(), true), 1);
  for (size_t page = 1; page + 1 < lastBarY.size(); ++page) {
    if (!opensWithItem[page + 1]) continue;
    // The next item's line is modelled as two item lines below the last bar on the page.
    const int64_t next = lastBarY[page] + 2 * itemLine;
    EXPECT_LT(bottom - next, 1000) << "page " << page;
  }
  // The steps run on under the last items; the quotient keeps the legend
  // under it.
  EXPECT_EQ(stepsPage, lastItemPage);
  EXPECT_EQ(quotientPage, legendPage);
  EXPECT_EQ(legendPage, rig.Pages());
}

TEST(SellingAttitude, LongComponentGoesOnUnderTheHeaderOfANewPage) {
  std::string body = "|\nNAME=Many\n]\n";
  for (int i = 1; i <= 20; ++i) body += "1.7:Item " + std::to_string(i) + "\n";
  body += "]\n";
  TSectionRig rig;
  // Twenty items at the reference overflow one page in a type-1 report.
  PrintCrafted(rig, "VSKASSESSMENT", 1, ReferenceRanks(), body);
  ASSERT_GE(rig.Pages(), 8);  // two for the long component, five short ones, the summary
  // Unlike the summary form, these pages are checked against the device's bottom margin.
  const int32_t bottom = rig.device.BottomMargin;
  std::vector<int64_t> headers;
  int items = 0;
  for (const auto& t : rig.Texts()) {
    EXPECT_LT(t.Y, bottom) << t.Text;
    if (Trimmed(t.Text) == "Attitude") headers.push_back(t.Page);
    if (t.Text.rfind("Item ", 0) == 0) ++items;
  }
  EXPECT_EQ(items, 20);
  // Every page, the continued ones too, has the section header.
  EXPECT_EQ(static_cast<int64_t>(headers.size()), rig.Pages());
}

TEST(SellingAttitude, NoItemsAnywhereStillDrawsEveryPage) {
  TSectionRig rig;
  // With an empty body, all seven pages still print. The cumulative page keeps its quotient label
  // but has no bars.
  PrintCrafted(rig, "VSKASSESSMENT", 1, ReferenceRanks(), "");
  EXPECT_EQ(rig.Pages(), 7);
  EXPECT_TRUE(Bars(rig, 7).empty());  // no component, no overall score
  EXPECT_TRUE(rig.Find("QUOTIENT").has_value());
}

// ---------------------------------------------------------------------------
// Two-profile records (set 15) and the demo reports

std::string CompiledDemo(const std::string& source) {
  const TCompiledSource compiled = CompileReportSource(DemoReports() + "/" + source, 0);
  // gtest evaluates the streamed message only when the expectation fails, so front() runs only
  // when Errors is non-empty.
  EXPECT_TRUE(compiled.Errors.empty()) << compiled.Errors.front().Text();
  return compiled.Text;
}

// Prints the section `key` of the compiled `text` as report assembly does.
void PrintDemoSection(TQorReportBase& report, const std::string& text, const std::string& key,
                      bool male) {
  report.Text.OpenText(text);
  // The boolean chooses which of the text's alternatives is read first.
  report.Text.SetFirstAlternative(male);
  report.Text.EnableAlternatives(true);
  // Compiled sources use CRLF line ends, so the key must stand on a line of its own.
  const std::string marker = "\r\nSECTIONKEY=" + key + "\r\n";
  const size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << key;
  // The read starts at the "+" that opens the section line before the marker. If no "\n+" precedes
  // it, npos + 1 wraps to 0 and reading starts at the text's beginning.
  report.Text.Seek(static_cast<uint32_t>(text.rfind("\n+", at) + 1));
  report.Text.SkipToMarker('+', 1);
  report.ReadSectionOptions();
  PrintSellingAttitude(report, key);
}

TEST(SellingAttitude, TwoProfileRecordScoresEveryComponentFromProfilesOneAndTwo) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  // A respondent record of program 735 is built directly in a record image.
  image.SetProgNo(735);
  // Profile 1 at the reference, profile 2 turned around; 3 and 4 unanswered.
  for (int s = 1; s <= 18; ++s) {
    image.SetU8(BlockOffset::kAxio + static_cast<size_t>(s - 1),
                static_cast<uint8_t>(AxioKey::ReferenceRank(1, s)));
    // Profile 2 is mirrored: each rank becomes 19 minus its reference, so a reference of 1 is
    // stored as 18.
    image.SetU8(BlockOffset::kAxio + 18 + static_cast<size_t>(s - 1),
                static_cast<uint8_t>(19 - AxioKey::ReferenceRank(2, s)));
  }
  TProgInfo program;
  program.Number = 735;
  // Instrument set 15 scores from profiles 1 and 2 only.
  program.InstrumentSet = 15;
  const TRespondentScores scores = ScoreRespondent(image, program);
  ASSERT_TRUE(scores.HasAttitude);

  const std::string text = CompiledDemo("VSK735.US.txt");
  for (const char* key : {"VSKASSESSMENT2", "VSKATTITUDE2"}) {
    SCOPED_TRACE(key);
    TSectionRig rig;
    rig.report.Respondent = scores;
    PrintDemoSection(rig.report, text, key, true);
    ASSERT_EQ(rig.Pages(), 7);
    // Seven bars on the cumulative page show that all six components got a score.
    EXPECT_EQ(Bars(rig, 7).size(), 7u);  // six components and the overall quotient
    // An item of profile 3 or 4 shows its ruler and no score.
    const std::vector<TSectionRig::TText> texts = rig.Texts();
    int unscored = 0;
    // A ruler whose next text is not a bar number at x 6330 is an unscored item. The bound keeps i
    // + 2 inside the list.
    for (size_t i = 0; i + 2 < texts.size(); ++i) {
      if (texts[i].Text.rfind("0....1", 0) != 0) continue;
      if (texts[i + 1].X != 6330) ++unscored;
    }
    EXPECT_GT(unscored, 0);
  }
}

// Our own reading of a demo section: the parts' item lines, scored.
struct ModelComponent {
  // Score stays -1 when no item of the component is scored.
  std::vector<int> Items;  // -1: no score
  int Score = -1;
};

// Expects a non-negative sum and a count above zero. 165/2 gives q 82 with an exact half, and the
// even 82 stays; 171/2 gives the odd q 85, which rounds to 86.
int RoundHalfEven(int sum, int count) {
  const int q = sum / count;
  const int r = sum % count;
  if (2 * r > count || (2 * r == count && q % 2 == 1)) return q + 1;
  return q;
}

std::vector<ModelComponent> Model(const std::string& include, const TAttitudeRanks& ranks) {
  // A "|" line opens a component. The first "]" after it starts the item lines and the second ends
  // them, and lines before the first "|" are ignored.
  std::ifstream in(DemoReports() + "/attitude/" + include);
  std::vector<ModelComponent> components;
  std::string line;
  bool items = false;
  int closes = 0;
  // The ^ anchor lets regex_search match only a prefix at the start of a line.
  static const std::regex item(R"(^(\d)\.(\d+):)");
  while (std::getline(in, line)) {
    if (line == "|") {
      components.emplace_back();
      closes = 0;
      items = false;
      continue;
    }
    if (components.empty()) continue;
    if (line == "]") {
      items = ++closes == 1;
      continue;
    }
    std::smatch m;
    if (items && std::regex_search(line, m, item)) {
      const int p = std::stoi(m[1]);
      const int s = std::stoi(m[2]);
      const int rank = ranks[static_cast<size_t>((p - 1) * 18 + s - 1)];
      const int d = std::abs(rank - AxioKey::ReferenceRank(p, s));
      // 100 (17 - d) / 17 never ends in a half.
      components.back().Items.push_back(rank < 1 || rank > 18 ? -1 : (200 * (17 - d) + 17) / 34);
    }
  }
  for (ModelComponent& c : components) {
    int sum = 0, n = 0;
    for (int v : c.Items) {
      if (v >= 0) sum += v, ++n;
    }
    // A component's score is the half-to-even mean of its scored items.
    if (n > 0) c.Score = RoundHalfEven(sum, n);
  }
  return components;
}

std::string Word(int score, int scale) {
  // Band tops match the bar table: 76 is GOOD on scale 1 and AVG on scale 2, and 77 moves to VG or
  // GOOD. Scores above 100 yield an empty word.
  const std::array<int, 5> upTo{50, 66, 76, 88, 100};
  const std::array<const char*, 5> one{"POOR", "FAIR", "GOOD", "VG", "EX"};
  const std::array<const char*, 5> two{"WEAK", "FAIR", "AVG", "GOOD", "STRONG"};
  for (size_t i = 0; i < upTo.size(); ++i) {
    if (score <= upTo[i]) return scale == 2 ? two[i] : one[i];
  }
  return "";
}

std::string Shown(int score, int scale) {
  char number[16];
  // Tenths print as one decimal: 82 becomes "8.2" and 100 becomes "10.0".
  std::snprintf(number, sizeof number, "%d.%d", score / 10, score % 10);
  return std::string(number) + " " + Word(score, scale);
}

// The demo's near respondent of program 724 (Victoria Hale).
TAttitudeRanks NearRespondent() {
  // The string holds four space-separated groups, one per profile, of eighteen comma-separated
  // ranks.
  const std::string answers =
      "15,17,16,4,6,9,1,12,13,10,5,3,2,14,8,11,18,7 12,11,15,14,6,1,3,8,5,17,13,18,9,7,16,4,2,10 "
      "10,18,17,12,14,3,8,6,5,15,13,4,9,16,2,1,11,7 13,16,8,2,11,14,12,9,5,6,15,17,1,7,18,4,10,3";
  TAttitudeRanks ranks{};
  std::istringstream in(answers);
  std::string value;
  size_t i = 0;
  // The delimiter is chosen per value: the eighteenth value of each group ends at a blank, all
  // others at a comma. at() throws if more than 72 values are read.
  while (std::getline(in, value, i % 18 == 17 ? ' ' : ','))
    ranks.at(i++) = static_cast<uint8_t>(std::stoi(value));
  EXPECT_EQ(i, 72u);
  return ranks;
}

TEST(SellingAttitude, DemoReportPdfShowsTheModelsNumbersAndWords) {
  const TAttitudeRanks ranks = NearRespondent();
  const std::string text = CompiledDemo("VSK724.US.txt");
  TPdfRig rig("attitude.pdf");
  rig.report.Names = MakeNameContext(false, "Victoria", "Hale", 0);
  rig.report.Respondent.HasAttitude = true;
  rig.report.Respondent.AttitudeRanks = ranks;
  // False selects the text's other alternative.
  PrintDemoSection(rig.report, text, "VSKASSESSMENT", false);
  PrintDemoSection(rig.report, text, "VSKATTITUDE", false);
  // The document must be finished before the external tools read the file.
  rig.device.EndDoc();

  const testsupport::TProgramRun check =
      testsupport::RunProgram({"/usr/bin/qpdf", "--check", rig.Path()});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  const testsupport::TProgramRun pdf =
      testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", rig.Path(), "-"});
  ASSERT_EQ(pdf.Code, 0) << pdf.Err;

  // Per include, the expected order is each component's scored items and then its own score,
  // followed by the six component scores again and the overall score.
  std::vector<std::string> expected;
  for (const char* include : {"PRACTICES.US.inc", "BELIEFS.US.inc"}) {
    const std::vector<ModelComponent> model = Model(include, ranks);
    ASSERT_EQ(model.size(), 6u);
    std::vector<int> scores;
    for (const ModelComponent& c : model) {
      for (int v : c.Items) {
        if (v >= 0) expected.push_back(Shown(v, 1));
      }
      expected.push_back(Shown(c.Score, 1));
      scores.push_back(c.Score);
    }
    for (int s : scores) expected.push_back(Shown(s, 1));
    int sum = 0;
    for (int s : scores) sum += s;
    // The sum is divided by six, so the figure holds only when every component is scored.
    expected.push_back(Shown(RoundHalfEven(sum, 6), 1));
  }
  std::vector<std::string> printed;
  // The trailing \b keeps a word from matching as the start of a longer word.
  static const std::regex bar(R"((\d+\.\d) +(POOR|FAIR|GOOD|VG|EX|WEAK|AVG|STRONG)\b)");
  for (std::sregex_iterator it(pdf.Out.begin(), pdf.Out.end(), bar), end; it != end; ++it) {
    printed.push_back((*it)[1].str() + " " + (*it)[2].str());
  }
  EXPECT_EQ(printed, expected);
  for (const char* words : {"CUMULATIVE ANALYSIS FOR : Victoria Hale", "OVERALL QUOTIENT",
                            "Sets aside time every week to look for new",
                            "Asks satisfied customers to introduce her to"}) {
    EXPECT_NE(pdf.Out.find(words), std::string::npos) << words;
  }
  // No item prefix survives into the printed PDF.
  EXPECT_EQ(pdf.Out.find("1.7:"), std::string::npos);
}

}  // namespace
}  // namespace report
