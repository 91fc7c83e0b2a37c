#include "report/RptGraphPage.h"

#include "report/RptScores.h"

namespace report {

void PrintGraphPage(TQorReportBase& /*report*/) {
  throw ERespondentRefused("section type ORBGRAPH is not yet available in this version");
}

}  // namespace report
