// Tags: tag disks, tag files, the choice list and the window's steps, over an
// in-memory database that keeps tags in name order and merges newer-wins.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "TagsTestDb.h"
#include "platform/Clock.h"
#include "platform/ErrorSink.h"
#include "store/TagsU.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using tagstest::TFakeDb;
using tagstest::TFakeSettings;

// Tests the tag routines against TFakeDb, an in-memory database, and TFakeSettings, which holds
// the current tag identity. MakeTag builds a tag image with a name, a company from that name,
// three print flags and a stamp. Disk joins two images into the bytes of a tag disk: the tag
// first, then the distributor record or an all-zero image. TTagsFixture gives each test a fresh
// database, settings, tag information and temporary folder, so each test sees only the records it
// stored. The tests cover writing, reading and refusing tag disks, start-up with InitTags, tag
// file import and export, the choice list, editing and deleting tags, and the readable tag source.
TRecImage MakeTag(const TRecID& id, std::string_view name, int32_t day = 740000) {
  TRecImage image = NewTagImage();
  image.SetRecID(id);
  SetTagText(image, TTagLine::Name, name);
  SetTagText(image, TTagLine::Company, std::string(name) + " Ltd");
  SetTagFlags(image, kTagPrints | kTagPrintCompany | kTagPrintPhone);
  image.SetStamp(TagOffset::kStamp, TStamp{day, 100});
  return image;
}

// Two 1024-byte images give 2048 bytes, the size the layout test checks. A 1500-byte or
// three-record file is refused below.
std::string Disk(const TRecImage& a, const TRecImage& b) {
  return a.ToBytes() + b.ToBytes();
}

struct TTagsFixture : ::testing::Test {
  TFakeDb db;
  TFakeSettings settings;
  TTagInformation info;
  testsupport::TTempDir dir;
};

// The layout as Python's struct reads it: the offsets are the stored format.
TEST_F(TTagsFixture, TagDiskLayoutAsPythonReadsIt) {
  // The identity halves 0x1234 and 0xABCD are printed in hex by Python, so a swap of the two
  // fields or of their bytes shows in the output.
  TRecImage tag = MakeTag({0x1234, 0xABCD}, "Brightwater");
  SetTagText(tag, TTagLine::Email, "info@brightwater.example");
  tag.SetID(TagOffset::kCreator, TRecID{5, 6});
  const std::string path = dir.File("TAGDATA.DAT");
  WriteTagDisk(path, tag, std::nullopt);
  // Python reads a four-byte header, the two identity halves and the kind byte at 0..12, then the
  // name as 20 UTF-16 units at 13..52, the company at 293..432 and the email at 853..992. At 993
  // it reads flags, stamp day and second, and the two creator halves. The second 1024 bytes must
  // all be zero because no distributor was given.
  const std::string out = testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert len(b) == 2048, len(b)
hdr, sn, rn, kind = struct.unpack_from('<IIIB', b, 0)
name = b[13:53].decode('utf-16-le').split('\0')[0]
company = b[293:433].decode('utf-16-le').split('\0')[0]
email = b[853:993].decode('utf-16-le').split('\0')[0]
flags, day, sec, csn, crn = struct.unpack_from('<HiiII', b, 993)
print(hdr, hex(sn), hex(rn), kind, name, company, email, flags, day, sec, csn, crn, b[1024:] == bytes(1024))
)",
                                                 {path});
  // Flags 19 are the three flags MakeTag sets, and day 740000 and second 100 come from its stamp.
  // The creator (5, 6) comes back in two halves, and True means the second record is empty.
  EXPECT_EQ(out,
            "0 0x1234 0xabcd 6 Brightwater Brightwater Ltd info@brightwater.example 19 740000 100 "
            "5 6 True\n");
}

// A zero second record means "no distributor tag", never a tag (0, 0).
TEST_F(TTagsFixture, ZeroSecondRecordIsNoDistributor) {
  const std::string path = dir.Write("TAGDATA.DAT", Disk(MakeTag({9, 1}, "Solo"), TRecImage{}));
  // The last argument true is passed here as in every ImportTagDisk call of these tests.
  ImportTagDisk(db, settings, path, true);
  // Only the first record is stored; the all-zero second record adds nothing.
  EXPECT_EQ(db.records.size(), 1u);
  EXPECT_EQ(settings.current, (TRecID{9, 1}));
  EXPECT_FALSE(dir.Exists("TAGDATA.DAT"));
  int32_t pos = 0;
  TRecImage image;
  // Looking up kNoTagID has to fail, because the zero record is not stored as a tag with an empty
  // identity.
  EXPECT_FALSE(db.LoadByID(pos, image, kNoTagID));
}

