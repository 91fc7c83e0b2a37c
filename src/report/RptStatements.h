#pragma once
// Statements chosen for a respondent: the exclusion codes of a statement
// block, the seeded shuffle that picks the print order, the count rule, and
// the printing of the chosen list.
//
// A statement block in the report text is a "[" line, the number of
// statements N (at most kMaxBlockStatements), N code lines and N statement
// lines. Each character of a code line may exclude its statement for the
// respondent; the kept statements are drawn in an order fixed by the
// respondent's stored seed, so the same record always prints the same text.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptRespondent.h"
#include "report/TextU.h"

class TSeedGenerator;

namespace report {

class TQorReportBase;

inline constexpr int32_t kMaxBlockStatements = 120;
// Statements one selection takes; GENCHAR's paragraphs take more.
inline constexpr int32_t kMaxTakenStatements = 30;
inline constexpr int32_t kMaxGenCharStatements = 45;
// Two style blocks merged: every kept statement of both takes part.
inline constexpr int32_t kMaxMergedStatements = 2 * kMaxBlockStatements;

// What a statement's codes are read against.
struct TCodeReading {
  std::array<bool, 4> High{};      // above-midline flags (D, I, S, C) of the section's graph
  std::array<int32_t, 4> RawII{};  // raw values of graph II, whatever graph the section uses
  int32_t Style1 = 0;
  int32_t Style2 = 0;
  // Instrument set 2 programs read "A" to "L" against the six value levels and
  // nothing else.
  bool ValueLevels = false;
  std::array<int32_t, 6> Levels{};
};

// The reading for a section that uses `graph` with the style numbers s1, s2.
TCodeReading MakeCodeReading(const TRespondentScores& respondent, const TGraphRecord& graph,
                             int32_t style1, int32_t style2);

// True when any character of `codes` excludes its statement.
bool IsExcluded(std::string_view codes, const TCodeReading& reading);

struct TSelectionRule {
  int32_t Seed = 0;        // the stored seed; 0 starts the generator afresh
  bool FileOrder = false;  // instrument set 3: no seed, statements in file order
  bool PrintAll = false;   // instrument set 3 and program 60 print every taken statement
  int32_t MaxTaken = kMaxTakenStatements;  // for a single block
  int32_t MaxStates = 0;                   // the section's SECTIONMAXSTATES
};

struct TSelection {
  std::vector<int32_t> Order;  // indices of the taken statements, in print order
  int32_t Count = 0;           // how many of Order to print (never more than its size)
};

// The rule for a section of `respondent` using seed number `seedNo` (1-based;
// numbers past the 30 stored seeds wrap round, so they stay reproducible).
TSelectionRule MakeSelectionRule(const TRespondentScores& respondent, int32_t seedNo,
                                 int32_t maxStates, int32_t maxTaken = kMaxTakenStatements);

// Takes up to `maxTaken` of the statements marked kept, drawing with `seeds`
// (already seeded) unless `fileOrder`, and applies the count rule.
TSelection ChooseStatements(const std::vector<bool>& kept, int32_t maxTaken,
                            const TSelectionRule& rule, TSeedGenerator& seeds);

// The whole selection over the code lines of one block, or of two blocks
// merged (the smaller style's block first): the generator is seeded from the
// rule, exclusions are applied, and the indices returned count through the
// blocks in order (block 2's first statement follows block 1's last).
TSelection SelectByCodes(std::span<const std::vector<std::string>> blocks,
                         const TCodeReading& reading, const TSelectionRule& rule);

// One statement block read from the line after its "[" line. Throws
// EInOutError for a count outside 0..kMaxBlockStatements and at the end of
// the text.
struct TStatementBlock {
  std::vector<std::string> Codes;
  std::vector<std::string> Texts;
};
TStatementBlock ReadStatementBlock(TCompressedTextFile& text);
// Only N and the code lines; the reader stops before the statement lines.
std::vector<std::string> ReadCodeLines(TCompressedTextFile& text);

// A statement without its leading identifier ("17: Is direct." -> "Is
// direct."): letters, digits, "_" or "-" up to a ":" and one optional blank.
std::string_view StripIdentifier(std::string_view statement);

struct TChosenStatements {
  std::vector<std::string> Texts;  // identifiers removed, in print order
  int32_t Count = 0;
};

// Reads the blocks reached by skipping `skips[i]` "[" markers in turn from
// the current position and selects among them: one skip for a single block,
// two (the smaller style number, then the difference) for a merged list.
TChosenStatements SelectStatements(TCompressedTextFile& text, std::span<const int32_t> skips,
                                   const TCodeReading& reading, const TSelectionRule& rule);

// --- Printing -------------------------------------------------------------------

// A list item: the label at leftX + labelOffset in "Times New Roman" (the
// current font's size plus `labelSizeIncrease`, its colour), then `text` as
// a paragraph from leftX to rightX. The left margin is restored afterwards.
void PrintHangingItem(TQorReportBase& report, int32_t labelOffset, std::string_view label,
                      int32_t labelSizeIncrease, int32_t spacing, int32_t rightX,
                      std::string_view text, int32_t leftX);

// The first `count` of `texts` as a list with the section's labels (rating
// scale for program 78, "NUMBERS", "__" for program 550, else the bullet) and
// page-break rules ("SECTIONHEADERPOS" 2, 4 and 7, "SECTIONMAXSTATES" 20 or
// more, program 19's seeds, instrument set 3).
void PrintStatementList(TQorReportBase& report, const std::vector<std::string>& texts,
                        int32_t count);

}  // namespace report
