/*
 * Ranks six values-dimension totals and gives each dimension a level and a zone. ValuesResults
 * sorts the dimensions by total, keeping equal totals in a fixed tie order. It then derives each
 * level from the dimension's total and rank. ValuesZone places one total against its dimension's
 * zone tops from the generated tables.
 */
#include "records/DerivedValues.h"

#include <algorithm>
#include <cstddef>

#include "records/DerivedTables.h"

namespace Derived {
namespace {

constexpr int kUtilitarian = 2;
// The order equal totals take: utilitarian, theoretical, individualistic,
// traditional, aesthetic, social.
constexpr std::array<int, 6> kTieOrder{2, 1, 5, 6, 3, 4};

}  // namespace

TValuesResults ValuesResults(const std::array<int, 6>& totals) {
  TValuesResults r;
  std::array<int, 6> order = kTieOrder;
  // stable_sort keeps equal totals in kTieOrder. With all totals equal, dimension 2 gets rank 1,
  // dimension 1 rank 2, dimension 5 rank 3, and so on.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return totals[static_cast<std::size_t>(a - 1)] > totals[static_cast<std::size_t>(b - 1)];
  });
  r.Order = order;
  for (std::size_t k = 0; k < 6; ++k) {
    r.Rank[static_cast<std::size_t>(order[k] - 1)] = static_cast<int>(k) + 1;
  }
  for (std::size_t d = 0; d < 6; ++d) {
    const int total = totals[d];
    const int rank = r.Rank[d];
    int level = 1;
    // Totals above 59 keep level 1. Totals 42..59 give level 2 for ranks 1..2, or ranks 1..3 for
    // the utilitarian dimension, and level 3 otherwise.
    if (total <= 30) {
      level = 4;
    } else if (total <= 41) {
      level = rank <= 4 ? 3 : 4;
    } else if (total <= 59) {
      const int firstThird = static_cast<int>(d) + 1 == kUtilitarian ? 4 : 3;
      level = rank >= firstThird ? 3 : 2;
    }
    r.Level[d] = level;
  }
  return r;
}

std::optional<TValuesZone> ValuesZone(int dimension, int total) {
  if (dimension < 1 || dimension > Tables::kValuesDimensions) return std::nullopt;
  const auto& tops = Tables::kValuesZoneTops[static_cast<std::size_t>(dimension - 1)];
  for (std::size_t k = 0; k < tops.size(); ++k) {
    // The first top at or above the total gives the zone, 5 for k = 0. The second member is the
    // total minus one more than that top, so a total equal to the top gives -1.
    if (total <= tops[k]) return TValuesZone{5 - static_cast<int>(k), total - (tops[k] + 1)};
  }
  return TValuesZone{1, total - 100};
}

}  // namespace Derived