// A stored tag with a newer stamp stays; the disk still makes it current and
// is consumed. The distributor record gets kind 6 and a fresh stamp.
TEST_F(TTagsFixture, NewerStoredTagKeptButMadeCurrent) {
  int32_t pos = 0;
  // The stored copy carries day 750000, newer than the disk's 740000, so the merge keeps its name
  // "Stored".
  ASSERT_TRUE(db.Insert(pos, MakeTag({9, 1}, "Stored", 750000)));
  TRecImage dist = MakeTag(kDistributorTagID, "Dist", 1);
  // Kind 0 on disk; the import stores the distributor as kKindTag all the same.
  dist.SetU8(RecOffset::kKind, 0);
  const std::string path = dir.Write("TAGDATA.DAT", Disk(MakeTag({9, 1}, "Older", 740000), dist));
  ImportTagDisk(db, settings, path, true);
  TRecImage image;
  ASSERT_TRUE(db.LoadByID(pos, image, {9, 1}));
  EXPECT_EQ(TagText(image, TTagLine::Name), "Stored");
  EXPECT_EQ(settings.current, (TRecID{9, 1}));
  EXPECT_FALSE(dir.Exists("TAGDATA.DAT"));
  ASSERT_TRUE(db.LoadByID(pos, image, kDistributorTagID));
  EXPECT_EQ(image.U8(RecOffset::kKind), kKindTag);
  // The distributor was written with day 1 and comes back with a later day, so the import gives it
  // a new stamp.
  EXPECT_GT(image.Stamp(TagOffset::kStamp).Day, 1);
}

// Disks that must be refused whole: nothing stored, current tag unchanged,
// file kept.
TEST_F(TTagsFixture, BadTagDisksAreRefusedUntouched) {
  // A record of another kind in the tag's place makes the whole disk unreadable.
  TRecImage user = MakeTag({9, 1}, "x");
  user.SetU8(RecOffset::kKind, kKindUser);
  struct TCase {
    const char* Name;
    std::string Bytes;
    int TextNo;
  } cases[] = {
      {"short file", std::string(1500, '\0'), TagsText::kFileUnreadable},
      {"record 1 a user record", Disk(user, TRecImage{}), TagsText::kFileUnreadable},
      {"record 1 all zero", Disk(TRecImage{}, TRecImage{}), TagsText::kFileUnreadable},
      {"record 2 another identity", Disk(MakeTag({9, 1}, "a"), MakeTag({9, 2}, "b")),
       TagsText::kFileUnreadable},
  };
  // Every case writes a fresh TAGDATA.DAT. After a refusal the database stays empty, no tag is
  // made current and the file is still there for another try.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Write("TAGDATA.DAT", c.Bytes);
    try {
      ImportTagDisk(db, settings, path, true);
      // Reaching this line means the disk was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const ETagError& e) {
      EXPECT_EQ(e.TextNo(), c.TextNo);
    }
    EXPECT_TRUE(db.records.empty());
    EXPECT_EQ(settings.current, kNoTagID);
    EXPECT_TRUE(dir.Exists("TAGDATA.DAT"));
  }
  // A database that refuses: text 1, current tag unchanged, file kept.
  db.refuseAll = true;
  const std::string path = dir.Write("TAGDATA.DAT", Disk(MakeTag({9, 1}, "a"), TRecImage{}));
  try {
    ImportTagDisk(db, settings, path, true);
    ADD_FAILURE() << "accepted";
  } catch (const ETagError& e) {
    EXPECT_EQ(e.TextNo(), TagsText::kMergeFailed);
  }
  EXPECT_EQ(settings.current, kNoTagID);
  EXPECT_TRUE(dir.Exists("TAGDATA.DAT"));
}

