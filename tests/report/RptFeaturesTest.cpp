// Feature-index pages on the recording device: the bars of the natural and
// adapted values on the 0..10 scale, a standard from the print dialog's data
// as the range behind them, the position comparison with its concern marks
// and the interview questions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MemoryIterator.h"
#include "SectionRig.h"
#include "config/OptionsU.h"
#include "records/CrcU.h"
#include "records/DerivedFeatures.h"
#include "records/Progs.h"
#include "report/FullReport.h"
#include "report/RptFeatures.h"
#include "store/VtaIter.h"

namespace report {
namespace {

using TDialogData = std::array<uint8_t, 4 * 1024>;

// Most 3,2,8,6 / Least 8,6,3,2: a respondent with DISC counts on both graphs.
constexpr std::array<int32_t, 4> kMost{3, 2, 8, 6};
// The least counts are the most counts with their two halves swapped; the rig stores them as graph
// index 1, and Natural below derives the same counts with graph number 2.
constexpr std::array<int32_t, 4> kLeast{8, 6, 3, 2};

// A standard record of `type` in its block: series 1 and 2 per row, x 100.
void PutStandard(TDialogData& data, int type, const std::vector<double>& s1,
                 const std::vector<double>& s2) {
  // Each standard type owns a 1024-byte block, with type 1 at offset 0, so the 4 KiB buffer holds
  // types 1 to 4; type 3, for example, starts at 2048.
  const size_t block = 1024 * static_cast<size_t>(type - 1);
  // Byte 12 of the block is set to 4. A zeroed block reads back as no standard, as the first test
  // shows.
  data[block + 12] = 4;
  // Series 1 starts 512 bytes into the block and series 2 starts 34 bytes later. That leaves room
  // for 17 two-byte rows each, which is why a test writes 17.
  for (size_t s = 0; s < 2; ++s) {
    const std::vector<double>& series = s == 0 ? s1 : s2;
    for (size_t r = 0; r < series.size(); ++r) {
      // Values are stored as hundredths, truncated, so 4.25 becomes 425 and 9.75 becomes 975.
      const auto value = static_cast<uint16_t>(static_cast<int>(series[r] * 100));
      // The low byte goes first: 975 is 0x03CF, stored as 0xCF and then 0x03.
      data[block + 512 + 34 * s + 2 * r] = static_cast<uint8_t>(value & 0xFF);
      data[block + 512 + 34 * s + 2 * r + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
}

struct TFeatureRig : TSectionRig {
  // The buffer lives in the rig and report.DialogData points at it. A test can therefore
  // PutStandard into it after construction, but it must do so before printing.
  TDialogData Data{};

  TFeatureRig() {
    report.Respondent.HasDisc = true;
    report.Respondent.InstrumentSet = 1;
    report.Respondent.Graphs.Graphs[0].Raw = kMost;
    report.Respondent.Graphs.Graphs[1].Raw = kLeast;
    report.Person.FullName = "James Carter";
    report.DialogData = &Data;
    // Feature pages alone unless a test asks for the title and introduction.
    report.Settings().WriteString("BFI", "TITLEPAGE", "0");
    report.Settings().WriteString("BFI", "INTROPAGE", "0");
    // Load takes the section's option lines and its body text. The constructor loads only the
    // section header, and tests may call Load again with other options.
    Load({"SECTIONHEADER=1Feature Index"}, "]\n");
  }

  // The rects drawn with `height` on `page`, in drawing order.
  std::vector<render::TOp> Fills(int64_t page, int64_t height) const {
    // Only fill_rect ops on the given page with exactly this height are kept, in recorded order.
    // The height tells the kinds apart: the tests use 110 for value bars and 290 for a standard's
    // range.
    std::vector<render::TOp> fills;
    for (const render::TOp& op : Ops()) {
      if (op.Has("op") && op.Text("op") == "fill_rect" && op.Int("page") == page &&
          op.Int("h") == height) {
        fills.push_back(op);
      }
    }
    return fills;
  }
  // The scale runs from x 3400 to 1300 short of the page's right edge. A page 8500 wide, for
  // example, gives a scale 3800 wide.
  int32_t ScaleWidth() { return device.PageWidth - 1300 - 3400; }
};

// Natural values come from the least counts with graph number 2, and adapted values from the most
// counts with graph 1. The general flag picks general or specific features.
std::vector<double> Natural(bool general) {
  if (general) {
    const auto v = Derived::GeneralFeatures({8, 6, 3, 2}, 2, false);
    return {v->begin(), v->end()};
  }
  const auto v = Derived::SpecificFeatures({8, 6, 3, 2}, 2, false);
  return {v->begin(), v->end()};
}
std::vector<double> Adapted(bool general) {
  if (general) {
    const auto v = Derived::GeneralFeatures({3, 2, 8, 6}, 1, false);
    return {v->begin(), v->end()};
  }
  const auto v = Derived::SpecificFeatures({3, 2, 8, 6}, 1, false);
  return {v->begin(), v->end()};
}

// DialogStandard reads nothing from a null buffer or a zeroed block. Otherwise it returns the
// block's rows divided by 100.
TEST(FeatureStandard, ReadsTheBlockOfItsTypeOnlyWhenItHoldsAStandard) {
  TDialogData data{};
  EXPECT_FALSE(DialogStandard(&data, 1));
  EXPECT_FALSE(DialogStandard(nullptr, 1));
  PutStandard(data, 2, {4.25, 7.5}, {6.0, 9.75});
  PutStandard(data, 3, std::vector<double>(17, 5.5), std::vector<double>(17, 8.0));
  const auto two = DialogStandard(&data, 2);
  ASSERT_TRUE(two);
  EXPECT_DOUBLE_EQ(two->Series1[0], 4.25);
  EXPECT_DOUBLE_EQ(two->Series1[1], 7.5);
  EXPECT_DOUBLE_EQ(two->Series2[0], 6.0);
  EXPECT_DOUBLE_EQ(two->Series2[1], 9.75);
  // Row 16 is the last of 17, so both series fill their whole 34 bytes without overlapping.
  EXPECT_DOUBLE_EQ(DialogStandard(&data, 3)->Series2[16], 8.0);
  // Block 4 was never written and does not count as a feature standard.
  EXPECT_FALSE(DialogStandard(&data, 4));  // block 4 is no feature standard

  // Specific bars take type 1 when chosen, else type 2; general bars type 3.
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, false)->Series1[0], 4.25);
  // While type 1 is empty the specific family reads type 2 (4.25); once type 1 holds a standard it
  // wins (1.0).
  PutStandard(data, 1, {1.0}, {2.0});
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, false)->Series1[0], 1.0);
  // The general family reads type 3, whose rows are all 5.5.
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, true)->Series1[0], 5.5);
}

