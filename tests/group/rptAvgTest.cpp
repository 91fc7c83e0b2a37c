// The group averages: which records count, how they are rounded, and the
// page the report draws from them.

#include "group/rptAvg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/MemoryIterator.h"
#include "support/TempDir.h"

namespace group {
namespace {

using testsupport::TTempDir;

// Programs 1..9 are of the set of their number; 73, 173 and 174 of set 4.
int SetOf(int32_t program) {
  // Anything from 70 up is set 4; below that the program number is its own set, 0 included.
  return program >= 70 ? 4 : program;
}

// Builds a respondent record with only the program and the statistics bit set; every score byte
// stays zero.
TRecImage Respondent(int16_t program, bool statistics = true) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(program);
  image.SetStatusBit(kStatusIncludeInStatistics, statistics);
  return image;
}

// "Most" D I S C then "Least" D I S C.
TRecImage Disc(int16_t program, std::array<uint8_t, 8> counts, bool statistics = true) {
  TRecImage image = Respondent(program, statistics);
  for (size_t i = 0; i < 8; ++i) image.SetU8(BlockOffset::kORBScores + i, counts[i]);
  return image;
}

// Values totals and environment totals where each set keeps them, and DISC
// counts: a record that would count for every questionnaire its set allows.
TRecImage Everything(int16_t program) {
  // Each values total is 40 and, for program 3 only, each environment total is 35. The DISC counts
  // are ones that sets 1, 5 and 9 accept below.
  TRecImage image = Disc(program, {5, 4, 6, 5, 5, 4, 6, 6});
  for (size_t d = 0; d < 6; ++d) image.SetU8(BlockOffset::kRHOScores + d, 40);
  if (program == 3) {
    for (size_t f = 0; f < 4; ++f) image.SetU8(BlockOffset::kHABScores + f, 35);
  }
  return image;
}

TRecImage Sales(int16_t program, uint8_t family, uint8_t row1) {
  TRecImage image = Respondent(program);
  // Row 1 category 1 and the summary (column 2 of a one-category key).
  image.SetU8(BlockOffset::kTEKResults, row1);
  image.SetU8(BlockOffset::kTEKResults + 1, row1);
  // The family byte decides whether a 173 or 174 record counts.
  image.SetU8(BlockOffset::kTEKProg174, family);
  return image;
}

TAvgResult Averages(TAvgInstrument instrument, const std::vector<TRecImage>& images,
                    bool ignoreStats = false) {
  // Passes the instrument, whether to ignore the statistics bit, the records and SetOf straight to
  // ComputeAverages.
  return ComputeAverages(instrument, ignoreStats, images, SetOf);
}

TEST(GroupAverage, RoundsSumOverCountPlusFiveHundredthsHalfToEven) {
  struct TCase {
    int64_t Sum;
    int32_t Count;
    int32_t Average;
  };
  for (const TCase& c : std::vector<TCase>{
           {17, 3, 6},   // 5.6667 + 0.05
           {9, 2, 5},    // 4.55
           {89, 20, 4},  // 4.45 + 0.05 is a tie: the even neighbour
           {29, 20, 2},  // 1.5: even is 2
           {49, 20, 2},  // 2.45 + 0.05 = 2.5: even is 2
           {8, 2, 4},    // 4.05
           {0, 4, 0},    // 0.05
           {1, 2, 1},    // 0.55
           {1349, 100, 14},
       }) {
    // 1349 / 100 = 13.49, and adding 0.05 gives 13.54, which rounds to 14.
    EXPECT_EQ(AverageOf(c.Sum, c.Count), c.Average) << c.Sum << " / " << c.Count;
  }
}

// The set, not the program number, decides: DISC takes sets 1, 5 and 9, values takes 2 and 9,
// environment takes only 3, and none of these sets joins Sales. A record whose set the
// questionnaire does not take is not included.
TEST(GroupAverage, InstrumentSetsDecideWhichQuestionnaireARecordJoins) {
  struct TCase {
    int16_t Program;
    bool Disc, Values, Environment;
  };
  for (const TCase& c : std::vector<TCase>{{1, true, false, false},
                                           {2, false, true, false},
                                           {3, false, false, true},
                                           {5, true, false, false},
                                           {6, false, false, false},  // neither
                                           {7, false, false, false},
                                           {8, false, false, false},
                                           {9, true, true, false}}) {
    SCOPED_TRACE(c.Program);
    const std::vector<TRecImage> group{Everything(c.Program)};
    EXPECT_EQ(Averages(TAvgInstrument::Disc, group).Included, c.Disc ? 1 : 0);
    EXPECT_EQ(Averages(TAvgInstrument::Values, group).Included, c.Values ? 1 : 0);
    EXPECT_EQ(Averages(TAvgInstrument::Environment, group).Included, c.Environment ? 1 : 0);
    EXPECT_EQ(Averages(TAvgInstrument::Sales, group).Included, 0);
  }
  // Another kind of record or a program of no known set is nobody.
  TRecImage standard = Everything(1);
  standard.SetKind(kKindStandard);
  // A standard-kind record and a program 0 record are both left out, even with DISC counts
  // present.
  EXPECT_EQ(Averages(TAvgInstrument::Disc, {standard, Everything(0)}).Included, 0);
}

TEST(GroupAverage, MostCountsFiveSixSixAverageToSix) {
  const TAvgResult r = Averages(
      TAvgInstrument::Disc, {Disc(1, {5, 2, 8, 9, 7, 3, 6, 4}), Disc(5, {6, 2, 8, 9, 7, 3, 6, 4}),
                             Disc(9, {6, 2, 8, 9, 9, 3, 6, 5})});
  EXPECT_EQ(r.Included, 3);
  // Most D is 5+6+6 = 17, and 17/3 + 0.05 = 5.72 gives 6; the other Most factors are the same in
  // all three records.
  EXPECT_EQ(r.Most, (std::array<int32_t, 4>{6, 2, 8, 9}));
  EXPECT_EQ(r.Least, (std::array<int32_t, 4>{8, 3, 6, 4}));  // 23/3 = 7.67, 13/3 = 4.38
  // Difference is Most minus Least per factor: 6-8, 2-3, 8-6 and 9-4.
  EXPECT_EQ(r.Difference, (std::array<int32_t, 4>{-2, -1, 2, 5}));
  // Graph III from the difference of the averages, not the average difference.
  for (int f = 1; f <= 4; ++f) {
    const auto at = static_cast<size_t>(f - 1);
    EXPECT_EQ(r.Position1[at], Disc::PlotPosition(1, f, r.Most[at]));
    EXPECT_EQ(r.Position2[at], Disc::PlotPosition(2, f, r.Least[at]));
    // Every difference here lands on graph III's table, so each position has a value.
    EXPECT_EQ(r.Position3[at], Disc::PlotPosition(3, f, r.Difference[at]));
    EXPECT_TRUE(r.Position3[at].has_value());
  }
}

TEST(GroupAverage, StatisticsBitSkipsUnlessIgnored) {
  const std::vector<TRecImage> group{Disc(1, {4, 4, 4, 4, 4, 4, 4, 4}),
                                     Disc(1, {6, 6, 6, 6, 6, 6, 6, 6}),
                                     Disc(1, {20, 0, 0, 0, 0, 0, 0, 20}, false)};
  const TAvgResult counted = Averages(TAvgInstrument::Disc, group, false);
  EXPECT_EQ(counted.Included, 2);
  EXPECT_EQ(counted.Skipped, 1);
  // The two ticked records average (4+6)/2 = 5.
  EXPECT_EQ(counted.Most[0], 5);
  const TAvgResult all = Averages(TAvgInstrument::Disc, group, true);
  EXPECT_EQ(all.Included, 3);
  EXPECT_EQ(all.Skipped, 0);
  EXPECT_EQ(all.Most[0], 10);  // 30 / 3 + 0.05
  // A record outside the questionnaire is not skipped for it.
  const TAvgResult values = Averages(TAvgInstrument::Values, group, false);
  // Program 1 records are not of a values set, so none of them counts as skipped either.
  EXPECT_EQ(values.Included + values.Skipped, 0);
}

TEST(GroupAverage, DamagedRecordsAreCountedAndLeftOut) {
  // 22 "Most" D lies off the plotting table; a difference of 21 too.
  const std::vector<TRecImage> disc{Disc(1, {22, 0, 0, 0, 0, 0, 0, 0}),
                                    Disc(1, {21, 0, 0, 0, 0, 0, 0, 0}),
                                    Disc(1, {3, 3, 3, 3, 3, 3, 3, 3})};
  const TAvgResult d = Averages(TAvgInstrument::Disc, disc);
  // Only the third record is averaged, so Most D is exactly 3.
  EXPECT_EQ(d.Included, 1);
  EXPECT_EQ(d.Damaged, 2);
  EXPECT_EQ(d.Most[0], 3);
  // An environment total off 14..56 (not answered) is left out as well.
  TRecImage unanswered = Respondent(3);
  TRecImage answered = Respondent(3);
  for (size_t f = 0; f < 4; ++f)
    answered.SetU8(BlockOffset::kHABScores + f, static_cast<uint8_t>(14 + 14 * f));
  const TAvgResult e = Averages(TAvgInstrument::Environment, {unanswered, answered});
  EXPECT_EQ(e.Included, 1);
  EXPECT_EQ(e.Damaged, 1);
  EXPECT_EQ(e.EnvironmentTotals, (std::array<int32_t, 4>{14, 28, 42, 56}));
  // Positions run from 100 at a total of 14 down to 0 at 56, so 28 gives 67 and 42 gives 33.
  EXPECT_EQ(e.Environment.Position, (std::array<int, 4>{100, 67, 33, 0}));
  EXPECT_EQ(e.Environment.Dominant, 1);
}

TEST(GroupAverage, ValuesRankedAndLevelledFromTheAverageTotals) {
  TRecImage a = Respondent(2);
  // Programs 2 and 9 are both values sets, so both records count.
  TRecImage b = Respondent(9);
  const std::array<uint8_t, 6> ta{60, 30, 40, 50, 35, 25};
  const std::array<uint8_t, 6> tb{61, 31, 40, 52, 36, 20};
  for (size_t d = 0; d < 6; ++d) {
    a.SetU8(BlockOffset::kRHOScores + d, ta[d]);
    b.SetU8(BlockOffset::kRHOScores + d, tb[d]);
  }
  const TAvgResult r = Averages(TAvgInstrument::Values, {a, b});
  // Each average adds 0.05 and rounds: 121/2 = 60.5 gives 61, 61/2 = 30.5 gives 31, then 40, 102/2
  // gives 51, 71/2 = 35.5 gives 36, and 45/2 = 22.5 gives 23.
  EXPECT_EQ(r.ValueTotals, (std::array<int32_t, 6>{61, 31, 40, 51, 36, 23}));
  // Rank orders the averaged totals from the highest down: 61 first, then 51, 40, 36, 31 and 23.
  EXPECT_EQ(r.Values.Rank, (std::array<int, 6>{1, 5, 3, 2, 4, 6}));
  EXPECT_EQ(r.Values.Level, (std::array<int, 6>{1, 4, 3, 2, 3, 4}));
}

// A 173 or 174 record counts only when its family byte is 1, so the 173 record with 0 is dropped
// without counting as skipped, while program 73 counts without the byte. Row 1 category 1 averages
// the included 174, 73 and 173 records.
TEST(GroupAverage, SalesRecordsOf173And174CountOnlyAsThatFamily) {
  const std::vector<TRecImage> group{Sales(173, 0, 90), Sales(174, 1, 40), Sales(73, 0, 61),
                                     Sales(173, 1, 20)};
  const TAvgResult r = Averages(TAvgInstrument::Sales, group);
  EXPECT_EQ(r.Included, 3);
  EXPECT_EQ(r.Skipped, 0);
  EXPECT_EQ(r.SalesProgram, 174);    // the first included record's
  EXPECT_EQ(r.SalesRows[0][0], 40);  // 121 / 3 = 40.33
  EXPECT_EQ(r.SalesRows[0][1], 40);
  EXPECT_EQ(r.SalesRows[1][0], 0);
}

// Codes 1..4 each name an instrument, and each name maps back to it; code 0, and DISC in that
// spelling, map to none. SkippedLine is empty when nothing was skipped.
TEST(GroupAverage, InstrumentNamesAndCodes) {
  for (int32_t code = 1; code <= 4; ++code) {
    const std::optional<TAvgInstrument> instrument = AvgInstrumentOfCode(code);
    ASSERT_TRUE(instrument.has_value());
    EXPECT_EQ(AvgInstrumentOfName(AvgInstrumentName(*instrument)), instrument);
  }
  EXPECT_FALSE(AvgInstrumentOfCode(0).has_value());
  EXPECT_FALSE(AvgInstrumentOfName("DISC").has_value());
  EXPECT_EQ(SkippedLine(0, nullptr), "");
  EXPECT_EQ(SkippedLine(2, nullptr), "Records left out: 2 (Statistics box not ticked)");
}

// --- The page ----------------------------------------------------------------

struct TText {
  int64_t Page = 0;
  std::string Text;
};

// Drives TAvgGraphReport onto a recording device: empty settings with eighteen Arial font slots, a
// small program list, and a device whose recorded lines Ops parses back into drawing operations.
class TReportRig {
 public:
  // settings_ is declared before report, so it is built first and can be handed to report in the
  // initialiser list.
  TReportRig() : settings_(Cfg2::CreateEmpty, "", 0), report(0, report::TConfigInfo{}, settings_) {
    for (int slot = 1; slot <= 18; ++slot) {
      settings_.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot), "\"Arial\",11,,0");
    }
    // Without the count scale every number on a DISC page is a tally figure.
    settings_.WriteString("ORBGRAPH", "PLOTPOINTS", "FALSE");
    auto program = [](int16_t number, int set) {
      auto p = std::make_shared<TProgInfo>();
      p->Number = number;
      p->InstrumentSet = set;
      p->Name = "Program " + std::to_string(number);
      return p;
    };
    // Programs 1, 2, 3, 73 and 6 belong to sets 1, 2, 3, 4 and 6: one per questionnaire, plus one
    // that joins none.
    programs = TProgList::FromPrograms(
        {program(1, 1), program(2, 2), program(3, 3), program(73, 4), program(6, 6)}, 0, 0);
    report.SetDevice(device);
  }

  bool Run(TAvgInstrument instrument, std::vector<TRecImage> images, const std::string& title) {
    // The iterator is kept as a member because the job holds only a pointer to it through Start
    // and Build.
    iterator = report::TMemoryIterator(std::move(images));
    TAvgGraphJob job;
    job.Instrument = instrument;
    job.Title = title;
    job.Iterator = &iterator;
    job.Programs = programs.get();
    // Start and Build must both succeed; when either fails, the tests read the reason from
    // ErrorText.
    return report.Start(&job) && report.Build();
  }

  std::vector<render::TOp> Ops() const {
    std::vector<render::TOp> ops;
    for (const std::string& line : device.Lines()) ops.push_back(render::ParseOpLine(line));
    return ops;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const render::TOp& op : Ops()) {
      // Only text operations with nonempty text are kept, so Drew matches a whole drawn string,
      // not part of one.
      if (op.Has("op") && op.Text("op") == "text" && !op.Text("text").empty()) {
        texts.push_back(op.Text("text"));
      }
    }
    return texts;
  }
  bool Drew(const std::string& text) const {
    for (const std::string& t : Texts()) {
      if (t == text) return true;
    }
    return false;
  }
  int64_t Count(const std::string& opName) const {
    int64_t n = 0;
    // Counts the operations whose "op" field equals the name, such as circle or begin_page.
    for (const render::TOp& op : Ops()) n += op.Has("op") && op.Text("op") == opName ? 1 : 0;
    return n;
  }

 private:
  Cfg2::TSectionedConfigFile settings_;

 public:
  std::unique_ptr<TProgList> programs;
  report::TMemoryIterator iterator;
  render::TRecordDevice device;
  TAvgGraphReport report;
};

