// vantora-cli averages as a real program on a fresh copy of the demo
// installation: its exit codes, the figures of --json against a Python
// oracle reading the stored images, and the PDF read back with qpdf and
// pdftotext.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
using testsupport::TProgramRun;

// Each test works on a fresh demo installation from TDemoCliTest and reads the output folder out_
// and the scratch folder dir_ that it provides.
class AveragesCli : public testsupport::TDemoCliTest {
 protected:
  // Prepends "averages --out <out_>" so every call writes into the same output folder, which the
  // tests then inspect.
  TProgramRun Averages(std::vector<std::string> args) const {
    args.insert(args.begin(), {"averages", "--out", out_});
    return Cli(args);
  }

  // Runs pdftotext with -layout on a file of the output folder and returns its standard output, so
  // the tests can search the PDF's words.
  std::string PdfText(const std::string& name) const {
    return RunProgram({"/usr/bin/pdftotext", "-layout", out_ + "/" + name, "-"}).Out;
  }
};

// Usage errors exit 2, an unknown identity exits 1, and in each such case nothing goes to standard
// output and the output folder stays empty.
TEST_F(AveragesCli, ExitCodesAndNothingLeftAtTheTarget) {
  const std::string file = dir_.Write("plain-file", "x");
  // Treated as an identity the demo installation does not hold: the CLI names it in its error.
  const std::string nobody = "00000000000000AB";
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{"--all"}, 2, "--instrument disc|values|environment|sales is needed"},
      {{"--instrument", "DISC", "--all"}, 2, "--instrument takes disc, values"},
      {{"--instrument", "disc", "--bogus", "--all"}, 2, "--bogus"},
      {{"--instrument", "disc"}, 2, ""},
      {{"--instrument", "disc", "--paper", "b5", "--all"}, 2, "--paper takes letter or a4"},
      {{"--instrument", "disc", nobody}, 1, nobody},
  };
  // Every case is checked against the same empty out_, so a failing case that left a file behind
  // would also fail each case after it.
  for (const auto& c : cases) {
    const TProgramRun run = Averages(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(FilesIn(out_).empty());
  }
  // --out names a plain file here instead of a folder, which is a usage error.
  const TProgramRun toFile = Cli({"averages", "--instrument", "disc", "--out", file, "--all"});
  EXPECT_EQ(toFile.Code, 2);
  EXPECT_TRUE(Has(toFile.Err, "is a file, not a folder")) << toFile.Err;
  // Written once; again only with --force.
  const TProgramRun first = Averages({"--instrument", "values", "--all"});
  // On success standard output is just the written path followed by a newline.
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_EQ(first.Out, out_ + "/average-values.pdf\n");
  // A second run onto an existing file is refused with exit 1 and a hint about --force; the third
  // run below passes --force and succeeds.
  const TProgramRun again = Averages({"--instrument", "values", "--all"});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, "--force")) << again.Err;
  EXPECT_EQ(Averages({"--instrument", "values", "--all", "--force"}).Code, 0);
  // An unknown identity beside known ones: named, left out, exit 1 after the output.
  const std::string someone = IdsByProgram().at(1).front();
  // A known and an unknown identity together: the ops file is still written and its path printed,
  // but the exit code is 1 and the unknown one appears on standard error.
  const TProgramRun partly = Averages({"--instrument", "disc", "--format", "ops", someone, nobody});
  EXPECT_EQ(partly.Code, 1) << partly.Err;
  EXPECT_TRUE(Has(partly.Err, nobody)) << partly.Err;
  EXPECT_EQ(partly.Out, out_ + "/average-disc.ops\n");
}

// Counts, totals and results rows straight from the images, with the sets of
// the demo programs written out here and exact decimal rounding.
constexpr const char* kOracle = R"PY(
import json, os, subprocess, sys, tempfile
from fractions import Fraction

cli, home, instrument, ignore = sys.argv[1:5]
ids = sys.argv[5:]
env = dict(os.environ, VANTORA_HOME=home)
SETS = {1: 1, 52: 1, 59: 1, 25: 7, 723: 8, 511: 11, 243: 2, 1243: 2, 69: 6, 120: 9,
        612: 12, 3: 3, 11: 5, 73: 4, 174: 4, 173: 4, 724: 14, 731: 14, 735: 15, 129: 9}
TAKES = {"disc": {1, 5, 9}, "values": {2, 9}, "environment": {3}, "sales": {4}}

def avg(total, n):
    x = Fraction(total, n) + Fraction(1, 20)
    q, r = divmod(x.numerator, x.denominator)
    if 2 * r > x.denominator or (2 * r == x.denominator and q % 2):
        q += 1
    return q

