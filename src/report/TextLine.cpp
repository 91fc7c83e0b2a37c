/*
 * Classifies bytes by code page and splits a line into token spans over one owned copy of the
 * text. A constructor fixes the code page and attach-marks, a split fills the spans by the single-
 * or double-byte rule, and SetDirection then places the cursor that NextToken walks, so each split
 * restarts the walk.
 */
#include "report/TextLine.h"

namespace report {

namespace {

constexpr std::string_view kMark936FullStop = "\xA1\xA3";
constexpr std::string_view kMark936Comma = "\xA3\xAC";
constexpr std::string_view kMark932FullStop = "\x81\x42";
constexpr std::string_view kMark932Comma = "\x81\x41";

constexpr int kJapanese = 17;
constexpr int kChinese = 18;

}  // namespace

bool IsLeadByte(int codePage, unsigned char byte) {
  switch (codePage) {
    case 936:
      return byte >= 0x81 && byte <= 0xFE;
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default:
      return false;
  }
}

size_t CharLength(int codePage, std::string_view text, size_t pos) {
  // The pos + 1 < size test makes a lead byte in the last place count as one byte, so substr never
  // runs past the text.
  if (pos + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[pos]))) {
    return 2;
  }
  return 1;
}

// With doubleByte any code page but 932 becomes 936; the marks are set for either flag but only
// the double-byte split reads them.
TTextLine::TTextLine(bool doubleByte, int codePage)
    : doubleByte_(doubleByte ? 1 : 0),
      codePage_(doubleByte ? (codePage == 932 ? 932 : 936) : codePage) {
  if (codePage_ == 932) {
    attachMark1_ = kMark932FullStop;
    attachMark2_ = kMark932Comma;
  } else {
    attachMark1_ = kMark936FullStop;
    attachMark2_ = kMark936Comma;
  }
}

TTextLine::TTextLine(const char* text, int codePage, bool doubleByte)
    : TTextLine(doubleByte, codePage) {
  SplitText(text);
}

TTextLine::TTextLine(const std::string& text, int codePage, bool doubleByte)
    : TTextLine(doubleByte, codePage) {
  SplitString(text);
}

TTextLine TTextLine::ForLanguage(int language) {
  if (language == kJapanese) return TTextLine(true, 932);
  if (language == kChinese) return TTextLine(true, 936);
  return TTextLine(false, 0);
}

void TTextLine::SplitText(const char* text) {
  std::string_view view = text == nullptr ? std::string_view() : std::string_view(text);
  if (doubleByte_ != 0) {
    SplitDoubleByte(view);
  } else {
    SplitSingleByte(view);
  }
  SetDirection(direction_);
}

void TTextLine::SplitString(std::string_view text) {
  // Always the single-byte rule, whatever the double-byte flag.
  SplitSingleByte(text);
  SetDirection(direction_);
}

void TTextLine::AddToken(size_t offset, size_t length) {
  tokens_.push_back({offset, length});
}

void TTextLine::SplitSingleByte(std::string_view source) {
  text_.assign(source);
  const std::string_view text = text_;  // the source may be a token of ours
  tokens_.clear();
  // Words of report text average well over four bytes with their blank.
  tokens_.reserve(text.size() / 4 + 1);
  ForEachSingleByteToken(text, [this](size_t offset, size_t length) { AddToken(offset, length); });
}

// Every character goes either to the end of the last token or to a new one, so
// each token is still one run of the text.
void TTextLine::SplitDoubleByte(std::string_view source) {
  text_.assign(source);
  const std::string_view text = text_;  // the source may be a token of ours
  tokens_.clear();
  bool wordOpen = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    const size_t len = CharLength(codePage_, text, pos);
    const std::string_view ch = text.substr(pos, len);
    pos += len;
    const bool joinsLast = !tokens_.empty();
    // A mark with no token before it (at line start) becomes a token of its own; either way it
    // closes the word, so following ASCII starts a new token.
    if (ch == attachMark1_ || ch == attachMark2_) {
      if (joinsLast) {
        tokens_.back().Length += len;
      } else {
        AddToken(at, len);
      }
      wordOpen = false;
      continue;
    }
    const auto byte = static_cast<unsigned char>(ch[0]);
    if (len == 1 && byte >= 33 && byte <= 122) {
      if (wordOpen && joinsLast) {
        tokens_.back().Length += len;
      } else {
        AddToken(at, len);
      }
      wordOpen = true;
    } else if (len == 1 && byte == ' ') {
      if (wordOpen && joinsLast) {
        tokens_.back().Length += len;
        wordOpen = false;
      } else {
        AddToken(at, len);
        wordOpen = true;
      }
    } else {
      // Other characters, double-byte ones and single bytes outside 33..122 alike, stand alone.
      AddToken(at, len);
      wordOpen = false;
    }
  }
}

std::string TTextLine::NextToken() {
  // The cursor leaves the list at -1 going back or at TokenCount going forward; both give "".
  if (cursor_ < 0 || cursor_ >= TokenCount()) return {};
  std::string token(TokenView(cursor_));
  cursor_ += step_;
  return token;
}

std::string TTextLine::TokenAt(int32_t index) const {
  return std::string(TokenView(index));
}

void TTextLine::SetDirection(uint8_t direction) {
  // Any value but 1 counts as forward. On an empty list going back the cursor starts at -1, so
  // NextToken gives "" at once.
  direction_ = direction == 1 ? 1 : 0;
  if (direction_ == 0) {
    step_ = 1;
    cursor_ = 0;
  } else {
    step_ = -1;
    cursor_ = TokenCount() - 1;
  }
}

}  // namespace report
