// Feature-index pages on the recording device: the bars of the natural and
// adapted values on the 0..10 scale, a standard from the print dialog's data
// as the range behind them, the position comparison with its concern marks
// and the interview questions.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SectionRig.h"
#include "records/DerivedFeatures.h"
#include "report/RptFeatures.h"

namespace report {
namespace {

using TDialogData = std::array<uint8_t, 4 * 1024>;

// Most 3,2,8,6 / Least 8,6,3,2: a respondent with DISC counts on both graphs.
constexpr std::array<int32_t, 4> kMost{3, 2, 8, 6};
constexpr std::array<int32_t, 4> kLeast{8, 6, 3, 2};

// A standard record of `type` in its block: series 1 and 2 per row, x 100.
void PutStandard(TDialogData& data, int type, const std::vector<double>& s1,
                 const std::vector<double>& s2) {
  const size_t block = 1024 * static_cast<size_t>(type - 1);
  data[block + 12] = 4;
  for (size_t s = 0; s < 2; ++s) {
    const std::vector<double>& series = s == 0 ? s1 : s2;
    for (size_t r = 0; r < series.size(); ++r) {
      const auto value = static_cast<uint16_t>(static_cast<int>(series[r] * 100));
      data[block + 512 + 34 * s + 2 * r] = static_cast<uint8_t>(value & 0xFF);
      data[block + 512 + 34 * s + 2 * r + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
}

struct TFeatureRig : TSectionRig {
  TDialogData Data{};

  TFeatureRig() {
    report.Respondent.HasDisc = true;
    report.Respondent.InstrumentSet = 1;
    report.Respondent.Graphs.Graphs[0].Raw = kMost;
    report.Respondent.Graphs.Graphs[1].Raw = kLeast;
    report.Person.FullName = "James Carter";
    report.DialogData = &Data;
    // Feature pages alone unless a test asks for the title and introduction.
    report.Settings().WriteString("BFI", "TITLEPAGE", "0");
    report.Settings().WriteString("BFI", "INTROPAGE", "0");
    Load({"SECTIONHEADER=1Feature Index"}, "]\n");
  }

  // The rects drawn with `height` on `page`, in drawing order.
  std::vector<render::TOp> Fills(int64_t page, int64_t height) const {
    std::vector<render::TOp> fills;
    for (const render::TOp& op : Ops()) {
      if (op.Has("op") && op.Text("op") == "fill_rect" && op.Int("page") == page &&
          op.Int("h") == height) {
        fills.push_back(op);
      }
    }
    return fills;
  }
  int32_t ScaleWidth() { return device.PageWidth - 1300 - 3400; }
};

std::vector<double> Natural(bool general) {
  if (general) {
    const auto v = Derived::GeneralFeatures({8, 6, 3, 2}, 2, false);
    return {v->begin(), v->end()};
  }
  const auto v = Derived::SpecificFeatures({8, 6, 3, 2}, 2, false);
  return {v->begin(), v->end()};
}
std::vector<double> Adapted(bool general) {
  if (general) {
    const auto v = Derived::GeneralFeatures({3, 2, 8, 6}, 1, false);
    return {v->begin(), v->end()};
  }
  const auto v = Derived::SpecificFeatures({3, 2, 8, 6}, 1, false);
  return {v->begin(), v->end()};
}

TEST(FeatureStandard, ReadsTheBlockOfItsTypeOnlyWhenItHoldsAStandard) {
  TDialogData data{};
  EXPECT_FALSE(DialogStandard(&data, 1));
  EXPECT_FALSE(DialogStandard(nullptr, 1));
  PutStandard(data, 2, {4.25, 7.5}, {6.0, 9.75});
  PutStandard(data, 3, std::vector<double>(17, 5.5), std::vector<double>(17, 8.0));
  const auto two = DialogStandard(&data, 2);
  ASSERT_TRUE(two);
  EXPECT_DOUBLE_EQ(two->Series1[0], 4.25);
  EXPECT_DOUBLE_EQ(two->Series1[1], 7.5);
  EXPECT_DOUBLE_EQ(two->Series2[0], 6.0);
  EXPECT_DOUBLE_EQ(two->Series2[1], 9.75);
  EXPECT_DOUBLE_EQ(DialogStandard(&data, 3)->Series2[16], 8.0);
  EXPECT_FALSE(DialogStandard(&data, 4));  // block 4 is no feature standard

  // Specific bars take type 1 when chosen, else type 2; general bars type 3.
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, false)->Series1[0], 4.25);
  PutStandard(data, 1, {1.0}, {2.0});
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, false)->Series1[0], 1.0);
  EXPECT_DOUBLE_EQ(FamilyStandard(&data, true)->Series1[0], 5.5);
}

TEST(FeatureConcern, SomeFromOneAndAHalfApartConcernFromThree) {
  struct TCase {
    double Natural, Position;
    int Expected;
  };
  const TCase cases[] = {{5.0, 5.0, 0},  {5.0, 6.49, 0}, {5.0, 6.5, 1}, {6.5, 5.0, 1},
                         {5.0, 7.99, 1}, {5.0, 8.0, 2},  {8.0, 5.0, 2}, {1.0, 10.0, 2}};
  for (const TCase& c : cases) {
    EXPECT_EQ(FeatureConcern(c.Natural, c.Position), c.Expected) << c.Natural << " " << c.Position;
  }
}

// Each bar starts at the scale's left and ends at its value; every bar's
// value is printed after the scale with two decimals.
void ExpectBars(TFeatureRig& rig, int64_t page, bool general) {
  const std::vector<double> natural = Natural(general);
  const std::vector<double> adapted = Adapted(general);
  const std::vector<render::TOp> bars = rig.Fills(page, 110);
  ASSERT_GE(bars.size(), 2 * natural.size());
  for (size_t r = 0; r < natural.size(); ++r) {
    for (size_t s = 0; s < 2; ++s) {
      const render::TOp& bar = bars[2 * r + s];
      const double value = s == 0 ? natural[r] : adapted[r];
      EXPECT_EQ(bar.Int("x"), 3400) << r;
      EXPECT_EQ(bar.Int("x") + bar.Int("w"), FeatureBarX(3400, rig.ScaleWidth(), value)) << r;
    }
    // Rows 330 apart, the adapted bar under the natural one.
    EXPECT_EQ(bars[2 * r + 1].Int("y") - bars[2 * r].Int("y"), 130);
    if (r > 0) {
      EXPECT_EQ(bars[2 * r].Int("y") - bars[2 * r - 2].Int("y"), 330);
    }
  }
}

TEST(FeatureIndexPage, BfiDrawsTheSpecificThenTheGeneralBars) {
  TFeatureRig rig;
  PrintFeatureIndex(rig.report, "BFI");
  EXPECT_EQ(rig.Pages(), 2);
  ExpectBars(rig, 1, false);
  ExpectBars(rig, 2, true);
  EXPECT_TRUE(rig.Find("Specific"));
  EXPECT_TRUE(rig.Find("General"));
  // No standard chosen: no range behind the bars.
  EXPECT_TRUE(rig.Fills(1, 290).empty());
}

TEST(FeatureIndexPage, SpiDrawsTheGeneralBarsAlone) {
  TFeatureRig rig;
  PrintFeatureIndex(rig.report, "SPI");
  EXPECT_EQ(rig.Pages(), 1);
  ExpectBars(rig, 1, true);
}

TEST(FeatureIndexPage, AStandardDrawsTheRangeBetweenItsSeries) {
  TFeatureRig rig;
  std::vector<double> s1(12), s2(12);
  for (size_t r = 0; r < 12; ++r) {
    s1[r] = 2.0 + 0.5 * static_cast<double>(r);
    s2[r] = r % 2 == 0 ? s1[r] + 1.25 : s1[r] - 1.0;  // either series may be the higher
  }
  PutStandard(rig.Data, 1, s1, s2);
  PrintFeatureIndex(rig.report, "BFI");
  const std::vector<render::TOp> ranges = rig.Fills(1, 290);
  ASSERT_EQ(ranges.size(), 12u);
  for (size_t r = 0; r < 12; ++r) {
    const int32_t width = rig.ScaleWidth();
    EXPECT_EQ(ranges[r].Int("x"), FeatureBarX(3400, width, std::min(s1[r], s2[r]))) << r;
    EXPECT_EQ(ranges[r].Int("x") + ranges[r].Int("w"),
              FeatureBarX(3400, width, std::max(s1[r], s2[r])))
        << r;
  }
  // The general page has no type-3 standard.
  EXPECT_TRUE(rig.Fills(2, 290).empty());
}

TEST(FeatureIndexPage, TitleAndIntroductionComeFirstAndTheHeaderIsKept) {
  TFeatureRig rig;
  rig.report.Settings().WriteString("BFI", "TITLEPAGE", "1");
  rig.report.Settings().WriteString("BFI", "INTROPAGE", "1");
  rig.Load({"SECTIONHEADER=1Feature Index", "INTRO=1Reading the Features", "NEWSTYLE=TRUE",
            "PAR1=Opening paragraph."},
           "HP BY=2900\n]\n");
  PrintFeatureIndex(rig.report, "BFI");
  EXPECT_EQ(rig.Pages(), 4);
  const auto intro = rig.Find("Reading");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->Page, 2);
  EXPECT_EQ(rig.Find("Opening")->Page, 2);
  EXPECT_EQ(rig.report.GetOption("SECTIONHEADER", ""), "1Feature Index");

