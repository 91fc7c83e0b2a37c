// vantora-cli needs-assessment as a real program on a fresh copy of the demo
// installation: its exit codes and what it leaves at the target, and the
// tables of the PDF read back with qpdf and pdftotext against record show,
// the stored images and the key file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FilesIn;
using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;
using testsupport::TTempDir;

// Adds to the demo fixture a run helper for needs-assessment and a lookup of record identities by
// program.
class NeedsCli : public testsupport::TDemoCliTest {
 protected:
  TProgramRun Needs(std::vector<std::string> args) const {
    // Every run writes into out_, and the test's own arguments follow the prepended ones. A case
    // that passes its own --out must call Cli directly so that --out is not given twice.
    args.insert(args.begin(), {"needs-assessment", "--out", out_});
    return Cli(args);
  }

  // The identities of db list's lines, by the program column.
  std::vector<std::string> IdsOf(int program) const {
    // Each db list line is read as an identity followed by a program number. A line whose second
    // token is not a number fails the extraction and is skipped; for example, "ABC 73 Park, Henry"
    // adds ABC when `program` is 73.
    std::vector<std::string> ids;
    for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
      std::istringstream in(line);
      std::string id;
      int prog = 0;
      if (in >> id >> prog && prog == program) ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(NeedsCli, ExitCodesAndNothingLeftAtTheTarget) {
  const std::string file = dir_.Write("plain-file", "x");
  // Records of program 73 and of program 1 are looked up first; both lists are asserted non-empty
  // because the cases index their first entry.
  const std::vector<std::string> seventy = IdsOf(73);
  const std::vector<std::string> styles = IdsOf(1);
  ASSERT_FALSE(seventy.empty());
  ASSERT_FALSE(styles.empty());
  // A well-formed identity that the cases expect to match no record.
  const std::string nobody = "00000000000000AB";
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{"--all"}, 2, "--program N is needed"},
      {{"--program", "999", "--all"}, 2, "program 999 is not installed"},
      {{"--program", "1", "--all"}, 2, "program 1 is not a sales-situation program"},
      {{"--program", "x73", "--all"}, 2, "not a program number"},
      {{"--program", "73", "--tables", "4", "--all"}, 2, "--tables: '4' is not a table"},
      {{"--program", "73", "--tables", "1,,2", "--all"}, 2, "--tables: '' is not a table"},
      {{"--program", "73", "--tables", "", "--all"}, 2, "--tables: '' is not a table"},
      {{"--program", "73", "--standard", "norms", "--all"}, 2, "neither dad nor a record identity"},
      {{"--program", "73", "12345"}, 2, "not a record identity"},
      {{"--program", "73"}, 2, "either record identities or --all"},
      {{"--program", "73", "--all", seventy[0]}, 2, "either record identities or --all"},
      {{"--program", "73", "--paper", "b5", "--all"}, 2, "--paper takes letter or a4"},
      {{"--program", "73", "--format", "png", "--all"}, 2, "--format takes pdf or ops"},
      {{"--program", "73", "--bogus", "--all"}, 2, "unknown option '--bogus'"},
      {{"--program", "73", "--out", file, "--all"}, 2, "is a file, not a folder"},
      {{"--program", "73", nobody}, 1, nobody + ": no such record"},
      {{"--program", "73", "--standard", nobody, "--all"}, 1, nobody + ": no such record"},
      {{"--program", "73", "--standard", seventy[0], "--all"},
       1,
       seventy[0] + ": not a sales-situation standard"},
      // Only records outside the family: no row left.
      {{"--program", "73", styles[0]}, 1, "None of the selected records can produce this report."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // Cases that bring their own --out bypass Needs and get only the command name prepended.
    const bool ownOut = std::find(c.Args.begin(), c.Args.end(), "--out") != c.Args.end();
    std::vector<std::string> args = c.Args;
    args.insert(args.begin(), "needs-assessment");
    const TProgramRun run = ownOut ? Cli(args) : Needs(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    // out_ must stay empty after each refusal, whichever exit code it gives.
    EXPECT_TRUE(FilesIn(out_).empty());
  }
}

// A file already at the target is refused with exit 1 and kept byte for byte; --force replaces it
// with a PDF, and no other file appears in out_.
TEST_F(NeedsCli, AnExistingFileNeedsForce) {
  const std::vector<std::string> seventy = IdsOf(73);
  const std::string target = out_ + "/needs-assessment.pdf";
  // out_ is created first so the earlier file can be placed at the target path.
  fs::create_directories(out_);
  dir_.Write("out/needs-assessment.pdf", "earlier");
  const TProgramRun refused = Needs({"--program", "73", seventy[0]});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_TRUE(Has(refused.Err, target + " exists (--force replaces it)")) << refused.Err;
  EXPECT_EQ(dir_.Read("out/needs-assessment.pdf"), "earlier");
  const TProgramRun forced = Needs({"--program", "73", "--force", seventy[0]});
  EXPECT_EQ(forced.Code, 0) << forced.Err;
  EXPECT_EQ(forced.Out, target + "\n");
  EXPECT_EQ(dir_.Read("out/needs-assessment.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"needs-assessment.pdf"});
}

// A title that fits the report language's code page prints without a warning. A title with a
// character outside it still exits 0, adds exactly one warning line, and shows that character as
// '?' in the PDF text.
TEST_F(NeedsCli, ATitleOutsideTheCodePageIsWarnedOf) {
  const std::vector<std::string> seventy = IdsOf(73);
  const std::string warning =
      "vantora-cli: warning: --title: characters outside the report language's code page print "
      "as '?'\n";
  const TProgramRun fits = Needs({"--program", "73", "--title", "Caf\u00e9 Review", seventy[0]});
  EXPECT_EQ(fits.Code, 0) << fits.Err;
  EXPECT_FALSE(Has(fits.Err, "warning")) << fits.Err;
  const TProgramRun lacks =
      Needs({"--program", "73", "--force", "--title", "Caf\u00e9 \u2603 Review", seventy[0]});
  EXPECT_EQ(lacks.Code, 0) << lacks.Err;
  EXPECT_EQ(lacks.Err, warning);
  const TProgramRun text =
      RunProgram({"/usr/bin/pdftotext", "-layout", out_ + "/needs-assessment.pdf", "-"});
  EXPECT_TRUE(Has(text.Out, "Caf\u00e9 ? Review")) << text.Out;
}

// The tables of the PDF against the stored records: one page per table, a
// row per respondent of the family with its results row, the key's norms in
// the standard row, the group average as rint(mean + 0.05), and nobody else.
constexpr const char* kTablesOracle = R"PY(
import configparser, json, os, re, subprocess, sys, tempfile

cli, home, pdf, program, norm_name, average_name = sys.argv[1:7]
program = int(program)
env = dict(os.environ, VANTORA_HOME=home)

def run(*args):
    return subprocess.run([cli, *args], env=env, check=True, capture_output=True,
                          text=True).stdout

key = configparser.ConfigParser(allow_no_value=True, strict=False, delimiters=("=",))
key.optionxform = str
key.read(os.path.join(home, "System", "TEKKEY.DAT"))
norms = key["NORMS%d" % program]
sets = {}
for entry in json.loads(run("programs", "--all")):
    sets[entry["number"]] = entry["instrument_set"]

members, others = [], []
with tempfile.TemporaryDirectory() as tmp:
    for record in json.loads(run("db", "list", "--json")):
        image = os.path.join(tmp, record["recid"])
        run("db", "get", record["recid"], "-o", image)
        raw = open(image, "rb").read()
        prog = record["prog_no"]
        duo = lambda p: p in (173, 174)
        if sets.get(prog) != 4:
            member = False
        elif duo(program):
            member = duo(prog) and raw[461] == 1
        else:
            member = not duo(prog)
        name = record["first_name"] + " " + record["last_name"]
        if member:
            results = json.loads(run("record", "show", image))["scores"]["TEK"]["results"]
            members.append((name, results))
        elif name.strip():
            others.append(name)

# A person may also have records of other programs: only names that are no
# member's must stay off the tables.
others = [n for n in others if n not in {name for name, _ in members}]
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                      text=True).stdout
pages = [p for p in text.split("\f") if p.strip()]
problems = []
if len(pages) != 3:
    problems.append("%d pages" % len(pages))

def numbers_after(page, label):
    for line in page.splitlines():
        if line.strip().startswith(label + " "):
            return [int(v) for v in line.strip()[len(label):].split()]
    return None

for table, page in enumerate(pages, start=1):
    expected_norms = [int(norms["NORM%dx%d" % (table, c)]) for c in range(1, 8)]
    got = numbers_after(page, norm_name)
    if got != expected_norms:
        problems.append("table %d norms %s, expected %s" % (table, got, expected_norms))
    for name, results in members:
        got = numbers_after(page, name)
        if got != results[table - 1][:7]:
            problems.append("table %d %s: %s, expected %s" % (table, name, got,
                                                             results[table - 1][:7]))
    for name in others:
        if name in page:
            problems.append("table %d shows %s" % (table, name))
    sums = [sum(r[table - 1][c] for _, r in members) for c in range(7)]
    expected_average = [round(s / len(members) + 0.05) for s in sums]
    got = numbers_after(page, average_name)
    if got != expected_average:
        problems.append("table %d average %s, expected %s" % (table, got, expected_average))
print("\n".join(problems) if problems else "OK %d rows" % len(members))
)PY";

// For each of two programs, the full report is checked against the oracle. The oracle receives the
// CLI path, the home, the PDF, the program, and the labels of the norm and average rows. It counts
// a record as a member only if its program's instrument set is 4; for programs 173 and 174 a fixed
// byte of the stored image also decides. It then compares each table's rows with record show, the
// key's NORMS values and the averages. Python's round makes a column sum of 9 over 2 members give
// round(4.55) = 5.
TEST_F(NeedsCli, TablesAgainstRecordShowAndTheKey) {
  struct TCase {
    std::string Program;
    std::string Title;  // the first line of the report text
    std::string Average;
    std::string Rows;  // the oracle's count
  };
  // The expected row counts are the oracle's member counts for each program in the demo data.
  for (const TCase& c :
       std::vector<TCase>{{"73", "Sales Skills Needs Assessment", "Group Average", "OK 8 rows"},
                          {"174", "Development Needs Review", "Team Average", "OK 3 rows"}}) {
    SCOPED_TRACE(c.Program);
    const TProgramRun run =
        Needs({"--program", c.Program, "--force", "--title", "Skills Review", "--all"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::string pdf = out_ + "/needs-assessment.pdf";
    EXPECT_EQ(run.Out, pdf + "\n");
    // Everyone else of the database is named, and only they.
    const std::vector<std::string> left = Lines(run.Err);
    for (const std::string& line : left) {
      // Every line of standard error must carry the program prefix, so nothing unlabelled is
      // printed.
      EXPECT_EQ(line.rfind("vantora-cli: ", 0), 0u) << line;
    }
    // Records of the other sales program are each reported as skipped along with their program
    // number, while the report's own records never appear on standard error.
    const std::string other = c.Program == "73" ? "174" : "73";
    for (const std::string& id : IdsOf(std::stoi(other))) {
      EXPECT_TRUE(Has(run.Err, "vantora-cli: " + id + ": program " + other)) << run.Err;
    }
    for (const std::string& id : IdsOf(std::stoi(c.Program))) {
      EXPECT_FALSE(Has(run.Err, id)) << run.Err;
    }

    // qpdf --check must accept the file's structure before its text is read back.
    const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", pdf});
    EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
    const TProgramRun text = RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    EXPECT_TRUE(Has(text.Out, c.Title)) << text.Out;
    EXPECT_TRUE(Has(text.Out, "Skills Review"));
    const std::string result = testsupport::RunPython(
        kTablesOracle, {VTA_CLI_PATH, home_, pdf, c.Program, "Experienced Salespeople", c.Average});
    EXPECT_EQ(result, c.Rows + "\n");
  }
}

// Every word of every page inside the half-inch margins, and no two words
// on top of each other (a heading running into its neighbour, a name into
// the first column).
constexpr const char* kLayoutOracle = R"PY(
import re, subprocess, sys

xml = subprocess.run(["pdftotext", "-bbox", sys.argv[1], "-"], check=True, capture_output=True,
                     text=True).stdout
problems, pages = [], 0
for page in re.finditer(r'<page width="([\d.]+)" height="[\d.]+">(.*?)</page>', xml, re.S):
    pages += 1
    width = float(page.group(1))
    words = [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
        page.group(2))]
    for x0, y0, x1, y1, w in words:
        if x0 < 36 - 0.5 or x1 > width - 36 + 0.5:
            problems.append("page %d: %r at %.1f..%.1f" % (pages, w, x0, x1))
    for i, (ax0, ay0, ax1, ay1, aw) in enumerate(words):
        for bx0, by0, bx1, by1, bw in words[i + 1:]:
            dx = min(ax1, bx1) - max(ax0, bx0)
            dy = min(ay1, by1) - max(ay0, by0)
            if dx > 0.5 and dy > 0.5 * min(ay1 - ay0, by1 - by0):
                problems.append("page %d: %r and %r overlap" % (pages, aw, bw))
print("\n".join(problems) if problems else "OK %d pages" % pages)
)PY";

// The layout oracle reads word boxes from pdftotext -bbox. It flags any word that reaches more
// than half a point past the 36-point margins, and any two words that overlap by more than half a
// point across and by more than half the shorter word's height down. Each variant must pass on all
// three pages.
TEST_F(NeedsCli, WordsApartAndInsideTheMargins) {
  for (const std::vector<std::string>& variant :
       {std::vector<std::string>{"--program", "73"},
        std::vector<std::string>{"--program", "73", "--lang", "GR", "--paper", "a4"},
        std::vector<std::string>{"--program", "174", "--paper", "a4"}}) {
    std::vector<std::string> args = variant;
    // --force lets each variant replace the PDF that the previous variant wrote.
    args.insert(args.end(), {"--title", "Sales Team Development Plan", "--force", "--all"});
    const TProgramRun run = Needs(args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The failure message shows the program and the argument count, which together identify the
    // variant.
    EXPECT_EQ(testsupport::RunPython(kLayoutOracle, {out_ + "/needs-assessment.pdf"}),
              "OK 3 pages\n")
        << variant[1] << " " << variant.size();
  }
}

TEST_F(NeedsCli, TablesChosenOpsDumpAndLanguage) {
  const std::vector<std::string> seventy = IdsOf(73);
  // This run selects tables 3 and 2 with the ops format, a lowercase language code, A4 paper and a
  // non-ASCII title, and gives two program-73 records, so no skip notice is expected.
  const TProgramRun run =
      Needs({"--program", "73", "--tables", "3,2", "--format", "ops", "--lang", "gr", "--paper",
             "a4", "--title", "Prüfung vor dem Training", seventy[0], seventy[1]});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, out_ + "/needs-assessment.ops\n");
  EXPECT_EQ(run.Err, "");
  const std::string ops = dir_.Read("out/needs-assessment.ops");
  EXPECT_TRUE(Has(ops, "Bedarfsanalyse Verkaufskompetenz"));
  EXPECT_TRUE(Has(ops, "\"Prüfung vor dem Training\""));
  // Only the chosen tables appear; giving them as "3,2" still produces exactly two table headings.
  EXPECT_FALSE(Has(ops, "Tabelle 1:"));
  EXPECT_TRUE(Has(ops, "Tabelle 2:"));
  EXPECT_TRUE(Has(ops, "Tabelle 3:"));
  // A4 is expected to show up in the dump as "paper":1.
  EXPECT_TRUE(Has(ops, "\"paper\":1"));
  int pages = 0;
  // Each begin_page op counts as one page, so two selected tables must give two pages.
  for (const std::string& line : Lines(ops)) pages += Has(line, "\"op\":\"begin_page\"") ? 1 : 0;
  EXPECT_EQ(pages, 2);
}

}  // namespace
