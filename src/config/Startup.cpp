#include "config/Startup.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "config/LangTable.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/ErrorSink.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"

namespace {

// Runs one start-up step; its failure becomes EStartupError with the step's text.
template <typename Fn>
void Step(const char* prefix, Fn&& fn) {
  try {
    fn();
  } catch (const EStartupError&) {
    throw;
  } catch (const std::exception& e) {
    throw EStartupError(std::string(prefix) + e.what());
  }
}

std::string CodeOr(int index) {
  std::string code = LanguageCode(index);
  return code.empty() ? LanguageCode(kUS) : code;
}

}  // namespace

TSettings::TSettings(const TConfigSource& source, TStartupHooks hooks)
    : hooks_(std::move(hooks)),
      context_(std::make_unique<TContext>()),
      objectRegistry_(std::make_unique<TObjectRegistry>()) {
  Step("Error initializing ConfigU: ", [&] { config_ = std::make_unique<TConfig>(source); });
  Step("Error initializing VTAKonst: ", [&] {
    konst_ = std::make_unique<TKonst>(config_->Resolve(config_->DirPath(1) + "DEFAULTS.INI"));
  });
  if (hooks_.CheckDiskIdentity) hooks_.CheckDiskIdentity(*this);
  Step("Error initializing OptMain: ",
       [&] { mainProgInfo_ = std::make_unique<TMainProgInfo>(config_->IniFileName()); });
  Step("Error initializing OptionsU: ", [&] {
    OpenOptions(config_->Resolve(config_->FilePath(14)));
    if (hooks_.LoadPrograms) hooks_.LoadPrograms(*this);
  });
  if (hooks_.LoadCareers) hooks_.LoadCareers(*this);
  Step("Error initializing ImpLang: ", [&] {
    languages_ = std::make_unique<TLanguages>(*config_);
    const std::string screen = ScreenCode();
    languages_->ImportLanguages(screen + ";" + screen + ";" + ReportCode(), /*notify=*/false);
  });
}

TSettings::~TSettings() {
  loc_.reset();
  languages_.reset();
  workingOptions_.reset();
  options_.reset();  // saves when changed; an error goes to the background sink
  mainProgInfo_.reset();
  konst_.reset();
  config_.reset();
  objectRegistry_.reset();
  context_.reset();
}

void TSettings::OpenOptions(const std::string& path) {
  workingOptions_.reset();
  options_.reset();
  options_ = std::make_unique<TOptions>(path, konst_.get());
  workingOptions_ = options_->CloneOptions(CfgSections::kSaveExplicitly);
}

void TSettings::LoadMessages() {
  const std::string code = ScreenCode();
  const std::string fallback = LanguageCode(kUS);
  const std::string base = config_->Resolve(config_->FilePath(11));
  if (!platform::TCodePage::Ansi().SameText(code, fallback) &&
      !platform::FindExisting("", base + "." + code) &&
      platform::FindExisting("", base + "." + fallback)) {
    // The options name a language whose texts are not installed: the program
    // still starts, in the default language, and says so.
    platform::ReportBackgroundError("The screen language " + code + " has no message texts (" +
                                    base + "." + code + " is missing); " + fallback +
                                    " is used instead");
    LoadMessages(fallback);
    return;
  }
  LoadMessages(code);
}

void TSettings::LoadMessages(std::string_view code) {
  Step("Error initializing LocU: ",
       [&] { loc_ = std::make_unique<TLoc>(config_->Resolve(config_->FilePath(11)), code); });
}

void TSettings::SeedOptions() {
  std::vector<TSeedProgram> programs;
  if (hooks_.SeedPrograms) programs = hooks_.SeedPrograms(*this);
  ::SeedOptions(
      *options_, *workingOptions_, *konst_, programs,
      [this](std::string_view spelling) { return config_->Resolve(spelling); },
      config_->Resolve(config_->DirPath(1) + "DEFAULTS.INI"), hooks_.OnOptionsReset);
}

void TSettings::ReopenOptionsForUser(uint32_t sn, uint32_t rn, bool builtIn) {
  const std::string path = config_->Resolve(UserOptionsSpelling(sn, rn, builtIn));
  // The user's folder may not exist yet; without it the options could never
  // be saved at exit.
  platform::CreateSharedFolders(platform::DirectoryOf(path));
  bool fresh = false;
  try {
    fresh = !platform::ReadWholeFile(path).has_value();
  } catch (const std::exception&) {
    // There is a file; that it cannot be read is told when it is opened.
  }
  OpenOptions(path);
  if (fresh) {
    // A user's first options take the station's tag settings, so that the
    // records the user enters carry the current tag as before.
    const TOptions station(config_->Resolve(config_->FilePath(14)), konst_.get());
    options_->CopyTagSettings(station);
    workingOptions_->CopyTagSettings(station);
  }
  if (hooks_.LoadPrograms) hooks_.LoadPrograms(*this);
  SeedOptions();
}

bool TSettings::IsWdxEdition() const {
  return config_->IsWdxEdition(konst_->GetBool(kDefNotResearch));
}

std::string TSettings::Title() {
  return mainProgInfo_->Title(IsWdxEdition());
}

std::string TSettings::ScreenCode() const {
  return CodeOr(options_->ScreenLanguage());
}

std::string TSettings::ReportCode() const {
  return CodeOr(options_->PrintLanguage());
}
