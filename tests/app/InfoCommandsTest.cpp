// vantora-cli info and text run as real processes on small installations; the
// JSON is read by Python's json module.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

struct TRun {
  int Code = -1;
  std::string Err;
  std::string Out;  // as UTF-8
};

// Runs vantora-cli with VANTORA_HOME set to `home` ("" leaves it unset).
TRun Cli(const std::string& home, const std::vector<std::string>& args) {
  // The variable is first mapped to nullopt so that an inherited VANTORA_HOME cannot reach the
  // child; a non-empty `home` then replaces that entry with the folder.
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::TEnvChanges env{{"VANTORA_HOME", std::nullopt}};
  if (!home.empty()) env["VANTORA_HOME"] = home;
  const testsupport::TProgramRun run = testsupport::RunProgram(argv, env);
  // The braces fill TRun in field order: Code, then Err taken from the run's ErrLine(), then Out.
  return {run.Code, run.ErrLine(), run.Out};
}

// Selected members of `info` as Python reads them, one per line.
std::string InfoSummary(const std::string& json) {
  // The script prints one line per field. The version is cut to its first dot-separated part (for
  // example "7.2" gives "7"), and options_file is cut to its last path part so the temporary
  // folder never shows. The final line is the sorted key list, so any added or missing key changes
  // the summary.
  return testsupport::RunPython(R"(
import json, sys
d = json.loads(sys.argv[1])
print(d['title']); print(d['version'].split('.')[0]); print(d['screen_language'], d['report_language'])
print(' '.join(l['code'] + ':' + l['name'] for l in d['languages']))
print(d['options_file'].rsplit('/', 1)[-1])
print(d['programs'])
print(sorted(d.keys()))
)",
                                {json});
}

// Builds an INI text with CRLF line endings that holds every listed section. Each section holds
// the single line "0=<name> <tag>", except Main, which holds `mainLines`; for example,
// Sections("US", ...) starts with "[Locking]\r\n0=Locking US\r\n".
std::string Sections(const std::string& tag, const std::string& mainLines) {
  std::string out;
  for (const char* name :
       {"Locking",  "Main",     "Search",  "Statistics", "Standard", "StdBFIme", "StdBFIs",
        "StdTEK",   "TagEdit",  "Tags",    "UsrMgr",     "App",      "DbBack",   "Report",
        "Security", "Password", "DBField", "Wizard",     "Language", "Common",   "DiskSame"}) {
    out += std::string("[") + name + "]\r\n";
    // The ternary binds before +=, so Main gets `mainLines` and every other section gets its
    // generated line.
    out += std::string(name) == "Main" ? mainLines : "0=" + std::string(name) + " " + tag + "\r\n";
  }
  return out;
}

// A small installation: message texts for US and GR, a language dictionary naming both, LANG files
// holding only a MAINMENU header, and an options file with one LANG entry.
void WriteInstallation(const TTempDir& dir) {
  dir.Write("System/LOCDATA.US", Sections("US", "0=Open\r\n1=Save\r\n"));
  // The GR text is written as a raw single byte rather than UTF-8, and the text test expects the
  // UTF-8 form back on standard output.
  dir.Write("System/LOCDATA.GR", Sections("GR",
                                          "0=\xD6"
                                          "ffnen\r\n%%\r\n"));
  dir.Write("System/LANGDICT.US", "US=English\r\nGR=German\r\n");
  dir.Write("System/LANG.US", "[MAINMENU]\r\n");
  dir.Write("System/LANG.GR", "[MAINMENU]\r\n");
  dir.Write("OPTIONS.INI", "[LANG]\r\nPrint=4\r\n");
}

