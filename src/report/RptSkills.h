#pragma once
// The sales-situation pages: the categories ("TEKCAT"), the situations
// answered ("TEKQUEST") and the effectiveness graphs ("TEKGRAPH" with
// "TEKPRI", "TEKPRISEC" and "TEKLEAST").
//
// The pages read the respondent's stored results and answers and the key of
// the program (System/TEKKEY.DAT). The three handlers take them from the
// record the report stands on; the functions taking a TSkillsData draw from
// data given directly.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/ScoreTEK.h"
#include "report/RptBase.h"

class TRecImage;

namespace report {

void PrintSkillCategories(TQorReportBase& report);                    // "TEKCAT"
void PrintSkillQuestions(TQorReportBase& report);                     // "TEKQUEST"
void PrintSkillGraph(TQorReportBase& report, std::string_view type);  // "TEKGRAPH", "TEKPRI", ...

// What the skills pages read of one respondent.
struct TSkillsData {
  std::shared_ptr<const TTEKKey> Key;  // never null in data the functions below are given
  TTEKResults Results;
  // One byte per situation: the four ranks minus 1 in two-bit fields, answer
  // 1 in bits 7..6.
  std::array<uint8_t, kTEKMaxFrames> Answers{};
};

// The results and answers stored in a record of instrument set 4, with `key`.
TSkillsData SkillsDataOf(const TRecImage& image, std::shared_ptr<const TTEKKey> key);
// The data of the respondent being reported (its scores, when of instrument
// set 4) with the program's key from the installation's System/TEKKEY.DAT;
// nullopt otherwise.
std::optional<TSkillsData> CurrentSkillsData(TQorReportBase& report);

// "TEKCAT": the page top, then per category 1..MAXCAT (the option, cut to the
// key's categories) its description, the first and second choices ("CHOSE1ST",
// "CHOSE2ND" with x1 the percentage, x2 the count, x3 the category's
// situations) and, under "PRIRATINGFLG", "PRIRATING"; a new page after the
// third category when another follows.
void PrintSkillCategories(TQorReportBase& report, const TSkillsData& data);
// "TEKQUEST": the page top, "SUBHEAD1", the totals of first choices by key
// value ("MOST", "SECOND", "THIRD", "LEAST"); unless the program is 174,
// "SUBHEAD2", "PAR1" and the situations whose first choice was the least
// effective answer, with the best answer: "s-B" six to a line, or with
// `detailed` the situation and answer texts of the item file "TEK" in the
// report language.
void PrintSkillQuestions(TQorReportBase& report, const TSkillsData& data, bool detailed);

// The skills graph record: up to three series over the columns 1..MAXCAT and
// the total column MAXCAT + 1.
struct TSkillGraphData {
  std::string Title;  // printed above the graph when not empty
  std::string Note;   // a line centred under the title (a group's records left out)
  std::array<std::array<int16_t, 8>, 3> Series{};
  std::array<std::string, 3> Names;
  int32_t Respondents = 1;
  bool Group = false;
};

// The results row a graph section shows: 3 for "TEKLEAST", 2 for
// "TEKPRISEC", 1 for anything else.
int SkillGraphRow(std::string_view sectionKey);
// The standard of the skills pages in the print dialog's data (its fourth
// block, a standard record): its name, and its values (row 1..3, category
// 1..7) unless it is the program's own norms ("DAD"). nullopt without one.
struct TSkillStandard {
  std::string Name;
  bool OwnNorms = false;  // "DAD": the key's norms
  std::array<std::array<int16_t, kTEKMaxCategories>, 3> Values{};
};
std::optional<TSkillStandard> DialogSkillStandard(const std::array<uint8_t, 4 * 1024>* data);

// The record for results row `row` (1..3) over `maxCat` columns (cut to the
// key's categories): series 1 the respondent's percentages and the row's
// summary, series 2 the norms of that row (a stored standard of the dialog
// data gives its own values) and their rounded mean; names the respondent's
// full name and "NORMLABEL" (default "Norm"); title the standard's name ("DAD"
// the option "TOP"), empty without one.
TSkillGraphData MakeSkillGraphData(const TQorReportBase& report, const TSkillsData& data, int row,
                                   int maxCat);

// Where the graph went (for tests and for pages drawn beside it).
struct TSkillGraphLayout {
  int32_t Top = 0;     // T: top of the plot area
  int32_t Height = 0;  // H
  int32_t ColumnWidth = 0;
  std::array<int32_t, 8> ColumnX{};  // centre of column 1..MAXCAT + 1
  int32_t SeriesShown = 0;
};

// Draws the graph of `graph` over `maxCat` columns (cut to 0..7) as the
// report type asks (14: on the page the selling summary has open), with the section's
// options "PARTEXT", "GROUPTEXT", "CH"c, "TOTAL", "LEGEND"c, "PRODUCTTITLE".
TSkillGraphLayout DrawSkillGraph(TQorReportBase& report, const TSkillGraphData& graph, int maxCat);

}  // namespace report
