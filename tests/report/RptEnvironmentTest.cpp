// The work-environment pages on the recording device: the factor pages over
// every form kind (pages, columns, preface and lead-in keys), the overview's
// lists, the introduction's paragraph choice, the graph captions and the
// wheel's legend.

#include "report/RptEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "SectionRig.h"
#include "records/DerivedWheel.h"

namespace report {
namespace {

// --- Zones ------------------------------------------------------------------

struct TRange {
  // Low and High are both inclusive bounds of the total or count that maps to Zone.
  int Low, High, Zone;
};

// The comparison zone tables written out as ranges, one row per factor.
const std::array<std::vector<TRange>, 4> kNaturalRanges{{
    {{0, 1, 1}, {2, 3, 2}, {4, 5, 3}, {6, 8, 4}, {9, 12, 5}, {13, 21, 6}},
    {{0, 1, 1}, {2, 3, 2}, {4, 4, 3}, {5, 6, 4}, {7, 8, 5}, {9, 19, 6}},
    {{0, 2, 1}, {3, 4, 2}, {5, 6, 3}, {7, 8, 4}, {9, 10, 5}, {11, 19, 6}},
    {{0, 2, 1}, {3, 4, 2}, {5, 6, 3}, {7, 8, 4}, {9, 10, 5}, {11, 16, 6}},
}};
// The adapted tables run from zone 6 down to 1 as counts rise, the opposite of the natural tables.
const std::array<std::vector<TRange>, 4> kAdaptedRanges{{
    {{0, 1, 6}, {2, 4, 5}, {5, 6, 4}, {7, 9, 3}, {10, 12, 2}, {13, 21, 1}},
    {{0, 1, 6}, {2, 2, 5}, {3, 3, 4}, {4, 5, 3}, {6, 7, 2}, {8, 19, 1}},
    {{0, 1, 6}, {2, 2, 5}, {3, 4, 4}, {5, 7, 3}, {8, 9, 2}, {10, 19, 1}},
    {{0, 1, 6}, {2, 2, 5}, {3, 3, 4}, {4, 5, 3}, {6, 6, 2}, {7, 16, 1}},
}};

// The first text on `page` holding `word` as a whole word.
std::optional<TSectionRig::TText> FindOn(const TSectionRig& rig, std::string_view word,
                                         int64_t page) {
  // Only texts on the given page are searched. A match counts only when a space or the text's edge
  // lies on both sides, so "S1" inside "S12" or "S1." is not found.
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Page != page) continue;
    size_t at = 0;
    while ((at = t.Text.find(word, at)) != std::string::npos) {
      const size_t end = at + word.size();
      if ((at == 0 || t.Text[at - 1] == ' ') && (end == t.Text.size() || t.Text[end] == ' ')) {
        return t;
      }
      // After a partial-word hit the search continues past it, so a later whole-word occurrence in
      // the same text is still found.
      at = end;
    }
  }
  return std::nullopt;
}

// Returns 0 for a value no range covers. The tests use 0 as the zone of a total that is off the
// scale.
int FromRanges(const std::vector<TRange>& ranges, int value) {
  for (const TRange& r : ranges) {
    if (value >= r.Low && value <= r.High) return r.Zone;
  }
  return 0;
}

// EnvironmentZone is checked for every total from -3 to 60 against 14..56 in steps of seven, with
// 0 outside. ComparisonZone is checked for counts -2..25 of each factor, in both natural and
// adapted mode.
TEST(EnvironmentZones, EveryValueMatchesTheRangeTables) {
  const std::vector<TRange> environment{{14, 21, 1}, {22, 28, 2}, {29, 35, 3},
                                        {36, 42, 4}, {43, 49, 5}, {50, 56, 6}};
  for (int total = -3; total <= 60; ++total) {
    EXPECT_EQ(EnvironmentZone(total), FromRanges(environment, total)) << total;
  }
  for (int factor = 0; factor < 4; ++factor) {
    for (int count = -2; count <= 25; ++count) {
      const auto f = static_cast<size_t>(factor);
      EXPECT_EQ(ComparisonZone(factor, count, true), FromRanges(kNaturalRanges[f], count))
          << "natural " << factor << " " << count;
      EXPECT_EQ(ComparisonZone(factor, count, false), FromRanges(kAdaptedRanges[f], count))
          << "adapted " << factor << " " << count;
    }
  }
  // A factor index past C gives zone 0.
  EXPECT_EQ(ComparisonZone(4, 3, true), 0);
}

