#pragma once
// The language state of the running program: the screen, wizard and
// instrument language codes, the lists of installed form language files and
// instrument item files, and the open form language file
// ("System\\LANG.<screen code>"), whose sections windows apply by control name.
//
// Windows learn of a screen-language switch through observers; core code never
// calls a window.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"

class TConfig;
class TLoc;
class TOptions;

// One installed language file.
struct TFileRes {
  std::string DisplayName;  // the language's name in the screen language
  std::string FileName;     // the file's name, up to 12 characters
  std::string LangExt;      // its extension without the dot, upper case, up to 3
};

class TFileResList {
 public:
  TFileResList() = default;
  // Every file matching `mask` (a real path whose last component may hold '*'
  // and '?', matched without regard to case) that the dictionary (a flat file
  // of EXT=Name lines) names; files without a name are left out. Sorted by
  // DisplayName. A missing dictionary gives an empty list.
  TFileResList(const std::string& mask, const std::string& dictionaryFile);

  int Count() const { return static_cast<int>(items_.size()); }
  const TFileRes& Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  const std::vector<TFileRes>& Items() const { return items_; }
  // Ascending by DisplayName, comparing bytes.
  void Sort();

 private:
  std::vector<TFileRes> items_;
};

// The instrument families whose item files exist per language.
inline constexpr std::string_view kInstrumentFamilies[] = {
    "ORB", "RHO", "TEK", "HAB", "ORBRHO", "ORB2HAB", "GAM1", "GM2", "GM3", "AXIO"};

using TLanguageObserver = std::function<void()>;

class TLanguages {
 public:
  explicit TLanguages(const TConfig& config);
  TLanguages(const TLanguages&) = delete;
  TLanguages& operator=(const TLanguages&) = delete;

  // languageList is "screen;wizard;instrument" (codes of up to 3 characters;
  // missing parts are empty). Rebuilds the language lists from the dictionary
  // of the screen language; when the screen code is not empty, opens its form
  // language file (a missing one gives no sections: windows keep their own
  // texts) and, when `notify`, tells every observer. Wizard and instrument
  // codes replace the stored ones only when given.
  void ImportLanguages(std::string_view languageList, bool notify);

  const std::string& ScreenCode() const { return screenCode_; }
  const std::string& WizardCode() const { return wizardCode_; }
  const std::string& InstrumentCode() const { return instrumentCode_; }

  // The installed form language files (the languages the program can show).
  const TFileResList& FormLanguages() const { return formLanguages_; }
  // The languages of an instrument family's item files; an empty list for an
  // unknown family.
  const TFileResList& FamilyLanguages(std::string_view family) const;
  // The open form language file, or nullptr before the first screen code.
  const Cfg2::TSectionedConfigFile* FormFile() const { return formFile_.get(); }
  // A window's section of the form language file, or nullptr.
  const std::vector<std::string>* FormSection(std::string_view window) const;

  // Observers of screen-language switches. Subscribe gives a token for
  // Unsubscribe; an observer may unsubscribe while being told.
  int Subscribe(TLanguageObserver observer);
  void Unsubscribe(int token);
  void NotifyObservers();

 private:
  const TConfig& config_;
  std::string screenCode_, wizardCode_, instrumentCode_;
  TFileResList formLanguages_;
  std::map<std::string, TFileResList, std::less<>> familyLanguages_;
  std::unique_ptr<Cfg2::TSectionedConfigFile> formFile_;
  std::map<int, TLanguageObserver> observers_;
  int nextToken_ = 1;
};

// Switches the screen language at run time: the form language file, the
// message texts and LANG/Screen in `options` (and `working`, when given), then
// tells the observers, so that windows apply their sections and read their
// texts again. Returns false, changing nothing, when `code` has no message
// file; a damaged message file throws ELocError and also changes nothing.
bool SwitchScreenLanguage(TLanguages& languages, TLoc& loc, TOptions& options, TOptions* working,
                          std::string_view code);

// One entry of a window's section in the form language file.
struct TFormEntry {
  std::string Component;           // "" or the window's own name: the window itself
  std::string Property;            // e.g. "Caption"
  std::string Value;               // Component.Property=Value lines
  bool IsList = false;             // a <Component.Property=N> block
  std::vector<std::string> Items;  // its N items (first and last character dropped)
};

// The entries of a section in order. Problems (a list block whose count is not
// a number or exceeds the lines that follow) go to `problems`, each naming
// `fileName`, `section` and the line (0-based); a short block takes the lines
// there are.
std::vector<TFormEntry> ParseFormSection(const std::vector<std::string>& lines,
                                         std::string_view fileName, std::string_view section,
                                         std::vector<std::string>& problems);
