/*
 * Loads the message texts of one language into 21 typed section objects and serves them by
 * position or by section name. SetLanguage opens the chosen LOCDATA file and, for a non-default
 * code, the default file as well. Each line is resolved ("%%" takes the default's line), decoded
 * by ProcessLocLine and stored in a section object made by kMakers. Everything is built aside and
 * committed at the end, so a failure keeps the previous texts.
 */
#include "config/LocU.h"

#include <filesystem>
#include <optional>

#include "config/Cfg2.h"
#include "config/CfgText.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"

// Position s here, kMakers[s] and the Get index of the matching TLoc accessor must agree, because
// Get static_casts sections_[s] to that accessor's class; every name must also be a section of the
// chosen file.
const std::array<std::string_view, kLocSectionCount> kLocSectionNames = {
    "Locking",  "Main",     "Search",  "Statistics", "Standard", "StdBFIme", "StdBFIs",
    "StdTEK",   "TagEdit",  "Tags",    "UsrMgr",     "App",      "DbBack",   "Report",
    "Security", "Password", "DBField", "Wizard",     "Language", "Common",   "DiskSame"};

namespace {

constexpr std::string_view kMissingText = "<?\?\?>";

template <typename T>
std::unique_ptr<TLocConfigSecBase> Make(std::string name, std::vector<std::string> texts) {
  return std::make_unique<T>(std::move(name), std::move(texts));
}

using TMaker = std::unique_ptr<TLocConfigSecBase> (*)(std::string, std::vector<std::string>);
constexpr std::array<TMaker, kLocSectionCount> kMakers = {
    &Make<TLocLocking>,  &Make<TLocMain>,     &Make<TLocSearch>,   &Make<TLocStatistics>,
    &Make<TLocStandard>, &Make<TLocStdBFIme>, &Make<TLocStdBFIs>,  &Make<TLocStdTEK>,
    &Make<TLocTagEdit>,  &Make<TLocTags>,     &Make<TLocUsrMgr>,   &Make<TLocApp>,
    &Make<TLocDbBack>,   &Make<TLocReport>,   &Make<TLocSecurity>, &Make<TLocPassword>,
    &Make<TLocDBField>,  &Make<TLocWizard>,   &Make<TLocLanguage>, &Make<TLocCommon>,
    &Make<TLocDiskSame>};

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::unique_ptr<Cfg2::TSectionedConfigFile> Open(const std::string& path) {
  auto file = std::make_unique<Cfg2::TSectionedConfigFile>(Cfg2::CreateEmpty, "",
                                                           CfgSections::kSaveExplicitly);
  file->LoadFromLines(CfgText::ReadLines(path));  // throws platform::EOSError
  return file;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string TLocConfigSecBase::Text(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Texts.size())
    return std::string(kMissingText);
  return Texts[static_cast<std::size_t>(index)];
}

// Only the first '=' ends the key, so "7=a=b" gives "a=b". Each "|NNN" becomes one byte: "Caf|233"
// gives "Caf" followed by byte 233. A literal bar must itself be written as "|124".
std::string ProcessLocLine(std::string_view line, std::string_view where) {
  if (const std::size_t eq = line.find('='); eq != std::string_view::npos)
    line.remove_prefix(eq + 1);
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '|') {
      out += line[i];
      continue;
    }
    // Only the characters that exist are looked at: a bar near the end of the
    // line is an error, never a read past it.
    const bool complete = i + 3 < line.size();
    // Example: in "ab|12" the bar is at 2, and 2 + 3 = 5 is not below the size 5, so this throws.
    if (!complete || !IsDigit(line[i + 1]) || !IsDigit(line[i + 2]) || !IsDigit(line[i + 3])) {
      throw ELocError("Error in language text: " + std::string(where));
    }
    const int code = (line[i + 1] - '0') * 100 + (line[i + 2] - '0') * 10 + (line[i + 3] - '0');
    // Three digits can reach 999, so "|256" and above throw here.
    if (code > 255) throw ELocError("Error in language text: " + std::string(where));
    out += static_cast<char>(static_cast<unsigned char>(code));
    i += 3;
  }
  return out;
}

