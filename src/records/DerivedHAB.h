#pragma once
// Work-environment (HAB) results: a position 0..100 per factor D, I, S, C and
// the dominant factor.

#include <array>
#include <optional>

#include "records/ScoreHAB.h"

namespace Derived {

struct THABPositions {
  std::array<int, 4> Position{};  // 100 for a total of 14 .. 0 for 56
  std::array<bool, 4> High{};     // position 50 or above
  int Dominant = 0;               // 0 = none, 1..4 = D..C
};

// The position of one total 14..56: |round((total - 14) * 2.3809523809523809525
// - 100)|, rounded half to even (the formula meets no tie on 14..56);
// nullopt outside 14..56.
std::optional<int> HABPosition(int total);

// Dominant: the factor holding the largest position when that is 50 or
// above, the earliest of D, I, S, C on ties; else 0. nullopt when a total
// lies outside 14..56 (an environment not answered, a damaged record).
std::optional<THABPositions> HABPositions(const THABTotals& totals);

}  // namespace Derived
