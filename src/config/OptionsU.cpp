/*
 * Implements TOptions, a sectioned configuration file whose typed accessors read and write fixed
 * keys in GLOBAL, LANG, VIEWPRINT, PROXY, SYNC and Search. A missing key falls back to a literal
 * default or, through the optional TKonst, to a factory constant. The file-backed constructor
 * turns on merge-on-save and marks list sections through IsOptionListSection; the file-less one
 * backs clones such as WorkingOptions. SeedOptions fills both instances together. It rewrites a
 * program's PGO section from its definition file when the section drifts, gives empty report
 * sections their constants, and copies REPORT_OPTIONS from the defaults file when that section is
 * empty.
 */
#include "config/OptionsU.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "config/Cfg1.h"
#include "config/VTAKonst.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"

namespace {

constexpr std::string_view kGlobal = "GLOBAL";
constexpr std::string_view kLang = "LANG";
constexpr std::string_view kViewPrint = "VIEWPRINT";

}  // namespace

// Compares case-insensitively under the ANSI code page against each fixed list name, then tests
// for the search prefix.
bool IsOptionListSection(std::string_view section) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  for (std::string_view list : kOptionListSections)
    if (ansi.SameText(section, list)) return true;
  // The length test comes before substr, so "qr" is rejected as shorter than the prefix, while
  // "QRYMonthly" matches because its first three characters equal "qry" regardless of case.
  return section.size() >= kSearchSectionPrefix.size() &&
         ansi.SameText(section.substr(0, kSearchSectionPrefix.size()), kSearchSectionPrefix);
}

// Merge-on-save lets each process write back only the keys it changed, and the predicate tells the
// base which sections are treated as whole lists.
TOptions::TOptions(std::string fileName, const TKonst* konst)
    : Cfg2::TSectionedConfigFile(std::move(fileName), CfgSections::kSaveAtDestruction),
      konst_(konst) {
  SetMergeOnSave(true);
  SetListSections(&IsOptionListSection);
}

// Builds an empty instance with an empty name and explicit save mode; no merge or list setup is
// made here.
TOptions::TOptions(const TKonst* konst)
    : Cfg2::TSectionedConfigFile(Cfg2::CreateEmpty, "", CfgSections::kSaveExplicitly),
      konst_(konst) {}

std::unique_ptr<TOptions> TOptions::CloneOptions(int saveMode) const {
  // The copy refers to the same TKonst, so its constant defaults match this instance's.
  auto copy = std::make_unique<TOptions>(konst_);
  std::vector<std::string> lines;
  // Content moves as text: every line of this instance is read out and parsed into the copy, so
  // the two are separate objects afterwards.
  GetAllLines(lines);
  copy->LoadFromLines(lines);
  // A clone has no file name, so its save mode never writes anything.
  (void)saveMode;
  return copy;
}

// Lets callers holding only the base type still obtain a TOptions, with its accessors and
// constants.
std::unique_ptr<Cfg2::TSectionedConfigFile> TOptions::Clone(int saveMode) const {
  return CloneOptions(saveMode);
}

void TOptions::SaveCreatingFolder() {
  // A file-less instance such as a clone returns at once; otherwise the folder chain is created
  // first, so Save has a directory to write into for a new user.
  if (FileName().empty()) return;
  platform::CreateSharedFolders(platform::DirectoryOf(FileName()));
  Save();
}

bool TOptions::KonstBool(int no) const {
  return konst_ ? konst_->GetBool(no) : true;
}
int TOptions::KonstInt(int no) const {
  return konst_ ? konst_->GetInt(no) : 0;
}

