#pragma once
// What the section handlers read of the respondent being reported, beyond
// names and language (those are the report's name context): the program, the
// statement seeds and the scored behavioural graphs, as report assembly
// prepares them for each respondent.

#include <array>
#include <cstdint>
#include <string>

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
// ("least"), III their difference; then the work-environment graph and the
// graph it is compared with.
struct TGraphSet {
  static constexpr int32_t kEnvironment = 3;
  static constexpr int32_t kComparison = 4;

  int32_t GraphI = 0;  // indices into Graphs
  int32_t GraphII = 1;
  int32_t GraphIII = 2;
  std::array<TGraphRecord, 6> Graphs{};

  const TGraphRecord& I() const { return Graphs.at(static_cast<size_t>(GraphI)); }
  const TGraphRecord& II() const { return Graphs.at(static_cast<size_t>(GraphII)); }
  const TGraphRecord& III() const { return Graphs.at(static_cast<size_t>(GraphIII)); }
  const TGraphRecord& Environment() const { return Graphs.at(kEnvironment); }
  const TGraphRecord& Comparison() const { return Graphs.at(kComparison); }
};

// The six values results of one respondent. Dimensions 1..6: theoretical,
// utilitarian, aesthetic, social, individualistic, traditional.
struct TValuesScores {
  bool Present = false;             // the record's program reports values
  std::array<int32_t, 6> Totals{};  // 12..72 per dimension
  std::array<int32_t, 6> Levels{};  // 1..4 per dimension
  std::array<int32_t, 6> Ranks{};   // per dimension, 1 = highest
  std::array<int32_t, 6> Order{};   // the dimension (1..6) at rank 1..6
};

// The person or position a work environment is compared with (environment
// form kinds 3..9), in the report's code page.
struct TComparedPerson {
  std::string FirstName, LastName, Company, Position;  // cut to 14/19/34/34
  bool Male = true;
};

inline constexpr int kStatementSeeds = 30;

struct TRespondentScores {
  int32_t Program = 0;
  int32_t InstrumentSet = 0;
  // Statement seeds 1..30 (index 0 is seed 1); 0 means "draw a fresh one".
  std::array<int32_t, kStatementSeeds> Seeds{};
  TGraphSet Graphs;
  // Graphs I..III hold behavioural counts (or GAM1 totals standing in for
  // them); a record without them has no DISC graph, wheel or descriptor page.
  bool HasDisc = false;
  // Values questionnaire: the six value levels (1..4), for programs of
  // instrument set 2, whose statement codes read them.
  std::array<int32_t, 6> ValueLevels{};
  TValuesScores Values;
  // Work environment: the form kind 0..12 (what the environment graph is
  // compared with), whether the environment and comparison graphs hold
  // anything, and the compared person.
  int32_t EnvironmentKind = 0;
  bool HasEnvironment = false;
  bool HasComparison = false;
  TComparedPerson Compared;
  // Wheel positions of graphs I and II (60 and 48 positions; 0 = none) and
  // of the environment graph.
  std::array<int32_t, 2> Wheel60{};
  std::array<int32_t, 2> Wheel48{};
  int32_t EnvironmentWheel60 = 0;
  int32_t EnvironmentWheel48 = 0;
  // Set 5: the education code (ticked boxes as decimal digits, e.g. 13).
  int32_t Education = 0;
  // Set 4: the sales-situation results as stored (rows 1..7 of columns
  // 1..8) and the answers (one byte per situation, the four ranks minus 1 in
  // two-bit fields).
  bool HasSkills = false;
  std::array<std::array<uint8_t, 8>, 7> SkillsResults{};
  std::array<uint8_t, 54> SkillsAnswers{};
  // Sets 14 and 15: the selling-attitude ranks as stored (profile 1's
  // statements 1..18, then profile 2's, ...; 0 unanswered).
  bool HasAttitude = false;
  std::array<uint8_t, 72> AttitudeRanks{};
};

// What the drawn pages print about the respondent, in the report's code page.
struct TPersonLines {
  std::string FullName;  // as the name context makes it
  std::string Company;
  std::string Position;
  std::string Date;  // the record's date in the report language's format
};

}  // namespace report
