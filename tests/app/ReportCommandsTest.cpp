// vantora-cli rpt compile, lint, sections and show run as real processes on a
// copy of the demo installation, with small sources written here.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FolderState.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TTempDir;

// Runs the rpt subcommands of vantora-cli as child processes with VANTORA_HOME pointing at a
// throwaway copy of the demo installation, and checks exit codes, stdout, stderr and the files
// left behind. The RptCli fixture copies the demo home afresh for each test and compiles kSource,
// with its included statements file, into it before the test body runs, so tests may edit or break
// that installation. Across the tests 0 is success, 1 a run that failed though its listing may
// still print, and 2 unusable arguments. JSON output is parsed with Python.
struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// VANTORA_HOME is set to home for the child only; stderr is taken through the run's ErrLine().
TRun Cli(const std::string& home, const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::TEnvChanges env{{"VANTORA_HOME", home}};
  const testsupport::TProgramRun run = testsupport::RunProgram(argv, env);
  return {run.Code, run.Out, run.ErrLine()};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A small report with a section of every kind a test here needs.
constexpr const char* kSource =
    "%% test report\n"
    "Test Company\n"
    "+ Opening page\n"
    "SECTIONKEY=OPEN\n"
    "SECTIONTYPE=INTRO\n"
    "SECTIONNAME=Opening\n"
    "HEADINGTEXT={Name's} behavior, as #1s coach sees it.\n"
    "PAIR=#1 with #2s team, No. #3\n"
    "COPYRIGHT={copy} 2026 Test Company\n"
    "]\n"
    "{He} is careful. {Name} likes {his/her} desk.\n"
    "+ Statements\n"
    "SECTIONKEY=STATE\n"
    "SECTIONTYPE=GENCHAR\n"
    "]\n"
    "%%include parts/state.US.inc\n";
// Written to parts/state.US.inc beside the source, where kSource's %%include line finds it.
constexpr const char* kIncluded =
    "%%statements\n"
    "E | {Name} plans ahead.\n"
    "  | {He} is fair.\n"
    "%%end\n";

// A home copied from the demo installation once per test, with the test
// report compiled into it (plain, so tests can change its bytes).
class RptCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // A recursive copy into home_'s folder gives each test its own installation.
    fs::copy(VTA_DEMO_HOME, home_.Path(), fs::copy_options::recursive);
    source_ = src_.Write("TREP.US.txt", kSource);
    src_.Write("parts/state.US.inc", kIncluded);
    // --plain keeps the compiled text readable so tests can look up offsets such as "+STATE" in
    // it; --force lets it replace files of the same names.
    const TRun run = Cli(Home(), {"rpt", "compile", "--plain", "--force", Home(), source_});
    ASSERT_EQ(run.Code, 0) << run.Err;
  }
  const std::string& Home() const { return home_.Path(); }
  std::string HomeFile(const std::string& name) const { return home_.File(name); }

  TTempDir home_;
  TTempDir src_;
  std::string source_;
};

TEST_F(RptCli, CompileWritesBothFilesAndRefusesToReplaceWithoutForce) {
  TTempDir fresh;  // no Text/ or System/ yet: both are made
  const std::string bad = src_.Write("BAD.US.txt", "Company\n+ Broken\nSECTIONKEY=BROKEN\n");
  // Two sources in one call: the good one is installed and its two output paths printed, the bad
  // one leaves nothing, and the run as a whole exits 1.
  const TRun run = Cli(Home(), {"rpt", "compile", fresh.Path(), source_, bad});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, fresh.File("Text/RPTTREP.US") + "\n" + fresh.File("System/PGNTREP.US") + "\n");
  EXPECT_TRUE(Has(run.Err, bad + ":2: ")) << run.Err;
  EXPECT_FALSE(fresh.Exists("Text/RPTBAD.US"));
  EXPECT_FALSE(fresh.Exists("System/PGNBAD.US"));
  // Installed locked: no plain company line at the start.
  EXPECT_FALSE(fresh.Read("Text/RPTTREP.US").starts_with("Test Company"));
  // The index maps the key to the title from the + line and, after the comma, to an offset in the
  // text.
  EXPECT_TRUE(fresh.Read("System/PGNTREP.US").starts_with("OPEN=\"Opening page\","));

  // A snapshot of the folder, to show that the refused compile changes nothing.
  const testsupport::TFolderState before = testsupport::CaptureState(fresh.Path());
  const TRun again = Cli(Home(), {"rpt", "compile", "--plain", fresh.Path(), source_});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, "exists (--force replaces it)")) << again.Err;
  EXPECT_EQ(testsupport::CaptureState(fresh.Path()), before);
  const TRun forced = Cli(Home(), {"rpt", "compile", "--plain", "--force", fresh.Path(), source_});
  EXPECT_EQ(forced.Code, 0) << forced.Err;
  // With --plain the text starts with the company line and then the section marker, with lines
  // ending in CR LF.
  EXPECT_TRUE(fresh.Read("Text/RPTTREP.US").starts_with("Test Company\r\n+OPEN\r\n"));
}

