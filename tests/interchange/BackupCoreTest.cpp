// The backup set format and the backup/restore procedures on a database of
// their own (no installation): header lines, newer-wins with and without
// ownership, rights under user accounts, WIN2 sources made by Python.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interchange/BackupHeader.h"
#include "interchange/BkupRest.h"
#include "interchange/Compress.h"
#include "platform/CodePage.h"
#include "records/CrcU.h"
#include "records/VtaRec.h"
#include "store/VtaDB.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using namespace backup;

// Each entry line puts the code left-aligned in eight columns and the count zero-padded to five
// digits, and a longer code or count widens the line instead of being cut, as with PROG21243 or
// 123456. Every entry is also gathered into one header so that formatting and parsing can be
// checked as a round trip.
TEST(BackupHeader, EntryLinesWidenAsPrintfAndReadBack) {
  struct TCase {
    THeaderEntry Entry;
    const char* Line;
  };
  const TCase cases[] = {
      {{"PROG0005", 12, "Sales", 5}, "PROG0005 00012 Sales"},
      {{"TAGS", 3, "Tags", 0}, "TAGS     00003 Tags"},
      {{"STD", 0, "Standards", 0}, "STD      00000 Standards"},
      {{ProgramCode(21243), 123456, "Two  blanks", 21243}, "PROG21243 123456 Two  blanks"},
      {{"GROUPS", 100000, "Groups", 0}, "GROUPS   100000 Groups"},
  };
  THeader header;
  // Tag, date text and data size make up the first two CRLF lines of the header, ahead of the
  // entry lines.
  header.Tag = kWin3Tag;
  header.Date = "1/2/2027 03:04:05 PM";
  header.DataSize = 987654;
  for (const TCase& c : cases) {
    EXPECT_EQ(FormatEntryLine(c.Entry), c.Line);
    header.Entries.push_back(c.Entry);
  }
  const std::string text = FormatHeader(header);
  // The date and the tag are separated by three blanks, and DATA SIZE follows on its own line, so
  // a reader can split on these fixed forms.
  EXPECT_TRUE(text.starts_with("DATE: 1/2/2027 03:04:05 PM   WIN3\r\nDATA SIZE = 987654\r\n"))
      << text;
  const auto back = ParseHeader(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Tag, "WIN3");
  EXPECT_EQ(back->Date, header.Date);
  EXPECT_EQ(back->DataSize, header.DataSize);
  EXPECT_EQ(back->Entries, header.Entries);
  // Besides field-by-field equality, SameSet must also accept a header that was parsed back from
  // its own text.
  EXPECT_TRUE(SameSet(*back, header));
}

// Older sets separate the code from the count with a backslash, leave the count unpadded and have
// no DATA SIZE line, yet the parser still accepts them.
TEST(BackupHeader, OlderTagsAndBadHeaders) {
  const auto old =
      ParseHeader("DATE: 03-04-1999 10:00  WIN1\r\nPROG0075\\00007 Old sales\r\nTAGS\\2 Tags\r\n");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Tag, "WIN1");
  ASSERT_EQ(old->Entries.size(), 2u);
  EXPECT_EQ(old->Entries[0].Program, 174) << "program 75 of the older sets stands for 174";
  EXPECT_EQ(old->Entries[0].Count, 7);
  EXPECT_EQ(old->Entries[0].Name, "Old sales");
  // From left to right, these are refused: empty text, a header with no DATA SIZE line, a negative
  // size, a count with trailing letters, and a program code that is not a number.
  for (const char* bad : {"", "DATE: x WIN3\r\n", "DATE: x WIN3\r\nDATA SIZE = -4\r\n",
                          "DATE: x WIN3\r\nDATA SIZE = 10\r\nPROG0001 12x Name\r\n",
                          "DATE: x WIN3\r\nDATA SIZE = 10\r\nPROGAB 00001 Name\r\n"})
    EXPECT_FALSE(ParseHeader(bad)) << bad;
}

