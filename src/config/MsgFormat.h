#pragma once
// Filling the placeholders of a message text. Message texts come from language
// files that translators and users edit, so a text is never used as a printf
// format: a "%d", "%s" or "%u" is a placeholder wherever it stands, "%%" is a
// percent sign, and anything else after '%' is kept as written. A text with
// fewer placeholders than values shows what it has; one with more keeps the
// extra placeholders as written. Nothing is ever read past the values given.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace msgformat {

// How many placeholders `text` holds.
std::size_t PlaceholderCount(std::string_view text);

// `text` with its placeholders replaced by `values` in order.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// The same for numbers.
std::string FillNumbers(std::string_view text, std::initializer_list<long long> values);

}  // namespace msgformat
