#include "report/RptTally.h"

#include <string>

#include "report/RptScores.h"

namespace report {

void PrintTallySheet(TQorReportBase& /*report*/, int sheet) {
  throw ERespondentRefused("section type TALLY-" + std::to_string(sheet) +
                           " is not yet available in this version");
}

void PrintPatternSummary(TQorReportBase& /*report*/) {
  throw ERespondentRefused("section type PCI is not yet available in this version");
}

}  // namespace report
