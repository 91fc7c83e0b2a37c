// The DISC graph page on the recording device: where values plot, which boxes
// the options choose and where they go, captions, the tally boxes and the
// raw-count scale.

#include "report/RptGraphPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "records/DiscValues.h"
#include "render/Pdf.h"
#include "report/PdfRig.h"
#include "report/SectionRig.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using report::TSectionRig;

std::string Kind(const render::TOp& op) {
  return op.Has("op") ? op.Text("op") : std::string();
}

struct TBox {
  int64_t X, Y, W;
};

// The graph boxes drawn (outlines of the box height), left to right.
std::vector<TBox> Boxes(const TSectionRig& rig) {
  std::vector<TBox> boxes;
  for (const render::TOp& op : rig.Ops()) {
    if (Kind(op) == "rect" && op.Int("h") == report::kGraphBoxHeight) {
      boxes.push_back({op.Int("x"), op.Int("y"), op.Int("w")});
    }
  }
  std::sort(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) { return a.X < b.X; });
  return boxes;
}

int CountRects(const TSectionRig& rig, int64_t height) {
  int n = 0;
  for (const render::TOp& op : rig.Ops()) {
    n += Kind(op) == "rect" && op.Int("h") == height ? 1 : 0;
  }
  return n;
}

// A respondent whose three graphs plot D at 100, 90, 80 (graphs I, II, III)
// so that a box tells which graph it shows; the other factors at 50, 0, 50.
void SetGraphs(TSectionRig& rig) {
  rig.report.Respondent.Program = 7;
  rig.report.Respondent.HasDisc = true;
  for (size_t g = 0; g < 3; ++g) {
    report::TGraphRecord& r = rig.report.Respondent.Graphs.Graphs[g];
    r.Position = {static_cast<int16_t>(100 - 10 * static_cast<int>(g)), 50, 0, 50};
    r.Raw = {static_cast<int32_t>(11 + g), 4, 1, 6};
  }
}

// The dot heights of the first factor, in drawing order (one per box).
std::vector<int64_t> FirstDotYs(const TSectionRig& rig, int64_t firstColumnX = -1) {
  std::vector<int64_t> ys;
  for (const render::TOp& op : rig.Ops()) {
    if (Kind(op) != "circle" || op.Int("r") != 55) continue;
    if (firstColumnX < 0 || op.Int("cx") == firstColumnX) ys.push_back(op.Int("cy"));
  }
  return ys;
}

TEST(GraphPage, ValuesPlotAtTheFixedHeights) {
  EXPECT_EQ(report::GraphValueY(1000, 100), 1080);
  EXPECT_EQ(report::GraphValueY(1000, 50), 1000 + 2075);
  EXPECT_EQ(report::GraphValueY(1000, 0), 1000 + 4070);
  EXPECT_EQ(report::GraphValueY(0, 33), 80 + 2673);  // 67 * 39.9 = 2673.3, not a whole-number step

  // Point graph and bar graph put the value at the same height.
  for (int type : {0, 1}) {
    TSectionRig rig;
    SetGraphs(rig);
    rig.report.Settings().WriteString("ORBGRAPH", "GRAPHTYPE", std::to_string(type));
    rig.Load({"GRAPH1ONLY=TRUE"}, "");
    report::PrintGraphPage(rig.report);
    const std::vector<TBox> boxes = Boxes(rig);
    ASSERT_EQ(boxes.size(), 1u);
    const int64_t top = boxes[0].Y;
    std::vector<int64_t> ys;
    for (const render::TOp& op : rig.Ops()) {
      if (type == 0 && Kind(op) == "circle" && op.Int("r") == 55) ys.push_back(op.Int("cy"));
      if (type == 1 && Kind(op) == "fill_rect" && op.Int("y") + op.Int("h") == top + 4150 &&
          op.Int("w") < 200) {
        ys.push_back(op.Int("y"));
      }
    }
    EXPECT_EQ(ys, (std::vector<int64_t>{top + 80, top + 2075, top + 4070, top + 2075}))
        << "graph type " << type;
  }
}

