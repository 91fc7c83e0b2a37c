// Report assembly on a memory iterator over fixture records, drawn on the
// recording device: which sections of which respondents are printed, in which
// language and under which name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MemoryIterator.h"
#include "config/OptionsU.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "render/RecordDevice.h"
#include "report/FullReport.h"
#include "store/VtaIter.h"

namespace {

using report::TFullReport;
using report::TFullReportJob;
using report::TMemoryIterator;

// The defaults describe a valid, sealed respondent of program 1. Tests change single fields, some
// through designated initialisers.
struct TRespondent {
  int16_t Program = 1;
  std::string First = "James", Last = "Carter";  // code page 1252
  bool Male = true;
  uint32_t Serial = 7;
  // These are written into bytes 363 to 370 of the record.
  std::array<uint8_t, 8> Counts{4, 15, 3, 2, 1, 5, 5, 13};
  bool Sealed = true;
};

TRecImage Image(const TRespondent& r) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  // The high part is fixed and the low part is the serial. For serial 7, the document names show
  // it as 4445D0A100000007.
  image.SetRecID({0x4445D0A1u, r.Serial});
  image.SetProgNo(r.Program);
  image.SetFirstName(r.First);
  image.SetLastName(r.Last);
  image.SetSex(r.Male ? 1 : 0);
  image.SetBlockType(1);
  // Gives seeds 100, 101 and so on, which ScoreRespondent's test reads back as Seeds[0] == 100 and
  // Seeds[29] == 129.
  for (int i = 0; i < kSeedCount; ++i) image.SetSeed(i, static_cast<int16_t>(100 + i));
  for (size_t i = 0; i < 8; ++i) image.SetU8(363 + i, r.Counts[i]);
  // Sealing must follow every field write. The unsealing step below must come after it, so the
  // stored checksum no longer matches the first count byte.
  CrcU::SealRecord(image);
  if (!r.Sealed) image.SetU8(363, static_cast<uint8_t>(r.Counts[0] + 1));
  return image;
}

// One section of a fixture report text.
struct TSection {
  // Key names the index entry, Type is what PrintSection receives, Name goes into both the header
  // and the index, and Body follows the "]" line.
  std::string Key, Type, Name, Body;
};

// Every program shares the stem and file code "FX1", so RPTFX1, PGNFX1 and the page list section
// FX1PGO serve each of them. Only the number and the wheel flag differ.
std::shared_ptr<const TProgInfo> Program(int16_t number, bool wheel) {
  auto program = std::make_shared<TProgInfo>();
  program->Number = number;
  program->InstrumentSet = 1;
  program->Wheel = wheel;
  program->Name = "Fixture Report " + std::to_string(number);
  program->ShortName = "Style";
  program->OptionStem = "FX1";
  program->FileCode = "FX1";
  return program;
}

