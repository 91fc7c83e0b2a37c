// The needs-assessment report on the recording device: which records become
// rows (the program's family), the standard row from the key's norms or a
// stored standard, cells below the standard shaded, the group average, a
// table running over two pages, the tables chosen, and the failures that
// leave nothing begun. Stored standards and the offered titles as the dialog
// reads them.

#include "report/RptNeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MemoryIterator.h"
#include "config/Cfg2.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/RptSource.h"
#include "report/TextCache.h"
#include "store/VtaDB.h"
#include "support/TempDir.h"

namespace report {
namespace {

using testsupport::TTempDir;
using TRows = std::array<std::array<int, 3>, 3>;  // results rows 1..3, categories 1..3

// Three categories; norms NORM(r, c) = 10r + c. Programs 73, 173, 174.
std::string KeyFile() {
  // Writes one key file with the same four sections for each of programs 73, 173 and 174: three
  // categories with letters ABC, three answer lines, and norms NORM<r>x<c> = 10r + c, for example
  // NORM2x3=23.
  std::string text;
  for (const int program : {73, 173, 174}) {
    const std::string p = std::to_string(program);
    text += "[GENERAL" + p + "]\nMAXQ=3\nMAXCATS=3\nCATLETTERS=ABC\n";
    text += "[CATEGORIES" + p + "]\nOne\nTwo\nThree\n";
    text += "[ANSWERS" + p + "]\n12341\n12342\n12343\n";
    text += "[NORMS" + p + "]\n";
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 3; ++c) {
        text += "NORM" + std::to_string(r) + "x" + std::to_string(c) + "=" +
                std::to_string(10 * r + c) + "\n";
      }
    }
  }
  return text;
}

// Builds the report text of a needs section. maxCat is inserted whole, so it must be empty or end
// with a newline. A '|' in a CAT text yields two separately printed heading texts, "Alpha" and
// "Head". TOP and GROUPAVG give the labels of the standard row and the average row.
std::string ReportTextOf(const std::string& title1, const std::string& maxCat,
                         const std::string& cat1 = "Alpha|Head") {
  return "Company line\n+ Needs\nSECTIONKEY=TEKNA\n" + maxCat + "TEKTITLE1=" + title1 +
         "\nTEKTITLE2=TitleTwo\nREPORTTITLE1=TableOne\nREPORTTITLE2=TableTwo\n"
         "REPORTTITLE3=TableThree\nCAT1=" +
         cat1 +
         "\nCAT2=Beta\nCAT3=Gamma|Head\n"
         "TOP=NormRow\nGROUPAVG=AverageRow\n]\n";
}

// A program entry with only its number and instrument set filled.
std::shared_ptr<const TProgInfo> Program(int16_t number, int set) {
  auto program = std::make_shared<TProgInfo>();
  program->Number = number;
  program->InstrumentSet = set;
  return program;
}

// Builds a respondent record. Result row r, category c goes to byte kTEKResults + 8r + c, so rows
// are 8 bytes apart. mark174 decides whether a 173 or 174 record joins the family. The record is
// sealed last, so any later change fails its checksum.
TRecImage Respondent(int16_t program, uint32_t serial, const std::string& last, const TRows& rows,
                     uint8_t mark174 = 0) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({7, serial});
  image.SetProgNo(program);
  image.SetFirstName("P" + std::to_string(serial));
  image.SetLastName(last);
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) {
      image.SetU8(BlockOffset::kTEKResults + 8 * r + c, static_cast<uint8_t>(rows[r][c]));
    }
  }
  image.SetU8(BlockOffset::kTEKProg174, mark174);
  CrcU::SealRecord(image);
  return image;
}

// A standard record, left unsealed. It holds a name, a type word at 99 and a grid of 3 rows by 7
// int16 values at 512 + 2(7r + c), each holding base + 10r + c; base 100 puts 110 at row 1, column
// 0.
TRecImage StandardImage(uint32_t serial, const std::string& name, uint16_t type, int16_t base) {
  TRecImage image;
  image.SetKind(kKindStandard);
  image.SetRecID({7, serial});
  image.SetText(13, 35, name);
  image.SetU16(99, type);
  image.SetStamp(RecOffset::kStandardCreated, TStamp{739000, 3600});
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 7; ++c) {
      image.SetI16(512 + 2 * (7 * r + c),
                   static_cast<int16_t>(base + static_cast<int16_t>(10 * r + c)));
    }
  }
  return image;
}

