// Statement selection: the exclusion codes in both readings, the seeded
// shuffle and the count rule, reading statement blocks from a report text,
// and the printed list's labels and breaks on the recording device. The
// SelectionModel test answers the case file of select_model.py, which
// compares every choice with its own model.

#include "report/RptStatements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "records/rand.h"

namespace {

using report::IsExcluded;
using report::SelectByCodes;
using report::TCodeReading;
using report::TSelection;
using report::TSelectionRule;

// Builds a reading from four high flags, four raw values and the two style values. s1 defaults to
// 1 and s2 to 0, so rows that pass only flags or raws keep those styles. Every other field keeps
// what TCodeReading's default construction gives.
TCodeReading Reading(std::array<bool, 4> high, std::array<int32_t, 4> raw, int32_t s1 = 1,
                     int32_t s2 = 0) {
  TCodeReading r;
  r.High = high;
  r.RawII = raw;
  r.Style1 = s1;
  r.Style2 = s2;
  return r;
}

// Each code against a respondent on either side of its limit.
TEST(ExclusionCodes, BehaviourReading) {
  // `none` value-initialises to four false flags, and `all` sets all four. A raw argument written
  // {} gives four zeros.
  const std::array<bool, 4> none{}, all{true, true, true, true};
  // Each row pairs a code string with one reading that must keep and one that must exclude, one on
  // each side of the code's limit. For example, "1" keeps a first raw of 1 and excludes 2, while
  // "5" keeps 13 and excludes 12.
  const struct {
    const char* Codes;
    TCodeReading Keeps, Excludes;
  } rows[] = {
      {"1", Reading(none, {1, 24, 24, 24}), Reading(none, {2, 0, 0, 0})},
      {"2", Reading(none, {24, 1, 24, 24}), Reading(none, {0, 2, 0, 0})},
      {"3", Reading(none, {24, 24, 2, 24}), Reading(none, {0, 0, 3, 0})},
      {"4", Reading(none, {24, 24, 24, 2}), Reading(none, {0, 0, 0, 3})},
      {"5", Reading(none, {13, 0, 0, 0}), Reading(none, {12, 24, 24, 24})},
      {"6", Reading(none, {0, 9, 0, 0}), Reading(none, {24, 8, 24, 24})},
      {"7", Reading(none, {0, 0, 11, 0}), Reading(none, {24, 24, 10, 24})},
      {"8", Reading(none, {0, 0, 0, 11}), Reading(none, {24, 24, 24, 10})},
      {"A", Reading({false, true, true, true}, {}), Reading({true, false, false, false}, {})},
      {"B", Reading({true, false, true, true}, {}), Reading({false, true, false, false}, {})},
      {"C", Reading({true, true, false, true}, {}), Reading({false, false, true, false}, {})},
      {"D", Reading({true, true, true, false}, {}), Reading({false, false, false, true}, {})},
      {"E", Reading({true, false, false, false}, {}), Reading({false, true, true, true}, {})},
      {"F", Reading({false, true, false, false}, {}), Reading({true, false, true, true}, {})},
      {"G", Reading({false, false, true, false}, {}), Reading({true, true, false, true}, {})},
      {"H", Reading({false, false, false, true}, {}), Reading({true, true, true, false}, {})},
      {"I", Reading(none, {}, 2, 1), Reading(none, {}, 1, 0)},
      {"P", Reading(none, {}, 7, 8), Reading(none, {}, 8, 0)},
      {"L", Reading(none, {}, 5, 4), Reading(none, {}, 4, 0)},
      {"Q", Reading(none, {}, 2, 3), Reading(none, {}, 2, 1)},
      {"Q", Reading(none, {}, 2, 0), Reading(none, {}, 1, 0)},
      {"X", Reading(none, {}, 7, 0), Reading(none, {}, 3, 8)},
      {"Y", Reading({false, false, false, true}, {}), Reading(all, {})},
      {"Y", Reading({true, false, false, true}, {}), Reading({false, false, true, true}, {})},
      {"Y", Reading({true, false, false, true}, {}), Reading({false, true, false, true}, {})},
      {"Y", Reading({false, false, false, true}, {}), Reading(none, {})},
      // Unknown characters exclude nothing; any excluding character decides.
      {"Z9a! ", Reading(all, {24, 24, 24, 24}), Reading(all, {24, 24, 24, 24})},
      {"ZA", Reading(none, {}), Reading(all, {})},
      {"", Reading(all, {}), Reading(all, {})},
  };
  // Every keeping reading must stay in. An excluding reading must be excluded unless the string
  // holds no character from the listed set, as with "Z9a! " and "", where both readings stay in.
  for (const auto& row : rows) {
    EXPECT_FALSE(IsExcluded(row.Codes, row.Keeps)) << row.Codes;
    // find_first_of returns npos only when none of the row's characters is an upper-case code
    // letter or a digit 1 to 8.
    const bool unknownOnly = std::string(row.Codes).find_first_of(
                                 "12345678ABCDEFGHIJKLMNOPQRSTUVWXY") == std::string::npos;
    EXPECT_EQ(IsExcluded(row.Codes, row.Excludes), !unknownOnly) << row.Codes;
  }
  // "AE" needs D both above and not above the midline.
  EXPECT_TRUE(IsExcluded("AE", Reading(all, {})));
  // One excluding character is enough, so the pair excludes both the all-high and the none-high
  // reading.
  EXPECT_TRUE(IsExcluded("AE", Reading(none, {})));
}

// Instrument set 2 reads "A" to "L" against the value levels, nothing else.
TEST(ExclusionCodes, ValueLevelReading) {
  TCodeReading r;
  r.ValueLevels = true;
  r.High = {true, true, true, true};  // would exclude A..D in the other reading
  r.RawII = {24, 24, 24, 24};         // would exclude 1..4
  r.Style1 = 1;
  // For each of the six levels, 'A'+level excludes at a value of 2 or less and 'G'+level excludes
  // above 3. The other five levels stay at 3, where neither letter excludes. For level 2, value 2
  // excludes 'C' only and value 4 excludes 'I' only.
  for (int level = 0; level < 6; ++level) {
    const std::string low(1, static_cast<char>('A' + level));
    const std::string high(1, static_cast<char>('G' + level));
    for (int32_t value = 1; value <= 4; ++value) {
      r.Levels = {3, 3, 3, 3, 3, 3};
      r.Levels[static_cast<size_t>(level)] = value;
      EXPECT_EQ(IsExcluded(low, r), value <= 2) << low << " at " << value;
      EXPECT_EQ(IsExcluded(high, r), value > 3) << high << " at " << value;
    }
  }
  // With every level at 3, the level letters keep, and digits and M, Q and Y exclude nothing in
  // this reading, even though High and RawII would exclude elsewhere.
  r.Levels = {3, 3, 3, 3, 3, 3};
  for (const char* codes : {"1", "4", "M", "I", "Q", "Y", "AFGL"})
    EXPECT_FALSE(IsExcluded(codes, r)) << codes;
}

TEST(ExclusionCodes, CodesOneToEightReadGraphTwoWhateverTheSectionGraph) {
  report::TRespondentScores respondent;
  respondent.Graphs.Graphs[0].Raw = {20, 20, 20, 20};  // graph I
  respondent.Graphs.Graphs[0].High = {true, false, false, false};
  respondent.Graphs.Graphs[1].Raw = {0, 0, 0, 0};  // graph II
  // Graph II's raws are all zero, so digits 1 to 4 keep even though graph I, passed as the
  // section's graph, holds 20 in each. The flag for "A" is taken from graph I.
  const TCodeReading r = report::MakeCodeReading(respondent, respondent.Graphs.I(), 3, 5);
  EXPECT_FALSE(IsExcluded("1234", r));
  EXPECT_TRUE(IsExcluded("A", r));  // flags from the section's graph
  EXPECT_TRUE(IsExcluded("K", r));
  EXPECT_TRUE(IsExcluded("U", r));
}

// `kept` statements without codes and `excluded` ones with `excludedCodes`,
// alternating from an excluded one while both last.
std::vector<std::string> Codes(int kept, int excluded, const std::string& excludedCodes = "AE") {
  // A code is excluded when excluded ones remain and either the kept ones are used up or the list
  // so far has even length. Codes(2, 3) gives {"AE", "", "AE", "", "AE"}.
  std::vector<std::string> codes;
  while (kept > 0 || excluded > 0) {
    const bool exclude = excluded > 0 && (kept == 0 || codes.size() % 2 == 0);
    codes.push_back(exclude ? excludedCodes : "");
    // The conditional yields a reference, so only the counter that was just used is decremented.
    --(exclude ? excluded : kept);
  }
  return codes;
}

// Wraps the codes as a single block with a default reading. Tests using this rely on "" being kept
// and "AE" being excluded under that reading.
TSelection Select(const std::vector<std::string>& codes, const TSelectionRule& rule) {
  const std::vector<std::vector<std::string>> blocks{codes};
  return SelectByCodes(blocks, TCodeReading{}, rule);
}

// Seeds run 1, 8, … 2997. Each run must list the 20 kept indices exactly once, none of them
// pointing at an "AE" statement, with Count in 11..13. A second run with the same rule must repeat
// both, and across all seeds each of 11, 12 and 13 must occur.
TEST(SelectStatements, TwentyKeptWithMaxThirteenPrintElevenToThirteenTheSameEveryTime) {
  const std::vector<std::string> codes = Codes(20, 15);
  std::set<int32_t> counts;
  for (int32_t seed = 1; seed < 3000; seed += 7) {
    TSelectionRule rule;
    rule.Seed = seed;
    rule.MaxStates = 13;
    const TSelection first = Select(codes, rule);
    EXPECT_GE(first.Count, 11);
    EXPECT_LE(first.Count, 13);
    counts.insert(first.Count);
    EXPECT_EQ(first.Order.size(), 20u);
    EXPECT_EQ(std::set<int32_t>(first.Order.begin(), first.Order.end()).size(), 20u);
    for (int32_t i : first.Order) EXPECT_EQ(codes[static_cast<size_t>(i)], "");
    const TSelection again = Select(codes, rule);
    EXPECT_EQ(again.Order, first.Order);
    EXPECT_EQ(again.Count, first.Count);
  }
  EXPECT_EQ(counts, (std::set<int32_t>{11, 12, 13}));
}

// Per row, the columns are the kept count, m, the instrument set, the program and the allowed
// count range. A value of m at 0 or below gives 0. Small m is exact, and a kept count up to m is
// printed whole. With many kept, the count lies in m-2..m, so 40 kept with m 10 gives 8..10. Set 3
// or program 60 prints up to 30 whatever m is: 40 kept gives 30, and 12 kept gives 12.
TEST(SelectStatements, CountRule) {
  const struct {
    int Kept;
    int32_t MaxStates;
    int Set, Program;
    int32_t Low, High;
  } rows[] = {
      {20, 3, 1, 1, 3, 3},     {2, 3, 1, 1, 2, 2},
      {0, 3, 1, 1, 0, 0},      {20, 0, 1, 1, 0, 0},
      {20, -5, 1, 1, 0, 0},    {20, 4, 1, 1, 4, 4},
      {5, 10, 1, 1, 5, 5},     {6, 10, 1, 1, 6, 6},
      {7, 10, 1, 1, 7, 7},  // n > m - 4: 8..10 capped
      {40, 10, 1, 1, 8, 10},   {40, 20, 1, 1, 18, 20},
      {40, 13, 1, 60, 30, 30}, {40, 13, 3, 1, 30, 30},
      {12, 3, 3, 1, 12, 12},   {12, 3, 1, 60, 12, 12},
  };
  for (const auto& row : rows) {
    report::TRespondentScores respondent;
    respondent.InstrumentSet = row.Set;
    respondent.Program = row.Program;
    // Fixes the respondent's stored seed so that every row runs the same way.
    respondent.Seeds[0] = 4321;
    const TSelectionRule rule = report::MakeSelectionRule(respondent, 1, row.MaxStates);
    const TSelection s = Select(Codes(row.Kept, 5), rule);
    EXPECT_GE(s.Count, row.Low) << row.Kept << " kept, m " << row.MaxStates;
    EXPECT_LE(s.Count, row.High) << row.Kept << " kept, m " << row.MaxStates;
    // The count never exceeds the number of statements taken.
    EXPECT_LE(s.Count, static_cast<int32_t>(s.Order.size()));
  }
}

// With FileOrder and PrintAll, Order is the kept indices in file order for every seed. This
// includes seed 0, which otherwise draws from the platform.
TEST(SelectStatements, InstrumentSetThreeTakesFileOrderAndIgnoresTheSeed) {
  const std::vector<std::string> codes = {"", "AE", "", "", "AE", ""};
  for (int32_t seed : {0, 1, 999}) {
    TSelectionRule rule;
    rule.FileOrder = rule.PrintAll = true;
    rule.Seed = seed;
    EXPECT_EQ(Select(codes, rule).Order, (std::vector<int32_t>{0, 2, 3, 5}));
  }
}

// A single block of 120 is cut to 30 by default and to 45 once MaxTaken is kMaxGenCharStatements.
// With two blocks, all 230 kept statements are taken. The second block's indices follow the
// first's 120, so index i ≥ 120 names statement i-120 of block two.
TEST(SelectStatements, TakesAtMostThirtyOrFortyFiveButMergedListsTakeAll) {
  TSelectionRule rule;
  rule.Seed = 77;
  rule.PrintAll = true;
  EXPECT_EQ(Select(Codes(120, 0), rule).Order.size(), 30u);
  rule.MaxTaken = report::kMaxGenCharStatements;
  EXPECT_EQ(Select(Codes(120, 0), rule).Order.size(), 45u);
  const std::vector<std::vector<std::string>> two{Codes(120, 0), Codes(110, 10)};
  const TSelection merged = SelectByCodes(two, TCodeReading{}, rule);
  ASSERT_EQ(merged.Order.size(), 230u);
  EXPECT_EQ(std::set<int32_t>(merged.Order.begin(), merged.Order.end()).size(), 230u);
  for (int32_t i : merged.Order) {
    ASSERT_LT(i, 240);
    if (i >= 120) {
      EXPECT_EQ(two[1][static_cast<size_t>(i - 120)], "");
    }
  }
}

// The stub's NextUnit always returns the given value, so the platform start becomes predictable.
class FixedUnit : public platform::IRandom {
 public:
  explicit FixedUnit(double unit) : unit_(unit) {}
  double NextUnit() override { return unit_; }