TEST_F(TTagsFixture, InitTagsConsumesDiskOnceAndLoadsBoth) {
  dir.Write("TAGDATA.DAT",
            Disk(MakeTag({9, 1}, "Demo"), MakeTag(kDistributorTagID, "Distributor")));
  // InitTags takes the waiting disk in, deletes it, and loads both the current tag and the
  // distributor into info.
  InitTags(db, settings, dir.File("TAGDATA.DAT"), info);
  EXPECT_EQ(info.Current.Text(TTagLine::Name), "Demo");
  // The three flags MakeTag sets come through as the three print switches; email was not set.
  EXPECT_TRUE(info.Current.Prints && info.Current.PrintCompany && info.Current.PrintPhone);
  EXPECT_FALSE(info.Current.PrintEmail);
  EXPECT_EQ(info.Distributor.ID, kDistributorTagID);
  EXPECT_FALSE(dir.Exists("TAGDATA.DAT"));
  // Second start: nothing waiting, the same informations.
  InitTags(db, settings, dir.File("TAGDATA.DAT"), info);
  EXPECT_EQ(info.Current.ID, (TRecID{9, 1}));
}

// A waiting file that holds no tag disk no longer blocks every start: it is
// set aside under a name that says so, with its content, the loss is told,
// and the tags load as they were.
TEST_F(TTagsFixture, DamagedWaitingDiskIsSetAsideAndTheTagsLoad) {
  dir.Write("TAGDATA.DAT", Disk(MakeTag({9, 1}, "Demo"), TRecImage{}));
  // A good disk goes in first, so tag (9, 1) is current before the damaged files are tried.
  InitTags(db, settings, dir.File("TAGDATA.DAT"), info);
  TRecImage user = MakeTag({9, 2}, "User");
  user.SetU8(RecOffset::kKind, kKindUser);
  struct TCase {
    const char* Name;
    std::string Content;
  };
  // An empty file, one byte, three records (3072 bytes, neither one disk nor a short one) and a
  // disk whose first record is a user are each no tag disk.
  const TCase cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"three records", std::string(3 * kRecImageSize, '\x01')},
      {"first record not a tag", Disk(user, TRecImage{})},
  };
  std::vector<std::string> told;
  // Background errors go into told instead of their usual sink; the sink is reset at the end so
  // later tests are not affected.
  platform::SetBackgroundErrorSink([&](const std::string& m) { told.push_back(m); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set-aside files of the previous case are removed, so the search below can only find this
    // case's file.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      if (e.path().filename().string().starts_with("TAGDATA.DAT.")) std::filesystem::remove(e);
    told.clear();
    dir.Write("TAGDATA.DAT", c.Content);
    // A damaged waiting file must not make InitTags throw, and tag (9, 1) stays current.
    EXPECT_NO_THROW(InitTags(db, settings, dir.File("TAGDATA.DAT"), info));
    EXPECT_EQ(info.Current.ID, (TRecID{9, 1}));
    EXPECT_FALSE(dir.Exists("TAGDATA.DAT"));
    std::string aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      if (e.path().filename().string().starts_with("TAGDATA.DAT.damaged-")) aside = e.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(dir.Read(std::filesystem::path(aside).filename().string()), c.Content);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Damaged tag disk: "), std::string::npos) << told[0];
    // The one message names the full path of the set-aside file.
    EXPECT_NE(told[0].find("set aside as " + aside), std::string::npos) << told[0];
  }
  platform::SetBackgroundErrorSink({});
}

