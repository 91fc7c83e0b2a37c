/*
 * Reads an action plan from the report's text and prints it on the report's device. Each line is
 * one command: a letter, then operands. ParseActionLine splits a line into numbers, a flag and
 * text. TActionPlan runs the commands in order until the text ends, the device aborts, or a line
 * starts with "]" or "+". It keeps the layout state across lines: the left and right edges, the
 * list counters and letters, the hanging indent and whether a page is open. It puts the device's
 * line height and margins back when it finishes or when an exception leaves it.
 */
#include "report/RptAction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/BasePrinter.h"
#include "report/RptBase.h"
#include "report/RptTextSections.h"
#include "report/TextPers.h"
#include "report/TextU.h"

namespace report {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Only spaces and tabs are skipped; when nothing but blanks remains, pos ends at text.size().
void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// Takes pos by value, so the caller's position does not move; when nothing follows the blanks, the
// view is empty.
std::string_view RestAfterBlanks(std::string_view text, size_t pos) {
  SkipBlanks(text, pos);
  return pos < text.size() ? text.substr(pos) : std::string_view();
}

// How many leading numbers each command takes.
int NumbersOf(char letter) {
  // Letters not listed take no numbers when they go through the default case of ParseActionLine.
  switch (letter) {
    case 'B':
    case 'M':
    case 'S':
    case 'X':
    case 'Z':
      return 2;
    case 'C':
    case 'F':
    case 'G':
    case 'N':
    case 'Q':
    case 'R':
    case 'T':
      return 1;
    default:
      return 0;
  }
}

// Appends after the numbers already read and stops at the first operand that is not a number;
// Count tells callers how many of Numbers hold read values.
void ReadNumbers(std::string_view text, size_t& pos, int wanted, TActionCommand& command) {
  while (command.Count < wanted && ReadActionNumber(text, pos, command.Numbers[command.Count])) {
    ++command.Count;
  }
}

// A "$" standing alone as a word.
bool TakeDollarWord(std::string_view text, size_t& pos) {
  // The "$" must be followed by a space or the end, so "$LINKID" is not taken; pos moves only when
  // the word is found.
  size_t p = pos;
  SkipBlanks(text, p);
  if (p < text.size() && text[p] == '$' && (p + 1 == text.size() || text[p + 1] == ' ')) {
    pos = p + 1;
    return true;
  }
  return false;
}

// Returns an empty view when only blanks remain.
std::string_view TakeWord(std::string_view text, size_t& pos) {
  SkipBlanks(text, pos);
  const size_t start = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return text.substr(start, pos - start);
}

// Case-sensitive and checked after leading blanks; on a match pos sits just past the keyword, e.g.
// 8 for "  BULLET|n".
bool StartsWithKeyword(std::string_view text, std::string_view keyword, size_t& pos) {
  pos = 0;
  SkipBlanks(text, pos);
  if (text.substr(pos, keyword.size()) != keyword) return false;
  pos += keyword.size();
  return true;
}

// The field after the next bar, up to the bar after it (or the end).
std::string_view NextField(std::string_view text, size_t& pos, bool& found) {
  found = false;
  if (pos >= text.size() || text[pos] != '|') return {};
  found = true;
  const size_t start = pos + 1;
  const size_t end = text.find('|', start);
  pos = end == std::string_view::npos ? text.size() : end;
  return text.substr(start, pos - start);
}

// Trims spaces only, not tabs.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Leading blanks and one minus sign are allowed, but "- 5" fails because a digit must follow the
// sign directly. "-12x" gives -12 with pos on the "x"; pos moves only on success. "99999999999"
// saturates to 2147483647.
bool ReadActionNumber(std::string_view text, size_t& pos, int32_t& value) {
  size_t p = pos;
  SkipBlanks(text, p);
  bool negative = false;
  if (p < text.size() && text[p] == '-') {
    negative = true;
    ++p;
  }
  if (p >= text.size() || !IsDigit(text[p])) return false;
  int64_t result = 0;
  while (p < text.size() && IsDigit(text[p])) {
    // Saturate: an absurd operand must not wrap into a plausible one.
    result = std::min<int64_t>(result * 10 + (text[p] - '0'), std::numeric_limits<int32_t>::max());
    ++p;
  }
  value = static_cast<int32_t>(negative ? -result : result);
  pos = p;
  return true;
}

// The letter is the line's first character and its operands follow it directly. "R2" gives R with
// Numbers[0] = 2; "C 30 RJ" gives 30 with Flag set and empty Text; "S 3 2 -" sets Flag.
TActionCommand ParseActionLine(std::string_view line) {
  TActionCommand command;
  // An empty line returns the default-constructed command.
  if (line.empty()) return command;
  command.Letter = line[0];
  const std::string_view operands = line.substr(1);
  size_t pos = 0;
  switch (command.Letter) {
    case 'L': {
      // The label indent is optional; only a number standing as a word is one,
      // so a text such as "3rd quarter" stays text.
      size_t p = pos;
      int32_t value = 0;
      if (ReadActionNumber(operands, p, value) &&
          (p == operands.size() || operands[p] == ' ' || operands[p] == '\t')) {
        command.Numbers[0] = value;
        command.Count = 1;
        pos = p;
      }
      break;
    }
    case 'T':
      command.Flag = TakeDollarWord(operands, pos);
      ReadNumbers(operands, pos, 1, command);
      break;
    // "G 1 a 400" gives Numbers {1, 400}, Count 2 and Text "a". The early return keeps the style
    // word as the text.
    case 'G':
      ReadNumbers(operands, pos, 1, command);
      command.Text = std::string(TakeWord(operands, pos));
      if (ReadActionNumber(operands, pos, command.Numbers[1])) command.Count = 2;
      return command;
    // The whole operand is kept unparsed for ParseActionBullet and ParseActionReset.
    case '^':
      command.Text = std::string(operands);
      return command;
    default:
      ReadNumbers(operands, pos, NumbersOf(command.Letter), command);
      break;
  }
  // What follows the numbers is the text. For S and C it is read only as a flag and then dropped.
  std::string_view rest = RestAfterBlanks(operands, pos);
  if (command.Letter == 'S') {
    command.Flag = !rest.empty() && rest.front() == '-';
    rest = {};
  } else if (command.Letter == 'C') {
    command.Flag = Trimmed(rest) == "RJ";
    rest = {};
  } else if (command.Letter == 'T' && !command.Flag && !rest.empty() && rest.front() == '$') {
    command.Flag = true;
  }
  command.Text = std::string(rest);
  return command;
}

// "BULLET |n|200|2|R3|Name" gives Kind n, Indent 200, Spacing 2, Rules 3 and Text "Name". A
// missing or unreadable field keeps the TActionBullet default. Spacing is taken only when
// positive, and a negative rule count becomes 0.
bool ParseActionBullet(std::string_view operand, TActionBullet& bullet) {
  size_t pos = 0;
  if (!StartsWithKeyword(operand, "BULLET", pos)) return false;
  SkipBlanks(operand, pos);
  bullet = TActionBullet{};
  bool found = false;
  const std::string_view kind = Trimmed(NextField(operand, pos, found));
  if (!kind.empty()) bullet.Kind = kind.front();
  int32_t value = 0;
  size_t p = 0;
  const std::string_view indent = NextField(operand, pos, found);
  if (ReadActionNumber(indent, p, value)) bullet.Indent = value;
  p = 0;
  const std::string_view spacing = NextField(operand, pos, found);
  if (ReadActionNumber(spacing, p, value) && value > 0) bullet.Spacing = value;
  const std::string_view rules = Trimmed(NextField(operand, pos, found));
  // Starts past the "R" or "r" of the rules field.
  p = 1;
  if (!rules.empty() && (rules.front() == 'R' || rules.front() == 'r') &&
      ReadActionNumber(rules, p, value)) {
    bullet.Rules = std::max(value, 0);
  }
  // The text follows the bar that closes the last field.
  if (pos < operand.size() && operand[pos] == '|') ++pos;
  bullet.Text = std::string(operand.substr(std::min(pos, operand.size())));
  return true;
}

// Accepts "RESET l c", "RESET L C" and "RESET n 5", with spaces, bars or tabs as separators.
// Returns true whenever the keyword matches, even when the rest leaves reset at its defaults; an
// uppercase "N" is not read.
bool ParseActionReset(std::string_view operand, TActionReset& reset) {
  size_t pos = 0;
  if (!StartsWithKeyword(operand, "RESET", pos)) return false;
  reset = TActionReset{};
  auto skipSeparators = [&] {
    while (pos < operand.size() &&
           (operand[pos] == ' ' || operand[pos] == '|' || operand[pos] == '\t')) {
      ++pos;
    }
  };
  skipSeparators();
  if (pos >= operand.size()) return true;
  const char counter = operand[pos++];
  skipSeparators();
  if (counter == 'l' || counter == 'L') {
    if (pos < operand.size()) {
      reset.Counter = counter;
      reset.Letter = operand[pos];
    }
  } else if (counter == 'n') {
    int32_t value = 0;
    if (ReadActionNumber(operand, pos, value)) {
      reset.Counter = counter;
      reset.Number = value;
    }
  }
  return true;
}

// Scans left to right, and at each "$" the first name in the table that matches is replaced.
// Unknown "$" names are copied as they are, and inserted values are not scanned again.
std::string ReplaceActionValues(std::string_view text, const TActionValues& values) {
  const std::pair<std::string_view, const std::string*> names[] = {
      {"$LINKID", &values.LinkId},       {"$RESPID", &values.RespId},
      {"$RPTUSER1", &values.RptUser[0]}, {"$RPTUSER2", &values.RptUser[1]},
      {"$RPTUSER3", &values.RptUser[2]}, {"$RPTUSER4", &values.RptUser[3]},
      {"$RPTUSER5", &values.RptUser[4]},
  };
  std::string result;
  size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    if (text[pos] == '$') {
      for (const auto& [name, value] : names) {
        if (text.substr(pos, name.size()) == name) {
          result += *value;
          pos += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) result += text[pos++];
  }
  return result;
}

// --- The interpreter ------------------------------------------------------------

namespace {

// The right edge of "N" and "Q" paragraphs, which does not follow the "Z" edge.
constexpr int32_t kParagraphRight = 7000;
// rightX_ until a "Z" command sets it.
constexpr int32_t kInitialRightX = 7200;
// Where text goes before the first "M" names a left edge.
constexpr int32_t kInitialLeftX = 1000;
// The x of the second column of "W".
constexpr int32_t kSecondColumnX = 4250;

// Executes the commands of one plan, keeping the edges, the counters and the page state from one
// line to the next.
class TActionPlan {
 public:
  // The device's values are saved before FixLineHeight replaces the line height, so the saved
  // height is the caller's.
  TActionPlan(TQorReportBase& report, const TActionValues* values)
      : report_(report),
        device_(report.Device()),
        values_(values),
        savedLineHeight_(device_.LineHeight),
        savedLeftMargin_(device_.LeftMargin),
        savedRightMargin_(device_.RightMargin) {
    FixLineHeight();
  }

  // The device leaves the section as it came in, even when the text is
  // broken.
  ~TActionPlan() {
    // done_ is set only after Run has restored the device. This restores when an exception, such
    // as the EInOutError at end of text, leaves Run.
    if (done_) return;
    device_.LineHeight = savedLineHeight_;
    device_.LeftMargin = savedLeftMargin_;
    device_.RightMargin = savedRightMargin_;
  }
  TActionPlan(const TActionPlan&) = delete;
  TActionPlan& operator=(const TActionPlan&) = delete;

  void Run() {
    TCompressedTextFile& text = report_.Text;
    // The line that stops the loop, starting with "]" or "+", is consumed.
    while (!text.Eof() && !device_.Aborted) {
      const std::string line = text.ReadLine();
      if (!line.empty() && (line.front() == ']' || line.front() == '+')) break;
      Execute(ParseActionLine(line));
    }
    // Restoring before the last page is finished lets FinishActionPage keep the caller's height.
    // It sets the plan's height again only when that height was in force.
    device_.LineHeight = savedLineHeight_;
    device_.RightMargin = savedRightMargin_;
    device_.LeftMargin = savedLeftMargin_;
    done_ = true;
    if (pageOpen_) FinishActionPage();
  }

 private:
  // Fonts bring their own line height; the plan lays out in steps of 160.
  void FixLineHeight() {
    // The current height is recorded as the font's before it is replaced, so each call after a
    // font change or a new page captures the new height.
    fontLineHeight_ = device_.LineHeight;
    device_.LineHeight = kActionLineHeight;
  }

  template <typename F>
  void WithFontLineHeight(F&& print) {
    device_.LineHeight = fontLineHeight_;
    print();
    device_.LineHeight = kActionLineHeight;
  }

  void NewPage() {
    // A page left open would lose its footer.
    if (pageOpen_) FinishActionPage();
    // Only the plan's first header is flagged as first. FixLineHeight then takes whatever height
    // the header leaves as the font's.
    report_.PageHeader(firstHeader_, false);
    firstHeader_ = false;
    pageOpen_ = true;
    FixLineHeight();
  }

  void FinishActionPage() {
    // Bottom rules are drawn only when the report's PRINTPAGETAG option is on (default off).
    if (report_.GetBoolOption("PRINTPAGETAG", false)) report_.DrawBottomRules();
    const int32_t lineHeight = device_.LineHeight;
    report_.FinishPage();
    pageOpen_ = false;
    // The height FinishPage leaves becomes the font's and the plan's height is set again, but only
    // when the plan's height was in force before.
    if (lineHeight == kActionLineHeight) FixLineHeight();
  }

  // Collects the lines of a block and consumes the "]" line that closes it. Reaching the end of
  // the text first throws.
  std::vector<std::string> ReadUpToEnd() {
    std::vector<std::string> lines;
    for (;;) {
      if (report_.Text.Eof()) throw EInOutError("EOF");
      std::string line = report_.Text.ReadLine();
      if (!line.empty() && line.front() == ']') return lines;
      lines.push_back(std::move(line));
    }
  }

  // Keeps the current Y.
  void WriteAt(int32_t x, std::string_view text) {
    device_.GotoXY(x, device_.Y);
    device_.WriteText(text);
  }

  // The first word ends 300 after `start`; the rest follows 100 after that.
  void WriteRightJustified(std::string_view text, int32_t start) {
    // For "12. Apples" at 1000, "12." ends at 1300 and "Apples" starts at 1400. Extra blanks
    // before the rest are dropped, and text without a blank writes only the first word.
    const size_t blank = text.find(' ');
    const std::string_view first = text.substr(0, blank);
    device_.WriteRight(first, start, device_.Y, 300);
    if (blank != std::string_view::npos) {
      std::string_view rest = text.substr(blank + 1);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      WriteAt(start + 400, rest);
    }
  }

  void TwoColumns(const TActionCommand& c) {
    // The column's x is Numbers[0] × 100, so "C 30" puts it at 3000, and without a number it is
    // 4100.
    const int32_t columnX = (c.Count > 0 ? c.Numbers[0] : 41) * 100;
    for (const std::string& line : ReadUpToEnd()) {
      const size_t bar = line.find('|');
      const std::string left = report_.PersonaliseString(line.substr(0, bar));
      const std::string right = bar == std::string::npos
                                    ? std::string()
                                    : report_.PersonaliseString(line.substr(bar + 1));
      // An empty left half prints a blank line and drops the right half.
      if (left.empty()) {
        device_.NewLine(1);
        continue;
      }
      // A first word wider than 300 may start left of the edge; the margin
      // must not push it right.
      const int32_t leftMargin = device_.LeftMargin;
      device_.LeftMargin = 0;
      if (c.Flag) {
        WriteRightJustified(left, leftX_);
        WriteRightJustified(right, columnX);
      } else {
        WriteAt(leftX_, left);
        WriteAt(columnX, right);
      }
      device_.LeftMargin = leftMargin;
      device_.NewLine(1);
    }
  }

  // "1" numbers the list; a letter letters it from that letter on, with the
  // letter counter of its case (which "^RESET" also sets).
  void SetListStyle(const TActionCommand& c) {
    // "G 1 c" sets the counter to 1 and lowercase letters from "c"; a second number sets the
    // hanging indent that Q and S use.
    if (c.Count > 0) listCounter_ = c.Numbers[0];
    if (!c.Text.empty()) {
      const char style = c.Text.front();
      if (style >= 'a' && style <= 'z') {
        listStyle_ = 'a';
        lowerLetter_ = style;
      } else if (style >= 'A' && style <= 'Z') {
        listStyle_ = 'A';
        upperLetter_ = style;
      } else {
        listStyle_ = '1';
      }
    }
    if (c.Count > 1) hangingIndent_ = c.Numbers[1];
  }

  // Style "A" with upperLetter_ at "B" gives "B." and then "C.". listCounter_ advances for every
  // style, so a return to numbers continues the count.
  std::string ListLabel() {
    std::string label;
    if (listStyle_ == 'a') {
      label = std::string(1, lowerLetter_++);
    } else if (listStyle_ == 'A') {
      label = std::string(1, upperLetter_++);
    } else {
      label = std::to_string(listCounter_);
    }
    ++listCounter_;
    return label + ".";
  }

  // The most underscores that fit in `width`: the widths of single
  // characters are rounded, so the run is measured whole.
  int32_t UnderscoresFitting(int32_t width) {
    if (width <= 0) return 0;
    auto fits = [&](int32_t n) {
      return device_.TextWidth(std::string(static_cast<size_t>(n), '_')) <= width;
    };
    // Starts from width ÷ the width of one underscore (the divisor is at least 1, the estimate at
    // most 255), then measures whole runs up and down. For width 1000 and "_" of 60, it starts at
    // 16.
    int32_t count = std::min(width / std::max(device_.TextWidth("_"), 1), 255);
    while (count < 255 && fits(count + 1)) ++count;
    while (count > 0 && !fits(count)) --count;
    return count;
  }

  // n numbered answer areas; with ruled lines each area has m rules from
  // after its number to the right edge.
  void AnswerAreas(const TActionCommand& c) {
    // Without a ruled flag, each number is followed by m blank lines.
    const int32_t count = c.Count > 0 ? c.Numbers[0] : 0;
    const int32_t lines = c.Count > 1 ? c.Numbers[1] : 0;
    for (int32_t n = 1; n <= count && !device_.Aborted; ++n) {
      WriteAt(leftX_, std::to_string(n) + ".");
      if (!c.Flag) {
        device_.NewLine(lines);
        continue;
      }
      // The rules start at the hanging indent or just past the number and a space, whichever is
      // further right. With leftX_ 1000, indent 350 and the number ending at 1120, they start at
      // 1350 and run to rightX_.
      const int32_t ruleX = std::max(leftX_ + hangingIndent_, device_.X + device_.TextWidth(" "));
      const int32_t rule = UnderscoresFitting(rightX_ - ruleX);
      for (int32_t r = 0; r < lines; ++r) {
        device_.GotoXY(ruleX, device_.Y);
        device_.WriteChars('_', rule);
        device_.NewLine(1);
      }
    }
  }

  void Text(const TActionCommand& c) {
    std::string body = c.Text;
    // "$" names are replaced only for flagged text and only when values were given; otherwise they
    // print as written.
    if (c.Flag) {
      if (body.size() > 1 && body[0] == '$' && body[1] == ' ') body.erase(0, 2);
      if (values_ != nullptr) body = ReplaceActionValues(body, *values_);
    }
    WithFontLineHeight([&] { report_.PrintParagraph(0, "", 1, rightX_, body, leftX_); });
    // Numbers[0] is the count of lines that follow the paragraph.
    device_.NewLine(c.Numbers[0]);
  }

  void SixRows() {
    std::vector<std::string> entries;
    // Exactly twelve lines are read, and running out throws. The first six make the left column
    // and the next six the column at kSecondColumnX.
    for (int i = 0; i < 12; ++i) {
      if (report_.Text.Eof()) throw EInOutError("EOF");
      entries.push_back(report_.PersonaliseString(report_.Text.ReadLine()));
    }
    for (size_t row = 0; row < 6; ++row) {
      // A row with an empty left entry prints nothing, not even its right entry, but still takes a
      // line.
      if (!entries[row].empty()) {
        WriteAt(leftX_, entries[row]);
        WriteAt(kSecondColumnX, entries[row + 6]);
      }
      device_.NewLine(1);
    }
  }

  void TextBlock(const TActionCommand& c) {
    TTextBlockLayout layout;
    layout.FirstLineIndent = true;
    // "X n m": m indents the first line and n lines follow the block.
    layout.Indent = c.Count > 1 ? c.Numbers[1] : 0;
    layout.LeftX = leftX_;
    layout.RightX = rightX_;
    layout.Spacing = 1.0;
    layout.PageBreakCheck = true;
    layout.RepeatHeader = true;
    // Bottom rules follow PRINTPAGETAG, as page finishing does.
    layout.BottomRules = report_.GetBoolOption("PRINTPAGETAG", false);
    WithFontLineHeight([&] { report_.PrintTextBlock(layout); });
    device_.NewLine(c.Numbers[0]);
  }

  void Bullet(const TActionBullet& b) {
    std::string label;
    // Kind "l" shares the lowercase letters with G lists and "RESET l". Kind "n" has its own
    // counter, which only "RESET n" sets. Every other kind shares listCounter_ with Q.
    if (b.Kind == 'l') {
      label = std::string(1, lowerLetter_++);
    } else if (b.Kind == 'n') {
      label = std::to_string(numberCounter_++);
    } else {
      label = std::to_string(listCounter_++);
    }
    label += ".";
    WithFontLineHeight([&] {
      report_.PrintParagraph(-b.Indent, label, b.Spacing, rightX_, b.Text, leftX_ + b.Indent);
    });
    if (b.Rules <= 0) {
      device_.NewLine(1);
      return;
    }
    // The rules start where the paragraph's text ended and run to the right edge, one per line.
    // When the text already reached the edge, only the lines advance.
    const int32_t startX = device_.X;
    device_.SetPen(0, 0);
    for (int32_t r = 0; r < b.Rules; ++r) {
      if (startX < rightX_) device_.HorzLine(startX, device_.Y, rightX_ - startX);
      device_.NewLine(1);
    }
  }

  void Reset(const TActionReset& r) {
    // A counter of any other value changes nothing.
    if (r.Counter == 'l') lowerLetter_ = r.Letter;
    if (r.Counter == 'L') upperLetter_ = r.Letter;
    if (r.Counter == 'n') numberCounter_ = r.Number;
  }

  void Execute(const TActionCommand& c) {
    const int32_t n = c.Numbers[0];
    switch (c.Letter) {
      // y is measured up from the page's bottom. With two numbers on a 15000 page, "B 500 800"
      // gives 14500 on a long page (first number) and 14200 otherwise (second). With one number, a
      // long page counts it in lines and other pages in units.
      case 'B': {
        const bool hasM = c.Count > 1;
        int32_t y = 0;
        if (device_.LongPage) {
          y = device_.PageHeight - (hasM ? n : device_.LinesToUnits(n));
        } else {
          y = device_.PageHeight - (hasM ? c.Numbers[1] : n);
        }
        device_.GotoXY(leftX_, y);
        break;
      }
      case 'C':
        TwoColumns(c);
        break;
      case 'D':
        for (const std::string& line : ReadUpToEnd()) {
          WriteAt(leftX_, report_.PersonaliseString(line));
          device_.NewLine(1);
        }
        break;
      case 'E':
        device_.WriteCentered(report_.PersonaliseString(c.Text), device_.Y, 1);
        break;
      case 'F':
        report_.UseFont(n);
        // The new font's own line height is captured for later paragraphs.
        FixLineHeight();
        break;
      case 'G':
        SetListStyle(c);
        break;
      case 'H':
        // The section header is cleared before the new page, so the page starts without one.
        report_.SetOption("SECTIONHEADER=");
        NewPage();
        break;
      case 'I':
        NewPage();
        break;
      case 'L': {
        // Without a number, the label indent is 250.
        const int32_t indent = c.Count > 0 ? n : 250;
        WithFontLineHeight(
            [&] { PrintBulletItem(report_, indent, rightX_, c.Text, leftX_ + indent); });
        device_.NewLine(1);
        break;
      }
      case 'M':
        // Both the plan's left edge and the device margin follow, so WriteAt and the paragraph
        // printers agree.
        leftX_ = n;
        device_.SetLeftMargin(n);
        break;
      case 'N': {
        // The text is followed by the report person's full name in the report's language.
        const std::string text =
            c.Text + " " +
            FullName(report_.Names.FirstName, report_.Names.LastName, report_.Language);
        WithFontLineHeight(
            [&] { report_.PrintParagraph(0, "", 1, kParagraphRight, text, leftX_); });
        device_.NewLine(n);
        break;
      }
      case 'P':
        // Finishes the page whether or not NewPage opened it.
        FinishActionPage();
        break;
      case 'Q': {
        const std::string label = ListLabel();
        WithFontLineHeight([&] {
          report_.PrintParagraph(-hangingIndent_, label, 1, kParagraphRight, c.Text,
                                 leftX_ + hangingIndent_);
        });
        device_.NewLine(1);
        // The item is followed by one line plus n more.
        device_.NewLine(n);
        break;
      }
      case 'R':
        device_.NewLine(n);
        break;
      case 'S':
        AnswerAreas(c);
        break;
      case 'T':
        Text(c);
        break;
      case 'W':
        SixRows();
        break;
      case 'X':
        TextBlock(c);
        break;
      case 'Z':
        rightX_ = n;
        device_.SetRightMargin(n);
        break;
      case '^': {
        TActionBullet bullet;
        TActionReset reset;
        // The bullet form is tried first; an operand that is neither a bullet nor a reset is
        // ignored.
        if (ParseActionBullet(c.Text, bullet)) {
          Bullet(bullet);
        } else if (ParseActionReset(c.Text, reset)) {
          Reset(reset);
        }
        break;
      }
      default:
        break;  // other letters carry nothing to print
    }
  }

  TQorReportBase& report_;
  render::TBasePrinter& device_;
  const TActionValues* values_;
  const int32_t savedLineHeight_;
  const int32_t savedLeftMargin_;
  const int32_t savedRightMargin_;
  // The height the current font brings, as FixLineHeight last recorded it.
  int32_t fontLineHeight_ = kActionLineHeight;
  int32_t leftX_ = kInitialLeftX;
  int32_t rightX_ = kInitialRightX;
  // Shared by numbered list labels and by bullets other than kinds "l" and "n".
  int32_t listCounter_ = 1;
  int32_t numberCounter_ = 1;
  char lowerLetter_ = 'a';
  char upperLetter_ = 'A';
  char listStyle_ = '1';
  // Set by G's second number and used by Q paragraphs and S rules.
  int32_t hangingIndent_ = 350;
  // Set by NewPage and cleared by FinishActionPage; Run finishes a page left open.
  bool pageOpen_ = false;
  bool firstHeader_ = true;
  bool done_ = false;
};

}  // namespace

// Without values, "$" names in flagged text print as written.
void PrintActionPlan(TQorReportBase& report) {
  PrintActionPlan(report, nullptr);
}

// The plan lives only for this call, so its destructor restores the device if Run throws.
void PrintActionPlan(TQorReportBase& report, const TActionValues* values) {
  TActionPlan plan(report, values);
  plan.Run();
}

}  // namespace report