// For each instrument the group holds one record of set 6, which joins nothing, and one of the
// instrument's own set with the statistics box unticked. None is averaged, so the page states N=0
// and the skipped record, and draws no graph.
TEST(GroupAverageReport, NoneIncludedStatesZeroAndDrawsNoGraph) {
  for (const TAvgInstrument instrument : {TAvgInstrument::Disc, TAvgInstrument::Values,
                                          TAvgInstrument::Environment, TAvgInstrument::Sales}) {
    SCOPED_TRACE(std::string(AvgInstrumentName(instrument)));
    TReportRig rig;
    // One record of set 6 (nobody's) and one without the statistics bit.
    TRecImage skipped = Everything(1);
    // Programs 1, 2, 3 and 73 pick a set the instrument takes, so the unticked record counts as
    // skipped and not as foreign.
    skipped.SetProgNo(instrument == TAvgInstrument::Disc          ? 1
                      : instrument == TAvgInstrument::Values      ? 2
                      : instrument == TAvgInstrument::Environment ? 3
                                                                  : 73);
    skipped.SetStatusBit(kStatusIncludeInStatistics, false);
    ASSERT_TRUE(rig.Run(instrument, {Everything(6), skipped}, "Sales Team"))
        << rig.report.ErrorText();
    EXPECT_EQ(rig.report.Result().Included, 0);
    EXPECT_TRUE(rig.Drew("Sales Team"));
    EXPECT_TRUE(rig.Drew("N=0"));
    EXPECT_TRUE(rig.Drew("Records left out: 1 (Statistics box not ticked)"));
    EXPECT_EQ(rig.Count("begin_page"), 1);
    // No graph: no plotted points, bars or graph captions.
    EXPECT_EQ(rig.Count("circle"), 0);
    EXPECT_FALSE(rig.Drew("Graph I"));
    EXPECT_FALSE(rig.Drew("Score"));
  }
}

