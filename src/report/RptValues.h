#pragma once
// The values pages: the ranking table and attitude texts ("RHOATT"), the
// values bar graph ("RHOGRAPH"; "RHOGRAPHXML" prints nothing), the values
// wheel ("RHOWHEEL"), the values against the norms ("RHONORMS"), and the
// values wheel of a group that the statistics reports draw.
//
// Dimensions 1..6: theoretical, utilitarian, aesthetic, social,
// individualistic, traditional. Each handler is called with the section's
// options read and the report text at the start of the section's body.

#include <array>
#include <cstdint>
#include <string_view>

#include "report/RptBase.h"

namespace report {

// In a selling summary (report type 14) "RHOATT" draws the ranking table and
// "RHONORMS" its table and legend on the page the summary has open; neither
// starts or ends a page or prints a header, footer, paragraph or attitude text.
void PrintValuesAttitudes(TQorReportBase& report);  // "RHOATT"
void PrintValuesGraph(TQorReportBase& report);      // "RHOGRAPH"
void PrintValuesWheel(TQorReportBase& report);      // "RHOWHEEL"
void PrintValuesNorms(TQorReportBase& report);      // "RHONORMS"

// The norm of a dimension (1..6): mean and standard deviation of its total.
struct TValuesNorm {
  int32_t Mean = 0;
  int32_t Deviation = 0;
};
TValuesNorm ValuesNorm(int dimension);
// A dimension's colour (0x00BBGGRR) in colour mode.
uint32_t ValuesColor(int dimension);
// The dimensions of wheel sectors 1..6 (sector 1 between 12 and 2 o'clock,
// the others following clockwise).
inline constexpr std::array<int, 6> kValuesWheelOrder{1, 2, 5, 3, 4, 6};

// A group's values wheel: per dimension (1..6, index 0..5) how many members
// hold it as their first, second and third value; g = 1 all, 2 male, 3
// female; N the group's size.
struct TValuesWheelCounts {
  std::array<int32_t, 6> First{};
  std::array<int32_t, 6> Second{};
  std::array<int32_t, 6> Third{};
};
// One page: the title, "GENDERTITLE"g and "N=" centred, the wheel with the
// first values in the outer ring, the second in the middle and the third in
// the inner one (percentages only when N > 0), and the ring legend. The
// section options in force give "LABEL1".."LABEL6", "GENDERTITLE1".."3" and
// "RING1".."RING3".
void ValuesWheelStatsPage(TQorReportBase& report, std::string_view title, int gender,
                          int32_t groupSize, bool color, const TValuesWheelCounts& counts);

}  // namespace report