std::string TOptions::ListDateFormat() const {
  return ReadString(kGlobal, "ListDateFormat", "mm-dd-yyyy");
}
void TOptions::SetListDateFormat(std::string_view value) {
  WriteString(kGlobal, "ListDateFormat", value);
}
// The tag is two integers stored under separate keys, and a missing key reads as 0, so an unset
// tag is {0, 0}.
TTagId TOptions::Tag() const {
  return {ReadInteger(kGlobal, "TagSN", 0), ReadInteger(kGlobal, "TagRN", 0)};
}
void TOptions::SetTag(TTagId tag) {
  WriteInteger(kGlobal, "TagSN", tag.SN);
  WriteInteger(kGlobal, "TagRN", tag.RN);
}
// Only keys holding a non-empty value in the source are copied, so a source without tag settings
// leaves this instance's values in place rather than blanking them.
void TOptions::CopyTagSettings(const TOptions& from) {
  for (std::string_view key : kTagKeys) {
    const std::string value = from.ReadString(kGlobal, key, "");
    if (!value.empty()) WriteString(kGlobal, key, value);
  }
}
// An explicit key wins; otherwise the factory constant decides, which is true when no TKonst was
// given.
bool TOptions::UseAssignedTag() const {
  return ReadBool(kGlobal, "USEASSIGNEDTAG", KonstBool(kDefUseAssignedTag));
}
void TOptions::SetUseAssignedTag(bool value) {
  WriteBool(kGlobal, "USEASSIGNEDTAG", value);
}
std::string TOptions::ViewProgList() const {
  return ReadString(kGlobal, "ViewProgList", "");
}
void TOptions::SetViewProgList(std::string_view value) {
  WriteString(kGlobal, "ViewProgList", value);
}
bool TOptions::SaveAndPrint() const {
  return ReadBool(kGlobal, "SaveAndPrint", false);
}
void TOptions::SetSaveAndPrint(bool value) {
  WriteBool(kGlobal, "SaveAndPrint", value);
}
// TOptions offers no setter for these three flags, and each defaults to false.
bool TOptions::Super() const {
  return ReadBool(kGlobal, "Super", false);
}
bool TOptions::Import() const {
  return ReadBool(kGlobal, "Import", false);
}
bool TOptions::Export() const {
  return ReadBool(kGlobal, "Export", false);
}
bool TOptions::VerifyNameGender() const {
  return ReadBool(kGlobal, "VerifyNameGender", true);
}
void TOptions::SetVerifyNameGender(bool value) {
  WriteBool(kGlobal, "VerifyNameGender", value);
}
int TOptions::ProgramLabel() const {
  return ReadInteger(kGlobal, "ProgramLabel", 0);
}
void TOptions::SetProgramLabel(int value) {
  WriteInteger(kGlobal, "ProgramLabel", value);
}
std::string TOptions::LastWDXImportDir() const {
  return ReadString(kGlobal, "LastWDXImportDir", "");
}
void TOptions::SetLastWDXImportDir(std::string_view value) {
  WriteString(kGlobal, "LastWDXImportDir", value);
}
// The three Allow flags default to factory constants rather than literals, so the installation's
// constants decide them when the file has no such key.
bool TOptions::AllowWdx() const {
  return ReadBool(kGlobal, "ALLOWWDX", KonstBool(kDefAllowWdx));
}
bool TOptions::AllowPdf() const {
  return ReadBool(kGlobal, "ALLOWPDF", KonstBool(kDefAllowPdf));
}
bool TOptions::AllowIe() const {
  return ReadBool(kGlobal, "ALLOWIE", KonstBool(kDefAllowIe));
}
std::string TOptions::DiscOverride(std::string_view languageCode) const {
  // Example: code "FR" reads DISC_OverrideFR, while "", "US" and "UK" all read plain
  // DISC_Override. The fallback is TKonst's value for the same code, or empty without a TKonst.
  const bool plain = languageCode.empty() || languageCode == "US" || languageCode == "UK";
  const std::string key = "DISC_Override" + std::string(plain ? "" : languageCode);
  return ReadString(kGlobal, key, konst_ ? konst_->DiscOverride(languageCode) : "");
}

// Both language indexes default to factory constants; ScreenCode and ReportCode in TSettings map
// an index that names no language to US.
int TOptions::ScreenLanguage() const {
  return ReadInteger(kLang, "Screen", KonstInt(kDefLangScreen));
}
void TOptions::SetScreenLanguage(int index) {
  WriteInteger(kLang, "Screen", index);
}
int TOptions::PrintLanguage() const {
  return ReadInteger(kLang, "Print", KonstInt(kDefReportLang));
}
void TOptions::SetPrintLanguage(int index) {
  WriteInteger(kLang, "Print", index);
}
// Defaults to 1252 when LANG has no DbCodePage key; TOptions offers no setter for it.
int TOptions::DbCodePage() const {
  return ReadInteger(kLang, "DbCodePage", 1252);
}

// Each coordinate is read separately, so a file holding only some of the keys yields a mix of
// saved values and -1.
TBounds TOptions::ViewPrintBounds() const {
  return {ReadInteger(kViewPrint, "Left", -1), ReadInteger(kViewPrint, "Top", -1),
          ReadInteger(kViewPrint, "Width", -1), ReadInteger(kViewPrint, "Height", -1)};
}
void TOptions::SetViewPrintBounds(const TBounds& b) {
  WriteInteger(kViewPrint, "Left", b.Left);
  WriteInteger(kViewPrint, "Top", b.Top);
  WriteInteger(kViewPrint, "Width", b.Width);
  WriteInteger(kViewPrint, "Height", b.Height);
}
bool TOptions::ViewPrintShowing() const {
  return ReadBool(kViewPrint, "Showing", false);
}
void TOptions::SetViewPrintShowing(bool value) {
  WriteBool(kViewPrint, "Showing", value);
}

