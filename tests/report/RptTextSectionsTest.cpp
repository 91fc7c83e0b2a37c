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

namespace report {
namespace {

// A report on the recording device with every font slot configured, a male
// English-speaking respondent, and the section's options and body given as
// text.
class TSectionRig {
 public:
  explicit TSectionRig(int language = 0, int bodyPoints = 12)
      : settings_(Cfg2::CreateEmpty, "", 0), report(language, TConfigInfo{}, settings_) {
    for (int slot = 1; slot <= 18; ++slot) {
      const int points = slot == 9 || slot == 8 ? bodyPoints : slot == 10 ? 14 : 12;
      settings_.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot),
                            "\"Arial\"," + std::to_string(points) + ",,0");
    }
    device.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(device);
    report.InitFonts();
    report.Names = MakeNameContext(true, "James", "Carter", language);
    report.Respondent.Program = 1;
  }

  void Load(const std::vector<std::string>& options, const std::string& body) {
    report.LoadOptions(options);
    report.Text.OpenText(body);
  }

  std::vector<render::TOp> Ops() const {
    std::vector<render::TOp> ops;
    for (const std::string& line : device.Lines()) ops.push_back(render::ParseOpLine(line));
    return ops;
  }

  struct TText {
    int64_t Page = 0;
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Size = 0;
    std::string Font;
    std::string Text;
  };
  // Every non-empty text drawn, in drawing order.
  std::vector<TText> Texts() const {
    std::vector<TText> texts;
    for (const render::TOp& op : Ops()) {
      if (!op.Has("op") || op.Text("op") != "text" || op.Text("text").empty()) continue;
      texts.push_back({op.Int("page"), op.Int("x"), op.Int("y"), op.Int("size"), op.Text("font"),
                       op.Text("text")});
    }
    return texts;
  }
  // The first text holding `word` (as a whole blank-separated word).
  std::optional<TText> Find(std::string_view word) const {
    for (const TText& t : Texts()) {
      std::istringstream in(t.Text);
      std::string w;
      while (in >> w) {
        if (w == word) return t;
      }
    }
    return std::nullopt;
  }
  int64_t Pages() const {
    int64_t pages = 0;
    for (const render::TOp& op : Ops()) {
      if (op.Has("op") && op.Text("op") == "begin_page") ++pages;
    }
    return pages;
  }
  int32_t LineHeightOf(int slot) {
    const int32_t saved = device.FontIndex;
    device.SelectFont(slot);
    const int32_t height = device.LineHeight;
    device.SelectFont(saved);
    return height;
  }

 private:
  Cfg2::TSectionedConfigFile settings_;

 public:
  render::TRecordDevice device;
  TQorReportBase report;
};

// Zone tables written as ranges ("lo-hi:zone"), the way a reader of the
// factor descriptions keeps them, and expanded to one zone per raw value.
std::map<int, int> ExpandRanges(const std::string& ranges) {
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
    ASSERT_EQ(natural.size(), 25u);
    ASSERT_EQ(adapted.size(), 25u);
    for (int raw = 0; raw <= 24; ++raw) {
      EXPECT_EQ(NaturalZone(c.Factor, raw), natural.at(raw))
          << "factor " << c.Factor << " raw " << raw;
      EXPECT_EQ(AdaptedZone(c.Factor, raw), adapted.at(raw))
          << "factor " << c.Factor << " raw " << raw;
    }
    for (const int off : {25, 26, 100, -1}) {
      EXPECT_EQ(NaturalZone(c.Factor, off), 0) << off;
      EXPECT_EQ(AdaptedZone(c.Factor, off), 0) << off;
    }
  }
  EXPECT_EQ(NaturalZone(4, 3), 0);
  EXPECT_EQ(AdaptedZone(-1, 3), 0);
}

TEST(NaStyleZones, AdaptedBlock) {
  struct TCase {
    int PosI, PosII, ZoneA, ZoneN, Block;
  };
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

struct TFactorScores {
  int RawII, RawI, PosI, PosII;
};

void SetScores(TQorReportBase& report, const std::array<TFactorScores, 4>& scores) {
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
      const std::string word = t.Text.substr(0, t.Text.find(' '));
      if (word.size() == 3 && (word[0] == 'N' || word[0] == 'A') && word[2] >= '0' &&
          word[2] <= '9') {
        printed.push_back(word);
      }
    }
    std::vector<std::string> wanted;
    std::string pair;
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
      const int32_t width = rig.device.TextWidth(heading->Text);
      EXPECT_LE(std::abs(heading->X + width / 2 - rig.device.PageWidth / 2), 2);
    }
    EXPECT_EQ(rig.Find(wanted[0])->X, 1300);
    EXPECT_EQ(rig.Pages(), 2);
  }
}

TEST(NaStyle, OffTheTableNaturalZonePrintsNoNaturalText) {
  TSectionRig rig;
  rig.Load(kNaStyleOptions, NaStyleBody());
  SetScores(rig.report, {{{25, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}});
  PrintNaStyle(rig.report);
  for (int z = 1; z <= 6; ++z) EXPECT_FALSE(rig.Find("ND" + std::to_string(z))) << z;
  EXPECT_TRUE(rig.Find("AD1"));
  EXPECT_TRUE(rig.Find("NI1"));
}

TEST(NaStyle, GermanLayoutHeadingsAtLeftWithTextBlocks) {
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

}  // namespace
}  // namespace report
