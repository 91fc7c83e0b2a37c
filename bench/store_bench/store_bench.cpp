// Record-store benchmark: the indexed file engine against SQLite on the same
// work, in the same folder, in one run.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   ninja -C build/release store_bench
//   build/release/bench/store_bench/store_bench [--runs N] [--dir D] [--records N]
//       [--durable N] [--buffers N]
//   build/release/bench/store_bench/store_bench --crash-trials N [--dir D]
//
// Work: --records records of 1024 bytes (default 100 000) with the database's
// ten-key descriptor, each carrying a respondent's keys 1 to 5 with realistic
// texts; then as many exact lookups by key 1 (each reading its record), a full
// read of every record in the order of key 2, and a rebuild of all keys. SQLite
// gets the same rows and the same ten indexes (keys 6 to 10 as partial indexes,
// since respondents have none of them) with its default settings (rollback
// journal, synchronous FULL, 2 MB cache); the engine gets --buffers page
// buffers (default 700, about the same memory).
//
// Two ways of writing: bulk (the engine under one write lock with one flush at
// the end, SQLite in one transaction) and durable one at a time (the engine
// flushing after each record, SQLite committing each row) for --durable
// records (default 2000; each costs several disk flushes on both sides).
// Every figure is the median of --runs runs (default 3); the last column is
// ours/SQLite (below 1: the engine is faster).
//
// --crash-trials N runs N crash trials instead: a forked child adds records
// with their keys (a flush after each) until it is killed with SIGKILL at a
// random moment; then the Fileblock is opened (rebuilt and re-keyed when it
// reports 10010) and every record whose AddRecord had returned, and every key,
// is checked.

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/EngineError.h"
#include "store/Filer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts from these defaults; main overwrites a field only when its flag is given and clamps each
// parsed number to a floor (Buffers at least 8, the others at least 1). CrashTrials above 0
// switches the run from the benchmark to the crash trials.
struct TOptions {
  int Runs = 3;
  std::string Dir = "store_bench_data";
  int Records = 100000;
  int Durable = 2000;
  int Buffers = 700;
  int CrashTrials = 0;
};

// Fixed record length for both sides: the engine's Fileblock is made with it, and SQLite stores
// the same 1024 bytes as its data blob.
constexpr int kRecordSize = 1024;

// Ten key descriptors, one pair per key. The first numbers are the lengths KeysOf produces for
// keys 1 to 5 (16, 37, 16, 4, 16). The second is 0 exactly where the SQLite schema makes the
// matching index UNIQUE (keys 1, 6 and 7).
const store::TKeyLayout kKeys = {{16, 0}, {37, 1}, {16, 1}, {4, 1},  {16, 1},
                                 {15, 0}, {15, 0}, {35, 1}, {35, 1}, {20, 1}};

// Name pools for key 2. With the longest last name (12 characters) and the longest first name
// (11), "LAST, FIRST" is at most 25 characters, inside key 2's 37.
const char* const kLastNames[] = {
    "SMITH",    "JOHNSON",      "WILLIAMS", "BROWN",     "JONES",    "GARCIA",   "MILLER",
    "DAVIS",    "RODRIGUEZ",    "MARTINEZ", "HERNANDEZ", "LOPEZ",    "GONZALEZ", "WILSON",
    "ANDERSON", "THOMAS",       "TAYLOR",   "MOORE",     "JACKSON",  "MARTIN",   "LEE",
    "PEREZ",    "THOMPSON",     "WHITE",    "HARRIS",    "SANCHEZ",  "CLARK",    "RAMIREZ",
    "LEWIS",    "ROBINSON",     "WALKER",   "YOUNG",     "ALLEN",    "KING",     "WRIGHT",
    "SCOTT",    "TORRES",       "NGUYEN",   "HILL",      "FLORES",   "GREEN",    "ADAMS",
    "NELSON",   "BAKER",        "HALL",     "RIVERA",    "CAMPBELL", "MITCHELL", "CARTER",
    "ROBERTS",  "VAN DER BERG", "O'NEILL",  "MUELLER",   "SCHMIDT",  "DUBOIS",   "ROSSI"};
