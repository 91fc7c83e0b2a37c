#pragma once
// TFullReport: a selection of respondents turned into printed reports. For
// each respondent it decides whether the report type can be produced,
// prepares the respondent's data (names, gender, seeds, scored graphs),
// opens the report text of the respondent's program and language, builds the
// list of sections and prints them one after another through the section
// handlers. Preview walks the respondents both ways; printing and PDF output
// walk them forward until none is left.
//
// The helpers before the class are the rules report assembly applies, kept
// apart so that callers (the PDF output, the command line) and tests reach
// them without a device.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/LocU.h"
#include "records/VtaRec.h"
#include "report/RptBase.h"
#include "report/RptScores.h"

class TProgInfo;
class TProgList;
namespace store {
class TRecIterator;
}

namespace report {

// Report types: the values the view/print list gives its menu entries.
namespace ReportType {
inline constexpr int32_t kFull = 1;
inline constexpr int32_t kTallyMenu = 3;  // a menu, no report of its own
inline constexpr int32_t kNameList = 4;
inline constexpr int32_t kFeatureIndex = 5;
inline constexpr int32_t kGraph = 6;
inline constexpr int32_t kWheel = 7;
inline constexpr int32_t kEnvironment = 12;
inline constexpr int32_t kJobIndicator = 13;
inline constexpr int32_t kSellingSummary = 14;
inline constexpr int32_t kTallyCodes = 21;
inline constexpr int32_t kTallyClasses = 22;
inline constexpr int32_t kTallyBoth = 23;
}  // namespace ReportType

// Whose sections come from the program's page list (types 1 and 12).
bool IsPageListType(int32_t type);
// The types whose sections come from a list (1, 5, 6, 7, 12, 13, 14).
bool IsListDrivenType(int32_t type);
// The tally types 4, 21, 22, 23 and their one section "TALLY-1" .. "TALLY-4".
bool IsTallyType(int32_t type);
std::string TallySection(int32_t type);

// The KEY=flag lines of types 5, 6, 7, 13 and 14 for a program (every flag
// "1"); empty for the other types and for a program that has none (type 14).
std::vector<std::string> TypeSectionLines(int32_t type, int32_t program);

// Programs whose feature-index report (type 5) exists.
bool OffersFeatureIndex(int32_t program);

// Whether a respondent of `program` can have a report of `type`: type 5 needs
// a program of the feature-index list whose section index file exists, type 7
// a program that offers the wheel, type 13 program 11; every other type can.
// `program` may be nullptr (not installed): only types without a condition.
bool IsProducible(int32_t type, const TProgInfo* program, bool indexFileExists);

// The page estimate of a section list: 1, plus per entry 3 for "BFI" or
// "GENCHAR", 2 for "NASTYLE" or "COMMTIPS", else 1, plus 1.
int32_t EstimatePages(const std::vector<std::string>& sections);

// "LAST_FIRST_SHORTNAME_KEYTEXTlang": the record's key text is its 16 hex
// digits, `language` the report language after fall-back, written as its
// external code in lower case ("us", "de", "ie", "esp").
std::string MakeDocumentName(std::string_view lastName, std::string_view firstName,
                             std::string_view shortName, const TRecID& id, int32_t language);

// A file name without the characters file systems refuse: bytes from 0x80
// (code page 1252) become their plain letter or "_", and blank, double quote,
// apostrophe, "*", "/", ":", "<", ">", "?", "\" and "|" become "_".
std::string SafeFileName(std::string_view name);

// The job-list variants to print, as digits "1" to "3": "12" for program 311,
// "123" for programs 34 and 166; else the job's variant text ("3" when it is
// not a number); else, when the job gives none, the variant stored with the
// respondent.
std::string JobListVariants(int32_t program, std::string_view jobVariants, int32_t storedVariant);

// The section types whose handlers belong to reports not built yet (values,
// work environment, graphs and wheels, skills, selling attitude, title and
// summary pages, tallies). Dispatching one fails the report.

// What report assembly knows of the respondent being reported.
struct TRespondentInfo {
  TRecID ID;
  int32_t Program = 0;
  std::string OptionStem;                              // "P11": the page list is OptionStem + "PGO"
  std::string FileBase;                                // "P12": the report text base name
  std::string ShortName;                               // "P10"
  std::string FirstName, LastName, Company, Position;  // report code page, cut to 14/19/34/34
  bool Male = true;
  uint16_t Status = 0;
  bool ChecksumOk = true;
  int32_t Language = 0;  // after fall-back
  TReportFiles Files;
  std::vector<std::string> Sections;  // KEY=offset, or the one entry "BADCRC"
  int32_t PageEstimate = 0;
  std::string Title;
};

// The section list of one respondent (at most 30 entries): "BADCRC" alone
// when the checksum fails; else every line of `lines` (KEY=flag) whose flag
// does not begin with "0", as KEY=offset of `index`.
std::vector<std::string> SectionListOf(const std::vector<std::string>& lines,
                                       const TSectionIndex& index, bool checksumOk);
inline constexpr size_t kMaxSections = 30;

// The job description the print dialog fills (and the command line).
struct TFullReportJob {
  int32_t OutputKind = 1;  // 0 preview, 1 print
  int32_t Type = ReportType::kFull;
  int32_t Scale = 0;  // preview scale in percent; 0 none
  uint8_t PaperSize = 0;
  store::TRecIterator* Iterator = nullptr;  // not owned
  const TProgList* Programs = nullptr;      // not owned
  std::array<uint8_t, 4 * 1024> DialogData{};
  std::string JobVariants;
  // The "Report" section of the message texts (texts 20..22, 31..36, 43);
  // English texts stand in for a missing one.
  const TLocConfigSecBase* Texts = nullptr;
  // The tag with that identity (for the assigned tag of a record); without it
  // every respondent prints under the default tag.
  std::function<TTag(const TRecID&)> LoadTag;
  // The interchange document of the run (every respondent's); none for
  // stored records.
  std::shared_ptr<const xml::TDocument> Info;
};

class TFullReport : public TQorReportBase {
 public:
  TFullReport(int32_t language, TConfigInfo context, Cfg2::TSectionedConfigFile& settings);

