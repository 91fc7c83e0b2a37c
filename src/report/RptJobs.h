#pragma once
// The job list ("JOBLIST"): for each requested variant, the jobs of the job
// file that match the respondent's job indicators and education level.

#include "report/RptBase.h"

namespace report {

void PrintJobList(TQorReportBase& report);  // "JOBLIST"

}  // namespace report
