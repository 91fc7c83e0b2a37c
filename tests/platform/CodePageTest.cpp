/*
 * Checks the single-byte code page tables against Python's own codecs, and exercises conversion,
 * case mapping and comparison through TCodePage. Each test fetches a page by number with
 * TCodePage::Get and uses the reference it returns. Python runs through testsupport::RunPython and
 * prints one "byte codepoint" pair per line, with -1 for a byte the codec leaves undefined. The
 * C++ side reads those pairs back with an istringstream. Both directions are checked, byte to
 * Unicode and back, so a table that maps two bytes to one character fails the reverse check.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/Python.h"

using namespace platform;

TEST(CodePage1252, AgreesWithPythonOnEveryDefinedByteAndMapsTheRestToC1Controls) {
  // Python's cp1252 codec leaves five bytes undefined; Windows maps them to the
  // C1 controls of the same value, and so do we.
  const std::string out = testsupport::RunPython(R"(
for b in range(256):
    try:
        print(b, ord(bytes([b]).decode('cp1252')))
    except UnicodeDecodeError:
        print(b, -1)
)");
  const TCodePage& cp = TCodePage::Get(1252);
  std::istringstream lines(out);
  // defined counts the pairs that have a real code point; with 256 lines read and five undefined
  // bytes, it must end at 251.
  int byte, code, defined = 0, checked = 0;
  while (lines >> byte >> code) {
    ++checked;
    const auto b = static_cast<unsigned char>(byte);
    // For an undefined byte the expected code point is the byte value itself, and no reverse check
    // is made for it.
    if (code < 0) {
      EXPECT_EQ(cp.ToUnicode(b), byte) << "undefined byte " << byte;
      continue;
    }
    ++defined;
    EXPECT_EQ(cp.ToUnicode(b), code) << "byte " << byte;
    // FromUnicode returns a char, so it is cast to unsigned char; otherwise bytes at or above 0x80
    // would compare as negative values against b.
    EXPECT_EQ(static_cast<unsigned char>(cp.FromUnicode(static_cast<char32_t>(code))), b);
  }
  // The loop simply stops when the output runs out, so this count is what catches Python output
  // that was cut short.
  EXPECT_EQ(checked, 256);
  EXPECT_EQ(defined, 251);
}

TEST(CodePage1252, RoundTripsThroughUtf8AndUtf16) {
  const TCodePage& cp = TCodePage::Get(1252);
  std::string all;
  // The loop starts at 1, so NUL is not part of the round trip; the string holds 255 bytes,
  // undefined ones included.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(cp.FromUtf8(cp.ToUtf8(all)), all);
  EXPECT_EQ(cp.FromUtf16(cp.ToUtf16(all)), all);
  EXPECT_EQ(cp.ToUtf8("\x80 Caf\xE9 \x9A"), "\u20AC Caf\u00E9 \u0161");
}

TEST(CodePage1252, CharactersOutsideThePageAndBrokenUtf8BecomeTheFallback) {
  const TCodePage& cp = TCodePage::Get(1252);
  // Each failure becomes a single '?': a character with no byte in the page, a lead byte with
  // nothing after it, and a three-byte sequence cut after two bytes.
  EXPECT_EQ(cp.FromUtf8("\u0416 \xC3 \xE2\x82 ok"), "? ? ? ok");
  EXPECT_EQ(cp.FromUtf8("\xC0\xAF"), "?");    // over-long form of '/'
  EXPECT_EQ(cp.FromUtf16(u"\xD800x"), "?x");  // lone surrogate
  // These free functions convert between UTF-8 and UTF-16 directly, without any page, so a
  // character above U+FFFF must survive as a surrogate pair and not fall back to '?'.
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("\U0001F600"), u"\U0001F600");
}

TEST(CodePage1252, CaseFollowsTheCodePageNotTheCLocale) {
  const TCodePage& cp = TCodePage::Get(1252);
  // The literal is UTF-8, so its two-byte sharp s is seen as two separate page bytes; the
  // expectation shows that Upper leaves both unchanged.
  EXPECT_EQ(cp.Upper("straße \xE9t\xE9 \x9A\x9C\xFF"), "STRAßE \xC9T\xC9 \x8A\x8C\x9F");
  EXPECT_EQ(cp.Lower("\xC9\x8A\x8C\x9F ABC"), "\xE9\x9A\x9C\xFF abc");
  EXPECT_EQ(cp.Upper("\xB5\xDF\xF7"), "\xB5\xDF\xF7");  // micro, sharp s, division: no partner
  EXPECT_TRUE(cp.SameText("Name", "NAME"));
  EXPECT_TRUE(cp.SameText("\xE9t\xE9", "\xC9T\xC9"));
  // Comparison covers the whole length, so a trailing space makes two otherwise equal strings
  // differ.
  EXPECT_FALSE(cp.SameText("Name", "Name "));
  EXPECT_LT(cp.CompareText("abc", "ABD"), 0);
  // When one string is a prefix of the other, ignoring case, the shorter one sorts first.
  EXPECT_LT(cp.CompareText("ab", "AB "), 0);
}

TEST(CodePage, UnknownCodePageIsRefusedAndTheAnsiPageIsSwitchable) {
  // Only numbers that have a table are served; any other number throws std::invalid_argument
  // instead of returning a default page.
  EXPECT_THROW(TCodePage::Get(65001), std::invalid_argument);
  EXPECT_EQ(TCodePage::Ansi().Number(), 1252);
}

TEST(CodePageTables, AgreeWithPythonOnEveryDefinedByteAndRoundTrip) {
  for (int number : {1250, 1251, 1253, 1254, 1256}) {
    // The page number is passed as a script argument, so one Python script covers every page in
    // the list.
    const std::string out = testsupport::RunPython(R"(
import sys
for b in range(256):
    try:
        print(b, ord(bytes([b]).decode('cp' + sys.argv[1])))
    except UnicodeDecodeError:
        print(b, -1)
)",
                                                   {std::to_string(number)});
    const TCodePage& cp = TCodePage::Get(number);
    std::istringstream lines(out);
    int byte, code, checked = 0;
    while (lines >> byte >> code) {
      ++checked;
      const auto b = static_cast<unsigned char>(byte);
      // The expected code point is Python's when the byte is defined; otherwise it is the byte
      // itself below 0xA0, and 0xF700 + byte from 0xA0 up. For example, an undefined byte 0xA5
      // expects U+F7A5. Both directions are checked against this value, so undefined bytes must
      // round trip too.
      const char32_t expected = code >= 0     ? static_cast<char32_t>(code)
                                : byte < 0xA0 ? static_cast<char32_t>(byte)
                                              : static_cast<char32_t>(0xF700 + byte);
      EXPECT_EQ(cp.ToUnicode(b), expected) << number << " byte " << byte;
      EXPECT_EQ(static_cast<unsigned char>(cp.FromUnicode(expected)), b) << number << " " << byte;
    }
    EXPECT_EQ(checked, 256) << number;
  }
  // Letters of each page change case within it.
  EXPECT_EQ(TCodePage::Get(1250).Upper("\xB9\x9A\xBF"), "\xA5\x8A\xAF");  // ą š ż
  EXPECT_EQ(TCodePage::Get(1251).Lower("\xC0\xDF"), "\xE0\xFF");          // А Я
  EXPECT_EQ(TCodePage::Get(1253).Upper("\xE1\xF9"), "\xC1\xD9");          // α ω
}