// The date text must not follow the C library's locale, so the German locale is set when it is
// available and each expected string is fixed English text.
TEST(BackupHeader, DateIsEnglishWhateverTheLocale) {
  // With TZ set to UTC, timegm below and whatever local-time conversion FormatBackupDate uses
  // agree, so the expected clock times hold on any machine.
  setenv("TZ", "UTC", 1);
  tzset();
  // setlocale returns null when the German locale is not installed, and the test then runs in the
  // C locale, as the failure message reports.
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct TCase {
    int Year, Month, Day, Hour, Minute, Second;
    const char* Text;
  };
  // These cases show the rules: hour 23 gives 11 PM, hour 0 gives 12 AM, hour 12 gives 12 PM, and
  // hour 9 gives 09 AM. The hour is padded to two digits, while month and day are not.
  const TCase cases[] = {
      {2026, 12, 13, 23, 51, 7, "12/13/2026 11:51:07 PM"},
      {2027, 3, 4, 0, 5, 9, "3/4/2027 12:05:09 AM"},
      {2027, 7, 1, 12, 0, 0, "7/1/2027 12:00:00 PM"},
      {2027, 7, 1, 9, 30, 0, "7/1/2027 09:30:00 AM"},
  };
  for (const TCase& c : cases) {
    std::tm tm{};
    tm.tm_year = c.Year - 1900;
    tm.tm_mon = c.Month - 1;
    tm.tm_mday = c.Day;
    tm.tm_hour = c.Hour;
    tm.tm_min = c.Minute;
    tm.tm_sec = c.Second;
    EXPECT_EQ(FormatBackupDate(timegm(&tm)), c.Text) << (german ? "de_DE" : "C locale");
  }
  // The C locale is restored so that later tests in the same process do not format in German.
  std::setlocale(LC_ALL, "C");
}

// ---------------------------------------------------------------- procedures

TRecImage Respondent(uint32_t serial, int16_t program, const char* last, int day) {
  // The record belongs to installation 7 with the given serial. The last-edited day is 739000 plus
  // day, so day alone decides which copy is newer, and 739010 is the stamp that day 10 gives.
  // Creator is {9, 9}, which lets tests tell a kept owner from a taken one.
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({7, serial});
  image.SetProgNo(program);
  image.SetLastName(last);
  image.SetFirstName("Ann");
  image.SetBlockType(1);
  image.SetDateTime({739000, 100});
  image.SetLastEdited({739000 + day, 100});
  image.SetCreator({9, 9});
  // The record is sealed after every setter has run, so any later change to the image needs
  // another seal before CrcU::VerifyRecord will accept it.
  CrcU::SealRecord(image);
  return image;
}

// Every test gets its own temporary folder, holding an install folder plus any databases and sets
// that the test creates.
class TBackupCore : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = dir_.File("install");
    std::filesystem::create_directories(install_);
  }

  std::unique_ptr<store::TVtaDB> OpenDb(const std::string& name) {
    // The lock file sits beside the database, and every program maps to instrument set 1, matching
    // Env so that the touching done by the database and by the backup agree.
    store::TVtaDB::TOptions options;
    options.SemaphorePath = dir_.File(name + ".LOK");
    options.Touch.InstrumentSetOf = [](int16_t) { return std::optional<int>(1); };
    return std::make_unique<store::TVtaDB>(dir_.File(name), 1252, options);
  }

  TBackupEnv Env(store::TVtaDB& db) {
    TBackupEnv env;
    env.DB = &db;
    env.InstallFolder = install_;
    // Only programs 1 and 5 count as installed, and a set entry for any other program has nothing
    // to restore into.
    env.Programs = {{1, "One"}, {5, "Sales"}};
    env.Touch.InstrumentSetOf = [](int16_t) { return std::optional<int>(1); };
    // The user folder is the installation and serial as eight-digit hex with a trailing slash, so
    // {7, 50} becomes install_/Users/00000007/00000032/, which is why later tests append
    // OPTIONS.INI with no separator.
    env.UserFolder = [this](const TRecID& id) {
      char text[40];
      std::snprintf(text, sizeof text, "/Users/%08X/%08X/", id.Installation, id.Serial);
      return install_ + text;
    };
    return env;
  }

  // A WIN3 set written directly (records as given, not touched by a database).
  std::string WriteSet(const std::string& folder, const std::vector<THeaderEntry>& entries,
                       const std::vector<TRecImage>& images) {
    // The records are joined byte for byte and compressed with Lzh into an archive, which is
    // renamed to BkVta.b1 as the first disk's data. DataSize is then measured from that file, so
    // it has to be written before the Backup1 header.
    std::filesystem::create_directories(folder + "/work");
    std::string records;
    for (const TRecImage& image : images) records += image.ToBytes();
    std::ofstream(folder + "/work/VtaBkUp.dat", std::ios::binary) << records;
    Compress::TCompress compress;
    compress.TargetPath = folder + "/work";
    compress.CompressFiles(folder + "/archive", {folder + "/work/VtaBkUp.dat"},
                           Compress::TMethod::Lzh);
    std::filesystem::rename(folder + "/archive", folder + "/BkVta.b1");
    THeader header;
    header.Tag = kWin3Tag;
    header.Date = "1/2/2027 03:04:05 PM";
    header.DataSize = static_cast<int64_t>(std::filesystem::file_size(folder + "/BkVta.b1"));
    header.Entries = entries;
    std::ofstream(folder + "/Backup1", std::ios::binary) << FormatHeader(header);
    // Removing the work folder leaves only Backup1 and BkVta.b1 in the set folder.
    std::filesystem::remove_all(folder + "/work");
    return folder;
  }

  std::string MakeSet(const std::string& folder, TBackupEnv env) {
    std::filesystem::create_directories(folder);
    TBackup job(env);
    // BuildEntries has to run before Run, because Run writes the entries that it lists.
    job.BuildEntries();
    job.Run(folder, {});
    return folder;
  }

  TRecImage Stored(store::TVtaDB& db, uint32_t serial) {
    int32_t position = 0;
    TRecImage image;
    // EXPECT rather than ASSERT lets a missing record fail the check while the test goes on with a
    // default image.
    EXPECT_TRUE(db.LoadByID(position, image, {7, serial}));
    return image;
  }

  testsupport::TTempDir dir_;
  std::string install_;
};

