// vantora-cli security show and security secdata run as real processes; the
// JSON is read by Python's json module.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/CfgUtil.h"

#include "security/SecurityFixture.h"
#include "security/Usrmgr.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

testsupport::TProgramRun Cli(const std::string& home, const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv, {{"VANTORA_HOME", home}});
}

// The tool under a file-size limit of 0 blocks, as on a full disk (it ignores
// SIGXFSZ, so writes fail with EFBIG).
testsupport::TProgramRun CliOnFullDisk(const std::string& home,
                                       const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/bin/sh", "-c", "ulimit -f 0; exec \"$0\" \"$@\"", VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv, {{"VANTORA_HOME", home}});
}

// Builds one group, one user in that group and one user with no group, then checks that "security
// show" reports all three without any password, including the installation's own.
TEST(SecurityShowTest, ListsUsersAndGroupsWithoutPasswords) {
  TTempDir dir;
  // Level 2 and this installation password are the first things the JSON must carry ("2") or hide
  // ("topsecret3").
  sectest::MakeInstallation(dir.Path(), VTA_DEMO_HOME, 2, "topsecret3");
  {
    // The block ends the station's lifetime before the tool runs as a separate process on the same
    // directory.
    sectest::TStation station(dir.Path());
    TRecImage group = UserU::NewGroupRecord();
    UserU::SetLoginName(group, "Sales");
    // These rights, 4 | 1 = 5, come back as the group's default_rights of 5 in the summary.
    group.SetU32(UserU::UserOffset::kGroupDefaultRights, 4 | 1);
    Usrmgr::CreateGroup(*station.Security, group);
    // Passing the group ties the user to it, so show reports group "Sales". The loner's nullptr
    // record is reported as None, Python's reading of JSON null.
    TRecImage user = UserU::NewUserRecord(&group);
    UserU::SetLoginName(user, "m\xfcller");  // ü in Windows-1252
    UserU::SetPassword(user, "hunter2pass");
    // The first and last names are joined as "Max Müller". The loner sets no names, so its name
    // prints empty.
    user.SetText(UserU::UserOffset::kFirstName, UserU::UserOffset::kNameUnits, "Max");
    user.SetText(UserU::UserOffset::kLastName, UserU::UserOffset::kNameUnits, "M\xfcller");
    Usrmgr::CreateUser(*station.Security, user);
    TRecImage loner = UserU::NewUserRecord(nullptr);
    UserU::SetLoginName(loner, "anna");
    UserU::SetPassword(loner, "annapass");
    Usrmgr::CreateUser(*station.Security, loner);
  }
  // Runs show against the installation built above. The password checks search the raw output, so
  // a password anywhere in it fails the test.
  const testsupport::TProgramRun run = Cli(dir.Path(), {"security", "show"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.find("hunter2pass"), std::string::npos);
  EXPECT_EQ(run.Out.find("annapass"), std::string::npos);
  EXPECT_EQ(run.Out.find("topsecret3"), std::string::npos);
  // The JSON text is passed as sys.argv[1]. The script prints the level, each user and each group,
  // then the sorted key sets, so an extra or missing key changes the output.
  const std::string summary = testsupport::RunPython(R"(
import json, sys
d = json.loads(sys.argv[1])
print(d['level'])
for u in d['users']:
    print(u['login'], '|', u['name'], '|', u['rights'], '|', u['group'])
for g in d['groups']:
    print(g['name'], g['default_rights'], g['remove_rights'])
print(sorted(d.keys()), sorted(d['users'][0].keys()))
)",
                                                     {run.Out});
  // Users come out as anna before müller, and the Windows-1252 login reads as UTF-8 "müller". The
  // grouped user's rights exceed the loner's 16384 by exactly the group's 5.
  EXPECT_EQ(summary,
            "2\n"
            "anna |  | 16384 | None\n"
            "m\u00fcller | Max M\u00fcller | 16389 | Sales\n"
            "Sales 5 0\n"
            "['groups', 'level', 'users'] ['group', 'login', 'name', 'recid', 'rights']\n");
}

// Each bad source must exit 2, name the failing line and write no output. A last good source is
// then read back to check what it stored.
TEST(SecurityShowTest, SecdataSourceErrorsNameTheLine) {
  TTempDir dir;
  struct TCase {
    std::string Source, Error;
  };
  const TCase cases[] = {
      {"level=3\n", "line 1: the level is 0, 1 or 2"},
      {"# note\nlevel=1\nsecret=x\n", "line 3: unknown key 'secret'"},
      {"password1=a\"b\n", "line 1: a password has at most 20 characters"},
      {"level\n", "line 1: expected key=value"},
  };
  for (const TCase& c : cases) {
    // Write replaces src.txt on each pass and returns its path.
    const std::string source = dir.Write("src.txt", c.Source);
    const testsupport::TProgramRun run =
        Cli(dir.Path(), {"security", "secdata", source, dir.File("out.dat")});
    EXPECT_EQ(run.Code, 2) << c.Source;
    EXPECT_NE(run.ErrLine().find(c.Error), std::string::npos) << run.ErrLine();
    EXPECT_FALSE(dir.Exists("out.dat"));
  }
  // Password 3 is given and password 1 is not, so reading back must yield "boss" and nullopt.
  // TagsLocked must follow the explicit false.
  const std::string source = dir.Write("src.txt", "level=2\npassword3=boss\ntagslocked=false\n");
  ASSERT_EQ(Cli(dir.Path(), {"security", "secdata", source, dir.File("out.dat")}).Code, 0);
  UserU::TSecData data(dir.File("out.dat"));
  EXPECT_EQ(data.Level(), 2);
  EXPECT_EQ(data.Password(3), "boss");
  EXPECT_EQ(data.Password(1), std::nullopt);
  EXPECT_FALSE(data.TagsLocked());
  EXPECT_TRUE(data.IntegrityValid());
}

