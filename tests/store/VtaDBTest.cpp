// The respondent database: key texts, the keys of each kind kept in step with
// the records on every success and failure path, merge, queries, rebuild, and
// the helpers around it (iterators, cache, marks, semaphore, medium check).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "records/CrcU.h"
#include "records/VtaProxy.h"
#include "records/VtaRec.h"
#include "store/BitArray.h"
#include "store/DiskSame.h"
#include "store/EngineError.h"
#include "store/Semaphor.h"
#include "store/VtaCache.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using store::TVtaDB;

// Tests TVtaDB, the respondent database, on files in a temporary folder. Respondent and User build
// a sealed respondent image and a user record with a login, and TDbFixture opens DATABASE with
// code page 1252 and its own lock file. ExpectClean fails the test with every fault CheckDatabase
// reports. The tests cover key texts; inserts, updates, deletes and merges keeping records and
// keys in step on success and failure; rebuild and repair after damage; identity reservation; the
// record proxy and the process-wide database; and the iterators, record cache, mark bits,
// semaphore and medium check around it.
TRecImage Respondent(std::string_view last, std::string_view first, int16_t prog = 1,
                     uint32_t serial = 0) {
  TRecImage r;
  r.SetKind(kKindRespondent);
  r.SetLastName(last);
  r.SetFirstName(first);
  r.SetProgNo(prog);
  r.SetBlockType(1);
  r.SetDateTime(TStamp{739000, 3600});
  r.SetLastEdited(TStamp{739000, 3600});
  // A serial of 0 leaves the identity empty, so the database assigns one on insert.
  if (serial != 0) r.SetRecID(TRecID{7, serial});
  // Sealing comes last. A test that changes the image afterwards seals it again before storing it.
  CrcU::SealRecord(r);
  return r;
}

TRecImage User(std::string_view login, uint32_t serial) {
  TRecImage r;
  r.SetKind(kKindUser);
  r.SetText(13, 15, login);
  r.SetRecID(TRecID{7, serial});
  r.SetStamp(RecOffset::kUserCreated, TStamp{739000, 1});
  return r;
}

struct TDbFixture : ::testing::Test {
  testsupport::TTempDir dir;
  std::string Name() const { return dir.File("DATABASE"); }
  // Each call opens the same DATABASE files again, so a test can drop one handle and reopen to see
  // what was kept on disk.
  std::unique_ptr<TVtaDB> Open() {
    TVtaDB::TOptions options;
    options.SemaphorePath = dir.File("VANTORA.LOK");
    return std::make_unique<TVtaDB>(Name(), 1252, options);
  }
  static void ExpectClean(TVtaDB& db) {
    const std::vector<std::string> faults = store::CheckDatabase(db);
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    // All faults are printed in one message, one per line.
    EXPECT_TRUE(faults.empty()) << all;
  }
};

// ---- key texts ----

TEST(VtaDBKeys, KeyTextsOfARespondent) {
  struct TCase {
    const char* Name;
    std::string Last, First, Position, Expected;
  };
  // No last name gives the first name alone, no names give the position, and a last name without a
  // first keeps ", ". Only a..z are upper-cased.
  const TCase cases[] = {
      {"last and first", "Smith", "Ann", "", "SMITH, ANN"},
      {"no last name: first alone", "", "ann", "", "ANN"},
      {"no names: the position", "", "", "sales lead", "SALES LEAD"},
      {"last name without first keeps the comma", "smith", "", "", "SMITH, "},
      {"accented letters and digits are not changed", "\xe9mile2", "\xe0nne", "",
       "\xe9MILE2, \xe0NNE"},
      {"a full 20-unit last name and 15-unit first name", "abcdefghijklmnopqrst", "abcdefghijklmno",
       "", "ABCDEFGHIJKLMNOPQRST, ABCDEFGHIJKLMNO"},
  };
  for (const TCase& c : cases) {
    TRecImage r = Respondent(c.Last, c.First);
    r.SetPosition(c.Position);
    // The name key is built from the texts after the position is set, so each case also shows
    // which field the key falls back on.
    EXPECT_EQ(store::DbKeyText(r, store::kKeyName, 1252), c.Expected) << c.Name;
  }
  TRecImage r = Respondent("X", "Y", -2);
  r.SetRecID(TRecID{0xAB, 0x10});
  r.SetCreator(TRecID{1, 2});
  r.SetDateTime(TStamp{739000, 86399});
  EXPECT_EQ(store::DbKeyText(r, store::kKeyRecID, 1252), "000000AB00000010");
  // The created key is day and second as two 8-digit hex halves: 739000 is 0xB46B8 and 86399 is
  // 0x1517F.
  EXPECT_EQ(store::DbKeyText(r, store::kKeyCreated, 1252), "000B46B80001517F");
  // Program -2 appears as its 16-bit two's complement, FFFE.
  EXPECT_EQ(store::DbKeyText(r, store::kKeyProgram, 1252), "FFFE");
  EXPECT_EQ(store::DbKeyText(r, store::kKeyCreator, 1252), "0000000100000002");
  // Tags carry keys 1 and 10; an unknown kind such as 9 carries key 1 only.
  EXPECT_EQ(store::KeysOfKind(kKindTag), (std::vector<int>{1, 10}));
  EXPECT_EQ(store::KeysOfKind(9), (std::vector<int>{1}));
}