TEST(FeatureConcern, SomeFromOneAndAHalfApartConcernFromThree) {
  struct TCase {
    double Natural, Position;
    int Expected;
  };
  const TCase cases[] = {{5.0, 5.0, 0},  {5.0, 6.49, 0}, {5.0, 6.5, 1}, {6.5, 5.0, 1},
                         {5.0, 7.99, 1}, {5.0, 8.0, 2},  {8.0, 5.0, 2}, {1.0, 10.0, 2}};
  for (const TCase& c : cases) {
    EXPECT_EQ(FeatureConcern(c.Natural, c.Position), c.Expected) << c.Natural << " " << c.Position;
  }
}

// Each bar starts at the scale's left and ends at its value; every bar's
// value is printed after the scale with two decimals.
void ExpectBars(TFeatureRig& rig, int64_t page, bool general) {
  // The expected values are derived independently from the same counts the rig stores, so the page
  // must agree with Derived.
  const std::vector<double> natural = Natural(general);
  const std::vector<double> adapted = Adapted(general);
  // Bars come in pairs per row, natural first and then adapted. Only the first two per row are
  // checked, so other 110-high fills may follow them.
  const std::vector<render::TOp> bars = rig.Fills(page, 110);
  ASSERT_GE(bars.size(), 2 * natural.size());
  for (size_t r = 0; r < natural.size(); ++r) {
    for (size_t s = 0; s < 2; ++s) {
      const render::TOp& bar = bars[2 * r + s];
      const double value = s == 0 ? natural[r] : adapted[r];
      EXPECT_EQ(bar.Int("x"), 3400) << r;
      // FeatureBarX maps a value onto the scale that starts at 3400 and spans ScaleWidth. Each
      // bar's right edge must land exactly on it.
      EXPECT_EQ(bar.Int("x") + bar.Int("w"), FeatureBarX(3400, rig.ScaleWidth(), value)) << r;
    }
    // Rows 330 apart, the adapted bar under the natural one.
    EXPECT_EQ(bars[2 * r + 1].Int("y") - bars[2 * r].Int("y"), 130);
    if (r > 0) {
      EXPECT_EQ(bars[2 * r].Int("y") - bars[2 * r - 2].Int("y"), 330);
    }
  }
  // The values after the scale, natural then adapted per row, as "%1.2f".
  std::vector<std::string> printed;
  for (const auto& t : rig.Texts()) {
    // Any text that starts past the scale's right end counts as a printed value.
    if (t.Page == page && t.X > 3400 + rig.ScaleWidth()) printed.push_back(t.Text);
  }
  // Exactly two values per row are allowed, so any other text placed past the scale fails this
  // check.
  ASSERT_EQ(printed.size(), 2 * natural.size());
  for (size_t r = 0; r < natural.size(); ++r) {
    char expected[2][16];
    // With "%1.2f", 4.5 prints as "4.50".
    std::snprintf(expected[0], sizeof expected[0], "%1.2f", natural[r]);
    std::snprintf(expected[1], sizeof expected[1], "%1.2f", adapted[r]);
    EXPECT_EQ(printed[2 * r], expected[0]) << r;
    EXPECT_EQ(printed[2 * r + 1], expected[1]) << r;
  }
}

