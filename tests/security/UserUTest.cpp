// Users and security levels on real small installations: the rights table,
// the level-1 passwords, the login results, the user lock across two real
// processes, the move to user accounts under the maintenance semaphore, the
// user manager's create and delete, the permission table and the stored forms.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "SecurityFixture.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "security/Usrmgr.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace UserU;
using sectest::TStation;
using testsupport::TTempDir;

// The demo tree is only read: installations copy its texts and program files from here, and
// DemoTreeShipsLevelZeroWithValidIntegrity reads its SECDATA.DAT in place.
constexpr const char* kDemoHome = VTA_DEMO_HOME;

// Lays out an installation in the temporary folder at the given level, by default with password 3
// set and passwords 1 and 2 unset, and returns that folder as the station home.
std::string Home(const TTempDir& dir, int level, std::optional<std::string> password3 = "boss",
                 std::optional<std::string> password1 = std::nullopt,
                 std::optional<std::string> password2 = std::nullopt) {
  sectest::MakeInstallation(dir.Path(), kDemoHome, level, password3, password1, password2);
  return dir.Path();
}

// A user stored through the user manager.
int32_t AddUser(TStation& station, const std::string& login, const std::string& password,
                uint32_t rights, const TRecImage* group = nullptr) {
  // Rights 0 keeps the starting rights of NewUserRecord: the group's defaults, or 16384 without a
  // group, as GroupRightsAreAppliedToANewMember shows. The return is the record position that
  // GetRecord, SpendProgram and DeleteUser take.
  TRecImage image = NewUserRecord(group);
  SetLoginName(image, login);
  SetPassword(image, password);
  if (rights != 0) SetRights(image, rights);
  return Usrmgr::CreateUser(*station.Security, image);
}

// Text n of the Security section as loaded by this station, so expectations follow the message
// files rather than copied strings.
std::string SecText(TStation& station, int n) {
  return station.Security->Text("Security", n);
}

// ---- the rights test ----

TEST(RightsTest, TableOverLevelRightsWordAndLogin) {
  // One row: at this level, with this rights word logged in (or nobody), HasRight(Right) must give
  // Granted.
  struct TCase {
    int Level;
    uint32_t Rights;  // 0 with LoggedIn false: nobody logged in
    bool LoggedIn;
    int Right;
    bool Granted;
  };
  // The rows fix the mapping from rights bits to right numbers: 4 gives right 1, 1 gives 2, 2
  // gives 3, 64 gives 4, 32 gives 6, 16 gives 7, 128 gives 8, 256 gives 9, 4096 gives 13 and 8192
  // gives 14. Levels 0 and 1 grant with nobody logged in, and level 2 refuses.
  const TCase cases[] = {
      {0, 0, false, 1, true},
      {0, 0, false, 7, true},
      {0, 0, false, 16, true},
      {1, 0, false, 4, true},
      {1, 0, false, 16, true},
      {2, 0, false, 1, false},
      {2, 0, false, 15, false},
      {2, 16384 | 4, true, 1, true},
      {2, 16384 | 4, true, 2, false},
      {2, 16384 | 1, true, 2, true},
      {2, 16384 | 2, true, 3, true},
      {2, 16384 | 64, true, 4, true},
      {2, 16384 | 32, true, 6, true},
      {2, 16384 | 16, true, 7, true},
      {2, 16384 | 128, true, 8, true},
      {2, 16384 | 256, true, 9, true},
      {2, 16384 | 8192, true, 14, true},
      {2, 16384, true, 14, false},
      {2, 16384 | 4096, true, 13, true},
      // the administrator bit: rights 1..8 and 14 granted, 13 refused, 9 not given
      {2, 16384 | 32768, true, 1, true},
      {2, 16384 | 32768, true, 5, true},
      {2, 16384 | 32768, true, 8, true},
      {2, 16384 | 32768, true, 14, true},
      {2, 16384 | 32768, true, 9, false},
      {2, 16384 | 32768 | 4096, true, 13, false},
      {2, 16384 | 32768, true, 16, true},
      // numbers without a bit are refused at every level under user accounts
      {2, 0xFFFFFFFF, true, 10, false},
      {2, 0xFFFFFFFF, true, 0, false},
      {2, 0xFFFFFFFF, true, 17, false}};
  // A fresh installation for each level; rows of other levels are skipped, so each station sees
  // only its own rows, in table order.
  for (int level : {0, 1, 2}) {
    TTempDir dir;
    TStation station(Home(dir, level));
    // One user per distinct rights word, named U0, U1 and so on in creation order, and reused when
    // a later row repeats the word, because login names must be unique.
    std::map<uint32_t, std::string> logins;
    for (const TCase& c : cases) {
      if (c.Level != level) continue;
      SCOPED_TRACE("level " + std::to_string(c.Level) + " rights " + std::to_string(c.Rights) +
                   " right " + std::to_string(c.Right));
      if (c.LoggedIn) {
        auto it = logins.find(c.Rights);
        if (it == logins.end()) {
          const std::string login = "U" + std::to_string(logins.size());
          AddUser(station, login, "pw", c.Rights);
          it = logins.emplace(c.Rights, login).first;
        }
        // ASSERT stops the test if the login fails, since HasRight would then be testing nobody
        // instead of this rights word.
        ASSERT_EQ(station.Security->TryLogin(it->second, "pw"), LoginResult::Success);
      } else {
        // Rows without a login clear whoever an earlier row logged in.
        station.Security->Logout();
      }
      EXPECT_EQ(station.Security->HasRight(c.Right), c.Granted);
    }
  }
}

TEST(RightsTest, LevelOnePasswordsPromptOnlyWhenSet) {
  TTempDir dir;
  // Level 1 with password 1 set to "enter" and password 2 unset.
  TStation station(Home(dir, 1, "boss", "enter", std::nullopt));
  // password 2 not set: viewing is granted without a prompt
  EXPECT_TRUE(station.Security->HasRight(1));
  EXPECT_TRUE(station.Script.PasswordPrompts.empty());
  // password 1 set: a wrong entry asks again, the right one grants
  station.Script.Passwords = {"wrong", "enter"};
  // The wrong entry is shown and asked again; "enter" on the second prompt grants, and both
  // prompts asked for password number 1.
  EXPECT_TRUE(station.Security->HasRight(2));
  EXPECT_EQ(station.Script.PasswordPrompts, (std::vector<int>{1, 1}));
  // cancelled: refused
  station.Script.Passwords = {"wrong", std::nullopt};
  EXPECT_FALSE(station.Security->HasRight(2));
  // three wrong entries: refused without a fourth prompt, each one told
  station.Script.PasswordPrompts.clear();
  station.Script.Shown.clear();
  // Only three entries are taken and "enter" stays in the queue; Shown gets one message per
  // failure.
  station.Script.Passwords = {"a", "b", "c", "enter"};
  EXPECT_FALSE(station.Security->HasRight(2));
  EXPECT_EQ(station.Script.PasswordPrompts.size(), 3u);
  ASSERT_EQ(station.Script.Shown.size(), 3u);
  EXPECT_EQ(station.Script.Shown[0].second, "The password is not correct.");
  // other rights need no password at level 1
  EXPECT_TRUE(station.Security->HasRight(7));
}