// An installation with the report text of FX1 in the given extensions
// (".US", ".ARF", ...), every one with the same sections; `stale` index keys
// point at the offset of another section.
class TFixture {
 public:
  // The process id plus a running counter names the directory, so several fixtures in one test, or
  // concurrent runs, do not share files. The constructor sets 18 font slots and installs programs
  // 1, 11 and 25.
  explicit TFixture(std::vector<TSection> sections) : sections_(std::move(sections)) {
    dir_ = std::filesystem::temp_directory_path() /
           ("fullreport-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_ / "System");
    std::filesystem::create_directories(dir_ / "Text");
    for (int n = 1; n <= 18; ++n) {
      settings_.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(n), "\"Arial\",11,,0");
    }
    programs_ =
        TProgList::FromPrograms({Program(1, true), Program(11, false), Program(25, false)}, 0, 0);
  }
  ~TFixture() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }

  void WriteFiles(const std::string& ext, const std::vector<std::string>& staleKeys = {}) {
    // The 28-byte header line puts the first section at offset 28, so firstOffset is never 0 once
    // set, and a stale key points at the first section's "+" line.
    std::string text = "Fixture Company|Second line\n";
    std::string index;
    uint32_t firstOffset = 0;
    for (const TSection& s : sections_) {
      const auto offset = static_cast<uint32_t>(text.size());
      if (firstOffset == 0) firstOffset = offset;
      text += "+\nSECTIONKEY=" + s.Key + "\nSECTIONTYPE=" + s.Type + "\nSECTIONNAME=" + s.Name +
              "\n]\n" + s.Body + "\n";
      // Each index line reads KEY="Name",offset, where offset is the byte position of the
      // section's "+" marker.
      index += s.Key + "=\"" + s.Name + "\"," + std::to_string(offset) + "\n";
    }
    for (const std::string& key : staleKeys) {
      index += key + "=\"Stale\"," + std::to_string(firstOffset) + "\n";
    }
    // Binary mode writes "\n" untranslated, so the offsets in the index match the bytes on disk.
    std::ofstream(dir_ / "Text" / ("RPTFX1" + ext), std::ios::binary) << text;
    std::ofstream(dir_ / "System" / ("PGNFX1" + ext), std::ios::binary) << index;
  }

  void SetPageList(const std::vector<std::string>& lines) {
    // Writes lines such as "AAA=1", which the report reads as the pages to print and their flags.
    settings_.WriteSection("FX1PGO", lines);
  }

  report::TConfigInfo Context() const {
    report::TConfigInfo context;
    context.ProgramDir = dir_.string() + "/";
    return context;
  }

  // The job keeps raw pointers to the caller's iterator and the fixture's program list, so both
  // must outlive the job.
  TFullReportJob Job(store::TRecIterator& iterator, int32_t type = 1) const {
    TFullReportJob job;
    job.Type = type;
    job.Iterator = &iterator;
    job.Programs = programs_.get();
    return job;
  }

  TOptions& Settings() { return settings_; }
  std::string Dir() const { return dir_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::vector<TSection> sections_;
  TOptions settings_{nullptr};
  std::unique_ptr<TProgList> programs_;
};

// Records every behavioural section it is asked to print: its type, its key
// and the first line of its body (where the reader stands), and draws a page.
class TProbeReport : public TFullReport {
 public:
  using TFullReport::TFullReport;
  std::vector<std::string> Printed;

 protected:
  // Records the section first, then draws one page, so the page count equals the number of
  // sections printed. ReadLine consumes the first body line, such as "alpha body", showing where
  // the reader stands after the header.
  void PrintSection(const std::string& type) override {
    Printed.push_back(type + " " + GetOption("SECTIONKEY", "") + " " + Text.ReadLine());
    Device().StartPage();
    Device().WriteText(type);
    Device().EndPage();
  }
};

// Two sections share GENCHAR so that a test can print one type twice from different offsets.
std::vector<TSection> ThreeSections() {
  return {{"AAA", "GENCHAR", "Alpha", "alpha body"},
          {"BBB", "GENCHAR", "Beta", "beta body"},
          {"CCC", "NASTYLE", "Gamma", "gamma body"}};
}

// Counts the recorded lines that contain "\"begin_page\"".
int PageCount(const render::TRecordDevice& device) {
  int pages = 0;
  for (const std::string& line : device.Lines()) {
    if (line.find("\"begin_page\"") != std::string::npos) ++pages;
  }
  return pages;
}

// ---------------------------------------------------------------------------

TEST(SafeFileName, ReplacesWhatFileSystemsRefuse) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"M\xFCller", "Muller"},
      {"O'Brien", "O_Brien"},
      {"\xE9:", "e_"},
      {"a b\"*/:<>?\\|c", "a_b_________c"},
      {"Carter_James_Style_4445D0A100000007us.pdf", "Carter_James_Style_4445D0A100000007us.pdf"},
      {"\x80\x8A\x9F\xC6\xD7\xDF\xF0\xF7\xFF", "_SYAxSe_y"},
      {"", ""},
  };
  // Streaming c.In names the failing input in the message.
  for (const auto& c : cases) EXPECT_EQ(report::SafeFileName(c.In), c.Out) << c.In;
}

// The name is Last_First_Short, the 16-digit hex record id, then a language suffix: 0 gives "us",
// 4 "de", 12 "ie" and 20 "esp".
TEST(DocumentName, LastFirstShortKeyAndTheLanguageAfterFallBack) {
  const TRecID id{0x4445D0A1u, 7};
  const struct {
    int32_t Language;
    std::string Name;
  } cases[] = {{0, "Carter_James_Style_4445D0A100000007us"},
               {4, "Carter_James_Style_4445D0A100000007de"},
               {12, "Carter_James_Style_4445D0A100000007ie"},
               {20, "Carter_James_Style_4445D0A100000007esp"}};
  for (const auto& c : cases) {
    EXPECT_EQ(report::MakeDocumentName("Carter", "James", "Style", id, c.Language), c.Name);
  }
}

