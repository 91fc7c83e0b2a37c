// The tally sheets of a selection and the pattern summary page, read back
// from the recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "MemoryIterator.h"
#include "SectionRig.h"
#include "config/LocU.h"
#include "config/OptionsU.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/Seams.h"
#include "records/VtaRec.h"
#include "render/RecordDevice.h"
#include "report/FullReport.h"
#include "report/RptSource.h"
#include "report/RptTally.h"
#include "store/VtaIter.h"

namespace {

using report::TMemoryIterator;
using report::TSectionRig;

using recordtest::TFixedNow;

// 13 December 2026 as a date-time value.
double PrintDay() {
  // Sets the print day at the start of its day, with zero seconds. TTallyRun and the assembly test
  // give it to TFixedNow, so the date in each sheet heading is the same on every run.
  return TStamp{platform::DayOrdinal(2026, 12, 13), 0}.ToDateTime();
}

// Builds a catalogue entry whose short name is "FX" plus the number. Its instrument set is what
// the sheet uses to decide which score lines a record of that program gets.
std::shared_ptr<const TProgInfo> Program(int16_t number, int set) {
  auto program = std::make_shared<TProgInfo>();
  program->Number = number;
  program->InstrumentSet = set;
  program->ShortName = "FX" + std::to_string(number);
  return program;
}

// Seven installed programs. Number 999, used by one record of Selection, is not among them, so
// that record prints its header and classifications but no score lines.
std::unique_ptr<TProgList> Catalogue() {
  return TProgList::FromPrograms({Program(1, 1), Program(3, 3), Program(11, 5), Program(73, 4),
                                  Program(81, 11), Program(612, 12), Program(69, 6)},
                                 0, 0);
}

// Field order matters here. Selection and the page test fill this with brace lists in the order
// program, serial, first, last, position, company, department, codes.
struct TPerson {
  int16_t Program;
  uint32_t Serial;
  std::string First, Last, Position;
  int16_t CompanyNo = 0, DeptNo = 0;
  std::string Codes;
};

// Every record gets record ID {1, serial} and the same entry stamp, so the blocks differ only in
// the fields given. The ID prints as two eight-digit groups: {1, 1} prints as 0000000100000001.
TRecImage Person(const TPerson& p) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({1, p.Serial});
  image.SetProgNo(p.Program);
  image.SetFirstName(p.First);
  image.SetLastName(p.Last);
  image.SetPosition(p.Position);
  image.SetCompanyNo(p.CompanyNo);
  image.SetDeptNo(p.DeptNo);
  image.SetSearchCodes(p.Codes);
  image.SetDateTime({platform::DayOrdinal(2026, 3, 14), 3600});
  return image;
}

// Writes the bytes at consecutive offsets starting at offset. Each value is cut to uint8_t, so a
// value outside 0 to 255 wraps rather than failing.
void Put(TRecImage& image, size_t offset, std::initializer_list<int> bytes) {
  for (const int b : bytes) image.SetU8(offset++, static_cast<uint8_t>(b));
}