// A text and its index are replaced as a pair: when the index cannot be
// written (here a folder stands in its place), the text keeps its old bytes,
// and a new text is removed again.
TEST_F(RptCli, AnIndexThatCannotBeWrittenLeavesTheOldTextInPlace) {
  // Bytes of the plain text compiled in SetUp.
  const std::string oldText = home_.Read("Text/RPTTREP.US");
  fs::remove(HomeFile("System/PGNTREP.US"));
  // A folder at the index's path makes writing the index fail.
  home_.Write("System/PGNTREP.US/blocker", "x");
  std::string other = kSource;
  // "Test Company" is 12 characters long; replacing it makes the new text differ from oldText.
  other.replace(other.find("Test Company"), 12, "Other Company");
  const std::string changed = src_.Write("TREP.US.txt", other);
  const TRun run = Cli(Home(), {"rpt", "compile", "--plain", "--force", Home(), changed});
  EXPECT_EQ(run.Code, 1);
  // Nothing was installed, so no path is printed.
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(Has(run.Err, "PGNTREP.US")) << run.Err;
  EXPECT_EQ(home_.Read("Text/RPTTREP.US"), oldText);

  // A report with no text yet: after the same index failure its new text must not remain.
  const std::string fresh = src_.Write("NEW.US.txt", kSource);
  home_.Write("System/PGNNEW.US/blocker", "x");
  EXPECT_EQ(Cli(Home(), {"rpt", "compile", "--force", Home(), fresh}).Code, 1);
  EXPECT_FALSE(home_.Exists("Text/RPTNEW.US"));
}

