// The engine's edge cases and numbered errors: the stored bytes of the
// deleted-record chain and of a first split, creation limits, dirty files,
// the 51st station, refused deletes, the rebuild's recount, and TTable's
// exceptions.

#include <dirent.h>
#include <gtest/gtest.h>

#include <vector>

#include "StoreTestUtil.h"
#include "store/IsamTool.h"
#include "support/TempDir.h"

namespace {

using namespace store;
using storetest::GetI32;
using storetest::PutI32;

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir
// holds; only differences between two counts are used.
int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

class EngineEdge : public ::testing::Test {
 protected:
  // Creates and attaches the block under name_, by default in network mode.
  TFileBlockHandle Make(const TKeyLayout& keys, int32_t recordSize = 32, bool net = true) {
    MakeFileBlock(name_, recordSize, static_cast<int>(keys.size()), keys);
    EXPECT_TRUE(EngineOK()) << EngineResult();
    TFileBlockHandle fb = AttachFileBlock(name_, false, net);
    EXPECT_TRUE(EngineOK()) << EngineResult();
    return fb;
  }
  int32_t Add(TFileBlockHandle fb, char fill) {
    std::vector<char> rec(32, fill);
    return AddRecord(fb, rec.data());
  }
  testsupport::TTempDir dir_;
  // Must be declared after dir_, since members are initialised in declaration order and name_ uses
  // dir_.
  std::string name_ = dir_.File("EDGE");
  // Declared last, so it is destroyed first, before name_ and dir_.
  storetest::TEngineScope engine_;
};

TEST_F(EngineEdge, DeletedRecordsFormAStackInTheirFirstBytes) {
  TFileBlockHandle fb = Make({{8, 0}});
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(Add(fb, static_cast<char>('a' + i)), i);
  DeleteRecord(fb, 5);
  DeleteRecord(fb, 9);
  ASSERT_ENGINE_OK();
  // Sync so that the header in the file matches the engine's state before its bytes are read.
  SyncFileBlock(fb);
  const std::string dat = dir_.Read("EDGE.DAT");
  EXPECT_EQ(GetI32(dat, 0), 9);   // FreeHead
  EXPECT_EQ(GetI32(dat, 4), 2);   // FreeCount
  EXPECT_EQ(GetI32(dat, 8), 10);  // SlotCount
  // Record size, key count and the dirty byte follow the three chain words.
  EXPECT_EQ(GetI32(dat, 12), 32);
  EXPECT_EQ(GetI32(dat, 16), 1);
  EXPECT_EQ(dat[20], 0);
  // Deleted slots link through their first word: 9 points to 5, and 5 ends the chain with -1.
  EXPECT_EQ(GetI32(dat, 9 * 32), 5);
  EXPECT_EQ(GetI32(dat, 5 * 32), -1);
  EXPECT_EQ(ActiveRecords(fb), 8);
  // SlotTotal is one more than the stored slot count of 10.
  EXPECT_EQ(SlotTotal(fb), 11);
  // Slots come back in stack order, 9 then 5, and only then is slot 11 appended.
  EXPECT_EQ(Add(fb, 'z'), 9);
  EXPECT_EQ(Add(fb, 'z'), 5);
  EXPECT_EQ(Add(fb, 'z'), 11);
  DetachFileBlock(fb);
}

TEST_F(EngineEdge, RefusedRecordOperationsChangeNothing) {
  TFileBlockHandle fb = Make({{8, 0}});
  for (int i = 1; i <= 3; ++i) Add(fb, 'r');
  DeleteRecord(fb, 2);
  ASSERT_ENGINE_OK();
  struct TCase {
    const char* Fault;
    int32_t Ref;
    int Expected;
  };
  // A second delete of one slot would put it on the chain twice: two later
  // AddRecord calls would hand out the same slot.
  for (const TCase& c :
       {TCase{"delete twice", 2, kErrDeleteRange}, TCase{"delete 0", 0, kErrDeleteRange},
        TCase{"delete past the end", 4, kErrDeleteRange}}) {
    DeleteRecord(fb, c.Ref);
    EXPECT_ENGINE(c.Expected) << c.Fault;
  }
  std::vector<char> rec(32, 'x');
  // Ref 0 is refused for reading.
  GetRecord(fb, 0, rec.data());
  EXPECT_ENGINE(kErrRecordZero);
  PutRecord(fb, 2, rec.data());  // a deleted slot belongs to the chain
  EXPECT_ENGINE(kErrRecordZero);
  // None of the refused calls changed the count: three added minus one deleted.
  EXPECT_EQ(ActiveRecords(fb), 2);
  EXPECT_EQ(Add(fb, 'n'), 2);
  // Slot 2 came back from the chain, so the next add appends slot 4.
  EXPECT_EQ(Add(fb, 'n'), 4);
  // The reserved first bytes are stored as 0 whatever the caller passes.
  GetRecord(fb, 4, rec.data());
  // Record 4 was written filled with 'n', yet its first 4 bytes read back as 0.
  EXPECT_EQ(GetI32(std::string(rec.begin(), rec.end()), 0), 0);
  DetachFileBlock(fb);
}

TEST_F(EngineEdge, CreationLimits) {
  struct TCase {
    const char* Fault;
    int32_t RecordSize;
    TKeyLayout Keys;
    int Expected;
  };
  const std::vector<TCase> cases = {
      {"record of 21 bytes accepted", 21, {{4, 0}}, 0},
      {"record of 20 bytes", 20, {{4, 0}}, kErrRecordLength},
      {"key length 0", 64, {{0, 0}}, kErrKeyTooLongMake},
      {"key length 41", 64, {{41, 0}}, kErrKeyTooLongMake},
      {"101 keys", 64, TKeyLayout(101, {4, 0}), kErrKeyCount},
      {"100 keys accepted", 64, TKeyLayout(100, {4, 0}), 0},
  };
  for (const TCase& c : cases) {
    // Each case reuses name_ and only creates, never attaching.
    MakeFileBlock(name_, c.RecordSize, static_cast<int>(c.Keys.size()), c.Keys);
    EXPECT_ENGINE(c.Expected) << c.Fault;
  }
}

TEST_F(EngineEdge, KeyOrderDuplicatesAndTooLongKeys) {
  TFileBlockHandle fb = Make({{6, 0}, {6, 1}});
  InsertKey(fb, 1, 1, "B");
  // An empty key is accepted and sorts first.
  InsertKey(fb, 1, 2, "");
  InsertKey(fb, 1, 3, "AB");
  InsertKey(fb, 1, 4, "A");
  InsertKey(fb, 1, 5, "\xE9");  // above 0x7F: after every ASCII letter
  ASSERT_ENGINE_OK();
  // In a unique key the same key text is refused even for another record.
  InsertKey(fb, 1, 6, "AB");
  EXPECT_ENGINE(kErrDuplicate);
  InsertKey(fb, 1, 7, "TOOLONG");
  EXPECT_ENGINE(kErrKeyTooLong);
  // The two refused inserts left no entry: five keys in, five counted.
  EXPECT_EQ(KeyEntries(fb, 1), 5);
  std::vector<std::string> order;
  // StepKey walks in unsigned byte order, with a prefix before its longer keys: "" < "A" < "AB" <
  // "B" < 0xE9.
  RewindKey(fb, 1);
  int32_t ref = 0;
  std::string key;
  while (StepKey(fb, 1, ref, key)) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"", "A", "AB", "B", "\xE9"}));

  for (int32_t r : {9, 4, 7}) InsertKey(fb, 2, r, "SAME");
  // In a duplicate key only the same pair of ref and key text is refused.
  InsertKey(fb, 2, 4, "SAME");
  EXPECT_ENGINE(kErrDuplicate);
  ASSERT_TRUE(SeekKey(fb, 2, ref, "SAME"));
  EXPECT_EQ(ref, 4);  // the smallest record number
  std::vector<int32_t> refs;
  while (StepKey(fb, 2, ref, key)) refs.push_back(ref);
  EXPECT_EQ(refs, (std::vector<int32_t>{7, 9}));  // the cursor goes on after the sought entry
  // A prefix of a stored key is not a match.
  EXPECT_FALSE(SeekKey(fb, 2, ref, "SAM"));
  EXPECT_ENGINE(kErrNoMatch);
  EXPECT_TRUE(HasKeyEntry(fb, 2, 9, "SAME"));
  EXPECT_FALSE(HasKeyEntry(fb, 2, 8, "SAME"));
  RemoveKey(fb, 1, 99, "B");  // the entry is the pair: another record's key stays
  EXPECT_ENGINE(kErrKeyNotFound);
  DetachFileBlock(fb);
}