included = skipped = damaged = 0
sums = None
with tempfile.TemporaryDirectory() as tmp:
    for rid in ids:
        path = os.path.join(tmp, rid)
        subprocess.run([cli, "db", "get", rid, "-o", path], env=env, check=True)
        img = open(path, "rb").read()
        program = int.from_bytes(img[13:15], "little", signed=True)
        if img[12] != 1 or SETS.get(program, 0) not in TAKES[instrument]:
            continue
        if instrument == "sales" and program in (173, 174) and img[461] != 1:
            continue
        if ignore == "0" and not (int.from_bytes(img[316:318], "little") & 16):
            skipped += 1
            continue
        if instrument == "disc":
            values = list(img[363:371])
            if max(values) > 21 or any(not -21 <= values[f] - values[4 + f] <= 20 for f in range(4)):
                damaged += 1
                continue
        elif instrument == "values":
            values = list(img[395:401])
        elif instrument == "environment":
            values = list(img[353:357])
            if any(v < 14 or v > 56 for v in values):
                damaged += 1
                continue
        else:
            values = list(img[397:421])
        sums = values if sums is None else [a + b for a, b in zip(sums, values)]
        included += 1

out = {"included": included, "skipped": skipped, "damaged": damaged}
if included:
    a = [avg(s, included) for s in sums]
    if instrument == "disc":
        out["most"], out["least"] = a[:4], a[4:]
        out["difference"] = [a[f] - a[4 + f] for f in range(4)]
    elif instrument == "sales":
        out["rows"] = [a[0:8], a[8:16], a[16:24]]
    else:
        out["totals"] = a
print(json.dumps(out, sort_keys=True))
)PY";

// The CLI's JSON with only what the oracle computes; the averages are null
// exactly when nobody was included.
constexpr const char* kReduce = R"PY(
import json, sys
d = json.load(open(sys.argv[2]))
assert d["instrument"] == sys.argv[1]
o = {k: d[k] for k in ("included", "skipped", "damaged")}
a = d["averages"]
assert (a is None) == (d["included"] == 0)
for k in ("most", "least", "difference", "rows", "totals"):
    if a and k in a:
        o[k] = a[k]
print(json.dumps(o, sort_keys=True))
)PY";

// For each instrument, with and without --ignore-stats, the CLI's --json figures must match
// kOracle's, which reads the same records' stored images directly.
TEST_F(AveragesCli, JsonFiguresAgreeWithTheStoredImages) {
  const std::map<int, std::vector<std::string>> ids = IdsByProgram();
  // A small group over every set the questionnaires take and some they do not.
  std::vector<std::string> group;
  // Programs chosen to reach every set some questionnaire takes, plus programs no questionnaire
  // takes.
  for (const int program : {1, 120, 69, 243, 3, 11, 73, 174, 511}) {
    const auto found = ids.find(program);
    if (found == ids.end()) continue;
    // At most two identities per program, so at most 18 in all; programs absent from the demo are
    // skipped.
    for (size_t n = 0; n < found->second.size() && n < 2; ++n) group.push_back(found->second[n]);
  }
  // Guards against a demo installation too small to exercise every instrument.
  ASSERT_GE(group.size(), 14u);
  for (const char* instrument : {"disc", "values", "environment", "sales"}) {
    for (const bool ignore : {false, true}) {
      SCOPED_TRACE(std::string(instrument) + (ignore ? " all" : ""));
      std::vector<std::string> args{"averages", "--instrument", instrument, "--json"};
      if (ignore) args.push_back("--ignore-stats");
      args.insert(args.end(), group.begin(), group.end());
      const TProgramRun run = Cli(args);
      ASSERT_EQ(run.Code, 0) << run.Err;
      // The CLI's figures, reduced to what the oracle computes.
      const std::string cliJson = dir_.Write("cli.json", run.Out);
      const std::string reduced = testsupport::RunPython(kReduce, {instrument, cliJson});
      // The oracle's arguments are the CLI path, the installation folder, the instrument, "1" or
      // "0" for --ignore-stats, then the identities in the same order given to the CLI.
      std::vector<std::string> oracleArgs{VTA_CLI_PATH, home_, instrument, ignore ? "1" : "0"};
      oracleArgs.insert(oracleArgs.end(), group.begin(), group.end());
      // Both scripts print JSON with sorted keys, so equal figures give equal strings.
      EXPECT_EQ(reduced, testsupport::RunPython(kOracle, oracleArgs));
      if (std::string(instrument) == "sales") {
        EXPECT_TRUE(Has(run.Out, "\"categories\": \"PFQDICG\"")) << run.Out;
      }
    }
  }
  // Nobody of the questionnaire: null averages.
  const TProgramRun none =
      Cli({"averages", "--instrument", "environment", "--json", ids.at(1).front()});
  // A style record (program 1) given to the environment instrument contributes nothing, so the run
  // still succeeds with included 0 and null averages.
  EXPECT_EQ(none.Code, 0) << none.Err;
  EXPECT_TRUE(Has(none.Out, "\"included\": 0")) << none.Out;
  EXPECT_TRUE(Has(none.Out, "\"averages\": null")) << none.Out;
}