TEST_F(RptCli, CompileAndLintRefuseBadNamesAndHomesWithTwoAndWriteNothing) {
  TTempDir out;
  const std::string file = out.Write("a-file", "x");
  const std::string lower = src_.Write("lower.us.txt", kSource);
  const std::string uk = src_.Write("TREP.UK.txt", kSource);
  const std::string usf = src_.Write("TREP.USF.txt", kSource);
  // A bad name anywhere refuses the whole call, so even the valid source_ next to it is not
  // compiled.
  const std::string noExt = src_.Write("TREP.txt", kSource);
  // Every row must exit 2, print nothing on stdout and leave the output folder exactly as
  // captured; lint takes no --plain.
  const struct {
    std::vector<std::string> Args;
    const char* Err;
  } rows[] = {
      {{"rpt", "compile", out.Path(), lower}, "not a report source name"},
      {{"rpt", "compile", out.Path(), uk}, "not a report source name"},
      {{"rpt", "compile", out.Path(), usf}, "not a report source name"},
      {{"rpt", "compile", out.Path(), source_, noExt}, "not a report source name"},
      {{"rpt", "compile", file, source_}, "is not a folder"},
      {{"rpt", "compile", out.File("missing"), source_}, "is not a folder"},
      {{"rpt", "compile", "--fast", out.Path(), source_}, "unknown option '--fast'"},
      {{"rpt", "lint", uk}, "not a report source name"},
      {{"rpt", "lint", "--plain", source_}, "unknown option '--plain'"},
  };
  const testsupport::TFolderState before = testsupport::CaptureState(out.Path());
  for (const auto& row : rows) {
    const TRun run = Cli(Home(), row.Args);
    EXPECT_EQ(run.Code, 2) << row.Args.back();
    EXPECT_TRUE(Has(run.Err, row.Err)) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_EQ(testsupport::CaptureState(out.Path()), before);
}

TEST_F(RptCli, LintCountsSectionsAndNamesErrorsInIncludedFiles) {
  // A clean source prints its section count; kSource has OPEN and STATE.
  const TRun clean = Cli(Home(), {"rpt", "lint", source_});
  EXPECT_EQ(clean.Code, 0) << clean.Err;
  EXPECT_EQ(clean.Out, source_ + ": 2 sections\n");

  src_.Write("parts/state.US.inc", "%%statements\nZ | {Name} plans ahead.\n%%end\n");
  const std::string other =
      src_.Write("OTHER.GR.txt", "Firma\n+ Seite\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n");
  // The error is reported at the included file's own path and line, the other source is still
  // linted and counted, and one bad file makes the exit 1.
  const TRun bad = Cli(Home(), {"rpt", "lint", source_, other});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_TRUE(Has(bad.Err, src_.File("parts/state.US.inc") + ":2: ")) << bad.Err;
  EXPECT_EQ(bad.Out, other + ": 1 sections\n");
}

// Each row lists one installed report; the columns are key, offset, type,
// status and title.
TEST_F(RptCli, SectionsResolveLanguageSexAndFallBack) {
  const std::string arabic = "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9";  // "company" in Arabic
  // Two Arabic sources, the plain language and its F variant, each naming itself in its + line.
  for (const char* name : {"TREP.AR.txt", "TREP.ARF.txt"}) {
    src_.Write(name, arabic + "\n+ " + name + "\nSECTIONKEY=OPEN\nSECTIONTYPE=INTRO\n]\n");
  }
  ASSERT_EQ(
      Cli(Home(), {"rpt", "compile", Home(), src_.File("TREP.AR.txt"), src_.File("TREP.ARF.txt")})
          .Code,
      0);
  // IndexFile is the index actually used: --lang ignores case, UK reports language UK while using
  // the US index without fell_back, FR has no index and falls back to US, F picks the ARF file,
  // and M uses the plain AR one.
  const struct {
    std::vector<std::string> Args;
    const char* Language;
    bool FellBack;
    const char* IndexFile;
  } rows[] = {
      {{}, "US", false, "PGNTREP.US"},
      {{"--lang", "uk"}, "UK", false, "PGNTREP.US"},
      {{"--lang", "FR"}, "US", true, "PGNTREP.US"},
      {{"--lang", "AR"}, "AR", false, "PGNTREP.AR"},
      {{"--lang", "AR", "--sex", "F"}, "AR", false, "PGNTREP.ARF"},
      {{"--lang", "ar", "--sex", "M"}, "AR", false, "PGNTREP.AR"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args{"rpt", "sections", "TREP", "--json"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TRun run = Cli(Home(), args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::string summary = testsupport::RunPython(R"(
import json, sys
d = json.loads(sys.argv[1])
print(d['language'], d['fell_back'], d['index_file'].rsplit('/', 1)[-1], d['company_line'])
print(*[(s['key'], s['status'], s['type'], s['found_key']) for s in d['sections']])
)",
                                                       {run.Out});
    // US indexes carry kSource's company line; the AR ones carry the Arabic company line written
    // into their sources above.
    const std::string company =
        std::string(row.IndexFile).ends_with(".US") ? "Test Company" : "\u0634\u0631\u0643\u0629";
    EXPECT_EQ(summary.substr(0, summary.find('\n')), std::string(row.Language) + " " +
                                                         (row.FellBack ? "True" : "False") + " " +
                                                         row.IndexFile + " " + company)
        << summary;
  }
  // A lower-case base name is accepted; the plain output is tab-separated key, offset, type,
  // status and title.
  const TRun plain = Cli(Home(), {"rpt", "sections", "trep"});
  EXPECT_EQ(plain.Code, 0) << plain.Err;
  const std::string text = home_.Read("Text/RPTTREP.US");
  // OPEN sits at offset 14 because the plain text begins with "Test Company\r\n", 12 + 2 bytes,
  // directly followed by "+OPEN".
  EXPECT_EQ(plain.Out, "OPEN\t14\tINTRO\tok\tOpening page\nSTATE\t" +
                           std::to_string(text.find("+STATE")) + "\tGENCHAR\tok\tStatements\n");
}

// Damaged installations: the listing is still printed, each bad entry is named
// and the exit code is 1; unusable arguments are 2.
TEST_F(RptCli, SectionsReportStaleMissingAndUnreadableFiles) {
  const std::string text = home_.Read("Text/RPTTREP.US");
  const std::string open = std::to_string(text.find("+OPEN"));
  const std::string state = std::to_string(text.find("+STATE"));
  // A hand-written index: OPEN points at STATE's offset, STATE is right, GONE has offset 0, PAST
  // lies beyond the file, and LATE sits 3 bytes before its end, at no section.
  home_.Write("System/PGNTREP.US", "OPEN=\"Opening page\"," + state + "\r\nSTATE=\"S\"," + state +
                                       "\r\nGONE=\"G\",0\r\nPAST=\"P\",99999\r\nLATE=\"L\"," +
                                       std::to_string(text.size() - 3) + "\r\n");
  const TRun run = Cli(Home(), {"rpt", "sections", "TREP"});
  EXPECT_EQ(run.Code, 1);
  // The type comes from the section actually found at the offset, so OPEN shows GENCHAR and is
  // stale; entries with no section there get an empty type and the status missing.
  EXPECT_EQ(run.Out,
            "OPEN\t" + state + "\tGENCHAR\tstale\tOpening page\nSTATE\t" + state +
                "\tGENCHAR\tok\tS\nGONE\t0\t\tmissing\tG\nPAST\t99999\t\tmissing\tP\nLATE\t" +
                std::to_string(text.size() - 3) + "\t\tmissing\tL\n");
  EXPECT_TRUE(Has(run.Err, "OPEN: ")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "points at section 'STATE'")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "GONE: no section offset in")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "PAST: no section at offset 99999 of")) << run.Err;

  // With the text gone, the index has nothing to point into.
  fs::remove(HomeFile("Text/RPTTREP.US"));
  const TRun noText = Cli(Home(), {"rpt", "sections", "TREP"});
  EXPECT_EQ(noText.Code, 1);
  EXPECT_TRUE(Has(noText.Err, "RPTTREP.US")) << noText.Err;
  const TRun noReport = Cli(Home(), {"rpt", "sections", "NOSUCH", "--lang", "GR"});
  EXPECT_EQ(noReport.Code, 1);
  EXPECT_TRUE(Has(noReport.Err, "PGNNOSUCH.US")) << noReport.Err;  // fell back to US, named

  // Each must exit 2: a bad language or sex value, an option without its value, a base name with a
  // path in it, an unknown option, show without a section key, and a first name with Ω in it,
  // which the message says cannot be held.
  const struct {
    std::vector<std::string> Args;
    const char* Err;
  } usage[] = {
      {{"rpt", "sections", "TREP", "--lang", "XX"}, "'XX' is not a language code"},
      {{"rpt", "sections", "TREP", "--sex", "W"}, "--sex takes M or F"},
      {{"rpt", "sections", "TREP", "--lang"}, "--lang needs a value"},
      {{"rpt", "sections", "../TREP"}, "is not a report base name"},
      {{"rpt", "sections", "TREP", "--raw"}, "unknown option '--raw'"},
      {{"rpt", "show", "TREP"}, "rpt show"},
      {{"rpt", "show", "TEXTDEMO", "INTRO", "--first", "\u03A9mega"}, "cannot hold"},
  };
  for (const auto& row : usage) {
    const TRun bad = Cli(Home(), row.Args);
    EXPECT_EQ(bad.Code, 2) << row.Err;
    EXPECT_TRUE(Has(bad.Err, row.Err)) << bad.Err;
  }
}

