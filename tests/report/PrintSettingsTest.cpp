// The print dialog's rules without its window: the language list from the
// files present, the page list and its write-back, Apply's order, the font
// strings as the report engine reads them back, the standards lists and the
// dialog data the skills and feature reports read.

#include "report/PrintSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/VTAKonst.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/RecordDevice.h"
#include "report/RptNeeds.h"
#include "report/RptSkills.h"
#include "support/TempDir.h"

namespace {

using report::TPageEntry;

// An empty settings store made with an empty file name; the tests hand it to the code under test
// as the options or working store and read back what was written.
std::unique_ptr<Cfg2::TSectionedConfigFile> Store() {
  return std::make_unique<Cfg2::TSectionedConfigFile>(Cfg2::CreateEmpty, "", 0);
}

// Report texts filled only where the tests look: 37 is the title for pages the index lacks, 38
// names the own-language entry, and 39 to 41 are the names shown for three of the languages; the
// rest stay empty.
TLocConfigSecBase ReportTexts() {
  std::vector<std::string> texts(45);
  texts[37] = "(no title)";
  texts[38] = "Own language";
  texts[39] = "Svenska*";
  texts[40] = "Norsk*";
  texts[41] = "Dansk*";
  return TLocConfigSecBase("Report", texts);
}

// A program with only the fields the settings code reads; OptionStem and FileCode follow the
// number, so for number 11 the page list sits in section P11PGO and the page index file is
// pgnorb11 with a language extension.
std::shared_ptr<TProgInfo> Program(int16_t number, int set, bool featureIndex, std::string name) {
  auto p = std::make_shared<TProgInfo>();
  p->Number = number;
  p->InstrumentSet = set;
  p->FeatureIndex = featureIndex;
  p->Name = std::move(name);
  p->OptionStem = "P" + std::to_string(number);
  p->FileCode = "ORB" + std::to_string(number);
  return p;
}

// Only files whose names begin with rpt count, in any case, and the extension's case does not
// matter either; the list starts with the own-language entry 0 and then follows a fixed order, not
// the order the files were written in.
TEST(PrintSettingsTest, LanguageListFollowsTheFilesInAnyCase) {
  testsupport::TTempDir dir;
  // In the list's order: NL SV ... NO DK; GR and FR in other cases; a file
  // that is no report text and an unknown code are passed over.
  for (const char* name :
       {"rptorb1.dk", "RPTORB1.GR", "RptX.No", "RPTA.SV", "Rptb.fr", "NOTRPT.NL", "RPTA.ZZ"})
    dir.Write(std::string("Text/") + name, "x");
  const TLocConfigSecBase texts = ReportTexts();
  struct TCase {
    bool AllowIe;
    std::vector<int32_t> Languages;
  };
  // Five usable files give six entries with entry 0; AllowIe inserts entry 12 second although no
  // further file was written, which moves language 13 from index 4 to 5.
  for (const TCase& c :
       {TCase{false, {0, 2, 4, 5, 13, 14}}, TCase{true, {0, 12, 2, 4, 5, 13, 14}}}) {
    const auto list = report::ReportLanguages(dir.File("Text"), c.AllowIe, &texts);
    std::vector<int32_t> got;
    for (const auto& l : list) got.push_back(l.Language);
    EXPECT_EQ(got, c.Languages) << "ALLOWIE " << c.AllowIe;
    EXPECT_EQ(list.front().Name, "Own language");
    EXPECT_EQ(report::LanguageEntryOf(list, 13), c.AllowIe ? 5 : 4);
    EXPECT_EQ(report::LanguageEntryOf(list, 7), 0);  // not offered: the first
  }
  const auto list = report::ReportLanguages(dir.File("Text"), false, &texts);
  EXPECT_EQ(list[1].Name, "Svenska*");
  EXPECT_EQ(list[4].Name, "Norsk*");
  EXPECT_EQ(list[5].Name, "Dansk*");
  // Language 4 has no text in the table, so it shows its native name.
  EXPECT_EQ(list[2].Name, LanguageNativeName(4));
}

// Pages keep the option lines' order and key spelling; titles are found in the index whatever the
// case (intro matches INTRO), keys it lacks get the fallback title, keys are cut to 20 characters,
// and a value of 0 deselects while 1, 2345 and an empty value all select.
TEST(PrintSettingsTest, PageFlagsAndTitles) {
  const std::vector<report::TSectionIndexEntry> index = {
      {"TITLE", "Title Page", 50}, {"DES", "Descriptors", 90}, {"INTRO", "Introduction", 70}};
  const auto pages = report::PageEntriesOf(
      {"DES=0", "TITLE=1", "intro=2345", "GONE=1", "EMPTY=", "A_KEY_LONGER_THAN_TWENTY=0"}, index,
      "(no title)");
  ASSERT_EQ(pages.size(), 6u);
  const std::vector<std::tuple<std::string, std::string, bool>> want = {
      {"DES", "Descriptors", false},   {"TITLE", "Title Page", true},
      {"intro", "Introduction", true}, {"GONE", "(no title)", true},
      {"EMPTY", "(no title)", true},   {"A_KEY_LONGER_THAN_TW", "(no title)", false}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(pages[i].Key, std::get<0>(want[i]));
    EXPECT_EQ(pages[i].Title, std::get<1>(want[i]));
    EXPECT_EQ(pages[i].Selected, std::get<2>(want[i])) << pages[i].Key;
  }
  // Written back in the grid's order, flags as 1 and 0.
  EXPECT_EQ(report::PageListLines(pages),
            (std::vector<std::string>{"DES=0", "TITLE=1", "intro=1", "GONE=1", "EMPTY=1",
                                      "A_KEY_LONGER_THAN_TW=0"}));
}

// Titles come from System/pgnorb11.us under the folder passed in and flags from the working
// store's P11PGO section; NEW, absent from the index, gets the fallback title.
TEST(PrintSettingsTest, PageListLoadsFromWorkingOptionsAndIndexFile) {
  testsupport::TTempDir dir;
  dir.Write("System/pgnorb11.us", "TITLE=\"Title Page\",50\nDES=\"Descriptors\",0\n");
  const auto program = Program(11, 1, true, "Style");
  auto working = Store();
  working->WriteSection("P11PGO", {"DES=0", "TITLE=1", "NEW=1"});
  const TLocConfigSecBase texts = ReportTexts();
  auto pages = report::LoadPageList(*working, *program, dir.Path() + "/", &texts);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].Title, "Title Page");
  EXPECT_EQ(pages[2].Title, "(no title)");
  EXPECT_FALSE(pages[0].Selected);
  // Restore Defaults: the installed list, a page without text deselected.
  auto options = Store();
  // Restoring writes the same lines to both stores, in the index file's order rather than the
  // working order, and drops NEW, which the index does not list.
  report::RestoreDefaultPages(*options, *working, *program, dir.Path() + "/");
  std::vector<std::string> lines;
  working->ReadSection("P11PGO", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"TITLE=1", "DES=0"}));
  options->ReadSection("P11PGO", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"TITLE=1", "DES=0"}));
}

