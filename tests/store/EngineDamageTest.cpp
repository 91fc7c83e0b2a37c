// Damaged Fileblocks: each damage gives a numbered error, never a crash, a
// hang, a live record overwritten or a write outside the files.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "FileblockWalk.h"
#include "StoreTestUtil.h"
#include "support/TempDir.h"

namespace {

using namespace store;
using storetest::GetI32;
using storetest::PutI32;

// Each record slot is 32 bytes, and the data file's header occupies the region of slot 0, so slot
// n starts at byte n * 32.
constexpr int32_t kRecordSize = 32;
constexpr int kKeyLen = 8;
// An index page is a 6-byte head plus up to 62 items, each of 9 bytes plus the key: 6 + 62 * 17 =
// 1060 bytes.
constexpr int kPageBytes = 6 + 62 * (kKeyLen + 9);
// One index slot holds a page for each of the two keys, 2120 bytes, so page n of key k starts at n
// * 2120 + (k - 1) * 1060.
constexpr int kSlotBytes = 2 * kPageBytes;

// Raw bytes of the two files, copied and damaged in memory before being written to a fresh
// directory.
struct TFiles {
  std::string Dat;
  std::string Ix;
};

// 300 records, 20 of them deleted; key 1 unique with half its entries removed
// again (so that it has free pages), key 2 with duplicates.
TFiles MakeBase(const testsupport::TTempDir& dir) {
  const std::string name = dir.File("BASE");
  // Flag 0 makes key 1 unique and flag 1 lets key 2 hold duplicates; both keys are 8 bytes.
  MakeFileBlock(name, kRecordSize, 2, {{kKeyLen, 0}, {kKeyLen, 1}});
  TFileBlockHandle fb = AttachFileBlock(name, false, false);
  std::vector<char> rec(kRecordSize);
  // With nothing deleted yet, AddRecord hands out refs 1 to 300 in order, and the removals below
  // rely on ref == i.
  for (int i = 1; i <= 300; ++i) {
    std::fill(rec.begin(), rec.end(), static_cast<char>('A' + i % 26));
    const int32_t ref = AddRecord(fb, rec.data());
    InsertKey(fb, 1, ref, "K" + std::to_string(1000 + i));
    InsertKey(fb, 2, ref, "D" + std::to_string(i % 7));
  }
  // Removes the 150 odd-numbered key 1 entries, so key 1 keeps 150 entries and gains free pages.
  for (int i = 1; i <= 300; i += 2) RemoveKey(fb, 1, i, "K" + std::to_string(1000 + i));
  // Deletes records 100, 110, ... 290, twenty in all, while leaving their key entries in both
  // indexes.
  for (int i = 10; i < 30; ++i) DeleteRecord(fb, i * 10);
  DetachFileBlock(fb);
  // EXPECT rather than ASSERT, because ASSERT_* can only be used in a function returning void.
  EXPECT_TRUE(EngineOK()) << EngineResult();
  // Read after the detach so that the stored headers are the flushed ones.
  return {dir.Read("BASE.DAT"), dir.Read("BASE.IX")};
}

// Each key's index header sits in slot 0 at that key's page position, with the root page number 16
// bytes in: offset 16 for key 1 and 1076 for key 2.
int32_t Root(const TFiles& f, int key) {
  return GetI32(f.Ix, static_cast<std::size_t>(key - 1) * kPageBytes + 16);
}
std::size_t PageAt(int32_t page, int key) {
  return static_cast<std::size_t>(page) * kSlotBytes +
         static_cast<std::size_t>(key - 1) * kPageBytes;
}

// One kind of damage: a label for the trace, a mutation of the base bytes, and the accepted first
// error numbers.
struct TDamage {
  const char* Name;
  std::function<void(TFiles&)> Apply;
  std::set<int> Expected;  // any of these as the first error
};

TEST(EngineDamage, EveryDamageGivesANumberedError) {
  // Single-user mode with 8 buffers, the fewest StartEngine accepts.
  storetest::TEngineScope engine(kNetModeSingle, 8);
  testsupport::TTempDir baseDir;
  const TFiles base = MakeBase(baseDir);
  // Offset 4 of key 1's header is its free page count; the free-chain damage below needs a chain
  // to corrupt.
  ASSERT_GT(GetI32(base.Ix, 4), 0) << "key 1 should have free pages";
  const std::vector<TDamage> damages = {
      {"data file cut in half",
       [](TFiles& f) { f.Dat.resize(f.Dat.size() / 2); },
       {kErrConsistency}},
      {"data file shorter than its header", [](TFiles& f) { f.Dat.resize(10); }, {kErrRead}},
      {"negative slot count", [](TFiles& f) { PutI32(f.Dat, 8, -5); }, {kErrConsistency}},
      {"free count above slot count",
       [](TFiles& f) { PutI32(f.Dat, 4, 100000); },
       {kErrConsistency}},
      {"free head past the slots", [](TFiles& f) { PutI32(f.Dat, 0, 7777); }, {kErrConsistency}},
      {"record size below the header", [](TFiles& f) { PutI32(f.Dat, 12, 3); }, {kErrConsistency}},
      {"250 keys", [](TFiles& f) { PutI32(f.Dat, 16, 250); }, {kErrTooManyKeys}},
      {"63 items per page", [](TFiles& f) { f.Ix[26] = 63; }, {kErrMaxPageSize}},
      {"page size not whole", [](TFiles& f) { PutI32(f.Ix, 12, kPageBytes + 1); }, {kErrPageSize}},
      {"root past the pages", [](TFiles& f) { PutI32(f.Ix, 16, 5000); }, {kErrConsistency}},
      {"entry count with no root", [](TFiles& f) { PutI32(f.Ix, 16, 0); }, {kErrConsistency}},
      {"index file cut", [](TFiles& f) { f.Ix.resize(f.Ix.size() / 2); }, {kErrConsistency}},
      {"index file gone", [](TFiles& f) { f.Ix.clear(); }, {kErrFileNotFound}},
      {"root page with 500 items",
       [](TFiles& f) { PutI32(f.Ix, PageAt(Root(f, 2), 2), 500); },
       {kErrConsistency}},
      {"inner page without items",  // found by the fuzz target: a neighbour index of -1
       [](TFiles& f) { f.Ix[PageAt(Root(f, 2), 2)] = 0; },
       {kErrConsistency}},
      {"child page number absurd",
       [](TFiles& f) { PutI32(f.Ix, PageAt(Root(f, 2), 2) + 2, 999999); },
       {kErrConsistency}},
      {"child page is the root itself",
       [](TFiles& f) { PutI32(f.Ix, PageAt(Root(f, 2), 2) + 2, Root(f, 2)); },
       {kErrConsistency}},
      {"leaf key longer than the key",
       [](TFiles& f) {
         // Offset 2 of key 2's root page holds the first child page number, the page left of the
         // root's first item.
         const int32_t leaf = GetI32(f.Ix, PageAt(Root(f, 2), 2) + 2);
         // Each item starts 6 bytes into the page, holding a 4-byte ref and a 4-byte child before
         // the key's length byte; 30 exceeds the key length of 8.
         f.Ix[PageAt(leaf, 2) + 6 + 8] = 30;
       },
       {kErrConsistency}},
      {"cycle in the page free chain",
       [](TFiles& f) {
         // Key 1's header holds the free page chain head at offset 0, and each free page links to
         // the next in its first 4 bytes.
         const int32_t head = GetI32(f.Ix, 0);
         PutI32(f.Ix, PageAt(head, 1), head);  // the first free page links to itself
         // A count of 3 makes the chain promise more pages than the one-page loop holds.
         PutI32(f.Ix, 4, 3);
       },
       {kErrConsistency}},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.Name);
    testsupport::TTempDir dir;
    // Every damage starts from an undamaged copy of the base, so the damages never add up.
    TFiles files = base;
    damage.Apply(files);
    dir.Write("BASE.DAT", files.Dat);
    // The index file is not written at all when it is empty, which is how "index file gone" gives
    // kErrFileNotFound.
    if (!files.Ix.empty()) dir.Write("BASE.IX", files.Ix);
    const storetest::TWalkResult walk = storetest::WalkFileblock(dir.File("BASE"));
    EXPECT_FALSE(walk.Runaway);
    // The error's name is streamed so a failure shows which error came first.
    EXPECT_TRUE(damage.Expected.count(walk.FirstError) > 0)
        << storetest::ErrorName(walk.FirstError);
    // Nothing written beyond what three added records and their keys need.
    EXPECT_LE(dir.Read("BASE.DAT").size(),
              std::max(files.Dat.size(), base.Dat.size()) + 3 * kRecordSize);
    // With no index file there is no base size to compare against, so the bound is checked only
    // when one was written.
    if (!files.Ix.empty()) {
      EXPECT_LE(dir.Read("BASE.IX").size(), base.Ix.size() + 2 * kSlotBytes);
    }
  }
}

