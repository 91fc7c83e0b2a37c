// The settings objects of one run: the start-up order and its step-prefixed
// errors, the command line, factory constants (checked against Python's
// configparser), the edition file, options with their seeding, per-user
// options, the registries and the version constants.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "config/CfgUtil.h"
#include "config/Startup.h"
#include "config/Version.h"
#include "platform/ErrorSink.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using settingstest::LocFile;
using settingstest::SourceFor;
using settingstest::WriteSmallInstallation;
using testsupport::TTempDir;

// Builds the settings, optionally loads the messages, and returns the EStartupError text, or ""
// when start-up succeeds. Other exception types propagate to the test.
std::string StartupError(const TConfigSource& source, TStartupHooks hooks = {},
                         bool loadMessages = false) {
  try {
    TSettings settings(source, std::move(hooks));
    if (loadMessages) settings.LoadMessages();
  } catch (const EStartupError& e) {
    return e.what();
  }
  return "";
}

TEST(StartupOrder, StepsRunInOrderAndHooksSeeTheObjectsBeforeThem) {
  TTempDir dir;
  WriteSmallInstallation(dir);
  std::vector<std::string> seen;
  TStartupHooks hooks;
  // Each hook appends its name and checks that the objects built by earlier steps are already
  // available to it.
  hooks.CheckDiskIdentity = [&](TSettings& s) {
    seen.push_back("disk");
    EXPECT_NO_THROW(s.Konst());
  };
  hooks.LoadPrograms = [&](TSettings& s) {
    seen.push_back("programs");
    // By the programs step the options are open on OPTIONS.INI and the edition info can be read.
    EXPECT_TRUE(s.Options().FileName().ends_with("/OPTIONS.INI"));
    EXPECT_NO_THROW(s.MainProgInfo());
  };
  hooks.LoadCareers = [&](TSettings&) { seen.push_back("careers"); };
  // Constructing the settings runs every step in order. Message texts are not part of it: Loc
  // stays null until LoadMessages is called, so start-up alone needs no LOCDATA file.
  TSettings settings(SourceFor(dir.Path()), hooks);
  EXPECT_EQ(seen, (std::vector<std::string>{"disk", "programs", "careers"}));
  EXPECT_EQ(settings.Languages().ScreenCode(), "US");
  EXPECT_EQ(settings.Loc(), nullptr);
  settings.LoadMessages();
  ASSERT_NE(settings.Loc(), nullptr);
  EXPECT_EQ(settings.Loc()->Main().Text(2), "Save");
}

TEST(StartupOrder, EachFailingStepNamesItself) {
  TTempDir dir;
  WriteSmallInstallation(dir);
  TTempDir noSystem;
  TTempDir withLowerCaseSystem;
  // This folder has a lower-case system/defaults.ini beside the program, which start-up must still
  // accept as the System folder.
  withLowerCaseSystem.Write("system/defaults.ini", "[VTAK]\r\n");

  // With VantoraHome reset, the installation folder is looked for beside the program. noSystem has
  // no System folder there, so start-up fails with the "set VANTORA_HOME" message.
  TConfigSource noHome = SourceFor("");
  noHome.VantoraHome.reset();
  noHome.ExePath = noSystem.Path() + "/vantora";
  TConfigSource exeFolder = noHome;
  exeFolder.ExePath = withLowerCaseSystem.Path() + "/vantora-cli";

  // failing builds a hook that throws a plain runtime_error. The expected message shows that
  // start-up wraps it with the prefix of the step that was running.
  auto failing = [](const char* what) {
    return [what](TSettings&) { throw std::runtime_error(what); };
  };
  TStartupHooks badPrograms;
  badPrograms.LoadPrograms = failing("PRGP12.US is damaged");

  struct TCase {
    const char* Name;
    std::string Error;
    std::string Expected;  // the whole message starts with it ("" = no error)
  };
  const TCase cases[] = {
      {"home that does not exist", StartupError(SourceFor(dir.File("gone"))),
       "Error initializing ConfigU: the installation folder VANTORA_HOME="},
      {"no home and no System beside the program", StartupError(noHome),
       "Error initializing ConfigU: no installation folder: set VANTORA_HOME"},
      {"System beside the program, found in any case", StartupError(exeFolder), ""},
      {"program list fails", StartupError(SourceFor(dir.Path()), badPrograms),
       "Error initializing OptionsU: PRGP12.US is damaged"},
  };
  // An empty Expected means start-up must succeed; otherwise only the start of the message is
  // compared.
  for (const TCase& c : cases) {
    if (c.Expected.empty()) {
      EXPECT_EQ(c.Error, "") << c.Name;
    } else {
      EXPECT_TRUE(c.Error.starts_with(c.Expected)) << c.Name << ": " << c.Error;
    }
  }
}

