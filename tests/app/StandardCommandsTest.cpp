// vantora-cli's standard verbs (and report --standard) as real processes on a
// fresh copy of the demo installation: every verb, what each refusal exits
// with, the JSON forms, the problems of a values file with their lines, the
// window's text for a duplicate name, the printed standard in Courier, and a
// stored standard drawing its range on the feature-index page.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "render/OpsDump.h"
#include "support/Python.h"

namespace {

using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;

// Truncates or creates the file. The temporary stream is flushed and closed when the statement
// ends.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// regex_match must match the whole text: exactly 16 uppercase hex digits. Lowercase or a 15-digit
// id fails.
bool IsRecId(const std::string& text) {
  return std::regex_match(text, std::regex("[0-9A-F]{16}"));
}

// Twelve rows of "S1 S2": row 1 is `first`.
std::string SalesRows(const std::string& first) {
  std::string text = "# series 1, series 2\n" + first + "\n\n";
  for (int r = 2; r <= 12; ++r)
    text += std::to_string(r % 10) + ".5 1  # row " + std::to_string(r) + "\n";
  return text;
}

// Python's own reading of the sources ('record show' of each, from 'db get')
// against 'standard show --json': features of graph II (series 1) and graph I
// (series 2) rounded to a quarter before summing and after averaging, in exact
// fractions; sales results round(sum / count + 0.05) half to even.
constexpr const char* kOracle = R"PY(
import json, sys
from fractions import Fraction
from math import floor
standard = json.load(open(sys.argv[1]))
records = [json.load(open(path)) for path in sys.argv[2:]]
def quarter(v):
    w = floor(v)
    p = round((v - w) * 100)  # half to even
    quarters = [p <= 12, p <= 37, p <= 62, p <= 87, True].index(True)
    return w + Fraction(quarters, 4)
problems = []
t = standard["type"]
if t == 4:
    n = len(records)
    for r in range(3):
        for c, got in enumerate(standard["rows"][r]):
            total = sum(rec["scores"]["TEK"]["results"][r][c] for rec in records)
            want = round(Fraction(total, n) + Fraction(1, 20))
            if got != want: problems.append(f"row {r + 1} category {c + 1}: {got} != {want}")
else:
    kind = "general" if t == 3 else "specific"
    for key, graph in (("series1", "features2"), ("series2", "features1")):
        values = [[Fraction(str(v)) for v in rec["derived"][graph][kind]] for rec in records]
        for i, got in enumerate(standard[key]):
            want = quarter(sum(quarter(v[i]) for v in values) / len(values))
            if Fraction(str(got)) != want: problems.append(f"{key}[{i}]: {got} != {float(want)}")
print("\n".join(problems) if problems else "agree")
)PY";

// Adds helpers to TDemoCliTest, using its Cli, dir_ and out_, for creating, listing and parsing
// standards.
class StandardCli : public testsupport::TDemoCliTest {
 protected:
  // Writes a values file under the test directory and returns its path for --values.
  std::string Values(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    WriteFile(path, text);
    return path;
  }
  // The identities of program `program`'s respondents, as 'db list' lists them.
  std::vector<std::string> Respondents(int program) {
    // Reads each 'db list' line as an id followed by a program number. Lines whose second word is
    // not a number fail extraction and are skipped.
    std::vector<std::string> ids;
    for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
      std::istringstream words(line);
      std::string id;
      int number = 0;
      if (words >> id >> number && number == program) ids.push_back(id);
    }
    return ids;
  }
  // 'standard list' without the demo installation's own standards.
  std::string Listed(const std::vector<std::string>& extra = {}) {
    // Drops every line whose first 16 characters, the record id, occur in the listing taken at
    // SetUp. A blank line gives an empty substring, which find locates at 0, so blank lines are
    // dropped too.
    std::vector<std::string> args{"standard", "list"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string text;
    for (const std::string& line : Lines(Cli(args).Out))
      if (demo_.find(line.substr(0, 16)) == std::string::npos) text += line + "\n";
    return text;
  }
  // The demo listing is captured after the base SetUp and before any test adds a standard, so
  // Listed shows only what the test created.
  void SetUp() override {
    TDemoCliTest::SetUp();
    demo_ = Cli({"standard", "list"}).Out;
  }
  std::string demo_;
  // Expects exit 0 and a record id as the last stdout line. Returns "" when there is no output,
  // which also fails the IsRecId check.
  std::string New(const std::vector<std::string>& args) {
    std::vector<std::string> all{"standard", "new"};
    all.insert(all.end(), args.begin(), args.end());
    const TProgramRun run = Cli(all);
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::string id = Lines(run.Out).empty() ? "" : Lines(run.Out).back();
    EXPECT_TRUE(IsRecId(id)) << run.Out;
    return id;
  }
};

