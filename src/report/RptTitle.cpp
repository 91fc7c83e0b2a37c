#include "report/RptTitle.h"

#include "report/RptScores.h"

namespace report {

void PrintTitlePage(TQorReportBase& /*report*/) {
  throw ERespondentRefused("section type TITLE is not yet available in this version");
}

void PrintDescriptors(TQorReportBase& /*report*/) {
  throw ERespondentRefused("section type DES is not yet available in this version");
}

}  // namespace report