// ---- login ----

TEST(LoginTest, EachResultAndItsText) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  AddUser(station, "alice", "secret", 16384 | 4);
  AddUser(station, "bob", "pw", 32768);  // administrator bit without "may log in"
  struct TCase {
    std::string Name, Password;
    LoginResult Result;
  };
  // The rows run in order on one station. Login names match without regard to case ("ALICE",
  // "Admin"), and "admin" is the built-in administrator with password 3. The IsLoggedIn check on
  // bob's row shows that a failed attempt after a success leaves nobody logged in.
  const TCase cases[] = {
      {"nobody", "x", LoginResult::NoSuchUser},
      {"alice", "wrong", LoginResult::WrongPassword},
      {"ALICE", "secret", LoginResult::Success},
      {"bob", "pw", LoginResult::Disabled},
      {"admin", "wrong", LoginResult::WrongPassword},
      {"Admin", "boss", LoginResult::Success},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(station.Security->TryLogin(c.Name, c.Password), c.Result);
    EXPECT_EQ(station.Security->IsLoggedIn(), c.Result == LoginResult::Success);
  }
  // the built-in administrator: identity (1, 4), options in the System folder
  EXPECT_EQ(station.Security->CurrentID(), kBuiltInAdminID);
  EXPECT_EQ(station.Security->RightsWord(), kBuiltInAdminRights);
  EXPECT_EQ(station.Security->UserPosition(), -1);
  // the windows' road: three failures end the login with their texts
  station.Security->Logout();
  // Through Login the results map to texts: no such user 12, wrong password 14 (an error), not
  // allowed to log in 15, and after the third failure a closing text 17. So three attempts show
  // four messages, and the fourth scripted entry is never read.
  station.Script.Logins = {std::pair{"nobody", "x"}, std::pair{"alice", "bad"},
                           std::pair{"bob", "pw"}, std::pair{"alice", "secret"}};
  EXPECT_FALSE(station.Security->Login());
  EXPECT_FALSE(station.Security->IsLoggedIn());
  ASSERT_EQ(station.Script.Shown.size(), 4u);
  EXPECT_EQ(station.Script.Shown[0].second, SecText(station, 12));
  EXPECT_EQ(station.Script.Shown[1].first, MessageKind::Error);
  EXPECT_EQ(station.Script.Shown[1].second, SecText(station, 14));
  EXPECT_EQ(station.Script.Shown[2].second, SecText(station, 15));
  EXPECT_EQ(station.Script.Shown[3].second, SecText(station, 17));
  EXPECT_EQ(station.Script.Logins.size(), 1u) << "a fourth attempt was offered";
  // a cancelled box ends at once; a good second attempt succeeds
  station.Script.Logins = {std::pair{"alice", "bad"}, std::pair{"alice", "secret"}};
  // The bad first entry is shown and asked again. The second succeeds and leaves user.lok in the
  // user's folder, whose path from UserFolder ends in a slash.
  EXPECT_TRUE(station.Security->Login());
  EXPECT_EQ(station.Security->UserName(), "alice");
  EXPECT_TRUE(fs::exists(station.Security->UserFolder(station.Security->CurrentID()) + "user.lok"));
  station.Security->Logout();
  // A cancelled first box returns false with nothing more asked.
  station.Script.Logins = {std::nullopt};
  EXPECT_FALSE(station.Security->Login());
}

// A user record whose checksum does not match (stored by hand, not through
// the user manager) never logs in, whatever rights it claims.
TEST(LoginTest, ForgedUserRecordIsRefused) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  // mallory goes through the user manager, which seals the record. eve is inserted straight into
  // the database with the built-in administrator's rights and is never sealed.
  TRecImage sealed = NewUserRecord(nullptr);
  SetLoginName(sealed, "mallory");
  SetPassword(sealed, "x");
  Usrmgr::CreateUser(*station.Security, sealed);
  TRecImage forged;
  forged.SetKind(kKindUser);
  SetLoginName(forged, "eve");
  SetRights(forged, kBuiltInAdminRights);
  forged.SetU8(UserOffset::kFlag, 255);
  SetPassword(forged, "x");
  int32_t position = -1;
  ASSERT_TRUE(station.DB->InsertImage(position, forged));
  // a sealed record whose rights were raised afterwards
  int32_t malloryAt = -1;
  TRecImage mallory;
  TRecImage probe;
  SetLoginName(probe, "mallory");
  probe.SetKind(kKindUser);
  // The probe carries only a login name and the user kind, enough to build the login key that
  // finds mallory's record.
  ASSERT_TRUE(station.DB->LoadByKey(
      malloryAt, mallory, station.DB->KeyText(probe, store::kKeyLogin), store::kKeyLogin));
  // Raising the rights and updating directly keeps the old checksum, so mallory's record no longer
  // matches it.
  SetRights(mallory, kBuiltInAdminRights);
  ASSERT_TRUE(station.DB->Update(malloryAt, mallory));
  for (const char* name : {"eve", "mallory"}) {
    SCOPED_TRACE(name);
    // Both give Damaged, not Success or WrongPassword, although the password is right.
    EXPECT_EQ(station.Security->TryLogin(name, "x"), LoginResult::Damaged);
    EXPECT_FALSE(station.Security->IsLoggedIn());
  }
  // Through Login a damaged record shows one error naming the user, and the following cancel ends
  // the loop without a further text.
  station.Script.Logins = {std::pair{"eve", "x"}, std::nullopt};
  EXPECT_FALSE(station.Security->Login());
  ASSERT_EQ(station.Script.Shown.size(), 1u);
  EXPECT_EQ(station.Script.Shown[0].first, MessageKind::Error);
  EXPECT_EQ(station.Script.Shown[0].second,
            "The user record of eve has been changed outside Vantora 7 (its checksum does not "
            "match), so it cannot be used to log in. Please ask your administrator.");
}

