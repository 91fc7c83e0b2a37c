// Saves that fail, and loads that failed, never cost the content of a file or
// leave a lock behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "CfgTestSeams.h"
#include "config/Cfg1.h"
#include "config/Cfg2.h"
#include "config/CfgText.h"
#include "config/CfgUtil.h"
#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "support/TempDir.h"

using cfgtest::StartHelper;
using cfgtest::TCollectedErrors;
using cfgtest::TWriteFault;
using CfgText::EConfigFileError;
using testsupport::TTempDir;

namespace {

// Every writer starts from this content, and the file must still hold it byte for byte after a
// failed write.
const std::string kOld = "[S]\r\nk=old\r\nkeep=1\r\n";

// Runs `write` on `file`; when it throws, the change must still be marked.
template <class TFile, class TWrite>
void WriteKeepingModified(TFile& file, TWrite write) {
  // Modified is checked inside the catch, before the rethrow unwinds the scope in which the file
  // object is destroyed.
  try {
    write(file);
  } catch (...) {
    EXPECT_TRUE(file.Modified());
    throw;
  }
}

// One way of changing a file that saves at once.
struct TWriter {
  const char* name;
  std::function<void(const std::string& path)> write;
};

// The Cfg1 and CfgUtil objects are built with true as the second argument, and the sectioned ones
// with save mode 1. In both cases a single write tries to save at once.
const TWriter kWriters[] = {
    {"Cfg1 AutoSync write",
     [](const std::string& p) {
       Cfg1::TConfigFile f(p, true, false);
       WriteKeepingModified(f, [](auto& g) { g.WriteString("k", "new"); });
     }},
    {"CfgUtil AutoSync write",
     [](const std::string& p) {
       CfgUtil::TConfigFile f(p, true, false);
       WriteKeepingModified(f, [](auto& g) { g.WriteString("k", "new"); });
     }},
    {"Cfg2 save mode 1 write",
     [](const std::string& p) {
       Cfg2::TSectionedConfigFile f(p, 1);
       WriteKeepingModified(f, [](auto& g) { g.WriteString("S", "k", "new"); });
     }},
    {"TMemSectionedConfigFile save mode 1 write",
     [](const std::string& p) {
       CfgUtil::TMemSectionedConfigFile f(p, 1);
       WriteKeepingModified(f, [](auto& g) { g.WriteString("S", "k", "new"); });
     }},
};

TEST(ConfigSaveFault, FailedWriteKeepsTheOldFileAndModified) {
  for (const TWriter& w : kWriters) {
    SCOPED_TRACE(w.name);
    TTempDir dir;
    const std::string path = dir.Write("A.INI", kOld);
    TCollectedErrors errors;  // the destructors retry and report
    // While this object is in scope, file writes fail with ENOSPC.
    TWriteFault full(ENOSPC);
    try {
      w.write(path);
      // Reached only when the write returned normally even though the disk was reported full.
      ADD_FAILURE() << "the write error was swallowed";
    } catch (const platform::EOSError& e) {
      EXPECT_EQ(e.Errno(), ENOSPC);
    }
    EXPECT_EQ(dir.Read("A.INI"), kOld);  // not truncated in place
  }
}

TEST(ConfigSaveFault, FailedWriteLeavesTheChangeInMemory) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=old\r\n");
  TCollectedErrors errors;
  // With false as the second argument nothing is written until Save is called, so the fault below
  // hits only the explicit Save.
  Cfg1::TConfigFile file(path, false, false);
  file.WriteString("k", "new");
  {
    // The fault is scoped to the first Save, so the second Save further down meets a working disk
    // and succeeds.
    TWriteFault full(ENOSPC);
    EXPECT_THROW(file.Save(), platform::EOSError);
  }
  EXPECT_TRUE(file.Modified());
  EXPECT_EQ(file.ReadString("k", ""), "new");
  file.Save();
  EXPECT_EQ(dir.Read("A.INI"), "k=new\r\n");
}

TEST(ConfigSaveFault, FileThatCouldNotBeReadIsNeverReplaced) {
  // A folder at the path: it exists, but reading it fails (EISDIR).
  for (const TWriter& w : kWriters) {
    SCOPED_TRACE(w.name);
    TTempDir dir;
    const std::string path = dir.File("A.INI");
    std::filesystem::create_directory(path);
    TCollectedErrors errors;
    // The failed read is reported as EConfigFileError, not as the OS error, and the directory
    // still being there shows that no write replaced it.
    EXPECT_THROW(w.write(path), EConfigFileError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
  }
  // Reads of such a file stay silent and give the default.
  TTempDir dir;
  std::filesystem::create_directory(dir.File("B.INI"));
  // The same unreadable path throws nothing on a read, which returns the default.
  EXPECT_EQ(CfgUtil::TConfigFile(dir.File("B.INI"), true, false).ReadString("k", "def"), "def");
}

TEST(ConfigSaveFault, FailedSaveInUnlockStillFreesTheLockForOthers) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=old\r\n");
  TCollectedErrors errors;
  CfgUtil::TConfigFile file(path, true, false);
  ASSERT_TRUE(file.Lock(0));
  file.WriteString("k", "mine");
  {
    TWriteFault full(ENOSPC);
    // Unlock tries to save, and the save fails; even so, the lock must be gone.
    EXPECT_THROW(file.Unlock(), platform::EOSError);
  }
  EXPECT_FALSE(file.Locked());
  EXPECT_FALSE(dir.Exists("A.LOK"));

  auto other = StartHelper({"cfg1", path, "hold", "k", "theirs"});
  EXPECT_EQ(other->ReadLine(), "locked");
  // Here closing the helper's input, rather than sending "go", is what lets it finish and report
  // "done".
  other->CloseInput();
  EXPECT_EQ(other->ReadLine(), "done");
  EXPECT_EQ(other->Wait(), 0);
}

TEST(ConfigSaveFault, FailedSaveInADestructorIsReportedAndFreesTheLock) {
  TTempDir dir;
  const std::string flat = dir.Write("A.INI", "k=old\r\n");
  const std::string sectioned = dir.Write("B.INI", "[S]\r\n");
  TCollectedErrors errors;
  // The fault stays active across both scopes, so both destructor saves fail.
  TWriteFault full(ENOSPC);
  // A destructor must not let the save error escape. It reports the error through the collected
  // errors instead.
  EXPECT_NO_THROW({
    Cfg1::TConfigFile file(flat, true, false);
    ASSERT_TRUE(file.Lock(0));
    file.WriteString("k", "new");
  });
  EXPECT_NO_THROW({
    Cfg2::TSectionedConfigFile file(sectioned, 2);
    file.WriteString("S", "k", "new");
  });
  // There is one message per file, in destruction order, and each message names the path that
  // failed.
  ASSERT_EQ(errors.Messages().size(), 2u);
  EXPECT_NE(errors.Messages()[0].find(flat), std::string::npos);
  EXPECT_NE(errors.Messages()[1].find(sectioned), std::string::npos);
  EXPECT_FALSE(dir.Exists("A.LOK"));
  EXPECT_EQ(dir.Read("A.INI"), "k=old\r\n");
}

}  // namespace