TEST_F(EngineEdge, SixtyThreeIncreasingKeysSplitTheRootInTwo) {
  TFileBlockHandle fb = Make({{4, 0}});
  // Keys "0000" to "0062" with refs 1 to 63, one more than a page holds.
  for (int i = 0; i < 63; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%04d", i);
    InsertKey(fb, 1, i + 1, key);
  }
  ASSERT_ENGINE_OK();
  DetachFileBlock(fb);
  const std::string ix = dir_.Read("EDGE.IX");
  // 6 + 62 * (4 + 9) = 812 bytes per page with a 4-byte key.
  const int pageBytes = 6 + 62 * (4 + 9);
  ASSERT_EQ(GetI32(ix, 12), pageBytes);
  ASSERT_EQ(GetI32(ix, 8), 3);  // PageTotal
  const int32_t root = GetI32(ix, 16);
  // With one key, page n starts at n * pageBytes.
  const auto page = [&](int32_t n) { return ix.substr(static_cast<std::size_t>(n * pageBytes)); };
  const std::string rootPage = page(root);
  ASSERT_EQ(rootPage[0], 1);
  // The left child is at offset 2 of the page head and the right child at offset 4 of the first
  // item.
  const int32_t low = GetI32(rootPage, 2);
  const int32_t high = GetI32(rootPage, 6 + 4);
  EXPECT_EQ(GetI32(rootPage, 6), 32);  // the 32nd key moved up
  // The literal is split so that the hex escape \x04 does not swallow the following digits; "0031"
  // is the 32nd key, ref 32.
  EXPECT_EQ(rootPage.substr(6 + 8, 5), std::string("\x04"
                                                   "0031",
                                                   5));
  // 31 + 1 + 31 accounts for all 63 keys.
  EXPECT_EQ(page(low)[0], 31);
  EXPECT_EQ(page(high)[0], 31);
  EXPECT_EQ(GetI32(ix, 22), 63);                                   // EntryCount
  EXPECT_EQ(ix.size() % static_cast<std::size_t>(pageBytes), 0u);  // whole slots
}