// Each case writes only LANGDICT.US and optionally LOCDATA.US. Faults in the message file surface
// when LoadMessages runs, wrapped with the LocU prefix.
TEST(StartupOrder, MessageFileFaultsStopStartUpWithTheLocUPrefix) {
  struct TCase {
    const char* Name;
    std::string LocdataUs;  // "" = no file
    std::string Expected;
  };
  const TCase cases[] = {
      {"no message file", "", "Error initializing LocU: Locale Error"},
      {"a section missing", "[Locking]\r\n0=x\r\n[Main]\r\n0=x\r\n",
       "Error initializing LocU: Locdata section not found: [Search]"},
      {"a damaged escape", LocFile({{"Report", {"0=ok", "1=50|03"}}}, "US"),
       "Error initializing LocU: Error in language text: LOCDATA.US, section [Report], line 1"},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    dir.Write("System/LANGDICT.US", "US=English\r\n");
    if (!c.LocdataUs.empty()) dir.Write("System/LOCDATA.US", c.LocdataUs);
    const std::string error = StartupError(SourceFor(dir.Path()), {}, /*loadMessages=*/true);
    EXPECT_TRUE(error.starts_with(c.Expected)) << c.Name << ": " << error;
  }
}

// Only an empty System folder exists, so every value must come from the built-in defaults.
TEST(StartupOrder, MissingConfigurationFilesGiveEveryDefault) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("System"));
  TSettings settings(SourceFor(dir.Path()));
  EXPECT_EQ(settings.Title(), "Vantora 7");
  EXPECT_EQ(settings.MainProgInfo().ProgramVersion(), 700);
  EXPECT_EQ(settings.MainProgInfo().ProductName(true), "VANTORA");
  EXPECT_EQ(settings.ScreenCode(), "US");
  EXPECT_EQ(settings.ReportCode(), "US");
  // An absent DEF_ALLOW_WDX shows the online-service commands.
  EXPECT_TRUE(settings.Konst().GetBool(kDefAllowWdx));
  EXPECT_TRUE(settings.Options().AllowWdx());
  EXPECT_EQ(settings.Konst().GetInt(kDefPagesUp), 0);
  EXPECT_EQ(settings.Options().ListDateFormat(), "mm-dd-yyyy");
  EXPECT_EQ(settings.Options().ViewPrintBounds().Width, -1);
  EXPECT_EQ(settings.Languages().FormLanguages().Count(), 0);
  // The options path points into the installation folder even though the file does not exist yet.
  EXPECT_EQ(settings.Options().FileName(), dir.Path() + "/OPTIONS.INI");
}

// Screen=99 lies outside the 23-entry table, so the screen language falls back to "US". Print=4 is
// valid and gives "GR", and the instrument language follows it here.
TEST(StartupOrder, AStoredLanguageIndexOutsideTheTableFallsBackToEnglish) {
  TTempDir dir;
  WriteSmallInstallation(dir);
  dir.Write("OPTIONS.INI", "[LANG]\r\nScreen=99\r\nPrint=4\r\n");
  TSettings settings(SourceFor(dir.Path()));
  EXPECT_EQ(settings.ScreenCode(), "US");
  EXPECT_EQ(settings.ReportCode(), "GR");
  EXPECT_EQ(settings.Languages().InstrumentCode(), "GR");
}

