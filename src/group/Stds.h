#pragma once
// Standards: named reference values a respondent's feature indices or
// sales-situation results are compared with, stored in the respondent
// database as records of kind 4 (key 8 is the name).
//
// The record (little-endian, 16-bit unless said): 13 name (35 units); 83, 91
// the creation and last-change stamps; 99 type 1..4; 101 flags; 103 program;
// 105 source count (0..50); 112 the sources, 50 identities of 8 bytes; from
// 512 the signed values. Types 1..3: series 1 row r at 512 + 2(r - 1), series
// 2 row r at 546 + 2(r - 1), each value x 100. Type 4: row r (1..3), category
// c (1..7) at 512 + 2(7(r - 1) + c - 1), as the print dialog's data holds it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"
#include "report/RptBase.h"

class TProgInfo;
class TProgList;
class TTEKKey;
class TLoc;
namespace render {
class TBasePrinter;
}
namespace store {
class TVtaDB;
}

namespace group {

// Types 1 and 2: specific features (the manager and the sales lists); 3:
// general features; 4: sales-situation results of one program.
inline constexpr int kStdSpecific = 1;
inline constexpr int kStdSales = 2;
inline constexpr int kStdGeneral = 3;
inline constexpr int kStdSkills = 4;

inline constexpr uint16_t kStdFlagTyped = 1;  // values typed in (or edited)
inline constexpr uint16_t kStdFlagBuilt = 2;  // built from selected records

inline constexpr int kStdMaxSources = 50;
inline constexpr int kStdNameCapacity = 35;
inline constexpr int kStdFeatureRowsMax = 17;
inline constexpr int kStdSkillRows = 3;
inline constexpr int kStdSkillCategories = 7;

namespace StdOffset {
inline constexpr std::size_t kName = 13;
inline constexpr std::size_t kCreated = 83;
inline constexpr std::size_t kChanged = 91;
inline constexpr std::size_t kType = 99;
inline constexpr std::size_t kFlags = 101;
inline constexpr std::size_t kProgram = 103;
inline constexpr std::size_t kSourceCount = 105;
inline constexpr std::size_t kSources = 112;
inline constexpr std::size_t kSeries1 = 512;
inline constexpr std::size_t kSeries2 = 546;
inline constexpr std::size_t kSkills = 512;
}  // namespace StdOffset

// The standard type of a program: set 4 -> 4; a program with feature indices
// ("P06") -> 2 for programs 2 and 52, 3 for 9 and 59, 1 for the others; 0
// when the program has no standards.
int StandardTypeOf(const TProgInfo& program);
// The rows of a type: 12 (types 1, 2), 17 (type 3), 3 (type 4); 0 otherwise.
int StandardRows(int type);

struct TStandard {
  TRecID ID;         // (0, 0) until stored
  std::string Name;  // ANSI, as the record holds it
  TStamp Created;
  TStamp Changed;
  int Type = kStdSpecific;
  uint16_t Flags = 0;
  int32_t Program = 0;          // type 4: the program whose key names the categories
  std::vector<TRecID> Sources;  // at most 50
  // Types 1..3: Series[s][r] is series s + 1, row r + 1, x 100.
  std::array<std::array<int16_t, kStdFeatureRowsMax>, 2> Series{};
  // Type 4: Skills[r][c] is results row r + 1, category c + 1.
  std::array<std::array<int16_t, kStdSkillCategories>, kStdSkillRows> Skills{};