// Stored values 1, 2, 4, 6, 9 and 16 are kept; 3, 0, -4 and 32 all show as 1, and a 3 read from
// the working store is written back as 1.
TEST(PrintSettingsTest, PagesUpOutsideTheChoicesIsOneUp) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {1, 1}, {2, 2}, {3, 1}, {4, 4}, {6, 6}, {9, 9}, {16, 16}, {0, 1}, {-4, 1}, {32, 1}};
  for (const auto& [stored, shown] : cases) EXPECT_EQ(report::PagesUpOf(stored), shown) << stored;
  testsupport::TTempDir dir;
  const TKonst konst(dir.File("none.ini"));
  auto working = Store();
  working->WriteString("REPORT_OPTIONS", "PAGESUP", "3");
  const report::TReportSettings s = report::ReadReportSettings(*working, konst, dir.File("x.ini"));
  EXPECT_EQ(s.PagesUp, 1);
  auto out = Store();
  report::StoreReportSettings(*out, s, true);
  EXPECT_EQ(out->ReadString("REPORT_OPTIONS", "PAGESUP", ""), "1");
}

// With no page selected Apply returns NoPageSelected after writing only the page list, and only to
// the working store; LANG, REPORT_OPTIONS and the options store stay untouched.
TEST(PrintSettingsTest, ApplyStoresOnlyThePageListWhenNoPageIsSelected) {
  const auto program = Program(11, 1, true, "Style");
  auto options = Store();
  auto working = Store();
  report::TReportSettings s;
  s.Language = 4;
  s.TallySheet = true;
  s.PagesUp = 4;
  std::vector<TPageEntry> pages = {{"DES", "Descriptors", false}, {"TITLE", "Title", false}};
  EXPECT_EQ(report::ApplyPrintSettings(*options, *working, program.get(), pages, s, true, {}),
            report::TApplyResult::NoPageSelected);
  std::vector<std::string> lines;
  working->ReadSection("P11PGO", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"DES=0", "TITLE=0"}));
  EXPECT_EQ(working->GetSection("LANG"), nullptr);
  EXPECT_EQ(working->GetSection("REPORT_OPTIONS"), nullptr);
  EXPECT_EQ(options->GetSection("P11PGO"), nullptr);
  EXPECT_EQ(options->GetSection("LANG"), nullptr);

  pages[1].Selected = true;
  // The tally box disabled: stored as off though ticked.
  EXPECT_EQ(report::ApplyPrintSettings(*options, *working, program.get(), pages, s, false, {}),
            report::TApplyResult::Applied);
  // Once a page is selected, language, tally flag and pages-up land in both stores alike.
  for (Cfg2::TSectionedConfigFile* store : {options.get(), working.get()}) {
    EXPECT_EQ(store->ReadString("LANG", "Print", ""), "4");
    EXPECT_FALSE(store->ReadBool("REPORT_OPTIONS", "TALLYSHEET", true));
    EXPECT_EQ(store->ReadString("REPORT_OPTIONS", "PAGESUP", ""), "4");
  }
  // The page list goes into the options file only through Make Permanent.
  EXPECT_EQ(options->GetSection("P11PGO"), nullptr);
}

