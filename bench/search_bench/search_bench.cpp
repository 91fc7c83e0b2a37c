// Search benchmark: the record list's search (the name-ordered list of the
// database, then store::RunSearch over its positions, reading each record with
// TVtaDB::GetRecord) against SQLite holding the same fields, in one run.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   ninja -C build/release search_bench
//   build/release/bench/search_bench/search_bench [--records N] [--repeat N] [--dir D]
//
// Data: --records respondents (default 100 000) from db_bench's generator
// (same names, programs and dates), with company, position, sex, numbers,
// search codes, behavioural-style counts and values totals drawn from a
// second generator. SQLite gets the fields the conditions read as columns:
// texts in UTF-8 (its upper() folds a to z only, as ours does), the creation
// day, the counts and totals, whether the program's set carries them, and the
// two wheel positions computed at load time (stored, as a database would keep
// them); an index on the name key; no other index.
//
// Work, per tree: our side builds the name-ordered list (QueryByKey on the
// name key) and runs the search pass over it, marking the records; SQLite
// runs SELECT pos ... WHERE <the tree as SQL> ORDER BY name. Each timing is
// the best of --repeat runs (default 3), the files in memory (/dev/shm) where
// there is one. The last column is ours/SQLite (below 1: ours is faster);
// "matches" must be equal on both sides (the run fails otherwise).
//
// Below, where the time goes: reading every record in name order without
// evaluating anything (SQLite: every column of every row in name order), and
// the five searches again with the whole pass under one lock (BeginBatch).
// Outside a batch each GetRecord takes and drops the database's read lock
// (two fcntl calls and two small reads of the lock state besides the record's
// own read), which is most of the difference to SQLite; the evaluation itself
// is a small part.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/RespondentImages.h"
#include "common/ScratchFolder.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "records/CrcU.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/VtaRec.h"
#include "store/BitArray.h"
#include "store/QueryDefs.h"
#include "store/QueryTree.h"
#include "store/VtaDB.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The fields beyond db_bench's (ANSI, Windows-1252).
const char* const kCompany[] = {"Northwind Logistics",  "Bluehill Insurance Ltd",
                                "Cedar & Finch Retail", "Alder Software",
                                "Harbor Health Group",  "Kestrel Foods Ltd",
                                "Nordlicht M\xfchle",   "Crown Sales Partners",
                                "Saline Labs",          ""};
const char* const kPosition[] = {
    "Regional Sales Lead", "Accounts Clerk",     "Team Lead", "Sales Representative",
    "Software Engineer",   "Operations Manager", "Recruiter", "Controller",
    "Inside Sales",        "F\xfchrungskraft",   ""};

// Programs of db_bench and their instrument sets (1 behavioural style, 3 work
// environment, 6 and 9 style and values, 8 ranked style: no counts to search).
int SetOfProgram(int progNo) {
  switch (progNo) {
    case 1:
      return 1;
    case 3:
      return 3;
    case 69:
      return 6;
    case 120:
      return 9;
    case 723:
      return 8;
    default:
      return 0;
  }
}

// `total` split at random into `parts` values of at least `low` each.
std::vector<int> Split(std::mt19937& rng, int parts, int total, int low) {
  std::vector<int> v(static_cast<std::size_t>(parts), low);
  for (int left = total - parts * low; left > 0; --left)
    ++v[rng() % static_cast<std::size_t>(parts)];
  return v;
}

