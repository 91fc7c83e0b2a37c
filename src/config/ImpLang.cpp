/*
 * Builds lists of language files and keeps the screen language's form file. TFileResList names
 * each file found by a mask through a dictionary keyed by its extension.
 * TLanguages::ImportLanguages splits "screen;wizard;instrument" codes, rebuilds the lists from the
 * screen dictionary and loads the form file. SwitchScreenLanguage sets the message texts, then
 * imports, then stores the options index, and notifies observers last. ParseFormSection turns a
 * form section's lines into entries and list blocks.
 */
#include "config/ImpLang.h"

#include <cstdlib>
#include <filesystem>

#include "config/Cfg1.h"
#include "config/ConfigU.h"
#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/OptionsU.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace {

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

const TFileResList kNoLanguages;

}  // namespace

TFileResList::TFileResList(const std::string& mask, const std::string& dictionaryFile) {
  // The dictionary is loaded once and not synced, because it is only read here.
  Cfg1::TConfigFile dictionary(dictionaryFile, /*autoSync=*/false, /*scrambled=*/false);
  const platform::TCodePage& cp = platform::TCodePage::Ansi();
  for (const std::string& path : platform::FindFiles("", mask)) {
    TFileRes res;
    const std::string name = NameOf(path);
    res.FileName = name.substr(0, 12);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    // Up to three extension characters are upper-cased, so "LANG.deu" is looked up as "DEU". Files
    // without a dot, with an empty extension or without a dictionary name are left out.
    res.LangExt = cp.Upper(std::string_view(name).substr(dot + 1, 3));
    if (res.LangExt.empty()) continue;
    res.DisplayName = dictionary.ReadString(res.LangExt, "");
    if (res.DisplayName.empty()) continue;
    items_.push_back(std::move(res));
  }
  Sort();
}

// Compares with std::string's byte order, so it is case-sensitive. For example, B1, A, B2 becomes
// A, B2, B1.
void TFileResList::Sort() {
  // Selection sort from the back, taking the first of equal names: the order of
  // equal names is the one every station shows.
  for (std::size_t last = items_.size(); last > 1; --last) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < last; ++i) {
      if (items_[i].DisplayName > items_[best].DisplayName) best = i;
    }
    if (best != last - 1) std::swap(items_[best], items_[last - 1]);
  }
}

TLanguages::TLanguages(const TConfig& config) : config_(config) {}

void TLanguages::ImportLanguages(std::string_view languageList, bool notify) {
  std::string codes[3];
  for (std::string& code : codes) {
    const std::size_t semi = languageList.find(';');
    // Each code is at most three characters before its ';', and missing parts stay empty.
    // "DEU;ENG" gives DEU, ENG and "".
    code = std::string(languageList.substr(0, std::min<std::size_t>(semi, 3)));
    if (semi == std::string_view::npos) {
      languageList = {};
    } else {
      languageList.remove_prefix(semi + 1);
    }
  }
  const std::string& screen = codes[0];
  // The dictionary spelling takes the screen code as its extension, so each list's display names
  // come in the screen language.
  const std::string dictionary =
      config_.Resolve(platform::ChangeExtension(config_.FilePath(3), "." + screen));
  formLanguages_ = TFileResList(config_.Resolve(config_.FilePath(16) + ".*"), dictionary);
  familyLanguages_.clear();
  for (std::string_view family : kInstrumentFamilies) {
    familyLanguages_.emplace(
        std::string(family),
        TFileResList(config_.Resolve(config_.DirPath(1) + std::string(family) + ".*"), dictionary));
  }
  // An empty screen code keeps the previous form file and code, and it notifies no one.
  if (!screen.empty()) {
    formFile_ = std::make_unique<Cfg2::TSectionedConfigFile>(
        config_.Resolve(config_.FilePath(16) + "." + screen), CfgSections::kSaveExplicitly);
    screenCode_ = screen;
    if (notify) NotifyObservers();
  }
  // Empty wizard or instrument codes keep their previous values.
  if (!codes[1].empty()) wizardCode_ = codes[1];
  if (!codes[2].empty()) instrumentCode_ = codes[2];
}

