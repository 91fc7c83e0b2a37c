// The flat dialect as both flat classes read and write it.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "config/Cfg1.h"
#include "config/CfgUtil.h"
#include "support/TempDir.h"

using testsupport::TTempDir;
using namespace std::string_literals;

namespace {

// The sentinel differs from every value the cases store, so a returned default can be told apart
// from a stored value, an empty one included.
const std::string kDef = "<default>";

// Reads `key` from a file holding `text`, as a fresh object of class TFile.
template <class TFile>
std::string ReadFrom(const std::string& text, const std::string& key) {
  TTempDir dir;
  // With both flags false the object is a plain snapshot: it reads the file when constructed and
  // does not descramble it, so the temporary file may vanish once the value is read.
  TFile file(dir.Write("A.INI", text), false, false);
  return file.ReadString(key, kDef);
}

TEST(FlatConfigFile, ReadStringFollowsTheDialectInBothFamilies) {
  // Each row's fault names the error that row would expose; cfg1 and cfgUtil hold what each family
  // must return for the same text and key.
  struct Case {
    const char* fault;
    std::string text, key, cfg1, cfgUtil;
  } cases[] = {
      {"lookup compares case-sensitively", "key=1\r\n", "KEY", "1", "1"},
      {"lookup compares only ASCII case", "\xC9T\xC9=1\r\n", "\xE9t\xE9", "1", "1"},
      {"key is trimmed (leading blank)", " key=1\r\n", "key", kDef, kDef},
      {"key is trimmed (blank before =)", "Name =x\r\n", "Name", kDef, kDef},
      {"value cut at a later =", "A=1=2\r\n", "A", "1=2", "1=2"},
      {"last match wins", "a=1\r\nA=2\r\n", "A", "1", "1"},
      {"empty value not taken as absent", "k=\r\n", "k", kDef, kDef},
      {"line without = found by its text", "k\r\n", "k", kDef, kDef},
      {"trimming rule of the other family", "k= \tv \r\n", "k", "v", " \tv "},
      {"empty-test before trimming", "k=  \r\n", "k", kDef, "  "},
  };
  // Taken together the rows require that lookup ignore letter case, including 1252 letters, and
  // that keys are never trimmed. The first matching line wins, and the value starts after the
  // first '='. An empty value or a line without '=' yields the default. Only Cfg1 strips blanks
  // and tabs around a value, and it tests for emptiness after stripping.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(ReadFrom<Cfg1::TConfigFile>(c.text, c.key), c.cfg1);
    EXPECT_EQ(ReadFrom<CfgUtil::TConfigFile>(c.text, c.key), c.cfgUtil);
  }
}

TEST(FlatConfigFile, ReadBoolDecidesByTheFirstCharacter) {
  enum Want { False, True, Default };
  struct Case {
    const char* fault;
    std::optional<std::string> value;  // nullopt: key absent
    Want cfg1, cfgUtil;
  } cases[] = {
      {"0 not false", "0", False, False},
      {"1 not true", "1", True, True},
      {"whole value compared instead of first character", "1yes", True, True},
      {"trailing text after 0 rejected", "0x", False, False},
      {"word true taken as true", "true", Default, Default},
      {"other digit taken as true", "2", Default, Default},
      {"empty value not defaulted", "", Default, Default},
      {"absent key not defaulted", std::nullopt, Default, Default},
      {"trimming rule of the other family", " 1", True, Default},
  };
  for (const auto& c : cases) {
    // Running every row under both defaults keeps a result that merely equals the default from
    // passing by chance.
    for (bool def : {false, true}) {
      SCOPED_TRACE(std::string(c.fault) + (def ? " (default true)" : " (default false)"));
      TTempDir dir;
      // For an absent key the file still exists but holds only another key, so the absent key is
      // tested rather than a missing file.
      const std::string path = dir.Write("A.INI", c.value ? "k=" + *c.value + "\r\n" : "x=1\r\n");
      auto want = [def](Want w) { return w == Default ? def : w == True; };
      EXPECT_EQ(Cfg1::TConfigFile(path, false, false).ReadBool("k", def), want(c.cfg1));
      EXPECT_EQ(CfgUtil::TConfigFile(path, false, false).ReadBool("k", def), want(c.cfgUtil));
    }
  }
}

TEST(FlatConfigFile, ReadIntegerTakesOnlyDecimal32BitNumbers) {
  constexpr int kD = -99;
  struct Case {
    const char* fault;
    std::string value;
    int cfg1, cfgUtil;
  } cases[] = {
      {"plain number misread", "42", 42, 42},
      {"minus sign ignored", "-7", -7, -7},
      {"plus sign rejected", "+5", 5, 5},
      {"largest int32 rejected", "2147483647", 2147483647, 2147483647},
      {"smallest int32 rejected", "-2147483648", -2147483647 - 1, -2147483647 - 1},
      {"overflow wraps", "2147483648", kD, kD},
      {"trailing garbage accepted", "12a", kD, kD},
      {"hexadecimal accepted", "$1F", kD, kD},
      {"C hexadecimal accepted", "0x10", kD, kD},
      {"sign alone accepted", "-", kD, kD},
      {"two signs accepted", "+-1", kD, kD},
      {"trimming rule of the other family", " 3 ", 3, kD},
  };
  // Accepted forms are decimal digits with at most one leading sign, over the whole int32 range.
  // Overflow, trailing text, '$' or '0x' hexadecimal, a lone sign and doubled signs all yield kD.
  // Only Cfg1 trims surrounding blanks before parsing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    const std::string path = dir.Write("A.INI", "k=" + c.value + "\r\n");
    EXPECT_EQ(Cfg1::TConfigFile(path, false, false).ReadInteger("k", kD), c.cfg1);
    EXPECT_EQ(CfgUtil::TConfigFile(path, false, false).ReadInteger("k", kD), c.cfgUtil);
  }
}

