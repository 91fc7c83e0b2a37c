#pragma once
// Wheel positions of a DISC graph on the 60- and the 48-position wheel, and
// the eight sectors (style names) of the 60-position wheel. Inputs are the
// graph's four plotting positions D, I, S, C, each 0..100.

#include <array>
#include <span>

#include "records/DerivedTables.h"

namespace Derived {

// What a graph's positions say before a row is chosen: the factors plotted at
// 50 or above (bit mask, DerivedTables.h), the primary and secondary factor
// (1..4, 0 = none) and e, the primary's position minus the secondary's (0
// without a secondary).
struct TWheelShape {
  int High = 0;
  int Primary = 0;
  int Secondary = 0;
  int E = 0;
};
TWheelShape WheelShapeOf(const std::array<int, 4>& positions);

// The first row of `table` (rows numbered from 1) whose primary, secondary
// and high set equal the shape's and whose condition holds for e; 0 when no
// row matches (always so without a primary).
int WheelRowOf(std::span<const TWheelRow> table, const TWheelShape& shape);

// 1..60 (1..48), or 0 for no position: when every factor or none plots at 50
// or above.
int WheelPosition60(const std::array<int, 4>& positions);
int WheelPosition48(const std::array<int, 4>& positions);

// The sector 1..8 of a 60-wheel position; 0 for position 0 and anything
// outside 1..60.
int Sector(int position60);
// The style name of a sector ("CONDUCTOR" .. "IMPLEMENTOR"); "" for 0 or a
// number outside 1..8.
const char* StyleName(int sector);

}  // namespace Derived
