#pragma once
// The page of DISC graphs ("ORBGRAPH"): up to three graph boxes side by side
// with captions, the DISC letters, an optional raw-count scale and the tally
// boxes. The environment graph page draws through the same code.

#include "report/RptBase.h"

namespace report {

// "ORBGRAPH": graphs I, II and III of the respondent (as the section options
// choose), under the name block.
void PrintGraphPage(TQorReportBase& report);

}  // namespace report