// Name order against an independent oracle: Python encodes the names with its
// own cp1252 codec, upper-cases ASCII letters only (bytes.upper) and SQLite
// sorts the key texts as BLOBs (memcmp, shorter first), equal keys by position.
TEST_F(TDbFixture, NameOrderAgreesWithSqlite) {
  // The pairs include a repeated Smith Ann, names differing only in case, an empty pair, letters
  // above 0x7F that upper-casing leaves alone, and a hyphen against a space.
  const std::vector<std::pair<std::string, std::string>> names = {{"Smith", "Ann"},
                                                                  {"smith", "anne"},
                                                                  {"\xc9lise", "Marc"},
                                                                  {"Elise", "marc"},
                                                                  {"", "Zo\xeb"},
                                                                  {"", ""},
                                                                  {"M\xfcller", "J\xfcrgen"},
                                                                  {"Muller", "Jo"},
                                                                  {"\xe6sir", "Bo"},
                                                                  {"O'Neil", "Sean"},
                                                                  {"Smith", "Ann"},
                                                                  {"van Dam", "Els"},
                                                                  {"\xd8stby", "Kari"},
                                                                  {"Zed", ""},
                                                                  {"a", "b"},
                                                                  {"A", "B"},
                                                                  {"Smith-Jones", "Al"},
                                                                  {"Smith Jones", "Al"},
                                                                  {"\x9a"
                                                                   "ef",
                                                                   "Ana"},
                                                                  {"Sef", "ana"}};
  auto db = Open();
  std::ostringstream input;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TRecImage r = Respondent(names[i].first, names[i].second);
    r.SetPosition("pos " + std::to_string(i));
    int32_t pos = 0;
    ASSERT_TRUE(db->Insert(pos, r)) << db->LastErrorText();
    // On a fresh database, inserts take positions 1, 2, 3... in order, the same numbers the Python
    // side gives with i + 1.
    ASSERT_EQ(pos, static_cast<int32_t>(i + 1));
    const auto& cp = platform::TCodePage::Get(1252);
    input << cp.ToUtf8(names[i].first) << '\t' << cp.ToUtf8(names[i].second) << '\t' << "pos " << i
          << '\n';
  }
  const std::string file = dir.Write("names.tsv", input.str());
  // Python cuts the last name to 20, the first to 15 and the position to 35 before encoding. The
  // empty pair at index 5 falls back on "pos 5", and ties such as the two Smith Ann records are
  // ordered by position.
  const std::string out = testsupport::RunPython(R"(
import sqlite3, sys
db = sqlite3.connect(':memory:')
db.execute('create table r (pos integer, k blob)')
for i, line in enumerate(open(sys.argv[1], encoding='utf-8').read().splitlines()):
    last, first, position = line.split('\t')
    up = lambda s, n: s[:n].encode('cp1252').upper()
    k = up(last, 20) + b', ' + up(first, 15) if last else up(first, 15)
    if not k: k = up(position, 35)
    db.execute('insert into r values (?, ?)', (i + 1, k))
print(' '.join(str(p) for (p,) in db.execute('select pos from r order by k, pos')))
)",
                                                 {file});
  auto query = db->QueryByKey(store::kKeyName);
  std::string ours;
  // The query's positions are joined with single spaces, as Python prints them.
  for (int32_t i = 0; i < query->Count(); ++i)
    ours += (i ? " " : "") + std::to_string(query->Ref(i));
  EXPECT_EQ(ours + "\n", out);
  // The keys have to agree with the records after all the inserts.
  ExpectClean(*db);
}

// ---- insert, delete, update, merge ----

TEST_F(TDbFixture, InsertStoresAnIncomingFreeSlotMarkAsARecord) {
  auto db = Open();
  TRecImage r = Respondent("Free", "Slot");
  r.SetU32(0, 0xFFFFFFFF);  // looks like a deleted slot's chain link
  int32_t pos = 0;
  ASSERT_TRUE(db->Insert(pos, r));
  TRecImage stored;
  ASSERT_TRUE(db->GetRecord(pos, stored));
  // The stored header is 0, whatever the incoming image held.
  EXPECT_EQ(stored.U32(0), 0u);
  EXPECT_NE(stored.RecID(), TRecID{}) << "an image without identity gets one";
  ExpectClean(*db);
  EXPECT_TRUE(db->Delete(pos));
  // After the delete the slot is free, and a second delete is refused.
  EXPECT_FALSE(db->Delete(pos)) << "a free slot holds nothing to delete";
  ExpectClean(*db);
}

TEST_F(TDbFixture, RecordsAreTouchedBeforeTheyAreStored) {
  auto db = Open();
  TRecImage older = Respondent("Older", "Form", 1, 60);
  older.SetDateTime(TStamp{10, 7});  // the older day count
  CrcU::SealRecord(older);
  int32_t pos = 0;
  ASSERT_TRUE(db->Insert(pos, older));
  TRecImage stored;
  ASSERT_TRUE(db->GetRecord(pos, stored));
  // Day 10 is stored as day 693604, 693594 higher; the second is unchanged.
  EXPECT_EQ(stored.DateTime(), (TStamp{693604, 7}));
  EXPECT_NE(stored.LastEdited(), older.LastEdited()) << "a changed record gets LastEdited now";
  EXPECT_TRUE(CrcU::VerifyRecord(stored));
  // Key 3 holds the stored day in hex, and 693604 is 0xA9564. A key built from the raw day 10
  // would not be found.
  EXPECT_TRUE(db->LoadByKey(pos, stored, "000A956400000007", store::kKeyCreated))
      << "key 3 is built from the normalised stamp";
  ExpectClean(*db);
}