namespace {

// The message file `path` (found without regard to case) when it is there: a
// link to nothing is as missing as no file.
std::optional<std::string> PresentFile(const std::string& path) {
  std::optional<std::string> found = platform::FindExisting("", path);
  std::error_code ec;
  // A found entry is kept only when exists confirms it; an error in that check also counts as
  // missing.
  if (found && !std::filesystem::exists(*found, ec)) found.reset();
  return found;
}

}  // namespace

// Exceptions from SetLanguage (a damaged text or an unreadable file) pass out unchanged; only a
// false result becomes one of the messages below.
TLoc::TLoc(std::string basePath, std::string_view code) : TLocConfigBase(std::move(basePath)) {
  if (SetLanguage(code)) return;
  // Say which file is missing: the language's own, or the default one every
  // other language falls back to.
  if (code.empty()) throw ELocError("Locale Error: no language was named");
  const std::string own = BasePath + "." + platform::TCodePage::Ansi().Upper(code);
  if (!PresentFile(own)) {
    throw ELocError("Locale Error: the message texts " + own + " are missing");
  }
  // The language's own file is present, so the false came from the default file being missing.
  throw ELocError("Locale Error: the message texts " + BasePath + "." +
                  platform::TCodePage::Ansi().Upper(DefaultCode) + " are missing");
}

const TLocConfigSecBase* TLoc::Section(std::string_view name) const {
  const platform::TCodePage& cp = platform::TCodePage::Ansi();
  for (std::size_t i = 0; i < kLocSectionCount; ++i) {
    if (cp.SameText(kLocSectionNames[i], name)) return sections_[i].get();
  }
  return nullptr;
}

bool TLoc::SetLanguage(std::string_view code) {
  if (code.empty()) return false;
  const std::optional<std::string> selectedPath = PresentFile(BasePath + "." + std::string(code));
  if (!selectedPath) return false;
  // The files are found without regard to case, so "US" is the default
  // language as much as "us" is.
  const bool isDefault = platform::TCodePage::Ansi().SameText(code, DefaultCode);
  std::optional<std::string> defaultPath;
  if (!isDefault) {
    defaultPath = PresentFile(BasePath + "." + DefaultCode);
    if (!defaultPath) return false;
  }

  // A message file that exists but cannot be read is an error of its own, not
  // a file without sections.
  const std::unique_ptr<Cfg2::TSectionedConfigFile> selected = Open(*selectedPath);
  std::unique_ptr<Cfg2::TSectionedConfigFile> fallback;
  if (defaultPath) fallback = Open(*defaultPath);
  const std::string selectedName = FileNameOf(*selectedPath);

  // Built aside, so a throw in any later section leaves sections_ and code_ untouched.
  std::array<std::unique_ptr<TLocConfigSecBase>, kLocSectionCount> loaded;
  for (std::size_t s = 0; s < kLocSectionCount; ++s) {
    const std::string name(kLocSectionNames[s]);
    const std::vector<std::string>* lines = selected->GetSection(name);
    // Each of the 21 sections is required in the chosen file; the default file's sections matter
    // only where a "%%" asks for them.
    if (!lines) throw ELocError("Locdata section not found: [" + name + "]");
    const std::vector<std::string>* defaults = fallback ? fallback->GetSection(name) : nullptr;
    std::vector<std::string> texts;
    texts.reserve(lines->size());
    for (std::size_t n = 0; n < lines->size(); ++n) {
      std::string line = (*lines)[n];
      const std::string where = selectedName + ", section [" + name + "], line " +
                                std::to_string(n) + ": \"" + line + "\"";
      if (fallback && line == "%%") {
        if (!defaults || n >= defaults->size()) {
          throw ELocError("Error in language text: " + where + " has no line " + std::to_string(n) +
                          " to take in " + FileNameOf(*defaultPath));
        }
        line = (*defaults)[n];
      }
      texts.push_back(ProcessLocLine(line, where));
    }
    loaded[s] = kMakers[s](name, std::move(texts));
  }
  sections_ = std::move(loaded);
  // Stored as the caller gave it, not upper-cased.
  code_ = std::string(code);
  return true;
}
