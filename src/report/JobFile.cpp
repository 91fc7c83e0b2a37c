/*
 * Builds the career list from a sectioned config file. The constructor turns the [JOBS] entries
 * into TJob records, and each "TITLES.<code>" section of a known language into its own
 * code-to-title table. Both walks share ForEachEntry: lines are trimmed, ';' lines and lines
 * without '=' are skipped, and keys are upper-cased before the callback sees them. Title looks in
 * the requested language first and then in "US". LoadCareerList loads the file below the program
 * folder and registers it under kCareerListName, and FindCareerList reads it back from the
 * registry.
 */
#include "report/JobFile.h"

#include <algorithm>
#include <cctype>

#include "config/Cfg2.h"
#include "config/ConfigU.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/PathResolver.h"

namespace report {

namespace {

std::string_view Trimmed(std::string_view text) {
  // Every byte up to and including space counts as blank; the unsigned cast keeps bytes above 127
  // as text.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The distinct digits of `text` between `low` and `high`, ascending; any
// other character is no code and is passed over.
std::string DigitsIn(std::string_view text, char low, char high) {
  std::string digits;
  for (const char c : text) {
    // For example, DigitsIn("73 9 3", '1', '8') gives "37": the 9 is out of range, the space is
    // skipped and the second 3 is already present.
    if (c >= low && c <= high && digits.find(c) == std::string::npos) digits += c;
  }
  std::sort(digits.begin(), digits.end());
  return digits;
}

// KEY=value lines of a section (comments and lines without a key left out).
template <typename F>
void ForEachEntry(const Cfg2::TSectionedConfigFile& file, std::string_view section, F f) {
  const std::vector<std::string>* lines = file.GetSection(section);
  if (lines == nullptr) return;
  for (const std::string& line : *lines) {
    const std::string_view text = Trimmed(line);
    const size_t equals = text.find('=');
    // The ';' test runs on the trimmed text, so an indented ";X=1" is still a comment.
    if (equals == std::string_view::npos || text.starts_with(';')) continue;
    const std::string_view key = Trimmed(text.substr(0, equals));
    if (key.empty()) continue;
    // Only the key is upper-cased; the value keeps its case, so titles keep their spelling.
    f(UpperAscii(key), Trimmed(text.substr(equals + 1)));
  }
}

bool HasDigit(const std::string& digits, int value) {
  // The range check stops a value such as 10 from turning into ':' and matching by accident.
  return value >= 0 && value <= 9 &&
         digits.find(static_cast<char>('0' + value)) != std::string::npos;
}

}  // namespace

bool TJob::HasIndicator(int indicator) const {
  return HasDigit(Indicators, indicator);
}

bool TJob::HasLevel(int level) const {
  return HasDigit(Levels, level);
}

TJobFile::TJobFile(const Cfg2::TSectionedConfigFile& file) {
  ForEachEntry(file, "JOBS", [&](std::string code, std::string_view value) {
    // The linear scan keeps only the first line of a code, so later duplicates are ignored.
    if (std::any_of(jobs_.begin(), jobs_.end(), [&](const TJob& j) { return j.Code == code; })) {
      return;
    }
    // For example, "37;23" gives indicators "37" and levels "23". A value without ';' is all
    // indicators, which leaves the levels empty.
    const size_t semicolon = value.find(';');
    const std::string_view indicators = value.substr(0, semicolon);
    const std::string_view levels =
        semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    jobs_.push_back({std::move(code), DigitsIn(indicators, '1', '8'), DigitsIn(levels, '1', '3')});
  });
  // Titles of every language the program knows, and of none else.
  std::vector<std::string> sections;
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string section = "TITLES." + LanguageCode(language);
    if (file.GetSection(section) != nullptr &&
        std::find(sections.begin(), sections.end(), section) == sections.end()) {
      sections.push_back(section);
    }
  }
  for (const std::string& section : sections) {
    TTitles titles;
    // Drops the seven characters of "TITLES.", so "TITLES.GR" gives "GR".
    titles.Language = section.substr(7);
    ForEachEntry(file, section, [&](std::string code, std::string_view title) {
      for (const auto& entry : titles.ByCode) {
        // Within one section, the first title of a code wins.
        if (entry.first == code) return;
      }
      titles.ByCode.emplace_back(std::move(code), std::string(title));
    });
    titles_.push_back(std::move(titles));
  }
}

std::shared_ptr<TJobFile> TJobFile::Load(const std::string& path) {
  const Cfg2::TSectionedConfigFile file(path, 0);
  return std::make_shared<TJobFile>(file);
}

const std::string* TJobFile::FindTitle(std::string_view language, std::string_view code) const {
  for (const TTitles& titles : titles_) {
    if (titles.Language != language) continue;
    for (const auto& [key, title] : titles.ByCode) {
      // An empty title is passed over, so the language falls back to the US title.
      if (key == code && !title.empty()) return &title;
    }
  }
  return nullptr;
}

std::string TJobFile::Title(const TJob& job, std::string_view languageCode) const {
  // Upper-casing lets "gr" find the upper-case language of its section.
  const std::string language = UpperAscii(languageCode);
  if (const std::string* title = FindTitle(language, job.Code)) return *title;
  if (const std::string* title = FindTitle("US", job.Code)) return *title;
  return "";
}

void LoadCareerList(TSettings& settings) {
  const std::string path = platform::ResolvePath(settings.Config().ProgramDir(), kCareerListPath);
  settings.ObjectRegistry().Register(kCareerListName, TJobFile::Load(path));
}

const TJobFile* FindCareerList(const TObjectRegistry& registry) {
  return registry.FindAs<TJobFile>(kCareerListName);
}

}  // namespace report