// Whatever makes "security secdata" fail, the SECDATA.DAT it was to replace
// stays as it was, byte for byte; an unusable source or target is exit 2.
TEST(SecurityShowTest, FailedSecdataNeverDestroysTheOldFile) {
  TTempDir dir;
  const std::string out = dir.File("SECDATA.DAT");
  const std::string level2 = dir.Write("l2.txt", "level=2\npassword3=admin\n");
  const std::string level1 = dir.Write("l1.txt", "level=1\n");
  // A first successful run creates the file that every later failure must leave unchanged. Its
  // bytes are kept in `before`.
  ASSERT_EQ(Cli(dir.Path(), {"security", "secdata", level2, out}).Code, 0);
  const std::string before = dir.Read("SECDATA.DAT");
  // The length argument keeps the embedded zero byte and what follows; the constructor without a
  // length would stop at the zero.
  dir.Write("binary.txt", std::string("level=1\n\0\x01\xff\xfe", 12));
  std::filesystem::create_directories(dir.File("folder"));
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    bool FullDisk;
    int Code;
    std::string Error;
  };
  // Exit 1 marks a failure while writing (lock, disk). Exit 2 marks an unusable source.
  const TCase cases[] = {
      {"lock held by another station", {level1, out}, false, 1, "Could not lock"},
      {"full disk", {level1, out}, true, 1, "File too large"},
      {"source is a folder", {dir.File("folder"), out}, false, 2, "is a folder"},
      {"source is a device", {"/dev/zero", out}, false, 2, "not a regular file"},
      {"source is binary", {dir.File("binary.txt"), out}, false, 2, "is not a text file"},
      {"source is missing", {dir.File("none.txt"), out}, false, 2, "no such file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the lock case fills `holder`. It opens the target and takes its lock with Lock(0), so
    // the tool finds the lock already held.
    std::optional<CfgUtil::TConfigFile> holder;
    if (c.Code == 1 && !c.FullDisk) {
      holder.emplace(out, true, true);
      ASSERT_TRUE(holder->Lock(0));
    }
    std::vector<std::string> args{"security", "secdata"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const testsupport::TProgramRun run =
        c.FullDisk ? CliOnFullDisk(dir.Path(), args) : Cli(dir.Path(), args);
    // The lock is released right after the run so that the next case does not find it held.
    holder.reset();
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_NE(run.ErrLine().find(c.Error), std::string::npos) << run.ErrLine();
    // The file must still exist and match `before` byte for byte, whatever the failure.
    ASSERT_TRUE(dir.Exists("SECDATA.DAT"));
    EXPECT_EQ(dir.Read("SECDATA.DAT"), before);
  }
  // a folder named as the target is refused and left as it was
  dir.Write("target/keep.txt", "mine");
  // Naming an existing folder as the target must exit 2 and leave the file inside it untouched.
  const testsupport::TProgramRun run =
      Cli(dir.Path(), {"security", "secdata", level1, dir.File("target")});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.ErrLine().find("is a folder"), std::string::npos) << run.ErrLine();
  EXPECT_EQ(dir.Read("target/keep.txt"), "mine");
}

// Passwords are counted and checked in the code page they are stored in: a
// character the code page lacks is refused by name (it would otherwise become
// '?' and match any other such character), and twelve umlauts are twelve
// characters, not twenty-four bytes.
TEST(SecurityShowTest, SecdataPasswordsAreCheckedInTheCodePage) {
  // Each case writes password1 as UTF-8. It either expects a refusal naming the character or
  // expects the exact Windows-1252 bytes read back.
  TTempDir dir;
  struct TCase {
    std::string Password;  // UTF-8
    std::string Error;     // empty: accepted
    std::string Stored;    // Windows-1252
  };
  // The second case holds one character the code page has, then one it lacks; the error names the
  // one it lacks. The euro case is 1 + 19 = 20 characters, exactly the limit, and the last case is
  // 21, one over.
  const TCase cases[] = {
      {"\u0416\u0416", "holds '\u0416'", ""},
      {"ab\u20ac\u4e2d", "holds '\u4e2d'", ""},
      {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", "",
       std::string(12, '\xe4')},
      {"\u20ac" + std::string(19, 'a'), "", "\x80" + std::string(19, 'a')},
      {std::string(21, 'a'), "at most 20 characters", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Password);
    const std::string source = dir.Write("src.txt", "level=1\npassword1=" + c.Password + "\n");
    // Removing out.dat before every case keeps a file from an earlier accepted case from defeating
    // the "no output" check.
    std::filesystem::remove(dir.File("out.dat"));
    const testsupport::TProgramRun run =
        Cli(dir.Path(), {"security", "secdata", source, dir.File("out.dat")});
    // An empty Error marks an accepted password.
    if (!c.Error.empty()) {
      EXPECT_EQ(run.Code, 2);
      EXPECT_NE(run.ErrLine().find(c.Error), std::string::npos) << run.ErrLine();
      EXPECT_FALSE(dir.Exists("out.dat"));
      continue;
    }
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The comparison is on stored bytes: twelve umlauts must be twelve single bytes, not the 24
    // bytes of their UTF-8 form.
    EXPECT_EQ(UserU::TSecData(dir.File("out.dat")).Password(1), c.Stored);
  }
}