// One printed text with its page and position, as Texts reads it from the recorded ops.
struct TText {
  int64_t Page = 0;
  int64_t X = 0;
  int64_t Y = 0;
  std::string Text;
};

// An installation with the key and the two report texts, and a report over
// records given in memory.
class Needs : public ::testing::Test {
 protected:
  // Every font slot 1..18 is Arial 11, so text widths are fixed. The key goes in System and the
  // TEKNA and DUXNA texts in Text. Programs 73, 173 and 174 are in set 4, and program 1 is in set
  // 1.
  Needs() : settings_(Cfg2::CreateEmpty, "", 0) {
    for (int slot = 1; slot <= 18; ++slot) {
      settings_.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot), "\"Arial\",11,,0");
    }
    dir_.Write("System/TEKKEY.DAT", KeyFile());
    SetText("TEKNA", "TitleOne", "MAXCAT=3\n");
    SetText("DUXNA", "DuxTitle", "MAXCAT=3\n");
    programs_ = TProgList::FromPrograms(
        {Program(73, 4), Program(173, 4), Program(174, 4), Program(1, 1)}, 0, 0);
  }

  // The cache is cleared so the next report reads the text just written rather than one loaded by
  // an earlier run.
  void SetText(const std::string& base, const std::string& title1, const std::string& maxCat,
               const std::string& cat1 = "Alpha|Head") {
    dir_.Write("Text/RPT" + base + ".US", LockReportText(ReportTextOf(title1, maxCat, cat1)));
    dir_.Write("System/PGN" + base + ".US", base + "=\"Needs\",0\r\n");
    TReportTextCache::Clear();
  }

  // Builds the report; false when Build refused.
  bool Run(std::vector<TRecImage> images, int32_t program = 73,
           std::array<bool, 3> tables = {true, false, false},
           std::optional<TSkillStandard> standard = std::nullopt, std::string title = "") {
    // Each run replaces the iterator, the report and the device, so one fixture can build several
    // reports in turn.
    iterator_ = TMemoryIterator(std::move(images));
    TConfigInfo context;
    context.ProgramDir = dir_.Path() + "/";
    report_ = std::make_unique<TTEKNAReport>(0, context, settings_);
    device_ = std::make_unique<render::TRecordDevice>();
    // Sets where the document is written; outputDir_ lets a test point it at a folder that does
    // not exist.
    device_->OutputDir = outputDir_.empty() ? dir_.Path() + "/" : outputDir_;
    device_->OutputName = "needs.ops";
    report_->SetDevice(*device_);
    TNeedsAssessmentJob job;
    job.Program = program;
    job.Tables = tables;
    job.Title = std::move(title);
    if (standard) job.Standard = *standard;
    job.Iterator = &iterator_;
    job.Programs = programs_.get();
    // Records each refusal's reason by serial; the map is cleared before Start so each run's
    // reasons stand alone.
    job.LeftOut = [this](const TRecID& id, const std::string& reason) {
      leftOut_[id.Serial] = reason;
    };
    leftOut_.clear();
    // Start must succeed every time here; the failures checked are those of Build.
    EXPECT_TRUE(report_->Start(&job));
    return report_->Build();
  }

  // Parses every recorded line and keeps the ops of one kind, in recording order.
  std::vector<render::TOp> Ops(const std::string& name) const {
    std::vector<render::TOp> ops;
    for (const std::string& line : device_->Lines()) {
      render::TOp op = render::ParseOpLine(line);
      if (op.Has("op") && op.Text("op") == name) ops.push_back(std::move(op));
    }
    return ops;
  }
  // Trailing blanks are cut and empty texts dropped, so padded cells compare equal to their bare
  // numbers.
  std::vector<TText> Texts() const {
    std::vector<TText> texts;
    for (const render::TOp& op : Ops("text")) {
      std::string text = op.Text("text");
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) texts.push_back({op.Int("page"), op.Int("x"), op.Int("y"), text});
    }
    return texts;
  }
  std::vector<TText> All(const std::string& text) const {
    std::vector<TText> found;
    for (const TText& t : Texts()) {
      if (t.Text == text) found.push_back(t);
    }
    return found;
  }
  // Adds a failure when the text appears more than once, yet still returns the first.
  std::optional<TText> One(const std::string& text) const {
    const std::vector<TText> found = All(text);
    EXPECT_LE(found.size(), 1u) << text;
    if (found.empty()) return std::nullopt;
    return found.front();
  }
  // The texts on the line of `name` (same page and baseline), left to right,
  // the name itself left out.
  std::vector<std::string> RowOf(const std::string& name) const {
    const std::optional<TText> label = One(name);
    if (!label) {
      ADD_FAILURE() << name << " not printed";
      return {};
    }
    std::vector<TText> cells;
    // Cells count as on the row only at exactly the same page and baseline, strictly right of the
    // label.
    for (const TText& t : Texts()) {
      if (t.Page == label->Page && t.Y == label->Y && t.X > label->X) cells.push_back(t);
    }
    std::sort(cells.begin(), cells.end(), [](const TText& a, const TText& b) { return a.X < b.X; });
    std::vector<std::string> values;
    for (const TText& t : cells) values.push_back(t.Text);
    return values;
  }
  // One begin_page op per page.
  int64_t Pages() const { return static_cast<int64_t>(Ops("begin_page").size()); }

  TTempDir dir_;
  Cfg2::TSectionedConfigFile settings_;
  std::unique_ptr<TProgList> programs_;
  TMemoryIterator iterator_;
  std::unique_ptr<render::TRecordDevice> device_;
  std::unique_ptr<TTEKNAReport> report_;
  std::map<uint32_t, std::string> leftOut_;
  std::string outputDir_;  // where EndDoc writes; empty: the installation's folder
};

