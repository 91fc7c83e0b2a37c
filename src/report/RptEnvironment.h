#pragma once
// The work-environment pages: the environment against its comparison, one
// page per factor ("HABDISCPG"), the overview statements ("HABOV"), the
// introduction ("HABINTRO"), and the environment graph and wheel
// ("HABGRAPH", "HABWHEEL", "HABWHEEL48") drawn as the DISC pages are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptBase.h"
#include "report/RptWheel.h"

namespace report {

void PrintEnvironmentFactors(TQorReportBase& report);               // "HABDISCPG"
void PrintEnvironmentOverview(TQorReportBase& report);              // "HABOV"
void PrintEnvironmentIntro(TQorReportBase& report);                 // "HABINTRO"
void PrintEnvironmentGraph(TQorReportBase& report);                 // "HABGRAPH"
void PrintEnvironmentWheel(TQorReportBase& report, int positions);  // "HABWHEEL", "HABWHEEL48"

// The zone 1..6 of a work-environment total (14..56); 0 off the scale.
int EnvironmentZone(int32_t total);
// The zone 1..6 of a DISC count (factor 0..3 = D..C) on the natural graph
// (graph II) or the adapted graph (graph I); 0 off the table.
int ComparisonZone(int factor, int32_t count, bool natural);

// The paragraphs "HABINTRO" prints for form kind `kind` when "PARSTR" is
// empty: kind 1 (and any unlisted kind up to 12) paragraphs 1 and 2, kinds 2
// to 9 paragraph 1 and paragraph kind + 1, kinds 10 to 12 paragraph kind + 1
// alone; above 12 none.
std::string EnvironmentIntroPattern(int32_t kind);

// The section options "HABGRAPH" sets before the graph page draws: the
// graph captions "G1LABEL1=" .. "G2LABEL3=" for the respondent's form kind
// (none for kinds 1 and 2, which keep the section's own).
std::vector<std::string> EnvironmentGraphCaptions(const TQorReportBase& report);

// The points "HABWHEEL" marks on a wheel of `positions` (60 or 48), in
// legend order: the environment (and for kind 12 the ideal one), then the
// compared person's natural or adapted graph. A point without a position on
// the wheel is kept: the legend says so.
std::vector<TWheelPoint> EnvironmentWheelPoints(const TQorReportBase& report, int positions);

}  // namespace report
