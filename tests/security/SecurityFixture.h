/*
 * Builds a throwaway installation and a station on it for the security tests. MakeInstallation
 * fills a home folder from the demo tree and writes SECDATA.DAT. TStation opens the settings and
 * the database on that home and, unless told not to, a security object whose prompts answer from
 * its TScript. A test fills the queues before the call that prompts, then reads back what was
 * consumed, asked and shown.
 */
#pragma once
// A small installation for the security tests: the demo tree's message texts,
// a SECDATA.DAT at a chosen level, the settings, the database and a security
// object whose prompts answer from scripts.

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/Startup.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "security/UserU.h"
#include "store/VtaDB.h"

namespace sectest {

// Only the home varies; the executable path is fixed and is the sole argument, so no command-line
// option reaches the settings.
inline TConfigSource SourceFor(const std::string& home) {
  TConfigSource source;
  source.ExePath = "/opt/vantora/bin/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = home;
  return source;
}

// Copies the message texts of the demo tree and writes SECDATA.DAT.
inline void MakeInstallation(const std::string& home, const std::string& demoHome, int level,
                             std::optional<std::string> password3 = "boss",
                             std::optional<std::string> password1 = std::nullopt,
                             std::optional<std::string> password2 = std::nullopt) {
  namespace fs = std::filesystem;
  // Users stays empty; System gets every demo entry whose name starts with PRG plus six fixed
  // language files, overwriting any already there.
  fs::create_directories(home + "/System");
  fs::create_directories(home + "/Users");
  for (const auto& entry : fs::directory_iterator(demoHome + "/System")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("PRG"))
      fs::copy_file(entry.path(), home + "/System/" + name, fs::copy_options::overwrite_existing);
  }
  for (const char* name :
       {"LOCDATA.US", "LANGDICT.US", "LOCDATA.GR", "LANGDICT.GR", "LANG.US", "LANG.GR"})
    fs::copy_file(demoHome + "/System/" + name, home + "/System/" + name,
                  fs::copy_options::overwrite_existing);
  // The array runs password 1, 2, 3; the parameters put password 3 first so callers can set only
  // that one.
  const std::optional<std::string> passwords[3] = {password1, password2, password3};
  UserU::WriteSecDataFile(home + "/System/SECDATA.DAT", level, passwords, true);
}

// What the windows would have been asked and answered.
struct TScript {
  // Each queue is read from the front, one entry per prompt. An empty queue or a nullopt entry
  // answers as a cancelled box, and unread entries stay, so a test can count them.
  std::deque<std::optional<std::pair<std::string, std::string>>> Logins;
  std::deque<std::optional<std::string>> Passwords;
  std::deque<std::optional<std::string>> NewPasswords;
  std::deque<std::optional<std::pair<std::string, bool>>> TagsPasswords;
  // The password number each AskPassword call asked for, recorded even when no answer is left.
  std::vector<int> PasswordPrompts;
  std::vector<std::pair<UserU::MessageKind, std::string>> Shown;
};

struct TStation {
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  std::unique_ptr<UserU::SecurityObject> Security;
  TScript Script;

  explicit TStation(const std::string& home, bool createSecurity = true) {
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    Settings = std::make_unique<TSettings>(SourceFor(home), hooks);
    Settings->LoadMessages();
    store::TVtaDB::TOptions options;
    options.SemaphorePath = platform::ResolvePath(Settings->Config().ProgramDir(), "VANTORA.LOK");
    DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                         Settings->Options().DbCodePage(), options);
    if (createSecurity) CreateSecurity();
  }
  // The body runs before any member is destroyed, so the security object goes while Script, which
  // its prompts use, and DB, whose pointer it was given, still exist; declaration order alone
  // would destroy Script first.
  ~TStation() {
    Security.reset();
    DB.reset();
  }
  void CreateSecurity() {
    UserU::TSecurityEnv env;
    env.Settings = Settings.get();
    env.DB = DB.get();
    env.Prompts.AskLogin = [this]() -> std::optional<std::pair<std::string, std::string>> {
      if (Script.Logins.empty()) return std::nullopt;
      auto next = Script.Logins.front();
      Script.Logins.pop_front();
      return next;
    };
    env.Prompts.AskPassword = [this](int which) -> std::optional<std::string> {
      Script.PasswordPrompts.push_back(which);
      if (Script.Passwords.empty()) return std::nullopt;
      auto next = Script.Passwords.front();
      Script.Passwords.pop_front();
      return next;
    };
    env.Prompts.AskNewPassword = [this](int) -> std::optional<std::string> {
      if (Script.NewPasswords.empty()) return std::nullopt;
      auto next = Script.NewPasswords.front();
      Script.NewPasswords.pop_front();
      return next;
    };
    env.Prompts.AskTagsPassword = [this]() -> std::optional<std::pair<std::string, bool>> {
      if (Script.TagsPasswords.empty()) return std::nullopt;
      auto next = Script.TagsPasswords.front();
      Script.TagsPasswords.pop_front();
      return next;
    };
    env.Prompts.Show = [this](UserU::MessageKind kind, const std::string& text) {
      Script.Shown.emplace_back(kind, text);
    };
    Security = std::make_unique<UserU::SecurityObject>(std::move(env));
  }
};

}  // namespace sectest