// Row 1 holds 10, 20, 30; row 2 holds 40, 50, 60; row 3 holds 70, 80, 90.
const TRows kSome{{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}};

// Program 73 takes only its own records. Programs 173 and 174 both take the family's records that
// carry the 174 mark (serials 3 and 5), and 174 reads the DUXNA text instead of TEKNA.
TEST_F(Needs, RowsByFamily) {
  struct TCase {
    int32_t Program;
    std::string Title;  // which text was read
    std::set<uint32_t> Rows;
  };
  // 1: program 73; 2: 73 damaged; 3: 173 marked; 4: 173 unmarked; 5: 174
  // marked; 6: program 1; 7: a standard record.
  std::vector<TRecImage> images{Respondent(73, 1, "Seventy", kSome),
                                Respondent(73, 2, "Damaged", kSome),
                                Respondent(173, 3, "DuoMarked", kSome, 1),
                                Respondent(173, 4, "DuoPlain", kSome, 0),
                                Respondent(174, 5, "DuxMarked", kSome, 1),
                                Respondent(1, 6, "Style", kSome),
                                StandardImage(7, "Std", 4, 0)};
  // Changed after sealing, so the checksum no longer matches.
  images[1].SetU8(RecOffset::kLastName + 2, 'x');  // after sealing
  const std::map<uint32_t, std::string> names{{1, "Seventy"},  {2, "Damaged"},   {3, "DuoMarked"},
                                              {4, "DuoPlain"}, {5, "DuxMarked"}, {6, "Style"}};
  for (const TCase& c : std::vector<TCase>{
           {73, "TitleOne", {1}}, {173, "TitleOne", {3, 5}}, {174, "DuxTitle", {3, 5}}}) {
    SCOPED_TRACE(c.Program);
    ASSERT_TRUE(Run(images, c.Program)) << report_->ErrorText();
    EXPECT_TRUE(One(c.Title));
    EXPECT_EQ(report_->RowCount(), static_cast<int32_t>(c.Rows.size()));
    for (const auto& [serial, last] : names) {
      const bool row = c.Rows.count(serial) > 0;
      // Each row is labelled by first and last name, "P<serial> <last>".
      EXPECT_EQ(One("P" + std::to_string(serial) + " " + last).has_value(), row) << last;
      // Everything not printed is named with its reason.
      EXPECT_EQ(leftOut_.count(serial) > 0, !row) << last;
    }
    EXPECT_EQ(leftOut_.at(7), "not a respondent record");
    // For 173 and 174 the damaged program-73 record is refused as outside the family; the family
    // reason is reported rather than the checksum one.
    EXPECT_EQ(leftOut_.at(2), c.Program == 73 ? "the stored answers do not match their checksum"
                                              : "program 73 is not of the family of programs "
                                                "173 and 174");
    EXPECT_EQ(leftOut_.at(6), "program 1 has no sales-situation results");
  }
}

