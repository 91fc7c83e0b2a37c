// The behavioural wheel: every position's spot inside its sector's wedge, the
// 48-wheel on its 60-twins, the page's markers and shared legend lines, and
// the pattern introduction page.

#include "report/RptWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "records/DerivedTables.h"
#include "records/DerivedWheel.h"
#include "render/BasePrinter.h"
#include "render/Pdf.h"
#include "report/SectionRig.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using report::TSectionRig;

double AngleGap(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

render::TPoint At(int positions, int p, bool reverse) {
  const report::TWheelSpot s = report::WheelSpot(positions, p, reverse);
  return render::PointAt(0, 0, s.Radius * report::kWheelRadius, s.Angle);
}

TEST(WheelSpot, EverySixtyPositionLiesInsideItsSectorsWedge) {
  // Sector k is centred at 135 - 45(k - 1): D top left, then clockwise.
  EXPECT_DOUBLE_EQ(report::SectorAngle(1, false), 135);
  EXPECT_DOUBLE_EQ(report::SectorAngle(3, false), 45);
  EXPECT_DOUBLE_EQ(report::SectorAngle(8, false), 180);
  EXPECT_DOUBLE_EQ(report::SectorAngle(1, true), 45);
  for (bool reverse : {false, true}) {
    for (int p = 1; p <= 60; ++p) {
      const report::TWheelSpot s = report::WheelSpot(60, p, reverse);
      const int sector = Derived::Sector(p);
      // Inside the wedge, clear of its spokes and of the hub.
      EXPECT_LT(AngleGap(s.Angle, report::SectorAngle(sector, reverse)), 22.5 - 5) << p;
      EXPECT_GT(s.Radius, 1.0 / report::kWheelRings) << p;
      EXPECT_LT(s.Radius, 1.0) << p;
      // Mirroring only swaps left and right.
      const render::TPoint a = At(60, p, reverse);
      const render::TPoint b = At(60, p, !reverse);
      EXPECT_NEAR(a.X, -b.X, 1) << p;
      EXPECT_EQ(a.Y, b.Y) << p;
    }
  }
  // No two positions crowd each other.
  for (int p = 1; p <= 60; ++p) {
    for (int q = p + 1; q <= 60; ++q) {
      const render::TPoint a = At(60, p, false);
      const render::TPoint b = At(60, q, false);
      EXPECT_GT(std::hypot(a.X - b.X, a.Y - b.Y), 250) << p << " and " << q;
    }
  }
  // Outside the wheel there is no spot.
  for (int p : {0, -1, 61}) EXPECT_EQ(report::WheelSpot(60, p, false).Radius, 0) << p;
  for (int p : {0, 49}) EXPECT_EQ(report::WheelSpot(48, p, false).Radius, 0) << p;
}

TEST(WheelSpot, PureStylesSitOuterThanBlends) {
  // One high factor on the rim band, three high factors nearer the hub.
  for (int p : {1, 3, 5, 7}) {
    EXPECT_DOUBLE_EQ(report::WheelSpot(60, p, false).Angle,
                     report::SectorAngle(Derived::Sector(p), false))
        << p;
    EXPECT_GT(report::WheelSpot(60, p, false).Radius, report::WheelSpot(60, 41, false).Radius);
  }
  // 10 (D over C) leans from CONDUCTOR towards IMPLEMENTOR, 11 (D over I)
  // towards PERSUADER.
  EXPECT_GT(report::WheelSpot(60, 10, false).Angle, 135);
  EXPECT_LT(report::WheelSpot(60, 11, false).Angle, 135);
}

TEST(WheelSpot, FortyEightPositionsSitOnTheirTwins) {
  // Independently of the placement rule: the graph a 60-position stands for
  // lands on a 48-position, which must be drawn on that 60-position when
  // its row has the same shape, else within one sector of it.
  int exact = 0;
  int between = 0;
  for (int p = 1; p <= 60; ++p) {
    const auto& rep = Derived::Tables::kWheel60[static_cast<size_t>(p - 1)].Representative;
    const int q = Derived::WheelPosition48({rep[0], rep[1], rep[2], rep[3]});
    ASSERT_GE(q, 1) << p;
    const auto& row60 = Derived::Tables::kWheel60[static_cast<size_t>(p - 1)];
    const auto& row48 = Derived::Tables::kWheel48[static_cast<size_t>(q - 1)];
    const report::TWheelSpot s60 = report::WheelSpot(60, p, false);
    const report::TWheelSpot s48 = report::WheelSpot(48, q, false);
    if (row60.Condition == row48.Condition) {
      EXPECT_NEAR(s48.Angle, s60.Angle, 1e-9) << p << " / " << q;
      EXPECT_NEAR(s48.Radius, s60.Radius, 1e-9) << p << " / " << q;
      ++exact;
    } else {
      EXPECT_LE(AngleGap(s48.Angle, s60.Angle), 22.5) << p << " / " << q;
      ++between;
    }
  }
  EXPECT_GE(between, 16);  // at least the eight merged rows, each covering two
  // Every 48-position has a spot, no two the same.
  for (int p = 1; p <= 48; ++p) {
    EXPECT_GT(report::WheelSpot(48, p, false).Radius, 0) << p;
    EXPECT_GE(report::WheelSectorOf(48, p), 1) << p;
    for (int q = p + 1; q <= 48; ++q) {
      const render::TPoint a = At(48, p, false);
      const render::TPoint b = At(48, q, false);
      EXPECT_GT(std::hypot(a.X - b.X, a.Y - b.Y), 200) << p << " and " << q;
    }
  }
  EXPECT_GT(exact, 0);
}

std::string Kind(const render::TOp& op) {
  return op.Has("op") ? op.Text("op") : std::string();
}

// The markers drawn: (character, x, y) of every Wingdings text.
std::vector<TSectionRig::TText> Markers(const TSectionRig& rig) {
  std::vector<TSectionRig::TText> out;
  for (const auto& t : rig.Texts()) {
    if (t.Font == "Wingdings") out.push_back(t);
  }
  return out;
}

TEST(WheelPage, PointsLegendAndSkips) {
  const struct {
    int Natural, Adapted;
    std::vector<std::string> Options;
    int MarkersOnWheel;
    int LegendLines;
  } rows[] = {
      {12, 40, {}, 2, 2},
      {12, 12, {}, 2, 1},  // one position: one shared legend line
      {0, 40, {}, 1, 2},   // no natural position: nothing drawn, said in the legend
      {12, 40, {"SKIPNATURAL=TRUE"}, 1, 1},
      {12, 40, {"SKIPADAPTED=TRUE", "SKIPNATURAL=TRUE"}, 0, 0},
  };
  for (const auto& row : rows) {
    TSectionRig rig;
    rig.report.Respondent.HasDisc = true;
    rig.report.Respondent.Wheel60 = {row.Adapted, row.Natural};
    std::vector<std::string> options = row.Options;
    options.push_back("SKIPINTRO=TRUE");
    options.push_back("NATURALLAB=NATURALLAB");
    options.push_back("ADAPTEDLAB=ADAPTEDLAB");
    options.push_back("12=NAME12");
    rig.Load(options, "");
    report::PrintWheelPage(rig.report, 60);
    const std::string what = std::to_string(row.Natural) + "/" + std::to_string(row.Adapted) +
                             (row.Options.empty() ? "" : " " + row.Options[0]);
    EXPECT_EQ(rig.Pages(), 1) << what;
    // Markers on the wheel are the ones above the legend; the legend repeats
    // each drawn marker.
    std::vector<TSectionRig::TText> markers = Markers(rig);
    int onWheel = 0;
    for (const auto& m : markers) onWheel += m.Size == 16 ? 1 : 0;
    EXPECT_EQ(onWheel, row.MarkersOnWheel) << what;
    int legend = 0;
    std::vector<int64_t> ys;
    for (const auto& t : rig.Texts()) {
      if (t.Text.find("LAB:") == std::string::npos) continue;
      if (std::find(ys.begin(), ys.end(), t.Y) == ys.end()) {
        ys.push_back(t.Y);
        ++legend;
      }
    }
    EXPECT_EQ(legend, row.LegendLines) << what;
    if (row.Natural == 12 && row.Options.empty()) {
      EXPECT_TRUE(rig.Find("NAME12").has_value()) << what;
    }
  }
}

TEST(WheelPage, CallersPointsShareLegendLinesByPosition) {
  // The environment wheel's three points: two on one position.
  TSectionRig rig;
  rig.Load({}, "");
  const std::vector<report::TWheelPoint> points = {
      {9, "ENVLAB", 'u', 0}, {30, "NATLAB", 'l', 0}, {9, "ADALAB", 'n', 0}, {61, "OFFLAB", 'l', 0}};
  report::DrawWheelPage(rig.report, 60, points, report::WheelLookOf(rig.report));
  int onWheel = 0;
  for (const auto& m : Markers(rig)) onWheel += m.Size == 16 ? 1 : 0;
  EXPECT_EQ(onWheel, 3);  // 61 lies off the wheel
  const auto env = rig.Find("ENVLAB:");
  const auto nat = rig.Find("NATLAB:");
  const auto ada = rig.Find("ADALAB:");
  const auto off = rig.Find("OFFLAB:");
  ASSERT_TRUE(env && nat && ada && off);
  EXPECT_EQ(env->Y, ada->Y);  // shared line, in the callers' order
  EXPECT_LT(env->X, ada->X);
  EXPECT_GT(nat->Y, env->Y);
  EXPECT_GT(off->Y, nat->Y);
}

TEST(WheelPage, MarkersStandOnTheirSpots) {
  for (int positions : {60, 48}) {
    for (bool reverse : {false, true}) {
      TSectionRig rig;
      rig.report.Respondent.HasDisc = true;
      rig.report.Respondent.Wheel60 = {7, 30};
      rig.report.Respondent.Wheel48 = {22, 5};
      rig.Load({"SKIPINTRO=TRUE", reverse ? "REVERSEFLG=TRUE" : "REVERSEFLG=FALSE"}, "");
      report::PrintWheelPage(rig.report, positions);
      // The wheel's centre: the outer ring.
      int64_t cx = 0, cy = 0;
      for (const render::TOp& op : rig.Ops()) {
        if (Kind(op) == "circle" && op.Int("r") == report::kWheelRadius) {
          cx = op.Int("cx");
          cy = op.Int("cy");
        }
      }
      ASSERT_GT(cy, 0);
      std::vector<TSectionRig::TText> onWheel;
      for (const auto& m : Markers(rig)) {
        if (m.Size == 16) onWheel.push_back(m);
      }
      ASSERT_EQ(onWheel.size(), 2u);
      const int natural = positions == 60 ? 30 : 5;
      const int adapted = positions == 60 ? 7 : 22;
      const int wanted[2] = {natural, adapted};
      for (size_t i = 0; i < 2; ++i) {
        const render::TPoint spot = At(positions, wanted[i], reverse);
        // Centred horizontally; the baseline a little below the spot.
        EXPECT_NEAR(static_cast<double>(onWheel[i].X), static_cast<double>(cx + spot.X), 200)
            << positions << " " << wanted[i];
        EXPECT_NEAR(static_cast<double>(onWheel[i].Y), static_cast<double>(cy + spot.Y), 120)
            << positions << " " << wanted[i];
      }
    }
  }
}

TEST(WheelPage, LettersOrWordsAndMirroring) {
  const struct {
    std::vector<std::string> Options;
    std::string TopLeft, TopRight;
  } rows[] = {
      {{}, "D", "I"},
      {{"REVERSEFLG=TRUE"}, "I", "D"},
      {{"PRINTDISCWORDS=TRUE", "DWORD=DWORD", "IWORD=IWORD"}, "DWORD", "IWORD"},
      {{"FINAL_DISC_Override=WXYZ"}, "W", "X"},
  };
  for (const auto& row : rows) {
    TSectionRig rig;
    rig.report.Respondent.HasDisc = true;
    std::vector<std::string> options = row.Options;
    options.push_back("SKIPINTRO=TRUE");
    rig.Load(options, "");
    report::PrintWheelPage(rig.report, 60);
    // The letters are the texts of the subheading slot (14 pt in the rig);
    // the style names around the rim are written letter by letter.
    std::optional<TSectionRig::TText> left, right;
    for (const auto& t : rig.Texts()) {
      if (t.Size != 14) continue;
      if (t.Text == row.TopLeft && !left) left = t;
      if (t.Text == row.TopRight && !right) right = t;
    }
    ASSERT_TRUE(left && right) << row.TopLeft;
    EXPECT_LT(left->X, rig.device.PageWidth / 2) << row.TopLeft;
    EXPECT_GT(right->X, rig.device.PageWidth / 2) << row.TopRight;
    EXPECT_EQ(left->Y, right->Y);
  }
}

TEST(WheelPage, IntroductionComesFirstUnlessSkipped) {
  for (bool skip : {false, true}) {
    TSectionRig rig;
    rig.report.Respondent.HasDisc = true;
    rig.report.Respondent.Wheel60 = {7, 30};
    rig.report.Person.FullName = "James Carter";
    rig.Load({skip ? "SKIPINTRO=TRUE" : "SKIPINTRO=FALSE", "TOINTROSETUP=P", "TOINTRO1=TOINTRO1",
              "GRAPH2SUB=GRAPH2SUB", "GRAPH1SUB=GRAPH1SUB", "30=NAME30", "7=NAME7"},
             "");
    report::PrintWheelPage(rig.report, 60);
    EXPECT_EQ(rig.Pages(), skip ? 1 : 2);
    EXPECT_EQ(rig.Find("TOINTRO1").has_value(), !skip);
    if (!skip) {
      // Graph II's position is named first (natural), then graph I's.
      const auto natural = rig.Find("NAME30");
      const auto adapted = rig.Find("NAME7");
      ASSERT_TRUE(natural && adapted);
      EXPECT_EQ(natural->Page, 1);
      EXPECT_LT(natural->Y, adapted->Y);
    }
  }
}

TEST(WheelPage, RecordWithoutDiscCountsPrintsNothing) {
  for (int positions : {60, 48}) {
    TSectionRig rig;
    rig.report.Respondent.HasDisc = false;
    rig.Load({}, "");
    report::PrintWheelPage(rig.report, positions);
    EXPECT_EQ(rig.Pages(), 0) << positions;
  }
}

// The wheel page as a PDF, read back by qpdf, pdffonts and poppler: every
// position number stands where its spot is, and the markers use ZapfDingbats.
TEST(WheelPage, PdfReadsBackWithIndependentTools) {
  testsupport::TTempDir dir;
  Cfg2::TSectionedConfigFile settings(Cfg2::CreateEmpty, "", 0);
  for (int slot = 1; slot <= 18; ++slot) {
    settings.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot), "\"Arial\",11,,0");
  }
  // The same page on the PDF device and on the recorder (which gives the centre).
  const auto draw = [&settings](render::TBasePrinter& device) {
    report::TQorReportBase report(0, report::TConfigInfo{}, settings);
    report.SetDevice(device);
    report.InitFonts();
    report.Names = report::MakeNameContext(true, "James", "Carter", 0);
    report.LoadOptions({"SECTIONHEADER=Wheel"});
    const report::TWheelLook look = report::WheelLookOf(report);
    EXPECT_TRUE(look.Color);
    report::DrawWheelPage(report, 60, {{12, "Natural", 'l', 0}}, look);
    device.EndDoc();
  };
  render::TPdf device;
  device.OutputDir = dir.Path() + "/";
  device.OutputName = "wheel.pdf";
  ASSERT_TRUE(device.BeginDoc(true, 100, false, " ", 0));
  draw(device);
  render::TRecordDevice recorder;
  recorder.OutputDir = dir.Path() + "/";
  recorder.OutputName = "wheel.ops";
  ASSERT_TRUE(recorder.BeginDoc(true, 100, false, " ", 0));
  draw(recorder);
  const std::string path = dir.File("wheel.pdf");

  const testsupport::TProgramRun check =
      testsupport::RunProgram({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  const testsupport::TProgramRun fonts = testsupport::RunProgram({"/usr/bin/pdffonts", path});
  EXPECT_NE(fonts.Out.find("ZapfDingbats"), std::string::npos) << fonts.Out;

  int64_t cx = -1, cy = -1;
  for (const std::string& line : recorder.Lines()) {
    const render::TOp op = render::ParseOpLine(line);
    if (Kind(op) == "circle" && op.Int("r") == report::kWheelRadius) {
      cx = op.Int("cx");
      cy = op.Int("cy");
    }
  }
  ASSERT_GT(cy, 0);
  const testsupport::TProgramRun bbox =
      testsupport::RunProgram({"/usr/bin/pdftotext", "-bbox", path, "-"});
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(\d+)</word>)re");
  std::vector<bool> seen(61, false);
  for (std::sregex_iterator it(bbox.Out.begin(), bbox.Out.end(), word), end; it != end; ++it) {
    const int p = std::stoi((*it)[5]);
    if (p < 1 || p > 60) continue;
    // The word box's centre, points to units.
    const double x = (std::stod((*it)[1]) + std::stod((*it)[3])) / 2 * 1000 / 72;
    const double y = (std::stod((*it)[2]) + std::stod((*it)[4])) / 2 * 1000 / 72;
    const render::TPoint spot = At(60, p, false);
    if (std::hypot(x - static_cast<double>(cx + spot.X), y - static_cast<double>(cy + spot.Y)) <
        80) {
      seen[static_cast<size_t>(p)] = true;
    }
  }
  for (int p = 1; p <= 60; ++p) EXPECT_TRUE(seen[static_cast<size_t>(p)]) << p;
}

