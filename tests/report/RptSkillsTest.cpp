// The sales-situation pages on the recording device: categories per page and
// the counts put into their lines, the label column, the situations listed
// with their best answer (compact and detailed), and the effectiveness graph's
// bars, series, norms, standard and selling-summary form.

#include "report/RptSkills.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SectionRig.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "render/OpsDump.h"
#include "support/TempDir.h"

namespace report {
namespace {

using TFrame = TTEKKey::TFrame;
using testsupport::TTempDir;

// Options whose value is their own key, so the page shows which printed.
std::vector<std::string> OwnKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> options;
  // Each key K becomes the option "K=K", so finding the text K on a page proves that this option
  // was printed.
  for (const std::string& key : keys) options.push_back(key + "=" + key);
  return options;
}

// The first list is taken by value, so the result is a fresh vector and the caller's list stays as
// it was.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The stored byte of one situation: ranks of answers 1..4.
uint8_t Packed(std::array<int, 4> ranks) {
  int byte = 0;
  // Each rank minus one fills two bits, answer 1 in the top pair and answer 4 in the lowest;
  // Packed({2, 3, 1, 4}) is 1<<6 | 2<<4 | 0<<2 | 3 = 99. Ranks must be 1..4 for the four fields to
  // stay apart.
  for (int a = 0; a < 4; ++a) byte |= (ranks[static_cast<size_t>(a)] - 1) << (6 - 2 * a);
  return static_cast<uint8_t>(byte);
}

// Only the key is set; results and answers keep their default values, so each test fills just the
// cells it checks.
TSkillsData Data(std::shared_ptr<const TTEKKey> key) {
  TSkillsData data;
  data.Key = std::move(key);
  return data;
}

// Row and column are 1-based here and shifted to the 0-based arrays; the value is narrowed to a
// byte, so it must lie in 0..255.
void SetResult(TSkillsData& data, int row, int column, int value) {
  data.Results.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] =
      static_cast<uint8_t>(value);
}

// Keeps, in drawing order, the render ops whose "op" field equals name; ops lacking that field are
// passed over rather than read.
std::vector<render::TOp> OpsNamed(const TSectionRig& rig, const std::string& name) {
  std::vector<render::TOp> ops;
  for (const render::TOp& op : rig.Ops()) {
    if (op.Has("op") && op.Text("op") == name) ops.push_back(op);
  }
  return ops;
}

std::optional<TSectionRig::TText> FindText(const TSectionRig& rig, const std::string& text) {
  // Paragraphs end their lines with the word separators.
  for (const auto& t : rig.Texts()) {
    // Trailing blanks are cut before comparing; for an all-blank text find_last_not_of gives npos,
    // and npos + 1 wraps to 0, so such a text compares as the empty string.
    if (t.Text.substr(0, t.Text.find_last_not_of(' ') + 1) == text) return t;
  }
  return std::nullopt;
}

// --- TEKCAT ------------------------------------------------------------------

// Seven categories with two situations each.
std::shared_ptr<const TTEKKey> SevenCategories() {
  std::vector<TFrame> frames;
  // Category numbers 1..7 each get two identical frames ranked 1..4, fourteen situations in all.
  for (uint8_t c = 1; c <= 7; ++c) {
    frames.push_back({{1, 2, 3, 4}, c});
    frames.push_back({{1, 2, 3, 4}, c});
  }
  return std::make_shared<TTEKKey>(73, 7, frames);
}

TEST(SkillCategories, CategoriesPrintedAndPagesByMaxCat) {
  struct TCase {
    std::string MaxCat;
    int Printed;  // categories printed
    int64_t Pages;
  };
  // 3: no empty page after the third; 9: cut to the key's seven.
  for (const TCase& c : std::vector<TCase>{{"0", 0, 1}, {"3", 3, 1}, {"7", 7, 2}, {"9", 7, 2}}) {
    SCOPED_TRACE("MAXCAT " + c.MaxCat);
    TSectionRig rig;
    std::vector<std::string> options = OwnKeys({"NAME"});
    // Descriptions go up to nine although the key has seven categories, so the checks can see that
    // CAT8DESC and CAT9DESC never print, even under MAXCAT 9.
    for (int n = 1; n <= 9; ++n)
      options.push_back("CAT" + std::to_string(n) + "DESC=Desc" + std::to_string(n));
    options.push_back("MAXCAT=" + c.MaxCat);
    rig.Load(options, "");
    PrintSkillCategories(rig.report, Data(SevenCategories()));
    // MAXCAT 0 still gives one page, holding the name; three categories fit on that page, while
    // seven need a second one.
    EXPECT_EQ(rig.Pages(), c.Pages);
    ASSERT_TRUE(rig.Find("NAME"));
    for (int n = 1; n <= 9; ++n) {
      const auto desc = rig.Find("Desc" + std::to_string(n));
      EXPECT_EQ(desc.has_value(), n <= c.Printed) << n;
      // Three categories on the first page, the rest on the second.
      if (desc) {
        EXPECT_EQ(desc->Page, n <= 3 ? 1 : 2) << n;
      }
    }
  }
}