// For BFI the specific bars fill page 1 and the general bars page 2.
TEST(FeatureIndexPage, BfiDrawsTheSpecificThenTheGeneralBars) {
  TFeatureRig rig;
  PrintFeatureIndex(rig.report, "BFI");
  EXPECT_EQ(rig.Pages(), 2);
  ExpectBars(rig, 1, false);
  ExpectBars(rig, 2, true);
  EXPECT_TRUE(rig.Find("Specific"));
  EXPECT_TRUE(rig.Find("General"));
  // No standard chosen: no range behind the bars.
  EXPECT_TRUE(rig.Fills(1, 290).empty());
}

// For SPI there is one page, holding the general bars.
TEST(FeatureIndexPage, SpiDrawsTheGeneralBarsAlone) {
  TFeatureRig rig;
  PrintFeatureIndex(rig.report, "SPI");
  EXPECT_EQ(rig.Pages(), 1);
  ExpectBars(rig, 1, true);
}

// Each row's range runs from the lower to the higher of its two series. Row 0 spans 2.0 to 3.25,
// and row 1 spans 1.5 to 2.5 because there series 2 is the lower one.
TEST(FeatureIndexPage, AStandardDrawsTheRangeBetweenItsSeries) {
  TFeatureRig rig;
  std::vector<double> s1(12), s2(12);
  for (size_t r = 0; r < 12; ++r) {
    s1[r] = 2.0 + 0.5 * static_cast<double>(r);
    s2[r] = r % 2 == 0 ? s1[r] + 1.25 : s1[r] - 1.0;  // either series may be the higher
  }
  // The standard is written into the rig's buffer after construction but before printing. As type
  // 1, it is the one the specific family reads.
  PutStandard(rig.Data, 1, s1, s2);
  PrintFeatureIndex(rig.report, "BFI");
  const std::vector<render::TOp> ranges = rig.Fills(1, 290);
  // There is one range per row written, twelve in all, on the specific page.
  ASSERT_EQ(ranges.size(), 12u);
  for (size_t r = 0; r < 12; ++r) {
    const int32_t width = rig.ScaleWidth();
    EXPECT_EQ(ranges[r].Int("x"), FeatureBarX(3400, width, std::min(s1[r], s2[r]))) << r;
    EXPECT_EQ(ranges[r].Int("x") + ranges[r].Int("w"),
              FeatureBarX(3400, width, std::max(s1[r], s2[r])))
        << r;
  }
  // The general page has no type-3 standard.
  EXPECT_TRUE(rig.Fills(2, 290).empty());
}

