/*
 * Draws a page of up to three graph boxes side by side. The settings of the "ORBGRAPH" section,
 * with factory constants as defaults, decide colour, bars or lines, plot points, whether graph III
 * may appear and whether the letters are coloured; the section options pick which graphs appear
 * and in what order. DrawGraphPage writes the header and name block, gives every box one width and
 * gap, and centres the row. For each box it draws the captions above, the box with its scale and
 * plotted factors, and an optional tally box below, then ends the page. BehaviouralGraphData fills
 * the page data from the respondent's graphs I, II and III, and PrintGraphPage joins the two.
 */
#include "report/RptGraphPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/VTAKonst.h"
#include "records/DiscValues.h"
#include "render/BasePrinter.h"
#include "report/RptScores.h"

namespace report {

namespace {

// Factory constants of the graph page settings.
constexpr int kKonstGraphType = 26;
constexpr int kKonstPlotPoints = 27;
constexpr int kKonstGraphIII = 28;
constexpr int kKonstColor = 29;
constexpr int kKonstColorLabels = 30;

// The settings are resolved once per page. Colors holds one fill per factor in the order D, I, S,
// C, and each fill is black when colour is off.
struct TGraphSettings {
  bool Color = false;
  bool Bars = false;
  bool PlotPoints = false;
  bool GraphIII = true;
  bool ColorLabels = false;
  std::array<uint32_t, 4> Colors{};
};

// Colour needs all three of these: report colour on, the graph's own COLOR setting, and a device
// with colour output. Coloured labels also need colour itself, so ColorLabels is never true on a
// black-and-white page.
TGraphSettings ReadSettings(const TQorReportBase& report) {
  const Cfg2::TSectionedConfigFile& s = report.Settings();
  TGraphSettings out;
  const bool reportColor =
      s.ReadBool("REPORT_OPTIONS", "REPORTINCOLOR", report.KonstBool(kDefReportInColor, true));
  out.Color = reportColor && s.ReadBool("ORBGRAPH", "COLOR", report.KonstBool(kKonstColor, true)) &&
              report.Device().ColorOutput;
  // Only GRAPHTYPE 1 draws bars; any other value draws joined points with circles.
  out.Bars = s.ReadInteger("ORBGRAPH", "GRAPHTYPE", report.KonstInt(kKonstGraphType, 0)) == 1;
  out.PlotPoints = s.ReadBool("ORBGRAPH", "PLOTPOINTS", report.KonstBool(kKonstPlotPoints, true));
  out.GraphIII = s.ReadBool("ORBGRAPH", "GRAPHIII", report.KonstBool(kKonstGraphIII, true));
  out.ColorLabels =
      out.Color && s.ReadBool("ORBGRAPH", "COLORLABELS", report.KonstBool(kKonstColorLabels, true));
  for (size_t f = 0; f < 4; ++f) {
    out.Colors[f] =
        out.Color ? report.FactorColor("ORBGRAPH", static_cast<int>(f)) : render::kBlack;
  }
  return out;
}

// A shade darker than the graph colour: amber letters on white stay legible.
uint32_t Darker(uint32_t color) {
  uint32_t out = 0;
  // Scales each of the low three bytes by 4/5 with integer division, and leaves the top byte 0.
  // For example, 0xFFC000 gives 0xCC9900 (255 becomes 204 and 192 becomes 153), and black stays
  // black.
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= static_cast<uint32_t>(((color >> shift) & 0xFF) * 4 / 5) << shift;
  }
  return out;
}

// The four letters of the page: "FINAL_DISC_Override" when it has four.
std::string PageLetters(const TQorReportBase& report) {
  // An override of any other length, including an empty one, falls back to the language's letters.
  // DrawCaptions takes one letter per factor from positions 0..3.
  const std::string own = report.GetOption("FINAL_DISC_Override", "");
  return own.size() == 4 ? own : report.DiscLetters(report.Language);
}

void WriteNameBlock(TQorReportBase& report, bool productText) {
  render::TBasePrinter& device = report.Device();
  if (productText) {
    // Program 78 is sold without a respondent's name on its graph page.
    report.UseFont(5);
    device.WriteCentered("Behavioural Style Graphs", device.Y, 1);
    report.UseFont(6);
    device.WriteCentered("Adapted style (I), natural style (II) and the shift between them (III)",
                         device.Y, 1);
    report.UseFont(7);
    device.WriteCentered("Each column shows one factor; the midline marks its average intensity.",
                         device.Y, 1);
    return;
  }
  report.UseFont(5);
  device.WriteCentered(report.Person.FullName, device.Y, 1);
  report.UseFont(6);
  std::string company = report.Person.Company;
  // The position follows the company after ", " or stands alone. For example, "North" and "Clerk"
  // give "North, Clerk", and an empty company with "Clerk" gives "Clerk". An empty result writes
  // no line.
  if (!report.Person.Position.empty()) {
    company += company.empty() ? report.Person.Position : ", " + report.Person.Position;
  }
  if (!company.empty()) device.WriteCentered(company, device.Y, 1);
  report.UseFont(7);
  if (!report.Person.Date.empty()) device.WriteCentered(report.Person.Date, device.Y, 1);
}

// Which graphs go on the page, left to right.
std::vector<int32_t> ChosenGraphs(const TQorReportBase& report, const TGraphPageData& data,
                                  bool graphIII) {
  // GRAPH1ONLY wins over GRAPH2ONLY, and either gives at most one box, or none when that graph is
  // absent. Otherwise the order is 1, 2, 3, or 2, 1, 3 with GRAPH2ONLEFT. Graph III is dropped
  // when the setting turns it off, and absent graphs are skipped, so the list can be empty.
  std::vector<int32_t> chosen;
  const auto present = [&](int32_t g) { return data.Graphs[static_cast<size_t>(g - 1)].Present; };
  if (report.GetBoolOption("GRAPH1ONLY", false)) {
    if (present(1)) chosen.push_back(1);
    return chosen;
  }
  if (report.GetBoolOption("GRAPH2ONLY", false)) {
    if (present(2)) chosen.push_back(2);
    return chosen;
  }
  const bool swap = report.GetBoolOption("GRAPH2ONLEFT", false);
  for (int32_t g : {swap ? 2 : 1, swap ? 1 : 2, 3}) {
    if (g == 3 && !graphIII) continue;
    if (present(g)) chosen.push_back(g);
  }
  return chosen;
}

// Draws eleven ticks at 0, 10, ..., 100, each 60 long from the box's left edge. Each number is
// right-aligned in a 200-wide column that ends 60 left of the box (left - 260 + 200). The y is
// lowered by a third of a line because text stands on its baseline.
void DrawScale(TQorReportBase& report, int32_t left, int32_t top) {
  render::TBasePrinter& device = report.Device();
  report.UseSmallFont(6);
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  for (int32_t v = 0; v <= 100; v += 10) {
    const int32_t y = GraphValueY(top, v);
    device.HorzLine(left, y, 60);
    device.WriteRight(std::to_string(v), left - 260, y + device.LineHeight / 3, 200);
  }
}

// The raw values of `graph` beside the factor's column at their heights,
// thinned so that neighbouring numbers never overprint.
void DrawPlotPoints(TQorReportBase& report, int32_t graph, int32_t x, int32_t top, int32_t factor) {
  render::TBasePrinter& device = report.Device();
  report.UseSmallFont(5);
  const int32_t gap = device.LineHeight;
  // Several counts can plot at one height, and not only neighbouring ones:
  // a label goes where no label stands yet.
  std::vector<int32_t> used;
  // Counts are walked from 24 down to -21, so where two counts plot at nearly one height, the
  // higher count keeps the label. Counts with no plot position are skipped.
  for (int32_t value = 24; value >= -21; --value) {
    const std::optional<int> pos = Disc::PlotPosition(graph, factor, value);
    if (!pos) continue;
    const int32_t y = GraphValueY(top, *pos);
    // A label is dropped when it falls within one line height of any label already written. For
    // example, with a gap of 100 and a label at 500, a count at 560 is dropped and one at 600 is
    // written.
    if (std::any_of(used.begin(), used.end(),
                    [&](int32_t other) { return std::abs(y - other) < gap; })) {
      continue;
    }
    used.push_back(y);
    device.GotoXY(x + 40, y + gap / 3);
    device.WriteText(std::to_string(value));
  }
}

// The tally box has its label (the option "TALLYLABELn" if set, else the data's label) one line
// plus 60 below its top. Below the label are the graph's raw values, each centred under its
// factor's column, 100 above the box bottom.
void DrawTally(TQorReportBase& report, const TGraphPageData& data, int32_t graph, int32_t left,
               int32_t width, int32_t top) {
  render::TBasePrinter& device = report.Device();
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  device.Rectangle(left, top, width, kTallyBoxHeight);
  report.UseSmallFont(8);
  const size_t g = static_cast<size_t>(graph - 1);
  std::string label = report.GetOption("TALLYLABEL" + std::to_string(graph), data.TallyLabels[g]);
  device.WriteCenteredAt(label, left + width / 2, top + 60 + device.LineHeight);
  const std::array<int32_t, 4>& raw = data.Graphs[g].Raw;
  for (size_t f = 0; f < 4; ++f) {
    // The columns stand at 1/5..4/5 of the width, the same x as in the graph box. With a width of
    // 1600, they are at left + 320, 640, 960 and 1280.
    const int32_t x = left + width * static_cast<int32_t>(f + 1) / 5;
    device.WriteCenteredAt(std::to_string(raw[f]), x, top + kTallyBoxHeight - 100);
  }
}

void DrawBox(TQorReportBase& report, const TGraphSettings& settings, const TGraphBox& box,
             int32_t left, int32_t width, int32_t top) {
  render::TBasePrinter& device = report.Device();
  const int32_t bottom = top + kGraphBoxHeight;
  // The shadow, 60 to the right and 60 below, is filled before the lines, so the frame drawn later
  // covers its inner edge.
  device.FillRect(left + width, top + 60, 60, kGraphBoxHeight, report.ShadeColor);
  device.FillRect(left + 60, bottom, width, 60, report.ShadeColor);
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  std::array<int32_t, 4> xs{};
  for (size_t f = 0; f < 4; ++f) {
    xs[f] = left + width * static_cast<int32_t>(f + 1) / 5;
    device.VertLine(xs[f], top, kGraphBoxHeight);
  }
  device.SetPen(1, 0);
  device.HorzLine(left, top + kGraphMidline, width);
  device.Rectangle(left, top, width, kGraphBoxHeight);
  DrawScale(report, left, top);

  std::array<int32_t, 4> ys{};
  // Positions are clamped to 0..100 so that each mark stays inside the box. A value of 100 maps to
  // top + 80 and 0 maps to top + 4070, both within kGraphBoxHeight of 4150.
  for (size_t f = 0; f < 4; ++f) ys[f] = GraphValueY(top, std::clamp(box.Position[f], 0, 100));
  if (settings.Bars) {
    // Each bar is a tenth of the box width, centred on its column, and runs from the value down to
    // the box bottom. With a width of 1600, half is 80 and the bar is 160 wide.
    const int32_t half = width / 20;
    for (size_t f = 0; f < 4; ++f) {
      device.FillRect(xs[f] - half, ys[f], 2 * half, bottom - ys[f], settings.Colors[f]);
    }
  } else {
    device.SetPenColor(render::kBlack);
    device.SetPen(1, 0);
    for (size_t f = 0; f + 1 < 4; ++f) device.Line(xs[f], ys[f], xs[f + 1], ys[f + 1]);
    for (size_t f = 0; f < 4; ++f) {
      // The circles are drawn after the joining line, so they cover its ends.
      device.Circle(xs[f], ys[f], 55, 1, settings.Colors[f], render::kBlack);
    }
  }
  // A ScaleGraph of 0, which BehaviouralGraphData sets for instrument sets 11..13, prints no
  // counts.
  if (settings.PlotPoints && box.ScaleGraph >= 1 && box.ScaleGraph <= 3) {
    for (size_t f = 0; f < 4; ++f) {
      DrawPlotPoints(report, box.ScaleGraph, xs[f], top, static_cast<int32_t>(f + 1));
    }
  }
  device.SetPen(0, 0);
}

void DrawCaptions(TQorReportBase& report, const TGraphSettings& settings,
                  const std::string& letters, int32_t graph, int32_t left, int32_t width,
                  int32_t top) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kSubheadingFontSlot);
  // Texts stand on their baseline.
  const int32_t letterY = top - 80;
  for (size_t f = 0; f < 4; ++f) {
    device.SetTextColor(settings.ColorLabels ? Darker(settings.Colors[f]) : render::kBlack);
    device.WriteCenteredAt(letters.substr(f, 1), left + width * static_cast<int32_t>(f + 1) / 5,
                           letterY);
  }
  device.SetTextColor(render::kBlack);
  // Three caption lines above the letters, the last one nearest the box.
  std::array<std::string, 3> lines;
  for (size_t n = 0; n < 3; ++n) {
    lines[n] = report.PersonaliseString(
        report.GetOption("G" + std::to_string(graph) + "LABEL" + std::to_string(n + 1), ""));
  }
  int32_t y = letterY - device.LineHeight - 40;
  for (size_t n = 3; n-- > 0;) {
    report.UseFont(n == 0 ? kSubheadingFontSlot : kBodyFontSlot);
    if (!lines[n].empty()) device.WriteCenteredAt(lines[n], left + width / 2, y);
    y -= device.LineHeight;
  }
}

}  // namespace