TEST(GroupAverageReport, DiscGraphsLabelledWithTheNumberAveragedAndTheSkipped) {
  TReportRig rig;
  // Three ticked set 1 records are averaged, an unticked one is skipped, and the set 6 record is
  // ignored.
  ASSERT_TRUE(rig.Run(TAvgInstrument::Disc,
                      {Disc(1, {5, 2, 8, 9, 7, 3, 6, 4}), Disc(1, {6, 2, 8, 9, 7, 3, 6, 4}),
                       Disc(1, {6, 2, 8, 9, 9, 3, 6, 5}), Disc(1, {1, 1, 1, 1, 1, 1, 1, 1}, false),
                       Disc(6, {1, 1, 1, 1, 1, 1, 1, 1})},
                      ""))
      << rig.report.ErrorText();
  // Without a title the section's own.
  EXPECT_TRUE(rig.Drew("Group Average"));
  EXPECT_TRUE(rig.Drew("N=3"));
  EXPECT_TRUE(rig.Drew("Records left out: 1 (Statistics box not ticked)"));
  EXPECT_TRUE(rig.Drew("Graph III"));
  // Four points per graph; the tally shows the averages and the difference.
  EXPECT_EQ(rig.Count("circle"), 12);
  // 6, 8 and 9 are averages, and -2 and 5 are differences.
  for (const char* figure : {"6", "8", "9", "-2", "5"}) EXPECT_TRUE(rig.Drew(figure)) << figure;
  EXPECT_EQ(rig.Count("begin_page"), 1);
}

