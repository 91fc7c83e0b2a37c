// Search definitions as outlines: evaluation of groups, the editing rules,
// lenient and strict reading of stored lines, display lines.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "store/QueryTree.h"

namespace {

using namespace store;

// A short notation for outlines: one item a string, a blank per level below
// the first; "G13" a group with its operator, anything else a condition
// "last name contains <text>"; "!n" at the end sets Disabled to n.
std::string StoredLine(const std::string& item) {
  // Each leading blank is one level below the root, so "  T!2" gives level 2 and body "T!2"; the
  // stored line gets that many tabs, and Shape gets the same blanks back from Level minus one.
  std::size_t level = 0;
  while (level < item.size() && item[level] == ' ') ++level;
  std::string body = item.substr(level);
  std::string disabled = "000";
  // Everything after the bang becomes the Disabled value, padded to the three-digit :A field:
  // "T!2" gives ":A002" and body "T". Without a bang the item is written ":A000".
  if (const std::size_t bang = body.find('!'); bang != std::string::npos) {
    disabled = "00" + body.substr(bang + 1);
    body.resize(bang);
  }
  std::string text = ":A" + disabled;
  // A three-character body starting with G is taken as a group, "G14" giving ":G014". Any other
  // body, even an empty one, becomes a condition, so a condition text may not itself look like
  // "Gnn".
  if (body.size() == 3 && body[0] == 'G') {
    text += ":G0" + body.substr(1);
  } else {
    char head[24];
    // The value length is written as three digits before the text: "T" gives ":F001:T009:V001T",
    // and an empty body gives ":V000". The buffer holds the 15 fixed characters and the
    // terminator.
    std::snprintf(head, sizeof head, ":F001:T009:V%03d", static_cast<int>(body.size()));
    text += head + body;
  }
  // Whole example: "  T!2" becomes "|\t\t:A002:F001:T009:V001T".
  return "|" + std::string(level, '\t') + text;
}

// The lines go through the lenient reader, which would quietly mend a notation that breaks the
// outline rules, so tests compare Shape against their input.
TQueryTree Build(const std::vector<std::string>& items) {
  std::vector<std::string> lines;
  for (const std::string& item : items) lines.push_back(StoredLine(item));
  return TQueryTree::FromLines(lines);
}

// The tree in the same notation.
std::vector<std::string> Shape(const TQueryTree& tree) {
  // Inverse of StoredLine for what the notation carries. Groups show only their operator and
  // conditions only their Value, so a condition's field and operator are never compared here.
  std::vector<std::string> shape;
  for (int i = 0; i < tree.Count(); ++i) {
    const TQueryItem& item = tree.Item(i);
    std::string s(static_cast<std::size_t>(item.Level - 1), ' ');
    if (item.Condition.IsGroup()) {
      char op[16];
      // Two digits with a leading zero, so operator 7 shows as "G07", as in the cases below.
      std::snprintf(op, sizeof op, "G%02d", item.Condition.Operator);
      s += op;
    } else {
      s += item.Condition.Value;
    }
    // Disabled 0 adds nothing; the tests use 1 for an item the user disabled, 2 for one disabled
    // through its group, and 3 for both.
    if (item.Condition.Disabled != 0) s += "!" + std::to_string(item.Condition.Disabled);
    shape.push_back(s);
  }
  return shape;
}

using TShape = std::vector<std::string>;

// Every evaluation in these tests uses this context, whose InstrumentSetOf answers 1 for any
// argument; other members keep their defaults unless a test sets them.
TQueryContext Context() {
  TQueryContext context;
  context.InstrumentSetOf = [](int16_t) { return std::optional<int>(1); };
  return context;
}

TEST(QueryTreeTest, DefaultDefinition) {
  const TQueryTree tree;
  // A definition made without lines already stores a root and one condition, and it does not count
  // as changed.
  EXPECT_EQ(tree.ToLines(), (std::vector<std::string>{"|:A000:G013", "|\t:A000:F000:T007:V000"}));
  EXPECT_FALSE(tree.Changed());
  // A root with operator 13 and one condition "first name is ''".
  TRecImage image;
  // The image starts with an empty first name, so "first name is ''" holds until a name is set.
  EXPECT_TRUE(tree.Evaluate(image, Context()));
  image.SetFirstName("Ann");
  EXPECT_FALSE(tree.Evaluate(image, Context()));
}

TEST(QueryTreeTest, GroupsSkipDisabledItems) {
  // Conditions: "T" contains T (true on the record), "F" false.
  struct TCase {
    TShape Tree;
    bool Want;
  };
  // Operator 13 needs every active item true, 14 at least one, and 15 none. For example, {"G14", "
  // F", " G13!1", "  T!2"} leaves only F active under 14, so it is false.
  const TCase cases[] = {
      {{"G13", " T", " T"}, true},
      {{"G13", " T", " F"}, false},
      {{"G14", " T", " F"}, true},
      {{"G14", " F", " F"}, false},
      {{"G15", " F", " F"}, true},
      {{"G15", " F", " T"}, false},
      // No active item: 13 and 15 are true, 14 is false.
      {{"G13", " F!1"}, true},
      {{"G14", " T!1"}, false},
      {{"G15", " T!1"}, true},
      {{"G13", " T", " F!1"}, true},
      {{"G14", " F", " G13", "  T", "  T"}, true},
      {{"G14", " F", " G13!1", "  T!2"}, false},
      {{"G13", " T", " G15", "  F", "  G14", "   F", "   T"}, false},
      // A group operator other than 13..15 is false.
      {{"G12", " T"}, false},
      {{"G13", " T", " G07", "  T"}, false},
      // The root is evaluated even when disabled; its items are disabled through it.
      {{"G13!1", " F!2"}, true},
      {{"G14!1", " T!2"}, false},
  };
  TRecImage image;
  // Last name "T" makes every condition written "T" true and every "F" false.
  image.SetLastName("T");
  for (const TCase& c : cases) {
    const TQueryTree tree = Build(c.Tree);
    // Asserts the notation survived storing and reading unchanged, so a failure points at the
    // builder rather than at evaluation.
    ASSERT_EQ(Shape(tree), c.Tree);
    EXPECT_EQ(tree.Evaluate(image, Context()), c.Want) << ::testing::PrintToString(c.Tree);
    // The compiled form, built with an empty second argument, must agree with the tree on every
    // case.
    EXPECT_EQ(TCompiledQuery(tree, "").Evaluate(image, Context()), c.Want);
  }
  // Unlike a root without active items, an empty line list reads into a tree with no items at all,
  // which evaluates to false.
  EXPECT_FALSE(TQueryTree::FromLines({}).Evaluate(image, Context()));
}

TEST(QueryTreeTest, EvaluationFollowsEdits) {
  TQueryTree tree = Build({"G13", " T"});
  TRecImage image;
  image.SetLastName("T");
  EXPECT_TRUE(tree.Evaluate(image, Context()));
  // The condition is copied, edited and written back through SetCondition, and the next evaluation
  // must see the new value.
  TCondition c = tree.Item(1).Condition;
  c.Value = "X";
  tree.SetCondition(1, c);
  EXPECT_FALSE(tree.Evaluate(image, Context()));
  // Disabling the only condition leaves the root with no active item, which operator 13 treats as
  // true.
  tree.ToggleDisabled(1);
  EXPECT_TRUE(tree.Evaluate(image, Context()));
  // Another short date format reads dates again.
  TQueryTree dates = TQueryTree::FromLines({"|:A000:G013", "|\t:A000:F008:T000:V0093/15/2024"});
  image.SetDateTime({platform::DayOrdinal(2024, 3, 15), 0});
  TQueryContext us = Context();
  us.ShortDateFormat = "m/d/yyyy";
  TQueryContext de = Context();
  de.ShortDateFormat = "d.m.yyyy";
  EXPECT_TRUE(dates.Evaluate(image, us));
  // Under "d.m.yyyy" the same text does not give the record's date of 2024-03-15, so the condition
  // fails.
  EXPECT_FALSE(dates.Evaluate(image, de));
}

const TShape kSample = {"G13", " A", " B", " G14", "  C", "  D", " G15", "  E"};

TEST(QueryTreeTest, NewConditionGoesBeforeTheFirstSubgroup) {
  struct TCase {
    int Current;
    int At;
    TShape Want;
  };
  const TCase cases[] = {
      {0, 3, {"G13", " A", " B", " ", " G14", "  C", "  D", " G15", "  E"}},
      {1, 3, {"G13", " A", " B", " ", " G14", "  C", "  D", " G15", "  E"}},
      {4, 6, {"G13", " A", " B", " G14", "  C", "  D", "  ", " G15", "  E"}},
      {6, 8, {"G13", " A", " B", " G14", "  C", "  D", " G15", "  E", "  "}},
      {99, 3, {"G13", " A", " B", " ", " G14", "  C", "  D", " G15", "  E"}},
  };
  for (const TCase& c : cases) {
    TQueryTree tree = Build(kSample);
    // In these cases the new condition goes into the group of Current (the group itself, or the
    // parent of a condition), after that group's last condition. For 4 (C in G14) that is index 6
    // at level 3; for 99, outside the tree, the root is used and it goes to 3, before G14.
    EXPECT_EQ(tree.NewCondition(c.Current), c.At) << c.Current;
    EXPECT_EQ(Shape(tree), c.Want) << c.Current;
    EXPECT_TRUE(tree.Changed());
    const TCondition& added = tree.Item(c.At).Condition;
    // A new condition has field 0, kOpIs and an empty value, which Shape shows as blanks only.
    EXPECT_EQ(added.Field, 0);
    EXPECT_EQ(added.Operator, kOpIs);
  }
  TQueryTree empty = TQueryTree::FromLines({});
  EXPECT_EQ(empty.NewCondition(0), -1);
}

TEST(QueryTreeTest, NewGroupOnlyUnderAGroup) {
  TQueryTree tree = Build(kSample);
  // Item 1 is a condition, so no group is made and the tree stays unchanged.
  EXPECT_EQ(tree.NewGroup(1), -1);
  EXPECT_FALSE(tree.Changed());
  // A new group goes after every item of the chosen group, subgroups included: in G14 after D at
  // 6, then in the root at 9, because the first call pushed E to 8. New groups carry operator 13.
  EXPECT_EQ(tree.NewGroup(3), 6);
  EXPECT_EQ(tree.NewGroup(0), 9);
  EXPECT_EQ(Shape(tree),
            (TShape{"G13", " A", " B", " G14", "  C", "  D", "  G13", " G15", "  E", " G13"}));
  // Items made in a disabled group are disabled through it.
  TQueryTree disabled = Build({"G13", " A", " G14!1", "  B!2"});
  // Within G14 the condition still goes before subgroups (after B, at 4) and the group goes last;
  // both take Disabled 2 from the disabled group.
  EXPECT_EQ(disabled.NewCondition(2), 4);
  EXPECT_EQ(disabled.NewGroup(2), 5);
  EXPECT_EQ(Shape(disabled), (TShape{"G13", " A", " G14!1", "  B!2", "  !2", "  G13!2"}));
}

TEST(QueryTreeTest, DeleteRules) {
  struct TCase {
    int Index;
    TDeleteCheck Check;
    TShape After;
  };
  const TCase cases[] = {
      {0, TDeleteCheck::RefusedRoot, kSample},
      {-1, TDeleteCheck::RefusedRoot, kSample},
      {8, TDeleteCheck::RefusedRoot, kSample},
      {7, TDeleteCheck::RefusedOnlyChild, kSample},
      {1, TDeleteCheck::Allowed, {"G13", " B", " G14", "  C", "  D", " G15", "  E"}},
      {4, TDeleteCheck::Allowed, {"G13", " A", " B", " G14", "  D", " G15", "  E"}},
      {3, TDeleteCheck::AskGroup, {"G13", " A", " B", " G15", "  E"}},
      {6, TDeleteCheck::AskGroup, {"G13", " A", " B", " G14", "  C", "  D"}},
  };
  for (const TCase& c : cases) {
    TQueryTree tree = Build(kSample);
    // Delete is called in every case and must itself refuse the refused ones, leaving kSample and
    // Changed false. In the AskGroup cases the group goes with all its items: deleting 3 removes
    // G14, C and D.
    EXPECT_EQ(tree.CheckDelete(c.Index), c.Check) << c.Index;
    tree.Delete(c.Index);
    EXPECT_EQ(Shape(tree), c.After) << c.Index;
    EXPECT_EQ(tree.Changed(), c.After != kSample) << c.Index;
  }
  // The only item of the root is kept too.
  EXPECT_EQ(TQueryTree().CheckDelete(1), TDeleteCheck::RefusedOnlyChild);
}

TEST(QueryTreeTest, DisablingAGroupDisablesItsItems) {
  TQueryTree tree = Build({"G13", " A", " G14", "  B", "  G15", "   C", "   D"});
  // Toggling group 2 sets its own Disabled to 1 and gives every item below it, at any depth, the
  // value 2.
  ASSERT_TRUE(tree.CanToggleDisabled(2));
  tree.ToggleDisabled(2);
  EXPECT_EQ(Shape(tree), (TShape{"G13", " A", " G14!1", "  B!2", "  G15!2", "   C!2", "   D!2"}));
  EXPECT_TRUE(tree.Changed());
  // Items disabled through their group cannot be toggled.
  for (int i = 3; i < 7; ++i) EXPECT_FALSE(tree.CanToggleDisabled(i)) << i;
  tree.ToggleDisabled(3);
  EXPECT_EQ(tree.Item(3).Condition.Disabled, 2);
  // The disabled group is left out of the root: only A counts.
  TRecImage image;
  image.SetLastName("A");
  // With G14 disabled, only A counts under 13, and the record's last name "A" satisfies it.
  EXPECT_TRUE(tree.Evaluate(image, Context()));

  // A subgroup the user disabled keeps its items disabled when the group
  // above is enabled again.
  tree.ToggleDisabled(2);
  // G14 is enabled again, which clears everything below it; disabling G15 then gives G15 a 1 and
  // its items a 2.
  tree.ToggleDisabled(4);
  EXPECT_EQ(Shape(tree), (TShape{"G13", " A", " G14", "  B", "  G15!1", "   C!2", "   D!2"}));
  tree.ToggleDisabled(2);
  // Disabling G14 again adds 2 to G15, which keeps its own 1 and so shows 3; C and D stay at 2.
  EXPECT_EQ(Shape(tree), (TShape{"G13", " A", " G14!1", "  B!2", "  G15!3", "   C!2", "   D!2"}));
  tree.ToggleDisabled(2);
  // Enabling G14 removes only the 2 from G15, whose own 1 still disables C and D.
  EXPECT_EQ(Shape(tree), (TShape{"G13", " A", " G14", "  B", "  G15!1", "   C!2", "   D!2"}));
  // A condition toggles its own bit only.
  tree.ToggleDisabled(1);
  tree.ToggleDisabled(3);
  // B goes from 0 to 1; the inherited values of C and D are not touched.
  EXPECT_EQ(Shape(tree), (TShape{"G13", " A!1", " G14", "  B!1", "  G15!1", "   C!2", "   D!2"}));
}

TEST(QueryTreeTest, MovesKeepTheRules) {
  // kSample: 0 G13, 1 A, 2 B, 3 G14, 4 C, 5 D, 6 G15, 7 E.
  struct TCase {
    int From, Onto;
    int At;  // -1: refused
    TShape Want;
  };
  // In these cases an item moved onto a condition goes just before it. Onto a group, a condition
  // becomes that group's last condition and a group its last subgroup. At is the index after the
  // move: A onto C lands at 3, because removing A shifts C from 4 to 3.
  const TCase cases[] = {
      {1, 4, 3, {"G13", " B", " G14", "  A", "  C", "  D", " G15", "  E"}},
      {2, 1, 1, {"G13", " B", " A", " G14", "  C", "  D", " G15", "  E"}},
      {1, 6, 7, {"G13", " B", " G14", "  C", "  D", " G15", "  E", "  A"}},
      {4, 0, 3, {"G13", " A", " B", " C", " G14", "  D", " G15", "  E"}},
      {3, 6, 5, {"G13", " A", " B", " G15", "  E", "  G14", "   C", "   D"}},
      {6, 3, 6, {"G13", " A", " B", " G14", "  C", "  D", "  G15", "   E"}},
      {6, 0, 6, kSample},
      {7, 6, 7, kSample},
      {5, 3, 5, kSample},
      // Refused: the root, onto itself or below itself, a group before a
      // condition, a group left empty, outside the tree.
      {0, 1, -1, kSample},
      {3, 3, -1, kSample},
      {3, 4, -1, kSample},
      {3, 1, -1, kSample},
      {7, 1, -1, kSample},
      {7, 3, -1, kSample},
      {1, 8, -1, kSample},
      {-1, 1, -1, kSample},
  };
  for (const TCase& c : cases) {
    TQueryTree tree = Build(kSample);
    // CanMove must agree with whether Move accepts the same pair.
    EXPECT_EQ(tree.CanMove(c.From, c.Onto), c.At >= 0) << c.From << " onto " << c.Onto;
    EXPECT_EQ(tree.Move(c.From, c.Onto), c.At) << c.From << " onto " << c.Onto;
    EXPECT_EQ(Shape(tree), c.Want) << c.From << " onto " << c.Onto;
    // An accepted move marks the tree changed even when the outline ends up the same, as for G15
    // onto the root.
    EXPECT_EQ(tree.Changed(), c.At >= 0);
  }
}

TEST(QueryTreeTest, MovedItemsTakeTheDisabledStateOfTheirNewGroup) {
  TQueryTree tree = Build({"G13", " A", " B", " G14!1", "  C!2", "  D!2"});
  // A, moved to the end of the disabled G14, takes Disabled 2. Moved onto the root, C loses its 2
  // and goes before G14, at index 2.
  EXPECT_EQ(tree.Move(1, 3), 5);
  EXPECT_EQ(Shape(tree), (TShape{"G13", " B", " G14!1", "  C!2", "  D!2", "  A!2"}));
  EXPECT_EQ(tree.Move(3, 0), 2);
  EXPECT_EQ(Shape(tree), (TShape{"G13", " B", " C", " G14!1", "  D!2", "  A!2"}));
}

TEST(QueryTreeTest, SetConditionKeepsTheKindAndTheDisabledState) {
  TQueryTree tree = Build({"G13", " A!1"});
  // A field condition given to item 0 leaves it a group with FieldType kQueryGroup. Likewise, a
  // group given to item 1 leaves it a condition that keeps its Disabled 1.
  tree.SetCondition(0, TCondition::OnField(kFieldCompany, 739000));
  EXPECT_TRUE(tree.Item(0).Condition.IsGroup());
  EXPECT_EQ(tree.Item(0).Condition.FieldType, kQueryGroup);
  tree.SetCondition(1, TCondition::Group(kOpAny));
  EXPECT_FALSE(tree.Item(1).Condition.IsGroup());
  EXPECT_EQ(tree.Item(1).Condition.Disabled, 1);
  // Indexes outside the tree are ignored, and nothing is added.
  tree.SetCondition(-1, TCondition());
  tree.SetCondition(2, TCondition());
  EXPECT_EQ(tree.Count(), 2);
}

TEST(QueryTreeTest, LenientReadingMendsTheOutline) {
  struct TCase {
    std::string Name;
    std::vector<std::string> Lines;
    TShape Want;
  };
  // The lenient reader mends outlines as follows. A leading condition gets a G13 root above it,
  // and a level jump or an item below a condition moves up to an allowed place. A second root
  // becomes a subgroup of the first, a condition after a subgroup moves before it, and lines that
  // are not items are dropped.
  const TCase cases[] = {
      {"nothing", {}, {}},
      {"no item", {"", "junk", "|:Axyz"}, {}},
      {"plain", {"|:A000:G013", "|\t:A000:F001:T009:V001A"}, {"G13", " A"}},
      {"without bar, with CR", {":A000:G014\r", "\t:A000:F001:T009:V001A\r"}, {"G14", " A"}},
      {"first item a condition", {"|\t\t:A000:F001:T009:V001A"}, {"G13", " A"}},
      {"level jump", {"|:A000:G013", "|\t\t\t:A000:F001:T009:V001A"}, {"G13", " A"}},
      {"below a condition",
       {"|:A000:G013", "|\t:A000:F001:T009:V001A", "|\t\t:A000:F001:T009:V001B"},
       {"G13", " A", " B"}},
      {"second root",
       {"|:A000:G013", "|\t:A000:F001:T009:V001A", "|:A000:G014", "|\t:A000:F001:T009:V001B"},
       {"G13", " A", " G14", "  B"}},
      {"condition after a subgroup",
       {"|:A000:G013", "|\t:A000:G014", "|\t\t:A000:F001:T009:V001A", "|\t:A000:F001:T009:V001B"},
       {"G13", " B", " G14", "  A"}},
      {"disabled values as read",
       {"|:A000:G013", "|\t:A002:F001:T009:V001A", "|\t:A007:F001:T009:V001B"},
       {"G13", " A!2", " B!7"}},
      {"unusable lines skipped",
       {"|:A000:G013", "|\tgarbage", "|\t:A000:F001:T009:V001A"},
       {"G13", " A"}},
  };
  for (const TCase& c : cases) {
    const TQueryTree tree = TQueryTree::FromLines(c.Lines);
    EXPECT_EQ(Shape(tree), c.Want) << c.Name;
    // In none of these cases, mended or not, does reading mark the tree changed.
    EXPECT_FALSE(tree.Changed()) << c.Name;
  }
}

TEST(QueryTreeTest, StrictReadingNamesEveryProblemWithItsLine) {
  struct TCase {
    std::string Name;
    std::vector<std::string> Lines;
    std::vector<std::pair<int, std::string>> Problems;  // line, part of the text
  };
  // Line numbers count every input line from 1, comments and blanks included; 0 stands for the
  // input as a whole. The valid case shows that the bar, the :A tag and the :V part may be left
  // out, and that a range value may end with "~".
  const TCase cases[] = {
      {"valid, with comments and blanks",
       {"# a comment", "|:A000:G014", "", "\t:A000:F001:T009:V003SMI", "   ",
        "\t:A001:F008:T002:V0102024-02-29", "\t:A000:G013",
        "\t\t:A000:F009:T006:V032"
        "0~0~0~0~0~0~0~0~9~9~9~9~9~9~9~9~",
        "\t\t:A000:F011:T006:V004AB~|",
        "\t\t:A000:F010:T006:V03510~10~10~10~10~10~75~75~75~75~75~75", "\t\t:F000:T007"},
       {}},
      {"no item", {"# only", ""}, {{0, "no item"}}},
      {"first item no group", {":A000:F001:T009:V001A"}, {{1, "first item is not a group"}}},
      {"level jump",
       {":A000:G013", "\t:A000:G013", "\t\t\t:A000:F001:T009:V001A"},
       {{3, "level jump"}}},
      {"first item indented", {"\t:A000:G013", "\t\t:F000:T007"}, {{1, "level jump"}}},
      {"below a condition",
       {":A000:G013", "\t:A000:F001:T009:V001A", "\t\t:A000:F001:T009:V001B"},
       {{3, "below a condition"}}},
      {"condition after a subgroup",
       {":A000:G013", "\t:A000:G014", "\t\t:F000:T007", "\t:F000:T007"},
       {{4, "condition after a subgroup"}}},
      {"group without items", {":A000:G013"}, {{1, "group without items"}}},
      {"second top-level item",
       {":A000:G013", "\t:F000:T007", ":A000:G013", "\t:F000:T007"},
       {{3, "second item at the top level"}}},
      {"field out of table", {":A000:G013", "\t:A000:F012:T007:V000"}, {{2, "field 12"}}},
      {"operator out of table", {":A000:G013", "\t:A000:F001:T016:V000"}, {{2, "operator 16"}}},
      {"operator not offered", {":A000:G013", "\t:A000:F001:T000:V000"}, {{2, "not offered"}}},
      {"group operator", {":A000:G012", "\t:F000:T007"}, {{1, "not a group operator"}}},
      {"no operator", {":A000:G013", "\t:A000:F001:V000"}, {{2, "no operator"}}},
      {"not a date",
       {":A000:G013", "\t:A000:F008:T000:V0102024-02-30", "\t:A000:F008:T000:V0083/1/2024"},
       {{2, "\"2024-02-30\" is not a real date"}, {3, "\"3/1/2024\" is not a real date"}}},
      {"range numbers",
       {":A000:G013", "\t:A000:F009:T006:V0041~2~", "\t:A000:F010:T006:V004x~y~"},
       {{2, "exactly 16 numbers"}, {3, "exactly 12 numbers"}}},
      {"wheel text",
       {":A000:G013", "\t:A000:F011:T006:V002AB", "\t:A000:F011:T006:V004A}~B"},
       {{2, "positions 1 to 60"}, {3, "positions 1 to 60"}}},
      {"not an item", {":A000:G013", "\t:F000:T007", "\thello"}, {{3, "not an item"}}},
      {"tag without number",
       {":A000:G013", "\t:Axx:F001:T009:V001A"},
       {{2, "\":A\" has no number"}}},
      {"value length",
       {":A000:G013", "\t:A000:F001:T009:V005AB", "\t:A000:F001:T009:V001ABC"},
       {{2, "value length 5 is not the 2 characters"},
        {3, "value length 1 is not the 3 characters"}}},
  };
  for (const TCase& c : cases) {
    std::vector<TQueryProblem> problems;
    // Here "3/1/2024" is refused as a date just like "2024-02-30", while the leap day 2024-02-29
    // passes.
    const TQueryTree tree = TQueryTree::Parse(c.Lines, problems);
    std::string all;
    // All problems are joined into one text, so a failing case shows everything Parse reported.
    for (const TQueryProblem& p : problems) all += std::to_string(p.Line) + ": " + p.Text + "\n";
    ASSERT_EQ(problems.size(), c.Problems.size()) << c.Name << "\n" << all;
    for (std::size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(problems[i].Line, c.Problems[i].first) << c.Name << "\n" << all;
      // Only part of each message is checked, so the wording may carry more detail around it.
      EXPECT_NE(problems[i].Text.find(c.Problems[i].second), std::string::npos) << c.Name << "\n"
                                                                                << all;
    }
    if (c.Problems.empty()) {
      // The valid case holds eight items; its comment line and two blank lines are not items.
      EXPECT_EQ(tree.Count(), 8) << c.Name;
    }
  }
}

TEST(QueryTreeTest, StrictReadingGivesTheSameTreeAsTheStoredLines) {
  const TQueryTree stored = Build(kSample);
  std::vector<TQueryProblem> problems;
  // Stored lines start with a bar and tabs, which the strict reader takes without a problem, and
  // they must read back to the same lines.
  const TQueryTree parsed = TQueryTree::Parse(stored.ToLines(), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(parsed.ToLines(), stored.ToLines());
}

// Random damaged lines: the lenient reading always gives a valid outline,
// which its own stored lines give back unchanged.
TEST(QueryTreeTest, AnyLinesReadIntoAStableValidOutline) {
  // A fixed seed makes every run use the same 3000 inputs, so a failure repeats, and the printed
  // lines name the case.
  std::mt19937 random(21);
  // Tag fragments, digits, three-digit numbers and separators make random lines come close to real
  // items, so they reach the mending paths.
  const std::vector<std::string> pieces = {"|", "\t", ":A",  ":G",  ":F",  ":T",  ":V",  "0",
                                           "1", "3",  "9",   "-",   "~",   "A",   "|",   "x",
                                           "=", " ",  "013", "001", "006", "009", "011", "014"};
  TRecImage image;
  // A record with some fields set gives the evaluations at the end of each round real values to
  // compare.
  image.SetProgNo(1);
  image.SetLastName("Ax");
  for (int round = 0; round < 3000; ++round) {
    // Each round has 1 to 8 lines, each of 0 to 15 pieces.
    std::vector<std::string> lines(1 + random() % 8);
    for (std::string& line : lines) {
      const std::size_t n = random() % 16;
      for (std::size_t k = 0; k < n; ++k) line += pieces[random() % pieces.size()];
    }
    const TQueryTree tree = TQueryTree::FromLines(lines);
    const std::vector<std::string> stored = tree.ToLines();
    // Storing and reading again must be a fixed point: the mended tree's own lines read back to
    // the same lines.
    ASSERT_EQ(TQueryTree::FromLines(stored).ToLines(), stored) << ::testing::PrintToString(lines);
    for (int i = 0; i < tree.Count(); ++i) {
      const int level = tree.Item(i).Level;
      // The outline rules are checked on every result. The first item is a level-1 group, no later
      // item is at level 1, and an item is at most one level deeper than a group just before it
      // and no deeper than a condition before it.
      if (i == 0) {
        ASSERT_EQ(level, 1);
        ASSERT_TRUE(tree.Item(0).Condition.IsGroup());
        continue;
      }
      const TQueryItem& previous = tree.Item(i - 1);
      ASSERT_GE(level, 2);
      ASSERT_LE(level, previous.Level + (previous.Condition.IsGroup() ? 1 : 0));
    }
    // Conditions come before the subgroups of every group.
    for (int g = 0; g < tree.Count(); ++g) {
      bool sawGroup = false;
      for (int child : tree.Children(g)) {
        ASSERT_FALSE(sawGroup && !tree.Item(child).Condition.IsGroup())
            << ::testing::PrintToString(stored);
        sawGroup = sawGroup || tree.Item(child).Condition.IsGroup();
      }
    }
    // Parse and Evaluate run on every input only to show that they get through it; their results
    // are not checked.
    std::vector<TQueryProblem> problems;
    TQueryTree::Parse(lines, problems);
    tree.Evaluate(image, Context());
  }
}

TEST(QueryTreeTest, DisplayLines) {
  TQueryTexts texts;
  // Field names are looked up by field number from 0, so field 1 shows as "Last Name", 8 as
  // "Created" and 11 as "Wheel Position".
  texts.FieldNames = {"First Name", "Last Name",    "Company",   "Position",
                      "Sex",        "Company No.",  "Dept. No.", "Search Codes",
                      "Created",    "Style Counts", "Values",    "Wheel Position"};
  for (int i = 0; i < 16; ++i) texts.OperatorNames.push_back("op" + std::to_string(i));
  texts.ShortDateFormat = "d.m.yyyy";
  const TQueryTree tree = TQueryTree::FromLines({
      "|:A000:G014",
      "|\t:A000:F001:T009:V003SMI",
      "|\t:A001:F008:T002:V0102024-03-05",
      "|\t:A000:F008:T002:V005later",
      "|\t:A000:F011:T006:V004AB~|",
      "|\t:A000:F099:T020:V001X",
      "|\t:A000:F002:T007:V000",
  });
  // A group line names only its operator. A date shows in the short format without leading zeros,
  // and a value that is not a date shows as stored. Field 11 with operator 6 shows "(range)"
  // instead of its value, numbers without a name show as "#99 #20", and an empty value leaves a
  // trailing blank.
  const std::vector<std::string> want = {
      "Group: op14 (see below)",
      "Last Name op9 SMI",
      "Created op2 5.3.2024",
      "Created op2 later",
      "Wheel Position op6 (range)",
      "#99 #20 X",
      "Company op7 ",
  };
  for (int i = 0; i < tree.Count(); ++i)
    EXPECT_EQ(tree.DisplayLine(i, texts), want[static_cast<std::size_t>(i)]) << i;
  texts.ShortDateFormat.clear();
  // Without a short date format, the date keeps its stored yyyy-mm-dd form.
  EXPECT_EQ(tree.DisplayLine(2, texts), "Created op2 2024-03-05");
  // An index past the last item gives an empty text.
  EXPECT_EQ(tree.DisplayLine(7, texts), "");
}

}  // namespace
