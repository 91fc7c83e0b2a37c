#include "report/RptWheel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/VTAKonst.h"
#include "records/DerivedTables.h"
#include "records/DerivedWheel.h"
#include "render/BasePrinter.h"
#include "report/RptScores.h"
#include "report/RptStatements.h"
#include "report/TextPers.h"

namespace report {

namespace {

using Derived::ECondition;
using Derived::TWheelRow;
using Derived::Tables::kWheel48;
using Derived::Tables::kWheel60;

constexpr int kKonstWheelIntro = 13;
constexpr int kKonstWheelColor = 15;
constexpr int kKonstWheelNumbers = 16;
constexpr int kKonstWheelLetters = 18;
constexpr int kKonstWheelNames = 19;

// A slot of our own for the markers, so the report's configured slots stay
// as the settings made them.
constexpr int32_t kMarkerSlot = 19;

// Where each factor's quadrant is centred (D top left, then clockwise).
constexpr std::array<double, 4> kFactorAngle{135, 45, -45, -135};

// The angle in (-180, 180].
double Normal(double angle) {
  while (angle > 180) angle -= 360;
  while (angle <= -180) angle += 360;
  return angle;
}

int Opposite(int factor) {
  return (factor + 1) % 4 + 1;  // D <-> S, I <-> C
}

bool Neighbours(int a, int b) {
  return a != b && Opposite(a) != b;
}

// The spot of a 60-position, unmirrored. The fewer factors plot high, the
// further out: one high factor (and two side by side set far apart or level)
// on the outer band, a factor with its opposite or two close ones on the
// fourth, three high factors on the third (a condition on e) and the second
// ("any"); the hub stays free. Inside the sector a spot leans towards the
// factor that pulls it off the sector's centre line.
TWheelSpot Spot60(int position) {
  const TWheelRow& row = kWheel60[static_cast<size_t>(position - 1)];
  const int sector = Derived::Sector(position);
  const double centre = SectorAngle(sector, false);
  const int highs = std::popcount(static_cast<unsigned>(row.High));
  const bool pureSector = sector % 2 == 1;  // a single factor's own sector
  int band = 5;
  int side = 0;  // the factor the spot leans towards
  if (highs == 2) {
    if (row.Secondary == Opposite(row.Primary)) {
      band = 4;
    } else if (row.Condition == ECondition::AtMost0) {
      band = 5;
    } else {
      band = row.Condition == ECondition::AtLeast16 ? 5 : 4;
      side = pureSector ? row.Secondary : row.Primary;
    }
  } else if (highs == 3) {
    band = row.Condition == ECondition::Any ? 2 : 3;
    if (!pureSector) {
      side = row.Primary;
    } else if (Neighbours(row.Primary, row.Secondary)) {
      side = row.Secondary;
    } else {
      // The primary's high neighbour (the third high factor).
      for (int f = 1; f <= 4; ++f) {
        if (Neighbours(row.Primary, f) && (row.High & Derived::kFactorBit[f]) != 0) side = f;
      }
    }
  }
  double angle = centre;
  if (side != 0) {
    const double towards = Normal(kFactorAngle[static_cast<size_t>(side - 1)] - centre);
    const double lean = band == 5 ? 13.0 : band == 2 ? 12.0 : 11.0;
    angle += towards > 0 ? lean : -lean;
  }
  return {Normal(angle), (band - 0.5) / kWheelRings};
}

bool SameShape(const TWheelRow& a, const TWheelRow& b) {
  return a.Primary == b.Primary && a.Secondary == b.Secondary && a.High == b.High;
}

// The 60-positions a 48-position sits on: its twin, or the two rows of the
// same shape that its "any" row covers.
std::pair<int, int> Twins48(int position) {
  const TWheelRow& row = kWheel48[static_cast<size_t>(position - 1)];
  int first = 0;
  int second = 0;
  for (int p = 1; p <= 60; ++p) {
    const TWheelRow& other = kWheel60[static_cast<size_t>(p - 1)];
    if (!SameShape(row, other)) continue;
    if (other.Condition == row.Condition) return {p, p};
    if (first == 0) {
      first = p;
    } else if (second == 0) {
      second = p;
    }
  }
  return {first, second != 0 ? second : first};
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(render::Rnd(ca + (cb - ca) * t) & 0xFF) << shift;
  }
  return out;
}

// A text centred on (x, y) both ways: texts stand on their baseline.
void WriteMiddle(render::TBasePrinter& device, std::string_view text, int32_t x, int32_t y) {
  device.WriteCenteredAt(text, x, y + device.LineHeight * 3 / 10);
}

void DrawSweeps(render::TBasePrinter& device, int32_t cx, int32_t cy, int32_t radius,
                const TWheelLook& look) {
  // Each quadrant runs from its factor's colour at its centre line to half
  // way towards its neighbour's at its edge, and lightens towards the hub.
  constexpr int kSlices = 40;
  constexpr double kStep = 360.0 / kSlices;
  const int32_t ring = radius / kWheelRings;
  for (int slice = 0; slice < kSlices; ++slice) {
    const double from = slice * kStep;
    const double mid = Normal(from + kStep / 2);
    // The quadrant this slice lies in and its nearer neighbour.
    size_t own = 0;
    double best = 360;
    for (size_t f = 0; f < 4; ++f) {
      const double away = std::abs(Normal(mid - kFactorAngle[f]));
      if (away < best) {
        best = away;
        own = f;
      }
    }
    const double signedAway = Normal(mid - kFactorAngle[own]);
    // Counter-clockwise from D is C; clockwise is I (factor order runs clockwise).
    const size_t next = signedAway > 0 ? (own + 3) % 4 : (own + 1) % 4;
    const uint32_t base = Mix(look.FactorColors[own], look.FactorColors[next], best / 90.0);
    double a1 = from;
    double a2 = from + kStep;
    if (look.Reverse) {
      a1 = 180 - (from + kStep);
      a2 = 180 - from;
    }
    for (int band = 2; band <= kWheelRings; ++band) {
      // Light enough everywhere for the black position numbers.
      const uint32_t color = Mix(base, render::kWhite, 0.3 + (kWheelRings - band) * 0.15);
      device.RingSector(cx, cy, ring * (band - 1), ring * band, a1, a2, 1, color);
    }
  }
}

}  // namespace