// With title and introduction on, BFI prints four pages: title, introduction, specific and
// general. The introduction text lands on page 2.
TEST(FeatureIndexPage, TitleAndIntroductionComeFirstAndTheHeaderIsKept) {
  TFeatureRig rig;
  rig.report.Settings().WriteString("BFI", "TITLEPAGE", "1");
  rig.report.Settings().WriteString("BFI", "INTROPAGE", "1");
  rig.Load({"SECTIONHEADER=1Feature Index", "INTRO=1Reading the Features", "NEWSTYLE=TRUE",
            "PAR1=Opening paragraph."},
           "HP BY=2900\n]\n");
  PrintFeatureIndex(rig.report, "BFI");
  EXPECT_EQ(rig.Pages(), 4);
  const auto intro = rig.Find("Reading");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->Page, 2);
  EXPECT_EQ(rig.Find("Opening")->Page, 2);
  // The section header option still reads exactly as it was loaded after the section has printed.
  EXPECT_EQ(rig.report.GetOption("SECTIONHEADER", ""), "1Feature Index");

  // "PRINTTITLEPAGETAG" FALSE leaves the title out.
  TFeatureRig untitled;
  // TITLEPAGE is 1 here, but PRINTTITLEPAGETAG=FALSE drops the title. That leaves the introduction
  // and the two feature pages, three in all.
  untitled.report.Settings().WriteString("BFI", "INTROPAGE", "1");
  untitled.report.Settings().WriteString("BFI", "TITLEPAGE", "1");
  untitled.Load({"PRINTTITLEPAGETAG=FALSE", "NEWSTYLE=TRUE"}, "]\n");
  PrintFeatureIndex(untitled.report, "BFI");
  EXPECT_EQ(untitled.Pages(), 3);
}

// A pattern that asks for the title's note page (all four factors of graph
// II above the midline) gets it only in the feature report of its own, and
// only when the section has a note.
TEST(FeatureIndexPage, NotePageOnlyInTheFeatureReportWithANote) {
  // Report type 5 with a note gives four pages: title, note, specific and general. Without the
  // note, or with report type 1, there are three. The introduction stays off from the rig.
  const struct {
    int32_t ReportType;
    bool Note;
    int64_t Pages;
  } cases[] = {{5, true, 4}, {5, false, 3}, {1, true, 3}};
  for (const auto& c : cases) {
    TFeatureRig rig;
    rig.report.Settings().WriteString("BFI", "TITLEPAGE", "1");
    rig.report.ReportType = c.ReportType;
    // All four factors of graph II are marked high.
    rig.report.Respondent.Graphs.Graphs[1].High = {true, true, true, true};
    std::vector<std::string> options{"SECTIONHEADER=1Feature Index"};
    if (c.Note) options.push_back("NOTETITLE=A Note Before You Read");
    rig.Load(options, "]\n");
    PrintFeatureIndex(rig.report, "BFI");
    EXPECT_EQ(rig.Pages(), c.Pages) << c.ReportType << " " << c.Note;
    // Printing leaves the respondent's instrument set as it was.
    EXPECT_EQ(rig.report.Respondent.InstrumentSet, 1);
  }
}