// Written by the dialog, read by the report engine's own reader.
TEST(PrintSettingsTest, FontStringsReadBackByTheEngine) {
  // Font fields run face, size, bold, italic, underline, colour, going by the expected strings;
  // EngineStyle holds the letters the engine's font spec carries for them.
  struct TCase {
    report::TFontSetting Font;
    const char* Text;
    const char* EngineStyle;
  };
  const TCase cases[] = {
      {{"Arial", 20, true, false, false, 8388608}, "\"Arial\",20,Bold,8388608", "B"},
      {{"Times New Roman", 11, false, false, false, 0}, "\"Times New Roman\",11,Regular,0", ""},
      {{"Arial", 9, false, true, true, 255}, "\"Arial\",9,Regular+Italic+Underline,255", "IU"},
      {{"Courier New", 14, true, true, false, 65280}, "\"Courier New\",14,Bold+Italic,65280", "BI"},
      {{"Arial", 8, false, false, true, 1}, "\"Arial\",8,Regular+Underline,1", "U"},
  };
  testsupport::TTempDir dir;
  dir.Write("System/DEFAULTS.INI", "[REPORT_OPTIONS]\r\n");
  auto settings = Store();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string text = report::FontSettingString(cases[i].Font);
    EXPECT_EQ(text, cases[i].Text);
    const auto back = report::ParseFontSetting(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(report::FontSettingString(*back), text);
    // Case i goes into slot FONTi+1, which the engine loads into device.Fonts[i + 1].
    settings->WriteString("REPORT_OPTIONS", "FONT" + std::to_string(i + 1), text);
  }
  report::TConfigInfo context;
  context.ProgramDir = dir.Path() + "/";
  render::TRecordDevice device;
  device.BeginDoc(false, 100, false, " ", 0);
  report::TQorReportBase engine(0, context, *settings);
  engine.SetDevice(device);
  engine.InitFonts();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const render::TFontSpec& f = device.Fonts[i + 1];
    EXPECT_EQ(f.Name.str(), cases[i].Font.Face);
    EXPECT_EQ(f.Size, cases[i].Font.Size);
    EXPECT_EQ(f.Style.str(), cases[i].EngineStyle) << cases[i].Text;
    EXPECT_EQ(f.Color, cases[i].Font.Color);
  }
  // The installed defaults' style words read as well.
  const auto installed = report::ParseFontSetting("\"Arial\",12,ITALIC,8388608");
  ASSERT_TRUE(installed);
  EXPECT_TRUE(installed->Italic);
  EXPECT_FALSE(installed->Bold);
  // A string with no face gives no setting.
  EXPECT_FALSE(report::ParseFontSetting(",12,BOLD,0"));
}

