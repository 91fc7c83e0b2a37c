// The wizard's route rules: the pages Next walks and Back walks back for
// every entry path and choice, and the records the wizard saves.

#include "records/WizFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/CrcU.h"
#include "records/ScoreBlock.h"
#include "records/Seams.h"

namespace {

using recordtest::TFixedNow;
using recordtest::TScriptedRandom;

// ------------------------------------------------------------------ routes

struct TRouteCase {
  const char* Name;
  TWizRoute Route;
  std::vector<int> Pages;  // from page 1 to page 5
};

// The present and ideal flags default to false, so only path 5 cases need to spell them out.
// Route(5, true) is the case with neither flag set.
TWizRoute Route(int path, bool respond, bool present = false, bool ideal = false) {
  return TWizRoute{path, respond, present, ideal};
}

const std::vector<TRouteCase>& RouteCases() {
  // The function-local static builds the table once, on the first call. Both route tests share it,
  // and the returned reference stays valid for the rest of the run.
  static const std::vector<TRouteCase> cases = {
      {"ORB responding", Route(1, true), {1, 2, 6, 3, 7, 8, 9, 4, 5}},
      {"ORB scores", Route(1, false), {1, 2, 3, 10, 4, 5}},
      {"RHO responding", Route(2, true), {1, 2, 11, 3, 12, 13, 4, 5}},
      {"RHO scores", Route(2, false), {1, 2, 3, 14, 4, 5}},
      // TEK and AXIO are always answered, whatever the route says.
      {"TEK", Route(3, false), {1, 3, 15, 16, 17, 4, 5}},
      {"HAB responding", Route(4, true), {1, 18, 19, 3, 20, 21, 4, 5}},
      {"HAB scores", Route(4, false), {1, 18, 19, 3, 22, 4, 5}},
      {"ORB+HAB responding, no HAB", Route(5, true), {1, 23, 24, 6, 3, 7, 8, 9, 4, 5}},
      {"ORB+HAB responding, present",
       Route(5, true, true, false),
       {1, 23, 24, 6, 3, 7, 8, 9, 25, 26, 27, 4, 5}},
      {"ORB+HAB responding, only ideal skips 26 and 27",
       Route(5, true, false, true),
       {1, 23, 24, 6, 3, 7, 8, 9, 25, 29, 30, 4, 5}},
      {"ORB+HAB responding, both",
       Route(5, true, true, true),
       {1, 23, 24, 6, 3, 7, 8, 9, 25, 26, 27, 29, 30, 4, 5}},
      {"ORB+HAB scores, no HAB", Route(5, false), {1, 23, 24, 3, 10, 4, 5}},
      {"ORB+HAB scores, present", Route(5, false, true, false), {1, 23, 24, 3, 10, 28, 4, 5}},
      {"ORB+HAB scores, only ideal", Route(5, false, false, true), {1, 23, 24, 3, 10, 31, 4, 5}},
      {"ORB+HAB scores, both", Route(5, false, true, true), {1, 23, 24, 3, 10, 28, 31, 4, 5}},
      {"ORB+RHO responding", Route(6, true), {1, 2, 6, 11, 3, 7, 8, 9, 12, 13, 4, 5}},
      {"ORB+RHO scores", Route(6, false), {1, 2, 3, 10, 14, 4, 5}},
      {"ORB with role responding", Route(7, true), {1, 2, 6, 3, 7, 8, 9, 4, 5}},
      {"ORB with role scores", Route(7, false), {1, 2, 3, 10, 4, 5}},
      {"GAM1 responding", Route(8, true), {1, 2, 3, 32, 33, 4, 5}},
      {"GAM1 scores", Route(8, false), {1, 2, 3, 34, 4, 5}},
      {"GAM1+RHO (9) responding", Route(9, true), {1, 2, 3, 32, 33, 12, 13, 4, 5}},
      {"GAM1+RHO (9) scores", Route(9, false), {1, 2, 3, 34, 14, 4, 5}},
      // Page 37 does not exist: path 10 goes on to the RHO pages like path 9.
      {"GAM1+RHO (10) responding", Route(10, true), {1, 2, 3, 32, 33, 12, 13, 4, 5}},
      {"GAM1+RHO (10) scores never reach a missing page",
       Route(10, false),
       {1, 2, 3, 34, 14, 4, 5}},
      {"ORB4 responding", Route(11, true), {1, 2, 38, 3, 39, 40, 41, 4, 5}},
      {"ORB4 scores", Route(11, false), {1, 2, 3, 42, 4, 5}},
      {"ORB4+RHO responding", Route(12, true), {1, 2, 38, 11, 3, 39, 40, 41, 12, 13, 4, 5}},
      {"ORB4+RHO scores", Route(12, false), {1, 2, 3, 42, 14, 4, 5}},
      {"AXIO", Route(13, false), {1, 3, 43, 44, 4, 5}},
  };
  return cases;
}

// Back from the last page returns through `pages` in reverse, one page at a time.
void ExpectBackWalksBack(const std::vector<int>& pages) {
  // Pushing every page rebuilds the history as Next would have left it on the last page of the
  // row.
  TWizHistory history;
  for (int page : pages) history.Push(page);
  ASSERT_EQ(history.Current(), pages.back());
  // The loop walks i down from the last index. At each step Previous must show pages[i-1] and Pop
  // must return that same page as the new current one, so Previous never changes the history. For
  // {1, 2, 3} this gives Previous 2, Pop 2, Previous 1, Pop 1.
  for (std::size_t i = pages.size() - 1; i > 0; --i) {
    EXPECT_EQ(history.Previous(), pages[i - 1]);
    EXPECT_EQ(history.Pop(), pages[i - 1]);
  }
  // Once only the first page is left, Back has nowhere to go, and both Previous and Pop report 0.
  EXPECT_EQ(history.Previous(), 0) << "Back left the wizard's first page";
  EXPECT_EQ(history.Pop(), 0);
  EXPECT_EQ(history.Pop(), 0) << "popping an empty history";
}

TEST(WizRoute, NextWalksEveryPathAndBackWalksItBack) {
  for (const TRouteCase& c : RouteCases()) {
    SCOPED_TRACE(c.Name);
    // Each row is checked forward first, as a whole vector, so a wrong order or a repeated page
    // fails. The same row is then walked backward as a history.
    EXPECT_EQ(PageSequence(c.Route, WizPage::kReportType), c.Pages);
    ExpectBackWalksBack(c.Pages);
  }
}

TEST(WizRoute, ASingleProgramStartsAfterPageOneAndBackNeverReturnsThere) {
  // The catalogue offers one program: the wizard starts where page 1 would lead.
  for (const TRouteCase& c : RouteCases()) {
    SCOPED_TRACE(c.Name);
    // The test then expects `first` to equal the row's second page: 2 for path 1, 3 for TEK and 18
    // for HAB.
    const int first = NextPage(WizPage::kReportType, c.Route);
    const std::vector<int> pages = PageSequence(c.Route, first);
    EXPECT_EQ(pages, std::vector<int>(c.Pages.begin() + 1, c.Pages.end()));
    // The history starts at `first`, so Back from it yields 0 and page 1 is never reached.
    ExpectBackWalksBack(pages);
  }
}

TEST(WizRoute, NextNeverLeadsToAMissingPage) {
  // This counts the transitions that lead somewhere, so the test also fails if NextPage returned 0
  // for everything and passed the existence checks without testing them.
  int leads = 0;
  // Paths -1, 0, 14 and 15 and pages -1, 0, 46 and 47 lie outside the ranges the table uses; they
  // probe how NextPage handles input it does not know.
  for (int path = -1; path <= 15; ++path) {
    for (const bool respond : {false, true}) {
      for (const bool present : {false, true}) {
        for (const bool ideal : {false, true}) {
          const TWizRoute route = Route(path, respond, present, ideal);
          for (int page = -1; page <= 47; ++page) {
            const int next = NextPage(page, route);
            EXPECT_TRUE(next == 0 || WizPage::Exists(next))
                << "path " << path << " page " << page << " -> " << next;
            // An unknown page, or a path outside 1..13, must yield 0 rather than some guessed
            // page.
            if (!WizPage::Exists(page) || path < 1 || path > 13) {
              EXPECT_EQ(next, 0) << "path " << path << " page " << page;
            }
            leads += next != 0;
          }
          if (path >= 1 && path <= 13) {
            // Every path ends on page 5 without visiting a page twice.
            std::vector<int> pages = PageSequence(route, WizPage::kReportType);
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(pages.back(), WizPage::kDoMore) << "path " << path;
            // After sorting, adjacent_find returns end only when no two neighbours are equal, that
            // is, when the path visits no page twice.
            std::sort(pages.begin(), pages.end());
            EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end())
                << "path " << path;
          }
        }
      }
    }
  }
  EXPECT_GT(leads, 0);
  // The page numbers themselves: 1..34 and 38..45.
  int count = 0;
  // The range -5..50 reaches below, above and into the gap. 34 pages in 1..34 plus 8 in 38..45
  // makes 42.
  for (int page = -5; page <= 50; ++page) count += WizPage::Exists(page);
  EXPECT_EQ(count, 42);
  EXPECT_FALSE(WizPage::Exists(37));
  // Page 5 ends every sequence, so Next from it leads nowhere.
  EXPECT_EQ(NextPage(WizPage::kDoMore, Route(1, true)), 0);
}