 private:
  double unit_;
};

// A stored seed 0 starts the generator from the platform's random source.
TEST(SelectStatements, SeedZeroStartsAfreshFromThePlatform) {
  TSelectionRule rule;
  rule.MaxStates = 20;
  const std::vector<std::string> codes = Codes(40, 0);
  // With seed 0, the start comes from the stub's 0.25. That must equal an explicit seed of 8191,
  // the whole part of 0.25 × 32767 = 8191.75. The stub is removed before the seeded run so that
  // run cannot use it.
  FixedUnit unit(0.25);
  platform::SetRandomForTesting(&unit);
  const TSelection fresh = Select(codes, rule);
  platform::SetRandomForTesting(nullptr);
  rule.Seed = 8191;  // trunc(0.25 * 32767)
  const TSelection seeded = Select(codes, rule);
  EXPECT_EQ(fresh.Order, seeded.Order);
  EXPECT_EQ(fresh.Count, seeded.Count);
}

TEST(StatementBlocks, ReadsCountCodesAndTextsAndStripsIdentifiers) {
  report::TCompressedTextFile text;
  // Block one has count 3, codes "AE", "" and "Q7", then its three texts. Block two has count 2,
  // with empty codes and "One." and "Two.".
  text.OpenText("x\n[\n3\nAE\n\nQ7\n17: Is direct.\nNote:kept\nplain: no\n[\n2\n\n\nOne.\nTwo.\n");
  const std::vector<int32_t> skips{1};
  report::TSelectionRule rule;
  rule.FileOrder = rule.PrintAll = true;
  TCodeReading reading;
  // These settings keep "Q" and "7", so of block one's three statements only the "AE" one is
  // dropped. For skips {1}, only block one's statements appear in the result.
  reading.Style1 = 2;             // "Q" keeps
  reading.RawII = {0, 0, 11, 0};  // "7" keeps
  const report::TChosenStatements chosen = report::SelectStatements(text, skips, reading, rule);
  EXPECT_EQ(chosen.Texts, (std::vector<std::string>{"kept", "no"}));
  EXPECT_EQ(chosen.Count, 2);

  const struct {
    const char* In;
    const char* Out;
  } strip[] = {{"17: Is direct.", "Is direct."},
               {"S1:  two", " two"},
               {"a-b_c:x", "x"},
               {": none", ": none"},
               {"two words: x", "two words: x"},
               {"\x17: x", "\x17: x"},
               {"17", "17"},
               {"17:", ""}};
  // A leading run of letters, digits, '-' or '_' ended by ':' is removed along with one following
  // space. An empty run, a run holding any other character, or no colon leaves the text unchanged,
  // and "17:" becomes empty.
  for (const auto& row : strip) EXPECT_EQ(report::StripIdentifier(row.In), row.Out) << row.In;
}

TEST(StatementBlocks, BadCountsAndShortBlocksFail) {
  // Each body must throw EInOutError: a count of 121, a negative count, three codes followed by
  // only two texts, a "[" with no count, and text with no block at all.
  for (const char* body : {"[\n121\n", "[\n-1\n", "[\n3\nA\nB\nC\none\ntwo\n", "[\n", "x\n"}) {
    report::TCompressedTextFile text;
    text.OpenText(body);
    const std::vector<int32_t> skips{1};
    EXPECT_THROW(report::SelectStatements(text, skips, TCodeReading{}, TSelectionRule{}),
                 report::EInOutError)
        << body;
  }
}

}  // namespace
