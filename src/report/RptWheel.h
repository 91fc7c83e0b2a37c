#pragma once
// The behavioural wheel ("WHEEL" with 60 positions, "WHEEL48" with 48) and
// the pattern introduction page the wheel and the work-environment
// introduction share.
//
// Geometry: sector k (1..8, CONDUCTOR .. IMPLEMENTOR) is the 45° wedge centred
// at 135° - 45°(k - 1) (angles counter-clockwise from the right, D top left,
// the sectors running clockwise); five rings split the radius evenly. Every
// 60-position has a fixed spot inside its sector's wedge: the fewer factors
// plot high, the further out; a 48-position sits on its 60-twin (the row with
// the same primary, secondary, high set and condition), and the eight without
// one midway between the two 60-positions their row covers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptBase.h"

namespace report {

inline constexpr int32_t kWheelRadius = 2400;
inline constexpr int32_t kWheelRings = 5;

// A spot on the wheel: angle in degrees (counter-clockwise from the right)
// and distance from the centre as a fraction of the wheel's radius.
struct TWheelSpot {
  double Angle = 0;
  double Radius = 0;
};

// The spot of `position` on the wheel of `positions` (60 or 48); Radius 0
// for a position outside 1..positions. `reverse` mirrors left and right.
TWheelSpot WheelSpot(int positions, int position, bool reverse);
// The centre angle of sector 1..8 (mirrored with `reverse`).
double SectorAngle(int sector, bool reverse);
// The sector 1..8 of a position of either wheel (a 48-position midway
// between two sectors takes the sector of its lower 60-neighbour); 0 outside.
int WheelSectorOf(int positions, int position);

// How the wheel face looks: the "WHEEL" settings and the page's options.
struct TWheelLook {
  bool Color = false;    // quadrant sweeps (and the device prints colour)
  bool Numbers = true;   // position numbers at their spots
  bool Names = true;     // style names around the rim
  bool Letters = true;   // factor letters (or words) outside the rim
  bool Reverse = false;  // "REVERSEFLG"
  int32_t DiscOffset = 750;
  std::array<std::string, 4> FactorLabels{"D", "I", "S", "C"};
  std::array<std::string, 8> StyleNames{};  // sector 1..8
  std::array<uint32_t, 4> FactorColors{};   // 0x00BBGGRR
};
// The look as the current section options and the "WHEEL" settings give it.
TWheelLook WheelLookOf(const TQorReportBase& report);

// One marked position and its legend entry. Points with the same position
// share one legend line.
struct TWheelPoint {
  int32_t Position = 0;  // outside 1..positions: not drawn, no legend line
  std::string Label;     // legend text, printed with ":" after it
  char Marker = 'l';     // a Wingdings character: 'l' disc, 'n' square, 'u' diamond
  uint32_t Color = 0;    // 0x00BBGGRR
};

// The wheel face (sweeps, rings, spokes, numbers, names, letters) around
// (cx, cy) with radius `radius`.
void DrawWheelFace(TQorReportBase& report, int32_t cx, int32_t cy, int32_t radius, int positions,
                   const TWheelLook& look);
// One point's marker, centred on its spot.
void DrawWheelMarker(TQorReportBase& report, int32_t cx, int32_t cy, int32_t radius, int positions,
                     const TWheelPoint& point, bool reverse);

// A whole wheel page: header with heading, name block, the wheel centred on
// the page with `points` and their legend; ends the page.
void DrawWheelPage(TQorReportBase& report, int positions, const std::vector<TWheelPoint>& points,
                   const TWheelLook& look);

// "WHEEL" (positions 60) and "WHEEL48" (positions 48): the introduction page
// unless "SKIPINTRO", then the wheel with graphs II and I.
void PrintWheelPage(TQorReportBase& report, int positions);

// The paragraphs and bullet items a pattern of "P", "B" and other letters
// chooses (at most 15 used), under a title and subtitle (not in environment
// mode), and the lines naming the graph 2 and graph 1 wheel positions (not in
// environment mode; 0 = none). An empty pattern reads the option
// "TOINTROSETUP" (environment mode: "INTROSETUP").
void PatternIntroPage(TQorReportBase& report, std::string pattern, bool environmentMode, int graph2,
                      int graph1, std::string_view subtitle, std::string_view title);

}  // namespace report
