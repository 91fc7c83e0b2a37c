// Answers the statement-selection cases tests/report/select_model.py writes:
// reads CASES and writes one line "id count order..." per case to OUT, so the
// independent Python model can compare every choice (CTest report_select_model).

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "report/RptStatements.h"

namespace {

using report::TCodeReading;
using report::TSelection;
using report::TSelectionRule;

// The platform's random source pinned to one value, for a case's seed 0.
class TFixedUnit : public platform::IRandom {
 public:
  // Holds the one value that every draw returns.
  explicit TFixedUnit(double unit) : unit_(unit) {}
  // Returns the same unit on each call, so every random draw the selection makes during one case
  // sees that case's unit.
  double NextUnit() override { return unit_; }

 private:
  double unit_;
};

// Throws std::runtime_error with the message; main catches it, prints it and exits with 1.
void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

void Answer(const char* casesPath, const char* outPath) {
  std::ifstream in(casesPath);
  std::ofstream out(outPath);
  Require(in && out, "cannot open the case or answer file");
  std::string line;
  // Each case is one line starting with the word case, followed by blockCount block sections; the
  // loop ends when no line is left.
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string word;
    int id = 0, set = 0, program = 0, genchar = 0, blockCount = 0;
    int32_t seed = 0, m = 0;
    double unit = 0;
    std::array<int, 4> high{};
    report::TRespondentScores respondent;
    auto& graphI = respondent.Graphs.Graphs[0];
    auto& graphII = respondent.Graphs.Graphs[1];
    // Fields in order: id, instrument set, program, genchar flag, seed, unit and m, then four high
    // flags, graph II's raw values, s1, s2, the value levels and the block count.
    head >> word >> id >> set >> program >> genchar >> seed >> unit >> m;
    Require(word == "case", "not a case line: " + line);
    for (int& h : high) head >> h;
    for (int32_t& raw : graphII.Raw) head >> raw;
    int32_t s1 = 0, s2 = 0;
    head >> s1 >> s2;
    for (int32_t& level : respondent.ValueLevels) head >> level;
    head >> blockCount;
    // A failed extraction anywhere above leaves the stream false, so a short or non-numeric case
    // line stops the run here.
    Require(static_cast<bool>(head), "a short case line: " + line);
    // The section's flags sit on graph I, whose raw values must not be read.
    for (size_t f = 0; f < 4; ++f) {
      graphI.High[f] = high[f] != 0;
      // Graph I's raw value is the complement to 12 of graph II's, e.g. 5 gives 7.
      graphI.Raw[f] = 12 - graphII.Raw[f];
    }
    respondent.InstrumentSet = set;
    respondent.Program = program;
    // The case's seed goes into seed slot 4.
    respondent.Seeds[4] = seed;
    std::vector<std::vector<std::string>> blocks(static_cast<size_t>(blockCount));
    for (auto& block : blocks) {
      Require(static_cast<bool>(std::getline(in, line)) && line.rfind("block ", 0) == 0,
              "a missing block line");
      // The code-line count follows the six-character prefix "block ", e.g. "block 3" reads the
      // next three lines.
      const int n = std::stoi(line.substr(6));
      for (int i = 0; i < n; ++i) {
        Require(static_cast<bool>(std::getline(in, line)), "a missing code line");
        // The first character of each code line is dropped before the line is stored.
        block.push_back(line.substr(1));
      }
    }
    const TCodeReading reading = report::MakeCodeReading(respondent, graphI, s1, s2);
    // The genchar flag chooses which statement cap the rule gets.
    const TSelectionRule rule = report::MakeSelectionRule(
        respondent, 35, m, genchar ? report::kMaxGenCharStatements : report::kMaxTakenStatements);
    TFixedUnit fixed(unit);
    // The fixed source is installed only around the selection and cleared right after, so it does
    // not outlive the local fixed.
    platform::SetRandomForTesting(&fixed);
    const TSelection s = report::SelectByCodes(blocks, reading, rule);
    platform::SetRandomForTesting(nullptr);
    // One answer line: the id, the count, then each index of the order, all blank-separated.
    out << id << ' ' << s.Count;
    for (int32_t i : s.Order) out << ' ' << i;
    out << '\n';
  }
}

}  // namespace

// Exit codes are 2 for wrong arguments, 1 for any exception out of Answer and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: report_select_cases CASES OUT\n");
    return 2;
  }
  try {
    Answer(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_select_cases: %s\n", e.what());
    return 1;
  }
  return 0;
}
