#include "report/RptAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"
#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/RptBase.h"
#include "report/RptTextSections.h"
#include "report/TextPers.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "PdfRig.h"
#include "SectionRig.h"

namespace report {
namespace {

// --- The command parser ---------------------------------------------------

struct TLineCase {
  const char* Line;
  char Letter;
  std::vector<int32_t> Numbers;
  // Flag comes from RJ after C, a trailing - after S, and for T a $ before the number or at the
  // start of the text.
  bool Flag;
  const char* Text;
};

TEST(ActionParse, EveryCommandLine) {
  // G takes a number, a letter kept as Text and a second number; L reads its number only when it
  // stands alone, so 3rd stays in the text; X and K keep whatever follows as text.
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
  // An empty line gives letter 0, and a ^ line keeps everything after the caret as text.
  EXPECT_EQ(ParseActionLine("").Letter, 0);
  EXPECT_EQ(ParseActionLine("^BULLET|n|||R2|Text").Text, "BULLET|n|||R2|Text");
}

// Leading blanks are skipped, a minus counts only when a digit follows, overflow stops at
// INT32_MAX, and pos ends just past the digits, so 12abc reads 12 with pos 2; on failure pos stays
// at 0.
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

// Fields after BULLET are kind, indent, spacing, R with a rule count, then text: empty indent and
// spacing become 250 and 1, no R means 0 rules, the text keeps later | signs, and a blank before
// BULLET is allowed.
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

// The counter is l, L or n, followed by a letter for l and L or a number for n, with a blank, a |
// or nothing between; the operand still parses when the rest is missing, wrong or names another
// counter, but then sets nothing.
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

// --- The interpreter on the recording device -------------------------------------------

constexpr int32_t kLine = kActionLineHeight;

// Runs `script` (a page with header first) as an action plan body.
std::unique_ptr<TSectionRig> RunPlan(const std::string& script,
                                     std::vector<std::string> options = {},
                                     const TActionValues* values = nullptr) {
  auto rig = std::make_unique<TSectionRig>();
  // Each plan gets a section header, which the header checks find as Plan.
  options.push_back("SECTIONHEADER=Action Plan");
  rig->Load(options, script);
  rig->device.SelectFont(9);
  PrintActionPlan(rig->report, values);
  return rig;
}

// S 3 2 - gives three numbered areas two lines apart: labels at the left margin 1000 and, for
// each, two underscore rules at 1350 filled to within one underscore of 7200.
TEST(ActionPlan, RuledAnswerAreas) {
  const auto rig = RunPlan("I\nM 1000 0\nS 3 2 -\n]\n");
  const auto texts = rig->Texts();
  rig->device.SelectFont(9);
  const int32_t underscore = rig->device.TextWidth("_");
  std::vector<std::string> labels;
  int rules = 0;
  int64_t labelY = 0;
  for (const auto& t : texts) {
    // A label is two characters ending in a dot, as in 1.
    if (t.Text.size() == 2 && t.Text[1] == '.') {
      if (!labels.empty()) {
        EXPECT_EQ(t.Y - labelY, 2 * kLine) << t.Text;
      }
      labels.push_back(t.Text);
      labelY = t.Y;
      EXPECT_EQ(t.X, 1000);
    } else if (t.Text.find_first_not_of('_') == std::string::npos) {
      // Two rules per area: on the number's line and the line below it.
      EXPECT_EQ(t.Y - labelY, (rules % 2) * kLine);
      EXPECT_EQ(t.X, 1350);
      const int64_t end = t.X + rig->device.TextWidth(t.Text);
      EXPECT_LE(end, 7200);
      EXPECT_GT(end, 7200 - underscore);
      ++rules;
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "3."}));
  EXPECT_EQ(rules, 6);
  EXPECT_EQ(rig->Pages(), 1);
}

// Without the - the areas keep their two lines each but print no underscores; After, set after R 1
// and D, lands three lines below 3.
TEST(ActionPlan, AnswerAreasWithoutRules) {
  const auto rig = RunPlan("I\nS 3 2\nR 1\nD\nAfter\n]\n]\n");
  const auto one = rig->Find("1.");
  const auto three = rig->Find("3.");
  ASSERT_TRUE(one && three);
  EXPECT_EQ(three->Y - one->Y, 4 * kLine);
  EXPECT_EQ(rig->Find("After")->Y - three->Y, 3 * kLine);
  for (const auto& t : rig->Texts()) EXPECT_EQ(t.Text.find('_'), std::string::npos);
}

// One observable per command: where its text lands relative to a marker
// line written first.
TEST(ActionPlan, EveryCommand) {
  struct TCase {
    const char* Script;  // after "I\nM 1000 0\nD\nTop\n]\n"
    const char* Word;
    int64_t X;   // -1: not checked
    int64_t Dy;  // from "Top"; INT64_MIN: not checked
  };
  constexpr int64_t kAny = INT64_MIN;
  // C's second column starts at 4500 for C 45 and 4100 with no number, and a row with an empty
  // first column prints nothing yet takes its line, so A is third; L indents 250 unless given a
  // number; G sets the start and indent that Q items continue, Q 2 leaving two blank lines after
  // its item; X indents its block by its second number; K prints nothing; bullets count a. b. or
  // 1. 2., RESET restarts the count, and a q bullet follows G's number.
  const TCase cases[] = {
      {"C 45\nLeft|Right\n|skipped\nA|B\n]\n", "Right", 4500, kLine},
      {"C 45\nLeft|Right\n|skipped\nA|B\n]\n", "A", 1000, 3 * kLine},
      {"C 45\nLeft|Right\n|skipped\nA|B\n]\n", "skipped", -2, kAny},
      {"C\nLeft|Right\n]\n", "Right", 4100, kLine},
      {"C 45 RJ\nOne two|Three four\n]\n", "two", 1400, kLine},
      {"C 45 RJ\nOne two|Three four\n]\n", "four", 4900, kLine},
      {"D\nFirst\nSecond\n]\n", "Second", 1000, 2 * kLine},
      {"M 1500 0\nD\nShifted\n]\n", "Shifted", 1500, kLine},
      {"R 3\nD\nDown\n]\n", "Down", 1000, 4 * kLine},
      {"L Item text\n", "Item", 1250, kLine},
      {"L 400 Item text\n", "Item", 1400, kLine},
      {"G 3 a 400\nQ 0 First\nQ 0 Second\n", "b.", 1000, 2 * kLine},
      {"G 3 a 400\nQ 0 First\nQ 0 Second\n", "Second", 1400, 2 * kLine},
      {"G 3 c 400\nQ 2 First\nQ 0 Second\n", "d.", 1000, 4 * kLine},
      {"G 7\nQ 0 Item\n", "7.", 1000, kLine},
      {"G 1 B\nQ 0 Item\nQ 0 Next\n", "C.", 1000, 2 * kLine},
      {"N 1 Signed by\n", "Carter", -1, kLine},
      {"T 1 Some text\nD\nBelow\n]\n", "Below", 1000, 2 * kLine},
      {"X 1 200\nBlock text ]\nD\nBelow\n]\n", "Block", 1200, kLine},
      {"K 1 ignored\n", "ignored", -2, kAny},
      {"^BULLET|l|300|||Lettered\n^BULLET|l|300|||Again\n", "b.", 1000, 2 * kLine},
      {"^BULLET|l|300|||Lettered\n", "Lettered", 1300, kLine},
      {"^BULLET|n||||One\n^BULLET|n||||Two\n^RESET n 7\n^BULLET|n||||Seven\n", "7.", 1000,
       3 * kLine},
      {"^RESET l x\n^BULLET|l||||Ex\n", "x.", 1000, kLine},
      {"^BULLET|q||||Listed\n", "1.", 1000, kLine},
      {"G 5\n^BULLET|q||||Listed\n", "5.", 1000, kLine},
  };
  for (const TCase& c : cases) {
    // Every script follows a marker block with margin 1000 and Top on its first line, so X is
    // absolute and Dy counts lines from Top.
    const auto rig = RunPlan(std::string("I\nM 1000 0\nD\nTop\n]\n") + c.Script + "]\n");
    const auto top = rig->Find("Top");
    const auto word = rig->Find(c.Word);
    ASSERT_TRUE(top) << c.Script;
    // An X of -2 marks a word that must not be printed.
    if (c.X == -2) {
      EXPECT_FALSE(word) << c.Script;
      continue;
    }
    ASSERT_TRUE(word) << c.Script << " / " << c.Word;
    if (c.X >= 0) {
      EXPECT_EQ(word->X, c.X) << c.Script << " / " << c.Word;
    }
    if (c.Dy != kAny) {
      EXPECT_EQ(word->Y - top->Y, c.Dy) << c.Script << " / " << c.Word;
    }
  }
}

TEST(ActionPlan, RightJustifiedFirstWordsEndAtTheColumnStartPlus300) {
  const auto rig = RunPlan("I\nM 1000 0\nC 45 RJ\nOne two|Three four\n]\n]\n");
  rig->device.SelectFont(9);
  const auto one = rig->Find("One");
  const auto three = rig->Find("Three");
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->X + rig->device.TextWidth("One"), 1300);
  EXPECT_EQ(three->X + rig->device.TextWidth("Three"), 4800);
}