TEST_F(StandardCli, TypedStandardThroughEveryVerb) {
  const std::string file = Values("sales.txt", SalesRows("1.15 2.999"));
  // The name is padded with spaces; the listing shows it trimmed to "Field Sales".
  const std::string id = New({"--type", "2", "--name", "  Field Sales  ", "--values", file});

  // A listing line is the record id, two spaces, the type, two spaces and the name.
  EXPECT_EQ(Listed(), id + "  2  Field Sales\n");
  EXPECT_EQ(Listed({"--type", "2"}), id + "  2  Field Sales\n");
  EXPECT_EQ(Listed({"--type", "1"}), "");
  const TProgramRun listed = Cli({"standard", "list", "--json"});
  EXPECT_EQ(listed.Code, 0);
  EXPECT_TRUE(Has(listed.Out, "\"recid\": \"" + id + "\"")) << listed.Out;
  // The JSON listing carries the record id but none of the series values.
  EXPECT_FALSE(Has(listed.Out, "series1")) << listed.Out;

  const TProgramRun shown = Cli({"standard", "show", id, "--json"});
  ASSERT_EQ(shown.Code, 0) << shown.Err;
  // Row 1's "1.15 2.999" shows as 1.15 and 2.99: the second value is cut to two decimals, since
  // rounding would give 3.00. Rows 2..12 follow SalesRows, flags 1 marks typed values, and sources
  // stay empty.
  for (const char* part :
       {"\"name\": \"Field Sales\"", "\"type\": 2", "\"program\": 0", "\"flags\": 1",
        "\"sources\": []",
        "\"series1\": [1.15, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 0.5, 1.5, 2.5]",
        "\"series2\": [2.99, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0]"}) {
    EXPECT_TRUE(Has(shown.Out, part)) << part << "\n" << shown.Out;
  }
  EXPECT_TRUE(std::regex_search(shown.Out, std::regex("\"created\": \"\\d{4}-\\d\\d-\\d\\dT")));
  // The text form is the printed standard.
  const std::string text = Cli({"standard", "show", id}).Out;
  // "Finding prospects" is 17 characters; 14 + 1 + 11 = 26 spaces put the first value at offset
  // 43. It is followed by 9 spaces and the second value.
  EXPECT_TRUE(Has(text, "\nFinding prospects" + std::string(14 + 1 + 11, ' ') + "1.15" +
                            std::string(9, ' ') + "2.99\n"))
      << text;

  // Renaming (also to its own name in another case), new values.
  EXPECT_EQ(Cli({"standard", "edit", id, "--name", "FIELD sales"}).Code, 0);
  EXPECT_EQ(Listed(), id + "  2  FIELD sales\n");
  const std::string file2 = Values("sales2.txt", SalesRows("10 0"));
  // New values replace both series. Row 1 "10 0" makes series1 start 10.0, followed by row 2's
  // 2.5.
  const TProgramRun edited = Cli({"standard", "edit", id, "--values", file2});
  EXPECT_EQ(edited.Code, 0) << edited.Err;
  EXPECT_TRUE(Has(Cli({"standard", "show", id, "--json"}).Out, "\"series1\": [10.0, 2.5"));

  // After deletion, each of delete, show and edit on the same id exits 1.
  EXPECT_EQ(Cli({"standard", "delete", id}).Code, 0);
  EXPECT_EQ(Listed(), "");
  const TProgramRun again = Cli({"standard", "delete", id});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, "no such standard")) << again.Err;
  EXPECT_EQ(Cli({"standard", "show", id}).Code, 1);
  EXPECT_EQ(Cli({"standard", "edit", id, "--name", "X"}).Code, 1);
}

