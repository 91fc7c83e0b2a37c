#pragma once
// The respondent's scored results as the section handlers read them, made
// from a stored record for its program: the behavioural graphs, the values
// results, the work-environment graphs and what they are compared with, and
// the wheel positions.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "records/Progs.h"
#include "records/VtaRec.h"
#include "report/RptRespondent.h"

namespace report {

// A respondent whose report cannot be made (program missing, report text
// missing, scores off the graph); what() says why.
class ERespondentRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Graphs I, II and III with counts (III differences), positions, above-
// midline flags, primary and secondary style (secondary 0 when its slot holds
// nothing) and graph II's top above, for a behavioural record; for a GAM1
// record one graph from its weighted totals serves as I, II and III. The
// values results (sets 2, 9 and program 69), the environment form kind with
// its environment and comparison graphs (sets 3 and 5), the compared person,
// the wheel positions and the education code. Throws ERespondentRefused when a
// count lies off the graph. Names are converted with `codePage` (the report
// language's).
TRespondentScores ScoreRespondent(const TRecImage& image, const TProgInfo& program,
                                  int reportCodePage = 1252);

// A graph record from four work-environment totals (14..56 each): positions
// as the environment scoring places them, above the midline from 50, first
// style the highest factor at 50 or above, else 4 + the lowest (D, I, S, C on
// ties); no second style. Kind 0 totals (all zero) give an empty record.
TGraphRecord GraphFromEnvironmentTotals(const std::array<int, 4>& totals);
// The same from the four GAM1 weighted totals (12..48): position
// rint((v - 12) * 100 / 36).
TGraphRecord GraphFromWeightedTotals(const std::array<int, 4>& totals);
// Graph 1 ("Most") or 2 ("Least") of a set of counts, plotted and classified
// as the behavioural scoring does; nullopt when a count lies off the graph.
std::optional<TGraphRecord> GraphFromCounts(int graph, const std::array<int, 4>& most,
                                            const std::array<int, 4>& least);

// A record date in a language's date format ("m-d-yyyy", "d.m.yyyy", ...:
// d, dd, m, mm, yy, yyyy; anything else is copied).
std::string FormatReportDate(const TStamp& stamp, std::string_view pattern);

}  // namespace report