int TOptions::ProxyMode() const {
  return ReadInteger("PROXY", "mode", 0);
}
std::string TOptions::ProxyHost(std::string_view systemHost) const {
  // The caller supplies the fallback, so an unset PROXY/host returns the given system host
  // unchanged.
  return ReadString("PROXY", "host", systemHost);
}
int TOptions::ProxyPort() const {
  return ReadInteger("PROXY", "port", 80);
}
std::string TOptions::SyncHost() const {
  return ReadString("SYNC", "host", kDefaultSyncHost);
}
int TOptions::SyncPort() const {
  return ReadInteger("SYNC", "port", 80);
}
std::string TOptions::SyncPath(std::string_view key) const {
  // The default path is built from the key itself: key "archive" yields "/archive.php" unless
  // SYNC/archive is set.
  return ReadString("SYNC", key, "/" + std::string(key) + ".php");
}

bool TOptions::SearchFlag(std::string_view key) const {
  // Every Search flag defaults to true when its key is absent.
  return ReadBool("Search", key, true);
}
std::string TOptions::CurrentQuery() const {
  return ReadString("Search", "CurrentQuery", "qryDEFAULT");
}
void TOptions::SetCurrentQuery(std::string_view value) {
  WriteString("Search", "CurrentQuery", value);
}

std::string OptionLineOf(std::string_view line) {
  // Trace: for KEY="Caption",5,x the '=' gives "KEY=", the first quote-comma after it starts
  // "5,x", and the text up to the next comma adds "5", giving "KEY=5". With no quote-comma the
  // result is just "KEY=".
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return "";
  std::string result(line.substr(0, eq + 1));
  // Searching only after the '=' keeps a quote-comma inside the key from being taken as the
  // caption's end.
  const std::size_t quote = line.find("\",", eq + 1);
  if (quote == std::string_view::npos) return result;
  std::string_view rest = line.substr(quote + 2);
  // When no comma follows, find returns npos and substr takes the rest of the line.
  result += rest.substr(0, rest.find(','));
  return result;
}