TEST(ActionPlan, CentredFontsNamesAndPlaceholders) {
  TActionValues values;
  values.LinkId = "LNK-42";
  values.RptUser[2] = "Team Blue";
  // E centres on the page width within 2 units, text after F 10 comes out at size 14, N adds the
  // signer's name, and T $ fills $LINKID and $RPTUSER3 from the values, RptUser[2] being RPTUSER3.
  const auto rig = RunPlan(
      "I\nE Centred line\nF 10\nD\nBig\n]\nN 0 Signed by\nT $ 0 Code $LINKID for $RPTUSER3\n"
      "T 0 Plain $LINKID\n]\n",
      {}, &values);
  const auto centred = rig->Find("Centred");
  ASSERT_TRUE(centred);
  rig->device.SelectFont(9);
  EXPECT_LE(
      std::abs(centred->X + rig->device.TextWidth(centred->Text) / 2 - rig->device.PageWidth / 2),
      2);
  EXPECT_EQ(rig->Find("Big")->Size, 14);
  EXPECT_NE(rig->Find("Signed")->Text.find("Signed by James Carter"), std::string::npos);
  EXPECT_NE(rig->Find("LNK-42")->Text.find("Code LNK-42 for Team Blue"), std::string::npos);
  // "T $ 0 Plain ..." starts with "$" only when asked; this one is not.
  EXPECT_TRUE(rig->Find("Plain"));
  EXPECT_NE(rig->Find("Plain")->Text.find("$LINKID"), std::string::npos);

  // With no values given the $ line prints its placeholder as written.
  const auto unloaded = RunPlan("I\nT $ 0 Code $LINKID\n]\n");
  EXPECT_TRUE(unloaded->Find("$LINKID"));
}