// Each record is compared with the target by its last-edited day. Serial 1 is 10 in the set
// against 5 locally, so it is replaced. Serial 2 is 10 against 20, so it stays. Serial 3 is new,
// so it is inserted. Serial 4 carries the older form of stamp and stays. This gives one insert,
// one replace and two unchanged.
TEST_F(TBackupCore, NewerWinsOnTheSetsOwnStampWithOrWithoutOwnership) {
  // Record 4 carries an older-form stamp, as sets of earlier versions do:
  // touching gives it "now", yet it is older than the local record.
  TRecImage oldForm = Respondent(4, 5, "Old form", 0);
  // Stamps near day 40000 are the older form. Changing them after Respondent sealed the record
  // makes a new seal necessary.
  oldForm.SetDateTime({40000, 0});
  oldForm.SetLastEdited({40001, 0});
  CrcU::SealRecord(oldForm);
  const std::string set =
      WriteSet(dir_.File("set"), {{"PROG0001", 2, "One", 1}, {"PROG0005", 2, "Sales", 5}},
               {Respondent(1, 1, "Older here", 10), Respondent(2, 1, "Newer here", 10),
                Respondent(3, 5, "New", 10), oldForm});
  int32_t position = 0;

  // Both modes run on separate databases with the same starting records, so the counts must agree
  // whether or not ownership is taken.
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "taking ownership" : "keeping owners");
    auto target = OpenDb(own ? "TARGET_OWN" : "TARGET");
    ASSERT_TRUE(target->Insert(position, Respondent(1, 1, "Older here", 5)));
    ASSERT_TRUE(target->Insert(position, Respondent(2, 1, "Newer here", 20)));
    ASSERT_TRUE(target->Insert(position, Respondent(4, 5, "Old form", 5)));
    // These copies are taken before the restore so that the records which should stay can be
    // compared byte for byte afterwards.
    const TRecImage newer = Stored(*target, 2), local4 = Stored(*target, 4);
    TBackupEnv env = Env(*target);
    env.UserAccounts = own;
    // CurrentID is the owner given to winning records when ownership is taken, and the checks
    // below expect {3, 3} as Creator only in that mode.
    env.CurrentID = {3, 3};
    TRestore restore(env);
    restore.Open(set);
    const TRestoreResult result = restore.Run(own, {});
    EXPECT_EQ(result.Inserted, 1);
    EXPECT_EQ(result.Replaced, 1);
    EXPECT_EQ(result.Unchanged, 2);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(Stored(*target, 2), newer) << "the newer local record stays";
    EXPECT_EQ(Stored(*target, 4), local4) << "a touched older-form stamp does not win";
    if (own)
      EXPECT_GT(Stored(*target, 1).LastEdited().Day, 739010) << "the owner's stamp is now";
    else
      EXPECT_EQ(Stored(*target, 1).LastEdited().Day, 739010);
    for (uint32_t serial : {1u, 3u})
      EXPECT_EQ(Stored(*target, serial).Creator(), (own ? TRecID{3, 3} : TRecID{9, 9})) << serial;
    EXPECT_EQ(Stored(*target, 2).Creator(), (TRecID{9, 9})) << "ownership only for winners";
    EXPECT_TRUE(CrcU::VerifyRecord(Stored(*target, 1)));
    int marked = 0;
    // Marked holds one flag per position. Summing the flags counts every record that was inserted,
    // replaced or left unchanged, which here is 4.
    for (int32_t p = 0; p < target->Marked().Size(); ++p) marked += target->Marked().Get(p);
    EXPECT_EQ(marked, 4) << "merged and kept records are all marked";
  }
}

