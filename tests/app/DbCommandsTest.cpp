// vantora-cli's database verbs as real processes on a fresh copy of the demo
// installation (its demo respondents): repair that never loses a record, messages a
// user can act on, the shared-folder files, what db add stores, the tag rules
// of db delete and the refusals of unusable input. Locks are held by Python,
// a process we did not write.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/CrcU.h"
#include "records/VtaRec.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunProgram;
using testsupport::TProgramRun;

namespace fs = std::filesystem;

// Size in bytes of one slot of DATABASE.DAT; these tests read the file as a header slot followed
// by one slot per record, so a sound file's size is a multiple of this.
constexpr std::size_t kSlot = 1024;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// getline splits on '\n' and gives no empty entry after a trailing newline, so a listing's line
// count equals its number of records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller goes on; trunc drops any old contents first.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Overwrites bytes of a file in place.
void Patch(const std::string& path, std::size_t offset, const std::string& bytes) {
  // Opening with in|out and no trunc keeps the rest of the file; an out-only stream would truncate
  // it to nothing before the write.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The identity stored in a slot's bytes, as the listings print it.
std::string SlotIdentity(const std::string& dat, std::size_t slot) {
  // Reads a little-endian 32-bit word at byte offset `at` within the slot: the loop starts at the
  // highest byte and shifts left, so bytes 01 02 03 04 give 0x04030201. at() throws if the slot
  // lies past the end of the data.
  auto u32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 | static_cast<uint8_t>(dat.at(slot * kSlot + at + static_cast<std::size_t>(i)));
    return v;
  };
  char text[17];
  // The words at offsets 4 and 8 become eight uppercase hex digits each, 16 characters in all plus
  // the terminator, so words 0x1 and 0x2 give "0000000100000002".
  std::snprintf(text, sizeof text, "%08X%08X", u32(4), u32(8));
  return text;
}

// Takes the first 16 characters of each listing line as its identity; substr clamps, so a shorter
// line is kept whole, and duplicate identities collapse in the set.
std::set<std::string> ListedIds(const std::string& out) {
  std::set<std::string> ids;
  for (const std::string& line : Lines(out)) ids.insert(line.substr(0, 16));
  return ids;
}

// Python holding a lock on a file until the test ends: "ofd" takes an
// open-file-description lock as another station of ours would, "posix" a
// classic record lock.
std::unique_ptr<testsupport::TChildProcess> HoldLock(const std::string& path,
                                                     const std::string& kind) {
  // The script opens the file read-write, takes an exclusive lock over the whole file (start and
  // length zero), prints "locked" only once the lock is held, then blocks reading stdin, so the
  // lock lasts until the test closes the child's input.
  static const char* kScript = R"(
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR)
if sys.argv[2] == 'ofd':
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi', fcntl.F_WRLCK, 0, 0, 0, 0))
else:
    fcntl.lockf(fd, fcntl.LOCK_EX)
print('locked', flush=True)
sys.stdin.read()
)";
  auto child = std::make_unique<testsupport::TChildProcess>(
      std::vector<std::string>{"/usr/bin/python3", "-c", kScript, path, kind});
  // Waiting for the line means the CLI runs only after the lock exists; if none arrives in time
  // the expectation fails but the child is still returned so the caller can end it.
  const auto line = child->ReadLine(20000);
  EXPECT_EQ(line.value_or(""), "locked");
  return child;
}

