#pragma once
// The action plan: a section whose body is a small page description language,
// one command per line. The line's first byte is the command letter; the rest
// of the line is its operand text.

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

class TQorReportBase;

// The line height the action plan lays out with, whatever the font.
inline constexpr int32_t kActionLineHeight = 160;

// One line of an action plan, parsed.
struct TActionCommand {
  char Letter = 0;  // the command letter; 0 for an empty line
  // Leading numbers, as many as the command takes (missing ones are absent:
  // Count says how many were there).
  int32_t Numbers[3] = {0, 0, 0};
  int Count = 0;
  // "S ... -": ruled answer lines. "C ... RJ": right-aligned first words.
  // "T $ ...": interchange placeholders are replaced.
  bool Flag = false;
  // The operand text after the numbers (blanks before it skipped); for "G" the
  // numbering style; for "^" the whole operand.
  std::string Text;
};

// The fields of a "^BULLET|kind|indent|spacing|Rk|text" line.
struct TActionBullet {
  char Kind = 'x';       // 'l' letters, 'n' the number counter, other: the list counter
  int32_t Indent = 250;  // from the label to the text
  int32_t Spacing = 1;
  int32_t Rules = 0;  // thin rules after the text, one per line
  std::string Text;
};

// What "^RESET" asks for: which counter and its new value.
struct TActionReset {
  char Counter = 0;    // 'l', 'L' or 'n'; 0 when the line names none
  char Letter = 0;     // for 'l' and 'L'
  int32_t Number = 0;  // for 'n'
};

// A number as action plan operands hold it: blanks, an optional "-", digits.
// `pos` moves past it; false (pos unchanged) when no digit follows.
bool ReadActionNumber(std::string_view text, size_t& pos, int32_t& value);

// Parses one line of the section body. Unknown letters come back with their
// operand text untouched, for the caller to ignore.
TActionCommand ParseActionLine(std::string_view line);

// The operand of a "^" line ("BULLET|..." or "RESET ..."), blanks allowed
// before the keyword. False when it is neither.
bool ParseActionBullet(std::string_view operand, TActionBullet& bullet);
bool ParseActionReset(std::string_view operand, TActionReset& reset);

// The respondent's interchange values that "T $" texts may name.
struct TActionValues {
  std::string LinkId;
  std::string RespId;
  std::string RptUser[5];
};

// `text` with "$LINKID", "$RESPID" and "$RPTUSER1" to "$RPTUSER5" replaced by
// the values; an inserted value is never searched again.
std::string ReplaceActionValues(std::string_view text, const TActionValues& values);

// Prints the action plan from the current position of the report text (the
// body up to a "]" command, the next section's "+" line or the end of the
// text). "T $" texts are filled from `values` when given, else kept as they
// stand.
void PrintActionPlan(TQorReportBase& report);
void PrintActionPlan(TQorReportBase& report, const TActionValues* values);

}  // namespace report