TEST(SkillCategories, CountsPercentagesAndLabelColumn) {
  // Category 1: four situations; 2: one; 3: none (a key that allows it).
  const auto key = std::make_shared<TTEKKey>(73, 3,
                                             std::vector<TFrame>{{{1, 2, 3, 4}, 1},
                                                                 {{1, 2, 3, 4}, 1},
                                                                 {{1, 2, 3, 4}, 1},
                                                                 {{1, 2, 3, 4}, 1},
                                                                 {{1, 2, 3, 4}, 2}});
  TSkillsData data = Data(key);
  // Row 4 holds, per category column, the count shown in the F line and row 5 the count in the S
  // line; category 1 gets 3 and 1 of its four situations, category 2 gets 1 of its one.
  SetResult(data, 4, 1, 3);  // 3 of 4 best first
  SetResult(data, 5, 1, 1);
  SetResult(data, 4, 2, 1);
  struct TCase {
    std::string FirstLabel;
    int32_t Column;  // where every label of the section ends
  };
  TSectionRig probe;
  probe.device.SelectFont(kBodyFontSlot);
  const std::string wide = "A rather long label:";
  // The width is measured with the body font on a separate rig, giving a label wide enough to push
  // the label column past its default.
  const int32_t wideWidth = probe.device.TextWidth(wide);
  ASSERT_GT(wideWidth, 500);
  // A short label leaves the column at 1500; a wider label makes the column end at that label's
  // width plus 1000, and every label in the section is right-aligned to that same edge.
  for (const TCase& c : std::vector<TCase>{{"First:", 1500}, {wide, wideWidth + 1000}}) {
    SCOPED_TRACE(c.FirstLabel);
    TSectionRig rig;
    rig.Load({"MAXCAT=3", "CHOSE1ST=" + c.FirstLabel + "|F=x2/x3/x1.",
              "CHOSE2ND=Second:|S=x2/x3/x1.", "PRIRATINGFLG=TRUE", "PRIRATING=R=x1/x2."},
             "");
    PrintSkillCategories(rig.report, data);
    // x1 = rint(n * 100 / k + 0.05); a category without situations prints 0.
    for (const char* text : {"F=3/4/75.", "S=1/4/25.", "R=75/x2.", "F=1/1/100.", "S=0/1/0.",
                             "R=100/x2.", "F=0/0/0.", "S=0/0/0.", "R=0/x2."}) {
      // Worked from the formula: 3 of 4 gives 300 / 4 + 0.05 = 75.05, printed 75, and 1 of 4 gives
      // 25. The x2 of the PRIRATING line is left as written, and each value starts 100 to the
      // right of the label column.
      const auto t = FindText(rig, text);
      ASSERT_TRUE(t) << text;
      EXPECT_EQ(t->X, c.Column + 100) << text;
    }
    // Widths depend on the selected font, so the body font is chosen on this rig's device before
    // the labels are measured.
    rig.device.SelectFont(kBodyFontSlot);
    for (const std::string& label : {c.FirstLabel, std::string("Second:")}) {
      const auto t = FindText(rig, label);
      ASSERT_TRUE(t) << label;
      // Labels are right-aligned, so the left edge plus the width lands exactly on the column.
      EXPECT_EQ(t->X + rig.device.TextWidth(label), c.Column) << label;
    }
  }
}

// --- TEKQUEST ----------------------------------------------------------------

// Situation s (1..n): answer 1 is the least effective, answer 3 the best.
std::shared_ptr<const TTEKKey> BestIsC(int n) {
  std::vector<TFrame> frames;
  // Every situation is in category 1 and the key has one category, so the summary column of the
  // results is column 2.
  for (int s = 1; s <= n; ++s) frames.push_back({{4, 2, 1, 3}, 1});
  return std::make_shared<TTEKKey>(73, 1, frames);
}

