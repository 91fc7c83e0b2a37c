// Real second processes on one Fileblock in network mode: two stations
// inserting and reading each other's keys (the change maps keep their page
// caches right), and a station killed with SIGKILL in the middle of its work
// (nothing it was told was stored is lost; the next open reports 10010 when
// the kill fell inside a change, and a rebuild restores every key).

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "CrashRecord.h"
#include "StoreTestUtil.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using namespace store;
using testsupport::HelperPath;
using testsupport::TChildProcess;

TEST(EngineStations, TwoProcessesSeeEachOthersKeys) {
  testsupport::TTempDir dir;
  const std::string name = dir.File("SHARED");
  {
    storetest::TEngineScope engine;
    MakeFileBlock(name, 128, 2, {{16, 0}, {16, 1}});
    ASSERT_ENGINE_OK();
  }
  constexpr int kCount = 150;
  TChildProcess a({HelperPath("store_station"), "peer", name, "A", std::to_string(kCount)});
  TChildProcess b({HelperPath("store_station"), "peer", name, "B", std::to_string(kCount)});
  const auto readyA = a.ReadLine(30000);
  const auto readyB = b.ReadLine(30000);
  ASSERT_TRUE(readyA && readyA->rfind("ready ", 0) == 0) << readyA.value_or("(nothing)");
  ASSERT_TRUE(readyB && readyB->rfind("ready ", 0) == 0) << readyB.value_or("(nothing)");
  EXPECT_NE(*readyA, *readyB) << "both stations claimed the same workstation number";
  a.WriteLine("go");
  b.WriteLine("go");
  EXPECT_EQ(a.ReadLine(120000).value_or("(nothing)"), "done");
  EXPECT_EQ(b.ReadLine(120000).value_or("(nothing)"), "done");
  // Each station still has pages of both keys cached from its own last
  // insert; the other's later inserts must reach it all the same.
  a.WriteLine("check " + std::to_string(2 * kCount) + " B " + std::to_string(kCount));
  b.WriteLine("check " + std::to_string(2 * kCount) + " A " + std::to_string(kCount));
  EXPECT_EQ(a.ReadLine(60000).value_or("(nothing)"), "ok");
  EXPECT_EQ(b.ReadLine(60000).value_or("(nothing)"), "ok");
  a.CloseInput();
  b.CloseInput();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);

  storetest::TEngineScope engine;
  TFileBlockHandle fb = AttachFileBlock(name, false, true);
  ASSERT_ENGINE_OK();
  EXPECT_EQ(ActiveRecords(fb), 2 * kCount);
  EXPECT_EQ(VerifyKey(fb, 1).Entries, 2 * kCount);
  EXPECT_EQ(VerifyKey(fb, 2).Entries, 2 * kCount);
  DetachFileBlock(fb);
  ASSERT_ENGINE_OK();
}

// Records of the set-up: some live, some deleted, so that the child reuses slots.
std::map<int32_t, std::vector<uint8_t>> Prepare(const std::string& name, uint32_t seed) {
  std::map<int32_t, std::vector<uint8_t>> live;
  MakeFileBlock(name, storetest::kCrashRecordSize, 3, storetest::CrashKeys());
  TFileBlockHandle fb = AttachFileBlock(name, false, true);
  EXPECT_TRUE(EngineOK());
  WriteLockBlock(fb);
  for (uint32_t i = 0; i < 30; ++i) {
    const auto rec = storetest::CrashRecord(seed, i);
    const int32_t ref = AddRecord(fb, rec.data());
    for (int k = 1; k <= 3; ++k) InsertKey(fb, k, ref, storetest::CrashKey(rec, k));
    live[ref] = rec;
  }
  for (int32_t ref : {3, 7, 8, 15, 22, 29}) {
    for (int k = 1; k <= 3; ++k) RemoveKey(fb, k, ref, storetest::CrashKey(live[ref], k));
    DeleteRecord(fb, ref);
    live.erase(ref);
  }
  EXPECT_TRUE(EngineOK()) << EngineResult();
  ReleaseBlockLock(fb);
  DetachFileBlock(fb);
  EXPECT_TRUE(EngineOK()) << EngineResult();
  return live;
}

