// The language table (native names checked with Python's cp1252 codec), the
// lists of installed language files, the language state, switching the screen
// language at run time with its notification, form sections and string
// bundles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/StrBundl.h"
#include "platform/CodePage.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using settingstest::SourceFor;
using settingstest::WriteSmallInstallation;
using testsupport::TTempDir;

// Each pair maps an external code to its table index. Aliases share an index: "GR" and "DE" give
// 4, "IE" and "UK" give 12, "SP" and "ES" give 7. "ESP" is a separate entry, 20. Lookup is
// case-sensitive, so "de" gives -1, as do empty and unknown codes.
TEST(LanguageTable, CodesAndExternalCodes) {
  struct TCase {
    const char* Code;
    int Index;
  };
  const TCase cases[] = {{"US", 0}, {"GR", 4}, {"DE", 4},   {"de", -1}, {"IE", 12}, {"UK", 12},
                         {"SP", 7}, {"ES", 7}, {"ESP", 20}, {"HR", 22}, {"", -1},   {"XX", -1}};
  for (const TCase& c : cases) EXPECT_EQ(LanguageIndex(c.Code), c.Index) << c.Code;
  // A file's extension is an internal code: "ES" is Spanish-Spain there.
  EXPECT_EQ(InternalLanguageIndex("ES"), 20);
  // Among internal codes "DE" is unknown, although it is an external code for index 4.
  EXPECT_EQ(InternalLanguageIndex("DE"), -1);
  EXPECT_EQ(InternalLanguageIndex("SP"), 7);
  // The native-name list below has 23 entries, 0 to 22, so 23 is just past the table; any index
  // outside it gives an empty code.
  EXPECT_EQ(LanguageCode(23), "");
  EXPECT_EQ(LanguageCode(-1), "");
  // Index 12 reports the ".US" extension, so it uses the same files as index 0.
  EXPECT_EQ(LanguageFileExt(12), ".US");
  // For index 15 the suffix depends on the flag: "F" when it is false, empty when it is true.
  EXPECT_EQ(LanguageFileSuffix(15, false), "F");
  EXPECT_EQ(LanguageFileSuffix(15, true), "");
  EXPECT_EQ(LanguageSeparator(17), "");
  EXPECT_EQ(LanguageBullet(0), "\x95");
  // Bullets are byte strings; index 18 uses a plain asterisk.
  EXPECT_EQ(LanguageBullet(18), "*");
  EXPECT_TRUE(LanguageRightToLeft(15));
  // Code pages differ by language: German uses 1252 and index 9 uses 1250.
  EXPECT_EQ(LanguageCodePage(kGerman), 1252);
  EXPECT_EQ(LanguageCodePage(9), 1250);
}

TEST(LanguageTable, NativeNamesAreWindows1252AsPythonDecodesThem) {
  // Every native name is hex-encoded with a space after it, so Python can split the string back
  // into names.
  std::string hex;
  for (int i = 0; i < kLanguageCount; ++i) {
    for (char ch : LanguageNativeName(i)) {
      const auto c = static_cast<unsigned char>(ch);
      static const char* digits = "0123456789abcdef";
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    hex += ' ';
  }
  // Python decodes each name as cp1252 and writes it as UTF-8 on its own line. Comparing against
  // the UTF-8 literals therefore checks every byte of every name and their order.
  const std::string decoded = testsupport::RunPython(R"(
import sys
for h in sys.argv[1].split():
    sys.stdout.buffer.write(bytes.fromhex(h).decode('cp1252').encode('utf-8') + b'\n')
)",
                                                     {hex});
  const std::string expected =
      "English\nNederlands\nSvenska\nSuomi\nDeutsch\nFran\u00E7ais\nItaliano\n"
      "Espa\u00F1ol-Am\u00E8ricas\nFran\u00E7ais (Canadian)\nPolski\nSloven\u0161cina\n"
      "Portugu\u00EAs\nEnglish (Intl)\nNorska\nDanska\nArabic\nT\u00FCrk\u00E7e\nJapanese\n"
      "Chinese\nMagyar\nEspa\u00F1ol-Espa\u00F1a\nPortugu\u00EAs-Brazil\nHrvatski\n";
  EXPECT_EQ(decoded, expected);
}