TEST(SkillQuestions, CompactListSixToALineWithTheBestAnswer) {
  TSectionRig rig;
  rig.report.Respondent.Program = 73;
  rig.Load(OwnKeys({"NAME", "SUBHEAD1", "SUBHEAD2", "MOST", "SECOND", "THIRD", "LEAST"}), "");
  TSkillsData data = Data(BestIsC(9));
  // Situations 1..7 and 9 put the least effective answer first; 8 the best.
  for (int s = 1; s <= 9; ++s) {
    // Packed({1, 2, 3, 4}) ranks answer C third, so the situation is listed; Packed({2, 3, 1, 4})
    // ranks C first, which keeps situation 8 off the list.
    data.Answers[static_cast<size_t>(s - 1)] = s == 8 ? Packed({2, 3, 1, 4}) : Packed({1, 2, 3, 4});
  }
  // Row 4 is printed as the MOST total and row 7 as the LEAST total, each right-aligned before its
  // word.
  SetResult(data, 4, 2, 12);  // the summary column of one category
  SetResult(data, 7, 2, 8);
  PrintSkillQuestions(rig.report, data, false);

  std::vector<TSectionRig::TText> listed;
  for (const auto& t : rig.Texts()) {
    // Listed entries read "<situation>-<letter of the best answer>", so "-C" picks them out from
    // all the other texts.
    if (t.Text.find("-C") != std::string::npos) listed.push_back(t);
  }
  const std::vector<std::string> expected{"1-C", "2-C", "3-C", "4-C", "5-C", "6-C", "7-C", "9-C"};
  ASSERT_EQ(listed.size(), expected.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].Text, expected[i]);
    // There are six entries per line, starting at 1000 and spaced 1000 apart; the seventh entry
    // (situation 9) returns to 1000 on a lower line.
    EXPECT_EQ(listed[i].X, 1000 + 1000 * static_cast<int64_t>(i % 6)) << i;
    // Each entry shares the Y of the first entry of its line: index 0 for entries 0..5 and index 6
    // for the rest.
    EXPECT_EQ(listed[i].Y, listed[i < 6 ? 0 : 6].Y) << i;
  }
  EXPECT_GT(listed[6].Y, listed[0].Y);
  // The totals end at 1500, their words start at 1600.
  rig.device.SelectFont(kBodyFontSlot);
  for (const auto& [number, word] :
       std::map<std::string, std::string>{{"12", "MOST"}, {"8", "LEAST"}}) {
    const auto n = FindText(rig, number);
    const auto w = FindText(rig, word);
    ASSERT_TRUE(n && w) << word;
    // The number ends at 1500, and its word begins 100 further to the right.
    EXPECT_EQ(n->X + rig.device.TextWidth(number), 1500);
    EXPECT_EQ(w->X, 1600);
    EXPECT_EQ(w->Y, n->Y);
  }
  EXPECT_TRUE(rig.Find("SUBHEAD2"));
  EXPECT_EQ(rig.Pages(), 1);
}

TEST(SkillQuestions, Program174ListsNoSituations) {
  TSectionRig rig;
  // Program 174 keeps SUBHEAD1 and the totals but drops SUBHEAD2, PAR1 and the situation list,
  // even though these answers would list every situation.
  rig.report.Respondent.Program = 174;
  rig.Load(OwnKeys({"SUBHEAD1", "SUBHEAD2", "PAR1", "MOST"}), "");
  TSkillsData data = Data(BestIsC(3));
  data.Answers.fill(Packed({1, 2, 3, 4}));
  PrintSkillQuestions(rig.report, data, false);
  EXPECT_TRUE(rig.Find("SUBHEAD1"));
  EXPECT_TRUE(rig.Find("MOST"));
  EXPECT_FALSE(rig.Find("SUBHEAD2"));
  EXPECT_FALSE(rig.Find("PAR1"));
  EXPECT_FALSE(FindText(rig, "1-C"));
}

