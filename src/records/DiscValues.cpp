/*
 * Turns the eight raw DISC counts into graph values, segment numbers and plotting positions.
 * Segment numbers and signed plot codes are read from fixed tables indexed by graph and factor.
 * Positions are derived from the codes with exact integer arithmetic and cached by Positions() on
 * first use. PlotPosition reads only that cache, so the code tables, the midlines and Offset must
 * agree for every value. Compute runs each factor through all three graphs in D, I, S, C order.
 */
#include "records/DiscValues.h"

#include <cstdint>
#include <cstdlib>

namespace Disc {
namespace {

// Segment numbers of counts 0..24: graph I D, I, S, C, then graph II D, I, S, C.
constexpr std::array<std::array<int8_t, 25>, 8> kSegments{{
    {10, 9, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {10, 9, 7, 6, 5, 4, 4, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {9, 9, 8, 7, 6, 5, 5, 4, 4, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {10, 9, 8, 7, 5, 4, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 2, 3, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {1, 1, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {1, 1, 2, 3, 4, 5, 5, 6, 7, 7, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
}};
// Plot codes: graphs I and II of values 0..21, graph III of values -21..20.
constexpr std::array<std::array<int16_t, 22>, 8> kCodes12{{
    {193, 143, 110, 70,  51,  30,  10,   12,   34,   55,  93,
     104, 120, 132, 144, 175, 191, -195, -195, -195, 203, 0},
    {175,  123,  64,   30,   22,   65,   90,  131, 151, 170, 191,
     -195, -195, -195, -195, -195, -195, 203, 0,   0,   0,   0},
    {162, 120, 84,   51,   21,   15,   41,   63,   93,  113, 144,
     160, 191, -195, -195, -195, -195, -195, -195, 203, 0,   0},
    {205,  141,  85,   42,   14,  62, 92, 140, 154, 191, -195,
     -195, -195, -195, -195, 203, 0,  0,  0,   0,   0,   0},
    {203, 151, 102, 65,  33,  12,  12,   33,   45,   80,   92,
     104, 122, 150, 163, 174, 190, -194, -194, -194, -194, 202},
    {203, 144,  100,  65,   15,   14,   52,   92,   120, 144, 165,
     181, -192, -192, -192, -192, -192, -192, -192, 210, 0,   0},
    {203, 190, 142, 102,  71,   33,   10,   33,   54,  85, 113,
     144, 175, 191, -194, -194, -194, -194, -194, 202, 0,  0},
    {203, 190, 133, 95, 61, 31, 4, 14, 45, 71, 111, 150, 181, 193, -201, -201, 210, 0, 0, 0, 0, 0},
}};
constexpr std::array<std::array<int16_t, 42>, 4> kCodes3{{
    {201, -190, -190, -190, -190, -190, -190, 181, 161, -151, 142,  122,  110,  -100,
     93,  75,   -63,  53,   40,   23,   -14,  10,  5,   -20,  32,   -40,  45,   -61,
     72,  91,   103,  115,  -125, 134,  151,  163, 180, 192,  -200, -200, -200, 204},
    {0,   0,   210, -200, -200, -200, -200, -200, -200, -200, -200, 191, 174, 160,
     135, 120, 101, 82,   60,   40,   12,   11,   30,   44,   70,   101, 114, 144,
     161, 180, 192, -200, -200, -200, -200, -200, -200, -200, 204,  0,   0,   0},
    {0,   0,   204, -194, -194, -194, -194, -194, -194, 191,  174,  161,  140, 124,
     103, 91,  71,  55,   42,   22,   10,   31,   43,   60,   73,   92,   105, -121,
     132, 144, 161, 180,  192,  -200, -200, -200, -200, -200, -200, -200, 204, 0},
    {0,   0,    0,    0,    0,    210,  -200, -200, -200, 192, 174, 161, 143, 130,
     104, 82,   63,   40,   15,   11,   23,   44,   71,   101, 115, 151, 164, 180,
     192, -200, -200, -200, -200, -200, -200, -200, 204,  0,   0,   0,   0,   0},
}};
// Four midline values per graph in D, I, S, C order, indexed like the code rows; ComputePosition
// compares a value with its entry to choose the side of 50.
constexpr std::array<int, 12> kMidlines{7, 4, 5, 4, 5, 4, 6, 6, 1, 0, 0, -2};

bool GoodFactor(int factor) {
  return factor >= 1 && factor <= 4;
}
std::size_t Idx(int i) {
  return static_cast<std::size_t>(i);
}

// f of a plot code: v = t / 10.666667 + o / 64.000002 rounded half-even to 7
// decimals, then v * 25 rounded half-even. Done in integers, exactly:
// v * 10^7 = (t * B + o * A) * 10^13 / (A * B) with A = 10666667, B = 64000002.
int Offset(int code) {
  // Unsigned 128-bit arithmetic is needed because num overflows 64 bits: for a code of 210 it is
  // about 1.34e22, while den is about 6.8e14.
  __extension__ using TWide = unsigned __int128;
  // Only the magnitude feeds the offset; ComputePosition takes the side from Midline, not from the
  // code's sign.
  const int a = std::abs(code);
  const TWide t = static_cast<TWide>(a / 10);
  const TWide o = static_cast<TWide>(a % 10);
  const TWide kA = 10666667;
  const TWide kB = 64000002;
  const TWide kE13 = 10000000000000ULL;
  const TWide num = (t * kB + o * kA) * kE13;
  const TWide den = kA * kB;
  // k = num / den rounded half to even.
  TWide k = num / den;
  const TWide rem = num % den;
  // Example, code 10 (t 1, o 0): num / den is 10^13 / 10666667 = 937499.97..., so k rounds up to
  // 937500.
  if (rem * 2 > den || (rem * 2 == den && (k & 1) != 0)) ++k;
  // f = k * 25 / 10^7 = k / 400000 rounded half to even.
  TWide f = k / 400000;
  const TWide r2 = k % 400000;
  // Continuing code 10: 937500 / 400000 is 2 with remainder 137500, which is under half, so f = 2.
  if (r2 * 2 > 400000 || (r2 * 2 == 400000 && (f & 1) != 0)) ++f;
  return static_cast<int>(f);
}

}  // namespace

int SegmentNumber(int graph, int factor, int count) {
  // The row index places graph 2's four factors after graph 1's. Counts 22..24 still get a segment
  // here, although PlotPosition returns nullopt for them.
  if ((graph != 1 && graph != 2) || !GoodFactor(factor) || count < 0 || count > 24) return 0;
  return kSegments[Idx((graph - 1) * 4 + factor - 1)][Idx(count)];
}

std::optional<int> PlotCode(int graph, int factor, int value) {
  if (!GoodFactor(factor)) return std::nullopt;
  if (graph == 1 || graph == 2) {
    if (value < 0 || value > 21) return std::nullopt;
    return kCodes12[Idx((graph - 1) * 4 + factor - 1)][Idx(value)];
  }
  if (graph == 3) {
    if (value < -21 || value > 20) return std::nullopt;
    // Graph III values start at -21, so value + 21 maps -21..20 onto columns 0..41.
    return kCodes3[Idx(factor - 1)][Idx(value + 21)];
  }
  return std::nullopt;
}

int Midline(int graph, int factor) {
  if (graph < 1 || graph > 3 || !GoodFactor(factor)) return 0;
  return kMidlines[Idx((graph - 1) * 4 + factor - 1)];
}

namespace {

// The position of a value whose code is known, computed exactly.
int ComputePosition(int graph, int factor, int value, int code) {
  const int f = Offset(code);
  const int mid = Midline(graph, factor);
  // Graph 2 is plotted the other way round: a value above its midline lies below 50. On every
  // graph, a value equal to the midline lands on the 50 + f side.
  const bool below = graph == 2 ? value > mid : value < mid;
  const int position = below ? 50 - f : 50 + f;
  // Example, graph 1 D value 20: code 203 gives f = 48, and 20 is not below midline 7, so 50 + 48
  // = 98, which is reported as 100.
  return position == 98 ? 100 : position;
}

// Every position, computed once: graphs I and II (8 rows of 22 values), then
// graph III (4 rows of 42).
struct TPositionTables {
  std::array<std::array<int8_t, 22>, 8> Counts{};
  std::array<std::array<int8_t, 42>, 4> Differences{};
};

const TPositionTables& Positions() {
  // The function-local static is built once, on the first PlotPosition call, and C++ runs its
  // initializer only once even with concurrent first callers. Every position 0..100 fits in
  // int8_t.
  static const TPositionTables tables = [] {
    TPositionTables t;
    for (int row = 0; row < 8; ++row) {
      for (int value = 0; value <= 21; ++value) {
        t.Counts[Idx(row)][Idx(value)] = static_cast<int8_t>(
            ComputePosition(row / 4 + 1, row % 4 + 1, value, kCodes12[Idx(row)][Idx(value)]));
      }
    }
    for (int row = 0; row < 4; ++row) {
      for (int value = -21; value <= 20; ++value) {
        t.Differences[Idx(row)][Idx(value + 21)] = static_cast<int8_t>(
            ComputePosition(3, row + 1, value, kCodes3[Idx(row)][Idx(value + 21)]));
      }
    }
    return t;
  }();
  return tables;
}

}  // namespace

std::optional<int> PlotPosition(int graph, int factor, int value) {
  if (!GoodFactor(factor)) return std::nullopt;
  if (graph == 1 || graph == 2) {
    if (value < 0 || value > 21) return std::nullopt;
    return Positions().Counts[Idx((graph - 1) * 4 + factor - 1)][Idx(value)];
  }
  if (graph == 3) {
    if (value < -21 || value > 20) return std::nullopt;
    return Positions().Differences[Idx(factor - 1)][Idx(value + 21)];
  }
  return std::nullopt;
}

TDiscValues Compute(const TORBScores& scores) {
  TDiscValues v;
  for (std::size_t i = 0; i < 4; ++i) {
    const int factor = static_cast<int>(i) + 1;
    v.Graph1[i] = scores.Most[i];
    v.Graph2[i] = scores.Least[i];
    // A difference outside -21..20 leaves Position3 nullopt.
    v.Graph3[i] = scores.Most[i] - scores.Least[i];
    v.Segment1[i] = SegmentNumber(1, factor, v.Graph1[i]);
    v.Segment2[i] = SegmentNumber(2, factor, v.Graph2[i]);
    v.Position1[i] = PlotPosition(1, factor, v.Graph1[i]);
    v.Position2[i] = PlotPosition(2, factor, v.Graph2[i]);
    v.Position3[i] = PlotPosition(3, factor, v.Graph3[i]);
  }
  return v;
}

}  // namespace Disc