// --- HABDISCPG ----------------------------------------------------------------

// Every option key of the factor pages, valued as itself, so the page shows
// which one printed.
std::vector<std::string> FactorOptions() {
  // Covers kinds 0 to 12 with the five suffixes, and each value is its own key.
  std::vector<std::string> options{"SECTIONHEADER=Factors"};
  for (int kind = 0; kind <= 12; ++kind) {
    for (const char* rest : {"PREEQ", "PREDIF", "LEADINB", "LEADINL", "LEADINR"}) {
      const std::string key = "RPT" + std::to_string(kind) + rest;
      options.push_back(key + "=" + key);
    }
  }
  return options;
}

// Four factor parts; block z of factor f holds `count` statements "FfZzSn".
std::string FactorBody(int count = 2) {
  // Factor 0 comes first with no options. Each later factor is preceded by a "|" ... "]" options
  // part. Every factor has six "[" blocks, one per zone, each starting with its statement count.
  std::string body;
  for (int f = 0; f < 4; ++f) {
    if (f > 0) {
      body += "|\n";
      for (const std::string& option : FactorOptions()) body += option + "\n";
      body += "]\n";
    }
    for (int z = 1; z <= 6; ++z) {
      body += "[\n" + std::to_string(count) + "\n";
      for (int n = 1; n <= count; ++n) {
        body += "F" + std::to_string(f) + "Z" + std::to_string(z) + "S" + std::to_string(n) + "\n";
      }
    }
  }
  return body;
}

std::string Statement(int factor, int zone, int n = 1) {
  return "F" + std::to_string(factor) + "Z" + std::to_string(zone) + "S" + std::to_string(n);
}

// Environment totals D 15, I 30, S 45, C 56: zones 1, 3, 5, 6.
constexpr std::array<int32_t, 4> kEnvironmentTotals{15, 30, 45, 56};
// 15 lies in 14..21 (zone 1), 30 in 29..35 (3), 45 in 43..49 (5) and 56 in 50..56 (6). The second
// totals 20, 50, 40 and 60 give 1, 6, 4 and 0. The person counts 0, 9, 5, 30 give natural zones 1,
// 6, 3, 0 and adapted zones 6, 1, 3, 0.
constexpr std::array<int, 4> kEnvironmentZones{1, 3, 5, 6};
// A second environment: zones 1, 6, 4 and C off the scale.
constexpr std::array<int32_t, 4> kSecondTotals{20, 50, 40, 60};
// A person's counts: natural zones 1, 6, 3, 0; adapted zones 6, 1, 3, 0.
constexpr std::array<int32_t, 4> kPersonCounts{0, 9, 5, 30};

// Kinds 5, 6, 8 and 9 compare against a person's counts, and every other kind against the second
// environment's totals. Any kind above 0 has an environment, and a comparison exists for kinds 3
// through 9 and 12.
void SetKind(TRespondentScores& r, int kind, std::array<int32_t, 4> environment) {
  r.EnvironmentKind = kind;
  r.HasEnvironment = kind > 0;
  r.Graphs.Graphs[TGraphSet::kEnvironment].Raw = environment;
  const bool person = kind == 5 || kind == 6 || kind == 8 || kind == 9;
  r.Graphs.Graphs[TGraphSet::kComparison].Raw = person ? kPersonCounts : kSecondTotals;
  r.HasComparison = (kind >= 3 && kind <= 9) || kind == 12;
  r.Compared.FirstName = "Dana";
  r.Compared.LastName = "Mills";
}

struct TFactorCase {
  int Kind;
  int Pages;
  std::array<int, 4> CompareZone;  // -1: same (one column, "EQ" and "B")
};

// Each CompareZone is -1 where the comparison zone equals the environment's. D's environment zone
// 1 matches the second environment and the natural person counts, but not the adapted zone 6 used
// by kinds 6 and 9. C's comparison zone 0 still counts as different, yet gives no right column.
const TFactorCase kFactorCases[] = {
    {0, 0, {}},
    {1, 4, {-1, -1, -1, -1}},
    {2, 4, {-1, -1, -1, -1}},
    {3, 4, {-1, 6, 4, 0}},
    {4, 4, {-1, 6, 4, 0}},
    {5, 4, {-1, 6, 3, 0}},
    {6, 4, {6, 1, 3, 0}},
    {7, 4, {-1, 6, 4, 0}},
    {8, 4, {-1, 6, 3, 0}},
    {9, 4, {6, 1, 3, 0}},
    // Present or ideal alone: nothing to compare with.
    {10, 4, {-1, -1, -1, -1}},
    {11, 4, {-1, -1, -1, -1}},
    {12, 4, {-1, 6, 4, 0}},
};