TEST(WizRoute, EditModeVisitsTheFramesPagesThatNewModeVisits) {
  struct TEdit {
    TWizRoute Route;
    std::vector<int> Frames;
  };
  // Every edit case marks the route as responding. The present and ideal flags change the frames
  // pages only on path 5.
  const std::vector<TEdit> cases = {
      {Route(1, true), {9}},
      {Route(2, true), {13}},
      {Route(3, true), {17}},
      {Route(4, true), {21}},
      {Route(5, true), {9}},
      {Route(5, true, true, false), {9, 27}},
      {Route(5, true, false, true), {9, 30}},
      {Route(5, true, true, true), {9, 27, 30}},
      {Route(6, true), {9, 13}},
      {Route(7, true), {9}},
      {Route(8, true), {33}},
      {Route(9, true), {33, 13}},
      {Route(10, true), {33, 13}},
      {Route(11, true), {41}},
      {Route(12, true), {41, 13}},
      {Route(13, true), {44}},
  };
  for (const TEdit& c : cases) {
    SCOPED_TRACE("path " + std::to_string(c.Route.Path) + (c.Route.HABPresent ? " present" : "") +
                 (c.Route.HABIdeal ? " ideal" : ""));
    std::vector<int> walked;
    // The check walked.size() < 8 stops the loop if EditNextFramesPage ever cycles; no case
    // expects more than three pages.
    for (int page = FirstFramesPage(c.Route); page != 0 && walked.size() < 8;
         page = EditNextFramesPage(page, c.Route)) {
      walked.push_back(page);
    }
    EXPECT_EQ(walked, c.Frames);
    // The same frames pages, in the same order, as a new respondent answers them.
    std::vector<int> answered;
    for (int page : PageSequence(c.Route, WizPage::kReportType)) {
      // Filtering the new-mode sequence through IsFrames gives the list to compare against. For
      // path 5 with both flags it gives 9, 27, 30, in that order.
      if (WizPage::IsFrames(page)) answered.push_back(page);
    }
    EXPECT_EQ(answered, c.Frames);
  }
  // Path 0 has no route, so there is no frames page to start from.
  EXPECT_EQ(FirstFramesPage(Route(0, true)), 0);
}

