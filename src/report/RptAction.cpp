#include "report/RptAction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace report {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

std::string_view RestAfterBlanks(std::string_view text, size_t pos) {
  SkipBlanks(text, pos);
  return pos < text.size() ? text.substr(pos) : std::string_view();
}

// How many leading numbers each command takes.
int NumbersOf(char letter) {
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

void ReadNumbers(std::string_view text, size_t& pos, int wanted, TActionCommand& command) {
  while (command.Count < wanted && ReadActionNumber(text, pos, command.Numbers[command.Count])) {
    ++command.Count;
  }
}

// A "$" standing alone as a word.
bool TakeDollarWord(std::string_view text, size_t& pos) {
  size_t p = pos;
  SkipBlanks(text, p);
  if (p < text.size() && text[p] == '$' && (p + 1 == text.size() || text[p + 1] == ' ')) {
    pos = p + 1;
    return true;
  }
  return false;
}

std::string_view TakeWord(std::string_view text, size_t& pos) {
  SkipBlanks(text, pos);
  const size_t start = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return text.substr(start, pos - start);
}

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

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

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

TActionCommand ParseActionLine(std::string_view line) {
  TActionCommand command;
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
    case 'G':
      ReadNumbers(operands, pos, 1, command);
      command.Text = std::string(TakeWord(operands, pos));
      if (ReadActionNumber(operands, pos, command.Numbers[1])) command.Count = 2;
      return command;
    case '^':
      command.Text = std::string(operands);
      return command;
    default:
      ReadNumbers(operands, pos, NumbersOf(command.Letter), command);
      break;
  }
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

}  // namespace report