TEST(JobListVariants, ProgramsThenJobTextThenStoredVariant) {
  const struct {
    int32_t Program;
    std::string Job;
    int32_t Stored;
    std::string Digits;
  } cases[] = {{311, "3", 1, "12"}, {34, "", 0, "123"}, {166, "1", 2, "123"}, {11, "23", 1, "23"},
               {11, "x", 1, "3"},   {11, "", 2, "2"},   {11, " 1 ", 3, "1"}};
  // Each row's program, job text and stored variant must give exactly the listed digit string. The
  // message names the row on failure.
  for (const auto& c : cases) {
    EXPECT_EQ(report::JobListVariants(c.Program, c.Job, c.Stored), c.Digits) << c.Program << c.Job;
  }
}

TEST(EstimatePages, CountsHeavySectionsMore) {
  // An empty list is estimated at 2 pages, BADCRC alone at 3, and the five-entry list at 13.
  EXPECT_EQ(report::EstimatePages({}), 2);
  EXPECT_EQ(report::EstimatePages({"GENCHAR=10", "BFI=2", "NASTYLE=3", "COMMTIPS=4", "X=5"}), 13);
  EXPECT_EQ(report::EstimatePages({"BADCRC"}), 3);
}

TEST(TypeTables, SectionsByTypeAndProgram) {
  using V = std::vector<std::string>;
  EXPECT_EQ(report::TypeSectionLines(6, 120), (V{"ORBGRAPH=1", "RHOGRAPH=1"}));
  EXPECT_EQ(report::TypeSectionLines(6, 73), (V{"TEKPRI=1", "TEKPRISEC=1", "TEKLEAST=1"}));
  EXPECT_EQ(report::TypeSectionLines(7, 3), (V{"HABWHEEL=1"}));
  EXPECT_EQ(report::TypeSectionLines(7, 1), (V{"WHEEL=1"}));
  EXPECT_EQ(report::TypeSectionLines(14, 724), (V{"VSKASSESSMENT=1", "VSKATTITUDE=1"}));
  // Type 14 lists sections only for program 724, and type 1 lists none here.
  EXPECT_TRUE(report::TypeSectionLines(14, 1).empty());
  EXPECT_TRUE(report::TypeSectionLines(1, 1).empty());
  EXPECT_EQ(report::TallySection(22), "TALLY-3");
}

TEST(SectionList, FlagsOffsetsAndTheThirtyEntryLimit) {
  const report::TSectionIndex index("DES=\"Descriptors\",1100\nGENCHAR=\"General\",300\n");
  using V = std::vector<std::string>;
  // A 0 flag drops the entry. A non-zero flag is replaced by the index offset, so "DES=2" becomes
  // "DES=1100".
  EXPECT_EQ(report::SectionListOf({"DES=0"}, index, true), V{});
  EXPECT_EQ(report::SectionListOf({"DES=2"}, index, true), V{"DES=1100"});
  EXPECT_EQ(report::SectionListOf({"GENCHAR=1", "MISSING=1", "DES=0"}, index, true),
            (V{"GENCHAR=300", "MISSING=0"}));
  // With the checksum failed, the whole list becomes BADCRC.
  EXPECT_EQ(report::SectionListOf({"GENCHAR=1"}, index, false), V{"BADCRC"});
  std::vector<std::string> many;
  for (int i = 1; i <= 31; ++i) many.push_back("K" + std::to_string(i) + "=1");
  const V list = report::SectionListOf(many, index, true);
  ASSERT_EQ(list.size(), 30u);
  // Of 31 entries only 30 are kept. The K keys are not indexed, so the last one is "K30=0".
  EXPECT_EQ(list.back(), "K30=0");
}

