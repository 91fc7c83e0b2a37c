// vantora-cli report as a real program on a fresh copy of the demo
// installation; what it writes is read back with qpdf and poppler.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

// The process environment, copied entry by entry into the child's environment for the spawned run
// in the interrupt test, with VANTORA_HOME appended after it.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::FilesIn;
using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;
using testsupport::TTempDir;

// Fixture for the report command: it adds a lookup of record identities by respondent name and a
// check for an installed report text to the demo CLI test base.
class ReportCli : public testsupport::TDemoCliTest {
 protected:
  // The identity of a respondent by its "Last, First" in db list.
  std::string RecIdOf(const std::string& name) const {
    // Runs db list anew on every call and scans its lines in order, so the first line containing
    // the name wins. That line's first 16 characters are taken as the identity.
    for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
      if (Has(line, name)) return line.substr(0, 16);
    }
    // ADD_FAILURE only records a failure, so the test goes on and the caller receives an empty
    // identity.
    ADD_FAILURE() << name << " not in the demo database";
    return "";
  }

  // Probes the ORB1 report text for one language extension, such as ".US" or ".GR". Tests that
  // need that language's report skip themselves when the file is absent.
  bool HasText(const std::string& ext) const { return fs::exists(home_ + "/Text/RPTORB1" + ext); }
};

// Each refused command line must give its exit code and message, print nothing on stdout and leave
// the output folder without files. Code 2 marks a bad command line and code 1 an unknown
// respondent.
TEST_F(ReportCli, ExitCodesAndNothingWrittenOnRefusal) {
  const std::string file = dir_.Write("plain-file", "x");
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{}, 2, "either record identities or --all"},
      {{"--all", "0000000000000001"}, 2, "either record identities or --all"},
      {{"--bogus", "--all"}, 2, "unknown option '--bogus'"},
      {{"12345"}, 2, "not a record identity"},
      {{"00000000000000XY"}, 2, "not a record identity"},
      {{"--type", "2", "--all"}, 2, "not a report type"},
      {{"--type", "3", "--all"}, 2, "not a report type"},
      {{"--type", "11", "--all"}, 2, "not a report type"},
      {{"--type", "99", "--all"}, 2, "not a report type"},
      {{"--type", "x", "--all"}, 2, "not a report type"},
      // A tally sheet of nobody is not written.
      {{"--type", "22", "0000000000000099"}, 1, "0000000000000099: no such respondent"},
      {{"--type", "13", "--variants", "4", "--all"}, 2, "--variants: '4'"},
      {{"--type", "13", "--variants", "", "--all"}, 2, "--variants: ''"},
      {{"--paper", "b5", "--all"}, 2, "--paper takes letter or a4"},
      {{"--format", "png", "--all"}, 2, "--format takes pdf or ops"},
      {{"--lang", "XX", "--all"}, 2, "not a language code"},
      {{"--out", file, "--all"}, 2, "is a file, not a folder"},
      {{"0000000000000099"}, 1, "0000000000000099: no such respondent"},
  };
  for (const auto& c : cases) {
    // Most cases are appended after a fixed --out pointing to the fixture's output folder, so only
    // the option under test differs.
    std::vector<std::string> args{"report", "--out", out_};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // The --out case brings its own folder, a plain file. The arguments are rebuilt with only that
    // --out plus --all, so no second --out is on the line.
    if (c.Args.size() > 1 && c.Args[0] == "--out") args = {"report", c.Args[0], c.Args[1], "--all"};
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, c.Code) << c.Message << ": " << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(FilesIn(out_).empty()) << c.Message;
  }
}

// A report type that makes nothing for a respondent's program: refused when
// the respondent is named, passed over with a line under --all.
TEST_F(ReportCli, ATypeThatMakesNothingIsRefusedWhenNamedAndPassedOverByAll) {
  // The trailing comment gives this respondent's program, which has no report of type 14. The
  // expected message names the identity, the type and the program.
  const std::string carter = RecIdOf("Carter, James");  // program 1: no selling summary
  const std::string line = carter + ": report type 14 makes nothing for program 1";
  const TProgramRun named = Cli({"report", "--type", "14", "--out", out_, carter});
  // Naming the respondent directly turns the empty result into exit code 1 with no file. The --all
  // run below only logs the same line and leaves the identity out of stdout; its exit code is not
  // checked.
  EXPECT_EQ(named.Code, 1) << named.Err;
  EXPECT_TRUE(Has(named.Err, line)) << named.Err;
  EXPECT_TRUE(FilesIn(out_).empty());
  const TProgramRun all = Cli({"report", "--type", "14", "--out", out_, "--all"});
  EXPECT_TRUE(Has(all.Err, line)) << all.Err;
  EXPECT_FALSE(Has(all.Out, carter));
}

// TALLY-2 read back with pdftotext against what record show says of every
// stored record: the blocks in name order, each with its own scores.
constexpr const char* kTallyOracle = R"PY(
import json, os, re, subprocess, sys, tempfile

cli, home, pdf = sys.argv[1:4]
env = dict(os.environ, VANTORA_HOME=home)

def run(*args):
    return subprocess.run([cli, *args], env=env, check=True, capture_output=True,
                          text=True).stdout

records = json.loads(run("db", "list", "--json"))
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                      text=True).stdout

blocks, current = [], None
for line in text.splitlines():
    m = re.match(r"^([0-9A-F]{16})\s+(.*\S)\s*$", line)
    if m:
        current = {"id": m.group(1), "name": m.group(2), "lines": []}
        blocks.append(current)
    elif line.strip() and current is not None and line.startswith(" "):
        current["lines"].append(line.strip())
    else:
        current = None

problems = []
if [b["id"] for b in blocks] != [r["recid"] for r in records]:
    problems.append("blocks %s, records %s" % ([b["id"] for b in blocks],
                                               [r["recid"] for r in records]))
total = re.search(r"Total:\s+(\d+)", text)
if not total or int(total.group(1)) != len(records):
    problems.append("total %s for %d records" % (total and total.group(1), len(records)))