int32_t GraphValueY(int32_t top, int32_t v) {
  // Maps 100 to top + 80 and 0 to top + 4070, at 39.9 per unit. For example, v = 50 gives 50 ×
  // 39.9 = 1995, so the y is top + 2075.
  return top + 80 + render::Rnd(std::abs(v - 100) * 3990.0 / 100.0);
}

TGraphLayout DrawGraphPage(TQorReportBase& report, const TGraphPageData& data) {
  render::TBasePrinter& device = report.Device();
  const TGraphSettings settings = ReadSettings(report);
  report.PageHeader(false, false);
  const int32_t start = device.Y;
  // The name block's first line stands on its baseline: one line clear of the header.
  device.NewLine(1);
  if (data.NameBlock || data.ProductText) WriteNameBlock(report, data.ProductText);

  TGraphLayout layout;
  const std::vector<int32_t> chosen = ChosenGraphs(report, data, settings.GraphIII);
  layout.Count = static_cast<int32_t>(chosen.size());
  // With one or two boxes, the gap is 650 and the width is 2000 when plot points and colour are
  // both on, else 1600. With three boxes, the gap narrows to 450 and the wider width to 1900. For
  // example, three boxes of 1600 give total = 4800 + 900 = 5700; on a page 8500 wide, the first
  // box's left edge is (8500 - 5700) / 2 = 1400.
  int32_t gap = 650;
  layout.Width = settings.PlotPoints && settings.Color ? 2000 : 1600;
  if (layout.Count == 3) {
    gap = 450;
    layout.Width = settings.PlotPoints && settings.Color ? 1900 : 1600;
  }
  layout.Top = start + 1750;
  // max(0, Count - 1) keeps the total at 0 for a page with no boxes, instead of minus one gap.
  const int32_t total = layout.Count * layout.Width + std::max(0, layout.Count - 1) * gap;
  const std::string letters = PageLetters(report);
  // Tally boxes need the data's flag, a program other than 1, and a "NOTALLY" option that is not
  // exactly "TRUE".
  const bool tally =
      data.Tally && report.Respondent.Program != 1 && report.GetOption("NOTALLY", "") != "TRUE";
  for (int32_t i = 0; i < layout.Count; ++i) {
    const auto at = static_cast<size_t>(i);
    layout.Graph[at] = chosen[at];
    layout.Left[at] = (device.PageWidth - total) / 2 + i * (layout.Width + gap);
    const TGraphBox& box = data.Graphs[static_cast<size_t>(chosen[at] - 1)];
    DrawCaptions(report, settings, letters, chosen[at], layout.Left[at], layout.Width, layout.Top);
    DrawBox(report, settings, box, layout.Left[at], layout.Width, layout.Top);
    if (tally) {
      DrawTally(report, data, chosen[at], layout.Left[at], layout.Width,
                layout.Top + kGraphBoxHeight + 200);
    }
  }
  // Resets the body font and a black pen before the bottom rules and the page end.
  report.UseFont(kBodyFontSlot);
  device.SetPenColor(render::kBlack);
  report.DrawBottomRules();
  report.FinishPage();
  return layout;
}