const char* const kFirstNames[] = {
    "JAMES",  "MARY",    "ROBERT",    "PATRICIA",  "JOHN",        "JENNIFER",    "MICHAEL",
    "LINDA",  "DAVID",   "ELIZABETH", "WILLIAM",   "BARBARA",     "RICHARD",     "SUSAN",
    "JOSEPH", "JESSICA", "THOMAS",    "SARAH",     "CHARLES",     "KAREN",       "ANN",
    "PETER",  "LAURA",   "KEVIN",     "ANNA-LENA", "JEAN-PIERRE", "CHRISTOPHER", "ALEXANDRA",
    "MARK",   "EMILY",   "PAUL",      "DONNA"};

// The keys 1 to 5 of respondent number i, as the database layer builds them.
struct TRespondentKeys {
  // Text[k] is the key that goes in as key number k + 1 on the engine side and as column k(k+1) on
  // the SQLite side.
  std::array<std::string, 5> Text;
};

// Deterministic per index: the generator is seeded from i alone, so the bulk insert, the probes,
// the rebuild and the crash checks can each recompute the same five keys from the index stored in
// a record.
TRespondentKeys KeysOf(uint32_t i) {
  std::mt19937 rng(i * 2654435761u + 17u);
  TRespondentKeys keys;
  char text[64];
  // Key 1 ends in 1000 + i in hex, which makes it unique per record; for i = 5 it ends "000003ED".
  // The unique index i1 and the single-row lookups rely on this.
  std::snprintf(text, sizeof text, "%08X%08X", 0x0001A2B3u, 1000u + i);
  keys.Text[0] = text;
  const std::string last = kLastNames[rng() % std::size(kLastNames)];
  const std::string first = kFirstNames[rng() % std::size(kFirstNames)];
  // Truncated to key 2's 37 characters; many records share a name, so key 2 holds duplicates.
  keys.Text[1] = (last + ", " + first).substr(0, 37);
  // The first half advances once every 40 records; for i = 85 it is 738000 + 2 = 738002, printed
  // "000B42D2". The second half is a random value below 86400.
  std::snprintf(text, sizeof text, "%08X%08X", 738000u + i / 40,
                static_cast<unsigned>(rng() % 86400));
  keys.Text[2] = text;
  // Key 4 is 1 to 14 in four hex digits, e.g. 14 gives "000E".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(1 + rng() % 14));
  keys.Text[3] = text;
  // Key 5 shares key 1's first eight characters and ends in 1 to 6, so only six distinct values
  // exist over all records.
  std::snprintf(text, sizeof text, "%08X%08X", 0x0001A2B3u, static_cast<unsigned>(1 + rng() % 6));
  keys.Text[4] = text;
  return keys;
}

// Fills the record with a xorshift sequence seeded from i, so RecordOf(i) is reproducible and the
// crash trials can compare a stored record byte for byte against it.
std::vector<uint8_t> RecordOf(uint32_t i) {
  std::vector<uint8_t> rec(kRecordSize);
  uint32_t x = i * 747796405u + 2891336453u;
  for (auto& b : rec) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  // These fixed bytes are written after the fill, so they overwrite the pseudo-random values at
  // those places.
  std::memset(rec.data(), 0, 4);
  std::memcpy(rec.data() + 4, &i, 4);  // what the rebuild reads the keys from
  rec[12] = 1;
  return rec;
}

// Recovers the index RecordOf wrote at bytes 4 to 7. The rebuild and the crash checks use it to
// find a slot's keys, and the lookups use it to confirm that they read the intended record.
uint32_t IndexOf(const uint8_t* rec) {
  uint32_t i;
  std::memcpy(&i, rec + 4, 4);
  return i;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "store_bench: %s\n", what.c_str());
  std::exit(1);
}

// Reads the engine's current result, so it reports only the state left by the last engine call
// made before it.
void Check(const char* where) {
  if (!store::EngineOK())
    Die(std::string(where) + ": error " + std::to_string(store::EngineResult()) + " " +
        store::EngineErrorText(store::EngineResult()));
}

// Clears both sides' files for one base name. std::remove failing on a missing file is ignored, so
// a first run in an empty folder works.
void RemoveFiles(const std::string& base) {
  for (const char* ext : {".DAT", ".IX", ".DIA", ".db", ".db-journal"})
    std::remove((base + ext).c_str());
}