// Under user accounts the options of each user start from the station's tag
// settings: records entered by the built-in administrator, or by a user made
// while the administrator is logged in, still carry the current tag.
TEST(LoginTest, NewUserOptionsStartWithTheStationsCurrentTag) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  {
    TStation setup(home);
    // Nobody is logged in here, so these settings go to the System OPTIONS.INI, the same file the
    // built-in administrator uses below.
    setup.Settings->Options().SetTag({0x4445D0A1, 1});
    setup.Settings->Options().SetUseAssignedTag(false);
    setup.Settings->Options().SaveCreatingFolder();
  }
  TStation station(home);
  ASSERT_EQ(station.Security->TryLogin(kBuiltInAdminName, "boss"), LoginResult::Success);
  EXPECT_EQ(station.Settings->Options().FileName(), home + "/System/OPTIONS.INI");
  EXPECT_EQ(station.Settings->Options().Tag().SN, 0x4445D0A1);
  EXPECT_EQ(station.Settings->Options().Tag().RN, 1);
  EXPECT_EQ(station.Settings->WorkingOptions().Tag().SN, 0x4445D0A1);
  EXPECT_FALSE(station.Settings->Options().UseAssignedTag());
  // dora is created while the administrator is logged in; her first login below starts her own
  // options from the station's tag.
  AddUser(station, "dora", "pw", 16384);
  station.Security->Logout();
  ASSERT_EQ(station.Security->TryLogin("dora", "pw"), LoginResult::Success);
  EXPECT_EQ(station.Settings->Options().Tag().SN, 0x4445D0A1);
  EXPECT_EQ(station.Settings->Options().Tag().RN, 1);
  station.Security->Logout();
  // an options file the user already has is the user's own: not seeded again
  {
    TStation other(home);
    // This station, with nobody logged in, resets the tag in the System options. dora's next login
    // still shows the earlier tag, which comes from her own file.
    other.Settings->Options().SetTag({0, 0});
    other.Settings->Options().SaveCreatingFolder();
  }
  ASSERT_EQ(station.Security->TryLogin("dora", "pw"), LoginResult::Success);
  EXPECT_EQ(station.Settings->Options().Tag().SN, 0x4445D0A1);
}

// In a shared installation (a group-writable folder) what a login creates, the
// user's folders, lock file and options file, is group-writable whatever the
// umask, so the same user can log in from another account's station.
TEST(LoginTest, UserFilesInASharedInstallationAreGroupWritable) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  // Mode 02775 makes home, Users and System group-writable with the set-group-ID bit. A umask of
  // 022 would by itself strip group write from new files, so the checks show that the login sets
  // the modes.
  for (const char* folder : {"", "/Users", "/System"}) chmod((home + folder).c_str(), 02775);
  const mode_t old = umask(022);
  {
    TStation station(home);
    AddUser(station, "erin", "pw", 16384);
    ASSERT_EQ(station.Security->TryLogin("erin", "pw"), LoginResult::Success);
    station.Settings->Options().SaveCreatingFolder();
    const std::string folder = station.Security->UserFolder(station.Security->CurrentID());
    // UserFolder ends in a slash: dropping it and cutting at the last slash gives the folder above
    // the user's, which is checked as well.
    std::string parent = folder.substr(0, folder.size() - 1);
    parent = parent.substr(0, parent.rfind('/'));
    for (const std::string& path : {parent, folder, folder + "user.lok", folder + "OPTIONS.INI"}) {
      SCOPED_TRACE(path);
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & S_IWGRP, static_cast<mode_t>(S_IWGRP));
    }
  }
  // Restores the test process's umask after the station is gone, so later tests create files as
  // before.
  umask(old);
}

// A user's lock file planted as a link is never followed: the login is refused
// with a message that says so, and the file it points to stays as it was.
TEST(LoginTest, SymlinkedUserLockIsRefusedAndItsTargetUntouched) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  TStation station(home);
  AddUser(station, "frank", "pw", 16384);
  ASSERT_EQ(station.Security->TryLogin("frank", "pw"), LoginResult::Success);
  const std::string folder = station.Security->UserFolder(station.Security->CurrentID());
  station.Security->Logout();
  const std::string victim = dir.Write("victim.txt", "victim data\n");
  // The lock file left by the first login is replaced by a link to a file outside the
  // installation.
  fs::remove(folder + "user.lok");
  fs::create_symlink(victim, folder + "user.lok");
  // The refusal comes as a platform::EOSError naming the symbolic link, not as a LoginResult; any
  // return from TryLogin counts as a failure.
  try {
    station.Security->TryLogin("frank", "pw");
    ADD_FAILURE() << "logged in through a planted link";
  } catch (const platform::EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(station.Security->IsLoggedIn());
  // The target keeps its text, and the link itself is neither removed nor replaced.
  EXPECT_EQ(dir.Read("victim.txt"), "victim data\n");
  EXPECT_TRUE(fs::is_symlink(folder + "user.lok"));
}

TEST(LoginTest, BuiltInAdministratorNeedsPasswordThree) {
  TTempDir dir;
  // With password 3 unset, neither an empty entry nor that literal text logs the built-in
  // administrator in.
  TStation station(Home(dir, 2, std::nullopt));
  EXPECT_EQ(station.Security->TryLogin(kBuiltInAdminName, ""), LoginResult::WrongPassword);
  EXPECT_EQ(station.Security->TryLogin(kBuiltInAdminName, "<*NOT*SET*!!*>"),
            LoginResult::WrongPassword);
}

TEST(LoginTest, FifteenCharacterLoginNameIsStoredWhole) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  const std::string name = "abcdefghijklmno";
  ASSERT_EQ(name.size(), 15u);
  AddUser(station, name, "pw", 16384);
  // The two names share their first 14 characters, so if the fifteenth were dropped they would
  // collide and one creation or login would fail.
  AddUser(station, "abcdefghijklmn", "pw2", 16384);  // its 14-character prefix is another user
  EXPECT_EQ(station.Security->TryLogin(name, "pw"), LoginResult::Success);
  EXPECT_EQ(station.Security->UserName(), name);
  EXPECT_EQ(station.Security->UserRecord().U16(43 - 2), 'o')
      << "last unit sits just before the rights word";
  EXPECT_EQ(station.Security->TryLogin("abcdefghijklmn", "pw2"), LoginResult::Success);
}

