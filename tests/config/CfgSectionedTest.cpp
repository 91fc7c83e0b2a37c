// The sectioned dialect as Cfg2::TSectionedConfigFile and
// CfgUtil::TMemSectionedConfigFile read and write it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "config/Cfg2.h"
#include "config/CfgUtil.h"
#include "support/TempDir.h"

using testsupport::TTempDir;
using TLines = std::vector<std::string>;

namespace {

// A default that no case stores as a value, so getting it back means the lookup found nothing.
const std::string kDef = "<default>";
// A sentinel list. Seeing it again after ReadSection means the section was missing, as opposed to
// existing but empty ({}).
const TLines kUntouched{"<untouched>"};

// Gives the tests the Save that TMemSectionedConfigFile keeps for its own use.
class TSavableMem : public CfgUtil::TMemSectionedConfigFile {
 public:
  using TMemSectionedConfigFile::Save;
  using TMemSectionedConfigFile::TMemSectionedConfigFile;
};

// The lines start out as kUntouched, so a missing section gives kUntouched and an empty section
// gives an empty list.
TLines SectionOf(const auto& file, const std::string& section) {
  TLines lines = kUntouched;
  file.ReadSection(section, lines);
  return lines;
}

// Each case names the failure it guards against and lists the expected lines for each class
// separately. For example, in "[A]\r\n[B] \r\nk=v" Cfg2 keeps "[B] " as a line of A. The other
// class takes it as header B, so for that class A is empty.
TEST(SectionedConfigFile, HeadersFollowEachClassRule) {
  struct Case {
    const char* fault;
    std::string text, section;
    TLines cfg2, mem;  // the section's lines; kUntouched when it does not exist
  } cases[] = {
      {"bracketed single letter not a header", "[b]\r\nk=v\r\n", "b", {"k=v"}, {"k=v"}},
      {"two brackets taken as a header", "[A]\r\n[]\r\nk=v\r\n", "A", {"[]", "k=v"}, {"[]", "k=v"}},
      {"header with a trailing blank: rule of the other class",
       "[A]\r\n[B] \r\nk=v\r\n",
       "A",
       {"[B] ", "k=v"},
       {}},
      {"header with a trailing blank found in the wrong class",
       "[A]\r\n[B] \r\nk=v\r\n",
       "B",
       kUntouched,
       {"k=v"}},
      {"control characters not stripped", "[B]\t\r\nk=v\r\n", "B", kUntouched, {"k=v"}},
      {"stripped without a ] after the second character", "[A]\r\n[] \r\n", "A", {"[] "}, {"[] "}},
      {"text after ] taken as a header", "[A]\r\n[B]x\r\n", "A", {"[B]x"}, {"[B]x"}},
      {"name trimmed", "[ B ]\r\nk=v\r\n", " B ", {"k=v"}, {"k=v"}},
      {"name found trimmed", "[ B ]\r\nk=v\r\n", "B", kUntouched, kUntouched},
      {"blank lines dropped", "[A]\r\n\r\nk=v\r\n\r\n", "A", {"", "k=v", ""}, {"", "k=v", ""}},
      {"section name compared with case, or last wins",
       "[Main]\r\nk=1\r\n[main]\r\nk=2\r\n",
       "MAIN",
       {"k=1"},
       {"k=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    const std::string path = dir.Write("A.INI", c.text);
    // Each temporary object loads the file when it is built, and with save mode 0 it never writes
    // it back.
    EXPECT_EQ(SectionOf(Cfg2::TSectionedConfigFile(path, 0), c.section), c.cfg2);
    EXPECT_EQ(SectionOf(CfgUtil::TMemSectionedConfigFile(path, 0), c.section), c.mem);
  }
}

// A load followed by Save drops text before the first header and keeps both sections of names that
// differ only in case. It rewrites bare LF or CR line ends as CR LF, with one after the last line
// too, and leaves an empty file empty.
TEST(SectionedConfigFile, LoadSaveCycleWritesEverySectionAndNothingElse) {
  struct Case {
    const char* fault;
    std::string before, after;
  } cases[] = {
      {"text before the first header kept", "x=1\r\n[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n"},
      {"second section of a name lost", "[Main]\r\nk=1\r\n[main]\r\nk=2\r\n",
       "[Main]\r\nk=1\r\n[main]\r\nk=2\r\n"},
      {"blank line between sections, or no CR LF after each line", "[A]\nk=1\r[B]\nk=2",
       "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
      {"empty file not empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    const std::string path = dir.Write("A.INI", c.before);
    Cfg2::TSectionedConfigFile(path, 0).Save();
    EXPECT_EQ(dir.Read("A.INI"), c.after);
    // The first Save rewrote the file, so the original text is restored before the second class
    // loads it.
    dir.Write("A.INI", c.before);
    // TSavableMem is needed here only because Save is not public on TMemSectionedConfigFile.
    TSavableMem(path, 0).Save();
    EXPECT_EQ(dir.Read("A.INI"), c.after);
  }
}

TEST(SectionedConfigFile, ReadsTrimByClass) {
  TTempDir dir;
  // Section and key are looked up here with different case ("s", "K"), and both classes still find
  // them. Only Cfg2 trims the value, so " 1" reads as true for Cfg2, while the untrimmed value
  // gives false for the other class.
  const std::string path = dir.Write("A.INI", "[S]\r\nk= v \r\nb= 1\r\n");
  Cfg2::TSectionedConfigFile cfg2(path, 0);
  CfgUtil::TMemSectionedConfigFile mem(path, 0);
  EXPECT_EQ(cfg2.ReadString("s", "K", kDef), "v");
  EXPECT_EQ(mem.ReadString("s", "K", kDef), " v ");
  EXPECT_TRUE(cfg2.ReadBool("S", "b", false));
  EXPECT_FALSE(mem.ReadBool("S", "b", false));
  EXPECT_EQ(cfg2.ReadString("Missing", "k", kDef), kDef);
  EXPECT_EQ(mem.ReadInteger("Missing", "k", 7), 7);
}

// In save mode 1 each write saves straight away. For example, writing "3" to section "a" of
// "[A]k=1[a]k=2" changes the first section, [A], whose name matches without regard to case.
TEST(SectionedConfigFile, WritesSaveInSaveModeOne) {
  enum Kind { String, Integer, Bool, Section, Erase };
  struct Case {
    const char* fault;
    std::optional<std::string> before;  // nullopt: no file
    Kind kind;
    std::string section, key, value;
    std::string after;
  } cases[] = {
      {"new section not appended at the end", "[A]\r\nk=1\r\n", String, "B", "k", "2",
       "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
      {"empty value into a new section leaves no section", "[A]\r\n", String, "B", "k", "",
       "[A]\r\n[B]\r\n"},
      {"write not to the first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", String, "a", "k",
       "3", "[A]\r\nk=3\r\n[a]\r\nk=2\r\n"},
      {"integer not decimal", "[A]\r\n", Integer, "A", "n", "-12", "[A]\r\nn=-12\r\n"},
      {"boolean not 1", "[A]\r\n", Bool, "A", "b", "1", "[A]\r\nb=1\r\n"},
      {"WriteSection keeps old lines", "[A]\r\nold=1\r\n", Section, "A", "", "x=1",
       "[A]\r\nx=1\r\n"},
      {"EraseSection removes all of the name", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", Erase, "A", "", "",
       "[a]\r\nk=2\r\n"},
      {"EraseSection of a missing section saves nothing", std::nullopt, Erase, "X", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    auto run = [&](auto& file) {
      switch (c.kind) {
        case String:
          file.WriteString(c.section, c.key, c.value);
          break;
        case Integer:
          // std::stoi turns the case's text into the integer to write, e.g. "-12" becomes -12.
          file.WriteInteger(c.section, c.key, std::stoi(c.value));
          break;
        case Bool:
          file.WriteBool(c.section, c.key, c.value == "1");
          break;
        case Section:
          file.WriteSection(c.section, TLines{c.value});
          break;
        case Erase:
          file.EraseSection(c.section);
          break;
      }
      // The file has already been saved, so nothing is left marked as changed.
      EXPECT_FALSE(file.Modified());
    };
    TTempDir dir;
    const std::string path = dir.File("A.INI");
    if (c.before) dir.Write("A.INI", *c.before);
    {
      Cfg2::TSectionedConfigFile cfg2(path, 1);
      run(cfg2);
    }
    EXPECT_EQ(dir.Read("A.INI"), c.after);
    // The file is put back as it was, or removed when there was none, so the second class starts
    // from the same state.
    if (c.before)
      dir.Write("A.INI", *c.before);
    else
      std::remove(path.c_str());
    {
      CfgUtil::TMemSectionedConfigFile mem(path, 1);
      run(mem);
    }
    EXPECT_EQ(dir.Read("A.INI"), c.after);
  }
}

TEST(SectionedConfigFile, SaveModeDecidesWhenTheFileIsWritten) {
  struct Case {
    int mode;
    bool afterWrite, afterDestruction;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("save mode " + std::to_string(c.mode));
    // The tag is a std::type_identity, so decltype(tag)::type gives the class to build, and one
    // lambda serves both classes.
    auto run = [&](auto tag) {
      TTempDir dir;
      const std::string path = dir.Write("A.INI", "[A]\r\n");
      {
        typename decltype(tag)::type file(path, c.mode);
        file.WriteString("A", "k", "1");
        // Any difference from the original text means the file was written.
        EXPECT_EQ(dir.Read("A.INI") != "[A]\r\n", c.afterWrite);
      }
      EXPECT_EQ(dir.Read("A.INI") != "[A]\r\n", c.afterDestruction);
    };
    run(std::type_identity<Cfg2::TSectionedConfigFile>{});
    run(std::type_identity<CfgUtil::TMemSectionedConfigFile>{});
  }
}

TEST(SectionedConfigFile, ReadSectionLeavesTheListAloneForAMissingSection) {
  TTempDir dir;
  CfgUtil::TMemSectionedConfigFile mem(dir.Write("A.INI", "[A]\r\nk=1\r\n"), 0);
  TLines lines{"keep"};
  mem.ReadSection("B", lines);
  EXPECT_EQ(lines, TLines{"keep"});
  // "a" finds [A] without regard to case and replaces the "keep" line. ReadSections below likewise
  // replaces "stale" rather than appending.
  mem.ReadSection("a", lines);
  EXPECT_EQ(lines, TLines{"k=1"});
  TLines names{"stale"};
  mem.ReadSections(names);
  EXPECT_EQ(names, TLines{"A"});
}

TEST(SectionedConfigFile, ClonesHaveNoFileNameAndOwnTheirSections) {
  TTempDir dir;
  const std::string text = "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n";
  const std::string path = dir.Write("A.INI", text);
  Cfg2::TSectionedConfigFile cfg2(path, 0);

  // Clone gives a copy with an empty file name and the requested save mode. Writes to it leave the
  // source's lines unchanged, and with no file name they save nothing.
  std::unique_ptr<Cfg2::TSectionedConfigFile> all = cfg2.Clone(1);
  EXPECT_EQ(all->FileName(), "");
  EXPECT_EQ(all->SaveMode(), 1);
  all->WriteString("A", "k", "changed");  // save mode 1 without a file name saves nothing
  TLines lines;
  cfg2.GetAllLines(lines);
  EXPECT_EQ(lines, (TLines{"[A]", "k=1", "[B]", "k=2", "[a]", "k=3"}));
  lines.clear();
  all->GetAllLines(lines);
  EXPECT_EQ(lines, (TLines{"[A]", "k=changed", "[B]", "k=2", "[a]", "k=3"}));

  lines.clear();
  // "b" finds [B] without regard to case and clones only its header. A missing name yields no
  // lines at all.
  cfg2.CloneEmptySection("b", 0)->GetAllLines(lines);
  EXPECT_EQ(lines, TLines{"[B]"});
  lines.clear();
  cfg2.CloneEmptySection("C", 0)->GetAllLines(lines);
  EXPECT_EQ(lines, TLines{});

  CfgUtil::TMemSectionedConfigFile mem(path, 0);
  std::unique_ptr<CfgUtil::TSectionedConfigFile> memAll = mem.Clone(0);
  TLines names;
  memAll->ReadSections(names);
  EXPECT_EQ(names, (TLines{"A", "B", "a"}));
  mem.CloneEmptySection("B", 0)->ReadSections(names);
  EXPECT_EQ(names, TLines{"B"});
  // The cloned section exists but has no lines, so the result is {}, not kUntouched.
  EXPECT_EQ(SectionOf(*mem.CloneEmptySection("B", 0), "B"), TLines{});
}

TEST(SectionedConfigFile, CopyLoadAndTextForms) {
  TTempDir dir;
  Cfg2::TSectionedConfigFile source(dir.Write("S.INI", "[From]\r\nk=1\r\n"), 0);
  // A CreateEmpty object keeps the file name but does not read the file, so [Old] is not loaded.
  Cfg2::TSectionedConfigFile target(Cfg2::CreateEmpty, dir.Write("T.INI", "[Old]\r\n"), 0);
  EXPECT_EQ(target.GetSection("Old"), nullptr);  // CreateEmpty does not read
  // The section "FROM" of source is copied under the name "To". A missing source section still
  // adds an empty "Empty" section, as the saved text below shows.
  target.CopySection(source, "To", "FROM");
  target.CopySection(source, "Empty", "Missing");
  EXPECT_TRUE(target.Modified());

  const std::string text = "[To]\r\nk=1\r\n[Empty]\r\n";
  std::ostringstream stream;
  target.SaveToStream(stream);
  EXPECT_EQ(stream.str(), text);
  target.SaveToFile(dir.File("COPY.INI"));
  EXPECT_EQ(dir.Read("COPY.INI"), text);
  TLines lines{"first"};
  target.GetAllLines(lines);  // appends
  EXPECT_EQ(lines, (TLines{"first", "[To]", "k=1", "[Empty]"}));

  // LoadFromLines drops the lines before the first header, replaces every section and clears
  // Modified.
  target.LoadFromLines({"dropped", "[New]", "a=1"});
  EXPECT_FALSE(target.Modified());
  EXPECT_EQ(target.GetSection("To"), nullptr);
  ASSERT_NE(target.GetSection("new"), nullptr);
  EXPECT_EQ(*target.GetSection("new"), TLines{"a=1"});
  // Loading from another file replaces the content but keeps the original file name.
  target.LoadFromFile(dir.File("S.INI"));
  EXPECT_EQ(target.ReadInteger("from", "K", 0), 1);
  EXPECT_EQ(target.FileName(), dir.File("T.INI"));
}

}  // namespace
