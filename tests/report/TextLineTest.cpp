// The word splitter (single-byte and double-byte rules) and TStringZ. The
// character boundaries of code pages 936 and 932 come from Python's codecs.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "report/StrZ.h"
#include "report/TextLine.h"
#include "support/Python.h"

namespace {

using report::TTextLine;

// Collects the tokens by index from 0 to TokenCount() - 1, so the result is in text order whatever
// the cursor direction is.
std::vector<std::string> TokensOf(const TTextLine& line) {
  std::vector<std::string> tokens;
  for (int32_t i = 0; i < line.TokenCount(); ++i) tokens.push_back(line.TokenAt(i));
  return tokens;
}

// Turns each pair of hex digits into one byte, e.g. "0a41" gives two bytes of values 10 and 65; a
// trailing odd digit is ignored.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Each argument after the codec name, encoded by Python, as bytes.
std::vector<std::string> Encode(const std::string& codec, const std::vector<std::string>& texts) {
  // The codec name becomes the script's first argument and the texts follow it, in order.
  std::vector<std::string> args{codec};
  args.insert(args.end(), texts.begin(), texts.end());
  const std::string out = testsupport::RunPython(
      "import sys\n"
      "codec = sys.argv[1]\n"
      "for t in sys.argv[2:]:\n"
      "    print(t.encode(codec).hex())\n",
      args);
  std::vector<std::string> encoded;
  std::istringstream in(out);
  std::string hex;
  while (std::getline(in, hex)) encoded.push_back(FromHex(hex));
  // Python prints one hex line per text; the resize keeps the result indexable by the caller even
  // when the count check has failed.
  EXPECT_EQ(encoded.size(), texts.size());
  encoded.resize(texts.size());
  return encoded;
}

// --- Single-byte rule ------------------------------------------------------------

TEST(TextLineSplit, SingleByteTable) {
  // The byte that opens and closes an alternatives run: blanks, tabs and line feeds inside a run
  // do not split.
  const std::string alt = "\x18";
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Tokens;
  } cases[] = {
      {"Empty", "", {}},
      {"OnlyDelimiters", " \t\n ", {}},
      {"BlankTabLfSplit", "a  b\tc\nd", {"a", "b", "c", "d"}},
      {"LeadingTrailingBlanks", "  word  ", {"word"}},
      {"CrStaysInToken", "a\rb c\r", {"a\rb", "c\r"}},
      {"RunWithBlanksIsOneToken",
       "x " + alt + "he / she" + alt + " y",
       {"x", alt + "he / she" + alt, "y"}},
      {"RunGluedToWord",
       "said" + alt + "he/she" + alt + "quietly now",
       {"said" + alt + "he/she" + alt + "quietly", "now"}},
      {"UnclosedRunProtectsRest", "a " + alt + "b c\td", {"a", alt + "b c\td"}},
      {"ControlBytesAreText", "\x17's \x14", {"\x17's", "\x14"}},
      {"HighBytesAreText", "gr\xfc\xdf Gott", {"gr\xfc\xdf", "Gott"}},
  };
  // Each case goes through three paths: the std::string constructor, the C-string constructor and
  // a double-byte line built from a std::string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TokensOf(TTextLine(c.Text, 1252, false)), c.Tokens);
    EXPECT_EQ(TokensOf(TTextLine(c.Text.c_str(), 1252, false)), c.Tokens) << "SplitText";
    // SplitString keeps the single-byte rule even for a double-byte splitter.
    EXPECT_EQ(TokensOf(TTextLine(c.Text, 936, true)), c.Tokens) << "SplitString, 936";
  }
}

