#pragma once
// The rules of the print dialog without its window: the report languages
// offered, a program's page list, the report settings of both option stores,
// the standards lists and the dialog data they fill, the font setting strings
// and the job description the dialog hands to the report.
//
// "Both stores" are the options file and the working options: a setting the
// dialog stores holds for this run and the next.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"
#include "report/FullReport.h"
#include "report/TextU.h"

class TKonst;
class TLocConfigSecBase;
class TProgInfo;
class TProgList;
class TTEKKey;
namespace Cfg2 {
class TSectionedConfigFile;
}
namespace store {
class TRecIterator;
class TVtaDB;
}  // namespace store

namespace report {

inline constexpr const char* kReportOptions = "REPORT_OPTIONS";

// --- Languages -------------------------------------------------------------------

struct TReportLanguage {
  int32_t Language = 0;  // index of the language table
  std::string Name;      // ANSI
};

// The program's own language (report text 38), language 12 when `allowIe`,
// then each language whose report text file ("Rpt*.<code>", any letter case)
// lies in `reportDir`, in the dialog's order. Swedish, Norwegian and Danish
// take report texts 39 to 41, the others their native names. `texts` may be
// null (English words then).
std::vector<TReportLanguage> ReportLanguages(const std::string& reportDir, bool allowIe,
                                             const TLocConfigSecBase* texts);
// The entry of `language`, else 0.
int32_t LanguageEntryOf(const std::vector<TReportLanguage>& list, int32_t language);

// --- Page list -------------------------------------------------------------------

inline constexpr size_t kPageKeyChars = 20;
inline constexpr size_t kPageTitleChars = 50;

struct TPageEntry {
  std::string Key;
  std::string Title;
  bool Selected = false;
};

// "P11PGO": the working options' section of the program's page list.
std::string PageListSection(const TProgInfo& program);
// The section index file whose titles the list shows: the program's file of
// the report language, else of language 0 (as report assembly falls back).
std::string PageIndexFile(const std::string& programDir, const TProgInfo& program,
                          int32_t language = 0);
// A flag value selects its page unless it starts with "0".
bool PageFlagSelected(std::string_view value);
// The entries of KEY=flag `lines`, titled from the index file's lines
// (`untitled` for a key missing there).
std::vector<TPageEntry> PageEntriesOf(const std::vector<std::string>& lines,
                                      const std::vector<TSectionIndexEntry>& index,
                                      const std::string& untitled);
// The page list of `program` from `working` (report text 37 for untitled),
// titled in `language`.
std::vector<TPageEntry> LoadPageList(const Cfg2::TSectionedConfigFile& working,
                                     const TProgInfo& program, const std::string& programDir,
                                     const TLocConfigSecBase* texts, int32_t language = 0);
// KEY=1 / KEY=0, in list order.
std::vector<std::string> PageListLines(const std::vector<TPageEntry>& pages);
void StorePageList(Cfg2::TSectionedConfigFile& store, const TProgInfo& program,
                   const std::vector<TPageEntry>& pages);
// The installed default page list of `program` (its option definition file,
// as option seeding reads it), written into both stores.
void RestoreDefaultPages(Cfg2::TSectionedConfigFile& options, Cfg2::TSectionedConfigFile& working,
                         const TProgInfo& program, const std::string& programDir);

// --- Report settings ---------------------------------------------------------------

inline constexpr int32_t kPagesUpChoices[] = {1, 2, 4, 6, 9, 16};
// `value` when it is one of the choices, else 1.
int32_t PagesUpOf(int32_t value);

inline constexpr int32_t kFontSlots = 18;

struct TReportSettings {
  int32_t Language = 0;  // "LANG"/"Print"
  bool ReportInColor = true;
  bool TallySheet = false;
  bool ScaleToScreen = false;
  int32_t ScalePercentage = 100;
  int32_t PagesUp = 1;
  bool SeparateJobs = false;
  bool PdfSave = true;
  bool PdfLetter = true;
  std::string PdfLastPath;
  uint32_t BoxColor = 0;
  uint32_t ShadeColor = 0;
  bool LogoBlue = false;
  std::array<std::string, kFontSlots> Fonts;  // FONT1..FONT18 as stored
  std::vector<std::string> CustomColors;      // "ColorA=RRGGBB" lines as stored
};

// What `working` holds; constants-file defaults for missing keys, and fonts
// missing there from `defaultsIni` (a real path).
TReportSettings ReadReportSettings(const Cfg2::TSectionedConfigFile& working, const TKonst& konst,
                                   const std::string& defaultsIni);
// Stores the language and every setting into `store`; "TALLYSHEET" is on only
// when `tallyEnabled`.
void StoreReportSettings(Cfg2::TSectionedConfigFile& store, const TReportSettings& s,
                         bool tallyEnabled);

// --- Fonts and colours ---------------------------------------------------------------

struct TFontSetting {
  std::string Face;
  int32_t Size = 12;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  uint32_t Color = 0;  // blue, green, red in the low three bytes (as stored)
};

// "Face",size,STYLE,colour (STYLE as the engine reads it: any of BOLD,
// ITALIC, UNDERLINE in any case); nullopt without a face.
std::optional<TFontSetting> ParseFontSetting(std::string_view value);
// "Face",size,Bold|Regular[+Italic][+Underline],colour.
std::string FontSettingString(const TFontSetting& font);
// The slot's setting from `working`, else from the defaults file.
std::string FontSettingOf(const Cfg2::TSectionedConfigFile& working,
                          const Cfg2::TSectionedConfigFile& defaults, int32_t slot);

struct TFontRange {
  int32_t Min = 1;
  int32_t Max = 999;
};
// "FONT_RANGES"/"FONT<slot>" of the defaults file ("min,max"); 1..999 when
// missing or unreadable.
TFontRange FontRangeOf(const Cfg2::TSectionedConfigFile& defaults, int32_t slot);
// Red, green and blue summing to more than 700: too light to print.
bool ColorTooLight(uint32_t color);

// --- The folder of the last saved PDF ("PDFLASTPATH") --------------------------
// The options hold it in the ANSI code page; paths are UTF-8. The folder as a
// path (empty when none is stored).
std::string PdfLastPath(const Cfg2::TSectionedConfigFile& options);
// Stores `folder` unless the code page cannot hold its name (it would come
// back as another folder); false then, and nothing is written.
bool StorePdfLastPath(Cfg2::TSectionedConfigFile& store, const std::string& folder);

// --- Standards ---------------------------------------------------------------------

inline constexpr int32_t kStandardLists = 4;
// List n (1..4) is standard type n.
inline constexpr const char* kStandardListKeys[kStandardLists] = {"BFIMAN", "BFISALE", "BFIEXEC",
                                                                  "TEK"};
// The built-in norm standard "DAD", stored as 1 and 1.
inline constexpr TRecID kBuiltInNormID{1, 1};

// The standards list (1..4) a program asks for; 0 for none.
int32_t StandardListOf(const TProgInfo& program);

// A kind-4 record of the database: its identity, standard type, name and image.
struct TStandardRecord {
  TRecID ID;
  int32_t Type = 0;
  std::string Name;  // ANSI, 34 characters at most
  TRecImage Image;
};
// The record's standard entry; nullopt for a record that is no standard.
std::optional<TStandardRecord> StandardRecordOf(const TRecImage& image);
// Every standard record of `db`, in the database's standard-key order.
std::vector<TStandardRecord> StoredStandardRecords(store::TVtaDB& db);

// The "DAD" record: kind 4, identity 1-1, "DAD" at 13, standard type 4 and the
// key's norms at 512 + 2 × (7(r − 1) + c − 1).
TRecImage BuiltInNormRecord(const TTEKKey& key);
// The program whose key gives "DAD" for a dialog on `program`: itself in set
// 4, else the first installed set-4 program; 0 when none.
int32_t NormProgramFor(const TProgList& programs, int32_t program);

struct TStandardList {
  int32_t Type = 0;                      // 1..4
  std::string Label;                     // the program's name, with "BFL "/"BFS " in language 2
  std::vector<TStandardRecord> Entries;  // Entries[0] is "none" (no image)
  int32_t Chosen = 0;
};

// The lists offered for the installed `programs` in list order: entry 0 none,
// for "TEK" the built-in "DAD" (`dad`), then the records of that type; the
// stored key numbers of `working` choose the entry. `noneName` and `dadName`
// name the first entries.
std::vector<TStandardList> StandardListsOf(const TProgList& programs, int32_t language,
                                           const std::vector<TStandardRecord>& records,
                                           const TRecImage& dad,
                                           const Cfg2::TSectionedConfigFile& working,
                                           const std::string& noneName, const std::string& dadName);
// Stores each list's chosen key numbers (0 and 0 for none) into `store`.
void StoreStandards(Cfg2::TSectionedConfigFile& store, const std::vector<TStandardList>& lists);
// Four 1024-byte blocks: block n the record chosen in list n, else zeros.
std::array<uint8_t, 4 * 1024> DialogDataOf(const std::vector<TStandardList>& lists);

// --- Apply and the job -----------------------------------------------------------------

enum class TApplyResult { Applied, NoPageSelected };

// The dialog's Apply: the page list into `working` (when `program` is given);
// nothing more when no page is selected; else the settings and the standards
// into both stores.
TApplyResult ApplyPrintSettings(Cfg2::TSectionedConfigFile& options,
                                Cfg2::TSectionedConfigFile& working, const TProgInfo* program,
                                const std::vector<TPageEntry>& pages, const TReportSettings& s,
                                bool tallyEnabled, const std::vector<TStandardList>& standards);

// The preview scale: `screenFit` (the page's width fitting the window) with
// "Scale to screen", else the percentage when it is not 100, else 0 (the
// printable page fitted to the window).
int32_t PreviewScaleOf(const TReportSettings& s, int32_t screenFit);

// The job for output kind `outputKind` (0 preview, 1 print; a PDF is a print
// job on the PDF device) of report `type`.
TFullReportJob FullReportJobOf(int32_t outputKind, int32_t type, const TReportSettings& s,
                               int32_t screenFit, const std::array<uint8_t, 4 * 1024>& dialogData,
                               store::TRecIterator* iterator, const TProgList* programs,
                               const TLocConfigSecBase* texts);

// Report types the dialog refuses: 8 to 10.
bool DialogRefusesType(int32_t type);

}  // namespace report
