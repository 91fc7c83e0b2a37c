#pragma once
// The title page ("TITLE") and the descriptor columns ("DES").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptBase.h"

namespace report {

void PrintTitlePage(TQorReportBase& report);    // "TITLE" (and "HABTITLE" sections of that type)
void PrintDescriptors(TQorReportBase& report);  // "DES"

// Positions the title body's layout lines set ("BY", "BL", ... "CBM"), in
// 1/1000 inch. The defaults fit Letter and A4 portrait pages.
struct TTitleLayout {
  int32_t BoxY = 2900;        // BY: top of the name box
  int32_t BoxLeft = 1500;     // BL
  int32_t BoxHeight = 2700;   // BH
  int32_t BoxWidth = 0;       // BW; 0: to 1000 before the right edge
  int32_t NameY = 0;          // NY; 0: the "NAMEY" setting, else 400 into the box
  int32_t IntroY = 6100;      // IY: the "INTRO" lines, then the introduction text
  int32_t IntroLeft = 1500;   // IL
  int32_t IntroRight = 0;     // IR; 0: 1000 before the right edge
  int32_t IntroSpacing = 1;   // IS: line spacing of the introduction (15 reads as 1.5)
  int32_t BandMargin = 1000;  // CBM: left edge of the colour band beside the name box
};

// Applies the layout lines of `lines` to `layout`: each line holding "HP ",
// and on A4 paper also each line holding "HPA4 ", read as blank-separated
// KEY=number pairs, in order (a later line wins). Other lines and unknown keys
// are ignored.
void ApplyTitleLayoutLines(TTitleLayout& layout, const std::vector<std::string>& lines, bool a4);

// The descriptor page's count rows: for each factor the row (1..34, 18 the
// midline) of every graph II count, from the count's plotted position. What
// the report text's integer rows are generated from.
inline constexpr int kDescriptorRows = 34;
inline constexpr int kDescriptorMidRow = 18;
inline constexpr std::array<int, 4> kDescriptorCounts = {22, 20, 20, 17};
// The row of a plotted position 0..100: 1 at 100, 18 at 50, 34 at 0.
int DescriptorRow(int position);
// The integer row of factor 1..4 (D, I, S, C).
std::vector<int> DescriptorCountRow(int factor);

}  // namespace report