  // nullopt for a record that is not a standard of type 1..4.
  static std::optional<TStandard> FromImage(const TRecImage& image);
  // The record image (kind 4); every field above is written, the rest zero.
  TRecImage ToImage() const;
};

// Rounding to a quarter: the whole part w and the fraction f x 100 rounded
// (half to even): 0..12 -> w, 13..37 -> w + 0.25, 38..62 -> w + 0.5, 63..87
// -> w + 0.75, 88..100 -> w + 1. For values of 0 and above.
double RoundToQuarter(double value);
// The same for the exact value numerator / denominator (both > 0 or numerator
// 0), in quarters.
int64_t QuarterOf(int64_t numerator, int64_t denominator);

// A value as typed: digits with at most one decimal point ('.'; a ',' too
// when `comma` is true). Digits beyond the second decimal are cut, never
// rounded: "1.15" -> 115, "2.999" -> 299. nullopt for anything else (empty,
// a sign, two points, letters, more than 6 whole digits).
std::optional<int32_t> ParseHundredths(std::string_view text, bool comma = false);
// The range of a typed value of `type` in stored units: features 0..1000
// (0..10 x 100), sales 0..100 (whole).
int32_t StandardValueMax(int type);

// --- Building from records --------------------------------------------------

struct TLeftOut {
  TRecID ID;
  std::string Name;    // "Last, First" (ANSI)
  std::string Reason;  // English
};
struct TBuildResult {
  std::optional<TStandard> Standard;  // nullopt: no record held the values
  std::vector<TLeftOut> LeftOut;
};
// The values of `type` averaged over `records` (respondent images). Types
// 1..3: records of sets 1 and 5..9 whose counts are on the plotting tables;
// series 1 from the "Least" counts (graph II), series 2 from the "Most"
// counts (graph I), each value rounded to a quarter before it is summed and
// the average rounded to a quarter again. Type 4: records of `program`, of
// 173 and 174 only those whose byte 461 is 1; round(sum / count + 0.05) half
// to even. Sources are recorded when at most 50 records count. The name and
// stamps stay empty; Flags is kStdFlagBuilt.
TBuildResult BuildStandard(int type, int32_t program, const std::vector<TRecImage>& records,
                           const TProgList& programs);

// --- Saving -----------------------------------------------------------------

// The name as saved: blanks around it removed.
std::string TrimmedName(std::string_view name);
// Why a trimmed name cannot be saved (empty, longer than 35 characters, a
// character outside the database code page), or empty.
std::string NameProblem(std::string_view trimmed);
// Equal names ignoring the case of a..z.
bool SameName(std::string_view a, std::string_view b);

// The stored standards (of one type; 0: every type), in name order.
std::vector<TStandard> ListStandards(store::TVtaDB& db, int type = 0);
// The standard with that identity, or nullopt.
std::optional<TStandard> LoadStandard(store::TVtaDB& db, const TRecID& id);

enum class TSaveResult { kSaved, kBadName, kDuplicate, kNotFound, kFailed };
// Inserts a new standard (ID (0, 0): a new identity, both stamps now) or
// updates the stored one (last-change stamp now). The name is trimmed first;
// another standard of the type with the same name refuses it (its own name is
// accepted). `standard` receives what was stored.
TSaveResult SaveStandard(store::TVtaDB& db, TStandard& standard);
// False when it is not there or could not be deleted.
bool DeleteStandard(store::TVtaDB& db, const TRecID& id);

// --- Printing ----------------------------------------------------------------

// The words of the printed standard (and of the window's grid).
struct TStdTexts {
  std::vector<std::string> SpecificLabels;  // 12: StdBFIme 0..11 (types 1, 3's 12..28)
  std::vector<std::string> SalesLabels;     // 12: StdBFIs 0..11
  std::vector<std::string> GeneralLabels;   // 17: StdBFIme 12..28
  std::vector<std::string> SkillRows;       // 3: StdTEK 0..2
  std::string Series1 = "Basic style";      // Standard 0
  std::string Series2 = "Adapted style";    // Standard 1
  // Detail captions: name, type, program, values, sources, created, changed.
  std::vector<std::string> Details = {"Name",           "Type",    "Program", "Values",
                                      "Source records", "Created", "Changed"};
  std::string Built = "averaged from selected records";
  std::string Typed = "typed in";
};
// English words (the demo installation's texts).
TStdTexts DefaultStdTexts();
// The words of the loaded message texts (sections StdBFIme, StdBFIs, StdTEK
// and Standard 0, 1, 14..22).
TStdTexts StdTextsOf(const TLoc& loc);

// Texts of the message section "Standard" the standards use.
namespace StdText {
inline constexpr int kSeries1 = 0;
inline constexpr int kSeries2 = 1;
inline constexpr int kDeleteQuestion = 7;
inline constexpr int kUpdateFailed = 8;
inline constexpr int kInsertFailed = 9;
inline constexpr int kDeleteFailed = 10;
inline constexpr int kDuplicateName = 11;
inline constexpr int kNoneLeft = 12;
inline constexpr int kLeftOut = 13;
inline constexpr int kFirstDetail = 14;  // 14..20
inline constexpr int kBuilt = 21;
inline constexpr int kTyped = 22;
inline constexpr int kOutOfRange = 23;
}  // namespace StdText
// The row labels of a type (type 4: the three results rows).
const std::vector<std::string>& RowLabels(const TStdTexts& texts, int type);

// The printed lines: details as "%-29s %s"; feature types a header
// "%31s %15s %12s" and "%-31s %15.2f %12.2f" per row; type 4 a header "%24s"
// and "%4s" per category letter, then per row "%-25s" and "%4d" per category.
// A label longer than its column (31, 25) gets a line of its own above its
// numbers, which keeps them under their headings.
// `letters` are the category letters of the program's key (type 4), `program`
// its name; `sources` the names of the source records.
std::vector<std::string> StandardReportLines(const TStandard& standard, const TStdTexts& texts,
                                             const std::string& letters, const std::string& program,
                                             const std::vector<std::string>& sources);

// A stamp as "YYYY-MM-DD HH:MM:SS"; "" for an empty one.
std::string StampText(const TStamp& stamp);

// What TStdReport prints.
struct TStdReportJob {
  TStandard Standard;
  TStdTexts Texts = DefaultStdTexts();
  std::string Letters;               // type 4: the category letters of the program's key
  std::string ProgramName;           // the program's name, or empty
  std::vector<std::string> Sources;  // the names of the source records
  uint8_t PaperSize = 0;             // as BeginDoc takes it
};

// One standard on the output device: StandardReportLines in the fixed font
// (slot 0), a page footer on every page.
class TStdReport : public report::TQorReportBase {
 public:
  using TQorReportBase::TQorReportBase;
  // `job` is a TStdReportJob; copied.
  bool Start(const void* job) override;
  // Draw, then ends the document (a PDF device writes its file then).
  bool Build() override;
  // Begins the document and prints the lines, leaving it open (for a caller
  // that names the file before ending it). False (ErrorText says why) when
  // the document cannot begin or the device stopped.
  bool Draw();
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  TStdReportJob job_;
  std::vector<std::string> lines_;
};

// The job for a stored standard: the program's name and key letters from
// `programs` and the key file under `programDir`, the sources' names from
// `db` (an identity no longer there shows as its key text).
TStdReportJob StdReportJobOf(const TStandard& standard, const TStdTexts& texts,
                             const TProgList* programs, const std::string& programDir,
                             store::TVtaDB* db);

}  // namespace group