TEST(LoginTest, SecondProcessIsRefusedUntilTheFirstIsKilled) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  {
    // The user is created and this station closed before the helper process opens the same home.
    TStation setup(home);
    AddUser(setup, "carol", "pw", 16384);
  }
  // security_station is a helper program: it prints "ready" once started, takes commands on its
  // input and answers a login with a line; "0" is the answer this test waits for.
  testsupport::TChildProcess first({testsupport::HelperPath("security_station"), home});
  ASSERT_EQ(first.ReadLine(), "ready");
  first.WriteLine("login carol pw");
  ASSERT_EQ(first.ReadLine(), "0");

  TStation second(home);
  // The in-process station is a second station beside the helper; its scripted cancel ends Login
  // after the first refusal.
  second.Script.Logins = {std::pair{"carol", "pw"}, std::nullopt};
  EXPECT_FALSE(second.Security->Login());
  ASSERT_FALSE(second.Script.Shown.empty());
  EXPECT_EQ(second.Script.Shown[0].first, MessageKind::Warning);
  EXPECT_EQ(second.Script.Shown[0].second,
            "The user carol is already logged in at another station.");
  // Killing the helper, with no logout, frees carol's lock, so the next login succeeds.
  first.Kill();
  EXPECT_EQ(second.Security->TryLogin("carol", "pw"), LoginResult::Success);
}

// ---- levels and the maintenance semaphore ----

TEST(LevelTest, SecondStationStartsBesideARunningOne) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  testsupport::TChildProcess first({testsupport::HelperPath("security_station"), home});
  ASSERT_EQ(first.ReadLine(), "ready");
  // A running station's hold on the semaphore does not keep a second station from opening the
  // database and creating its security object.
  EXPECT_NO_THROW(TStation second(home));
}

TEST(LevelTest, StationHoldingTheSemaphoreExclusivelyKeepsOthersOut) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  // Built without a security object so it can take the semaphore exclusively first.
  TStation maintenance(home, false);
  ASSERT_TRUE(maintenance.DB->Semaphore().AcquireExclusive());
  testsupport::TChildProcess other({testsupport::HelperPath("security_station"), home});
  // ReadLine gives an optional that is empty when the helper wrote nothing more; the helper
  // reports its start-up refusal as "error " followed by the text.
  const auto line = other.ReadLine();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "error " + std::string("The database is being maintained at another station, "
                                          "so the user accounts cannot be checked now. Please "
                                          "start Vantora 7 again when the other station has "
                                          "finished."));
}

// A station that repaired its database at opening holds the semaphore
// exclusively; creating the security object makes that hold shared, so a
// second station (a real process) can start beside it.
TEST(LevelTest, ExclusiveHoldAfterARepairBecomesShared) {
  TTempDir dir;
  const std::string home = Home(dir, 0);
  TStation station(home, false);
  // The exclusive hold takes the place of one left by a repair at opening. CreateSecurity then
  // turns it into a shared hold that is still held.
  ASSERT_TRUE(station.DB->Semaphore().AcquireExclusive());
  station.CreateSecurity();
  EXPECT_TRUE(station.DB->Semaphore().Held());
  EXPECT_FALSE(station.DB->Semaphore().HeldExclusive());
  testsupport::TChildProcess other({testsupport::HelperPath("security_station"), home});
  EXPECT_EQ(other.ReadLine(), "ready");
}

TEST(LevelTest, MoveToUserAccountsRefusedWhileAnotherStationRuns) {
  TTempDir dir;
  const std::string home = Home(dir, 1);
  TStation station(home);
  testsupport::TChildProcess other({testsupport::HelperPath("security_station"), home});
  ASSERT_EQ(other.ReadLine(), "ready");
  // The move needs the semaphore to itself. While the helper holds it shared, SetLevel shows text
  // 8 and returns false.
  EXPECT_FALSE(station.Security->SetLevel(2));
  ASSERT_EQ(station.Script.Shown.size(), 1u);
  EXPECT_EQ(station.Script.Shown[0].second, SecText(station, 8));
  // Nothing changed: the level in memory and in the file is still 1 with a matching integrity
  // value.
  EXPECT_EQ(station.Security->Level(), 1);
  EXPECT_EQ(station.Security->SecData().Level(), 1);
  EXPECT_TRUE(station.Security->SecData().IntegrityValid());
  EXPECT_TRUE(station.DB->Semaphore().Held()) << "the station's own shared hold came back";
  // Once the helper has quit and exited, the same move succeeds and ends with the hold back to
  // shared.
  other.WriteLine("quit");
  other.Wait();
  EXPECT_TRUE(station.Security->SetLevel(2));
  EXPECT_EQ(station.Security->SecData().Level(), 2);
  EXPECT_TRUE(station.Security->SecData().IntegrityValid());
  EXPECT_TRUE(station.DB->Semaphore().Held());
  EXPECT_FALSE(station.DB->Semaphore().HeldExclusive());
}

// Another station's maintenance that tries to take the semaphore over and
// over never gets it while this station changes levels: the hold changes mode
// in place and is never let go.
TEST(LevelTest, LevelChangesNeverLetTheSemaphoreGo) {
  TTempDir dir;
  const std::string home = Home(dir, 1);
  TStation station(home);
  const std::string semaphore = station.DB->Semaphore().FileName();
  // The script opens the semaphore file and, until a line arrives on its input, keeps trying a
  // non-blocking exclusive lockf. It counts each success and releases it at once, then prints the
  // count.
  testsupport::TChildProcess grabber({"/usr/bin/env", "python3", "-c",
                                      "import fcntl, os, select, sys\n"
                                      "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                      "print('ready', flush=True)\n"
                                      "grabbed = 0\n"
                                      "while not select.select([sys.stdin], [], [], 0)[0]:\n"
                                      "    try:\n"
                                      "        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                                      "        grabbed += 1\n"
                                      "        fcntl.lockf(fd, fcntl.LOCK_UN)\n"
                                      "    except OSError:\n"
                                      "        pass\n"
                                      "print(grabbed, flush=True)\n",
                                      semaphore});
  ASSERT_EQ(grabber.ReadLine(), "ready");
  // Twenty round trips between levels 2 and 1; the grabber must find no moment without the
  // station's hold.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(station.Security->SetLevel(2));
    ASSERT_TRUE(station.Security->SetLevel(1));
  }
  grabber.WriteLine("stop");
  EXPECT_EQ(grabber.ReadLine(), "0") << "the other station took the semaphore";
  EXPECT_TRUE(station.DB->Semaphore().Held());
  EXPECT_FALSE(station.DB->Semaphore().HeldExclusive());
  // Checked also through platform::IsLockFileHeld on the file name, not only through the semaphore
  // object.
  EXPECT_TRUE(platform::IsLockFileHeld(semaphore));
}