TEST(PrintSettingsTest, FontRangesAndLightColours) {
  testsupport::TTempDir dir;
  // FONT1 gives a proper Min,Max pair; FONT2 has one number, FONT3 a minimum above its maximum and
  // FONT4 no line at all.
  const Cfg2::TSectionedConfigFile defaults(
      dir.Write("d.ini", "[FONT_RANGES]\r\nFONT1=14,28\r\nFONT2=9\r\nFONT3=20,10\r\n"), 0);
  EXPECT_EQ(report::FontRangeOf(defaults, 1).Min, 14);
  EXPECT_EQ(report::FontRangeOf(defaults, 1).Max, 28);
  for (int slot : {2, 3, 4}) {  // damaged or missing: any size
    EXPECT_EQ(report::FontRangeOf(defaults, slot).Min, 1);
    EXPECT_EQ(report::FontRangeOf(defaults, slot).Max, 999);
  }
  // A colour is too light when its three bytes add up to more than 700: 0xBFFFFF sums to 701 and
  // is light, and so is each other arrangement of 191, 255 and 255.
  const std::vector<std::pair<uint32_t, bool>> colours = {
      {0xFFFFFF, true}, {0xBEFFFF, false},  // 255 + 255 + 190 = 700
      {0xBFFFFF, true}, {0xFFBFFF, true},  {0xFFFFBF, true}, {0x000000, false}, {0x808080, false}};
  for (const auto& [c, light] : colours)
    EXPECT_EQ(report::ColorTooLight(c), light) << std::hex << c;
}

// The list depends on number and instrument set together: number 2 asks for list 2 in set 1 but
// for none in set 9, and in set 4 the feature index makes no difference.
TEST(PrintSettingsTest, WhichStandardsListAProgramAsksFor) {
  struct TCase {
    int16_t Number;
    int Set;
    bool FeatureIndex;
    int32_t List;
  };
  const TCase cases[] = {{2, 1, true, 2},  {52, 1, true, 2},  {9, 1, true, 3},   {59, 1, true, 3},
                         {11, 1, true, 1}, {12, 1, false, 0}, {73, 4, false, 4}, {174, 4, true, 4},
                         {2, 9, true, 0},  {77, 9, true, 0}};
  for (const TCase& c : cases)
    EXPECT_EQ(report::StandardListOf(*Program(c.Number, c.Set, c.FeatureIndex, "x")), c.List)
        << c.Number << " set " << c.Set;
}

// A standard record of the given id and type, named at text field (13, 35), with type * 100 as the
// first 16-bit value at 512, where the built-in record keeps its norm table.
TRecImage StandardImage(TRecID id, uint16_t type, const std::string& name) {
  TRecImage image;
  image.SetRecID(id);
  image.SetKind(kKindStandard);
  image.SetU16(99, type);
  image.SetText(13, 35, name);
  image.SetI16(512, static_cast<int16_t>(type * 100));
  return image;
}

