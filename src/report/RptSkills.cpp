#include "report/RptSkills.h"

#include <string>

#include "report/RptScores.h"

namespace report {

namespace {

[[noreturn]] void NotYet(std::string_view type) {
  throw ERespondentRefused("section type " + std::string(type) +
                           " is not yet available in this version");
}

}  // namespace

void PrintSkillCategories(TQorReportBase& /*report*/) {
  NotYet("TEKCAT");
}
void PrintSkillQuestions(TQorReportBase& /*report*/) {
  NotYet("TEKQUEST");
}
void PrintSkillGraph(TQorReportBase& /*report*/, std::string_view type) {
  NotYet(type);
}

}  // namespace report