TEST_F(TBackupCore, UserAccountsLimitWhatMayBeRestored) {
  auto source = OpenDb("SOURCE");
  int32_t position = 0;
  ASSERT_TRUE(source->Insert(position, Respondent(1, 1, "Person", 10)));
  // The user record gets login text CLERK at offset 13 in a field of 15 units, and its serial 50
  // maps to the user folder 00000032.
  TRecImage user;
  user.SetKind(kKindUser);
  user.SetRecID({7, 50});
  user.SetText(13, 15, "CLERK");
  ASSERT_TRUE(source->Insert(position, user));
  TBackupEnv admin = Env(*source);
  admin.UserAccounts = true;
  std::filesystem::create_directories(install_ + "/Users/00000007/00000032");
  // The options file is written before the backup so that the set carries it, and the Users tree
  // is deleted afterwards so that only a restore can bring it back.
  std::ofstream(install_ + "/Users/00000007/00000032/OPTIONS.INI") << "[GLOBAL]\r\nA=1\r\n";
  const std::string set = MakeSet(dir_.File("set"), admin);
  std::filesystem::remove_all(install_ + "/Users");

  auto target = OpenDb("TARGET");
  TBackupEnv clerk = Env(*target);
  clerk.UserAccounts = true;
  // A clerk has every right except user manager, so the USERS item may not be ticked and neither
  // the user record nor its options file is restored.
  clerk.HasRight = [](int right) { return right != kRightUserManager; };
  TRestore restore(clerk);
  const TBackupInfo& info = restore.Open(set);
  ASSERT_EQ(info.Items.size(), 2u);
  EXPECT_EQ(info.Items[1].Code, "USERS");
  EXPECT_FALSE(restore.MaySelect(1));
  // Select is asked to tick the item anyway, and the item must stay unticked because MaySelect
  // refused it.
  restore.Select(1, true);
  EXPECT_FALSE(info.Items[1].Selected) << "a clerk cannot tick USERS";
  const TRestoreResult result = restore.Run(false, {});
  // The single insert here is the respondent, and the user record is left out.
  EXPECT_EQ(result.Inserted, 1);
  EXPECT_TRUE(result.OptionsFiles.empty());
  TRecImage image;
  EXPECT_FALSE(target->LoadByID(position, image, {7, 50}));
  EXPECT_FALSE(std::filesystem::exists(install_ + "/Users/00000007/00000032/OPTIONS.INI"));

  // The user manager gets the user and the options file, then a newer local
  // options file is kept.
  TBackupEnv manager = Env(*target);
  manager.UserAccounts = true;
  TRestore again(manager);
  again.Open(set);
  // The respondent is already present from the clerk's run, so the single insert this time is the
  // user, and its options file comes back with it.
  const TRestoreResult second = again.Run(false, {});
  EXPECT_EQ(second.Inserted, 1);
  ASSERT_EQ(second.OptionsFiles.size(), 1u);
  // The local options file is rewritten after the set was made, so it is newer, and the third
  // restore must leave it untouched and report no options files.
  std::ofstream(install_ + "/Users/00000007/00000032/OPTIONS.INI") << "[GLOBAL]\r\nA=2\r\n";
  TRestore third(manager);
  third.Open(set);
  EXPECT_TRUE(third.Run(false, {}).OptionsFiles.empty());
  std::ifstream in(install_ + "/Users/00000007/00000032/OPTIONS.INI");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "[GLOBAL]\r\nA=2\r\n");
  // A restore must not leave behind temporary files starting with BkTemp. in the install folder.
  for (const auto& entry : std::filesystem::directory_iterator(install_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("BkTemp.")) << entry.path();
}

