#include "report/RptFeatures.h"

#include <string>

#include "report/RptScores.h"

namespace report {

namespace {

[[noreturn]] void NotYet(std::string_view type) {
  throw ERespondentRefused("section type " + std::string(type) +
                           " is not yet available in this version");
}

}  // namespace

void PrintFeatureIndex(TQorReportBase& /*report*/, std::string_view type) {
  NotYet(type);
}
void PrintFeatureBars(TQorReportBase& /*report*/, std::string_view type) {
  NotYet(type);
}
void PrintFeatureSummary(TQorReportBase& /*report*/, std::string_view type) {
  NotYet(type);
}

}  // namespace report
