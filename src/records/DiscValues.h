#pragma once
// The DISC values the reports, graphs and group reports draw from the eight
// raw counts: graphs I ("Most" counts, the adapted style), II ("Least" counts,
// the natural style) and III (Most minus Least), the segment numbers 1..10 of
// graphs I and II, and the plotting positions 0..100 (midline 50) of all three.
//
// Factors are numbered 1 = D, 2 = I, 3 = S, 4 = C; graphs 1, 2, 3.

#include <array>
#include <optional>

#include "records/ScoreORB.h"

namespace Disc {

// Segment number 1..10 of a count on graph 1 or 2 (bands numbered from the
// top); 0 for a count outside 0..24, a bad graph or a bad factor.
int SegmentNumber(int graph, int factor, int count);

// The signed plot code of a value (a count 0..21 on graphs 1 and 2, a
// difference -21..20 on graph 3); nullopt outside the table. The style
// classification uses its size (|code|); the sign tells above from below the
// midline.
std::optional<int> PlotCode(int graph, int factor, int value);
// The table's midline value for a graph and factor (7, 4, 5, 4 / 5, 4, 6, 6 /
// 1, 0, 0, -2); 0 for bad arguments.
int Midline(int graph, int factor);

// Plotting position 0..100 of a value; nullopt outside the table (damaged
// data: a count above 21 or a difference outside -21..20). Computed exactly in
// decimal: v = t / 10.666667 + o / 64.000002 for the code's tens t and units o,
// rounded half-even to 7 decimals, then f = v * 25 rounded half-even; graphs 1
// and 3 plot 50 - f below the midline value and 50 + f from it on, graph 2 the
// other way round; 98 is reported as 100. Stored reports depend on these
// exact numbers.
std::optional<int> PlotPosition(int graph, int factor, int value);

// All DISC values of one set of counts, in D, I, S, C order.
struct TDiscValues {
  std::array<int, 4> Graph1{}, Graph2{}, Graph3{};
  std::array<int, 4> Segment1{}, Segment2{};
  // nullopt where the value is outside its table (damaged counts).
  std::array<std::optional<int>, 4> Position1{}, Position2{}, Position3{};
};
TDiscValues Compute(const TORBScores& scores);

}  // namespace Disc