TEST_F(TBackupCore, Win2DatabaseFileMadeByPython) {
  const std::string folder = dir_.File("win2");
  std::filesystem::create_directories(folder);
  // Two respondents of program 1, one of a program not installed, one tag.
  testsupport::RunPython(R"(
import struct, sys
def image(kind, serial, prog, name):
    b = bytearray(1024)
    b[12] = kind
    struct.pack_into('<II', b, 4, 7, serial)
    if kind == 1:
        struct.pack_into('<h', b, 13, prog)
        enc = name.encode('utf-16-le')
        b[45:45 + len(enc)] = enc
        struct.pack_into('<ii', b, 308, 739000, 5)
    return bytes(b)
with open(sys.argv[1] + '/Database.dat', 'wb') as f:
    f.write(image(1, 1, 1, 'Alpha') + image(1, 2, 999, 'Gone') + image(6, 3, 0, '') +
            image(1, 4, 1, 'Beta'))
)",
                         {folder});
  auto target = OpenDb("TARGET");
  TRestore restore(Env(*target));
  const TBackupInfo& info = restore.Open(folder);
  // A folder with Database.dat and no Backup1 header is read as a WIN2 set.
  EXPECT_EQ(info.Tag, "WIN2");
  ASSERT_EQ(info.Items.size(), 2u);
  EXPECT_EQ(info.Items[0].Code, "PROG0001");
  // Only program 1 is installed, so PROG0001 counts serials 1 and 4, and program 999 gets no item.
  EXPECT_EQ(info.Items[0].Count, 2);
  EXPECT_EQ(info.Items[1].Code, "TAGS");
  const TRestoreResult result = restore.Run(false, {});
  // The three inserts are the two respondents of program 1 and the tag.
  EXPECT_EQ(result.Inserted, 3);
  EXPECT_EQ(Stored(*target, 4).LastName(), "Beta");
}

TEST_F(TBackupCore, OlderFormatsAndUnknownTagsAreRefused) {
  auto target = OpenDb("TARGET");
  // Open still reports the tag of each refused set, and only Run throws.
  for (const char* tag : {"WIN1", "DOS3", "WIN9"}) {
    const std::string folder = dir_.File(std::string("old-") + tag);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Backup1") << "DATE: 03-04-1999 10:00  " << tag << "\r\nSTD\\1 Std\r\n";
    TRestore restore(Env(*target));
    EXPECT_EQ(restore.Open(folder).Tag, tag);
    try {
      restore.Run(false, {});
      ADD_FAILURE() << tag << " was read";
    } catch (const EBackupError& e) {
      EXPECT_EQ(e.Kind, EBackupError::TKind::Refused);
      EXPECT_STREQ(e.what(), "This backup was made in a format that this version cannot read.");
    }
  }
}

// A header that cannot be read (too large, no permission) is told as a
// backup error, which the window and the tool both show.
TEST_F(TBackupCore, AnUnreadableSourceFileIsABackupError) {
  auto target = OpenDb("TARGET");
  // The folder name contains a UTF-8 u-umlaut, so the path has to be converted before it can
  // appear in the ANSI message text.
  const std::string huge = dir_.File("h\xC3\xBCge");
  std::filesystem::create_directories(huge);
  // The date field holds 2u << 20, or 2,097,152 digits, which makes the first line alone 2 MiB
  // long.
  std::ofstream(huge + "/Backup1") << "DATE: " << std::string(2u << 20, '9') << " WIN3\r\n";
  TRestore restore(Env(*target));
  try {
    restore.Open(huge);
    ADD_FAILURE() << "a header of 2 MB was read";
  } catch (const EBackupError& e) {
    EXPECT_EQ(e.Kind, EBackupError::TKind::Refused);
    // The message is ANSI text like every other one of a backup.
    const std::string path = platform::TCodePage::Ansi().FromUtf8(huge + "/Backup1");
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a backup error: " << e.what();
  }
}

