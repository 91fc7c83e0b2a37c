// The build step of the demo tree: vta-demotree run as a real process, its text
// output checked against Python's cp1252 codec, the scrambled edition file
// read back as the program reads it, and the shipped options file seeded at a
// first start.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "config/Cfg2.h"
#include "config/CfgSections.h"
#include "config/OptMain.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

// Exit code and standard error of vta-demotree with `args`.
std::pair<int, std::string> Demotree(const std::vector<std::string>& args) {
  // Runs vta-demotree through a Python subprocess so that its exit code and its standard error can
  // both be captured; argv starts with the build-configured binary path, followed by the test's
  // arguments.
  std::vector<std::string> argv{VTA_DEMOTREE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  // The script prints the return code on its first line and the stripped stderr after it. stderr
  // is decoded as UTF-8 with replacement, so stray bytes cannot make the script itself fail.
  const std::string out = testsupport::RunPython(R"(
import subprocess, sys
p = subprocess.run(sys.argv[1:], capture_output=True)
print(p.returncode)
print(p.stderr.decode('utf-8', 'replace').strip())
)",
                                                 argv);
  // Splits at the first newline: the part before it is the integer exit code, and everything after
  // it is the error text, which may span several lines.
  const std::size_t nl = out.find('\n');
  return {std::stoi(out.substr(0, nl)), out.substr(nl + 1)};
}

// The expected bytes come from Python. It reads the input with utf-8-sig, so a leading byte-order
// mark is dropped. It then turns CRLF into LF and ends every line with CRLF, the last one
// included. So "1=last", which has no newline, must come out followed by CRLF.
TEST(DemoTree, TextFilesBecomeWindows1252WithCrLfAsPythonEncodesThem) {
  TTempDir dir;
  const std::string source =
      "\xEF\xBB\xBF[Main]\n0=Gr\u00F6\u00DFe \u20AC \u201Equoted\u201C\r\n1=last";
  dir.Write("in.txt", source);
  ASSERT_EQ(Demotree({"text", dir.File("in.txt"), dir.File("out/System/X.US")}).first, 0);
  const std::string expected = testsupport::RunPython(R"(
import sys
text = open(sys.argv[1], encoding='utf-8-sig').read()
lines = text.replace('\r\n', '\n').split('\n')
print(''.join(l + '\r\n' for l in lines).encode('cp1252').hex())
)",
                                                      {dir.File("in.txt")});
  // Hex-encodes the output in lowercase, two digits per byte, to match bytes.hex(); for example,
  // byte 0x0D gives "0d". The "\n" added in the comparison matches the newline that print writes
  // after the hex.
  std::string hex;
  for (char c : dir.Read("out/System/X.US")) {
    static const char* digits = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(c);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  EXPECT_EQ(hex + "\n", expected);
}

TEST(DemoTree, WhatIsNotWindows1252TextStopsTheBuild) {
  TTempDir dir;
  dir.Write("in.txt", "0=fine\n1=\u0416uk\n");
  const auto [code, err] = Demotree({"text", dir.File("in.txt"), dir.File("out.txt")});
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find(dir.File("in.txt") + ":2:"), std::string::npos) << err;
  EXPECT_FALSE(dir.Exists("out.txt"));

  // The explicit length 9 keeps the embedded NUL, which a plain C string would cut off. Input
  // holding a NUL is refused the same way, with no output written.
  dir.Write("binary.dat", std::string("text\0more", 9));
  EXPECT_EQ(Demotree({"text", dir.File("binary.dat"), dir.File("out.dat")}).first, 1);
  EXPECT_FALSE(dir.Exists("out.dat"));
}

// The edition source holds a comment line, a blank line and a non-ASCII value. After the build,
// the title must not appear verbatim on disk, yet TMainProgInfo reads it back. This shows that the
// reader undoes the scrambling.
TEST(DemoTree, TheEditionFileIsScrambledAndReadsBack) {
  TTempDir dir;
  dir.Write("VANTORA.INI.txt", "# the edition\nM09=Vantora 7 Test\nM07=Caf\u00E9 line\n\nM01=3\n");
  ASSERT_EQ(Demotree({"edition", dir.File("VANTORA.INI.txt"), dir.File("VANTORA.INI")}).first, 0);
  EXPECT_EQ(dir.Read("VANTORA.INI").find("Vantora 7 Test"), std::string::npos);
  TMainProgInfo info(dir.File("VANTORA.INI"));
  EXPECT_EQ(info.Title(false), "Vantora 7 Test");
  // The UTF-8 value in the source is expected back in its cp1252 form, so the edition command
  // converts text as the text command does.
  EXPECT_EQ(info.AboutLine1(false), "Caf\xE9 line");
  EXPECT_EQ(info.EditionCode(), 3);

  // A line with no '=' is refused with exit code 1.
  dir.Write("bad.txt", "M09\n");
  EXPECT_EQ(Demotree({"edition", dir.File("bad.txt"), dir.File("bad.INI")}).first, 1);
}

