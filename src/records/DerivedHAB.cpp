#include "records/DerivedHAB.h"

#include <cstddef>

namespace Derived {

std::optional<int> HABPosition(int total) {
  if (total < 14 || total > 56) return std::nullopt;
  // The factor 2.3809523809523809525 is 100 / 42 to within 2e-19, and (total
  // - 14) * 100 / 42 is a multiple of 1/21, at least 1/42 away from any
  // half: computing 100 - (total - 14) * 50 / 21 exactly rounds the same way.
  const int n = 2100 - (total - 14) * 50;  // 21 times the position, 0..2100
  int q = n / 21;
  if ((n % 21) * 2 > 21) ++q;
  return q;
}

std::optional<THABPositions> HABPositions(const THABTotals& totals) {
  THABPositions r;
  int best = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<int> p = HABPosition(totals[i]);
    if (!p) return std::nullopt;
    r.Position[i] = *p;
    r.High[i] = *p >= 50;
    if (*p > best) {
      best = *p;
      r.Dominant = static_cast<int>(i) + 1;
    }
  }
  if (best < 50) r.Dominant = 0;
  return r;
}

}  // namespace Derived