TGraphPageData BehaviouralGraphData(const TQorReportBase& report) {
  TGraphPageData data;
  const TGraphSet& graphs = report.Respondent.Graphs;
  const std::array<const TGraphRecord*, 3> records{&graphs.I(), &graphs.II(), &graphs.III()};
  // All three graphs are marked present, with positions and raw counts copied factor by factor.
  // Each box's ScaleGraph is its own graph number, so each prints its own counts.
  for (size_t g = 0; g < 3; ++g) {
    TGraphBox& box = data.Graphs[g];
    box.Present = true;
    for (size_t f = 0; f < 4; ++f) {
      box.Position[f] = records[g]->Position[f];
      box.Raw[f] = records[g]->Raw[f];
    }
    box.ScaleGraph = static_cast<int32_t>(g + 1);
  }
  // GAM1 graphs come from weighted totals: no count scale fits them, and the
  // tally shows the totals.
  const int32_t set = report.Respondent.InstrumentSet;
  if (set >= 11 && set <= 13) {
    for (size_t g = 0; g < 3; ++g) {
      data.Graphs[g].ScaleGraph = 0;
      data.TallyLabels[g] = "Weighted totals";
    }
  }
  // NameBlock keeps its default of true. WriteNameBlock, given productText, writes only the
  // product lines and returns.
  data.ProductText = report.Respondent.Program == 78;
  return data;
}

void PrintGraphPage(TQorReportBase& report) {
  // A record without DISC counts has no graph to draw, not an all-zero one.
  if (!report.Respondent.HasDisc) return;
  DrawGraphPage(report, BehaviouralGraphData(report));
}

}  // namespace report