TEST(FeatureBars, PositionComparisonMarksTheFeaturesApart) {
  const std::vector<double> natural = Natural(false);
  TFeatureRig none;
  // With no standard in the buffer, neither page type prints anything.
  PrintFeatureBars(none.report, "123CABARS");
  PrintFeatureBars(none.report, "123CAQS");
  EXPECT_EQ(none.Pages(), 0);  // nothing without a position

  TFeatureRig rig;
  std::vector<double> position = natural;
  // Row 0 moves 3.0 toward the scale's middle, so it stays inside 0..10 and reaches Concern. Row 4
  // moves 1.5 the same way and reaches Some.
  position[0] = natural[0] >= 5 ? natural[0] - 3.0 : natural[0] + 3.0;  // Concern
  position[4] = natural[4] >= 5 ? natural[4] - 1.5 : natural[4] + 1.5;  // Some
  position[7] = natural[7] + 1.25;                                      // near enough
  // Both series carry the position, and type 1 is the standard the specific family takes first.
  PutStandard(rig.Data, 1, position, position);
  PrintFeatureBars(rig.report, "123CABARS");
  EXPECT_EQ(rig.Pages(), 1);
  struct TMark {
    int64_t Y;
    std::string Text;
  };
  std::vector<TMark> marks;
  for (const auto& t : rig.Texts()) {
    if (t.Text == "Some" || t.Text == "Concern") marks.push_back({t.Y, t.Text});
  }
  // The marks come in drawing order. Rows 1 and 5 have indexes 0 and 4, which puts them four rows
  // of 330 apart.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].Text, "Concern");
  EXPECT_EQ(marks[1].Text, "Some");
  EXPECT_EQ(marks[1].Y - marks[0].Y, 4 * 330);  // rows 1 and 5
  EXPECT_TRUE(rig.Find("Candidate"));
  EXPECT_TRUE(rig.Find("Position"));
  // The position's bar is series 1.
  const std::vector<render::TOp> bars = rig.Fills(1, 110);
  // The second 110-high fill belongs to row 0's second bar. Its right edge sits at position[0],
  // not at the adapted value.
  EXPECT_EQ(bars[1].Int("x") + bars[1].Int("w"), FeatureBarX(3400, rig.ScaleWidth(), position[0]));
}

TEST(FeatureBars, QuestionsOnlyForTheFeaturesApart) {
  const std::vector<double> natural = Natural(false);
  TFeatureRig close;
  // A type 2 standard equal to the natural values leaves no feature apart, so the page prints only
  // its text containing "concern".
  PutStandard(close.Data, 2, natural, natural);
  PrintFeatureBars(close.report, "123CAQS");
  EXPECT_TRUE(close.Find("concern"));
  EXPECT_EQ(close.Pages(), 1);

  TFeatureRig apart;
  std::vector<double> position = natural;
  // A natural value of 5 or more drops to 1.0, at least 4 away. A lower value rises to 10.0, more
  // than 5 away. Either way the distance is at least 3.
  position[11] = natural[11] >= 5 ? 1.0 : 10.0;
  PutStandard(apart.Data, 1, position, position);
  PrintFeatureBars(apart.report, "123CAQS");
  EXPECT_FALSE(apart.Find("concern"));
  EXPECT_TRUE(apart.Find("Accuracy"));
  std::string all;
  for (const auto& t : apart.Texts()) all += t.Text + " ";
  for (const std::string_view q : FeatureQuestions(12)) {
    // Each of feature 12's three questions must appear, matched on its first 15 characters in the
    // page's joined text.
    EXPECT_NE(all.find(std::string(q.substr(0, 15))), std::string::npos) << q;
  }
  EXPECT_EQ(FeatureQuestions(12).size(), 3u);
}

TEST(FeatureBars, RespondentOnlyBarsNeedNoStandard) {
  TFeatureRig rig;
  // Respondent-only bars are drawn from the counts alone, so an empty buffer still yields one page
  // of specific bars.
  PrintFeatureBars(rig.report, "123PABARS");
  EXPECT_EQ(rig.Pages(), 1);
  ExpectBars(rig, 1, false);
}

// Counts off the graph (a damaged record) give no features: no page at all.
TEST(FeaturePages, CountsOffTheGraphPrintNothing) {
  for (const char* type : {"BFI", "SPI", "123PABARS", "BRSALSUM", "BRSALAREA"}) {
    TFeatureRig rig;
    // A first count of 30 on graph index 1, the least counts, leaves every one of these page types
    // with no page.
    rig.report.Respondent.Graphs.Graphs[1].Raw = {30, 6, 3, 2};
    // Copying into std::string allows == and starts_with comparisons.
    const std::string t = type;
    if (t == "BFI" || t == "SPI") {
      PrintFeatureIndex(rig.report, t);
    } else if (t.starts_with("123")) {
      PrintFeatureBars(rig.report, t);
    } else {
      PrintFeatureSummary(rig.report, t);
    }
    EXPECT_EQ(rig.Pages(), 0) << type;
  }
}

// --- Fixture program 80 (instrument set 1) through report assembly -----------