// Test names and failure messages show the case, not its bytes.
void PrintTo(const TFactorCase& c, std::ostream* os) {
  *os << "kind " << c.Kind;
}

class FactorPages : public ::testing::TestWithParam<TFactorCase> {};

TEST_P(FactorPages, PagesColumnsAndKeysFollowTheZones) {
  const TFactorCase& c = GetParam();
  TSectionRig rig;
  // Program 3 is set for every factor-page test.
  rig.report.Respondent.Program = 3;
  SetKind(rig.report.Respondent, c.Kind, kEnvironmentTotals);
  rig.Load(FactorOptions(), FactorBody());
  PrintEnvironmentFactors(rig.report);
  ASSERT_EQ(rig.Pages(), c.Pages);
  const std::string kind = "RPT" + std::to_string(c.Kind);
  for (int f = 0; f < c.Pages; ++f) {
    SCOPED_TRACE("factor " + std::to_string(f));
    const auto fi = static_cast<size_t>(f);
    const int page = f + 1;
    // A factor whose comparison zone equals the environment's is printed as one column.
    const bool same = c.CompareZone[fi] < 0;
    const auto onPage = [&rig, page](const std::string& word) {
      const std::optional<TSectionRig::TText> t = FindOn(rig, word, page);
      EXPECT_TRUE(t.has_value()) << word;
      return t.value_or(TSectionRig::TText{});
    };
    // The preface takes the EQ key when the zones match and the DIF key otherwise, never both.
    onPage(kind + (same ? "PREEQ" : "PREDIF"));
    EXPECT_FALSE(FindOn(rig, kind + (same ? "PREDIF" : "PREEQ"), page));
    // The left lead-in is "B" in one-column mode and "L" in two-column mode. Both are drawn at X
    // 800.
    const TSectionRig::TText left = onPage(kind + (same ? "LEADINB" : "LEADINL"));
    EXPECT_EQ(left.X, 800);
    // Both statements of the environment's block, numbered, text at 1100.
    for (int n = 1; n <= 2; ++n) {
      const TSectionRig::TText s = onPage(Statement(f, kEnvironmentZones[fi], n));
      EXPECT_EQ(s.X, 1100);
    }
    const int zc = c.CompareZone[fi];
    const std::optional<TSectionRig::TText> right = FindOn(rig, kind + "LEADINR", page);
    // The right lead-in appears only for a comparison zone above 0. C with zone 0 gets the DIF
    // preface but no right column.
    EXPECT_EQ(right.has_value(), zc > 0);
    if (zc > 0 && right) {
      EXPECT_EQ(right->X, 4100);
      EXPECT_EQ(right->Y, left.Y);  // the second column starts beside the first
      const TSectionRig::TText s = onPage(Statement(f, zc));
      EXPECT_EQ(s.X, 4400);
    }
  }
}

// Names the instances after the kind.
INSTANTIATE_TEST_SUITE_P(Kinds, FactorPages, ::testing::ValuesIn(kFactorCases),
                         [](const auto& param) {
                           return "kind" + std::to_string(param.param.Kind);
                         });

// A total off the scale has no block: no statements for its column (and no
// block read after a skip of none), while the comparison column still prints.
TEST(FactorPages, ZoneOffTheScalePrintsNoListForItsColumn) {
  TSectionRig rig;
  rig.report.Respondent.Program = 3;
  // A D total of 70 is off the scale, so D has zone 0. Its comparison total of 20 still gives zone
  // 1.
  SetKind(rig.report.Respondent, 3, {70, 30, 45, 56});
  rig.Load(FactorOptions(), FactorBody());
  PrintEnvironmentFactors(rig.report);
  ASSERT_EQ(rig.Pages(), 4);
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Page != 1) continue;
    EXPECT_FALSE(t.X < 4100 && t.Text.find("F0Z") != std::string::npos) << t.Text;
    // The left column must not even start a numbered list when its zone has no block.
    EXPECT_FALSE(t.X < 4100 && t.Text == "1.") << "a numbered list in the left column";
    EXPECT_EQ(t.Text.find("RPT3LEADINL"), std::string::npos);
  }
  const std::optional<TSectionRig::TText> right = rig.Find(Statement(0, 1));
  ASSERT_TRUE(right);
  EXPECT_EQ(right->Page, 1);
  EXPECT_EQ(right->X, 4400);
  // Factor 1's statement for zone 3 shows that skipping D's blocks left the reading position at
  // factor 1's part.
  EXPECT_TRUE(rig.Find(Statement(1, 3)));  // the next factor reads its own blocks
}