// Each test gets its own copy of the demo installation in a temporary folder, and every run points
// VANTORA_HOME at it, so damage done by one test never reaches another.
struct TDbCli : ::testing::Test {
  testsupport::TTempDir dir;
  std::string home;
  void SetUp() override {
    home = dir.File("home");
    fs::copy(VTA_DEMO_HOME, home, fs::copy_options::recursive);
  }
  std::string Home(const std::string& name) const { return home + "/" + name; }
  // Takes the arguments by value so the program path can be put first without touching the
  // caller's vector.
  TProgramRun Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), VTA_CLI_PATH);
    return RunProgram(args, {{"VANTORA_HOME", home}});
  }
  // The command as the unprivileged user 'nobody' (the test runs as root).
  TProgramRun CliAsNobody(std::vector<std::string> args) const {
    // runuser switches to 'nobody' and env sets VANTORA_HOME inside that child, since this path
    // passes no environment to RunProgram.
    std::vector<std::string> argv = {
        "/usr/sbin/runuser",    "-u",        "nobody", "--", "/usr/bin/env",
        "VANTORA_HOME=" + home, VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  }
  // runuser needs root. The temporary folder then gains read and search for others so 'nobody' can
  // reach the installation beneath it.
  void NeedRoot() const {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // 'nobody' must reach the installation inside the test's folder.
    fs::permissions(dir.Path(), fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
  }
  // A sealed respondent image.
  static TRecImage Respondent(const std::string& last, const std::string& first) {
    // Fixed program, block type and stamps, then SealRecord so the checksum holds over these
    // fields; any setter called afterwards leaves the checksum stale.
    TRecImage r;
    r.SetKind(kKindRespondent);
    r.SetProgNo(1);
    r.SetBlockType(1);
    r.SetLastName(last);
    r.SetFirstName(first);
    r.SetDateTime(TStamp{739000, 3600});
    r.SetLastEdited(TStamp{739000, 3600});
    CrcU::SealRecord(r);
    return r;
  }
  // Images are written back to back, one per record, into a file in the temporary folder, whose
  // path is returned.
  std::string ImageFile(const std::string& name, const std::vector<TRecImage>& images) const {
    std::string bytes;
    for (const TRecImage& image : images) bytes += image.ToBytes();
    return dir.Write(name, bytes);
  }
};

// ---- repair ----

TEST_F(TDbCli, ReindexOfADataFileCutShortSetsTheLastRecordAsideAndNeverShortensTheFile) {
  const std::string dat = Home("DATABASE.DAT");
  const std::string whole = ReadFile(dat);
  ASSERT_EQ(whole.size() % kSlot, 0u);
  // Eleven slots, for example, mean the header plus ten records, so n is 10 and slot n holds the
  // last record.
  const std::size_t n = whole.size() / kSlot - 1;  // the header slot, then one per record
  ASSERT_GE(n, 2u);
  // The identity of the record that the one-byte cut will leave incomplete.
  const std::string lastId = SlotIdentity(whole, n);
  // 'db list' shows respondents only; the demo's last records are standards.
  const std::set<std::string> listed = ListedIds(Cli({"db", "list"}).Out);
  // The cut record is set aside, so the listing should lose it only if it was a respondent;
  // standards never appear there.
  const std::size_t kept = listed.size() - (listed.contains(lastId) ? 1 : 0);
  // Removing one byte leaves the last slot one byte short of a whole slot.
  fs::resize_file(dat, whole.size() - 1);

  const TProgramRun reindex = Cli({"reindex"});
  // reindex exits 1 yet still counts all n records found, the incomplete one included, and names
  // it along with the side file it wrote.
  EXPECT_EQ(reindex.Code, 1) << reindex.Out << reindex.Err;
  EXPECT_TRUE(Contains(reindex.Out, "records found: " + std::to_string(n))) << reindex.Out;
  EXPECT_TRUE(Contains(reindex.Err, lastId)) << reindex.Err;
  EXPECT_TRUE(Contains(reindex.Err, "DATABASE.DAT.recovered-")) << reindex.Err;
  EXPECT_GE(fs::file_size(dat), whole.size() - 1) << "the data file was cut short";
  // The side file holds the bytes that were there, whole.
  std::string side;
  for (const auto& entry : fs::directory_iterator(home))
    if (Contains(entry.path().filename().string(), "DATABASE.DAT.recovered-"))
      side = ReadFile(entry.path().string());
  // The side file must hold exactly the kSlot - 1 bytes that were left of the last slot, taken
  // from offset n * kSlot.
  EXPECT_EQ(side, whole.substr(n * kSlot, kSlot - 1));

  const TProgramRun list = Cli({"db", "list"});
  EXPECT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(Lines(list.Out).size(), kept);
  // Once set aside, the next reindex finds a sound file.
  const TProgramRun again = Cli({"reindex"});
  EXPECT_EQ(again.Code, 0) << again.Out << again.Err;
  EXPECT_EQ(Cli({"db", "check"}).Code, 0);
}

TEST_F(TDbCli, OneDamagedSlotHeaderByteIsReportedRepairedAndNeverOverwrittenByANewRecord) {
  const std::string dat = Home("DATABASE.DAT");
  // Read before the damage, so the test can later show that this same record survives.
  const std::string id = SlotIdentity(ReadFile(dat), 5);
  const std::size_t n = fs::file_size(dat) / kSlot - 1;
  const std::size_t respondents = Lines(Cli({"db", "list"}).Out).size();  // standards unlisted
  // Overwrites only the first byte of slot 5; the record's other bytes stay as they were.
  Patch(dat, 5 * kSlot, std::string(1, '\x01'));

  // Before the repair both readers say the index points at a slot without a record.
  const TProgramRun list = Cli({"db", "list"});
  // The listing exits 1 and names the slot but still prints the remaining respondents, one fewer
  // than before.
  EXPECT_EQ(list.Code, 1);
  EXPECT_TRUE(Contains(list.Err, "slot 5")) << list.Err;
  EXPECT_EQ(Lines(list.Out).size(), respondents - 1);
  const TProgramRun check = Cli({"db", "check"});
  EXPECT_EQ(check.Code, 1);
  EXPECT_TRUE(Contains(check.Out, "slot 5")) << check.Out;

  // Both counts equal n, so reindex took the damaged slot back as a record rather than dropping
  // it.
  const TProgramRun reindex = Cli({"reindex"});
  EXPECT_EQ(reindex.Code, 0) << reindex.Out << reindex.Err;
  EXPECT_TRUE(Contains(reindex.Out, "records found: " + std::to_string(n))) << reindex.Out;
  EXPECT_TRUE(Contains(reindex.Out, "records indexed: " + std::to_string(n))) << reindex.Out;
  EXPECT_TRUE(ListedIds(Cli({"db", "list"}).Out).contains(id));

  // If the repair had left slot 5 marked free, this add could reuse it and the old identity would
  // vanish from the listing.
  const std::string fresh = ImageFile("new.img", {Respondent("Person", "New")});
  const TProgramRun add = Cli({"db", "add", fresh});
  ASSERT_EQ(add.Code, 0) << add.Err;
  const std::set<std::string> after = ListedIds(Cli({"db", "list"}).Out);
  // One more than before the damage: the repaired record is back and the new one is added.
  EXPECT_EQ(after.size(), respondents + 1);
  EXPECT_TRUE(after.contains(id)) << "the repaired record was overwritten";
  EXPECT_EQ(Cli({"db", "check"}).Code, 0);
}

TEST_F(TDbCli, ADataFileWhoseHeaderAloneIsDamagedIsRepairedByReindex) {
  const std::size_t respondents = Lines(Cli({"db", "list"}).Out).size();  // standards unlisted
  // Zeroing the whole header slot while the record slots stay intact; list must point the user to
  // reindex.
  Patch(Home("DATABASE.DAT"), 0, std::string(kSlot, '\0'));
  const TProgramRun list = Cli({"db", "list"});
  EXPECT_EQ(list.Code, 1);
  EXPECT_TRUE(Contains(list.Err, "reindex")) << list.Err;
  const TProgramRun reindex = Cli({"reindex"});
  EXPECT_EQ(reindex.Code, 0) << reindex.Out << reindex.Err;
  EXPECT_EQ(Lines(Cli({"db", "list"}).Out).size(), respondents);
  // Not whole slots as well: reindex cannot know where the records are.
  Patch(Home("DATABASE.DAT"), 0, std::string(kSlot, '\0'));
  { std::ofstream(Home("DATABASE.DAT"), std::ios::app | std::ios::binary) << "xyz"; }
  // With the header gone and three stray bytes making the size no multiple of kSlot, reindex
  // refuses with exit 1 and points to a backup.
  const TProgramRun hopeless = Cli({"reindex"});
  EXPECT_EQ(hopeless.Code, 1);
  EXPECT_TRUE(Contains(hopeless.Err, "backup")) << hopeless.Err;
}

// ---- messages ----

TEST_F(TDbCli, ALockHeldByAnotherStationSaysTryAgainAndNeverSuggestsReindex) {
  ASSERT_EQ(Cli({"db", "list"}).Code, 0);  // creates the dialog file
  for (const char* file : {"DATABASE.DIA", "DATABASE.RID"}) {
    SCOPED_TRACE(file);
    // DATABASE.RID is held with an open-file-description lock and DATABASE.DIA with a classic
    // record lock, so both kinds must read as another station.
    auto holder = HoldLock(Home(file), std::string(file) == "DATABASE.RID" ? "ofd" : "posix");
    const TProgramRun list = Cli({"db", "list"});
    EXPECT_EQ(list.Code, 1);
    EXPECT_TRUE(Contains(list.Err, "in use by another station, try again")) << list.Err;
    EXPECT_FALSE(Contains(list.Err, "reindex")) << list.Err;
    // Closing the child's stdin ends its read, so the script exits and its lock goes; Wait reaps
    // it before the next file is locked.
    holder->CloseInput();
    holder->Wait();
  }
  // With both holders gone the listing succeeds again, so the refusals left nothing damaged or
  // locked behind.
  EXPECT_EQ(Cli({"db", "list"}).Code, 0);
}

TEST_F(TDbCli, AFileTheUserCannotWriteIsNamedWithTheUser) {
  NeedRoot();
  ASSERT_EQ(Cli({"db", "list"}).Code, 0);
  // Everything belongs to 'nobody' but the index.
  ASSERT_EQ(RunProgram({"/bin/chown", "-R", "nobody", home}).Code, 0);
  ASSERT_EQ(RunProgram({"/bin/chown", "root", Home("DATABASE.IX")}).Code, 0);
  // Both verbs must name the index and the user and report Permission denied, and neither may
  // advise a reindex, which would fail the same way.
  for (const char* verb : {"list", "reindex"}) {
    SCOPED_TRACE(verb);
    const TProgramRun run =
        std::string(verb) == "list" ? CliAsNobody({"db", "list"}) : CliAsNobody({"reindex"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Contains(run.Err, "DATABASE.IX")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "'nobody'")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "Permission denied")) << run.Err;
    EXPECT_FALSE(Contains(run.Err, "run 'vantora-cli reindex'")) << run.Err;
  }
}