// The switches '-locktags', '/LOCKTAGS=1' and '/Mode=fast' lose their leading marker, while the
// absolute path keeps its '/'.
TEST(Arguments, SwitchesAndPaths) {
  const TArguments args(
      {"/opt/vantora/vantora", "-locktags", "/LOCKTAGS=1", "/home/ann/file.ini", "/Mode=fast"});
  EXPECT_EQ(args[0], "/opt/vantora/vantora");  // the program path is never a switch
  EXPECT_EQ(args[1], "locktags");
  EXPECT_EQ(args[2], "LOCKTAGS=1");
  EXPECT_EQ(args[3], "/home/ann/file.ini");  // an absolute path keeps its leading '/'
  // HasSwitch ignores case and matches the bare switch "locktags". The "/LOCKTAGS=1" form alone
  // does not count as that switch, as valueOnly shows.
  EXPECT_TRUE(args.HasSwitch("LOCKTAGS"));
  // SwitchValue finds the switch in any case and returns the text after '='. An unknown switch
  // gives "".
  EXPECT_EQ(args.SwitchValue("locktags"), "1");
  EXPECT_EQ(args.SwitchValue("MODE"), "fast");
  EXPECT_EQ(args.SwitchValue("other"), "");

  const TArguments valueOnly({"vantora", "/LOCKTAGS=1"});
  EXPECT_FALSE(valueOnly.HasSwitch("LOCKTAGS"));
  // A single argument is the program path, which is never a switch, even when it starts with '-'.
  const TArguments programOnly({"-locktags"});
  EXPECT_FALSE(programOnly.HasSwitch("locktags"));
}

// Prints each constant of the shipped DEFAULTS.INI as "KEY value", with booleans as 0 or 1, and
// compares the result with Python's reading of the same file.
TEST(Konst, AgreesWithConfigParserOnTheShippedDefaults) {
  const std::string path = std::string(VTA_SOURCE_DIR) + "/demo/System/DEFAULTS.INI";
  const TKonst konst(path);
  std::ostringstream ours;
  for (int no = 1; no <= kKonstCount; ++no) {
    ours << TKonst::KeyName(no) << ' '
         << (TKonst::IsBool(no) ? (konst.GetBool(no) ? 1 : 0) : konst.GetInt(no)) << '\n';
  }
  // configparser is set to split only at '=', to treat nothing as a comment, to skip
  // interpolation, to keep the case of keys and to read cp1252. It prints each key in the given
  // order, so both outputs line up line by line.
  const std::string theirs =
      testsupport::RunPython(R"(
import configparser, sys
p = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',),
                              comment_prefixes=())
p.optionxform = str
p.read(sys.argv[1], encoding='cp1252')
keys = sys.argv[2].split(',')
for k in keys:
    print(k, int(p['VTAK'][k]))
)",
                             {path, [] {
                                // Joins the key names 1 to kKonstCount with commas, without a
                                // leading comma.
                                std::string keys;
                                for (int no = 1; no <= kKonstCount; ++no)
                                  keys += (no > 1 ? "," : "") + std::string(TKonst::KeyName(no));
                                return keys;
                              }()});
  EXPECT_EQ(ours.str(), theirs);
  // Without DEF_NOTRESEARCH true every program would be the online edition.
  EXPECT_TRUE(konst.GetBool(kDefNotResearch));
}

// A code with its own suffixed key uses that key: "NL" gives "DISB". An empty code and "UK" give
// the plain key's "DISC", while "GR" gives "".
TEST(Konst, DiscOverridePerLanguage) {
  TTempDir dir;
  const TKonst konst(dir.Write("DEFAULTS.INI",
                               "[VTAK]\r\nDEF_DISC_Override=DISC\r\nDEF_DISC_OverrideNL=DISB\r\n"));
  EXPECT_EQ(konst.DiscOverride(""), "DISC");
  EXPECT_EQ(konst.DiscOverride("UK"), "DISC");
  EXPECT_EQ(konst.DiscOverride("NL"), "DISB");
  EXPECT_EQ(konst.DiscOverride("GR"), "");
  // 44 is rejected as a key number with out_of_range.
  EXPECT_THROW(TKonst::KeyName(44), std::out_of_range);
}