  // `job` is a TFullReportJob; copied. Positions the iterator at its first
  // respondent. True.
  bool Start(const void* job) override;
  // Prints the current respondent. False when cancelled or when the report
  // failed: the device could not begin, a section failed, nothing was
  // selected, or the device was aborted; ErrorText says why.
  bool Build() override;
  // The next respondent that can be produced, prepared and built; false when
  // none is left. BuildSucceeded tells how the build went.
  bool NextRespondent() override;
  bool PreviousRespondent() override;
  // Clears the error text, marks the report and its device cancelled.
  void Cancel() override;

  // Prints the section of list entry `index` (1-based).
  void SectionDispatch(int32_t index);
  // Prepares the current respondent (throws ERespondentRefused).
  void PrepareRespondent(const TRecImage& image);
  // Builds Current().Sections for the respondent's program, gender and
  // language; the language may fall back to 0.
  void BuildSectionList();

  const TRespondentInfo& Current() const { return current_; }
  // How the last build went (set by NextRespondent and PreviousRespondent).
  bool BuildSucceeded() const { return built_; }
  int32_t RespondentIndex() const { return index_; }
  // A type 1 report was printed for the last respondent and "TALLYSHEET" is
  // on: the print run ends with a "TALLY-2" sheet.
  bool TallyDue() const;

 protected:
  // Runs the handler of a behavioural section type; other types print nothing.
  virtual void PrintSection(const std::string& type);
  // Starts a page without header or footer, as the selling summary's pages
  // are: top and bottom margins 500 from the paper's edges, the left margin
  // at `left`.
  void StartPlainPage(int32_t left);

 private:
  bool Move(int32_t direction);
  bool Producible(const TRecImage& image);
  bool PrepareAndBuild(const TRecImage& image);
  std::string ReportText(int32_t number) const;
  void ChecksumPage();
  void OpenReportText();

  TFullReportJob job_;
  int32_t dialogLanguage_ = 0;
  int32_t index_ = 0;
  bool firstMove_ = true;
  int32_t lowest_ = 0;
  int32_t highest_ = 0;
  int32_t lastShown_ = 0;
  bool built_ = false;
  TRespondentInfo current_;
};

}  // namespace report
