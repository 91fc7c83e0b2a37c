// Saved search definitions in the options file, and the search pass.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/OptionsU.h"
#include "store/BitArray.h"
#include "store/QueryDefs.h"
#include "support/TempDir.h"

namespace {

using namespace store;

// Builds a tree whose item 1 is a last-name condition holding the given value, so each test starts
// from a single matching rule.
TQueryTree OneCondition(std::string_view lastName) {
  TQueryTree tree;
  TCondition c = TCondition::OnField(kFieldLastName, 739000);
  c.Value = std::string(lastName);
  tree.SetCondition(1, c);
  return tree;
}

// The current section is capped at 31 characters: "qry" plus 40 N's is stored as "qry" plus 28
// N's.
TEST(QueryDefinitionsTest, CurrentSectionDefaultsAndLimit) {
  TOptions options(nullptr);
  TQueryDefinitions definitions(options);
  EXPECT_EQ(definitions.CurrentSection(), "qryDEFAULT");
  definitions.SetCurrentSection("qry" + std::string(40, 'N'));
  EXPECT_EQ(definitions.CurrentSection(), "qry" + std::string(28, 'N'));
  // Writing the options key directly still yields 31 characters, so the cap is applied when the
  // key is read, not only by SetCurrentSection.
  options.WriteString("Search", "CurrentQuery", std::string(35, 'Q'));
  EXPECT_EQ(definitions.CurrentSection().size(), 31u);
  EXPECT_EQ(TQueryDefinitions::ScratchSection(), "qry*");
  EXPECT_EQ(TQueryDefinitions::NameOf("qryNORTHWIND"), "NORTHWIND");
  // NameOf strips the "qry" prefix, so the bare prefix gives an empty name.
  EXPECT_EQ(TQueryDefinitions::NameOf("qry"), "");
}

// Loading a default, missing or itemless section falls back to the scratch section "qry*" and
// rewrites the caller's section string to it.
TEST(QueryDefinitionsTest, AnEmptySectionGivesTheDefaultAsTheScratchDefinition) {
  TOptions options(nullptr);
  TQueryDefinitions definitions(options);
  for (const std::string name : {"qryDEFAULT", "qryMISSING"}) {
    std::string section = name;
    // Load takes the section by reference, which is how the fallback reaches the caller.
    const TQueryTree tree = definitions.Load(section);
    EXPECT_EQ(section, "qry*");
    EXPECT_EQ(tree.ToLines(), TQueryTree().ToLines());
    EXPECT_FALSE(tree.Changed());
    EXPECT_EQ(definitions.CurrentSection(), "qry*");
    std::vector<std::string> stored;
    // The fallback also writes the default tree's lines into "qry*" and makes it current.
    options.ReadSection("qry*", stored);
    EXPECT_EQ(stored, TQueryTree().ToLines());
  }
  // The scratch definition is never listed.
  EXPECT_TRUE(definitions.Names().empty());
  // A section of lines that are no items is empty too.
  options.WriteSection("qryJUNK", {"hello", "|"});
  // The lines "hello" and "|" parse as no items, so this section counts as empty and falls back
  // just as a missing one does.
  std::string junk = "qryJUNK";
  definitions.Load(junk);
  EXPECT_EQ(junk, "qry*");
}

// SaveAs stores under "qry" plus the upper-cased name. The 28-character limit keeps the section
// within the 31-character cap: 3 + 28 = 31, so 29 characters is refused.
TEST(QueryDefinitionsTest, SaveAsNameRules) {
  TOptions options(nullptr);
  TQueryDefinitions definitions(options);
  TQueryTree tree = OneCondition("A");
  ASSERT_EQ(definitions.SaveAs("Northwind", tree), "qryNORTHWIND");
  struct TCase {
    std::string Name;
    TQueryNameCheck Want;
  };
  // Blank names, "*" with or without padding, and control characters are refused. A name counts as
  // existing after trimming and case-folding, so "NorthWind " hits "qryNORTHWIND".
  const TCase cases[] = {
      {"sales roles", TQueryNameCheck::Accepted},
      {std::string(28, 'n'), TQueryNameCheck::Accepted},
      {std::string(29, 'n'), TQueryNameCheck::Refused},
      {"", TQueryNameCheck::Refused},
      {"   ", TQueryNameCheck::Refused},
      {"*", TQueryNameCheck::Refused},
      {" * ", TQueryNameCheck::Refused},
      {"tab\there", TQueryNameCheck::Refused},
      {"line\nbreak", TQueryNameCheck::Refused},
      {"del\x7F", TQueryNameCheck::Refused},
      {"northwind", TQueryNameCheck::Exists},
      {"NorthWind ", TQueryNameCheck::Exists},
  };
  for (const TCase& c : cases) EXPECT_EQ(definitions.CheckName(c.Name), c.Want) << c.Name;
  // A section saved without being listed exists too.
  options.WriteSection("qryHIDDEN", tree.ToLines());
  // Existence is judged by the section being in the options, not by the saved-name list.
  EXPECT_EQ(definitions.CheckName("hidden"), TQueryNameCheck::Exists);
}

// SaveAs does not change the current section. It clears the tree's Changed flag, lists each
// upper-cased name once in save order, and returns "" for refused names.
TEST(QueryDefinitionsTest, SaveAsListsEachNameOnceAndKeepsTheCurrentOne) {
  TOptions options(nullptr);
  TQueryDefinitions definitions(options);
  definitions.SetCurrentSection("qry*");
  TQueryTree first = OneCondition("A");
  // Marked as changed so the test can see SaveAs reset the flag.
  first.SetChanged(true);
  EXPECT_EQ(definitions.SaveAs("high d", first), "qryHIGH D");
  EXPECT_FALSE(first.Changed());
  TQueryTree second = OneCondition("B");
  // A case-different name reuses "qryHIGH D" and overwrites its lines, as the load at the end
  // confirms.
  EXPECT_EQ(definitions.SaveAs("High D", second), "qryHIGH D");
  EXPECT_EQ(definitions.SaveAs("other", second), "qryOTHER");
  EXPECT_EQ(definitions.SaveAs("*", second), "");
  EXPECT_EQ(definitions.SaveAs(std::string(29, 'x'), second), "");
  EXPECT_EQ(definitions.Names(), (std::vector<std::string>{"HIGH D", "OTHER"}));
  // FindName matches regardless of case and returns the listed spelling, or "" if nothing matches.
  EXPECT_EQ(definitions.FindName("high d"), "HIGH D");
  EXPECT_EQ(definitions.FindName("nothing"), "");
  EXPECT_EQ(definitions.CurrentSection(), "qry*");
  std::string section = "qryHIGH D";
  EXPECT_EQ(definitions.Load(section).ToLines(), second.ToLines());
}

TEST(QueryDefinitionsTest, DeleteErasesTheSectionAndTheListedName) {
  TOptions options(nullptr);
  TQueryDefinitions definitions(options);
  TQueryTree tree = OneCondition("A");
  definitions.SaveAs("ONE", tree);
  definitions.SaveAs("TWO", tree);
  definitions.SetCurrentSection("qryTWO");

  // Delete refuses the scratch name, unknown names and the empty name, returning false without
  // touching anything.
  EXPECT_FALSE(definitions.Delete("*"));
  EXPECT_FALSE(definitions.Delete("NONE"));
  EXPECT_FALSE(definitions.Delete(""));

  // Delete matches regardless of case, removes both the options section and the listed name, and
  // leaves a different current section alone.
  EXPECT_TRUE(definitions.Delete("one"));
  EXPECT_EQ(definitions.Names(), (std::vector<std::string>{"TWO"}));
  EXPECT_EQ(options.GetSection("qryONE"), nullptr);
  EXPECT_EQ(definitions.CurrentSection(), "qryTWO");

  // Deleting the current one makes the scratch definition current.
  EXPECT_TRUE(definitions.Delete("two"));
  EXPECT_TRUE(definitions.Names().empty());
  // Deleting the current definition makes "qry*" current, and that section loads as an empty tree.
  EXPECT_EQ(definitions.CurrentSection(), "qry*");
  std::string section = definitions.CurrentSection();
  EXPECT_EQ(definitions.Load(section).ToLines(), TQueryTree().ToLines());
}

// Every preference key reads true in fresh options. Values set false survive a Save and a reload
// from the same file.
TEST(QueryDefinitionsTest, PreferencesDefaultToTrueAndPersist) {
  testsupport::TTempDir dir;
  const std::string path = dir.File("OPTIONS.INI");
  {
    TOptions options(path, nullptr);
    TQueryDefinitions definitions(options);
    for (std::string_view key : kQueryPreferenceKeys) EXPECT_TRUE(definitions.Preference(key));
    definitions.SetPreference("CloseAfterSearch", false);
    definitions.SetPreference("ShowSearchHints", false);
    options.Save();
  }
  TOptions options(path, nullptr);
  TQueryDefinitions definitions(options);
  std::map<std::string, bool> got;
  for (std::string_view key : kQueryPreferenceKeys)
    got[std::string(key)] = definitions.Preference(key);
  EXPECT_EQ(got, (std::map<std::string, bool>{{"AutoSaveQuery", true},
                                              {"CloseAfterSearch", false},
                                              {"ShowClearWarning", true},
                                              {"ShowEditButtons", true},
                                              {"ShowSearchHints", false}}));
  // Preferences share storage with the options' own search flags.
  EXPECT_FALSE(options.SearchFlag("CloseAfterSearch"));
}

// ---------------------------------------------------------------- search pass

struct TFakeRecords {
  // Read records each position asked for, in order, so tests can check the walk order.
  std::map<int32_t, std::string> LastNames;  // position -> name; missing: unreadable
  std::vector<int32_t> Read;
  TSearchPass Pass() {
    TSearchPass pass;
    // The callback captures this, so the TFakeRecords must outlive the pass. Clearing the image
    // first keeps a previous record's fields from leaking into the next.
    pass.ReadRecord = [this](int32_t position, TRecImage& image) {
      Read.push_back(position);
      const auto it = LastNames.find(position);
      if (it == LastNames.end()) return false;
      image.Clear();
      image.SetLastName(it->second);
      return true;
    };
    return pass;
  }
};

// RunSearch returns the count of readable records, not matches. Here positions 0, 1, 3 and 4 are
// readable, giving 4, while only Smith and Smithers match. Readable non-matches are cleared, and
// unreadable position 2 keeps its earlier mark.
TEST(RunSearchTest, MarksEveryReadableRecordAndLeavesTheOthers) {
  TFakeRecords records;
  records.LastNames = {{0, "Smith"}, {1, "Jones"}, {3, "Smithers"}, {4, "Brown"}};
  TMemBitArray marks;
  marks.Set(1, true);  // cleared: Jones does not match
  marks.Set(2, true);  // unreadable: kept
  marks.Set(5, false);
  TQueryTree tree = OneCondition("smith");
  TCondition c = tree.Item(1).Condition;
  // Begins-with lets "Smithers" match, and "smith" matching "Smith" shows the comparison ignores
  // case.
  c.Operator = kOpBeginsWith;
  tree.SetCondition(1, c);
  const std::vector<int32_t> positions = {4, 3, 2, 1, 0};
  EXPECT_EQ(RunSearch(tree, {}, positions, marks, records.Pass()), 4);
  // Positions are read exactly in the caller's order, here descending.
  EXPECT_EQ(records.Read, positions);
  EXPECT_TRUE(marks.Get(0));
  EXPECT_FALSE(marks.Get(1));
  EXPECT_TRUE(marks.Get(2));
  EXPECT_TRUE(marks.Get(3));
  EXPECT_FALSE(marks.Get(4));
}

// With the root disabled and no active item, every readable record matches: 5 read, 5 marked.
TEST(RunSearchTest, ADisabledRootWithNoActiveItemMarksEveryReadableRecord) {
  TFakeRecords records;
  for (int32_t p = 0; p < 5; ++p) records.LastNames[p] = "X";
  TQueryTree tree;
  tree.ToggleDisabled(0);
  TMemBitArray marks;
  EXPECT_EQ(RunSearch(tree, {}, {0, 1, 2, 3, 4}, marks, records.Pass()), 5);
  EXPECT_EQ(marks.CountSet(), 5);
}

// Progress gets (done, total) after every tenth record, and returning false stops the pass. At
// done=20 it returns false, so records 0-19 are marked, 20 is not, and 20 is returned.
TEST(RunSearchTest, ProgressEveryTenRecordsAndStopKeepsTheMarksSoFar) {
  TFakeRecords records;
  std::vector<int32_t> positions;
  for (int32_t p = 0; p < 35; ++p) {
    records.LastNames[p] = "Smith";
    positions.push_back(p);
  }
  std::vector<std::pair<int32_t, int32_t>> calls;
  TSearchPass pass = records.Pass();
  pass.Progress = [&](int32_t done, int32_t total) {
    calls.emplace_back(done, total);
    // The caller's list may change meanwhile: the pass walks its own copy.
    positions.assign(3, 99);
    return done < 20;
  };
  TMemBitArray marks;
  EXPECT_EQ(RunSearch(OneCondition("smith"), {}, positions, marks, pass), 20);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{10, 35}, {20, 35}}));
  EXPECT_EQ(marks.CountSet(), 20);
  for (int32_t p = 0; p < 20; ++p) EXPECT_TRUE(marks.Get(p)) << p;
  EXPECT_FALSE(marks.Get(20));

  // Without a stop every record is read; progress is not asked for at the end.
  calls.clear();
  pass.Progress = [&](int32_t done, int32_t total) {
    calls.emplace_back(done, total);
    return true;
  };
  std::vector<int32_t> all;
  for (int32_t p = 0; p < 30; ++p) all.push_back(p);
  EXPECT_EQ(RunSearch(OneCondition("smith"), {}, all, marks, pass), 30);
  // With 30 records, progress comes at 10 and 20 but not after the final record.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{10, 30}, {20, 30}}));
}

