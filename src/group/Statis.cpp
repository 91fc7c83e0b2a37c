#include "group/Statis.h"

#include <cmath>
#include <utility>

#include "config/Cfg2.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/ScoreBlock.h"
#include "store/VtaIter.h"

namespace group {

namespace {

// Masks (D = 1, I = 2, S = 4, C = 8) in the order the tables list them.
constexpr std::array<int, kPatternCount> kPatternMasks{1,  2,  4, 8,  3,  5,  9,  6,
                                                       10, 12, 7, 11, 13, 14, 15, 0};

bool IsMale(const TRecImage& image) {
  return image.Sex() == 1;
}

}  // namespace

int PatternIndex(const std::array<bool, 4>& above) {
  int mask = 0;
  for (int f = 0; f < 4; ++f) {
    if (above[static_cast<std::size_t>(f)]) mask |= 1 << f;
  }
  for (int i = 0; i < kPatternCount; ++i) {
    if (kPatternMasks[static_cast<std::size_t>(i)] == mask) return i;
  }
  return kPatternCount - 1;
}

std::string PatternLetters(int pattern, std::string_view letters) {
  std::string text;
  if (pattern < 0 || pattern >= kPatternCount || letters.size() < 4) return text;
  const int mask = kPatternMasks[static_cast<std::size_t>(pattern)];
  for (std::size_t f = 0; f < 4; ++f) {
    if ((mask & (1 << f)) != 0) text += letters[f];
  }
  return text;
}

TGroupCounts& TGroupCounts::operator+=(const TGroupCounts& other) {
  Count += other.Count;
  for (std::size_t g = 0; g < 3; ++g) {
    TGraphCounts& mine = Graphs[g];
    const TGraphCounts& theirs = other.Graphs[g];
    for (std::size_t f = 0; f < 4; ++f) mine.High[f] += theirs.High[f];
    for (std::size_t p = 0; p < kPatternCount; ++p) mine.Patterns[p] += theirs.Patterns[p];
    for (std::size_t r = 0; r < kSlotCount; ++r) {
      for (std::size_t c = 0; c < kSlotCount; ++c) mine.Slots[r][c] += theirs.Slots[r][c];
    }
  }
  auto addVector = [](std::vector<int32_t>& to, const std::vector<int32_t>& from) {
    if (to.size() < from.size()) to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] += from[i];
  };
  addVector(Graph1, other.Graph1);
  addVector(Graph2, other.Graph2);
  None[0] += other.None[0];
  None[1] += other.None[1];
  for (std::size_t d = 0; d < 6; ++d) {
    Values.First[d] += other.Values.First[d];
    Values.Second[d] += other.Values.Second[d];
    Values.Third[d] += other.Values.Third[d];
  }
  return *this;
}

TGroupCounts TStatsCounts::Total() const {
  TGroupCounts total = Male;
  total += Female;
  return total;
}

bool EligibleSet(TStatsKind kind, int set) {
  switch (kind) {
    case TStatsKind::Window:
      return set == 1;
    case TStatsKind::Disc:
    case TStatsKind::Wheel60:
    case TStatsKind::Wheel48:
      return set == 1 || set == 5 || set == 9;
    case TStatsKind::ValuesWheel:
      return set == 2;
  }
  return false;
}

int WheelPositions(TStatsKind kind) {
  if (kind == TStatsKind::Wheel60) return 60;
  if (kind == TStatsKind::Wheel48) return 48;
  return 0;
}

TStatsCounter::TStatsCounter(TStatsKind kind, bool includeAll, TInstrumentSetOf setOf)
    : includeAll_(includeAll && kind != TStatsKind::Window), setOf_(std::move(setOf)) {
  counts_.Kind = kind;
  const auto positions = static_cast<std::size_t>(WheelPositions(kind));
  for (TGroupCounts* group : {&counts_.Male, &counts_.Female}) {
    group->Graph1.assign(positions, 0);
    group->Graph2.assign(positions, 0);
  }
}

void TStatsCounter::Add(const TRecImage& image) {
  ++counts_.Selected;
  const int set = setOf_ ? setOf_(image.ProgNo()) : 0;
  if (!EligibleSet(counts_.Kind, set)) return;
  if (!includeAll_ && !image.TestStatus(kStatusIncludeInStatistics)) {
    ++counts_.Excluded;
    return;
  }
  TGroupCounts& group = IsMale(image) ? counts_.Male : counts_.Female;
  switch (counts_.Kind) {
    case TStatsKind::Window:
    case TStatsKind::Disc:
      AddTables(image, group);
      break;
    case TStatsKind::Wheel60:
    case TStatsKind::Wheel48:
      AddWheel(image, group);
      break;
    case TStatsKind::ValuesWheel:
      AddValues(image, set, group);
      break;
  }
}