TEST_F(EngineEdge, DirtyFileOpensWith10010AndLeavesNothingOpen) {
  TFileBlockHandle fb = Make({{8, 0}});
  Add(fb, 'd');
  DetachFileBlock(fb);
  std::string dat = dir_.Read("EDGE.DAT");
  // Sets the dirty byte that a clean detach leaves at 0.
  dat[20] = 1;
  dir_.Write("EDGE.DAT", dat);
  const int before = OpenDescriptors();
  for (bool net : {true, false}) {
    EXPECT_EQ(AttachFileBlock(name_, false, net), nullptr);
    EXPECT_ENGINE(kErrDefect);
    EXPECT_EQ(EngineErrorText(EngineResult()), "File defect, that can be corrected by reindexing");
  }
  // Neither refused attach, in either mode, left a descriptor open.
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(EngineEdge, FiftyFirstStationIsRefused) {
  TFileBlockHandle first = Make({{8, 0}});
  std::vector<TFileBlockHandle> stations{first};
  // Station numbers run from 1 to 50, so index 0 stays unused.
  std::vector<bool> taken(51, false);
  taken[static_cast<std::size_t>(Workstation(first))] = true;
  // 49 more attaches make 50 stations, each with a distinct number.
  for (int i = 1; i < 50; ++i) {
    stations.push_back(AttachFileBlock(name_, false, true));
    ASSERT_ENGINE_OK();
    const int w = Workstation(stations.back());
    ASSERT_TRUE(w >= 1 && w <= 50 && !taken[static_cast<std::size_t>(w)]) << w;
    taken[static_cast<std::size_t>(w)] = true;
  }
  EXPECT_EQ(AttachFileBlock(name_, false, true), nullptr);
  EXPECT_ENGINE(kErrTooManyStations);
  // Detaching a station frees its number, and the next attach is given that same number.
  const int freed = Workstation(stations[17]);
  DetachFileBlock(stations[17]);
  TFileBlockHandle again = AttachFileBlock(name_, false, true);
  ASSERT_ENGINE_OK();
  EXPECT_EQ(Workstation(again), freed);
}

TEST_F(EngineEdge, RebuildRecountsStaleHeaderAndKeepsTheDataFile) {
  TFileBlockHandle fb = Make({{8, 0}});
  for (int i = 0; i < 5; ++i) Add(fb, 'k');
  DeleteRecord(fb, 2);
  DetachFileBlock(fb);
  // As a crash leaves it: two more slots written (one live, one deleted) that
  // the header does not count yet, and the dirty mark.
  std::string dat = dir_.Read("EDGE.DAT");
  std::string live(32, 'L'), dead(32, 'D');
  PutI32(live, 0, 0);
  PutI32(dead, 0, -1);
  // Appends slots 6 and 7, one live with reserved word 0 and one marked deleted with -1.
  dat += live + dead;
  dat[20] = 1;
  dir_.Write("EDGE.DAT", dat);
  ASSERT_EQ(AttachFileBlock(name_, false, false), nullptr);
  ASSERT_EQ(EngineResult(), kErrDefect);

  fb = RebuildKeys(name_, 32, 1, {{8, 0}}, false);
  ASSERT_ENGINE_OK();
  // Rebuilding counts seven slots in the file, so SlotTotal becomes 8, one more than the slot
  // count.
  EXPECT_EQ(SlotTotal(fb), 8);
  // Records 1, 3, 4, 5 and the appended slot 6 are live.
  EXPECT_EQ(ActiveRecords(fb), 5);
  // Until the keys are back the Fileblock stays marked for repair.
  EXPECT_EQ(dir_.Read("EDGE.DAT")[20], 1);
  for (int32_t ref : {1, 3, 4, 5, 6}) InsertKey(fb, 1, ref, std::to_string(ref));
  SyncFileBlock(fb);
  // Inserting the keys and syncing clears the dirty byte.
  EXPECT_EQ(dir_.Read("EDGE.DAT")[20], 0);
  // The chain now holds exactly the two deleted slots.
  EXPECT_EQ(Add(fb, 'n') + Add(fb, 'n'), 2 + 7);
  EXPECT_EQ(Add(fb, 'n'), 8);
  DetachFileBlock(fb);
  const std::string after = dir_.Read("EDGE.DAT");
  // The appended live slot keeps its bytes through the rebuild.
  EXPECT_EQ(after.substr(6 * 32, 32), live);

  // Without a data file nothing is replaced.
  ASSERT_EQ(std::remove(dir_.File("EDGE.DAT").c_str()), 0);
  const std::string ix = dir_.Read("EDGE.IX");
  // Rebuilding with no data file fails and leaves the index file untouched.
  EXPECT_EQ(RebuildKeys(name_, 32, 1, {{8, 0}}, false), nullptr);
  EXPECT_ENGINE(kErrDataNotFound);
  EXPECT_EQ(dir_.Read("EDGE.IX"), ix);
  EXPECT_FALSE(dir_.Exists("EDGE.DAT"));
  EXPECT_EQ(AttachFileBlock(name_, false, false), nullptr);
  EXPECT_ENGINE(kErrDataNotFound);
}

TEST_F(EngineEdge, EngineStateErrors) {
  // The fixture's engine_ already started the engine, so a second start returns 0 and gives
  // kErrAlreadyStarted.
  EXPECT_EQ(StartEngine(kNetModeNetwork, 10), 0);
  EXPECT_ENGINE(kErrAlreadyStarted);
  StopEngine();
  ASSERT_ENGINE_OK();
  StopEngine();
  EXPECT_ENGINE(kErrNotStarted);
  // With too few buffers StartEngine returns 0; with 8 it returns the buffer count.
  EXPECT_EQ(StartEngine(kNetModeSingle, 7), 0);
  EXPECT_ENGINE(kErrTooFewBuffers);
  EXPECT_EQ(StartEngine(kNetModeSingle, 8), 8);
  MakeFileBlock(name_, 32, 1, {{8, 0}});
  // A network attach is refused by an engine started in single mode.
  EXPECT_EQ(AttachFileBlock(name_, false, true), nullptr);
  EXPECT_ENGINE(kErrNoNetMode);
  TFileBlockHandle ro = AttachFileBlock(name_, true, false);
  ASSERT_ENGINE_OK();
  std::vector<char> rec(32, 'x');
  AddRecord(ro, rec.data());
  EXPECT_ENGINE(kErrReadOnly);
  InsertKey(ro, 1, 1, "K");
  EXPECT_ENGINE(kErrReadOnly);
  // The read-only error is also given for key 2, which this block does not have.
  InsertKey(ro, 2, 1, "K");
  EXPECT_ENGINE(kErrReadOnly);
  DetachFileBlock(ro);
  ASSERT_ENGINE_OK();
  InsertKey(ro, 1, 1, "K");  // a handle that was closed
  EXPECT_ENGINE(kErrInvalidFileblock);
}

TEST(EngineErrors, TextsAndClasses) {
  struct TCase {
    int Error;
    const char* Text;
    int Class;
  };
  const TCase cases[] = {
      {0, "", 0},
      {9505, "DOS error code <5>", 4},
      {9903, "File not found", 1},
      {9900, "Invalid path name", 2},
      {10005, "Serious I/O error occurred while in save mode", 3},
      {10020, "Record length less than 22 or more than 2147483647 bytes", 4},
      {10200, "No matching key found", 1},
      {10230, "Cannot add duplicate key", 1},
      {10250, "No larger key found", 1},
      {10306, "Too many Fileblock accesses", 2},
      {10323, "Close of Fileblock not possible because of a non-removeable lock", 4},
      {10341, "Fileblock unlock attempt failed", 4},
      {10360, "No repair during open, because theFileblock is not exclusively used", 2},
      {10410, "Data file not found", 1},
      {10446, "Recursive call of B-Tree Isam", 4},
      {12345, "", 4},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(EngineErrorText(c.Error), c.Text) << c.Error;
    EXPECT_EQ(EngineErrorClass(c.Error), c.Class) << c.Error;
  }
}

TEST(EngineErrors, TableRaisesByClass) {
  testsupport::TTempDir dir;
  storetest::TEngineScope engine;
  const std::string name = dir.File("TABLE");
  MakeFileBlock(name, 32, 1, {{8, 0}});
  TTable table;
  // TTable::AttachFileBlock returns the error number rather than throwing.
  EXPECT_EQ(table.AttachFileBlock(dir.File("MISSING"), false, true), kErrFileNotFound);
  ASSERT_EQ(table.AttachFileBlock(name, false, true), 0);
  std::vector<char> rec(32, 't');
  const int32_t ref = table.AddRecord(rec.data());
  table.InsertKey(1, ref, "KEY");
  int32_t found = 0;
  EXPECT_TRUE(table.SeekKey(1, found, "KEY"));
  // A failed seek returns false without throwing, while the duplicate insert below throws
  // EUserError.
  EXPECT_FALSE(table.SeekKey(1, found, "NONE"));
  try {
    table.InsertKey(1, ref, "KEY");
    ADD_FAILURE() << "no exception";
  } catch (const EUserError& e) {
    EXPECT_EQ(e.Error, 10230);
    EXPECT_EQ(e.Class, 1);
    EXPECT_STREQ(e.what(), "Error #10230: Cannot add duplicate key");
  }
  // Deleting past the end raises kErrDeleteRange through the table as an EHardError.
  EXPECT_THROW(table.DeleteRecord(ref + 5), EHardError);
  EXPECT_THROW(RaiseEngineError(10330), ELockingError);
  EXPECT_THROW(RaiseEngineError(10003), ENoSuccess);
  try {
    // With a function and an OS error code given, what() adds a second line showing both numbers.
    RaiseEngineError(10140, kFnRead, 5);
  } catch (const ETableException& e) {
    EXPECT_STREQ(
        e.what(),
        "Error #10140: Access not possible, undefined error\nDOS Function: 16128, DOS Error: 5");
  }
  table.DetachFileBlock();
}

}  // namespace