// One record of each kind of scores the sheet shows, and some without.
std::vector<TRecImage> Selection() {
  // The order the images are pushed here is the order the sheets print the blocks in. The tag
  // record at the end is not printed, so eight images give the total of 7.
  std::vector<TRecImage> images;
  TRecImage carter = Person({1, 1, "James", "Carter", "Clerk", 2, 20, "AB1"});
  // Eight score bytes: the first four print as the Most line and the last four as the Least line,
  // here D 4 I 15 S 3 C 2 and D 1 I 5 S 5 C 13.
  Put(carter, BlockOffset::kORBScores, {4, 15, 3, 2, 1, 5, 5, 13});
  images.push_back(carter);
  // A job: no names of its own, its environment totals.
  TRecImage job = Person({3, 2, "", "", "Store Manager", 0, 0, ""});
  // With a subject set and no names, the expected header shows the position where a name would be,
  // and the four scores print as the Present environment line.
  job.SetI16(BlockOffset::kHABSubject, 1);
  Put(job, BlockOffset::kHABScores, {53, 27, 45, 15});
  images.push_back(job);
  // Both environments answered.
  TRecImage lee = Person({11, 3, "Ann", "Lee", "", 5, 7, "Q"});
  Put(lee, BlockOffset::kORBScores, {9, 3, 4, 2, 2, 5, 7, 8});
  Put(lee, BlockOffset::kHABPresentScores, {20, 30, 40, 50});
  Put(lee, BlockOffset::kHABIdealScores, {50, 40, 30, 20});
  // The expected block prints both the present and the ideal environment line after the two count
  // lines.
  Put(lee, BlockOffset::kHABPresentSelected, {1, 1});
  images.push_back(lee);
  // Weighted totals and values totals of an archived record.
  TRecImage moss = Person({612, 4, "Eva", "Moss", "", 0, 0, ""});
  // Of these twelve bytes only the last four print, as the Behavior line D 30 I 35 S 25 C 30. The
  // six values scores below print over two lines with short labels.
  Put(moss, BlockOffset::kGAM1Results, {3, 3, 3, 3, 3, 3, 3, 3, 30, 35, 25, 30});
  Put(moss, BlockOffset::kGAM1RHOScores, {40, 41, 42, 43, 44, 42});
  images.push_back(moss);
  // Sales skills and a program not installed: the header alone.
  images.push_back(Person({73, 5, "Tom", "Hale", "", 0, 0, ""}));
  images.push_back(Person({999, 6, "Ida", "Berg", "", 0, 0, ""}));
  // Counts off the graph are listed as they were entered.
  TRecImage off = Person({69, 7, "Max", "Roth", "", 0, 0, ""});
  Put(off, BlockOffset::kORBScores, {30, 0, 0, 0, 0, 0, 0, 30});
  Put(off, BlockOffset::kRHOScores, {40, 41, 42, 43, 44, 42});
  images.push_back(off);
  // Not a respondent.
  TRecImage tag;
  tag.SetKind(kKindTag);
  images.push_back(tag);
  return images;
}

// Splits on whitespace and rejoins with single blanks, so leading, trailing and repeated blanks
// vanish. Empty or all-blank text gives an empty string.
std::string Squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The printed lines, blanks squeezed, in drawing order.
std::vector<std::string> PrintedLines(const TSectionRig& rig) {
  std::vector<std::string> lines;
  for (const auto& t : rig.Texts()) lines.push_back(Squeezed(t.Text));
  return lines;
}

// Prints one tally sheet in its constructor. Members initialise in declaration order, so the fixed
// clock is in place before anything prints, and selection and programs exist before their
// addresses go into the report. The report keeps those pointers, so the run must outlive any look
// at rig.
struct TTallyRun {
  TTallyRun(std::vector<TRecImage> images, int sheet, int language = 0,
            const TLocConfigSecBase* texts = nullptr, uint8_t paper = 0)
      : clock(PrintDay()), rig(language), selection(std::move(images)), programs(Catalogue()) {
    // Paper 0 keeps the rig's default page; any other value first begins a document on that paper.
    if (paper != 0) rig.device.BeginDoc(false, 100, false, " ", paper);
    // This number prints as the User no. in the sheet heading.
    rig.report.Context.ProgramNo = 4711;
    rig.report.Selection = &selection;
    rig.report.Programs = programs.get();
    report::PrintTallySheet(rig.report, sheet, texts);
  }
  TFixedNow clock;
  TSectionRig rig;
  TMemoryIterator selection;
  std::unique_ptr<TProgList> programs;
};