TEST(SkillQuestions, DetailedPrintsSituationAndBestAnswerTextsOverPages) {
  const TTempDir home;
  std::string items;
  for (int s = 1; s <= 30; ++s) {
    const std::string n = std::to_string(s);
    // The text file holds five CRLF-ended lines per situation: the situation text, then answers A
    // to D.
    items += "Situation" + n + "\r\nAnswerA" + n + "\r\nAnswerB" + n + "\r\nAnswerC" + n +
             "\r\nAnswerD" + n + "\r\n";
  }
  home.Write("System/TEK.US", items);
  TSectionRig rig;
  rig.report.Respondent.Program = 73;
  // The directory is joined straight onto the file name, hence the trailing slash.
  rig.report.Context.ProgramDir = home.Path() + "/";
  rig.Load({}, "");
  TSkillsData data = Data(BestIsC(30));
  data.Answers.fill(Packed({1, 2, 3, 4}));
  PrintSkillQuestions(rig.report, data, true);

  const auto first = FindText(rig, "Situation1");
  const auto label = FindText(rig, "1.");
  const auto answer = FindText(rig, "AnswerC1");
  const auto letter = FindText(rig, "C.");
  ASSERT_TRUE(first && label && answer && letter);
  // The number sits at 750 and the situation text at 1050; the best answer's letter is indented to
  // 1100 and its text to 1350.
  EXPECT_EQ(label->X, 750);
  EXPECT_EQ(first->X, 1050);
  EXPECT_EQ(letter->X, 1100);
  EXPECT_EQ(answer->X, 1350);
  // Only the key's best answer is printed, not the respondent's first choice, A.
  EXPECT_FALSE(FindText(rig, "AnswerA1"));
  // Thirty situations run over pages; none is lost, none runs into the footer.
  EXPECT_GT(rig.Pages(), 1);
  for (int s = 1; s <= 30; ++s) {
    const auto t = FindText(rig, "AnswerC" + std::to_string(s));
    ASSERT_TRUE(t) << s;
    // Every answer lies at or above the device's BottomMargin, so paging moves text to a new page
    // before it reaches the footer.
    EXPECT_LE(t->Y, rig.device.BottomMargin) << s;
  }
}

// --- TEKGRAPH ----------------------------------------------------------------

// A key of three categories, one situation each, with the norms given.
std::shared_ptr<const TTEKKey> KeyWithNorms(const TTempDir& home,
                                            const std::array<std::array<int, 3>, 3>& norms) {
  // Each norm line is NORM<row>x<category>, filled from norms[row - 1][category - 1]; the row is
  // the one the graph later draws.
  std::string text =
      "[GENERAL73]\r\nMAXQ=3\r\nMAXCATS=3\r\n[ANSWERS73]\r\n12341\r\n12342\r\n12343\r\n[NORMS73]"
      "\r\n";
  for (size_t s = 0; s < 3; ++s) {
    for (size_t c = 0; c < 3; ++c) {
      text += "NORM" + std::to_string(s + 1) + "x" + std::to_string(c + 1) + "=" +
              std::to_string(norms[s][c]) + "\r\n";
    }
  }
  // FromFile reads the section set of program 73 from the file just written.
  return TTEKKey::FromFile(home.Write("TEKKEY.DAT", text), 73);
}

std::vector<render::TOp> FillsOf(const TSectionRig& rig, const std::string& color) {
  std::vector<render::TOp> fills;
  for (const render::TOp& op : OpsNamed(rig, "fill_rect")) {
    if (op.Text("color") == color) fills.push_back(op);
  }
  return fills;
}

const std::string kGrey = "#808080";
const std::string kLightGrey = "#f0f0f0";