TEST(GroupAverageReport, NoSkippedLineWhenNothingWasSkipped) {
  TReportRig rig;
  // Both records are of set 3 and ticked, so no line about left-out records may appear.
  ASSERT_TRUE(rig.Run(TAvgInstrument::Environment, {Everything(3), Everything(3)}, "Plant"));
  EXPECT_TRUE(rig.Drew("N=2"));
  EXPECT_TRUE(rig.Drew("Work Environment"));
  // One point for each of the four environment factors makes four circles.
  EXPECT_EQ(rig.Count("circle"), 4);
  for (const std::string& t : rig.Texts()) EXPECT_EQ(t.find("Records left out"), std::string::npos);
}

TEST(GroupAverageReport, ValuesGraphShowsTheAverageTotals) {
  TReportRig rig;
  TRecImage a = Respondent(2);
  TRecImage b = Respondent(2);
  for (size_t d = 0; d < 6; ++d) {
    a.SetU8(BlockOffset::kRHOScores + d, static_cast<uint8_t>(30 + d));
    b.SetU8(BlockOffset::kRHOScores + d, static_cast<uint8_t>(33 + d));
  }
  ASSERT_TRUE(rig.Run(TAvgInstrument::Values, {a, b}, "Office"));
  EXPECT_TRUE(rig.Drew("N=2"));
  for (int total = 32; total <= 37; ++total) {
    EXPECT_TRUE(rig.Drew(std::to_string(total))) << total;  // 31.5 + 0.05 and so on
  }
  // The page also draws the name of a value, here Traditional.
  EXPECT_TRUE(rig.Drew("Traditional"));
}