TEST_F(StandardCli, DuplicateNamesWithinATypeExitOne) {
  const std::string file = Values("sales.txt", SalesRows("1 1"));
  // This standard has no --type. The clash below shows it counts as type 2, the type the refusals
  // test reports for program 52.
  New({"--program", "52", "--name", "Top", "--values", file});
  const TProgramRun dup =
      Cli({"standard", "new", "--type", "2", "--name", "tOP", "--values", file});
  EXPECT_EQ(dup.Code, 1);
  // Names are compared without regard to case. The message quotes the name as typed, behind the
  // "vantora-cli: " prefix.
  EXPECT_EQ(dup.ErrLine(),
            "vantora-cli: A standard named \"tOP\" already exists. Please choose another name.");
  // Another type may use the name.
  const std::string other = New({"--type", "1", "--name", "TOP", "--values", file});
  EXPECT_EQ(Cli({"standard", "edit", other, "--name", "Top"}).Code, 0);
  EXPECT_EQ(Lines(Listed()).size(), 2u);
  // Renaming onto another standard of the type is refused the same way.
  const std::string third = New({"--type", "1", "--name", "Third", "--values", file});
  // " top " is trimmed before the check and clashes with type 1's "Top". The message quotes the
  // trimmed name.
  const TProgramRun rename = Cli({"standard", "edit", third, "--name", " top "});
  EXPECT_EQ(rename.Code, 1);
  EXPECT_TRUE(Has(rename.Err, "\"top\" already exists")) << rename.Err;
}

TEST_F(StandardCli, Refusals) {
  const std::string good = Values("good.txt", SalesRows("1 1"));
  // Three rows of seven values: the shape the type-4 (program 73) standards take.
  const std::string skills =
      Values("skills.txt", "10 20 30 40 50 60 70\n1 2 3 4 5 6 7\n0 0 0 0 0 0 100\n");
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Usage problems exit 2. A well-formed id naming no standard exits 1. "long name" is 36
  // characters, one over the 35 in the message.
  const std::vector<Case> cases = {
      {"no name", {"new", "--type", "1", "--values", good}, 2, "--name"},
      {"no values", {"new", "--type", "1", "--name", "A"}, 2, "--from"},
      {"both", {"new", "--type", "1", "--name", "A", "--values", good, "--from", "--all"}, 2, ""},
      {"no type", {"new", "--name", "A", "--values", good}, 2, "--type N or --program P"},
      {"bad type", {"new", "--type", "5", "--name", "A", "--values", good}, 2, "1..4"},
      {"type 4 alone", {"new", "--type", "4", "--name", "A", "--values", skills}, 2, "--program"},
      {"type not of program",
       {"new", "--type", "1", "--program", "52", "--name", "A", "--values", good},
       2,
       "type 2"},
      {"type 4 of a style program",
       {"new", "--type", "4", "--program", "1", "--name", "A", "--values", skills},
       2,
       "type 1"},
      {"program without standards",
       {"new", "--program", "3", "--name", "A", "--values", good},
       2,
       "has no standards"},
      {"program not installed",
       {"new", "--program", "999", "--name", "A", "--values", good},
       2,
       "not installed"},
      {"empty name", {"new", "--type", "1", "--name", "   ", "--values", good}, 2, "empty"},
      {"long name",
       {"new", "--type", "1", "--name", std::string(36, 'n'), "--values", good},
       2,
       "35"},
      {"missing file", {"new", "--type", "1", "--name", "A", "--values", "/nonexistent"}, 2, ""},
      {"show no recid", {"show", "--json"}, 2, "RECID"},
      {"show bad recid", {"show", "xyz"}, 2, "xyz"},
      {"show unknown", {"show", "00000000000000FF"}, 1, "no such standard"},
      {"edit nothing", {"edit", "00000000000000FF"}, 2, "--name NAME or --values FILE"},
      {"delete unknown", {"delete", "00000000000000FF"}, 1, "no such standard"},
      {"print unknown", {"print", "00000000000000FF", "--out", "o"}, 1, "no such standard"},
      {"list bad type", {"list", "--type", "0"}, 2, "--type"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"standard"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, c.code) << c.what << ": " << run.Err;
    EXPECT_TRUE(Has(run.Err, c.err)) << c.what << ": " << run.Err;
  }
  // None of the refused commands may have stored a standard.
  EXPECT_EQ(Listed(), "");
}

