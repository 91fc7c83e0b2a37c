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

// Rewriting through a symbolic link replaces the file it names and leaves the
// link a link: a record file linked from elsewhere (relative link), an options
// file linked to a shared one (absolute link, two hops), a link to a file
// that does not exist yet.
// With a limit, only an ordinary file within it is read: a device, a folder
// or a larger file is refused by name before anything is read.
TEST(AtomicFile, BoundedReadTakesOnlyOrdinaryFilesWithinTheLimit) {
  TTempDir dir;
  const std::string small = dir.Write("small", "12345");
  const std::string link = dir.Write("target", "via a link");
  std::filesystem::create_symlink(link, dir.File("link"));
  std::filesystem::create_symlink("/dev/zero", dir.File("device"));
  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_EQ(ReadWholeFile(small, 5), "12345");
  EXPECT_EQ(ReadWholeFile(dir.File("link"), 100), "via a link");
  EXPECT_EQ(ReadWholeFile(dir.File("missing"), 100), std::nullopt);
  const struct {
    std::string Path;
    int Errno;
  } refused[] = {{small, EFBIG}, {dir.File("device"), EINVAL}, {dir.File("folder"), EISDIR}};
  for (const auto& row : refused) {
    try {
      ReadWholeFile(row.Path, 4);
      ADD_FAILURE() << row.Path << " was read";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.Errno(), row.Errno) << row.Path;
      EXPECT_NE(std::string(e.what()).find(row.Path), std::string::npos) << e.what();
    }
  }
}

TEST(AtomicFile, RewriteThroughALinkReplacesItsTarget) {
  TTempDir dir;
  namespace fs = std::filesystem;
  dir.Write("real.bin", "old record");
  fs::create_symlink("real.bin", dir.File("link.bin"));
  dir.Write("shared/shared.ini", "[GLOBAL]\r\n");
  fs::create_directories(dir.File("home"));
  fs::create_symlink(dir.File("shared/shared.ini"), dir.File("shared/hop.ini"));
  fs::create_symlink(dir.File("shared/hop.ini"), dir.File("home/OPTIONS.INI"));
  fs::create_symlink("later.txt", dir.File("dangling"));
  struct TCase {
    const char* Link;
    const char* Target;
  };
  const TCase cases[] = {
      {"link.bin", "real.bin"},
      {"home/OPTIONS.INI", "shared/shared.ini"},
      {"dangling", "later.txt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link);
    WriteFileAtomic(dir.File(c.Link), "new content");
    EXPECT_TRUE(fs::is_symlink(dir.File(c.Link)));
    EXPECT_EQ(dir.Read(c.Target), "new content");
  }
  EXPECT_EQ(FilesIn(dir.File("shared")), 2u) << "no temporary file beside the target";
  fs::create_symlink("loop2", dir.File("loop1"));
  fs::create_symlink("loop1", dir.File("loop2"));
  EXPECT_THROW(WriteFileAtomic(dir.File("loop1"), "x"), EOSError);
}

// A file that is new in a group-writable shared folder gets the folder's group
// write bit whatever the umask, so other stations' users can replace it; an
// existing file keeps its own bits.
TEST(AtomicFile, NewFileInASharedFolderIsGroupWritable) {
  TTempDir dir;
  const std::string folder = dir.File("shared");
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 02775);
  const mode_t old = umask(022);
  WriteFileAtomic(folder + "/OPTIONS.INI", "x");
  const std::string kept = dir.Write("shared/KEPT.INI", "y");
  chmod(kept.c_str(), 0644);
  WriteFileAtomic(kept, "z");
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((folder + "/OPTIONS.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}
