#pragma once
// Named search definitions in the options file, and the search pass that
// marks the records a definition selects.
//
// A definition lives in the section prefix + name ("qry" + "NORTHWIND"); the
// section "QueryList" lists the saved names without the prefix; the scratch
// definition ("qry*") is never listed; "Search"/"CurrentQuery" names the
// section last open ("qryDEFAULT" by default). The prefix and the scratch
// name are the same in every language, so saved searches survive a language
// switch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/QueryTree.h"

namespace Cfg2 {
class TSectionedConfigFile;
}

namespace store {

class TMemBitArray;
class TVtaDB;

inline constexpr std::string_view kQueryPrefix = "qry";
inline constexpr std::string_view kQueryScratchName = "*";
inline constexpr std::string_view kQueryAutoName = "DEFAULT";
inline constexpr std::size_t kQueryMaxSectionLength = 31;
// Longest name Save As takes (the section keeps it with the prefix).
inline constexpr std::size_t kQueryMaxNameLength = 28;

// The five preferences of section "Search" (all default true).
inline constexpr std::string_view kQueryPreferenceKeys[] = {
    "AutoSaveQuery", "CloseAfterSearch", "ShowClearWarning", "ShowEditButtons", "ShowSearchHints"};

enum class TQueryNameCheck {
  Accepted,  // a new name
  Exists,    // a saved name: ask before replacing ("Search" 15)
  Refused,   // empty, the scratch name, control characters, too long ("Search" 14)
};

class TQueryDefinitions {
 public:
  // Works on `options` (the user's options file); writes go through its
  // save rules.
  explicit TQueryDefinitions(Cfg2::TSectionedConfigFile& options);

  // The saved names ("QueryList"), in file order.
  std::vector<std::string> Names() const;
  // "Search"/"CurrentQuery": the section last open, at most 31 characters.
  std::string CurrentSection() const;
  void SetCurrentSection(std::string_view section);
  static std::string SectionOf(std::string_view name);  // prefix + name
  static std::string ScratchSection();                  // "qry*"
  // The name shown in the caption: the section without its first three characters.
  static std::string NameOf(std::string_view section);

  // Finds a saved name without regard to case (a to z); "" when none.
  std::string FindName(std::string_view name) const;

  // Loads a section. An empty section gives the default definition, saved as
  // the scratch definition and made current (`section` then becomes it).
  TQueryTree Load(std::string& section);
  // Writes the tree's lines into the section, replacing them, and clears the
  // tree's changed flag. Does not touch "QueryList".
  void Save(std::string_view section, TQueryTree& tree);

  // Save As's name rule; `name` is trimmed of blanks and upper-cased (a to
  // z) first. Exists when the name is listed or its section is there.
  TQueryNameCheck CheckName(std::string_view name) const;
  // Saves under prefix + name (trimmed, upper-cased), adds the name to
  // "QueryList" when new. Returns the section; "" (nothing done) for a
  // refused name. Does not change the current section: the caller makes it
  // current when it wants to.
  std::string SaveAs(std::string_view name, TQueryTree& tree);
  // Erases the section and its name in "QueryList" (the scratch name is
  // never deleted: false; so is a name neither listed nor stored). When it
  // was current, the scratch definition becomes current.
  bool Delete(std::string_view name);

  bool Preference(std::string_view key) const;
  void SetPreference(std::string_view key, bool value);

 private:
  Cfg2::TSectionedConfigFile& options_;
};

// The search pass: for each position in order, read the record; when it can
// be read set its mark to the tree's result, else leave its mark. `progress`
// is called every ten records (done, total); false stops the pass, keeping
// the marks set so far. Returns the number of records read. The tree is
// compiled once for the pass; `positions` is copied first.
struct TSearchPass {
  std::function<bool(int32_t position, TRecImage& image)> ReadRecord;
  std::function<bool(int32_t done, int32_t total)> Progress;
  // Called with true before each run of ten reads and with false after it
  // (before Progress): a database keeps one read lock over the ten instead
  // of taking one per record. Optional.
  std::function<void(bool hold)> HoldReads;
};
// A pass reading the records of `db`, ten under one read lock, reporting to
// `progress` (may be empty).
TSearchPass DatabaseSearchPass(TVtaDB& db,
                               std::function<bool(int32_t done, int32_t total)> progress = {});
int32_t RunSearch(const TQueryTree& tree, const TQueryContext& context,
                  const std::vector<int32_t>& positions, TMemBitArray& marks,
                  const TSearchPass& pass);

}  // namespace store
