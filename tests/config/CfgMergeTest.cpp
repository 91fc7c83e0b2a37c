// The options file is shared by every program of a station and by other
// stations: a save writes only what that object changed, onto the file as
// another process left it, never an older copy over it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/OptionsU.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

TEST(OptionsMergeTest, EachSaveKeepsWhatAnotherProcessSaved) {
  const std::string initial =
      "[GLOBAL]\r\nTagSN=1\r\nTagRN=2\r\nListDateFormat=dd.mm.yyyy\r\n"
      "[FIRSTNAMES]\r\nAnna\r\nBen\r\n"
      "[VIEWPRINT]\r\nLeft=5\r\n";
  using TChange = std::function<void(TOptions&)>;
  struct TCase {
    const char* Name;
    TChange First, Second;
    std::string Expected;
  };
  const TCase cases[] = {
      {"different keys of one section", [](TOptions& o) { o.WriteInteger("GLOBAL", "TagSN", 7); },
       [](TOptions& o) { o.WriteString("global", "ListDateFormat", "mm-dd-yyyy"); },
       "[GLOBAL]\r\nTagSN=7\r\nTagRN=2\r\nListDateFormat=mm-dd-yyyy\r\n"
       "[FIRSTNAMES]\r\nAnna\r\nBen\r\n[VIEWPRINT]\r\nLeft=5\r\n"},
      {"a key removed by one, a key of another section set by the other",
       [](TOptions& o) { o.WriteString("GLOBAL", "TagRN", ""); },
       [](TOptions& o) { o.WriteInteger("VIEWPRINT", "Left", 9); },
       "[GLOBAL]\r\nTagSN=1\r\nListDateFormat=dd.mm.yyyy\r\n"
       "[FIRSTNAMES]\r\nAnna\r\nBen\r\n[VIEWPRINT]\r\nLeft=9\r\n"},
      {"a list section replaced whole beside a key",
       [](TOptions& o) {
         o.WriteSection("FIRSTNAMES", {"Anna", "Ben", "Cleo"});
       },
       [](TOptions& o) { o.WriteInteger("GLOBAL", "TagSN", 3); },
       "[GLOBAL]\r\nTagSN=3\r\nTagRN=2\r\nListDateFormat=dd.mm.yyyy\r\n"
       "[FIRSTNAMES]\r\nAnna\r\nBen\r\nCleo\r\n[VIEWPRINT]\r\nLeft=5\r\n"},
      {"a section erased by one", [](TOptions& o) { o.EraseSection("VIEWPRINT"); },
       [](TOptions& o) { o.WriteInteger("GLOBAL", "TagRN", 4); },
       "[GLOBAL]\r\nTagSN=1\r\nTagRN=4\r\nListDateFormat=dd.mm.yyyy\r\n"
       "[FIRSTNAMES]\r\nAnna\r\nBen\r\n"},
      {"a new section from each", [](TOptions& o) { o.WriteString("SYNC", "host", "a.example"); },
       [](TOptions& o) { o.WriteInteger("PROXY", "Port", 8080); },
       initial + "[SYNC]\r\nhost=a.example\r\n[PROXY]\r\nPort=8080\r\n"},
      {"the same key: the later save wins",
       [](TOptions& o) { o.WriteInteger("GLOBAL", "TagSN", 7); },
       [](TOptions& o) { o.WriteInteger("GLOBAL", "TagSN", 8); },
       "[GLOBAL]\r\nTagSN=8\r\nTagRN=2\r\nListDateFormat=dd.mm.yyyy\r\n"
       "[FIRSTNAMES]\r\nAnna\r\nBen\r\n[VIEWPRINT]\r\nLeft=5\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string file = dir.Write("OPTIONS.INI", initial);
    {
      TOptions first(file, nullptr);
      TOptions second(file, nullptr);  // loaded before the first one saves
      c.First(first);
      first.Save();
      c.Second(second);
      // `second` saves at its destruction, as a program does at its end
    }
    EXPECT_EQ(dir.Read("OPTIONS.INI"), c.Expected);
    EXPECT_FALSE(dir.Exists("OPTIONS.LOK")) << "the lock file stays behind";
  }
}

// A saved search is an outline whose lines may hold '=' inside a value: a
// change that disables one item must replace the section, not read "key=value"
// pairs out of it and leave the old line behind beside the new one.
TEST(OptionsMergeTest, SavedSearchSectionsAreReplacedWhole) {
  TTempDir dir;
  const std::string file = dir.Write(
      "OPTIONS.INI",
      "[GLOBAL]\r\nTagSN=1\r\n[qryTEAM]\r\n|:A000:G013\r\n|\t:A000:F002:T009:V003X=Y\r\n");
  {
    TOptions first(file, nullptr);
    TOptions second(file, nullptr);
    first.WriteSection("qryTEAM", {"|:A000:G013", "|\t:A001:F002:T009:V003X=Y"});
    first.Save();
    second.WriteInteger("GLOBAL", "TagSN", 2);
  }
  EXPECT_EQ(dir.Read("OPTIONS.INI"),
            "[GLOBAL]\r\nTagSN=2\r\n[qryTEAM]\r\n|:A000:G013\r\n|\t:A001:F002:T009:V003X=Y\r\n");
  EXPECT_TRUE(IsOptionListSection("QRYanything"));
  EXPECT_TRUE(IsOptionListSection("querylist"));
  EXPECT_FALSE(IsOptionListSection("Search"));
}

// An unchanged object saves nothing over the file, and keeps what it merged.
TEST(OptionsMergeTest, SavedObjectHoldsTheMergedContent) {
  TTempDir dir;
  const std::string file = dir.Write("OPTIONS.INI", "[GLOBAL]\r\nTagSN=1\r\n");
  TOptions first(file, nullptr);
  {
    TOptions other(file, nullptr);
    other.WriteInteger("GLOBAL", "TagRN", 5);
    other.Save();
  }
  first.WriteInteger("GLOBAL", "TagSN", 2);
  first.Save();
  EXPECT_EQ(first.Tag().SN, 2);
  EXPECT_EQ(first.Tag().RN, 5);
  EXPECT_FALSE(first.Modified());
  EXPECT_EQ(dir.Read("OPTIONS.INI"), "[GLOBAL]\r\nTagSN=2\r\nTagRN=5\r\n");
}

}  // namespace
