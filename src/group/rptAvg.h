#pragma once
// The group average graphs: the average profile of one questionnaire over a
// group of records, drawn with the respondent pages' own graphs. DISC: the
// three DISC graphs of the average counts; values: the values bar graph of
// the average totals; work environment: the environment graph of the average
// totals; sales situation: the skills graph of the three average results
// rows.
//
// Which records count, by the instrument set of their program: DISC sets 1,
// 5 and 9 (counts 363..370), values 2 and 9 (totals 395..400), environment 3
// (totals 353..356), sales 4 (rows 1..3 of the results, 397..420; programs
// 173 and 174 only with byte 461 = 1). A record without the statistics bit
// (Status 16) is skipped and counted unless IGNORESTATS says to take it.
// DISC and environment records whose values lie off their tables are left
// out and counted as damaged.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/DerivedHAB.h"
#include "records/DerivedValues.h"
#include "records/ScoreTEK.h"
#include "records/VtaRec.h"
#include "report/RptBase.h"

class TLocConfigSecBase;
namespace Cfg2 {
class TSectionedConfigFile;
}
class TProgList;
namespace store {
class TRecIterator;
}

namespace group {

// The questionnaire averaged; the numbers are those "AVGGRAPHINST" stores.
enum class TAvgInstrument : int32_t { Disc = 1, Values = 2, Environment = 3, Sales = 4 };

// "disc", "values", "environment", "sales".
std::string_view AvgInstrumentName(TAvgInstrument instrument);
// From those names; nullopt for anything else.
std::optional<TAvgInstrument> AvgInstrumentOfName(std::string_view name);
// From the stored number 1..4; nullopt for anything else.
std::optional<TAvgInstrument> AvgInstrumentOfCode(int32_t code);

// round(sum / count + 0.05), half to even, computed exactly (no binary
// fraction decides a tie). count must be above 0.
int32_t AverageOf(int64_t sum, int32_t count);

// The averages of one questionnaire over a group.
struct TAvgResult {
  TAvgInstrument Instrument = TAvgInstrument::Disc;
  int32_t Included = 0;  // records averaged
  int32_t Skipped = 0;   // records of the questionnaire without the statistics bit
  int32_t Damaged = 0;   // records of the questionnaire left out for values off their tables

  // DISC: average "Most" and "Least" counts, their difference, and the
  // plotting positions of graphs I, II and III (nullopt off the table).
  std::array<int32_t, 4> Most{};
  std::array<int32_t, 4> Least{};
  std::array<int32_t, 4> Difference{};
  std::array<std::optional<int>, 4> Position1{};
  std::array<std::optional<int>, 4> Position2{};
  std::array<std::optional<int>, 4> Position3{};

  // Values: the six average totals, their ranking and levels.
  std::array<int32_t, 6> ValueTotals{};
  Derived::TValuesResults Values{};

  // Work environment: the four average totals and their positions.
  std::array<int32_t, 4> EnvironmentTotals{};
  Derived::THABPositions Environment{};

  // Sales situation: results rows 1..3, columns 1..8, averaged; the program
  // of the first included record (its key names the categories).
  std::array<std::array<int32_t, 8>, 3> SalesRows{};
  int32_t SalesProgram = 0;
};

// Adds records one by one; Result gives the averages of those included.
class TAvgAccumulator {
 public:
  TAvgAccumulator(TAvgInstrument instrument, bool ignoreStats);

  // Takes `image` when it is a respondent of an instrument set the
  // questionnaire averages (`instrumentSet`: its program's set, 0 unknown).
  void Add(const TRecImage& image, int instrumentSet);
  TAvgResult Result() const;