TEST(GraphPage, OptionsChooseAndCentreTheBoxes) {
  const struct {
    std::vector<std::string> Options;
    bool GraphIII;
    bool PlotPointsAndColor;
    std::vector<int> Graphs;  // left to right
    int64_t Width, Gap;
  } rows[] = {
      {{}, true, false, {1, 2, 3}, 1600, 450},
      {{}, true, true, {1, 2, 3}, 1900, 450},
      {{}, false, false, {1, 2}, 1600, 650},
      {{}, false, true, {1, 2}, 2000, 650},
      {{"GRAPH2ONLEFT=TRUE"}, false, false, {2, 1}, 1600, 650},
      {{"GRAPH2ONLEFT=TRUE"}, true, false, {2, 1, 3}, 1600, 450},
      {{"GRAPH2ONLY=TRUE"}, true, false, {2}, 1600, 0},
      {{"GRAPH1ONLY=TRUE"}, true, true, {1}, 2000, 0},
      {{"GRAPH2ONLY=FALSE"}, false, false, {1, 2}, 1600, 650},
  };
  for (const auto& row : rows) {
    TSectionRig rig;
    SetGraphs(rig);
    rig.device.ColorOutput = row.PlotPointsAndColor;
    rig.report.Settings().WriteBool("ORBGRAPH", "GRAPHIII", row.GraphIII);
    rig.report.Settings().WriteBool("ORBGRAPH", "PLOTPOINTS", row.PlotPointsAndColor);
    rig.report.Settings().WriteBool("ORBGRAPH", "COLOR", true);
    rig.report.Settings().WriteBool("REPORT_OPTIONS", "REPORTINCOLOR", true);
    rig.Load(row.Options, "");
    report::PrintGraphPage(rig.report);
    const std::string what = row.Options.empty() ? "(none)" : row.Options[0];
    const std::vector<TBox> boxes = Boxes(rig);
    ASSERT_EQ(boxes.size(), row.Graphs.size()) << what;
    // Centred on the page, evenly spaced, all of one width.
    EXPECT_EQ(boxes.front().X + boxes.back().X + boxes.back().W, rig.device.PageWidth) << what;
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].W, row.Width) << what;
      if (i > 0) {
        EXPECT_EQ(boxes[i].X - boxes[i - 1].X - boxes[i - 1].W, row.Gap) << what;
      }
    }
    // Each box shows its graph: D plots at 100, 90 or 80 for graphs I, II, III.
    std::vector<int64_t> expected;
    for (size_t i = 0; i < boxes.size(); ++i) {
      expected.push_back(
          report::GraphValueY(static_cast<int32_t>(boxes[i].Y), 100 - 10 * (row.Graphs[i] - 1)));
    }
    std::vector<int64_t> got;
    for (const TBox& box : boxes) {
      const std::vector<int64_t> ys = FirstDotYs(rig, box.X + box.W / 5);
      ASSERT_EQ(ys.size(), 1u) << what;
      got.push_back(ys[0]);
    }
    EXPECT_EQ(got, expected) << what;
    EXPECT_EQ(rig.Pages(), 1) << what;
  }
}

TEST(GraphPage, TallyBoxNeedsNoTallyNotTrueAndAProgramOtherThan1) {
  const struct {
    int Program;
    std::vector<std::string> Options;
    int Boxes;
  } rows[] = {
      {7, {}, 3},
      {7, {"NOTALLY=FALSE"}, 3},
      {7, {"NOTALLY=TRUE"}, 0},
      {7, {"NOTALLY=true"}, 3},  // only "TRUE" itself suppresses it
      {1, {}, 0},
      {1, {"NOTALLY=FALSE"}, 0},
  };
  for (const auto& row : rows) {
    TSectionRig rig;
    SetGraphs(rig);
    rig.report.Respondent.Program = row.Program;
    rig.Load(row.Options, "");
    report::PrintGraphPage(rig.report);
    EXPECT_EQ(CountRects(rig, report::kTallyBoxHeight), row.Boxes)
        << "program " << row.Program << (row.Options.empty() ? "" : " " + row.Options[0]);
  }
  // The counts stand in the tally box under their column.
  TSectionRig rig;
  SetGraphs(rig);
  rig.report.Settings().WriteBool("ORBGRAPH", "PLOTPOINTS", false);
  rig.Load({"GRAPH2ONLY=TRUE"}, "");
  report::PrintGraphPage(rig.report);
  const std::vector<TBox> boxes = Boxes(rig);
  ASSERT_EQ(boxes.size(), 1u);
  const auto count = rig.Find("12");  // graph II's D count
  ASSERT_TRUE(count.has_value());
  EXPECT_GT(count->Y, boxes[0].Y + report::kGraphBoxHeight);
  EXPECT_NEAR(static_cast<double>(count->X), static_cast<double>(boxes[0].X + boxes[0].W / 5),
              150.0);
}

