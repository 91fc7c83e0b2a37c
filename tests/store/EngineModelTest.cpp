// Randomised model test of the B-tree keys: thousands of mixed inserts,
// deletes, seeks, cursor steps and full scans, checked against an ordered set
// and against SQLite (whose BLOB order, memcmp with the shorter first, is the
// key order), with the tree's invariants verified after every step.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "StoreTestUtil.h"
#include "support/TempDir.h"

namespace {

using store::EngineResult;
using TEntry = std::pair<std::string, uint32_t>;

// One run's settings: Dup is passed as the second value of key 1's pair in MakeFileBlock and
// switches the model between one entry per key string and one per (key, ref) pair, Buffers goes to
// the engine scope, Steps is the number of random operations and Seed makes the run repeatable.
struct TModelCase {
  const char* Name;
  bool Dup;
  int Buffers;
  int Steps;
  unsigned Seed;
};

// gtest prints the parameter with this overload in failure messages, so only the case name is
// shown.
void PrintTo(const TModelCase& c, std::ostream* os) {
  *os << c.Name;
}

// A second reference besides the std::set: an in-memory SQLite table of (key blob, ref) rows,
// changed only after the engine accepted the same change, and read back sorted by All() for
// comparison with a full scan.
class TSqliteOracle {
 public:
  explicit TSqliteOracle(bool dup) : dup_(dup) {
    sqlite3_open(":memory:", &db_);
    sqlite3_exec(db_, "CREATE TABLE t(k BLOB NOT NULL, r INTEGER NOT NULL)", nullptr, nullptr,
                 nullptr);
    // Both statements are prepared once and reused; Run resets and rebinds them for each entry.
    sqlite3_prepare_v2(db_, "INSERT INTO t VALUES(?, ?)", -1, &insert_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM t WHERE k = ? AND r = ?", -1, &remove_, nullptr);
  }
  ~TSqliteOracle() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(remove_);
    sqlite3_close(db_);
  }
  void Insert(const TEntry& e) { Run(insert_, e); }
  void Remove(const TEntry& e) { Run(remove_, e); }
  std::vector<TEntry> All() {
    std::vector<TEntry> out;
    sqlite3_stmt* q = nullptr;
    // Without duplicates each key string has one row, so ordering by k alone is total; with
    // duplicates r breaks ties, which is the order of std::set<pair>.
    sqlite3_prepare_v2(db_,
                       dup_ ? "SELECT k, r FROM t ORDER BY k, r" : "SELECT k, r FROM t ORDER BY k",
                       -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
      // An empty blob can come back as a null pointer, so it is mapped to an empty string with n =
      // 0.
      const auto* data = static_cast<const char*>(sqlite3_column_blob(q, 0));
      const int n = sqlite3_column_bytes(q, 0);
      out.emplace_back(std::string(data == nullptr ? "" : data, static_cast<std::size_t>(n)),
                       static_cast<uint32_t>(sqlite3_column_int64(q, 1)));
    }
    sqlite3_finalize(q);
    return out;
  }

 private:
  // ASSERT_EQ in a void helper returns only from Run; the fatal failure is caught by
  // HasFatalFailure at the end of the step.
  void Run(sqlite3_stmt* s, const TEntry& e) {
    sqlite3_reset(s);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary key string may be gone before
    // the step runs.
    sqlite3_bind_blob(s, 1, e.first.data(), static_cast<int>(e.first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, e.second);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
  }
  bool dup_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
};

class EngineModel : public ::testing::TestWithParam<TModelCase> {};

// Keys from a small alphabet with bytes above 0x7F so that shared prefixes,
// equal keys, empty keys and unsigned comparison all occur often.
std::string RandomKey(std::mt19937& rng) {
  static const char kAlphabet[] = {'\x00', 'A', 'B', 'a', '\x7f', '\x80', '\xff'};
  std::string key;
  // One roll in four builds 0 to 4 characters from the alphabet; otherwise 0 to 40 bytes of any
  // value are drawn.
  if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
    const int n = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int i = 0; i < n; ++i) key += kAlphabet[std::uniform_int_distribution<int>(0, 6)(rng)];
  } else {
    const int n = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < n; ++i)
      key += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
  }
  return key;
}