TEST(FactorPages, WithoutTheComparedCountsOnlyTheEnvironmentColumn) {
  TSectionRig rig;
  rig.report.Respondent.Program = 3;
  // With the comparison flag cleared, the person's counts are not used as a column.
  SetKind(rig.report.Respondent, 5, kEnvironmentTotals);
  rig.report.Respondent.HasComparison = false;
  rig.Load(FactorOptions(), FactorBody());
  PrintEnvironmentFactors(rig.report);
  ASSERT_EQ(rig.Pages(), 4);
  EXPECT_FALSE(rig.Find("RPT5LEADINR"));
  // Kind 5's preface still takes the DIF key, even though D's zones would match, while the right
  // lead-in stays out.
  EXPECT_TRUE(FindOn(rig, "RPT5PREDIF", 1));
}

TEST(FactorPages, StatementsBeyondTheBottomAreDroppedWithoutANewPage) {
  TSectionRig rig;
  rig.report.Respondent.Program = 3;
  SetKind(rig.report.Respondent, 1, kEnvironmentTotals);
  // 80 statements per block are more than a page can hold.
  rig.Load(FactorOptions(), FactorBody(80));
  PrintEnvironmentFactors(rig.report);
  EXPECT_EQ(rig.Pages(), 4);
  EXPECT_TRUE(rig.Find(Statement(0, 1, 5)));
  // Statements past the bottom are dropped, and no further page is started for them.
  EXPECT_FALSE(rig.Find(Statement(0, 1, 80)));
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Text.rfind("F", 0) == 0) {
      EXPECT_LE(t.Y, rig.device.BottomMargin) << t.Text;
    }
  }
  // The last factor's statements still print, so the dropped statements were still read past in
  // the section text.
  EXPECT_TRUE(rig.Find(Statement(3, 6, 1)));
}

TEST(FactorPages, NamesAreInsertedInPrefaceAndLeadIns) {
  TSectionRig rig;
  rig.report.Respondent.Program = 3;
  SetKind(rig.report.Respondent, 3, kEnvironmentTotals);
  std::vector<std::string> options = FactorOptions();
  // In this preface #1 and #2 are replaced by names. "#2s" becomes the compared first name with an
  // apostrophe before the s.
  options.push_back("RPT3PREEQ=Where #1 and #2s job agree");
  rig.Load(options, FactorBody());
  PrintEnvironmentFactors(rig.report);
  const std::optional<TSectionRig::TText> t = rig.Find("James");
  ASSERT_TRUE(t);
  EXPECT_NE(t->Text.find("Dana's"), std::string::npos) << t->Text;
}

// --- HABOV ----------------------------------------------------------------------

// Eight style blocks; the third statement of each is left out when D is high.
std::string OverviewBody() {
  std::string body;
  for (int s = 1; s <= 8; ++s) {
    const std::string p = "S" + std::to_string(s);
    // Each block has a count of 3, two empty lines, "A", then statements "Sna", "Snb" and "Snc".
    body += "[\n3\n\n\nA\n" + p + "a\n" + p + "b\n" + p + "c\n";
  }
  return body;
}

// SECTIONHEADER_C gives the header for continuation pages, and SECTIONMAXSTATES allows all eight
// blocks to be read.
std::vector<std::string> OverviewOptions() {
  std::vector<std::string> options{"SECTIONHEADER=MAINHEAD", "SECTIONHEADER_C=CONTHEAD",
                                   "SECTIONMAXSTATES=8"};
  for (int kind = 0; kind <= 12; ++kind) {
    for (const char* rest : {"LEADINB", "LEADINL", "LEADINR"}) {
      const std::string key = "RPT" + std::to_string(kind) + rest;
      options.push_back(key + "=" + key);
    }
  }
  return options;
}

struct TOverviewCase {
  const char* Name;
  int Program, Kind;
  int EnvStyle;
  bool EnvHighD;
  int CmpStyle;
  bool CmpHighD;
  // Per page: the lead-in suffix and the statements printed in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
};

// The cases trace how the lists are chosen. A high D drops the third statement. The same style
// with the same D flag gives one "B" list. A different style, or the same style with different
// flags, gives "L" and "R" lists on two pages. A comparison style of 0 gives only the "L" list.
// Program 155 always gives two pages, the second under the continuation header. Kind 0 prints
// nothing.
const TOverviewCase kOverviewCases[] = {
    {"single", 3, 1, 2, true, 0, false, {{"LEADINB", {"S2a", "S2b"}}}},
    {"ideal_alone", 11, 11, 5, false, 0, false, {{"LEADINB", {"S5a", "S5b", "S5c"}}}},
    {"same_pattern", 3, 3, 4, true, 4, true, {{"LEADINB", {"S4a", "S4b"}}}},
    {"other_style",
     3,
     3,
     2,
     true,
     6,
     false,
     {{"LEADINL", {"S2a", "S2b"}}, {"LEADINR", {"S6a", "S6b", "S6c"}}}},
    {"same_style_other_flags",
     11,
     12,
     3,
     true,
     3,
     false,
     {{"LEADINL", {"S3a", "S3b"}}, {"LEADINR", {"S3a", "S3b", "S3c"}}}},
    {"no_comparison_style", 3, 5, 1, false, 0, false, {{"LEADINL", {"S1a", "S1b", "S1c"}}}},
    {"program155_never_same",
     155,
     3,
     7,
     false,
     7,
     false,
     {{"LEADINL", {"S7a", "S7b", "S7c"}}, {"LEADINR", {"S7a", "S7b", "S7c"}}}},
    {"kind0_nothing", 11, 0, 1, false, 0, false, {}},
};

void PrintTo(const TOverviewCase& c, std::ostream* os) {
  *os << c.Name;
}

class Overview : public ::testing::TestWithParam<TOverviewCase> {};

