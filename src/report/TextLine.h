#pragma once
// TTextLine: splits a line of report text into the tokens that the text-flowing
// routines lay out, and hands them out one at a time in either direction.
//
// Single-byte rule (SplitString always, SplitText without the double-byte
// flag): tokens are separated by TAB, LF and blank; empty tokens are dropped.
// A gender-alternative run (0x18 ... 0x18) is never broken, even when it holds
// blanks, and an unclosed run protects the rest of the line. CR bytes stay in
// their token.
//
// Double-byte rule (SplitText with the flag): the text is stepped by whole
// characters of the code page (936 for Chinese, 932 for Japanese). A run of
// ASCII bytes 33..122 forms one token; every other non-blank character is a
// token of its own; a blank closes the word it follows (and is kept at its
// end), or, after no word, becomes a token " " that the next ASCII word joins;
// the two attach-marks of the code page (full stop and comma) join the token
// before them. Tokens of this rule carry their own blanks: callers print them
// without inserting any.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// True when `byte` starts a two-byte character in `codePage` (936 or 932;
// every other code page is single-byte).
bool IsLeadByte(int codePage, unsigned char byte);
// The length (1 or 2) of the character at `pos` of `text`; a lead byte at the
// end of the text counts as a character of one byte.
size_t CharLength(int codePage, std::string_view text, size_t pos);

namespace detail {

inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr uint64_t kBlanks = 0x2020202020202020ULL;

// High bit set in each zero byte of `v`; exact, as no byte's sum carries into
// the next.
constexpr uint64_t ZeroBytes(uint64_t v) {
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// High bit set in each byte of `x` that is at most 0x20 (the blank and the
// control bytes, delimiters and the alternatives mark among them); exact, as
// no byte's sum carries into the next.
constexpr uint64_t LowBytes(uint64_t x) {
  constexpr uint64_t kBias = 0x5F5F5F5F5F5F5F5FULL;  // 0x80 - 0x21
  return ~(((x & kLow7) + kBias) | x) & ~kLow7;
}

}  // namespace detail

// Calls `visit(offset, length)` for each token of `text` under the single-byte
// rule, in order. Eight bytes are looked at a time: only the blanks and
// control bytes found there are looked at one by one.
template <class Visit>
void ForEachSingleByteToken(std::string_view text, Visit&& visit) {
  const size_t size = text.size();
  size_t start = 0;
  bool protectedRun = false;
  auto at = [&](size_t i) {
    const char c = text[i];
    if (c == '\x18') {
      protectedRun = !protectedRun;
    } else if (!protectedRun && (c == ' ' || c == '\t' || c == '\n')) {
      if (i > start) visit(start, i - start);
      start = i + 1;
    }
  };
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, text.data() + i, 8);
      for (uint64_t low = detail::LowBytes(chunk); low != 0; low &= low - 1)
        at(i + static_cast<size_t>(std::countr_zero(low)) / 8);
    }
  }
  for (; i < size; ++i) at(i);
  if (size > start) visit(start, size - start);
}

class TTextLine {
 public:
  // An empty list. With `doubleByte`, a `codePage` of 932 steps by code page
  // 932 with its marks (0x81 0x42, 0x81 0x41); any other value by 936 (0xA1
  // 0xA3, 0xA3 0xAC). Without it the code page is only recorded.
  TTextLine(bool doubleByte, int codePage);
  // Created and split by SplitText (text up to its first zero byte).
  TTextLine(const char* text, int codePage, bool doubleByte);
  // Created and split by SplitString.
  TTextLine(const std::string& text, int codePage, bool doubleByte);

  // The splitter suited to a report language: Japanese (17) and Chinese (18)
  // double-byte with their code pages, every other language single-byte.
  static TTextLine ForLanguage(int language);

  // Each replaces the token list and puts the cursor where the current
  // direction starts.
  void SplitText(const char* text);
  void SplitString(std::string_view text);

  // The token at the cursor, then the cursor moves one step; "" once the
  // cursor has left the list.
  std::string NextToken();
  int32_t TokenCount() const { return static_cast<int32_t>(tokens_.size()); }
  // "" for an index outside the list.
  std::string TokenAt(int32_t index) const;
  // The same without a copy; valid until the next split. Inline: the
  // paragraph writers call it for every word.
  std::string_view TokenView(int32_t index) const {
    if (index < 0 || index >= TokenCount()) return {};
    const TSpan& span = tokens_[static_cast<size_t>(index)];
    return std::string_view(text_.data() + span.Offset, span.Length);
  }
  // 0: cursor on the first token, moving forward; 1: on the last, moving back.
  void SetDirection(uint8_t direction);

  bool DoubleByte() const { return doubleByte_ != 0; }
  int32_t CodePage() const { return codePage_; }
  uint8_t Direction() const { return direction_; }

 private:
  // A token is a run of text_: kept as its place, so a split copies the text
  // once instead of allocating a string per token.
  struct TSpan {
    size_t Offset;
    size_t Length;
  };

  void SplitSingleByte(std::string_view source);
  void SplitDoubleByte(std::string_view source);
  void AddToken(size_t offset, size_t length);

  uint8_t doubleByte_;
  int32_t codePage_;
  std::string_view attachMark1_;
  std::string_view attachMark2_;
  uint8_t direction_ = 0;
  int32_t step_ = 1;
  std::string text_;
  std::vector<TSpan> tokens_;
  int32_t cursor_ = 0;
};

}  // namespace report
