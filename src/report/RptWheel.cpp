#include "report/RptWheel.h"

#include "report/RptScores.h"

namespace report {

void PrintWheelPage(TQorReportBase& /*report*/, int positions) {
  throw ERespondentRefused(std::string("section type ") + (positions == 48 ? "WHEEL48" : "WHEEL") +
                           " is not yet available in this version");
}

void PatternIntroPage(TQorReportBase& /*report*/, std::string /*pattern*/, bool /*environmentMode*/,
                      int /*graph2*/, int /*graph1*/, std::string_view /*subtitle*/,
                      std::string_view /*title*/) {
  throw ERespondentRefused("the pattern introduction page is not yet available in this version");
}

}  // namespace report