TEST(Edition, ScrambledFileIsReadAndTheEditionChoosesTheTexts) {
  TTempDir dir;
  dir.Write("System/DEFAULTS.INI", "[VTAK]\r\nDEF_NOTRESEARCH=1\r\n");
  {
    // Another spelling on disk than the program's own: still the edition file.
    CfgUtil::TConfigFile ini(dir.File("vantora.ini"), false, true);
    ini.WriteString("M09", "Vantora 7 Desk");
    ini.WriteString("M19", "Vantora 7 Online");
    ini.WriteString("M07", "First line");
    ini.Save();
  }
  // The key names stay readable on disk while the values are scrambled.
  EXPECT_NE(dir.Read("vantora.ini").find("M09="), std::string::npos);
  EXPECT_EQ(dir.Read("vantora.ini").find("Desk"), std::string::npos);  // scrambled on disk

  struct TCase {
    const char* Exe;
    const char* NotResearch;
    bool Wdx;
    const char* Title;
  };
  // A program name ending in "wdx", or DEF_NOTRESEARCH=0, selects the online edition and its M19
  // title. Otherwise the M09 title is used.
  const TCase cases[] = {
      {"/usr/bin/vantora", "1", false, "Vantora 7 Desk"},
      {"/usr/bin/vantora-cli", "1", false, "Vantora 7 Desk"},
      {"/usr/bin/vantorawdx", "1", true, "Vantora 7 Online"},
      {"/usr/bin/vantora", "0", true, "Vantora 7 Online"},
  };
  for (const TCase& c : cases) {
    dir.Write("System/DEFAULTS.INI", std::string("[VTAK]\r\nDEF_NOTRESEARCH=") + c.NotResearch);
    // The wdx program reads VANTORAWDX.INI, so the same edition file is copied under that name for
    // it.
    if (std::string(c.Exe).ends_with("wdx"))
      std::filesystem::copy_file(dir.File("vantora.ini"), dir.File("VANTORAWDX.INI"),
                                 std::filesystem::copy_options::overwrite_existing);
    TConfigSource source = SourceFor(dir.Path());
    source.ExePath = c.Exe;
    TSettings settings(source);
    EXPECT_EQ(settings.IsWdxEdition(), c.Wdx) << c.Exe << " " << c.NotResearch;
    EXPECT_EQ(settings.Title(), c.Title) << c.Exe << " " << c.NotResearch;
    EXPECT_EQ(settings.MainProgInfo().AboutLine1(c.Wdx), "First line");  // M17 defaults to M07
  }
}

// Option seeding with one program whose definition file is PGNP12.US.
class Seeding : public ::testing::Test {
 protected:
  // DEFAULTS.INI supplies the report defaults, and the definition file names three options with
  // their defaults after the quoted captions.
  void SetUp() override {
    dir.Write("System/DEFAULTS.INI",
              "[VTAK]\r\nDEF_DCOLOR=255\r\nDEF_TP_QUOTE=0\r\nDEF_TP_NAMEY=3500\r\n"
              "[REPORT_OPTIONS]\r\nFONT1=\"Arial\",20,BOLD,0\r\nBOXCOLOR=8388608\r\n");
    Definition("INTRO=\"Introduction\",1,x\r\nGRAPH=\"Graphs\",0\r\nNOTE=\"Note\",,y\r\n");
    // One program is seeded. OnOptionsReset records the name of every program whose section gets
    // rewritten.
    hooks.SeedPrograms = [](TSettings&) {
      return std::vector<TSeedProgram>{{"P12", "Leadership Report"}};
    };
    hooks.OnOptionsReset = [this](const TSeedProgram& p) { notices.push_back(p.Name); };
  }
  void Definition(const std::string& text) { dir.Write("System/PGNP12.US", text); }
  // An empty options string removes OPTIONS.INI to test the missing-file case. Each call builds
  // fresh settings, seeds them, and requires the saved and the working options to hold the same
  // section.
  std::vector<std::string> SectionAfterSeeding(const std::string& options,
                                               const char* section = "P12PGO") {
    if (options.empty()) {
      std::filesystem::remove(dir.File("OPTIONS.INI"));
    } else {
      dir.Write("OPTIONS.INI", options);
    }
    TSettings settings(SourceFor(dir.Path()), hooks);
    settings.SeedOptions();
    std::vector<std::string> lines, working;
    settings.Options().ReadSection(section, lines);
    settings.WorkingOptions().ReadSection(section, working);
    EXPECT_EQ(lines, working) << section;
    return lines;
  }

  TTempDir dir;
  TStartupHooks hooks;
  std::vector<std::string> notices;
};