// --- PatternIntroPage -------------------------------------------------------

// The option keys (each valued as its own key) printed, in order.
std::vector<std::string> Printed(const TSectionRig& rig, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const auto& t : rig.Texts()) {
    for (const std::string& key : keys) {
      if (t.Text.find(key) != std::string::npos) out.push_back(key);
    }
  }
  return out;
}

TEST(PatternIntro, PatternChoosesParagraphsAndBullets) {
  std::vector<std::string> keys;
  std::vector<std::string> options;
  for (int n = 1; n <= 16; ++n) {
    for (const std::string prefix : {"TO", ""}) {
      const std::string key = prefix + "INTRO" + std::to_string(n) + "X";
      keys.push_back(key);
      options.push_back(prefix + "INTRO" + std::to_string(n) + "=" + key);
    }
  }
  const struct {
    std::string Pattern;
    bool Environment;
    std::vector<std::string> Printed;
  } rows[] = {
      {"PpB", false, {"TOINTRO1X", "TOINTRO3X"}},
      {"PpB", true, {"INTRO1X", "INTRO3X"}},
      {"ppP", true, {"INTRO3X"}},
      {"", false, {"TOINTRO2X"}},                   // TOINTROSETUP
      {"", true, {"INTRO1X", "INTRO2X"}},           // INTROSETUP
      {"ppppppppppppppPP", false, {"TOINTRO15X"}},  // only 15 characters count
  };
  for (const auto& row : rows) {
    TSectionRig rig;
    std::vector<std::string> all = options;
    all.push_back("TOINTROSETUP=pP");
    all.push_back("INTROSETUP=PP");
    rig.Load(all, "");
    report::PatternIntroPage(rig.report, row.Pattern, row.Environment, 0, 0, "", "");
    std::vector<std::string> got;
    for (const std::string& key : Printed(rig, keys)) {
      // "TOINTRO1X" also holds "INTRO1X": count the longer key only.
      if (!got.empty() && got.back() == "TO" + key) continue;
      got.push_back(key);
    }
    EXPECT_EQ(got, row.Printed) << row.Pattern << (row.Environment ? " env" : "");
    EXPECT_EQ(rig.Pages(), 1);
  }
}