LABELS = ["Most", "Least", "Behavior", "Present environment", "Ideal environment"]
with tempfile.TemporaryDirectory() as tmp:
    for record, block in zip(records, blocks):
        image = os.path.join(tmp, record["recid"])
        run("db", "get", record["recid"], "-o", image)
        shown = json.loads(run("record", "show", image))
        scores = shown["scores"]
        expected = {}
        if "ORB" in scores:
            expected["Most"] = scores["ORB"]["most"]
            expected["Least"] = scores["ORB"]["least"]
        if "GAM1" in scores:
            expected["Behavior"] = scores["GAM1"]["combined"]
        if "HAB" in scores and shown["environment_form_kind"] > 0:
            expected["Present environment"] = scores["HAB"]["totals"]
        for key, label in (("HAB_present", "Present environment"),
                           ("HAB_ideal", "Ideal environment")):
            if key in scores and scores[key]["selected"]:
                expected[label] = scores[key]["totals"]
        if "RHO" in scores:
            expected["Values"] = scores["RHO"]["totals"]
        got, values = {}, []
        for line in block["lines"]:
            for label in LABELS:
                if line.startswith(label + " "):
                    got[label] = [int(v) for v in re.findall(r"\b[DISC]\s+(-?\d+)", line)]
            values += [int(v) for v in re.findall(r"\b(?:The|Uti|Aes|Soc|Ind|Tra)\.\s+(\d+)", line)]
        if values:
            got["Values"] = values
        if got != expected:
            problems.append("%s: printed %s, stored %s" % (record["recid"], got, expected))
        if record["first_name"] and record["last_name"]:
            name = record["last_name"] + ", " + record["first_name"]
            if block["name"] != name:
                problems.append("%s: name %r, stored %r" % (record["recid"], block["name"], name))

for p in problems:
    print(p)
print("checked %d blocks" % len(blocks))
sys.exit(1 if problems else 0)
)PY";

// A tally type writes one TALLY-n.pdf for the whole selection: every stored
// respondent under --all, the named ones in their order otherwise.
TEST_F(ReportCli, ATallyTypeWritesOneSheetForTheWholeSelection) {
  // Each tally type maps to a fixed file name TALLY-n.pdf and a title that pdftotext must find.
  // Type 4 gives the name list, and types 21 to 23 give tally sheets.
  const struct {
    const char* Type;
    const char* File;
    const char* Title;
  } sheets[] = {{"4", "TALLY-1.pdf", "Name List"},
                {"21", "TALLY-2.pdf", "Tally Sheet"},
                {"22", "TALLY-3.pdf", "Tally Sheet"},
                {"23", "TALLY-4.pdf", "Tally Sheet"}};
  // The respondent count is the number of db list lines. Each sheet's "Total:" line must equal it;
  // for example, 12 list lines require "Total: 12".
  const size_t respondents = Lines(Cli({"db", "list"}).Out).size();
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.Type);
    const TProgramRun run = Cli({"report", "--type", sheet.Type, "--out", out_, "--all"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::string path = out_ + "/" + sheet.File;
    // stdout holds exactly one line, the sheet's path, because a tally type writes one file for
    // the whole selection.
    EXPECT_EQ(Lines(run.Out), std::vector<std::string>{path});
    // qpdf --check validates the PDF structure. Exit code 0 means the file was written completely
    // and parses.
    const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
    EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
    const std::string text = RunProgram({"/usr/bin/pdftotext", path, "-"}).Out;
    EXPECT_TRUE(Has(text, sheet.Title)) << text.substr(0, 300);
    // The user number is the demo edition's M01.
    EXPECT_TRUE(Has(text, "User no.: 70712")) << text.substr(0, 300);
    EXPECT_TRUE(Has(text, "Total: " + std::to_string(respondents))) << text;
    EXPECT_TRUE(Has(text, "Carter, James"));
    EXPECT_TRUE(Has(text, "Müller, Thomas"));
    // No byte from 0x14 through 0x18 may survive into the extracted text. The same check follows
    // every pdftotext read in this file.
    for (char c = '\x14'; c <= '\x18'; ++c) EXPECT_FALSE(Has(text, std::string(1, c)));
    const TProgramRun fonts = RunProgram({"/usr/bin/pdffonts", path});
    // pdffonts must list a Courier font for the sheet.
    EXPECT_TRUE(Has(fonts.Out, "Courier")) << fonts.Out;
  }
  // After the loop, the folder must hold exactly these four names, in this order, and nothing
  // else.
  EXPECT_EQ(FilesIn(out_),
            (std::vector<std::string>{"TALLY-1.pdf", "TALLY-2.pdf", "TALLY-3.pdf", "TALLY-4.pdf"}));

  // The Python oracle lists records with db list --json and splits the -layout text into blocks,
  // each starting at a line with a 16-digit hex identity. It requires the block identities to
  // match the records in order and the "Total:" to equal the record count. For each record it
  // extracts the image with db get, reads record show, and compares the D/I/S/C numbers after each
  // label and the six value scores against the stored scores. It exits 1 on any mismatch.
  const std::string report =
      testsupport::RunPython(kTallyOracle, {VTA_CLI_PATH, home_, out_ + "/TALLY-2.pdf"});
  // The oracle's last line reports how many blocks it parsed. That count must equal the db list
  // count, so no block went missing.
  EXPECT_TRUE(Has(report, "checked " + std::to_string(respondents) + " blocks")) << report;

  // Named respondents, in the order given; an existing sheet needs --force.
  const std::string carter = RecIdOf("Carter, James");
  const std::string muller = RecIdOf("Müller, Thomas");
  // TALLY-1.pdf is left over from the --all run, so without --force the run must stop with exit
  // code 1 and name the file.
  const TProgramRun again = Cli({"report", "--type", "4", "--out", out_, muller, carter});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, out_ + "/TALLY-1.pdf exists (--force replaces it)")) << again.Err;
  const TProgramRun named =
      Cli({"report", "--type", "4", "--force", "--out", out_, muller, carter});
  EXPECT_EQ(named.Code, 0) << named.Err;
  const std::string list =
      RunProgram({"/usr/bin/pdftotext", "-layout", out_ + "/TALLY-1.pdf", "-"}).Out;
  // The -layout text of the name list is searched for both names. The first name given on the
  // command line must come earlier, proving the named order is kept rather than sorted.
  const size_t first = list.find("Müller, Thomas");
  const size_t second = list.find("Carter, James");
  EXPECT_NE(first, std::string::npos) << list;
  EXPECT_NE(second, std::string::npos) << list;
  EXPECT_LT(first, second) << list;
  EXPECT_TRUE(Has(list, "Total: 2")) << list;
}

