#include "report/RptAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace report {
namespace {

// --- The command parser ---------------------------------------------------

struct TLineCase {
  const char* Line;
  char Letter;
  std::vector<int32_t> Numbers;
  bool Flag;
  const char* Text;
};

TEST(ActionParse, EveryCommandLine) {
  const TLineCase cases[] = {
      {"B 1200", 'B', {1200}, false, ""},
      {"B 3 1500", 'B', {3, 1500}, false, ""},
      {"C", 'C', {}, false, ""},
      {"C 45 RJ", 'C', {45}, true, ""},
      {"C RJ", 'C', {}, true, ""},
      {"D", 'D', {}, false, ""},
      {"E Your plan", 'E', {}, false, "Your plan"},
      {"E 2026 goals", 'E', {}, false, "2026 goals"},  // E takes no number
      {"F 9", 'F', {9}, false, ""},
      {"G 1 a 400", 'G', {1, 400}, false, "a"},
      {"G 3", 'G', {3}, false, ""},
      {"H", 'H', {}, false, ""},
      {"I", 'I', {}, false, ""},
      {"L 300 Ask for help", 'L', {300}, false, "Ask for help"},
      {"L Ask for help", 'L', {}, false, "Ask for help"},
      {"L 3rd quarter review", 'L', {}, false, "3rd quarter review"},
      {"M 1000 2000", 'M', {1000, 2000}, false, ""},
      {"N 2 Signed:", 'N', {2}, false, "Signed:"},
      {"P", 'P', {}, false, ""},
      {"Q 1 Write down one goal.", 'Q', {1}, false, "Write down one goal."},
      {"R 3", 'R', {3}, false, ""},
      {"R -2", 'R', {-2}, false, ""},
      {"S 3 2 -", 'S', {3, 2}, true, ""},
      {"S 3 2", 'S', {3, 2}, false, ""},
      {"T 1 Plain text", 'T', {1}, false, "Plain text"},
      {"T $ 1 Your code: $LINKID", 'T', {1}, true, "Your code: $LINKID"},
      {"T 1 $LINKID is yours", 'T', {1}, true, "$LINKID is yours"},
      {"W", 'W', {}, false, ""},
      {"X 2 500 ignored", 'X', {2, 500}, false, "ignored"},
      {"Z 7100 0", 'Z', {7100, 0}, false, ""},
      {"]", ']', {}, false, ""},
      {"K whatever", 'K', {}, false, "whatever"},
      {"  R 2", ' ', {}, false, "R 2"},  // the letter is the first byte
  };
  for (const TLineCase& c : cases) {
    const TActionCommand command = ParseActionLine(c.Line);
    EXPECT_EQ(command.Letter, c.Letter) << c.Line;
    ASSERT_EQ(command.Count, static_cast<int>(c.Numbers.size())) << c.Line;
    for (size_t i = 0; i < c.Numbers.size(); ++i)
      EXPECT_EQ(command.Numbers[i], c.Numbers[i]) << c.Line;
    EXPECT_EQ(command.Flag, c.Flag) << c.Line;
    EXPECT_EQ(command.Text, c.Text) << c.Line;
  }
  EXPECT_EQ(ParseActionLine("").Letter, 0);
  EXPECT_EQ(ParseActionLine("^BULLET|n|||R2|Text").Text, "BULLET|n|||R2|Text");
}

TEST(ActionParse, Numbers) {
  struct TCase {
    const char* Text;
    bool Found;
    int32_t Value;
    size_t End;
  };
  const TCase cases[] = {
      {"  42 rest", true, 42, 4}, {"-7", true, -7, 2}, {"x1", false, 0, 0},
      {"- 3", false, 0, 0},       {"", false, 0, 0},   {"99999999999", true, 2147483647, 11},
      {"12abc", true, 12, 2},
  };
  for (const TCase& c : cases) {
    size_t pos = 0;
    int32_t value = 0;
    EXPECT_EQ(ReadActionNumber(c.Text, pos, value), c.Found) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(pos, c.End) << c.Text;
  }
}

TEST(ActionParse, BulletFields) {
  struct TCase {
    const char* Operand;
    char Kind;
    int32_t Indent, Spacing, Rules;
    const char* Text;
  };
  const TCase cases[] = {
      {"BULLET|l|300|2|R3|Call the team.", 'l', 300, 2, 3, "Call the team."},
      {"BULLET|n||||Defaults", 'n', 250, 1, 0, "Defaults"},
      {"BULLET|x|100|1||", 'x', 100, 1, 0, ""},
      {" BULLET|n|250|1|R1|a|b", 'n', 250, 1, 1, "a|b"},
  };
  for (const TCase& c : cases) {
    TActionBullet bullet;
    ASSERT_TRUE(ParseActionBullet(c.Operand, bullet)) << c.Operand;
    EXPECT_EQ(bullet.Kind, c.Kind) << c.Operand;
    EXPECT_EQ(bullet.Indent, c.Indent) << c.Operand;
    EXPECT_EQ(bullet.Spacing, c.Spacing) << c.Operand;
    EXPECT_EQ(bullet.Rules, c.Rules) << c.Operand;
    EXPECT_EQ(bullet.Text, c.Text) << c.Operand;
  }
  TActionBullet bullet;
  EXPECT_FALSE(ParseActionBullet("RESET n 3", bullet));
}

TEST(ActionParse, ResetFields) {
  struct TCase {
    const char* Operand;
    char Counter;
    char Letter;
    int32_t Number;
  };
  const TCase cases[] = {
      {"RESET l c", 'l', 'c', 0}, {"RESET L B", 'L', 'B', 0}, {"RESET n 4", 'n', 0, 4},
      {"RESET|n|12", 'n', 0, 12}, {"RESETla", 'l', 'a', 0},   {"RESET", 0, 0, 0},
      {"RESET n x", 0, 0, 0},     {"RESET q 1", 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TActionReset reset;
    ASSERT_TRUE(ParseActionReset(c.Operand, reset)) << c.Operand;
    EXPECT_EQ(reset.Counter, c.Counter) << c.Operand;
    EXPECT_EQ(reset.Letter, c.Letter) << c.Operand;
    EXPECT_EQ(reset.Number, c.Number) << c.Operand;
  }
  TActionReset reset;
  EXPECT_FALSE(ParseActionReset("BULLET|n||||x", reset));
}

}  // namespace
}  // namespace report
