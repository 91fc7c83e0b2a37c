// TLoc: message texts by section and position, the "%%" fall-back to the
// default language, "|NNN" escapes, and the errors that name the file, the
// section and the line instead of reading past what is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SettingsFixture.h"
#include "config/LocU.h"
#include "platform/OsError.h"
#include "support/TempDir.h"

namespace {

using settingstest::LocFile;
using settingstest::TLocTexts;
using testsupport::TTempDir;

class Loc : public ::testing::Test {
 protected:
  std::string Base() const { return dir.File("System/LOCDATA"); }
  // The ELocError message of loading `code`, or "" when it loads.
  std::string LoadError(const std::string& code) {
    try {
      TLoc loc(Base(), code);
    } catch (const ELocError& e) {
      return e.what();
    }
    return "";
  }
  TTempDir dir;
};

TEST_F(Loc, LinesKeysFallBacksAndEscapes) {
  dir.Write(
      "System/LOCDATA.US",
      LocFile(
          {{"Main", {"0=Open", "Save=Now", "2=%%", "3=A|124B", "4=|065|066", "5=x=y", "6=Sixth"}}},
          "US"));
  dir.Write("System/LOCDATA.GR", LocFile({{"Main",
                                           {"0=\xD6"
                                            "ffnen",
                                            "%%", "%%", "3=%%", "%%"}}},
                                         "GR"));
  const TLoc us(Base(), "US");
  EXPECT_EQ(us.Main().Text(0), "Open");
  EXPECT_EQ(us.Main().Text(1), "Now");  // the key before the first '=' is dropped
  EXPECT_EQ(us.Main().Text(2), "%%");   // no fall-back in the default file itself
  EXPECT_EQ(us.Main().Text(3), "A|B");  // a bar followed by 124
  EXPECT_EQ(us.Main().Text(4), "AB");
  EXPECT_EQ(us.Main().Text(5), "x=y");      // only the first key goes
  EXPECT_EQ(us.Main().Text(7), "<?\?\?>");  // outside the section
  EXPECT_EQ(us.Main().Text(-1), "<?\?\?>");

  const TLoc gr(Base(), "GR");
  EXPECT_EQ(gr.Main().Text(0),
            "\xD6"
            "ffnen");
  EXPECT_EQ(gr.Main().Text(1), "Now");  // "%%" takes the default file's line
  EXPECT_EQ(gr.Main().Text(2), "%%");   // ... which is "%%" there
  EXPECT_EQ(gr.Main().Text(3), "%%");   // "3=%%" is not a fall-back line
  EXPECT_EQ(gr.Main().Text(4), "AB");
  EXPECT_EQ(gr.Main().Text(5), "<?\?\?>");  // the default's longer section does not show through
  EXPECT_EQ(gr.Section("main"), &gr.Main());
  EXPECT_EQ(gr.Section("Nothing"), nullptr);
  EXPECT_EQ(gr.Common().Text(0), "Common GR");
}

TEST_F(Loc, DamagedLinesAreErrorsThatNameFileSectionAndLine) {
  struct TCase {
    const char* Name;
    TLocTexts Us;
    TLocTexts Gr;  // empty: load US
    std::string Expected;
  };
  const TCase cases[] = {
      {"bar at the end",
       {{"Tags", {"0=ok", "1=50|"}}},
       {},
       "Error in language text: LOCDATA.US, section [Tags], line 1: \"1=50|\""},
      {"bar with two digits",
       {{"Tags", {"0=50|12"}}},
       {},
       "Error in language text: LOCDATA.US, section [Tags], line 0"},
      {"bar with a letter",
       {{"Tags", {"0=|0a5"}}},
       {},
       "Error in language text: LOCDATA.US, section [Tags], line 0"},
      {"code above 255",
       {{"Tags", {"0=|999"}}},
       {},
       "Error in language text: LOCDATA.US, section [Tags], line 0"},
      {"fall-back beyond the default section",
       {{"Tags", {"0=ok"}}},
       {{"Tags", {"0=gut", "%%"}}},
       "Error in language text: LOCDATA.GR, section [Tags], line 1: \"%%\" has no line 1 to take "
       "in LOCDATA.US"},
  };
  for (const TCase& c : cases) {
    dir.Write("System/LOCDATA.US", LocFile(c.Us, "US"));
    dir.Write("System/LOCDATA.GR", LocFile(c.Gr, "GR"));
    const std::string error = LoadError(c.Gr.empty() ? "US" : "GR");
    EXPECT_TRUE(error.starts_with(c.Expected)) << c.Name << ": " << error;
  }
  dir.Write("System/LOCDATA.GR", "[Locking]\r\n0=x\r\n[Main]\r\n0=y\r\n");
  EXPECT_EQ(LoadError("GR"), "Locdata section not found: [Search]");
}

TEST_F(Loc, LanguageCodesFindTheirFilesInAnyCase) {
  dir.Write("System/LOCDATA.US", LocFile({}, "US"));
  dir.Write("System/locdata.gr", LocFile({}, "GR"));
  for (const char* code : {"US", "us", "Us"}) {
    EXPECT_EQ(TLoc(Base(), code).Main().Text(0), "Main US") << code;
  }
  for (const char* code : {"GR", "gr"}) {
    EXPECT_EQ(TLoc(Base(), code).Main().Text(0), "Main GR") << code;
  }
}

TEST_F(Loc, AFailedSwitchKeepsTheCurrentTexts) {
  dir.Write("System/LOCDATA.US", LocFile({}, "US"));
  dir.Write("System/LOCDATA.NL", LocFile({{"Main", {"0=|12"}}}, "NL"));
  TLoc loc(Base(), "US");
  EXPECT_FALSE(loc.SetLanguage(""));
  EXPECT_FALSE(loc.SetLanguage("FR"));  // no such file
  EXPECT_THROW(loc.SetLanguage("NL"), ELocError);
  EXPECT_EQ(loc.Code(), "US");
  EXPECT_EQ(loc.Main().Text(0), "Main US");

  EXPECT_EQ(LoadError("FR"), "Locale Error: the message texts " + Base() + ".FR are missing");
  // One that exists but cannot be read is not a file without sections.
  std::filesystem::create_directory(dir.File("System/LOCDATA.SV"));
  EXPECT_THROW(loc.SetLanguage("SV"), platform::EOSError);
  EXPECT_EQ(loc.Code(), "US");
  // A language other than the default needs the default file beside it.
  TTempDir alone;
  alone.Write("System/LOCDATA.GR", LocFile({}, "GR"));
  EXPECT_THROW(TLoc(alone.File("System/LOCDATA"), "GR"), ELocError);
}

TEST(LocLine, Processing) {
  struct TCase {
    const char* Line;
    const char* Text;
  };
  const TCase cases[] = {
      {"12=Save", "Save"}, {"Save=Now", "Now"}, {"no key", "no key"},   {"=", ""},
      {"1=|000x", "\0x"},  {"1=|255", "\xFF"},  {"1=a|124|124", "a||"},
  };
  for (const TCase& c : cases) {
    const std::string expected = c.Line == std::string("1=|000x") ? std::string("\0x", 2) : c.Text;
    EXPECT_EQ(ProcessLocLine(c.Line, "here"), expected) << c.Line;
  }
  EXPECT_THROW(ProcessLocLine("1=|1", "here"), ELocError);
  EXPECT_THROW(ProcessLocLine("1=|256", "here"), ELocError);
}

}  // namespace