TEST_F(StandardCli, ValuesFileProblemsNameTheirLines) {
  struct Case {
    std::string what;
    std::vector<std::string> type;
    std::string text;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"not a number", {"--type", "1"}, SalesRows("1 x"), "bad.txt:2: 'x' is not a number"},
      {"a sign", {"--type", "1"}, SalesRows("-1 1"), "bad.txt:2: '-1' is not a number"},
      {"comma", {"--type", "1"}, SalesRows("1,5 1"), "bad.txt:2: '1,5' is not a number"},
      {"above 10", {"--type", "3"}, SalesRows("10.01 1"), "bad.txt:2: '10.01' is outside 0..10"},
      {"one value", {"--type", "1"}, SalesRows("1"), "bad.txt:2: 1 values, 2 expected"},
      {"too few rows", {"--type", "3"}, SalesRows("1 1"), "bad.txt: 12 rows, 17 expected"},
      {"too many rows",
       {"--type", "1"},
       SalesRows("1 1") + "1 1\n",
       "bad.txt:15: more than 12 rows"},
      {"empty", {"--type", "1"}, "# nothing\n\n", "bad.txt: 0 rows, 12 expected"},
      {"sales not whole",
       {"--program", "73"},
       "1.5 2 3 4 5 6 7\n1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n",
       "bad.txt:1: '1.5' is not a whole number 0..100"},
      {"sales above 100",
       {"--program", "73"},
       "1 2 3 4 5 6 7\n1 2 3 4 5 6 101\n1 2 3 4 5 6 7\n",
       "bad.txt:2: '101' is not a whole number 0..100"},
      {"categories",
       {"--program", "73"},
       "1 2 3\n1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n",
       "bad.txt:1: 3 values, 7 expected"},
  };
  // Has searches for a substring, so the message may carry the full path ending in "bad.txt".
  for (const Case& c : cases) {
    const std::string path = Values("bad.txt", c.text);
    std::vector<std::string> args{"standard", "new", "--name", "Bad", "--values", path};
    args.insert(args.end(), c.type.begin(), c.type.end());
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, 2) << c.what;
    EXPECT_TRUE(Has(run.Err, c.err)) << c.what << ": " << run.Err;
  }
  // Every problem of a file is told, each with its line.
  const TProgramRun two = Cli({"standard", "new", "--type", "1", "--name", "Bad", "--values",
                               Values("two.txt", "a 1\n1 b\n1 1\n")});
  EXPECT_EQ(two.Code, 2);
  EXPECT_TRUE(Has(two.Err, "two.txt:1: 'a'") && Has(two.Err, "two.txt:2: 'b'")) << two.Err;
  EXPECT_EQ(Listed(), "");

  // A sales-situation standard as typed (CRLF lines too).
  const std::string id =
      New({"--program", "73", "--name", "Typed 73", "--values",
           Values("ok.txt", "1 2 3 4 5 6 7\r\n0 0 0 0 0 0 0\r\n100 99 98 97 96 95 94\r\n")});
  const std::string json = Cli({"standard", "show", id, "--json"}).Out;
  EXPECT_TRUE(Has(json, "\"type\": 4")) << json;
  EXPECT_TRUE(Has(json, "\"program\": 73")) << json;
  EXPECT_TRUE(Has(json,
                  "\"rows\": [[1, 2, 3, 4, 5, 6, 7], [0, 0, 0, 0, 0, 0, 0], "
                  "[100, 99, 98, 97, 96, 95, 94]]"))
      << json;
}