TEST(ScoreRespondent, CountsOffTheGraphAreRefused) {
  TRespondent r;
  r.Counts = {22, 0, 1, 1, 1, 5, 5, 13};
  EXPECT_THROW(report::ScoreRespondent(Image(r), *Program(1, true)), report::ERespondentRefused);
  const report::TRespondentScores scores =
      report::ScoreRespondent(Image(TRespondent{}), *Program(1, true));
  EXPECT_EQ(scores.Seeds[0], 100);
  EXPECT_EQ(scores.Seeds[29], 129);
  // Graph III holds the differences of the counts.
  EXPECT_EQ(scores.Graphs.III().Raw, (std::array<int32_t, 4>{3, 10, -2, -11}));
  EXPECT_GE(scores.Graphs.II().Style1, 1);
}

// --- Assembly on the memory iterator ---------------------------------------

struct TRun {
  // Snapshot of one run, taken after the first NextRespondent.
  bool Built = false;
  std::vector<std::string> Printed;
  std::string Error;
  report::TRespondentInfo Info;
  int Pages = 0;
};

TRun RunOne(TFixture& fixture, const TRespondent& respondent, int32_t language = 0,
            int32_t type = 1) {
  // The iterator holds one record, so the first NextRespondent builds it and the second must
  // return false.
  TMemoryIterator iterator({Image(respondent)});
  render::TRecordDevice device;
  TProbeReport rpt(language, fixture.Context(), fixture.Settings());
  rpt.SetDevice(device);
  const TFullReportJob job = fixture.Job(iterator, type);
  EXPECT_TRUE(rpt.Start(&job));
  TRun run;
  EXPECT_TRUE(rpt.NextRespondent()) << rpt.ErrorText();
  run.Built = rpt.BuildSucceeded();
  run.Printed = rpt.Printed;
  run.Error = rpt.ErrorText();
  run.Info = rpt.Current();
  run.Info.Title = rpt.DocumentName();  // the document name, for the checks below
  // The device is local, so its pages are counted here, before it is destroyed.
  run.Pages = PageCount(device);
  EXPECT_FALSE(rpt.NextRespondent());
  return run;
}

TEST(FullReport, PageListFlagsDuplicatesAndStaleEntries) {
  const struct {
    std::vector<std::string> PageList;
    std::vector<std::string> Printed;
  } cases[] = {
      {{"AAA=1", "BBB=0", "CCC=2"}, {"GENCHAR AAA alpha body", "NASTYLE CCC gamma body"}},
      // The same section type twice, each from its own offset.
      {{"BBB=1", "AAA=1"}, {"GENCHAR BBB beta body", "GENCHAR AAA alpha body"}},
      // An index entry pointing at another section prints nothing.
      {{"STALE=1", "CCC=1"}, {"NASTYLE CCC gamma body"}},
      // A key the index lacks is looked for at offset 0 and skipped.
      {{"NOPE=1", "AAA=1"}, {"GENCHAR AAA alpha body"}},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps one case's files and page list out of the next.
    TFixture fixture(ThreeSections());
    // "STALE" is indexed at AAA's offset, so the key read there does not match.
    fixture.WriteFiles(".US", {"STALE"});
    fixture.SetPageList(c.PageList);
    const TRun run = RunOne(fixture, TRespondent{});
    EXPECT_TRUE(run.Built) << run.Error;
    EXPECT_EQ(run.Printed, c.Printed) << c.PageList.front();
    EXPECT_EQ(run.Pages, static_cast<int>(c.Printed.size()));
  }
}

TEST(FullReport, ThirtyOneEnabledKeysPrintThirty) {
  std::vector<TSection> sections;
  std::vector<std::string> pageList;
  for (int i = 1; i <= 31; ++i) {
    const std::string key = "K" + std::to_string(i);
    sections.push_back({key, "GENCHAR", key, "body " + key});
    pageList.push_back(key + "=1");
  }
  TFixture fixture(sections);
  fixture.WriteFiles(".US");
  fixture.SetPageList(pageList);
  const TRun run = RunOne(fixture, TRespondent{});
  EXPECT_TRUE(run.Built) << run.Error;
  ASSERT_EQ(run.Printed.size(), 30u);
  // The 31st key is dropped, matching SectionListOf's 30-entry limit.
  EXPECT_EQ(run.Printed.back(), "GENCHAR K30 body K30");
}

TEST(FullReport, LanguagesFallBackAndArabicWomenReadTheirOwnFiles) {
  TFixture fixture(ThreeSections());
  fixture.WriteFiles(".US");
  fixture.WriteFiles(".AR");
  fixture.WriteFiles(".ARF");
  fixture.SetPageList({"AAA=1"});
  // German asked for, only English files: English language, pronouns and name.
  const TRun german = RunOne(fixture, TRespondent{}, 4);
  EXPECT_TRUE(german.Built) << german.Error;
  EXPECT_EQ(german.Info.Language, 0);
  EXPECT_TRUE(german.Info.Files.FellBack);
  EXPECT_EQ(german.Info.Title, "Carter_James_Style_4445D0A100000007us");

  TRespondent woman;
  woman.Male = false;
  // Language 15 with a woman reads the .ARF files. The man below gets .AR.
  const TRun arabicWoman = RunOne(fixture, woman, 15);
  EXPECT_EQ(arabicWoman.Info.Language, 15);
  EXPECT_TRUE(arabicWoman.Info.Files.IndexFile.ends_with("/System/PGNFX1.ARF"));
  EXPECT_TRUE(arabicWoman.Info.Files.TextFile.ends_with("/Text/RPTFX1.ARF"));
  const TRun arabicMan = RunOne(fixture, TRespondent{}, 15);
  EXPECT_TRUE(arabicMan.Info.Files.IndexFile.ends_with("/System/PGNFX1.AR"));
}

TEST(FullReport, NamesGiveSafeDocumentNames) {
  TFixture fixture(ThreeSections());
  fixture.WriteFiles(".US");
  fixture.SetPageList({"AAA=1"});
  const struct {
    std::string First, Last, File;
  } cases[] = {{"Thomas", "M\xFCller", "Muller_Thomas_Style_4445D0A100000007us.pdf"},
               {"Michael", "O'Brien", "O_Brien_Michael_Style_4445D0A100000007us.pdf"},
               {"\xE9:", "X", "X_e__Style_4445D0A100000007us.pdf"}};
  for (const auto& c : cases) {
    TRespondent r;
    r.First = c.First;
    r.Last = c.Last;
    const TRun run = RunOne(fixture, r);
    // For "\xE9:" the name becomes "e_", and the joining underscores follow it, giving
    // "X_e__Style".
    EXPECT_EQ(report::SafeFileName(run.Info.Title + ".pdf"), c.File);
  }
}

TEST(FullReport, FailedChecksumPrintsTheChecksumPageOnly) {
  TFixture fixture(ThreeSections());
  fixture.WriteFiles(".US");
  fixture.SetPageList({"AAA=1", "BBB=1"});
  TRespondent r;
  r.Sealed = false;
  const TRun run = RunOne(fixture, r);
  // The build still succeeds. Only the section list is replaced by BADCRC.
  EXPECT_TRUE(run.Built) << run.Error;
  EXPECT_FALSE(run.Info.ChecksumOk);
  EXPECT_EQ(run.Info.Sections, std::vector<std::string>{"BADCRC"});
  EXPECT_TRUE(run.Printed.empty());
  // The single page is drawn without going through PrintSection, since Printed stays empty.
  EXPECT_EQ(run.Pages, 1);
}

TEST(FullReport, FailuresAreReportedNeverSuccess) {
  const struct {
    std::vector<std::string> PageList;
    TRespondent Who;
    std::string Error;
  } cases[] = {
      {{"AAA=0"}, {}, "Please select at least one page to print."},
      {{"AAA=1"}, {.Program = 99}, "program 99 is not installed"},
      {{"AAA=1"}, {.Counts = {22, 0, 1, 1, 1, 5, 5, 13}}, "off the graph"},
  };
  for (const auto& c : cases) {
    TFixture fixture(ThreeSections());
    fixture.WriteFiles(".US");
    fixture.SetPageList(c.PageList);
    const TRun run = RunOne(fixture, c.Who);
    EXPECT_FALSE(run.Built);
    EXPECT_NE(run.Error.find(c.Error), std::string::npos) << run.Error;
  }
}

TEST(FullReport, ReaderFailureNamesTheSection) {
  TFixture fixture({{"AAA", "GENCHAR", "Alpha", "x"}});
  fixture.WriteFiles(".US");
  // An offset past the end of the text: SkipToMarker runs out.
  std::ofstream(fixture.Dir() + "/System/PGNFX1.US") << "AAA=\"Alpha\",99999\n";
  fixture.SetPageList({"AAA=1"});
  const TRun run = RunOne(fixture, TRespondent{});
  EXPECT_FALSE(run.Built);
  EXPECT_EQ(run.Error, "section Unknown: EOF");
}

TEST(FullReport, ProducibleRespondentsBothWays) {
  // Programs 1 (feature index, wheel), 25 (neither) and 11 (job indicator).
  const std::vector<int16_t> programs{25, 1, 11, 25, 1, 25};
  std::vector<TRecImage> images;
  for (size_t i = 0; i < programs.size(); ++i) {
    TRespondent r;
    r.Program = programs[i];
    r.Serial = static_cast<uint32_t>(i + 1);
    images.push_back(Image(r));
  }
  const struct {
    int32_t Type;
    std::vector<int32_t> Forward;
  } cases[] = {{5, {2, 5}}, {7, {2, 5}}, {13, {3}}, {1, {1, 2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    TFixture fixture(ThreeSections());
    fixture.WriteFiles(".US");
    fixture.SetPageList({"AAA=1"});
    TMemoryIterator iterator(images);
    render::TRecordDevice device;
    TProbeReport rpt(0, fixture.Context(), fixture.Settings());
    rpt.SetDevice(device);
    const TFullReportJob job = fixture.Job(iterator, c.Type);
    rpt.Start(&job);
    std::vector<int32_t> forward;
    while (rpt.NextRespondent()) forward.push_back(rpt.RespondentIndex());
    EXPECT_EQ(forward, c.Forward) << "type " << c.Type;
    std::vector<int32_t> back;
    while (rpt.PreviousRespondent()) back.push_back(rpt.RespondentIndex());
    // Going back starts from the last respondent, which is already current, so the expected list
    // is the forward list reversed without its first element: {2, 5} gives {2}.
    std::vector<int32_t> expected(c.Forward.rbegin() + 1, c.Forward.rend());
    EXPECT_EQ(back, expected) << "type " << c.Type;
    EXPECT_FALSE(rpt.HasPreviousRespondent);
  }
  // Without the language's section index, type 5 has nobody to print.
  TFixture fixture(ThreeSections());
  TMemoryIterator iterator(images);
  render::TRecordDevice device;
  TProbeReport rpt(0, fixture.Context(), fixture.Settings());
  rpt.SetDevice(device);
  const TFullReportJob job = fixture.Job(iterator, 5);
  rpt.Start(&job);
  EXPECT_FALSE(rpt.NextRespondent());
  EXPECT_EQ(rpt.ErrorText(), "None of the selected records can produce this report.");
}

TEST(FullReport, CancelLeavesNoFile) {
  TFixture fixture(ThreeSections());
  fixture.WriteFiles(".US");
  fixture.SetPageList({"AAA=1", "BBB=1", "CCC=1"});
  TMemoryIterator iterator({Image(TRespondent{})});
  render::TRecordDevice device;
  device.OutputDir = fixture.Dir() + "/";
  device.OutputName = "out.ops";
  TProbeReport rpt(0, fixture.Context(), fixture.Settings());
  rpt.SetDevice(device);
  report::TReportCallbacks callbacks;
  // The first tick cancels the build. The test expects one section printed before the build stops.
  callbacks.Tick = [&] { rpt.Cancel(); };
  rpt.SetCallbacks(0, 0, callbacks, 0, 0);
  const TFullReportJob job = fixture.Job(iterator);
  rpt.Start(&job);
  // Written only after a build that succeeded, as the PDF output does.
  if (rpt.NextRespondent() && rpt.BuildSucceeded()) device.EndDoc();
  EXPECT_FALSE(rpt.BuildSucceeded());
  EXPECT_EQ(rpt.Printed.size(), 1u);
  EXPECT_EQ(rpt.ErrorText(), "");
  // The build did not succeed, so EndDoc was never called and the output file was never written.
  EXPECT_FALSE(std::filesystem::exists(fixture.Dir() + "/out.ops"));
}

}  // namespace