TEST(PrintSettingsTest, StandardsListsDadAndDialogData) {
  // The key's norms NORM(r, c) = 10r + c.
  Cfg2::TSectionedConfigFile keyFile(Cfg2::CreateEmpty, "", 0);
  keyFile.WriteString("GENERAL73", "MAXCATS", "7");
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 7; ++c)
      keyFile.WriteString("NORMS73", "NORM" + std::to_string(r) + "x" + std::to_string(c),
                          std::to_string(10 * r + c));
  const TTEKKey key(keyFile, 73);
  const TRecImage dad = report::BuiltInNormRecord(key);
  EXPECT_EQ(dad.Kind(), kKindStandard);
  EXPECT_EQ(dad.RecID(), (TRecID{1, 1}));
  EXPECT_EQ(dad.Text(13, 35), "DAD");
  EXPECT_EQ(dad.U16(99), 4);
  // Norms are 16-bit values laid out row after row of MAXCATS: NORM(3, 5) is entry (3 - 1) * 7 +
  // (5 - 1) = 18, at byte 512 + 36 = 548, and holds 10 * 3 + 5 = 35.
  EXPECT_EQ(dad.I16(512 + 2 * (7 * 2 + 5 - 1)), 35);  // NORM(3, 5)
  const auto asStored = report::StoredSkillStandard(dad);
  ASSERT_TRUE(asStored);
  // Values is 0-based, so [1][6] is NORM(2, 7) = 27.
  EXPECT_EQ(asStored->Values[1][6], 27);

  auto programs =
      TProgList::FromPrograms({Program(11, 1, true, "Style"), Program(52, 1, true, "Sales"),
                               Program(73, 4, false, "Skills"), Program(77, 9, true, "Other")},
                              0, 0);
  EXPECT_EQ(report::NormProgramFor(*programs, 73), 73);
  // Program 11 also draws its norms from program 73.
  EXPECT_EQ(report::NormProgramFor(*programs, 11), 73);

  // Six records of types 1, 4 and 2; two share id (1, 1) with the built-in record and differ only
  // in type and name.
  const std::vector<report::TStandardRecord> records = {
      *report::StandardRecordOf(StandardImage({5, 6}, 1, "Managers East")),
      *report::StandardRecordOf(StandardImage({5, 7}, 4, "Skills West")),
      *report::StandardRecordOf(StandardImage({5, 8}, 2, "Sales North")),
      *report::StandardRecordOf(StandardImage({5, 9}, 1, "Managers West")),
      *report::StandardRecordOf(StandardImage({1, 1}, 4, "Skills Shadow")),
      *report::StandardRecordOf(StandardImage({1, 1}, 1, "Managers One"))};
  auto working = Store();
  // Each list's choice is kept as the two parts of a record id: BFIMAN points at (5, 9), Managers
  // West, and TEK at (1, 1).
  working->WriteString("REPORT_OPTIONS", "BFIMANSTDSN", "5");
  working->WriteString("REPORT_OPTIONS", "BFIMANSTDRN", "9");
  working->WriteString("REPORT_OPTIONS", "TEKSTDSN", "1");
  working->WriteString("REPORT_OPTIONS", "TEKSTDRN", "1");
  working->WriteString("REPORT_OPTIONS", "BFISALESTDSN", "5");
  working->WriteString("REPORT_OPTIONS", "BFISALESTDRN", "99");  // gone: none
  // Each list begins with the (none) entry, so Chosen counts past it and 0 means none: the
  // managers list runs (none), East, West, One.
  auto lists = report::StandardListsOf(*programs, 2, records, dad, *working, "(none)", "DAD");
  ASSERT_EQ(lists.size(), 3u);  // no executive program installed
  EXPECT_EQ(lists[0].Type, 1);
  EXPECT_EQ(lists[0].Label, "BFL Style");
  EXPECT_EQ(lists[1].Label, "BFS Sales");
  EXPECT_EQ(lists[2].Label, "Skills");
  // (1, 1) is an ordinary record in the other lists, the built-in one in "TEK".
  ASSERT_EQ(lists[0].Entries.size(), 4u);
  EXPECT_EQ(lists[0].Entries[2].Name, "Managers West");
  EXPECT_EQ(lists[0].Entries[3].Name, "Managers One");
  EXPECT_EQ(lists[0].Chosen, 2);
  EXPECT_EQ(lists[1].Chosen, 0);
  ASSERT_EQ(lists[2].Entries.size(), 3u);
  EXPECT_EQ(lists[2].Entries[1].Name, "DAD");
  EXPECT_EQ(lists[2].Chosen, 1);

  // The data holds one 1024-byte block per list slot; in the managers block bytes 4 and 8 hold the
  // id parts and byte 12 the kind, while blocks with nothing chosen or no program stay zero.
  const auto data = report::DialogDataOf(lists);
  EXPECT_EQ(data[12], kKindStandard);  // block 1: Managers West
  EXPECT_EQ(data[4], 5);
  EXPECT_EQ(data[8], 9);
  for (size_t i = 1024; i < 2048; ++i) ASSERT_EQ(data[i], 0) << i;  // none chosen
  for (size_t i = 2048; i < 3072; ++i) ASSERT_EQ(data[i], 0) << i;  // not offered
  // The skill standard is read back from the data: DAD with its own norms, NORM(1, 1) = 11 first.
  const auto skill = report::DialogSkillStandard(&data);
  ASSERT_TRUE(skill);
  EXPECT_TRUE(skill->OwnNorms);
  EXPECT_EQ(skill->Values[0][0], 11);

  // Stored: the key numbers, 0 and 0 for none, 1 and 1 for DAD.
  lists[2].Chosen = 2;  // Skills West
  auto out = Store();
  report::StoreStandards(*out, lists);
  const std::vector<std::pair<const char*, const char*>> stored = {
      {"BFIMANSTDSN", "5"},  {"BFIMANSTDRN", "9"}, {"BFISALESTDSN", "0"},
      {"BFISALESTDRN", "0"}, {"TEKSTDSN", "5"},    {"TEKSTDRN", "7"}};
  for (const auto& [k, v] : stored) EXPECT_EQ(out->ReadString("REPORT_OPTIONS", k, ""), v) << k;
  // The executive list was never built, so its key is left unwritten rather than set to 0.
  EXPECT_EQ(out->ReadString("REPORT_OPTIONS", "BFIEXECSTDSN", "<none>"), "<none>");
}