TEST(GraphPage, CaptionsAndLettersStandAboveTheirBoxes) {
  TSectionRig rig;
  SetGraphs(rig);
  rig.Load({"G1LABEL1=G1LABEL1", "G1LABEL2=G1LABEL2", "G2LABEL3=G2LABEL3", "G3LABEL1=G3LABEL1",
            "FINAL_DISC_Override=WXYZ"},
           "");
  report::PrintGraphPage(rig.report);
  const std::vector<TBox> boxes = Boxes(rig);
  ASSERT_EQ(boxes.size(), 3u);
  const struct {
    const char* Key;
    size_t Box;
  } captions[] = {{"G1LABEL1", 0}, {"G1LABEL2", 0}, {"G2LABEL3", 1}, {"G3LABEL1", 2}};
  for (const auto& c : captions) {
    const auto t = rig.Find(c.Key);
    ASSERT_TRUE(t.has_value()) << c.Key;
    EXPECT_LT(t->Y, boxes[c.Box].Y) << c.Key;
    EXPECT_GT(t->X, boxes[c.Box].X) << c.Key;
    EXPECT_LT(t->X, boxes[c.Box].X + boxes[c.Box].W) << c.Key;
  }
  EXPECT_LT(rig.Find("G1LABEL1")->Y, rig.Find("G1LABEL2")->Y);
  // The page's own letters, one over each column of each box.
  int letters = 0;
  for (const auto& t : rig.Texts()) letters += t.Text == "W" || t.Text == "Z" ? 1 : 0;
  EXPECT_EQ(letters, 6);
  EXPECT_FALSE(rig.Find("D").has_value());
}

TEST(GraphPage, ProgramSeventyEightPrintsItsProductTextForTheName) {
  for (int program : {78, 7}) {
    TSectionRig rig;
    SetGraphs(rig);
    rig.report.Respondent.Program = program;
    rig.report.Person.FullName = "James Carter";
    rig.report.Person.Company = "Bluehill";
    rig.Load({}, "");
    report::PrintGraphPage(rig.report);
    EXPECT_EQ(rig.Find("Carter").has_value(), program != 78) << program;
    EXPECT_EQ(rig.Find("Bluehill").has_value(), program != 78) << program;
    EXPECT_EQ(rig.Find("Graphs").has_value(), program == 78) << program;
  }
  // A caller whose captions carry the names leaves the name block empty.
  TSectionRig rig;
  SetGraphs(rig);
  rig.report.Person.FullName = "James Carter";
  rig.Load({}, "");
  report::TGraphPageData data = report::BehaviouralGraphData(rig.report);
  data.NameBlock = false;
  report::DrawGraphPage(rig.report, data);
  EXPECT_FALSE(rig.Find("Carter").has_value());
  EXPECT_EQ(Boxes(rig).size(), 3u);
}

TEST(GraphPage, RecordWithoutDiscCountsPrintsNothing) {
  TSectionRig rig;
  SetGraphs(rig);
  rig.report.Respondent.HasDisc = false;
  rig.Load({}, "");
  report::PrintGraphPage(rig.report);
  EXPECT_EQ(rig.Pages(), 0);
}

