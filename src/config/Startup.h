#pragma once
// TSettings: the settings singletons of one run, brought to life in the
// start-up order and freed in reverse:
//   1 TConfig          "Error initializing ConfigU: "
//   2 TKonst           "Error initializing VTAKonst: "
//   3 the disk-identity check (a hook; the database layer owns it)
//   4 TMainProgInfo    "Error initializing OptMain: "
//   5 TOptions, WorkingOptions and the program list (a hook)
//                      "Error initializing OptionsU: "
//   6 the career list  (a hook)
//   7 the languages    "Error initializing ImpLang: "
//   8 LoadMessages: the message texts "Error initializing LocU: "; after the
//     database is open, SeedOptions.
// A failing step throws EStartupError whose message starts with its text.
// Missing configuration files are not errors: every value takes its default.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigU.h"
#include "config/ImpLang.h"
#include "config/LocU.h"
#include "config/OptMain.h"
#include "config/OptionsU.h"
#include "config/Registry.h"
#include "config/VTAKonst.h"

class TSettings;

struct TStartupHooks {
  std::function<void(TSettings&)> CheckDiskIdentity;  // step 3
  // End of step 5, and again for another user's options: puts "PROGLIST" into
  // the context with Replace.
  std::function<void(TSettings&)> LoadPrograms;
  std::function<void(TSettings&)> LoadCareers;  // step 6: registers "CARDAT"
  // The installed programs whose option sections seeding keeps.
  std::function<std::vector<TSeedProgram>(TSettings&)> SeedPrograms;
  // Told when a program's options section that had lines is reset.
  TSeedNotice OnOptionsReset;
};

class TSettings {
 public:
  // Steps 1 to 7.
  explicit TSettings(const TConfigSource& source, TStartupHooks hooks = {});
  // Frees in reverse order; Options is saved when changed.
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // Step 8: the message texts of the screen language. A screen language whose
  // message file is missing falls back to the default language, told through
  // platform::ReportBackgroundError.
  void LoadMessages();
  // Step 8 with another code than the screen language (vantora-cli text --lang).
  void LoadMessages(std::string_view code);
  // Reopens Options and WorkingOptions from a user's options file, creating
  // its folder when it does not exist yet, and seeds them again.
  void ReopenOptionsForUser(uint32_t sn, uint32_t rn, bool builtIn);
  // Option seeding on the current Options and WorkingOptions (step 8, after
  // the database is open).
  void SeedOptions();

  TContext& Context() { return *context_; }
  TObjectRegistry& ObjectRegistry() { return *objectRegistry_; }
  const TConfig& Config() const { return *config_; }
  const TKonst& Konst() const { return *konst_; }
  TMainProgInfo& MainProgInfo() { return *mainProgInfo_; }
  TOptions& Options() { return *options_; }
  TOptions& WorkingOptions() { return *workingOptions_; }
  TLanguages& Languages() { return *languages_; }
  // nullptr before LoadMessages.
  TLoc* Loc() { return loc_.get(); }

  // The command line asks for the tags to be locked ("LOCKTAGS"); the security
  // data applies it at the end of step 8.
  bool LockTagsRequested() const { return config_->Arguments().HasSwitch("LOCKTAGS"); }

  bool IsWdxEdition() const;
  // M09, or M19 in the online-service edition.
  std::string Title();
  // The screen language code from LANG/Screen ("US" when that is no language).
  std::string ScreenCode() const;
  // The report language code from LANG/Print ("US" when that is no language).
  std::string ReportCode() const;

 private:
  void OpenOptions(const std::string& path);

  TStartupHooks hooks_;
  std::unique_ptr<TContext> context_;
  std::unique_ptr<TObjectRegistry> objectRegistry_;
  std::unique_ptr<TConfig> config_;
  std::unique_ptr<TKonst> konst_;
  std::unique_ptr<TMainProgInfo> mainProgInfo_;
  std::unique_ptr<TOptions> options_;
  std::unique_ptr<TOptions> workingOptions_;
  std::unique_ptr<TLanguages> languages_;
  std::unique_ptr<TLoc> loc_;
};