TEST_F(Seeding, ProgramSectionRewrittenOnlyWhenItLacksWhatTheDefinitionNames) {
  using TLines = std::vector<std::string>;
  // The definition gives INTRO the default 1, GRAPH the default 0, and NOTE an empty value.
  const TLines fresh = {"INTRO=1", "GRAPH=0", "NOTE="};
  struct TCase {
    const char* Name;
    std::string Options;
    TLines Expected;
    bool Notice;
  };
  // Existing sections are kept when every named key is present, in any case and with any value. A
  // different line count, a missing key, or an empty value where the default is not empty rewrites
  // the section and notifies. An empty section is filled silently.
  const TCase cases[] = {
      {"no options file", "", fresh, false},
      {"values differ from the defaults but all are there",
       "[P12PGO]\r\nINTRO=0\r\nGRAPH=1\r\nNOTE=\r\n",
       {"INTRO=0", "GRAPH=1", "NOTE="},
       false},
      {"keys in another case",
       "[P12PGO]\r\nintro=0\r\nGraph=1\r\nnote=\r\n",
       {"intro=0", "Graph=1", "note="},
       false},
      {"a line count that differs", "[P12PGO]\r\nINTRO=0\r\nGRAPH=1\r\n", fresh, true},
      {"a key with an empty value whose default is not empty",
       "[P12PGO]\r\nINTRO=\r\nGRAPH=1\r\nNOTE=\r\n", fresh, true},
      {"a key that is missing", "[P12PGO]\r\nINTRO=1\r\nGRAPH=1\r\nOTHER=\r\n", fresh, true},
      {"an empty section", "[P12PGO]\r\n", fresh, false},
  };
  for (const TCase& c : cases) {
    notices.clear();
    EXPECT_EQ(SectionAfterSeeding(c.Options), c.Expected) << c.Name;
    EXPECT_EQ(notices, c.Notice ? TLines{"Leadership Report"} : TLines{}) << c.Name;
  }
}