// Each respondent's block: its header, then the scores (sheets 2 and 4), then
// the classifications (sheets 3 and 4); the name list has one line each.
TEST(TallySheet, BlocksHoldTheHeaderScoresAndClassificationsAsTheSheetAsks) {
  struct TBlock {
    std::vector<std::string> Header, Scores, Classes;
    std::string NameLine;
  };
  // One entry per printing record of Selection, in the same order. The tag record has no entry
  // because the sheet skips it.
  const TBlock blocks[] = {
      {{"0000000100000001 Carter, James", "Program: 1 Date: 3-14-2026"},
       {"Most D 4 I 15 S 3 C 2", "Least D 1 I 5 S 5 C 13"},
       {"Company: 2 Department: 20 Codes: AB1"},
       "Carter, James 1 3-14-2026"},
      {{"0000000100000002 Store Manager", "Program: 3 Date: 3-14-2026"},
       {"Present environment D 53 I 27 S 45 C 15"},
       {"Company: 0 Department: 0 Codes:"},
       "Store Manager 3 3-14-2026"},
      {{"0000000100000003 Lee, Ann", "Program: 11 Date: 3-14-2026"},
       {"Most D 9 I 3 S 4 C 2", "Least D 2 I 5 S 7 C 8", "Present environment D 20 I 30 S 40 C 50",
        "Ideal environment D 50 I 40 S 30 C 20"},
       {"Company: 5 Department: 7 Codes: Q"},
       "Lee, Ann 11 3-14-2026"},
      {{"0000000100000004 Moss, Eva", "Program: 612 Date: 3-14-2026"},
       {"Behavior D 30 I 35 S 25 C 30", "Values The. 40 Uti. 41 Aes. 42 Soc. 43",
        "Ind. 44 Tra. 42"},
       {"Company: 0 Department: 0 Codes:"},
       "Moss, Eva 612 3-14-2026"},
      {{"0000000100000005 Hale, Tom", "Program: 73 Date: 3-14-2026"},
       {},
       {"Company: 0 Department: 0 Codes:"},
       "Hale, Tom 73 3-14-2026"},
      {{"0000000100000006 Berg, Ida", "Program: 999 Date: 3-14-2026"},
       {},
       {"Company: 0 Department: 0 Codes:"},
       "Berg, Ida 999 3-14-2026"},
      {{"0000000100000007 Roth, Max", "Program: 69 Date: 3-14-2026"},
       {"Most D 30 I 0 S 0 C 0", "Least D 0 I 0 S 0 C 30", "Values The. 40 Uti. 41 Aes. 42 Soc. 43",
        "Ind. 44 Tra. 42"},
       {"Company: 0 Department: 0 Codes:"},
       "Roth, Max 69 3-14-2026"},
  };
  // Sheet 1 prints only the name list under its column heading. Sheets 2 to 4 print each header,
  // then scores unless the sheet is 3, then classifications unless it is 2. So sheet 3 gives
  // headers and classification lines only.
  for (int sheet = 1; sheet <= 4; ++sheet) {
    SCOPED_TRACE(sheet);
    TTallyRun run(Selection(), sheet);
    std::vector<std::string> expected{sheet == 1 ? "Name List" : "Tally Sheet",
                                      "User no.: 4711 Date: 12-13-2026"};
    if (sheet == 1) expected.push_back("Name Program Date");
    for (const TBlock& b : blocks) {
      if (sheet == 1) {
        expected.push_back(b.NameLine);
        continue;
      }
      expected.insert(expected.end(), b.Header.begin(), b.Header.end());
      if (sheet != 3) expected.insert(expected.end(), b.Scores.begin(), b.Scores.end());
      if (sheet != 2) expected.insert(expected.end(), b.Classes.begin(), b.Classes.end());
    }
    // Eight images minus the tag record gives 7.
    expected.push_back("Total: 7");
    EXPECT_EQ(PrintedLines(run.rig), expected);
    EXPECT_EQ(run.rig.Pages(), 1);
  }
}