TEST_P(Overview, ListsFollowSameOrDifferent) {
  const TOverviewCase& c = GetParam();
  TSectionRig rig;
  TRespondentScores& r = rig.report.Respondent;
  r.Program = c.Program;
  // Program 11 runs with instrument set 5, and the other programs with set 3.
  r.InstrumentSet = c.Program == 11 ? 5 : 3;
  SetKind(r, c.Kind, kEnvironmentTotals);
  TGraphRecord& env = r.Graphs.Graphs[TGraphSet::kEnvironment];
  TGraphRecord& cmp = r.Graphs.Graphs[TGraphSet::kComparison];
  env.Style1 = c.EnvStyle;
  env.High = {c.EnvHighD, false, true, false};
  cmp.Style1 = c.CmpStyle;
  cmp.High = {c.CmpHighD, false, true, false};
  rig.Load(OverviewOptions(), OverviewBody());
  PrintEnvironmentOverview(rig.report);
  ASSERT_EQ(rig.Pages(), static_cast<int64_t>(c.Pages.size()));
  // The program and set are the record's again afterwards.
  EXPECT_EQ(r.Program, c.Program);
  std::vector<std::string> seen;
  for (const TSectionRig::TText& t : rig.Texts()) {
    const std::string word = t.Text.substr(0, t.Text.find(' '));
    // Only the three-character words starting with S are statements of the overview body.
    if (word.size() == 3 && word[0] == 'S') {
      seen.push_back(std::to_string(t.Page) + word);
    }
  }
  std::vector<std::string> wanted;
  for (size_t p = 0; p < c.Pages.size(); ++p) {
    const std::string key = "RPT" + std::to_string(c.Kind) + c.Pages[p].first;
    const std::optional<TSectionRig::TText> leadIn = rig.Find(key);
    ASSERT_TRUE(leadIn) << key;
    EXPECT_EQ(leadIn->Page, static_cast<int64_t>(p + 1));
    for (const std::string& s : c.Pages[p].second) wanted.push_back(std::to_string(p + 1) + s);
  }
  EXPECT_EQ(seen, wanted);
  // Only program 155 reaches a second page, which carries the continuation header.
  if (c.Program == 155) {
    EXPECT_EQ(rig.Find("MAINHEAD")->Page, 1);
    EXPECT_EQ(rig.Find("CONTHEAD")->Page, 2);
  } else if (!c.Pages.empty()) {
    EXPECT_FALSE(rig.Find("CONTHEAD"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Overview, ::testing::ValuesIn(kOverviewCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- HABINTRO -----------------------------------------------------------------

TEST(EnvironmentIntro, PatternPrintsTheParagraphsOfTheKind) {
  // The pattern has one letter per paragraph, where P prints and p skips. Kinds 0 and 1 print
  // paragraphs 1 and 2. Kinds 2 to 9 print 1 and kind+1. Kinds 10 to 12 print only kind+1. Higher
  // kinds print none.
  for (int kind = 0; kind <= 14; ++kind) {
    SCOPED_TRACE(kind);
    std::set<int> wanted;
    if (kind <= 1) {
      wanted = {1, 2};
    } else if (kind <= 9) {
      wanted = {1, kind + 1};
    } else if (kind <= 12) {
      wanted = {kind + 1};
    }
    const std::string pattern = EnvironmentIntroPattern(kind);
    std::set<int> printed;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == 'P') printed.insert(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(printed, wanted) << pattern;
    EXPECT_EQ(pattern.find_first_not_of("Pp"), std::string::npos);
  }
}

// Paragraph options valued as their keys: which printed, and as what.
TEST(EnvironmentIntro, PagePrintsTheChosenParagraphsAndBullets) {
  struct TCase {
    int Kind;
    const char* Pattern;
    std::vector<std::string> Printed;
  };
  // An empty PARSTR leaves the choice to the kind. A given PARSTR replaces it, and "PpB" prints
  // paragraphs 1 and 3 for kind 3. Of thirteen p's followed by four P's, only positions 14 and 15
  // fall within the first 15 letters.
  const std::vector<TCase> cases{
      {1, "", {"INTRO1", "INTRO2"}},
      {4, "", {"INTRO1", "INTRO5"}},
      {11, "", {"INTRO12"}},
      {12, "", {"INTRO13"}},
      {3, "PpB", {"INTRO1", "INTRO3"}},
      // Only the first 15 letters count.
      {3, "pppppppppppppPPPP", {"INTRO14", "INTRO15"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Kind) + c.Pattern);
    TSectionRig rig;
    SetKind(rig.report.Respondent, c.Kind, kEnvironmentTotals);
    std::vector<std::string> options{"SECTIONHEADER=About", std::string("PARSTR=") + c.Pattern};
    for (int n = 1; n <= 17; ++n) {
      options.push_back("INTRO" + std::to_string(n) + "=INTRO" + std::to_string(n));
    }
    rig.Load(options, "");
    PrintEnvironmentIntro(rig.report);
    EXPECT_EQ(rig.Pages(), 1);
    std::vector<std::string> printed;
    for (const TSectionRig::TText& t : rig.Texts()) {
      const std::string word = t.Text.substr(0, t.Text.find(' '));
      if (word.rfind("INTRO", 0) == 0) printed.push_back(word);
    }
    EXPECT_EQ(printed, c.Printed);
  }
  // Kind 0 prints no introduction page.
  TSectionRig rig;
  SetKind(rig.report.Respondent, 0, kEnvironmentTotals);
  PrintEnvironmentIntro(rig.report);
  EXPECT_EQ(rig.Pages(), 0);
}

// --- HABGRAPH -----------------------------------------------------------------

struct TCaptionCase {
  int Kind;
  std::array<const char*, 3> G1, G2;  // nullptr: no captions set at all
};

// Kinds 0 to 2 return no captions, so G1LABEL1 keeps its own value and no G2 labels are set. The
// other rows show the defaults "hab" and "orb", the position, the compared position and the full
// compared name.
const TCaptionCase kCaptionCases[] = {
    {0, {nullptr}, {nullptr}},
    {1, {nullptr}, {nullptr}},
    {2, {nullptr}, {nullptr}},
    {3, {"hab", "Sales Lead", ""}, {"hab", "Team Coach", "Dana Mills"}},
    {4, {"hab", "Sales Lead", ""}, {"hab", "Team Coach", "Dana Mills"}},
    {5, {"hab", "Sales Lead", ""}, {"orb", "ns", "Dana Mills"}},
    {6, {"hab", "Sales Lead", ""}, {"orb", "as", "Dana Mills"}},
    {7, {"hab", "Sales Lead", ""}, {"", "Team Coach", "Dana Mills"}},
    {8, {"", "", ""}, {"", "", "Dana Mills"}},
    {9, {"", "", ""}, {"", "", "Dana Mills"}},
    {10, {"", "PRESENT", ""}, {"", "", ""}},
    {11, {"", "IDEAL", ""}, {"", "", ""}},
    {12, {"", "PRESENT", ""}, {"", "IDEAL", ""}},
};

TEST(EnvironmentGraph, CaptionsByKind) {
  for (const TCaptionCase& c : kCaptionCases) {
    SCOPED_TRACE(c.Kind);
    TSectionRig rig;
    SetKind(rig.report.Respondent, c.Kind, kEnvironmentTotals);
    rig.report.Person.Position = "Sales Lead";
    rig.report.Person.Company = "Acme";
    rig.report.Respondent.Compared.Position = "Team Coach";
    // The captions come back as "KEY=value" entries and are applied through SetOption over the
    // loaded option.
    rig.report.LoadOptions({"G1LABEL1=own"});
    for (const std::string& entry : EnvironmentGraphCaptions(rig.report)) {
      rig.report.SetOption(entry);
    }
    for (size_t n = 0; n < 3; ++n) {
      const std::string k = std::to_string(n + 1);
      if (c.G1[0] == nullptr) {
        EXPECT_EQ(rig.report.GetOption("G1LABEL1", "?"), "own");
        EXPECT_EQ(rig.report.GetOption("G2LABEL" + k, "?"), "?");
        continue;
      }
      EXPECT_EQ(rig.report.GetOption("G1LABEL" + k, "?"), c.G1[n]) << k;
      EXPECT_EQ(rig.report.GetOption("G2LABEL" + k, "?"), c.G2[n]) << k;
    }
  }
}

TEST(EnvironmentGraph, OwnLabelsAndCompanyWithoutPosition) {
  TSectionRig rig;
  SetKind(rig.report.Respondent, 8, kEnvironmentTotals);
  // The three label options replace the default caption words. Kind 8 then gives "Job" for
  // G1LABEL1 and the natural label for G2LABEL2.
  rig.report.LoadOptions({"HABLAB=Job", "ORBLAB=Person", "NATURALLAB=natural style"});
  std::vector<std::string> entries = EnvironmentGraphCaptions(rig.report);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "G1LABEL1=Job"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "G2LABEL2=natural style"), entries.end());
  // Without positions, kind 4 captions each side with its company.
  SetKind(rig.report.Respondent, 4, kEnvironmentTotals);
  rig.report.Person.Company = "Acme";
  rig.report.Respondent.Compared.Company = "Beta Ltd";
  entries = EnvironmentGraphCaptions(rig.report);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "G1LABEL2=Acme"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "G2LABEL2=Beta Ltd"), entries.end());
}

// Kinds 3 to 9 leave the page's name block to the captions, which name both
// sides; the others keep it.
TEST(EnvironmentGraph, NameBlockOnlyForASingleEnvironment) {
  // Among these kinds, the respondent's name shows only for 1 and 12, and only kind 5 shows the
  // compared surname. Kind 0 prints no page.
  for (int kind : {0, 1, 5, 12}) {
    SCOPED_TRACE(kind);
    TSectionRig rig;
    rig.report.Respondent.Program = 3;
    SetKind(rig.report.Respondent, kind, kEnvironmentTotals);
    rig.report.Person.FullName = "James Carter";
    rig.report.LoadOptions({"SECTIONHEADER=Graphs"});
    PrintEnvironmentGraph(rig.report);
    EXPECT_EQ(rig.Pages(), kind == 0 ? 0 : 1);
    EXPECT_EQ(rig.Find("Carter").has_value(), kind == 1 || kind == 12);
    EXPECT_EQ(rig.Find("Mills").has_value(), kind == 5);
    // The graph page may change FullName while printing, but must put it back.
    EXPECT_EQ(rig.report.Person.FullName, "James Carter");  // put back
  }
}

// --- HABWHEEL -------------------------------------------------------------------

struct TWheelCase {
  int Program, Kind;
  std::vector<std::string> Labels;
};

TEST(EnvironmentWheel, PointsByKindAndProgram) {
  // Program 3 labels the extra point "Natural" for kinds 5 and 8 and "Adapted" for kinds 6 and 9.
  // Program 11 uses "Present" and "Ideal" labels, and kind 0 has no points.
  const std::vector<TWheelCase> cases{
      {3, 0, {}},
      {3, 1, {"Work Environment"}},
      {3, 3, {"Work Environment"}},
      {3, 5, {"Work Environment", "Natural"}},
      {3, 8, {"Work Environment", "Natural"}},
      {3, 6, {"Work Environment", "Adapted"}},
      {3, 9, {"Work Environment", "Adapted"}},
      {11, 10, {"Present Work Environment"}},
      {11, 11, {"Ideal Work Environment"}},
      {11, 12, {"Present Work Environment", "Ideal Work Environment"}},
  };
  for (const TWheelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Program) + "/" + std::to_string(c.Kind));
    TSectionRig rig;
    rig.report.Respondent.Program = c.Program;
    SetKind(rig.report.Respondent, c.Kind, kEnvironmentTotals);
    std::vector<std::string> labels;
    for (const TWheelPoint& p : EnvironmentWheelPoints(rig.report, 60)) labels.push_back(p.Label);
    EXPECT_EQ(labels, c.Labels);
  }
}