// When the station's shared hold cannot be had back, the level change says so
// (text 20) instead of carrying on without it.
TEST(LevelTest, LostSemaphoreHoldIsReportedNotIgnored) {
  TTempDir dir;
  const std::string home = Home(dir, 1);
  TStation station(home);
  // The station gives up its hold, and the script takes an exclusive lock and keeps it until a
  // line arrives, so the station cannot get its shared hold back.
  station.DB->Semaphore().Release();
  testsupport::TChildProcess holder({"/usr/bin/env", "python3", "-c",
                                     "import fcntl, os, sys\n"
                                     "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                     "fcntl.lockf(fd, fcntl.LOCK_EX)\n"
                                     "print('held', flush=True)\n"
                                     "sys.stdin.readline()\n",
                                     station.DB->Semaphore().FileName()});
  ASSERT_EQ(holder.ReadLine(), "held");
  try {
    station.Security->SetLevel(0);
    ADD_FAILURE() << "the level changed without the station's hold";
  } catch (const ESecurityError& e) {
    // SetLevel throws ESecurityError with text 20 instead of returning.
    EXPECT_EQ(std::string(e.what()), SecText(station, 20));
  }
  EXPECT_FALSE(station.DB->Semaphore().Held());
}

TEST(LevelTest, MoveToUserAccountsNeedsPasswordThree) {
  TTempDir dir;
  // Level 0 with password 3 unset: the move is refused with text 18, and the file keeps level 0.
  TStation station(Home(dir, 0, std::nullopt));
  EXPECT_FALSE(station.Security->SetLevel(2));
  ASSERT_EQ(station.Script.Shown.size(), 1u);
  EXPECT_EQ(station.Script.Shown[0].second, SecText(station, 18));
  EXPECT_EQ(station.Security->SecData().Level(), 0);
}

TEST(LevelTest, LeavingUserAccountsLogsOut) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  ASSERT_EQ(station.Security->TryLogin("admin", "boss"), LoginResult::Success);
  // Leaving level 2 while logged in ends the login.
  EXPECT_TRUE(station.Security->SetLevel(0));
  EXPECT_FALSE(station.Security->IsLoggedIn());
  // At level 0 right 16 is granted with nobody logged in, as in the rights table.
  EXPECT_TRUE(station.Security->HasRight(16));
}

// ---- SECDATA.DAT ----

TEST(SecDataTest, IntegrityValueFollowsEveryWriteAndShowsTampering) {
  TTempDir dir;
  const std::string file = Home(dir, 1) + "/System/SECDATA.DAT";
  TSecData data(file);
  EXPECT_TRUE(data.IntegrityValid());
  EXPECT_EQ(data.Password(3), "boss");
  EXPECT_EQ(data.Password(1), std::nullopt);
  // Setting a password rewrites the file with a new integrity value, and a fresh TSecData reads it
  // back.
  data.SetPassword(1, "enter");
  EXPECT_TRUE(data.IntegrityValid());
  EXPECT_EQ(TSecData(file).Password(1), "enter");
  // a password is never in the file as plain text
  std::ifstream in(file, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(raw.find("enter"), std::string::npos);
  // lowering the level by hand breaks K00
  {
    // Writing K31 through the plain config file skips the integrity update. The block ends raw2's
    // life before the file is read again.
    CfgUtil::TConfigFile raw2(file, true, true);
    raw2.WriteInteger("K31", 0);
  }
  EXPECT_FALSE(TSecData(file).IntegrityValid());
}

TEST(SecDataTest, HeldLockRefusesTheWriteWithItsText) {
  TTempDir dir;
  const std::string file = Home(dir, 1) + "/System/SECDATA.DAT";
  // The holder takes the file lock through the plain config file, as another writer would.
  CfgUtil::TConfigFile holder(file, true, true);
  ASSERT_TRUE(holder.Lock(0));
  // another object of this process waits for the holder and gives up
  TSecData data(file, 200);
  try {
    data.SetLevel(0);
    ADD_FAILURE() << "the write went through a held lock";
  } catch (const ESecurityError& e) {
    // The refusal comes as ESecurityError with a fixed text, and after the holder unlocks the file
    // still reads level 1.
    EXPECT_STREQ(e.what(), "Could not lock SecData.DAT");
  }
  holder.Unlock();
  EXPECT_EQ(TSecData(file).Level(), 1);
}

TEST(SecDataTest, DemoTreeShipsLevelZeroWithValidIntegrity) {
  // Reads the shipped file in place: the demo tree must stay at level 0 with no password 3.
  TSecData demo(std::string(kDemoHome) + "/System/SECDATA.DAT");
  EXPECT_EQ(demo.Level(), 0);
  EXPECT_TRUE(demo.IntegrityValid());
  EXPECT_EQ(demo.Password(3), std::nullopt);
}

// A failed write (here a full disk) leaves the old file whole: the content is
// written afresh to a temporary file and only then replaces it.
TEST(SecDataTest, FailedRewriteKeepsTheOldFile) {
  TTempDir dir;
  const std::string file = Home(dir, 2) + "/System/SECDATA.DAT";
  const std::string before = dir.Read("System/SECDATA.DAT");
  // The hook fails every write to a path ending in SECDATA.DAT with ENOSPC and leaves other paths
  // alone.
  platform::SetWriteFaultForTesting(
      [](const std::string& path) { return path.ends_with("SECDATA.DAT") ? ENOSPC : 0; });
  const std::optional<std::string> none[3];
  EXPECT_THROW(WriteSecDataFile(file, 1, none, false), platform::EOSError);
  // Clearing the hook before reading back keeps later writes in this process unaffected.
  platform::SetWriteFaultForTesting({});
  // The bytes and level 2 are as they were before the failed write, which asked for level 1.
  EXPECT_EQ(dir.Read("System/SECDATA.DAT"), before);
  EXPECT_EQ(TSecData(file).Level(), 2);
}

// Missing is the fresh state; a file whose "K00" does not match is damaged,
// and a station refuses to start on it instead of falling back to level 1.
TEST(SecDataTest, DamagedFileIsToldApartAndRefusedAtStartUp) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  const std::string file = home + "/System/SECDATA.DAT";
  const std::string valid = dir.Read("System/SECDATA.DAT");
  struct TCase {
    const char* Name;
    std::optional<std::string> Content;
    TSecDataState State;
  };
  // "cut short" drops the last 9 bytes; an empty file counts as damaged, not missing; "random" is
  // arbitrary bytes around a K00 line.
  const TCase cases[] = {
      {"intact", valid, TSecDataState::Valid},
      {"missing", std::nullopt, TSecDataState::Missing},
      {"empty", std::string(), TSecDataState::Damaged},
      {"cut short", valid.substr(0, valid.size() - 9), TSecDataState::Damaged},
      {"random", std::string("\x01\x9a\r\nK00=12\r\n\xff", 11), TSecDataState::Damaged},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row starts with no file, and only rows with content write one.
    fs::remove(file);
    if (c.Content) dir.Write("System/SECDATA.DAT", *c.Content);
    TSecData data(file);
    EXPECT_EQ(data.State(), c.State);
    // A valid file and a missing one both let a station start; missing is the fresh state, not an
    // error.
    if (c.State != TSecDataState::Damaged) {
      EXPECT_NO_THROW(TStation station(home));
      continue;
    }
    try {
      TStation station(home);
      ADD_FAILURE() << "a station started on a damaged SECDATA.DAT";
    } catch (const ESecurityError& e) {
      // The constructor throws ESecurityError whose text is DamagedMessage and contains the file's
      // path.
      EXPECT_EQ(std::string(e.what()), data.DamagedMessage());
      EXPECT_NE(std::string(e.what()).find(file + " is damaged"), std::string::npos);
    }
  }
}