TEST_F(TDbFixture, ADuplicateLoginLeavesNeitherRecordNorKeys) {
  auto db = Open();
  int32_t pos = 0;
  ASSERT_TRUE(db->Insert(pos, User("Admin", 1)));
  const int32_t before = db->Table().ActiveRecords();
  // Logins are compared after upper-casing, so aDMIN collides with Admin.
  EXPECT_FALSE(db->Insert(pos, User("aDMIN", 2)));
  EXPECT_EQ(db->LastError(), store::kErrDuplicate);
  // Nothing of the refused insert remains: the count is unchanged, and its identity (7, 2) is not
  // found below.
  EXPECT_EQ(db->Table().ActiveRecords(), before);
  TRecImage found;
  EXPECT_FALSE(db->LoadByID(pos, found, TRecID{7, 2}));
  ExpectClean(*db);
}

TEST_F(TDbFixture, AFailedUpdateKeepsTheOldImageAndItsKeys) {
  auto db = Open();
  int32_t a = 0, b = 0;
  ASSERT_TRUE(db->Insert(a, User("alpha", 1)));
  ASSERT_TRUE(db->Insert(b, User("beta", 2)));
  // ALPHA collides with alpha's login key, so the update is refused.
  EXPECT_FALSE(db->Update(b, User("ALPHA", 2)));
  EXPECT_EQ(db->LastError(), store::kErrDuplicate);
  TRecImage stored;
  int32_t pos = 0;
  // The login key is stored upper-cased, and the old key BETA still points at b.
  ASSERT_TRUE(db->LoadByKey(pos, stored, "BETA", store::kKeyLogin));
  EXPECT_EQ(pos, b);
  ExpectClean(*db);
  // A good update moves the keys with it.
  EXPECT_TRUE(db->Update(b, User("gamma", 2)));
  // After a good update the old login key is gone and only the new one is found.
  EXPECT_FALSE(db->LoadByKey(pos, stored, "BETA", store::kKeyLogin));
  EXPECT_TRUE(db->LoadByKey(pos, stored, "GAMMA", store::kKeyLogin));
  ExpectClean(*db);
}

TEST_F(TDbFixture, MergeIsNewerWins) {
  auto db = Open();
  int32_t pos = 0;
  TRecImage r = Respondent("Old", "Name", 1, 5);
  ASSERT_TRUE(db->Merge(pos, r)) << "an unknown identity is inserted";
  const int32_t first = pos;
  TRecImage same = r;
  same.SetLastName("Same");
  CrcU::SealRecord(same);
  // same has the same LastEdited as r, so this merge keeps "Old".
  ASSERT_TRUE(db->Merge(pos, same));
  TRecImage stored;
  ASSERT_TRUE(db->GetRecord(first, stored));
  EXPECT_EQ(stored.LastName(), "Old") << "an equal stamp changes nothing";
  TRecImage newer = same;
  newer.SetLastName("New");
  // A later day makes the incoming image newer, so this merge replaces the stored one.
  newer.SetLastEdited(TStamp{739001, 0});
  CrcU::SealRecord(newer);
  ASSERT_TRUE(db->Merge(pos, newer));
  // A merge that replaces a record keeps it at its position.
  EXPECT_EQ(pos, first);
  ASSERT_TRUE(db->GetRecord(first, stored));
  EXPECT_EQ(stored.LastName(), "New");
  EXPECT_EQ(db->Table().ActiveRecords(), 1);
  ExpectClean(*db);
}

TEST_F(TDbFixture, QueryByProgramsAndCreator) {
  auto db = Open();
  // Names N5..N0 go to positions 1..6 with these programs, so name order N0..N5 is positions 6..1.
  const int16_t progs[] = {5, 7, 9, 5, 7, 1};
  for (int i = 0; i < 6; ++i) {
    TRecImage r = Respondent("N" + std::to_string(5 - i), "x", progs[i]);
    // Only position 4 (N2, program 5) gets creator (4, 4).
    if (i == 3) r.SetCreator(TRecID{4, 4});
    int32_t pos = 0;
    ASSERT_TRUE(db->Insert(pos, r));
  }
  // TRecID{} as the creator sets no creator filter.
  auto q = db->QueryByPrograms(store::kKeyName, {5, 7}, TRecID{});
  std::vector<int32_t> refs;
  for (int32_t i = 0; i < q->Count(); ++i) refs.push_back(q->Ref(i));
  // In name order: 6 (program 1) is left out, then 5 (7) and 4 (5) are kept, 3 (9) is left out,
  // then 2 (7) and 1 (5) are kept.
  EXPECT_EQ(refs, (std::vector<int32_t>{5, 4, 2, 1})) << "name order N0..N5, programs 5 and 7";
  auto byCreator = db->QueryByPrograms(store::kKeyName, {5, 7}, TRecID{4, 4});
  ASSERT_EQ(byCreator->Count(), 1);
  EXPECT_EQ(byCreator->Ref(0), 4);
  // An empty program list matches nothing.
  EXPECT_EQ(db->QueryByPrograms(store::kKeyName, {}, TRecID{})->Count(), 0);
}

