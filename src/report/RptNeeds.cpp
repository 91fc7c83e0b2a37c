#include "report/RptNeeds.h"

namespace report {

bool TTEKNAReport::Start(const void* job) {
  if (job == nullptr) return false;
  job_ = *static_cast<const TNeedsAssessmentJob*>(job);
  return true;
}

bool TTEKNAReport::Build() {
  SetErrorText("the needs-assessment report is not built yet");
  return false;
}

}  // namespace report