// With the report option TALLYSHEET a full report ends with TALLY-2 of its
// selection; other types and runs without the option do not.
TEST_F(ReportCli, AFullReportEndsWithTheTallySheetWhenTheOptionsAskForIt) {
  // Two named respondents feed every row. A run writes two reports, plus TALLY-2 last when both
  // the option and the report type call for it.
  const std::string carter = RecIdOf("Carter, James");
  const std::string muller = RecIdOf("Müller, Thomas");
  const struct {
    bool Option;
    const char* Type;
    bool Sheet;
  } rows[] = {{false, "1", false}, {true, "1", true}, {true, "6", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Type) + (row.Option ? " with TALLYSHEET" : ""));
    // The output folder is emptied for each row, so no earlier file would need --force.
    fs::remove_all(out_);
    // OPTIONS.INI is rewritten in binary mode with CRLF line ends, holding only the TALLYSHEET key
    // of the REPORT_OPTIONS section set to 1 or 0.
    std::ofstream(home_ + "/OPTIONS.INI", std::ios::binary)
        << "[REPORT_OPTIONS]\r\nTALLYSHEET=" << (row.Option ? "1" : "0") << "\r\n";
    const TProgramRun run = Cli({"report", "--type", row.Type, "--out", out_, carter, muller});
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::vector<std::string> written = Lines(run.Out);
    // ASSERT stops the row when the count is wrong, so the checks below never index a short list.
    ASSERT_EQ(written.size(), row.Sheet ? 3u : 2u) << run.Out;
    if (!row.Sheet) continue;
    EXPECT_EQ(written.back(), out_ + "/TALLY-2.pdf");
    const std::string text =
        RunProgram({"/usr/bin/pdftotext", "-layout", out_ + "/TALLY-2.pdf", "-"}).Out;
    const size_t first = text.find("Carter, James");
    EXPECT_NE(first, std::string::npos) << text;
    // The sheet keeps the command-line order: the first respondent given appears before the
    // second.
    EXPECT_LT(first, text.find("Müller, Thomas")) << text;
    EXPECT_TRUE(Has(text, "Total: 2")) << text;
  }
}

// A logo the PDF writer cannot place: the title page goes on without it, the
// report is written and the user is told; the exit code is unchanged.
TEST_F(ReportCli, AnUnplaceableLogoIsNamedAndLeftOut) {
  // The English ORB1 text is required because the single named respondent's report needs it.
  if (!HasText(".US")) GTEST_SKIP() << "the English demo report text is not installed";
  // The logo is replaced by a file that begins with the JPEG start marker but is not a complete
  // image, which the PDF writer cannot place.
  std::ofstream(home_ + "/System/LOGO.jpg", std::ios::binary | std::ios::trunc)
      << "\xFF\xD8 not a whole JPEG";
  const std::string carter = RecIdOf("Carter, James");
  const TProgramRun run = Cli({"report", "--out", out_, carter});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The warning must begin "warning: the picture " and name the logo, while the exit code stays 0
  // and one report is written.
  EXPECT_TRUE(Has(run.Err, "warning: the picture ")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "LOGO")) << run.Err;
  const std::vector<std::string> written = Lines(run.Out);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(RunProgram({"/usr/bin/qpdf", "--check", written[0]}).Code, 0);
  const TProgramRun images = RunProgram({"/usr/bin/pdfimages", "-list", written[0]});
  // pdfimages lists no JPEG, so the broken logo was left out rather than embedded.
  EXPECT_FALSE(Has(images.Out, "jpeg")) << images.Out;
}

TEST_F(ReportCli, WritesOnePdfPerRespondentAndRefusesTheRest) {
  // The German report text is required because the successful report is written with --lang de.
  if (!HasText(".GR")) GTEST_SKIP() << "the German demo report text is not installed";
  const std::string carter = RecIdOf("Carter, James");
  // A work-environment respondent whose program's report text is not installed.
  const std::string lopez = RecIdOf("Lopez, Maria");
  // Both language versions of the RPTHAB3 text are removed, so the second respondent's report has
  // no text to use.
  for (const char* text : {"/Text/RPTHAB3.US", "/Text/RPTHAB3.GR"}) fs::remove(home_ + text);
  // The first respondent appears twice, and an unknown identity comes last. The run must write one
  // file, refuse the other two respondents and exit 1.
  const TProgramRun run =
      Cli({"report", "--lang", "de", "--out", out_, carter, lopez, carter, "0000000000000099"});
  EXPECT_EQ(run.Code, 1) << run.Err;
  // The file name is Last_First_Style_ followed by the identity and the two-letter language code;
  // for example, identity X gives "Carter_James_Style_Xde.pdf".
  const std::string path = out_ + "/Carter_James_Style_" + carter + "de.pdf";
  // The duplicate identity yields a single line, so it is reported once rather than written twice.
  EXPECT_EQ(Lines(run.Out), std::vector<std::string>{path});
  EXPECT_TRUE(Has(run.Err, lopez + ": the report text ")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "0000000000000099: no such respondent")) << run.Err;
  EXPECT_EQ(FilesIn(out_).size(), 1u);

  const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  const TProgramRun text = RunProgram({"/usr/bin/pdftotext", path, "-"});
  EXPECT_TRUE(Has(text.Out, "James Carter")) << text.Out.substr(0, 400);
  for (char c = '\x14'; c <= '\x18'; ++c) EXPECT_FALSE(Has(text.Out, std::string(1, c)));

  // An existing file is left alone without --force.
  const std::string before = dir_.Read("out/Carter_James_Style_" + carter + "de.pdf");
  std::ofstream(path, std::ios::binary) << "kept";
  // --lang GR, like gr below, must map to the same "de" file as --lang de, so this run hits the
  // existing file.
  const TProgramRun again = Cli({"report", "--lang", "GR", "--out", out_, carter});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, carter + ": " + path + " exists (--force replaces it)")) << again.Err;
  // The file still holds the marker text written above, proving the refused run did not touch it.
  EXPECT_EQ(dir_.Read("out/Carter_James_Style_" + carter + "de.pdf"), "kept");
  const TProgramRun forced = Cli({"report", "--lang", "gr", "--force", "--out", out_, carter});
  EXPECT_EQ(forced.Code, 0) << forced.Err;
  // The forced rewrite restores a file of the original size, in place of the four-byte marker.
  EXPECT_EQ(dir_.Read("out/Carter_James_Style_" + carter + "de.pdf").size(), before.size());

  // The ops dump of the same report, on A4.
  const TProgramRun ops =
      Cli({"report", "--lang", "gr", "--format", "ops", "--paper", "a4", "--out", out_, carter});
  EXPECT_EQ(ops.Code, 0) << ops.Err;
  EXPECT_EQ(Lines(ops.Out),
            std::vector<std::string>{out_ + "/Carter_James_Style_" + carter + "de.ops"});
}