TEST(WizRoute, AxioWarningsWalkTheInconsistentProfilesBothWays) {
  // The vector holds the profile numbers that get warnings. After(list, 0) gives the first of
  // them. A result of 0 means the walk has run past either end.
  const std::vector<int> two{2, 4};
  EXPECT_EQ(AxioWarningAfter(two, 0), 2);
  EXPECT_EQ(AxioWarningAfter(two, 2), 4);
  EXPECT_EQ(AxioWarningAfter(two, 4), 0) << "after the last warning comes page 4";
  EXPECT_EQ(AxioWarningBefore(two, 4), 2);
  EXPECT_EQ(AxioWarningBefore(two, 2), 0) << "before the first warning is the frames page";
  EXPECT_EQ(AxioWarningAfter({}, 0), 0);
  // For a profile in the middle, After and Before return its neighbours: after 1 comes 2, and
  // before 3 comes 2.
  EXPECT_EQ(AxioWarningAfter({1, 2, 3, 4}, 1), 2);
  EXPECT_EQ(AxioWarningBefore({1, 2, 3, 4}, 3), 2);
  // From the warning page, Next goes on to kPrintSave.
  EXPECT_EQ(NextPage(WizPage::kAxioWarning, Route(13, true)), WizPage::kPrintSave);
}

