#include "report/RptValues.h"

#include <string>

#include "report/RptScores.h"

namespace report {

namespace {

[[noreturn]] void NotYet(const char* type) {
  throw ERespondentRefused(std::string("section type ") + type +
                           " is not yet available in this version");
}

}  // namespace

void PrintValuesAttitudes(TQorReportBase& /*report*/) {
  NotYet("RHOATT");
}
void PrintValuesGraph(TQorReportBase& /*report*/) {
  NotYet("RHOGRAPH");
}
void PrintValuesWheel(TQorReportBase& /*report*/) {
  NotYet("RHOWHEEL");
}
void PrintValuesNorms(TQorReportBase& /*report*/) {
  NotYet("RHONORMS");
}

void ValuesWheelStatsPage(TQorReportBase& /*report*/, std::string_view /*title*/, int /*gender*/,
                          int32_t /*groupSize*/, bool /*color*/,
                          const TValuesWheelCounts& /*counts*/) {
  NotYet("values wheel statistics");
}

}  // namespace report
