#pragma once
// The candidate summary ("CONCORD"): one page comparing the respondent with a
// benchmark held in the report text, and the run's interchange document.
//
// The benchmark document has the root "BENCHMARKS" with one element
// "BENCHMARK1".."BENCHMARKn" per benchmark; below a benchmark, per factor
// letter F of "DISC": F/RANGES/RANGEe/{FLOOR,POINTS,NOTE}, F/NOTES/{HIGH,LOW},
// F/ZONES/{Z1,Z2}, FSUBHEAD and FSUBHEAD2; the values texts under RHO/;
// HIDESCORE; and NAME, shown under the page title. The interchange document
// (root "INFO") chooses the benchmark (INFO/NORM) and fills the field block
// and the action plan's "$" values. Section options: TITLE (default
// "Candidate Summary"), CUSTOMLOGOBMP with CUSTOMLOGOWIDTH and
// CUSTOMLOGOHEIGHT (the logo), COPYRIGHT (the footer).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "interchange/XML.h"
#include "report/RptAction.h"
#include "report/RptBase.h"

namespace report {

// Prints the candidate summary of the respondent being reported. The
// benchmark is read and checked before anything is drawn: a benchmark that
// does not parse, or that lacks the chosen benchmark or holds a range value
// that is no whole number, throws (xml::EXmlException or
// EBenchmarkError) and the respondent's report fails with that text.
void PrintCandidateSummary(TQorReportBase& report);

// The action plan's "$" values from the run's interchange document
// ("INFO/LINKID", "INFO/RESPID", "INFO/RPTUSER1".."5"); nullopt without one.
std::optional<TActionValues> InfoActionValues(const TQorReportBase& report);

class EBenchmarkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --- The scoring, for the page and its tests -------------------------------

// The range of one factor that matched a plotting position.
struct TRangeMatch {
  bool Matched = false;
  int32_t Range = 0;  // 1.., 0 when none matched
  int32_t Points = 0;
  std::string Note;
};

// Ranges 1, 2, ... of factor `letter` are read while a FLOOR exists; the first
// whose FLOOR is at most `position` matches. A FLOOR or POINTS that is no
// whole number throws EBenchmarkError.
TRangeMatch MatchRange(const xml::TElement& benchmark, char letter, int32_t position);

// The sum of the matched ranges' points over D, I, S, C.
int32_t RangePoints(const xml::TElement& benchmark, const std::array<int16_t, 4>& positions);

// Model alignment from graph II's range points: 5 off for wheel regions 5 to
// 8, never below 0.
int32_t ModelAlignment(int32_t points, int32_t region);

// No wheel position, or all four plotting positions in 40..60.
bool IsInconclusive(int32_t wheelPosition, const std::array<int16_t, 4>& positions);

struct TCandidateScores {
  bool Inconclusive = false;
  int32_t CoreBehavior = 0;            // graph II's range points
  int32_t Performance = 0;             // graph I's range points
  int32_t ModelAlignment = 0;          // graph II's, adjusted for the region
  int32_t Region = 0;                  // the wheel region 1..8 of graph II, 0 none
  std::array<TRangeMatch, 4> Factors;  // graph II's ranges, D I S C
};
TCandidateScores ScoreCandidate(const xml::TElement& benchmark, const TRespondentScores& scores);

// The benchmark text of the section's first "|" part (the line after the
// marker skipped, the lines up to "]" joined with one blank), parsed.
// Throws xml::EXmlException when it does not parse, EBenchmarkError when the
// section has no such part.
std::unique_ptr<xml::TDocument> ReadBenchmarkDocument(TQorReportBase& report);

// The benchmark the interchange document chooses ("INFO/NORM", default 1);
// throws EBenchmarkError when the document has no such benchmark.
const xml::TElement& ChosenBenchmark(const xml::TDocument& benchmarks, const xml::TDocument* info);

}  // namespace report