// A SECDATA.DAT whose integrity value does not match is reported as damaged,
// never shown as the level 1 it would fall back to; a missing file is the
// fresh state, level 1.
TEST(SecurityShowTest, DamagedSecdataIsReportedNotShownAsLevelOne) {
  // Builds damaged variants of a real level-2 SECDATA.DAT and checks that show refuses each one. A
  // missing file must read as level 1 and the intact one as level 2.
  TTempDir dir;
  sectest::MakeInstallation(dir.Path(), VTA_DEMO_HOME, 2, "topsecret3");
  const std::string file = dir.File("System/SECDATA.DAT");
  std::string valid;
  {
    std::ifstream in(file, std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string withoutLevel;
  // Splits the file into lines, keeping each newline, and drops every line starting with "K31=".
  // When no newline remains, npos as the substr length takes the rest of the file, and `at` jumps
  // to the end.
  for (std::size_t at = 0; at < valid.size();) {
    const std::size_t end = valid.find('\n', at);
    const std::string line = valid.substr(at, end == std::string::npos ? end : end + 1 - at);
    if (!line.starts_with("K31=")) withoutLevel += line;
    at = end == std::string::npos ? valid.size() : end + 1;
  }
  struct TCase {
    const char* Name;
    std::optional<std::string> Content;  // nullopt: no file
    int Code;
  };
  // Every damaged variant expects exit 1. The missing and intact files expect exit 0.
  const TCase cases[] = {
      {"level line removed", withoutLevel, 1},
      {"empty", std::string(), 1},
      {"cut short", valid.substr(0, valid.size() / 2), 1},
      {"random bytes", std::string("\x93\x11K31=0\r\n\xfe\x00\x7f", 12), 1},
      {"missing", std::nullopt, 0},
      {"intact", valid, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file is removed first and rewritten only when the case has content, which is how
    // "missing" leaves no file.
    std::filesystem::remove(file);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the tool runs.
    if (c.Content) std::ofstream(file, std::ios::binary) << *c.Content;
    const testsupport::TProgramRun run = Cli(dir.Path(), {"security", "show"});
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    // A damaged file must produce the full message, and stdout must hold no "level" key at all,
    // not even a fallback one.
    if (c.Code == 1) {
      EXPECT_NE(run.ErrLine().find("SECDATA.DAT is damaged: its integrity value does not match; "
                                   "restore it or set the security level again with "
                                   "'vantora-cli security secdata'"),
                std::string::npos)
          << run.ErrLine();
      EXPECT_EQ(run.Out.find("\"level\""), std::string::npos) << run.Out;
    } else {
      // Only the intact case has content here, giving level 2. The missing case gives the fresh
      // level 1.
      EXPECT_NE(run.Out.find(c.Content ? "\"level\": 2" : "\"level\": 1"), std::string::npos)
          << run.Out;
    }
  }
}

// A lock file planted as a symbolic link is never followed: the file it points
// to stays untouched, and the refusal says why.
TEST(SecurityShowTest, SymlinkedSecdataLockLeavesItsTargetAlone) {
  TTempDir dir;
  // A level-1 installation whose SECDATA.DAT is the baseline that must survive the refused run.
  sectest::MakeInstallation(dir.Path(), VTA_DEMO_HOME, 1);
  const std::string victim = dir.Write("victim.txt", "victim data\n");
  // SECDATA.LOK is planted as a link to an unrelated file before the tool takes its lock.
  std::filesystem::create_symlink(victim, dir.File("System/SECDATA.LOK"));
  const std::string source = dir.Write("sec.txt", "level=2\npassword3=Secret123\n");
  const std::string before = dir.Read("System/SECDATA.DAT");
  const testsupport::TProgramRun run =
      Cli(dir.Path(), {"security", "secdata", source, dir.File("System/SECDATA.DAT")});
  // The refusal exits 1 and names the symbolic link. The victim's contents, the link itself and
  // SECDATA.DAT must all be unchanged.
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.ErrLine().find("symbolic link"), std::string::npos) << run.ErrLine();
  EXPECT_EQ(dir.Read("victim.txt"), "victim data\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("System/SECDATA.LOK")));
  EXPECT_EQ(dir.Read("System/SECDATA.DAT"), before);
}

}  // namespace
