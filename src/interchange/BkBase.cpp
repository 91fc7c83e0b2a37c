/*
 * Fills message templates and chooses a localized text or its English fallback. TextOr supplies a
 * format that FormatText then fills, which is how the set readers build their error messages.
 */
#include "interchange/BkBase.h"

namespace backup {

std::string FormatText(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only %d and %s are placeholders, and both are treated the same. A placeholder with no
    // argument left vanishes: "%d of %s" with {"3"} gives "3 of ".
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 'd' || format[i + 1] == 's')) {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string TextOr(const TTextFn& texts, const char* section, int number, const char* english) {
  if (texts) {
    std::string text = texts(section, number);
    if (!text.empty() && text != "<\?\?\?>") return text;
  }
  return english;
}

}  // namespace backup