// db_bench's respondents with the fields a search looks at besides.
std::vector<TRecImage> MakeImages(int count, uint32_t installation, uint32_t firstSerial) {
  std::mt19937 more(4242 + firstSerial);
  return bench::MakeRespondentImages(count, installation, firstSerial, [&](TRecImage& r) {
    r.SetCompany(kCompany[more() % std::size(kCompany)]);
    r.SetPosition(kPosition[more() % std::size(kPosition)]);
    r.SetSex(static_cast<uint8_t>(more() % 2));
    r.SetCompanyNo(static_cast<int16_t>(1 + more() % 9));
    r.SetDeptNo(static_cast<int16_t>(10 * (1 + more() % 9)));
    // About half without codes; the others a few of S M N R, in any order,
    // sometimes lower case or repeated.
    std::string codes;
    if (more() % 2 == 0) {
      for (int n = 1 + static_cast<int>(more() % 3); n > 0; --n) codes += "SMNRsm"[more() % 6];
    }
    r.SetSearchCodes(codes);
    const int set = SetOfProgram(r.ProgNo());
    if (store::SetHasDiscCounts(set)) {
      // Most and least: 24 answers each over D I S C, a few left blank.
      for (int graph = 0; graph < 2; ++graph) {
        const std::vector<int> counts = Split(more, 4, 24 - static_cast<int>(more() % 3), 0);
        for (std::size_t f = 0; f < 4; ++f)
          r.SetU8(363 + 4 * static_cast<std::size_t>(graph) + f, static_cast<uint8_t>(counts[f]));
      }
    }
    if (store::SetHasValuesTotals(set)) {
      const std::vector<int> totals = Split(more, 6, 252, 20);
      for (std::size_t t = 0; t < 6; ++t)
        r.SetU8(395 + t, static_cast<uint8_t>(std::min(totals[t], 72)));
    }
  });
}

// The 60-position wheel position of graph 1 or 2 of an image; 0 for none.
int WheelOf(const TRecImage& r, int graph) {
  std::array<int, 4> positions{};
  for (int f = 0; f < 4; ++f) {
    const int count = static_cast<int8_t>(
        r.U8(363 + 4 * static_cast<std::size_t>(graph - 1) + static_cast<std::size_t>(f)));
    const std::optional<int> p = Disc::PlotPosition(graph, f + 1, count);
    if (!p) return 0;
    positions[static_cast<std::size_t>(f)] = *p;
  }
  return Derived::WheelPosition60(positions);
}

// ---- SQLite ----

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

struct TSqlite {
  sqlite3* db = nullptr;
  explicit TSqlite(const std::string& path) {
    std::filesystem::remove(path);
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Exec(
        "CREATE TABLE r (pos INTEGER PRIMARY KEY, name BLOB, first TEXT, last TEXT, "
        "company TEXT, position TEXT, sex INTEGER, company_no INTEGER, dept_no INTEGER, "
        "codes TEXT, created INTEGER, prog INTEGER, disc INTEGER, vals INTEGER, "
        "d1 INTEGER, i1 INTEGER, s1 INTEGER, c1 INTEGER, d2 INTEGER, i2 INTEGER, s2 INTEGER, "
        "c2 INTEGER, v1 INTEGER, v2 INTEGER, v3 INTEGER, v4 INTEGER, v5 INTEGER, v6 INTEGER, "
        "w1 INTEGER, w2 INTEGER);"
        "CREATE INDEX rn ON r (name, pos);");
  }
  ~TSqlite() { sqlite3_close(db); }
  void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

