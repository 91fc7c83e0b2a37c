// The value scrambler. Its table is ours; stored files depend on every byte.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "config/CfgUtil.h"

using CfgScramble::kChained;
using CfgScramble::kSimple;

namespace {

std::string Bytes(int from, int to, int skip = -1) {
  std::string s;
  for (int b = from; b <= to; ++b)
    if (b != skip) s += static_cast<char>(b);
  return s;
}

TEST(Scramble, KnownAnswersPinTheTable) {
  // Worked out from the table and the steps outside this code; a changed
  // table byte breaks stored files.
  EXPECT_EQ(CfgUtil::Scramble(std::string_view("Vantora 7"), kChained),
            "\x27\xA9\xAF\x33\x6C\x5D\xCA\xEC\xD0");
  EXPECT_EQ(CfgUtil::Scramble(std::string_view("Vantora 7"), kSimple),
            "\xCB\x45\xD9\x7D\xA3\xDF\x45\x7C\x83");
}

TEST(Scramble, RoundTrips) {
  struct Case {
    const char* fault;
    std::string text;
    int mode;
  } cases[] = {
      {"chained mode loses a byte", Bytes(1, 255, 0x81), kChained},
      {"chained mode loses 0x81 in first place", "\x81" + Bytes(32, 120), kChained},
      {"chained mode loses a repeated byte", std::string(200, '\xFF'), kChained},
      {"simple mode loses a byte (255 included)", Bytes(1, 255), kSimple},
      {"empty text changed", "", kChained},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string text = c.text;
    CfgUtil::Scramble(text, c.mode);
    EXPECT_TRUE(c.text.empty() || text != c.text);
    CfgUtil::Unscramble(text, c.mode);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Scramble, SimpleModeIsABijectionAbove31) {
  std::set<unsigned char> seen;
  for (int b = 32; b <= 255; ++b) {
    const std::string d = CfgUtil::Scramble(std::string(1, static_cast<char>(b)), kSimple);
    ASSERT_GE(static_cast<unsigned char>(d[0]), 32) << b;
    seen.insert(static_cast<unsigned char>(d[0]));
  }
  EXPECT_EQ(seen.size(), 224u);
}

TEST(Scramble, ControlBytesPassUnchanged) {
  const std::string controls = Bytes(0, 31);
  for (int mode : {kChained, kSimple}) {
    EXPECT_EQ(CfgUtil::Scramble(std::string_view(controls), mode), controls);
    EXPECT_EQ(CfgUtil::Unscramble(std::string_view(controls), mode), controls);
  }
}

TEST(Scramble, TextsAreCutTo255Characters) {
  const std::string text(300, 'q');
  for (int mode : {kChained, kSimple}) {
    const std::string scrambled = CfgUtil::Scramble(std::string_view(text), mode);
    EXPECT_EQ(scrambled.size(), 255u);
    EXPECT_EQ(CfgUtil::Unscramble(std::string_view(scrambled), mode), text.substr(0, 255));
  }
}

TEST(Scramble, ChainedModeGivesTableEndBackAsTablePosition32) {
  // 0x81 sits at position 255, which the chained mode returns as position 32
  // (0xA5) anywhere but first; 0x81 never occurs in the program's texts.
  EXPECT_EQ(CfgUtil::Unscramble(CfgUtil::Scramble(std::string_view("x\x81"), kChained), kChained),
            "x\xA5");
}

TEST(Scramble, UnknownModeIsRefused) {
  std::string text = "abc";
  EXPECT_THROW(CfgUtil::Scramble(text, 2), std::invalid_argument);
}

}  // namespace
