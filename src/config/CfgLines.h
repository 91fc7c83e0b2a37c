#pragma once
// Key lookup in the lines of a flat file or of one section. Every line is kept
// as read; the key of a line is the text before its first '=', the value the
// text after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CfgLines {

using TLines = std::vector<std::string>;

// The text before the first '='; nullopt for a line without '=' (it has no key
// and is never found, but stays in place).
std::optional<std::string_view> KeyOf(std::string_view line);

// The first line whose key equals `key` without regard to ANSI letter case.
// Neither side is trimmed: the line "Name =x" has the key "Name ".
std::optional<size_t> Find(const TLines& lines, std::string_view key);

// The untrimmed value of the line Find gives.
std::optional<std::string_view> Lookup(const TLines& lines, std::string_view key);

// A non-empty value replaces the line found by key, '=' and value in place, or
// is appended as such a line. An empty value deletes the line found.
void Assign(TLines& lines, std::string_view key, std::string_view value);

}  // namespace CfgLines
