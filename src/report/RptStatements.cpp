/*
 * Chooses which statements of a report block a respondent sees and prints them as a list.
 * SelectStatements skips to each "[" block and reads its code and text lines. SelectByCodes then
 * marks each statement kept or excluded through IsExcluded, and ChooseStatements takes the kept
 * ones in file order or in a seeded random order and settles how many to print. The indices are
 * mapped back to texts across the blocks and stripped of identifiers, and PrintStatementList
 * prints them under labels and page-break rules. One generator serves both the shuffle and the
 * count draw, so the number and order of draws fixes the result.
 */
#include "report/RptStatements.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "records/rand.h"
#include "render/BasePrinter.h"
#include "report/RptBase.h"

namespace report {

namespace {

// Positions of the D, I, S and C factors in the four-element High and RawII arrays.
constexpr size_t kD = 0, kI = 1, kS = 2, kC = 3;

// Behaviour codes: "1"-"4" exclude when a raw graph II value is above a low bound, and "5"-"8"
// when it is below a high bound. "A"-"D" exclude when that factor is high and "E"-"H" when it is
// not. "I"-"P" exclude when Style1 is 1..8, and "Q"-"X" when either style is; for example "K"
// excludes when Style1 is 3. Any other character excludes nothing.
bool ExcludedByBehaviour(char code, const TCodeReading& r) {
  switch (code) {
    case '1':
      return r.RawII[kD] > 1;
    case '2':
      return r.RawII[kI] > 1;
    case '3':
      return r.RawII[kS] > 2;
    case '4':
      return r.RawII[kC] > 2;
    case '5':
      return r.RawII[kD] < 13;
    case '6':
      return r.RawII[kI] < 9;
    case '7':
      return r.RawII[kS] < 11;
    case '8':
      return r.RawII[kC] < 11;
    case 'Y':
      return !(r.High[kC] && !r.High[kS] && !r.High[kI]);
    default:
      break;
  }
  if (code >= 'A' && code <= 'D') return r.High[static_cast<size_t>(code - 'A')];
  if (code >= 'E' && code <= 'H') return !r.High[static_cast<size_t>(code - 'E')];
  if (code >= 'I' && code <= 'P') return r.Style1 == code - 'I' + 1;
  if (code >= 'Q' && code <= 'X') {
    const int32_t style = code - 'Q' + 1;
    return r.Style1 == style || r.Style2 == style;
  }
  return false;
}

// Value codes: "A"-"F" exclude when levels 0..5 are at most 2, and "G"-"L" when the same six
// levels are above 3; for example "H" tests Levels[1] > 3.
bool ExcludedByValues(char code, const TCodeReading& r) {
  if (code >= 'A' && code <= 'F') return r.Levels[static_cast<size_t>(code - 'A')] <= 2;
  if (code >= 'G' && code <= 'L') return r.Levels[static_cast<size_t>(code - 'G')] > 3;
  return false;
}

// The generator as a section starts it: a stored seed continues the record's
// sequence, 0 asks for a fresh one.
void SeedFrom(TSeedGenerator& seeds, int32_t seed) {
  if (seed == 0) {
    seeds.StartAfresh();
  } else {
    seeds.Reseed(seed);
  }
}

// A MaxStates of 4 or less is taken as the count itself, limited to 0..taken: m=3 with taken=10
// gives 3, and a negative m gives 0. If everything taken fits within m-4, all of it prints.
// Otherwise the code redraws until a value of at least m-2 comes up and caps that value at taken.
int32_t PrintCount(int32_t taken, const TSelectionRule& rule, TSeedGenerator& seeds) {
  if (rule.PrintAll) return taken;
  const int32_t m = rule.MaxStates;
  if (m <= 4) return std::clamp(m, 0, taken);
  if (taken <= m - 4) return taken;
  int32_t value = 0;
  do {
    value = seeds.Draw(m);
  } while (value < m - 2);
  return std::min(value, taken);
}

// Checked before every read, so truncated report text raises EInOutError instead of yielding empty
// lines.
void RequireMore(const TCompressedTextFile& text) {
  if (text.Eof()) throw EInOutError("EOF");
}

int32_t ReadCount(TCompressedTextFile& text) {
  RequireMore(text);
  const int32_t count = text.ReadInteger();
  if (count < 0 || count > kMaxBlockStatements) {
    throw EInOutError("Bad statement count " + std::to_string(count));
  }
  return count;
}

std::vector<std::string> ReadLines(TCompressedTextFile& text, int32_t count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    RequireMore(text);
    lines.push_back(text.ReadLine());
  }
  return lines;
}

}  // namespace