// Points on one position share a legend line; the wheel's own positions are
// those of the graphs.
TEST(EnvironmentWheel, SharedPositionsShareOneLegendLine) {
  const std::array<int16_t, 4> present{80, 60, 30, 20};
  for (const bool shared : {true, false}) {
    for (const int positions : {60, 48}) {
      SCOPED_TRACE(std::to_string(positions) + (shared ? " shared" : " apart"));
      TSectionRig rig;
      TRespondentScores& r = rig.report.Respondent;
      r.Program = 11;
      SetKind(r, 12, kEnvironmentTotals);
      r.Graphs.Graphs[TGraphSet::kEnvironment].Position = present;
      // In the shared case both graphs sit on one position. Otherwise the second graph's positions
      // are reversed.
      r.Graphs.Graphs[TGraphSet::kComparison].Position =
          shared ? present : std::array<int16_t, 4>{20, 30, 80, 60};
      const std::array<int, 4> at{80, 60, 30, 20};
      // The wheel's own positions are derived from the same four values as the present graph.
      r.EnvironmentWheel60 = Derived::WheelPosition60(at);
      r.EnvironmentWheel48 = Derived::WheelPosition48(at);
      rig.report.LoadOptions({"SECTIONHEADER=Wheel", "HABLAB=Setting"});
      PrintEnvironmentWheel(rig.report, positions);
      ASSERT_EQ(rig.Pages(), 1);
      const std::optional<TSectionRig::TText> first = rig.Find("Present");
      const std::optional<TSectionRig::TText> second = rig.Find("Ideal");
      ASSERT_TRUE(first && second);
      // Two legend entries share a Y only when their points share a position.
      EXPECT_EQ(first->Y == second->Y, shared);
      const int own = positions == 48 ? r.EnvironmentWheel48 : r.EnvironmentWheel60;
      // The wheel's own position is printed in parentheses for the wheel size asked for.
      EXPECT_TRUE(rig.Find("(" + std::to_string(own) + ")"));
    }
  }
}

