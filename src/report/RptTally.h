#pragma once
// The tally sheets of a whole selection ("TALLY-1" to "TALLY-4") and the
// one-page pattern summary of a single person ("PCI").

#include <array>
#include <cstdint>

#include "report/RptBase.h"

class TLocConfigSecBase;

namespace report {

// "TALLY-1".."TALLY-4" for every respondent of report.Selection, scored with
// the programs of report.Programs: 1 a name list, 2 the stored scores, 3 the
// classifications, 4 both. The labels are the "Report" message texts 23, 24,
// 68, 69 and 74..88 of `texts`; English where it is null or lacks one.
void PrintTallySheet(TQorReportBase& report, int sheet, const TLocConfigSecBase* texts);
void PrintTallySheet(TQorReportBase& report, int sheet);  // English labels

// The level 1..3 of a weighted total (12..25, 26..34, 35..48; beyond them the
// nearer end).
int32_t PatternLevel(int32_t total);
// The pattern part 1..82 of four weighted totals: the levels counted with the
// first total varying slowest, one more from 2,2,2,2 on (part 41 is never
// chosen).
int32_t PatternPart(const std::array<int32_t, 4>& totals);
inline constexpr int32_t kPatternParts = 82;

// "PCI": for a GAM1 record (instrument sets 11..13) the name paragraph, then
// the two headings of the first "[" block, each with its text of the chosen
// part. Other records print nothing.
void PrintPatternSummary(TQorReportBase& report);

}  // namespace report