TEST_F(TDbCli, AReadOnlyInstallationFolderSaysItMustBeWritable) {
  NeedRoot();
  // Removes write permission from every file and folder; root bypasses these bits, so the commands
  // run as 'nobody'.
  ASSERT_EQ(RunProgram({"/bin/chmod", "-R", "a-w", home}).Code, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"db", "list"}, {"db", "check"}}) {
    const TProgramRun run = CliAsNobody(args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(Contains(run.Err, "must be writable by you")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "'nobody'")) << run.Err;
  }
}

TEST_F(TDbCli, AFolderInPlaceOfTheIndexIsNamed) {
  // A directory now sits at the index path, and the message must say so.
  fs::remove(Home("DATABASE.IX"));
  fs::create_directory(Home("DATABASE.IX"));
  const TProgramRun list = Cli({"db", "list"});
  EXPECT_EQ(list.Code, 1);
  EXPECT_TRUE(Contains(list.Err, "DATABASE.IX is a folder")) << list.Err;
}

TEST_F(TDbCli, AFullDiskSaysSoAndKeepsTheErrorNumber) {
  // The file size limit stands in for a full disk (the same EFBIG/ENOSPC path).
  const std::string many = ImageFile("many.img", std::vector<TRecImage>(200, Respondent("R", "x")));
  // The data file may grow by eight slots before a write fails.
  const auto limit = fs::file_size(Home("DATABASE.DAT")) + 8 * kSlot;
  // Python sets RLIMIT_FSIZE and then execs the CLI, which inherits the limit; SIGXFSZ is ignored,
  // and that setting survives exec, so a write past the limit fails with EFBIG instead of killing
  // the process.
  const TProgramRun run =
      RunProgram({"/usr/bin/python3", "-c",
                  "import os, resource, signal, sys\n"
                  "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
                  "n = int(sys.argv[1]); resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))\n"
                  "os.execv(sys.argv[2], sys.argv[2:])\n",
                  std::to_string(limit), VTA_CLI_PATH, "db", "add", many},
                 {{"VANTORA_HOME", home}});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Contains(run.Err, "the disk is full")) << run.Err;
  // Besides the plain text, the message must carry the number 10075.
  EXPECT_TRUE(Contains(run.Err, "10075")) << run.Err;
}