// A tag file import stops at the first refusal every further record would
// meet too (a write error, a full disk) with one line, instead of one line
// per remaining record.
TEST_F(TTagsFixture, ImportStopsAtTheFirstWriteError) {
  // Wraps the fake database. Merge succeeds only while MergesLeft, counted down on every call, was
  // above zero, and LastErrorStops reports each failure as one that would stop the rest.
  struct TFailingDB : ITagDatabase {
    ITagDatabase& Real;
    int MergesLeft;
    TFailingDB(ITagDatabase& real, int mergesLeft) : Real(real), MergesLeft(mergesLeft) {}
    bool Merge(int32_t& position, const TRecImage& image) override {
      // Post-decrement with a start of 3: the first three calls see 3, 2 and 1 and merge, and the
      // fourth sees 0 and is refused.
      return MergesLeft-- > 0 && Real.Merge(position, image);
    }
    bool LoadByID(int32_t& p, TRecImage& i, const TRecID& id) override {
      return Real.LoadByID(p, i, id);
    }
    bool Insert(int32_t& p, const TRecImage& i) override { return Real.Insert(p, i); }
    bool Update(int32_t p, const TRecImage& i) override { return Real.Update(p, i); }
    bool Delete(int32_t p) override { return Real.Delete(p); }
    bool GetRecord(int32_t p, TRecImage& i) override { return Real.GetRecord(p, i); }
    std::vector<int32_t> TagPositions() override { return Real.TagPositions(); }
    TRecID NewRecID() override { return Real.NewRecID(); }
    std::string LastErrorText() const override { return "File write error: the disk is full"; }
    bool LastErrorStops() const override { return true; }
  } failing(db, 3);
  std::vector<TRecImage> images;
  // Ten tags with distinct identities, so none merges into another.
  for (uint32_t i = 1; i <= 10; ++i) images.push_back(MakeTag({0x51000000u + i, 1}, "Tag"));
  const TTagImportResult result = ImportTagRecords(failing, images);
  // 3 merged, record 4 refused, records 5 to 10 (six) not tried.
  EXPECT_EQ(result.Merged, 3);
  EXPECT_EQ(result.Refused, 1);
  EXPECT_EQ(result.NotTried, 6);
  ASSERT_EQ(result.Faults.size(), 1u);
  // The one fault line gives the record's 1-based number, its name and the database's error text.
  EXPECT_NE(result.Faults[0].find("record 4 (Tag): File write error: the disk is full"),
            std::string::npos)
      << result.Faults[0];
}

TEST_F(TTagsFixture, LoadTagOfMissingIdentityIsEmpty) {
  // Stale values are set so the test shows that LoadTag clears every field, not only the identity.
  info.Current.Texts[0] = "stale";
  info.Current.Prints = true;
  // No record has identity (3, 3), so LoadTag leaves an empty tag.
  LoadTag(db, info.Current, {3, 3});
  EXPECT_EQ(info.Current.ID, kNoTagID);
  EXPECT_EQ(info.Current.Text(TTagLine::Name), "");
  EXPECT_FALSE(info.Current.Prints);
}

TEST_F(TTagsFixture, ChoiceListOrderMarksAndSkipsDistributor) {
  // An empty database still gives the " No Tag" line when the last argument is true.
  EXPECT_EQ(TagChoiceList(db, kNoTagID, true).Lines.size(), 1u);
  EXPECT_EQ(TagChoiceList(db, kNoTagID, true).Lines[0].Text, " No Tag");
  int32_t pos = 0;
  for (const char* name : {"zeta", "Alpha", "mid"}) {
    TRecImage image = NewTagImage();
    SetTagText(image, TTagLine::Name, name);
    // CreateTag gives positions 1, 2 and 3 to zeta, Alpha and mid, in that order.
    CreateTag(db, image, {1, 1});
  }
  // Stored at position 4. Its name would sort first, but the distributor is left out of the lines.
  db.Insert(pos, MakeTag(kDistributorTagID, "Aaa distributor"));
  // records[3] is mid. Passed as the current tag, its line gets a trailing '*'.
  const TRecID mid = db.records[3].RecID();
  const TTagChoiceList list = TagChoiceList(db, mid, true);
  std::vector<std::string> texts;
  for (const TTagChoice& c : list.Lines) texts.push_back(c.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{" No Tag", "Alpha", "mid*", "zeta"}));
  // The query in name order is 4 (AAA DISTRIBUTOR), 2 (ALPHA), 3 (MID), 1 (ZETA).
  ASSERT_EQ(list.Query.size(), 4u);  // the distributor is in the query, not the list
  // Lines[2] is "mid*"; its Index is 2, and Query[2] is position 3.
  EXPECT_EQ(list.Query[static_cast<std::size_t>(list.Lines[2].Index)], 3);
}