// Each case chooses one table and fills two respondents only in that table's row: Low at s1 - 1,
// s2, s3 + 1 and High at s1 + 1, s2 - 5, 0.
TEST_F(Needs, StandardRowValuesShadingAndAverage) {
  // Standards: the key's norms (row r: 10r + c) named by TOP, or a stored one
  // (row r: 100 + 10(r - 1) + c - 1) named by itself.
  const std::optional<TSkillStandard> stored =
      StoredSkillStandard(StandardImage(9, "Ours", 4, 100));
  ASSERT_TRUE(stored);
  struct TCase {
    std::optional<TSkillStandard> Standard;
    int Table;
    std::string Name;
    std::vector<std::string> Values;
  };
  // The key's norms give 11, 12, 13 for table 1 and 31, 32, 33 for table 3. The stored standard,
  // base 100, gives row index 1 as 110, 111, 112 for table 2.
  for (const TCase& c : std::vector<TCase>{{std::nullopt, 1, "NormRow", {"11", "12", "13"}},
                                           {std::nullopt, 3, "NormRow", {"31", "32", "33"}},
                                           {stored, 2, "Ours", {"110", "111", "112"}}}) {
    SCOPED_TRACE(c.Name + " table " + std::to_string(c.Table));
    std::array<bool, 3> tables{};
    // Only the chosen table is printed.
    tables[static_cast<size_t>(c.Table - 1)] = true;
    // Row c.Table of each respondent: below, equal to and above the standard.
    const auto rowsFor = [&](std::array<int, 3> values) {
      TRows rows{};
      rows[static_cast<size_t>(c.Table - 1)] = values;
      return rows;
    };
    const int s1 = std::stoi(c.Values[0]);
    const int s2 = std::stoi(c.Values[1]);
    const int s3 = std::stoi(c.Values[2]);
    ASSERT_TRUE(Run({Respondent(73, 1, "Low", rowsFor({s1 - 1, s2, s3 + 1})),
                     Respondent(73, 2, "High", rowsFor({s1 + 1, s2 - 5, 0}))},
                    73, tables, c.Standard))
        << report_->ErrorText();
    EXPECT_TRUE(One(std::string("Table") + (c.Table == 1   ? "One"
                                            : c.Table == 2 ? "Two"
                                                           : "Three")));
    // With a stored standard the row carries the standard's own name, not TOP.
    EXPECT_EQ(RowOf(c.Name), c.Values);
    // rint(sum / count + 0.05) per category.
    const auto average = [](int a, int b) {
      // The + 0.05 settles halves upward where nearbyint under default rounding goes to even. In
      // the stored case, (111 + 106) / 2 = 108.5 prints 109, not 108; table 1's third cell, (14 +
      // 0) / 2, prints 7.
      return std::to_string(static_cast<int>(std::nearbyint((a + b) / 2.0 + 0.05)));
    };
    EXPECT_EQ(RowOf("AverageRow"),
              (std::vector<std::string>{average(s1 - 1, s1 + 1), average(s2, s2 - 5),
                                        average(s3 + 1, 0)}));
    // Shaded: Low's first cell, High's second and third; each shade lies
    // under the number it stands for.
    const std::vector<render::TOp> shades = Ops("fill_rect");
    std::vector<std::string> shaded;
    // A text counts as shaded when its anchor lies strictly inside a fill_rect. Only values below
    // the standard are shaded, so Low's s2, equal to the standard, is not.
    for (const render::TOp& shade : shades) {
      for (const TText& t : Texts()) {
        if (t.Y > shade.Int("y") && t.Y < shade.Int("y") + shade.Int("h") && t.X > shade.Int("x") &&
            t.X < shade.Int("x") + shade.Int("w")) {
          shaded.push_back(t.Text);
        }
      }
    }
    EXPECT_EQ(shaded,
              (std::vector<std::string>{std::to_string(s1 - 1), std::to_string(s2 - 5), "0"}));
  }
}

