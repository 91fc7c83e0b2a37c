// The candidate summary on the recording device: range choice and the model
// alignment's region penalty, the inconclusive page, hidden scores, the
// interchange document's defaults and choices, the values and wheel lines,
// a page that always fits, and benchmarks that fail before anything is drawn.
// Also the action plan's "$" values taken from the interchange document.

#include "report/RptConcord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "SectionRig.h"
#include "interchange/XML.h"
#include "render/OpsDump.h"

namespace report {
namespace {

// D has three ranges (70, 40, 0); I has one that only a position of 90 or
// more reaches; S's second range has no FLOOR, so its third is never read;
// C has none.
constexpr const char* kRanges = R"(<BENCHMARK1>
  <NAME>Test Role</NAME>
  <D><RANGES>
    <RANGE1><FLOOR>70</FLOOR><POINTS>20</POINTS><NOTE>D one</NOTE></RANGE1>
    <RANGE2><FLOOR>40</FLOOR><POINTS>10</POINTS><NOTE>D two</NOTE></RANGE2>
    <RANGE3><FLOOR>0</FLOOR><POINTS>3</POINTS><NOTE>D three</NOTE></RANGE3>
  </RANGES></D>
  <I><RANGES><RANGE1><FLOOR>90</FLOOR><POINTS>7</POINTS><NOTE>I one</NOTE></RANGE1></RANGES></I>
  <S><RANGES>
    <RANGE1><FLOOR>80</FLOOR><POINTS>1</POINTS></RANGE1>
    <RANGE2><POINTS>50</POINTS></RANGE2>
    <RANGE3><FLOOR>0</FLOOR><POINTS>50</POINTS></RANGE3>
  </RANGES></S>
</BENCHMARK1>)";

// Each row traces MatchRange over kRanges. Ranges are tried in order and the first whose FLOOR is
// at or below the position wins: D at 69 misses RANGE1's 70 and takes RANGE2 (10 points, "D two").
// A miss reports range 0, 0 points and an empty note. S at 79 stops at RANGE2, which has no FLOOR,
// so RANGE3's floor of 0 is never tried. C has no RANGES and never matches.
TEST(CandidateScoring, TheFirstRangeWhoseFloorIsReachedCounts) {
  const xml::TDocument doc(kRanges);
  const xml::TElement& benchmark = *doc.Find("BENCHMARK1");
  // One row per letter and position, holding the expected match flag, the 1-based range number,
  // the points and the note.
  const struct {
    char Letter;
    int32_t Position;
    bool Matched;
    int32_t Range;
    int32_t Points;
    const char* Note;
  } cases[] = {
      {'D', 100, true, 1, 20, "D one"}, {'D', 70, true, 1, 20, "D one"},
      {'D', 69, true, 2, 10, "D two"},  {'D', 40, true, 2, 10, "D two"},
      {'D', 39, true, 3, 3, "D three"}, {'D', 0, true, 3, 3, "D three"},
      {'I', 90, true, 1, 7, "I one"},   {'I', 89, false, 0, 0, ""},
      {'S', 80, true, 1, 1, ""},        {'S', 79, false, 0, 0, ""},  // stops at RANGE2
      {'C', 50, false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // The rows look alike in a failure message, so the trace names the letter and position of the
    // failing row.
    SCOPED_TRACE(std::string(1, c.Letter) + " at " + std::to_string(c.Position));
    const TRangeMatch match = MatchRange(benchmark, c.Letter, c.Position);
    EXPECT_EQ(match.Matched, c.Matched);
    EXPECT_EQ(match.Range, c.Range);
    EXPECT_EQ(match.Points, c.Points);
    EXPECT_EQ(match.Note, c.Note);
  }
  // RangePoints sums the four factors in D, I, S, C order: 69 gives D's RANGE2 (10), 95 reaches
  // I's 90 floor (7), 85 gives S's RANGE1 (1) and C matches nothing (0), for 18.
  EXPECT_EQ(RangePoints(benchmark, {69, 95, 85, 10}), 10 + 7 + 1);
  EXPECT_EQ(RangePoints(benchmark, {5, 5, 5, 5}), 3);
}

// ModelAlignment takes 5 off only for regions 5 through 8 and never returns less than zero. 30
// points in region 4 or 9 stay 30, and in region 5 they become 25. 3 points in region 8 clamp to
// 0, and -4 points in region 2 also come back as 0, outside the penalty band.
TEST(CandidateScoring, RegionsFiveToEightCostFivePointsNeverBelowZero) {
  const struct {
    int32_t Points;
    int32_t Region;
    int32_t Alignment;
  } cases[] = {{30, 0, 30}, {30, 1, 30}, {30, 4, 30}, {30, 5, 25}, {30, 6, 25}, {30, 7, 25},
               {30, 8, 25}, {30, 9, 30}, {5, 5, 0},   {3, 8, 0},   {0, 6, 0},   {-4, 2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ModelAlignment(c.Points, c.Region), c.Alignment)
        << c.Points << " points, region " << c.Region;
  }
}

// IsInconclusive holds when the wheel position is 0, or when all four positions lie in 40..60 with
// both ends included. A single 39 or 61 makes the result conclusive. Wheel 0 is inconclusive even
// with widely spread positions.
TEST(CandidateScoring, InconclusiveWithoutAWheelPositionOrWithAllFourIn40To60) {
  const struct {
    int32_t Wheel;
    std::array<int16_t, 4> Positions;
    bool Inconclusive;
  } cases[] = {
      {7, {47, 46, 42, 52}, true},  {7, {40, 60, 40, 60}, true}, {7, {39, 50, 50, 50}, false},
      {7, {50, 50, 50, 61}, false}, {0, {10, 90, 20, 80}, true}, {19, {28, 38, 74, 57}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInconclusive(c.Wheel, c.Positions), c.Inconclusive)
        << c.Wheel << ": " << c.Positions[0] << " " << c.Positions[1] << " " << c.Positions[2]
        << " " << c.Positions[3];
  }
}

// Graph positions whose wheel regions record show gives: natural
// [28, 38, 74, 57] lies in region 5, [66, 73, 23, 33] in region 2.
TRespondentScores Scores(std::array<int16_t, 4> adapted, std::array<int16_t, 4> natural) {
  TRespondentScores scores;
  scores.HasDisc = true;
  // Graph 0 holds the adapted positions and graph 1 the natural ones, the same order
  // ScoreCandidate is checked against below.
  scores.Graphs.Graphs[0].Position = adapted;
  scores.Graphs.Graphs[1].Position = natural;
  // Each High flag uses a midline of 50, so a position of exactly 50 counts as high.
  for (size_t f = 0; f < 4; ++f) {
    scores.Graphs.Graphs[0].High[f] = adapted[f] >= 50;
    scores.Graphs.Graphs[1].High[f] = natural[f] >= 50;
  }
  return scores;
}

TEST(CandidateScoring, CoreIsGraphTwoPerformanceGraphOneAlignmentAdjustedForTheRegion) {
  const xml::TDocument doc(kRanges);
  const xml::TElement& benchmark = *doc.Find("BENCHMARK1");
  // Region 5: D 28 -> 3, I 38 -> 0, S 74 -> 0 (search ends), C 0.
  const TCandidateScores five =
      ScoreCandidate(benchmark, Scores({95, 95, 85, 0}, {28, 38, 74, 57}));
  // The region is taken from the natural positions of graph 1.
  EXPECT_EQ(five.Region, 5);
  EXPECT_FALSE(five.Inconclusive);
  EXPECT_EQ(five.CoreBehavior, 3);
  // Performance reads graph 0: D 95 gives 20, I 95 gives 7, S 85 gives 1 and C none, for 28.
  EXPECT_EQ(five.Performance, 20 + 7 + 1);
  // The core's 3, less region 5's penalty of 5, clamps to 0.
  EXPECT_EQ(five.ModelAlignment, 0);
  // Factors[0] carries the note of D's range as matched on the natural graph.
  EXPECT_EQ(five.Factors[0].Note, "D three");
  // Region 2: D 66 -> 10; no penalty.
  const TCandidateScores two = ScoreCandidate(benchmark, Scores({0, 0, 0, 0}, {66, 73, 23, 33}));
  EXPECT_EQ(two.Region, 2);
  EXPECT_EQ(two.CoreBehavior, 10);
  // With every adapted position at 0, only D's floor-0 RANGE3 matches, worth 3.
  EXPECT_EQ(two.Performance, 3);
  // Region 2 is outside 5..8, so the alignment equals the core's 10.
  EXPECT_EQ(two.ModelAlignment, 10);
}

// Both a FLOOR that is not a number and a POINTS with a fraction make MatchRange throw
// EBenchmarkError.
TEST(CandidateScoring, ARangeValueThatIsNoNumberIsAnError) {
  for (const char* text : {"<B><D><RANGES><RANGE1><FLOOR>high</FLOOR></RANGE1></RANGES></D></B>",
                           "<B><D><RANGES><RANGE1><FLOOR>10</FLOOR><POINTS>4.5</POINTS></RANGE1>"
                           "</RANGES></D></B>"}) {
    const xml::TDocument doc(text);
    EXPECT_THROW(MatchRange(*doc.Find("B"), 'D', 50), EBenchmarkError) << text;
  }
  const xml::TDocument blanks(
      "<B><D><RANGES><RANGE1><FLOOR> 10 </FLOOR><POINTS>-2</POINTS>"
      "</RANGE1></RANGES></D></B>");
  // Blanks around a number are accepted, so " 10 " reads as 10. Position 50 reaches that floor and
  // the negative points come back unclamped.
  EXPECT_EQ(MatchRange(*blanks.Find("B"), 'D', 50).Points, -2);
}

// --- The page ----------------------------------------------------------------

// A two-benchmark document in the section's "|" part, notes named after
// their paths so the page shows which were chosen.
std::string Notes(const std::string& letter, int benchmark) {
  // Each letter gets RANGE1 (floor 50, 10 points) and RANGE2 (floor 0, worth the benchmark's
  // number). Benchmark 2's low range therefore scores 2, which tells the benchmarks apart in the
  // box numbers. HIGH/LOW notes, two zones and two subheadings follow.
  const std::string b = std::to_string(benchmark);
  return "<" + letter + "><RANGES><RANGE1><FLOOR>50</FLOOR><POINTS>10</POINTS><NOTE>" + letter +
         "range1of" + b + "</NOTE></RANGE1><RANGE2><FLOOR>0</FLOOR><POINTS>" + b +
         "</POINTS><NOTE>" + letter + "range2of" + b + "</NOTE></RANGE2></RANGES><NOTES><HIGH>" +
         letter + "high</HIGH><LOW>" + letter + "low</LOW></NOTES><ZONES><Z1>" + letter +
         "zone1</Z1><Z2>" + letter + "zone2</Z2></ZONES></" + letter + "><" + letter + "SUBHEAD>" +
         letter + "heading</" + letter + "SUBHEAD><" + letter + "SUBHEAD2>" + letter +
         "heading2</" + letter + "SUBHEAD2>\n";
}

// `extra` goes right after NAME and is used to add HIDESCORE or repeated subheadings. The RHO
// block lists zones out of order per value, so only the zone matching the record's totals can
// show.
std::string Benchmark(int number, const std::string& extra = "") {
  std::string text = "<BENCHMARK" + std::to_string(number) + "><NAME>Role" +
                     std::to_string(number) + "</NAME>\n" + extra;
  for (const char* letter : {"D", "I", "S", "C"}) text += Notes(letter, number);
  text +=
      "<RHO><WARNINGS><UTI><ZONE3>utiwarning3</ZONE3><ZONE1>utiwarning1</ZONE1></UTI>"
      "<AES><ZONE5>aeswarning5</ZONE5></AES></WARNINGS>\n<NOTES><UTI><ZONE3>utinote3</ZONE3>"
      "<ZONE2>utinote2</ZONE2></UTI><AES><ALL>aesall</ALL><ZONE2>aesnote2</ZONE2>"
      "<ZONE3>aesnote3</ZONE3></AES></NOTES></RHO>";
  return text + "\n</BENCHMARK" + std::to_string(number) + ">\n";
}

// The "|" line opens the section's document part and "]" closes it.
std::string Body(const std::string& benchmarks) {
  // The line after the marker is passed over; the document spans lines (a
  // report text's lines hold at most 1024 bytes).
  return "|\n<?xml version=\"1.0\"?>\n<BENCHMARKS>\n" + benchmarks + "\n</BENCHMARKS>\n]\n";
}

// Loads a CONCORD section and fills a person record and respondent scores whose natural positions
// lie in region 2, with values present. Print runs PrintCandidateSummary. Shows searches every
// drawn text for a substring, and All joins the texts for failure messages.
struct TSummaryRig : TSectionRig {
  explicit TSummaryRig(const std::string& body, const xml::TDocument* info = nullptr) {
    Load({"SECTIONTYPE=CONCORD", "COPYRIGHT=Copyright line"}, body);
    report.Info = info;
    report.Person = {"James Carter", "Bluehill Insurance", "Accounts Clerk", "05-06-2026"};
    // Only adapted D is high. The natural positions give wheel region 2.
    report.Respondent = Scores({80, 10, 10, 10}, {66, 73, 23, 33});  // region 2
    TValuesScores& values = report.Respondent.Values;
    values.Present = true;
    // record show: utilitarian 52 is zone 3, aesthetic 36 zone 2.
    values.Totals = {40, 52, 36, 48, 40, 36};
    values.Order = {4, 3, 1, 6, 2, 5};
  }
  void Print() { PrintCandidateSummary(report); }
  // Matching is by substring, so a value may sit inside a longer drawn line.
  bool Shows(const std::string& text) const {
    for (const TText& t : Texts()) {
      if (t.Text.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string all;
    for (const TText& t : Texts()) all += t.Text + "\n";
    return all;
  }
};

// The numbers of the score boxes, left to right.
std::vector<std::string> BoxNumbers(const TSummaryRig& rig) {
  std::vector<std::pair<int64_t, std::string>> numbers;
  for (const auto& t : rig.Texts()) {
    // Texts drawn at size 26 are taken to be the box numbers.
    if (t.Size == 26) numbers.emplace_back(t.X, t.Text);
  }
  // Sorting the (X, text) pairs puts the boxes in left-to-right order.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> texts;
  for (const auto& n : numbers) texts.push_back(n.second);
  return texts;
}

// Without an interchange document, BENCHMARK1 and the record's own person fields are used.
TEST(CandidateSummary, DefaultsWithoutAnInterchangeDocument) {
  TSummaryRig rig(Body(Benchmark(1) + Benchmark(2)));
  rig.Print();
  EXPECT_EQ(rig.Pages(), 1);
  const std::string all = rig.All();
  for (const char* text :
       {"Role1", "123456", "Accounts Clerk", "James Carter", "05-06-2026", "Core Behavior",
        "Performance", "Model Alignment", "Confidential", "Copyright line", "(Comment)"}) {
    EXPECT_TRUE(rig.Shows(text)) << text << "\n" << all;
  }
  EXPECT_FALSE(rig.Shows("Role2")) << all;
  // Core: natural D 66, I 73 reach range 1 (10 each), S and C range 2 (1
  // each); performance: adapted D 80 (10), I, S, C 10 (1 each); region 2
  // keeps the core's points.
  EXPECT_EQ(BoxNumbers(rig), (std::vector<std::string>{"22", "13", "22"})) << all;
}

// NORM 2 picks BENCHMARK2, and BRANCH, DIVISION, BRAND and POSITION replace the record's values.
TEST(CandidateSummary, TheInterchangeDocumentChoosesTheBenchmarkAndFillsTheFields) {
  const xml::TDocument info(
      "<INFO><NORM>2</NORM><BRANCH>777001</BRANCH><DIVISION>Field Ops</DIVISION>"
      "<BRAND>Bright Brand</BRAND><POSITION>Account Lead</POSITION></INFO>");
  TSummaryRig rig(Body(Benchmark(1) + Benchmark(2)), &info);
  rig.Print();
  const std::string all = rig.All();
  for (const char* text : {"Role2", "777001", "Field Ops", "Bright Brand", "Account Lead",
                           "Drange1of2", "Crange2of2"}) {
    EXPECT_TRUE(rig.Shows(text)) << text << "\n" << all;
  }
  // Every replaced record value, and benchmark 1's notes, must be gone from the page.
  for (const char* text : {"Role1", "123456", "Accounts Clerk", "Drange1of1"}) {
    EXPECT_FALSE(rig.Shows(text)) << text << "\n" << all;
  }
  // Natural: D, I range 1 (10 each), S, C range 2 (2 each); adapted: D range
  // 1, the others range 2.
  EXPECT_EQ(BoxNumbers(rig), (std::vector<std::string>{"24", "16", "24"})) << all;

  // An empty position in the document leaves the record's.
  const xml::TDocument blank("<INFO><NORM>1</NORM><POSITION> </POSITION></INFO>");
  TSummaryRig second(Body(Benchmark(1)), &blank);
  second.Print();
  EXPECT_TRUE(second.Shows("Accounts Clerk")) << second.All();
}

TEST(CandidateSummary, InterchangeTextsAreWrittenInAnsiAndCutAtTheirRules) {
  // The 400-letter branch is far longer than the branch field allows.
  const xml::TDocument info("<INFO><BRANCH>" + std::string(400, 'W') +
                            "</BRANCH><POSITION>Z\xC3\xBCrich Lead</POSITION>"
                            "<LINKID>Caf\xC3\xA9</LINKID></INFO>");
  TSummaryRig rig(Body(Benchmark(1)), &info);
  rig.Print();
  // The drawn texts are recorded in UTF-8: the letter, not its two bytes
  // taken as ANSI letters.
  EXPECT_TRUE(rig.Shows("Z\xC3\xBCrich Lead")) << rig.All();
  // This byte pair would appear if each UTF-8 byte had been read as an ANSI character and encoded
  // again.
  EXPECT_FALSE(rig.Shows("\xC3\x83")) << rig.All();
  std::string branch;
  for (const auto& t : rig.Texts()) {
    if (t.Text.find("WWW") != std::string::npos) branch = t.Text;
  }
  // The branch stops at its rule, well short of the 400 letters given.
  EXPECT_GT(branch.size(), 3u);
  EXPECT_LT(branch.size(), 100u);
  // The action values hold LINKID converted to single-byte ANSI, so its two-byte UTF-8 sequence
  // becomes the one byte "\xE9".
  EXPECT_EQ(InfoActionValues(rig.report)->LinkId, "Caf\xE9");
}

TEST(CandidateSummary, NotesBySideOfTheMidlineZonesValuesAndWheel) {
  TSummaryRig rig(Body(Benchmark(1)));
  rig.Print();
  const std::string all = rig.All();
  // Natural D and I above the midline, S and C below.
  for (const char* text : {"Dhigh", "Ihigh", "Slow", "Clow", "Dzone1", "Czone2", "Dheading",
                           "Cheading2", "Drange1of1", "Srange2of1", "utiwarning3",
                           "The candidate has indicated their drive for money $ is utinote3",
                           "aesall Aesthetic. aesnote2"}) {
    EXPECT_TRUE(rig.Shows(text)) << text << "\n" << all;
  }
  for (const char* text : {"Dlow", "Shigh", "utiwarning1", "aeswarning5", "utinote2"}) {
    EXPECT_FALSE(rig.Shows(text)) << text << "\n" << all;
  }
  EXPECT_TRUE(rig.Shows("Social  Aesthetic  Theoretical  Traditional  Utilitarian  Individual"))
      << all;
  EXPECT_TRUE(rig.Shows("PERSUADER")) << all;
}

TEST(CandidateSummary, InconclusiveReplacesTheScores) {
  const struct {
    std::array<int16_t, 4> Natural;
    const char* Wheel;
  } cases[] = {
      {{47, 46, 42, 52}, "ANALYZER"},  // all four in 40..60, yet placed on the wheel
      {{70, 80, 60, 55}, "N/A"},       // every factor high: no wheel position
  };
  // The first case is inconclusive although it has a wheel position, because all four positions
  // lie in 40..60. The second has no wheel position at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Wheel);
    // Hidden scores keep the notice: the notes are no firm guide then.
    TSummaryRig rig(Body(Benchmark(1, c.Wheel[0] == 'N' ? "<HIDESCORE>1</HIDESCORE>" : "")));
    // The adapted positions stay fixed across both cases, so the natural positions alone decide
    // the notice.
    rig.report.Respondent = Scores({80, 80, 10, 10}, c.Natural);
    rig.Print();
    const std::string all = rig.All();
    EXPECT_TRUE(rig.Shows("INCONCLUSIVE")) << all;
    EXPECT_TRUE(rig.Shows("Accurate analysis cannot be")) << all;
    EXPECT_TRUE(rig.Shows("derived from candidate response.")) << all;
    EXPECT_FALSE(rig.Shows("Core Behavior")) << all;
    EXPECT_FALSE(rig.Shows("Model Alignment")) << all;
    // No size-26 texts are drawn, so no box holds a number.
    EXPECT_TRUE(BoxNumbers(rig).empty()) << all;
    EXPECT_TRUE(rig.Shows("Core Competency Wheel Position:")) << all;
    EXPECT_TRUE(rig.Shows(c.Wheel)) << all;
    EXPECT_EQ(rig.Pages(), 1);
  }
}

// HIDESCORE of 1 or TRUE removes the three boxes and their labels. 0, or no HIDESCORE at all,
// keeps them. The range notes print either way.
TEST(CandidateSummary, HideScoreLeavesTheBoxesOut) {
  const struct {
    const char* Extra;
    bool Boxes;
  } cases[] = {{"<HIDESCORE>1</HIDESCORE>", false},
               {"<HIDESCORE>TRUE</HIDESCORE>", false},
               {"<HIDESCORE>0</HIDESCORE>", true},
               {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Extra);
    TSummaryRig rig(Body(Benchmark(1, c.Extra)));
    rig.Print();
    for (const char* label : {"Core Behavior", "Performance", "Model Alignment"}) {
      EXPECT_EQ(rig.Shows(label), c.Boxes) << label;
    }
    EXPECT_EQ(BoxNumbers(rig).size(), c.Boxes ? 3u : 0u);
    EXPECT_TRUE(rig.Shows("Drange1of1"));  // the notes stay
  }
}

TEST(CandidateSummary, LongNotesStillFitOnePageAboveTheFooter) {
  std::string many;
  // 60 numbered words make each repeated subheading long enough that the page cannot fit at the
  // normal size.
  for (int i = 0; i < 60; ++i) many += "word" + std::to_string(i) + " ";
  std::string extra;
  for (const char* letter : {"D", "I", "S", "C"}) {
    extra += std::string("<") + letter + "SUBHEAD2>" + many + "</" + letter + "SUBHEAD2>\n";
  }
  // Headings given twice: the first of each name is read.
  TSummaryRig rig(Body(Benchmark(1, extra)));
  rig.Print();
  EXPECT_EQ(rig.Pages(), 1);
  // The footer begins at the device's bottom margin, and every other text must stay above it.
  const int32_t footer = rig.device.BottomMargin;
  int64_t lowest = 0;
  // Starts above any real size, so the minimum reflects only the "word" texts.
  int64_t smallest = 100;
  for (const auto& t : rig.Texts()) {
    if (t.Text.starts_with("Copyright line") || t.Text == "Confidential") continue;
    lowest = std::max(lowest, t.Y);
    if (t.Text.starts_with("word")) smallest = std::min(smallest, t.Size);
  }
  EXPECT_LT(lowest, footer);
  EXPECT_LT(smallest, 9);  // the face shrank to make room
}

// Every case must throw before any page or text is drawn. A document that fails to parse throws
// xml::EXmlException, marked here by an empty Message. The others throw EBenchmarkError, whose
// text names the missing path or the bad value. NORM 3 asks for a benchmark that does not exist,
// and a body without a "|" part has no benchmark.
TEST(CandidateSummary, BenchmarksThatCannotBeUsedFailBeforeAnythingIsDrawn) {
  const xml::TDocument third("<INFO><NORM>3</NORM></INFO>");
  const struct {
    std::string Body;
    const xml::TDocument* Info;
    std::string Message;
  } cases[] = {
      {Body(Benchmark(1) + "<BENCHMARK2>"), nullptr, ""},  // does not parse
      {Body(Benchmark(1) + Benchmark(2)), &third, "no BENCHMARKS/BENCHMARK3"},
      {"|\n<?xml?>\n<OTHER><BENCHMARK1/></OTHER>\n]\n", nullptr, "no BENCHMARKS/BENCHMARK1"},
      {Body("<BENCHMARK1><D><RANGES><RANGE1><FLOOR>x</FLOOR></RANGE1></RANGES></D></BENCHMARK1>"),
       nullptr, "D/RANGES/RANGE1/FLOOR \"x\" is not a whole number"},
      {"no part here\n", nullptr, "no benchmark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TSummaryRig rig(c.Body, c.Info);
    try {
      rig.Print();
      // Reaching this line means Print returned without throwing.
      ADD_FAILURE() << "printed";
    } catch (const xml::EXmlException& e) {
      EXPECT_TRUE(c.Message.empty()) << e.what();
    } catch (const EBenchmarkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
      EXPECT_FALSE(c.Message.empty());
    }
    // Pages and texts are checked after either exception, so a half-drawn page would fail here.
    EXPECT_EQ(rig.Pages(), 0);
    EXPECT_TRUE(rig.Texts().empty());
  }
}

// --- The action plan's "$" values ----------------------------------------------

TEST(CandidateSummary, ActionPlanValuesComeFromTheInterchangeDocument) {
  TSectionRig rig;
  // Without an interchange document there are no action values.
  EXPECT_FALSE(InfoActionValues(rig.report).has_value());
  const xml::TDocument info(
      "<INFO><LINKID>NW-7</LINKID><RESPID>R-9</RESPID><RPTUSER1>one</RPTUSER1>"
      "<RPTUSER3>three</RPTUSER3><RPTUSER5>five</RPTUSER5></INFO>");
  rig.report.Info = &info;
  const std::optional<TActionValues> values = InfoActionValues(rig.report);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->LinkId, "NW-7");
  EXPECT_EQ(values->RespId, "R-9");
  // RptUser has five slots, and the RPTUSER numbers not given stay empty.
  const std::vector<std::string> users(std::begin(values->RptUser), std::end(values->RptUser));
  EXPECT_EQ(users, (std::vector<std::string>{"one", "", "three", "", "five"}));

  rig.Load({"SECTIONHEADER=Action Plan"},
           "I\nT $ 0 Code $LINKID for $RESPID by $RPTUSER3 $RPTUSER2.\n]\n");
  rig.device.SelectFont(9);
  PrintActionPlan(rig.report, &*values);
  ASSERT_TRUE(rig.Find("NW-7")) << "not printed";
  // RPTUSER2 is empty, so its place prints as nothing and the following space is kept, giving
  // "three .".
  EXPECT_NE(rig.Find("NW-7")->Text.find("Code NW-7 for R-9 by three ."), std::string::npos)
      << rig.Find("NW-7")->Text;
}

}  // namespace
}  // namespace report