TEST(EngineDamage, CycleInRecordChainNeverOverwritesALiveRecord) {
  storetest::TEngineScope engine(kNetModeSingle, 8);
  testsupport::TTempDir dir;
  const std::string name = dir.File("CHAIN");
  // A block with no keys, so only the deleted-record chain is exercised.
  MakeFileBlock(name, kRecordSize, 0, {});
  TFileBlockHandle fb = AttachFileBlock(name, false, false);
  std::vector<char> rec(kRecordSize);
  for (int i = 1; i <= 10; ++i) {
    std::fill(rec.begin(), rec.end(), static_cast<char>('0' + i));
    AddRecord(fb, rec.data());
  }
  // Deleting 5 then 9 leaves the chain 9 -> 5 -> end, the stack that
  // DeletedRecordsFormAStackInTheirFirstBytes checks.
  DeleteRecord(fb, 5);
  DeleteRecord(fb, 9);
  DetachFileBlock(fb);
  ASSERT_ENGINE_OK();
  // 9 -> 5 -> 9 ... with a count that promises three free slots.
  std::string dat = dir.Read("CHAIN.DAT");
  // Slot 5's link now points back to 9, closing the loop, while the header's free head still
  // starts it at 9.
  PutI32(dat, 5 * kRecordSize, 9);
  PutI32(dat, 4, 3);
  dir.Write("CHAIN.DAT", dat);
  // The damage is not refused at attach; the engine must notice it while handing out slots.
  fb = AttachFileBlock(name, false, false);
  ASSERT_ENGINE_OK();
  std::set<int32_t> handedOut;
  int error = 0;
  // At most five adds, stopping at the first error: 9 and 5 are handed out, and reaching 9 again
  // must give the error instead of a repeat.
  for (int i = 0; i < 5 && error == 0; ++i) {
    std::fill(rec.begin(), rec.end(), 'N');
    const int32_t ref = AddRecord(fb, rec.data());
    error = EngineResult();
    if (error == 0) {
      EXPECT_TRUE(handedOut.insert(ref).second) << "slot " << ref << " handed out twice";
    }
  }
  EXPECT_EQ(error, kErrConsistency);
  // Every slot that was not handed out must still hold its original fill.
  for (int32_t ref = 1; ref <= 10; ++ref) {
    if (handedOut.count(ref) > 0) continue;
    GetRecord(fb, ref, rec.data());
    // Byte 4 is checked because the first 4 bytes of each record are reserved and stored as 0.
    EXPECT_EQ(rec[4], static_cast<char>('0' + ref)) << "live record " << ref << " overwritten";
  }
  DetachFileBlock(fb);
}