// Line by line, the expected summary is the title, the major version, the screen and report
// languages (US and GR), the dictionary's languages in file order, the bare options file name, an
// empty program list, and the exact key set.
TEST(CliInfo, DescribesTheInstallation) {
  TTempDir dir;
  WriteInstallation(dir);
  const TRun run = Cli(dir.Path(), {"info"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(InfoSummary(run.Out),
            "Vantora 7\n7\nUS GR\nUS:English GR:German\nOPTIONS.INI\n[]\n"
            "['languages', 'options_file', 'program_dir', 'programs', 'report_language', "
            "'screen_language', 'title', 'version']\n");
  // The first run seeds the options file.
  EXPECT_NE(dir.Read("OPTIONS.INI").find("[ORBGRAPH]"), std::string::npos);
}

TEST(CliText, PrintsTheTextAsTheProgramWould) {
  TTempDir dir;
  WriteInstallation(dir);
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Out;
    std::string Err;  // the start of standard error
  };
  const TCase cases[] = {
      {{"text", "Main", "0"}, 0, "Open\n", ""},
      {{"text", "main", "0", "--lang", "GR"}, 0, "\u00D6ffnen\n", ""},
      {{"text", "Main", "1", "--lang", "gr"}, 0, "Save\n", ""},
      {{"text", "Main", "2"}, 0, "<?\?\?>\n", ""},
      {{"text", "Main", "-1"}, 0, "<?\?\?>\n", ""},
      {{"text", "Nothing", "0"}, 2, "", "vantora-cli: no message section 'Nothing'"},
      {{"text", "Main", "x"}, 2, "", "vantora-cli: 'x' is not a text number"},
      {{"text", "Main", "0", "--lang"}, 2, "", "vantora-cli: text takes"},
      {{"text", "Main", "0", "--lang", "NL"},
       2,
       "",
       "vantora-cli: text: the language 'NL' is not installed; installed: US, GR"},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli(dir.Path(), c.Args);
    std::string what;
    // `what` joins the case's arguments so that a failure shows which invocation failed.
    for (const std::string& a : c.Args) what += a + " ";
    EXPECT_EQ(run.Code, c.Code) << what << run.Err;
    EXPECT_EQ(run.Out, c.Out) << what;
    // The comparison is a prefix match, so an empty expected Err accepts any standard error; the
    // success cases therefore do not require silence.
    EXPECT_TRUE(run.Err.starts_with(c.Err)) << what << run.Err;
  }
}

// Each failure in startup exits 1 and names the step that failed (ConfigU for the home folder,
// LocU for the message texts).
TEST(CliStartup, StartUpErrorsCarryTheStepAndExitWith1) {
  TTempDir damaged;
  WriteInstallation(damaged);
  // The line "1=50|0" in Main is rejected, and the message quotes the file, the section, the line
  // number and the raw line.
  damaged.Write("System/LOCDATA.US", Sections("US", "0=Open\r\n1=50|0\r\n"));
  TTempDir noSection;
  WriteInstallation(noSection);
  noSection.Write("System/LOCDATA.US", "[Locking]\r\n0=x\r\n");
  TTempDir empty;  // no configuration files at all: every value takes its default
  // Only System/ is created, so the folder passes the home check from the later test while every
  // file in it is absent; info is expected to succeed.
  std::filesystem::create_directory(empty.File("System"));
  TTempDir noDefaultTexts;
  WriteInstallation(noDefaultTexts);
  // The default US texts are removed. The --lang GR case fails on the same US file, so the US
  // texts are needed even when another language is chosen.
  std::filesystem::remove(noDefaultTexts.File("System/LOCDATA.US"));

  struct TCase {
    std::string Home;
    std::vector<std::string> Args;
    int Code;
    std::string Err;
  };
  // The first home is a path inside `damaged` that does not exist; the empty string leaves
  // VANTORA_HOME unset.
  const TCase cases[] = {
      {damaged.File("nowhere"),
       {"info"},
       1,
       "vantora-cli: Error initializing ConfigU: the installation folder VANTORA_HOME="},
      {"",
       {"info"},
       1,
       "vantora-cli: Error initializing ConfigU: no installation folder: set "
       "VANTORA_HOME"},
      {damaged.Path(),
       {"text", "Main", "0"},
       1,
       "vantora-cli: Error initializing LocU: Error in language text: LOCDATA.US, section [Main], "
       "line 1: \"1=50|0\""},
      {noSection.Path(),
       {"text", "Main", "0"},
       1,
       "vantora-cli: Error initializing LocU: Locdata section not found: [Main]"},
      {empty.Path(), {"info"}, 0, ""},
      {noDefaultTexts.Path(),
       {"text", "Main", "0"},
       1,
       "vantora-cli: Error initializing LocU: Locale Error: the message texts " +
           noDefaultTexts.Path() + "/System/LOCDATA.US are missing"},
      {noDefaultTexts.Path(),
       {"text", "Main", "0", "--lang", "GR"},
       1,
       "vantora-cli: Error initializing LocU: Locale Error: the message texts " +
           noDefaultTexts.Path() + "/System/LOCDATA.US are missing"},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli(c.Home, c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Home << " " << c.Args[0] << ": " << run.Err;
    EXPECT_TRUE(run.Err.starts_with(c.Err)) << run.Err;
  }
}

TEST(CliDemoTree, ListsEnglishAndGermanAndSpeaksGerman) {
  const std::string demo = VTA_DEMO_HOME;
  if (!std::filesystem::exists(demo + "/System/LOCDATA.GR"))
    GTEST_SKIP() << "the demo tree has no German message texts yet";
  TTempDir home;
  // The run works on a copy because info seeds the options file, as the first test shows, and the
  // shared demo tree must stay unchanged. The copy lands in the temporary folder that already
  // exists.
  std::filesystem::copy(
      demo, home.Path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const TRun info = Cli(home.Path(), {"info"});
  ASSERT_EQ(info.Code, 0) << info.Err;
  const std::string summary = InfoSummary(info.Out);
  EXPECT_NE(summary.find("US:English"), std::string::npos) << summary;
  // Here the dictionary name comes from the demo tree, so GR reads "Deutsch" instead of the small
  // installation's "German".
  EXPECT_NE(summary.find("GR:Deutsch"), std::string::npos) << summary;
  const TRun english = Cli(home.Path(), {"text", "Main", "13"});
  const TRun german = Cli(home.Path(), {"text", "Main", "13", "--lang", "GR"});
  ASSERT_EQ(german.Code, 0) << german.Err;
  // The German text must be a real text and not the placeholder, and it must differ from the
  // English output for the same number.
  EXPECT_NE(german.Out, "<?\?\?>\n");
  EXPECT_NE(german.Out, english.Out);
}

// VANTORA_HOME naming a folder that holds no System/ (a slip of the name, or
// System/ itself) is refused like a program folder without one, and nothing
// is created there.
TEST(CliStartup, HomeWithoutSystemFolderIsRefusedAndLeftEmpty) {
  TTempDir installation;
  WriteInstallation(installation);
  TTempDir typo;
  struct TCase {
    std::string Home;
    std::vector<std::string> Args;
  };
  // `typo` is an empty folder. The last case points at System/ itself, which has no System/ inside
  // it.
  const TCase cases[] = {
      {typo.Path(), {"info"}},
      {typo.Path(), {"db", "list"}},
      {typo.Path(), {"tags", "list"}},
      {installation.File("System"), {"db", "list"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Home + " " + c.Args[0]);
    // The listing is taken by a lambda that runs at once, so `before` can be const; comparing it
    // with the later listing shows that the refused run created nothing.
    const std::vector<std::string> before = [&] {
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(c.Home))
        names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    }();
    const TRun run = Cli(c.Home, c.Args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("VANTORA_HOME=" + c.Home + " holds no System/ folder"),
              std::string::npos)
        << run.Err;
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(c.Home))
      after.push_back(e.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
  }
}

// Options that name a screen language without message texts start in the
// default language and say which file is missing.
TEST(CliStartup, ScreenLanguageWithoutTextsFallsBackAndSaysSo) {
  TTempDir dir;
  WriteInstallation(dir);
  // The options set a screen language whose texts are absent; the expected message names it NL.
  dir.Write("OPTIONS.INI", "[LANG]\r\nScreen=1\r\n");
  const TRun run = Cli(dir.Path(), {"text", "Main", "0"});
  // The fallback does not fail the run: it exits 0, prints the US text and reports the missing
  // file only on standard error.
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "Open\n");
  EXPECT_NE(run.Err.find("vantora-cli: The screen language NL has no message texts (" + dir.Path() +
                         "/System/LOCDATA.NL is missing); US is used instead"),
            std::string::npos)
      << run.Err;
}

}  // namespace