// Program 80's report text: each feature page type once, in page-list order.
constexpr const char* kFx80Sections[][3] = {
    {"SPI", "SPI", "PRINTTITLEPAGETAG=FALSE\nSECTIONHEADER=1General Features"},
    {"PABARS", "123PABARS", "SECTIONHEADER=1Candidate Profile\nPAR=Bars of the candidate."},
    {"CABARS", "123CABARS", "SECTIONHEADER=1Candidate and Position"},
    {"CAQS", "123CAQS", "SECTIONHEADER=1Interview Questions"},
    {"SUM", "BRSALSUM",
     "SECTIONHEADER=1Feature Summary\nLABEL=Summary of the features\nLEGEND1=Natural\n"
     "LEGEND2=Adapted\nLEGEND=Scores of 7 and above are strengths."},
    {"AREA", "BRSALAREA", "SECTIONHEADER=1Areas\nAREAS=2 1\nSEEDNO=3\nSECTIONMAXSTATES=2"},
};

// The statement blocks of BRSALAREA: feature f, level l holds two statements
// "Ff-Ll-a" and "Ff-Ll-b" (codes that exclude nothing).
std::string AreaBlocks() {
  // Features 1 and 2 each get levels 1 to 3, giving six blocks in feature order. Each block is
  // "[", a count of 2, two "." lines and its two statements.
  std::string body;
  for (int f = 1; f <= 2; ++f) {
    for (int l = 1; l <= 3; ++l) {
      const std::string name = "F" + std::to_string(f) + "-L" + std::to_string(l);
      body += "[\n2\n.\n.\n" + name + "-a\n" + name + "-b\n";
    }
  }
  return body;
}