// ---- shared-folder files ----

TEST_F(TDbCli, ASymlinkedIdentityOrLockFileIsRefusedAndItsTargetUntouched) {
  // Both links point here; its contents must come through every refused add unchanged.
  const std::string victim = dir.Write("victim.txt", "victim data\n");
  const std::string one = ImageFile("one.img", {Respondent("Link", "Test")});
  for (const char* file : {"DATABASE.RID", "VANTORA.LOK"}) {
    SCOPED_TRACE(file);
    fs::remove(Home(file));
    // The shared file is replaced by a link, and the add must refuse it without writing through it
    // or replacing the link.
    fs::create_symlink(victim, Home(file));
    const TProgramRun add = Cli({"db", "add", one});
    EXPECT_EQ(add.Code, 1) << add.Out;
    EXPECT_TRUE(Contains(add.Err, "symbolic link")) << add.Err;
    EXPECT_EQ(ReadFile(victim), "victim data\n");
    EXPECT_TRUE(fs::is_symlink(Home(file)));
    // Removing the link before the next pass leaves only one file linked at a time, so each
    // refusal belongs to that file.
    fs::remove(Home(file));
  }
}

TEST_F(TDbCli, FilesCreatedInAGroupWritableFolderAreGroupWritable) {
  // All five files are removed so the add has to create each of them anew.
  for (const char* file :
       {"DATABASE.DAT", "DATABASE.IX", "DATABASE.DIA", "DATABASE.RID", "VANTORA.LOK"})
    fs::remove(Home(file));
  fs::permissions(home, fs::perms::group_write, fs::perm_options::add);
  // Under umask 022 new files would not get group write; the CLI inherits this umask, so
  // group-writable results show that the program sets the bit itself for a group-writable folder.
  // The old umask is restored afterwards.
  const mode_t old = ::umask(022);
  const TProgramRun add = Cli({"db", "add", ImageFile("one.img", {Respondent("Group", "A")})});
  ::umask(old);
  ASSERT_EQ(add.Code, 0) << add.Err;
  for (const char* file :
       {"DATABASE.DAT", "DATABASE.IX", "DATABASE.DIA", "DATABASE.RID", "VANTORA.LOK"}) {
    struct stat info {};
    ASSERT_EQ(::stat(Home(file).c_str(), &info), 0) << file;
    // Each of the five newly created files must carry the group-write bit.
    EXPECT_NE(info.st_mode & S_IWGRP, 0u) << file;
  }
}

