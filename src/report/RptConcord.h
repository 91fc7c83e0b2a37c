#pragma once
// The candidate summary ("CONCORD"): one page comparing the respondent with a
// benchmark held in the report text, and the run's interchange document.

#include <optional>

#include "report/RptAction.h"
#include "report/RptBase.h"

namespace report {

// Prints the candidate summary of the respondent being reported.
void PrintCandidateSummary(TQorReportBase& report);

// The action plan's "$" values from the run's interchange document; nullopt
// without one.
std::optional<TActionValues> InfoActionValues(const TQorReportBase& report);

}  // namespace report