TEST(ActionPlan, SixRowsOfTwoColumns) {
  // W reads twelve entries as two columns of six, the left at the margin and the right at 4250 in
  // the same rows; the empty third entry takes B3 down with it.
  const auto rig = RunPlan("I\nM 1000 0\nW\nA1\nA2\n\nA4\nA5\nA6\nB1\nB2\nB3\nB4\nB5\nB6\n]\n");
  const auto a1 = rig->Find("A1");
  ASSERT_TRUE(a1);
  for (int row = 1; row <= 6; ++row) {
    const auto a = rig->Find("A" + std::to_string(row));
    const auto b = rig->Find("B" + std::to_string(row));
    if (row == 3) {
      EXPECT_FALSE(a);
      EXPECT_FALSE(b);  // an empty first entry gives only the new line
      continue;
    }
    ASSERT_TRUE(a && b) << row;
    EXPECT_EQ(a->X, 1000);
    EXPECT_EQ(b->X, 4250);
    EXPECT_EQ(a->Y - a1->Y, (row - 1) * kLine);
    EXPECT_EQ(b->Y, a->Y);
  }
}

TEST(ActionPlan, BulletRules) {
  // R3 draws three horizontal zero-thickness lines from past the text to the right edge 6000, one
  // on the text's line and one on each of the next two, and After follows below the third.
  const auto rig = RunPlan("I\nM 1000 0\nZ 6000 0\n^BULLET|n|300|1|R3|Short\nD\nAfter\n]\n]\n");
  std::vector<std::array<int64_t, 3>> rules;
  for (const auto& op : rig->Ops()) {
    if (op.Has("op") && op.Text("op") == "line") {
      EXPECT_EQ(op.Int("y1"), op.Int("y2"));
      EXPECT_EQ(op.Int("thickness"), 0);
      rules.push_back({op.Int("x1"), op.Int("x2"), op.Int("y1")});
    }
  }
  const auto text = rig->Find("Short");
  ASSERT_TRUE(text);
  ASSERT_EQ(rules.size(), 3u);
  rig->device.SelectFont(9);
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_GE(rules[r][0], text->X + rig->device.TextWidth("Short"));
    EXPECT_EQ(rules[r][1], 6000);
    EXPECT_EQ(rules[r][2], text->Y + static_cast<int64_t>(r) * kLine);
  }
  EXPECT_EQ(rig->Find("After")->Y, text->Y + 3 * kLine);
}