// The option line keeps the key and the first field after the quoted caption; commas inside the
// quotes do not count. With no such field the value is empty, and a line without '=' gives "".
TEST(SeedingLines, DefinitionLinesGiveTheirDefaultAfterTheCaption) {
  struct TCase {
    const char* Line;
    const char* Option;
  };
  const TCase cases[] = {
      {"INTRO=\"Introduction\",1,x,y", "INTRO=1"},
      {"PAGE3=\"Page, with comma\",2500", "PAGE3=2500"},  // a section index line
      {"NOTE=\"Note\",,x", "NOTE="},
      {"BARE=1", "BARE="},
      {"no key here", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(OptionLineOf(c.Line), c.Option) << c.Line;
}

// Report sections come from DEFAULTS.INI. TITLEPAGE takes DEF_TP_* values without the prefix
// (DEF_TP_QUOTE=0 gives QUOTE=0), and LOGO=1 is supplied without a DEFAULTS key. ORBGRAPH starts
// with DCOLOR from DEF_DCOLOR, and REPORT_OPTIONS copies the section of the same name.
TEST_F(Seeding, ReportSectionsAreSeededOnlyWhenEmpty) {
  EXPECT_EQ(SectionAfterSeeding("", "TITLEPAGE"),
            (std::vector<std::string>{"QUOTE=0", "LOGO=1", "NAMEY=3500"}));
  const std::vector<std::string> orb = SectionAfterSeeding("", "ORBGRAPH");
  ASSERT_FALSE(orb.empty());
  EXPECT_EQ(orb.front(), "DCOLOR=255");
  EXPECT_EQ(SectionAfterSeeding("", "REPORT_OPTIONS"),
            (std::vector<std::string>{"FONT1=\"Arial\",20,BOLD,0", "BOXCOLOR=8388608"}));
  // Sections that hold lines are the user's.
  EXPECT_EQ(SectionAfterSeeding("[TITLEPAGE]\r\nLOGO=0\r\n", "TITLEPAGE"),
            (std::vector<std::string>{"LOGO=0"}));
  EXPECT_EQ(SectionAfterSeeding("[REPORT_OPTIONS]\r\nBOXCOLOR=1\r\n", "REPORT_OPTIONS"),
            (std::vector<std::string>{"BOXCOLOR=1"}));
}

// The working options are changed after seeding. Destroying the settings saves OPTIONS.INI, and
// the check shows that change is not in it.
TEST_F(Seeding, SeedingCreatesTheOptionsFileAndWorkingOptionsAreNeverSaved) {
  {
    TSettings settings(SourceFor(dir.Path()), hooks);
    settings.SeedOptions();
    settings.WorkingOptions().WriteString("GLOBAL", "ListDateFormat", "d.m.yyyy");
  }
  const std::string saved = dir.Read("OPTIONS.INI");
  // The file exists afterwards although none existed before.
  EXPECT_NE(saved.find("[P12PGO]\r\nINTRO=1\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("ListDateFormat"), std::string::npos);
}

TEST(PerUserOptions, TheUsersFolderIsCreatedAndTheOptionsSavedThere) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("System"));
  std::vector<std::string> errors;
  // Background errors are collected so that the test can require that none occurred while the
  // files were switched and saved.
  platform::SetBackgroundErrorSink([&](const std::string& m) { errors.push_back(m); });
  {
    TSettings settings(SourceFor(dir.Path()));
    // Set before switching, so the value ends up in the installation's OPTIONS.INI when the user
    // file takes its place.
    settings.Options().SetListDateFormat("yyyy-m-d");
    // The ids become eight-digit uppercase hex folder names: 0x1A2B gives 00001A2B and 0xFF gives
    // 000000FF.
    settings.ReopenOptionsForUser(0x1A2B, 0xFF, /*builtIn=*/false);
    EXPECT_EQ(settings.Options().FileName(), dir.Path() + "/Users/00001A2B/000000FF/OPTIONS.INI");
    // The user file starts from the defaults rather than carrying the value set before the switch.
    EXPECT_EQ(settings.Options().ListDateFormat(), "mm-dd-yyyy");
    EXPECT_FALSE(settings.Options().GetSection("ORBGRAPH") == nullptr);  // seeded again
    settings.Options().SetListDateFormat("d.m.yyyy");
  }
  platform::SetBackgroundErrorSink(nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_NE(dir.Read("OPTIONS.INI").find("ListDateFormat=yyyy-m-d"), std::string::npos);
  EXPECT_NE(dir.Read("Users/00001A2B/000000FF/OPTIONS.INI").find("ListDateFormat=d.m.yyyy"),
            std::string::npos);
  // For a built-in user the spelling names the System folder's options, with a backslash
  // separator.
  EXPECT_EQ(UserOptionsSpelling(1, 2, /*builtIn=*/true), "System\\OPTIONS.INI");
}

struct TThing : TRegistryObject {
  explicit TThing(int v) : Value(v) {}
  int Value;
};

TEST(Registries, SortedWithoutCaseOwningAndRefusingDuplicates) {
  TContext context;
  // Register returns the position in case-insensitive order. "cardat" sorts before "PROGLIST", so
  // it also lands at 0, and "Zeta" lands at 2.
  EXPECT_EQ(context.Register("PROGLIST", std::make_shared<TThing>(1)), 0);
  EXPECT_EQ(context.Register("cardat", std::make_shared<TThing>(2)), 0);
  EXPECT_EQ(context.Register("Zeta", std::make_shared<TThing>(3)), 2);
  try {
    // Names compare without case, so "ProgList" duplicates PROGLIST. The message quotes the name
    // as it was given.
    context.Register("ProgList", std::make_shared<TThing>(4));
    ADD_FAILURE() << "a duplicate was registered";
  } catch (const ERegistryError& e) {
    EXPECT_STREQ(e.what(), "Object ProgList already in object registry");
  }
  EXPECT_EQ(context.FindAs<TThing>("proglist")->Value, 1);
  // A holder keeps its object when the registry replaces it.
  std::shared_ptr<TRegistryObject> held = context.FindShared("PROGLIST");
  context.Replace("PROGLIST", std::make_shared<TThing>(5));
  EXPECT_EQ(static_cast<TThing&>(*held).Value, 1);
  EXPECT_EQ(context.FindAs<TThing>("PROGLIST")->Value, 5);
  EXPECT_EQ(context.Find("nothing"), nullptr);

  TObjectRegistry registry;
  registry.Register("CARDAT", std::make_shared<TThing>(1));
  EXPECT_TRUE(registry.Exists("cardat"));
  EXPECT_FALSE(registry.Exists("PROGLIST"));
}

// The values come from the build. OriginalFilename is the last component of the given path.
TEST(VersionInfo, ComesFromTheBuild) {
  const TVersion version("/opt/vantora/bin/vantora");
  EXPECT_EQ(version.Major, 7);
  EXPECT_EQ(version.FileVersion.substr(0, 2), "7.");
  EXPECT_EQ(version.CompanyName, "Vantora Assessments");
  EXPECT_FALSE(version.FileDescription.empty());
  EXPECT_EQ(version.OriginalFilename, "vantora");
  EXPECT_TRUE(version.Comments.empty());
}

}  // namespace