TEST_F(StandardCli, BuiltFromSelectedRecords) {
  // Program 1's records carry the style values. Program 3's records serve as ones that lack them.
  const std::vector<std::string> style = Respondents(1);
  ASSERT_GE(style.size(), 3u);
  const std::vector<std::string> environment = Respondents(3);
  ASSERT_FALSE(environment.empty());

  // Records without style counts are left out and named; an unknown identity
  // is named and the verb exits 1 after saving.
  const TProgramRun run = Cli({"standard", "new", "--type", "1", "--name", "Built", "--from",
                               style[0], environment[0], style[1], "00000000000000FF", style[0]});
  EXPECT_EQ(run.Code, 1) << run.Err;
  ASSERT_EQ(Lines(run.Out).size(), 1u) << run.Out;
  const std::string id = Lines(run.Out)[0];
  EXPECT_TRUE(Has(run.Err, environment[0])) << run.Err;
  EXPECT_TRUE(Has(run.Err, "00000000000000FF")) << run.Err;
  const std::string json = Cli({"standard", "show", id, "--json"}).Out;
  // flags 2 marks values built from records.
  EXPECT_TRUE(Has(json, "\"flags\": 2")) << json;
  EXPECT_TRUE(Has(json, "\"sources\": [\"" + style[0] + "\", \"" + style[1] + "\"]")) << json;
  // Every value is a quarter.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(json, m, std::regex("\"series1\": \\[([^\\]]*)\\]")));
  std::istringstream values(std::regex_replace(m[1].str(), std::regex(","), " "));
  int count = 0;
  // Each value times 4 must be whole, for example 2.75 * 4 = 11. All 12 values are checked.
  for (double v; values >> v; ++count) EXPECT_EQ(v * 4, static_cast<int>(v * 4)) << v;
  EXPECT_EQ(count, 12);
  // Typing values over built ones adds the typed flag and keeps the sources.
  ASSERT_EQ(Cli({"standard", "edit", id, "--values", Values("over.txt", SalesRows("1 1"))}).Code,
            0);
  const std::string edited = Cli({"standard", "show", id, "--json"}).Out;
  // Typing values over built ones gives flags 3, the typed 1 together with the built 2, while the
  // sources stay.
  EXPECT_TRUE(Has(edited, "\"flags\": 3")) << edited;
  EXPECT_TRUE(Has(edited, "\"sources\": [\"" + style[0])) << edited;

  // None left: nothing stored, the window's text.
  const TProgramRun none =
      Cli({"standard", "new", "--type", "1", "--name", "None", "--from", environment[0]});
  EXPECT_EQ(none.Code, 1);
  EXPECT_TRUE(Has(none.Err, "None of the selected records holds the values of this standard"))
      << none.Err;
  // Nothing was stored for "None"; only "Built" is listed.
  EXPECT_EQ(Lines(Listed()).size(), 1u);

  // --program narrows the selection: only program 73's records count.
  const TProgramRun sales =
      Cli({"standard", "new", "--program", "73", "--name", "Sales", "--from", "--all"});
  ASSERT_EQ(sales.Code, 0) << sales.Err;
  const std::string salesJson = Cli({"standard", "show", Lines(sales.Out)[0], "--json"}).Out;
  const std::vector<std::string> own = Respondents(73);
  for (const std::string& r : own) EXPECT_TRUE(Has(salesJson, r)) << r;
  EXPECT_FALSE(Has(salesJson, style[0]));
}

TEST_F(StandardCli, PythonAgreesWithTheBuiltValues) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> programs;  // whose records are the sources
  };
  // Each case gives the type or program arguments and the programs whose respondents become the
  // sources.
  const std::vector<Case> cases = {{{"--program", "1"}, {1}},
                                   {{"--type", "3"}, {1, 59}},
                                   {{"--type", "2", "--program", "52"}, {52}},
                                   {{"--program", "73"}, {73}}};
  // The counter gives each standard a distinct name, so none is refused as a duplicate, and a
  // distinct JSON file.
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> sources;
    for (const int program : c.programs)
      for (const std::string& id : Respondents(program)) sources.push_back(id);
    ASSERT_FALSE(sources.empty());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--name", "Oracle " + std::to_string(++n), "--from"});
    args.insert(args.end(), sources.begin(), sources.end());
    // The standard's JSON is written first and each source's 'record show' JSON after it, matching
    // the script's argv[1] and argv[2:].
    const std::string id = New(args);
    const std::string standard = dir_.File("standard" + std::to_string(n) + ".json");
    WriteFile(standard, Cli({"standard", "show", id, "--json"}).Out);
    std::vector<std::string> files{standard};
    for (const std::string& source : sources) {
      const std::string image = dir_.File(source + ".bin");
      ASSERT_EQ(Cli({"db", "get", source, "-o", image}).Code, 0);
      files.push_back(dir_.File(source + ".json"));
      WriteFile(files.back(), Cli({"record", "show", image}).Out);
    }
    // c.args[1] is the type or program number, which identifies the failing case.
    EXPECT_EQ(testsupport::RunPython(kOracle, files), "agree\n") << c.args[1];
  }
}