TEST_P(EngineModel, MatchesOrderedSetAndSqlite) {
  const TModelCase& param = GetParam();
  testsupport::TTempDir dir;
  storetest::TEngineScope engine(store::kNetModeSingle, param.Buffers);
  const std::string name = dir.File("MODEL");
  // Record length 64 and two keys of length 40; key 1 takes its second value from param.Dup, and
  // only key 1 is used below.
  store::MakeFileBlock(name, 64, 2, {{40, static_cast<uint8_t>(param.Dup)}, {40, 1}});
  ASSERT_ENGINE_OK();
  store::TFileBlockHandle fb = store::AttachFileBlock(name, false, false);
  ASSERT_ENGINE_OK();

  std::mt19937 rng(param.Seed);
  std::set<TEntry> model;  // for a key without duplicates, one entry per key string
  TSqliteOracle sqlite(param.Dup);
  // Ref 0 is the smallest uint32_t, so lower_bound lands on the first entry with that key string;
  // end() means no entry carries it.
  auto findKey = [&](const std::string& key) {
    auto it = model.lower_bound({key, 0});
    return (it != model.end() && it->first == key) ? it : model.end();
  };
  // A live cursor stepped now and then while the tree changes under it.
  bool cursorStarted = false;
  // The cursor is tracked as not yet stepped, past the end, or just after cursorLast.
  bool cursorEnded = false;
  TEntry cursorLast;

  int maxHeight = 0;
  int64_t maxEntries = 0;
  // The entry count is checked twice, through the verifier's walk and through KeyEntries, against
  // the model after every step.
  auto verify = [&](int step) {
    const store::TKeyStats stats = store::VerifyKey(fb, 1);
    ASSERT_ENGINE_OK() << " at step " << step;
    ASSERT_EQ(stats.Entries, static_cast<int64_t>(model.size())) << " at step " << step;
    ASSERT_EQ(store::KeyEntries(fb, 1), static_cast<int32_t>(model.size()));
    ASSERT_LE(stats.Height, store::kMaxHeight);
    maxHeight = std::max(maxHeight, stats.Height);
    maxEntries = std::max(maxEntries, stats.Entries);
  };
  // The last StepKey must fail with kErrNoLarger; afterwards the cursor is past the end, so both
  // flags are set and the next cursor step expects nothing.
  auto fullScan = [&](int step) {
    std::vector<TEntry> scanned;
    store::RewindKey(fb, 1);
    int32_t ref = 0;
    std::string key;
    while (store::StepKey(fb, 1, ref, key)) scanned.emplace_back(key, static_cast<uint32_t>(ref));
    ASSERT_EQ(EngineResult(), store::kErrNoLarger);
    const std::vector<TEntry> expected(model.begin(), model.end());
    ASSERT_EQ(scanned, expected) << " at step " << step;
    ASSERT_EQ(sqlite.All(), expected) << " at step " << step;
    cursorStarted = true;
    cursorEnded = true;
  };

  // Refs start at 1 and each insert uses a new one, so a duplicate pair only arises from the
  // deliberate reuse below.
  uint32_t nextRef = 1;
  for (int step = 0; step < param.Steps; ++step) {
    // Grow to a few thousand entries (three levels), then shrink, then mix.
    const int phase = step < param.Steps / 2 ? 0 : (step < param.Steps * 3 / 4 ? 1 : 2);
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    const int insertShare = phase == 0 ? 85 : (phase == 1 ? 15 : 45);
    // In phases 0 and 1 inserts, deletes and 8 seek rolls cover 0 to 97, leaving 98 and 99 for
    // cursor steps and scans; in phase 2 rolls 88 to 99 are left.
    const int deleteShare = phase == 0 ? 5 : (phase == 1 ? 75 : 35);
    if (roll < insertShare) {
      const std::string key = RandomKey(rng);
      auto existing = findKey(key);
      uint32_t ref = nextRef++;
      // An even roll reuses the ref of the first stored entry with this key, producing an exact
      // pair the engine must refuse.
      if (param.Dup && existing != model.end() && roll % 2 == 0)
        ref = existing->second;  // same pair
      store::InsertKey(fb, 1, static_cast<int32_t>(ref), key);
      // With duplicates only an identical pair clashes; without them any entry with the same key
      // string does.
      const bool clash = param.Dup ? model.count({key, ref}) > 0 : existing != model.end();
      if (clash) {
        ASSERT_EQ(EngineResult(), store::kErrDuplicate) << " at step " << step;
      } else {
        ASSERT_ENGINE_OK() << " at step " << step;
        model.insert({key, ref});
        sqlite.Insert({key, ref});
      }
    } else if (roll < insertShare + deleteShare) {
      // Nothing changed, so the step skips verify as well.
      if (model.empty()) continue;
      auto it = model.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
      const TEntry victim = *it;
      store::RemoveKey(fb, 1, static_cast<int32_t>(victim.second), victim.first);
      ASSERT_ENGINE_OK() << " at step " << step;
      model.erase(it);
      sqlite.Remove(victim);
      // Removing it again (or a pair never stored) is refused.
      store::RemoveKey(fb, 1, static_cast<int32_t>(victim.second), victim.first);
      ASSERT_EQ(EngineResult(), store::kErrKeyNotFound);
    } else if (roll < insertShare + deleteShare + 8) {
      const std::string key = RandomKey(rng);
      int32_t ref = 0;
      // SeekKey must return the first entry of the key string, which is the one findKey returns
      // (the smallest ref with duplicates).
      const bool found = store::SeekKey(fb, 1, ref, key);
      auto expected = findKey(key);
      ASSERT_EQ(found, expected != model.end()) << " at step " << step;
      if (found) {
        ASSERT_EQ(static_cast<uint32_t>(ref), expected->second);
      } else {
        ASSERT_EQ(EngineResult(), store::kErrNoMatch);
      }
      // When the key is absent the question is asked with ref 1 and the answer must be false.
      ASSERT_EQ(store::HasKeyEntry(fb, 1, found ? ref : 1, key),
                found || (!param.Dup && expected != model.end()));
      cursorStarted = false;  // the seek moved the cursor
      cursorEnded = false;
      // The seek left the cursor at an untracked place, so it is rewound and tracking restarts
      // from the first entry.
      store::RewindKey(fb, 1);
    } else if (roll < 99 || step % 50 != 0) {
      int32_t ref = 0;
      std::string key;
      const bool got = store::StepKey(fb, 1, ref, key);
      // upper_bound compares values, so cursorLast may already have been deleted and the next
      // entry is still found.
      auto expected = cursorEnded ? model.end()
                                  : (cursorStarted ? model.upper_bound(cursorLast) : model.begin());
      // Without duplicates the cursor moves on by key string: if ("B",5) was last and was replaced
      // by ("B",9), upper_bound would give ("B",9), but the step must skip past "B".
      if (!param.Dup && cursorStarted && !cursorEnded) {
        expected = model.lower_bound({cursorLast.first, UINT32_MAX});
        if (expected != model.end() && expected->first == cursorLast.first) ++expected;
      }
      ASSERT_EQ(got, expected != model.end()) << " at step " << step;
      if (got) {
        ASSERT_EQ(TEntry(key, static_cast<uint32_t>(ref)), *expected) << " at step " << step;
        cursorLast = {key, static_cast<uint32_t>(ref)};
        cursorStarted = true;
      } else {
        // Once the end was reported, later steps must keep reporting it even after larger keys are
        // inserted.
        cursorEnded = true;
      }
    } else {
      fullScan(step);
      // Now and then the Fileblock is closed and opened again.
      store::DetachFileBlock(fb);
      ASSERT_ENGINE_OK();
      fb = store::AttachFileBlock(name, false, false);
      ASSERT_ENGINE_OK();
      store::RewindKey(fb, 1);
      cursorStarted = cursorEnded = false;
    }
    verify(step);
    // ASSERTs inside the lambdas return only from the lambda; this stops the run at the first
    // fatal failure.
    if (::testing::Test::HasFatalFailure()) return;
  }
  fullScan(param.Steps);
  // The run must have reached three levels, so that inner pages split, borrow and merge.
  EXPECT_GE(maxHeight, 3) << maxEntries << " entries at most";
  store::DetachFileBlock(fb);
  ASSERT_ENGINE_OK();
}

// Two unique and two duplicate runs, each with an 8- and a 500-buffer cache; the lambda names each
// test after its Name.
INSTANTIATE_TEST_SUITE_P(Store, EngineModel,
                         ::testing::Values(TModelCase{"unique_small_cache", false, 8, 11000, 11},
                                           TModelCase{"dup_small_cache", true, 8, 11000, 12},
                                           TModelCase{"unique_big_cache", false, 500, 11000, 13},
                                           TModelCase{"dup_big_cache", true, 500, 11000, 14}),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace
