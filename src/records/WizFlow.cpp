/*
 * Works out the page order of the new-report wizard from a route (path 1..13, the respond choice
 * and the two HAB flags) and turns what the wizard gathered into a respondent record image.
 * NextPage is the single routing rule: PageSequence walks it from a start page, and
 * EditNextFramesPage chains only the questionnaire pages when answers are edited. TWizHistory
 * keeps the pages visited so that Back can return along them. ComposeNewRecord trims and parses
 * the typed fields and hands them to MakeRespondentRecord, with the instrument block's Write as
 * the hook. ApplyEditedAnswers rewrites that block in an existing image, then stamps and seals it.
 */
#include "records/WizFlow.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/Clock.h"
#include "records/CrcU.h"

// ---------------------------------------------------------------- WizPage

namespace WizPage {

bool Exists(int page) {
  // Pages are treated as two numeric ranges; a number between or outside them is not a page, and
  // NextPage gives 0 for it.
  return (page >= kReportType && page <= kGAM1Scores) ||
         (page >= kORB4Intro && page <= kAxioWarning);
}

// Nine frames pages against seven direct-scores pages: TEK and Axio have frames but no
// direct-scores page.
bool IsFrames(int page) {
  switch (page) {
    case kORBFrames:
    case kRHOFrames:
    case kTEKFrames:
    case kHABFrames:
    case kEnvPresentFrames:
    case kEnvIdealFrames:
    case kGAM1Frames:
    case kORB4Frames:
    case kAxioFrames:
      return true;
    default:
      return false;
  }
}

bool IsDirectScores(int page) {
  switch (page) {
    case kORBScores:
    case kRHOScores:
    case kHABScores:
    case kEnvPresentScores:
    case kEnvIdealScores:
    case kGAM1Scores:
    case kORB4Scores:
      return true;
    default:
      return false;
  }
}

}  // namespace WizPage

// ---------------------------------------------------------------- the route

namespace {

using namespace WizPage;

// Paths by their first questionnaire.
bool IsORBPath(int path) {
  return path == 1 || path == 5 || path == 6 || path == 7;
}
bool IsGAM1Path(int path) {
  return path == 8 || path == 9 || path == 10;
}
bool IsORB4Path(int path) {
  return path == 11 || path == 12;
}
// Paths whose second questionnaire is RHO. Paths 9 and 10 (GAM1 with RHO) go
// on to RHO like paths 6 and 12; no page exists for any other continuation.
bool HasSecondRHO(int path) {
  return path == 6 || path == 9 || path == 10 || path == 12;
}
bool HABSelected(const TWizRoute& route) {
  return route.HABPresent || route.HABIdeal;
}

// Paths 3 and 13 always go through their questionnaire, whatever the respond choice.
bool Responds(const TWizRoute& route) {
  return route.Respond || AlwaysResponds(route.Path);
}

// The page after the path's first questionnaire, or after its direct scores.
int AfterFirstQuestionnaire(const TWizRoute& route, bool responded) {
  // Path 6 answered gives kRHOInstructions and unanswered gives kRHOScores; path 5 with only
  // HABIdeal and no answers gives kEnvIdealScores.
  if (HasSecondRHO(route.Path)) return responded ? kRHOInstructions : kRHOScores;
  if (route.Path == 5 && HABSelected(route)) {
    if (responded) return kEnvInstructions;
    return route.HABPresent ? kEnvPresentScores : kEnvIdealScores;
  }
  return kPrintSave;
}

int AfterReportType(int path) {
  // Paths 3 and 13 skip the how-to-enter page because they always respond; 4 and 5 reach the name
  // page through their own HAB or environment pages.
  switch (path) {
    case 3:
    case 13:
      return kNameGender;
    case 4:
      return kHABReportTypes;
    case 5:
      return kSelectInsts;
    default:
      return kHowToEnter;
  }
}

int AfterHowToEnter(const TWizRoute& route) {
  if (!Responds(route)) return kNameGender;
  if (IsORBPath(route.Path)) return kORBIntro;
  if (route.Path == 2) return kRHOIntro;
  if (IsORB4Path(route.Path)) return kORB4Intro;
  return kNameGender;  // 3, 4, 8, 9, 10, 13: no introduction before the name page
}

// AfterNameGender: Responds is always true for paths 3 and 13, so the direct-scores branch below
// only sees paths 1, 2, 4 to 12. There path 5 takes kORBScores, because it counts as an ORB path.
int AfterNameGender(const TWizRoute& route) {
  const int path = route.Path;
  if (Responds(route)) {
    if (IsORBPath(path)) return kORBRespGuide;
    if (path == 2) return kRHOInstructions;
    if (path == 3) return kTEKCategory;
    if (path == 4) return kHABInstructions;
    if (IsGAM1Path(path)) return kGAM1Instructions;
    if (IsORB4Path(path)) return kORB4SecondIntro;
    return kAxioInstructions;  // 13
  }
  if (IsORBPath(path)) return kORBScores;
  if (path == 2) return kRHOScores;
  if (path == 4) return kHABScores;
  if (IsGAM1Path(path)) return kGAM1Scores;
  return kORB4Scores;  // 11, 12
}

}  // namespace