TEST_F(TDbCli, AStaleIdentityFileStillGivesANewIdentity) {
  const std::string dat = ReadFile(Home("DATABASE.DAT"));
  // Its first eight hex digits are the installation word that goes into the identity file below.
  const std::string first = SlotIdentity(dat, 1);
  // Back to this installation's first block, as a restored old copy would be.
  std::string rid(8, '\0');
  // Parses those eight hex digits as a 32-bit value.
  const uint32_t installation = static_cast<uint32_t>(std::stoul(first.substr(0, 8), nullptr, 16));
  // Stored little-endian, as SlotIdentity reads words: 0x0A0B0C0D becomes the bytes 0D 0C 0B 0A.
  for (int b = 0; b < 4; ++b)
    rid[static_cast<std::size_t>(b)] = static_cast<char>(installation >> (8 * b));
  // The file is eight bytes: four of installation word, then 1 in byte 4, and zeros after it.
  rid[4] = 1;
  WriteFile(Home("DATABASE.RID"), rid);
  const std::set<std::string> before = ListedIds(Cli({"db", "list"}).Out);
  const TProgramRun add = Cli({"db", "add", ImageFile("n.img", {Respondent("Stale", "Rid")})});
  ASSERT_EQ(add.Code, 0) << add.Err;
  // The add prints the new identity on its first output line; it must differ from every identity
  // already listed, and the listing grows by one.
  const std::string given = Lines(add.Out).at(0);
  EXPECT_FALSE(before.contains(given)) << given;
  EXPECT_EQ(ListedIds(Cli({"db", "list"}).Out).size(), before.size() + 1);
}