TEST(GroupAverageReport, SalesGraphOfTheThreeAverageRowsWithTheKeysCategories) {
  const TTempDir home;
  // Writes a key for program 73 with two categories lettered X and Y, under the directory the
  // report is pointed at through ProgramDir.
  home.Write("System/TEKKEY.DAT",
             "[GENERAL73]\r\nMAXQ=2\r\nMAXCATS=2\r\nCATLETTERS=XY\r\n[CATEGORIES73]\r\n"
             "Opening\r\nClosing\r\n[ANSWERS73]\r\n12341\r\n43212\r\n");
  TReportRig rig;
  rig.report.Context.ProgramDir = home.Path() + "/";
  TRecImage a = Respondent(73);
  // The second record is unticked, so N is 1 and the left-out line appears.
  TRecImage b = Respondent(73, false);
  // Rows 1..3 of two categories and the summary in column 3.
  const std::array<std::array<uint8_t, 3>, 3> rows{{{50, 70, 60}, {80, 90, 85}, {15, 35, 25}}};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) a.SetU8(BlockOffset::kTEKResults + 8 * r + c, rows[r][c]);
  }
  ASSERT_TRUE(rig.Run(TAvgInstrument::Sales, {a, b}, "Field Sales")) << rig.report.ErrorText();
  EXPECT_TRUE(rig.Drew("Field Sales"));
  EXPECT_TRUE(rig.Drew("Records left out: 1 (Statistics box not ticked)"));
  EXPECT_TRUE(rig.Drew("Most effective answer first   N=1"));
  EXPECT_TRUE(rig.Drew("Least effective answer last   N=1"));
  // The column headings come from the key's letters plus Total, and the legend pairs each letter
  // with its category name. 85 and 25 are the summaries of rows 2 and 3, taken from column 3.
  for (const char* heading : {"X", "Y", "Total", "X=Opening", "Y=Closing", "85", "25"}) {
    EXPECT_TRUE(rig.Drew(heading)) << heading;
  }
  // No column uses a letter the key does not give.
  EXPECT_FALSE(rig.Drew("P"));
}