// Installed report files that are no ordinary files (a link to an endless
// device, a folder) are refused for the reports that need them, at once and by
// name; the other respondents' reports are still written. Before, a link to
// /dev/zero was read without end.
TEST_F(ReportCli, ReportFilesThatAreNoOrdinaryFilesRefuseOnlyTheirReports) {
  // The first respondent's report needs the ORB1 text and its index. The second uses its own
  // program's text and must still be written.
  const std::string carter = RecIdOf("Carter, James");    // program 1
  const std::string foster = RecIdOf("Foster, William");  // program 723, its own text
  const std::string text = home_ + "/Text/RPTORB1.US";
  const std::string index = home_ + "/System/PGNORB1.US";
  const struct {
    const char* What;
    std::string Path;
    bool Folder;
  } rows[] = {{"text as a device", text, false},
              {"text as a folder", text, true},
              {"index as a device", index, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    // The real file is moved to the scratch folder and restored at the end of each row, so every
    // row starts from an intact installation.
    const std::string saved = dir_.File("saved");
    fs::rename(row.Path, saved);
    if (row.Folder) {
      fs::create_directory(row.Path);
    } else {
      // A symbolic link to /dev/zero is a file that never ends when read.
      fs::create_symlink("/dev/zero", row.Path);
    }
    fs::remove_all(out_);
    const TProgramRun run = Cli({"report", "--out", out_, carter, foster});
    EXPECT_EQ(run.Code, 1) << run.Err;
    // The error must name the replaced path, so the user learns which installed file is wrong.
    EXPECT_TRUE(Has(run.Err, row.Path)) << run.Err;
    // The second respondent's report name uses RankStyle and the "us" language code.
    EXPECT_EQ(Lines(run.Out),
              std::vector<std::string>{out_ + "/Foster_William_RankStyle_" + foster + "us.pdf"})
        << run.Err;
    // rpt sections over the same text must also fail with exit code 1 and name the path, not only
    // the report command.
    const TProgramRun sections = Cli({"rpt", "sections", "ORB1"});
    EXPECT_EQ(sections.Code, 1) << sections.Err;
    EXPECT_TRUE(Has(sections.Err, row.Path)) << sections.Err;
    // remove_all deletes the link itself or the empty folder, never the link's target, before the
    // saved file is moved back.
    fs::remove_all(row.Path);
    fs::rename(saved, row.Path);
  }
}

TEST_F(ReportCli, UnwritableFolderFailsAndLeavesNoTemporary) {
  if (!HasText(".GR")) GTEST_SKIP() << "the German demo report text is not installed";
  const std::string carter = RecIdOf("Carter, James");
  fs::create_directories(out_);
  std::vector<std::string> argv{VTA_CLI_PATH, "report", "--lang", "gr", "--out", out_, carter};
  // Root ignores folder permissions, so the run is done as uid and gid 65534 through setpriv with
  // no supplementary groups. The scratch tree and the installation are first opened to all users
  // so that user can still read them.
  if (::geteuid() == 0) {
    // Permissions do not stop root: run as nobody, on an installation nobody may use.
    fs::permissions(dir_.Path(), fs::perms::all, fs::perm_options::add);
    RunProgram({"/bin/chmod", "-R", "a+rwX", home_});
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  // The output folder is set to read and search only for everyone, so no file, not even a
  // temporary one, can be created in it.
  fs::permissions(out_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const TProgramRun run = RunProgram(argv, {{"VANTORA_HOME", home_}});
  // Owner access is given back right after the run, so the folder is writable again whatever the
  // checks below decide.
  fs::permissions(out_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(run.Code, 1) << run.Err;
  // The failure is reported for the named respondent, and FilesIn then proves no temporary file
  // was left behind.
  EXPECT_TRUE(Has(run.Err, carter + ": the report was not written")) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(FilesIn(out_).empty());
}

TEST_F(ReportCli, CtrlCMidBatchLeavesOnlyWholeFiles) {
  if (!HasText(".GR")) GTEST_SKIP() << "the German demo report text is not installed";
  // stdout goes through a pipe so the test learns when the first report path is printed; stderr
  // goes to a file read after exit.
  int pipeOut[2];
  ASSERT_EQ(::pipe(pipeOut), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeOut[1], STDOUT_FILENO);
  // The child closes its copy of the read end. The parent closes its write end after spawning, so
  // the read loop ends at EOF once the child exits.
  posix_spawn_file_actions_addclose(&actions, pipeOut[0]);
  const std::string homeVar = "VANTORA_HOME=" + home_;
  const std::string errFile = dir_.File("stderr.txt");
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args{VTA_CLI_PATH, "report", "--lang", "gr", "--all", "--out", out_};
  std::vector<char*> argv;
  // data() gives writable pointers into the strings in args, which must outlive posix_spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(homeVar.c_str()));
  env.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn runs the CLI by its full path with no PATH search, using the file actions prepared
  // above.
  ASSERT_EQ(::posix_spawn(&pid, VTA_CLI_PATH, &actions, nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeOut[1]);
  // Interrupt as soon as the first report is written.
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  // The loop reads until EOF, collecting every path printed, including any printed after the
  // signal.
  while ((n = ::read(pipeOut[0], buffer, sizeof buffer)) > 0) {
    const bool first = out.empty();
    out.append(buffer, static_cast<size_t>(n));
    // first is true only for the first chunk, so SIGINT is sent exactly once, right after the
    // first report is announced.
    if (first) ::kill(pid, SIGINT);
  }
  ::close(pipeOut[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WIFEXITED requires a normal exit, meaning the program handled SIGINT itself rather than being
  // killed by it; the exit code must then be 1.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream errIn(errFile);
  const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
  // Every file left is one the program named as written, and each is whole.
  const std::vector<std::string> written = Lines(out);
  ASSERT_FALSE(written.empty());
  // The number of files equals the number of printed paths, so no unannounced or partial file
  // remains. qpdf then checks each announced file.
  EXPECT_EQ(FilesIn(out_).size(), written.size());
  for (const std::string& path : written) {
    const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
    EXPECT_EQ(check.Code, 0) << path << check.Out << check.Err;
  }
  EXPECT_TRUE(Has(err, "interrupted; the report in the making was not written")) << err;
}

// Every report of an --all run must mention the respondent's first name and must not use the
// pronoun of the other sex.
TEST_F(ReportCli, DemoReportsForEveryRespondent) {
  if (!HasText(".US")) GTEST_SKIP() << "the English demo report text is not installed";
  // db list: "RECID  PROGRAM  Last, First  SEX  CREATED".
  struct TWho {
    std::string First;
    bool Male = false;
  };
  std::map<std::string, TWho> who;
  for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
    const size_t comma = line.find(", ");
    // The first name ends at the two-space gap after ", ". For "…  Carter, James  M  …" the name
    // is "James", and the character two past the gap is the sex letter.
    const size_t end = comma == std::string::npos ? comma : line.find("  ", comma + 2);
    // Lines without a comma or without that gap are skipped. Their respondents are still in the
    // map only if they appear elsewhere.
    if (comma == std::string::npos || end == std::string::npos) continue;
    // The map key is the 16-character identity at the start of the line.
    who[line.substr(0, 16)] = {line.substr(comma + 2, end - comma - 2),
                               line.substr(end + 2, 1) == "M"};
  }
  const TProgramRun run = Cli({"report", "--all", "--out", out_});
  const std::vector<std::string> written = Lines(run.Out);
  EXPECT_FALSE(written.empty()) << run.Err;
  for (const std::string& path : written) {
    const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
    EXPECT_EQ(check.Code, 0) << path << check.Out << check.Err;
    const std::string text = RunProgram({"/usr/bin/pdftotext", path, "-"}).Out;
    // NAME_RECIDus.pdf: the identity ends 18 characters from the end.
    const std::string id = path.substr(path.size() - 22, 16);
    // ASSERT stops at a written file whose identity is not in db list, before the map lookups
    // below would insert an empty entry.
    ASSERT_TRUE(who.count(id)) << path;
    // A job or an environment compared with another has no names (nor sex) of its own.
    if (!who[id].First.empty()) {
      EXPECT_TRUE(Has(text, who[id].First)) << path;
      const std::string other = who[id].Male ? "She" : "He";
      // The other pronoun counts as found only as a whole word after a space or at the start of a
      // line, so words that merely contain it do not fail the test.
      EXPECT_FALSE(Has(text, " " + other + " ") || Has(text, "\n" + other + " ")) << path;
    }
    for (char c = '\x14'; c <= '\x18'; ++c) EXPECT_FALSE(Has(text, std::string(1, c))) << path;
  }
}

}  // namespace

// --- The candidate summary and the run's interchange document ------------------

// An interchange document that cannot be read or parsed is a bad command
// line: the file and the reason are named and nothing is written.
TEST_F(ReportCli, AnInfoDocumentThatDoesNotParseExitsTwoWithTheParsersText) {
  // Each case is an --info argument that fails differently: a mismatched tag, an unclosed element,
  // a missing file and a folder. Each must give exit code 2 with the parser's or the file system's
  // reason and write nothing.
  const struct {
    std::string File;
    std::string Message;
  } cases[] = {
      {dir_.Write("bad.xml", "<INFO><NORM>2</INFO>"),
       "bad.xml: invalid closing tag expecting /NORM"},
      {dir_.Write("open.xml", "<INFO><NORM>2</NORM>"), "open.xml: unexpected end of data"},
      {dir_.File("missing.xml"), "missing.xml: no such file"},
      {dir_.Path(), "is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TProgramRun run = Cli({"report", "--info", c.File, "--out", out_, "--all"});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(FilesIn(out_).empty());
  }
  // Two --info options are refused with exit code 2 even when both name the same file.
  const TProgramRun twice =
      Cli({"report", "--info", cases[0].File, "--info", cases[0].File, "--out", out_, "--all"});
  EXPECT_EQ(twice.Code, 2);
  EXPECT_TRUE(Has(twice.Err, "--info given twice")) << twice.Err;
}

// Each program-129 summary read back with pdftotext and checked against
// record show and the benchmark document, scored anew here: the benchmark
// text is taken from the installed report text and parsed by Python, the
// interchange document (when given) too.
constexpr const char* kSummaryOracle = R"PY(
import json, os, re, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

cli, home, out, info = sys.argv[1:5]
env = dict(os.environ, VANTORA_HOME=home)

def run(*args):
    return subprocess.run([cli, *args], env=env, check=True, capture_output=True,
                          text=True).stdout

problems = []
section = run("rpt", "show", "SV129", "CONCORD").splitlines()
body = section[section.index("|") + 2:]
body = body[:next(i for i, l in enumerate(body) if l.startswith("]"))]
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "benchmarks.xml")
    with open(path, "w") as f:
        f.write("\n".join(body))
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if lint.returncode != 0:
        problems.append("benchmark: " + lint.stderr)
benchmarks = ET.fromstring("\n".join(body))
norm, branch, position = 1, "123456", None
if info != "-":
    doc = ET.parse(info).getroot()
    norm = int(doc.findtext("NORM", "1"))
    branch = doc.findtext("BRANCH", "123456")
    position = doc.findtext("POSITION") or None
bench = benchmarks.find("BENCHMARK%d" % norm)

def points(positions):
    total = 0
    for letter, p in zip("DISC", positions):
        e = 1
        while bench.find("%s/RANGES/RANGE%d/FLOOR" % (letter, e)) is not None:
            if int(bench.findtext("%s/RANGES/RANGE%d/FLOOR" % (letter, e))) <= p:
                total += int(bench.findtext("%s/RANGES/RANGE%d/POINTS" % (letter, e), "0"))
                break
            e += 1
    return total

STYLES = ["CONDUCTOR", "PERSUADER", "PROMOTER", "RELATER", "SUPPORTER", "COORDINATOR",
          "ANALYZER", "IMPLEMENTOR"]
VALUES = ["Theoretical", "Utilitarian", "Aesthetic", "Social", "Individual", "Traditional"]
records = [r for r in json.loads(run("db", "list", "--json")) if r["prog_no"] == 129]
inconclusive = 0
with tempfile.TemporaryDirectory() as tmp:
    for record in records:
        image = os.path.join(tmp, record["recid"])
        run("db", "get", record["recid"], "-o", image)
        shown = json.loads(run("record", "show", image))
        args = ["report", "--force", "--out", out, record["recid"]]
        if info != "-":
            args[1:1] = ["--info", info]
        pdf = run(*args).strip()
        if subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode != 0:
            problems.append(pdf + ": qpdf --check fails")
        text = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"],
                              check=True, capture_output=True, text=True).stdout
        flat = " ".join(text.split())
        orb, derived = shown["scores"]["ORB"], shown["derived"]
        natural, adapted = orb["position2"], orb["position1"]
        wheel = derived["wheel2"]
        expect = []
        expect.append("Candidate: %s %s" % (record["first_name"], record["last_name"]))
        expect.append("Branch: " + branch)
        expect.append("Position: " + (position or shown["position"]))
        expect.append("Benchmark: " + bench.findtext("NAME"))
        style = STYLES[wheel["sector"] - 1] if wheel["position"] else "N/A"
        expect.append("Core Competency Wheel Position: " + style)
        ranks = derived["values_rank"]
        order = sorted(range(6), key=lambda d: ranks[d])
        expect.append("Motivators (1st - 6th): " + " ".join(VALUES[d] for d in order))
        if wheel["position"] == 0 or all(40 <= p <= 60 for p in natural):
            inconclusive += 1
            expect.append("INCONCLUSIVE Accurate analysis cannot be derived from candidate "
                          "response.")
            if "Core Behavior" in flat:
                problems.append(record["recid"] + ": scores printed for an inconclusive graph")
        else:
            core = points(natural)
            model = max(0, core - (5 if 5 <= wheel["sector"] <= 8 else 0))
            expect.append("Core Behavior Performance Model Alignment %d %d %d" %
                          (core, points(adapted), model))
        for e in expect:
            if e not in flat:
                problems.append("%s: %r not on the page" % (record["recid"], e))
        images = subprocess.run(["pdfimages", "-list", "-f", "1", "-l", "1", pdf],
                                capture_output=True, text=True).stdout
        if len([l for l in images.splitlines() if " jpeg " in l]) != 1:
            problems.append(pdf + ": the logo is not on the summary\n" + images)
        pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        if not re.search(r"Pages:\s+3\b", pages):
            problems.append(pdf + ": not the summary and its two graph pages")

for p in problems:
    print(p)
print("checked %d summaries, %d inconclusive" % (len(records), inconclusive))
sys.exit(1 if problems else 0)
)PY";

// Both the installed INFO.xml and the run without a document are checked by the same Python
// oracle.
TEST_F(ReportCli, CandidateSummariesAgreeWithTheRecordsAndTheBenchmark) {
  const std::string info = home_ + "/info/INFO.xml";
  // xmllint first confirms that INFO.xml is well-formed, so an oracle failure points at the report
  // rather than the document.
  const TProgramRun lint = RunProgram({"/usr/bin/xmllint", "--noout", info});
  EXPECT_EQ(lint.Code, 0) << lint.Err;
  // "-" tells the oracle there is no document, so it uses norm 1, branch "123456" and the record's
  // own position.
  for (const std::string& document : {std::string("-"), info}) {
    SCOPED_TRACE(document);
    // The oracle cuts the CONCORD section's XML from rpt show output and scores each program-129
    // record anew. For D, I, S and C it takes the points of the first range whose floor does not
    // exceed the position. The model score is the core score minus 5 for wheel sectors 5 to 8,
    // floored at 0; core 12 in sector 6 gives 7. A wheel position of 0, or all natural positions
    // between 40 and 60, is inconclusive.
    const std::string report =
        testsupport::RunPython(kSummaryOracle, {VTA_CLI_PATH, home_, out_, document});
    // Both passes must check three summaries, one of them inconclusive.
    EXPECT_TRUE(Has(report, "checked 3 summaries, 1 inconclusive")) << report;
  }
}

// The demo interchange document chooses benchmark 2 and fills the field
// block; without it the same respondent is measured against benchmark 1.
TEST_F(ReportCli, TheInfoDocumentChoosesTheBenchmarkAndFillsTheFields) {
  const std::string sato = RecIdOf("Sato, Mei");
  // Each call passes --force because the same respondent's file is rewritten, and returns the text
  // of page 1 of the first printed path. at(0) throws if nothing was printed.
  const auto page = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"report", "--force", "--out", out_};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(sato);
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    return RunProgram({"/usr/bin/pdftotext", "-f", "1", "-l", "1", Lines(run.Out).at(0), "-"}).Out;
  };
  // Without a document, benchmark 1 is chosen and the default branch "123456" appears.
  const std::string plain = page({});
  EXPECT_TRUE(Has(plain, "Benchmark: Field Sales Representative")) << plain;
  EXPECT_TRUE(Has(plain, "123456")) << plain;
  const std::string chosen = page({"--info", home_ + "/info/INFO.xml"});
  // INFO.xml selects benchmark 2 and fills three fields, replacing the default branch, which must
  // then be absent.
  EXPECT_TRUE(Has(chosen, "Benchmark: Customer Account Coordinator")) << chosen;
  for (const char* field : {"204117", "Customer Operations", "Northwind Freight Services"}) {
    EXPECT_TRUE(Has(chosen, field)) << field << "\n" << chosen;
  }
  EXPECT_FALSE(Has(chosen, "123456")) << chosen;

  // A document without INFO is used, with a warning: the defaults apply.
  const std::string other = dir_.Write("other.xml", "<BENCHMARKS><NORM>2</NORM></BENCHMARKS>");
  const TProgramRun run = Cli({"report", "--force", "--info", other, "--out", out_, sato});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Has(run.Err, "warning: " + other + " has no INFO element")) << run.Err;
  const std::string text =
      RunProgram({"/usr/bin/pdftotext", "-f", "1", "-l", "1", Lines(run.Out).at(0), "-"}).Out;
  EXPECT_TRUE(Has(text, "Benchmark: Field Sales Representative")) << text;
}

