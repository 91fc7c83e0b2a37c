#pragma once
// The tally sheets of a whole selection ("TALLY-1" to "TALLY-4") and the
// one-page pattern summary of a single person ("PCI").

#include "report/RptBase.h"

namespace report {

void PrintTallySheet(TQorReportBase& report, int sheet);  // "TALLY-1".."TALLY-4"
void PrintPatternSummary(TQorReportBase& report);         // "PCI"

}  // namespace report