TEST(SkillGraph, BarsSeriesAndNormTotal) {
  const TTempDir home;
  struct TCase {
    std::string Name;
    std::array<std::array<int, 3>, 3> Norms;
    int MaxCat;
    int Row;
    std::vector<int64_t> Grey;   // heights of the respondent's bars
    std::vector<int64_t> Light;  // heights of the norm bars
    int64_t BarWidth;
  };
  // Results of row r: categories 0, 50, 100 (+ r - 1), summary 50.
  const std::vector<TCase> cases{
      // H 3750: 50 -> 1875, 100 -> 3750; norm total rint(156 / 3 + 0.05) = 52.
      {"two series",
       {{{40, 55, 61}, {1, 1, 1}, {1, 1, 1}}},
       3,
       1,
       {1875, 3750, 1875},
       {1500, 2062, 2288, 1950},
       150},
      // No norms: one series, wider bars.
      {"no norms", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 3, 1, {1875, 3750, 1875}, {}, 200},
      // Row 3, and MAXCAT above the key's categories is cut to them.
      {"least, cut",
       {{{1, 1, 1}, {1, 1, 1}, {20, 40, 60}}},
       9,
       3,
       {1875, 3750, 1875},
       {750, 1500, 2250, 1500},
       150},
      // No categories: the total column alone, no norm total.
      {"no categories", {{{40, 55, 61}, {1, 1, 1}, {1, 1, 1}}}, 0, 1, {1875}, {}, 200},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSectionRig rig;
    rig.report.Person.FullName = "Grace Holloway  ";
    rig.Load(Join(OwnKeys({"PARTEXT", "CH1", "CH2", "CH3", "LEGEND1", "LEGEND2", "LEGEND3"}),
                  {"NORMLABEL=Our norm", "MAXCAT=" + std::to_string(c.MaxCat)}),
             "");
    TSkillsData data = Data(KeyWithNorms(home, c.Norms));
    for (int row = 1; row <= 3; ++row) {
      SetResult(data, row, 1, 0);
      SetResult(data, row, 2, 50);
      SetResult(data, row, 3, 100);
      SetResult(data, row, 4, 50);
    }
    // The scale is value / 100 of the plot height 3750: norms 40, 55 and 61 give 1500, 2062 and
    // 2288 from 2062.5 and 2287.5, so halves go to the even neighbour. In "least, cut", row 3's
    // norms 20, 40 and 60 give 750, 1500 and 2250, and their total of 40 gives 1500.
    const TSkillGraphData graph = MakeSkillGraphData(rig.report, data, c.Row, c.MaxCat);
    // MakeSkillGraphData gets MAXCAT as given, while the drawing gets it already cut to the key's
    // three categories.
    const int columns = std::min(c.MaxCat, 3);
    const TSkillGraphLayout layout = DrawSkillGraph(rig.report, graph, columns);
    ASSERT_EQ(layout.Height, 3750);
    // The norm series shows only when norm bars exist; with no categories the norms are present
    // but no norm total is drawn, so just one series shows.
    EXPECT_EQ(layout.SeriesShown, c.Light.empty() ? 1 : 2);
    std::vector<int64_t> grey;
    for (const auto& op : FillsOf(rig, kGrey)) {
      // The 200 by 200 squares are legend keys, not bars.
      if (op.Int("w") == 200 && op.Int("h") == 200) continue;  // legend keys
      grey.push_back(op.Int("h"));
      EXPECT_EQ(op.Int("w"), c.BarWidth);
      // Each bar stands on the baseline Top + Height, so its y is that baseline minus its height.
      EXPECT_EQ(op.Int("y") + op.Int("h"), layout.Top + layout.Height);
    }
    std::vector<int64_t> light;
    for (const auto& op : FillsOf(rig, kLightGrey)) {
      if (op.Int("w") == 200 && op.Int("h") == 200) continue;
      light.push_back(op.Int("h"));
    }
    // Category 1 scores 0 and draws no fill, so three grey bars appear for three categories plus
    // the summary.
    EXPECT_EQ(grey, c.Grey);
    EXPECT_EQ(light, c.Light);
    // Names of the shown series beside their keys.
    EXPECT_TRUE(FindText(rig, "Grace Holloway"));
    EXPECT_EQ(FindText(rig, "Our norm").has_value(), !c.Light.empty());
    // The category legend names each column shown.
    for (int n = 1; n <= 3; ++n) {
      // The legend line pairs the CHn value with the LEGENDn value and is printed only for columns
      // 1..columns.
      EXPECT_EQ(FindText(rig, "CH" + std::to_string(n) + "=LEGEND" + std::to_string(n)).has_value(),
                n <= columns);
    }
    EXPECT_EQ(rig.Pages(), 1);
  }
}