// Random inserts, updates, deletes and merges of respondents and users (whose
// logins collide now and then, so some writes fail) against a plain model:
// after every step the stored records are exactly the model's and every key
// agrees with its record.
TEST_F(TDbFixture, RandomWritesKeepRecordsAndKeysInStep) {
  auto db = Open();
  // A fixed seed makes every run take the same steps, so a failing step can be repeated.
  std::mt19937 rng(12345);
  // Keyed by serial; the position is the one Insert returned and is used by Update, Delete and the
  // checks.
  std::map<uint32_t, std::pair<int32_t, TRecImage>> model;  // serial -> (position, image)
  uint32_t nextSerial = 1;
  const char* const logins[] = {"ann", "bob", "cy", "dee", "ed"};
  auto make = [&](uint32_t serial) {
    // A third of the images are users with logins drawn from five, so inserts and updates
    // sometimes collide and have to be refused.
    if (rng() % 3 == 0) return User(logins[rng() % 5], serial);
    TRecImage r = Respondent(std::string("L") + std::to_string(rng() % 7),
                             std::string("F") + std::to_string(rng() % 3),
                             static_cast<int16_t>(rng() % 4), serial);
    r.SetCreator(TRecID{1, static_cast<uint32_t>(rng() % 2)});
    CrcU::SealRecord(r);
    return r;
  };
  // Predicts a duplicate-login refusal by comparing login key texts with the model's users,
  // leaving out the record being updated. Serials start at 1, so an except of 0 leaves out none.
  auto loginTaken = [&](const TRecImage& image, uint32_t except) {
    if (image.Kind() != kKindUser) return false;
    for (const auto& [serial, entry] : model)
      if (serial != except && entry.second.Kind() == kKindUser &&
          db->KeyText(entry.second, store::kKeyLogin) == db->KeyText(image, store::kKeyLogin))
        return true;
    return false;
  };
  for (int step = 0; step < 300; ++step) {
    // An empty model forces an insert, since the other operations need a record to pick.
    const unsigned op = model.empty() ? 0 : rng() % 4;
    auto pick = model.begin();
    if (!model.empty()) std::advance(pick, static_cast<long>(rng() % model.size()));
    if (op == 0) {
      const TRecImage image = make(nextSerial);
      int32_t pos = 0;
      const bool expected = !loginTaken(image, 0);
      ASSERT_EQ(db->Insert(pos, image), expected) << "step " << step;
      if (expected) model[nextSerial] = {pos, image};
      // The serial is used up even when the insert is refused, so a later insert never reuses it.
      ++nextSerial;
    } else if (op == 1) {
      const TRecImage image = make(pick->first);
      const bool expected = !loginTaken(image, pick->first);
      ASSERT_EQ(db->Update(pick->second.first, image), expected) << "step " << step;
      if (expected) pick->second.second = image;
    } else if (op == 2) {
      ASSERT_TRUE(db->Delete(pick->second.first)) << "step " << step;
      model.erase(pick);
    } else {
      TRecImage image = pick->second.second;
      // Each step's later day makes the merge replace the stored record in its own slot.
      image.SetStamp(
          image.Kind() == kKindUser ? RecOffset::kUserLastChange : RecOffset::kLastEdited,
          TStamp{739100 + step, 0});
      // Respondents are sealed again after the name change; users are not sealed at all.
      if (image.Kind() == kKindRespondent) {
        image.SetLastName("Merged" + std::to_string(step));
        CrcU::SealRecord(image);
      }
      int32_t pos = 0;
      ASSERT_TRUE(db->Merge(pos, image)) << "step " << step;
      EXPECT_EQ(pos, pick->second.first);
      pick->second.second = image;
    }
    // A full check every 25 steps and after the last, with a record count and a lookup of every
    // model record by identity.
    if (step % 25 == 24 || step == 299) {
      ExpectClean(*db);
      ASSERT_EQ(db->Table().ActiveRecords(), static_cast<int32_t>(model.size()));
      for (const auto& [serial, entry] : model) {
        TRecImage stored;
        int32_t pos = 0;
        ASSERT_TRUE(db->LoadByID(pos, stored, TRecID{7, serial}));
        EXPECT_EQ(pos, entry.first);
        EXPECT_EQ(db->KeyText(stored, store::kKeyName), db->KeyText(entry.second, store::kKeyName));
        EXPECT_EQ(stored.Kind(), entry.second.Kind());
      }
    }
  }
}

// ---- rebuild ----

TEST_F(TDbFixture, RekeyAllCountsAndSkipsADuplicateIdentity) {
  auto db = Open();
  int32_t pos = 0;
  for (uint32_t i = 1; i <= 4; ++i) ASSERT_TRUE(db->Insert(pos, Respondent("R", "x", 1, i)));
  // A second record with identity 2, written past the keys.
  TRecImage twin = Respondent("Twin", "x", 1, 2);
  // AddRecord writes the twin straight into the table and leaves the keys as they were.
  // SyncFileBlock puts it on disk so Reindex finds it.
  db->Table().AddRecord(twin.Bytes().data());
  db->Table().SyncFileBlock();
  db->Reindex();
  // 5 records found, 4 keyed: the twin's identity (7, 2) is already taken.
  EXPECT_EQ(db->UsedAtRekey(), 5);
  EXPECT_EQ(db->RekeyCount(), 4);
  EXPECT_EQ(db->LastError(), store::kErrDuplicate);
  // A duplicate found during the rebuild is reported, and the database stays open.
  EXPECT_TRUE(db->IsOpen());
}

TEST_F(TDbFixture, AnInterruptedRebuildLeavesTheDatabaseNeedingOne) {
  {
    auto db = Open();
    int32_t pos = 0;
    for (uint32_t i = 1; i <= 600; ++i) ASSERT_TRUE(db->Insert(pos, Respondent("R", "x", 1, i)));
    int calls = 0;
    // The callback returns false on its second call, which stops the rebuild part-way and leaves
    // the database closed.
    db->Reindex([&](int32_t, int32_t) { return ++calls < 2; });
    EXPECT_LT(db->RekeyCount(), 600);
    EXPECT_FALSE(db->IsOpen());
  }
  auto db = Open();
  // The next open reports kErrDefect, so the partial index is not taken for a whole one.
  EXPECT_EQ(db->OpenError(), store::kErrDefect) << "never a clean-looking index without records";
  db->Reindex();
  EXPECT_EQ(db->RekeyCount(), 600);
  ExpectClean(*db);
}