double SectorAngle(int sector, bool reverse) {
  const double angle = Normal(135.0 - 45.0 * (sector - 1));
  return reverse ? Normal(180 - angle) : angle;
}

TWheelSpot WheelSpot(int positions, int position, bool reverse) {
  TWheelSpot spot;
  if (positions == 60 && position >= 1 && position <= 60) {
    spot = Spot60(position);
  } else if (positions == 48 && position >= 1 && position <= 48) {
    const auto [a, b] = Twins48(position);
    const TWheelSpot sa = Spot60(a);
    const TWheelSpot sb = Spot60(b);
    spot.Angle = Normal(sa.Angle + Normal(sb.Angle - sa.Angle) / 2);
    spot.Radius = (sa.Radius + sb.Radius) / 2;
  } else {
    return {};
  }
  if (reverse) spot.Angle = Normal(180 - spot.Angle);
  return spot;
}

int WheelSectorOf(int positions, int position) {
  if (positions == 60) return Derived::Sector(position);
  if (positions != 48 || position < 1 || position > 48) return 0;
  const auto [a, b] = Twins48(position);
  return Derived::Sector(std::min(a, b));
}

TWheelLook WheelLookOf(const TQorReportBase& report) {
  const Cfg2::TSectionedConfigFile& s = report.Settings();
  TWheelLook look;
  const bool reportColor =
      s.ReadBool("REPORT_OPTIONS", "REPORTINCOLOR", report.KonstBool(kDefReportInColor, true));
  look.Color = reportColor &&
               s.ReadBool("WHEEL", "COLOR", report.KonstBool(kKonstWheelColor, true)) &&
               report.Device().ColorOutput;
  look.Numbers = s.ReadBool("WHEEL", "NUMBERS", report.KonstBool(kKonstWheelNumbers, true));
  look.Names = s.ReadBool("WHEEL", "NAMES", report.KonstBool(kKonstWheelNames, true));
  look.Letters = s.ReadBool("WHEEL", "LETTERS", report.KonstBool(kKonstWheelLetters, true));
  look.Reverse = report.GetBoolOption("REVERSEFLG", false);
  look.DiscOffset = report.GetIntOption("DISCOFFSET", 750);
  std::string letters = report.GetOption("FINAL_DISC_Override", "");
  if (letters.size() != 4) letters = report.DiscLetters(report.Language);
  const bool words = report.GetBoolOption("PRINTDISCWORDS", false);
  static constexpr const char* kWords[4] = {"DWORD", "IWORD", "SWORD", "CWORD"};
  for (size_t f = 0; f < 4; ++f) {
    look.FactorLabels[f] = letters.substr(f, 1);
    if (words) look.FactorLabels[f] = report.GetOption(kWords[f], look.FactorLabels[f]);
    look.FactorColors[f] = report.FactorColor("ORBGRAPH", static_cast<int>(f));
  }
  for (size_t k = 0; k < 8; ++k) look.StyleNames[k] = Derived::StyleName(static_cast<int>(k + 1));
  return look;
}

