#pragma once
// The behavioural-style classification of the three DISC graphs: which of
// the eight factor slots dominate each graph. Slots 1..4 are D, I, S, C above
// the midline of their graph, slots 5..8 are D, I, S, C below it.
//
// Graphs are numbered 1 (the "Most" counts), 2 (the "Least" counts) and 3
// (the differences); factors 1 = D .. 4 = C.

#include <array>
#include <cstdint>

#include "records/ScoreORB.h"

namespace Derived {

// One graph, filled by the caller (Graph and Value) and completed by Classify.
struct TGraphBlock {
  int Graph = 1;
  // A count for graphs 1 and 2, the difference for graph 3; D, I, S, C.
  std::array<int, 4> Value{};

  // Completed by Classify. When a value has no plot code (a damaged record:
  // a count above 21, a difference outside -21..20) or the graph number is
  // bad, Available is false and every result below is 0.
  bool Available = false;
  std::array<int, 4> Position{};  // plotting positions 0..100
  std::array<bool, 4> Above{};    // above-midline flags
  int Primary = 0;                // slots 1..8
  int Secondary = 0;
  int TopAbove = 0;
  int TopOverall = 0;
};

// Whether a value lies above the midline of its graph: graph 1 D >= 7,
// I >= 4, S >= 5, C >= 4; graph 2 D <= 5, I <= 4, S <= 6, C <= 6; graph 3
// D >= 1, I >= 0, S >= 0, C >= -2. False for a bad graph or factor.
bool AboveMidline(int graph, int factor, int value);

// The tie-break priority of a slot (lower wins among equal values): slots
// 1..8 -> 1, 2, 3, 4, 8, 6, 7, 5. 0 for a bad slot.
int SlotPriority(int slot);

// Classifies one graph. `option` is the report program's "P14" for graph 1
// and its "P15" for graphs 2 and 3. With the option set, primary and
// secondary are the top two of all eight slots; with it clear, primary is the
// top slot above the midline and secondary the top slot overall (the next one
// when that is the primary). Slot values compare exactly: the code's value
// rounded to 7 decimals is an exact decimal, and so are the 0.25 bonuses.
// Returns Available.
bool Classify(TGraphBlock& block, bool option);

// Classifies three blocks: graph 1 with `option1` ("P14"), graphs 2 and 3
// with `option23` ("P15").
void Classify(std::array<TGraphBlock, 3>& blocks, bool option1, bool option23);

// Blocks for graphs 1, 2, 3 of a set of counts, classified with the
// program's two options.
std::array<TGraphBlock, 3> ClassifyAll(const TORBScores& scores, bool option1, bool option23);

// The slot value of step 3 in units of 10^-7: n div 10 / 10.666667 +
// n mod 10 / 64.000002 rounded half-even to 7 decimals, exactly. 0 for n <= 0.
int64_t SlotUnits(int n);

}  // namespace Derived