// Whatever can be set as a password can be typed where it is asked for, and
// nothing longer can be set.
TEST(SecDataTest, PasswordLimitsAgreeBetweenSettingAndLogin) {
  // The entry limit at login must be at least each limit for setting a password, and a user
  // password fills exactly the record's password units.
  static_assert(kMaxLoginPasswordLength >= kMaxPasswordLength);
  static_assert(kMaxLoginPasswordLength >= kMaxUserPasswordLength);
  static_assert(kMaxUserPasswordLength == UserOffset::kPasswordUnits);
  TTempDir dir;
  const std::string home = Home(dir, 2);
  TSecData data(home + "/System/SECDATA.DAT");
  const std::string longest(kMaxPasswordLength, 'p');
  // The longest allowed password is accepted. One character more is refused by SetPassword,
  // LockTags and WriteSecDataFile, and WriteSecDataFile leaves no file behind.
  data.SetPassword(3, longest);
  EXPECT_THROW(data.SetPassword(3, longest + "q"), std::invalid_argument);
  EXPECT_THROW(data.LockTags(longest + "q"), std::invalid_argument);
  const std::optional<std::string> tooLong[3] = {std::nullopt, std::nullopt, longest + "q"};
  EXPECT_THROW(WriteSecDataFile(home + "/System/OTHER.DAT", 2, tooLong, true),
               std::invalid_argument);
  EXPECT_FALSE(fs::exists(home + "/System/OTHER.DAT"));
  TStation station(home);
  // The longest password, set as password 3, also logs the built-in administrator in.
  EXPECT_EQ(station.Security->TryLogin(kBuiltInAdminName, longest), LoginResult::Success);
}

// ---- the tags lock ----

