#pragma once
// The behavioural wheel ("WHEEL" with 60 positions, "WHEEL48" with 48) and
// the pattern introduction page the wheel and the work-environment
// introduction share.

#include <string>
#include <string_view>

#include "report/RptBase.h"

namespace report {

// "WHEEL" (positions 60) and "WHEEL48" (positions 48): the introduction page
// unless "SKIPINTRO", then the wheel with graphs II and I.
void PrintWheelPage(TQorReportBase& report, int positions);

// The paragraphs and bullet items a pattern of "P", "B" and other letters
// chooses (at most 15 used), under a title and subtitle (not in environment
// mode), and the lines naming the graph 2 and graph 1 wheel positions (not in
// environment mode; 0 = none). An empty pattern reads the option
// "TOINTROSETUP" (environment mode: "INTROSETUP").
void PatternIntroPage(TQorReportBase& report, std::string pattern, bool environmentMode, int graph2,
                      int graph1, std::string_view subtitle, std::string_view title);

}  // namespace report
