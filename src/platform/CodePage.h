#pragma once
// Conversion between the single-byte Windows code pages the program's files and
// records are written in, and Unicode. Core strings are byte strings in such a
// code page; conversion happens only at the edges (record text fields in
// UTF-16LE, the terminal and file names in UTF-8, windows).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class TCodePage {
 public:
  // The converter for a Windows code page number (1252 for Western European).
  // Throws std::invalid_argument for a code page without a table.
  static const TCodePage& Get(int codePage);

  // The code page of the program's own texts, files and records (1252 unless
  // changed by SetAnsi).
  static const TCodePage& Ansi();
  static void SetAnsi(int codePage);

  int Number() const { return number_; }

  char16_t ToUnicode(unsigned char c) const { return toUnicode_[c]; }
  // The byte for a Unicode code point, or `fallback` when the code page has none.
  char FromUnicode(char32_t u, char fallback = '?') const;

  std::u16string ToUtf16(std::string_view text) const;
  std::string FromUtf16(std::u16string_view text, char fallback = '?') const;
  std::string ToUtf8(std::string_view text) const;
  // Malformed UTF-8 and characters outside the code page become `fallback`.
  std::string FromUtf8(std::string_view utf8, char fallback = '?') const;

  // Case mapping by the code page's own letters (never the C locale).
  char Upper(char c) const { return static_cast<char>(upper_[static_cast<unsigned char>(c)]); }
  char Lower(char c) const { return static_cast<char>(lower_[static_cast<unsigned char>(c)]); }
  std::string Upper(std::string_view text) const;
  std::string Lower(std::string_view text) const;
  // Compares as the upper-cased texts would compare bytewise: <0, 0, >0.
  int CompareText(std::string_view a, std::string_view b) const;
  bool SameText(std::string_view a, std::string_view b) const;

  TCodePage(int number, const std::array<char16_t, 256>& toUnicode);

 private:
  int number_;
  std::array<char16_t, 256> toUnicode_;
  std::array<unsigned char, 256> upper_;
  std::array<unsigned char, 256> lower_;
};

// Appends the UTF-8 form of the code point `u` (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t u);

// UTF-16 <-> UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace platform