// The tags password: the one chosen when locking, else password 3; a wrong
// entry is told and three of them refuse; the box's "keep locked" is stored,
// with a valid integrity value, for the next start and other stations.
TEST(TagsLockTest, PasswordSourceAttemptsAndStoredChoice) {
  TTempDir dir;
  TStation station(Home(dir, 0, "boss"));
  const std::string file = dir.Path() + "/System/SECDATA.DAT";
  SecurityObject& security = *station.Security;
  auto& script = station.Script;
  ASSERT_TRUE(security.SecData().TagsLocked());
  EXPECT_EQ(security.TagsPassword(), "boss");  // none of their own yet
  // wrong, then right with "keep locked" ticked: opens, stays locked
  script.TagsPasswords = {std::pair{"nope", true}, std::pair{"boss", true}};
  // With "keep locked" ticked the call opens for this station, but the file stays locked.
  EXPECT_TRUE(security.UnlockTags());
  ASSERT_EQ(script.Shown.size(), 1u);
  EXPECT_EQ(script.Shown[0].second, "The password is not correct.");
  EXPECT_TRUE(TSecData(file).TagsLocked());
  // three wrong entries: refused, no fourth box
  script.TagsPasswords = {std::pair{"a", false}, std::pair{"b", false}, std::pair{"c", false},
                          std::pair{"boss", false}};
  EXPECT_FALSE(security.UnlockTags());
  EXPECT_EQ(script.TagsPasswords.size(), 1u);
  // cancelled: refused
  script.TagsPasswords = {std::nullopt};
  EXPECT_FALSE(security.UnlockTags());
  // right with the box unticked: unlocked in the file
  script.TagsPasswords = {std::pair{"boss", false}};
  // Unticked, the right password also clears the flag in the file, and the rewrite keeps the
  // integrity value valid.
  EXPECT_TRUE(security.UnlockTags());
  EXPECT_FALSE(TSecData(file).TagsLocked());
  EXPECT_TRUE(TSecData(file).IntegrityValid());
  // unlocked: no box at all
  script.TagsPasswords.clear();
  // An empty queue would answer as a cancel, so true here shows that no box was opened.
  EXPECT_TRUE(security.UnlockTags());
  // locking with a password of their own: password 3 no longer opens them
  script.NewPasswords = {std::nullopt};
  EXPECT_FALSE(security.LockTags());  // cancelled: nothing changes
  EXPECT_FALSE(TSecData(file).TagsLocked());
  script.NewPasswords = {"tagpw"};
  // LockTags asks for a new password through AskNewPassword and stores it along with the lock.
  EXPECT_TRUE(security.LockTags());
  TSecData stored(file);
  EXPECT_TRUE(stored.TagsLocked());
  EXPECT_EQ(stored.TagsPassword(), "tagpw");
  EXPECT_TRUE(stored.IntegrityValid());
  EXPECT_EQ(stored.Password(3), "boss");  // the other keys are kept
  // "boss" is now wrong, so one failure is shown before "tagpw" opens.
  script.TagsPasswords = {std::pair{"boss", true}, std::pair{"tagpw", true}};
  script.Shown.clear();
  EXPECT_TRUE(security.UnlockTags());
  EXPECT_EQ(script.Shown.size(), 1u);
  // the tags password is never in the file as plain text
  std::ifstream in(file, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(raw.find("tagpw"), std::string::npos);
}

TEST(TagsLockTest, NoPasswordInForceOpensWithoutAsking) {
  TTempDir dir;
  // Password 3 unset and no tags password: UnlockTags returns true without asking and leaves the
  // file locked.
  TStation station(Home(dir, 0, std::nullopt));
  ASSERT_TRUE(station.Security->SecData().TagsLocked());
  EXPECT_EQ(station.Security->TagsPassword(), std::nullopt);
  station.Script.TagsPasswords = {std::pair{"anything", false}};
  EXPECT_TRUE(station.Security->UnlockTags());
  EXPECT_EQ(station.Script.TagsPasswords.size(), 1u);  // never asked
  EXPECT_TRUE(station.Security->SecData().TagsLocked());
}

TEST(TagsLockTest, HeldLockRefusesTheFlagWithItsText) {
  TTempDir dir;
  const std::string file = Home(dir, 0) + "/System/SECDATA.DAT";
  CfgUtil::TConfigFile holder(file, true, true);
  ASSERT_TRUE(holder.Lock(0));
  TSecData data(file, 200);
  // Both the flag change and locking with a password throw while another holder has the file lock;
  // the file keeps its locked flag and no tags password.
  EXPECT_THROW(data.SetTagsLocked(false), ESecurityError);
  EXPECT_THROW(data.LockTags("pw"), ESecurityError);
  holder.Unlock();
  EXPECT_TRUE(TSecData(file).TagsLocked());
  EXPECT_EQ(TSecData(file).TagsPassword(), std::nullopt);
}

// ---- user records ----

TEST(UserRecordTest, ChecksumCoversEveryNamedFieldAndThePermissionTable) {
  // Seals a user record with an ID, name, password and one permission entry, then checks which
  // bytes the checksum covers.
  TRecImage image = NewUserRecord(nullptr);
  image.SetRecID({7, 9});
  SetLoginName(image, "dora");
  SetPassword(image, "pw");
  SetPermissions(image, {{1, 3}});
  CrcU::SealRecord(image);
  ASSERT_TRUE(CrcU::VerifyRecord(image));
  // XOR with 0x5A always changes the byte, so each offset listed here must break the check.
  const std::size_t covered[] = {4,   8,   13,  42,  43,  46,  47,  48,  115, 116, 183, 573,
                                 580, 581, 588, 589, 596, 597, 604, 605, 642, 648, 650, 947};
  for (std::size_t offset : covered) {
    TRecImage changed = image;
    changed.SetU8(offset, static_cast<uint8_t>(changed.U8(offset) ^ 0x5A));
    EXPECT_FALSE(CrcU::VerifyRecord(changed)) << "offset " << offset;
  }
  // The bytes at these offsets lie outside the checksum: overwriting them keeps the record valid.
  for (std::size_t offset : {0u, 3u, 948u, 1023u}) {
    TRecImage changed = image;
    changed.SetU8(offset, 0x77);
    EXPECT_TRUE(CrcU::VerifyRecord(changed)) << "offset " << offset;
  }
}

TEST(UserRecordTest, GroupRightsAreAppliedToANewMember) {
  TRecImage group = NewGroupRecord();
  group.SetRecID({5, 6});
  // The remove rights are taken off the defaults: 4 | 1 | 16384 minus 16384 leaves 4 | 1 for the
  // member, while the flag and the group's ID are copied.
  group.SetU32(UserOffset::kGroupDefaultRights, 4 | 1 | 16384);
  group.SetU32(UserOffset::kGroupRemoveRights, 16384);
  group.SetU8(UserOffset::kGroupFlag, 7);
  const TRecImage user = NewUserRecord(&group);
  EXPECT_EQ(Rights(user), 4u | 1u);
  EXPECT_EQ(user.U8(UserOffset::kFlag), 7);
  EXPECT_EQ(user.ID(UserOffset::kGroup), (TRecID{5, 6}));
  // Without a group the new record starts with rights 16384 and flag 255.
  EXPECT_EQ(Rights(NewUserRecord(nullptr)), 16384u);
  EXPECT_EQ(NewUserRecord(nullptr).U8(UserOffset::kFlag), 255);
}

TEST(UserRecordTest, PermissionTableSpendsOneCountPerSave) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  TRecImage image = NewUserRecord(nullptr);
  SetLoginName(image, "erin");
  SetPassword(image, "pw");
  // Program 1 may run once, program 3 without limit and program 69 not at all.
  SetPermissions(image, {{1, 1}, {3, kPermissionUnlimited}, {69, 0}});
  const int32_t position = Usrmgr::CreateUser(*station.Security, image);
  ASSERT_EQ(station.Security->TryLogin("erin", "pw"), LoginResult::Success);
  TRecImage user = station.Security->UserRecord();
  // SpendProgram takes the logged-in user's image and its database position; each success stores
  // the lowered count.
  EXPECT_TRUE(Usrmgr::SpendProgram(*station.Security, user, position, 1));
  EXPECT_FALSE(Usrmgr::SpendProgram(*station.Security, user, position, 1)) << "count spent";
  EXPECT_TRUE(Usrmgr::SpendProgram(*station.Security, user, position, 3));
  EXPECT_FALSE(Usrmgr::SpendProgram(*station.Security, user, position, 69));
  EXPECT_FALSE(Usrmgr::SpendProgram(*station.Security, user, position, 120)) << "not listed";
  TRecImage stored;
  ASSERT_TRUE(station.DB->GetRecord(position, stored));
  // The stored table shows program 1 spent to 0 and the other entries unchanged, and the record
  // still verifies, so spending reseals it.
  EXPECT_EQ(Permissions(stored), (TPermissionTable{{1, 0}, {3, kPermissionUnlimited}, {69, 0}}));
  EXPECT_TRUE(CrcU::VerifyRecord(stored));
  // the catalogue keeps only programs with a count left, from the login on
  const auto visible = [&] {
    std::set<int> numbers;
    const TProgList* list = RegisteredProgramList(*station.Settings);
    for (int i = 0; list && i < list->Count(); ++i) numbers.insert(list->Item(i).Number);
    return numbers;
  };
  // After spending, only program 3 has a count left: 1 and 69 are at 0, and 120 is not listed.
  EXPECT_EQ(visible(), (std::set<int>{3}));
  station.Security->Logout();
  EXPECT_TRUE(visible().contains(1) && visible().contains(69) && visible().contains(120))
      << "logging out lifts the restriction";
  ASSERT_EQ(station.Security->TryLogin("erin", "pw"), LoginResult::Success);
  EXPECT_EQ(visible(), (std::set<int>{3}));
  // bounds
  EXPECT_THROW(SetPermissions(image, TPermissionTable(101, {1, 1})), std::invalid_argument);
  EXPECT_THROW(SetPermissions(image, {{0, 1}}), std::invalid_argument);
  EXPECT_THROW(SetPermissions(image, {{1, 256}}), std::invalid_argument);
  // an empty table leaves every program open
  TRecImage open = NewUserRecord(nullptr);
  // With no entries every program is allowed, 511 included.
  EXPECT_TRUE(SpendPermission(open, 511));
}

