#include "records/DerivedWheel.h"

namespace Derived {
namespace {

// The leading factor of ranking values r (0 for a factor not plotted at 50
// or above): D if it is at least every other, I if it beats D and is at least
// S and C, S if it beats D and I and is at least C, else C; 0 when every
// value is 0.
int Leader(const std::array<int, 4>& r) {
  if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) return 0;
  if (r[0] >= r[1] && r[0] >= r[2] && r[0] >= r[3]) return 1;
  if (r[0] < r[1] && r[1] >= r[2] && r[1] >= r[3]) return 2;
  if (r[0] < r[2] && r[1] < r[2] && r[2] >= r[3]) return 3;
  return 4;
}

bool Holds(ECondition condition, int e) {
  switch (condition) {
    case ECondition::Any:
      return true;
    case ECondition::AtMost0:
      return e <= 0;
    case ECondition::AtMost15:
      return e <= 15;
    case ECondition::AtLeast16:
      return e >= 16;
  }
  return false;
}

}  // namespace

TWheelShape WheelShapeOf(const std::array<int, 4>& positions) {
  TWheelShape shape;
  std::array<int, 4> rank{};
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<std::size_t>(f - 1);
    if (positions[i] >= 50) {
      shape.High |= kFactorBit[f];
      rank[i] = positions[i];
    }
  }
  if (shape.High == 0 || shape.High == 15) return shape;
  shape.Primary = Leader(rank);
  rank[static_cast<std::size_t>(shape.Primary - 1)] = 0;
  shape.Secondary = Leader(rank);
  if (shape.Secondary != 0) {
    shape.E = positions[static_cast<std::size_t>(shape.Primary - 1)] -
              positions[static_cast<std::size_t>(shape.Secondary - 1)];
  }
  return shape;
}

int WheelRowOf(std::span<const TWheelRow> table, const TWheelShape& shape) {
  if (shape.Primary == 0) return 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TWheelRow& row = table[i];
    if (row.Primary == shape.Primary && row.Secondary == shape.Secondary &&
        row.High == shape.High && Holds(row.Condition, shape.E)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

int WheelPosition60(const std::array<int, 4>& positions) {
  return WheelRowOf(Tables::kWheel60, WheelShapeOf(positions));
}

int WheelPosition48(const std::array<int, 4>& positions) {
  return WheelRowOf(Tables::kWheel48, WheelShapeOf(positions));
}

int Sector(int position60) {
  if (position60 < 1 || position60 > Tables::kWheel60Size) return 0;
  for (std::size_t s = 0; s < Tables::kSectorPositions.size(); ++s) {
    for (const uint8_t p : Tables::kSectorPositions[s]) {
      if (p == position60) return static_cast<int>(s) + 1;
    }
  }
  return 0;
}

const char* StyleName(int sector) {
  if (sector < 1 || sector > Tables::kSectors) return "";
  return Tables::kSectorNames[static_cast<std::size_t>(sector - 1)];
}

}  // namespace Derived