// A benchmark that does not parse fails its respondent's report with the
// parser's text; no file is written for it.
TEST_F(ReportCli, ABenchmarkThatDoesNotParseFailsTheReportWithTheParsersText) {
  // The report text's CONCORD section holds XML whose NAME element is closed by the BENCHMARK1
  // tag, which the parser rejects.
  const std::string source = dir_.Write("SV129.US.txt",
                                        "Test Company\n"
                                        "+ Candidate Summary\n"
                                        "SECTIONKEY=CONCORD\n"
                                        "SECTIONTYPE=CONCORD\n"
                                        "SECTIONNAME=Candidate Summary\n"
                                        "]\n"
                                        "|\n"
                                        "<?xml version=\"1.0\"?>\n"
                                        "<BENCHMARKS><BENCHMARK1><NAME>Role</BENCHMARK1>\n"
                                        "</BENCHMARKS>\n"
                                        "]\n");
  // rpt compile --force writes the compiled text into the demo installation, replacing the
  // installed program-129 text for this test.
  const TProgramRun compile = Cli({"rpt", "compile", "--force", home_, source});
  ASSERT_EQ(compile.Code, 0) << compile.Err;
  const std::string sato = RecIdOf("Sato, Mei");
  const TProgramRun run = Cli({"report", "--out", out_, sato});
  EXPECT_EQ(run.Code, 1) << run.Err;
  // The error names the respondent and the section before the parser's message, with exit code 1
  // and no file.
  EXPECT_TRUE(Has(run.Err, sato + ": section Candidate Summary: invalid closing tag")) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(FilesIn(out_).empty());
}