TEST(EnvironmentWheel, WheelReportLeavesOutThePageNumber) {
  for (const int type : {1, 7}) {
    TSectionRig rig;
    rig.report.Respondent.Program = 3;
    rig.report.ReportType = type;
    SetKind(rig.report.Respondent, 1, kEnvironmentTotals);
    rig.report.Respondent.EnvironmentWheel60 = 12;
    rig.report.LoadOptions({"SECTIONHEADER=Wheel", "PRINTPAGENO=TRUE"});
    PrintEnvironmentWheel(rig.report, 60);
    EXPECT_EQ(rig.Pages(), 1);
    // Report type 7 turns PRINTPAGENO to FALSE in the options, and the option stays changed after
    // printing.
    EXPECT_EQ(rig.report.GetOption("PRINTPAGENO", ""), type == 7 ? "FALSE" : "TRUE");
  }
}

TEST(EnvironmentWheel, NothingWithoutAnEnvironment) {
  TSectionRig rig;
  rig.report.Respondent.Program = 11;
  SetKind(rig.report.Respondent, 0, kEnvironmentTotals);
  // Kind 0 means no environment, so no wheel page is drawn even for program 11.
  PrintEnvironmentWheel(rig.report, 60);
  EXPECT_EQ(rig.Pages(), 0);
}

}  // namespace
}  // namespace report