TEST(GraphPage, PlotPointsPrintTheCountsAtTheirHeights) {
  TSectionRig rig;
  SetGraphs(rig);
  rig.report.Settings().WriteBool("ORBGRAPH", "PLOTPOINTS", true);
  rig.report.Settings().WriteBool("ORBGRAPH", "GRAPHIII", false);
  rig.Load({"GRAPH2ONLY=TRUE", "NOTALLY=TRUE"}, "");
  report::PrintGraphPage(rig.report);
  const std::vector<TBox> boxes = Boxes(rig);
  ASSERT_EQ(boxes.size(), 1u);
  const int64_t columnD = boxes[0].X + boxes[0].W / 5;
  // The labels beside the D column of graph II: each one at its count's height.
  int checked = 0;
  for (const auto& t : rig.Texts()) {
    if (t.Size != 5 || t.X != columnD + 40) continue;
    const int count = std::stoi(t.Text);
    const std::optional<int> pos = Disc::PlotPosition(2, 1, count);
    ASSERT_TRUE(pos.has_value()) << count;
    const int64_t y = report::GraphValueY(static_cast<int32_t>(boxes[0].Y), *pos);
    EXPECT_GT(t.Y, y) << count;
    EXPECT_LT(t.Y, y + 100) << count;
    ++checked;
  }
  EXPECT_GE(checked, 8);
  // No labels without the setting, nor for a GAM1 graph (weighted totals,
  // whose tally says so).
  for (int set : {1, 12}) {
    TSectionRig plain;
    SetGraphs(plain);
    plain.report.Respondent.InstrumentSet = set;
    plain.report.Settings().WriteBool("ORBGRAPH", "PLOTPOINTS", set == 12);
    plain.Load({"GRAPH2ONLY=TRUE"}, "");
    report::PrintGraphPage(plain.report);
    for (const auto& t : plain.Texts()) EXPECT_NE(t.Size, 5) << t.Text;
    EXPECT_EQ(plain.Find("Weighted").has_value(), set == 12);
    EXPECT_EQ(plain.Find("Least").has_value(), set == 1);
  }
}

// The page as a PDF rasterised by Ghostscript: the centre of each factor's
// dot (its own colour's pixels) lies at the height its value plots at.
TEST(GraphPage, DotsSitAtTheirHeightsInTheRasterisedPdf) {
  report::TPdfRig rig("graphs.pdf", true);
  Cfg2::TSectionedConfigFile& settings = rig.settings;
  settings.WriteBool("ORBGRAPH", "COLOR", true);
  settings.WriteBool("ORBGRAPH", "COLORLABELS", false);
  settings.WriteBool("ORBGRAPH", "PLOTPOINTS", false);
  // Colours no other ink on the page has.
  const std::array<uint32_t, 4> colors{0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF};
  static constexpr const char* kKeys[4] = {"DCOLOR", "ICOLOR", "SCOLOR", "CCOLOR"};
  for (size_t f = 0; f < 4; ++f) {
    settings.WriteInteger("ORBGRAPH", kKeys[f], static_cast<int>(colors[f]));
  }
  report::TQorReportBase& report = rig.report;
  report.Respondent.HasDisc = true;
  report.Respondent.Program = 7;
  const std::array<int, 4> values{100, 50, 0, 73};
  for (size_t f = 0; f < 4; ++f) {
    report.Respondent.Graphs.Graphs[0].Position[f] = static_cast<int16_t>(values[f]);
  }
  report.LoadOptions({"GRAPH1ONLY=TRUE"});
  const report::TGraphLayout layout =
      report::DrawGraphPage(report, report::BehaviouralGraphData(report));
  rig.device.EndDoc();
  ASSERT_EQ(layout.Count, 1);

  const report::TRaster raster = report::Rasterise(rig.Path());
  ASSERT_GT(raster.Width, 0);
  for (size_t f = 0; f < 4; ++f) {
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < raster.Height; ++y) {
      for (int x = 0; x < raster.Width; ++x) {
        if (!raster.Is(x, y, colors[f])) continue;
        sumX += x;
        sumY += y;
        ++count;
      }
    }
    ASSERT_GT(count, 20) << "factor " << f;
    // 100 dpi: one pixel is ten units.
    const double y = (sumY / count + 0.5) * 10;
    const double x = (sumX / count + 0.5) * 10;
    EXPECT_NEAR(y, report::GraphValueY(layout.Top, values[f]), 20) << "factor " << f;
    EXPECT_NEAR(x, layout.Left[0] + layout.Width * static_cast<int>(f + 1) / 5, 20)
        << "factor " << f;
  }
}

}  // namespace