// The action plan's "$" texts take the interchange document's values when
// the run has one, and stand as written without it.
TEST_F(ReportCli, TheInfoDocumentFillsTheActionPlansValues) {
  // The action plan's single text line holds the three "$" names that the interchange document
  // fills.
  const std::string source = dir_.Write("SV129.US.txt",
                                        "Test Company\n"
                                        "+ Action Plan\n"
                                        "SECTIONKEY=ACTION\n"
                                        "SECTIONTYPE=ACTION\n"
                                        "SECTIONNAME=Action Plan\n"
                                        "SECTIONHEADER=1Action Plan\n"
                                        "]\n"
                                        "I\n"
                                        "T $ 1 Link $LINKID for $RESPID, $RPTUSER1.\n"
                                        "]\n");
  const TProgramRun compile = Cli({"rpt", "compile", "--force", home_, source});
  ASSERT_EQ(compile.Code, 0) << compile.Err;
  const std::string sato = RecIdOf("Sato, Mei");
  const auto text = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"report", "--force", "--out", out_};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(sato);
    const TProgramRun run = Cli(args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    return RunProgram({"/usr/bin/pdftotext", Lines(run.Out).at(0), "-"}).Out;
  };
  // With INFO.xml each "$" name is replaced by the document's value.
  const std::string filled = text({"--info", home_ + "/info/INFO.xml"});
  EXPECT_TRUE(Has(filled, "Link NW-2026-0419 for CAND-88213, Hiring manager: Dana Whitfield."))
      << filled;
  const std::string plain = text({});
  // Without a document the line is printed with the "$" names exactly as written.
  EXPECT_TRUE(Has(plain, "Link $LINKID for $RESPID, $RPTUSER1.")) << plain;
}