bool AlwaysResponds(int path) {
  return path == 3 || path == 13;
}

int NextPage(int page, const TWizRoute& route) {
  // 0 means there is no next page; it is returned for the end, a path outside 1..13 or a number
  // that is not a page.
  if (route.Path < 1 || route.Path > 13 || !Exists(page)) return 0;
  const int path = route.Path;
  switch (page) {
    case kReportType:
      return AfterReportType(path);
    case kHowToEnter:
      return AfterHowToEnter(route);
    case kHABHowToEnter:
      return kNameGender;
    case kSelectInsts:
      return kEnvHowToEnter;
    case kEnvHowToEnter:
      return Responds(route) ? kORBIntro : kNameGender;
    case kHABReportTypes:
      return kHABHowToEnter;
    case kNameGender:
      return AfterNameGender(route);
    case kPrintSave:
      return kDoMore;
    case kDoMore:
      return 0;

    // Introductions before the name page.
    case kORBIntro:
      return path == 6 || path == 12 ? kRHOIntro : kNameGender;
    case kRHOIntro:
      return kNameGender;
    case kORB4Intro:
      return path == 12 ? kRHOIntro : kNameGender;

    // In sequence after the name page.
    case kORBRespGuide:
      return kORBInstructions;
    case kORBInstructions:
      return kORBFrames;
    case kRHOInstructions:
      return kRHOFrames;
    case kTEKCategory:
      return kTEKInstructions;
    case kTEKInstructions:
      return kTEKFrames;
    case kHABInstructions:
      return kHABFrames;
    case kGAM1Instructions:
      return kGAM1Frames;
    case kORB4SecondIntro:
      return kORB4Instructions;
    case kORB4Instructions:
      return kORB4Frames;
    case kAxioInstructions:
      return kAxioFrames;

    // A questionnaire done: the next one of the path, or saving.
    case kORBFrames:
    case kORB4Frames:
    case kGAM1Frames:
      return AfterFirstQuestionnaire(route, true);
    case kRHOFrames:
    case kTEKFrames:
    case kHABFrames:
    case kAxioFrames:
    case kAxioWarning:
      return kPrintSave;

    // Path 5's work-environment part.
    case kEnvInstructions:
      // With both HAB flags set, the order is kEnvInstructions, kEnvFocusPresent,
      // kEnvPresentFrames, kEnvIdealIntro, kEnvIdealFrames, kPrintSave.
      return route.HABPresent ? kEnvFocusPresent : kEnvIdealIntro;
    case kEnvFocusPresent:
      return kEnvPresentFrames;
    case kEnvPresentFrames:
      return route.HABIdeal ? kEnvIdealIntro : kPrintSave;
    case kEnvIdealIntro:
      return kEnvIdealFrames;
    case kEnvIdealFrames:
      return kPrintSave;

    // Direct scores.
    case kORBScores:
    case kORB4Scores:
    case kGAM1Scores:
      return AfterFirstQuestionnaire(route, false);
    case kEnvPresentScores:
      // The direct scores follow the same order, present first and then ideal.
      return route.HABIdeal ? kEnvIdealScores : kPrintSave;
    case kRHOScores:
    case kHABScores:
    case kEnvIdealScores:
      return kPrintSave;
    default:
      return 0;
  }
}

// PageSequence includes `first` and stops after kDoMore, at 0 or after 64 pages. Path 2 without
// responding, from kReportType, gives kReportType, kHowToEnter, kNameGender, kRHOScores,
// kPrintSave, kDoMore.
std::vector<int> PageSequence(const TWizRoute& route, int first) {
  std::vector<int> pages;
  // No route is longer than a dozen pages; the bound only stops a rule fault
  // from looping.
  constexpr std::size_t kMaxPages = 64;
  // If `first` is 0 the result is empty; if it is not a page, the result holds `first` alone.
  for (int page = first; page != 0 && pages.size() < kMaxPages; page = NextPage(page, route)) {
    pages.push_back(page);
    if (page == kDoMore) break;
  }
  return pages;
}

int FirstFramesPage(const TWizRoute& route) {
  const int path = route.Path;
  if (IsORBPath(path)) return kORBFrames;
  if (path == 2) return kRHOFrames;
  if (path == 3) return kTEKFrames;
  if (path == 4) return kHABFrames;
  if (IsGAM1Path(path)) return kGAM1Frames;
  if (IsORB4Path(path)) return kORB4Frames;
  if (path == 13) return kAxioFrames;
  // 0 for a path outside 1..13.
  return 0;
}

