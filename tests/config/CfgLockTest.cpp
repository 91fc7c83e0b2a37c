// The .LOK protocol of the flat files, against real second processes.

#include <gtest/gtest.h>

#include <string>

#include "CfgTestSeams.h"
#include "config/Cfg1.h"
#include "config/CfgUtil.h"
#include "platform/FileLock.h"
#include "support/TempDir.h"

using cfgtest::StartHelper;
using cfgtest::TVirtualClock;
using testsupport::TTempDir;

namespace {

// Counts the calls CfgUtil makes while it waits for a lock.
class TIdleCounter {
 public:
  // The lambda captures calls by reference, so the counted int must outlive this object; each call
  // CfgUtil makes to the idle callback while it waits adds one to it.
  explicit TIdleCounter(int& calls) {
    CfgUtil::SetLockIdleCallback([&calls] { ++calls; });
  }
  // Clearing the callback here means no later wait calls into a lambda whose captured variable has
  // gone out of scope.
  ~TIdleCounter() { CfgUtil::SetLockIdleCallback(nullptr); }
  // Copies are refused so that only the one object that set the callback clears it, and clears it
  // only once.
  TIdleCounter(const TIdleCounter&) = delete;
  TIdleCounter& operator=(const TIdleCounter&) = delete;
};

// Runs for either file class. A helper process holds the lock, and Lock(2000) must fail after
// pausing for exactly the whole timeout in positive steps. Once the helper has written and exited,
// Lock succeeds and sees the helper's value.
template <class TFile>
void ExpectLiveHolderKeepsUsOut(const std::string& family) {
  SCOPED_TRACE(family);
  TTempDir dir;
  const std::string path = dir.Write("SHARED.INI", "k=0\r\n");
  // The helper is asked to hold the lock and set k to "holder". It answers "locked" once it holds
  // the lock, and "done" after it gets "go".
  auto holder = StartHelper({family, path, "hold", "k", "holder"});
  ASSERT_EQ(holder->ReadLine(), "locked");

  int idleCalls = 0;
  TIdleCounter idle(idleCalls);
  TFile file(path, true, false);
  {
    // The clock lives only for the waiting call, so Sleeps() lists just the pauses Lock made.
    TVirtualClock clock;
    EXPECT_FALSE(file.Lock(2000));
    int waited = 0;
    for (int ms : clock.Sleeps()) {
      EXPECT_GT(ms, 0);  // never spins
      if (family == "cfg1") {
        // With 500 ms per pause, a 2000 ms timeout means four pauses: 4 × 500 = 2000.
        EXPECT_EQ(ms, 500);
      }
      waited += ms;
    }
    EXPECT_EQ(waited, 2000);  // the whole timeout, on the monotonic clock
    if (family == "cfgutil") {
      // CfgUtil calls the idle callback once for each pause.
      EXPECT_EQ(idleCalls, static_cast<int>(clock.Sleeps().size()));
    }
  }
  EXPECT_FALSE(file.Locked());

  holder->WriteLine("go");
  EXPECT_EQ(holder->ReadLine(), "done");
  // Waiting for exit code 0 makes sure the helper has released the lock before we try again.
  EXPECT_EQ(holder->Wait(), 0);
  ASSERT_TRUE(file.Lock(2000));
  EXPECT_EQ(file.ReadString("k", ""), "holder");  // loaded when the lock was taken
  file.Unlock();
}

TEST(ConfigLock, LiveHolderInAnotherProcessKeepsLockFalseUntilItEnds) {
  ExpectLiveHolderKeepsUsOut<Cfg1::TConfigFile>("cfg1");
  ExpectLiveHolderKeepsUsOut<CfgUtil::TConfigFile>("cfgutil");
}

TEST(ConfigLock, LockFileOfAKilledHolderIsTakenOverWithoutWaiting) {
  TTempDir dir;
  const std::string path = dir.Write("SHARED.INI", "k=0\r\n");
  // The helper is killed before it ever gets "go", so it never releases the lock and its .LOK file
  // stays on disk.
  auto holder = StartHelper({"cfg1", path, "hold", "k", "never"});
  ASSERT_EQ(holder->ReadLine(), "locked");
  holder->Kill();
  ASSERT_TRUE(dir.Exists("SHARED.LOK"));  // stale: nobody holds it

  TVirtualClock clock;
  Cfg1::TConfigFile file(path, true, false);
  EXPECT_TRUE(file.Lock(5000));
  EXPECT_TRUE(clock.Sleeps().empty());
  file.Unlock();
  EXPECT_FALSE(dir.Exists("SHARED.LOK"));
}

TEST(ConfigLock, TwoProcessesCountingUnderTheLockLoseNoUpdate) {
  TTempDir dir;
  const std::string path = dir.Write("COUNT.INI", "n=0\r\n");
  // Each helper increments n 25 times under the lock. A result of 50 shows that no
  // read-modify-write of one process overlapped one of the other.
  constexpr int kEach = 25;
  auto a = StartHelper({"cfgutil", path, "count", "n", std::to_string(kEach)});
  auto b = StartHelper({"cfgutil", path, "count", "n", std::to_string(kEach)});
  EXPECT_EQ(a->ReadLine(60000), "done");
  EXPECT_EQ(b->ReadLine(60000), "done");
  EXPECT_EQ(a->Wait(), 0);
  EXPECT_EQ(b->Wait(), 0);
  EXPECT_EQ(Cfg1::TConfigFile(path, false, false).ReadInteger("n", -1), 2 * kEach);
}

TEST(ConfigLock, LockFileNamesTheFileAndGoesAtUnlock) {
  TTempDir dir;
  const std::string path = dir.Write("Prog.ini", "");
  CfgUtil::TConfigFile file(path, true, false);
  ASSERT_TRUE(file.Lock(0));
  EXPECT_TRUE(file.Lock(0));  // already held
  // The lock file takes the .ini file's stem with a .LOK extension. It holds the full path
  // followed directly by "is locked" and CR LF.
  EXPECT_EQ(dir.Read("Prog.LOK"), path + "is locked\r\n");
  file.Unlock();
  EXPECT_FALSE(dir.Exists("Prog.LOK"));
  file.Unlock();  // without the lock: nothing
}

TEST(ConfigLock, LockFileSpelledInAnotherCaseIsTheSameLock) {
  TTempDir dir;
  const std::string path = dir.Write("Prog.ini", "");
  auto other =
      platform::THeldLockFile::TryAcquire(dir.File("prog.lok"), platform::LockMode::Exclusive);
  ASSERT_TRUE(other);
  EXPECT_FALSE(Cfg1::TConfigFile(path, true, false).Lock(0));
  other->Release(true);
  EXPECT_TRUE(Cfg1::TConfigFile(path, true, false).Lock(0));
}

TEST(ConfigLock, WritesWhileLockedWaitForUnlock) {
  TTempDir dir;
  const std::string path = dir.Write("A.INI", "k=1\r\n");
  Cfg1::TConfigFile file(path, true, false);
  ASSERT_TRUE(file.Lock(0));
  // While the lock is held, writes stay in memory. Unlock then writes both values, in the order
  // they were made.
  file.WriteString("k", "2");
  file.WriteString("j", "3");
  EXPECT_EQ(dir.Read("A.INI"), "k=1\r\n");
  EXPECT_EQ(file.ReadString("k", ""), "2");  // no reload while locked
  file.Unlock();
  EXPECT_EQ(dir.Read("A.INI"), "k=2\r\nj=3\r\n");
}

}  // namespace
