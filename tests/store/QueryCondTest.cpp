// Search conditions: the tables, the text forms of ranges and items (also
// through a real options file), and the evaluation of each value type.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/OptionsU.h"
#include "platform/DateTime.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "store/QueryCond.h"
#include "store/QueryDefs.h"
#include "support/TempDir.h"

namespace {

using namespace store;

// ---------------------------------------------------------------- tables

TEST(QueryTablesTest, OfferedOperatorsFollowTheMasks) {
  // Each case lists the operator codes OfferedOperators must return for a field type, in order;
  // the first is what FirstOfferedOperator must give.
  struct TCase {
    int32_t Type;
    std::vector<int32_t> Offered;
  };
  // Type 0 is unknown: nothing is offered and the first offered operator is 0.
  const TCase cases[] = {
      {kQueryText, {7, 8, 9, 10, 11, 12}},
      {kQueryCodes, {9, 10}},
      {kQueryInteger, {0, 1, 2, 3, 4, 5}},
      {kQueryDate, {0, 1, 2, 3, 4, 5}},
      {kQuerySex, {0}},
      {kQueryDiscRange, {6}},
      {kQueryValuesRange, {6}},
      {kQueryWheel, {6}},
      {kQueryGroup, {13, 14, 15}},
      {0, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(OfferedOperators(c.Type), c.Offered) << c.Type;
    EXPECT_EQ(FirstOfferedOperator(c.Type), c.Offered.empty() ? 0 : c.Offered.front()) << c.Type;
  }
  // Field numbers outside the table have type 0, operator 16 has an empty mask, and operator -1 is
  // never offered.
  EXPECT_EQ(FieldTypeOf(-1), 0);
  EXPECT_EQ(FieldTypeOf(12), 0);
  EXPECT_EQ(OperatorMask(16), 0);
  EXPECT_FALSE(OperatorOffered(-1, kQueryText));
}

TEST(QueryTablesTest, NewConditionStartsWithTheFirstOfferedOperatorAndResetValue) {
  const int32_t today = 739000;
  struct TCase {
    int32_t Field;
    int32_t Operator;
    std::string Value;
  };
  // Text fields start empty, fields 4 and 5 with "0", date field 8 with the stored text of today,
  // and range fields 9 and 11 with operator 6 and an empty value.
  const TCase cases[] = {
      {0, 7, ""}, {4, 0, "0"}, {5, 0, "0"}, {7, 9, ""}, {8, 0, StoredDateText(today)},
      {9, 6, ""}, {11, 6, ""}};
  for (const TCase& c : cases) {
    const TCondition condition = TCondition::OnField(c.Field, today);
    EXPECT_EQ(condition.IsCondition, 1);
    EXPECT_EQ(condition.Operator, c.Operator) << c.Field;
    EXPECT_EQ(condition.Value, c.Value) << c.Field;
    EXPECT_FALSE(condition.Range.Edited()) << c.Field;
  }
  // The range kind follows the field: 9 gives kind 1, 10 kind 2 and 11 kind 3, the wheel.
  EXPECT_EQ(TCondition::OnField(9).Range.Kind(), 1);
  EXPECT_EQ(TCondition::OnField(10).Range.Kind(), 2);
  EXPECT_EQ(TCondition::OnField(11).Range.Kind(), 3);
}

// ---------------------------------------------------------------- ranges

TEST(QueryRangeTest, WheelTextOfTheNaturalAndAdaptedSets) {
  // Kind 3 keeps two position sets; in the text, positions are characters counted from '@' (see
  // below), so "AB~|" is natural {1, 2}, then '~', then adapted {60}.
  TRange range(3);
  range.SetNatural({1, 2});
  range.SetAdapted({60});
  EXPECT_EQ(range.ToText(), "AB~|");
  TRange back(3);
  back.FromText("AB~|");
  EXPECT_EQ(back.Natural(), (std::vector<int>{1, 2}));
  EXPECT_EQ(back.Adapted(), (std::vector<int>{60}));
  EXPECT_TRUE(back.InNatural(2));
  EXPECT_FALSE(back.InNatural(60));
  EXPECT_TRUE(back.InAdapted(60));
  EXPECT_FALSE(back.InAdapted(0));
  // Positions 0 and below are never in a set.
  EXPECT_FALSE(back.InAdapted(-1));
}

TEST(QueryRangeTest, ReadingIsBoundedAndForgiving) {
  struct TCase {
    int Kind;
    std::string Text;
    // The text lists every low and then every high, each followed by '~'; kind 1 has 8 slots, kind
    // 2 six and kind 0 one.
    std::vector<int32_t> Low, High;  // of slots 1..n (n <= 8 here)
  };
  // In "5~x~~-3~", low 1 is 5, low 2 is 0 for "x", low 3 is 0 for the empty piece, low 4 is -3,
  // and all missing slots are 0.
  const TCase cases[] = {
      {1,
       "1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {9, 10, 11, 12, 13, 14, 15, 16}},
      // More than 2n numbers: the rest is ignored.
      {1,
       "1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~17~18~19~20~",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {9, 10, 11, 12, 13, 14, 15, 16}},
      // Missing and non-numeric pieces are 0.
      {1, "5~x~~-3~", {5, 0, 0, -3, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {2,
       "10~20~30~40~50~60~75~75~75~75~75~75~",
       {10, 20, 30, 40, 50, 60},
       {75, 75, 75, 75, 75, 75}},
      {2, "", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {0, "-1~7~", {-1}, {7}},
  };
  for (const TCase& c : cases) {
    TRange range(c.Kind);
    range.FromText(c.Text);
    for (int i = 1; i <= range.Count(); ++i) {
      EXPECT_EQ(range.Low(i), c.Low[static_cast<std::size_t>(i - 1)]) << c.Text << " low " << i;
      EXPECT_EQ(range.High(i), c.High[static_cast<std::size_t>(i - 1)]) << c.Text << " high " << i;
    }
    // Slots outside 1 to Count() read as 0.
    EXPECT_EQ(range.Low(0), 0);
    EXPECT_EQ(range.High(range.Count() + 1), 0);
  }
}

TEST(QueryRangeTest, WheelReadingDropsPositionsOffTheWheelAndKeepsAtMostSixty) {
  TRange range(3);
  // '@' is 0, '}' is 61: off the wheel.
  range.FromText("@A}B~C~D");
  // So the natural part keeps A and B, and the adapted part after the first '~' keeps C and D.
  EXPECT_EQ(range.Natural(), (std::vector<int>{1, 2}));
  EXPECT_EQ(range.Adapted(), (std::vector<int>{3, 4}));  // a second "~" is position 62
  std::string many(100, 'A');
  range.FromText(many + "~" + many);
  // Repeats are not merged: 100 copies of position 1 are cut to 60 on each side.
  EXPECT_EQ(range.Natural().size(), 60u);
  EXPECT_EQ(range.Adapted().size(), 60u);
}

TEST(QueryRangeTest, TextFormsRoundTrip) {
  // Each slot gets a distinct low -i and high 100i, so a swapped or shifted slot would fail the
  // comparison.
  for (int kind = 0; kind <= 2; ++kind) {
    TRange range(kind);
    for (int i = 1; i <= range.Count(); ++i) {
      range.SetLow(i, -i);
      range.SetHigh(i, 100 * i);
    }
    TRange back(kind);
    back.FromText(range.ToText());
    EXPECT_EQ(back, range) << range.ToText();
    EXPECT_EQ(range.ToText().back(), '~');
  }
  TRange wheel(3);
  std::vector<int> all;
  for (int p = 1; p <= 60; ++p) all.push_back(p);
  wheel.SetNatural(all);
  // Positions 0 and 61 are off the wheel and do not come back; 5 and 7 do.
  wheel.SetAdapted({5, 0, 61, 7});
  TRange back(3);
  back.FromText(wheel.ToText());
  EXPECT_EQ(back.Natural(), all);
  EXPECT_EQ(back.Adapted(), (std::vector<int>{5, 7}));
}

// ---------------------------------------------------------------- text form

TEST(QueryConditionTextTest, ReadsTagsBeforeTheValueOnly) {
  // The tags read are A for Disabled, F for Field, T for Operator, G for the operator of a group
  // (IsCondition 0, Field -1) and V for a three-character byte length followed by the value.
  struct TCase {
    std::string Line;
    int32_t IsCondition, Field, Operator, Disabled;
    std::string Value;
  };
  const TCase cases[] = {
      {":A000:F001:T009:V003SMI", 1, 1, 9, 0, "SMI"},
      {":A000:G013", 0, -1, 13, 0, ""},
      {":A003:G015", 0, -1, 15, 3, ""},
      {":F000:T007", 1, 0, 7, 0, ""},
      // Tags are found anywhere before the value, in any order.
      {":T010:A001:F002:V002AB", 1, 2, 10, 1, "AB"},
      // The value is free text: tags inside it stay text.
      {":A000:F002:T009:V005:G014", 1, 2, 9, 0, ":G014"},
      {":A000:F002:T009:V010:A001:F005", 1, 2, 9, 0, ":A001:F005"},
      {":A000:F003:T007:V005:F099", 1, 3, 7, 0, ":F099"},
      // Damaged lengths give an empty value.
      {":A000:F001:T009:V010SMI", 1, 1, 9, 0, ""},
      {":A000:F001:T009:V000SMI", 1, 1, 9, 0, ""},
      {":A000:F001:T009:V-01SMI", 1, 1, 9, 0, ""},
      {":A000:F001:T009:VxyzSMI", 1, 1, 9, 0, ""},
      {":A000:F001:T009:V0", 1, 1, 9, 0, ""},
      {":A000:F001:T009:V", 1, 1, 9, 0, ""},
      // A longer text after the stated length is cut.
      {":A000:F001:T009:V003SMITH", 1, 1, 9, 0, "SMI"},
      // Unparsable tags are ignored.
      {":Axyz:F001:Tab:V001S", 1, 1, 0, 0, "S"},
      // Negative numbers as "%3.3d" writes them, and as three characters.
      {":A-001:G-005", 0, -1, -5, -1, ""},
      {":A000:F-001:T-01:V000", 1, -1, -1, 0, ""},
      // A field outside the table is kept (and never matches).
      {":A000:F099:T007:V001X", 1, 99, 7, 0, "X"},
  };
  // A group's FieldType is kQueryGroup; a condition's follows the field table, also for fields
  // outside it.
  for (const TCase& c : cases) {
    TCondition condition;
    condition.FromText(c.Line);
    EXPECT_EQ(condition.IsCondition, c.IsCondition) << c.Line;
    EXPECT_EQ(condition.Field, c.Field) << c.Line;
    EXPECT_EQ(condition.Operator, c.Operator) << c.Line;
    EXPECT_EQ(condition.Disabled, c.Disabled) << c.Line;
    EXPECT_EQ(condition.Value, c.Value) << c.Line;
    EXPECT_EQ(condition.FieldType, c.IsCondition ? FieldTypeOf(c.Field) : kQueryGroup) << c.Line;
  }
}

TEST(QueryConditionTextTest, RangeFieldsReadTheirValueIntoTheRange) {
  TCondition counts;
  // The range field's value is 32 characters, sixteen "0~" pieces, and reading it into the range
  // marks the range edited.
  counts.FromText(":A000:F009:T006:V0320~0~0~0~0~0~0~0~0~0~0~0~0~0~0~0~");
  EXPECT_EQ(counts.Range.Kind(), 1);
  EXPECT_TRUE(counts.Range.Edited());
  TCondition wheel;
  wheel.FromText(":A000:F011:T006:V004AB~|");
  EXPECT_EQ(wheel.Range.Kind(), 3);
  EXPECT_EQ(wheel.Range.Natural(), (std::vector<int>{1, 2}));
  // The text form of the range condition is written back byte for byte.
  EXPECT_EQ(wheel.ToText(), ":A000:F011:T006:V004AB~|");
}

// One item of a definition as saved, and how it must come back.
struct TStoredCase {
  std::string Name;
  TCondition Condition;
  std::string Text;  // the text form after "|" and the tabs
};

// Starts from OnField with a fixed day so that the remaining fields have their reset values, then
// sets operator, value and disabled.
TCondition Text(int32_t field, int32_t op, std::string value, int32_t disabled = 0) {
  TCondition c = TCondition::OnField(field, 739000);
  c.Operator = op;
  c.Value = std::move(value);
  c.Disabled = disabled;
  return c;
}

std::vector<TStoredCase> StoredCases() {
  // The values hold characters that look like tags or options-file syntax; the length after V
  // counts bytes, so "Ren\xE9\xE9" is V005.
  std::vector<TStoredCase> cases = {
      {"last name contains", Text(1, 9, "SMI"), ":A000:F001:T009:V003SMI"},
      {"group tag", Text(2, 9, ":G014"), ":A000:F002:T009:V005:G014"},
      {"equals sign", Text(2, 7, "="), ":A000:F002:T007:V001="},
      {"key-like", Text(3, 9, "A=B=C"), ":A000:F003:T009:V005A=B=C"},
      {"semicolon", Text(0, 11, ";"), ":A000:F000:T011:V001;"},
      {"bracket", Text(1, 12, "["), ":A000:F001:T012:V001["},
      {"header-like", Text(2, 10, "[Search]"), ":A000:F002:T010:V008[Search]"},
      {"bar", Text(3, 7, "|"), ":A000:F003:T007:V001|"},
      {"tilde", Text(3, 8, "~"), ":A000:F003:T008:V001~"},
      {"trailing blanks", Text(2, 9, "AB  "), ":A000:F002:T009:V004AB  "},
      {"leading blank", Text(2, 9, " A"), ":A000:F002:T009:V002 A"},
      {"35 characters", Text(2, 7, std::string(34, 'x') + "Z"),
       ":A000:F002:T007:V035" + std::string(34, 'x') + "Z"},
      {"field tag", Text(3, 9, ":F099"), ":A000:F003:T009:V005:F099"},
      {"value tag", Text(3, 9, ":V999"), ":A000:F003:T009:V005:V999"},
      {"accents", Text(0, 7, "Ren\xE9\xE9"), ":A000:F000:T007:V005Ren\xE9\xE9"},
      {"codes", Text(7, 10, "SMN"), ":A000:F007:T010:V003SMN"},
      {"empty", Text(0, 7, ""), ":A000:F000:T007:V000"},
      {"integer", Text(5, 4, "-12"), ":A000:F005:T004:V003-12"},
      {"sex", Text(4, 0, "1", 1), ":A001:F004:T000:V0011"},
      {"date", Text(8, 2, "2024-02-29", 3), ":A003:F008:T002:V0102024-02-29"},
      {"group", TCondition::Group(14), ":A000:G014"},
  };
  // Lows 0 to 7 and highs 21 to 28 give "0~" to "7~" (16 characters) and "21~" to "28~" (24),
  // hence V040.
  TCondition counts = TCondition::OnField(kFieldDiscCounts, 739000);
  for (int i = 1; i <= 8; ++i) {
    counts.Range.SetLow(i, i - 1);
    counts.Range.SetHigh(i, 20 + i);
  }
  cases.push_back(
      {"counts", counts, ":A000:F009:T006:V0400~1~2~3~4~5~6~7~21~22~23~24~25~26~27~28~"});
  TCondition wheel = TCondition::OnField(kFieldWheel, 739000);
  wheel.Range.SetNatural({1, 2});
  wheel.Range.SetAdapted({60});
  cases.push_back({"wheel", wheel, ":A000:F011:T006:V004AB~|"});
  return cases;
}

// Only what the kind uses is compared: the range for range fields, the value for plain conditions,
// neither for groups.
void ExpectSame(const TCondition& got, const TCondition& want, const std::string& name) {
  EXPECT_EQ(got.IsCondition, want.IsCondition) << name;
  EXPECT_EQ(got.Field, want.Field) << name;
  EXPECT_EQ(got.Operator, want.Operator) << name;
  EXPECT_EQ(got.FieldType, want.FieldType) << name;
  EXPECT_EQ(got.Disabled, want.Disabled) << name;
  if (want.IsRangeField()) {
    EXPECT_EQ(got.Range, want.Range) << name;
  } else if (!want.IsGroup()) {
    EXPECT_EQ(got.Value, want.Value) << name;
  }
}

TEST(QueryConditionTextTest, ItemsRoundTripThroughTheirText) {
  for (const TStoredCase& c : StoredCases()) {
    // Writing must give exactly the expected text before reading it back is checked.
    EXPECT_EQ(c.Condition.ToText(), c.Text) << c.Name;
    TCondition back;
    back.FromText(c.Text);
    ExpectSame(back, c.Condition, c.Name);
  }
}

// The tree is written as "|" lines with one tab per level below the root: the root group, every
// condition at one tab, then each group at one tab with an inner condition at two.
TEST(QueryConditionTextTest, ItemsSurviveARealOptionsFile) {
  testsupport::TTempDir dir;
  const std::string path = dir.File("OPTIONS.INI");
  const std::vector<TStoredCase> cases = StoredCases();
  // One definition: a root group holding every case, each group with one
  // condition.
  std::vector<std::string> lines = {"|:A000:G013"};
  for (const TStoredCase& c : cases) {
    if (c.Condition.IsGroup()) continue;
    lines.push_back("|\t" + c.Text);
  }
  for (const TStoredCase& c : cases) {
    if (!c.Condition.IsGroup()) continue;
    lines.push_back("|\t" + c.Text);
    lines.push_back("|\t\t:A000:F000:T007:V005inner");
  }
  TQueryTree tree = TQueryTree::FromLines(lines);
  // The lines must survive the tree itself before the options file is involved.
  ASSERT_EQ(tree.ToLines(), lines);
  {
    TOptions options(path, nullptr);
    TQueryDefinitions definitions(options);
    // SaveAs returns the section name, "qry" followed by the upper-cased name.
    EXPECT_EQ(definitions.SaveAs("hostile", tree), "qryHOSTILE");
    options.Save();
  }
  TOptions options(path, nullptr);
  TQueryDefinitions definitions(options);
  ASSERT_EQ(definitions.Names(), (std::vector<std::string>{"HOSTILE"}));
  std::string section = "qryhostile";
  // Load takes the section by reference; the lower-case name finds the section and is left as
  // given.
  const TQueryTree back = definitions.Load(section);
  EXPECT_EQ(section, "qryhostile");
  ASSERT_EQ(back.ToLines(), lines);
  // Item 0 is the root group, so the cases start at item 1.
  int i = 1;
  for (const TStoredCase& c : cases) {
    if (c.Condition.IsGroup()) continue;
    EXPECT_EQ(back.Item(i).Level, 2) << c.Name;
    ExpectSame(back.Item(i++).Condition, c.Condition, c.Name);
  }
  for (const TStoredCase& c : cases) {
    if (!c.Condition.IsGroup()) continue;
    // The inner condition follows its group one level deeper, so the index moves by two.
    ExpectSame(back.Item(i).Condition, c.Condition, c.Name);
    EXPECT_EQ(back.Item(i + 1).Level, 3);
    i += 2;
  }
}

TEST(QueryConditionTextTest, DamagedAndShortLinesOfAWrittenFile) {
  testsupport::TTempDir dir;
  // The file uses CRLF lines, damaged and short item lines, a group three tabs deep and a value
  // holding "~", "|" and high bytes.
  const std::string path = dir.Write("OPTIONS.INI",
                                     "[Search]\r\nCurrentQuery=qryDAMAGED\r\n"
                                     "[qryDAMAGED]\r\n"
                                     "|:A000:G013\r\n"
                                     "|\t:A000:F001:T009:V003SMI\r\n"
                                     "|\t:A0\r\n"
                                     "|\t:F001:T009:V00\r\n"
                                     "|\t:A000:F001:T009:V010SHORT\r\n"
                                     "|\t:A000:F099:T007:V001X\r\n"
                                     "|\t:A000:F002:T009:V005:G014\r\n"
                                     "|\t:A000:F002:T009:V004AB  \r\n"
                                     "|\t:A001:F011:T006:V009AB~|\x7F}}}}\r\n"
                                     "|\t:F000:T007\r\n"
                                     "|\t\t\t:A000:G014\r\n"
                                     "|\t\t:A000:F003:T009:V001=\r\n"
                                     "[QueryList]\r\nDAMAGED\r\n");
  TOptions options(path, nullptr);
  TQueryDefinitions definitions(options);
  std::string section = definitions.CurrentSection();
  const TQueryTree tree = definitions.Load(section);
  ASSERT_EQ(section, "qryDAMAGED");
  struct TItem {
    int Level;
    int32_t Field;
    std::string Value;
  };
  // Eleven items are expected from twelve item lines: one of the damaged lines before the ":F099"
  // item yields no item. The group three tabs deep comes back at level 2 and the "=" line two tabs
  // deep at level 3.
  const std::vector<TItem> want = {
      {1, -1, ""},  {2, 1, "SMI"},   {2, 1, ""},     {2, 1, ""},
      {2, 99, "X"}, {2, 2, ":G014"}, {2, 2, "AB  "}, {2, 11, "AB~|\x7F}}}}"},
      {2, 0, ""},   {2, -1, ""},     {3, 3, "="},
  };
  ASSERT_EQ(tree.Count(), static_cast<int>(want.size()));
  for (int i = 0; i < tree.Count(); ++i) {
    const TItem& w = want[static_cast<std::size_t>(i)];
    EXPECT_EQ(tree.Item(i).Level, w.Level) << i;
    EXPECT_EQ(tree.Item(i).Condition.Field, w.Field) << i;
    EXPECT_EQ(tree.Item(i).Condition.Value, w.Value) << i;
  }
  EXPECT_EQ(tree.Item(7).Condition.Disabled, 1);
  // The value is kept as text, while the range keeps only positions on the wheel: A, B and then
  // '|' as 60.
  EXPECT_EQ(tree.Item(7).Condition.Range.Natural(), (std::vector<int>{1, 2}));
  EXPECT_EQ(tree.Item(7).Condition.Range.Adapted(), (std::vector<int>{60}));
  EXPECT_EQ(tree.Item(9).Condition.Operator, kOpAny);
}

// Lines holding "=" must not be merged as keys by the options file's save:
// a second save would lose and reorder items.
TEST(QueryConditionTextTest, ChangedDefinitionSavedAgainComesBackAsChanged) {
  // A second save changes lines that hold "=" and their order.
  testsupport::TTempDir dir;
  // Two items carry "A=..." lines; after the reload item 1 is changed, item 2 is moved to position
  // 1 and a third item repeats "A=C", so a save that merged such lines as keys would lose or
  // reorder items.
  const std::string path = dir.File("OPTIONS.INI");
  TQueryTree tree;
  tree.SetCondition(1, Text(2, 9, "A=B"));
  tree.SetCondition(tree.NewCondition(0), Text(2, 9, "A=C"));
  {
    TOptions options(path, nullptr);
    TQueryDefinitions(options).SaveAs("EQ", tree);
    options.Save();
  }
  {
    TOptions options(path, nullptr);
    TQueryDefinitions definitions(options);
    std::string section = "qryEQ";
    TQueryTree loaded = definitions.Load(section);
    ASSERT_EQ(loaded.Count(), 3);
    loaded.SetCondition(1, Text(2, 9, "A=D"));
    // Move returns the new index of the moved item.
    ASSERT_EQ(loaded.Move(2, 1), 1);
    loaded.SetCondition(loaded.NewCondition(0), Text(2, 9, "A=C"));
    tree = loaded;
    definitions.Save(section, loaded);
    options.Save();
  }
  TOptions options(path, nullptr);
  std::string section = "qryEQ";
  EXPECT_EQ(TQueryDefinitions(options).Load(section).ToLines(), tree.ToLines());
}

// ---------------------------------------------------------------- evaluation

constexpr int16_t kProgSet1 = 1, kProgSet2 = 2, kProgSet5 = 5, kProgSet6 = 6, kProgSet7 = 7,
                  kProgSet8 = 8, kProgSet9 = 9, kProgSet11 = 11, kProgMissing = 99;

TQueryContext Context(std::string shortDate = "m/d/yyyy") {
  TQueryContext context;
  // Program n belongs to set n; kProgMissing has no set, as for a program that is not installed.
  context.InstrumentSetOf = [](int16_t prog) -> std::optional<int> {
    if (prog == kProgMissing) return std::nullopt;
    return prog;  // the demo catalogue here: program n has set n
  };
  context.ShortDateFormat = std::move(shortDate);
  return context;
}

bool Eval(std::string_view line, const TRecImage& image, const TQueryContext& context = Context()) {
  TCondition c;
  c.FromText(line);
  return EvaluateCondition(c, image, context);
}

// Field, operator and value length are zero-padded to three digits: Line(1, 9, "SMI") is
// ":A000:F001:T009:V003SMI"; the length is in bytes.
std::string Line(int field, int op, std::string_view value) {
  char head[32];
  std::snprintf(head, sizeof head, ":A000:F%03d:T%03d:V%03d", field, op,
                static_cast<int>(value.size()));
  return head + std::string(value);
}

TRecImage WithLastName(std::string_view name) {
  TRecImage image;
  image.SetLastName(name);
  return image;
}

TEST(QueryEvaluateTest, TextOperators) {
  struct TCase {
    std::string Field;
    int Op;
    std::string Value;
    bool Want;
  };
  // The reference model of TextRulesAgainstTheRecordText gives the meaning of the text operators:
  // 7 equal, 8 not equal, 9 contains, 10 does not contain, 11 starts with and 12 ends with, all
  // after upper-casing a to z.
  const TCase cases[] = {
      {"Smith", 9, "SMI", true},  // upper-cased
      {"Smith", 9, "mit", true},
      {"Smith", 10, "mit", false},
      {"Smith", 10, "x", true},
      {"Smith", 7, "SMITH", true},
      {"Smith", 7, "SMIT", false},
      {"Smith", 8, "smith", false},
      {"Smith", 8, "smit", true},
      {"Smith", 11, "sm", true},
      {"Smith", 11, "mi", false},
      {"Smith", 12, "TH", true},
      {"Smith", 12, "smith", true},
      // Ends with: the first occurrence must be the one at the end.
      {"ABAB", 12, "AB", false},
      {"XAB", 12, "ab", true},
      // A value longer than the field never ends it.
      {"A", 12, "BA", false},
      {"", 12, "", false},
      // An empty value is found only in an empty field.
      {"Smith", 9, "", false},
      {"Smith", 10, "", true},
      {"", 9, "", true},
      {"", 7, "", true},
      {"Smith", 7, "", false},
      {"", 8, "", false},
      {"", 11, "", true},
      {"Smith", 11, "", false},
      // Only a to z are upper-cased.
      {"\xE9mile", 7, "\xC9MILE", false},
      {"\xE9mile", 7, "\xE9MILE", true},
      // Operators not for text never match.
      {"Smith", 0, "Smith", false},
      {"Smith", 13, "Smith", false},
      {"Smith", 16, "Smith", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Eval(Line(kFieldLastName, c.Op, c.Value), WithLastName(c.Field)), c.Want)
        << "'" << c.Field << "' op " << c.Op << " '" << c.Value << "'";
}

TEST(QueryEvaluateTest, EachTextFieldIsReadWhole) {
  TRecImage image;
  image.SetFirstName("Fifteen chars!!");
  image.SetCompany(std::string(34, 'c') + "Z");
  image.SetPosition("Sales manager");
  image.SetSearchCodes("SMNRX");
  // Each field is matched over its whole stored width: 15 characters for the first name and 35 for
  // the company.
  EXPECT_TRUE(Eval(Line(0, 7, "FIFTEEN CHARS!!"), image));
  EXPECT_TRUE(Eval(Line(2, 12, "cZ"), image));
  EXPECT_TRUE(Eval(Line(2, 7, std::string(34, 'C') + "z"), image));
  EXPECT_TRUE(Eval(Line(3, 11, "SALES"), image));
  // Search codes are matched per character, so "xs" needs both x and s in "SMNRX".
  EXPECT_TRUE(Eval(Line(7, 9, "xs"), image));
}

TEST(QueryEvaluateTest, TextOutsideTheCodePageComparesAsQuestionMark) {
  TRecImage image;
  image.SetLastName("A");
  image.SetU16(RecOffset::kLastName + 2, 0x0416);  // Cyrillic Zhe
  image.SetU16(RecOffset::kLastName + 4, 0xD83D);  // a surrogate pair: one character
  image.SetU16(RecOffset::kLastName + 6, 0xDE00);
  // The zero unit ends the text, so the name reads as three characters.
  image.SetU16(RecOffset::kLastName + 8, 0);
  ASSERT_EQ(image.LastName(), "A??");
  EXPECT_TRUE(Eval(Line(1, 7, "a??"), image));
}

TEST(QueryEvaluateTest, CodesCountEveryCharacterOfTheValue) {
  struct TCase {
    std::string Field;
    int Op;
    std::string Value;
    bool Want;
  };
  // Operator 9 matches when every character of the value, repeats included, is somewhere in the
  // codes; "AAB" in "AB" finds all three. Operator 10 is its negation, an empty value counts as
  // found, and other operators never match.
  const TCase cases[] = {
      {"AB", 9, "AAB", true},  {"AB", 10, "AAB", false}, {"ab", 9, "B", true},
      {"AB", 9, "ABC", false}, {"AB", 10, "ABC", true},  {"AB", 9, "", true},
      {"AB", 10, "", false},   {"", 9, "S", false},      {"", 10, "S", true},
      {"SMN", 9, "ns", true},  {"AB", 7, "AB", false},   {"AB", 11, "A", false},
  };
  for (const TCase& c : cases) {
    TRecImage image;
    image.SetSearchCodes(c.Field);
    EXPECT_EQ(Eval(Line(kFieldSearchCodes, c.Op, c.Value), image), c.Want)
        << c.Field << " op " << c.Op << " " << c.Value;
  }
}

TEST(QueryEvaluateTest, IntegersAndSex) {
  struct TCase {
    int Field;
    int16_t Number;  // company or department number, or the sex byte
    int Op;
    std::string Value;
    bool Want;
  };
  // Operators 0 to 5 are read here as =, ≠, >, <, ≥ and ≤; a value that is no number counts as 0
  // and blanks around a number are allowed.
  const TCase cases[] = {
      {5, 0, 0, "x", true},  // not a number: 0
      {5, 1, 0, "x", false},          {5, 7, 0, "7", true},
      {5, 7, 1, "7", false},          {5, 7, 2, "6", true},
      {5, 7, 3, "6", false},          {5, 7, 4, "7", true},
      {5, 7, 5, "6", false},          {6, -5, 3, "0", true},
      {6, -5, 0, "-5", true},         {6, 32767, 2, "32766", true},
      {6, -32768, 0, "-32768", true}, {6, 7, 0, " 7 ", true},
      {6, 7, 0, "7x", false},         {6, 0, 0, "", true},
      {6, 7, 6, "7", false},          {6, 7, 7, "7", false},
      {6, 7, 16, "7", false},         {4, 1, 0, "1", true},
      {4, 0, 0, "1", false},          {4, 1, 1, "0", true},
      {4, 0, 0, "0", true},           {4, 255, 0, "-1", true},  // sign-extended
      {4, 1, 9, "1", false},
  };
  for (const TCase& c : cases) {
    TRecImage image;
    if (c.Field == 4)
      image.SetSex(static_cast<uint8_t>(c.Number));
    else
      image.SetI16(c.Field == 5 ? RecOffset::kCompanyNo : RecOffset::kDeptNo, c.Number);
    EXPECT_EQ(Eval(Line(c.Field, c.Op, c.Value), image), c.Want)
        << c.Field << ": " << c.Number << " op " << c.Op << " '" << c.Value << "'";
  }
}

// Only the day of the stored date and time is compared, so 23:59:59 on 15 March equals the value
// 2024-03-15.
TEST(QueryEvaluateTest, DatesCompareByWholeDay) {
  TRecImage image;
  // 2024-03-15 at 23:59:59.
  image.SetDateTime({platform::DayOrdinal(2024, 3, 15), 86'399});
  TRecImage unset;  // day 0: 1899-12-30
  struct TCase {
    const TRecImage* Image;
    int Op;
    std::string Value;
    std::string Format;
    bool Want;
  };
  // An unreadable date such as "2024-02-30" is day 0 and matches a record whose date is unset, as
  // does 1899-12-30.
  const TCase cases[] = {
      {&image, 0, "2024-03-15", "m/d/yyyy", true},
      {&image, 1, "2024-03-15", "m/d/yyyy", false},
      {&image, 2, "2024-03-14", "m/d/yyyy", true},
      {&image, 2, "2024-03-15", "m/d/yyyy", false},
      {&image, 3, "2024-03-16", "m/d/yyyy", true},
      {&image, 4, "2024-03-15", "m/d/yyyy", true},
      {&image, 5, "2024-03-15", "m/d/yyyy", true},
      {&image, 5, "2024-03-14", "m/d/yyyy", false},
      // Older files: the screen language's short date.
      {&image, 0, "3/15/2024", "m/d/yyyy", true},
      {&image, 0, "15.3.2024", "d.m.yyyy", true},
      {&image, 0, "15.03.2024", "d.m.yyyy", true},
      {&image, 0, "15.3.2024", "m/d/yyyy", false},
      // No date compares as day 0.
      {&image, 2, "nodate", "m/d/yyyy", true},
      {&unset, 0, "nodate", "m/d/yyyy", true},
      {&unset, 0, "2024-02-30", "m/d/yyyy", true},
      {&unset, 0, "1899-12-30", "m/d/yyyy", true},
      {&image, 6, "2024-03-15", "m/d/yyyy", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Eval(Line(kFieldCreated, c.Op, c.Value), *c.Image, Context(c.Format)), c.Want)
        << c.Op << " " << c.Value << " " << c.Format;
}

TEST(QueryEvaluateTest, ShortDatesOfTheLanguageTable) {
  const int32_t day = platform::DayOrdinal(2024, 3, 5);
  struct TCase {
    std::string Format, Text;
  };
  // Each format is checked both ways: writing the day and reading the text back.
  const TCase cases[] = {{"m-d-yyyy", "3-5-2024"},    {"d.m.yyyy", "5.3.2024"},
                         {"yyyy-m-d", "2024-3-5"},    {"d/m/yyyy", "5/3/2024"},
                         {"yyyy.m.d", "2024.3.5"},    {"dd.mm.yyyy", "05.03.2024"},
                         {"MM/dd/yyyy", "03/05/2024"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(ShortDateText(day, c.Format), c.Text) << c.Format;
    EXPECT_EQ(ShortDateValue(c.Text, c.Format), day) << c.Format;
  }
  // Leading zeros are accepted when reading the unpadded format; an impossible date or trailing
  // characters give 0.
  EXPECT_EQ(ShortDateValue("05.03.2024", "d.m.yyyy"), day);
  EXPECT_EQ(ShortDateValue("31.2.2024", "d.m.yyyy"), 0);
  EXPECT_EQ(ShortDateValue("5.3.2024x", "d.m.yyyy"), 0);
  // Stored dates need two-digit months and days and a real calendar day; a year below 1000 is
  // written with four digits.
  EXPECT_EQ(StoredDateValue("2024-3-05"), 0);
  EXPECT_EQ(StoredDateValue("2023-02-29"), 0);
  EXPECT_EQ(StoredDateValue("2024-02-29"), platform::DayOrdinal(2024, 2, 29));
  EXPECT_EQ(StoredDateText(platform::DayOrdinal(987, 1, 2)), "0987-01-02");
}

// The counts go into bytes from 363 and the totals into bytes from 395, stored as raw bytes, so -1
// becomes 255.
TRecImage WithCounts(int16_t prog, std::array<int8_t, 8> counts,
                     std::array<int8_t, 6> totals = {}) {
  TRecImage image;
  image.SetProgNo(prog);
  for (std::size_t i = 0; i < 8; ++i) image.SetU8(363 + i, static_cast<uint8_t>(counts[i]));
  for (std::size_t i = 0; i < 6; ++i) image.SetU8(395 + i, static_cast<uint8_t>(totals[i]));
  return image;
}

// The 16 bounds are the 8 lows and then the 8 highs; no argument gives all zeros.
std::string CountsLine(std::array<int, 16> bounds) {
  std::string text;
  for (int v : bounds) text += std::to_string(v) + "~";
  return Line(kFieldDiscCounts, 6, text);
}

TEST(QueryEvaluateTest, CountRangesOnlyForTheSetsThatHaveThem) {
  const std::string allZero = CountsLine({});
  const std::array<int8_t, 8> zeros{};
  struct TCase {
    int16_t Prog;
    std::array<int8_t, 8> Counts;
    bool Want;
  };
  // With all bounds 0, zero counts match for sets 1, 5, 6, 7 and 9, while a count of 1 or -1 falls
  // outside.
  const TCase cases[] = {
      {kProgSet1, zeros, true},
      {kProgSet5, zeros, true},
      {kProgSet6, zeros, true},
      {kProgSet7, zeros, true},
      {kProgSet9, zeros, true},
      {kProgSet8, zeros, false},  // set 8 carries no searchable counts
      {kProgSet2, zeros, false},
      {kProgSet11, zeros, false},
      {kProgMissing, zeros, false},  // a program not installed
      {kProgSet1, {0, 0, 0, 0, 0, 0, 0, 1}, false},
      {kProgSet1, {-1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Eval(allZero, WithCounts(c.Prog, c.Counts)), c.Want) << c.Prog;

  // Slot 1 must lie in 5 to 10 and slots 2 to 8 in 0 to 20; the cases test both edges and one
  // value past each.
  const std::string band = CountsLine({5, 0, 0, 0, 0, 0, 0, 0, 10, 20, 20, 20, 20, 20, 20, 20});
  EXPECT_TRUE(Eval(band, WithCounts(kProgSet1, {5, 20, 0, 0, 0, 0, 0, 20})));
  EXPECT_TRUE(Eval(band, WithCounts(kProgSet1, {10, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_FALSE(Eval(band, WithCounts(kProgSet1, {4, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_FALSE(Eval(band, WithCounts(kProgSet1, {11, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_FALSE(Eval(band, WithCounts(kProgSet1, {5, 0, 0, 0, 0, 0, 0, 21})));

  TQueryContext noCatalogue = Context();
  // Without a catalogue the program's set is unknown, so even all-zero counts do not match.
  noCatalogue.InstrumentSetOf = nullptr;
  EXPECT_FALSE(Eval(allZero, WithCounts(kProgSet1, zeros), noCatalogue));
}

TEST(QueryEvaluateTest, ValuesTotalsOnlyForSetsTwoSixNine) {
  // Every total must lie in 10 to 72; 73 and 9 each fall just outside.
  const std::string line = Line(kFieldValuesTotals, 6, "10~10~10~10~10~10~72~72~72~72~72~72~");
  const std::array<int8_t, 6> inside{10, 20, 30, 40, 50, 72};
  for (int16_t prog : {kProgSet2, kProgSet6, kProgSet9})
    EXPECT_TRUE(Eval(line, WithCounts(prog, {}, inside))) << prog;
  for (int16_t prog : {kProgSet1, kProgSet5, kProgSet7, kProgSet8, kProgSet11, kProgMissing})
    EXPECT_FALSE(Eval(line, WithCounts(prog, {}, inside))) << prog;
  EXPECT_FALSE(Eval(line, WithCounts(kProgSet2, {}, {10, 20, 30, 40, 50, 73})));
  EXPECT_FALSE(Eval(line, WithCounts(kProgSet2, {}, {9, 20, 30, 40, 50, 60})));
}

// Counts of one graph whose wheel position is `wanted`, found through the
// plotting conversion; nullopt when none is.
std::optional<std::array<int8_t, 4>> CountsAt(int graph, int wanted) {
  // Tries every combination of four counts from 0 to 21, 22^4 in all, and returns the first one
  // whose plotted positions give the wanted wheel position.
  for (int d = 0; d <= 21; ++d)
    for (int i = 0; i <= 21; ++i)
      for (int s = 0; s <= 21; ++s)
        for (int c = 0; c <= 21; ++c) {
          const std::array<int, 4> counts{d, i, s, c};
          std::array<int, 4> positions{};
          bool ok = true;
          for (int f = 0; f < 4; ++f) {
            const auto p = Disc::PlotPosition(graph, f + 1, counts[static_cast<std::size_t>(f)]);
            ok = ok && p.has_value();
            if (p) positions[static_cast<std::size_t>(f)] = *p;
          }
          if (ok && Derived::WheelPosition60(positions) == wanted)
            return std::array<int8_t, 4>{static_cast<int8_t>(d), static_cast<int8_t>(i),
                                         static_cast<int8_t>(s), static_cast<int8_t>(c)};
        }
  return std::nullopt;
}

TEST(QueryEvaluateTest, WheelPositionsOfBothGraphs) {
  const auto adapted = CountsAt(1, 9);
  const auto natural = CountsAt(2, 41);
  ASSERT_TRUE(adapted && natural);
  std::array<int8_t, 8> counts{};
  // Graph 1's counts fill the first four bytes and are checked against the adapted set; graph 2's
  // fill the last four and are checked against the natural set.
  std::copy(adapted->begin(), adapted->end(), counts.begin());
  std::copy(natural->begin(), natural->end(), counts.begin() + 4);
  const TRecImage image = WithCounts(kProgSet1, counts);

  const auto wheel = [](std::vector<int> naturalSet, std::vector<int> adaptedSet) {
    TCondition c = TCondition::OnField(kFieldWheel, 739000);
    c.Range.SetNatural(naturalSet);
    c.Range.SetAdapted(adaptedSet);
    return c.ToText();
  };
  std::vector<int> all;
  for (int p = 1; p <= 60; ++p) all.push_back(p);
  struct TCase {
    std::string Line;
    bool Want;
  };
  // Each set is tested with its own graph's position only, so swapping 41 and 9 fails, listing
  // both in both sets matches, and "~" leaves both sets empty.
  const TCase cases[] = {
      {wheel({41}, {9}), true},           {wheel(all, all), true}, {wheel({41}, {10}), false},
      {wheel({9}, {41}), false},          {wheel({}, {9}), false}, {wheel({41, 9}, {9, 41}), true},
      {Line(kFieldWheel, 6, "~"), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(Eval(c.Line, image), c.Want) << c.Line;
  // Sets without counts, and programs not installed, never match.
  for (int16_t prog : {kProgSet5, kProgSet6, kProgSet7, kProgSet9}) {
    TRecImage other = image;
    other.SetProgNo(prog);
    EXPECT_TRUE(Eval(wheel(all, all), other)) << prog;
  }
  for (int16_t prog : {kProgSet2, kProgSet8, kProgMissing}) {
    TRecImage other = image;
    other.SetProgNo(prog);
    EXPECT_FALSE(Eval(wheel(all, all), other)) << prog;
  }
  // A count off its table gives no position: nothing matches.
  TRecImage damaged = image;
  damaged.SetU8(364, 30);
  EXPECT_FALSE(Eval(wheel(all, all), damaged));
  // Neither does a graph with no position (every factor at or above the midline).
  std::array<int8_t, 8> flat = counts;
  for (std::size_t i = 0; i < 4; ++i) flat[i] = 21;
  std::array<int, 4> high{};
  // The count 21 is assumed to have a plot position for every factor of graph 1; the assert then
  // shows the wheel gives 0 for it.
  for (int f = 0; f < 4; ++f) high[static_cast<std::size_t>(f)] = *Disc::PlotPosition(1, f + 1, 21);
  ASSERT_EQ(Derived::WheelPosition60(high), 0);
  EXPECT_FALSE(Eval(wheel(all, all), WithCounts(kProgSet1, flat)));
}

// The evaluation reads the record's units itself; compare it with the rule
// applied to the record's text as TRecImage gives it.
TEST(QueryEvaluateTest, TextRulesAgainstTheRecordText) {
  std::mt19937 random(7);
  const std::vector<std::u16string> units = {u"a",      u"A",      u"b",          u"B", u"\u00E9",
                                             u"\u00C9", u"\u0416", u"\U0001F600", u"?"};
  const auto upper = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    // The field is one of the text fields 0 to 3 or the search codes 7; the operator covers all 16
    // codes, so non-text operators are also checked to be false.
    const int field = std::array{0, 1, 2, 3, 7}[random() % 5];
    std::u16string text;
    for (std::size_t n = random() % 7; n > 0; --n) text += units[random() % units.size()];
    std::string value;
    for (std::size_t n = random() % 4; n > 0; --n) value += "aAbB\xE9\xC9?"[random() % 7];
    const int op = static_cast<int>(random() % 16);

    TRecImage image;
    const std::size_t offset =
        field == 7 ? RecOffset::kSearchCodes
                   : std::array{RecOffset::kFirstName, RecOffset::kLastName, RecOffset::kCompany,
                                RecOffset::kPosition}[static_cast<std::size_t>(field)];
    // The record holds 15 units for a text field and 5 for the codes; longer text is cut before it
    // is written.
    const std::size_t capacity = field == 7 ? 5u : 15u;
    for (std::size_t i = 0; i < text.size() && i < capacity; ++i)
      image.SetU16(offset + 2 * i, text[i]);
    // The expected result is computed from the text as TRecImage decodes it, so characters outside
    // the code page are already '?'.
    const std::string f = upper(image.Text(offset, capacity));
    const std::string v = upper(value);

    bool want = false;
    if (field == 7) {
      std::size_t found = 0;
      for (char c : v) found += f.find(c) != std::string::npos ? 1u : 0u;
      want = op == 9 ? found == v.size() : op == 10 ? found != v.size() : false;
    } else {
      // p is the 1-based position of the first occurrence, 0 if none; an empty value sits at
      // position 1 of an empty field only. For f "ABAB" and v "AB", p is 1.
      const std::size_t p =
          v.empty() ? (f.empty() ? 1 : 0) : (f.find(v) == std::string::npos ? 0 : f.find(v) + 1);
      switch (op) {
        case 7:
          want = p == 1 && f.size() == v.size();
          break;
        case 8:
          want = p == 0 || f.size() != v.size();
          break;
        case 9:
          want = p > 0;
          break;
        case 10:
          want = p == 0;
          break;
        case 11:
          want = p == 1;
          break;
        case 12:
          // Ends with needs the first occurrence to finish at the end: for "ABAB" and "AB", 1 + 2
          // is not 5, so false.
          want = !f.empty() && p > 0 && p + v.size() == f.size() + 1;
          break;
        default:
          want = false;
      }
    }
    ASSERT_EQ(Eval(Line(field, op, value), image), want)
        << field << " '" << f << "' op " << op << " '" << v << "'";
  }
}

TEST(QueryEvaluateTest, WheelPositionsAgainstThePlottingConversion) {
  std::mt19937 random(11);
  std::vector<int> all;
  for (int p = 1; p <= 60; ++p) all.push_back(p);
  for (int round = 0; round < 3000; ++round) {
    std::array<int8_t, 8> counts{};
    // Counts run from 0 to 23, so some rounds hit values without a plot position.
    for (int8_t& c : counts) c = static_cast<int8_t>(random() % 24);  // 22, 23 off the table
    const TRecImage image = WithCounts(kProgSet1, counts);
    int position[2] = {0, 0};
    for (int graph = 1; graph <= 2; ++graph) {
      std::array<int, 4> plot{};
      bool ok = true;
      for (int f = 0; f < 4; ++f) {
        const auto p =
            Disc::PlotPosition(graph, f + 1, counts[static_cast<std::size_t>(4 * (graph - 1) + f)]);
        ok = ok && p.has_value();
        plot[static_cast<std::size_t>(f)] = p.value_or(0);
      }
      // A graph with any factor off the table gets position 0, which no set contains.
      position[graph - 1] = ok ? Derived::WheelPosition60(plot) : 0;
    }
    const int pick = 1 + static_cast<int>(random() % 60);
    TCondition c = TCondition::OnField(kFieldWheel, 739000);
    c.Range.SetAdapted(random() % 2 ? all : std::vector<int>{pick});
    c.Range.SetNatural(random() % 2 ? all : std::vector<int>{pick});
    // A match needs both positions on the wheel, the adapted one in the adapted set and the
    // natural one in the natural set.
    const bool want = position[0] > 0 && position[1] > 0 && c.Range.InAdapted(position[0]) &&
                      c.Range.InNatural(position[1]);
    ASSERT_EQ(EvaluateCondition(c, image, Context()), want) << c.ToText();
  }
}

TEST(QueryEvaluateTest, FieldsOutOfTheTableNeverMatch) {
  TRecImage image;
  image.SetLastName("X");
  // A field outside the table, a negative field, an unknown operator and a bare group never match
  // a record.
  for (const std::string line :
       {":A000:F099:T007:V001X", ":A000:F-01:T007:V001X", ":A000:F001:T099:V001X", ":A000:G013"})
    EXPECT_FALSE(Eval(line, image)) << line;
}

}  // namespace