TEST_F(TBackupCore, AnUnstorableRecordIsNamedAndTheRestMerged) {
  auto source = OpenDb("SOURCE");
  int32_t position = 0;
  TRecImage user;
  user.SetKind(kKindUser);
  user.SetRecID({7, 50});
  user.SetText(13, 15, "CLERK");
  // The set holds user 50 with login CLERK and one respondent.
  ASSERT_TRUE(source->Insert(position, user));
  ASSERT_TRUE(source->Insert(position, Respondent(1, 1, "Person", 10)));
  TBackupEnv admin = Env(*source);
  admin.UserAccounts = true;
  const std::string set = MakeSet(dir_.File("set"), admin);
  // Another user of the same login name: the login key takes one of them.
  auto target = OpenDb("TARGET");
  // Inserting the same image under serial 60 gives the target a second user with the same login,
  // so user 50 from the set clashes with it on the login key.
  user.SetRecID({7, 60});
  ASSERT_TRUE(target->Insert(position, user));
  TRestore restore(Env(*target));
  restore.Open(set);
  std::vector<std::string> failed;
  TRestoreEvents events;
  events.OnRecordFailed = [&](const TRecID& id, const std::string&) {
    failed.push_back(id.KeyText());
  };
  const TRestoreResult result = restore.Run(false, events);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Inserted, 1);
  // Only the failed record is reported to the event, and the respondent after it is still
  // inserted.
  EXPECT_EQ(failed, std::vector<std::string>{"0000000700000032"});
}

TEST_F(TBackupCore, MoreRecordsThanTheExpanderTakesAreRefusedUpFront) {
  auto source = OpenDb("SOURCE");
  const std::string folder = dir_.File("target");
  std::filesystem::create_directories(folder);
  TBackup job(Env(*source));
  // The huge entry is appended after BuildEntries, so Run gets one more position than
  // kMaxBackupRecords allows and has to refuse before it writes anything.
  job.BuildEntries();
  TBkUpInfo huge;
  huge.Code = "PROG0001";
  huge.Program = 1;
  huge.Positions.assign(static_cast<std::size_t>(kMaxBackupRecords) + 1, 0);
  job.Entries().push_back(huge);
  try {
    job.Run(folder, {});
    ADD_FAILURE() << "a backup past the cap was made";
  } catch (const EBackupError& e) {
    EXPECT_EQ(e.Kind, EBackupError::TKind::Refused);
    // The refusal message is expected to name 1048576.
    EXPECT_NE(std::string(e.what()).find("1048576"), std::string::npos) << e.what();
  }
  // An empty set folder and an empty install folder show that the refusal came before any piece or
  // temporary file was written.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(std::filesystem::is_empty(install_));
}