  // "PRINTTITLEPAGETAG" FALSE leaves the title out.
  TFeatureRig untitled;
  untitled.report.Settings().WriteString("BFI", "INTROPAGE", "1");
  untitled.report.Settings().WriteString("BFI", "TITLEPAGE", "1");
  untitled.Load({"PRINTTITLEPAGETAG=FALSE", "NEWSTYLE=TRUE"}, "]\n");
  PrintFeatureIndex(untitled.report, "BFI");
  EXPECT_EQ(untitled.Pages(), 3);
}

TEST(FeatureBars, PositionComparisonMarksTheFeaturesApart) {
  const std::vector<double> natural = Natural(false);
  TFeatureRig none;
  PrintFeatureBars(none.report, "123CABARS");
  PrintFeatureBars(none.report, "123CAQS");
  EXPECT_EQ(none.Pages(), 0);  // nothing without a position

  TFeatureRig rig;
  std::vector<double> position = natural;
  position[0] = natural[0] >= 5 ? natural[0] - 3.0 : natural[0] + 3.0;  // Concern
  position[4] = natural[4] >= 5 ? natural[4] - 1.5 : natural[4] + 1.5;  // Some
  position[7] = natural[7] + 1.25;                                      // near enough
  PutStandard(rig.Data, 1, position, position);
  PrintFeatureBars(rig.report, "123CABARS");
  EXPECT_EQ(rig.Pages(), 1);
  struct TMark {
    int64_t Y;
    std::string Text;
  };
  std::vector<TMark> marks;
  for (const auto& t : rig.Texts()) {
    if (t.Text == "Some" || t.Text == "Concern") marks.push_back({t.Y, t.Text});
  }
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].Text, "Concern");
  EXPECT_EQ(marks[1].Text, "Some");
  EXPECT_EQ(marks[1].Y - marks[0].Y, 4 * 330);  // rows 1 and 5
  EXPECT_TRUE(rig.Find("Candidate"));
  EXPECT_TRUE(rig.Find("Position"));
  // The position's bar is series 1.
  const std::vector<render::TOp> bars = rig.Fills(1, 110);
  EXPECT_EQ(bars[1].Int("x") + bars[1].Int("w"), FeatureBarX(3400, rig.ScaleWidth(), position[0]));
}

