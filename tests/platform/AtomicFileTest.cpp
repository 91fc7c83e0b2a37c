#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/OsError.h"
#include "support/TempDir.h"

using namespace platform;
using testsupport::TTempDir;

namespace {

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions) {
  TTempDir dir;
  const std::string path = dir.Write("OPTIONS.INI", "old content that is longer");
  chmod(path.c_str(), 0640);
  WriteFileAtomic(path, "new");
  EXPECT_EQ(dir.Read("OPTIONS.INI"), "new");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file left behind";
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TTempDir dir;
  const std::string path = dir.Write("OPTIONS.INI", "[GLOBAL]\r\nA=1\r\n");
  SetWriteFaultForTesting([](const std::string&) { return ENOSPC; });
  try {
    WriteFileAtomic(path, std::string(100000, 'x'));
    ADD_FAILURE() << "a full disk must be reported";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.DosCode(), kDosDiskFull);
  }
  SetWriteFaultForTesting(nullptr);
  EXPECT_EQ(dir.Read("OPTIONS.INI"), "[GLOBAL]\r\nA=1\r\n");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, MissingFileReadsAsNothingButAnUnreadableOneIsAnError) {
  TTempDir dir;
  EXPECT_EQ(ReadWholeFile(dir.File("none.ini")), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.File("none/deeper.ini")), std::nullopt);
  std::filesystem::create_directory(dir.File("folder.ini"));
  EXPECT_THROW(ReadWholeFile(dir.File("folder.ini")), EOSError);
  EXPECT_THROW(WriteFileAtomic(dir.File("no/such/folder.ini"), "x"), EOSError);
}
