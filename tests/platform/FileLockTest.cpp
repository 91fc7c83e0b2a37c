/*
 * Checks byte-range locks and lock files, including across processes, by running the
 * platform_lock_helper program through TChildProcess. A helper child opens the file, tries a
 * range, prints "locked" or "busy", and then waits on its input. Meanwhile this process tries the
 * same range with TryLockRange and IsRangeLockedByOther. The in-process tests check that a lock
 * belongs to the descriptor that took it, not to the whole process. The LockFile tests cover
 * THeldLockFile acquisition, release with removal, shared holders, and the stale file a killed
 * holder leaves behind.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace platform;
using testsupport::HelperPath;
using testsupport::TChildProcess;
using testsupport::TTempDir;

namespace {

// The helper compares against "shared" and treats any other word as exclusive, so these two
// strings must match what it parses.
std::string ModeName(LockMode m) {
  return m == LockMode::Shared ? "shared" : "exclusive";
}

// A second process holding a lock on [start, start + length).
std::unique_ptr<TChildProcess> HoldRange(const std::string& path, int start, int length,
                                         LockMode mode) {
  // The child comes back still running with its input open, so it keeps waiting while the pointer
  // lives. Checking for "locked" here means a range that is wrongly busy shows up at once and not
  // as a confusing result later.
  auto child = std::make_unique<TChildProcess>(
      std::vector<std::string>{HelperPath("platform_lock_helper"), "range", path,
                               std::to_string(start), std::to_string(length), ModeName(mode)});
  EXPECT_EQ(child->ReadLine(), "locked");
  return child;
}

// What a fresh process finds when it tries the range.
std::string ProbeFromOtherProcess(const std::string& path, int start, int length, LockMode mode) {
  TChildProcess child({HelperPath("platform_lock_helper"), "range", path, std::to_string(start),
                       std::to_string(length), ModeName(mode)});
  // Closing the input at once lets the child leave its wait right after it answers.
  child.CloseInput();
  // If the child prints nothing, the result is "no answer", which fails the caller's comparison
  // instead of throwing.
  return child.ReadLine().value_or("no answer");
}

}  // namespace

TEST(FileLock, LockHeldByAnotherProcessConflictsByModeAndRange) {
  TTempDir dir;
  const std::string path = dir.Write("DATA.DIA", "");
  // Each row locks one byte at heldStart in the child and asks for one byte at wantedStart here;
  // granted says whether this process should get it.
  struct Case {
    LockMode held;
    int heldStart;
    LockMode wanted;
    int wantedStart;
    bool granted;
  } cases[] = {
      {LockMode::Exclusive, 10, LockMode::Exclusive, 10, false},
      {LockMode::Exclusive, 10, LockMode::Shared, 10, false},
      {LockMode::Shared, 10, LockMode::Shared, 10, true},  // readers share
      {LockMode::Shared, 10, LockMode::Exclusive, 10, false},
      {LockMode::Exclusive, 10, LockMode::Exclusive, 11, true},  // other byte
      // High offsets must not be truncated to 32 bits.
      {LockMode::Exclusive, 2147483600, LockMode::Exclusive, 2147483600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ModeName(c.held) + "@" + std::to_string(c.heldStart) + " vs " +
                 ModeName(c.wanted) + "@" + std::to_string(c.wantedStart));
    // holder and fd are local to the loop body, so each row starts with a new child and a new
    // descriptor.
    auto holder = HoldRange(path, c.heldStart, 1, c.held);
    TFileDescriptor fd = OpenFile(path, O_RDWR);
    // The two calls must agree. A refused try is reported as held by another; after a granted try,
    // this descriptor's own lock does not count as another's.
    EXPECT_EQ(TryLockRange(fd.Get(), c.wantedStart, 1, c.wanted), c.granted);
    EXPECT_EQ(IsRangeLockedByOther(fd.Get(), c.wantedStart, 1, c.wanted), !c.granted);
  }
}

TEST(FileLock, TwoOpensInOneProcessConflictLikeTwoStations) {
  // Classic record locks never conflict inside one process; these must.
  TTempDir dir;
  const std::string path = dir.Write("DATA.DIA", "");
  // Two separate opens of the same path in one process; the lock taken through one must shut out
  // the other.
  TFileDescriptor first = OpenFile(path, O_RDWR), second = OpenFile(path, O_RDWR);
  ASSERT_TRUE(TryLockRange(first.Get(), 5, 1, LockMode::Exclusive));
  EXPECT_FALSE(TryLockRange(second.Get(), 5, 1, LockMode::Exclusive));
  // Once first releases byte 5, second can take it.
  UnlockRange(first.Get(), 5, 1);
  EXPECT_TRUE(TryLockRange(second.Get(), 5, 1, LockMode::Exclusive));
}

TEST(FileLock, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  // Classic record locks vanish when any descriptor of the file is closed.
  TTempDir dir;
  const std::string path = dir.Write("DATA.DIA", "");
  TFileDescriptor holder = OpenFile(path, O_RDWR);
  ASSERT_TRUE(TryLockRange(holder.Get(), 0, 1, LockMode::Exclusive));
  // Opens and at once closes an extra descriptor of the same file; the lock held through holder
  // must survive that.
  OpenFile(path, O_RDONLY).Reset();
  EXPECT_EQ(ProbeFromOtherProcess(path, 0, 1, LockMode::Exclusive), "busy");
  // Closing the descriptor that holds the lock drops it, so a new process can now take the byte.
  holder.Reset();
  EXPECT_EQ(ProbeFromOtherProcess(path, 0, 1, LockMode::Exclusive), "locked");
}

TEST(FileLock, HolderKilledWithSigkillReleasesItsLock) {
  TTempDir dir;
  const std::string path = dir.Write("DATA.DIA", "");
  // Both sides ask for start 0 and length 0; the expectations show that these two requests
  // conflict while the child is alive.
  auto holder = HoldRange(path, 0, 0, LockMode::Exclusive);
  TFileDescriptor fd = OpenFile(path, O_RDWR);
  ASSERT_FALSE(TryLockRange(fd.Get(), 0, 0, LockMode::Exclusive));
  // The following try has no retry loop, so the test relies on the lock being gone once Kill
  // returns.
  holder->Kill();
  EXPECT_TRUE(TryLockRange(fd.Get(), 0, 0, LockMode::Exclusive));
}

TEST(LockFile, LiveHolderKeepsOthersOutAndAKilledHolderLeavesAStaleFile) {
  TTempDir dir;
  const std::string path = dir.File("OPTIONS.LOK");
  TChildProcess holder({HelperPath("platform_lock_helper"), "lockfile", path});
  ASSERT_EQ(holder.ReadLine(), "locked");
  // IsLockFileHeld only asks and takes nothing; TryAcquire returns an empty optional while another
  // process holds the file.
  EXPECT_TRUE(IsLockFileHeld(path));
  EXPECT_FALSE(THeldLockFile::TryAcquire(path, LockMode::Exclusive).has_value());

  holder.Kill();
  EXPECT_TRUE(dir.Exists("OPTIONS.LOK")) << "a crashed holder cannot remove its file";
  EXPECT_FALSE(IsLockFileHeld(path)) << "an unlocked lock file is stale, whatever its age";
  // Acquiring succeeds even though the killed holder's file is still on disk.
  auto taken = THeldLockFile::TryAcquire(path, LockMode::Exclusive);
  ASSERT_TRUE(taken.has_value());
  EXPECT_TRUE(IsLockFileHeld(path));
}

TEST(LockFile, ReleaseWithRemovalDeletesTheFileBeforeOthersGetIn) {
  TTempDir dir;
  const std::string path = dir.File("OPTIONS.LOK");
  TChildProcess holder({HelperPath("platform_lock_helper"), "lockfile", path});
  ASSERT_EQ(holder.ReadLine(), "locked");
  // The helper answers "release" by calling Release(true), which removes the file before the
  // process exits with 0.
  holder.WriteLine("release");
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_FALSE(dir.Exists("OPTIONS.LOK"));
  EXPECT_FALSE(IsLockFileHeld(path));
}

TEST(LockFile, SharedHoldersCoexistButKeepAnExclusiveOneOut) {
  TTempDir dir;
  const std::string path = dir.File("vantora.lok");
  auto first = THeldLockFile::TryAcquire(path, LockMode::Shared);
  auto second = THeldLockFile::TryAcquire(path, LockMode::Shared);
  ASSERT_TRUE(first && second);
  // Two shared holders are still present, so an exclusive try must fail.
  EXPECT_FALSE(THeldLockFile::TryAcquire(path, LockMode::Exclusive).has_value());
  first->Release(true);  // a shared holder never removes the file
  EXPECT_TRUE(dir.Exists("vantora.lok"));
  // first was already released without removing the file; resetting second drops the last holder,
  // so the exclusive try now succeeds.
  second.reset();
  EXPECT_TRUE(THeldLockFile::TryAcquire(path, LockMode::Exclusive).has_value());
}