TEST(FeatureBars, QuestionsOnlyForTheFeaturesApart) {
  const std::vector<double> natural = Natural(false);
  TFeatureRig close;
  PutStandard(close.Data, 2, natural, natural);
  PrintFeatureBars(close.report, "123CAQS");
  EXPECT_TRUE(close.Find("concern"));
  EXPECT_EQ(close.Pages(), 1);

  TFeatureRig apart;
  std::vector<double> position = natural;
  position[11] = natural[11] >= 5 ? 1.0 : 10.0;
  PutStandard(apart.Data, 1, position, position);
  PrintFeatureBars(apart.report, "123CAQS");
  EXPECT_FALSE(apart.Find("concern"));
  EXPECT_TRUE(apart.Find("Accuracy"));
  std::string all;
  for (const auto& t : apart.Texts()) all += t.Text + " ";
  for (const std::string_view q : FeatureQuestions(12)) {
    EXPECT_NE(all.find(std::string(q.substr(0, 15))), std::string::npos) << q;
  }
  EXPECT_EQ(FeatureQuestions(12).size(), 3u);
}

TEST(FeatureBars, RespondentOnlyBarsNeedNoStandard) {
  TFeatureRig rig;
  PrintFeatureBars(rig.report, "123PABARS");
  EXPECT_EQ(rig.Pages(), 1);
  ExpectBars(rig, 1, false);
}

}  // namespace
}  // namespace report
