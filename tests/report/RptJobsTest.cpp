// The job list: the career list file and its start-up registration, the
// choice and order of the suggested jobs, and the pages on the recording
// device (variants, options per variant, graph II, page breaks).

#include "report/RptJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/Startup.h"
#include "report/SectionRig.h"
#include "support/TempDir.h"

namespace report {
namespace {

using testsupport::TTempDir;

// Splits the text at each '\n' and loads the pieces into an empty sectioned config, so a job file
// can be written inline. "A\nB" gives the lines A and B, and a closing '\n' adds no empty line
// because the loop stops once start reaches the end.
TJobFile JobsOf(const std::string& text) {
  Cfg2::TSectionedConfigFile file(Cfg2::CreateEmpty, "", 0);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // When no '\n' is left, npos as the length takes the rest of the text as the last line.
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Needed: without the break, start = npos + 1 wraps to 0 and the loop would read the text
    // again from the start forever.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  file.LoadFromLines(lines);
  return TJobFile(file);
}

// Linear search by exact code. It returns the first match or nullptr, and the pointer is only
// valid while jobs lives.
const TJob* Find(const TJobFile& jobs, const std::string& code) {
  for (const TJob& job : jobs.Jobs()) {
    if (job.Code == code) return &job;
  }
  return nullptr;
}

// --- The file ----------------------------------------------------------------

TEST(JobFile, ReadsCodesDigitsAndTitles) {
  // One file covers the parser's cases: comment lines, a lower-case code with blanks, out-of-range
  // and repeated digits, a missing level part, an empty value, a commented-out key, a second PILOT
  // entry and a lower-case titles section.
  const TJobFile jobs = JobsOf(
      "; the career list\n"
      "[JOBS]\n"
      "PILOT=15;23\n"
      "cook = 7 3 ; 1\n"
      "ODD=9081;4032\n"
      "TWICE=2252;11\n"
      "NOLEVEL=12\n"
      "EMPTY=\n"
      ";NOTE=1;1\n"
      "PILOT=8;1\n"
      "[TITLES.US]\n"
      "PILOT=Airline Pilot\n"
      "COOK=Cook\n"
      "ODD=\n"
      "[titles.gr]\n"
      "PILOT=Verkehrspilot\n");
  struct TCase {
    std::string Code, Indicators, Levels, US, GR;
  };
  // The expectations show the rules. Codes are upper-cased and blanks dropped, so "cook = 7 3 ; 1"
  // gives COOK, "37", "1". Indicator digits outside 1..8 and level digits outside 1..3 are
  // dropped, and the rest are sorted and made unique: "9081;4032" gives "18" and "23", and
  // "2252;11" gives "25" and "1". The first PILOT entry wins, so 8;1 is never seen.
  const std::vector<TCase> cases{
      {"PILOT", "15", "23", "Airline Pilot", "Verkehrspilot"},
      {"COOK", "37", "1", "Cook", "Cook"},  // no German title: the US one
      {"ODD", "18", "23", "", ""},          // out-of-range digits dropped; empty title
      {"TWICE", "25", "1", "", ""},
      {"NOLEVEL", "12", "", "", ""},
      {"EMPTY", "", "", "", ""},
  };
  // Six jobs in file order: the commented key and the repeated PILOT add none.
  ASSERT_EQ(jobs.Jobs().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    const TJob& job = jobs.Jobs()[i];
    EXPECT_EQ(job.Code, c.Code);
    EXPECT_EQ(job.Indicators, c.Indicators) << c.Code;
    EXPECT_EQ(job.Levels, c.Levels) << c.Code;
    EXPECT_EQ(jobs.Title(job, "US"), c.US) << c.Code;
    EXPECT_EQ(jobs.Title(job, "GR"), c.GR) << c.Code;
    // A language with no titles section of its own, here FR, gets the US title, as GR does for a
    // code its section lacks.
    EXPECT_EQ(jobs.Title(job, "FR"), c.US) << c.Code;
  }
  // HasLevel and HasIndicator test membership in the digit strings. PILOT's levels "23" hold 2 but
  // not 1, and 0 can never be an indicator.
  EXPECT_TRUE(Find(jobs, "PILOT")->HasLevel(2));
  EXPECT_FALSE(Find(jobs, "PILOT")->HasLevel(1));
  EXPECT_TRUE(Find(jobs, "COOK")->HasIndicator(7));
  EXPECT_FALSE(Find(jobs, "COOK")->HasIndicator(0));
}

// Builds settings for a temporary installation whose start-up hook loads System/CARDAT.DAT; the
// list must then be found in the object registry.
TEST(JobFile, StartUpRegistersTheInstallationsList) {
  TTempDir dir;
  // Code page 1252, CR LF, as installed.
  dir.Write("System/CARDAT.DAT",
            "[JOBS]\r\nBAKER=7;1\r\n[TITLES.GR]\r\nBAKER=B\xE4"
            "cker\r\n");
  TConfigSource source;
  // ExePath, Argv and VantoraHome all point into the temporary folder, so start-up reads that
  // folder's files.
  source.ExePath = dir.Path() + "/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = dir.Path();
  TStartupHooks hooks;
  // The career list is loaded through this hook, which TSettings receives at construction.
  hooks.LoadCareers = &LoadCareerList;
  TSettings settings(source, hooks);
  const TJobFile* jobs = FindCareerList(settings.ObjectRegistry());
  ASSERT_NE(jobs, nullptr);
  ASSERT_EQ(jobs->Jobs().size(), 1u);
  // The title's code page 1252 byte comes back as written, with the CR LF line ends gone.
  EXPECT_EQ(jobs->Title(jobs->Jobs()[0], "GR"),
            "B\xE4"
            "cker");

  // Without the file the list is registered empty.
  TTempDir bare;
  // The bare installation has a language file but no CARDAT.DAT.
  bare.Write("System/LANG.US", "");
  source.ExePath = bare.Path() + "/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = bare.Path();
  TSettings without(source, hooks);
  // Even then a list is registered, so FindCareerList gives a pointer rather than nullptr; the
  // list is just empty.
  ASSERT_NE(FindCareerList(without.ObjectRegistry()), nullptr);
  EXPECT_TRUE(FindCareerList(without.ObjectRegistry())->Jobs().empty());
}

// --- The listing ---------------------------------------------------------------

const char* const kListFile =
    "[JOBS]\n"
    "ALPHA=1;2\n"  // names strong 1
    "BRAVO=4;2\n"  // 4 is never strong below
    "CHARLIE=26;23\n"
    "DELTA=13;12\n"
    "ECHO=2;13\n"    // not at level 2
    "FOXTROT=1;2\n"  // same fit as ALPHA: by title
    "GOLF=6;2\n"     // no title
    "HOTEL=3;2\n"
    "[TITLES.US]\n"
    "ALPHA=Zoologist\n"
    "BRAVO=Baker\n"
    "CHARLIE=Chemist\n"
    "DELTA=Dancer\n"
    "ECHO=Editor\n"
    "FOXTROT=Farmer\n"
    "HOTEL=Hatter\n";

// Job codes in listing order, so a whole ranking can be compared at once.
std::vector<std::string> Codes(const TJobListing& listing) {
  std::vector<std::string> codes;
  for (const TSuggestedJob& job : listing.Jobs) codes.push_back(job.Job->Code);
  return codes;
}

// The cases trace these rules. The strong indicators are those whose value prints as 7.00 or more,
// or else the highest ones. A job is listed when it names a strong indicator, holds the level and
// has a title in the language. Its Fit is the mean of its indicators' values. Jobs go highest fit
// first, and equal fits go by title.
TEST(JobListing, StrongIndicatorsChooseTheJobsBestFitFirst) {
  const TJobFile jobs = JobsOf(kListFile);
  struct TCase {
    const char* Name;
    Derived::TJobIndicators Values;
    int Level, MaxJobs;
    std::string Strong;
    std::vector<std::string> Codes;
  };
  // In the first case, CHARLIE (2 and 6) fits at (9.5 + 8.0) / 2 = 8.75, FOXTROT and ALPHA (1) fit
  // at 7.00 with Farmer before Zoologist, and DELTA (1 and 3) fits at 5.00. BRAVO's 4 at 6.99 is
  // not strong, ECHO lacks level 2 and GOLF has no title. In "highest", 2 and 3 tie at 6.5, which
  // gives HOTEL 6.5, DELTA 5.75 and CHARLIE 3.75.
  const std::vector<TCase> cases{
      // 1, 2 and 6 reach 7.00; 4 just misses it.
      {"strong",
       {7.0, 9.5, 3.0, 6.99, 2.0, 8.0, 1.0, 0.0},
       2,
       30,
       "126",
       {"CHARLIE", "FOXTROT", "ALPHA", "DELTA"}},
      {"at most MAXJOBS",
       {7.0, 9.5, 3.0, 6.99, 2.0, 8.0, 1.0, 0.0},
       2,
       2,
       "126",
       {"CHARLIE", "FOXTROT"}},
      {"level 3", {7.0, 9.5, 3.0, 6.99, 2.0, 8.0, 1.0, 0.0}, 3, 30, "126", {"ECHO", "CHARLIE"}},
      // None reaches 7.00: the highest, here two of them.
      {"highest",
       {5.0, 6.5, 6.5, 6.0, 2.0, 1.0, 1.0, 0.0},
       2,
       30,
       "23",
       {"HOTEL", "DELTA", "CHARLIE"}},
      // What prints as 7.00 is strong.
      {"as printed",
       {6.996, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
       2,
       30,
       "1",
       {"FOXTROT", "ALPHA", "DELTA"}},
  };
  for (const TCase& c : cases) {
    // MaxJobs cuts the sorted list, so "at most MAXJOBS" keeps the two best of the first case.
    const TJobListing listing = ListJobs(c.Values, jobs, c.Level, "US", c.MaxJobs);
    EXPECT_EQ(listing.Strong, c.Strong) << c.Name;
    EXPECT_EQ(Codes(listing), c.Codes) << c.Name;
  }
  const TJobListing first = ListJobs(cases[0].Values, jobs, 2, "US", 30);
  EXPECT_DOUBLE_EQ(first.Jobs[0].Fit, (9.5 + 8.0) / 2);
  EXPECT_EQ(first.Jobs[0].Title, "Chemist");
  // IndicatorText prints two decimals.
  EXPECT_EQ(IndicatorText(first.Jobs.back().Fit), "5.00");  // DELTA: (7 + 3) / 2
}

// With an empty job file only the indicator ranking is filled.
TEST(JobListing, IndicatorsHighestFirstEqualOnesByNumber) {
  const TJobFile none;
  const TJobListing listing =
      ListJobs({3.0, 8.25, 3.0, 10.0, 0.0, 8.25, 6.6667, 6.67}, none, 1, "US", 30);
  std::vector<int> order;
  std::vector<std::string> texts;
  for (const TRankedIndicator& ind : listing.Indicators) {
    order.push_back(ind.Indicator);
    texts.push_back(IndicatorText(ind.Value));
  }
  // Ties are judged on the printed value. Indicators 7 (6.6667) and 8 (6.67) both print 6.67, so
  // they go by number with 7 first, although 8 is larger.
  EXPECT_EQ(order, (std::vector<int>{4, 2, 6, 7, 8, 1, 3, 5}));
  EXPECT_EQ(texts, (std::vector<std::string>{"10.00", "8.25", "8.25", "6.67", "6.67", "3.00",
                                             "3.00", "0.00"}));
  // Strong lists the indicators at 7.00 or more in number order, not rank order, so 4, 2, 6
  // becomes "246".
  EXPECT_EQ(listing.Strong, "246");
  EXPECT_TRUE(listing.Jobs.empty());
}

// --- The pages -------------------------------------------------------------------

const std::vector<std::string> kOptions{
    "SECTIONKEY=JOBLIST", "SECTIONTYPE=JOBLIST", "SECTIONHEADER=1Jobs", "INTRO=1AboutJobs",
    "PAR1=IntroText",     "NEWSTYLE=TRUE",       "LEVEL1=LevelOne",     "LEVEL2=LevelTwo",
    "LEVEL3=LevelThree",  "JI2=Persuading",      "JOBHEAD=JobHead",     "COLJOB=JobCol",
    "NOJOBS=NoneFound"};

// A respondent whose natural graph (II) plots D I S C at 90, 20, 15, 50 and
// whose adapted graph (I) plots them the other way round.
void SetRespondent(TSectionRig& rig, int program = 11) {
  // Program defaults to 11; PrintJobList chooses its variants partly from it.
  rig.report.Respondent.Program = program;
  rig.report.Respondent.InstrumentSet = 5;
  // Without DISC results no job page is printed at all.
  rig.report.Respondent.HasDisc = true;
  rig.report.Respondent.Graphs.Graphs[1].Position = {90, 20, 15, 50};
  rig.report.Respondent.Graphs.Graphs[0].Position = {15, 50, 90, 20};
  rig.report.Person.FullName = "James Carter";
}

// The set of pages on which some text contains word as a substring.
std::set<int64_t> PagesOf(const TSectionRig& rig, const std::string& word) {
  std::set<int64_t> pages;
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Text.find(word) != std::string::npos) pages.insert(t.Page);
  }
  return pages;
}

// The variants "31" come out in level order. Each variant takes an introduction page followed by
// its list page: level 1 on pages 1 and 2, level 3 on pages 3 and 4. Level 2 was not asked for.
TEST(JobListPage, EachVariantHasItsIntroductionAndListFromGraphII) {
  TSectionRig rig;
  SetRespondent(rig);
  rig.Load(kOptions, "]\n");
  // These are the same graph II positions as in SetRespondent, so the expected ranking matches
  // what the pages use.
  const Derived::TJobIndicators values = Derived::JobIndicators({90, 20, 15, 50});
  // Every job names every indicator at both levels: all are listed.
  const TJobFile jobs =
      JobsOf("[JOBS]\nONE=12345678;13\nTWO=1;3\n[TITLES.US]\nONE=FirstJob\nTWO=SecondJob\n");
  PrintJobListVariants(rig.report, jobs, "31");

  EXPECT_EQ(rig.Pages(), 4);
  EXPECT_EQ(PagesOf(rig, "AboutJobs"), (std::set<int64_t>{1, 3}));
  EXPECT_EQ(PagesOf(rig, "IntroText"), (std::set<int64_t>{1, 3}));
  EXPECT_EQ(PagesOf(rig, "LevelOne"), std::set<int64_t>{2});
  EXPECT_EQ(PagesOf(rig, "LevelThree"), std::set<int64_t>{4});
  EXPECT_TRUE(PagesOf(rig, "LevelTwo").empty());
  EXPECT_EQ(PagesOf(rig, "James Carter"), (std::set<int64_t>{2, 4}));
  // The section's own options are in force again afterwards.
  EXPECT_EQ(rig.report.GetOption("SECTIONHEADER", ""), "1Jobs");

  // The eight values of graph II, highest first, on each list page.
  const TJobListing listing = ListJobs(values, jobs, 1, "US", 30);
  std::vector<std::string> expected;
  for (const TRankedIndicator& ind : listing.Indicators)
    expected.push_back(IndicatorText(ind.Value));
  // Values stand left of the bars; the fits of the jobs at the right edge.
  const std::regex value(R"(\d+\.\d\d)");
  std::vector<std::string> printed;
  for (const TSectionRig::TText& t : rig.Texts()) {
    // Only page 2 is read, and only texts with x below 5000, so the job fits printed at the right
    // edge are not taken for indicator values.
    if (t.Page == 2 && t.X < 5000 && std::regex_match(t.Text, value)) printed.push_back(t.Text);
  }
  EXPECT_EQ(printed, expected);
  EXPECT_TRUE(rig.Find("Persuading").has_value());

  // Level 1 lists ONE only; level 3 lists both, the better fit first.
  EXPECT_EQ(PagesOf(rig, "FirstJob"), (std::set<int64_t>{2, 4}));
  EXPECT_EQ(PagesOf(rig, "SecondJob"), std::set<int64_t>{4});
  // Row positions on page 4 must follow the order ListJobs gives at level 3, whichever job it puts
  // first.
  const std::vector<std::string> level3 = Codes(ListJobs(values, jobs, 3, "US", 30));
  int64_t firstY = 0, secondY = 0;
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Page != 4) continue;
    if (t.Text == "FirstJob") firstY = t.Y;
    if (t.Text == "SecondJob") secondY = t.Y;
  }
  EXPECT_EQ(firstY < secondY, level3.front() == "ONE");
}

// PrintJobList reads the career list from the ProgramDir's System folder itself. The variants
// printed depend on the program, the variant string and the respondent's education.
TEST(JobListPage, VariantsComeFromProgramJobAndEducation) {
  TTempDir dir;
  dir.Write("System/CARDAT.DAT", "[JOBS]\r\nONE=12345678;123\r\n[TITLES.US]\r\nONE=FirstJob\r\n");
  struct TCase {
    int Program;
    std::string JobVariants;
    int Education;
    std::vector<std::string> Levels;
  };
  // For example, program 11 with no variant string follows education: 13 gives levels 1 and 3, and
  // 0 gives none. A string "2" wins over education 13.
  const std::vector<TCase> cases{
      {311, "3", 0, {"LevelOne", "LevelTwo"}},
      {34, "", 0, {"LevelOne", "LevelTwo", "LevelThree"}},
      {11, "", 13, {"LevelOne", "LevelThree"}},
      {11, "2", 13, {"LevelTwo"}},
      {11, "x", 1, {"LevelThree"}},
      {11, "", 0, {}},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    rig.report.Context.ProgramDir = dir.Path() + "/";
    SetRespondent(rig, c.Program);
    rig.report.Respondent.Education = c.Education;
    rig.Load(kOptions, "]\n");
    PrintJobList(rig.report, c.JobVariants);
    std::vector<std::string> levels;
    for (const TSectionRig::TText& t : rig.Texts()) {
      if (t.Text.starts_with("Level")) levels.push_back(t.Text);
    }
    EXPECT_EQ(levels, c.Levels) << c.Program << " " << c.JobVariants << " " << c.Education;
    // Two pages per variant: an introduction and a list.
    EXPECT_EQ(rig.Pages(), static_cast<int64_t>(2 * c.Levels.size())) << c.Program;
    // ONE holds all three levels and every indicator, so it is on each list page.
    EXPECT_EQ(PagesOf(rig, "FirstJob").size(), c.Levels.size()) << c.Program;
  }
}

TEST(JobListPage, NothingWithoutCountsAndAWordWithoutJobs) {
  const TJobFile jobs = JobsOf("[JOBS]\nONE=1;2\n[TITLES.US]\nONE=FirstJob\n");
  TSectionRig without;
  SetRespondent(without);
  without.report.Respondent.HasDisc = false;
  without.Load(kOptions, "]\n");
  PrintJobListVariants(without.report, jobs, "123");
  // Without DISC results not even the requested variants' introductions appear.
  EXPECT_EQ(without.Pages(), 0);

  TSectionRig rig;
  SetRespondent(rig);
  rig.Load(kOptions, "]\n");
  // ONE is at level 2 only, so the level 1 list finds nothing. The NOJOBS text stands in place of
  // the list, with no column head.
  PrintJobListVariants(rig.report, jobs, "1");
  EXPECT_EQ(rig.Pages(), 2);
  EXPECT_EQ(PagesOf(rig, "NoneFound"), std::set<int64_t>{2});
  EXPECT_TRUE(PagesOf(rig, "JobCol").empty());
}

// Thirty jobs, all at level 1 with every indicator, on a short rig page, so the list must break.
TEST(JobListPage, ALongListGoesOnOverThePageWithItsColumnHeads) {
  std::string file = "[JOBS]\n";
  std::string titles = "[TITLES.US]\n";
  for (int n = 10; n < 40; ++n) {
    file += "J" + std::to_string(n) + "=12345678;1\n";
    titles += "J" + std::to_string(n) + "=Title" + std::to_string(n) + "\n";
  }
  const TJobFile jobs = JobsOf(file + titles);
  TSectionRig rig(0, 20);
  SetRespondent(rig);
  rig.Load(kOptions, "]\n");
  PrintJobListVariants(rig.report, jobs, "1");

  ASSERT_GE(rig.Pages(), 3);
  std::set<std::string> listed;
  for (const TSectionRig::TText& t : rig.Texts()) {
    if (t.Text.starts_with("Title")) {
      // Each title appears once, so nothing is repeated or lost across the break, and no text
      // passes the bottom margin.
      EXPECT_TRUE(listed.insert(t.Text).second) << t.Text;
    }
    EXPECT_LE(t.Y, rig.device.BottomMargin) << t.Text;
  }
  EXPECT_EQ(listed.size(), 30u);
  std::set<int64_t> listPages = PagesOf(rig, "Title");
  // The column head is repeated on exactly the pages that carry titles.
  EXPECT_EQ(PagesOf(rig, "JobCol"), listPages);

  TSectionRig few(0, 20);
  SetRespondent(few);
  std::vector<std::string> options = kOptions;
  // MAXJOBS from the section options caps the listed rows at 5.
  options.push_back("MAXJOBS=5");
  few.Load(options, "]\n");
  PrintJobListVariants(few.report, jobs, "1");
  int rows = 0;
  for (const TSectionRig::TText& t : few.Texts()) {
    rows += t.Text.starts_with("Title") ? 1 : 0;
  }
  EXPECT_EQ(rows, 5);
}

}  // namespace
}  // namespace report