void DrawWheelFace(TQorReportBase& report, int32_t cx, int32_t cy, int32_t radius, int positions,
                   const TWheelLook& look) {
  render::TBasePrinter& device = report.Device();
  if (look.Color) DrawSweeps(device, cx, cy, radius, look);
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  const int32_t ring = radius / kWheelRings;
  for (int band = 1; band < kWheelRings; ++band) {
    device.Circle(cx, cy, ring * band, 0, render::kWhite, render::kBlack);
  }
  // The spokes part the eight styles; they start at the hub.
  for (int k = 0; k < 8; ++k) {
    const double angle = 22.5 + 45.0 * k;
    const render::TPoint inner = render::PointAt(cx, cy, ring, angle);
    const render::TPoint outer = render::PointAt(cx, cy, radius, angle);
    device.Line(inner.X, inner.Y, outer.X, outer.Y);
  }
  device.SetPen(1, 0);
  device.Circle(cx, cy, radius, 0, render::kWhite, render::kBlack);
  device.SetPen(0, 0);

  if (look.Numbers) {
    report.UseSmallFont(6);
    for (int p = 1; p <= positions; ++p) {
      const TWheelSpot spot = WheelSpot(positions, p, look.Reverse);
      const render::TPoint at = render::PointAt(cx, cy, spot.Radius * radius, spot.Angle);
      WriteMiddle(device, std::to_string(p), at.X, at.Y);
    }
  }
  if (look.Names) {
    report.UseSmallFont(9);
    for (int k = 1; k <= 8; ++k) {
      // The arc writer takes angles from 0 to 360.
      double angle = SectorAngle(k, look.Reverse);
      if (angle < 0) angle += 360;
      // Below the centre the writer turns the text so it still reads left to
      // right; its foot must then face the centre.
      const bool lower = angle > 210 && angle < 330;
      device.WriteArcText(cx, cy, radius + 60, angle, look.StyleNames[static_cast<size_t>(k - 1)],
                          lower);
    }
  }
  if (look.Letters) {
    report.UseFont(kSubheadingFontSlot);
    for (size_t f = 0; f < 4; ++f) {
      const double angle = look.Reverse ? Normal(180 - kFactorAngle[f]) : kFactorAngle[f];
      const render::TPoint at = render::PointAt(cx, cy, radius + look.DiscOffset, angle);
      // A shade darker than the sweep: amber letters on white stay legible.
      device.SetTextColor(look.Color ? Mix(look.FactorColors[f], render::kBlack, 0.2)
                                     : render::kBlack);
      WriteMiddle(device, look.FactorLabels[f], at.X, at.Y);
    }
    device.SetTextColor(render::kBlack);
  }
  report.UseFont(kBodyFontSlot);
}

void DrawWheelMarker(TQorReportBase& report, int32_t cx, int32_t cy, int32_t radius, int positions,
                     const TWheelPoint& point, bool reverse) {
  const TWheelSpot spot = WheelSpot(positions, point.Position, reverse);
  if (spot.Radius <= 0) return;
  render::TBasePrinter& device = report.Device();
  render::TFontSpec spec;
  spec.Name = "Wingdings";
  spec.Size = 16;
  device.Fonts[kMarkerSlot] = spec;
  device.SelectFont(kMarkerSlot);
  device.SetTextColor(point.Color);
  const render::TPoint at = render::PointAt(cx, cy, spot.Radius * radius, spot.Angle);
  // A white halo keeps the marker clear of the sweep and the number under it.
  device.SetPen(0, 0);
  device.Circle(at.X, at.Y, 115, 1, render::kWhite, render::kBlack);
  WriteMiddle(device, std::string(1, point.Marker), at.X, at.Y);
  device.SetTextColor(render::kBlack);
}