TEST_F(AveragesCli, PdfStatesTheTitleTheNumberAveragedAndTheSkipped) {
  const TProgramRun json = Cli({"averages", "--instrument", "disc", "--json", "--all"});
  ASSERT_EQ(json.Code, 0) << json.Err;
  // Reads a number straight after "key": in the JSON text; the offset skips the two quotes, the
  // colon and the space, e.g. for "included" 8 + 4 = 12 characters.
  const auto figure = [&](const std::string& key) {
    const size_t at = json.Out.find("\"" + key + "\": ");
    return std::stoi(json.Out.substr(at + key.size() + 4));
  };
  const int included = figure("included");
  const int skipped = figure("skipped");
  // Both counts must be positive, otherwise the checks on the skipped line and on N below would
  // prove nothing.
  ASSERT_GT(included, 0);
  ASSERT_GT(skipped, 0);
  const TProgramRun run = Averages({"--instrument", "disc", "--title", "Caf\u00e9 Team", "--all"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // qpdf --check exits 0 only when the file's structure is valid.
  const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", out_ + "/average-disc.pdf"});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  const std::string text = PdfText("average-disc.pdf");
  EXPECT_TRUE(Has(text, "Caf\u00e9 Team")) << text;
  EXPECT_TRUE(Has(text, "N=" + std::to_string(included))) << text;
  EXPECT_TRUE(
      Has(text, "Records left out: " + std::to_string(skipped) + " (Statistics box not ticked)"))
      << text;
  // Everything taken: no skipped line.
  ASSERT_EQ(Averages({"--instrument", "disc", "--ignore-stats", "--all", "--force"}).Code, 0);
  const std::string all = PdfText("average-disc.pdf");
  EXPECT_TRUE(Has(all, "N=" + std::to_string(included + skipped))) << all;
  EXPECT_FALSE(Has(all, "Records left out")) << all;
}

// Nobody of the questionnaire: the drawing states N=0 on one page and has
// no graph (no plotted points, no scale).
TEST_F(AveragesCli, NoneIncludedDrawsNoGraph) {
  const std::string style = IdsByProgram().at(1).front();
  for (const char* instrument : {"disc", "environment"}) {
    SCOPED_TRACE(instrument);
    // Each instrument gets a record of a program the other questionnaire covers, so nobody
    // qualifies; --ignore-stats keeps the Statistics box out of the result.
    const bool disc = std::string(instrument) == "disc";
    // A work-environment record for the DISC average, a style record for the environment's.
    std::vector<std::string> args{"--instrument",   instrument,
                                  "--format",       "ops",
                                  "--ignore-stats", disc ? IdsByProgram().at(3).front() : style};
    const TProgramRun run = Averages(args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The ops format writes one drawing operation per line as JSON, which the loop scans with
    // plain substring checks.
    std::ifstream in(out_ + "/average-" + instrument + ".ops");
    int pages = 0;
    bool zero = false;
    for (std::string line; std::getline(in, line);) {
      pages += Has(line, "\"op\":\"begin_page\"") ? 1 : 0;
      zero = zero || Has(line, "\"text\":\"N=0\"");
      EXPECT_FALSE(Has(line, "\"op\":\"circle\"")) << line;
      // A "100" label would belong to the graph's scale, which must be absent when nothing is
      // plotted.
      EXPECT_FALSE(Has(line, "\"text\":\"100\"")) << line;
    }
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(zero);
  }
}

TEST_F(AveragesCli, TitleDefaultsToTheLatestOfTheDialogsHistory) {
  {
    // Appends in binary mode so the CRLF line endings reach the file exactly as written.
    std::ofstream options(home_ + "/OPTIONS.INI", std::ios::app | std::ios::binary);
    options << "[AVGGRAPHTITLES]\r\nTITLE1=Latest Team\r\nTITLE2=Older Team\r\n";
  }
  const TProgramRun run = Averages({"--instrument", "values", "--all"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string text = PdfText("average-values.pdf");
  EXPECT_TRUE(Has(text, "Latest Team")) << text;
  EXPECT_FALSE(Has(text, "Older Team")) << text;
  // The history is read, never written.
  std::ifstream in(home_ + "/OPTIONS.INI", std::ios::binary);
  const std::string options((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The history must still be there byte for byte after the run, so the CLI only read the titles
  // and did not rewrite them.
  EXPECT_TRUE(Has(options, "TITLE1=Latest Team\r\nTITLE2=Older Team\r\n"));
}

}  // namespace