// The handlers read the record the selection stands on and the key of its
// program from the installation; another program's record prints nothing.
TEST(SkillGraph, HandlerReadsTheRespondentsResultsAndTheInstalledKey) {
  const TTempDir home;
  home.Write("System/TEKKEY.DAT",
             "[GENERAL73]\r\nMAXQ=2\r\nMAXCATS=1\r\n[ANSWERS73]\r\n12341\r\n43211\r\n"
             "[NORMS73]\r\nNORM3x1=40\r\n");
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(73);
  // Row 3: 50 in category 1 and as the summary.
  image.SetU8(BlockOffset::kTEKResults + 16, 50);
  image.SetU8(BlockOffset::kTEKResults + 17, 50);
  // The answer byte of situation 2 sits at offset 1 of the answers block.
  image.SetU8(BlockOffset::kTEKAnswers + 1, Packed({4, 3, 2, 1}));
  const TSkillsData stored = SkillsDataOf(image, nullptr);
  EXPECT_EQ(stored.Answers[1], Packed({4, 3, 2, 1}));
  EXPECT_EQ(stored.Results.At(3, 2), 50);
  for (const bool hasSkills : {true, false}) {
    SCOPED_TRACE(hasSkills);
    TSectionRig rig;
    rig.report.Respondent.Program = 73;
    rig.report.Respondent.InstrumentSet = 4;
    rig.report.Respondent.HasSkills = hasSkills;
    rig.report.Respondent.SkillsResults = stored.Results.Rows;
    rig.report.Respondent.SkillsAnswers = stored.Answers;
    rig.report.Context.ProgramDir = home.Path() + "/";
    // The row comes from the SECTIONKEY option: TEKLEAST selects row 3, although the handler is
    // called with TEKGRAPH, whose own row is 1.
    rig.Load({"SECTIONKEY=TEKLEAST", "MAXCAT=1"}, "");
    PrintSkillGraph(rig.report, "TEKGRAPH");
    if (!hasSkills) {
      // Without skills results the handler prints nothing, not even an empty page.
      EXPECT_EQ(rig.Pages(), 0);
      continue;
    }
    // Category 1 and the summary both score 50, so both bars are 1875 high; the norm 40 and its
    // total, rint(40 / 1 + 0.05) = 40, are both 1500.
    std::vector<int64_t> grey;
    for (const auto& op : FillsOf(rig, kGrey)) grey.push_back(op.Int("h"));
    std::vector<int64_t> light;
    for (const auto& op : FillsOf(rig, kLightGrey)) light.push_back(op.Int("h"));
    EXPECT_EQ(grey, (std::vector<int64_t>{1875, 1875, 200, 200}));  // bars, then keys
    EXPECT_EQ(light, (std::vector<int64_t>{1500, 1500, 200, 200}));
  }
}

TEST(SkillGraph, RowBySectionKey) {
  EXPECT_EQ(SkillGraphRow("TEKPRI"), 1);
  EXPECT_EQ(SkillGraphRow("TEKPRISEC"), 2);
  EXPECT_EQ(SkillGraphRow("TEKLEAST"), 3);
  EXPECT_EQ(SkillGraphRow("TEKGRAPH"), 1);
}

TEST(SkillGraph, ShorterPlotLowOnAShortPage) {
  const TTempDir home;
  TSectionRig rig;
  // A short page plus a 240-word paragraph leaves too little room for the 3750 plot, so the plot
  // is drawn lower and shorter.
  rig.device.PageHeight = 10500;
  std::string text;
  for (int i = 0; i < 80; ++i) text += "word ";
  rig.Load({"MAXCAT=3", "PARTEXT=" + text + text + text}, "");
  TSkillsData data = Data(KeyWithNorms(home, {{{50, 50, 50}, {}, {}}}));
  SetResult(data, 1, 4, 100);
  const TSkillGraphLayout layout =
      DrawSkillGraph(rig.report, MakeSkillGraphData(rig.report, data, 1, 3), 3);
  // The plot top, less 500, still lies below 3000, so the paragraph has pushed the plot down.
  ASSERT_GT(layout.Top - 500, 3000);
  EXPECT_EQ(layout.Height, 3250);
  const auto fills = FillsOf(rig, kGrey);
  ASSERT_FALSE(fills.empty());
  // All categories score 0 and draw nothing, so the first grey fill is the summary at 100, as tall
  // as the whole plot.
  EXPECT_EQ(fills.front().Int("h"), 3250);
}

