#pragma once
// The work-environment pages: the environment against its comparison, one
// page per factor ("HABDISCPG"), the overview statements ("HABOV"), the
// introduction ("HABINTRO"), and the environment graph and wheel
// ("HABGRAPH", "HABWHEEL", "HABWHEEL48") drawn as the DISC pages are.

#include "report/RptBase.h"

namespace report {

void PrintEnvironmentFactors(TQorReportBase& report);               // "HABDISCPG"
void PrintEnvironmentOverview(TQorReportBase& report);              // "HABOV"
void PrintEnvironmentIntro(TQorReportBase& report);                 // "HABINTRO"
void PrintEnvironmentGraph(TQorReportBase& report);                 // "HABGRAPH"
void PrintEnvironmentWheel(TQorReportBase& report, int positions);  // "HABWHEEL", "HABWHEEL48"

}  // namespace report
