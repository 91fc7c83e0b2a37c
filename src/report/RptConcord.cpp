#include "report/RptConcord.h"

namespace report {

void PrintCandidateSummary(TQorReportBase&) {}

std::optional<TActionValues> InfoActionValues(const TQorReportBase&) {
  return std::nullopt;
}

}  // namespace report
