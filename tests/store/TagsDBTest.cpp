// The tag routines on the real database: the choice list follows key 10 as
// Python orders the same key texts (Windows-1252, only a..z upper-cased), and
// a tag disk goes in and comes out again unchanged.

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "store/TagsDB.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

// Checks the tag routines against a real database opened in a temporary folder with its own lock
// file. Eight names, some holding Windows-1252 bytes above 0x7F, are stored as tags, and the
// choice list's texts, turned to UTF-8, must match the order a Python script gives when it sorts
// the same names on their Windows-1252 bytes with only a..z upper-cased. The first tag of the
// query is then written as a tag disk, and InitTags on a second, empty database takes it in, makes
// it current, stores it byte for byte and removes the disk file.
TEST(TTagsOnDatabase, ChoiceListFollowsKeyTenAndDiskRoundTrips) {
  testsupport::TTempDir dir;
  store::TVtaDB::TOptions options;
  options.SemaphorePath = dir.File("VANTORA.LOK");
  store::TVtaDB vta(dir.File("DATABASE"), 1252, options);
  ASSERT_TRUE(vta.IsOpen());
  TVtaTagDatabase db(vta);
  // "_under" starts with 0x5F, above the upper-cased letters 0x41..0x5A and below the accented
  // first bytes 0xC1 and 0xE9, so it sorts after every ASCII-letter name. "Mueller" sorts before
  // "m\xFCller" because 'U' (0x55) is below 0xFC.
  const std::vector<std::string> names = {"Zulu",
                                          "\xC1"
                                          "baco",
                                          "alpha",
                                          "\xE9"
                                          "clair",
                                          "Alpha 2",
                                          "m\xFCller",
                                          "Mueller",
                                          "_under"};
  std::string utf8Names;
  for (const std::string& name : names) {
    TRecImage image = NewTagImage();
    SetTagText(image, TTagLine::Name, name);
    CreateTag(db, image, {1, 1});
    utf8Names += platform::TCodePage::Get(1252).ToUtf8(name) + "\n";
  }
  // With false as the last argument the list holds one line per stored tag and nothing else, which
  // is why it can be compared line for line with Python's output.
  const TTagChoiceList list = TagChoiceList(db, kNoTagID, false);
  std::string ours;
  for (const TTagChoice& line : list.Lines) {
    ours += platform::TCodePage::Get(1252).ToUtf8(line.Text) + "\n";
  }
  const std::string expected = testsupport::RunPython(R"(
import sys
names = sys.argv[1].splitlines()
def key(n):
    return bytes(b - 32 if 97 <= b <= 122 else b for b in n.encode('cp1252'))
# Equal keys keep the order of their positions (insertion order here).
print(''.join(n + '\n' for n in sorted(names, key=key)), end='')
)",
                                                      {utf8Names});
  EXPECT_EQ(ours, expected);

  // A tag disk written from the database and taken in by another database.
  int32_t position = 0;
  TRecImage tag;
  // Query[0] is the position of the first tag in name order.
  ASSERT_TRUE(db.GetRecord(list.Query[0], tag));
  WriteTagDisk(dir.File("TAGDATA.DAT"), tag, std::nullopt);
  testsupport::TTempDir other;
  options.SemaphorePath = other.File("VANTORA.LOK");
  store::TVtaDB vta2(other.File("DATABASE"), 1252, options);
  TVtaTagDatabase db2(vta2);
  struct TSettings : ITagSettings {
    TRecID id;
    TRecID CurrentTag() const override { return id; }
    void SetCurrentTag(const TRecID& i) override { id = i; }
  } settings;
  TTagInformation info;
  // The disk is taken in by the second database, whose settings start with no current tag.
  InitTags(db2, settings, dir.File("TAGDATA.DAT"), info);
  EXPECT_EQ(info.Current.ID, tag.RecID());
  TRecImage back;
  ASSERT_TRUE(db2.LoadByID(position, back, tag.RecID()));
  // The whole stored image, stamps included, is compared to the one written.
  EXPECT_EQ(back.ToBytes(), tag.ToBytes());
  // The disk file sits in the first folder and is deleted once it has been taken in.
  EXPECT_FALSE(dir.Exists("TAGDATA.DAT"));
}

}  // namespace