// A 1 MiB tmpfs as the "disk": each prompt is answered by moving the pieces
// away; the restore asks for each disk in turn the same way.
TEST_F(TBackupCore, DisksOfASmallFileSystemAreAskedForInTurn) {
  const std::string disk = dir_.File("disk");
  std::filesystem::create_directories(disk);
  // Mounting needs privileges, so the test is skipped where the mount fails.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct TUnmount {
    std::string Path;
    // A lazy detach on scope exit unmounts the tmpfs even when an ASSERT returns early.
    ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{disk};
  auto source = OpenDb("SOURCE");
  std::mt19937 random(7);
  // The bytes from offset 400 on are random, so the records hardly compress, and 2500 of them
  // overflow the 1 MiB disk.
  source->BeginBatch();
  for (uint32_t serial = 1; serial <= 2500; ++serial) {
    TRecImage image = Respondent(serial, 1, "Random", 10);
    for (std::size_t at = 400; at < kRecImageSize; ++at)
      image.SetU8(at, static_cast<uint8_t>(random()));
    int32_t position = 0;
    ASSERT_TRUE(source->Insert(position, image));
  }
  source->EndBatch();
  std::vector<int> asked;
  TBackupEvents events;
  // Each prompt for disk next moves everything except lost+found into the folder disk(next-1), so
  // the folder named disk n ends up holding disk n's pieces.
  events.AskNextDisk = [&](int next, const std::string& folder) {
    asked.push_back(next);
    const std::string away = dir_.File("disk" + std::to_string(next - 1));
    std::filesystem::create_directories(away);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename() != "lost+found")
        std::filesystem::copy_file(entry.path(), away / entry.path().filename()),
            std::filesystem::remove(entry.path());
    return true;
  };
  TBackup job(Env(*source));
  job.BuildEntries();
  const TBackupResult made = job.Run(disk, events);
  ASSERT_GE(made.Disks, 2) << "1.5 MB of random data on a 1 MiB disk";
  // The last disk is still on the tmpfs after Run, so calling the handler once more moves it out.
  // That extra call is why asked.size must equal the number of disks.
  events.AskNextDisk(made.Disks + 1, disk);
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(made.Disks));
  int64_t total = 0;
  for (int n = 1; n <= made.Disks; ++n) {
    const std::string piece =
        dir_.File("disk" + std::to_string(n)) + "/BkVta.b" + std::to_string(n);
    ASSERT_TRUE(std::filesystem::exists(piece)) << piece;
    total += static_cast<int64_t>(std::filesystem::file_size(piece));
  }
  // The sizes of all pieces together must equal the DataSize written in the header.
  EXPECT_EQ(total, made.DataSize);

  // Restore: disk 1 in the source folder, the others put in when asked.
  const std::string drive = dir_.File("drive");
  std::filesystem::create_directories(drive);
  // Each call empties the drive and then copies in one disk, like swapping media.
  auto insert = [&](int n) {
    for (const auto& entry : std::filesystem::directory_iterator(drive))
      std::filesystem::remove(entry.path());
    for (const auto& entry :
         std::filesystem::directory_iterator(dir_.File("disk" + std::to_string(n))))
      std::filesystem::copy_file(entry.path(), drive + "/" + entry.path().filename().string());
  };
  insert(1);
  auto target = OpenDb("TARGET");
  TRestore restore(Env(*target));
  restore.Open(drive);
  std::vector<int> wanted;
  TRestoreEvents back;
  back.AskNextDisk = [&](int n, const std::string&) {
    wanted.push_back(n);
    insert(n);
    return true;
  };
  const TRestoreResult result = restore.Run(false, back);
  EXPECT_EQ(result.Inserted, 2500);
  // Disk 1 is already in the drive when Open runs, so the restore asks only for the remaining
  // disks.
  EXPECT_EQ(wanted.size(), static_cast<std::size_t>(made.Disks - 1));
}

TEST_F(TBackupCore, EveryKindRoundTripsIntoAnEmptyDatabase) {
  auto source = OpenDb("SOURCE");
  std::vector<TRecImage> images;
  // Names with quotes, a comma and Latin-1 letters test that text in the 1252 code page survives
  // the round trip unchanged.
  const char* names[] = {"M\xfcller \"Q\"", "O'Brien, Jr", "Fern\xe1ndez", "Zo\xeb"};
  for (uint32_t serial = 1; serial <= 40; ++serial)
    images.push_back(Respondent(serial, serial % 2 ? 1 : 5, names[serial % 4], int(serial)));
  auto other = [&](uint8_t kind, uint32_t serial, const char* name, std::size_t units) {
    TRecImage image;
    image.SetKind(kind);
    image.SetRecID({7, serial});
    image.SetText(13, units, name);
    images.push_back(image);
  };
  other(kKindTag, 100, "Spring \xe9vent", 20);
  other(kKindStandard, 101, "Sales \"top\"", 35);
  other(kKindUser, 102, "CLERK", 15);
  other(kKindUserGroup, 103, "OFFICE", 15);
  int32_t position = 0;
  std::vector<int32_t> positions;
  for (const TRecImage& image : images) {
    ASSERT_TRUE(source->Insert(position, image));
    positions.push_back(position);
  }
  // A record deleted after the entries were listed is left out, counted right.
  TBackupEnv env = Env(*source);
  env.UserAccounts = true;
  for (uint32_t serial : {102u, 103u}) {
    const std::string folder = env.UserFolder({7, serial});
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "OPTIONS.INI") << "[GLOBAL]\r\nOwner=" << serial << "\r\n";
  }
  const std::string set = dir_.File("set");
  std::filesystem::create_directories(set);
  TBackup job(env);
  job.BuildEntries();
  // positions[0] is serial 1, a program 1 record. It is deleted after BuildEntries has already
  // listed it, so Run has to skip it and count 19.
  ASSERT_TRUE(source->Delete(positions[0]));
  const TBackupResult made = job.Run(set, {});
  ASSERT_EQ(made.Entries.size(), 6u);
  EXPECT_EQ(made.Entries[0].Code, "PROG0001");
  EXPECT_EQ(made.Entries[0].Count, 19) << "20 of program 1, one deleted meanwhile";
  EXPECT_EQ(made.Files, (std::vector<std::string>{"Backup1", "BkVta.b1"}));

  std::filesystem::remove_all(install_ + "/Users");
  auto target = OpenDb("TARGET");
  TBackupEnv back = Env(*target);
  back.UserAccounts = true;
  TRestore restore(back);
  restore.Open(set);
  const TRestoreResult result = restore.Run(false, {});
  // The 44 images minus the deleted one give 43 inserts.
  EXPECT_EQ(result.Inserted, 43);
  EXPECT_EQ(result.OptionsFiles.size(), 2u);
  // The loop starts at 1 because the deleted serial 1 is in neither database.
  for (std::size_t i = 1; i < images.size(); ++i) {
    TRecImage a, b;
    int32_t pa = 0, pb = 0;
    ASSERT_TRUE(source->LoadByID(pa, a, images[i].RecID()));
    ASSERT_TRUE(target->LoadByID(pb, b, images[i].RecID()));
    EXPECT_EQ(a, b) << images[i].RecID().KeyText();
  }
  EXPECT_TRUE(store::CheckDatabase(*target).empty());
  // Serial 102 is 0x66, so the folder 00000066 must hold the file with Owner=102.
  std::ifstream in(install_ + "/Users/00000007/00000066/OPTIONS.INI");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[GLOBAL]\r\nOwner=102\r\n");
}