// 45 rows of table 1 need a second page, and the chosen title, report titles and category headings
// repeat on it.
TEST_F(Needs, TwoPagesRepeatTitleAndHeadings) {
  std::vector<TRecImage> images;
  for (uint32_t n = 1; n <= 45; ++n) {
    images.push_back(Respondent(73, n, "Row" + std::to_string(n), {{{1, 2, 3}, {}, {}}}));
  }
  ASSERT_TRUE(Run(images, 73, {true, false, false}, std::nullopt, "ChosenTitle"));
  EXPECT_EQ(Pages(), 2);
  for (const char* repeated :
       {"TitleOne", "TitleTwo", "TableOne", "ChosenTitle", "Alpha", "Head", "Beta", "Gamma"}) {
    std::set<int64_t> pages;
    for (const TText& t : All(repeated)) pages.insert(t.Page);
    EXPECT_EQ(pages, (std::set<int64_t>{1, 2})) << repeated;
  }
  // The standard row opens the table and the group average closes it.
  EXPECT_EQ(One("NormRow")->Page, 1);
  EXPECT_EQ(One("AverageRow")->Page, 2);
  // Every row once, in order, none running into the footer.
  int64_t page = 1;
  int64_t y = 0;
  for (uint32_t n = 1; n <= 45; ++n) {
    const std::optional<TText> row = One("P" + std::to_string(n) + " Row" + std::to_string(n));
    ASSERT_TRUE(row) << n;
    // Rows run in order: each is on a later page than the one before, or lower on the same page.
    EXPECT_TRUE(row->Page > page || (row->Page == page && row->Y > y)) << n;
    page = row->Page;
    y = row->Y;
    // No row reaches the device's bottom margin.
    EXPECT_LT(row->Y, device_->BottomMargin) << n;
  }
  // Each page's grid closes: two thick rules under the headings, one above
  // the average.
  std::map<int64_t, int> thick;
  // Counts, per page, the horizontal rules of thickness 1 lying below y 2000.
  for (const render::TOp& line : Ops("line")) {
    if (line.Int("thickness") == 1 && line.Int("y1") == line.Int("y2") && line.Int("y1") > 2000) {
      ++thick[line.Int("page")];
    }
  }
  EXPECT_EQ(thick[1], 1);
  EXPECT_EQ(thick[2], 2);
}

// Tables 1 and 3 are chosen and table 2 is not; each chosen table gets its own page.
TEST_F(Needs, TablesChosenEachOnItsOwnPages) {
  ASSERT_TRUE(Run({Respondent(73, 1, "Only", kSome)}, 73, {true, false, true}));
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(One("TableOne")->Page, 1);
  EXPECT_FALSE(One("TableTwo"));
  EXPECT_EQ(One("TableThree")->Page, 2);
  std::vector<std::string> firsts;
  for (const TText& t : All("P1 Only")) {
    std::vector<TText> cells;
    for (const TText& c : Texts()) {
      if (c.Page == t.Page && c.Y == t.Y && c.X > t.X) cells.push_back(c);
    }
    std::sort(cells.begin(), cells.end(), [](const TText& a, const TText& b) { return a.X < b.X; });
    firsts.push_back(cells.front().Text);
  }
  // The first cell of the respondent's row is category 1 of the table's results row: 10 for table
  // one and 70 for table three.
  EXPECT_EQ(firsts, (std::vector<std::string>{"10", "70"}));
}

// A missing MAXCAT means one column, and a value beyond the key's MAXCATS of 3 is cut to 3.
TEST_F(Needs, MaxCatDefaultsToOneAndIsCutToTheKey) {
  for (const auto& [option, columns] :
       std::vector<std::pair<std::string, size_t>>{{"", 1}, {"MAXCAT=2\n", 2}, {"MAXCAT=9\n", 3}}) {
    SCOPED_TRACE(option);
    SetText("TEKNA", "TitleOne", option);
    ASSERT_TRUE(Run({Respondent(73, 1, "Only", kSome)}));
    EXPECT_EQ(RowOf("P1 Only").size(), columns);
    // The third heading, Gamma, appears only with three columns.
    EXPECT_EQ(One("Gamma").has_value(), columns == 3);
  }
}