// ------------------------------------------------------------------ records

TEST(WizRecord, ClassificationNumbersAreRefusedOutsideTheFieldNeverWrapped) {
  struct TCase {
    const char* Typed;
    std::optional<int16_t> Expected;
  };
  // An expected 0 means the text is accepted as zero: blank, non-numeric, partly numeric, a bare
  // sign or a decimal. nullopt means the number is refused as outside int16_t. Spaces around the
  // digits and a leading + are accepted.
  const TCase cases[] = {
      {"", int16_t{0}},
      {"   ", int16_t{0}},
      {"abc", int16_t{0}},
      {"12abc", int16_t{0}},
      {"-", int16_t{0}},
      {"1.5", int16_t{0}},
      {" 42 ", int16_t{42}},
      {"+7", int16_t{7}},
      {"-32768", int16_t{-32768}},
      {"32767", int16_t{32767}},
      {"32768", std::nullopt},
      {"65536", std::nullopt},  // would wrap to 0
      {"-32769", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ClassificationNumber(c.Typed), c.Expected) << "'" << c.Typed << "'";
  }
}

// Both values are date-time stamps handed to TFixedNow. kEdited is the later one, which the edit
// test uses to stamp LastEdited.
constexpr double kCreated = 46000.25;  // 2025-12-09 06:00
constexpr double kEdited = 46010.5;

// Fixed answers: ORB item i picks word (i mod 4)+1 as most and the next one as
// least; ranked items rotate the ranks by the item number.
void Answer(TInstrumentBlock& block) {
  for (TScoreBase* holder : block.Holders()) {
    const int positions = holder->PositionCount();
    for (int item = 1; item <= holder->ItemCount(); ++item) {
      // Two-position holders get a most/least pair that never matches. Item 1 gets 2 and 3, and
      // item 3 gets 4 and 1.
      if (positions == 2) {
        ASSERT_TRUE(holder->SetAnswer(item, 1, item % 4 + 1));
        ASSERT_TRUE(holder->SetAnswer(item, 2, (item + 1) % 4 + 1));
        continue;
      }
      // Other holders get a rotation. With four positions, item 1 gets 3, 4, 1, 2, so each rank is
      // used exactly once.
      for (int p = 1; p <= positions; ++p) {
        ASSERT_TRUE(holder->SetAnswer(item, p, (p + item) % positions + 1));
      }
    }
    // AllComplete confirms that the fill covered every item of every holder.
    ASSERT_TRUE(holder->AllComplete());
  }
}

// The 30 seeds of a record made while the platform's random source returns
// `unit`: the generator started at trunc(unit * 32767), each draw the next
// value of s -> s * 179 mod 32771 that stays within 1..32767.
std::vector<int16_t> ExpectedSeeds(double unit) {
  // For unit 0.5, s starts at 16383. The first draw is 16383 * 179 mod 32771 = 15938, and since
  // that is within range it becomes the first seed.
  long long s = static_cast<long long>(unit * 32767);
  std::vector<int16_t> seeds;
  while (seeds.size() < 30) {
    do {
      // A draw above 32767 is thrown away and the generator draws again. A draw of exactly 32767
      // is stored as 32766.
      s = s * 179 % 32771;
    } while (s > 32767);
    seeds.push_back(static_cast<int16_t>(s == 32767 ? 32766 : s));
  }
  return seeds;
}

TWizRespondent Respondent() {
  TWizRespondent r;
  // The padding with spaces and a tab checks that composing trims both ends of each field. DeptNo
  // "x" checks that text which is not a number is stored as 0.
  r.FirstName = "  Ann \t";
  r.LastName = " Example ";
  r.Company = " Acme Ltd ";
  r.Position = "Buyer  ";
  r.SearchCodes = " AB ";
  r.CompanyNo = " 12 ";
  r.DeptNo = "x";
  r.Male = false;
  r.IncludeInStatistics = true;
  return r;
}