// Besides two real language files, the folder holds decoys: one the dictionary does not name (NL),
// a backup ending in a tilde, the dictionary itself, and a file with no extension.
TEST(LanguageLists, OnlyFilesTheDictionaryNamesSortedByName) {
  TTempDir dir;
  for (const char* name : {"LANG.US", "lang.gr", "LANG.NL", "LANG.us~", "LANGDICT.US", "LANG"})
    dir.Write(std::string("System/") + name, "");
  // Every file is first created empty; the dictionary is then rewritten with its entries. FR has
  // an entry but no file, so it is not listed.
  dir.Write("System/LANGDICT.US", "US=English\r\nGR=German\r\nFR=French\r\n");
  // Only LANG.US and lang.gr are listed. The pattern matches in any case, and FileName keeps the
  // spelling found on disk.
  const TFileResList list(dir.File("System/LANG.*"), dir.File("System/LANGDICT.US"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0).DisplayName, "English");
  EXPECT_EQ(list.Item(0).LangExt, "US");
  EXPECT_EQ(list.Item(1).DisplayName, "German");
  EXPECT_EQ(list.Item(1).LangExt, "GR");
  EXPECT_EQ(list.Item(1).FileName, "lang.gr");

  // Without the dictionary nothing is listed, even though matching language files exist.
  const TFileResList noDictionary(dir.File("System/LANG.*"), dir.File("System/LANGDICT.XX"));
  EXPECT_EQ(noDictionary.Count(), 0);
}

// ImportLanguages takes "screen;wizard;instrument". A code that is left out keeps its previous
// value, as the later call with a single code shows.
TEST(LanguageState, ImportLanguagesSplitsTheListAndKeepsCodesNotGiven) {
  TTempDir dir;
  WriteSmallInstallation(dir);
  dir.Write("System/ORB.US", "");
  dir.Write("System/ORB.GR", "");
  TSettings settings(SourceFor(dir.Path()));
  TLanguages& languages = settings.Languages();
  int told = 0;
  languages.Subscribe([&] { ++told; });

  languages.ImportLanguages("GR;US;GRX", /*notify=*/true);
  EXPECT_EQ(languages.ScreenCode(), "GR");
  EXPECT_EQ(languages.WizardCode(), "US");
  EXPECT_EQ(languages.InstrumentCode(), "GRX");
  // One import with notify=true tells each subscriber exactly once.
  EXPECT_EQ(told, 1);
  // Names come from the screen language's dictionary.
  ASSERT_EQ(languages.FormLanguages().Count(), 2);
  EXPECT_EQ(languages.FormLanguages().Item(0).DisplayName, "Deutsch");
  // A family lookup finds the files of another stem: two ORB files exist and no TEK file.
  EXPECT_EQ(languages.FamilyLanguages("ORB").Count(), 2);
  EXPECT_EQ(languages.FamilyLanguages("TEK").Count(), 0);
  // Form section names match in any case.
  ASSERT_NE(languages.FormSection("mainmenu"), nullptr);
  EXPECT_EQ(languages.FormSection("MAINMENU")->front(), "MainMenu.Caption=Vantora (Deutsch)");

  languages.ImportLanguages("US", /*notify=*/false);
  EXPECT_EQ(languages.ScreenCode(), "US");
  EXPECT_EQ(languages.WizardCode(), "US");
  EXPECT_EQ(languages.InstrumentCode(), "GRX");
  // notify=false leaves the counter unchanged.
  EXPECT_EQ(told, 1);
}

// The first subscriber records the message text, the form caption and the stored screen index at
// the moment it is told. This proves that all three changed before the notification.
TEST(LanguageSwitch, WindowsAreToldAfterTextsAndOptionsChanged) {
  TTempDir dir;
  WriteSmallInstallation(dir);
  TSettings settings(SourceFor(dir.Path()));
  settings.LoadMessages();
  TLanguages& languages = settings.Languages();
  std::vector<std::string> seen;
  // token is captured by reference, so the lambda sees the value that Subscribe returns once it
  // has been assigned.
  int token = 0;
  token = languages.Subscribe([&] {
    seen.push_back(settings.Loc()->Main().Text(2) + "|" +
                   languages.FormSection("MAINMENU")->front() + "|" +
                   std::to_string(settings.Options().ScreenLanguage()));
    // Unsubscribing during delivery must not skip the subscriber registered after it. seen keeps a
    // single entry through the later switches.
    languages.Unsubscribe(token);  // a window that closes while being told
  });
  int second = 0;
  languages.Subscribe([&] { ++second; });

  // Passing the working options as well makes them receive the new index too, as checked below.
  ASSERT_TRUE(SwitchScreenLanguage(languages, *settings.Loc(), settings.Options(),
                                   &settings.WorkingOptions(), "GR"));
  EXPECT_EQ(seen, (std::vector<std::string>{"Speichern|MainMenu.Caption=Vantora (Deutsch)|4"}));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(settings.Loc()->Main().Text(1), "Close");  // "%%" in German
  EXPECT_EQ(settings.WorkingOptions().ScreenLanguage(), 4);

  // A language without message texts changes nothing and tells no one.
  EXPECT_FALSE(SwitchScreenLanguage(languages, *settings.Loc(), settings.Options(), nullptr, "NL"));
  EXPECT_EQ(languages.ScreenCode(), "GR");
  EXPECT_EQ(settings.Options().ScreenLanguage(), 4);
  EXPECT_EQ(second, 1);

  // Spanish-Spain's files end in .ES; choosing it stores its own index.
  dir.Write("System/LOCDATA.ES", settingstest::LocFile({}, "ES"));
  ASSERT_TRUE(SwitchScreenLanguage(languages, *settings.Loc(), settings.Options(), nullptr, "ES"));
  EXPECT_EQ(settings.Options().ScreenLanguage(), 20);

  ASSERT_TRUE(SwitchScreenLanguage(languages, *settings.Loc(), settings.Options(), nullptr, "US"));
  EXPECT_EQ(settings.Loc()->Main().Text(2), "Save");
  // second reached 3, once each for GR, ES and US. The NL attempt told no one, and the first
  // subscriber left during its first call.
  EXPECT_EQ(second, 3);
  EXPECT_EQ(seen.size(), 1u);
}