// The name is right-aligned to end at 2400 and starts at 500 or further right. The long heading is
// set below 11 points from its column's left edge, and the short one starts left of its column's
// middle.
TEST_F(Needs, LongNamesAndHeadingsKeepToTheirColumns) {
  // Three columns of (8500 - 3000) / 4; the first from 2500 to 3875.
  SetText("TEKNA", "TitleOne", "MAXCAT=3\n", "Pneumonoultramicroscopic|Short");
  TRecImage image = Respondent(73, 1, "WWWWWWWWWWWWWWWWWWW", kSome);
  image.SetFirstName("WWWWWWWWWWWWWW");
  // Resealed after changing the first name; otherwise the record would fail its checksum and be
  // left out.
  CrcU::SealRecord(image);
  ASSERT_TRUE(Run({image}));
  // The body font is selected so TextWidth measures the names as they were printed.
  device_->SelectFont(kBodyFontSlot);
  bool named = false;
  for (const TText& t : Texts()) {
    if (t.Text.rfind("WWW", 0) != 0) continue;
    named = true;
    EXPECT_GE(t.X, 500);
    EXPECT_EQ(t.X + device_->TextWidth(t.Text), 2400);
  }
  EXPECT_TRUE(named);
  // Set smaller than the body's 11 points, and within the column.
  int longHeads = 0;
  for (const render::TOp& op : Ops("text")) {
    if (op.Text("text").rfind("Pneumono", 0) != 0) continue;
    ++longHeads;
    EXPECT_LT(op.Int("size"), 11);
    EXPECT_GE(op.Int("x"), 2500);
  }
  EXPECT_EQ(longHeads, 1);
  const std::optional<TText> shortHead = One("Short");
  ASSERT_TRUE(shortHead);
  // The column's middle is 2500 + 1375 / 2.
  EXPECT_LT(shortHead->X, 2500 + 1375 / 2);
}

// Each failure makes Build return false, and the empty device lines show that nothing was
// recorded.
TEST_F(Needs, FailuresBeginNoDocument) {
  // No row left; a program outside set 4; no table; the text missing.
  EXPECT_FALSE(Run({Respondent(1, 1, "Style", kSome)}));
  EXPECT_EQ(report_->ErrorText(), "None of the selected records can produce this report.");
  // The one refused record still gets its reason through LeftOut.
  EXPECT_EQ(leftOut_.size(), 1u);
  EXPECT_FALSE(Run({Respondent(73, 1, "A", kSome)}, 1));
  EXPECT_FALSE(Run({Respondent(73, 1, "A", kSome)}, 73, {false, false, false}));
  EXPECT_TRUE(device_->Lines().empty());
  // Without the report text the error names the missing file, and no ops file is written.
  std::filesystem::remove(dir_.File("Text/RPTTEKNA.US"));
  EXPECT_FALSE(Run({Respondent(73, 1, "A", kSome)}));
  EXPECT_NE(report_->ErrorText().find("RPTTEKNA.US is missing"), std::string::npos)
      << report_->ErrorText();
  EXPECT_TRUE(device_->Lines().empty());
  EXPECT_FALSE(dir_.Exists("needs.ops"));
}

// A successful build writes needs.ops into the output folder.
TEST_F(Needs, EndsTheDocumentOrSaysWhyNot) {
  ASSERT_TRUE(Run({Respondent(73, 1, "A", kSome)}));
  EXPECT_TRUE(dir_.Exists("needs.ops"));
  // A folder that is not there: the document cannot be written.
  outputDir_ = dir_.File("missing/");
  // A missing folder makes Build fail with an error that starts with the fixed prefix.
  EXPECT_FALSE(Run({Respondent(73, 1, "A", kSome)}));
  EXPECT_EQ(report_->ErrorText().rfind("the report could not be written: ", 0), 0u)
      << report_->ErrorText();
  // No key of the program: nothing begun.
  outputDir_.clear();
  // Without the key file the program has no categories, and nothing is begun.
  std::filesystem::remove(dir_.File("System/TEKKEY.DAT"));
  EXPECT_FALSE(Run({Respondent(73, 1, "A", kSome)}));
  EXPECT_NE(report_->ErrorText().find("has no categories"), std::string::npos)
      << report_->ErrorText();
  EXPECT_TRUE(device_->Lines().empty());
}