  void Load(const std::vector<std::pair<int32_t, TRecImage>>& stored) {
    sqlite3_stmt* insert = nullptr;
    Check(
        sqlite3_prepare_v2(db,
                           "INSERT INTO r VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                           "?,?,?,?,?,?)",
                           -1, &insert, nullptr),
        db, "prepare");
    const platform::TCodePage& cp = platform::TCodePage::Get(1252);
    Exec("BEGIN");
    for (const auto& [pos, r] : stored) {
      int col = 1;
      auto text = [&](const std::string& ansi) {
        const std::string utf8 = cp.ToUtf8(ansi);
        sqlite3_bind_text(insert, col++, utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
      };
      auto number = [&](int v) { sqlite3_bind_int(insert, col++, v); };
      number(pos);
      const std::string key = store::DbKeyText(r, store::kKeyName, 1252);
      sqlite3_bind_blob(insert, col++, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      text(r.FirstName());
      text(r.LastName());
      text(r.Company());
      text(r.Position());
      number(static_cast<int8_t>(r.Sex()));
      number(r.CompanyNo());
      number(r.DeptNo());
      text(r.SearchCodes());
      number(r.DateTime().Day);
      number(r.ProgNo());
      const int set = SetOfProgram(r.ProgNo());
      number(store::SetHasDiscCounts(set) ? 1 : 0);
      number(store::SetHasValuesTotals(set) ? 1 : 0);
      for (std::size_t i = 0; i < 8; ++i) number(static_cast<int8_t>(r.U8(363 + i)));
      for (std::size_t i = 0; i < 6; ++i) number(static_cast<int8_t>(r.U8(395 + i)));
      number(WheelOf(r, 1));
      number(WheelOf(r, 2));
      Check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    Exec("COMMIT");
    sqlite3_finalize(insert);
    Exec("ANALYZE");
  }

  // Runs a query and counts its rows.
  int Count(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
    int rows = 0;
    int rc = 0;
    int64_t sink = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      sink += sqlite3_column_int(stmt, 0);
      ++rows;
    }
    Check(rc, db, sql.c_str());
    sqlite3_finalize(stmt);
    if (sink < 0) std::puts("");
    return rows;
  }
};

// ---- the trees ----

// One item of a tree as its stored line: level, then the text form.
std::string Group(int level, int op, int disabled = 0) {
  char text[32];
  std::snprintf(text, sizeof text, ":A%03d:G%03d", disabled, op);
  return std::string(static_cast<std::size_t>(level - 1), '\t') + text;
}
std::string Cond(int level, int field, int op, const std::string& value, int disabled = 0) {
  char text[48];
  std::snprintf(text, sizeof text, ":A%03d:F%03d:T%03d:V%03zu", disabled, field, op, value.size());
  return std::string(static_cast<std::size_t>(level - 1), '\t') + text + value;
}

std::string DateText(int32_t day) {
  int y = 0, m = 0, d = 0;
  platform::DateFromOrdinal(day, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// A wheel set as its range text: positions as characters (position + 64).
std::string Positions(const std::vector<int>& positions) {
  std::string text;
  for (int p : positions) text += static_cast<char>(p + 64);
  return text;
}
std::string SqlList(const std::vector<int>& positions) {
  std::string text;
  for (int p : positions) {
    text += text.empty() ? '(' : ',';
    text += std::to_string(p);
  }
  text += ')';
  return text;
}

struct TTree {
  const char* Name;
  std::vector<std::string> Lines;
  std::string Where;
};

std::vector<TTree> Trees() {
  const std::vector<int> conductor = {1, 10, 11, 26, 27, 42, 43, 57};
  const std::vector<int> conductorPromoter = {1, 10, 11, 26, 27, 42, 43, 57,
                                              3, 14, 15, 30, 31, 46, 47, 58};
  std::vector<int> all(60);
  for (int i = 0; i < 60; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  const int32_t from = 738000 + 500, to = 738000 + 900;
  return {
      {"text",
       {Group(1, 14), Cond(2, 1, 11, "MIL"), Cond(2, 3, 9, "SALES"), Cond(2, 0, 7, "ANA"),
        Cond(2, 2, 12, "LTD")},
       "substr(upper(last),1,3) = 'MIL' OR instr(upper(position),'SALES') > 0 OR "
       "upper(first) = 'ANA' OR "
       "(length(company) > 0 AND instr(upper(company),'LTD') = length(company) - 2)"},
      {"codes",
       {Group(1, 13), Cond(2, 7, 9, "SM"), Cond(2, 7, 10, "R"), Cond(2, 4, 0, "1")},
       "instr(upper(codes),'S') > 0 AND instr(upper(codes),'M') > 0 AND "
       "instr(upper(codes),'R') = 0 AND sex = 1"},
      {"dates",
       {Group(1, 13), Cond(2, 8, 4, DateText(from)), Cond(2, 8, 3, DateText(to)),
        Cond(2, 6, 5, "30"), Cond(2, 5, 1, "4")},
       "created >= " + std::to_string(from) + " AND created < " + std::to_string(to) +
           " AND dept_no <= 30 AND company_no <> 4"},
      {"count ranges",
       {Group(1, 14), Cond(2, 9, 6, "10~0~0~0~0~0~0~0~20~17~19~15~21~19~19~16~"),
        Cond(2, 10, 6, "50~10~10~10~10~10~72~72~72~72~72~72~")},
       "(disc AND d1 BETWEEN 10 AND 20 AND i1 BETWEEN 0 AND 17 AND s1 BETWEEN 0 AND 19 AND "
       "c1 BETWEEN 0 AND 15 AND d2 BETWEEN 0 AND 21 AND i2 BETWEEN 0 AND 19 AND "
       "s2 BETWEEN 0 AND 19 AND c2 BETWEEN 0 AND 16) OR (vals AND v1 BETWEEN 50 AND 72 AND "
       "v2 BETWEEN 10 AND 72 AND v3 BETWEEN 10 AND 72 AND v4 BETWEEN 10 AND 72 AND "
       "v5 BETWEEN 10 AND 72 AND v6 BETWEEN 10 AND 72)"},
      {"wheel sets, nesting",
       {Group(1, 13), Cond(2, 11, 6, Positions(conductorPromoter) + "~" + Positions(all)),
        Group(2, 14), Cond(3, 11, 6, Positions(all) + "~" + Positions(conductor)),
        Cond(3, 2, 9, "NORTH"), Group(3, 15), Cond(4, 7, 9, "M"), Cond(4, 4, 0, "0"),
        Cond(4, 3, 9, "CLERK", store::kDisabledByUser)},
       "disc AND w2 IN " + SqlList(conductorPromoter) + " AND w1 BETWEEN 1 AND 60 AND ((w1 IN " +
           SqlList(conductor) +
           " AND w2 BETWEEN 1 AND 60) OR instr(upper(company),'NORTH') > 0 OR "
           "NOT (instr(upper(codes),'M') > 0 OR sex = 0))"},
  };
}

struct TRow {
  std::string Name;
  double Ours, Theirs;
  int OursMatches, TheirMatches;
};

}  // namespace

int main(int argc, char** argv) {
  int records = 100000;
  int repeat = 3;
  std::string parent;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--records") {
      records = std::atoi(argv[i + 1]);
    } else if (a == "--repeat") {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else if (a == "--dir") {
      parent = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: search_bench [--records N] [--repeat N] [--dir D]\n");
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: search_bench [--records N] [--repeat N] [--dir D]\n");
    return 2;
  }
  const std::string dir = bench::MakeScratchFolder(parent, "search_bench");

  std::vector<std::pair<int32_t, TRecImage>> stored;
  {
    store::TVtaDB::TOptions options;
    options.SemaphorePath = dir + "/VANTORA.LOK";
    store::TVtaDB db(dir + "/DATABASE", 1252, options);
    db.BeginBatch();
    for (const TRecImage& r : MakeImages(records, 0x1234, 1)) {
      int32_t pos = 0;
      TRecImage image = r;
      if (!db.InsertImage(pos, image)) {
        std::fprintf(stderr, "insert: %s\n", db.LastErrorText().c_str());
        return 1;
      }
      stored.emplace_back(pos, image);
    }
    db.EndBatch();
  }
  TSqlite sql(dir + "/oracle.sqlite");
  sql.Load(stored);
  stored.clear();

  // Opened again, as the program finds it at start.
  store::TVtaDB::TOptions options;
  options.SemaphorePath = dir + "/VANTORA.LOK";
  store::TVtaDB db(dir + "/DATABASE", 1252, options);
  store::TQueryContext context;
  context.InstrumentSetOf = [](int16_t progNo) -> std::optional<int> {
    const int set = SetOfProgram(progNo);
    if (set == 0) return std::nullopt;
    return set;
  };

  std::vector<TRow> rows;
  auto best = [&](auto&& work) {
    double fastest = 1e300;
    int result = 0;
    for (int i = 0; i < repeat; ++i) {
      const auto t = Clock::now();
      result = work();
      fastest = std::min(fastest, Seconds(t));
    }
    return std::pair{fastest, result};
  };

  // The list alone, for reference.
  {
    const auto [ours, n] = best([&] {
      const std::unique_ptr<store::TVtaQuery> q = db.QueryByKey(store::kKeyName);
      return static_cast<int>(q->Count());
    });
    const auto [theirs, m] = best([&] { return sql.Count("SELECT pos FROM r ORDER BY name"); });
    rows.push_back({"name-ordered list only", ours, theirs, n, m});
  }

  // The name-ordered list and the search pass over it. `oneLock`: the whole
  // pass under one lock of the database (BeginBatch) instead of one read lock
  // per ten records, to show what those cost.
  store::TMemBitArray& marks = db.Marked();
  auto search = [&](const store::TQueryTree& tree, bool oneLock) {
    const std::unique_ptr<store::TVtaQuery> q = db.QueryByKey(store::kKeyName);
    std::vector<int32_t> positions(static_cast<std::size_t>(q->Count()));
    for (int32_t i = 0; i < q->Count(); ++i) positions[static_cast<std::size_t>(i)] = q->Ref(i);
    marks.Clear();
    // As the search window reads: ten records under one read lock between
    // two progress calls.
    const store::TSearchPass pass =
        store::DatabaseSearchPass(db, [](int32_t, int32_t) { return true; });
    if (oneLock) db.BeginBatch();
    store::RunSearch(tree, context, positions, marks, pass);
    if (oneLock) db.EndBatch();
    return static_cast<int>(marks.CountSet());
  };

  bool equal = true;
  std::vector<store::TQueryTree> trees;
  double oursAll = 0, theirsAll = 0;
  for (const TTree& t : Trees()) {
    std::vector<store::TQueryProblem> problems;
    trees.push_back(store::TQueryTree::Parse(t.Lines, problems));
    for (const store::TQueryProblem& p : problems)
      std::fprintf(stderr, "tree %s, line %d: %s\n", t.Name, p.Line, p.Text.c_str());
    if (!problems.empty()) return 1;
    const auto [ours, n] = best([&] { return search(trees.back(), false); });
    const auto [theirs, m] =
        best([&] { return sql.Count("SELECT pos FROM r WHERE " + t.Where + " ORDER BY name"); });
    rows.push_back({std::string("search: ") + t.Name, ours, theirs, n, m});
    equal = equal && n == m;
    oursAll += ours;
    theirsAll += theirs;
  }

  // Where the time goes: reading every record in name order without
  // evaluating (SQLite: every column of every row), and the five searches
  // with one lock for the whole pass.
  std::vector<TRow> parts;
  {
    const auto [ours, n] = best([&] {
      const std::unique_ptr<store::TVtaQuery> q = db.QueryByKey(store::kKeyName);
      TRecImage image;
      int read = 0;
      for (int32_t i = 0; i < q->Count(); ++i) read += db.GetRecord(q->Ref(i), image) ? 1 : 0;
      return read;
    });
    const auto [theirs, m] = best([&] { return sql.Count("SELECT * FROM r ORDER BY name"); });
    parts.push_back({"read every record", ours, theirs, n, m});
    double oneLock = 0;
    for (const store::TQueryTree& tree : trees)
      oneLock += best([&] { return search(tree, true); }).first;
    parts.push_back({"five searches, one lock", oneLock, theirsAll, 0, 0});
    parts.push_back({"five searches", oursAll, theirsAll, 0, 0});
  }

  std::printf("%d respondents, best of %d\n", records, repeat);
  std::printf("%-28s %10s %10s %7s %16s\n", "work", "ours s", "SQLite s", "ratio", "matches");
  for (const TRow& r : rows) {
    std::printf("%-28s %10.4f %10.4f %7.2f %7d %s %-7d\n", r.Name.c_str(), r.Ours, r.Theirs,
                r.Ours / r.Theirs, r.OursMatches,
                r.OursMatches == r.TheirMatches ? "=" : "!=", r.TheirMatches);
  }
  std::printf("\nwhere the time goes\n");
  for (const TRow& r : parts) {
    std::printf("%-28s %10.4f %10.4f %7.2f", r.Name.c_str(), r.Ours, r.Theirs, r.Ours / r.Theirs);
    if (r.OursMatches != 0) std::printf(" %7d rows", r.OursMatches);
    std::printf("\n");
  }
  std::filesystem::remove_all(dir);
  if (!equal) {
    std::fprintf(stderr, "match counts differ\n");
    return 1;
  }
  return 0;
}