void DrawWheelPage(TQorReportBase& report, int positions, const std::vector<TWheelPoint>& points,
                   const TWheelLook& look) {
  render::TBasePrinter& device = report.Device();
  report.PageHeader(true, false);
  report.UseFont(5);
  device.NewLine(1);
  if (!report.Person.FullName.empty()) device.WriteCentered(report.Person.FullName, device.Y, 1);
  report.UseFont(6);
  if (!report.Person.Company.empty()) device.WriteCentered(report.Person.Company, device.Y, 1);
  report.UseFont(7);
  if (!report.Person.Date.empty()) device.WriteCentered(report.Person.Date, device.Y, 1);

  // The style names reach this far beyond the rim at the top and bottom; the
  // letters stand on the diagonals, level with the rim.
  const int32_t reach = 330;
  const int32_t cx = device.PageWidth / 2;
  const int32_t cy = device.Y + kWheelRadius + reach;
  DrawWheelFace(report, cx, cy, kWheelRadius, positions, look);
  for (const TWheelPoint& point : points) {
    DrawWheelMarker(report, cx, cy, kWheelRadius, positions, point, look.Reverse);
  }

  // The legend: one line per position, naming every point on it.
  report.UseFont(kBodyFontSlot);
  device.GotoXY(1, cy + kWheelRadius + reach + device.LineHeight);
  std::vector<int32_t> done;
  for (size_t i = 0; i < points.size(); ++i) {
    const int32_t position = points[i].Position;
    const bool onWheel = WheelSpot(positions, position, false).Radius > 0;
    if (onWheel && std::find(done.begin(), done.end(), position) != done.end()) continue;
    if (onWheel) done.push_back(position);
    device.GotoXY(1500, device.Y);
    for (size_t j = i; j < points.size(); ++j) {
      if (j != i && (!onWheel || points[j].Position != position)) continue;
      if (onWheel) {
        const int32_t size = report.Device().Fonts[static_cast<size_t>(kBodyFontSlot)].Size;
        render::TFontSpec spec;
        spec.Name = "Wingdings";
        spec.Size = size;
        device.Fonts[kMarkerSlot] = spec;
        device.SelectFont(kMarkerSlot);
        device.SetTextColor(points[j].Color);
        device.WriteText(std::string(1, points[j].Marker));
        device.SetTextColor(render::kBlack);
        report.UseFont(kBodyFontSlot);
      }
      device.WriteText(" " + report.PersonaliseString(points[j].Label) + ":  ");
    }
    if (onWheel) {
      const int sector = WheelSectorOf(positions, position);
      std::string name = report.GetOption(std::to_string(position), "");
      if (name.empty()) name = look.StyleNames[static_cast<size_t>(sector - 1)];
      device.WriteText("(" + std::to_string(position) + ")  " + name);
    } else {
      device.WriteText(report.GetOption("NOPOSITION", "no wheel position"));
    }
    device.NewLine(1.3);
  }
  report.DrawBottomRules();
  report.FinishPage();
}

void PrintWheelPage(TQorReportBase& report, int positions) {
  // A record without DISC counts has no wheel positions.
  if (!report.Respondent.HasDisc) return;
  const std::array<int32_t, 2>& wheel =
      positions == 48 ? report.Respondent.Wheel48 : report.Respondent.Wheel60;
  const int32_t adapted = wheel[0];  // graph I
  const int32_t natural = wheel[1];  // graph II
  const bool intro =
      !report.GetBoolOption("SKIPINTRO", false) &&
      report.Settings().ReadBool("WHEEL", "INTRO", report.KonstBool(kKonstWheelIntro, true));
  if (intro) {
    PatternIntroPage(report, "", false, natural, adapted, report.Person.Company,
                     report.Person.FullName);
  }
  const TWheelLook look = WheelLookOf(report);
  std::vector<TWheelPoint> points;
  if (!report.GetBoolOption("SKIPNATURAL", false)) {
    points.push_back({natural, report.GetOption("NATURALLAB", "Natural"), 'l',
                      look.Color ? 0x8B3D1Fu : render::kBlack});
  }
  if (!report.GetBoolOption("SKIPADAPTED", false)) {
    points.push_back({adapted, report.GetOption("ADAPTEDLAB", "Adapted"), 'n',
                      look.Color ? 0x1F1FB4u : render::kBlack});
  }
  DrawWheelPage(report, positions, points, look);
}