TEST_F(TTagsFixture, TwentyCharacterNameSurvives) {
  TRecImage image = NewTagImage();
  SetTagText(image, TTagLine::Name, "ABCDEFGHIJKLMNOPQRST");
  // CreateTag gives the tag the database's next identity, {0x77, 100} on a fresh TFakeDb, and
  // stores the creator passed in.
  const int32_t pos = CreateTag(db, image, {1, 1});
  TRecImage back;
  ASSERT_TRUE(db.GetRecord(pos, back));
  // Twenty characters is the longest name, and none of it is cut.
  EXPECT_EQ(TagText(back, TTagLine::Name), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(back.ID(TagOffset::kCreator), (TRecID{1, 1}));
  EXPECT_EQ(back.RecID(), (TRecID{0x77, 100}));
}

TEST_F(TTagsFixture, ExportTwoOfFiveAndImportBack) {
  std::vector<int32_t> positions;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    TRecImage image = NewTagImage();
    SetTagText(image, TTagLine::Name, name);
    positions.push_back(CreateTag(db, image, {1, 1}));
  }
  const std::string path = dir.File("TAGS.TAG");
  // Positions of d and b; the file gets two 1024-byte records.
  ExportTags(db, {positions[3], positions[1]}, path);
  EXPECT_EQ(dir.Read("TAGS.TAG").size(), 2048u);
  TFakeDb other;
  const TTagImportResult result = ImportTagFile(other, path);
  EXPECT_EQ(result.Merged, 2);
  EXPECT_EQ(result.Refused, 0);
  std::vector<std::string> names;
  for (int32_t p : other.TagPositions()) names.push_back(TagText(other.records[p], TTagLine::Name));
  // The other database lists the tags in name order, not in the order they were exported.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d"}));
}

// A tag file may bring tags only: other kinds and the distributor tag are
// refused and counted; the tags beside them still come in.
TEST_F(TTagsFixture, TagFileImportRefusesOtherKinds) {
  TRecImage user = MakeTag({9, 2}, "admin");
  user.SetU8(RecOffset::kKind, kKindUser);
  TRecImage respondent = MakeTag({9, 3}, "r");
  respondent.SetU8(RecOffset::kKind, kKindRespondent);
  TRecImage freeSlot = MakeTag({9, 4}, "free");
  // A nonzero header marks a free slot, which the import refuses.
  freeSlot.SetU32(RecOffset::kHeader, 7);
  // Records 1 to 6 are good, user, respondent, distributor, free slot and good2; record 7 is
  // appended in the call below.
  const std::string bytes = MakeTag({9, 1}, "good").ToBytes() + user.ToBytes() +
                            respondent.ToBytes() + MakeTag(kDistributorTagID, "d").ToBytes() +
                            freeSlot.ToBytes() + MakeTag({9, 5}, "good2").ToBytes();
  // A stored respondent whose identity a tag of the file claims.
  TRecImage stored = MakeTag({9, 6}, "resp");
  stored.SetU8(RecOffset::kKind, kKindRespondent);
  int32_t pos = 0;
  db.Insert(pos, stored);
  const TTagImportResult result = ImportTagFile(
      db, dir.Write("X.TAG", bytes + MakeTag({9, 6}, "claims a respondent").ToBytes()));
  // Only records 1 and 6 merge. Records 2 to 5 and 7 are refused, with one fault line each.
  EXPECT_EQ(result.Merged, 2);
  EXPECT_EQ(result.Refused, 5);
  EXPECT_EQ(result.Faults.size(), 5u);
  EXPECT_EQ(result.Faults.back(),
            "record 7: the identity 0000000900000006 belongs to a stored record of kind 1");
  // The stored respondent plus the two tags.
  EXPECT_EQ(db.records.size(), 3u);
  // A file that is not whole records is refused before anything is stored.
  EXPECT_THROW(ImportTagFile(db, dir.Write("Y.TAG", bytes + "x")), ETagError);
  EXPECT_EQ(db.records.size(), 3u);
}

TEST_F(TTagsFixture, DeletingCurrentTagClearsIt) {
  TRecImage image = NewTagImage();
  SetTagText(image, TTagLine::Name, "cur");
  const int32_t pos = CreateTag(db, image, {1, 1});
  // MakeCurrentTag records the identity in settings and loads the tag into info.Current.
  MakeCurrentTag(db, settings, info, db.records[pos].RecID());
  EXPECT_EQ(info.Current.Text(TTagLine::Name), "cur");
  DeleteTag(db, settings, info, pos);
  EXPECT_EQ(settings.current, kNoTagID);
  EXPECT_EQ(info.Current.ID, kNoTagID);
  // The fake's Delete fails for a position that is no longer stored, and DeleteTag turns that into
  // ETagError.
  EXPECT_THROW(DeleteTag(db, settings, info, pos), ETagError);
}