TEST_F(StandardCli, PrintedInCourierAndDrawnOnTheFeaturePage) {
  const std::string id = New(
      {"--program", "1", "--name", "Managers", "--values", Values("v.txt", SalesRows("1.15 9"))});
  // The ops dump holds each line as formatted, in the fixed font.
  const TProgramRun ops = Cli({"standard", "print", id, "--format", "ops", "--out", out_});
  ASSERT_EQ(ops.Code, 0) << ops.Err;
  const std::string opsPath = out_ + "/standard-" + id + ".ops";
  EXPECT_EQ(ops.Out, opsPath + "\n");
  std::vector<std::string> texts;
  for (const std::string& line : Lines(ReadFile(opsPath))) {
    const render::TOp op = render::ParseOpLine(line);
    // Only text ops drawn in Courier New are kept, so the check covers the fixed-font lines alone.
    if (op.Has("op") && op.Text("op") == "text" && op.Text("font") == "Courier New")
      texts.push_back(op.Text("text"));
  }
  // "Leading others" is 14 characters, and 17 + 1 + 11 = 29 spaces put 1.15 at offset 43, the same
  // column as in the text form. The typed 9 prints as 9.00.
  const std::string leading =
      "Leading others" + std::string(17 + 1 + 11, ' ') + "1.15" + std::string(9, ' ') + "9.00";
  EXPECT_NE(std::find(texts.begin(), texts.end(), leading), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Name                          Managers"),
            texts.end());
  // An existing file is replaced only with --force.
  EXPECT_EQ(Cli({"standard", "print", id, "--format", "ops", "--out", out_}).Code, 1);
  EXPECT_EQ(Cli({"standard", "print", id, "--format", "ops", "--out", out_, "--force"}).Code, 0);
  // The PDF: sound, and its text agrees.
  ASSERT_EQ(Cli({"standard", "print", id, "--out", out_}).Code, 0);
  const std::string pdf = out_ + "/standard-" + id + ".pdf";
  // qpdf checks the file's structure. pdftotext -layout keeps the columns for the regex, and
  // pdffonts must list Courier.
  EXPECT_EQ(RunProgram({QPDF, "--check", pdf}).Code, 0);
  const TProgramRun layout = RunProgram({PDFTOTEXT, "-layout", pdf, "-"});
  EXPECT_TRUE(Has(layout.Out, "Leading others")) << layout.Out;
  EXPECT_TRUE(std::regex_search(layout.Out, std::regex("Leading others +1\\.15 +9\\.00")));
  EXPECT_TRUE(Has(RunProgram({PDFFONTS, pdf}).Out, "Courier"));

  // report --standard: the feature-index page draws the standard's range.
  const std::string respondent = Respondents(1).at(0);
  // Renders a type-5 report in ops form into its own directory, so no run finds an earlier file.
  // Counts the fill_rect ops in the file named on the first stdout line.
  const auto fills = [&](const std::vector<std::string>& extra, const std::string& dir) {
    std::vector<std::string> args{"report", "--type", "5", "--format", "ops", "--out", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(respondent);
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    int count = 0;
    for (const std::string& line : Lines(ReadFile(Lines(run.Out).at(0))))
      if (const render::TOp op = render::ParseOpLine(line);
          op.Has("op") && op.Text("op") == "fill_rect")
        ++count;
    return count;
  };
  const int without = fills({}, dir_.File("plain"));
  const int with = fills({"--standard", id}, dir_.File("ranged"));
  // The standard must add at least 12 fills, as many as its series have values.
  EXPECT_GE(with, without + 12) << without << " " << with;
  // With "dad" as the standard the run still exits 0 and draws exactly what the plain report
  // draws.
  EXPECT_EQ(fills({"--standard", "dad"}, dir_.File("dad")), without);
  // Giving --standard twice exits 2. An unknown id exits 1, and "maybe" exits 2.
  const TProgramRun twice = Cli({"report", "--type", "5", "--standard", id, "--standard", id,
                                 "--out", dir_.File("twice"), respondent});
  EXPECT_EQ(twice.Code, 2);
  const TProgramRun unknown =
      Cli({"report", "--standard", "00000000000000FF", "--out", dir_.File("x"), respondent});
  EXPECT_EQ(unknown.Code, 1);
  EXPECT_EQ(Cli({"report", "--standard", "maybe", respondent}).Code, 2);
}

}  // namespace