namespace {

// --mail with stand-in mail programs first on PATH and the folder for
// temporary files of the test's own.
class ReportMail : public ReportCli {
 protected:
  // The base setup runs first, then a private temporary folder and a copies folder are made for
  // the mail scripts.
  void SetUp() override {
    ReportCli::SetUp();
    tmp_ = dir_.File("tmp");
    fs::create_directories(tmp_);
    fs::create_directories(dir_.File("copies"));
  }

  // Records its arguments in NAME.argv, copies each attachment into copies/
  // and exits with `code`.
  void StandIn(const std::string& name, int code) const {
    // The script empties NAME.argv, appends each argument on its own line, copies the argument
    // after each --attach into copies/, and exits with the given code.
    const std::string path =
        dir_.Write("bin/" + name, "#!/bin/sh\nlog=" + dir_.File(name + ".argv") +
                                      "\n: > \"$log\"\ntake=\nfor a in \"$@\"; do\n"
                                      "  printf '%s\\n' \"$a\" >> \"$log\"\n"
                                      "  if [ -n \"$take\" ]; then /bin/cp \"$a\" " +
                                      dir_.File("copies") +
                                      "/; fi\n"
                                      "  take=; [ \"$a\" = --attach ] && take=1\n"
                                      "done\nexit " +
                                      std::to_string(code) + "\n");
    // owner_all makes the script executable by its owner, so a lookup on PATH finds it.
    fs::permissions(path, fs::perms::owner_all);
  }