TEST(ActionPlan, RightEdgeWrapsParagraphs) {
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  // Each wrapped line ends no more than one space width past the right edge Z, and both edges
  // force more than one line.
  for (const int32_t right : {3000, 5000}) {
    const auto rig =
        RunPlan("I\nM 1000 0\nZ " + std::to_string(right) + " 0\nT 0 " + words + "\n]\n");
    rig->device.SelectFont(9);
    int lines = 0;
    for (const auto& t : rig->Texts()) {
      if (t.Y >= rig->Find("one")->Y && t.X >= 1000) {
        EXPECT_LE(t.X + rig->device.TextWidth(t.Text), right + rig->device.TextWidth(" "))
            << t.Text;
        ++lines;
      }
    }
    EXPECT_GT(lines, 1) << right;
  }
}

TEST(ActionPlan, LineHeightAndMarginsComeBack) {
  TSectionRig rig;
  // The script moves both margins, changes the font and steps down; after the run line height and
  // margins match what they were before.
  rig.Load({"SECTIONHEADER=Plan"}, "I\nM 1500 0\nZ 6000 0\nF 10\nR 2\n]\n");
  rig.device.SelectFont(9);
  const int32_t lineHeight = rig.device.LineHeight;
  const int32_t left = rig.device.LeftMargin;
  const int32_t right = rig.device.RightMargin;
  PrintActionPlan(rig.report);
  EXPECT_EQ(rig.device.LineHeight, lineHeight);
  EXPECT_EQ(rig.device.LeftMargin, left);
  EXPECT_EQ(rig.device.RightMargin, right);
}

// Paragraphs are laid out in their font's line height, the rest in 160.
TEST(ActionPlan, ParagraphsUseTheFontsLineHeight) {
  const std::string words =
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const auto rig = RunPlan("I\nM 1000 0\nZ 3000 0\nT 1 " + words + "\nD\nAfter\n]\n]\n");
  // The assert makes sure the paragraph font's height differs from kLine, so the two spacings can
  // be told apart.
  const int32_t fontLine = rig->LineHeightOf(9);
  ASSERT_NE(fontLine, kLine);
  std::vector<int64_t> ys;
  for (const auto& t : rig->Texts()) {
    if (t.Y >= rig->Find("one")->Y && t.Text != "After") ys.push_back(t.Y);
  }
  ASSERT_GE(ys.size(), 2u);
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_EQ(ys[i] - ys[i - 1], fontLine);
  // After the paragraph the plain line step applies again.
  EXPECT_EQ(rig->Find("After")->Y - ys.back(), kLine);
}