TEST(WizRecord, ANewRecordCarriesEveryCreatingStep) {
  struct TCase {
    const char* Name;
    int Set;
    int16_t ProgNo;
    bool Respond;
    uint8_t BlockType;
  };
  const TCase cases[] = {
      {"ORB answered", 1, 10, true, 1},
      {"RHO from direct scores", 2, 20, false, 1},
  };
  // TFixedNow pins the clock for this scope, so DateTime and LastEdited both come out as kCreated.
  const TFixedNow now(kCreated);
  const TRecID tag{7, 9};
  const TRecID user{3, 4};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Because the second value, 0.5, is the one used, the seeds must match ExpectedSeeds(0.5).
    const TScriptedRandom random({0.0, 0.5});  // 0 is refused: the generator asks again
    TInstrumentBlock block(c.Set);
    if (c.Respond) {
      Answer(block);
    } else {
      ASSERT_NE(block.RHO(), nullptr);
      // These are six direct totals. The fifth, 60, is read back later at kRHOScores + 4.
      const int totals[6] = {40, 30, 50, 20, 60, 52};
      for (int n = 1; n <= 6; ++n) block.RHO()->SetDirect(n, totals[n - 1]);
      ASSERT_TRUE(block.RHO()->DirectValid());
    }
    const std::optional<TRecImage> image =
        ComposeNewRecord(c.ProgNo, block, c.Respond, Respondent(), tag,
                         c.Respond ? std::optional<TRecID>(user) : std::nullopt);
    ASSERT_TRUE(image);

    // A new record has a zero header and an empty RecID. The edit test below gives the record an
    // ID later, with SetRecID.
    EXPECT_EQ(image->U32(RecOffset::kHeader), 0u);
    EXPECT_EQ(image->RecID(), TRecID{});
    EXPECT_EQ(image->Kind(), kKindRespondent);
    EXPECT_EQ(image->ProgNo(), c.ProgNo);
    EXPECT_EQ(image->BlockType(), c.BlockType);
    std::vector<int16_t> seeds;
    for (int i = 0; i < kSeedCount; ++i) seeds.push_back(image->Seed(i));
    EXPECT_EQ(seeds, ExpectedSeeds(0.5));
    EXPECT_EQ(image->DateTime(), TStamp::FromDateTime(kCreated));
    EXPECT_EQ(image->LastEdited(), image->DateTime());
    // Answered records carry both kStatusResponded and kStatusIncludeInStatistics. Scores-only
    // records carry just the statistics flag, which comes from IncludeInStatistics.
    EXPECT_EQ(image->Status(), (c.Respond ? kStatusResponded : 0) | kStatusIncludeInStatistics);
    EXPECT_EQ(image->Creator(), c.Respond ? user : TRecID{});
    EXPECT_EQ(image->TagID(), tag);
    EXPECT_EQ(image->FirstName(), "Ann");
    EXPECT_EQ(image->LastName(), "Example");
    EXPECT_EQ(image->Company(), "Acme Ltd");
    EXPECT_EQ(image->Position(), "Buyer");
    EXPECT_EQ(image->SearchCodes(), "AB");
    EXPECT_EQ(image->CompanyNo(), 12);
    EXPECT_EQ(image->DeptNo(), 0) << "not a number counts 0";
    EXPECT_EQ(image->Sex(), 0);
    EXPECT_TRUE(CrcU::VerifyRecord(*image));

    // The block is exactly what the holders write for this program.
    TRecImage expected;
    expected.SetProgNo(c.ProgNo);
    ASSERT_TRUE(block.Write(expected, c.Respond));
    EXPECT_TRUE(std::equal(expected.Bytes().begin() + RecOffset::kBlock, expected.Bytes().end(),
                           image->Bytes().begin() + RecOffset::kBlock));
    if (!c.Respond) {
      EXPECT_EQ(image->U8(BlockOffset::kRHOAnswers), 0) << "scores only: no answers stored";
      EXPECT_EQ(image->U8(BlockOffset::kRHOScores + 4), 60);
    } else {
      EXPECT_NE(image->U8(BlockOffset::kORBAnswers), 0);
    }
  }
}