 private:
  TAvgInstrument instrument_;
  bool ignoreStats_;
  int32_t included_ = 0;
  int32_t skipped_ = 0;
  int32_t damaged_ = 0;
  std::array<int64_t, 24> sums_{};
  int32_t salesProgram_ = 0;
};

// The averages of `images`, each program's instrument set from `setOf`.
TAvgResult ComputeAverages(TAvgInstrument instrument, bool ignoreStats,
                           const std::vector<TRecImage>& images,
                           const std::function<int(int32_t program)>& setOf);
// The same over a selection (records 1..Count), sets from the catalogue.
TAvgResult ComputeAverages(TAvgInstrument instrument, bool ignoreStats,
                           store::TRecIterator& selection, const TProgList& programs);

// What the options dialog (or the command line) hands the report.
struct TAvgGraphJob {
  TAvgInstrument Instrument = TAvgInstrument::Disc;
  bool IgnoreStats = false;  // "IGNORESTATS"
  // The report title; empty: the section's "TITLE".
  std::string Title;
  store::TRecIterator* Iterator = nullptr;  // the group; not owned
  const TProgList* Programs = nullptr;      // not owned
  uint8_t PaperSize = 0;                    // as BeginDoc takes it
  // The message section "Report" (35: the device cannot begin; 58 and 59:
  // the skipped line); null: built-in English.
  const TLocConfigSecBase* Texts = nullptr;
};

// The options the dialog keeps (section "REPORT_OPTIONS" unless named).
inline constexpr const char* kAvgOptions = "REPORT_OPTIONS";
inline constexpr const char* kAvgInstrumentKey = "AVGGRAPHINST";
inline constexpr const char* kAvgTitlesSection = "AVGGRAPHTITLES";
inline constexpr size_t kAvgTitleHistory = 8;

// "AVGGRAPHINST"; a value outside 1..4 is DISC.
TAvgInstrument StoredAvgInstrument(const Cfg2::TSectionedConfigFile& settings);
// The titles used last, most recent first ("TITLE1".."TITLE8" of
// "AVGGRAPHTITLES"; bare lines are read too), blanks trimmed, empty ones
// dropped.
std::vector<std::string> AvgGraphTitles(const Cfg2::TSectionedConfigFile& settings);
// Puts `title` (trimmed) first in the history, dropping an equal one further
// down and any beyond the eighth; an empty title changes nothing.
void RememberAvgGraphTitle(Cfg2::TSectionedConfigFile& settings, std::string_view title);

// The report text ("ORBGR": RPTORBGR; "RGR": RPTRGR) and the section of an
// instrument's page ("AVGORB", "AVGRHO", "AVGHAB", "AVGTEK").
std::string_view AvgTextBase(TAvgInstrument instrument);
std::string_view AvgSectionKey(TAvgInstrument instrument);

// "Records left out: 2 (Statistics box not ticked)": report texts 58, the
// number, 59; empty when nothing was skipped.
std::string SkippedLine(int32_t skipped, const TLocConfigSecBase* texts);

class TAvgGraphReport : public report::TQorReportBase {
 public:
  using report::TQorReportBase::TQorReportBase;

  // `job` is a TAvgGraphJob; copied. True.
  bool Start(const void* job) override;
  // Averages the group and draws the page on a begun document, leaving it
  // open (the caller ends it into its file). False (ErrorText says why) when
  // the sales key names no category, the document cannot begin or the device
  // stops.
  bool DrawDocument();
  // DrawDocument, then ends the document (EndDoc: a PDF device writes its
  // file then).
  bool Build() override;
  // As the PDF files run drives a report: the first call draws the whole
  // document and leaves it open on the device; later calls find nothing.
  bool NextRespondent() override;

  const TAvgGraphJob& Job() const { return job_; }
  // The averages of the last DrawDocument.
  const TAvgResult& Result() const { return result_; }

 private:
  void LoadSection();
  void DrawNone();
  void DrawDisc();
  void DrawValues();
  void DrawEnvironment();
  void DrawSales();
  std::string ReportText(int number) const;

  TAvgGraphJob job_;
  TAvgResult result_;
  std::unique_ptr<const TTEKKey> salesKey_;
  bool drawn_ = false;
};

}  // namespace group
