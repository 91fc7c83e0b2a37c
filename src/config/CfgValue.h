#pragma once
// Typed values as every configuration class reads and writes them. A read
// starts from the raw value found for a key (nullopt when the key is absent).

#include <optional>
#include <string>
#include <string_view>

namespace CfgValue {

// Blanks and control characters (bytes up to 32): what trimming removes.
inline bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Whether a class removes leading and trailing blanks and control characters
// (bytes up to 32) from a value before testing and converting it.
enum class TValueTrim { Keep, Trim };

// The value, or `def` when it is absent or (after trimming) empty.
std::string AsString(std::optional<std::string_view> raw, std::string_view def, TValueTrim trim);

// Only an optional sign followed by decimal digits, within the 32-bit range,
// is a number; anything else (blanks included when not trimmed, hexadecimal,
// overflow) gives `def`.
int AsInteger(std::optional<std::string_view> raw, int def, TValueTrim trim);

// Decided by the first character: '0' false, '1' true ("1yes" is true); any
// other value, an empty value or an absent key gives `def`.
bool AsBool(std::optional<std::string_view> raw, bool def, TValueTrim trim);

std::string FromInteger(int value);
std::string FromBool(bool value);  // "1" or "0"

std::optional<int> ParseInteger(std::string_view text);

}  // namespace CfgValue
