#include "render/pdf/FontMetrics.h"

#include <cstddef>
#include <utility>

namespace pdf {

namespace detail {
// Defined in the source tools/afm_tables.py generates at build time.
std::size_t StandardFontCount();
const std::pair<std::string_view, TFontMetrics>& StandardFontTable(std::size_t index);
}  // namespace detail

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

const TFontMetrics* StandardFontMetrics(std::string_view baseFont) {
  for (std::size_t i = 0; i < detail::StandardFontCount(); ++i) {
    const auto& [name, metrics] = detail::StandardFontTable(i);
    if (SameAsciiText(name, baseFont)) return &metrics;
  }
  return nullptr;
}

}  // namespace pdf