TEST_F(TTagsFixture, EditingCurrentTagReloadsAndDistributorSaves) {
  TRecImage image = NewTagImage();
  SetTagText(image, TTagLine::Name, "before");
  const int32_t pos = CreateTag(db, image, {1, 1});
  MakeCurrentTag(db, settings, info, db.records[pos].RecID());
  TRecImage edited = db.records[pos];
  SetTagText(edited, TTagLine::Name, "after");
  // Editing the current tag reloads info.Current from the new image.
  UpdateTag(db, settings, info, pos, edited);
  EXPECT_EQ(info.Current.Text(TTagLine::Name), "after");

  // No distributor is stored yet.
  EXPECT_FALSE(LoadDistributorTag(db));
  TRecImage dist = NewTagImage();
  SetTagText(dist, TTagLine::Company, "Supplier One");
  SaveDistributorTag(db, settings, info, dist);
  SetTagText(dist, TTagLine::Company, "Supplier Two");
  SaveDistributorTag(db, settings, info, dist);
  EXPECT_EQ(info.Distributor.Text(TTagLine::Company), "Supplier Two");
  EXPECT_EQ(info.Distributor.ID, kDistributorTagID);
  // The current tag and one distributor: the second save replaced the first instead of adding a
  // record.
  EXPECT_EQ(db.records.size(), 2u);
  db.refuseAll = true;
  // A refused write of the distributor is reported as ETagError.
  EXPECT_THROW(SaveDistributorTag(db, settings, info, dist), ETagError);
}

// The readable source of demo tag disks: Windows-1252 texts, flags, stamps;
// every bad line is refused with its number.
TEST(TTagSource, ParsesAndRefusesByLine) {
  // The source is UTF-8 and texts are stored as Windows-1252, so each two-byte UTF-8 letter of the
  // name becomes the single byte checked below.
  const TTagDisk disk = ParseTagSource(
      "# c\n[Tag]\nID=0000000A0000000B\nName=Caf\xC3\xA9 M\xC3\xBCller\nPrint=company, email\n"
      "Stamp=2026-03-02 09:15:07\n\n[Distributor]\nID=0000000100000002\nCompany=D\n");
  EXPECT_EQ(disk.Tag.RecID(), (TRecID{10, 11}));
  EXPECT_EQ(TagText(disk.Tag, TTagLine::Name), "Caf\xE9 M\xFCller");
  // A Print line sets kTagPrints as well as the lines it names.
  EXPECT_EQ(TagFlags(disk.Tag), kTagPrints | kTagPrintCompany | kTagPrintEmail);
  // 09:15:07 gives 9*3600 + 15*60 + 7 = 33307 seconds.
  EXPECT_EQ(disk.Tag.Stamp(TagOffset::kStamp).Second, 9 * 3600 + 15 * 60 + 7);
  ASSERT_TRUE(disk.Distributor);
  EXPECT_EQ(disk.Distributor->RecID(), kDistributorTagID);
  // Line is the text the error has to contain: "line N" for a bad line, or a phrase for a missing
  // section or ID.
  struct TCase {
    const char* Name;
    const char* Source;
    const char* Line;
  } cases[] = {
      {"no tag section", "[Distributor]\nID=0000000100000002\n", "no [Tag]"},
      {"tag without identity", "[Tag]\nName=x\n", "no ID"},
      {"short identity", "[Tag]\nID=0000000A000000B\n", "line 2"},
      {"tag posing as distributor", "[Tag]\nID=0000000100000002\n", "line 2"},
      {"distributor of another identity",
       "[Tag]\nID=1111111111111111\n[Distributor]\nID=0000000100000003\n", "line 4"},
      {"name over 20", "[Tag]\nID=1111111111111111\nName=123456789012345678901\n", "line 3"},
      {"four print lines", "[Tag]\nPrint=company,address,locale,phone\n", "line 2"},
      {"unknown print line", "[Tag]\nPrint=fax\n", "line 2"},
      {"no such day", "[Tag]\nStamp=2026-02-30 10:00:00\n", "line 2"},
      {"unknown key", "[Tag]\nColour=red\n", "line 2"},
      {"character outside 1252", "[Tag]\nName=\xE2\x82\xAC\xE4\xB8\xAD\n", "line 2"},
      {"value before section", "Name=x\n", "line 1"},
  };
  // Each source has to be refused with an ETagError whose text contains the expected part.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      ParseTagSource(c.Source);
      ADD_FAILURE() << "accepted";
    } catch (const ETagError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Line), std::string::npos) << e.what();
    }
  }
}

}  // namespace
