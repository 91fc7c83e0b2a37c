#pragma once
// Cfg2::TSectionedConfigFile: a sectioned file ("[Name]" headers over key=value
// lines) held in memory and written as a whole. It serves OPTIONS.INI, the
// REPORT_OPTIONS section of DEFAULTS.INI, the language files and the report
// configuration. Values are trimmed of blanks and control characters on read; a
// header line followed by a blank is not a header.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/CfgSections.h"

namespace Cfg2 {

using CfgSections::CreateEmpty;
using CfgSections::TCreateEmpty;

class TSectionedConfigFile {
 public:
  // saveMode: 0 only on an explicit Save, 1 after every change, 2 at
  // destruction when Modified. An empty fileName is never saved.
  // Loads fileName when it exists. A file that cannot be read gives no
  // sections, silently; Save then refuses to replace it
  // (CfgText::EConfigFileError).
  TSectionedConfigFile(std::string fileName, int saveMode);
  // Does not read the file: TSectionedConfigFile(Cfg2::CreateEmpty, name, mode).
  TSectionedConfigFile(TCreateEmpty, std::string fileName, int saveMode);
  // Save mode 2 saves when Modified; never throws (errors go to
  // platform::ReportBackgroundError).
  virtual ~TSectionedConfigFile();
  TSectionedConfigFile(const TSectionedConfigFile&) = delete;
  TSectionedConfigFile& operator=(const TSectionedConfigFile&) = delete;

  const std::string& FileName() const { return sections_.FileName(); }
  int SaveMode() const { return sections_.SaveMode(); }
  bool Modified() const { return sections_.Modified(); }

  // Sections and keys are found without regard to ANSI letter case; the first
  // of a name wins. A missing section or key, or an empty value, gives the
  // default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Creates the section when absent (even for an empty value, which deletes
  // the key); Modified = true; save mode 1 saves, and its error propagates.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Replaces `lines` with the section's lines; leaves it untouched when the
  // section does not exist.
  void ReadSection(std::string_view section, std::vector<std::string>& lines) const;
  void WriteSection(std::string_view section, const std::vector<std::string>& lines);
  // Modified = true even when the section does not exist.
  void EraseSection(std::string_view section);
  // The section's lines without copying (valid until the next change), or
  // nullptr.
  const std::vector<std::string>* GetSection(std::string_view section) const;
  // Writes `source`'s section sourceSection here as destSection (an empty one
  // when source lacks it).
  void CopySection(const TSectionedConfigFile& source, std::string_view destSection,
                   std::string_view sourceSection);

  // A new object with no file name holding copies of all sections.
  virtual std::unique_ptr<TSectionedConfigFile> Clone(int saveMode) const;
  // A new object with no file name, holding the section (without its lines)
  // when it exists here.
  virtual std::unique_ptr<TSectionedConfigFile> CloneEmptySection(std::string_view section,
                                                                  int saveMode) const;

  // Writes every section to FileName, as a whole; Modified = false. Nothing
  // happens when FileName is empty.
  void Save();
  // The text form (each header, then its lines; CR LF after every line).
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(std::ostream& out) const;
  // Appends the text form to `lines`.
  void GetAllLines(std::vector<std::string>& lines) const;

  // Discard all sections, then parse (lines before the first header are
  // dropped); Modified = false. FileName stays.
  void LoadFromFile(const std::string& fileName);
  void LoadFromLines(const std::vector<std::string>& lines);

 protected:
  explicit TSectionedConfigFile(CfgSections::TSectionList sections);
  // Every later Save merges under the file's lock (TSectionList::SetMergeOnSave).
  void SetMergeOnSave(bool merge) { sections_.SetMergeOnSave(merge); }
  // Sections the merge replaces whole (TSectionList::SetListSections).
  void SetListSections(std::function<bool(std::string_view)> isList) {
    sections_.SetListSections(std::move(isList));
  }

 private:
  CfgSections::TSectionList sections_;
};

}  // namespace Cfg2
