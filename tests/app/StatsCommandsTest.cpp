// vantora-cli stats as a real program on a fresh copy of the demo
// installation with a small group of our own: exit codes, the JSON figures
// read back with Python's json module, the PDF checked with qpdf and
// pdftotext, and the drawing operations holding each table line in Courier.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "support/Python.h"
#include "support/RunProgram.h"

namespace {

using testsupport::FilesIn;
using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::RunPython;
using testsupport::TProgramRun;

// Each test starts from the base fixture's demo installation plus four records of its own. Only
// three of those records are counted in statistics, so the expected figures below are small enough
// to work out by hand.
class StatsCli : public testsupport::TDemoCliTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, because Add depends on dir_ and Cli from the base fixture.
    TDemoCliTest::SetUp();
    // Two men with Most D 20, I 1, S 2, C 1 and a woman with D 5, I 10, S 5,
    // C 4, counted in statistics, and a man who is not.
    men_ = {Add("Adams", "M", "20,1,2,1,1,3,10,10", true),
            Add("Baker", "M", "20,1,2,1,1,3,10,10", true)};
    // Clark's D, I, S and C lead the men's by the opposite factors. The men are high only in D,
    // and she is high in I, S and C, which gives the 2-to-1 splits checked later.
    woman_ = Add("Clark", "F", "5,10,5,4,6,4,7,7", true);
    // Dixon is added without --include, so he is the one record that shows up as excluded unless
    // --ignore-stats is given.
    uncounted_ = Add("Dixon", "M", "10,5,6,3,3,4,8,9", false);
  }

  // Makes a record file with 'record new', then stores it with 'db add', and returns the last line
  // that db add printed as the record's id. A failing step is recorded as a test failure but does
  // not stop the test. Empty output gives an empty id.
  std::string Add(const std::string& last, const std::string& sex, const std::string& scores,
                  bool include) {
    const std::string file = dir_.File(last + ".rec");
    std::vector<std::string> args{"record",   "new",    "--program", "1",     "--first",
                                  "Pat",      "--last", last,        "--sex", sex,
                                  "--scores", scores,   "-o",        file};
    // --include is the only difference between the counted records and Dixon.
    if (include) args.push_back("--include");
    const TProgramRun made = Cli(args);
    EXPECT_EQ(made.Code, 0) << made.Err;
    const TProgramRun added = Cli({"db", "add", file});
    EXPECT_EQ(added.Code, 0) << added.Err;
    const std::vector<std::string> ids = Lines(added.Out);
    return ids.empty() ? "" : ids.back();
  }

  // The order is fixed as men, woman, then the uncounted record, so tests can pick members by
  // index.
  std::vector<std::string> Group() const { return {men_[0], men_[1], woman_, uncounted_}; }

  // args is taken by value, so putting the verb first leaves the caller's vector unchanged.
  TProgramRun Stats(std::vector<std::string> args) const {
    args.insert(args.begin(), "stats");
    return Cli(args);
  }

  // Python's reading of a JSON text: the value of `expression` over d.
  std::string Json(const std::string& text, const std::string& expression) const {
    // Every call writes the same file and overwrites it. The expression is pasted inside
    // print(...), so a comma-separated expression prints its values separated by spaces, ending in
    // a newline, as in "1 1\n".
    const std::string file = dir_.Write("stats.json", text);
    return RunPython(
        "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(" + expression + ")\n", {file});
  }

  std::vector<std::string> men_;
  std::string woman_;
  std::string uncounted_;
};

// Every case must exit with 2 and print nothing on stdout.
TEST_F(StatsCli, BadArgumentsExitTwoAndWriteNothing) {
  const std::vector<std::vector<std::string>> cases{
      {"--out", out_},
      {"--out", out_, "--report", "pie", "--all"},
      {"--out", out_, "--report", "window", "--ignore-stats", "--all"},
      {"--out", out_, "--groups", "total,kids", "--all"},
      {"--out", out_, "--all", "--saved", "HIGH D"},
      {"--out", out_, "--all", "--program", "x"},
      {"--out", out_, "--all", "--program", "30000"},
      {"--out", out_, "--all", "--bogus"},
      {"--out", out_, "not-a-recid"},
      {"--out", out_, "--format", "svg", "--all"},
      {"--out", out_, "--all", "--search", dir_.Write("bad.def", "no such field = 3\n")},
  };
  for (const std::vector<std::string>& args : cases) {
    const TProgramRun run = Stats(args);
    EXPECT_EQ(run.Code, 2) << args[2] << " " << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
  }
  // The output directory is checked once, after all cases, so a file written by any one of them
  // fails the test.
  EXPECT_TRUE(FilesIn(out_).empty());
}

