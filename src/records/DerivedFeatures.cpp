/*
 * Turns a graph's four DISC counts, or its four plotting positions, into values read from the
 * feature table. Counts become segments through Disc::SegmentNumber and positions become zones
 * through JobZone. Entry reads the 1-based entry for a row, factor and segment, and each result is
 * a mean over the four factors.
 */
#include "records/DerivedFeatures.h"

#include <cstddef>

#include "records/DerivedTables.h"
#include "records/DiscValues.h"

namespace Derived {
namespace {

// The three row blocks follow each other: the 12 specific rows end at row 12, the 17 general rows
// end at 29, and the 8 job rows end at 37, the last table row.
constexpr int kFirstSpecificRow = 1;
constexpr int kFirstGeneralRow = 13;
constexpr int kFirstJobRow = 30;

// Every index is 1-based and checked. An index out of range reads as 0, the same value the table
// holds where a factor takes no part in a row.
int Entry(int row, int factor, int segment) {
  if (row < 1 || row > Tables::kFeatureRows || factor < 1 || factor > 4 || segment < 1 ||
      segment > Tables::kSegments) {
    return 0;
  }
  return Tables::kFeatures[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(factor - 1)]
                          [static_cast<std::size_t>(segment - 1)];
}

// The four segments of a graph's counts; nullopt when one has none.
std::optional<std::array<int, 4>> Segments(const std::array<int, 4>& counts, int graph) {
  // One count without a segment rejects the whole graph, so no partial feature set is ever
  // returned.
  if (graph != 1 && graph != 2) return std::nullopt;
  std::array<int, 4> segments{};
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<std::size_t>(f - 1);
    segments[i] = Disc::SegmentNumber(graph, f, counts[i]);
    if (segments[i] < 1 || segments[i] > Tables::kSegments) return std::nullopt;
  }
  return segments;
}

template <std::size_t N>
std::optional<std::array<double, N>> Features(const std::array<int, 4>& counts, int graph,
                                              bool halve, int firstRow) {
  const std::optional<std::array<int, 4>> segments = Segments(counts, graph);
  if (!segments) return std::nullopt;
  std::array<double, N> values{};
  for (std::size_t k = 0; k < N; ++k) {
    const int row = firstRow + static_cast<int>(k);
    int sum = 0;
    for (int f = 1; f <= 4; ++f) sum += Entry(row, f, (*segments)[static_cast<std::size_t>(f - 1)]);
    // Dividing by 4.0 keeps the fraction: entries 7, 8, 6, 9 give 30 / 4 = 7.5, and 3.75 with
    // halve set. The divisor stays 4 even where an entry is 0.
    values[k] = sum / 4.0;
    if (halve) values[k] /= 2.0;
  }
  return values;
}

}  // namespace

std::optional<TSpecificFeatures> SpecificFeatures(const std::array<int, 4>& counts, int graph,
                                                  bool halve) {
  return Features<12>(counts, graph, halve, kFirstSpecificRow);
}

std::optional<TGeneralFeatures> GeneralFeatures(const std::array<int, 4>& counts, int graph,
                                                bool halve) {
  return Features<17>(counts, graph, halve, kFirstGeneralRow);
}

int JobZone(int position) {
  if (position <= 10) return 10;
  if (position > 100) return 1;
  // Integer division sets the zone borders: position 11 gives 10 - 1 = 9, position 20 also gives
  // 9, 21 gives 8, and 100 gives 10 - 9 = 1.
  return 10 - (position - 1) / 10;
}

TJobIndicators JobIndicators(const std::array<int, 4>& positions) {
  TJobIndicators values{};
  for (std::size_t j = 0; j < values.size(); ++j) {
    const int row = kFirstJobRow + static_cast<int>(j);
    int sum = 0;
    int count = 0;
    for (int f = 1; f <= 4; ++f) {
      const int entry = Entry(row, f, JobZone(positions[static_cast<std::size_t>(f - 1)]));
      if (entry == 0) continue;  // the factor takes no part in this row
      sum += entry;
      ++count;
    }
    // Only the factors with a non-zero entry are averaged: entries 0, 4, 6, 0 give (4 + 6) / 2 =
    // 5.0.
    if (count == 0) {
      values[j] = 10.0;
    } else if (sum == 0) {
      values[j] = 0.0;
    } else {
      values[j] = static_cast<double>(sum) / count;
    }
  }
  return values;
}

}  // namespace Derived
