#include "report/RptAttitude.h"

namespace report {

void PrintSellingAttitude(TQorReportBase&, std::string_view) {}

}  // namespace report
