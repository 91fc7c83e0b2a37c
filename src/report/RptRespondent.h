#pragma once
// What the section handlers read of the respondent being reported, beyond
// names and language (those are the report's name context): the program, the
// statement seeds and the scored behavioural graphs, as report assembly
// prepares them for each respondent.

#include <array>
#include <cstdint>

namespace report {

// One scored behavioural graph. Factors in the order D, I, S, C.
struct TGraphRecord {
  int32_t Kind = 0;
  std::array<int32_t, 4> Raw{};       // counts (graph III: differences)
  std::array<int16_t, 4> Position{};  // plotted position 0..100
  std::array<bool, 4> High{};         // above the midline
  int32_t Style1 = 0;                 // primary style slot (1 or more)
  int32_t Style2 = 0;                 // secondary style slot, 0 when none
  int32_t TopAbove = 0;               // the "top above" classification of the graph
};

// The graphs of the behavioural questionnaire: I adapted ("most"), II natural
// ("least"), III their difference.
struct TGraphSet {
  int32_t GraphI = 0;  // indices into Graphs
  int32_t GraphII = 1;
  int32_t GraphIII = 2;
  std::array<TGraphRecord, 6> Graphs{};

  const TGraphRecord& I() const { return Graphs.at(static_cast<size_t>(GraphI)); }
  const TGraphRecord& II() const { return Graphs.at(static_cast<size_t>(GraphII)); }
  const TGraphRecord& III() const { return Graphs.at(static_cast<size_t>(GraphIII)); }
};

inline constexpr int kStatementSeeds = 30;

struct TRespondentScores {
  int32_t Program = 0;
  int32_t InstrumentSet = 0;
  // Statement seeds 1..30 (index 0 is seed 1); 0 means "draw a fresh one".
  std::array<int32_t, kStatementSeeds> Seeds{};
  TGraphSet Graphs;
  // Values questionnaire: the six value levels (1..4), for programs of
  // instrument set 2, whose statement codes read them.
  std::array<int32_t, 6> ValueLevels{};
};

}  // namespace report
