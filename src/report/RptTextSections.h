#pragma once
// The text-driven behavioural sections: natural and adapted style,
// communication tips, perception, situational strategies, flexibility and the
// introduction. Each handler is called with the section's option block read
// and the report text standing at the start of the body; it draws through the
// engine and leaves the page finished.

#include <cstdint>
#include <string_view>

namespace report {

class TQorReportBase;

// Factors in graph order.
inline constexpr int kFactorD = 0;
inline constexpr int kFactorI = 1;
inline constexpr int kFactorS = 2;
inline constexpr int kFactorC = 3;

// The natural zone (1 most intense .. 6) of a graph II raw value; 0 for a
// value off the table (above 24 or negative) or an unknown factor.
int NaturalZone(int factor, int32_t raw);
// The adapted zone (1..6) of a graph I raw value; 0 off the table.
int AdaptedZone(int factor, int32_t raw);
// The "[" block holding the adapted text: 1 when the two plotted positions lie
// within 10 of each other or the zones agree, else the adapted zone + 1.
int AdaptedBlock(int32_t positionI, int32_t positionII, int adaptedZone, int naturalZone);
// The style whose perception is the challenge view of `style`: 1<->5, 2<->6,
// 3<->7, 4<->8; any other value is kept.
int32_t ChallengeStyle(int32_t style);

// A bullet item: the bullet `gap` units left of `leftX` (Times New Roman, 4
// points larger than the current font; "*" for Japanese and Chinese), then
// `text` personalised as a paragraph from leftX to rightX. The device's left
// margin and font are kept.
void PrintBulletItem(TQorReportBase& report, int32_t gap, int32_t rightX, std::string_view text,
                     int32_t leftX);

void PrintNaStyle(TQorReportBase& report);
void PrintCommTips(TQorReportBase& report);
void PrintPerception(TQorReportBase& report, bool challenge);
void PrintSitStrat(TQorReportBase& report);
void PrintFlex(TQorReportBase& report);
void PrintIntro(TQorReportBase& report, bool quoteSetting);

}  // namespace report