TEST(ActionPlan, PagesAndHeaders) {
  struct TCase {
    const char* Script;
    int64_t Pages;
    bool Header;
  };
  const TCase cases[] = {
      {"I\nD\nOne\n]\nP\nI\nD\nTwo\n]\n]\n", 2, true},
      {"I\nD\nOne\n]\nP\n]\n", 1, true},          // no empty page after the last "P"
      {"I\nD\nOne\n]\nI\nD\nTwo\n]\n", 2, true},  // an open page is finished first
      {"H\nD\nOne\n]\n]\n", 1, false},
      {"I\nD\nOne\n]\n+NEXT\nD\nLeaked\n]\n", 1, true},  // the next section is not read
  };
  for (const TCase& c : cases) {
    const auto rig = RunPlan(c.Script);
    EXPECT_EQ(rig->Pages(), c.Pages) << c.Script;
    EXPECT_EQ(rig->Find("Plan").has_value(), c.Header) << c.Script;
    EXPECT_FALSE(rig->Find("Leaked")) << c.Script;
    int ended = 0;
    // The end_page ops must equal the page count, one per page.
    for (const auto& op : rig->Ops()) ended += op.Has("op") && op.Text("op") == "end_page";
    EXPECT_EQ(ended, c.Pages) << c.Script;
  }
}

TEST(ActionPlan, BrokenTextIsAReaderFailure) {
  // Each script runs out early: a D block with no ], a W with two of its twelve entries, a C block
  // without ]; each throws EInOutError, and the line height is back afterwards.
  for (const char* script : {"I\nD\nno end", "I\nW\nA\nB\n", "I\nC\nA|B\n"}) {
    TSectionRig rig;
    rig.Load({"SECTIONHEADER=Plan"}, script);
    rig.device.SelectFont(9);
    const int32_t lineHeight = rig.device.LineHeight;
    EXPECT_THROW(PrintActionPlan(rig.report), EInOutError) << script;
    EXPECT_EQ(rig.device.LineHeight, lineHeight);
  }
}

// The same plan and an introduction written as a PDF, read back by qpdf,
// pdfinfo and poppler's pdftotext.
TEST(ActionPlan, PdfReadsBackWithIndependentTools) {
  TPdfRig rig("plan.pdf");
  TQorReportBase& report = rig.report;
  report.Names = MakeNameContext(false, "Anna", "Berg", 0);

  // The control bytes in PAR1 and in the Q line are replaced by words from the name context, as
  // the expected text shows.
  report.LoadOptions({"SECTIONHEADER=Introduction", "NEWSTYLE=TRUE", "PAR1=\x17 reads this.",
                      "BULLET1=Bulleted point"});
  PrintIntro(report, false);
  report.LoadOptions({"SECTIONHEADER=Action Plan", "PRINTPAGETAG=TRUE"});
  // The plan's P starts a second plan page holding a W table; with the introduction the document
  // has the three pages pdfinfo must report.
  report.Text.OpenText(
      "I\nM 1000 0\nE My action plan\nR 1\nS 2 2 -\nG 1 a\nQ 1 \x14 writes goals.\n"
      "^BULLET|n|300|1|R1|Numbered item\nN 1 Signed:\nP\nI\nW\nMon\nTue\nWed\nThu\nFri\nSat\n"
      "am\nam\nam\nam\nam\nam\n]\n");
  PrintActionPlan(report);
  rig.device.EndDoc();
  const std::string path = rig.Path();

  const testsupport::TProgramRun check =
      testsupport::RunProgram({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  const testsupport::TProgramRun info = testsupport::RunProgram({"/usr/bin/pdfinfo", path});
  std::istringstream infoLines(info.Out);
  std::string key;
  std::string pages;
  // Skips pdfinfo's tokens up to Pages: and reads the count after it.
  while (infoLines >> key && key != "Pages:") {
  }
  infoLines >> pages;
  EXPECT_EQ(pages, "3") << info.Out;
  const testsupport::TProgramRun text = testsupport::RunProgram({"/usr/bin/pdftotext", path, "-"});
  for (const char* expected :
       {"Anna reads this.", "\u2022", "Bulleted point", "My action plan", "1.", "2.", "a.",
        "She writes goals.", "Signed: Anna Berg", "Sat", "_____"}) {
    EXPECT_NE(text.Out.find(expected), std::string::npos) << expected << "\n" << text.Out;
  }
}

}  // namespace
}  // namespace report