TEST(TextLineSplit, SplitTextStopsAtZeroByte) {
  // The array holds a zero byte inside it: the C-string form stops there, while the std::string
  // form (length sizeof text - 1 = 13, which leaves out only the terminator) keeps the zero byte
  // inside the second token, because zero is no delimiter on that path.
  const char text[] = "one two\0three";
  EXPECT_EQ(TokensOf(TTextLine(text, 1252, false)), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(TokensOf(TTextLine(std::string(text, sizeof text - 1), 1252, false)),
            (std::vector<std::string>{"one", std::string("two\0three", 9)}));
}

// Tokens are kept as places in one copy of the text; over random texts they
// must be the runs the rule gives, however the text is handed in.
TEST(TextLineSplit, RandomTextsFollowTheRule) {
  // The reference rule: the alternatives byte toggles the run before the delimiter test, so the
  // toggling byte itself joins the token; blank, tab and line feed split only outside a run, and
  // CR stays as text.
  auto byRule = [](const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    bool inRun = false;
    for (char c : text) {
      if (c == '\x18') inRun = !inRun;
      if (!inRun && (c == ' ' || c == '\t' || c == '\n')) {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
  };
  // The explicit length of 12 is given because the literal holds escaped bytes; 0xA0 and 0x80 are
  // included as high bytes that share their low seven bits with blank and NUL.
  const std::string alphabet("ab \t\n\r\x18\x14\xE9/\xA0\x80", 12);
  std::mt19937 rnd(11);
  // One line is reused for every text, to show that splitting into a line that already holds
  // tokens gives the same tokens as a fresh line.
  TTextLine reused(false, 1252);
  for (int n = 0; n < 3000; ++n) {
    // Lengths run from 0 to 59 bytes, so empty texts are covered too.
    std::string text(rnd() % 60, ' ');
    for (char& c : text) c = alphabet[rnd() % alphabet.size()];
    SCOPED_TRACE(text);
    const std::vector<std::string> expected = byRule(text);
    ASSERT_EQ(TokensOf(TTextLine(text, 1252, false)), expected);
    reused.SplitText(text.c_str());
    ASSERT_EQ(TokensOf(reused), expected) << "SplitText into a used line";
  }
}

// Every character lands in some token under the double-byte rule, so the
// tokens put together give back the text.
TEST(TextLineDoubleByte, RandomTextsAreCoveredByTheirTokens) {
  // ASCII, blanks and high bytes mixed, so random texts hold lead bytes both with and without a
  // fitting trail byte; the alphabet has no zero byte, so c_str() passes the whole text.
  const std::string alphabet("a1 \xA1\xA3\xA3\xAC\x81\x42\x81\x41\xB1\xE0{", 14);
  std::mt19937 rnd(13);
  for (const int codePage : {932, 936}) {
    for (int n = 0; n < 2000; ++n) {
      std::string text(rnd() % 30, ' ');
      for (char& c : text) c = alphabet[rnd() % alphabet.size()];
      SCOPED_TRACE(text);
      const TTextLine line(text.c_str(), codePage, true);
      std::string joined;
      for (int32_t i = 0; i < line.TokenCount(); ++i) {
        // No token may be empty, and the joined tokens must equal the text, so no byte (not even a
        // blank) is dropped or doubled.
        ASSERT_FALSE(line.TokenView(i).empty());
        joined += line.TokenView(i);
      }
      ASSERT_EQ(joined, text);
    }
  }
}

// The eight-byte masks mark exactly the bytes up to 0x20 and the zero bytes,
// whatever stands beside them (0xA0 and 0x80 share their low seven bits with
// blank and NUL).
TEST(TextLineSplit, ByteMasksAreExact) {
  std::mt19937_64 rnd(3);
  for (int n = 0; n < 20000; ++n) {
    uint64_t chunk = rnd();
    // Every byte value in turn at each position, the rest random.
    if (n < 256 * 8) {
      // For the first 2048 rounds, n / 256 picks the byte position (0 to 7) and n % 256 the value,
      // e.g. n = 300 puts value 44 at byte 1 (shift 8).
      const int shift = (n / 256) * 8;
      chunk = (chunk & ~(uint64_t{0xFF} << shift)) | (uint64_t(n % 256) << shift);
    }
    uint64_t low = 0;
    uint64_t zero = 0;
    for (int k = 0; k < 8; ++k) {
      const uint64_t byte = (chunk >> (8 * k)) & 0xFF;
      // Reference masks: bit 7 of a byte's lane is set when the byte is at most 0x20, and in the
      // zero mask only when the byte is 0.
      if (byte <= 0x20) low |= uint64_t{0x80} << (8 * k);
      if (byte == 0) zero |= uint64_t{0x80} << (8 * k);
    }
    ASSERT_EQ(report::detail::LowBytes(chunk), low) << std::hex << chunk;
    ASSERT_EQ(report::detail::ZeroBytes(chunk), zero) << std::hex << chunk;
  }
}

TEST(TextLineSplit, ResplitFromItsOwnToken) {
  // The argument is a view into the text this same line holds, so the split must still yield that
  // token intact.
  TTextLine line("first second-part third", 1252, false);
  line.SplitString(line.TokenView(1));
  EXPECT_EQ(TokensOf(line), (std::vector<std::string>{"second-part"}));
  TTextLine wide("ab cd", 936, true);
  // For the double-byte line the token is copied into a string of its own before SplitText is
  // called.
  const std::string copy(wide.TokenView(1));
  wide.SplitText(copy.c_str());
  EXPECT_EQ(TokensOf(wide), (std::vector<std::string>{"cd"}));
}

// --- Cursor and direction ----------------------------------------------------------

TEST(TextLineCursor, ForwardBackwardAndResplit) {
  TTextLine line("a b c", 1252, false);
  EXPECT_EQ(line.NextToken(), "a");
  EXPECT_EQ(line.NextToken(), "b");
  EXPECT_EQ(line.NextToken(), "c");
  // Past the last token NextToken returns an empty string, and keeps doing so on further calls.
  EXPECT_EQ(line.NextToken(), "");
  EXPECT_EQ(line.NextToken(), "");
  // Direction 1 walks backward, starting again from the last token.
  line.SetDirection(1);
  EXPECT_EQ(line.NextToken(), "c");
  EXPECT_EQ(line.NextToken(), "b");
  EXPECT_EQ(line.NextToken(), "a");
  EXPECT_EQ(line.NextToken(), "");
  // A new split keeps the backward direction.
  line.SplitString("x y");
  EXPECT_EQ(line.Direction(), 1);
  EXPECT_EQ(line.NextToken(), "y");
  line.SetDirection(0);
  EXPECT_EQ(line.NextToken(), "x");
  // An index below 0 or at TokenCount() or above gives an empty string.
  EXPECT_EQ(line.TokenAt(-1), "");
  EXPECT_EQ(line.TokenAt(2), "");
  EXPECT_EQ(line.TokenAt(1), "y");
  // An empty split gives empty strings in either direction.
  line.SplitString("");
  EXPECT_EQ(line.NextToken(), "");
  line.SetDirection(1);
  EXPECT_EQ(line.NextToken(), "");
}

// --- Double-byte rule ---------------------------------------------------------------

// Every character Python's codec decodes (all two-byte ones and the single
// bytes), mixed at random; our stepping must find the same boundaries.
TEST(TextLineDoubleByte, CharacterBoundariesMatchPythonCodecs) {
  // For each code page, Python lists every single byte that decodes and every lead/trail pair
  // (lead 0x80 to 0xFF, trail 0x40 to 0xFF) that decodes to one character, then prints 4000 random
  // runs of 1 to 12 characters as hex together with their byte lengths.
  for (const auto& [codePage, codec] : {std::pair{936, "cp936"}, std::pair{932, "cp932"}}) {
    SCOPED_TRACE(codec);
    const std::string out = testsupport::RunPython(
        "import sys, random\n"
        "codec = sys.argv[1]\n"
        "chars = []\n"
        "for b in range(1, 256):\n"
        "    try:\n"
        "        bytes([b]).decode(codec); chars.append(bytes([b]))\n"
        "    except UnicodeDecodeError: pass\n"
        "for lead in range(0x80, 0x100):\n"
        "    for trail in range(0x40, 0x100):\n"
        "        s = bytes([lead, trail])\n"
        "        try:\n"
        "            if len(s.decode(codec)) == 1: chars.append(s)\n"
        "        except UnicodeDecodeError: pass\n"
        "rnd = random.Random(15)\n"
        "for n in range(4000):\n"
        "    run = [rnd.choice(chars) for _ in range(rnd.randint(1, 12))]\n"
        "    print(b''.join(run).hex(), ','.join(str(len(c)) for c in run))\n",
        {codec});
    std::istringstream in(out);
    std::string hex;
    std::string lengths;
    int lines = 0;
    while (in >> hex >> lengths) {
      ++lines;
      const std::string text = FromHex(hex);
      std::string ours;
      // Steps through the text by CharLength and writes the lengths in Python's form, e.g.
      // "1,2,2".
      for (size_t pos = 0; pos < text.size();) {
        const size_t len = report::CharLength(codePage, text, pos);
        if (!ours.empty()) ours += ',';
        ours += std::to_string(len);
        pos += len;
      }
      ASSERT_EQ(ours, lengths) << hex;
    }
    // Checks that Python printed every line, so a failed script cannot let the loop above pass
    // without checking anything.
    EXPECT_EQ(lines, 4000);
  }
}

struct TDbcsCase {
  const char* Name;
  std::string Text;                 // Unicode, encoded by Python
  std::vector<std::string> Tokens;  // likewise
};

// The text and its expected tokens are encoded in one Python call; entry 0 is the text and the
// remaining entries are the expected tokens, in order.
void CheckDoubleByte(int codePage, const char* codec, const std::vector<TDbcsCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> texts{c.Text};
    texts.insert(texts.end(), c.Tokens.begin(), c.Tokens.end());
    const std::vector<std::string> bytes = Encode(codec, texts);
    const std::vector<std::string> expected(bytes.begin() + 1, bytes.end());
    // Built from a C string with the double-byte flag, so the double-byte rule applies.
    EXPECT_EQ(TokensOf(TTextLine(bytes[0].c_str(), codePage, true)), expected);
  }
}

// Under the double-byte rule each ideograph stands alone, a full stop or comma of this code page
// joins the token before it, and blanks stay inside tokens instead of being dropped, as "a  b"
// giving "a " and " b" shows.
TEST(TextLineDoubleByte, ChineseTable) {
  CheckDoubleByte(936, "cp936",
                  {
                      {"FullStopJoinsWord", "中文。", {"中", "文。"}},
                      {"AsciiThenIdeograph", "abc中", {"abc", "中"}},
                      {"CommaJoinsAsciiWord", "OK，好", {"OK，", "好"}},
                      {"MarkAtStartIsOwnToken", "。好", {"。", "好"}},
                      {"BlankClosesAsciiWord", "我们 use 中文", {"我", "们", " use ", "中", "文"}},
                      {"BlankAfterIdeographStartsToken", "中 文", {"中", " ", "文"}},
                      {"TwoBlanks", "a  b", {"a ", " b"}},
                      {"DigitsAndPunctuation", "第3章：x", {"第", "3", "章", "：", "x"}},
                      {"ByteAbove122", "a{|}b", {"a", "{", "|", "}", "b"}},
                      {"JapaneseMarksAreNotMarksHere", "中、", {"中", "、"}},
                  });
}

// The same rules with code page 932's own marks; a marks-only check is paired with the Chinese one
// in each table.
TEST(TextLineDoubleByte, JapaneseTable) {
  CheckDoubleByte(932, "cp932",
                  {
                      {"FullStopJoinsWord", "です。", {"で", "す。"}},
                      {"CommaJoinsAsciiWord", "ok、日本", {"ok、", "日", "本"}},
                      // 本 has an ASCII trail byte ("{"), stepped as one character
                      {"TrailByteInAsciiRange", "日本ab", {"日", "本", "ab"}},
                      {"HalfWidthKanaAreSingleBytes", "ｱｲ", {"ｱ", "ｲ"}},
                      {"ChineseMarksAreNotMarksHere", "日，", {"日", "，"}},
                  });
}

// Languages 17 and 18 choose the double-byte code pages 932 and 936, while language 4 gives a
// single-byte line.
TEST(TextLineDoubleByte, LanguageChoosesCodePage) {
  const TTextLine japanese = TTextLine::ForLanguage(17);
  const TTextLine chinese = TTextLine::ForLanguage(18);
  const TTextLine german = TTextLine::ForLanguage(4);
  EXPECT_TRUE(japanese.DoubleByte());
  EXPECT_EQ(japanese.CodePage(), 932);
  EXPECT_TRUE(chinese.DoubleByte());
  EXPECT_EQ(chinese.CodePage(), 936);
  EXPECT_FALSE(german.DoubleByte());
  // Half-width kana: one character each in 932, one two-byte character in 936.
  TTextLine j = japanese;
  TTextLine c = chinese;
  // The same two bytes give two tokens in 932 and a single token in 936, because the code page
  // decides where characters end.
  j.SplitText("\xb1\xb2");
  c.SplitText("\xb1\xb2");
  EXPECT_EQ(j.TokenCount(), 2);
  EXPECT_EQ(c.TokenCount(), 1);
}

TEST(TextLineDoubleByte, LoneLeadByteAtEndIsOneCharacter) {
  // A lead byte at the end with no trail byte after it is taken as a character of its own and
  // becomes its own token.
  TTextLine line("ab\xd6", 936, true);
  EXPECT_EQ(TokensOf(line), (std::vector<std::string>{"ab", "\xd6"}));
}

// --- TStringZ ------------------------------------------------------------------------

TEST(StringZ, Table) {
  // Assigning a longer text grows the capacity to the text's length (11 here), a shorter one keeps
  // the capacity and zeroes the bytes after it, and a negative capacity is raised to 0, so Fill
  // then writes nothing.
  report::TStringZ z(4);
  EXPECT_EQ(z.Capacity(), 4);
  EXPECT_EQ(z.Str(), "");
  z.Fill('x');
  EXPECT_EQ(z.Str(), "xxxx");
  z.Assign("ab");
  EXPECT_EQ(z.Capacity(), 4);
  EXPECT_EQ(z.Str(), "ab");
  EXPECT_EQ(z.Data()[3], '\0');  // no stale bytes after a shorter text
  z.Assign("longer text");
  EXPECT_EQ(z.Capacity(), 11);
  EXPECT_EQ(z.Str(), "longer text");
  z.Fill('-');
  EXPECT_EQ(z.Str(), std::string(11, '-'));
  EXPECT_EQ(z.Data()[11], '\0');
  report::TStringZ empty(-3);
  EXPECT_EQ(empty.Capacity(), 0);
  empty.Fill('q');
  EXPECT_EQ(empty.Str(), "");
}

}  // namespace