using TFigures = std::map<std::string, double>;

// ---- the engine ----

void RunEngine(const TOptions& opt, TFigures& out) {
  const std::string name = opt.Dir + "/BENCH";
  RemoveFiles(name);
  // The page-buffer count comes from --buffers; the default of 700 is meant to hold about as much
  // memory as SQLite's default cache.
  store::StartEngine(store::kNetModeNetwork, opt.Buffers);
  Check("start");
  store::MakeFileBlock(name, kRecordSize, 10, kKeys);
  Check("make");
  store::TFileBlockHandle fb = store::AttachFileBlock(name, false, true);
  Check("attach");

  auto start = Clock::now();
  // The whole bulk insert runs under one write lock with a single flush at the end, the
  // counterpart of SQLite's single transaction.
  store::WriteLockBlock(fb);
  for (int i = 0; i < opt.Records; ++i) {
    const auto rec = RecordOf(static_cast<uint32_t>(i));
    const TRespondentKeys keys = KeysOf(static_cast<uint32_t>(i));
    const int32_t ref = store::AddRecord(fb, rec.data());
    for (int k = 0; k < 5; ++k)
      store::InsertKey(fb, k + 1, ref, keys.Text[static_cast<std::size_t>(k)]);
  }
  Check("insert");
  store::SyncFileBlock(fb);
  store::ReleaseBlockLock(fb);
  Check("sync");
  out["bulk insert"] = Seconds(start);

  // Seed 7 here and in RunSqlite gives both sides the same probes in the same order. The keys are
  // built before the clock starts, so key generation is not timed.
  std::mt19937 rng(7);
  std::vector<uint32_t> probes(static_cast<std::size_t>(opt.Records));
  for (auto& p : probes) p = static_cast<uint32_t>(rng() % static_cast<uint32_t>(opt.Records));
  std::vector<std::string> probeKeys;
  probeKeys.reserve(probes.size());
  for (uint32_t p : probes) probeKeys.push_back(KeysOf(p).Text[0]);
  std::vector<uint8_t> rec(kRecordSize);
  start = Clock::now();
  // One read lock around every lookup. The true passed to GetRecord is omitted in the next loop,
  // which the header calls locked each.
  store::ReadLockBlock(fb);
  for (std::size_t n = 0; n < probes.size(); ++n) {
    int32_t ref = 0;
    if (!store::SeekKey(fb, 1, ref, probeKeys[n])) Die("lookup missed");
    store::GetRecord(fb, ref, rec.data(), true);
    if (IndexOf(rec.data()) != probes[n]) Die("lookup read the wrong record");
  }
  store::ReleaseBlockLock(fb);
  out["lookup, one read lock"] = Seconds(start);

  start = Clock::now();
  // Only the first tenth of the probes, since each lookup there takes its own lock.
  for (std::size_t n = 0; n < probes.size() / 10; ++n) {
    int32_t ref = 0;
    if (!store::SeekKey(fb, 1, ref, probeKeys[n])) Die("lookup missed");
    store::GetRecord(fb, ref, rec.data());
  }
  out["lookup, locked each (1/10 of them)"] = Seconds(start);

  start = Clock::now();
  store::ReadLockBlock(fb);
  // Walks key 2 from its start until StepKey reports the end. A count different from Records means
  // entries are missing or duplicated, and the run stops.
  store::RewindKey(fb, 2);
  int32_t ref = 0;
  std::string key;
  int scanned = 0;
  while (store::StepKey(fb, 2, ref, key)) {
    store::GetRecord(fb, ref, rec.data(), true);
    ++scanned;
  }
  store::ReleaseBlockLock(fb);
  if (scanned != opt.Records) Die("scan saw " + std::to_string(scanned));
  out["sequential read by key 2"] = Seconds(start);

  // Detached before RebuildKeys, which takes the name and returns a new handle.
  store::DetachFileBlock(fb);
  Check("detach");
  start = Clock::now();
  fb = store::RebuildKeys(name, kRecordSize, 10, kKeys, true);
  Check("rebuild");
  store::WriteLockBlock(fb);
  const int32_t slots = store::SlotTotal(fb);
  // Slots from 1 to SlotTotal - 1 are read back, and their keys are recomputed from the stored
  // index and inserted again. The re-keying is counted in the rebuild time.
  for (int32_t r = 1; r < slots; ++r) {
    store::GetRecord(fb, r, rec.data(), true);
    const TRespondentKeys keys = KeysOf(IndexOf(rec.data()));
    for (int k = 0; k < 5; ++k)
      store::InsertKey(fb, k + 1, r, keys.Text[static_cast<std::size_t>(k)]);
  }
  Check("rekey");
  store::SyncFileBlock(fb);
  store::ReleaseBlockLock(fb);
  Check("rekey sync");
  out["rebuild all keys"] = Seconds(start);
  store::DetachFileBlock(fb);

  // Durable, one record at a time, on a fresh Fileblock.
  RemoveFiles(name);
  store::MakeFileBlock(name, kRecordSize, 10, kKeys);
  fb = store::AttachFileBlock(name, false, true);
  Check("attach durable");
  start = Clock::now();
  for (int i = 0; i < opt.Durable; ++i) {
    const auto one = RecordOf(static_cast<uint32_t>(i));
    const TRespondentKeys keys = KeysOf(static_cast<uint32_t>(i));
    // Each record gets its own write lock and its own flush, the counterpart of SQLite committing
    // each row in autocommit.
    store::WriteLockBlock(fb);
    const int32_t r = store::AddRecord(fb, one.data());
    for (int k = 0; k < 5; ++k)
      store::InsertKey(fb, k + 1, r, keys.Text[static_cast<std::size_t>(k)]);
    store::SyncFileBlock(fb);
    store::ReleaseBlockLock(fb);
  }
  Check("durable");
  out["durable insert, each flushed"] = Seconds(start);
  store::DetachFileBlock(fb);
  store::StopEngine();
  RemoveFiles(name);
}