TEST(PatternIntro, GraphLinesNameThePositionsOrSayNone) {
  const struct {
    int Graph2, Graph1;
    std::vector<std::string> Printed;
  } rows[] = {
      {12, 40, {"GRAPH2SUB", "(12)  NAME12", "GRAPH1SUB", "(40)  NAME40"}},
      {0, 40, {"GRAPH2NONE", "GRAPH1SUB", "(40)  NAME40"}},
      {12, 0, {"GRAPH2SUB", "(12)  NAME12", "GRAPH1NONE"}},
  };
  const std::vector<std::string> keys = {"GRAPH2SUB",  "GRAPH1SUB",    "GRAPH2NONE",
                                         "GRAPH1NONE", "(12)  NAME12", "(40)  NAME40"};
  for (const auto& row : rows) {
    TSectionRig rig;
    rig.Load({"GRAPH2SUB=GRAPH2SUB", "GRAPH1SUB=GRAPH1SUB", "GRAPH2NONE=GRAPH2NONE",
              "GRAPH1NONE=GRAPH1NONE", "12=NAME12", "40=NAME40"},
             "");
    report::PatternIntroPage(rig.report, "p", false, row.Graph2, row.Graph1, "SUBTITLE", "TITLE");
    EXPECT_EQ(Printed(rig, keys), row.Printed) << row.Graph2 << "/" << row.Graph1;
    const auto title = rig.Find("TITLE");
    const auto subtitle = rig.Find("SUBTITLE");
    ASSERT_TRUE(title && subtitle);
    EXPECT_LT(title->Y, subtitle->Y);
  }
  // In environment mode neither the title nor the graph lines print.
  TSectionRig rig;
  rig.Load({"GRAPH2NONE=GRAPH2NONE"}, "");
  report::PatternIntroPage(rig.report, "p", true, 0, 0, "SUBTITLE", "TITLE");
  EXPECT_FALSE(rig.Find("TITLE").has_value());
  EXPECT_FALSE(rig.Find("GRAPH2NONE").has_value());
}

}  // namespace
