#include "report/RptEnvironment.h"

#include <string>

#include "report/RptScores.h"

namespace report {

namespace {

[[noreturn]] void NotYet(const std::string& type) {
  throw ERespondentRefused("section type " + type + " is not yet available in this version");
}

}  // namespace

void PrintEnvironmentFactors(TQorReportBase& /*report*/) {
  NotYet("HABDISCPG");
}
void PrintEnvironmentOverview(TQorReportBase& /*report*/) {
  NotYet("HABOV");
}
void PrintEnvironmentIntro(TQorReportBase& /*report*/) {
  NotYet("HABINTRO");
}
void PrintEnvironmentGraph(TQorReportBase& /*report*/) {
  NotYet("HABGRAPH");
}
void PrintEnvironmentWheel(TQorReportBase& /*report*/, int positions) {
  NotYet(positions == 48 ? "HABWHEEL48" : "HABWHEEL");
}

}  // namespace report