// rpt show prints options with names inserted and personalised, a "]" line
// and the body, as a report of that language and sex reads them.
TEST_F(RptCli, ShowPersonalisesOptionsAndBodyBySexLanguageAndNames) {
  // As the rows show, #1 is the first name (first and last with --full-names) and #2 the other
  // person's name, empty when none is given; #1s and #2s add 's, a name ending in s takes a bare
  // apostrophe (James'), #3 stays as written, {copy} becomes ©, {He} and {his/her} follow --sex,
  // and UK turns behavior into behaviour.
  const struct {
    std::vector<std::string> Args;
    std::vector<std::string> Lines;  // the section's lines, in order
  } rows[] = {
      {{"--first", "Ann", "--last", "Lee"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT=Ann's behavior, as Ann's coach sees it.", "PAIR=Ann with 's team, No. #3",
        "COPYRIGHT=\u00A9 2026 Test Company", "]", "He is careful. Ann likes his desk."}},
      {{"--first", "James", "--sex", "F", "--lang", "UK", "--other-first", "Bo", "--full-names"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT=James' behaviour, as James' coach sees it.",
        "PAIR=James with Bo's team, No. #3", "COPYRIGHT=\u00A9 2026 Test Company", "]",
        "She is careful. James likes her desk."}},
      {{"--first", "Ann", "--last", "Lee", "--full-names", "--other-first", "Bo", "--other-last",
        "Ek"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT=Ann's behavior, as Ann Lee's coach sees it.",
        "PAIR=Ann Lee with Bo Ek's team, No. #3", "COPYRIGHT=\u00A9 2026 Test Company", "]",
        "He is careful. Ann likes his desk."}},
      // no first name: visible on the page; a long one is cut to 15 characters
      {{"--sex", "F"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT=BLANKFIRSTNAME's behavior, as 's coach sees it.", "PAIR=with 's team, No. #3",
        "COPYRIGHT=\u00A9 2026 Test Company", "]",
        "She is careful. BLANKFIRSTNAME likes her desk."}},
      {{"--first", "Maximilianusabcdef"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT=Maximilianusabc's behavior, as Maximilianusabc's coach sees it.",
        "PAIR=Maximilianusabc with 's team, No. #3", "COPYRIGHT=\u00A9 2026 Test Company", "]",
        "He is careful. Maximilianusabc likes his desk."}},
      // the source's own form
      {{"--raw", "--first", "Ann"},
       {"SECTIONKEY=OPEN", "SECTIONTYPE=INTRO", "SECTIONNAME=Opening",
        "HEADINGTEXT={Name's} behavior, as #1s coach sees it.", "PAIR=#1 with #2s team, No. #3",
        "COPYRIGHT={copy} 2026 Test Company", "]",
        "{He} is careful. {Name} likes {his/her} desk."}},
  };
  // Without --first, {Name} prints BLANKFIRSTNAME but #1 prints nothing, and the space after a
  // leading #1 goes with it, giving "PAIR=with". The output must equal the listed lines, each
  // ending in a newline.
  for (const auto& row : rows) {
    std::vector<std::string> args{"rpt", "show", "TREP", "OPEN"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TRun run = Cli(Home(), args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::string expected;
    for (const std::string& line : row.Lines) expected += line + "\n";
    EXPECT_EQ(run.Out, expected) << row.Args[0];
  }

  // The statements section as JSON: its options, then its compiled lines with Eva and, with no
  // --sex given, He put into the statements.
  const TRun statements = Cli(Home(), {"rpt", "show", "TREP", "STATE", "--first", "Eva", "--json"});
  ASSERT_EQ(statements.Code, 0) << statements.Err;
  EXPECT_EQ(testsupport::RunPython(R"(
import json, sys
d = json.loads(sys.argv[1])
print(d['key'], d['type'], d['language'], d['fell_back'], d['offset'] > 0)
print(d['options'])
print(d['lines'])
)",
                                   {statements.Out}),
            "STATE GENCHAR US False True\n"
            "['SECTIONKEY=STATE', 'SECTIONTYPE=GENCHAR']\n"
            "['[', '2', 'E', '', 'Eva plans ahead.', 'He is fair.']\n");
}

TEST_F(RptCli, ShowRefusesAKeyItCannotPrint) {
  const std::string text = home_.Read("Text/RPTTREP.US");
  // An index with OPEN pointing at STATE's offset, ZERO at offset 0 and PAST beyond the text;
  // ABSENT appears in no line.
  home_.Write("System/PGNTREP.US", "OPEN=\"O\"," + std::to_string(text.find("+STATE")) +
                                       "\r\nZERO=\"Z\",0\r\nPAST=\"P\",99999\r\n");
  const struct {
    const char* Key;
    const char* Err;
  } rows[] = {
      {"OPEN", "points at section 'STATE'"},
      {"ZERO", "no section offset"},
      {"ABSENT", "no section offset"},
      {"PAST", "no section at offset 99999"},
  };
  // A key that cannot be printed exits 1 with nothing on stdout; an absent key gets the same
  // message as offset 0.
  for (const auto& row : rows) {
    const TRun run = Cli(Home(), {"rpt", "show", "TREP", row.Key});
    EXPECT_EQ(run.Code, 1) << row.Key;
    EXPECT_TRUE(Has(run.Err, row.Err)) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// The demo report text is installed whole in both its languages.
TEST(RptDemo, EverySectionOfTheDemoTextIsFoundInEnglishAndGerman) {
  for (const char* lang : {"US", "GR"}) {
    // Uses the demo installation itself, not a copy, and only lists its sections.
    const TRun run = Cli(VTA_DEMO_HOME, {"rpt", "sections", "TEXTDEMO", "--lang", lang});
    EXPECT_EQ(run.Code, 0) << lang << ": " << run.Err;
    EXPECT_TRUE(run.Out.starts_with("INTRO\t")) << run.Out;
    // Every section must resolve: none stale and none missing, in either language.
    EXPECT_FALSE(Has(run.Out, "\tstale\t") || Has(run.Out, "\tmissing\t")) << run.Out;
  }
}

}  // namespace
