/*
 * Tests the helpers that map backslash-separated paths, with case ignored, onto a case-sensitive
 * file system. MatchesMask does wildcard matching. FindFiles, FindExisting and ResolvePath locate
 * files under a base folder, preferring an exact spelling and keeping the given spelling for
 * pieces that do not exist yet.
 */
#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace platform;
using testsupport::TTempDir;

TEST(MatchesMask, WildcardsAndCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"PRG*.*", "prg01.us", true},
      {"PRG*.*", "PRG", false},  // "*.*" needs a dot
      {"PRG??.US", "prg01.us", true},
      {"PRG??.US", "prg1.us", false},
      {"*", "", true},
      {"*.US", "LOCDATA.us.bak", false},
      {"*A*B", "xxAyyAzzB", true},
      {"LANG.*", "lang.NL", true},
      {"a*b*c", "abbbc", true},
      {"a*b*c", "acb", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

TEST(PathResolver, BackslashPathsFindFilesInAnyCase) {
  TTempDir dir;
  dir.Write("system/prg01.us", "P01=1");
  dir.Write("system/prg02.US", "P01=2");
  dir.Write("system/notes.txt", "");
  dir.Write("system/PRGdir.x/inner", "");  // a folder is not a file

  // The folder piece is matched in any case, only ordinary files count, and the test expects prg01
  // before prg02.
  const auto found = FindFiles(dir.Path(), "System\\PRG*.*");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], dir.File("system/prg01.us"));
  EXPECT_EQ(found[1], dir.File("system/prg02.US"));
  EXPECT_EQ(FindExisting(dir.Path(), "SYSTEM\\PRG01.US"), dir.File("system/prg01.us"));
  EXPECT_EQ(FindExisting(dir.Path(), "System/Missing.US"), std::nullopt);
}

// Two files differ only in case, so each exact spelling must resolve to itself and not to the
// first match that ignores case.
TEST(PathResolver, ExactSpellingWinsAndNewNamesKeepTheGivenSpelling) {
  TTempDir dir;
  dir.Write("System/LOCDATA.us", "a");
  dir.Write("System/LOCDATA.US", "b");
  EXPECT_EQ(ResolvePath(dir.Path(), "system\\LOCDATA.US"), dir.File("System/LOCDATA.US"));
  EXPECT_EQ(ResolvePath(dir.Path(), "system\\LOCDATA.us"), dir.File("System/LOCDATA.us"));
  // A file to be created: the found folder's spelling, then the spelling given.
  EXPECT_EQ(ResolvePath(dir.Path(), "SYSTEM\\New\\OPTIONS.INI"),
            dir.File("System/New/OPTIONS.INI"));
  // Absolute paths ignore the base.
  EXPECT_EQ(ResolvePath("/nonexistent", dir.File("system/locdata.US")),
            dir.File("System/LOCDATA.US"));
}

TEST(PathResolver, PathPieces) {
  EXPECT_EQ(ChangeExtension("/a/b/OPTIONS.INI", ".LOK"), "/a/b/OPTIONS.LOK");
  // A dot in a folder name is not an extension, so the new extension is appended to SECDATA.
  EXPECT_EQ(ChangeExtension("/a.b/SECDATA", ".LOK"), "/a.b/SECDATA.LOK");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(DirectoryOf("/a/b/c.ini"), "/a/b");
  // A bare file name has the current folder as its directory.
  EXPECT_EQ(DirectoryOf("c.ini"), ".");
}