// ---- SQLite ----

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error == nullptr ? "?" : error;
    sqlite3_free(error);
    Die(std::string("sqlite: ") + sql + ": " + text);
  }
}

// Dies on a preparing failure, so callers never receive a null statement.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) Die(std::string("prepare ") + sql);
  return s;
}

// Removes the database and its rollback journal first, so each run and the durable phase start
// from an empty table.
sqlite3* OpenSqlite(const std::string& path) {
  std::remove(path.c_str());
  std::remove((path + "-journal").c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  // Keys 6 to 10 are never bound, so they stay NULL. The WHERE clauses keep those rows out of
  // their partial indexes, mirroring an engine side that inserts no entries for them.
  Exec(db,
       "CREATE TABLE rec(id INTEGER PRIMARY KEY, k1 BLOB, k2 BLOB, k3 BLOB, k4 BLOB, k5 BLOB,"
       " k6 BLOB, k7 BLOB, k8 BLOB, k9 BLOB, k10 BLOB, data BLOB NOT NULL);"
       "CREATE UNIQUE INDEX i1 ON rec(k1);"
       "CREATE INDEX i2 ON rec(k2); CREATE INDEX i3 ON rec(k3);"
       "CREATE INDEX i4 ON rec(k4); CREATE INDEX i5 ON rec(k5);"
       "CREATE UNIQUE INDEX i6 ON rec(k6) WHERE k6 IS NOT NULL;"
       "CREATE UNIQUE INDEX i7 ON rec(k7) WHERE k7 IS NOT NULL;"
       "CREATE INDEX i8 ON rec(k8) WHERE k8 IS NOT NULL;"
       "CREATE INDEX i9 ON rec(k9) WHERE k9 IS NOT NULL;"
       "CREATE INDEX i10 ON rec(k10) WHERE k10 IS NOT NULL;");
  return db;
}

void InsertRow(sqlite3_stmt* s, uint32_t i) {
  const auto rec = RecordOf(i);
  const TRespondentKeys keys = KeysOf(i);
  // Reset before binding, so one prepared statement serves every row. SQLITE_TRANSIENT makes
  // SQLite copy the local key strings and record before they go out of scope.
  sqlite3_reset(s);
  for (int k = 0; k < 5; ++k) {
    const std::string& t = keys.Text[static_cast<std::size_t>(k)];
    sqlite3_bind_blob(s, k + 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  sqlite3_bind_blob(s, 6, rec.data(), kRecordSize, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_DONE) Die("sqlite insert");
}

void RunSqlite(const TOptions& opt, TFigures& out) {
  const std::string path = opt.Dir + "/BENCH.db";
  sqlite3* db = OpenSqlite(path);
  const char* insertSql = "INSERT INTO rec(k1, k2, k3, k4, k5, data) VALUES(?, ?, ?, ?, ?, ?)";
  sqlite3_stmt* insert = Prepare(db, insertSql);
  auto start = Clock::now();
  Exec(db, "BEGIN");
  for (int i = 0; i < opt.Records; ++i) InsertRow(insert, static_cast<uint32_t>(i));
  Exec(db, "COMMIT");
  out["bulk insert"] = Seconds(start);
  sqlite3_finalize(insert);

  std::mt19937 rng(7);
  std::vector<uint32_t> probes(static_cast<std::size_t>(opt.Records));
  for (auto& p : probes) p = static_cast<uint32_t>(rng() % static_cast<uint32_t>(opt.Records));
  std::vector<std::string> probeKeys;
  probeKeys.reserve(probes.size());
  for (uint32_t p : probes) probeKeys.push_back(KeysOf(p).Text[0]);
  // Keyed on k1, which the unique index i1 serves.
  sqlite3_stmt* lookup = Prepare(db, "SELECT data FROM rec WHERE k1 = ?");
  std::vector<uint8_t> rec(kRecordSize);
  auto probe = [&](std::size_t n) {
    sqlite3_reset(lookup);
    // SQLITE_STATIC is enough here because probeKeys outlives each step.
    sqlite3_bind_blob(lookup, 1, probeKeys[n].data(), static_cast<int>(probeKeys[n].size()),
                      SQLITE_STATIC);
    if (sqlite3_step(lookup) != SQLITE_ROW) Die("sqlite lookup missed");
    std::memcpy(rec.data(), sqlite3_column_blob(lookup, 0), kRecordSize);
    if (IndexOf(rec.data()) != probes[n]) Die("sqlite lookup read the wrong row");
  };
  start = Clock::now();
  // One explicit transaction around all lookups holds a single read transaction, the counterpart
  // of the engine's one read lock.
  Exec(db, "BEGIN");
  for (std::size_t n = 0; n < probes.size(); ++n) probe(n);
  // Ends the last lookup statement so that none is still active at COMMIT or after it.
  sqlite3_reset(lookup);
  Exec(db, "COMMIT");
  out["lookup, one read lock"] = Seconds(start);
  start = Clock::now();
  // Outside a transaction, each step runs in autocommit and takes its own read lock.
  for (std::size_t n = 0; n < probes.size() / 10; ++n) probe(n);
  sqlite3_reset(lookup);
  out["lookup, locked each (1/10 of them)"] = Seconds(start);
  sqlite3_finalize(lookup);

  start = Clock::now();
  // id breaks ties between rows with the same name key, giving a fixed order for duplicates.
  sqlite3_stmt* scan = Prepare(db, "SELECT data FROM rec ORDER BY k2, id");
  int scanned = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    std::memcpy(rec.data(), sqlite3_column_blob(scan, 0), kRecordSize);
    ++scanned;
  }
  sqlite3_finalize(scan);
  if (scanned != opt.Records) Die("sqlite scan");
  out["sequential read by key 2"] = Seconds(start);

  start = Clock::now();
  Exec(db, "REINDEX");
  out["rebuild all keys"] = Seconds(start);
  sqlite3_close(db);

  // Opened again from scratch, so the durable inserts start on an empty table. Without BEGIN, each
  // InsertRow is its own committed transaction.
  db = OpenSqlite(path);
  insert = Prepare(db, insertSql);
  start = Clock::now();
  for (int i = 0; i < opt.Durable; ++i) InsertRow(insert, static_cast<uint32_t>(i));
  out["durable insert, each flushed"] = Seconds(start);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::remove(path.c_str());
}

// ---- crash trials ----

[[noreturn]] void CrashChild(const std::string& name, int out) {
  // The child starts its own engine with 10 buffers and attaches the Fileblock that the parent
  // made and left after StopEngine.
  store::StartEngine(store::kNetModeNetwork, 10);
  store::TFileBlockHandle fb = store::AttachFileBlock(name, false, true);
  // _exit leaves without running the parent's exit handlers or destructors, which the forked child
  // shares. Codes 3 to 6 tell the failure points apart.
  if (fb == nullptr) _exit(3);
  for (uint32_t i = 0;; ++i) {
    const auto rec = RecordOf(i);
    const TRespondentKeys keys = KeysOf(i);
    store::WriteLockBlock(fb);
    const int32_t ref = store::AddRecord(fb, rec.data());
    if (!store::EngineOK()) _exit(4);
    // Sends (index, ref) as soon as AddRecord returns, before the keys are inserted and before the
    // flush. The parent therefore checks every record whose add returned.
    const int32_t note[2] = {static_cast<int32_t>(i), ref};
    if (write(out, note, sizeof note) != sizeof note) _exit(5);
    for (int k = 0; k < 5; ++k)
      store::InsertKey(fb, k + 1, ref, keys.Text[static_cast<std::size_t>(k)]);
    store::SyncFileBlock(fb);
    store::ReleaseBlockLock(fb);
    if (!store::EngineOK()) _exit(6);
  }
}

// For each trial: make an empty Fileblock, fork a writer, kill it after a random delay, collect
// its notes, reopen (rebuilding when the open reports a defect), then check the acknowledged
// records, every slot's keys, and each key's entry count.
int RunCrashTrials(const TOptions& opt) {
  const std::string name = opt.Dir + "/CRASH";
  std::mt19937 rng(12345);
  int dirty = 0;
  for (int trial = 0; trial < opt.CrashTrials; ++trial) {
    RemoveFiles(name);
    store::StartEngine(store::kNetModeNetwork, 10);
    store::MakeFileBlock(name, kRecordSize, 10, kKeys);
    Check("make");
    // Stopped so the child begins from the files on disk and not from this process's engine state.
    store::StopEngine();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) Die("pipe");
    const pid_t pid = fork();
    if (pid < 0) Die("fork");
    if (pid == 0) {
      // Each side closes the end it does not use. Once the child is dead no writer remains, so the
      // parent's read loop gets end of file instead of blocking.
      close(pipeFds[0]);
      CrashChild(name, pipeFds[1]);
    }
    close(pipeFds[1]);
    // A delay of 2 to 60 ms, so the kill falls at different points of the add, key and flush cycle
    // from trial to trial.
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(2000, 60000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<int32_t, uint32_t> acked;  // ref -> index
    int32_t note[2];
    // Reads notes until a short read or end of file. The map is keyed by ref, so a ref reported
    // twice keeps its last index.
    while (read(pipeFds[0], note, sizeof note) == sizeof note)
      acked[note[1]] = static_cast<uint32_t>(note[0]);
    close(pipeFds[0]);

    store::StartEngine(store::kNetModeNetwork, 64);
    store::TFileBlockHandle fb = store::AttachFileBlock(name, false, true);
    std::vector<uint8_t> rec(kRecordSize);
    // A defect result on open counts the trial as dirty. The keys are then rebuilt from the
    // records and reinserted, as in the benchmark's rebuild.
    if (store::EngineResult() == store::kErrDefect) {
      ++dirty;
      fb = store::RebuildKeys(name, kRecordSize, 10, kKeys, true);
      Check("rebuild");
      store::WriteLockBlock(fb);
      for (int32_t r = 1; r < store::SlotTotal(fb); ++r) {
        store::GetRecord(fb, r, rec.data(), true);
        const TRespondentKeys keys = KeysOf(IndexOf(rec.data()));
        for (int k = 0; k < 5; ++k)
          store::InsertKey(fb, k + 1, r, keys.Text[static_cast<std::size_t>(k)]);
      }
      store::ReleaseBlockLock(fb);
      Check("rekey");
    } else {
      Check("open after kill");
    }
    for (const auto& [ref, index] : acked) {
      store::GetRecord(fb, ref, rec.data());
      Check("read");
      // A whole-record comparison against the regenerated bytes, so any changed byte fails the
      // trial.
      if (rec != RecordOf(index))
        Die("trial " + std::to_string(trial) + ": record " + std::to_string(ref) + " lost");
    }
    const int32_t live = store::ActiveRecords(fb);
    // More live records than notes is allowed: a record can be added and then killed before its
    // note is written.
    if (live < static_cast<int32_t>(acked.size())) Die("records missing");
    for (int32_t r = 1; r < store::SlotTotal(fb); ++r) {
      store::GetRecord(fb, r, rec.data());
      const TRespondentKeys keys = KeysOf(IndexOf(rec.data()));
      for (int k = 0; k < 5; ++k)
        if (!store::HasKeyEntry(fb, k + 1, r, keys.Text[static_cast<std::size_t>(k)]))
          Die("key missing");
    }
    for (int k = 1; k <= 5; ++k) {
      // The entry count must equal the live records exactly, so the check catches extra entries as
      // well as the missing ones found above.
      if (store::VerifyKey(fb, k).Entries != live) Die("key " + std::to_string(k) + " count");
      Check("verify");
    }
    store::DetachFileBlock(fb);
    store::StopEngine();
  }
  RemoveFiles(name);
  std::printf("%d crash trials passed; %d of them reopened with 10010 and were rebuilt\n",
              opt.CrashTrials, dirty);
  return 0;
}

// Sorts a copy. For {3, 1, 2} it returns 2; for {1, 2, 3, 4} it returns (2 + 3) / 2 = 2.5. Runs is
// at least 1, so v is never empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value it returns, so the for loop's ++i moves on to the next flag.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value for " + arg);
      return argv[++i];
    };
    if (arg == "--runs")
      opt.Runs = std::max(1, std::stoi(value()));
    else if (arg == "--dir")
      opt.Dir = value();
    else if (arg == "--records")
      opt.Records = std::max(1, std::stoi(value()));
    else if (arg == "--durable")
      opt.Durable = std::max(1, std::stoi(value()));
    else if (arg == "--buffers")
      opt.Buffers = std::max(8, std::stoi(value()));
    else if (arg == "--crash-trials")
      opt.CrashTrials = std::max(1, std::stoi(value()));
    else {
      std::fprintf(
          stderr,
          "usage: store_bench [--runs N] [--dir D] [--records N] [--durable N] [--buffers N]\n"
          "       store_bench --crash-trials N [--dir D]\n");
      return 2;
    }
  }
  // The result is ignored; a folder that already exists is used as it is.
  mkdir(opt.Dir.c_str(), 0777);
  if (opt.CrashTrials > 0) return RunCrashTrials(opt);
  std::printf(
      "store_bench: %d records of %d bytes, 10 keys (1-5 used), %d page buffers, "
      "%d durable, %d runs, folder %s\n",
      opt.Records, kRecordSize, opt.Buffers, opt.Durable, opt.Runs, opt.Dir.c_str());
  std::map<std::string, std::vector<double>> ours, theirs;
  // Each run does the engine's work and then SQLite's in the same folder. Every figure name
  // collects one time per run for the medians.
  for (int run = 0; run < opt.Runs; ++run) {
    TFigures a, b;
    RunEngine(opt, a);
    RunSqlite(opt, b);
    for (const auto& [k, v] : a) ours[k].push_back(v);
    for (const auto& [k, v] : b) theirs[k].push_back(v);
    std::printf("run %d done\n", run + 1);
    // Flushed so the progress line shows even when output goes to a pipe or file.
    std::fflush(stdout);
  }
  // A fixed print order; the std::map would otherwise print the figures alphabetically.
  const char* order[] = {"bulk insert",
                         "lookup, one read lock",
                         "lookup, locked each (1/10 of them)",
                         "sequential read by key 2",
                         "rebuild all keys",
                         "durable insert, each flushed"};
  std::printf("%-36s %12s %12s %12s\n", "median seconds", "engine", "sqlite", "engine/sqlite");
  for (const char* figure : order) {
    const double a = Median(ours[figure]);
    const double b = Median(theirs[figure]);
    // The ratio is engine over SQLite, and 0 is printed when SQLite's median is 0 to avoid
    // dividing by zero.
    std::printf("%-36s %12.3f %12.3f %12.2f\n", figure, a, b, b > 0 ? a / b : 0.0);
  }
  return 0;
}