TEST(PrintSettingsTest, JobScaleAndPaper) {
  struct TCase {
    bool ToScreen;
    int32_t Percent;
    int32_t Kind;
    bool Letter;
    int32_t Scale;
    uint8_t Paper;
  };
  // Scaling to screen takes the 83 passed in whatever the percentage; otherwise 100 percent is
  // sent as 0 and 75 as 75, output kind 1 gets 0 either way, and PdfLetter cleared gives paper 1.
  const TCase cases[] = {{false, 100, 0, true, 0, 0},
                         {true, 100, 0, false, 83, 1},
                         {false, 75, 0, true, 75, 0},
                         {true, 75, 0, true, 83, 0},
                         {false, 75, 1, true, 0, 0}};
  for (const TCase& c : cases) {
    report::TReportSettings s;
    s.ScaleToScreen = c.ToScreen;
    s.ScalePercentage = c.Percent;
    s.PdfLetter = c.Letter;
    std::array<uint8_t, 4096> data{};
    // A probe byte showing the dialog data is carried into the job unchanged.
    data[5] = 7;
    const auto job = report::FullReportJobOf(c.Kind, 1, s, 83, data, nullptr, nullptr, nullptr);
    EXPECT_EQ(job.Scale, c.Scale);
    EXPECT_EQ(job.PaperSize, c.Paper);
    EXPECT_EQ(job.OutputKind, c.Kind);
    EXPECT_EQ(job.DialogData[5], 7);
  }
  // Of types 1 to 23 the dialog refuses 8, 9 and 10 only.
  for (int32_t type = 1; type <= 23; ++type)
    EXPECT_EQ(report::DialogRefusesType(type), type >= 8 && type <= 10) << type;
}

}  // namespace

// The folder is kept in the options' ANSI code page and comes back as the
// same path; a name the code page cannot hold is not stored at all.
TEST(PrintSettingsTest, PdfLastPathRoundTripsThroughTheCodePage) {
  auto store = Store();
  ASSERT_TRUE(report::StorePdfLastPath(*store, "/home/anna/Müller Berichte"));
  // ü is kept as the single byte 0xFC and comes back as UTF-8.
  EXPECT_EQ(store->ReadString("REPORT_OPTIONS", "PDFLASTPATH", ""),
            "/home/anna/M\xFCller Berichte");
  EXPECT_EQ(report::PdfLastPath(*store), "/home/anna/Müller Berichte");
  // The refused path leaves the earlier value readable.
  EXPECT_FALSE(report::StorePdfLastPath(*store, "/home/anna/雪"));
  EXPECT_EQ(report::PdfLastPath(*store), "/home/anna/Müller Berichte");
}