// Courier New 12 pt inside margins of 1000 and a bottom 250 above the edge,
// on Letter and A4; a respondent's block never splits over two pages and
// every page begins with the heading.
TEST(TallySheet, PagesKeepTheMarginsAndWholeBlocks) {
  std::vector<TRecImage> many;
  // Forty records with long names and every score line fill more than two pages, which the page
  // checks need.
  for (uint32_t n = 1; n <= 40; ++n) {
    TRecImage image = Person({69, n, "Alexandra", "Featherstonehaugh", "", 0, 0, "XYZ12"});
    Put(image, BlockOffset::kORBScores, {9, 3, 4, 2, 2, 5, 7, 8});
    Put(image, BlockOffset::kRHOScores, {40, 41, 42, 43, 44, 42});
    many.push_back(image);
  }
  // Two paper values. The margins are checked against each paper's own width and height.
  for (const uint8_t paper : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(paper);
    TTallyRun run(many, 4, 0, nullptr, paper);
    const auto& device = run.rig.device;
    const int32_t line = run.rig.LineHeightOf(0);
    const auto texts = run.rig.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_GT(run.rig.Pages(), 2);
    std::map<int64_t, int64_t> firstY;
    std::map<std::string, int64_t> pageOfRecord;
    std::string record;
    for (const auto& t : texts) {
      EXPECT_EQ(t.Font, "Courier New") << t.Text;
      EXPECT_EQ(t.Size, 12) << t.Text;
      EXPECT_EQ(t.X, 1000) << t.Text;
      // Courier's characters are 0.6 em wide: 100 units at 12 pt.
      EXPECT_LE(t.X + 100 * static_cast<int64_t>(t.Text.size()), device.PageWidth - 1000) << t.Text;
      // A whole line, its top plus the line height, must end at least 250 above the bottom edge.
      EXPECT_LE(t.Y + line, device.PageHeight - 250) << t.Text;
      // The first text drawn on each page must be the heading, at the top margin of 1000.
      if (!firstY.count(t.Page)) {
        firstY[t.Page] = t.Y;
        EXPECT_EQ(t.Text, "Tally Sheet");
        EXPECT_EQ(t.Y, 1000);
      }
      // Header lines start with the record ID, whose first group is 00000001 as Person sets it.
      // Lines starting with four blanks continue the current record's block and must be on the
      // same page as its header.
      if (t.Text.starts_with("00000001")) {
        record = t.Text.substr(0, 16);
        pageOfRecord[record] = t.Page;
      } else if (t.Text.starts_with("    ")) {
        EXPECT_EQ(t.Page, pageOfRecord[record]) << record << " split: " << t.Text;
      }
    }
    // 40 distinct IDs means every record printed a header.
    EXPECT_EQ(pageOfRecord.size(), 40u);
    EXPECT_EQ(Squeezed(texts.back().Text), "Total: 40");
    // The values line is too long for one line: it goes on under its first item.
    const auto values = std::find_if(texts.begin(), texts.end(), [](const auto& t) {
      return t.Text.find("The.") != std::string::npos;
    });
    ASSERT_NE(values, texts.end());
    // The column where the first values label starts; the wrapped line must start its text in this
    // same column.
    const size_t column = values->Text.find("The.");
    const auto next = std::next(values);
    EXPECT_EQ(next->Text.find_first_not_of(' '), column) << next->Text;
  }
}

// The labels are the "Report" message texts of the language; the dates
// follow its format.
TEST(TallySheet, LabelsComeFromTheMessageTexts) {
  // 89 empty texts, so every index the sheet reads exists. Only the labels are set; the expected
  // lines show which slot feeds which label.
  std::vector<std::string> texts(89, "");
  texts[24] =
      "\xDC"
      "bersichtsblatt";
  texts[74] = "Name";
  texts[77] = "Datum:";
  texts[78] = "Benutzernr.:";
  texts[79] = "Programm";
  texts[68] = "Am ehesten";
  texts[69] = "Am wenigsten";
  texts[80] = "Firma";
  texts[81] = "Abteilung";
  texts[75] = "Kennzeichen";
  texts[87] = "Gesamt";
  const TLocReport section("Report", texts);
  // Only the first record, so the whole block can be listed.
  std::vector<TRecImage> one{Selection().front()};
  // Sheet 4 in language 4. In its date format the day comes before the month, dots separate the
  // parts, and header dates drop leading zeros.
  TTallyRun run(one, 4, 4, &section);
  // The device writes its texts as UTF-8.
  const std::vector<std::string> expected{
      "\xC3\x9C"
      "bersichtsblatt",
      "Benutzernr.: 4711 Datum: 13.12.2026",
      "0000000100000001 Carter, James",
      "Programm: 1 Datum: 14.3.2026",
      "Am ehesten D 4 I 15 S 3 C 2",
      "Am wenigsten D 1 I 5 S 5 C 13",
      "Firma: 2 Abteilung: 20 Kennzeichen: AB1",
      "Gesamt: 1"};
  EXPECT_EQ(PrintedLines(run.rig), expected);
}

// --- PCI ---------------------------------------------------------------------

