/*
 * Finds, reads and sets keyed lines in a list of raw lines. Lookup and Assign both go through
 * Find, so each acts only on the first line whose key matches, and later duplicates stay
 * untouched.
 */
#include "config/CfgLines.h"

#include "platform/CodePage.h"

namespace CfgLines {

std::optional<std::string_view> KeyOf(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return line.substr(0, eq);
}

std::optional<size_t> Find(const TLines& lines, std::string_view key) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> lineKey = KeyOf(lines[i]);
    if (lineKey && ansi.SameText(*lineKey, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> Lookup(const TLines& lines, std::string_view key) {
  const std::optional<size_t> i = Find(lines, key);
  if (!i) return std::nullopt;
  const std::string_view line = lines[*i];
  // Find only returns lines that hold '=', so find never gives npos here and the value starts
  // right after the first '='.
  return line.substr(line.find('=') + 1);
}

void Assign(TLines& lines, std::string_view key, std::string_view value) {
  const std::optional<size_t> i = Find(lines, key);
  // An empty value erases the found line; with no match, nothing changes.
  if (value.empty()) {
    if (i) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*i));
    return;
  }
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append(1, '=').append(value);
  if (i)
    lines[*i] = std::move(line);
  else
    lines.push_back(std::move(line));
}

}  // namespace CfgLines
