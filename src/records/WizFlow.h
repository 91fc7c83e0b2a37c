#pragma once
// The route of the new-report wizard through its pages, as plain rules: which
// page Next leads to from a finished page, where an edit starts and goes on,
// and the record the wizard builds when it saves. The window only asks; it
// never decides a route itself, so every path can be checked without a screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ScoreBlock.h"
#include "records/VtaRec.h"

// The wizard's pages by number. The number decides the route; the pages form
// that shows it decides the look.
namespace WizPage {
inline constexpr int kReportType = 1;
inline constexpr int kHowToEnter = 2;
inline constexpr int kNameGender = 3;
inline constexpr int kPrintSave = 4;
inline constexpr int kDoMore = 5;
inline constexpr int kORBIntro = 6;
inline constexpr int kORBRespGuide = 7;
inline constexpr int kORBInstructions = 8;
inline constexpr int kORBFrames = 9;
inline constexpr int kORBScores = 10;
inline constexpr int kRHOIntro = 11;
inline constexpr int kRHOInstructions = 12;
inline constexpr int kRHOFrames = 13;
inline constexpr int kRHOScores = 14;
inline constexpr int kTEKCategory = 15;
inline constexpr int kTEKInstructions = 16;
inline constexpr int kTEKFrames = 17;
inline constexpr int kHABReportTypes = 18;
inline constexpr int kHABHowToEnter = 19;
inline constexpr int kHABInstructions = 20;
inline constexpr int kHABFrames = 21;
inline constexpr int kHABScores = 22;
inline constexpr int kSelectInsts = 23;
inline constexpr int kEnvHowToEnter = 24;
inline constexpr int kEnvInstructions = 25;
inline constexpr int kEnvFocusPresent = 26;
inline constexpr int kEnvPresentFrames = 27;
inline constexpr int kEnvPresentScores = 28;
inline constexpr int kEnvIdealIntro = 29;
inline constexpr int kEnvIdealFrames = 30;
inline constexpr int kEnvIdealScores = 31;
inline constexpr int kGAM1Instructions = 32;
inline constexpr int kGAM1Frames = 33;
inline constexpr int kGAM1Scores = 34;
inline constexpr int kORB4Intro = 38;
inline constexpr int kORB4SecondIntro = 39;
inline constexpr int kORB4Instructions = 40;
inline constexpr int kORB4Frames = 41;
inline constexpr int kORB4Scores = 42;
inline constexpr int kAxioInstructions = 43;
inline constexpr int kAxioFrames = 44;
inline constexpr int kAxioWarning = 45;

// Whether `page` is one of the wizard's pages (1..34, 38..45).
bool Exists(int page);
// Frames pages show one item at a time; direct-score pages take totals.
bool IsFrames(int page);
bool IsDirectScores(int page);
}  // namespace WizPage

// The choices that decide the route.
struct TWizRoute {
  int Path = 0;             // entry path 1..13 of the chosen program
  bool Respond = true;      // "&Respond to the Instrument" rather than "&Enter Scores"
  bool HABPresent = false;  // path 5: "&Work Environment" ticked
  bool HABIdeal = false;    // path 5: "&Ideal Work Environment" ticked
};

// Whether no page choice exists: paths 3 (TEK) and 13 (AXIO) are always
// answered.
bool AlwaysResponds(int path);

// The page Next leads to once `page` is finished: its checks passed; for a
// frames page its last item is complete; for the AXIO pages every profile
// is consistent or the warnings were walked (see AxioWarningAfter). 0 when
// the route has no page after it (page 5 starts the wizard again, which is
// the window's business). Never a number for which WizPage::Exists is false.
int NextPage(int page, const TWizRoute& route);

// Every page Next visits from `first` (1, or the page after 1 when the
// catalogue offers a single program) to page 5, with every page finished.
std::vector<int> PageSequence(const TWizRoute& route, int first);

// Edit mode: the frames page of the path's first questionnaire, and the
// frames page of the next questionnaire after a finished one (0: none; Done
// then saves).
int FirstFramesPage(const TWizRoute& route);
int EditNextFramesPage(int framesPage, const TWizRoute& route);

// The AXIO warnings: the inconsistent profile shown after `current` (0: the
// first), or 0 when none is left; and the one shown before it (0: back to the
// frames page).
int AxioWarningAfter(const std::vector<int>& inconsistent, int current);
int AxioWarningBefore(const std::vector<int>& inconsistent, int current);

// The Back history: pages as they were shown, newest last.
class TWizHistory {
 public:
  void Clear() { pages_.clear(); }
  void Push(int page) { pages_.push_back(page); }
  // The page Back returns to (the one before the current), or 0 when none.
  int Previous() const;
  // Leaves the current page backwards: drops it and gives the page now
  // current (0 when the history is empty).
  int Pop();
  int Current() const { return pages_.empty() ? 0 : pages_.back(); }
  const std::vector<int>& Pages() const { return pages_; }

 private:
  std::vector<int> pages_;
};

// What the name page collected, as typed (ANSI).
struct TWizRespondent {
  std::string FirstName, LastName, Company, Position, SearchCodes;
  std::string CompanyNo, DeptNo;  // the classification boxes, as typed
  bool Male = false;
  bool IncludeInStatistics = false;
};

// A classification box: blank or not a number counts 0; a number outside the
// field's 16-bit range is nullopt (the page refuses it instead of wrapping).
std::optional<int16_t> ClassificationNumber(std::string_view typed);

// The new respondent image as the wizard saves it: every creating step of a
// respondent record, the names trimmed, the block of `block` (answers when
// `respond`), sealed; identity not yet assigned. nullopt when the set has no
// layout or a classification number is out of range.
std::optional<TRecImage> ComposeNewRecord(int16_t progNo, const TInstrumentBlock& block,
                                          bool respond, const TWizRespondent& respondent,
                                          const TRecID& tag,
                                          const std::optional<TRecID>& loggedInUser);

// Edit mode: the answers and scores of `block` written back into the stored
// image, Status bit 8 set, LastEdited stamped now (so newer-wins merging sees
// the change), sealed. Throws std::invalid_argument, leaving the image as it
// was, when the block's set has no layout.
void ApplyEditedAnswers(TRecImage& image, const TInstrumentBlock& block);