// Only standard records of type 4 are taken. Types 1 and 3 are refused, and so is a respondent
// record, even with 4 in the same word.
TEST(StoredSkillStandards, OnlyStandardsOfTypeFourInNameOrder) {
  struct TCase {
    TRecImage Image;
    bool Taken;
  };
  TRecImage respondent = Respondent(73, 1, "R", kSome);
  respondent.SetU16(99, 4);
  for (const TCase& c : std::vector<TCase>{{StandardImage(1, "Four", 4, 5), true},
                                           {StandardImage(2, "Feature", 1, 5), false},
                                           {StandardImage(3, "Other", 3, 5), false},
                                           {respondent, false}}) {
    const std::optional<TSkillStandard> standard = StoredSkillStandard(c.Image);
    ASSERT_EQ(standard.has_value(), c.Taken);
    if (!standard) continue;
    EXPECT_EQ(standard->Name, "Four");
    EXPECT_FALSE(standard->OwnNorms);
    // The whole 3-by-7 grid is copied, so base 5 gives 5 + 10r + c; OwnNorms is false for a stored
    // standard.
    for (size_t r = 0; r < 3; ++r) {
      for (size_t c2 = 0; c2 < 7; ++c2) {
        EXPECT_EQ(standard->Values[r][c2], 5 + 10 * static_cast<int>(r) + static_cast<int>(c2));
      }
    }
  }

  TTempDir dir;
  store::TVtaDB::TOptions options;
  options.SemaphorePath = dir.File("VANTORA.LOK");
  // A database in a temporary folder with its own semaphore file.
  store::TVtaDB db(dir.File("DATABASE"), 1252, options);
  ASSERT_TRUE(db.IsOpen());
  int32_t position = 0;
  for (const TRecImage& image :
       {StandardImage(11, "Zulu", 4, 1), StandardImage(12, "Feature", 2, 1),
        StandardImage(13, "Alpha", 4, 2)}) {
    ASSERT_TRUE(db.Insert(position, image)) << db.LastErrorText();
  }
  // StoredSkillStandards keeps the type-4 records sorted by name, putting Alpha before Zulu
  // although Zulu was inserted first, and skips the type-2 Feature.
  const std::vector<TStoredSkillStandard> standards = StoredSkillStandards(db);
  ASSERT_EQ(standards.size(), 2u);
  EXPECT_EQ(standards[0].Standard.Name, "Alpha");
  EXPECT_EQ(standards[0].Standard.Values[0][0], 2);
  EXPECT_EQ(standards[1].Standard.Name, "Zulu");
  int32_t at = 0;
  TRecImage loaded;
  // The ID it returns loads the same record back.
  ASSERT_TRUE(db.LoadByRecID(at, loaded, standards[1].ID));
  EXPECT_EQ(StoredSkillStandard(loaded)->Name, "Zulu");
}

// Without a TEKNATITLES section in the options, the titles come from System/DEFAULTS.INI. With
// one, a key=value line gives its value, a bare line is taken whole and an empty line is skipped.
TEST(NeedsTitles, FromTheOptionsElseTheDefaults) {
  TTempDir dir;
  dir.Write("System/DEFAULTS.INI", "[TEKNATITLES]\nTITLE1=Default one\nTITLE2=Default two\n");
  Cfg2::TSectionedConfigFile options(Cfg2::CreateEmpty, "", 0);
  EXPECT_EQ(NeedsTitles(options, dir.Path() + "/"),
            (std::vector<std::string>{"Default one", "Default two"}));
  options.WriteSection("TEKNATITLES", {"TITLE1=Mine", "", "Bare title"});
  EXPECT_EQ(NeedsTitles(options, dir.Path() + "/"),
            (std::vector<std::string>{"Mine", "Bare title"}));
}

}  // namespace
}  // namespace report