// Reads are held ten at a time and never across a progress call (the window
// runs there, and another station may be waiting to write); a stop releases
// the hold too.
TEST(RunSearchTest, ReadsAreHeldTenAtATimeAndReleasedBeforeProgress) {
  TFakeRecords records;
  std::vector<int32_t> positions;
  for (int32_t p = 0; p < 25; ++p) positions.push_back(p);
  std::string log;
  // The log marks hold as '[', release as ']', a read while held as 'r', a progress call while
  // released as 'p', and either call in the wrong state as '!'.
  bool held = false;
  TSearchPass pass = records.Pass();
  // The fake reader is kept so the wrapper can log and then delegate to it.
  const auto read = pass.ReadRecord;
  pass.ReadRecord = [&](int32_t position, TRecImage& image) {
    log += held ? 'r' : '!';
    return read(position, image);
  };
  pass.HoldReads = [&](bool hold) {
    log += hold ? '[' : ']';
    held = hold;
  };
  pass.Progress = [&](int32_t done, int32_t) {
    log += held ? '!' : 'p';
    return done < 20;
  };
  TMemBitArray marks;
  RunSearch(OneCondition("smith"), {}, positions, marks, pass);
  // 25 positions with a stop at 20: each ten-read block is released before progress, and the stop
  // after the second block leaves nothing held.
  EXPECT_EQ(log, "[rrrrrrrrrr]p[rrrrrrrrrr]p");
  log.clear();
  // An empty Progress never stops the pass, so the last partial block of 5 is read and released.
  pass.Progress = {};
  RunSearch(OneCondition("smith"), {}, positions, marks, pass);
  EXPECT_EQ(log, "[rrrrrrrrrr][rrrrrrrrrr][rrrrr]");
}

}  // namespace
