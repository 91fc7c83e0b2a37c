/*
 * Turns one stored respondent record into TRespondentScores for the report sections.
 * ScoreRespondent reads the seeds and then, by instrument set, classifies behavioural counts into
 * graphs I..III or spreads one graph built from GAM1 weighted totals over all three. It goes on to
 * derive wheel positions, values levels, the environment and comparison graphs, the compared
 * person, the education code, sales-situation results and attitude ranks. Environment and weighted
 * graphs are built from 0..100 positions, with 50 or above counting as high. FormatReportDate
 * writes a record's day by a d/m/y pattern.
 */
#include "report/RptScores.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "records/DerivedHAB.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/ScoreBlock.h"

namespace report {

namespace {

bool OneOf(int32_t value, std::initializer_list<int32_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether slot `slot` (1..8) of a classified graph holds a value: slots 1..4
// only for a factor above the midline, slots 5..8 for one below it with a
// plot code other than 0 or the bonus of a lone factor below.
bool SlotHolds(const Derived::TGraphBlock& block, int slot) {
  // The slot's factor is (slot - 1) % 4 + 1, so slots 1 and 5 are D and slot 6 is I. Slots 1..4
  // hold only for a factor above the midline. Slots 5..8 never hold for a factor above, always
  // hold when it is the only factor below (three above), and otherwise hold when its plot code
  // exists and is not 0.
  if (slot < 1 || slot > 8) return false;
  const int factor = (slot - 1) % 4 + 1;
  const auto i = static_cast<size_t>(factor - 1);
  const bool above = block.Above[i];
  if (slot <= 4) return above;
  if (above) return false;
  const int aboveCount = static_cast<int>(std::count(block.Above.begin(), block.Above.end(), true));
  if (aboveCount == 3) return true;
  const std::optional<int> code = Disc::PlotCode(block.Graph, factor, block.Value[i]);
  return code && *code != 0;
}

// The primary style is copied as classified; the secondary is kept only when its slot holds a
// value, else it is 0.
TGraphRecord GraphRecordOf(const Derived::TGraphBlock& block) {
  TGraphRecord record;
  record.Kind = block.Graph;
  for (size_t f = 0; f < 4; ++f) {
    record.Raw[f] = block.Value[f];
    record.Position[f] = static_cast<int16_t>(block.Position[f]);
    record.High[f] = block.Above[f];
  }
  record.Style1 = block.Primary;
  record.Style2 = SlotHolds(block, block.Secondary) ? block.Secondary : 0;
  record.TopAbove = block.TopAbove;
  return record;
}

// The instrument sets whose records are read with StoredORBScores.
bool HasORB(int set) {
  return OneOf(set, {1, 5, 6, 7, 8, 9});
}
// The instrument sets whose records carry totals read with StoredRHOTotals.
bool HasRHO(int set) {
  return OneOf(set, {2, 6, 9, 12, 13});
}

// The environment graph's first style: the highest factor at 50 or above,
// else 4 + the lowest; the earliest of D, I, S, C on ties.
int32_t EnvironmentStyle(const std::array<int16_t, 4>& position) {
  size_t highest = 0;
  size_t lowest = 0;
  for (size_t f = 1; f < 4; ++f) {
    if (position[f] > position[highest]) highest = f;
    if (position[f] < position[lowest]) lowest = f;
  }
  if (position[highest] >= 50) return static_cast<int32_t>(highest) + 1;
  return 4 + static_cast<int32_t>(lowest) + 1;
}

TGraphRecord GraphFromPositions(const std::array<int, 4>& raw, const std::array<int, 4>& position) {
  TGraphRecord record;
  for (size_t f = 0; f < 4; ++f) {
    record.Raw[f] = raw[f];
    record.Position[f] = static_cast<int16_t>(position[f]);
    // Kind, Style2 and TopAbove stay 0; Style1 always comes out between 1 and 8.
    record.High[f] = position[f] >= 50;
  }
  record.Style1 = EnvironmentStyle(record.Position);
  return record;
}

std::array<int, 4> PositionsOf(const TGraphRecord& graph) {
  return {graph.Position[0], graph.Position[1], graph.Position[2], graph.Position[3]};
}

std::array<int, 4> TotalsAt(const TRecImage& image, size_t offset) {
  const THABTotals stored = TInstrumentBlock::StoredHABTotals(image, offset);
  return {stored[0], stored[1], stored[2], stored[3]};
}

// The environment form kind: set 3 stores it; set 5 says which environments
// were answered; every other set has none.
int32_t EnvironmentKindOf(const TRecImage& image, int set) {
  // Set 3 stores the kind directly; for set 5, both environments answered give 12, only the
  // present one 10, and only the ideal one 11.
  if (set == 3) return image.I16(BlockOffset::kHABSubject);
  if (set != 5) return 0;
  const bool present = image.U8(BlockOffset::kHABPresentSelected) == 1;
  const bool ideal = image.U8(BlockOffset::kHABIdealSelected) == 1;
  if (present && ideal) return 12;
  if (present) return 10;
  if (ideal) return 11;
  return 0;
}

// The environment graph and what it is compared with, by form kind.
void ScoreEnvironment(const TRecImage& image, int set, TRespondentScores& scores) {
  // fill reports success through Style1: GraphFromEnvironmentTotals returns an empty record with
  // Style1 0 on failure, while a built graph always has Style1 of 1..8. Set 3 compares kinds 3, 4
  // and 7 with stored totals and kinds 5, 6, 8 and 9 with behavioural counts; other kinds get no
  // comparison. For set 5, kind 12 sets the present environment against the ideal one.
  const int32_t kind = scores.EnvironmentKind;
  TGraphSet& graphs = scores.Graphs;
  TGraphRecord& environment = graphs.Graphs[TGraphSet::kEnvironment];
  TGraphRecord& comparison = graphs.Graphs[TGraphSet::kComparison];
  const auto fill = [](TGraphRecord& graph, const std::array<int, 4>& totals) {
    graph = GraphFromEnvironmentTotals(totals);
    return graph.Style1 != 0;
  };
  if (set == 3 && kind > 0) {
    scores.HasEnvironment = fill(environment, TotalsAt(image, BlockOffset::kHABScores));
    if (OneOf(kind, {3, 4, 7})) {
      scores.HasComparison = fill(comparison, TotalsAt(image, BlockOffset::kComparedTotals));
    } else if (OneOf(kind, {5, 6, 8, 9})) {
      std::array<int, 4> most{};
      std::array<int, 4> least{};
      for (size_t f = 0; f < 4; ++f) {
        most[f] = image.U8(BlockOffset::kComparedCounts + f);
        least[f] = image.U8(BlockOffset::kComparedCounts + 4 + f);
      }
      // Natural style (graph II) for 5 and 8, adapted (graph I) for 6 and 9.
      const int graph = kind == 5 || kind == 8 ? 2 : 1;
      // Counts that lie off the graph leave HasComparison false.
      if (const std::optional<TGraphRecord> counts = GraphFromCounts(graph, most, least)) {
        comparison = *counts;
        scores.HasComparison = true;
      }
    }
  } else if (set == 5) {
    if (kind == 10 || kind == 12) {
      scores.HasEnvironment = fill(environment, TotalsAt(image, BlockOffset::kHABPresentScores));
    } else if (kind == 11) {
      scores.HasEnvironment = fill(environment, TotalsAt(image, BlockOffset::kHABIdealScores));
    }
    if (kind == 12) {
      scores.HasComparison = fill(comparison, TotalsAt(image, BlockOffset::kHABIdealScores));
    }
  }
  // Wheel positions are derived only for an environment graph that was built.
  if (scores.HasEnvironment) {
    scores.EnvironmentWheel60 = Derived::WheelPosition60(PositionsOf(environment));
    scores.EnvironmentWheel48 = Derived::WheelPosition48(PositionsOf(environment));
  }
}

void ScoreCompared(const TRecImage& image, int reportCodePage, TComparedPerson& person) {
  const platform::TCodePage& codePage = platform::TCodePage::Get(reportCodePage);
  const auto text = [&](size_t offset, size_t capacity, size_t width) {
    std::string value = codePage.FromUtf16(image.TextUnits(offset, capacity));
    if (value.size() > width) value.resize(width);
    return value;
  };
  // Text fields of 15, 20, 35 and 35 UTF-16 units are cut after conversion to 14, 19, 34 and 34
  // bytes.
  person.FirstName = text(BlockOffset::kComparedFirstName, 15, 14);
  person.LastName = text(BlockOffset::kComparedLastName, 20, 19);
  person.Company = text(BlockOffset::kComparedCompany, 35, 34);
  person.Position = text(BlockOffset::kComparedPosition, 35, 34);
  // Only a stored 1 sets Male; any other byte leaves it false.
  person.Male = image.U8(BlockOffset::kComparedSex) == 1;
}

bool HasGAM1(int set) {
  return OneOf(set, {11, 12, 13});
}

}  // namespace

TGraphRecord GraphFromEnvironmentTotals(const std::array<int, 4>& totals) {
  THABTotals stored{};
  for (size_t f = 0; f < 4; ++f) {
    // A total outside a byte's range, or totals that HABPositions rejects, give the empty record
    // that ScoreEnvironment reads as no graph.
    if (totals[f] < 0 || totals[f] > 255) return {};
    stored[f] = static_cast<uint8_t>(totals[f]);
  }
  const std::optional<Derived::THABPositions> positions = Derived::HABPositions(stored);
  if (!positions) return {};
  return GraphFromPositions(totals, positions->Position);
}

TGraphRecord GraphFromWeightedTotals(const std::array<int, 4>& totals) {
  std::array<int, 4> position{};
  for (size_t f = 0; f < 4; ++f) {
    // Totals are clamped to 12..48 and mapped linearly onto 0..100: 30 gives 18 × 100 / 36 = 50
    // (high), 20 gives 22.2, rounded to 22, and 60 counts as 48, giving 100.
    const int clamped = std::clamp(totals[f], 12, 48);
    position[f] = static_cast<int>(std::nearbyint((clamped - 12) * 100.0 / 36.0));
  }
  return GraphFromPositions(totals, position);
}

std::optional<TGraphRecord> GraphFromCounts(int graph, const std::array<int, 4>& most,
                                            const std::array<int, 4>& least) {
  // Only graphs 1 and 2 can be built from counts; counts outside 0..255 give nullopt, and both
  // classification options are off.
  if (graph != 1 && graph != 2) return std::nullopt;
  TORBScores counts;
  for (size_t f = 0; f < 4; ++f) {
    if (most[f] < 0 || most[f] > 255 || least[f] < 0 || least[f] > 255) return std::nullopt;
    counts.Most[f] = static_cast<uint8_t>(most[f]);
    counts.Least[f] = static_cast<uint8_t>(least[f]);
  }
  const std::array<Derived::TGraphBlock, 3> blocks = Derived::ClassifyAll(counts, false, false);
  const Derived::TGraphBlock& block = blocks[static_cast<size_t>(graph - 1)];
  if (!block.Available) return std::nullopt;
  return GraphRecordOf(block);
}

// Throws ERespondentRefused when any of graphs I..III of a behavioural set lies off the graph, so
// callers must be ready to drop the respondent. Sets with neither behavioural nor GAM1 data leave
// HasDisc false and the graphs at their defaults.
TRespondentScores ScoreRespondent(const TRecImage& image, const TProgInfo& program,
                                  int reportCodePage) {
  TRespondentScores scores;
  const int set = program.InstrumentSet;
  scores.Program = program.Number;
  scores.InstrumentSet = set;
  for (int i = 0; i < kStatementSeeds; ++i) {
    scores.Seeds[static_cast<size_t>(i)] = image.Seed(i);
  }
  if (HasORB(set)) {
    const TORBScores counts = TInstrumentBlock::StoredORBScores(image);
    const std::array<Derived::TGraphBlock, 3> blocks =
        Derived::ClassifyAll(counts, program.ClassifyOption1, program.ClassifyOption2);
    for (size_t g = 0; g < blocks.size(); ++g) {
      if (!blocks[g].Available) {
        throw ERespondentRefused("the behavioural scores lie off the graph (graph " +
                                 std::to_string(g + 1) + ")");
      }
      scores.Graphs.Graphs[g] = GraphRecordOf(blocks[g]);
    }
    scores.HasDisc = true;
  } else if (HasGAM1(set)) {
    const TGAM1Results results = TInstrumentBlock::StoredGAM1Results(image);
    const TGraphRecord combined =
        GraphFromWeightedTotals({results[8], results[9], results[10], results[11]});
    for (size_t g = 0; g < 3; ++g) scores.Graphs.Graphs[g] = combined;
    scores.HasDisc = true;
  }
  if (scores.HasDisc) {
    for (size_t g = 0; g < 2; ++g) {
      const std::array<int, 4> positions = PositionsOf(scores.Graphs.Graphs[g]);
      scores.Wheel60[g] = Derived::WheelPosition60(positions);
      scores.Wheel48[g] = Derived::WheelPosition48(positions);
    }
  }
  if (HasRHO(set)) {
    const TRHOTotals stored = TInstrumentBlock::StoredRHOTotals(image, set);
    std::array<int, 6> totals{};
    for (size_t i = 0; i < totals.size(); ++i) totals[i] = stored[i];
    const Derived::TValuesResults values = Derived::ValuesResults(totals);
    // ValueLevels are kept for every values set; the full values scores only for sets 2 and 9 and
    // program 69.
    for (size_t i = 0; i < totals.size(); ++i) scores.ValueLevels[i] = values.Level[i];
    if (set == 2 || set == 9 || program.Number == 69) {
      TValuesScores& v = scores.Values;
      v.Present = true;
      for (size_t i = 0; i < totals.size(); ++i) {
        v.Totals[i] = totals[i];
        v.Levels[i] = values.Level[i];
        v.Ranks[i] = values.Rank[i];
        v.Order[i] = values.Order[i];
      }
    }
  }
  scores.EnvironmentKind = EnvironmentKindOf(image, set);
  ScoreEnvironment(image, set, scores);
  // The compared person is read only for set-3 forms of kinds 3..9.
  if (set == 3 && scores.EnvironmentKind >= 3 && scores.EnvironmentKind <= 9) {
    ScoreCompared(image, reportCodePage, scores.Compared);
  }
  if (set == 5) scores.Education = image.U8(BlockOffset::kEducation);
  if (set == 4) {
    scores.HasSkills = true;
    scores.SkillsResults = TInstrumentBlock::StoredTEKResults(image).Rows;
    for (size_t i = 0; i < scores.SkillsAnswers.size(); ++i) {
      scores.SkillsAnswers[i] = image.U8(BlockOffset::kTEKAnswers + i);
    }
  }
  if (set == 14 || set == 15) {
    scores.HasAttitude = true;
    for (size_t i = 0; i < scores.AttitudeRanks.size(); ++i) {
      scores.AttitudeRanks[i] = image.U8(BlockOffset::kAxio + i);
    }
  }
  return scores;
}

// Letters are grouped into runs regardless of case. A run of d or dd, or m or mm, gives the day or
// month zero-padded to the run's length; y or yy gives the year modulo 100 in two digits, and
// three or more y give the full year in at least four. Any other run, including ddd or mmm, is
// copied as written. Example: "dd/mm/yy" writes day and month with leading zeros and a two-digit
// year.
std::string FormatReportDate(const TStamp& stamp, std::string_view pattern) {
  int year = 0;
  int month = 0;
  int day = 0;
  platform::DateFromOrdinal(stamp.Day, year, month, day);
  std::string out;
  const auto number = [&out](int value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    out += buffer;
  };
  for (size_t i = 0; i < pattern.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
    size_t run = 1;
    while (i + run < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + run])) == c) {
      ++run;
    }
    if (c == 'd' && run <= 2) {
      number(day, static_cast<int>(run));
    } else if (c == 'm' && run <= 2) {
      number(month, static_cast<int>(run));
    } else if (c == 'y') {
      number(run <= 2 ? year % 100 : year, run <= 2 ? 2 : 4);
    } else {
      out.append(pattern.substr(i, run));
    }
    i += run;
  }
  return out;
}

}  // namespace report