// Checks the tree produced by the build at VTA_DEMO_HOME rather than building one here.
TEST(DemoTree, TheBuiltTreeHoldsTheEditionAndDefaults) {
  const std::string home = VTA_DEMO_HOME;
  TMainProgInfo info(home + "/VANTORA.INI");
  EXPECT_EQ(info.AboutLine1(false), "Vantora Assessments");
  const std::optional<std::string> defaults =
      platform::ReadWholeFile(home + "/System/DEFAULTS.INI");
  ASSERT_TRUE(defaults.has_value());
  EXPECT_TRUE(defaults->starts_with("[VTAK]\r\nDEF_REPORT_LANG=0\r\n"));
  EXPECT_TRUE(defaults->ends_with("REPORTINCOLOR=1\r\n"));
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Users"));
}

// The shipped OPTIONS.INI holds the demo's saved searches and nothing else, so
// the first start still seeds every other section, as for a missing file.
TEST(DemoTree, TheShippedOptionsHoldTheSavedSearchesAndFormatsAndStillGetSeeded) {
  const std::string home = VTA_DEMO_HOME;
  const std::vector<std::string> names = {"NORTHWIND", "SALES ROLES", "HIGH D", "CONDUCTORS"};
  {
    // Collects the section headers as the lines that start with '[' and strips the brackets. Both
    // lists are sorted, so the comparison ignores the order of sections in the file.
    const Cfg2::TSectionedConfigFile shipped(home + "/OPTIONS.INI", CfgSections::kSaveExplicitly);
    std::vector<std::string> lines, sections;
    shipped.GetAllLines(lines);
    for (const std::string& line : lines)
      if (line.starts_with('[')) sections.push_back(line.substr(1, line.size() - 2));
    // The searches, the export and import formats (with the last ones the
    // build's runs used) and the GLOBAL switches that show Export and Import.
    std::vector<std::string> expected = {"QueryList",
                                         "GLOBAL",
                                         "EXPORTFORMATS",
                                         "EXPORTFORMAT:SCORES",
                                         "EXPORTFORMAT:LAST FORMAT",
                                         "IMPORTFORMATS",
                                         "IMPORTFORMAT:NEW RESPONDENTS",
                                         "IMPORTFORMAT:LAST FORMAT"};
    for (const std::string& name : names) expected.push_back("qry" + name);
    std::sort(sections.begin(), sections.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sections, expected);
  }

  // Seeding writes OPTIONS.INI, so it runs on a recursive copy and the built tree stays untouched.
  TTempDir dir;
  std::filesystem::copy(home, dir.Path(), std::filesystem::copy_options::recursive);
  std::vector<std::string> listed, northwind;
  {
    // The inner scope destroys the settings before OPTIONS.INI is opened again further down, so
    // what they saved is on disk by then.
    TSettings settings(settingstest::SourceFor(dir.Path()));
    settings.SeedOptions();
    // The shipped file lacks these sections, so non-empty ones prove that seeding filled them.
    EXPECT_FALSE(settings.Options().GetSection("REPORT_OPTIONS")->empty());
    EXPECT_FALSE(settings.Options().GetSection("ORBGRAPH")->empty());
    settings.Options().ReadSection("QueryList", listed);
    settings.Options().ReadSection("qryNORTHWIND", northwind);
  }
  // Only the members of QueryList are checked, not their order.
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> sortedNames = names;
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(listed, sortedNames);
  // Seeding leaves the shipped searches as they were.
  EXPECT_EQ(northwind,
            (std::vector<std::string>{"|:A000:G013", "|\t:A000:F002:T009:V009NORTHWIND"}));
  const Cfg2::TSectionedConfigFile seeded(dir.File("OPTIONS.INI"), CfgSections::kSaveExplicitly);
  EXPECT_NE(seeded.GetSection("REPORT_OPTIONS"), nullptr);
}

}  // namespace