TEST(FlatConfigFile, WriteStringChangesOnlyTheMatchingLine) {
  struct Case {
    const char* fault;
    std::optional<std::string> before;  // nullopt: no file
    std::string key, value, after;
  } cases[] = {
      {"replace moves the line", "a=1\r\nb=2\r\n", "a", "9", "a=9\r\nb=2\r\n"},
      {"replace keeps the old key spelling", "KEY=1\r\n", "key", "2", "key=2\r\n"},
      {"absent key not appended", "a=1\r\n", "b", "2", "a=1\r\nb=2\r\n"},
      {"empty value not deleting", "a=1\r\nb=2\r\n", "a", "", "b=2\r\n"},
      {"empty value for absent key adds a line", "a=1\r\n", "b", "", "a=1\r\n"},
      {"duplicate keys all replaced", "a=1\r\na=2\r\n", "A", "3", "A=3\r\na=2\r\n"},
      {"other lines not kept as read, or no CR LF after each", "# note\n\n a=1\rb=2", "b", "3",
       "# note\r\n\r\n a=1\r\nb=3\r\n"},
      {"missing file not created", std::nullopt, "a", "1", "a=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    // The type_identity tag lets one body run for each class. Each run rewrites the starting file,
    // and the removal at its end makes the nullopt row start without a file for the second class
    // too.
    auto run = [&](auto tag) {
      using TFile = typename decltype(tag)::type;
      if (c.before) dir.Write("A.INI", *c.before);
      // The second flag makes the object follow the file, so each write reaches the disk at once
      // and Modified stays false.
      TFile file(dir.File("A.INI"), true, false);
      file.WriteString(c.key, c.value);
      EXPECT_FALSE(file.Modified());
      // The rows require that a replaced line keep its position and take the caller's key
      // spelling. An absent key is appended, and an empty value deletes the line or changes
      // nothing. Only the first of duplicate keys is replaced. Other lines are kept, each
      // rewritten with CR LF, and a missing file is created.
      EXPECT_EQ(dir.Read("A.INI"), c.after);
      std::remove(dir.File("A.INI").c_str());
    };
    run(std::type_identity<Cfg1::TConfigFile>{});
    run(std::type_identity<CfgUtil::TConfigFile>{});
  }
}

TEST(FlatConfigFile, TypedWritesStoreDecimalAndDigits) {
  TTempDir dir;
  const std::string path = dir.File("A.INI");
  {
    // A snapshot with no auto-sync, so the four writes reach the file only when the object leaves
    // the block; the expected text shows they are appended in call order.
    CfgUtil::TConfigFile file(path, false, false);
    file.WriteInteger("neg", -5);
    file.WriteInteger("zero", 0);  // "0" is a value, not an empty one
    file.WriteBool("yes", true);
    file.WriteBool("no", false);
  }
  EXPECT_EQ(dir.Read("A.INI"), "neg=-5\r\nzero=0\r\nyes=1\r\nno=0\r\n");
}

TEST(FlatConfigFile, LinesSplitAtEveryLineEndAndStopAtNul) {
  struct Case {
    const char* fault;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF taken as two line ends", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR not a line end", "a\rb", {"a", "b"}},
      {"lone LF not a line end", "a\nb\n", {"a", "b"}},
      {"LF CR taken as one line end", "a\n\rb", {"a", "", "b"}},
      {"blank lines dropped", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
      {"text after NUL read", "a\r\nb\0c\r\nd"s, {"a", "b"}},
      {"last line without end lost", "a", {"a"}},
      {"lone line end gives no line", "\r\n", {""}},
      {"empty file gives a line", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    // Prefilled so the check also proves GetLines replaces the vector's contents instead of
    // appending to them.
    std::vector<std::string> lines{"stale"};
    Cfg1::TConfigFile(dir.Write("A.INI", c.bytes), false, false).GetLines(lines);
    // CR LF, lone CR and lone LF each end one line, so LF CR ends two. Blank lines are kept, a
    // final line without an end is kept, and reading stops at the first NUL.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(FlatConfigFile, ChecksumFoldsCountedLines) {
  // By hand, from 0xFFFF, for the line FE 21 04:
  //   FE: L=FF, I=FF^FE=01, table[01]=1021, low 21 -> C=(FF<<8)^0021 = FF21
  //   21: L=21, I=00, table[00]=0000 -> C=(21<<8)^0000 = 2100
  //   04: L=00, I=04, table[04]=4084, low 84 sign-extended FF84 -> C=0000^FF84 = FF84
  const std::string handLine = "\xFE!\x04\r\n";
  struct Case {
    const char* fault;
    std::string text;
    std::vector<std::string> excluded;
    // Expected checksum; 65535 is the start value left when every line is excluded or the file is
    // empty.
    int sum;
  } cases[] = {
      {"step or table wrong", handLine, {}, 0xFF84},
      {"excluded key counted", handLine + "P00=123\r\n", {"P00"}, 0xFF84},
      {"start value not 65535", "P00=1\r\nK00=2\r\n", {"P00", "K00"}, 65535},
      {"line without = has a key", handLine, {""}, 65535},
      {"empty file not 65535", "", {}, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TTempDir dir;
    const std::string path = dir.Write("A.INI", c.text);
    EXPECT_EQ(Cfg1::TConfigFile(path, false, false).Checksum(c.excluded), c.sum);
    // The auto-syncing CfgUtil object must fold the same lines to the same sums.
    EXPECT_EQ(CfgUtil::TConfigFile(path, true, false).Checksum(c.excluded), c.sum);
  }
  // Excluded keys compare with letter case.
  TTempDir dir;
  Cfg1::TConfigFile lower(dir.Write("B.INI", "p00=1\r\n"), false, false);
  EXPECT_EQ(lower.Checksum({"P00"}), lower.Checksum({}));
  // Proves the lowercase line was really counted, so equal sums above mean "P00" did not exclude
  // "p00".
  EXPECT_NE(lower.Checksum({}), 65535);
}

TEST(FlatConfigFile, ScrambledFileKeepsKeysPlainAndValuesHidden) {
  TTempDir dir;
  const std::string path = dir.File("SECDATA.DAT");
  const std::string longValue(300, 'x');
  {
    // The third flag scrambles values on write and unscrambles them on read.
    CfgUtil::TConfigFile file(path, true, true);
    file.WriteString("Pwd", "secret value");
    file.WriteString("Long", longValue);
  }
  const std::string stored = dir.Read("SECDATA.DAT");
  // rfind at position 0 tests that the stored text starts with the key and '=' in plain form.
  EXPECT_EQ(stored.rfind("Pwd=", 0), 0u);
  EXPECT_EQ(stored.find("secret"), std::string::npos);

  CfgUtil::TConfigFile again(path, false, true);
  EXPECT_EQ(again.ReadString("Pwd", kDef), "secret value");
  EXPECT_EQ(again.ReadString("Long", kDef), longValue.substr(0, 255));  // cut when stored
  Cfg1::TConfigFile plain(path, false, false);
  // Without the third flag the stored scrambled bytes come back as they are, not as the original
  // value.
  EXPECT_NE(plain.ReadString("Pwd", kDef), "secret value");
}

TEST(FlatConfigFile, AutoSyncFollowsTheFileSnapshotDoesNot) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=old\r\n");
  Cfg1::TConfigFile proxy(path, true, false);
  Cfg1::TConfigFile snapshot(path, false, false);
  dir.Write("A.INI", "k=new\r\n");
  // The auto-syncing object rereads the file on each read; the snapshot keeps what it read at
  // construction.
  EXPECT_EQ(proxy.ReadString("k", kDef), "new");
  EXPECT_EQ(snapshot.ReadString("k", kDef), "old");
}

TEST(FlatConfigFile, SnapshotSavesAtDestructionOnlyWhenModified) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=1\r\n");
  {
    Cfg1::TConfigFile untouched(path, false, false);
    dir.Write("A.INI", "k=other\r\n");
  }
  // An unmodified snapshot writes nothing at destruction, so the outside change survives.
  EXPECT_EQ(dir.Read("A.INI"), "k=other\r\n");
  {
    Cfg1::TConfigFile changed(path, false, false);
    changed.WriteString("k", "2");
    EXPECT_EQ(dir.Read("A.INI"), "k=other\r\n");  // not before destruction
  }
  // A modified snapshot saves at destruction and overwrites the outside edit.
  EXPECT_EQ(dir.Read("A.INI"), "k=2\r\n");
}

TEST(FlatConfigFile, RevertForgetsChanges) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=1\r\n");
  {
    CfgUtil::TConfigFile locked(path, true, false);
    ASSERT_TRUE(locked.Lock(0));
    locked.WriteString("k", "2");
    // While locked, the write is held back. Revert drops it and releases the lock together with
    // its A.LOK file, so the file keeps k=1.
    locked.Revert();
    EXPECT_FALSE(locked.Locked());
    EXPECT_FALSE(locked.Modified());
    EXPECT_FALSE(dir.Exists("A.LOK"));
  }
  EXPECT_EQ(dir.Read("A.INI"), "k=1\r\n");
  CfgUtil::TConfigFile snapshot(path, false, false);
  snapshot.WriteString("k", "3");
  snapshot.Revert();
  // On a snapshot, Revert restores the value read at construction.
  EXPECT_EQ(snapshot.ReadString("k", kDef), "1");
}

}  // namespace
