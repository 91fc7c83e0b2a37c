#pragma once
// The sales-situation pages: the categories ("TEKCAT"), the situations
// answered ("TEKQUEST") and the effectiveness graphs ("TEKGRAPH" with
// "TEKPRI", "TEKPRISEC" and "TEKLEAST").

#include <string_view>

#include "report/RptBase.h"

namespace report {

void PrintSkillCategories(TQorReportBase& report);                    // "TEKCAT"
void PrintSkillQuestions(TQorReportBase& report);                     // "TEKQUEST"
void PrintSkillGraph(TQorReportBase& report, std::string_view type);  // "TEKGRAPH", "TEKPRI", ...

}  // namespace report