TCodeReading MakeCodeReading(const TRespondentScores& respondent, const TGraphRecord& graph,
                             int32_t style1, int32_t style2) {
  TCodeReading reading;
  reading.High = graph.High;
  reading.RawII = respondent.Graphs.II().Raw;
  reading.Style1 = style1;
  reading.Style2 = style2;
  reading.ValueLevels = respondent.InstrumentSet == 2;
  reading.Levels = respondent.ValueLevels;
  return reading;
}

TSelectionRule MakeSelectionRule(const TRespondentScores& respondent, int32_t seedNo,
                                 int32_t maxStates, int32_t maxTaken) {
  // The double modulo keeps any seedNo, zero or negative included, inside 0..kStatementSeeds-1:
  // seedNo 1 maps to slot 0, seedNo 0 to the last slot, and seedNo kStatementSeeds+1 back to slot
  // 0.
  const int32_t slot = ((seedNo - 1) % kStatementSeeds + kStatementSeeds) % kStatementSeeds;
  TSelectionRule rule;
  rule.Seed = respondent.Seeds[static_cast<size_t>(slot)];
  rule.FileOrder = respondent.InstrumentSet == 3;
  rule.PrintAll = rule.FileOrder || respondent.Program == 60;
  rule.MaxTaken = maxTaken;
  rule.MaxStates = maxStates;
  return rule;
}

bool IsExcluded(std::string_view codes, const TCodeReading& reading) {
  // ValueLevels picks one decoder for every character, and a single excluding character is enough
  // to drop the statement.
  return std::any_of(codes.begin(), codes.end(), [&reading](char code) {
    return reading.ValueLevels ? ExcludedByValues(code, reading)
                               : ExcludedByBehaviour(code, reading);
  });
}

TSelection ChooseStatements(const std::vector<bool>& kept, int32_t maxTaken,
                            const TSelectionRule& rule, TSeedGenerator& seeds) {
  const auto total = static_cast<int32_t>(kept.size());
  const auto keptCount = static_cast<int32_t>(std::count(kept.begin(), kept.end(), true));
  // wanted is the kept count capped at maxTaken: 50 kept with maxTaken 30 gives 30, and a negative
  // maxTaken gives 0.
  const int32_t wanted = std::clamp(keptCount, 0, std::max(maxTaken, 0));
  TSelection selection;
  selection.Order.reserve(static_cast<size_t>(wanted));
  if (rule.FileOrder) {
    for (int32_t i = 0; i < total && static_cast<int32_t>(selection.Order.size()) < wanted; ++i) {
      if (kept[static_cast<size_t>(i)]) selection.Order.push_back(i);
    }
  } else {
    // The generator visits every value 1..32767 within its period, so every
    // kept statement is hit in the end.
    std::vector<bool> taken(kept.size(), false);
    while (static_cast<int32_t>(selection.Order.size()) < wanted) {
      // Draws are 1-based statement numbers. A 0, an excluded statement or an already-taken one is
      // discarded, so the order depends on the whole sequence of draws and not only on the seed.
      const int32_t hit = seeds.Draw(total);
      if (hit == 0) continue;
      const auto at = static_cast<size_t>(hit - 1);
      if (!kept[at] || taken[at]) continue;
      taken[at] = true;
      selection.Order.push_back(hit - 1);
    }
  }
  // The count is drawn after the shuffle from the same generator, so it depends on how many draws
  // the shuffle used up.
  selection.Count = PrintCount(wanted, rule, seeds);
  return selection;
}