TEST_F(StatsCli, UnknownAndEmptySelections) {
  const std::string nobody = "00000000000000AB";
  // An unknown record is named and left out; the others are reported, exit 1.
  TProgramRun run = Stats({"--json", "--report", "window", nobody, woman_});
  // An unknown id does not stop the run: the rest are reported, but the exit code is still 1.
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, nobody)) << run.Err;
  // Only Clark is selected and counted: "1 1".
  EXPECT_EQ(Json(run.Out, "d['selected'], d['groups']['total']['count']"), "1 1\n");
  run = Stats({"--out", out_, "--report", "window", nobody, woman_});
  EXPECT_EQ(run.Code, 1);
  // Even with an unknown id, the report file is written.
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"statistics.pdf"});
  // Nothing selected: exit 1, nothing written.
  std::filesystem::remove_all(out_);
  // With only the unknown id, nothing is left to report.
  run = Stats({"--out", out_, nobody});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_TRUE(FilesIn(out_).empty());
  // Narrowed by a program none of them has.
  run = Stats({"--out", out_, "--program", "3", woman_});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(FilesIn(out_).empty());
}

// A saved search, a definition file and --program select what 'search run'
// and 'db list' select.
TEST_F(StatsCli, SelectionsAgreeWithTheSearchVerbs) {
  const std::string def = dir_.Write("er.txt", ":A000:G013\n\t:A000:F001:T009:V002eR\n");
  // Pairs stats arguments with the search or listing command whose output line count gives the
  // expected 'selected' figure.
  const struct {
    std::vector<std::string> Stats;
    std::vector<std::string> Listing;
  } cases[] = {
      {{"--saved", "HIGH D"}, {"search", "run", "--saved", "HIGH D"}},
      {{"--search", def}, {"search", "run", def}},
      {{"--search", def, "--program", "1"}, {"search", "run", "--program", "1", def}},
      {{"--all", "--program", "1", "--program", "243"},
       {"search", "run", "--program", "1", "--program", "243", def}},
      {{"--all"}, {"db", "list"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--json"};
    args.insert(args.end(), c.Stats.begin(), c.Stats.end());
    const TProgramRun run = Stats(args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    const TProgramRun listing = Cli(c.Listing);
    ASSERT_EQ(listing.Code, 0) << listing.Err;
    std::size_t expected = Lines(listing.Out).size();
    // Here stats uses --all, which takes every record of the two programs, while the listing
    // applied the definition file. So the expected count becomes the two db list counts added
    // together.
    if (c.Listing.back() == def && c.Stats.front() == "--all") {
      // Every record of the two programs, not only the search's.
      expected = Lines(Cli({"db", "list", "--program", "1"}).Out).size() +
                 Lines(Cli({"db", "list", "--program", "243"}).Out).size();
    }
    // A zero expectation would let an empty selection pass, so each case must match something.
    EXPECT_GT(expected, 0U);
    EXPECT_EQ(Json(run.Out, "d['selected']"), std::to_string(expected) + "\n") << c.Stats[0];
  }
  // Identities in any order and repeated make the same group.
  const std::vector<std::string> group = Group();
  // The first id appears twice, yet only four records are selected, and the output is
  // byte-for-byte the same as with the ids reversed.
  const TProgramRun forward = Stats({"--json", group[0], group[1], group[2], group[3], group[0]});
  const TProgramRun backward = Stats({"--json", group[3], group[2], group[1], group[0]});
  EXPECT_EQ(forward.Out, backward.Out);
  EXPECT_EQ(Json(forward.Out, "d['selected']"), "4\n");
}

TEST_F(StatsCli, JsonFiguresOfTheGroup) {
  std::vector<std::string> args{"--json", "--report", "window"};
  for (const std::string& id : Group()) args.push_back(id);
  const TProgramRun run = Stats(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Four are selected and one is excluded (Dixon). 'selected' counts the excluded record too.
  EXPECT_EQ(Json(run.Out, "d['report'], d['selected'], d['excluded'], d['damaged']"),
            "window 4 1 0\n");
  // Only the three included records are counted: two men and one woman.
  EXPECT_EQ(Json(run.Out, "[d['groups'][g]['count'] for g in ('total', 'male', 'female')]"),
            "[3, 2, 1]\n");
  const std::string graph1 = "d['groups']['total']['graphs'][0]";
  // In the first graph the men are high in D and Clark in I, S and C. This gives counts [2, 1, 1,
  // 1]; 2 of 3 rounds to 67% and 1 of 3 to 33%.
  EXPECT_EQ(Json(run.Out, graph1 + "['high'], " + graph1 + "['high_percent']"),
            "[2, 1, 1, 1] [67, 33, 33, 33]\n");
  // Low is the complement of high for each factor: 3 minus the high count.
  EXPECT_EQ(Json(run.Out, graph1 + "['low'], " + graph1 + "['low_percent']"),
            "[1, 2, 2, 2] [33, 67, 67, 67]\n");
  // D alone is entry 0, I+S+C entry 13.
  EXPECT_EQ(Json(run.Out, graph1 + "['patterns']"),
            "[2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0]\n");
  // By sex, both men fall in pattern entry 0 and Clark in entry 13.
  EXPECT_EQ(Json(run.Out,
                 "d['groups']['male']['graphs'][0]['patterns'][0], "
                 "d['groups']['female']['graphs'][0]['patterns'][13]"),
            "2 1\n");
  // Shapes, sums and the diagonal: once per record and graph.
  EXPECT_EQ(Json(run.Out,
                 "all(len(g['slots']) == 8 and all(len(r) == 8 for r in g['slots']) and "
                 "len(g['patterns']) == 16 and sum(g['patterns']) == 3 and "
                 "sum(g['slots'][p][p] for p in range(8)) == 3 and "
                 "all(g['slots_percent'][p][p] == (100 if g['slots'][p][p] else 0) "
                 "for p in range(8)) "
                 "for g in d['groups']['total']['graphs'])"),
            "True\n");
  // The records without the statistics bit come in with --ignore-stats.
  args[2] = "disc";
  // Element 2 was "window". The disc report with --ignore-stats takes Dixon in: none excluded,
  // three men.
  args.push_back("--ignore-stats");
  const TProgramRun all = Stats(args);
  ASSERT_EQ(all.Code, 0) << all.Err;
  EXPECT_EQ(Json(all.Out, "d['excluded'], d['groups']['male']['count']"), "0 3\n");
}

// Without --ignore-stats and --groups the stored options decide; the
// options file is never written.
TEST_F(StatsCli, StoredOptionsAreTheDefaults) {
  const std::string options = home_ + "/OPTIONS.INI";
  {
    // Appended, so the installation's existing settings stay in the file.
    std::ofstream out(options, std::ios::app);
    out << "[REPORT_OPTIONS]\nIGNORESTATS=1\nSTATSMALE=1\n";
  }
  const auto bytes = [&] {
    std::ifstream in(options, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A byte-for-byte snapshot, compared at the end to show the run never writes the file.
  const std::string before = bytes();
  std::vector<std::string> args{"--json"};
  for (const std::string& id : Group()) args.push_back(id);
  const TProgramRun disc = Stats(args);
  ASSERT_EQ(disc.Code, 0) << disc.Err;
  // With no report named, the stored IGNORESTATS applies, so Dixon is counted.
  EXPECT_EQ(Json(disc.Out, "d['excluded'], d['groups']['male']['count']"), "0 3\n");
  // The window's report has no include-all option.
  args.insert(args.end(), {"--report", "window"});
  const TProgramRun window = Stats(args);
  // For the window report the stored IGNORESTATS has no effect, so the figures are as without it.
  EXPECT_EQ(Json(window.Out, "d['excluded'], d['groups']['male']['count']"), "1 2\n");
  // Only the men's tables are printed.
  std::vector<std::string> print{"--out", out_, "--format", "ops"};
  for (const std::string& id : Group()) print.push_back(id);
  // STATSMALE limits the printed groups; no --groups is given.
  ASSERT_EQ(Stats(print).Code, 0);
  // Collects the group headings and "N = " lines from the text operations, in drawing order.
  const std::string found = RunPython(
      "import json, sys\n"
      "texts = [op['text'] for op in map(json.loads, open(sys.argv[1])) if op.get('op') == "
      "'text']\n"
      "print([t for t in texts if t.startswith('N = ') or t in ('Total', 'Male', 'Female')])\n",
      {out_ + "/statistics-disc.ops"});
  EXPECT_EQ(found, "['Male', 'N = 3']\n");
  EXPECT_EQ(bytes(), before);
}

TEST_F(StatsCli, WheelCountsSumToTheRecordsWithAPosition) {
  for (const std::string report : {"wheel60", "wheel48"}) {
    const TProgramRun run = Stats({"--json", "--report", report, "--all", "--ignore-stats"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The number of wheel positions each report must have.
    const std::string positions = report == "wheel60" ? "60" : "48";
    // For every group, each graph has one entry per position, and the entries plus the 'none'
    // count for that graph equal the group count. A total above 10 shows the demo records are
    // present.
    EXPECT_EQ(Json(run.Out, "all(len(g['graph1']) == " + positions +
                                " and len(g['graph2']) == " + positions +
                                " and sum(g['graph1']) + g['none'][0] == g['count'] and "
                                "sum(g['graph2']) + g['none'][1] == g['count'] "
                                "for g in d['groups'].values()) and d['groups']['total']"
                                "['count'] > 10"),
              "True\n");
  }
  // The values wheel is checked without --ignore-stats. Each of its three rings accounts for every
  // record of the group exactly once.
  const TProgramRun values = Stats({"--json", "--report", "values-wheel", "--all"});
  ASSERT_EQ(values.Code, 0) << values.Err;
  EXPECT_EQ(Json(values.Out,
                 "all(sum(g['first']) == sum(g['second']) == sum(g['third']) == "
                 "g['count'] for g in d['groups'].values()) and "
                 "d['groups']['total']['count'] > 0"),
            "True\n");
}

// The figures drawn at the wheel positions add up to the members with a
// position, as the JSON counts them.
TEST_F(StatsCli, WheelPagesShowTheCounts) {
  for (const std::string report : {"wheel60", "wheel48"}) {
    const std::vector<std::string> group{"--report", report, "--all", "--ignore-stats"};
    std::vector<std::string> args = group;
    args.push_back("--json");
    const TProgramRun json = Stats(args);
    ASSERT_EQ(json.Code, 0) << json.Err;
    args = group;
    // Only the total group is drawn, so the sums read from the drawing can be compared with the
    // total group's JSON.
    args.insert(args.end(), {"--out", out_, "--format", "ops", "--groups", "total"});
    const TProgramRun ops = Stats(args);
    ASSERT_EQ(ops.Code, 0) << ops.Err;
    // Adds up the two numbers of every "a/b" text drawn on the page.
    const std::string drawn = RunPython(
        "import json, re, sys\n"
        "ones = twos = 0\n"
        "for op in map(json.loads, open(sys.argv[1])):\n"
        "    m = re.fullmatch(r'(\\d+)/(\\d+)', op.get('text', '')) if op.get('op') == 'text' "
        "else None\n"
        "    if m: ones += int(m[1]); twos += int(m[2])\n"
        "print(ones, twos)\n",
        {out_ + "/" + report + ".ops"});
    // Both sides print "x y\n", so they can be compared as strings.
    EXPECT_EQ(drawn, Json(json.Out,
                          "sum(d['groups']['total']['graph1']), "
                          "sum(d['groups']['total']['graph2'])"));
    // Rules out a match where both sides are zero.
    EXPECT_NE(drawn, "0 0\n");
  }
}

// The table lines as the statistics print them, from the JSON figures.
std::string FactorLine(const std::string& letter, const std::vector<int>& percent,
                       const std::vector<int>& count) {
  // For example, H with 67% and n 2 in D starts "H  D=67%  n=2   ". The percent text is padded to
  // 4 characters, the count is left-aligned in 4, and a single space separates the four cells,
  // with none after the last.
  std::string line = letter + "  ";
  for (std::size_t f = 0; f < 4; ++f) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%c=%-4s n=%-4d", "DISC"[f],
                  (std::to_string(percent[f]) + "%").c_str(), count[f]);
    line += cell;
    if (f < 3) line += " ";
  }
  return line;
}

// Joins the words with single spaces and drops leading and trailing blanks, so "  a   b " becomes
// "a b". This lets lines laid out by pdftotext compare equal however wide their gaps are.
std::string Collapsed(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  std::string out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST_F(StatsCli, DocumentsHoldTheTableLines) {
  std::vector<std::string> args{"--out", out_, "--report", "window"};
  for (const std::string& id : Group()) args.push_back(id);
  TProgramRun run = Stats(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string pdf = out_ + "/statistics.pdf";
  // The only line on stdout is the path of the file written.
  EXPECT_EQ(Lines(run.Out), std::vector<std::string>{pdf});
  EXPECT_EQ(RunProgram({"/usr/bin/qpdf", "--check", pdf}).Code, 0);
  // -layout keeps each table row on one text line, and "-" sends the text to stdout.
  const std::string text = RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}).Out;
  std::vector<std::string> collapsed;
  for (const std::string& line : Lines(text)) collapsed.push_back(Collapsed(line));
  const auto holds = [&](const std::string& line) {
    return std::find(collapsed.begin(), collapsed.end(), Collapsed(line)) != collapsed.end();
  };
  // The same high and low figures that the JSON test reads back.
  const std::string high = FactorLine("H", {67, 33, 33, 33}, {2, 1, 1, 1});
  const std::string low = FactorLine("L", {33, 67, 67, 67}, {1, 2, 2, 2});
  EXPECT_TRUE(holds("N = 3")) << text;
  EXPECT_TRUE(holds(high)) << text;
  EXPECT_TRUE(holds(low)) << text;
  EXPECT_TRUE(holds("Records not included (Statistics box not ticked): 1")) << text;

  // An existing file stays without --force.
  run = Stats(args);
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, "--force")) << run.Err;

  // The drawing operations: each table line exactly, in Courier.
  args.insert(args.end(), {"--format", "ops", "--groups", "male,female"});
  run = Stats(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string ops = out_ + "/statistics.ops";
  // Within their own group, both men are high only in D (100%, n=2), and Clark only in I, S and C.
  const std::string menHigh = FactorLine("H", {100, 0, 0, 0}, {2, 0, 0, 0});
  const std::string womanHigh = FactorLine("H", {0, 100, 100, 100}, {0, 1, 1, 1});
  // For each wanted text, prints the fonts of the text operations drawing exactly that string; an
  // empty list means it was never drawn.
  const std::string found = RunPython(
      "import json, sys\n"
      "texts = [op for op in map(json.loads, open(sys.argv[1])) if op.get('op') == 'text']\n"
      "for wanted in sys.argv[2:]:\n"
      "    fonts = sorted({op['font'] for op in texts if op['text'] == wanted})\n"
      "    print(repr(wanted), fonts)\n",
      {ops, "N = 2", "N = 1", "N = 3", menHigh, womanHigh});
  // "N = 3" belongs to the total group, which --groups leaves out, so it is not drawn. Here the
  // table lines must match exactly, unlike the collapsed comparison used for the PDF.
  EXPECT_EQ(found,
            "'N = 2' ['Courier New']\n"
            "'N = 1' ['Courier New']\n"
            "'N = 3' []\n"
            "'" +
                menHigh +
                "' ['Courier New']\n"
                "'" +
                womanHigh + "' ['Courier New']\n");
}

}  // namespace
