// Database-layer benchmark: TVtaDB (records, their keys by kind, touch rule,
// locks and flushes) against SQLite holding the same images with the same
// five respondent indexes, in the same folder, in one run.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   ninja -C build/release db_bench
//   build/release/bench/db_bench/db_bench [--records N] [--durable N] [--dir D]
//
// Work: --records respondent images (default 100 000) stored in one batch
// (TVtaDB BeginBatch/EndBatch; SQLite one transaction); then as many lookups
// by identity (LoadByID; SELECT by the unique key-1 column) and by name
// (LoadByKey on key 2; SELECT ... ORDER BY pos LIMIT 1 on the name column),
// each reading the image; then a rebuild of every index (Reindex: RebuildKeys
// and RekeyAll; SQLite REINDEX). Durable one at a time: --durable further
// inserts (default 2 000), each flushed to disk before the next (TVtaDB
// outside a batch; SQLite autocommit with synchronous FULL). SQLite runs
// with its defaults (rollback journal, synchronous FULL). The last column is
// ours/SQLite (below 1: ours is faster).

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/RespondentImages.h"
#include "records/CrcU.h"
#include "records/VtaRec.h"
#include "store/VtaDB.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

struct TSqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  explicit TSqlite(const std::string& path) {
    std::filesystem::remove(path);
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA synchronous=FULL;"
                       "CREATE TABLE r (pos INTEGER PRIMARY KEY, k1 BLOB NOT NULL UNIQUE, "
                       "k2 BLOB, k3 BLOB, k4 BLOB, k5 BLOB, img BLOB);"
                       "CREATE INDEX r2 ON r (k2, pos); CREATE INDEX r3 ON r (k3, pos);"
                       "CREATE INDEX r4 ON r (k4, pos); CREATE INDEX r5 ON r (k5, pos);",
                       nullptr, nullptr, nullptr),
          db, "create");
    Check(sqlite3_prepare_v2(db, "INSERT INTO r (k1,k2,k3,k4,k5,img) VALUES (?,?,?,?,?,?)", -1,
                             &insert, nullptr),
          db, "prepare");
  }
  ~TSqlite() {
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  void Insert(const TRecImage& r) {
    for (int k = 1; k <= 5; ++k) {
      const std::string text = store::DbKeyText(r, k, 1252);
      sqlite3_bind_blob(insert, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_blob(insert, 6, r.Bytes().data(), 1024, SQLITE_STATIC);
    Check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }
};

struct TRow {
  const char* Name;
  double Ours, Theirs;
};

}  // namespace

int main(int argc, char** argv) {
  int records = 100000;
  int durable = 2000;
  std::string dir = "db_bench_data";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--records") {
      records = std::atoi(argv[i + 1]);
    } else if (a == "--durable") {
      durable = std::atoi(argv[i + 1]);
    } else if (a == "--dir") {
      dir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: db_bench [--records N] [--durable N] [--dir D]\n");
      return 2;
    }
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<TRecImage> images = bench::MakeRespondentImages(records, 0x1234, 1);
  const std::vector<TRecImage> more = bench::MakeRespondentImages(durable, 0x1234, 10000000);
  std::vector<TRow> rows;

  store::TVtaDB::TOptions options;
  options.SemaphorePath = dir + "/VANTORA.LOK";
  store::TVtaDB db(dir + "/DATABASE", 1252, options);
  TSqlite sql(dir + "/oracle.sqlite");

  auto t = Clock::now();
  db.BeginBatch();
  for (const TRecImage& r : images) {
    int32_t pos = 0;
    if (!db.Insert(pos, r)) {
      std::fprintf(stderr, "insert: %s\n", db.LastErrorText().c_str());
      return 1;
    }
  }
  db.EndBatch();
  const double oursBatch = Seconds(t);
  t = Clock::now();
  sql.Exec("BEGIN");
  for (const TRecImage& r : images) sql.Insert(r);
  sql.Exec("COMMIT");
  rows.push_back({"insert, one batch", oursBatch, Seconds(t)});

  // Lookups in a shuffled order.
  std::vector<std::size_t> order(images.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  TRecImage image;
  int32_t pos = 0;
  t = Clock::now();
  for (std::size_t i : order)
    if (!db.LoadByID(pos, image, images[i].RecID())) return 1;
  const double oursId = Seconds(t);
  sqlite3_stmt* byId = nullptr;
  sqlite3_prepare_v2(sql.db, "SELECT img FROM r WHERE k1 = ?", -1, &byId, nullptr);
  t = Clock::now();
  for (std::size_t i : order) {
    const std::string k = images[i].RecID().KeyText();
    sqlite3_bind_blob(byId, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(byId) != SQLITE_ROW) return 1;
    std::memcpy(image.Bytes().data(), sqlite3_column_blob(byId, 0), 1024);
    sqlite3_reset(byId);
  }
  rows.push_back({"lookup by identity", oursId, Seconds(t)});
  sqlite3_finalize(byId);

  t = Clock::now();
  for (std::size_t i : order)
    if (!db.LoadByKey(pos, image, store::DbKeyText(images[i], store::kKeyName, 1252),
                      store::kKeyName))
      return 1;
  const double oursName = Seconds(t);
  sqlite3_stmt* byName = nullptr;
  sqlite3_prepare_v2(sql.db, "SELECT img FROM r WHERE k2 = ? ORDER BY pos LIMIT 1", -1, &byName,
                     nullptr);
  t = Clock::now();
  for (std::size_t i : order) {
    const std::string k = store::DbKeyText(images[i], store::kKeyName, 1252);
    sqlite3_bind_blob(byName, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(byName) != SQLITE_ROW) return 1;
    std::memcpy(image.Bytes().data(), sqlite3_column_blob(byName, 0), 1024);
    sqlite3_reset(byName);
  }
  rows.push_back({"lookup by name", oursName, Seconds(t)});
  sqlite3_finalize(byName);

  t = Clock::now();
  db.Reindex();
  const double oursRekey = Seconds(t);
  if (db.RekeyCount() != records) {
    std::fprintf(stderr, "rekey: %d of %d\n", db.RekeyCount(), records);
    return 1;
  }
  t = Clock::now();
  sql.Exec("REINDEX");
  rows.push_back({"rebuild every index", oursRekey, Seconds(t)});

  t = Clock::now();
  for (const TRecImage& r : more)
    if (!db.Insert(pos, r)) return 1;
  const double oursDurable = Seconds(t);
  t = Clock::now();
  for (const TRecImage& r : more) sql.Insert(r);
  rows.push_back({"insert, durable one at a time", oursDurable, Seconds(t)});

  std::printf("%d respondents (durable: %d more)\n", records, durable);
  std::printf("%-32s %12s %12s %8s\n", "work", "TVtaDB s", "SQLite s", "ratio");
  for (const TRow& r : rows)
    std::printf("%-32s %12.3f %12.3f %8.2f\n", r.Name, r.Ours, r.Theirs, r.Ours / r.Theirs);
  return 0;
}
