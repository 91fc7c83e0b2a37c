#pragma once
// TOptions: the user options ("OPTIONS.INI", shared in the installation folder
// or per user). Two instances live for the run: Options, on the file, saved
// when freed if changed, and WorkingOptions, an in-memory copy that settings
// for this run only go to (never saved).
//
// Option seeding fills the report sections that are empty from the factory
// constants, DEFAULTS.INI and the programs' option definition files.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"

class TKonst;

// The options sections that hold one entry per line.
inline constexpr std::string_view kOptionListSections[] = {
    "FIRSTNAMES",      "LASTNAMES",   "COMPANIES",     "POSITIONS",     "COMPANYCODES",
    "DEPARTMENTCODES", "SEARCHCODES", "IMPORTFORMATS", "EXPORTFORMATS", "QueryList"};

// Saved search definitions are sections named by this prefix and the
// search's name; their lines are an outline, so the options merge keeps them
// whole like the list sections above.
inline constexpr std::string_view kSearchSectionPrefix = "qry";

// True for a section whose lines form one list.
bool IsOptionListSection(std::string_view section);

struct TTagId {
  int SN = 0;
  int RN = 0;
};

struct TBounds {
  int Left = -1, Top = -1, Width = -1, Height = -1;  // -1: not saved
};

class TOptions : public Cfg2::TSectionedConfigFile {
 public:
  // On a real path; saved at destruction when changed (save mode 2). Every
  // save, that one and an explicit one, merges under the file's lock: several
  // processes share the file, and each changes only the keys it changed
  // (CfgSections::TSectionList::SetMergeOnSave). `konst` gives the defaults
  // that are factory constants; without it (nullptr) a boolean constant is
  // true and an integer constant 0.
  TOptions(std::string fileName, const TKonst* konst);
  // No file; never saved.
  explicit TOptions(const TKonst* konst);

  // A copy of every section with no file name (WorkingOptions).
  std::unique_ptr<TOptions> CloneOptions(int saveMode) const;
  std::unique_ptr<Cfg2::TSectionedConfigFile> Clone(int saveMode) const override;

  // Writes to the file now (merged), creating its folder, shared, when it does
  // not exist yet. Throws on failure; the changes then stay unsaved.
  void SaveCreatingFolder();

  // GLOBAL
  std::string ListDateFormat() const;
  void SetListDateFormat(std::string_view value);
  TTagId Tag() const;
  void SetTag(TTagId tag);
  // The keys of GLOBAL that say which tag new records carry (the current tag
  // and whether an assigned tag is used). A new user's options start from the
  // station's values of these keys.
  static constexpr std::string_view kTagKeys[] = {"TagSN", "TagRN", "USEASSIGNEDTAG"};
  void CopyTagSettings(const TOptions& from);
  bool UseAssignedTag() const;
  void SetUseAssignedTag(bool value);
  std::string ViewProgList() const;
  void SetViewProgList(std::string_view value);
  bool SaveAndPrint() const;
  void SetSaveAndPrint(bool value);
  bool Super() const;
  bool Import() const;
  bool Export() const;
  bool VerifyNameGender() const;
  void SetVerifyNameGender(bool value);
  int ProgramLabel() const;
  void SetProgramLabel(int value);
  std::string LastWDXImportDir() const;
  void SetLastWDXImportDir(std::string_view value);
  bool AllowWdx() const;
  bool AllowPdf() const;
  bool AllowIe() const;
  // GLOBAL "DISC_Override" + code (no code for US and UK), defaulting to the
  // factory DEF_DISC_Override of that language.
  std::string DiscOverride(std::string_view languageCode) const;

  // LANG: indexes into the language table.
  int ScreenLanguage() const;
  void SetScreenLanguage(int index);
  int PrintLanguage() const;
  void SetPrintLanguage(int index);
  int DbCodePage() const;

  // VIEWPRINT
  TBounds ViewPrintBounds() const;
  void SetViewPrintBounds(const TBounds& bounds);
  bool ViewPrintShowing() const;
  void SetViewPrintShowing(bool value);

  // PROXY and SYNC
  int ProxyMode() const;
  std::string ProxyHost(std::string_view systemHost) const;
  int ProxyPort() const;
  std::string SyncHost() const;
  int SyncPort() const;
  std::string SyncPath(std::string_view key) const;  // "accounttree", "archive", "archivetags"

  // Search
  bool SearchFlag(std::string_view key) const;  // CloseAfterSearch ... AutoSaveQuery
  std::string CurrentQuery() const;
  void SetCurrentQuery(std::string_view value);

 private:
  bool KonstBool(int no) const;
  int KonstInt(int no) const;
  const TKonst* konst_;
};

// The default the online service is reached at when SYNC/host is not set.
inline constexpr std::string_view kDefaultSyncHost = "sync.vantora-assessments.example";

// One installed program, as option seeding needs it.
struct TSeedProgram {
  std::string FileCode;  // e.g. "P12": its definition file is System\PGN<code>.US
  std::string Name;      // shown when its options are reset
};

// One option line of a definition line KEY="Caption",default,...: "KEY=default".
// The default is the text after the first `",` up to the next comma or the end
// of the line. Empty for a line that holds no `=`.
std::string OptionLineOf(std::string_view definitionLine);

// Told the program's name when a section that had lines is rewritten.
using TSeedNotice = std::function<void(const TSeedProgram& program)>;

// Seeds Options and WorkingOptions (after loading them, and again after they
// are reopened for another user). `resolve` turns a spelling such as
// "System\\PGNP12.US" into a real path; `defaultsIni` is the real path of
// DEFAULTS.INI.
void SeedOptions(TOptions& options, TOptions& working, const TKonst& konst,
                 const std::vector<TSeedProgram>& programs,
                 const std::function<std::string(std::string_view)>& resolve,
                 const std::string& defaultsIni, const TSeedNotice& notice);

// The options file of a user: "Users\\SSSSSSSS\\RRRRRRRR\\OPTIONS.INI" with the
// two numbers of the user's identifier in upper-case hexadecimal, or
// "System\\OPTIONS.INI" for a built-in account.
std::string UserOptionsSpelling(uint32_t sn, uint32_t rn, bool builtIn);
