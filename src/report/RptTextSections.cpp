#include "report/RptTextSections.h"

#include <array>
#include <cstdlib>

namespace report {

namespace {

// The highest raw value of each zone, in the zone order the table lists.
using TZoneBounds = std::array<int32_t, 6>;

// Natural zones run 1..6 with rising raw values.
constexpr std::array<TZoneBounds, 4> kNaturalBounds = {{
    {1, 3, 5, 8, 12, 24},  // D
    {1, 3, 4, 6, 8, 24},   // I
    {2, 4, 6, 8, 10, 24},  // S
    {2, 4, 6, 8, 10, 24},  // C
}};

// Adapted zones run 6..1 with rising raw values.
constexpr std::array<TZoneBounds, 4> kAdaptedBounds = {{
    {2, 4, 6, 8, 12, 24},  // D
    {1, 2, 3, 4, 7, 24},   // I
    {1, 3, 4, 6, 9, 24},   // S
    {1, 2, 3, 4, 6, 24},   // C
}};

// 1-based index of the first bound at or above `raw`; 0 off the table.
int BoundIndex(const std::array<TZoneBounds, 4>& table, int factor, int32_t raw) {
  if (factor < 0 || factor > 3 || raw < 0) return 0;
  const TZoneBounds& bounds = table[static_cast<size_t>(factor)];
  for (size_t i = 0; i < bounds.size(); ++i) {
    if (raw <= bounds[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

int NaturalZone(int factor, int32_t raw) {
  return BoundIndex(kNaturalBounds, factor, raw);
}

int AdaptedZone(int factor, int32_t raw) {
  const int index = BoundIndex(kAdaptedBounds, factor, raw);
  return index == 0 ? 0 : 7 - index;
}

int AdaptedBlock(int32_t positionI, int32_t positionII, int adaptedZone, int naturalZone) {
  if (std::abs(positionI - positionII) <= 10 || adaptedZone == naturalZone) return 1;
  return adaptedZone + 1;
}

int32_t ChallengeStyle(int32_t style) {
  if (style >= 1 && style <= 4) return style + 4;
  if (style >= 5 && style <= 8) return style - 4;
  return style;
}

}  // namespace report
