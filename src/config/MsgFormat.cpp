/*
 * Replaces %d, %s and %u placeholders with the given values in one left-to-right pass;
 * PlaceholderCount reads the text by the same rules.
 */
#include "config/MsgFormat.h"

#include <vector>

namespace msgformat {
namespace {

bool IsPlaceholderLetter(char c) {
  return c == 'd' || c == 's' || c == 'u';
}

template <typename It>
std::string FillRange(std::string_view text, It next, It end) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '%' that is the last character has no letter to read and is kept.
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char letter = text[i + 1];
    if (letter == '%') {
      out += '%';
      ++i;
    } else if (IsPlaceholderLetter(letter) && next != end) {
      out += *next++;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::size_t PlaceholderCount(std::string_view text) {
  std::size_t count = 0;
  // Example: "100%% %d" counts 1, because "%%" is skipped as one unit.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (IsPlaceholderLetter(text[i + 1])) ++count;
    ++i;  // "%%" and "%d" are read as one unit
  }
  return count;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  return FillRange(text, values.begin(), values.end());
}

std::string FillNumbers(std::string_view text, std::initializer_list<long long> values) {
  std::vector<std::string> numbers;
  numbers.reserve(values.size());
  for (long long v : values) numbers.push_back(std::to_string(v));
  return FillRange(text, numbers.cbegin(), numbers.cend());
}

}  // namespace msgformat
