// vantora-cli security show and security secdata run as real processes; the
// JSON is read by Python's json module.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(SecurityShowTest, ListsUsersAndGroupsWithoutPasswords) {
  TTempDir dir;
  sectest::MakeInstallation(dir.Path(), VTA_DEMO_HOME, 2, "topsecret3");
  {
    sectest::TStation station(dir.Path());
    TRecImage group = UserU::NewGroupRecord();
    UserU::SetLoginName(group, "Sales");
    group.SetU32(UserU::UserOffset::kGroupDefaultRights, 4 | 1);
    Usrmgr::CreateGroup(*station.Security, group);
    TRecImage user = UserU::NewUserRecord(&group);
    UserU::SetLoginName(user, "m\xfcller");  // ü in Windows-1252
    UserU::SetPassword(user, "hunter2pass");
    user.SetText(UserU::UserOffset::kFirstName, UserU::UserOffset::kNameUnits, "Max");
    user.SetText(UserU::UserOffset::kLastName, UserU::UserOffset::kNameUnits, "M\xfcller");
    Usrmgr::CreateUser(*station.Security, user);
    TRecImage loner = UserU::NewUserRecord(nullptr);
    UserU::SetLoginName(loner, "anna");
    UserU::SetPassword(loner, "annapass");
    Usrmgr::CreateUser(*station.Security, loner);
  }
  const testsupport::TProgramRun run = Cli(dir.Path(), {"security", "show"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.find("hunter2pass"), std::string::npos);
  EXPECT_EQ(run.Out.find("annapass"), std::string::npos);
  EXPECT_EQ(run.Out.find("topsecret3"), std::string::npos);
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
  EXPECT_EQ(summary,
            "2\n"
            "anna |  | 16384 | None\n"
            "m\u00fcller | Max M\u00fcller | 16389 | Sales\n"
            "Sales 5 0\n"
            "['groups', 'level', 'users'] ['group', 'login', 'name', 'recid', 'rights']\n");
}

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
    const std::string source = dir.Write("src.txt", c.Source);
    const testsupport::TProgramRun run =
        Cli(dir.Path(), {"security", "secdata", source, dir.File("out.dat")});
    EXPECT_EQ(run.Code, 2) << c.Source;
    EXPECT_NE(run.ErrLine().find(c.Error), std::string::npos) << run.ErrLine();
    EXPECT_FALSE(dir.Exists("out.dat"));
  }
  const std::string source = dir.Write("src.txt", "level=2\npassword3=boss\ntagslocked=false\n");
  ASSERT_EQ(Cli(dir.Path(), {"security", "secdata", source, dir.File("out.dat")}).Code, 0);
  UserU::TSecData data(dir.File("out.dat"));
  EXPECT_EQ(data.Level(), 2);
  EXPECT_EQ(data.Password(3), "boss");
  EXPECT_EQ(data.Password(1), std::nullopt);
  EXPECT_FALSE(data.TagsLocked());
  EXPECT_TRUE(data.IntegrityValid());
}

}  // namespace
