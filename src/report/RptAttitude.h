#pragma once
// The selling-attitude pages: "VSKASSESSMENT", "VSKATTITUDE" and their second
// forms "VSKASSESSMENT2", "VSKATTITUDE2".
//
// A section holds six components, one "|" part each: the part's options
// ("NAME" and anything the section's own options should not give) and then
// its item lines up to "]". An item line begins "p.s:" and scores statement s
// of profile p of the questionnaire; the prefix is not printed. Scores run
// 0..100 and print as a tenth of that (0.0 .. 10.0).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptBase.h"

namespace report {

// Prints the section `type` for the respondent's selling-attitude ranks: a
// page per component (its items and its own score), then the cumulative page
// (the six steps, the overall quotient, the scale legend). The selling summary
// (report type 14) prints on the page it has open, going on to plain pages
// when that fills: the section's "SUMMARYTITLE", the weak items under their components' names (every item of a
// component on the second scale), "SUMMARYSTEPS" and the steps' bars.
void PrintSellingAttitude(TQorReportBase& report, std::string_view type);

inline constexpr int kAttitudeComponents = 6;
inline constexpr size_t kAttitudeRanks = 72;
using TAttitudeRanks = std::array<uint8_t, kAttitudeRanks>;

// rint(100 * (17 - |rank - reference rank|) / 17) for statement 1..18 of
// profile 1..4; nullopt when the rank stored is outside 1..18 (an unanswered
// profile) or the item names no statement.
std::optional<int32_t> AttitudeItemScore(const TAttitudeRanks& ranks, int profile, int statement);
// rint of the mean of the scores present; nullopt when none is.
std::optional<int32_t> RoundedMeanScore(std::span<const std::optional<int32_t>> scores);

// Scale 1 ("POOR" .. "EX") or scale 2 ("WEAK" .. "STRONG"); a score outside
// 0..100 is read as the nearer end.
std::string_view AttitudeRatingWord(int32_t score, int scale);
// "FAIR", "POOR" or "WEAK"; a missing score is never weak.
bool IsWeakAttitudeScore(std::optional<int32_t> score, int scale);
// The shaded units of the score bar (100 units each): 51 for 100, else
// (score - 50) div 2 + 25, the score taken within 0..100.
int32_t ScoreBarUnits(int32_t score);

// The step of the selling method that component 1..6 stands for.
std::string_view AttitudeStepName(int component);

struct TAttitudeItem {
  std::string Text;  // without its "p.s:" prefix
  int Profile = 0;   // 0 when the line names no statement
  int Statement = 0;
  std::optional<int32_t> Score;
};
// One item line: "p.s:" (blanks after it skipped) and the text. A line
// without the prefix is a text with no score.
TAttitudeItem ParseAttitudeItem(std::string_view line, const TAttitudeRanks& ranks);

struct TAttitudeComponent {
  std::string Name;  // the part's "NAME", else the step's name
  std::vector<TAttitudeItem> Items;
  std::optional<int32_t> Score;  // rint(mean of the scored items)
  int Scale = 1;
  std::vector<std::string> Options;  // the part's options over the section's
};

struct TAttitudeSection {
  std::array<TAttitudeComponent, kAttitudeComponents> Components;
  std::optional<int32_t> Overall;  // rint(mean of the scored components)
};
// The overall quotient of the components' scores.
std::optional<int32_t> OverallQuotient(
    const std::array<TAttitudeComponent, kAttitudeComponents>& components);

// Draws the score bar on the current line (font slot 0): the shaded bar, its
// frame and shadow, the score as "%1.1f" at 6330 and the rating word ending at
// 7400; then font slot 2 and one new line. Without a score only the new line.
void DrawScoreBar(TQorReportBase& report, std::optional<int32_t> score, int scale);

}  // namespace report
