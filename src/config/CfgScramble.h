#pragma once
// Scrambling of stored values, so that a configuration file does not show its
// values in plain text. Files scrambled with another table cannot be read.

#include <cstddef>
#include <string>
#include <string_view>

namespace CfgScramble {

// Modes. Configuration files use the chained mode; the simple mode serves
// single strings.
constexpr int kChained = 0;
constexpr int kSimple = 1;

// Scrambling works on at most this many characters: a longer text is cut to its
// first 255 characters. Stored files depend on this.
constexpr size_t kMaxLength = 255;

// Bytes below 32 pass unchanged in both modes. In the chained mode a text that
// does not hold byte 0x81 after its first character comes back unchanged from
// Unscramble(Scramble(text)); 0x81 is undefined in Windows-1252 and never
// occurs in the program's texts. The simple mode is a bijection on 32..255.
// A mode other than kChained or kSimple throws std::invalid_argument.
void Scramble(std::string& text, int mode);
void Unscramble(std::string& text, int mode);
[[nodiscard]] std::string Scramble(std::string_view text, int mode);
[[nodiscard]] std::string Unscramble(std::string_view text, int mode);

}  // namespace CfgScramble
