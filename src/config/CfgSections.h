#pragma once
// The sectioned configuration file: an ordered list of sections, each a name
// and lines of the flat kind. Both sectioned classes (Cfg2::TSectionedConfigFile
// and CfgUtil::TMemSectionedConfigFile) keep their content in one TSectionList
// and set the few rules that differ.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/CfgText.h"
#include "config/CfgValue.h"

namespace CfgSections {

// When the file is written.
constexpr int kSaveExplicitly = 0;     // only on an explicit Save, never at destruction
constexpr int kSaveEveryChange = 1;    // after every change
constexpr int kSaveAtDestruction = 2;  // at destruction when Modified

// Tag of the constructors that do not read the file.
struct TCreateEmpty {
  explicit TCreateEmpty() = default;
};
inline constexpr TCreateEmpty CreateEmpty{};

enum class THeaderRule {
  // A header is longer than 2 characters, starts with '[' and ends with ']'.
  Exact,
  // As Exact, after trailing blanks and control characters are removed from a
  // line that starts with '[' and holds a ']' after its second character.
  StripTrailing,
};

struct TSectionRules {
  THeaderRule Header = THeaderRule::Exact;
  CfgValue::TValueTrim Trim = CfgValue::TValueTrim::Keep;
};

struct TSection {
  std::string Name;
  CfgText::TLines Lines;
  bool operator==(const TSection&) const = default;
};

// The name between the brackets (untrimmed) when `line` is a header. Under
// StripTrailing the line is shortened first, and stays so when it is not one.
std::optional<std::string> HeaderName(std::string& line, THeaderRule rule);

class TSectionList {
 public:
  // Empty; throws std::invalid_argument for an unknown save mode.
  TSectionList(std::string fileName, int saveMode, TSectionRules rules);

  const std::string& FileName() const { return fileName_; }
  int SaveMode() const { return saveMode_; }
  bool Modified() const { return modified_; }

  // What the owner's constructor does: loads FileName unless it is empty.
  void Open();

  // Discard all sections, then parse; Modified = false. A missing file gives no
  // sections; so does an unreadable one, which Save then refuses to replace.
  void LoadFromFile(const std::string& path);
  void LoadFromLines(const CfgText::TLines& lines);

  // Sections are found without regard to ANSI letter case; the first of a
  // name wins. A missing section or key gives the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Create the section when absent; Modified = true; save mode 1 saves.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Leaves `lines` untouched when the section does not exist.
  void ReadSection(std::string_view section, CfgText::TLines& lines) const;
  void WriteSection(std::string_view section, const CfgText::TLines& lines);
  void EraseSection(std::string_view section);
  // Every section name in order, duplicates included.
  void ReadSections(std::vector<std::string>& names) const;
  const CfgText::TLines* GetSection(std::string_view section) const;

  // Copies with no file name.
  TSectionList Clone(int saveMode) const;
  TSectionList CloneEmptySection(std::string_view section, int saveMode) const;

  // Writes to FileName (nothing when it is empty); Modified = false.
  // With merging on, see SetMergeOnSave.
  void Save();

  // For a file that several processes share and change (the options): every
  // Save then takes the file's lock (its ".LOK" file, waiting up to
  // kMergeLockTimeoutMs), reads the file as it is now, applies to it only what
  // this object changed since it last loaded or saved (keys set or removed,
  // sections added or erased; a section of lines without keys is replaced
  // whole when its lines changed), writes the result as a whole and keeps it
  // here. What another process saved meanwhile is never overwritten with an
  // older copy. Throws EConfigFileError when the lock stays taken, and
  // platform::EOSError when the file cannot be read or written.
  void SetMergeOnSave(bool merge) { mergeOnSave_ = merge; }
  // Sections whose lines are one list (values that may hold '=' among them):
  // the merge replaces such a section whole when its lines changed, never
  // line by line as keys.
  void SetListSections(std::function<bool(std::string_view name)> isList) {
    isListSection_ = std::move(isList);
  }
  static constexpr int kMergeLockTimeoutMs = 5000;
  void SaveToFile(const std::string& path) const;
  void SaveToStream(std::ostream& out) const;
  // Appends the text form (headers and lines) to `lines`.
  void GetAllLines(CfgText::TLines& lines) const;

  // What the owner's destructor does: save mode 2 saves when Modified; errors
  // go to platform::ReportBackgroundError.
  void Close() noexcept;

 private:
  const TSection* Find(std::string_view name) const;
  TSection* Find(std::string_view name);
  TSection& FindOrAppend(std::string_view name);
  void Changed();

  void MergeSave();

  std::vector<TSection> sections_;
  // The sections as last loaded or saved: what Save's merge compares with.
  std::vector<TSection> baseline_;
  bool mergeOnSave_ = false;
  std::function<bool(std::string_view)> isListSection_;
  std::string fileName_;
  int saveMode_;
  bool modified_ = false;
  TSectionRules rules_;
  CfgText::TReadGuard readGuard_;
};

}  // namespace CfgSections