TEST(PatternSummary, LevelsAndParts) {
  // The level bands these cases pin down: totals up to 25 give 1, 26 to 34 give 2, and 35 and up
  // give 3.
  const struct {
    int Total, Level;
  } levels[] = {{12, 1}, {25, 1}, {26, 2}, {34, 2}, {35, 3}, {48, 3}};
  for (const auto& l : levels) EXPECT_EQ(report::PatternLevel(l.Total), l.Level) << l.Total;

  // The cases fit part = 1 + 27(L1-1) + 9(L2-1) + 3(L3-1) + (L4-1), raised by one once the result
  // passes 40. Levels 2,2,2,1 give 40; levels 2,2,2,2 give 41 and so 42; all 3s give 82.
  const struct {
    std::array<int32_t, 4> Totals;
    int Part;
  } parts[] = {
      {{12, 12, 12, 12}, 1},  {{12, 12, 12, 48}, 3},  {{12, 12, 48, 12}, 7},
      {{12, 48, 12, 12}, 19}, {{48, 12, 12, 12}, 56}, {{30, 30, 30, 25}, 40},
      {{30, 30, 30, 30}, 42}, {{30, 30, 30, 40}, 43}, {{48, 48, 48, 48}, 82},
  };
  for (const auto& p : parts) EXPECT_EQ(report::PatternPart(p.Totals), p.Part) << p.Part;

  // The 81 combinations take every part but 41, each once.
  std::set<int> seen;
  // One total in each level band, so the four loops cover all 3^4 = 81 level combinations.
  const int32_t sample[] = {20, 30, 40};
  for (const int a : sample) {
    for (const int b : sample) {
      for (const int c : sample) {
        for (const int d : sample) seen.insert(report::PatternPart({a, b, c, d}));
      }
    }
  }
  EXPECT_EQ(seen.size(), 81u);
  EXPECT_EQ(*seen.begin(), 1);
  // The highest part is kPatternParts. With 81 distinct values starting at 1 and 41 missing, that
  // is 82.
  EXPECT_EQ(*seen.rbegin(), report::kPatternParts);
  EXPECT_FALSE(seen.count(41));
}

// A small report text of the fixture program 81 with the demo's pattern
// summary section.
// This file's path may be relative to the build folder, an ancestor of the
// test program's.
std::string DemoFolder() {
  namespace fs = std::filesystem;
  // Joins the relative __FILE__ to each ancestor of the running program's folder, found through
  // /proc/self/exe, until one holds the file or the root is reached. The demo folder is then the
  // path before the last "/tests/" plus "/demo/reports". If the path has no "/tests/", rfind gives
  // npos and the whole path is kept.
  std::error_code ec;
  fs::path file = __FILE__;
  for (fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
       file.is_relative() && !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (fs::exists(dir / file, ec)) file = fs::weakly_canonical(dir / file, ec);
  }
  const std::string path = file.string();
  return path.substr(0, path.rfind("/tests/")) + "/demo/reports";
}

report::TCompiledSource FixtureSource() {
  const std::string path = DemoFolder() + "/FX81.US.txt";
  // The reader serves the top-level file from memory, a title line and an include of the PCI text.
  // Every other path, the include among them, is read from disk.
  return report::CompileReportSource(path, 0, [&](const std::string& p) {
    if (p == path) {
      return std::optional<std::string>(
          "Vantora Demo Consulting|People at work\n%%include behaviour/PCI.US.inc\n");
    }
    return report::ReadSourceFromDisk(p);
  });
}

// Prints PCI for weighted totals; the section's options are read.
void PrintPci(TSectionRig& rig, const report::TCompiledSource& source, int set,
              const std::array<int32_t, 4>& totals) {
  // Sets the instrument set and the first graph's four raw totals, which choose the part. It then
  // puts the text reader on the section: Seek to its offset and skip to its '+' marker, and only
  // then read the options from there.
  ASSERT_EQ(source.Sections.size(), 1u);
  rig.report.Respondent.InstrumentSet = set;
  rig.report.Respondent.Graphs.Graphs[0].Raw = totals;
  rig.report.Text.OpenText(source.Text);
  rig.report.Text.SetFirstAlternative(true);
  rig.report.Text.EnableAlternatives(true);
  rig.report.Text.Seek(source.Sections[0].Offset);
  rig.report.Text.SkipToMarker('+', 1);
  rig.report.ReadSectionOptions();
  report::PrintPatternSummary(rig.report);
}

// The two texts of every part, as the algorithm reads them: after the part's
// "|" line, a "[" block for each heading.
std::vector<std::array<std::string, 2>> PartTexts(const std::string& text) {
  // A "|" line starts a new part and resets the block index to -1; each "[" moves on to the next
  // text. Lines before the first "|", before a part's first "[", or in a third or later block are
  // dropped. A trailing '\r' is cut, so CRLF files read the same.
  std::vector<std::array<std::string, 2>> parts;
  std::istringstream in(text);
  std::string line;
  int block = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "|") {
      parts.push_back({});
      block = -1;
    } else if (line == "[" && !parts.empty()) {
      ++block;
    } else if (!parts.empty() && block >= 0 && block < 2) {
      std::string& t = parts.back()[static_cast<size_t>(block)];
      // The lines of one block are joined with single blanks.
      t += (t.empty() ? "" : " ") + line;
    }
  }
  return parts;
}

