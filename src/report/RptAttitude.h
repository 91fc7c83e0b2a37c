#pragma once
// The selling-attitude pages: "VSKASSESSMENT", "VSKATTITUDE" and their second
// forms "VSKASSESSMENT2", "VSKATTITUDE2".

#include <string_view>

#include "report/RptBase.h"

namespace report {

// Prints the section `type` for the respondent's selling-attitude ranks.
void PrintSellingAttitude(TQorReportBase& report, std::string_view type);

}  // namespace report