TEST(GroupAverageReport, SalesWithoutAKeyIsRefused) {
  TReportRig rig;  // no installation: no key
  // Without a key file the Sales report fails, and its error mentions no categories.
  EXPECT_FALSE(rig.Run(TAvgInstrument::Sales, {Respondent(73)}, ""));
  EXPECT_NE(rig.report.ErrorText().find("no categories"), std::string::npos);
}

}  // namespace
}  // namespace group

namespace group {
namespace {

TEST(GroupAverageSettings, TitleHistoryKeepsEightMostRecentFirst) {
  Cfg2::TSectionedConfigFile settings(Cfg2::CreateEmpty, "", 0);
  EXPECT_TRUE(AvgGraphTitles(settings).empty());
  // Titles are trimmed and kept most recent first, at most eight. After nine titles, repeating
  // Team 5 moves it to the top once and Team 1 falls off; a blank title changes nothing.
  for (int n = 1; n <= 9; ++n) RememberAvgGraphTitle(settings, "Team " + std::to_string(n));
  RememberAvgGraphTitle(settings, "  Team 5 ");  // again: moves to the top, once
  RememberAvgGraphTitle(settings, "   ");        // blank: nothing
  EXPECT_EQ(AvgGraphTitles(settings),
            (std::vector<std::string>{"Team 5", "Team 9", "Team 8", "Team 7", "Team 6", "Team 4",
                                      "Team 3", "Team 2"}));
  // Bare lines of a hand-written section are titles too.
  settings.WriteSection(kAvgTitlesSection, {"Plant North", "TITLE2=Plant South", ""});
  // A bare line and a KEY=value line each give a title, and the empty line is skipped.
  EXPECT_EQ(AvgGraphTitles(settings), (std::vector<std::string>{"Plant North", "Plant South"}));
  // The stored instrument, DISC for anything unknown.
  EXPECT_EQ(StoredAvgInstrument(settings), TAvgInstrument::Disc);
  // Code 4 maps to Sales, while 7 names no instrument and falls back to DISC.
  settings.WriteInteger(kAvgOptions, kAvgInstrumentKey, 4);
  EXPECT_EQ(StoredAvgInstrument(settings), TAvgInstrument::Sales);
  settings.WriteInteger(kAvgOptions, kAvgInstrumentKey, 7);
  EXPECT_EQ(StoredAvgInstrument(settings), TAvgInstrument::Disc);
}

}  // namespace
}  // namespace group
