// The export layouts, the field catalogue's offers, saved formats and the
// importer's checks, on hand-made images and a small catalogue.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/Cfg2.h"
#include "interchange/ExportFormats.h"
#include "interchange/ImpExpU.h"
#include "interchange/Importer.h"
#include "platform/AtomicFile.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "store/VtaIter.h"
#include "support/TempDir.h"

using namespace impexp;

namespace {

// Builds a five-program catalogue. Programs 1 and 5 share instrument set 1, and programs 2 to 4
// have sets 2 to 4. Each program's Name repeats its short name. Program 5's 24-character short
// name shows fixed columns cutting a text. No program 77 or 99 exists, so the tests use those
// numbers for unknown or missing programs.
std::unique_ptr<TProgList> Catalogue() {
  std::vector<TProgList::TProgPtr> programs;
  auto add = [&](int16_t number, int set, const char* shortName) {
    auto p = std::make_shared<TProgInfo>();
    p->Number = number;
    p->InstrumentSet = set;
    p->ShortName = shortName;
    p->Name = shortName;
    programs.push_back(p);
  };
  add(1, 1, "Style");
  add(2, 2, "Values");
  add(3, 3, "Environment");
  add(4, 4, "Skills");
  add(5, 1, "AVeryLongShortNameIndeed");
  return TProgList::FromPrograms(std::move(programs), 0, 0);
}

// Gives a respondent record with fixed names, company, sex 1 and the stamp {739963, 3600}. The
// program number alone decides, through the catalogue, which instrument set the set-dependent
// fields use. Sex 1 exports as the letter "M" and the number 1.
TRecImage Respondent(int16_t prog) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({0x962BCF2D, 7});
  image.SetProgNo(prog);
  image.SetFirstName("Ann");
  image.SetLastName("Lee");
  image.SetCompany("Acme");
  image.SetSex(1);
  image.SetDateTime({739963, 3600});
  return image;
}

// A set-2 record with the totals 60, 48, 30, 36, 42, 36.
TRecImage ValuesRecord() {
  TRecImage image = Respondent(2);
  const uint8_t totals[] = {60, 48, 30, 36, 42, 36};
  // Each total goes into one byte after kRHOScores, with no answers set, so field 23 has values
  // while field 22 (answers) stays empty.
  for (std::size_t i = 0; i < 6; ++i) image.SetU8(BlockOffset::kRHOScores + i, totals[i]);
  return image;
}

// A set-1 record with answers: item i has most (i % 4) + 1, least ((i + 1) % 4) + 1.
TRecImage StyleRecord() {
  TRecImage image = Respondent(1);
  // The answers go through the set-1 instrument block, which writes them into the image; the
  // responded status bit is set after the write. For item 1 this gives most 2 and least 3, which
  // is where the exported "2,3,..." begins.
  TInstrumentBlock block(1);
  for (int item = 1; item <= kORBItems; ++item) {
    block.ORB()->SetAnswer(item, 1, (item % 4) + 1);
    block.ORB()->SetAnswer(item, 2, ((item + 1) % 4) + 1);
  }
  block.Write(image, true);
  image.SetStatusBit(kStatusResponded, true);
  return image;
}

// Formats one record against a fresh catalogue, so no test depends on another's catalogue.
std::string Line(const TRecImage& image, std::vector<int> fields, TLayout layout) {
  return FormatLine(image, TFieldList(std::move(fields)), layout, *Catalogue());
}

// A store iterator over an in-memory vector, so TExporter can be driven without a store. Prior and
// Next move only when a neighbour exists and report whether they moved; the comma expression steps
// first and then yields true.
class TVectorIterator : public store::TRecIterator {
 public:
  explicit TVectorIterator(std::vector<TRecImage> images) : images_(std::move(images)) {}
  void First() override { i_ = 0; }
  void Last() override { i_ = images_.size() - 1; }
  bool IsFirst() const override { return i_ == 0; }
  bool IsLast() const override { return i_ + 1 == images_.size(); }
  bool Prior() override { return i_ > 0 && (--i_, true); }
  bool Next() override { return i_ + 1 < images_.size() && (++i_, true); }
  bool GetRecord(TRecImage& image) override {
    // at() throws if GoTo has placed the position past the last image.
    image = images_.at(i_);
    return true;
  }
  bool GoTo(int32_t n) override {
    i_ = static_cast<std::size_t>(n);
    return true;
  }
  int32_t Count() const override { return static_cast<int32_t>(images_.size()); }