TSelection SelectByCodes(std::span<const std::vector<std::string>> blocks,
                         const TCodeReading& reading, const TSelectionRule& rule) {
  TSeedGenerator seeds;
  // FileOrder also sets PrintAll, so PrintCount returns before drawing and the unseeded generator
  // is never used.
  if (!rule.FileOrder) SeedFrom(seeds, rule.Seed);
  if (blocks.size() == 1) {
    std::vector<bool> kept;
    kept.reserve(blocks[0].size());
    for (const std::string& codes : blocks[0]) kept.push_back(!IsExcluded(codes, reading));
    return ChooseStatements(kept, rule.MaxTaken, rule, seeds);
  }
  // Merged blocks: the kept statements of all of them, in file order, are
  // the candidates, and every one of them takes part in the shuffle.
  std::vector<int32_t> candidates;
  int32_t index = 0;
  for (const std::vector<std::string>& block : blocks) {
    for (const std::string& codes : block) {
      if (!IsExcluded(codes, reading)) candidates.push_back(index);
      ++index;
    }
  }
  // Positions here index candidates, and MaxTaken is replaced by kMaxMergedStatements. For block 1
  // with three codes (the second excluded) and block 2 with two codes, candidates are {0,2,3,4},
  // so a chosen position of 1 becomes index 2.
  TSelection selection = ChooseStatements(std::vector<bool>(candidates.size(), true),
                                          kMaxMergedStatements, rule, seeds);
  for (int32_t& chosen : selection.Order) chosen = candidates[static_cast<size_t>(chosen)];
  return selection;
}

TStatementBlock ReadStatementBlock(TCompressedTextFile& text) {
  TStatementBlock block;
  const int32_t count = ReadCount(text);
  block.Codes = ReadLines(text, count);
  // Code lines come first, then the same number of text lines, so code i and text i belong to the
  // same statement.
  block.Texts = ReadLines(text, count);
  return block;
}

// Leaves the reader at the first statement line of the block.
std::vector<std::string> ReadCodeLines(TCompressedTextFile& text) {
  return ReadLines(text, ReadCount(text));
}

std::string_view StripIdentifier(std::string_view statement) {
  size_t i = 0;
  while (i < statement.size()) {
    const auto c = static_cast<unsigned char>(statement[i]);
    // Bytes from 0x80 upward end the identifier before isalnum sees them, so UTF-8 or code-page
    // letters never count as identifier characters.
    if (c >= 0x80 || !(std::isalnum(c) || c == '_' || c == '-')) break;
    ++i;
  }
  // With no identifier characters, nothing after them, or no ":" following, the statement is
  // returned whole: "Is direct." and "17" are unchanged, while "17:" gives an empty text.
  if (i == 0 || i >= statement.size() || statement[i] != ':') return statement;
  statement.remove_prefix(i + 1);
  if (!statement.empty() && statement.front() == ' ') statement.remove_prefix(1);
  return statement;
}

TChosenStatements SelectStatements(TCompressedTextFile& text, std::span<const int32_t> skips,
                                   const TCodeReading& reading, const TSelectionRule& rule) {
  std::vector<TStatementBlock> blocks;
  std::vector<std::vector<std::string>> codes;
  for (const int32_t skip : skips) {
    // Each skip counts "[" markers from wherever the previous block's reading stopped.
    text.SkipToMarker('[', skip);
    blocks.push_back(ReadStatementBlock(text));
    codes.push_back(blocks.back().Codes);
  }
  const TSelection selection = SelectByCodes(codes, reading, rule);
  TChosenStatements chosen;
  chosen.Count = selection.Count;
  for (const int32_t index : selection.Order) {
    auto at = static_cast<size_t>(index);
    // The running index is mapped back by subtracting each block's size until it falls inside one:
    // with blocks of 4 and 3, index 5 becomes block 2's statement 1.
    for (const TStatementBlock& block : blocks) {
      if (at < block.Texts.size()) {
        chosen.Texts.emplace_back(StripIdentifier(block.Texts[at]));
        break;
      }
      at -= block.Texts.size();
    }
  }
  return chosen;
}

void PrintHangingItem(TQorReportBase& report, int32_t labelOffset, std::string_view label,
                      int32_t labelSizeIncrease, int32_t spacing, int32_t rightX,
                      std::string_view text, int32_t leftX) {
  render::TBasePrinter& device = report.Device();
  // The margin is moved so the label starts at labelOffset from the text column, and it is put
  // back once the paragraph has been printed.
  const int32_t savedLeft = device.LeftMargin;
  device.LeftMargin = leftX + labelOffset;
  const int32_t slot = device.FontIndex;
  if (slot >= 0 && slot < render::kFontSlots) {
    // The label face is set on the current slot for the moment only: the
    // slot's own font comes back from the font table.
    const render::TFontSpec& current = device.Fonts[static_cast<size_t>(slot)];
    render::TFontSpec labelFont = current;
    labelFont.Name = "Times New Roman";
    labelFont.Size = current.Size + labelSizeIncrease;
    labelFont.Style = "";
    device.SetFont(slot, labelFont);
    device.WriteText(label);
    // SelectFont brings back the slot's own font from the table; for a slot outside the table the
    // label is written in the current font.
    device.SelectFont(slot);
  } else {
    device.WriteText(label);
  }
  report.PrintParagraph(0, "", spacing, rightX, text, leftX);
  device.LeftMargin = savedLeft;
}