void PatternIntroPage(TQorReportBase& report, std::string pattern, bool environmentMode, int graph2,
                      int graph1, std::string_view subtitle, std::string_view title) {
  render::TBasePrinter& device = report.Device();
  const std::string prefix = environmentMode ? "" : "TO";
  if (pattern.empty()) pattern = report.GetOption(prefix + "INTROSETUP", "");
  if (pattern.size() > 15) pattern.resize(15);

  report.PageHeader(true, false);
  device.SetPen(0, 0);
  const int32_t savedLeft = device.LeftMargin;
  device.LeftMargin = 1000;
  report.UseFont(kBodyFontSlot);
  if (environmentMode) {
    device.NewLine(report.Language == 4 ? 5 : 2);
  } else {
    device.NewLine(2);
    report.UseFont(5);
    device.WriteCentered(title, device.Y, 1);
    report.UseFont(6);
    if (!subtitle.empty()) device.WriteCentered(subtitle, device.Y, 1);
    report.UseFont(kBodyFontSlot);
    device.NewLine(2);
  }
  const std::string intro = report.GetOption("INTRO", "");
  if (!intro.empty()) {
    report.UseFont(kSubheadingFontSlot);
    const size_t bar = intro.find('|');
    device.WriteCentered(report.PersonaliseString(intro.substr(0, bar)), device.Y, 1);
    if (bar != std::string::npos) {
      device.WriteCentered(report.PersonaliseString(intro.substr(bar + 1)), device.Y, 2);
    } else {
      device.NewLine(1);
    }
  }
  report.UseFont(8);
  const int32_t left = device.LeftMargin;
  const int32_t right = device.PageWidth - left;
  const int32_t spacing = std::max(1, report.GetIntOption("LINESPACING", 1));
  const auto paragraph = [&](const std::string& text, bool linesAfter) {
    const std::string personal = report.PersonaliseString(text);
    device.BreakY = device.BottomMargin;
    device.WriteBulletParagraph(
        0, "", 0, left, personal.c_str(), right, spacing, [&report] { report.ContinueOnNewPage(); },
        0);
    if (!linesAfter) return;
    if (spacing > 1) device.NewLine(1);
    device.NewLine(2);
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const std::string key = prefix + "INTRO" + std::to_string(i + 1);
    if (pattern[i] == 'P') {
      paragraph(report.GetOption(key, ""), true);
    } else if (pattern[i] == 'B') {
      std::string text = report.GetOption(key, "");
      if (report.Language == kUK) text = ConvertStringToUK(text);
      const bool doubleByte = report.Language == 17 || report.Language == 18;
      device.GotoXY(left, device.Y);
      PrintHangingItem(report, -250, doubleByte ? "*" : "\x95", doubleByte ? 0 : 4, 1, right, text,
                       left + 250);
      device.NewLine(2);
    }
  }
  if (!environmentMode) {
    device.NewLine(1);
    for (const auto& [graph, number] : {std::pair{2, graph2}, std::pair{1, graph1}}) {
      const std::string key = "GRAPH" + std::to_string(graph);
      if (number > 0) {
        paragraph(report.GetOption(key + "SUB", ""), false);
        device.NewLine(1);
        device.GotoXY(left, device.Y);
        device.WriteText("     (" + std::to_string(number) + ")  " +
                         report.GetOption(std::to_string(number), ""));
        device.NewLine(2);
      } else {
        paragraph(report.GetOption(key + "NONE", ""), true);
      }
    }
  }
  report.DrawBottomRules();
  report.FinishPage();
  device.LeftMargin = savedLeft;
}

}  // namespace report