namespace {

std::string_view KeyOf(std::string_view line) {
  // The key is the text before the first '='; a line without one gives an empty view.
  const std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

// True when a definition line's key lacks its value in `section`. A key whose
// default is empty only needs to be present: its empty value is what the
// definition asks for, and treating it as missing would reset the section at
// every start.
bool LacksValue(const std::vector<std::string>& section, std::string_view optionLine) {
  const platform::TCodePage& cp = platform::TCodePage::Ansi();
  const std::string_view key = KeyOf(optionLine);
  // An option line with an empty default is exactly the key plus '=', e.g. "KEY=" has size key+1.
  const bool emptyDefault = optionLine.size() == key.size() + 1;
  for (const std::string& line : section) {
    const std::size_t eq = line.find('=');
    // Lines without '=' or with another key, compared case-insensitively, are skipped; the first
    // matching line decides.
    if (eq == std::string::npos || !cp.SameText(std::string_view(line).substr(0, eq), key))
      continue;
    // A found key lacks its value only when its line ends right after '=' and the default is not
    // empty. Wanted "KEY=5" with current "key=" gives true; wanted "KEY=" with "key=" gives false.
    return !emptyDefault && eq + 1 == line.size();
  }
  // A key absent from the section always counts as lacking.
  return true;
}

void SeedProgram(TOptions& options, TOptions& working, const TSeedProgram& program,
                 const std::function<std::string(std::string_view)>& resolve,
                 const TSeedNotice& notice) {
  // The definition file is opened unscrambled and without auto-sync; its path spelling joins the
  // program's file code with the fixed .US suffix and is resolved by the caller.
  Cfg1::TConfigFile definition(resolve("System\\PGN" + program.FileCode + ".US"),
                               /*autoSync=*/false, /*scrambled=*/false);
  std::vector<std::string> defLines;
  definition.GetLines(defLines);
  std::vector<std::string> wanted;
  for (const std::string& line : defLines) {
    std::string option = OptionLineOf(line);
    // A line with no '=' gives "" and one whose key and default are both empty gives "="; both are
    // dropped.
    if (!option.empty() && option != "=") wanted.push_back(std::move(option));
  }
  const std::string section = program.FileCode + "PGO";
  std::vector<std::string> current;
  options.ReadSection(section, current);
  // A rewrite happens when the line count differs, or when any wanted key is absent or has lost a
  // non-empty default. Values that merely differ from the default are kept.
  bool rewrite = current.size() != wanted.size();
  for (std::size_t i = 0; !rewrite && i < wanted.size(); ++i)
    rewrite = LacksValue(current, wanted[i]);
  if (!rewrite) return;
  // The whole section is replaced by the definition defaults in both instances, discarding every
  // earlier value in it.
  options.WriteSection(section, wanted);
  working.WriteSection(section, wanted);
  // The notice fires only when lines existed before, so a first fill of an empty section is
  // silent; an empty notice function is skipped.
  if (!current.empty() && notice) notice(program);
}

struct TSeedKey {
  // Option key name within the section.
  const char* Key;
  // TKonst constant number whose value is copied into the key.
  int No;
};

struct TSeedSection {
  const char* Name;
  std::vector<TSeedKey> Keys;
};

// The keys a constant is copied into when their section is empty.
const std::vector<TSeedSection>& SeedSections() {
  // A function-local static, so the table is built once, on first use.
  static const std::vector<TSeedSection> sections = {
      {"ORBGRAPH",
       {{"DCOLOR", 9},
        {"ICOLOR", 10},
        {"SCOLOR", 11},
        {"CCOLOR", 12},
        {"GRAPHTYPE", 26},
        {"PLOTPOINTS", 27},
        {"GRAPHIII", 28},
        {"COLORLABELS", 30}}},
      {"BFI", {{"TITLEPAGE", 21}, {"INTROPAGE", 22}, {"NATURALCOLOR", 24}, {"ADAPTEDCOLOR", 25}}},
      {"DESCRIPTORS", {{"DCOLOR", 9}, {"ICOLOR", 10}, {"SCOLOR", 11}, {"CCOLOR", 12}}},
      {"WHEEL", {{"COLOR", 15}, {"NUMBERS", 16}, {"GRAPHS", 17}}},
      {"TITLEPAGE", {{"QUOTE", 4}, {"LOGO", 5}, {"NAMEY", 6}}},
  };
  return sections;
}

bool IsEmptySection(const TOptions& options, std::string_view name) {
  // A missing section and one with no lines are both treated as empty.
  const std::vector<std::string>* lines = options.GetSection(name);
  return !lines || lines->empty();
}

}  // namespace

void SeedOptions(TOptions& options, TOptions& working, const TKonst& konst,
                 const std::vector<TSeedProgram>& programs,
                 const std::function<std::string(std::string_view)>& resolve,
                 const std::string& defaultsIni, const TSeedNotice& notice) {
  // Program sections are handled first. The fixed sections are then seeded only when wholly empty
  // in Options, so a partly filled section is never topped up.
  for (const TSeedProgram& program : programs)
    SeedProgram(options, working, program, resolve, notice);

  for (const TSeedSection& section : SeedSections()) {
    if (!IsEmptySection(options, section.Name)) continue;
    for (const TSeedKey& key : section.Keys) {
      // IsBool decides the stored form: a boolean constant is written with WriteBool, any other as
      // an integer.
      if (TKonst::IsBool(key.No)) {
        options.WriteBool(section.Name, key.Key, konst.GetBool(key.No));
      } else {
        options.WriteInteger(section.Name, key.Key, konst.GetInt(key.No));
      }
    }
    // WorkingOptions receives the seeded section copied from Options rather than seeded
    // separately, so both hold the same lines.
    working.CopySection(options, section.Name, section.Name);
  }

  // Only Options is tested; WorkingOptions is written alongside whenever Options is.
  if (IsEmptySection(options, "REPORT_OPTIONS")) {
    // Opened with explicit save mode and never saved here; it only supplies lines.
    const Cfg2::TSectionedConfigFile defaults(defaultsIni, CfgSections::kSaveExplicitly);
    if (const std::vector<std::string>* lines = defaults.GetSection("REPORT_OPTIONS");
        lines && !lines->empty()) {
      options.WriteSection("REPORT_OPTIONS", *lines);
      working.WriteSection("REPORT_OPTIONS", *lines);
    }
  }
}

std::string UserOptionsSpelling(uint32_t sn, uint32_t rn, bool builtIn) {
  if (builtIn) return "System\\OPTIONS.INI";
  char text[64];
  // Example: sn 0x1A and rn 255 give Users\0000001A\000000FF\OPTIONS.INI. Each number takes eight
  // upper-case hex digits, so the longest result is 35 characters, well inside the buffer.
  std::snprintf(text, sizeof text, "Users\\%08X\\%08X\\OPTIONS.INI", sn, rn);
  return text;
}