TEST_F(TDbFixture, AMissingDataFileBesideItsIndexIsAnError) {
  {
    auto db = Open();
    int32_t pos = 0;
    ASSERT_TRUE(db->Insert(pos, Respondent("A", "b")));
  }
  // The data file is moved away while its index stays.
  ASSERT_EQ(::rename(dir.File("DATABASE.DAT").c_str(), dir.File("moved.DAT").c_str()), 0);
  try {
    Open();
    FAIL() << "opened";
  } catch (const store::EVtaDbException& e) {
    // The open fails with a message that names the missing file.
    EXPECT_NE(std::string(e.what()).find("DATABASE.DAT"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(dir.Exists("DATABASE.IX"));
  // The failed open leaves no new DATABASE.DAT behind.
  EXPECT_FALSE(dir.Exists("DATABASE.DAT"));
}

TEST_F(TDbFixture, IdentitiesAreNeverGivenTwice) {
  std::set<std::string> seen;
  for (int round = 0; round < 3; ++round) {
    auto db = Open();  // each open reserves afresh from the identity file
    // 70 identities per open over three opens, and all 210 differ.
    for (int i = 0; i < 70; ++i) EXPECT_TRUE(seen.insert(db->NewRecID().KeyText()).second);
  }
  auto db = Open();
  const TRecID id = db->NewRecID();
  EXPECT_GE(id.Installation, 2u) << "(0, x) and (1, 2) have meanings of their own";
}

// ---- the record proxy and the process-wide database ----

TEST_F(TDbFixture, TheRecordProxyStoresThroughTheDatabase) {
  auto db = Open();
  // The proxy holds an image with identity (7, 40) until Insert stores it.
  TVtaRecProxy proxy(*db, Respondent("Proxy", "Pat", 1, 40));
  ASSERT_TRUE(proxy.Insert());
  ASSERT_TRUE(proxy.Position().has_value());
  // The mark bit is indexed by the stored position.
  EXPECT_TRUE(db->Marked().Get(*proxy.Position())) << "an inserted respondent is marked";
  proxy.Image().SetLastName("Proxied");
  // The image is sealed again after the edit, before Save.
  proxy.Seal();
  EXPECT_TRUE(proxy.Save());
  TVtaRecProxy loaded = TVtaRecProxy::CreateID(*db, TRecID{7, 40});
  EXPECT_EQ(loaded.Image().LastName(), "Proxied");
  // Identity (7, 41) is not stored.
  EXPECT_THROW(TVtaRecProxy::CreateID(*db, TRecID{7, 41}), EVtaProxyError);
  // A second user with the same login: the proxy keeps the number and its text.
  TVtaRecProxy user(*db, User("pat", 50));
  ASSERT_TRUE(user.Insert());
  TVtaRecProxy twin(*db, User("PAT", 51));
  EXPECT_FALSE(twin.Insert());
  EXPECT_EQ(twin.LastError(), store::kErrDuplicate);
  // The proxy keeps the database's error number and the text that goes with it.
  EXPECT_EQ(twin.LastErrorText(), "Cannot add duplicate key");
  // A record inserted without identity gets one and keeps it through the
  // proxy's later saves.
  TVtaRecProxy fresh(*db, Respondent("Fresh", "Fay"));
  ASSERT_TRUE(fresh.Insert());
  TRecImage stored;
  ASSERT_TRUE(db->GetRecord(*fresh.Position(), stored));
  const TRecID given = stored.RecID();
  EXPECT_NE(given, TRecID{});
  fresh.Image().SetFirstName("Faye");
  ASSERT_TRUE(fresh.Save());
  ASSERT_TRUE(db->GetRecord(*fresh.Position(), stored));
  // Save keeps the identity the insert assigned.
  EXPECT_EQ(stored.RecID(), given);
  EXPECT_EQ(stored.FirstName(), "Faye");
  ExpectClean(*db);
  // The medium check runs before every proxy write and can refuse it.
  db->SetBeforeWrite([] { throw DiskSame::EDiskSameError("gone"); });
  EXPECT_THROW(proxy.Save(), DiskSame::EDiskSameError);
}

TEST_F(TDbFixture, OpeningADamagedDatabaseRebuildsItWhenThisStationIsAlone) {
  {
    auto db = Open();
    int32_t pos = 0;
    for (uint32_t i = 1; i <= 5; ++i) ASSERT_TRUE(db->Insert(pos, Respondent("R", "x", 1, i)));
  }
  // Mark it dirty, as a station that died mid-write leaves it.
  {
    std::fstream f(dir.File("DATABASE.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(20);
    // Only one byte is changed and the records stay readable, so the rebuild finds all 5.
    f.put('\x01');
  }
  TVtaDB::TOptions options;
  options.SemaphorePath = dir.File("VANTORA.LOK");
  std::vector<std::string> errors, infos;
  store::TOpenHandlers handlers;
  handlers.ShowError = [&](const std::string& m) { errors.push_back(m); };
  handlers.ShowInfo = [&](const std::string& m) { infos.push_back(m); };
  {
    // Another holder of the shared lock means this station is not alone. OpenDatabase then throws
    // EVtaDbAbort instead of rebuilding, and no process-wide database is set.
    store::TSemaphore other(dir.File("VANTORA.LOK"));
    ASSERT_TRUE(other.AcquireShared());
    EXPECT_THROW(store::OpenDatabase(Name(), 1252, options, handlers), store::EVtaDbAbort);
    EXPECT_EQ(store::Database(), nullptr);
  }
  errors.clear();
  // Alone now, the open reports the damage once, rebuilds, shows one info line and keeps the lock
  // exclusive.
  store::TVtaDB& db = store::OpenDatabase(Name(), 1252, options, handlers);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("10010"), std::string::npos) << errors[0];
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(db.RekeyCount(), 5);
  EXPECT_TRUE(db.Semaphore().HeldExclusive());
  // store::NewRecID goes through the process-wide database opened above.
  EXPECT_EQ(store::NewRecID().Installation, db.NewRecID().Installation);
  ExpectClean(db);
  store::CloseDatabase();
  // After CloseDatabase there is no process-wide database, and NewRecID throws.
  EXPECT_THROW(store::NewRecID(), store::EVtaDbException);
}

// ---- repair never loses a record ----

// Ten respondents (identities (7, 1..10) in slots 1..10), slots 3 and 7
// deleted, then the slot header (first four bytes) of one slot damaged on
// disk. Reindex must take back every record it can, set aside whole what it
// cannot, keep deleted records deleted and never shorten the data file.
TEST_F(TDbFixture, ReindexAfterSlotHeaderDamageKeepsEveryRecord) {
  // One damage case; KeptAsRecord and SetAside are the outcomes the rebuild has to give.
  struct TCase {
    const char* Name;
    int32_t Slot;
    uint32_t Header;    // the four damaged bytes, little-endian
    bool DamageBody;    // a name byte changed too: the checksum fails
    bool RemoveIndex;   // the old index is gone as well
    bool KeptAsRecord;  // the slot's record can be found afterwards
    bool SetAside;      // copied to the side file and reported
  };
  const TCase cases[] = {
      {"one byte turns the header into a link to a live slot", 5, 0x00000001, false, false, true,
       false},
      {"the header reads as the end of the deleted chain", 5, 0xFFFFFFFF, false, false, true,
       false},
      {"the header reads as a link to a deleted slot", 5, 0x00000007, false, false, true, false},
      {"a high byte damaged, the link points past the file", 5, 0x40000000, false, false, true,
       false},
      {"index gone too, header links to a live slot", 5, 0x00000001, false, true, true, false},
      {"header and body damaged: the record cannot be trusted", 5, 0x00000001, true, false, false,
       true},
      {"the last slot damaged", 10, 0x00000002, false, false, true, false},
      {"a deleted slot's link damaged stays deleted", 3, 0x01000000, false, false, false, false},
  };
  // Each case builds its database in its own folder, so the cases cannot affect each other.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TTempDir local;
    const std::string name = local.File("DATABASE");
    TVtaDB::TOptions options;
    options.SemaphorePath = local.File("VANTORA.LOK");
    {
      TVtaDB db(name, 1252, options);
      int32_t pos = 0;
      for (uint32_t i = 1; i <= 10; ++i) ASSERT_TRUE(db.Insert(pos, Respondent("R", "x", 1, i)));
      // Slots 3 and 7 are deleted before any damage.
      ASSERT_TRUE(db.Delete(3));
      ASSERT_TRUE(db.Delete(7));
    }
    std::string before;
    {
      std::fstream f(local.File("DATABASE.DAT"), std::ios::in | std::ios::out | std::ios::binary);
      // Slot N starts at N * 1024, and the four header bytes are written low byte first.
      f.seekp(static_cast<std::streamoff>(c.Slot) * 1024);
      for (int b = 0; b < 4; ++b) f.put(static_cast<char>(c.Header >> (8 * b) & 0xFF));
      if (c.DamageBody) {
        f.seekp(static_cast<std::streamoff>(c.Slot) * 1024 +
                static_cast<std::streamoff>(RecOffset::kLastName));
        // Changing a name byte without sealing again makes the checksum fail.
        f.put('Q');
      }
    }
    // The file is read after the damage, so the length and side-file checks compare with the
    // damaged bytes.
    before = local.Read("DATABASE.DAT");
    if (c.RemoveIndex) {
      ASSERT_EQ(::unlink(local.File("DATABASE.IX").c_str()), 0);
    }

    TVtaDB db(name, 1252, options);
    db.Reindex();
    ASSERT_TRUE(db.IsOpen());
    const std::string after = local.Read("DATABASE.DAT");
    EXPECT_EQ(after.size(), before.size()) << "the data file keeps its length";
    const TRecID damaged{7, static_cast<uint32_t>(c.Slot)};
    int32_t pos = 0;
    TRecImage image;
    EXPECT_EQ(db.LoadByID(pos, image, damaged), c.KeptAsRecord);
    const TVtaDB::TRepairReport& repair = db.LastRepair();
    // Slots 3 and 7 were deleted, so damaging them leaves no record to take back.
    const bool wasRecord = c.Slot != 3 && c.Slot != 7;
    // Found: the eight records that were there; indexed: all but a set-aside one.
    EXPECT_EQ(db.UsedAtRekey(), 8);
    // A set-aside record is not keyed, so 7 of the 8 are indexed.
    EXPECT_EQ(db.RekeyCount(), c.SetAside ? 7 : 8);
    ASSERT_EQ(repair.SetAside.size(), c.SetAside ? 1u : 0u);
    if (c.SetAside) {
      EXPECT_EQ(repair.SetAside[0].ID, damaged);
      ASSERT_FALSE(repair.SideFile.empty());
      std::ifstream side(repair.SideFile, std::ios::binary);
      const std::string saved((std::istreambuf_iterator<char>(side)), {});
      // The side file holds the damaged slot's 1024 bytes exactly as they were on disk.
      EXPECT_EQ(saved, before.substr(static_cast<std::size_t>(c.Slot) * 1024, 1024));
    } else {
      EXPECT_TRUE(repair.SideFile.empty());
    }
    // A live record whose header was damaged and that could still be trusted is listed once as
    // taken back.
    EXPECT_EQ(repair.TakenBack.size(), c.KeptAsRecord && wasRecord ? 1u : 0u);
    for (uint32_t deleted : {3u, 7u})
      EXPECT_FALSE(db.LoadByID(pos, image, TRecID{7, deleted})) << "deleted " << deleted;
    ExpectClean(db);
    // New records go to free slots, never over a record that was taken back.
    for (int i = 0; i < 3; ++i) {
      int32_t added = 0;
      ASSERT_TRUE(db.Insert(added, Respondent("New", "y", 1, static_cast<uint32_t>(100 + i))));
      if (c.KeptAsRecord) {
        EXPECT_NE(added, c.Slot);
      }
    }
    if (c.KeptAsRecord) {
      EXPECT_TRUE(db.LoadByID(pos, image, damaged));
    }
    ExpectClean(db);
  }
}

TEST_F(TDbFixture, ReindexRewritesALostDataHeaderOnlyOverWholeSlots) {
  {
    auto db = Open();
    int32_t pos = 0;
    for (uint32_t i = 1; i <= 6; ++i) ASSERT_TRUE(db->Insert(pos, Respondent("R", "x", 1, i)));
  }
  // Overwrites the first 1024 bytes of the data file with zeros; the file keeps its length.
  const auto zeroHeader = [&] {
    std::fstream f(dir.File("DATABASE.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string zeros(1024, '\0');
    f.write(zeros.data(), 1024);
  };
  zeroHeader();
  {
    auto db = Open();
    // A zeroed header makes the open report an error.
    EXPECT_NE(db->OpenError(), 0);
    db->Reindex();
    // The data file is whole slots, so the header could be rewritten, and all 6 records are keyed
    // again.
    EXPECT_TRUE(db->LastRepair().HeaderRewritten);
    EXPECT_EQ(db->RekeyCount(), 6);
    ExpectClean(*db);
  }
  // Not whole slots: nothing to rewrite the header from, and nothing changed.
  zeroHeader();
  { std::ofstream(dir.File("DATABASE.DAT"), std::ios::app | std::ios::binary) << "xyz"; }
  const std::string before = dir.Read("DATABASE.DAT");
  auto db = Open();
  try {
    db->Reindex();
    FAIL() << "rebuilt a data file without a header";
  } catch (const store::EVtaDbException& e) {
    // The refusal carries its error number in the message.
    EXPECT_NE(std::string(e.what()).find("10215"), std::string::npos) << e.what();
  }
  // The refused rebuild left the data file at its length.
  EXPECT_EQ(dir.Read("DATABASE.DAT").size(), before.size());
}

TEST_F(TDbFixture, AStaleIdentityFileNeverGivesAnIdentityTheDatabaseHolds) {
  auto db = Open();
  int32_t pos = 0;
  std::set<std::string> stored;
  for (int i = 0; i < 70; ++i) {
    TRecImage r = Respondent("R", "x");
    // The identity read from r after the insert is kept as one in use.
    ASSERT_TRUE(db->InsertImage(pos, r));
    stored.insert(r.RecID().KeyText());
  }
  db.reset();
  // The identity file restored from an older copy: back to the first block.
  const std::string rid = dir.Read("DATABASE.RID");
  std::string stale = rid;
  // Bytes 4 to 7 are set to the little-endian value 1.
  stale[4] = 1;
  stale[5] = stale[6] = stale[7] = 0;
  dir.Write("DATABASE.RID", stale);
  db = Open();
  for (int i = 0; i < 5; ++i) {
    TRecImage r = Respondent("New", "y");
    ASSERT_TRUE(db->InsertImage(pos, r)) << db->LastErrorText();
    // Even with the stale file, a new identity never repeats one already stored.
    EXPECT_FALSE(stored.contains(r.RecID().KeyText())) << r.RecID().KeyText();
    stored.insert(r.RecID().KeyText());
  }
  ExpectClean(*db);
  db.reset();
  // The file moved on past the numbers in use.
  const std::string now = dir.Read("DATABASE.RID");
  // Bytes 4 and 5, read as a little-endian number, have to be above 70, the count of identities
  // stored before.
  const auto serial =
      static_cast<uint32_t>(static_cast<uint8_t>(now[4]) | static_cast<uint8_t>(now[5]) << 8);
  EXPECT_GT(serial, 70u);
}

// ---- iterators, cache, marks ----

TEST_F(TDbFixture, IteratorsAndTheCacheWindow) {
  auto db = Open();
  // A query over no records gives count 0; Next and GoTo(1) fail.
  store::TVtaIterator empty(std::make_unique<store::TVtaQuery>(*db));
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_FALSE(empty.Next());
  EXPECT_FALSE(empty.GoTo(1));

  int32_t pos = 0;
  for (int i = 0; i < 130; ++i) ASSERT_TRUE(db->Insert(pos, Respondent("R", "x", 1)));
  auto query = db->QueryByKey(store::kKeyRecID);
  // A window of 25 slots over the query.
  store::TRecCache cache(*query, 25);
  ASSERT_NE(cache.Get(0), nullptr);
  ASSERT_NE(cache.Get(24), nullptr);
  const int32_t reused = cache.SlotOf(0);
  // Index 25 does not fit the window 0..24, so the window moves to start at 1 and index 25 takes
  // the slot index 0 left.
  ASSERT_NE(cache.Get(25), nullptr);
  EXPECT_EQ(cache.WindowStart(), 1);
  EXPECT_EQ(cache.SlotOf(25), reused);
  int valid = 0;
  for (int s = 0; s < 25; ++s) valid += cache.SlotValid(s) ? 1 : 0;
  EXPECT_EQ(valid, 2) << "index 24 stays read; the slot of index 0 now holds 25";
  EXPECT_EQ(cache.GetRef(100), query->Ref(100));
  // A jump to index 100 restarts the window there, with its head at slot 0.
  EXPECT_EQ(cache.WindowStart(), 100);
  EXPECT_EQ(cache.Head(), 0);
  // Index 500 is beyond the 130 records, so -1 comes back.
  EXPECT_EQ(cache.GetRef(500), -1);

  store::TVtaIterator it(db->QueryByKey(store::kKeyRecID));
  // GoTo counts from 1, so 130 is the last of 130 records.
  EXPECT_TRUE(it.GoTo(130));
  EXPECT_TRUE(it.IsLast());
  EXPECT_FALSE(it.Next());
  TRecImage image;
  EXPECT_TRUE(it.GetRecord(image));
  store::TSingleIterator single(image);
  EXPECT_EQ(single.Count(), 1);
  EXPECT_TRUE(single.GoTo(1));
  // A single-record iterator has only position 1.
  EXPECT_FALSE(single.GoTo(2));

  db->Marked().Set(5, true);
  db->Marked().Set(7, true);
  auto marked = db->QueryByKey(store::kKeyRecID)->MarkedOnly();
  // Only positions 5 and 7 are marked.
  EXPECT_EQ(marked->Count(), 2);
}

TEST(VtaDBBits, MarkedSetGrowsAndShrinks) {
  store::TMemBitArray bits;
  bits.SetSize(40);
  bits.Set(39, true);
  EXPECT_FALSE(bits.Get(40));
  // Setting past the size grows it to index + 1: Set(100) makes the size 101.
  bits.Set(100, true);
  EXPECT_EQ(bits.Size(), 101);
  EXPECT_EQ(bits.CountSet(), 2);
  bits.SetSize(33);
  // Shrinking to 33 drops bits 39 and 100.
  EXPECT_EQ(bits.CountSet(), 0);
  bits.SetSize(64);
  EXPECT_FALSE(bits.Get(39)) << "bits beyond a shrunk size never come back";
}

// ---- semaphore and medium ----

TEST(VtaDBSemaphore, SharedHoldersExcludeMaintenance) {
  testsupport::TTempDir dir;
  store::TSemaphore station(dir.File("VANTORA.LOK"));
  store::TSemaphore maintenance(dir.File("VANTORA.LOK"));
  ASSERT_TRUE(station.AcquireShared());
  // The station's shared hold makes IsFree false.
  EXPECT_FALSE(maintenance.IsFree());
  EXPECT_TRUE(maintenance.Held()) << "IsFree leaves the caller holding it shared";
  // The station still holds the lock shared, so the exclusive request fails.
  EXPECT_FALSE(maintenance.AcquireExclusive());
  station.Release();
  // Once the station has released the lock, maintenance gets it exclusive.
  EXPECT_TRUE(maintenance.AcquireExclusive());
  // While maintenance holds it exclusive, the station cannot hold it shared.
  EXPECT_FALSE(station.AcquireShared());
  maintenance.Release();
  EXPECT_TRUE(dir.Exists("VANTORA.LOK")) << "the lock file is never deleted";
}

TEST(VtaDBMedium, AReplacedFolderIsNoticedAndNeverWaitedForForever) {
  testsupport::TTempDir dir;
  const std::string folder = dir.File("home");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  DiskSame::StartDiskCheck(folder);
  EXPECT_TRUE(DiskSame::DiskPresent());
  // With the folder as it was when the check started, WaitForDisk returns at once.
  DiskSame::WaitForDisk(true);
  // The same name, another folder (an unmounted share, a copied tree).
  ASSERT_EQ(::rename(folder.c_str(), dir.File("away").c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // Same name, different folder: the check tells the two apart.
  EXPECT_FALSE(DiskSame::DiskPresent());
  // With no retry callback set, WaitForDisk throws instead of waiting.
  EXPECT_THROW(DiskSame::WaitForDisk(true), DiskSame::EDiskSameError);
  int asked = 0;
  // The callback puts the original folder back and asks for a retry; WaitForDisk then succeeds
  // after one ask.
  DiskSame::SetAskRetry([&](const std::string&) {
    ++asked;
    ::rmdir(folder.c_str());
    ::rename(dir.File("away").c_str(), folder.c_str());
    return true;
  });
  DiskSame::WaitForDisk(true);
  EXPECT_EQ(asked, 1);
  DiskSame::SetAskRetry({});
  const std::string marker = DiskSame::MarkerFile();
  DiskSame::EndDiskCheck();
  // EndDiskCheck removes the marker file the check used.
  EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

}  // namespace