// Rebuilding after damage to the data file: the file is never made shorter,
// and a record slot that cannot be placed is copied whole to the side file
// and reported, never silently turned into a free slot.
TEST(EngineDamage, RebuildNeverShortensTheDataFileOrFreesARecordUnreported) {
  storetest::TEngineScope engine(kNetModeSingle, 8);
  // 60 records with one key each; 10 deleted the way a store deletes (key
  // first, then the record), so the index and the deleted chain agree.
  testsupport::TTempDir baseDir;
  const std::string baseName = baseDir.File("BASE");
  // One unique 8-byte key.
  MakeFileBlock(baseName, kRecordSize, 1, {{kKeyLen, 0}});
  TFileBlockHandle made = AttachFileBlock(baseName, false, false);
  std::vector<char> rec(kRecordSize);
  for (int i = 1; i <= 60; ++i) {
    std::fill(rec.begin(), rec.end(), static_cast<char>('A' + i % 26));
    InsertKey(made, 1, AddRecord(made, rec.data()), "K" + std::to_string(1000 + i));
  }
  // Deletes records 5, 10, ... 50, ten in all, leaving 50 active.
  for (int i = 5; i <= 50; i += 5) {
    RemoveKey(made, 1, i, "K" + std::to_string(1000 + i));
    DeleteRecord(made, i);
  }
  DetachFileBlock(made);
  ASSERT_ENGINE_OK();
  const TFiles base{baseDir.Read("BASE.DAT"), baseDir.Read("BASE.IX")};
  // Bytes of a slot as they sit in the data file; n is shortened for a slot the damage cut short.
  const auto slotBytes = [&](const std::string& dat, int32_t slot, std::size_t n = kRecordSize) {
    return dat.substr(static_cast<std::size_t>(slot) * kRecordSize, n);
  };
  struct TCase {
    const char* Name;
    std::function<void(std::string&)> Apply;
    bool Judge;         // the caller recognises a record in the slot's bytes
    int32_t Slot;       // the slot the damage is in
    bool SetAside;      // reported and copied to the side file
    std::size_t Bytes;  // how many bytes of it were there
  };
  // Cutting 5 bytes leaves slot 60 with 27 bytes; writing 1 into slot 42's reserved word makes
  // that live record look like a chain link.
  const TCase cases[] = {
      {"the last record cut short", [](std::string& d) { d.resize(d.size() - 5); }, true, 60, true,
       kRecordSize - 5},
      {"a live record's header reads as a link, no judge",
       [](std::string& d) { PutI32(d, 42 * kRecordSize, 1); }, false, 42, true, kRecordSize},
      {"a live record's header reads as a link, recognised",
       [](std::string& d) { PutI32(d, 42 * kRecordSize, 1); }, true, 42, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TTempDir dir;
    std::string dat = base.Dat;
    c.Apply(dat);
    dir.Write("BASE.DAT", dat);
    dir.Write("BASE.IX", base.Ix);
    // The judge accepts only full 32-byte slots, so the cut slot 60 is set aside even though its
    // case has Judge true.
    const TSlotJudge judge = [&](const uint8_t*, std::size_t size) {
      return c.Judge && size == kRecordSize;
    };
    TFileBlockHandle fb =
        RebuildKeys(dir.File("BASE"), kRecordSize, 1, {{kKeyLen, 0}}, false, judge);
    ASSERT_ENGINE_OK();
    const TRebuildReport report = LastRebuildReport();
    EXPECT_EQ(report.HeaderActive, 50);
    // A slot that was set aside is no longer counted as active, giving 49 instead of the header's
    // 50.
    EXPECT_EQ(ActiveRecords(fb), c.SetAside ? 49 : 50) << "deleted slots stay deleted";
    DetachFileBlock(fb);
    EXPECT_GE(dir.Read("BASE.DAT").size(), dat.size());
    ASSERT_EQ(report.SetAside.size(), c.SetAside ? 1u : 0u);
    if (c.SetAside) {
      EXPECT_EQ(report.SetAside[0].Slot, c.Slot);
      std::ifstream in(report.SideFile, std::ios::binary);
      const std::string side((std::istreambuf_iterator<char>(in)), {});
      // The side file holds exactly the damaged slot's bytes, all 27 of them for the cut record.
      EXPECT_EQ(side, slotBytes(dat, c.Slot, c.Bytes));
    } else {
      EXPECT_EQ(report.TakenBack, std::vector<int32_t>{c.Slot});
      // A recognised slot is taken back as live, so its reserved word is stored as 0 again.
      EXPECT_EQ(GetI32(dir.Read("BASE.DAT"), static_cast<std::size_t>(c.Slot) * kRecordSize), 0);
    }
  }
}

// A quick fuzz run: random damage anywhere in the two files, many times.
TEST(EngineDamage, RandomDamageNeverCrashesOrHangs) {
  storetest::TEngineScope engine(kNetModeSingle, 8);
  testsupport::TTempDir baseDir;
  const TFiles base = MakeBase(baseDir);
  // A fixed seed makes every run damage the same bytes.
  std::mt19937 rng(2026);
  int errors = 0;
  for (int round = 0; round < 300; ++round) {
    TFiles files = base;
    // One round in three damages the data file and the other two damage the index file.
    std::string& target = round % 3 == 0 ? files.Dat : files.Ix;
    const int flips = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < flips; ++i) {
      // Headers and the first pages are where damage matters most.
      const std::size_t limit =
          std::min<std::size_t>(target.size(), i % 2 == 0 ? 64 : target.size());
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, limit - 1)(rng);
      // A random byte may equal the old one, so some rounds leave a file unchanged.
      target[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    testsupport::TTempDir dir;
    dir.Write("BASE.DAT", files.Dat);
    dir.Write("BASE.IX", files.Ix);
    const storetest::TWalkResult walk = storetest::WalkFileblock(dir.File("BASE"));
    // ASSERT stops the loop at the first runaway walk, and the round number tells which damage
    // caused it.
    ASSERT_FALSE(walk.Runaway) << "round " << round;
    if (walk.FirstError != 0) {
      ++errors;
      // Every error the walk reports must have a text of its own.
      EXPECT_FALSE(EngineErrorText(walk.FirstError).empty()) << walk.FirstError;
    }
    ASSERT_LE(dir.Read("BASE.IX").size(), base.Ix.size() + 4 * kSlotBytes) << "round " << round;
  }
  // More than a third of the 300 rounds must end in an error.
  EXPECT_GT(errors, 100);
}

}  // namespace
