/*
 * Checks the text-section printers: the zone and block look-ups used by the natural and adapted
 * style page, the challenge style swap, and one printer per section type. Each printer test builds
 * a fresh TSectionRig, loads section options and a small body whose lines name their place, sets
 * the respondent's graphs, and calls one Print function. It then reads back positions, fonts and
 * pages through Find, Texts, Ops and Pages. The bodies use the marker lines the printers read: "|"
 * starts a part, "[" a text block, "]" ends a list, and "=" comes before an extra text.
 */
#include "report/RptTextSections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/RptBase.h"
#include "report/TextPers.h"

#include "SectionRig.h"

namespace report {
namespace {

// Zone tables written as ranges ("lo-hi:zone"), the way a reader of the
// factor descriptions keeps them, and expanded to one zone per raw value.
std::map<int, int> ExpandRanges(const std::string& ranges) {
  // Each blank-separated item is either "lo-hi:zone" or "raw:zone". The second form fails the
  // first sscanf after reading lo, so it is parsed again with hi set to lo. For example, "9-12:5"
  // fills raws 9 to 12 with zone 5, and a later item overwrites an earlier one for the same raw.
  std::map<int, int> zones;
  std::istringstream in(ranges);
  std::string item;
  while (in >> item) {
    int lo = 0;
    int hi = 0;
    int zone = 0;
    if (std::sscanf(item.c_str(), "%d-%d:%d", &lo, &hi, &zone) != 3) {
      std::sscanf(item.c_str(), "%d:%d", &lo, &zone);
      hi = lo;
    }
    for (int raw = lo; raw <= hi; ++raw) zones[raw] = zone;
  }
  return zones;
}

// One factor with its natural and adapted tables, each written in ExpandRanges notation and
// covering raw values 0 to 24.
struct TZoneCase {
  int Factor;
  const char* Natural;
  const char* Adapted;
};

const std::vector<TZoneCase> kZoneCases = {
    {kFactorD, "0-1:1 2-3:2 4-5:3 6-8:4 9-12:5 13-24:6", "0-2:6 3-4:5 5-6:4 7-8:3 9-12:2 13-24:1"},
    {kFactorI, "0-1:1 2-3:2 4:3 5-6:4 7-8:5 9-24:6", "0-1:6 2:5 3:4 4:3 5-7:2 8-24:1"},
    {kFactorS, "0-2:1 3-4:2 5-6:3 7-8:4 9-10:5 11-24:6", "0-1:6 2-3:5 4:4 5-6:3 7-9:2 10-24:1"},
    {kFactorC, "0-2:1 3-4:2 5-6:3 7-8:4 9-10:5 11-24:6", "0-1:6 2:5 3:4 4:3 5-6:2 7-24:1"},
};

TEST(NaStyleZones, EveryRawValueOfBothTables) {
  for (const TZoneCase& c : kZoneCases) {
    const auto natural = ExpandRanges(c.Natural);
    const auto adapted = ExpandRanges(c.Adapted);
    // 25 entries means the ranges cover 0 to 24 with no gap and nothing outside.
    ASSERT_EQ(natural.size(), 25u);
    ASSERT_EQ(adapted.size(), 25u);
    for (int raw = 0; raw <= 24; ++raw) {
      EXPECT_EQ(NaturalZone(c.Factor, raw), natural.at(raw))
          << "factor " << c.Factor << " raw " << raw;
      EXPECT_EQ(AdaptedZone(c.Factor, raw), adapted.at(raw))
          << "factor " << c.Factor << " raw " << raw;
    }
    // Raw values outside 0 to 24 fall in no zone and give 0.
    for (const int off : {25, 26, 100, -1}) {
      EXPECT_EQ(NaturalZone(c.Factor, off), 0) << off;
      EXPECT_EQ(AdaptedZone(c.Factor, off), 0) << off;
    }
  }
  // Factor numbers 4 and -1 also give zone 0.
  EXPECT_EQ(NaturalZone(4, 3), 0);
  EXPECT_EQ(AdaptedZone(-1, 3), 0);
}

TEST(NaStyleZones, AdaptedBlock) {
  struct TCase {
    int PosI, PosII, ZoneA, ZoneN, Block;
  };
  // Positions at most 10 apart, or equal zones, give block 1. Otherwise the cases fit the adapted
  // zone plus one: zone 5 at 61 and 50 gives 6, and zone 1 at 0 and 100 gives 2.
  const TCase cases[] = {
      {60, 50, 5, 2, 1},  // 10 apart: close enough
      {50, 60, 5, 2, 1},  // either way round
      {61, 50, 5, 2, 6},  // 11 apart: the adapted zone's own block
      {10, 90, 3, 3, 1},  // far apart, same zone
      {0, 100, 1, 6, 2}, {100, 0, 6, 1, 7}, {20, 50, 4, 2, 5},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AdaptedBlock(c.PosI, c.PosII, c.ZoneA, c.ZoneN), c.Block)
        << c.PosI << " " << c.PosII << " " << c.ZoneA << " " << c.ZoneN;
  }
}

TEST(Perception, ChallengeStyleSwapsHalves) {
  // Styles 1 to 4 and 5 to 8 swap places in order, so 2 becomes 6 and 7 becomes 3; 0 and 9 stay as
  // they are.
  const int expected[] = {0, 5, 6, 7, 8, 1, 2, 3, 4, 9};
  for (int style = 0; style <= 9; ++style) EXPECT_EQ(ChallengeStyle(style), expected[style]);
}

// --- NASTYLE ------------------------------------------------------------------------

const char kFactorLetters[] = "DISC";

// Per factor: "|", the two headings (and what the layout reads after them),
// six natural blocks "N<F><zone>", "|", (the adapted subtitle), seven adapted
// blocks "A<F><block>".
std::string NaStyleBody(const std::string& afterHeadings = "",
                        const std::string& afterAdaptedBar = "") {
  // Each optional text, when given, is written once per factor with the factor letter and " ]"
  // appended, so afterHeadings "Sub" gives "SubD ]". With both empty the bare layout remains.
  std::string body;
  for (int f = 0; f < 4; ++f) {
    const std::string F(1, kFactorLetters[f]);
    body += "|\nNat" + F + "\nAdp" + F + "\n";
    if (!afterHeadings.empty()) body += afterHeadings + F + " ]\n";
    for (int z = 1; z <= 6; ++z) body += "[\nN" + F + std::to_string(z) + " ]\n";
    body += "|\n";
    if (!afterAdaptedBar.empty()) body += afterAdaptedBar + F + " ]\n";
    for (int b = 1; b <= 7; ++b) body += "[\nA" + F + std::to_string(b) + " ]\n";
  }
  return body;
}

const std::vector<std::string> kNaStyleOptions = {"SECTIONHEADER=Natural and Adapted"};

// The field order is natural raw, adapted raw, adapted position, natural position, which is how
// the case tables below list them.
struct TFactorScores {
  int RawII, RawI, PosI, PosII;
};

void SetScores(TQorReportBase& report, const std::array<TFactorScores, 4>& scores) {
  // Graph 0 holds the adapted scores and graph 1 the natural ones. Raw values choose the zones,
  // and the positions feed AdaptedBlock.
  TGraphRecord& adapted = report.Respondent.Graphs.Graphs[0];
  TGraphRecord& natural = report.Respondent.Graphs.Graphs[1];
  for (size_t f = 0; f < 4; ++f) {
    natural.Raw[f] = scores[f].RawII;
    adapted.Raw[f] = scores[f].RawI;
    adapted.Position[f] = static_cast<int16_t>(scores[f].PosI);
    natural.Position[f] = static_cast<int16_t>(scores[f].PosII);
  }
}

TEST(NaStyle, PrintsTheZoneBlocksOfEachFactor) {
  struct TCase {
    std::array<TFactorScores, 4> Scores;
    const char* Expected;  // natural zone and adapted block per factor
  };
  // In the first case, D has natural raw 0 (zone 1) and adapted raw 13 (zone 1) with equal
  // positions, so block 1 and "11". S has natural raw 5 (zone 3) and adapted raw 7 (zone 2), 30
  // apart with different zones, so block 3 and "33".
  const TCase cases[] = {
      // D: zones 1/1; I: far apart, same zone; S: 30 apart, zones 3/2; C: 10 apart.
      {{{{0, 13, 50, 50}, {9, 0, 10, 90}, {5, 7, 70, 40}, {11, 5, 60, 50}}}, "11 61 33 61"},
      // D: zone 6 adapted, 60 apart; I: 11 apart; S: 100 apart; C: 10 apart.
      {{{{12, 2, 20, 80}, {4, 8, 61, 50}, {10, 10, 0, 100}, {2, 4, 45, 55}}}, "57 32 52 11"},
  };
  for (const TCase& c : cases) {
    TSectionRig rig;
    rig.Load(kNaStyleOptions, NaStyleBody());
    SetScores(rig.report, c.Scores);
    PrintNaStyle(rig.report);

    std::istringstream expected(c.Expected);
    std::vector<std::string> printed;
    for (const auto& t : rig.Texts()) {
      // Only three-character first words made of N or A, a letter and a digit are block markers;
      // headings such as NatD are longer and drop out.
      const std::string word = t.Text.substr(0, t.Text.find(' '));
      if (word.size() == 3 && (word[0] == 'N' || word[0] == 'A') && word[2] >= '0' &&
          word[2] <= '9') {
        printed.push_back(word);
      }
    }
    std::vector<std::string> wanted;
    std::string pair;
    // Each two-digit pair gives one factor's natural zone and adapted block, so "33" for S expands
    // to NS3 and AS3.
    for (int f = 0; expected >> pair; ++f) {
      wanted.push_back(std::string("N") + kFactorLetters[f] + pair[0]);
      wanted.push_back(std::string("A") + kFactorLetters[f] + pair[1]);
    }
    EXPECT_EQ(printed, wanted) << c.Expected;

    // D and I on the first page, S and C after a page break; the first
    // line of each block indented from 1000.
    for (int f = 0; f < 4; ++f) {
      const auto heading = rig.Find(std::string("Nat") + kFactorLetters[f]);
      ASSERT_TRUE(heading) << f;
      EXPECT_EQ(heading->Page, f < 2 ? 1 : 2);
      rig.device.SelectFont(9);
      // Width in font slot 9; the heading's centre must be within 2 units of the page centre.
      const int32_t width = rig.device.TextWidth(heading->Text);
      EXPECT_LE(std::abs(heading->X + width / 2 - rig.device.PageWidth / 2), 2);
    }
    // The first block's first line starts 300 in from the 1000 margin.
    EXPECT_EQ(rig.Find(wanted[0])->X, 1300);
    EXPECT_EQ(rig.Pages(), 2);
  }
}

TEST(NaStyle, OffTheTableNaturalZonePrintsNoNaturalText) {
  TSectionRig rig;
  rig.Load(kNaStyleOptions, NaStyleBody());
  // Natural D raw 25 is off the table, so its zone is 0 and no natural D block prints. Adapted D
  // raw 0 is zone 6 with equal positions, which is block 1, so AD1 still prints.
  SetScores(rig.report, {{{25, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}});
  PrintNaStyle(rig.report);
  for (int z = 1; z <= 6; ++z) EXPECT_FALSE(rig.Find("ND" + std::to_string(z))) << z;
  EXPECT_TRUE(rig.Find("AD1"));
  EXPECT_TRUE(rig.Find("NI1"));
}

TEST(NaStyle, GermanLayoutHeadingsAtLeftWithTextBlocks) {
  // Language 4 puts the headings at the left, at X 800, and reads a text block after the headings
  // and another after the adapted bar.
  TSectionRig rig(4);
  rig.Load(kNaStyleOptions, NaStyleBody("SubN", "SubA"));
  SetScores(rig.report, {{{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}});
  PrintNaStyle(rig.report);
  for (const char* word : {"NatD", "SubND", "AdpD", "SubAD", "NatC", "SubAC"}) {
    const auto t = rig.Find(word);
    ASSERT_TRUE(t) << word;
    EXPECT_EQ(t->X, 800) << word;
  }
  EXPECT_TRUE(rig.Find("ND1"));
  EXPECT_TRUE(rig.Find("AC1"));
}

TEST(NaStyle, SubtitleFlagCentresHeadingAndNextLine) {
  TSectionRig rig;
  std::vector<std::string> options = kNaStyleOptions;
  // With these flags the text after the headings prints below the heading, centred within 2 units
  // in font slot 9.
  options.push_back("NSUBFLG=TRUE");
  options.push_back("SUBCENTERFLG=TRUE");
  rig.Load(options, NaStyleBody("Subtitle of "));
  SetScores(rig.report, {{{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}});
  PrintNaStyle(rig.report);
  const auto heading = rig.Find("NatD");
  const auto subtitle = rig.Find("SubtitleofD");
  const auto subtitleWords = rig.Find("Subtitle");
  ASSERT_TRUE(heading);
  ASSERT_TRUE(subtitleWords);
  EXPECT_FALSE(subtitle);
  EXPECT_GT(subtitleWords->Y, heading->Y);
  rig.device.SelectFont(9);
  EXPECT_LE(std::abs(subtitleWords->X + rig.device.TextWidth(subtitleWords->Text) / 2 -
                     rig.device.PageWidth / 2),
            2);
  EXPECT_TRUE(rig.Find("ND1"));
}

// A natural D text of `lines` lines pushes I towards the bottom: in German
// a factor never starts with fewer than 8 lines free; English has no check.
TEST(NaStyle, GermanNeedsEightFreeLinesBeforeAFactor) {
  bool moved = false;
  for (int lines = 10; lines <= 40; ++lines) {
    for (const int language : {0, 4}) {
      TSectionRig rig(language);
      std::string body = NaStyleBody("Sub", "Sub");
      std::string filler = "[\nND1";
      for (int i = 1; i < lines; ++i) filler += " \\ x";
      body.replace(body.find("[\nND1"), 5, filler);
      rig.Load(kNaStyleOptions, body);
      SetScores(rig.report, {{{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}});
      PrintNaStyle(rig.report);
      const auto heading = rig.Find("NatI");
      ASSERT_TRUE(heading);
      // Line height of font slot 9, the unit of the free-line check.
      const int32_t lh = rig.LineHeightOf(9);
      if (language == 4 && heading->Page == 1) {
        // Free lines where the factor started: its heading line and 7 more.
        EXPECT_GE(rig.device.BottomMargin - (heading->Y - lh), 8 * lh) << lines;
      }
      if (language == 4 && heading->Page == 2) moved = true;
      if (language == 0) {
        EXPECT_EQ(heading->Page, 1) << lines;
      }
    }
  }
  EXPECT_TRUE(moved);
}

// --- COMMTIPS -------------------------------------------------------------------------

// Four groups: "P<g>a", items "T<g>a<i>", "]", "P<g>b", items "T<g>b<i>", "]".
std::string CommTipsBody(int items) {
  // With items = 3 the body has eight paragraph lines, 24 items and eight "]" ends.
  std::string body;
  for (int g = 1; g <= 4; ++g) {
    for (const char half : {'a', 'b'}) {
      const std::string tag = std::to_string(g) + half;
      body += "P" + tag + "\n";
      for (int i = 1; i <= items; ++i) body += "T" + tag + std::to_string(i) + "\n";
      body += "]\n";
    }
  }
  return body;
}

TEST(CommTips, FourGroupsOfParagraphsAndBulletLists) {
  TSectionRig rig;
  rig.Load({"SECTIONHEADER=Tips"}, CommTipsBody(3));
  PrintCommTips(rig.report);
  const int32_t lh = rig.LineHeightOf(9);
  for (int g = 1; g <= 4; ++g) {
    const std::string gs = std::to_string(g);
    // A group's first paragraph starts at 750 and its second at 1000.
    EXPECT_EQ(rig.Find("P" + gs + "a")->X, 750);
    EXPECT_EQ(rig.Find("P" + gs + "b")->X, 1000);
    for (const char* half : {"a", "b"}) {
      for (int i = 1; i <= 3; ++i) {
        const auto item = rig.Find("T" + gs + half + std::to_string(i));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->X, 1400);
        // One line and 150 units from the line before.
        const auto before =
            rig.Find(i == 1 ? "P" + gs + half : "T" + gs + half + std::to_string(i - 1));
        EXPECT_EQ(item->Y - before->Y, lh + 150);
      }
    }
  }
  // Each item has its bullet 200 before the text, larger than the text.
  int bullets = 0;
  for (const auto& t : rig.Texts()) {
    if (t.Text == "\u2022") {
      ++bullets;
      EXPECT_EQ(t.X, 1200);
      EXPECT_EQ(t.Size, 16);
      EXPECT_EQ(t.Font, "Times New Roman");
    }
  }
  // Four groups, two halves each and three items per half give 24 bullets.
  EXPECT_EQ(bullets, 24);
}

// After the second group a page with fewer than 30 lines left is finished;
// with a small body font the same text leaves room and stays on one page.
TEST(CommTips, PageBreakAfterTheSecondGroupOnlyWhenShort) {
  struct TCase {
    int Points;
    int64_t Pages;
  };
  // 12-point text leaves fewer than 30 lines after group 2 and breaks the page; 4-point leaves
  // room. Group 2 ends on page 1 either way, and groups 3 and 4 go to the last page.
  for (const TCase c : {TCase{12, 2}, TCase{4, 1}}) {
    TSectionRig rig(0, c.Points);
    rig.Load({"SECTIONHEADER=Tips"}, CommTipsBody(3));
    PrintCommTips(rig.report);
    EXPECT_EQ(rig.Pages(), c.Pages) << c.Points;
    EXPECT_EQ(rig.Find("T2b3")->Page, 1);
    EXPECT_EQ(rig.Find("P3a")->Page, c.Pages);
    EXPECT_EQ(rig.Find("T4b3")->Page, c.Pages);
  }
}

TEST(CommTips, MissingListEndIsAReaderFailure) {
  TSectionRig rig;
  // The item list never ends with "]", and PrintCommTips must throw EInOutError.
  rig.Load({"SECTIONHEADER=Tips"}, "P1a\nT1a1\n");
  EXPECT_THROW(PrintCommTips(rig.report), EInOutError);
}

// --- PERCEPT, PERCEPTCHALL -------------------------------------------------------------

// Eight style parts, each a "[" block of three word lists "W<style><part><k>".
std::string PerceptBody(int wordsPerList) {
  // A preamble line comes before the first "|". Each style then has a "[" with three lists, each
  // closed by "]", then "=" and its extra line. W312 is style 3, list 1, word 2.
  std::string body = "preamble\n";
  for (int style = 1; style <= 8; ++style) {
    body += "|\n[\n";
    for (int part = 1; part <= 3; ++part) {
      for (int k = 1; k <= wordsPerList; ++k) {
        body += "W" + std::to_string(style) + std::to_string(part) + std::to_string(k) + "\n";
      }
      body += "]\n";
    }
    body += "=\nExtra" + std::to_string(style) + " ]\n";
  }
  return body;
}

const std::vector<std::string> kPerceptOptions = {"SECTIONHEADER=Perception",
                                                  "STR1=Title",
                                                  "STR2=Self",
                                                  "STR3=Others",
                                                  "STR4=LeadOne",
                                                  "STR5=LeadTwo",
                                                  "STR6=LeadThree"};

TEST(Perception, FourRowsOfTwoColumnsPerPart) {
  TSectionRig rig;
  rig.Load(kPerceptOptions, PerceptBody(9));
  // Style 3 of graph 1 picks the third style part; no other style's words may print.
  rig.report.Respondent.Graphs.Graphs[1].Style1 = 3;
  PrintPerception(rig.report, false);
  const int32_t lh = rig.LineHeightOf(9);
  for (int part = 1; part <= 3; ++part) {
    const std::string prefix = "W3" + std::to_string(part);
    for (int k = 1; k <= 8; ++k) {
      const auto word = rig.Find(prefix + std::to_string(k));
      ASSERT_TRUE(word) << prefix << k;
      // Odd words go in the left column at 1000 and even words in the right at 3750, one row per
      // pair, so word 5 sits (5 - 1) / 2 = 2 lines below word 1.
      EXPECT_EQ(word->X, k % 2 == 1 ? 1000 : 3750) << k;
      const auto first = rig.Find(prefix + "1");
      EXPECT_EQ(word->Y - first->Y, ((k - 1) / 2) * lh) << k;
    }
    EXPECT_FALSE(rig.Find(prefix + "9"));  // at most 8 words
  }
  for (const char* lead : {"LeadOne", "LeadTwo", "LeadThree"}) EXPECT_EQ(rig.Find(lead)->X, 750);
  EXPECT_EQ(rig.Find("Self")->X, 750);
  EXPECT_EQ(rig.Find("Others")->X, 750);
  const auto title = rig.Find("Title");
  rig.device.SelectFont(9);
  EXPECT_LE(std::abs(title->X + rig.device.TextWidth("Title") / 2 - rig.device.PageWidth / 2), 2);
  EXPECT_LT(title->Y, rig.Find("Self")->Y);
  EXPECT_FALSE(rig.Find("W211"));
  EXPECT_FALSE(rig.Find("W411"));
  EXPECT_FALSE(rig.Find("Extra3"));  // program 79 only
  EXPECT_FALSE(rig.Find("(Comment"));
  EXPECT_EQ(rig.Pages(), 1);
}

TEST(Perception, ChallengeViewProgram79AndFrench) {
  struct TCase {
    bool Challenge;
    int32_t Style;
    int32_t Program;
    int Language;
    const char* Printed;
    bool Extra;
    bool French;
  };
  // The challenge view maps style 1 to 5, 6 to 2 and 8 to 4, as ChallengeStyle does. Program 79
  // adds the part's extra text, and language 5 adds a note between Others and LeadTwo.
  const TCase cases[] = {
      {true, 1, 1, 0, "W511", false, false}, {true, 6, 1, 0, "W211", false, false},
      {true, 8, 79, 0, "W411", true, false}, {false, 8, 79, 0, "W811", true, false},
      {false, 2, 1, 5, "W211", false, true},
  };
  for (const TCase& c : cases) {
    TSectionRig rig(c.Language);
    rig.Load(kPerceptOptions, PerceptBody(8));
    rig.report.Respondent.Graphs.Graphs[1].Style1 = c.Style;
    rig.report.Respondent.Program = c.Program;
    PrintPerception(rig.report, c.Challenge);
    EXPECT_TRUE(rig.Find(c.Printed)) << c.Printed;
    const std::string style(1, c.Printed[1]);
    const auto extra = rig.Find("Extra" + style);
    EXPECT_EQ(extra.has_value(), c.Extra) << c.Printed;
    if (extra) {
      EXPECT_EQ(extra->X, 750);
      // The extra text comes after the last word of the third list and starts at 750.
      EXPECT_GT(extra->Y, rig.Find("W" + style + "38")->Y);
    }
    const auto note = rig.Find("(Comment");
    EXPECT_EQ(note.has_value(), c.French);
    if (note) {
      EXPECT_EQ(note->Text, "(Comment les autres vous per\u00e7oivent)");
      EXPECT_GT(note->Y, rig.Find("Others")->Y);
      EXPECT_LT(note->Y, rig.Find("LeadTwo")->Y);
    }
  }
}

// --- SITSTRAT --------------------------------------------------------------------------

TEST(SitStrat, RowsSideBySideBelowTheTallerColumn) {
  TSectionRig rig;
  std::vector<std::string> options = {"SECTIONHEADER=Strategies"};
  const std::string longText =
      " one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  // Odd rows make the left text much longer and even rows the right, so each column in turn is the
  // taller one.
  for (int row = 1; row <= 7; ++row) {
    const std::string n = std::to_string(row);
    // Odd rows: the left column is the taller; even rows: the right one.
    options.push_back("SEC" + n + "LEFT=L" + n + (row % 2 == 1 ? longText + longText : ""));
    options.push_back("SEC" + n + "RIGHT=R" + n + (row % 2 == 0 ? longText + longText : ""));
  }
  rig.Load(options, "");
  PrintSitStrat(rig.report);
  const int32_t lh = rig.LineHeightOf(9);
  const auto texts = rig.Texts();
  for (int row = 1; row <= 7; ++row) {
    const std::string n = std::to_string(row);
    const auto left = rig.Find("L" + n);
    const auto right = rig.Find("R" + n);
    ASSERT_TRUE(left && right) << row;
    EXPECT_EQ(left->X, 900);
    EXPECT_EQ(right->X, 4000);
    EXPECT_EQ(left->Y, right->Y);
    // Row 7 has no next row to measure against.
    if (row == 7) break;
    // The lowest line of this row, from either column.
    int64_t bottom = left->Y;
    bool inRow = false;
    for (const auto& t : texts) {
      // rfind(prefix, 0) == 0 tests for a prefix. Only rows 1 to 7 exist, so L1 can never match a
      // two-digit row.
      if (t.Text.rfind("L" + n, 0) == 0 || t.Text.rfind("R" + n, 0) == 0) inRow = true;
      if (t.Text.rfind("L" + std::to_string(row + 1), 0) == 0) break;
      if (inRow) bottom = std::max(bottom, t.Y);
      if (inRow) {
        rig.device.SelectFont(9);
        const int64_t end = t.X + rig.device.TextWidth(t.Text);
        // Lines must end within 30 of 3500 in the left column and of 7100 in the right.
        EXPECT_LE(end, t.X < 4000 ? 3500 + 30 : 7100 + 30) << t.Text;
      }
    }
    EXPECT_GT(bottom, left->Y);
    // The next row starts two line heights below the lowest line of this one, from whichever
    // column reached further down.
    EXPECT_EQ(rig.Find("L" + std::to_string(row + 1))->Y, bottom + 2 * lh) << row;
  }
  // Two thick rules 100 under the first row's top.
  std::vector<std::array<int64_t, 4>> rules;
  for (const auto& op : rig.Ops()) {
    if (op.Has("op") && op.Text("op") == "line" && op.Int("thickness") == 1) {
      // Each rule is stored as x1, y1, width, y2. The expected widths 2600 and 3100 span 900 to
      // 3500 and 4000 to 7100, the same limits the text keeps.
      rules.push_back({op.Int("x1"), op.Int("y1"), op.Int("x2") - op.Int("x1"), op.Int("y2")});
    }
  }
  const int64_t top = rig.Find("L1")->Y;
  const std::vector<std::array<int64_t, 4>> expected = {{900, top + 100, 2600, top + 100},
                                                        {4000, top + 100, 3100, top + 100}};
  EXPECT_EQ(rules, expected);
  EXPECT_EQ(rig.Pages(), 1);
}

// --- FLEX ------------------------------------------------------------------------------

// Per style value: "|", four pages of "[" and three lists "F<style><page><group><i>".
std::string FlexBody() {
  // Three style parts of four pages each, with three lists of two items per page. F2312 is style
  // 2, page 3, group 1, item 2.
  std::string body;
  for (int style = 1; style <= 3; ++style) {
    body += "|\n";
    for (int page = 1; page <= 4; ++page) {
      body += "[\n";
      for (int group = 1; group <= 3; ++group) {
        for (int i = 1; i <= 2; ++i) {
          body += "F" + std::to_string(style) + std::to_string(page) + std::to_string(group) +
                  std::to_string(i) + "\n";
        }
        body += "]\n";
      }
    }
  }
  return body;
}

TEST(Flex, FourPagesOfThreeGroups) {
  TSectionRig rig;
  std::vector<std::string> options = {"SECTIONHEADER=Flexibility", "SUBHEAD=Sub", "SEC2SUBHEAD=Two",
                                      "SEC3SUBHEAD=Three"};
  for (int page = 1; page <= 4; ++page) {
    options.push_back("FACTOR" + std::to_string(page) + "SUBHEAD=Factor" + std::to_string(page));
  }
  rig.Load(options, FlexBody());
  // TopAbove 2 picks the second style part, so no F1 or F3 item prints.
  rig.report.Respondent.Graphs.Graphs[1].TopAbove = 2;
  PrintFlex(rig.report);
  EXPECT_EQ(rig.Pages(), 4);
  int subheads = 0;
  for (const auto& t : rig.Texts()) {
    // SUBHEAD prints once on each of the four pages.
    if (t.Text == "Sub") {
      ++subheads;
      EXPECT_EQ(t.Size, 14);  // slot 10
    }
    EXPECT_NE(t.Text.substr(0, 2), "F1");
    EXPECT_NE(t.Text.substr(0, 2), "F3");
  }
  EXPECT_EQ(subheads, 4);
  for (int page = 1; page <= 4; ++page) {
    const auto factor = rig.Find("Factor" + std::to_string(page));
    ASSERT_TRUE(factor);
    EXPECT_EQ(factor->Page, page);
    EXPECT_EQ(factor->X, 1000);
    for (int group = 1; group <= 3; ++group) {
      const auto item = rig.Find("F2" + std::to_string(page) + std::to_string(group) + "2");
      ASSERT_TRUE(item);
      EXPECT_EQ(item->Page, page);
      EXPECT_EQ(item->X, 1500);
    }
    EXPECT_LT(factor->Y, rig.Find("F2" + std::to_string(page) + "11")->Y);
  }
  int twos = 0;
  // SEC2SUBHEAD's text also appears once per page.
  for (const auto& t : rig.Texts()) twos += t.Text.rfind("Two", 0) == 0 ? 1 : 0;
  EXPECT_EQ(twos, 4);
}

// --- INTRO -----------------------------------------------------------------------------

TEST(Intro, NewStyleParagraphsAndBullets) {
  TSectionRig rig;
  // With NEWSTYLE, PAR1 to PAR3 print, then the four bullets, then PAR4, and OLDPAR texts are
  // ignored. INDENT puts PAR2 at 1300 and the bullets at 1350. PAR1's control byte is expected to
  // print as the respondent's first name.
  rig.Load({"SECTIONHEADER=Introduction", "NEWSTYLE=TRUE", "INDENT=TRUE", "PAR1=Par1 \x17 text",
            "PAR2=Par2", "PAR3=Par3", "PAR4=Par4", "BULLET1=Bul1", "BULLET2=Bul2", "BULLET3=Bul3",
            "BULLET4=Bul4", "OLDPAR1=Old1"},
           "");
  PrintIntro(rig.report, true);
  const int32_t lh = rig.LineHeightOf(8);
  std::vector<std::string> order;
  for (const auto& t : rig.Texts()) {
    const std::string word = t.Text.substr(0, t.Text.find(' '));
    if (word.size() == 4 && (word.rfind("Par", 0) == 0 || word.rfind("Bul", 0) == 0)) {
      order.push_back(word);
    }
  }
  const std::vector<std::string> expected = {"Par1", "Par2", "Par3", "Bul1",
                                             "Bul2", "Bul3", "Bul4", "Par4"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(rig.Find("Par1")->Text, "Par1 James text ");
  EXPECT_EQ(rig.Find("Par2")->X, 1300);
  EXPECT_EQ(rig.Find("Bul1")->X, 1350);
  EXPECT_EQ(rig.Find("Par2")->Y - rig.Find("Par1")->Y, 2 * lh);
  EXPECT_EQ(rig.Find("Bul2")->Y - rig.Find("Bul1")->Y, 2 * lh);
  EXPECT_FALSE(rig.Find("Old1"));
}

TEST(Intro, OldParagraphsLineSpacingAndQuotes) {
  struct TCase {
    const char* Spacing;
    int Gap;  // lines from one paragraph's last line to the next one's first
    int Inner;
  };
  const std::string longText =
      " alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho"
      " sigma tau upsilon phi chi psi omega alpha beta gamma delta epsilon zeta eta theta iota";
  // Spacing 1 gives lines one apart and paragraphs two apart; 2 gives two and three; 3 gives three
  // and three.
  for (const TCase c : {TCase{"1", 2, 1}, TCase{"2", 3, 2}, TCase{"3", 3, 3}}) {
    TSectionRig rig;
    // OLDINTROPARS=3 prints Old1 to Old3 only. The long text makes Old1 wrap, so its inner spacing
    // can be measured.
    rig.Load(
        {"SECTIONHEADER=Introduction", "OLDINTROPARS=3", "OLDPAR1=Old1" + longText, "OLDPAR2=Old2",
         "OLDPAR3=Old3", "OLDPAR4=Old4", std::string("LINESPACING=") + c.Spacing,
         "PRINTQUOTES=TRUE", "QUOTE1=First quote", "QUOTE2=Second"},
        "");
    PrintIntro(rig.report, true);
    const int32_t lh = rig.LineHeightOf(8);
    const auto first = rig.Find("Old1");
    const auto second = rig.Find("Old2");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(rig.Find("Old4"));
    // Old1's lines `Inner` lines apart, Old2 `Gap` lines after its last.
    std::vector<int64_t> lines;
    bool inFirst = false;
    for (const auto& t : rig.Texts()) {
      if (t.Text.rfind("Old1", 0) == 0) inFirst = true;
      if (t.Text.rfind("Old2", 0) == 0) break;
      if (inFirst) lines.push_back(t.Y);
    }
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i] - lines[i - 1], c.Inner * lh) << c.Spacing;
    }
    const int64_t last = lines.back();
    EXPECT_EQ(second->Y - last, c.Gap * lh) << c.Spacing;
    EXPECT_EQ(rig.Find("Old3")->Y - second->Y, c.Gap * lh) << c.Spacing;

    const auto quote1 = rig.Find("quote");
    const auto quote2 = rig.Find("Second");
    ASSERT_TRUE(quote1 && quote2);
    // Quotes must end at the right margin, 1000 in from the page edge, measured in font slot 18.
    // The first quote sits 800 above the bottom margin.
    rig.device.SelectFont(18);
    const int32_t right = rig.device.PageWidth - 1000;
    EXPECT_EQ(quote1->X + rig.device.TextWidth(quote1->Text), right);
    EXPECT_EQ(quote2->X + rig.device.TextWidth(quote2->Text), right);
    EXPECT_EQ(quote1->Y, rig.device.BottomMargin - 800);
    EXPECT_GT(quote2->Y, quote1->Y);
  }
}

TEST(Intro, QuotesNeedBothTheOptionAndTheSetting) {
  for (const bool setting : {false, true}) {
    for (const char* option : {"PRINTQUOTES=FALSE", "PRINTQUOTES=TRUE"}) {
      TSectionRig rig;
      rig.Load({"SECTIONHEADER=Introduction", option, "QUOTE1=Quoted"}, "");
      PrintIntro(rig.report, setting);
      // A quote prints only when the call's setting and PRINTQUOTES are both true; the page count
      // is 1 either way.
      EXPECT_EQ(rig.Find("Quoted").has_value(), setting && std::string(option).ends_with("TRUE"));
      EXPECT_EQ(rig.Pages(), 1);
    }
  }
}

}  // namespace
}  // namespace report