// Editing chains the frames pages without their introductions. Path 6 goes kORBFrames, kRHOFrames,
// 0; path 5 with both HAB flags goes kORBFrames, kEnvPresentFrames, kEnvIdealFrames, 0.
int EditNextFramesPage(int framesPage, const TWizRoute& route) {
  const int first = FirstFramesPage(route);
  if (first == 0) return 0;
  if (HasSecondRHO(route.Path)) return framesPage == first ? kRHOFrames : 0;
  if (route.Path == 5) {
    if (framesPage == first) {
      if (route.HABPresent) return kEnvPresentFrames;
      return route.HABIdeal ? kEnvIdealFrames : 0;
    }
    if (framesPage == kEnvPresentFrames) return route.HABIdeal ? kEnvIdealFrames : 0;
  }
  return 0;
}

// The smallest profile above `current`, or 0 when there is none. For {2, 5, 9} and current 5 the
// result is 9.
int AxioWarningAfter(const std::vector<int>& inconsistent, int current) {
  int after = 0;
  for (const int profile : inconsistent) {
    if (profile > current && (after == 0 || profile < after)) after = profile;
  }
  return after;
}

// The largest profile below `current`, or 0 when there is none. For {2, 5, 9} and current 5 the
// result is 2; profiles of 0 or less are never returned.
int AxioWarningBefore(const std::vector<int>& inconsistent, int current) {
  int before = 0;
  for (const int profile : inconsistent) {
    if (profile < current && profile > before) before = profile;
  }
  return before;
}

// ---------------------------------------------------------------- TWizHistory

int TWizHistory::Previous() const {
  // The entry before the last one, or 0 with fewer than two entries.
  return pages_.size() < 2 ? 0 : pages_[pages_.size() - 2];
}

int TWizHistory::Pop() {
  // Popping an empty history leaves it empty; the result is Current() of what remains.
  if (!pages_.empty()) pages_.pop_back();
  return Current();
}

// ---------------------------------------------------------------- the record

namespace {

// Blanks and control characters at both ends go, as the name page trims.
std::string Trimmed(std::string_view text) {
  // Taken as unsigned, so bytes 128..255 (ANSI letters) are kept and only bytes up to the space
  // go.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

}  // namespace

// Blank or non-numeric text reads as 0, a value outside int16 is nullopt, and one leading '+' is
// allowed. " 42 " gives 42, "4x" and "-" give 0, "++5" gives 0 and "40000" gives nullopt.
std::optional<int16_t> ClassificationNumber(std::string_view typed) {
  std::string text = Trimmed(typed);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.empty() || text.front() == '+') return int16_t{0};
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars leaves `stop` at the start on failure and mid-text on a partial parse; both count
  // as not a number.
  if (stop != end) return int16_t{0};  // not a number
  // Overflow leaves `stop` past the digits, so all-digit text beyond long long reaches here and is
  // rejected like any out-of-range value.
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc()) return int16_t{0};
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(value);
}

std::optional<TRecImage> ComposeNewRecord(int16_t progNo, const TInstrumentBlock& block,
                                          bool respond, const TWizRespondent& respondent,
                                          const TRecID& tag,
                                          const std::optional<TRecID>& loggedInUser) {
  // nullopt also comes from MakeRespondentRecord when the instrument set has no block type.
  if (!block.HasLayout()) return std::nullopt;
  const std::optional<int16_t> companyNo = ClassificationNumber(respondent.CompanyNo);
  const std::optional<int16_t> deptNo = ClassificationNumber(respondent.DeptNo);
  if (!companyNo || !deptNo) return std::nullopt;

  TNewRespondent input;
  input.ProgNo = progNo;
  input.InstrumentSet = block.InstrumentSet();
  input.RespondToInstrument = respond;
  input.IncludeInStatistics = respondent.IncludeInStatistics;
  input.LoggedInUser = loggedInUser;
  input.TagID = tag;
  input.FirstName = Trimmed(respondent.FirstName);
  input.LastName = Trimmed(respondent.LastName);
  input.Company = Trimmed(respondent.Company);
  input.Position = Trimmed(respondent.Position);
  input.SearchCodes = Trimmed(respondent.SearchCodes);
  input.Male = respondent.Male;
  input.CompanyNo = *companyNo;
  input.DeptNo = *deptNo;
  // The hook holds `block` by reference; it is valid for the MakeRespondentRecord call below,
  // while `block` is alive.
  input.WriteBlock = [&block, respond](TRecImage& image) { block.Write(image, respond); };
  return MakeRespondentRecord(input);
}

void ApplyEditedAnswers(TRecImage& image, const TInstrumentBlock& block) {
  if (!block.HasLayout()) {
    throw std::invalid_argument("ApplyEditedAnswers: instrument set " +
                                std::to_string(block.InstrumentSet()) + " has no record layout");
  }
  // The Responded bit set at creation picks how the answers are written, so an edit keeps the
  // record's original form.
  block.Write(image, image.TestStatus(kStatusResponded));
  image.SetStatusBit(kStatusAnswersEdited, true);
  // Newer-wins merging compares LastEdited: an edit that left it alone would
  // lose against the copy another station still holds.
  image.SetLastEdited(TStamp::FromDateTime(platform::NowDateTime()));
  // Sealing comes last, after the new answers, the status bit and the stamp are in the image.
  CrcU::SealRecord(image);
}