// A report file and its index are written to a per-process temporary directory. One respondent of
// program 80 then runs through TFullReport, and the test checks which page each feature section
// lands on.
TEST(FeatureProgram80, EveryFeaturePageTypePrintsThroughReportAssembly) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("features-fx80-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "System");
  std::filesystem::create_directories(dir / "Text");
  std::string text = "Fixture Company|Second line\n";
  std::string index;
  std::vector<std::string> pageList;
  for (const auto& section : kFx80Sections) {
    const std::string key = section[0];
    // The index entry records the byte offset of the section's "+" line, which is the text's
    // length before the section is appended. The first entry gets 28, the length of the opening
    // line.
    index += key + "=\"" + key + "\"," + std::to_string(text.size()) + "\n";
    std::string body = std::string(section[1]) == "BRSALAREA" ? AreaBlocks() : "";
    std::string options = section[2];
    for (size_t at = options.find("\\n"); at != std::string::npos; at = options.find("\\n"))
      options.replace(at, 2, "\n");
    // Each section is written as the "+" line, its key, type and name, its options, "]", and then
    // its body.
    text += "+\nSECTIONKEY=" + key + "\nSECTIONTYPE=" + section[1] + "\nSECTIONNAME=" + key + "\n" +
            options + "\n]\n" + body + "\n";
    // The page list enables every section, in the order of kFx80Sections.
    pageList.push_back(key + "=1");
  }
  std::ofstream(dir / "Text" / "RPTFX80.US", std::ios::binary) << text;
  std::ofstream(dir / "System" / "PGNFX80.US", std::ios::binary) << index;

  TOptions settings(nullptr);
  // Font entries 1 to 18 are all set to the same face and size.
  for (int n = 1; n <= 18; ++n) {
    settings.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(n), "\"Arial\",11,,0");
  }
  settings.WriteString("BFI", "INTROPAGE", "0");
  settings.WriteSection("FX80PGO", pageList);
  auto program = std::make_shared<TProgInfo>();
  program->Number = 80;
  program->InstrumentSet = 1;
  program->Name = "Fixture Report 80";
  program->ShortName = "Features";
  program->OptionStem = "FX80";
  program->FileCode = "FX80";
  const auto programs = TProgList::FromPrograms({program}, 0, 0);

  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({0x4445D0A1u, 80});
  image.SetProgNo(80);
  image.SetFirstName("Ann");
  image.SetLastName("Lee");
  image.SetSex(0);
  image.SetBlockType(1);
  for (int i = 0; i < kSeedCount; ++i) image.SetSeed(i, static_cast<int16_t>(100 + i));
  // The eight counts go from byte 363 onward: the most counts first, then the least, matching
  // kMost and kLeast.
  const std::array<uint8_t, 8> counts{3, 2, 8, 6, 8, 6, 3, 2};  // most, then least
  for (size_t i = 0; i < 8; ++i) image.SetU8(363 + i, counts[i]);
  // The record is sealed after every field has been set, just before it is wrapped in the
  // iterator.
  CrcU::SealRecord(image);
  TMemoryIterator records({image});

  report::TFullReportJob job;
  job.Iterator = &records;
  job.Programs = programs.get();
  // A position far from four of the natural values.
  std::vector<double> position = Natural(false);
  // Rows 0, 3, 6 and 9 move to 0 or 10, each at least 5 from its natural value, which gives four
  // Concern rows on the comparison page.
  for (const size_t r : {0u, 3u, 6u, 9u}) position[r] = position[r] >= 5 ? 0.0 : 10.0;
  PutStandard(job.DialogData, 1, position, position);

  render::TRecordDevice device;
  report::TConfigInfo context;
  context.ProgramDir = dir.string() + "/";
  report::TFullReport rpt(0, context, settings);
  rpt.SetDevice(device);
  // Start has to succeed before NextRespondent builds the pages; the error text explains a
  // failure.
  ASSERT_TRUE(rpt.Start(&job));
  ASSERT_TRUE(rpt.NextRespondent()) << rpt.ErrorText();
  EXPECT_TRUE(rpt.BuildSucceeded()) << rpt.ErrorText();

  std::vector<std::string> texts;
  std::vector<int64_t> pages;
  int64_t pageCount = 0;
  // Each recorded line is parsed. Page starts are counted, and each text is kept alongside its
  // page in two parallel vectors.
  for (const std::string& line : device.Lines()) {
    const render::TOp op = render::ParseOpLine(line);
    if (!op.Has("op")) continue;
    if (op.Text("op") == "begin_page") ++pageCount;
    if (op.Text("op") == "text") {
      texts.push_back(op.Text("text"));
      pages.push_back(op.Int("page"));
    }
  }
  // The directory is removed before the expectations run, so a failed expectation does not leave
  // it behind.
  std::filesystem::remove_all(dir);
  // SPI, PABARS, CABARS, CAQS, SUM and AREA: one page each.
  EXPECT_EQ(pageCount, 6);
  // The lambda returns the page of the first text containing the wanted string, or 0 if no text
  // has it.
  const auto pageOf = [&](std::string_view wanted) -> int64_t {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].find(wanted) != std::string::npos) return pages[i];
    }
    return 0;
  };
  EXPECT_EQ(pageOf("General Features"), 1);
  EXPECT_EQ(pageOf("Bars of the candidate."), 2);
  EXPECT_EQ(pageOf("Concern"), 3);
  // The first 20 characters of feature 1's first question must land on page 4, the questions page.
  EXPECT_EQ(pageOf(std::string(FeatureQuestions(1)[0]).substr(0, 20)), 4);
  EXPECT_EQ(pageOf("Summary of the features"), 5);
  EXPECT_EQ(pageOf("Scores of 7"), 5);
  // Areas in the order asked for, each with its level's block: two of its
  // statements, drawn with seed 3 and the next.
  const auto natural = Derived::GeneralFeatures({8, 6, 3, 2}, 2, false);
  std::string areaText;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Only text on page 6, the areas page, is collected.
    if (pages[i] == 6) areaText += texts[i] + "\n";
  }
  // Features are checked in the order 2 then 1, the order that AREAS=2 1 asks for.
  for (const int f : {2, 1}) {
    const double v = (*natural)[static_cast<size_t>(f - 1)];
    // The level follows the general natural value: 6.5 and up gives 1, 3.5 up to 6.5 gives 2, and
    // lower gives 3. A value of 5.0, for example, selects block "F?-L2".
    const int level = v >= 6.5 ? 1 : v >= 3.5 ? 2 : 3;
    const std::string name = "F" + std::to_string(f) + "-L" + std::to_string(level);
    EXPECT_NE(areaText.find(name + "-a"), std::string::npos) << areaText;
    EXPECT_NE(areaText.find(name + "-b"), std::string::npos) << areaText;
  }
  EXPECT_LT(areaText.find("Adapting to change"), areaText.find("Cooperation"));
}

}  // namespace
}  // namespace report