 private:
  std::vector<TRecImage> images_;
  std::size_t i_ = 0;
};

std::string Slurp(const std::string& path) {
  // Binary mode keeps CR LF as written, which the exporter test compares byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Item i answered most (i % 4) + 1, least ((i + 1) % 4) + 1, tab inside an
// answer, commas between them.
std::string TabAnswers() {
  // Builds the tab-layout text of field 20 for the answers StyleRecord sets, without going through
  // the exporter. Each of the 24 items becomes most, a tab, then least, and commas separate the
  // items. Item 1 gives "2\t3" and item 24 gives "1\t2".
  std::string out;
  for (int item = 1; item <= 24; ++item) {
    if (item > 1) out += ',';
    out += std::to_string(item % 4 + 1) + "\t" + std::to_string((item + 1) % 4 + 1);
  }
  return out;
}

// The edge cases the layouts are known by.
TEST(ExportLayout, KnownLines) {
  struct TCase {
    const char* what;
    TRecImage image;
    std::vector<int> fields;
    TLayout layout;
    std::string expected;
  };
  TRecImage comma = Respondent(1);
  comma.SetFirstName("Jo, \"Al\"  ");
  comma.SetCompany("Smith, Jones");
  // In the first row, field 21 of a set-2 record is an empty value, so the line starts with a
  // comma before the six totals. In the names row, "Jo, \"Al\"  " loses its comma, its quotes and
  // its trailing blanks, while the company keeps its comma inside quotes. The stamp row is two
  // right-aligned 10-column numbers. For unknown program 77, fields 3 and 21 are empty and field 2
  // still gives 77.
  const TCase cases[] = {
      {"set 2 with ORB and RHO scores",
       ValuesRecord(),
       {21, 23},
       TLayout::Comma,
       ",60,48,30,36,42,36"},
      {"RecID in tabs", Respondent(1), {1}, TLayout::Tab, "2519453485\t7"},
      {"names lose commas, company keeps them",
       comma,
       {4, 6},
       TLayout::Comma,
       "\"Jo Al\",\"Smith, Jones\""},
      {"stamp takes 20 columns", Respondent(1), {14}, TLayout::Fixed, "    739963      3600"},
      {"sex letter quoted", Respondent(1), {8, 9}, TLayout::Comma, "\"M\",1"},
      {"sex letter plain in fixed", Respondent(1), {8, 9}, TLayout::Fixed, "M1"},
      {"ORB answers, comma",
       StyleRecord(),
       {20},
       TLayout::Comma,
       "2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,"
       "1,1,2"},
      {"ORB answers, tab inside an answer",
       StyleRecord(),
       {2, 20},
       TLayout::Tab,
       "1\t" + TabAnswers()},
      {"program short name", Respondent(3), {3, 2}, TLayout::Tab, "Environment\t3"},
      {"unknown program: set fields empty", Respondent(77), {3, 21, 2}, TLayout::Comma, ",,77"},
      {"answers not entered: empty", ValuesRecord(), {22, 9}, TLayout::Comma, ",1"},
  };
  // Streaming c.what names the failing row, since all rows share one assertion.
  for (const TCase& c : cases) EXPECT_EQ(Line(c.image, c.fields, c.layout), c.expected) << c.what;
}

TEST(ExportLayout, TextsStayOnTheirLineAndQuotesAreDoubled) {
  TRecImage image = Respondent(1);
  // The tab becomes one blank and CR LF becomes two blanks, so "C\tD\r\nE" exports as "C D  E" and
  // every record stays on one line.
  image.SetCompany("A \"B\", C\tD\r\nE");
  image.SetPosition("x\ty");
  // Only the comma layout wraps texts in quotes and doubles the quotes inside them. The tab layout
  // leaves quotes alone.
  EXPECT_EQ(Line(image, {6, 7}, TLayout::Comma), "\"A \"\"B\"\", C D  E\",\"x y\"");
  EXPECT_EQ(Line(image, {6, 7}, TLayout::Tab), "A \"B\", C D  E\tx y");
  const std::string fixed = Line(image, {6, 7}, TLayout::Fixed);
  // Fields 6 and 7 together fill 70 columns whatever the text lengths are.
  EXPECT_EQ(fixed.size(), 70u);
  EXPECT_EQ(fixed.find_first_of("\t\r\n"), std::string::npos);
}

// Fixed-column lines keep their length whatever is missing: an empty value is
// blanks of the field's full width, and a long text is cut to its column.
TEST(ExportLayout, FixedLinesHaveOneLength) {
  std::vector<int> all;
  for (int n = 1; n <= kFieldCount; ++n) all.push_back(n);
  TRecImage other;  // a record of another kind: only RecID has a value
  other.SetKind(kKindStandard);
  TRecImage hab = Respondent(3);
  hab.SetStatusBit(kStatusResponded, true);
  const TRecImage images[] = {StyleRecord(), ValuesRecord(), hab,  Respondent(4),
                              Respondent(5), Respondent(77), other};
  int expected = 0;
  // The expected length is the sum of every field's fixed width. It must hold for the unknown
  // program 77 and for the other-kind record too, where nearly every field is blanks.
  for (int n : all) expected += FixedWidth(n);
  for (const TRecImage& image : images)
    EXPECT_EQ(static_cast<int>(Line(image, all, TLayout::Fixed).size()), expected)
        << "program " << image.ProgNo();
  // The field 3 column is 15 wide, so the 24-character short name is cut to its first 15
  // characters.
  EXPECT_EQ(Line(Respondent(5), {3}, TLayout::Fixed), "AVeryLongShortN");
  // Field 21 of a set-2 record has no value, so it is 16 blanks, the field's full width.
  EXPECT_EQ(Line(ValuesRecord(), {21}, TLayout::Fixed), std::string(16, ' '));
  // 14 groups of four answers plus 13 separators: 56 + 13 = 69 columns.
  EXPECT_EQ(FixedWidth(Field::kHABResponses), 14 * 4 + 13);
  EXPECT_EQ(FixedWidth(Field::kSeeds), 180);
}

TEST(ExportLayout, DelimitedLayoutsKeepOneEmptyValue) {
  // Field 27 of a set-1 record: one empty value between its neighbours.
  EXPECT_EQ(Line(StyleRecord(), {9, 27, 9}, TLayout::Comma), "1,,1");
  // The empty value shows up as two delimiters in a row.
  EXPECT_EQ(Line(StyleRecord(), {9, 27, 9}, TLayout::Tab), "1\t\t1");
}

TEST(FieldCatalogue, OffersByMask) {
  // FieldMask takes two flags, export and the extra one that widens the export offer. Fields 1, 13
  // and 15 to 19 are offered only when both are set, and never for import.
  const int exportPlain = FieldMask(true, false);
  const int exportSuper = FieldMask(true, true);
  const int import = FieldMask(false, false);
  for (int n : {1, 13, 15, 16, 17, 18, 19}) {
    EXPECT_FALSE(FieldOffered(n, exportPlain)) << n;
    EXPECT_TRUE(FieldOffered(n, exportSuper)) << n;
    EXPECT_FALSE(FieldOffered(n, import)) << n;
  }
  // Fields 3 and 24 to 26 can be exported but never imported.
  for (int n : {3, 24, 25, 26}) {
    EXPECT_TRUE(FieldOffered(n, exportPlain)) << n;
    EXPECT_FALSE(FieldOffered(n, import)) << n;
  }
  int offeredForImport = 0;
  for (int n = 1; n <= kFieldCount; ++n) offeredForImport += FieldOffered(n, import) ? 1 : 0;
  // Exactly 17 fields are importable; the round-trip test at the end uses 17 field numbers.
  EXPECT_EQ(offeredForImport, 17);
}

TEST(FieldList, ParseNamesAndNumbers) {
  // Names match regardless of case ("firstname" gives 4), and blanks around a number are ignored.
  // ToText writes the numbers back comma-separated with no blanks.
  const auto list = TFieldList::Parse(" firstname, 5 ,ORBScores100,RecID");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Numbers(), (std::vector<int>{4, 5, 24, 1}));
  EXPECT_EQ(list->ToText(), "4,5,24,1");
  std::string problem;
  // The refused cases are empty text, a duplicate, an unknown name, 29, 0 and an empty entry. Each
  // failure must also fill problem.
  for (const char* bad : {"", "4,4", "4,Forename", "29", "0", "4,,5"}) {
    EXPECT_FALSE(TFieldList::Parse(bad, &problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
  }
  TFieldList filled;
  const TFieldList::TEntry entries[] = {{"LastName", 5}, {"Sex", 8}};
  // Fill keeps the entries' numbers in their given order.
  filled.Fill(entries);
  EXPECT_EQ(filled.Numbers(), (std::vector<int>{5, 8}));
}

TEST(ExportFormats, SavedAndLoaded) {
  Cfg2::TSectionedConfigFile options(Cfg2::CreateEmpty, "", 0);
  TFormat f;
  f.Name = "SCORES";
  f.Layout = TLayout::Tab;
  f.Records = kRecordsSelected;
  f.Program = 243;
  f.Fields = TFieldList({4, 5, 23});
  f.File = "/tmp/x.txt";
  // SaveFormat stores the named definition. SaveLastFormat stores the same one under
  // kLastFormatName, which FormatNames does not list.
  SaveFormat(options, TDirection::Export, f);
  SaveLastFormat(options, TDirection::Export, f);
  EXPECT_EQ(FormatNames(options, TDirection::Export), std::vector<std::string>{"SCORES"});
  EXPECT_TRUE(FormatNames(options, TDirection::Import).empty());
  // Every member round-trips, including Program, Records and File.
  EXPECT_EQ(LoadFormat(options, TDirection::Export, "SCORES"), f);
  TFormat last = f;
  last.Name = std::string(kLastFormatName);
  EXPECT_EQ(LoadFormat(options, TDirection::Export, kLastFormatName), last);
  // Export and import formats are kept apart, so the same name is unknown on the import side.
  EXPECT_FALSE(LoadFormat(options, TDirection::Import, "SCORES"));
  // Fields are stored in the section "EXPORTFORMAT:<name>" as the ToText form.
  EXPECT_EQ(options.ReadString("EXPORTFORMAT:SCORES", "Fields", ""), "4,5,23");
  // Saving again replaces the definition and lists the name once.
  f.Fields = TFieldList({9});
  SaveFormat(options, TDirection::Export, f);
  EXPECT_EQ(FormatNames(options, TDirection::Export).size(), 1u);
  EXPECT_EQ(LoadFormat(options, TDirection::Export, "SCORES")->Fields, TFieldList({9}));

  // FormatName trims outer blanks and uppercases. Forty characters pass, and 41, empty or blank
  // names, brackets and tabs are refused (empty optional).
  EXPECT_EQ(FormatName("  new respondents "), "NEW RESPONDENTS");
  EXPECT_EQ(FormatName(std::string(40, 'a')), std::string(40, 'A'));
  for (std::string bad : {std::string(), std::string("  "), std::string(41, 'a'),
                          std::string("A[1]"), std::string("A\tB")})
    EXPECT_FALSE(FormatName(bad)) << bad;
}

TEST(Exporter, WritesCrLfLinesAndReplacesTheTargetOnlyAtTheEnd) {
  testsupport::TTempDir dir;
  const std::string target = dir.File("out.txt");
  platform::WriteFileAtomic(target, "old");
  const auto programs = Catalogue();
  {
    // 1252 selects the code page, and the empty callback means no progress checks. Export returns
    // the number of records written.
    TExporter exporter(target, *programs, 1252, {}, TLayout::Comma);
    TVectorIterator it({Respondent(1), ValuesRecord()});
    EXPECT_EQ(exporter.Export(it, TFieldList({5, 2})), 2);
    // Before Commit the target still holds its old bytes.
    EXPECT_EQ(Slurp(target), "old");
    exporter.Commit();
  }
  // Each record ends in CR LF. A single directory entry left behind means no temporary file
  // remains.
  EXPECT_EQ(Slurp(target), "\"Lee\",1\r\n\"Lee\",2\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // A stop or a write failure leaves the old file and no temporary one.
  platform::WriteFileAtomic(target, "old");
  {
    TExporter exporter(
        target, *programs, 1252, [](int32_t, int32_t) { return false; }, TLayout::Comma);
    TVectorIterator it({Respondent(1)});
    EXPECT_THROW(exporter.Export(it, TFieldList({5})), EExportStopped);
  }
  // The hook makes every write fail with ENOSPC. Twenty records ensure writes happen, and either
  // Export or Commit must throw.
  platform::SetWriteFaultForTesting([](const std::string&) { return ENOSPC; });
  {
    TExporter exporter(target, *programs, 1252, {}, TLayout::Fixed);
    TVectorIterator it(std::vector<TRecImage>(20, Respondent(1)));
    EXPECT_ANY_THROW({
      exporter.Export(it, TFieldList({6, 7}));
      exporter.Commit();
    });
  }
  // The hook is cleared so later writes in this test succeed.
  platform::SetWriteFaultForTesting({});
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // Code page 1250 is refused by the constructor.
  EXPECT_THROW(TExporter(target, *programs, 1250, {}, TLayout::Comma), std::invalid_argument);
}

// ---- import ----

namespace {

TImportSettings Settings(std::vector<int> fields, int program, TLayout layout = TLayout::Comma) {
  TImportSettings s;
  s.Layout = layout;
  s.Fields = TFieldList(std::move(fields));
  // A fixed program gives Records 1, and program 0 gives 2. With program 0 each line must carry
  // field 2 (ProgNo), as the settings checks below require.
  s.Records = program == 0 ? 2 : 1;
  s.Program = program;
  return s;
}

// These are the same 48 values StyleRecord exports for field 20, item by item most then least.
constexpr const char* kOrbAnswers =
    "2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,1,1,2,2,3,3,4,4,"
    "1,1,2";

// Gives 72 values: a first group with rank 1 twice, then 11 groups of 1 to 6.
std::string RhoRepeated() {
  std::string line = "1,1,3,4,5,6";
  for (int i = 0; i < 11; ++i) line += ",1,2,3,4,5,6";
  return line;
}

}  // namespace

TEST(Importer, BuildsRecordsAsTheWizardDoes) {
  const auto programs = Catalogue();
  // Answers, scored: the scores the exporter writes for the same answers.
  const std::string line = std::string("\"Ann\",\"Lee\",\"M\",") + kOrbAnswers + "\r\n";
  // Program 1 is fixed, and the line carries names, a sex letter and 24 answer pairs. The record
  // must come out responded, with scores equal to those the exporter derives from StyleRecord's
  // answers.
  TImportBatch b = ReadImport(line, Settings({4, 5, 8, 20}, 1), *programs);
  ASSERT_TRUE(b.Problems.empty()) << b.Problems[0].Reason;
  ASSERT_EQ(b.Records.size(), 1u);
  const TRecImage& r = b.Records[0];
  EXPECT_EQ(r.FirstName(), "Ann");
  EXPECT_EQ(r.Sex(), 1);
  EXPECT_TRUE(r.TestStatus(kStatusResponded));
  EXPECT_EQ(Line(r, {20, 21}, TLayout::Comma), Line(StyleRecord(), {20, 21}, TLayout::Comma));

  // Scores alone are stored as entered; the date is kept; set 3 without names
  // is about the job, with names about the person.
  b = ReadImport("3,,,739000,100,42,31,32,35\n3,\"Al\",,739000,100,42,31,32,35",
                 Settings({2, 4, 5, 14, 28}, 0), *programs);
  ASSERT_TRUE(b.Problems.empty()) << b.Problems[0].Reason;
  ASSERT_EQ(b.Records.size(), 2u);
  EXPECT_FALSE(b.Records[0].TestStatus(kStatusResponded));
  EXPECT_EQ(b.Records[0].DateTime(), (TStamp{739000, 100}));
  EXPECT_EQ(Line(b.Records[0], {28}, TLayout::Comma), "42,31,32,35");
  EXPECT_EQ(b.Records[0].I16(BlockOffset::kHABSubject), kHABSubjectJob);
  EXPECT_EQ(b.Records[1].I16(BlockOffset::kHABSubject), kHABSubjectPerson);
  // Lines maps each record to the text line it came from.
  EXPECT_EQ(b.Lines, (std::vector<int>{1, 2}));
}

TEST(Importer, RefusesBadLines) {
  const auto programs = Catalogue();
  struct TCase {
    const char* what;
    TImportSettings settings;
    std::string line;
  };
  const std::string ok = std::string(kOrbAnswers);
  const TCase cases[] = {
      {"no answers or scores", Settings({4}, 1), "\"Ann\""},
      {"program of set 4", Settings({2, 21}, 0), "4,1,1,1,1,1,1,1,1"},
      {"program not installed", Settings({2, 23}, 0), "99,60,48,30,36,42,36"},
      {"ProgNo against the format's program", Settings({2, 20}, 1), "2," + ok},
      {"scores of another set", Settings({20, 23}, 1), ok + ",60,48,30,36,42,36"},
      {"first name too long", Settings({4, 20}, 1), "\"Abcdefghijklmnop\"," + ok},
      {"sex and sexno disagree", Settings({8, 9, 20}, 1), "\"M\",0," + ok},
      {"sex letter", Settings({8, 20}, 1), "\"X\"," + ok},
      {"same word most and least", Settings({20}, 1), "1,1" + ok.substr(3)},
      {"answers and scores disagree", Settings({20, 21}, 1), ok + ",1,1,1,1,1,1,1,1"},
      {"direct scores that cannot be", Settings({23}, 2), "60,60,60,60,60,60"},
      {"RHO ranks repeated", Settings({22}, 2), RhoRepeated()},
      {"more values than fields", Settings({20}, 1), ok + ",7"},
      {"line too short", Settings({20}, 1), "1,2"},
      {"not a number", Settings({9, 20}, 1), "x," + ok},
      {"quote not closed", Settings({4, 20}, 1), "\"Ann," + ok},
      {"date out of range", Settings({14, 20}, 1), "5,0," + ok},
      {"company number too big", Settings({10, 20}, 1), "40000," + ok},
      {"fixed line too short", Settings({4, 20}, 1, TLayout::Fixed), "Ann"},
  };
  for (const TCase& c : cases) {
    const TImportBatch b = ReadImport(c.line, c.settings, *programs);
    // Every bad line must give exactly one problem and no record.
    EXPECT_EQ(b.Problems.size(), 1u) << c.what;
    EXPECT_TRUE(b.Records.empty()) << c.what;
  }
  // One bad line among good ones is named by its number.
  const std::string text = ok + "\n\n" + ok + "\r\n1,1\n" + ok + "\n";
  const TImportBatch b = ReadImport(text, Settings({20}, 1), *programs);
  ASSERT_EQ(b.Problems.size(), 1u);
  EXPECT_EQ(b.Problems[0].Line, 4);
  EXPECT_EQ(b.Records.size(), 3u);
}

// A file saved as UTF-8 keeps its accented letters; one whose letters the
// records cannot hold is refused line by line, never stored garbled.
TEST(Importer, ReadsUtf8FilesAndRefusesLettersOutsideTheCodePage) {
  const auto programs = Catalogue();
  const std::string ok = std::string(kOrbAnswers);
  const TImportSettings settings = Settings({4, 5, 20}, 1);
  for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
    // With and without the byte-order mark, multi-byte UTF-8 letters are stored as single
    // code-page bytes.
    const TImportBatch b =
        ReadImport(bom + "\"Ren\xC3\xA9\",\"M\xC3\xBCller\"," + ok + "\n", settings, *programs);
    ASSERT_TRUE(b.Problems.empty()) << b.Problems[0].Reason;
    ASSERT_EQ(b.Records.size(), 1u);
    EXPECT_EQ(b.Records[0].FirstName(), "Ren\xE9");  // Windows-1252
    EXPECT_EQ(b.Records[0].LastName(), "M\xFCller");
  }
  // The same letters in Windows-1252 stay what they are.
  const TImportBatch ansi =
      ReadImport("\"Ren\xE9\",\"M\xFCller\"," + ok + "\n", settings, *programs);
  ASSERT_EQ(ansi.Records.size(), 1u);
  EXPECT_EQ(ansi.Records[0].FirstName(), "Ren\xE9");
  // Cyrillic has no Windows-1252 form: that line is bad, the file stores nothing.
  const TImportBatch cyrillic = ReadImport("\"Ann\",\"Lee\"," + ok +
                                               "\n\"\xD0\x96"
                                               "an\",\"Lee\"," +
                                               ok + "\n",
                                           settings, *programs);
  // Only the second line is refused, and its reason names the character's code point in U+ form.
  ASSERT_EQ(cyrillic.Problems.size(), 1u);
  EXPECT_EQ(cyrillic.Problems[0].Line, 2);
  EXPECT_NE(cyrillic.Problems[0].Reason.find("U+0416"), std::string::npos)
      << cyrillic.Problems[0].Reason;
  // After the byte-order mark, bytes that are not UTF-8 are the line's fault.
  const TImportBatch broken =
      ReadImport("\xEF\xBB\xBF\"Ren\xE9\",\"Lee\"," + ok + "\n", settings, *programs);
  ASSERT_EQ(broken.Problems.size(), 1u);
  EXPECT_TRUE(broken.Records.empty());
}

TEST(Importer, SettingsChecks) {
  const auto programs = Catalogue();
  EXPECT_EQ(CheckImportSettings(Settings({4, 20}, 1), *programs), "");
  // An empty list, field 1 (export only), field 24 (export only), a set-4 program and program 0
  // without field 2 are all refused.
  EXPECT_NE(CheckImportSettings(Settings({}, 1), *programs), "");
  EXPECT_NE(CheckImportSettings(Settings({1, 20}, 1), *programs), "");
  EXPECT_NE(CheckImportSettings(Settings({24}, 1), *programs), "");
  EXPECT_NE(CheckImportSettings(Settings({4, 20}, 4), *programs), "");
  EXPECT_NE(CheckImportSettings(Settings({4, 20}, 0), *programs), "");
  EXPECT_EQ(CheckImportSettings(Settings({2, 20}, 0), *programs), "");
}

// Whatever the exporter writes in any layout, the importer reads back into
// the same line.
TEST(Importer, ReadsEveryLayoutTheExporterWrites) {
  const auto programs = Catalogue();
  TRecImage hab = Respondent(3);
  TInstrumentBlock block(3);
  // Each of the 14 HAB items gets four answers, ((item + p) % 4) + 1, and the company text carries
  // quotes and a comma to test quoting.
  for (int item = 1; item <= 14; ++item)
    for (int p = 1; p <= 4; ++p) block.HAB()->SetAnswer(item, p, ((item + p) % 4) + 1);
  block.Write(hab, true);
  hab.SetStatusBit(kStatusResponded, true);
  hab.SetCompany("Q \"R\", S");
  const std::vector<int> fields{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 20, 21, 22, 23, 27, 28};
  for (TLayout layout : {TLayout::Comma, TLayout::Tab, TLayout::Fixed}) {
    for (const TRecImage& image : {StyleRecord(), ValuesRecord(), hab}) {
      const std::string line = Line(image, fields, layout);
      const TImportBatch b = ReadImport(line, Settings(fields, 0, layout), *programs);
      ASSERT_TRUE(b.Problems.empty()) << LayoutName(layout) << ": " << b.Problems[0].Reason;
      // Re-exporting the imported record must reproduce the exact line in each of the three
      // layouts.
      EXPECT_EQ(Line(b.Records.at(0), fields, layout), line) << LayoutName(layout);
    }
  }
}
