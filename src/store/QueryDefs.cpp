/*
 * Keeps named search definitions as sections of a sectioned options file, and runs a search pass
 * over records. TQueryDefinitions maps a name to the section prefix plus the name. It also keeps
 * the name list, the current-section key and the boolean preferences under "Search", and reads or
 * writes each definition tree through TQueryTree's line form. RunSearch compiles a tree once, then
 * walks the positions and reads each record through the TSearchPass callbacks. It sets one mark
 * per readable record. Reads are held and progress is reported in runs of ten. DatabaseSearchPass
 * binds those callbacks to a TVtaDB.
 */
#include "store/QueryDefs.h"

#include <algorithm>

#include "config/Cfg2.h"
#include "store/BitArray.h"
#include "store/VtaDB.h"

namespace store {

namespace {

constexpr std::string_view kListSection = "QueryList";
constexpr std::string_view kSearchSection = "Search";
constexpr std::string_view kCurrentKey = "CurrentQuery";

// Only ASCII a to z are raised, by subtracting 32; every other byte, including non-ASCII letters,
// is copied unchanged.
std::string UpperAZ(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Every name match in this file goes through this, so "north" and "NORTH" count as the same saved
// name.
bool SameAZ(std::string_view a, std::string_view b) {
  return UpperAZ(a) == UpperAZ(b);
}

// Removes only space characters from both ends; tabs and other blanks stay.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

TQueryDefinitions::TQueryDefinitions(Cfg2::TSectionedConfigFile& options) : options_(options) {}

// A missing list section gives an empty vector, and empty lines in it are skipped rather than
// returned as names.
std::vector<std::string> TQueryDefinitions::Names() const {
  std::vector<std::string> names;
  if (const std::vector<std::string>* lines = options_.GetSection(kListSection))
    for (const std::string& line : *lines)
      if (!line.empty()) names.push_back(line);
  return names;
}

// Cut to kQueryMaxSectionLength, the same limit SetCurrentSection writes with, so a longer
// hand-edited value reads back at 31 characters.
std::string TQueryDefinitions::CurrentSection() const {
  std::string section = options_.ReadString(kSearchSection, kCurrentKey, "qryDEFAULT");
  if (section.size() > kQueryMaxSectionLength) section.resize(kQueryMaxSectionLength);
  return section;
}

void TQueryDefinitions::SetCurrentSection(std::string_view section) {
  options_.WriteString(kSearchSection, kCurrentKey, section.substr(0, kQueryMaxSectionLength));
}

std::string TQueryDefinitions::SectionOf(std::string_view name) {
  return std::string(kQueryPrefix) + std::string(name);
}

std::string TQueryDefinitions::ScratchSection() {
  return SectionOf(kQueryScratchName);
}

// Drops the first prefix-length characters without checking what they are; a section no longer
// than the prefix, such as "qry", gives "".
std::string TQueryDefinitions::NameOf(std::string_view section) {
  return section.size() > kQueryPrefix.size() ? std::string(section.substr(kQueryPrefix.size()))
                                              : std::string();
}

// Rereads the list on each call and returns the spelling as stored, which may differ in case from
// `name`.
std::string TQueryDefinitions::FindName(std::string_view name) const {
  for (const std::string& saved : Names())
    if (SameAZ(saved, name)) return saved;
  return {};
}

// `section` is in and out. A section that yields at least one item is returned unchanged, with its
// flag cleared. Otherwise the default tree replaces it, is written to the scratch section, and
// that section becomes current and is handed back.
TQueryTree TQueryDefinitions::Load(std::string& section) {
  std::vector<std::string> lines;
  options_.ReadSection(section, lines);
  TQueryTree tree = TQueryTree::FromLines(lines);
  if (tree.Count() > 0) {
    tree.SetChanged(false);
    return tree;
  }
  tree = TQueryTree();
  section = ScratchSection();
  Save(section, tree);
  SetCurrentSection(section);
  return tree;
}

// Clears the changed flag only after the lines are written.
void TQueryDefinitions::Save(std::string_view section, TQueryTree& tree) {
  options_.WriteSection(section, tree.ToLines());
  tree.SetChanged(false);
}

// Refusal is checked before existence. The length is counted in bytes after trimming: 28 plus the
// 3-byte prefix gives the 31-character section limit.
TQueryNameCheck TQueryDefinitions::CheckName(std::string_view name) const {
  const std::string upper = UpperAZ(TrimBlanks(name));
  if (upper.empty() || upper == kQueryScratchName || upper.size() > kQueryMaxNameLength)
    return TQueryNameCheck::Refused;
  if (std::any_of(upper.begin(), upper.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return TQueryNameCheck::Refused;
  // Exists also when the section is already in the file but not listed, so an unlisted stored
  // definition is not silently replaced.
  if (!FindName(upper).empty() || options_.GetSection(SectionOf(upper)) != nullptr)
    return TQueryNameCheck::Exists;
  return TQueryNameCheck::Accepted;
}

// An Exists result does not stop the save: the existing section is overwritten, so the caller must
// ask first.
std::string TQueryDefinitions::SaveAs(std::string_view name, TQueryTree& tree) {
  if (CheckName(name) == TQueryNameCheck::Refused) return {};
  const std::string upper = UpperAZ(TrimBlanks(name));
  const std::string section = SectionOf(upper);
  Save(section, tree);
  // Appends only when no case-blind match is listed, so the list gains no duplicates.
  if (FindName(upper).empty()) {
    std::vector<std::string> names = Names();
    names.push_back(upper);
    options_.WriteSection(kListSection, names);
  }
  return section;
}

bool TQueryDefinitions::Delete(std::string_view name) {
  const std::string upper = UpperAZ(TrimBlanks(name));
  if (upper.empty() || upper == kQueryScratchName) return false;
  const std::string section = SectionOf(upper);
  std::vector<std::string> names = Names();
  // Moves every case-blind match to the tail, so duplicates of the name are all removed together.
  const auto removed = std::remove_if(names.begin(), names.end(),
                                      [&](const std::string& n) { return SameAZ(n, upper); });
  const bool listed = removed != names.end();
  // Returns false only when the name is neither listed nor stored as a section; otherwise the
  // section is erased even when only one of the two existed.
  if (!listed && options_.GetSection(section) == nullptr) return false;
  names.erase(removed, names.end());
  // The list is rewritten only when something was removed from it.
  if (listed) options_.WriteSection(kListSection, names);
  options_.EraseSection(section);
  // Compared without regard to case, so a current section stored in other case still falls back to
  // the scratch section.
  if (SameAZ(CurrentSection(), section)) SetCurrentSection(ScratchSection());
  return true;
}

// An absent key reads as true.
bool TQueryDefinitions::Preference(std::string_view key) const {
  return options_.ReadBool(kSearchSection, key, true);
}

void TQueryDefinitions::SetPreference(std::string_view key, bool value) {
  options_.WriteBool(kSearchSection, key, value);
}

// ---------------------------------------------------------------- search

int32_t RunSearch(const TQueryTree& tree, const TQueryContext& context,
                  const std::vector<int32_t>& positions, TMemBitArray& marks,
                  const TSearchPass& pass) {
  // Our own copy: the list the positions came from may change while the
  // progress callback lets the window run.
  const std::vector<int32_t> walk(positions);
  // Compiled once with the context's date format; the same compiled query serves every record of
  // the pass.
  const TCompiledQuery query(tree, context.ShortDateFormat);
  const auto total = static_cast<int32_t>(walk.size());
  // Holds the reads of one run of ten; released on every way out.
  struct THold {
    const TSearchPass& Pass;
    bool Held = false;
    // Does nothing when the state is unchanged or no HoldReads callback is set; Held then stays
    // false, so the destructor also makes no call.
    void Set(bool hold) {
      if (hold == Held || !Pass.HoldReads) return;
      Pass.HoldReads(hold);
      Held = hold;
    }
    // Releases a hold still taken after a break or after the last record.
    ~THold() {
      if (Held) Pass.HoldReads(false);
    }
  } hold{pass};
  TRecImage image;
  int32_t read = 0;
  // With 25 positions, reads are released and progress reported at i = 10 and i = 20, as (10, 25)
  // and (20, 25); no report follows the last record.
  for (int32_t i = 0; i < total; ++i) {
    if (i > 0 && i % 10 == 0) {
      hold.Set(false);
      // Stopping here leaves the marks of position i onward untouched, and the hold is already
      // released.
      if (pass.Progress && !pass.Progress(i, total)) break;
    }
    hold.Set(true);
    const int32_t position = walk[static_cast<std::size_t>(i)];
    // An unreadable record, or a pass without ReadRecord, keeps its old mark and is not counted.
    if (!pass.ReadRecord || !pass.ReadRecord(position, image)) continue;
    ++read;
    // Writes both true and false results, so a mark left from an earlier search is overwritten for
    // every record read.
    marks.Set(position, query.Evaluate(image, context));
  }
  return read;
}

// Both callbacks keep `db` by reference, so the pass must not be used after `db` is gone.
TSearchPass DatabaseSearchPass(TVtaDB& db, std::function<bool(int32_t, int32_t)> progress) {
  TSearchPass pass;
  pass.ReadRecord = [&db](int32_t position, TRecImage& image) {
    return db.GetRecord(position, image);
  };
  pass.Progress = std::move(progress);
  pass.HoldReads = [&db](bool hold) {
    if (hold)
      db.BeginRead();
    else
      db.EndRead();
  };
  return pass;
}

}  // namespace store