// ---- what db add stores ----

TEST_F(TDbCli, DbAddStoresOnlyVerifiedRespondentRecords) {
  TRecImage broken = Respondent("Broken", "Sum");
  broken.SetLastName("Changed");  // after sealing: the checksum no longer holds
  // The user, group and tag images are never sealed; each expected message names where records of
  // that kind belong instead.
  TRecImage user;
  user.SetKind(kKindUser);
  user.SetText(13, 15, "EVE");
  TRecImage group;
  group.SetKind(kKindUserGroup);
  group.SetText(13, 15, "ADMINS");
  TRecImage tag;
  tag.SetKind(kKindTag);
  tag.SetText(13, 20, "Tag");
  TRecImage unknown = Respondent("Odd", "Kind");
  // The kind is changed after sealing, and the expected refusal names the respondent-only rule.
  unknown.SetKind(92);
  struct TCase {
    const char* Name;
    std::string File;
    int Code;
    const char* Says;
  };
  // Each case but the last must exit 2 with its text on stderr; the sound respondent expects "",
  // which Contains always finds because find of an empty string returns 0.
  const TCase cases[] = {
      {"random bytes", dir.Write("random.img", std::string(1024, '\x5A')), 2, "kind"},
      {"a respondent whose checksum fails", ImageFile("broken.img", {broken}), 2, "checksum"},
      {"a user record", ImageFile("user.img", {user}), 2, "user manager"},
      {"a group record", ImageFile("group.img", {group}), 2, "user manager"},
      {"a tag record", ImageFile("tag.img", {tag}), 2, "tags import"},
      {"an unknown kind", ImageFile("odd.img", {unknown}), 2, "respondent records only"},
      {"a good record before a bad one stores neither",
       ImageFile("mixed.img", {Respondent("Good", "One"), broken}), 2, "checksum"},
      {"a missing file", dir.File("missing.img"), 2, "no such file"},
      {"a folder", dir.Path(), 2, "folder"},
      {"a device", "/dev/zero", 2, "not a regular file"},
      {"a sound respondent", ImageFile("good.img", {Respondent("Sound", "One")}), 0, ""},
  };
  // The count grows only when a case succeeds and is compared after every run, so a partly stored
  // file, such as the mixed one, shows at once.
  std::size_t expected = Lines(Cli({"db", "list"}).Out).size();  // standards unlisted
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProgramRun add = Cli({"db", "add", c.File});
    EXPECT_EQ(add.Code, c.Code) << add.Out << add.Err;
    EXPECT_TRUE(Contains(add.Err, c.Says)) << add.Err;
    if (c.Code == 0) ++expected;
    EXPECT_EQ(Lines(Cli({"db", "list"}).Out).size(), expected);
  }
  EXPECT_EQ(Cli({"db", "check"}).Code, 0);
  // --help must mention working without a login, on either stream.
  const TProgramRun help = Cli({"--help"});
  EXPECT_TRUE(Contains(help.Out + help.Err, "without a login")) << help.Out;
}

// ---- db delete of tags ----