namespace {

// The x position of the item text; each label sits at a negative offset from it.
constexpr int32_t kListTextX = 950;

struct TListLabel {
  std::string Text;
  int32_t Offset = 0;
  int32_t SizeIncrease = 0;
};

// Labels are checked in order of precedence. Program 78 shows a rating scale ending 100 units left
// of the text, then come the NUMBERS option and program 550 unless SEEDNO is 4. Languages 17 and
// 18 get "*", and every other language gets byte 0x95 enlarged by 4.
TListLabel ListLabel(TQorReportBase& report, int32_t number) {
  const int32_t program = report.Respondent.Program;
  if (program == 78) {
    const std::string scale = "1 2 3 4";
    return {scale, -(report.Device().TextWidth(scale) + 100), 0};
  }
  if (report.GetBoolOption("NUMBERS", false)) return {std::to_string(number) + ".", -250, 0};
  if (program == 550 && report.GetIntOption("SEEDNO", 1) != 4) return {"__", -250, 0};
  if (report.Language == 17 || report.Language == 18) return {"*", -200, 0};
  return {"\x95", -200, 4};
}

// Whether a list that ran out of page goes on over the page.
bool ListContinues(TQorReportBase& report, bool brokenBefore) {
  // Below 20 a list never continues; for program 19 only seed numbers 1 to 3 continue, however
  // often the list has broken.
  if (report.GetIntOption("SECTIONMAXSTATES", 0) < 20) return false;
  if (report.Respondent.Program == 19) {
    const int32_t seedNo = report.GetIntOption("SEEDNO", 1);
    return seedNo >= 1 && seedNo <= 3;
  }
  // Only the first break may continue, except for instrument set 3, whose lists go on over every
  // page break.
  return !brokenBefore || report.Respondent.InstrumentSet == 3;
}

}  // namespace

void PrintStatementList(TQorReportBase& report, const std::vector<std::string>& texts,
                        int32_t count) {
  render::TBasePrinter& device = report.Device();
  const std::string position = report.GetOption("SECTIONHEADERPOS", "1");
  const int32_t rightX = device.PageWidth - 1000;
  // A negative count prints nothing, and a count beyond the list prints every text.
  const auto shown = static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(texts.size())));
  bool brokenBefore = false;
  for (size_t k = 0; k < shown && !device.Aborted; ++k) {
    const std::string text = report.PersonaliseString(texts[k]);
    const int32_t line = std::max(device.LineHeight, 1);
    // The estimated line count is the width over the column width, rounded, plus one: width 20000
    // with rightX 9000 rounds 2.22 to 2, giving 3 lines.
    const auto lines = static_cast<int32_t>(
        std::lround(static_cast<double>(device.TextWidth(text)) / std::max(rightX, 1)) + 1);
    // One spare line is required below the item; the 64-bit sums keep large coordinates from
    // overflowing.
    if (int64_t{device.Y} + int64_t{lines + 1} * line > device.BottomMargin) {
      // Position 7 always starts a new page. For other positions ListContinues decides, and
      // otherwise the list stops here.
      if (position == "7") {
        report.FinishPage();
        device.StartPage();
      } else if (ListContinues(report, brokenBefore)) {
        report.ContinueOnNewPage();
      } else {
        break;
      }
      brokenBefore = true;
      if (device.Aborted) break;
    }
    const int32_t limit = position == "2" ? 29 : position == "4" ? 31 : 0;
    if (limit > 0 && int64_t{device.Y} + int64_t{lines} * line > int64_t{limit} * line) break;
    const TListLabel label = ListLabel(report, static_cast<int32_t>(k) + 1);
    PrintHangingItem(report, label.Offset, label.Text, label.SizeIncrease, 1, rightX, texts[k],
                     kListTextX);
    device.NewLine(2);
  }
}

}  // namespace report
