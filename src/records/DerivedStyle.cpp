/*
 * Finds the dominant slots of each DISC graph. Classify looks up each factor value's plot code and
 * position through Disc. It puts the code's magnitude into one of eight slots, 1..4 above the
 * graph's midline or 5..8 below it, scaled by SlotUnits to 10^-7 units. It adds a bonus to a
 * factor that is alone on its side of the midline, then picks slots with Top and TopTwo.
 * ClassifyAll builds graphs from Most, Least and their difference and classifies all three.
 */
#include "records/DerivedStyle.h"

#include <cstdlib>
#include <optional>

#include "records/DiscValues.h"

namespace Derived {
namespace {

// Indexed by slot number, with index 0 as padding. A lower priority wins a tie, so slot 8 beats
// every other slot on equal values and slot 5 loses to all but 8.
constexpr std::array<int, 9> kPriority{0, 1, 2, 3, 4, 8, 6, 7, 5};
// 0.25 in units of 10^-7.
constexpr int64_t kBonus = 2500000;

using TSlots = std::array<int64_t, 9>;  // index 1..8

// The top slot: start with slot 1 and walk 2..8; a slot replaces the choice
// when its value is greater, or equal with a lower tie-break priority.
int Top(const TSlots& v) {
  // The choice is replaced only on a larger value or an equal value with a lower priority, so when
  // all slots are zero slot 1 is kept.
  int best = 1;
  for (int s = 2; s <= 8; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const auto b = static_cast<std::size_t>(best);
    if (v[i] > v[b] || (v[i] == v[b] && kPriority[i] < kPriority[b])) best = s;
  }
  return best;
}

std::array<int, 2> TopTwo(TSlots v) {
  const int first = Top(v);
  // v is taken by value, so clearing the winner here leaves the caller's slots unchanged.
  v[static_cast<std::size_t>(first)] = 0;
  return {first, Top(v)};
}

}  // namespace

bool AboveMidline(int graph, int factor, int value) {
  if (graph < 1 || graph > 3 || factor < 1 || factor > 4) return false;
  const int mid = Disc::Midline(graph, factor);
  // For graph 2 the comparison is reversed: a value at or below the midline counts as above it.
  return graph == 2 ? value <= mid : value >= mid;
}

int SlotPriority(int slot) {
  return slot >= 1 && slot <= 8 ? kPriority[static_cast<std::size_t>(slot)] : 0;
}

int64_t SlotUnits(int n) {
  if (n <= 0) return 0;
  // v * 10^7 = (t * B + o * A) * 10^13 / (A * B) with A = 10666667,
  // B = 64000002, rounded half to even.
  __extension__ using TWide = unsigned __int128;
  // n is split into tens and ones, and both terms are put over the common denominator A * B so
  // that one integer division gives the result. The product exceeds 64 bits, hence the 128-bit
  // type. Worked example: n = 15 gives 1/10.666667 + 5/64.000002 = 0.17187499..., which is 1718750
  // units.
  const TWide t = static_cast<TWide>(n / 10);
  const TWide o = static_cast<TWide>(n % 10);
  const TWide kA = 10666667;
  const TWide kB = 64000002;
  const TWide num = (t * kB + o * kA) * static_cast<TWide>(10000000000000ULL);
  const TWide den = kA * kB;
  TWide k = num / den;
  const TWide rem = num % den;
  // Half to even: a remainder of exactly half the denominator rounds up only when k is odd.
  if (rem * 2 > den || (rem * 2 == den && (k & 1) != 0)) ++k;
  return static_cast<int64_t>(k);
}

bool Classify(TGraphBlock& block, bool option) {
  const int graph = block.Graph;
  // All results are cleared first, so every early false return leaves Available false and all
  // results 0.
  block.Available = false;
  block.Position.fill(0);
  block.Above.fill(false);
  block.Primary = block.Secondary = block.TopAbove = block.TopOverall = 0;
  if (graph < 1 || graph > 3) return false;

  TSlots slots{};
  int aboveCount = 0;
  std::array<int, 4> codes{};
  std::array<int, 4> positions{};
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<std::size_t>(f - 1);
    const std::optional<int> code = Disc::PlotCode(graph, f, block.Value[i]);
    const std::optional<int> position = Disc::PlotPosition(graph, f, block.Value[i]);
    // Every code and position is looked up before any result is written, so one bad value leaves
    // the block cleared.
    if (!code || !position) return false;
    codes[i] = *code;
    positions[i] = *position;
  }
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<std::size_t>(f - 1);
    const bool above = AboveMidline(graph, f, block.Value[i]);
    block.Above[i] = above;
    block.Position[i] = positions[i];
    const int magnitude = std::abs(codes[i]);
    if (above) {
      ++aboveCount;
      // An above-midline slot gets the magnitude plus 10, one tens step more: magnitude 3 gives
      // SlotUnits(13) above the midline but SlotUnits(3) below it.
      slots[static_cast<std::size_t>(f)] = SlotUnits(magnitude + 10);
    } else {
      slots[static_cast<std::size_t>(f + 4)] = SlotUnits(magnitude);
    }
  }
  // The bonus goes to the factor alone on its side. With one factor above, that factor's above
  // slot gets it; with three above, the remaining factor's below slot gets it. With zero, two or
  // four above, no slot gets a bonus.
  if (aboveCount == 1 || aboveCount == 3) {
    for (int f = 1; f <= 4; ++f) {
      const auto i = static_cast<std::size_t>(f - 1);
      if (aboveCount == 1 && block.Above[i]) slots[static_cast<std::size_t>(f)] += kBonus;
      if (aboveCount == 3 && !block.Above[i]) slots[static_cast<std::size_t>(f + 4)] += kBonus;
    }
  }

  // Clearing slots 5..8 limits the choice to the above-midline slots 1..4.
  TSlots aboveOnly = slots;
  for (std::size_t s = 5; s <= 8; ++s) aboveOnly[s] = 0;
  const std::array<int, 2> top = TopTwo(slots);
  if (option) {
    block.Primary = top[0];
    block.Secondary = top[1];
    block.TopOverall = top[0];
    block.TopAbove = Top(aboveOnly);
  } else {
    const std::array<int, 2> topAbove = TopTwo(aboveOnly);
    block.TopOverall = top[0];
    block.Primary = topAbove[0];
    block.TopAbove = topAbove[0];
    // When the top above-midline slot is also the overall top, the secondary falls to the overall
    // runner-up.
    block.Secondary = topAbove[0] != top[0] ? top[0] : top[1];
  }
  block.Available = true;
  return true;
}

std::array<TGraphBlock, 3> ClassifyAll(const TORBScores& scores, bool option1, bool option23) {
  std::array<TGraphBlock, 3> blocks;
  for (std::size_t i = 0; i < 4; ++i) {
    blocks[0].Value[i] = scores.Most[i];
    blocks[1].Value[i] = scores.Least[i];
    blocks[2].Value[i] = scores.Most[i] - scores.Least[i];
  }
  for (int g = 1; g <= 3; ++g) blocks[static_cast<std::size_t>(g - 1)].Graph = g;
  // The graph numbers are set first because Classify picks option1 or option23 from them.
  Classify(blocks, option1, option23);
  return blocks;
}

void Classify(std::array<TGraphBlock, 3>& blocks, bool option1, bool option23) {
  // Graph 1 uses option1; every other graph number uses option23.
  for (TGraphBlock& block : blocks) Classify(block, block.Graph == 1 ? option1 : option23);
}

}  // namespace Derived