// ---- user manager ----

TEST(UserManagerTest, DuplicateNameInOtherCaseLeavesNoFolder) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  AddUser(station, "frank", "pw", 16384);
  // The number of entries directly under Users before the refused creation.
  const auto before = std::distance(fs::directory_iterator(dir.Path() + "/Users"), {});
  TRecImage image = NewUserRecord(nullptr);
  SetLoginName(image, "FRANK");
  try {
    Usrmgr::CreateUser(*station.Security, image);
    ADD_FAILURE() << "a duplicate login name was stored";
  } catch (const Usrmgr::EUserManager& e) {
    // A login name that differs only in case counts as a duplicate; the refusal carries UsrMgr
    // text 9.
    EXPECT_EQ(std::string(e.what()), station.Security->Text("UsrMgr", 9));
  }
  // Neither a folder for the refused record nor any other new entry is left under Users: only
  // frank's folder holds an OPTIONS.INI.
  EXPECT_FALSE(fs::exists(station.Security->UserFolder(image.RecID())));
  std::size_t subfolders = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path() + "/Users"))
    subfolders += entry.is_directory() && fs::exists(entry.path() / "OPTIONS.INI") ? 1u : 0u;
  EXPECT_EQ(subfolders, 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() + "/Users"), {}), before);
  ASSERT_EQ(Usrmgr::ListUsers(*station.Security).size(), 1u);
  EXPECT_EQ(Usrmgr::ListUsers(*station.Security)[0].Caption, "frank");
}

TEST(UserManagerTest, DeleteRefusedWhileLoggedInAndKeepsForeignFiles) {
  TTempDir dir;
  const std::string home = Home(dir, 2);
  TStation station(home);
  const int32_t gina = AddUser(station, "gina", "pw", 16384);
  const int32_t hal = AddUser(station, "hal", "pw", 16384);
  testsupport::TChildProcess other({testsupport::HelperPath("security_station"), home});
  ASSERT_EQ(other.ReadLine(), "ready");
  // The helper process logs gina in, so her user lock is held by another process.
  other.WriteLine("login gina pw");
  ASSERT_EQ(other.ReadLine(), "0");
  try {
    Usrmgr::DeleteUser(*station.Security, gina);
    ADD_FAILURE() << "a logged-in user was deleted";
  } catch (const Usrmgr::EUserManager& e) {
    EXPECT_EQ(std::string(e.what()),
              "The user gina is logged in at a station and cannot be deleted now.");
  }
  // Both users remain after the refusal.
  EXPECT_EQ(Usrmgr::ListUsers(*station.Security).size(), 2u);
  other.Kill();
  TRecImage image;
  ASSERT_TRUE(station.DB->GetRecord(gina, image));
  const std::string ginaFolder = station.Security->UserFolder(image.RecID());
  // A file that the user manager does not create, left in gina's folder.
  std::ofstream(ginaFolder + "syncdata.xml") << "<state/>";
  // With that file there, DeleteUser returns false and keeps it, but removes OPTIONS.INI and
  // user.lok; the empty list at the end shows the record was deleted too.
  EXPECT_FALSE(Usrmgr::DeleteUser(*station.Security, gina));
  EXPECT_TRUE(fs::exists(ginaFolder + "syncdata.xml"));
  EXPECT_FALSE(fs::exists(ginaFolder + "OPTIONS.INI"));
  EXPECT_FALSE(fs::exists(ginaFolder + "user.lok"));
  ASSERT_TRUE(station.DB->GetRecord(hal, image));
  const std::string halFolder = station.Security->UserFolder(image.RecID());
  // hal's folder holds no other file, so the whole folder goes and the call returns true.
  EXPECT_TRUE(Usrmgr::DeleteUser(*station.Security, hal));
  EXPECT_FALSE(fs::exists(halFolder));
  EXPECT_TRUE(Usrmgr::ListUsers(*station.Security).empty());
}

TEST(UserManagerTest, OwnPasswordChangeIsStoredAndSealed) {
  TTempDir dir;
  TStation station(Home(dir, 2));
  AddUser(station, "ivy", "old", 16384 | 8192);
  AddUser(station, "jack", "old", 16384);
  // jack lacks rights bit 8192, which the rights table maps to right 14.
  ASSERT_EQ(station.Security->TryLogin("jack", "old"), LoginResult::Success);
  station.Script.NewPasswords = {"new"};
  EXPECT_FALSE(station.Security->ChangeOwnPassword()) << "right 14 missing";
  // Logging in as ivy replaces jack's session.
  ASSERT_EQ(station.Security->TryLogin("ivy", "old"), LoginResult::Success);
  station.Script.NewPasswords = {"new"};
  EXPECT_TRUE(station.Security->ChangeOwnPassword());
  station.Security->Logout();
  EXPECT_EQ(station.Security->TryLogin("ivy", "old"), LoginResult::WrongPassword);
  EXPECT_EQ(station.Security->TryLogin("ivy", "new"), LoginResult::Success);
  // The stored record passes verification after the change, so the new password was sealed.
  EXPECT_TRUE(CrcU::VerifyRecord(station.Security->UserRecord()));
}

}  // namespace