const TFileResList& TLanguages::FamilyLanguages(std::string_view family) const {
  auto it = familyLanguages_.find(family);
  // An unknown family gets a shared empty list, so the returned reference stays valid.
  return it == familyLanguages_.end() ? kNoLanguages : it->second;
}

const std::vector<std::string>* TLanguages::FormSection(std::string_view window) const {
  return formFile_ ? formFile_->GetSection(window) : nullptr;
}

int TLanguages::Subscribe(TLanguageObserver observer) {
  // Tokens only grow and are never reused, so a stale token cannot remove a newer observer.
  const int token = nextToken_++;
  observers_.emplace(token, std::move(observer));
  return token;
}

void TLanguages::Unsubscribe(int token) {
  observers_.erase(token);
}

void TLanguages::NotifyObservers() {
  // A copy: an observer may unsubscribe (a window closing) while being told.
  const auto observers = observers_;
  for (const auto& [token, observer] : observers) {
    // Skips observers that were removed earlier in this same pass.
    if (observers_.count(token)) observer();
  }
}

bool SwitchScreenLanguage(TLanguages& languages, TLoc& loc, TOptions& options, TOptions* working,
                          std::string_view code) {
  // The message texts first: when they cannot be had, nothing has changed.
  if (!loc.SetLanguage(code)) return false;
  // Notification is held back so that observers are told once, at the end, after the options carry
  // the new index.
  languages.ImportLanguages(code, /*notify=*/false);
  const int index =
      InternalLanguageIndex(platform::TCodePage::Ansi().Upper(languages.ScreenCode()));
  // A language the table does not know keeps the stored index: -1 there would
  // make the next start fall back to English without saying so.
  if (index >= 0) {
    options.SetScreenLanguage(index);
    if (working) working->SetScreenLanguage(index);
  }
  languages.NotifyObservers();
  return true;
}

std::vector<TFormEntry> ParseFormSection(const std::vector<std::string>& lines,
                                         std::string_view fileName, std::string_view section,
                                         std::vector<std::string>& problems) {
  auto where = [&](std::size_t n) {
    return std::string(fileName) + ", section [" + std::string(section) + "], line " +
           std::to_string(n);
  };
  // "Button1.Caption=OK" gives the component Button1, the property Caption and the value OK. The
  // result is whether an '=' was found.
  auto split = [](std::string_view text, TFormEntry& entry) {
    const std::size_t eq = text.find('=');
    const std::string_view name = text.substr(0, eq);
    const std::size_t dot = name.find('.');
    entry.Component = std::string(name.substr(0, dot));
    entry.Property = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
    entry.Value = eq == std::string_view::npos ? "" : std::string(text.substr(eq + 1));
    return eq != std::string_view::npos;
  };
  std::vector<TFormEntry> entries;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    TFormEntry entry;
    if (line.empty() || line[0] != '<') {
      // An ordinary line without '=' is dropped without a report.
      if (split(line, entry)) entries.push_back(std::move(entry));
      continue;
    }
    // The outer characters are cut, so "<Items=3>" yields the name Items and the count 3.
    const std::string_view inner =
        line.size() >= 2 ? std::string_view(line).substr(1, line.size() - 2) : std::string_view();
    split(inner, entry);
    char* end = nullptr;
    const long count = std::strtol(entry.Value.c_str(), &end, 10);
    // A block without a valid count is reported, and the lines after it are then read as ordinary
    // lines.
    if (entry.Value.empty() || *end != '\0' || count < 0) {
      problems.push_back(where(n) + ": list block \"" + line + "\" has no item count");
      continue;
    }
    const std::size_t available = lines.size() - n - 1;
    std::size_t take = static_cast<std::size_t>(count);
    if (take > available) {
      problems.push_back(where(n) + ": list block \"" + line + "\" announces " +
                         std::to_string(count) + " items but " + std::to_string(available) +
                         " lines follow");
      // A count larger than the lines left takes only the lines that are there, after reporting
      // it.
      take = available;
    }
    entry.IsList = true;
    for (std::size_t k = 1; k <= take; ++k) {
      const std::string& item = lines[n + k];
      // Each item loses its first and last characters, the same as the block line.
      entry.Items.push_back(item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string());
    }
    entries.push_back(std::move(entry));
    // Skips the consumed items, and the loop's ++n then moves past the last of them.
    n += take;
  }
  return entries;
}