TEST(WizRecord, NothingIsComposedThatCouldNotBeStoredFaithfully) {
  const TFixedNow now(kCreated);
  const TInstrumentBlock orb(1);
  TWizRespondent wrapped = Respondent();
  // 40000 does not fit in int16_t, so composing must fail rather than store a wrapped number. The
  // same holds for -40000 in DeptNo.
  wrapped.CompanyNo = "40000";
  EXPECT_FALSE(ComposeNewRecord(10, orb, true, wrapped, {}, std::nullopt));
  wrapped = Respondent();
  wrapped.DeptNo = "-40000";
  EXPECT_FALSE(ComposeNewRecord(10, orb, true, wrapped, {}, std::nullopt));
  // A block built for set 10 cannot be composed. The edit test ends by checking that the same set
  // makes ApplyEditedAnswers throw.
  const TInstrumentBlock noLayout(10);
  EXPECT_FALSE(ComposeNewRecord(10, noLayout, true, Respondent(), {}, std::nullopt));
  TWizRespondent male = Respondent();
  male.Male = true;
  // Male maps to Sex 1. A scores-only record with no tag and no creator still composes.
  const std::optional<TRecImage> image = ComposeNewRecord(10, orb, false, male, {}, std::nullopt);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Sex(), 1);
}

TEST(WizRecord, EditedAnswersAreWrittenBackStampedAndWinTheMerge) {
  TRecImage stored;
  TInstrumentBlock block(6);
  {
    // The inner scope ends the creation clock before the edit installs a later one.
    const TFixedNow created(kCreated);
    Answer(block);
    std::optional<TRecImage> image =
        ComposeNewRecord(60, block, true, Respondent(), TRecID{7, 9}, TRecID{3, 4});
    ASSERT_TRUE(image);
    stored = *image;
    stored.SetRecID({0x11, 0x22});  // as the database assigned it
    // SealRecord runs after SetRecID so that the stored copy verifies with its new ID.
    CrcU::SealRecord(stored);
  }

  // The edit mode loads the record and changes the first ORB item.
  TInstrumentBlock edited(6);
  ASSERT_TRUE(edited.Read(stored));
  const int most = edited.ORBAny()->GetAnswer(1, 1);
  const int least = edited.ORBAny()->GetAnswer(1, 2);
  // Swapping most and least on item 1 changes the answers and still leaves a valid pair.
  ASSERT_TRUE(edited.ORBAny()->SetAnswer(1, 1, least));
  ASSERT_TRUE(edited.ORBAny()->SetAnswer(1, 2, most));

  TRecImage image = stored;
  {
    const TFixedNow later(kEdited);
    // The checks below show what ApplyEditedAnswers must do. It rewrites the block, adds
    // kStatusAnswersEdited and stamps LastEdited with the current clock. It keeps the creation
    // time, RecID, creator, tag and seeds unchanged.
    ApplyEditedAnswers(image, edited);
  }
  EXPECT_TRUE(image.TestStatus(kStatusAnswersEdited));
  EXPECT_EQ(image.Status(), stored.Status() | kStatusAnswersEdited);
  EXPECT_EQ(image.LastEdited(), TStamp::FromDateTime(kEdited));
  EXPECT_EQ(image.DateTime(), stored.DateTime());
  EXPECT_EQ(image.RecID(), stored.RecID());
  EXPECT_EQ(image.Creator(), stored.Creator());
  EXPECT_EQ(image.TagID(), stored.TagID());
  for (int i = 0; i < kSeedCount; ++i) EXPECT_EQ(image.Seed(i), stored.Seed(i));
  EXPECT_TRUE(CrcU::VerifyRecord(image));
  // The edited copy's later LastEdited must make it replace the stored copy.
  EXPECT_TRUE(IncomingReplacesStored(image, stored)) << "another station's copy would win";

  TInstrumentBlock back(6);
  ASSERT_TRUE(back.Read(image));
  EXPECT_EQ(back.ORBAny()->GetAnswer(1, 1), least);
  EXPECT_EQ(back.ORBAny()->GetAnswer(1, 2), most);
  // Item 2 was never touched, so it must read back exactly as it was loaded.
  EXPECT_EQ(back.ORBAny()->GetAnswer(2, 1), edited.ORBAny()->GetAnswer(2, 1));

  EXPECT_THROW(ApplyEditedAnswers(image, TInstrumentBlock(10)), std::invalid_argument);
}

}  // namespace