// The fourth block of the dialog data holding a standard named `name` whose
// row-1 values are 30, 60, 90.
std::array<uint8_t, 4 * 1024> DialogWithStandard(const std::string& name) {
  // The dialog data is four 1024-byte blocks; the standard's record is copied into the fourth one,
  // at 3 * 1024.
  std::array<uint8_t, 4 * 1024> dialog{};
  TRecImage standard;
  standard.SetKind(kKindStandard);
  // Offset 99 holds the list number; 4 is the value DialogSkillStandard accepts, as the list-2
  // test below shows.
  standard.SetU16(99, 4);
  standard.SetText(13, 35, name);
  for (int c = 1; c <= 3; ++c)
    standard.SetI16(512 + 2 * static_cast<size_t>(c - 1), static_cast<int16_t>(30 * c));
  std::copy(standard.Bytes().begin(), standard.Bytes().end(), dialog.begin() + 3 * 1024);
  return dialog;
}

TEST(SkillGraph, TitleAndNormsFromTheDialogStandard) {
  const TTempDir home;
  TSkillsData data;
  struct TCase {
    std::string Standard;  // "" none
    std::string Title;
    std::array<int16_t, 4> Norms;
  };
  for (const TCase& c :
       std::vector<TCase>{{"", "", {40, 55, 61, 52}},
                          {"DAD", "Experienced sellers", {40, 55, 61, 52}},
                          {"Top Sellers 2026", "Top Sellers 2026", {30, 60, 90, 60}}}) {
    SCOPED_TRACE(c.Standard);
    TSectionRig rig;
    // With a dialog standard named DAD, the title comes from TOP and the key's norms are kept; any
    // other name becomes the title itself and brings its own values.
    rig.Load({"TOP=Experienced sellers"}, "");
    const auto dialog = DialogWithStandard(c.Standard);
    // Only a named standard attaches the dialog, so the first case runs with no dialog data and
    // keeps the key's norms and an empty title.
    if (!c.Standard.empty()) rig.report.DialogData = &dialog;
    data = Data(KeyWithNorms(home, {{{40, 55, 61}, {}, {}}}));
    const TSkillGraphData graph = MakeSkillGraphData(rig.report, data, 1, 3);
    EXPECT_EQ(graph.Title, c.Title);
    // Series[1] is the norm series: three category norms, then the total, which is 52 from
    // rint(156 / 3 + 0.05) or 60 from rint(180 / 3 + 0.05).
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(graph.Series[1][i], c.Norms[i]) << i;
    SetResult(data, 1, 4, 10);
    DrawSkillGraph(rig.report, graph, 3);
    // An empty title prints nothing.
    EXPECT_EQ(FindText(rig, c.Title).has_value(), !c.Title.empty());
  }
}

TEST(SkillGraph, ADialogStandardOfAnotherListIsNone) {
  auto dialog = DialogWithStandard("Office Norms");
  dialog[3 * 1024 + 99] = 2;  // a standard of list 2, not the skills list
  EXPECT_FALSE(DialogSkillStandard(&dialog).has_value());
  dialog[3 * 1024 + 99] = 4;
  ASSERT_TRUE(DialogSkillStandard(&dialog).has_value());
  // Values[0][1] is row 1, column 2.
  EXPECT_EQ(DialogSkillStandard(&dialog)->Values[0][1], 60);
  // Without dialog data there is no standard.
  EXPECT_FALSE(DialogSkillStandard(nullptr).has_value());
}

TEST(SkillGraph, SellingSummaryPage) {
  const TTempDir home;
  TSectionRig rig;
  rig.report.ReportType = 14;
  rig.Load(Join(OwnKeys({"PARTEXT", "LEGEND1"}), {"PRODUCTTITLE=Sales Situations", "CH1=P"}), "");
  TSkillsData data = Data(KeyWithNorms(home, {{{40, 55, 61}, {}, {}}}));
  SetResult(data, 1, 1, 50);
  SetResult(data, 1, 4, 50);
  // ReportType 14 with the summary page open makes the graph print the product title above the
  // rating heading and leave out the paragraph and the category legend.
  rig.OpenSummaryPage();
  DrawSkillGraph(rig.report, MakeSkillGraphData(rig.report, data, 1, 3), 3);
  const auto product = FindText(rig, "Sales Situations");
  const auto rating = FindText(rig, "PRIMARY EFFECTIVENESS RATING");
  ASSERT_TRUE(product && rating);
  EXPECT_LT(product->Y, rating->Y);
  EXPECT_FALSE(rig.Find("PARTEXT"));
  EXPECT_FALSE(FindText(rig, "P=LEGEND1"));
  EXPECT_EQ(rig.Pages(), 1);
  EXPECT_TRUE(OpsNamed(rig, "end_page").empty());  // the summary ends its page
}

}  // namespace
}  // namespace report