TEST(EngineStations, KilledStationLosesNoStoredRecord) {
  constexpr int kTrials = 20;
  int dirtyOpens = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    testsupport::TTempDir dir;
    const std::string name = dir.File("CRASH");
    const uint32_t childSeed = 5000u + static_cast<uint32_t>(trial);
    std::mt19937 rng(static_cast<unsigned>(trial) + 1);
    std::map<int32_t, std::vector<uint8_t>> expected;
    {
      storetest::TEngineScope engine;
      expected = Prepare(name, 100u + static_cast<uint32_t>(trial));
    }
    {
      TChildProcess child({HelperPath("store_station"), "crash", name, std::to_string(childSeed)});
      ASSERT_EQ(child.ReadLine(30000).value_or("(nothing)"), "ready");
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(500, 40000)(rng)));
      child.Kill();
      while (auto line = child.ReadLine(200)) {
        std::istringstream in(*line);
        std::string word;
        uint32_t index = 0;
        int32_t ref = 0;
        in >> word >> index >> ref;
        ASSERT_EQ(word, "added") << *line;
        expected[ref] = storetest::CrashRecord(childSeed, index);
      }
    }

    storetest::TEngineScope engine;
    TFileBlockHandle fb = AttachFileBlock(name, false, true);
    if (EngineResult() == kErrDefect) {
      ++dirtyOpens;
      fb = RebuildKeys(name, storetest::kCrashRecordSize, 3, storetest::CrashKeys(), true);
      ASSERT_ENGINE_OK();
      WriteLockBlock(fb);
      std::vector<uint8_t> rec(storetest::kCrashRecordSize);
      for (int32_t ref = 1; ref < SlotTotal(fb); ++ref) {
        GetRecord(fb, ref, rec.data(), true);
        if (storetest::RecordWord(rec, 0) != 0) continue;
        for (int k = 1; k <= 3; ++k) InsertKey(fb, k, ref, storetest::CrashKey(rec, k));
        ASSERT_ENGINE_OK();
      }
      ReleaseBlockLock(fb);
      ASSERT_ENGINE_OK();
    } else {
      ASSERT_ENGINE_OK();
    }
    // Every record the child was told was stored is there, unchanged; every
    // stored record has all its keys and the keys hold nothing else.
    std::vector<uint8_t> rec(storetest::kCrashRecordSize);
    for (const auto& [ref, content] : expected) {
      GetRecord(fb, ref, rec.data());
      ASSERT_ENGINE_OK();
      ASSERT_EQ(rec, content) << "record " << ref;
    }
    int32_t live = 0;
    for (int32_t ref = 1; ref < SlotTotal(fb); ++ref) {
      GetRecord(fb, ref, rec.data());
      if (storetest::RecordWord(rec, 0) != 0) continue;
      ++live;
      for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(HasKeyEntry(fb, k, ref, storetest::CrashKey(rec, k))) << ref << " key " << k;
    }
    EXPECT_EQ(ActiveRecords(fb), live);
    EXPECT_GE(live, static_cast<int32_t>(expected.size()));
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(VerifyKey(fb, k).Entries, live) << "key " << k;
      ASSERT_ENGINE_OK();
    }
    // The rebuilt deleted-record chain hands out free slots only.
    for (uint32_t i = 0; i < 10; ++i) {
      const auto extra = storetest::CrashRecord(9, i);
      AddRecord(fb, extra.data());
      ASSERT_ENGINE_OK();
    }
    for (const auto& [ref, content] : expected) {
      GetRecord(fb, ref, rec.data());
      ASSERT_EQ(rec, content) << "record " << ref << " overwritten";
    }
    DetachFileBlock(fb);
    ASSERT_ENGINE_OK();
  }
  // Most kills land inside a change; the repair path must have been taken.
  EXPECT_GT(dirtyOpens, 0);
  std::printf("%d of %d kills left the Fileblock marked for repair\n", dirtyOpens, kTrials);
}

}  // namespace