TEST_F(TBackupCore, ADiskOfAnotherSetIsToldAndAskedForAgain) {
  auto source = OpenDb("SOURCE");
  std::mt19937 random(3);
  auto add = [&](uint32_t serial) {
    TRecImage image = Respondent(serial, 1, "Random", 10);
    for (std::size_t at = 400; at < kRecImageSize; ++at)
      image.SetU8(at, static_cast<uint8_t>(random()));
    int32_t position = 0;
    ASSERT_TRUE(source->Insert(position, image));
  };
  for (uint32_t serial = 1; serial <= 12; ++serial) add(serial);
  TBackupEvents cap;
  // A 4096-byte volume cap forces even these twelve random records onto two or more disks.
  cap.VolumeSize = 4096;
  auto make = [&](const std::string& name) {
    const std::string folder = dir_.File(name);
    std::filesystem::create_directories(folder);
    TBackup job(Env(*source));
    job.BuildEntries();
    EXPECT_GE(job.Run(folder, cap).Disks, 2);
    return folder;
  };
  const std::string set = make("set");
  // Adding serial 13 before the second backup makes other a different set whose disks must not be
  // accepted in place of set's.
  add(13);
  const std::string other = make("other");

  const std::string drive = dir_.File("drive");
  std::filesystem::create_directories(drive);
  auto insert = [&](const std::string& from, int n) {
    for (const auto& entry : std::filesystem::directory_iterator(drive))
      std::filesystem::remove(entry.path());
    // Each disk consists of its header Backup<n> together with the data piece BkVta.b<n>.
    for (const char* base : {"Backup", "BkVta.b"})
      std::filesystem::copy_file(from + "/" + base + std::to_string(n),
                                 drive + "/" + base + std::to_string(n));
  };
  insert(set, 1);
  auto target = OpenDb("TARGET");
  TRestore restore(Env(*target));
  restore.Open(drive);
  std::vector<std::string> log;
  TRestoreEvents events;
  // Only the first request for disk 2 is answered with other's disk 2. The wrong disk has to be
  // reported through OnWrongDisk and then asked for again, giving the log order ask, message, ask.
  events.AskNextDisk = [&](int n, const std::string&) {
    // The first time disk 2 of the other set goes in.
    const bool wrong = log.empty() && n == 2;
    log.push_back("ask " + std::to_string(n));
    insert(wrong ? other : set, n);
    return true;
  };
  events.OnWrongDisk = [&](const std::string& message) { log.push_back(message); };
  const TRestoreResult result = restore.Run(false, events);
  EXPECT_EQ(result.Inserted, 12);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "ask 2");
  EXPECT_EQ(log[1],
            "This disk belongs to another backup set. Please insert disk 2 of the backup made on " +
                restore.Info().Date + ".");
  EXPECT_EQ(log[2], "ask 2");
}

}  // namespace