TEST(PatternSummary, DemoTextHasTwoTextsForEveryPart) {
  const report::TCompiledSource source = FixtureSource();
  ASSERT_TRUE(source.Errors.empty()) << source.Errors.front().Text();
  const auto parts = PartTexts(source.Text);
  // One entry per part number, so parts[p] holds part p + 1.
  ASSERT_EQ(parts.size(), static_cast<size_t>(report::kPatternParts));
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p + 1 == 41) continue;  // no combination chooses it
    // More than 80 characters each, so no text can be a stub.
    for (const std::string& t : parts[p]) EXPECT_GT(t.size(), 80u) << "part " << p + 1;
  }
  std::set<std::string> distinct;
  // Each part's pair of texts must differ from every other part's pair.
  for (const auto& part : parts) distinct.insert(part[0] + part[1]);
  EXPECT_EQ(distinct.size(), parts.size());

  // Every pattern's page is one page, personalised throughout.
  const int32_t sample[] = {20, 30, 40};
  for (const int a : sample) {
    for (const int b : sample) {
      for (const int c : sample) {
        for (const int d : sample) {
          TSectionRig rig;
          // Instrument set 11 is one that prints the page; PagePrintsTheChosenPart shows the same
          // for sets 11 to 13.
          PrintPci(rig, source, 11, {a, b, c, d});
          std::string printed;
          for (const auto& t : rig.Texts()) printed += " " + t.Text;
          SCOPED_TRACE(printed);
          EXPECT_EQ(rig.Pages(), 1);
          // None of these control bytes or braces may be left in the printed text.
          EXPECT_EQ(printed.find_first_of("\x14\x16\x17\x18{}"), std::string::npos);
          EXPECT_NE(printed.find("How James is likely to respond"), std::string::npos);
          EXPECT_NE(printed.find("How to communicate with James"), std::string::npos);
        }
      }
    }
  }
}

// A body of 82 parts whose texts name their part.
std::string SyntheticBody() {
  // Section options come first, then "]" and "[" before the two heading lines. Each part then has
  // a "|" and two "[" blocks ending in " ]", so part 7 reads first7 text and second7 text.
  std::string body = "+PCI\nSECTIONKEY=PCI\nSECTIONTYPE=PCI\nSECTIONHEADER=Summary\n]\n[\n";
  body += "Heading one\nHeading two\n";
  for (int p = 1; p <= report::kPatternParts; ++p) {
    const std::string n = std::to_string(p);
    body += "|\n[\nfirst" + n + " text ]\n[\nsecond" + n + " text ]\n";
  }
  return body;
}

// The page prints the name, the two headings and the two texts of the chosen
// part; a record without weighted totals prints nothing.
TEST(PatternSummary, PagePrintsTheChosenPart) {
  report::TCompiledSource source;
  source.Text = SyntheticBody();
  // One section at offset 0, where the "+PCI" marker starts the body.
  source.Sections.push_back({"PCI", "PCI", "Summary", 0});
  // Totals 40, 20, 30, 35 are levels 3, 1, 2, 3: 1 + 54 + 0 + 3 + 2 = 60, which is past 40, so
  // part 61.
  const struct {
    std::array<int32_t, 4> Totals;
    int Part;
  } cases[] = {{{12, 12, 12, 12}, 1},
               {{30, 30, 30, 30}, 42},
               {{40, 20, 30, 35}, 61},
               {{48, 48, 48, 48}, 82}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part);
    // Instrument sets 11, 12 and 13 all print the page; set 1, tested at the end, prints nothing.
    for (const int set : {11, 12, 13}) {
      TSectionRig rig;
      PrintPci(rig, source, set, c.Totals);
      EXPECT_EQ(rig.Pages(), 1);
      std::vector<std::string> words;
      for (const auto& t : rig.Texts()) {
        std::istringstream in(t.Text);
        for (std::string w; in >> w;) words.push_back(w);
      }
      const std::string n = std::to_string(c.Part);
      const std::vector<std::string> expected{"Summary", "PATIENT:", "James",      "Carter",
                                              "Heading", "one",      "first" + n,  "text",
                                              "Heading", "two",      "second" + n, "text"};
      // Page frame texts (footer) may follow.
      ASSERT_GE(words.size(), expected.size());
      // The section header, the label with the rig's respondent name, then each heading followed
      // by its text.
      EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 12), expected);
    }
  }
  TSectionRig behavioural;
  PrintPci(behavioural, source, 1, {30, 30, 30, 30});
  EXPECT_EQ(behavioural.Pages(), 0);
}