  // Runs the CLI with "report --mail" and the given arguments, with TMPDIR set to the test's own
  // folder so the message folder can be found there.
  TProgramRun Mail(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{VTA_CLI_PATH, "report", "--mail"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Only the stand-ins: no real mail program answers.
    return RunProgram(argv,
                      {{"VANTORA_HOME", home_}, {"TMPDIR", tmp_}, {"PATH", dir_.File("bin")}});
  }

  // Lists the entries in the private temporary folder, where each mail run makes its folder.
  std::vector<std::string> Folders() const { return FilesIn(tmp_); }

  // The TMPDIR of each mail run, made fresh in SetUp.
  std::string tmp_;
};

// Mailing two respondents prints both PDF paths in report order, then "mail: xdg-email".
TEST_F(ReportMail, ThePdfsGoToTheMailProgramFromANewFolder) {
  StandIn("xdg-email", 0);
  const std::string a = RecIdOf("Carter, James");
  const std::string b = RecIdOf("Adeyemi, Samuel");
  const TProgramRun run = Mail({a, b});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 3u) << run.Out;
  EXPECT_EQ(lines[2], "mail: xdg-email");
  ASSERT_EQ(Folders().size(), 1u);
  const std::string folder = tmp_ + "/" + Folders()[0];
  // A prefix test: the new folder's name must start with "TMPEM".
  EXPECT_EQ(Folders()[0].rfind("TMPEM", 0), 0u);
  EXPECT_TRUE(Has(run.Err, folder)) << run.Err;
  // Report order, absolute paths, one --attach each.
  EXPECT_TRUE(Has(lines[0], a) && Has(lines[1], b)) << run.Out;
  const std::vector<std::string> argv = Lines(dir_.Read("xdg-email.argv"));
  // The mail program receives --utf8 and then one --attach per PDF, with absolute paths in report
  // order.
  EXPECT_EQ(argv, (std::vector<std::string>{"--utf8", "--attach", lines[0], "--attach", lines[1]}));
  for (const std::string& path : {lines[0], lines[1]}) {
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
    const std::string copy = dir_.File("copies/" + fs::path(path).filename().string());
    // The copies taken by the script while it ran must pass qpdf, so the PDFs were whole when
    // handed over.
    const TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", copy});
    EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  }
  // Left for the mail program.
  EXPECT_EQ(FilesIn(folder).size(), 2u);
}

// The script reads the saved message and asserts an X-Unsent header of "1" and an empty subject.
// The first part must be text/plain, and each later part a PDF whose file name and decoded bytes
// match one given path. strict=True makes the zip fail when the counts differ. It prints the
// attachment count.
constexpr const char* kEmlParts = R"PY(
import email, email.policy, sys
msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
assert msg['X-Unsent'] == '1' and msg['Subject'] == ''
parts = list(msg.iter_parts())
assert parts[0].get_content_type() == 'text/plain'
for part, path in zip(parts[1:], sys.argv[2:], strict=True):
    assert part.get_content_type() == 'application/pdf'
    assert part.get_filename() == path.rsplit('/', 1)[1]
    assert part.get_payload(decode=True) == open(path, 'rb').read()
print(len(parts) - 1)
)PY";

TEST_F(ReportMail, WithoutAMailProgramTheMessageIsSavedAndOpened) {
  const struct {
    const char* Name;
    // An EmailCode of -1 means no xdg-email script is put on PATH at all.
    int EmailCode;  // -1: none
    int OpenCode;
    int Exit;
    const char* Line;
  } cases[] = {
      {"mail program fails", 3, 0, 0, "mail: opened "},
      {"no mail program", -1, 0, 0, "mail: opened "},
      {"nothing opens it", 3, 4, 1, "mail: saved "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // bin and the temporary folder are rebuilt for each case, so scripts and folders from earlier
    // cases cannot affect it.
    fs::remove_all(dir_.File("bin"));
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
    if (c.EmailCode >= 0) StandIn("xdg-email", c.EmailCode);
    StandIn("xdg-open", c.OpenCode);
    // Each case mails one report: stdout has its PDF path, then a "mail:" line naming message.eml
    // beside it.
    const TProgramRun run = Mail({RecIdOf("Carter, James")});
    EXPECT_EQ(run.Code, c.Exit) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 2u) << run.Out;
    const std::string eml = fs::path(lines[0]).parent_path().string() + "/message.eml";
    EXPECT_EQ(lines[1], c.Line + eml);
    // xdg-open is always run on message.eml. Only when it fails does the run exit 1 and say the
    // message could only be saved.
    EXPECT_EQ(Lines(dir_.Read("xdg-open.argv")), std::vector<std::string>{eml});
    EXPECT_EQ(Has(run.Err, "The message could only be saved as " + eml + "."), c.Exit == 1)
        << run.Err;
    // The saved message must hold exactly one attachment, equal byte for byte to the written PDF.
    EXPECT_EQ(testsupport::RunPython(kEmlParts, {eml, lines[0]}), "1\n");
  }
}

// --mail refuses --out and --format ops with exit code 2 and an unknown respondent with 1. Each
// refusal leaves no folder and never runs the mail program.
TEST_F(ReportMail, NothingIsMailedWhenNothingIsWritten) {
  StandIn("xdg-email", 0);
  const std::string plain = dir_.Write("plain", "x");
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{"--out", out_, "--all"}, 2, "no --out"},
      {{"--format", "ops", "--all"}, 2, "no --format ops"},
      {{"0000000000000099"}, 1, "0000000000000099: no such respondent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TProgramRun run = Mail(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(Folders().empty());
    EXPECT_FALSE(dir_.Exists("xdg-email.argv"));
  }
  // No folder for the message: said so, nothing sent.
  const TProgramRun run =
      RunProgram({VTA_CLI_PATH, "report", "--mail", "--all"},
                 {{"VANTORA_HOME", home_}, {"TMPDIR", plain}, {"PATH", dir_.File("bin")}});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, "The folder for the e-mail message could not be made: ")) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(dir_.Exists("xdg-email.argv"));
}

}  // namespace
