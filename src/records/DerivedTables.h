#pragma once
// The lookup tables of the derived indices. Their only source is the data
// files in src/records/data/ (wheel60.tsv, wheel48.tsv, sectors.tsv,
// features.tsv, values_zones.tsv); the build turns them into the definitions
// below with tools/derivedgen, which refuses a file that breaks its format.
// Reports, exports and saved searches depend on these exact rows: change a
// table only in its data file.
//
// Factors are numbered 1 = D, 2 = I, 3 = S, 4 = C; a set of factors is a bit
// mask with D = 1, I = 2, S = 4, C = 8.

#include <array>
#include <cstdint>

namespace Derived {

inline constexpr int kFactorBit[5] = {0, 1, 2, 4, 8};

// The condition a wheel row puts on e, the primary factor's plotting position
// minus the secondary factor's.
enum class ECondition : uint8_t {
  Any,        // "any"
  AtMost0,    // "0 or less"
  AtMost15,   // "15 or less"
  AtLeast16,  // "16 or more"
};

struct TWheelRow {
  // The typical D, I, S, C plotting positions of the position (what the wheel
  // report draws for it).
  std::array<uint8_t, 4> Representative;
  uint8_t Primary;    // 1..4
  uint8_t Secondary;  // 1..4, 0 = none
  uint8_t High;       // the factors plotted at 50 or above (bit mask)
  ECondition Condition;
};

namespace Tables {

inline constexpr int kWheel60Size = 60;
inline constexpr int kWheel48Size = 48;
inline constexpr int kSectors = 8;
inline constexpr int kSectorMaxPositions = 8;
inline constexpr int kFeatureRows = 37;
inline constexpr int kSegments = 10;
inline constexpr int kValuesDimensions = 6;

// Row p - 1 is wheel position p.
extern const std::array<TWheelRow, kWheel60Size> kWheel60;
extern const std::array<TWheelRow, kWheel48Size> kWheel48;

// Sector s (1..8) is entry s - 1: its style name and its 60-wheel positions
// in the order listed, padded with 0.
extern const std::array<const char*, kSectors> kSectorNames;
extern const std::array<std::array<uint8_t, kSectorMaxPositions>, kSectors> kSectorPositions;

// kFeatures[row - 1][factor - 1][segment - 1]: an entry 1..10, or 0 where the
// factor takes no part in the row ("-").
extern const std::array<std::array<std::array<uint8_t, kSegments>, 4>, kFeatureRows> kFeatures;

// Per values dimension (1..6), the highest total of zones 5, 4, 3 and 2.
extern const std::array<std::array<uint8_t, 4>, kValuesDimensions> kValuesZoneTops;

}  // namespace Tables
}  // namespace Derived