TEST_F(TDbCli, DeletingTheCurrentTagClearsItAndTheDistributorTagIsRefused) {
  const TProgramRun tags = Cli({"tags", "list"});
  ASSERT_EQ(tags.Code, 0) << tags.Err;
  // The demo's current tag carries the '*' mark after its name in this listing.
  ASSERT_TRUE(Contains(tags.Out, "4445D0A100000001  Larkspur Consulting*")) << tags.Out;

  // Deleting the distributor tag is refused with a pointer to the menu that manages it, and the
  // tag is still listed afterwards.
  const TProgramRun distributor = Cli({"db", "delete", "0000000100000002"});
  EXPECT_EQ(distributor.Code, 1);
  EXPECT_TRUE(Contains(distributor.Err, "Utilities > Tags")) << distributor.Err;
  EXPECT_TRUE(Contains(Cli({"tags", "list"}).Out, "0000000100000002"));

  const TProgramRun current = Cli({"db", "delete", "4445D0A100000001"});
  EXPECT_EQ(current.Code, 0) << current.Err;
  // A new record no longer carries the deleted tag.
  std::string answers;
  // Twenty-four answers, each given as "1,2", separated by spaces.
  for (int i = 0; i < 24; ++i) answers += "1,2 ";
  const TProgramRun made = Cli({"record", "new", "--program", "1", "--first", "A", "--last", "B",
                                "--sex", "F", "--answers", answers, "-o", dir.File("r.bin")});
  ASSERT_EQ(made.Code, 0) << made.Err;
  const TProgramRun shown = Cli({"record", "show", dir.File("r.bin")});
  // The record made after the delete must no longer carry the deleted tag's identity.
  EXPECT_TRUE(Contains(shown.Out, "\"tag_id\": \"0000000000000000\"")) << shown.Out;
}

// ---- listings and arguments ----

TEST_F(TDbCli, UnusableArgumentsAndInputAreRefusedWithExitCode2) {
  // The first 16 characters of the first listing line make an identity that db get can fetch.
  const std::string id = Lines(Cli({"db", "list"}).Out).at(0).substr(0, 16);
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Says;
  };
  // Each refusal exits 2 and must repeat the offending value or describe the fault; the cases
  // expected to succeed exit 0 with "".
  const TCase cases[] = {
      {"a program number followed by junk", {"db", "list", "--program", "1x"}, 2, "1x"},
      {"a program not in the catalogue", {"db", "list", "--program", "9999"}, 2, "9999"},
      {"a negative program number", {"db", "list", "--program", "-1"}, 2, "-1"},
      {"a program of the catalogue", {"db", "list", "--program", "1"}, 0, ""},
      {"get into an empty name", {"db", "get", id, "-o", ""}, 2, "empty"},
      {"get onto a folder", {"db", "get", id, "-o", dir.Path()}, 2, "folder"},
      {"get into a file", {"db", "get", id, "-o", dir.File("got.img")}, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProgramRun run = Cli(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Out << run.Err;
    EXPECT_TRUE(Contains(run.Err, c.Says)) << run.Err;
  }
  // A successful get writes exactly one slot's worth of bytes.
  EXPECT_EQ(fs::file_size(dir.File("got.img")), kSlot);
}

TEST_F(TDbCli, ThePlainListingShowsStoredControlCharactersEscaped) {
  // Names carrying escape sequences, a bell and a newline, all stored as given.
  const std::string file = ImageFile(
      "esc.img", {Respondent("Zed\x1b[31m", "x\x1b]2;title\a"), Respondent("Two\nLines", "A")});
  // The demo database holds standards too, which 'db list' leaves out.
  const std::size_t demo = Lines(Cli({"db", "list"}).Out).size();
  ASSERT_EQ(Cli({"db", "add", file}).Code, 0);
  const TProgramRun list = Cli({"db", "list"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  EXPECT_EQ(list.Out.find('\x1b'), std::string::npos);
  EXPECT_EQ(list.Out.find('\a'), std::string::npos);
  // The newline inside a name must not split its record's line, so the count rises by exactly two.
  EXPECT_EQ(Lines(list.Out).size(), demo + 2) << "one line per record";
}

}  // namespace