void TStatsCounter::AddTables(const TRecImage& image, TGroupCounts& group) {
  const std::array<Derived::TGraphBlock, 3> blocks =
      Derived::ClassifyAll(TInstrumentBlock::StoredORBScores(image), true, true);
  // A record whose counts lie off the plotting tables has no slots: it is
  // left out whole rather than counted on some graphs only.
  for (const Derived::TGraphBlock& block : blocks) {
    if (!block.Available || block.Primary < 1 || block.Primary > kSlotCount ||
        block.Secondary < 0 || block.Secondary > kSlotCount) {
      ++counts_.Damaged;
      return;
    }
  }
  ++group.Count;
  for (std::size_t g = 0; g < 3; ++g) {
    const Derived::TGraphBlock& block = blocks[g];
    TGraphCounts& graph = group.Graphs[g];
    for (std::size_t f = 0; f < 4; ++f) {
      if (block.Above[f]) ++graph.High[f];
    }
    ++graph.Patterns[static_cast<std::size_t>(PatternIndex(block.Above))];
    const auto p = static_cast<std::size_t>(block.Primary - 1);
    ++graph.Slots[p][p];
    // A missing secondary, or one equal to the primary, is the primary
    // alone: counted on the diagonal once.
    if (block.Secondary != 0 && block.Secondary != block.Primary) {
      ++graph.Slots[p][static_cast<std::size_t>(block.Secondary - 1)];
    }
  }
}

void TStatsCounter::AddWheel(const TRecImage& image, TGroupCounts& group) {
  const std::array<Derived::TGraphBlock, 3> blocks =
      Derived::ClassifyAll(TInstrumentBlock::StoredORBScores(image), false, false);
  if (!blocks[0].Available || !blocks[1].Available) {
    ++counts_.Damaged;
    return;
  }
  ++group.Count;
  const bool sixty = counts_.Kind == TStatsKind::Wheel60;
  for (std::size_t g = 0; g < 2; ++g) {
    const int position = sixty ? Derived::WheelPosition60(blocks[g].Position)
                               : Derived::WheelPosition48(blocks[g].Position);
    std::vector<int32_t>& counts = g == 0 ? group.Graph1 : group.Graph2;
    if (position >= 1 && static_cast<std::size_t>(position) <= counts.size()) {
      ++counts[static_cast<std::size_t>(position - 1)];
    } else {
      ++group.None[g];
    }
  }
}

void TStatsCounter::AddValues(const TRecImage& image, int set, TGroupCounts& group) {
  const TRHOTotals stored = TInstrumentBlock::StoredRHOTotals(image, set);
  std::array<int, 6> totals{};
  for (std::size_t d = 0; d < 6; ++d) totals[d] = stored[d];
  const Derived::TValuesResults results = Derived::ValuesResults(totals);
  ++group.Count;
  auto dimension = [&](std::size_t rank) {
    return static_cast<std::size_t>(results.Order[rank] - 1);
  };
  if (results.Order[0] >= 1 && results.Order[0] <= 6) ++group.Values.First[dimension(0)];
  if (results.Order[1] >= 1 && results.Order[1] <= 6) ++group.Values.Second[dimension(1)];
  if (results.Order[2] >= 1 && results.Order[2] <= 6) ++group.Values.Third[dimension(2)];
}

TStatsCounts CountStatistics(const std::vector<TRecImage>& images, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf) {
  TStatsCounter counter(kind, includeAll, setOf);
  for (const TRecImage& image : images) counter.Add(image);
  return counter.Counts();
}

TStatsCounts CountStatistics(store::TRecIterator& records, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf) {
  TStatsCounter counter(kind, includeAll, setOf);
  if (records.Count() == 0) return counter.Counts();
  records.First();
  TRecImage image;
  do {
    if (records.GetRecord(image)) counter.Add(image);
  } while (records.Next());
  return counter.Counts();
}

int32_t Percent(int32_t count, int32_t base) {
  if (base < 1) return 0;
  const double value = static_cast<double>(count) / static_cast<double>(base) * 100.0 + 0.0005;
  // nearbyint rounds in the current mode, which is to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(value));
}

TGenderChoice StoredGenderChoice(Cfg2::TSectionedConfigFile& settings) {
  TGenderChoice choice;
  choice.Total = settings.ReadBool("REPORT_OPTIONS", "STATSMALEFEMALE", false);
  choice.Male = settings.ReadBool("REPORT_OPTIONS", "STATSMALE", false);
  choice.Female = settings.ReadBool("REPORT_OPTIONS", "STATSFEMALE", false);
  if (!choice.Total && !choice.Male && !choice.Female) choice.Total = true;
  return choice;
}

bool StoredIgnoreStats(Cfg2::TSectionedConfigFile& settings) {
  return settings.ReadBool("REPORT_OPTIONS", "IGNORESTATS", false);
}

}  // namespace group
