#pragma once
// The behavioural feature indices (12 specific and 17 general features, each
// 1..10, halved on request) and the eight job indicators, read from the
// feature table by segment (features) or by position zone (job indicators).

#include <array>
#include <optional>

namespace Derived {

using TSpecificFeatures = std::array<double, 12>;
using TGeneralFeatures = std::array<double, 17>;
using TJobIndicators = std::array<double, 8>;

// Features of one graph from its D, I, S, C counts: `graph` 1 reads the
// segments of the "Most" counts, 2 those of the "Least" counts. Each value is
// the mean of the four factors' entries for their segments; `halve` divides
// it by 2. nullopt for a count without a segment (outside 0..24, a damaged
// record) or a graph other than 1 and 2: nothing is read from the table then.
std::optional<TSpecificFeatures> SpecificFeatures(const std::array<int, 4>& counts, int graph,
                                                  bool halve);
std::optional<TGeneralFeatures> GeneralFeatures(const std::array<int, 4>& counts, int graph,
                                                bool halve);

// The zone 1..10 of a plotting position: 0..10 -> 10, 11..20 -> 9, ...,
// 91..100 -> 1. A position below 0 falls into zone 10, one above 100 into
// zone 1.
int JobZone(int position);

// Job indicators 1..8 from a graph's four plotting positions: per indicator
// the mean of the entries of the factors that take part in its row, read at
// each factor's zone (10.0 when no factor takes part).
TJobIndicators JobIndicators(const std::array<int, 4>& positions);

}  // namespace Derived
