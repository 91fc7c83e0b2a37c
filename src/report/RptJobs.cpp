#include "report/RptJobs.h"

#include "report/RptScores.h"

namespace report {

void PrintJobList(TQorReportBase& /*report*/) {
  throw ERespondentRefused("section type JOBLIST is not yet available in this version");
}

}  // namespace report