// Fixture program 81 (weighted totals) through report assembly: its page
// list holds the pattern summary, which prints for its record the part the
// totals choose; a tally type lists the same selection.
TEST(PatternSummary, FixtureProgramThroughReportAssembly) {
  namespace fs = std::filesystem;
  const report::TCompiledSource source = FixtureSource();
  ASSERT_TRUE(source.Errors.empty()) << source.Errors.front().Text();
  // The process ID in the folder name keeps parallel runs apart. The text and index files go under
  // ProgramDir, named with the program's file code.
  const fs::path dir = fs::temp_directory_path() / ("tally-fx81-" + std::to_string(::getpid()));
  fs::create_directories(dir / "System");
  fs::create_directories(dir / "Text");
  std::ofstream(dir / "Text" / "RPTFX81.US", std::ios::binary) << source.Text;
  std::ofstream(dir / "System" / "PGNFX81.US", std::ios::binary) << source.Index;

  auto program = std::make_shared<TProgInfo>();
  program->Number = 81;
  program->InstrumentSet = 11;
  program->Name = "Fixture Pattern Summary";
  program->ShortName = "Pattern";
  program->OptionStem = "FX81";
  program->FileCode = "FX81";
  const std::unique_ptr<TProgList> programs = TProgList::FromPrograms({program}, 0, 0);
  TOptions settings{nullptr};
  // Font settings for slots 1 to 18, all the same face and size.
  for (int n = 1; n <= 18; ++n) {
    settings.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(n), "\"Arial\",11,,0");
  }
  // The section named by the option stem plus PGO turns the PCI page on for this program.
  settings.WriteSection("FX81PGO", {"PCI=1"});

  // Totals 40, 32, 26, 22: high, middle, middle, low, part 68.
  TRecImage moss = Person({81, 9, "Eva", "Moss", "", 0, 0, ""});
  // Totals 40, 32, 26, 22 are levels 3, 2, 2, 1: 1 + 54 + 9 + 3 + 0 = 67, which is past 40, so
  // part 68.
  Put(moss, BlockOffset::kGAM1Results, {4, 3, 3, 2, 2, 3, 3, 4, 40, 32, 26, 22});
  CrcU::SealRecord(moss);
  const TFixedNow clock(PrintDay());
  // The full report and a tally type over the same record. A fresh iterator and device on each
  // pass keep the two outputs apart.
  for (const int32_t type : {report::ReportType::kFull, report::ReportType::kTallyCodes}) {
    SCOPED_TRACE(type);
    TMemoryIterator selection({moss});
    render::TRecordDevice device;
    report::TConfigInfo context;
    context.ProgramDir = dir.string() + "/";
    report::TFullReport rpt(0, context, settings);
    rpt.SetDevice(device);
    report::TFullReportJob job;
    job.Type = type;
    job.Iterator = &selection;
    job.Programs = programs.get();
    ASSERT_TRUE(rpt.Start(&job));
    ASSERT_TRUE(rpt.NextRespondent());
    EXPECT_TRUE(rpt.BuildSucceeded()) << rpt.ErrorText();
    std::string printed;
    for (const std::string& line : device.Lines()) {
      // Only text operations add to the printed string; lines and other drawing are skipped.
      const render::TOp op = render::ParseOpLine(line);
      if (op.Has("op") && op.Text("op") == "text") printed += " " + op.Text("text");
    }
    printed = Squeezed(printed);
    if (type == report::ReportType::kFull) {
      EXPECT_NE(printed.find("PATIENT: Eva Moss"), std::string::npos) << printed;
      EXPECT_NE(printed.find("marked most by a wish to take charge"), std::string::npos) << printed;
      EXPECT_NE(printed.find("stress the two or three things that matter most"), std::string::npos)
          << printed;
    } else {
      EXPECT_NE(printed.find("0000000100000009 Moss, Eva Program: 81"), std::string::npos)
          << printed;
      EXPECT_NE(printed.find("Behavior D 40 I 32 S 26 C 22"), std::string::npos) << printed;
    }
  }
  // The error_code form of remove_all keeps cleanup from throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
