#pragma once
// Values (RHO) results: the ranking of the six totals, a level 1..4 and a
// zone 1..5 with a remainder per dimension. Dimensions in the totals' order:
// 1 theoretical, 2 utilitarian, 3 aesthetic, 4 social, 5 individualistic,
// 6 traditional.

#include <array>
#include <optional>

namespace Derived {

struct TValuesResults {
  std::array<int, 6> Rank{};   // per dimension, 1 = highest total
  std::array<int, 6> Order{};  // the dimension at rank 1..6
  std::array<int, 6> Level{};  // per dimension, 1..4
};

// Totals ranked highest first; equal totals in the order utilitarian,
// theoretical, individualistic, traditional, aesthetic, social. Levels: a
// total up to 30 is 4; 31..41 is 3 at ranks 1..4, else 4; 42..59 is 2 at
// ranks 1..2 (utilitarian: 1..3), else 3; 60 and above is 1.
TValuesResults ValuesResults(const std::array<int, 6>& totals);

struct TValuesZone {
  int Zone = 0;       // 5 extreme low .. 1 extreme high
  int Remainder = 0;  // total - (the zone's upper bound + 1); zone 1: total - 100
  friend bool operator==(const TValuesZone&, const TValuesZone&) = default;
};
// nullopt for a dimension outside 1..6.
std::optional<TValuesZone> ValuesZone(int dimension, int total);

}  // namespace Derived
