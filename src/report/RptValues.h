#pragma once
// The values pages: the ranking table and attitude texts ("RHOATT"), the
// values bar graph ("RHOGRAPH"; "RHOGRAPHXML" prints nothing), the values
// wheel ("RHOWHEEL"), the values against the norms ("RHONORMS"), and the
// values wheel of a group that the statistics reports draw.

#include <array>
#include <string_view>

#include "report/RptBase.h"

namespace report {

void PrintValuesAttitudes(TQorReportBase& report);  // "RHOATT"
void PrintValuesGraph(TQorReportBase& report);      // "RHOGRAPH"
void PrintValuesWheel(TQorReportBase& report);      // "RHOWHEEL"
void PrintValuesNorms(TQorReportBase& report);      // "RHONORMS"

// A group's values wheel: per dimension (1..6, index 0..5) how many members
// hold it as their first, second and third value; g = 1 all, 2 male, 3
// female; N the group's size.
struct TValuesWheelCounts {
  std::array<int32_t, 6> First{};
  std::array<int32_t, 6> Second{};
  std::array<int32_t, 6> Third{};
};
void ValuesWheelStatsPage(TQorReportBase& report, std::string_view title, int gender,
                          int32_t groupSize, bool color, const TValuesWheelCounts& counts);

}  // namespace report