// List blocks "<Name.Items=N>" collect the quoted lines that follow them, without the quotes.
TEST(FormSections, ListBlocksTakeOnlyTheLinesThatFollow) {
  const std::vector<std::string> lines = {
      "Caption=Languages", ".Hint=Choose",    "OkBtn.Caption=O=K", "no equals",
      "<LangBox.Items=2>", "\"English\"",     "\"German\"",        "Next.Caption=Next",
      "<Bad.Items=x>",     "<Short.Items=5>", "\"only\"",
  };
  std::vector<std::string> problems;
  const std::vector<TFormEntry> entries = ParseFormSection(lines, "LANG.GR", "LANGDLG", problems);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].Component, "Caption");  // no '.': a component without a property
  EXPECT_EQ(entries[0].Property, "");
  EXPECT_EQ(entries[1].Component, "");
  EXPECT_EQ(entries[1].Property, "Hint");
  // Only the first '=' separates key from value, so "O=K" stays whole.
  EXPECT_EQ(entries[2].Value, "O=K");
  EXPECT_TRUE(entries[3].IsList);
  EXPECT_EQ(entries[3].Items, (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(entries[4].Component, "Next");
  EXPECT_EQ(entries[5].Component, "Short");
  // A block that announces 5 items takes the one quoted line there is and reports the shortfall.
  EXPECT_EQ(entries[5].Items, (std::vector<std::string>{"only"}));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "LANG.GR, section [LANGDLG], line 8: list block \"<Bad.Items=x>\" has no "
            "item count");
  EXPECT_EQ(problems[1],
            "LANG.GR, section [LANGDLG], line 9: list block \"<Short.Items=5>\" "
            "announces 5 items but 1 lines follow");
}

// A bundle for a missing file starts empty. Put past the end grows it and fills the gap with empty
// strings: putting index 2 into an empty bundle gives a count of 3.
TEST(StringBundles, LinesByIndexPerLanguage) {
  TTempDir dir;
  dir.Write("System/ORB.US", "first\r\nsecond\r\n");
  dir.Write("System/orb.gr", "erste\r\n");
  TSLIndexedStringBundle missing(dir.File("System/none"));
  EXPECT_EQ(missing.Count(), 0);
  missing.Put(2, "third");
  EXPECT_EQ(missing.Count(), 3);
  EXPECT_EQ(missing.Get(0), "");
  EXPECT_EQ(missing.Get(2), "third");
  // Get is bounds-checked at both ends.
  EXPECT_THROW(missing.Get(3), std::out_of_range);
  EXPECT_THROW(missing.Get(-1), std::out_of_range);

  // The bundle gets a base path, and SetLanguage appends the code as the extension in any case:
  // "us" finds ORB.US and "GR" finds orb.gr.
  TLocaleIndexedStringBundle bundle(dir.File("System/ORB"));
  EXPECT_TRUE(bundle.SetLanguage("us"));
  EXPECT_EQ(bundle.Get(1), "second");
  EXPECT_TRUE(bundle.SetLanguage("GR"));
  EXPECT_EQ(bundle.Count(), 1);
  // A language with no file returns false and leaves the bundle empty rather than keeping the
  // previous lines.
  EXPECT_FALSE(bundle.SetLanguage("NL"));
  EXPECT_EQ(bundle.Count(), 0);
}

}  // namespace
