/*
 * Draws the values pages of a report from the respondent's six dimension totals, ranks, levels and
 * best-first order, taking every printed text from the section options. The anonymous helpers read
 * numbered options, flow paragraphs and bullets, keep room at the page foot and lay out the
 * ranking and norms tables. The public handlers each start with PageHeader and end with
 * DrawBottomRules and FinishPage, except that in a selling summary (type 14) the attitude and
 * norms handlers draw on the open page and return early. The norm and colour tables are fixed and
 * indexed through Slot, and PrintValuesAttitudes re-seeks the report text before each attitude
 * page.
 */
#include "report/RptValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>

#include "config/Cfg2.h"
#include "config/VTAKonst.h"
#include "render/BasePrinter.h"
#include "report/RptStatements.h"

namespace report {

namespace {

// Every per-dimension table below has this many entries, and Slot maps dimensions 1..6 onto
// indexes 0..5.
constexpr int kDimensions = 6;

// Each entry is {Mean, Deviation} for dimensions 1..6. For example, dimension 2 has mean 47 and
// deviation 11, so its main-stream band on the norms table runs from 36 to 58.
constexpr std::array<TValuesNorm, kDimensions> kNorms{
    {{47, 9}, {47, 11}, {34, 11}, {45, 9}, {38, 9}, {42, 7}}};

// Red goes in the lowest byte, matching the 0x00BBGGRR layout that ValuesColor returns; Rgb(128,
// 0, 0) is 0x000080.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// Colours of dimensions 1..6 in order, used for bars and sectors only when ColorMode or the
// caller's colour flag allows them.
constexpr std::array<uint32_t, kDimensions> kColors{Rgb(128, 0, 0),    Rgb(254, 193, 50),
                                                    Rgb(104, 81, 150), Rgb(0, 128, 128),
                                                    Rgb(0, 0, 0),      Rgb(172, 172, 172)};
// Fills every wheel sector when the wheel is not drawn in colour.
constexpr uint32_t kSectorGrey = Rgb(128, 128, 128);

// Factory constants that default the "RHO" colour settings.
constexpr int kDefRhoGraphColor = 33;
// The factory constant that defaults the wheel page's "RHO" colour setting.
constexpr int kDefRhoWheelColor = 34;

// Outer radius of the respondent's wheel: a total of 72 reaches it (see PrintValuesWheel).
constexpr int32_t kWheelRadius = 2400;
// Outer radius of the group wheel's rings, inside any colour band.
constexpr int32_t kStatsRadius = 2200;

// An out-of-range dimension is clamped rather than indexing past the tables: 0 or less gives slot
// 0, and 7 or more gives slot 5.
size_t Slot(int dimension) {
  return static_cast<size_t>(std::clamp(dimension, 1, kDimensions) - 1);
}

// Numbered("LABEL", 3) gives "LABEL3".
std::string Numbered(std::string_view key, int n) {
  std::string text(key);
  text += std::to_string(n);
  return text;
}

// Returns the option unpersonalised, unlike Shown.
std::string Option(const TQorReportBase& report, std::string_view key, int n,
                   std::string_view def = "") {
  return report.GetOption(Numbered(key, n), def);
}

// An option as the page shows it: personalised (markers resolved, British
// spelling in language 12).
std::string Shown(const TQorReportBase& report, std::string_view key, std::string_view def = "") {
  return report.PersonaliseString(report.GetOption(key, def));
}
std::string Shown(const TQorReportBase& report, std::string_view key, int n) {
  return Shown(report, Numbered(key, n));
}

// Colour on a values page needs the report, the page's own "RHO" setting and
// the device to allow it.
bool ColorMode(const TQorReportBase& report, std::string_view key, int konstNo) {
  const Cfg2::TSectionedConfigFile& settings = report.Settings();
  // All three must hold. REPORTINCOLOR and the page's own "RHO" key fall back to their factory
  // constants when unset, and the device's ColorOutput can veto both.
  return settings.ReadBool("REPORT_OPTIONS", "REPORTINCOLOR",
                           report.KonstBool(kDefReportInColor, true)) &&
         settings.ReadBool("RHO", key, report.KonstBool(konstNo, true)) &&
         report.Device().ColorOutput;
}

std::string TrimRight(std::string_view text) {
  // Only trailing blanks are cut, so an empty or all-blank text gives "".
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Name, company (when there is one) and date, centred, then the body font.
void TitleLines(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  // Each line selects its slot before writing, so the line advance follows that font. TitleAdvance
  // must use the same slots and the same company skip, or the graph page places the title wrongly.
  report.UseFont(5);
  device.WriteCentered(TrimRight(report.Person.FullName), device.Y, 1);
  if (!report.Person.Company.empty()) {
    report.UseFont(6);
    device.WriteCentered(report.Person.Company, device.Y, 1);
  }
  report.UseFont(7);
  device.WriteCentered(report.Person.Date, device.Y, 1);
  report.UseFont(kBodyFontSlot);
}

// How far TitleLines moves down from the name's line to the date's.
int32_t TitleAdvance(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  // Saves the slot in force so that measuring leaves the caller's font unchanged.
  const int32_t slot = device.FontIndex;
  int32_t advance = 0;
  // Sums the heights of slots 5 and 6, skipping 6 without a company: the drop from the name to the
  // date, excluding the date's own height.
  for (const int32_t line : {5, 6}) {
    if (line == 6 && report.Person.Company.empty()) continue;
    report.UseFont(line);
    advance += device.LineHeight;
  }
  report.UseFont(slot);
  return advance;
}

// An option text personalised (British spelling in language 12) and flowed
// from `left` to `right`; nothing for an empty text.
bool WriteOptionParagraph(TQorReportBase& report, std::string_view text, int32_t left,
                          int32_t right) {
  // An empty text returns false, so the caller also skips its spacing NewLine.
  if (text.empty()) return false;
  const std::string personal = report.PersonaliseString(text);
  report.Device().WriteParagraph(0, "", left, personal.c_str(), right, 1);
  return true;
}

// A bullet paragraph whose bullet hangs 150 left of `left`.
bool WriteOptionBullet(TQorReportBase& report, std::string_view text, int32_t left, int32_t right) {
  if (text.empty()) return false;
  // Languages 17 and 18 take "*" and 0 in place of the other bullet string and 4.
  const bool doubleByte = report.Language == 17 || report.Language == 18;
  PrintHangingItem(report, -150, doubleByte ? "*" : "\x95", doubleByte ? 0 : 4, 1, right, text,
                   left);
  return true;
}

// Goes on over the page when `text` would not end above the bottom margin.
void KeepRoomFor(TQorReportBase& report, std::string_view text, int32_t left, int32_t right) {
  render::TBasePrinter& device = report.Device();
  // Clamping to 1 keeps a zero or inverted column from dividing by zero. The estimate is the text
  // width over the column width plus 2 lines: 15000 wide in a 5000 column gives 5 lines, and a new
  // page starts if Y plus 5 line heights passes BottomMargin. int64 keeps the product from
  // overflowing.
  const int32_t width = std::max(right - left, 1);
  const int64_t lines = device.TextWidth(report.PersonaliseString(text)) / width + 2;
  if (int64_t{device.Y} + lines * device.LineHeight > device.BottomMargin) {
    report.ContinueOnNewPage();
  }
}

void SetArialTen(render::TBasePrinter& device) {
  render::TFontSpec arial;
  arial.Name = "Arial";
  arial.Size = 10;
  arial.Color = render::kBlack;
  // Keeps the charset already set for the body slot, changing only face, size and colour, and
  // writes over that slot itself.
  arial.Charset = device.Fonts[static_cast<size_t>(kBodyFontSlot)].Charset;
  device.SetFont(kBodyFontSlot, arial);
}

// The text of a level: levels 1 and 2 share "LEVEL1", level 3 is "LEVEL2",
// anything lower "LEVEL3".
std::string LevelText(const TQorReportBase& report, int32_t level) {
  // Levels of zero or below also fall into "LEVEL1".
  if (level <= 2) return Shown(report, "LEVEL1");
  if (level == 3) return Shown(report, "LEVEL2");
  return Shown(report, "LEVEL3");
}

// The ranking table: rank, attitude and level of the six dimensions, best
// first, centred on the page at the current y.
void PrintRankingTable(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const TValuesScores& values = report.Respondent.Values;
  report.UseFont(kBodyFontSlot);
  int32_t widestLabel = 0;
  int32_t widestLevel = 0;
  for (int d = 1; d <= kDimensions; ++d) {
    widestLabel = std::max(widestLabel, device.TextWidth(Shown(report, "LABEL", d)));
    widestLevel =
        std::max(widestLevel, device.TextWidth(LevelText(report, values.Levels[Slot(d)])));
  }
  // The rank column is fixed. The others are at least 3500 and 2000, widened to the widest text
  // plus 400: a widest label of 3300 gives 3700, for a total width of 6200.
  const int32_t rankWidth = 500;
  const int32_t attitudeWidth = std::max(3500, widestLabel + 400);
  const int32_t levelWidth = std::max(2000, widestLevel + 400);
  const int32_t width = rankWidth + attitudeWidth + levelWidth;

  device.SetPenColor(render::kBlack);
  // In language 11 the table starts 150 higher.
  if (report.Language == 11) device.GotoXY(device.X, device.Y - 150);
  device.GotoXY(1, device.Y);
  const int32_t top = device.Y;
  // Centred: with a page width of 8500 and a table width of 6200, left is 1150.
  const int32_t left = (device.PageWidth - width) / 2;
  device.LeftMargin = left;
  device.RightMargin = left + width;

  device.SetPen(0, 0);
  // The frame is 1750 tall: a 250 heading row plus six 250 rows. Vertical rules start under the
  // heading, and the horizontal rules at top+250..top+1500 part the rows.
  device.Rectangle(left, top, width, 1750);
  device.VertLine(left + rankWidth, top + 250, 1500);
  device.VertLine(left + rankWidth + attitudeWidth, top + 250, 1500);
  for (int32_t i = 1; i <= 6; ++i) device.HorzLine(left, top + 250 * i, width);

  device.WriteCenteredAt(Shown(report, "TABLEHEADING"), left + width / 2, top + 200);
  device.NewLine(1);
  device.LeftMargin = 0;
  for (int32_t n = 1; n <= kDimensions; ++n) {
    // Row n shows option "RANKn" beside dimension Order[n-1], so the rows run best first; text
    // sits 200 below each row's top.
    const int d = values.Order[static_cast<size_t>(n - 1)];
    const int32_t y = top + 250 * n + 200;
    device.WriteCenteredAt(Shown(report, "RANK", n), left + 250, y);
    device.GotoXY(left + 700, y);
    device.WriteText(Shown(report, "LABEL", d));
    device.GotoXY(left + rankWidth + attitudeWidth + 200, y);
    device.WriteText(LevelText(report, values.Levels[Slot(d)]));
  }
  // Leaves y 250 below the frame's bottom.
  device.GotoXY(0, top + 2000);
}

// The attitude statements of one dimension, as a single-style statement list
// on a page of its own: the block of the dimension's level, drawn with the
// respondent's seed of the same number, no factor flags.
void PrintAttitudeList(TQorReportBase& report, int dimension) {
  render::TBasePrinter& device = report.Device();
  const TRespondentScores& respondent = report.Respondent;
  // The level is floored at 1, so a zero or negative stored level still picks the first block.
  const int32_t level = std::max(respondent.Values.Levels[Slot(dimension)], 1);
  const std::string position = report.GetOption("SECTIONHEADERPOS", "1");
  // Position "7" omits the header; "2", "4" and "7" also leave the page open at the end.
  if (position != "7") report.PageHeader(true, false);
  const std::string leadIn = report.GetOption("LEADIN", "");
  if (!leadIn.empty()) {
    device.NewLine(2);
    report.PrintParagraph(0, "", 1, 7000, leadIn, 600);
    device.NewLine(2);
  }
  const std::array<int32_t, 1> skips{level};
  const TCodeReading reading = MakeCodeReading(respondent, TGraphRecord{}, level, 0);
  const TSelectionRule rule =
      MakeSelectionRule(respondent, dimension, report.GetIntOption("SECTIONMAXSTATES", 8));
  const TChosenStatements chosen = SelectStatements(report.Text, skips, reading, rule);
  PrintStatementList(report, chosen.Texts, chosen.Count);
  if (position != "2" && position != "4" && position != "7") report.FinishPage();
}

// x of a total on the norms scale 0..84.
int32_t NormsX(int32_t left, double value) {
  // The scale 0..84 spans 3000 units from the middle column's left rule: 42 maps to left+3700 and
  // 84 to left+5200, the next rule.
  return left + 2200 + render::Rnd(value * 3000 / 84);
}

// One legend line: "-" at 1225, the text from 1425.
void NormsLegendLine(TQorReportBase& report, std::string_view key) {
  render::TBasePrinter& device = report.Device();
  // The "-" stands centred between the legend sample drawn at 800..1050 and the text.
  device.WriteCenteredAt("-", 1225, device.Y);
  device.GotoXY(1425, device.Y);
  device.WriteLine(Shown(report, key), 1);
}

void PrintNormsTable(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const TValuesScores& values = report.Respondent.Values;
  const int32_t top = device.Y;
  // The table is 6700 wide and centred, with columns for label (0..2200), scale (2200..5200) and
  // category (5200..6700). Its 2000 height holds a heading row, a name row and six 250 rows, whose
  // rules sit at top+500..top+1750.
  const int32_t left = (device.PageWidth - 6700) / 2;
  device.LeftMargin = left;
  device.RightMargin = left + 6700;
  device.SetPen(0, 0);
  device.SetPenColor(render::kBlack);
  device.Rectangle(left, top, 6700, 2000);
  device.VertLine(left + 2200, top + 500, 1500);
  device.VertLine(left + 5200, top + 500, 1500);
  for (int32_t i = 1; i <= 6; ++i) device.HorzLine(left, top + 250 + 250 * i, 6700);
  report.UseFont(kSubheadingFontSlot);
  device.WriteCenteredAt(Shown(report, "TABLEHEADING"), left + 3350, top + 200);
  device.NewLine(1);
  // The name takes the face of the title page's name, no larger than its row.
  render::TFontSpec name = device.Fonts[5];
  while (name.Size > 8 && device.PointsToUnits(render::Rnd(name.Size * 1.12)) > 250) --name.Size;
  device.SetFont(5, name);
  device.WriteCenteredAt(TrimRight(report.Person.FullName), left + 3350, top + 450);
  device.NewLine(1);
  report.UseFont(kBodyFontSlot);
  device.LeftMargin = 1;

  for (int i = 1; i <= kDimensions; ++i) {
    const int32_t total = values.Totals[Slot(i)];
    const TValuesNorm norm = ValuesNorm(i);
    const int32_t m = norm.Mean;
    const int32_t s = norm.Deviation;
    // b is the bottom of dimension row i, which spans b-250..b.
    const int32_t b = top + 250 * i + 500;
    device.GotoXY(left + 200, b - 50);
    device.WriteText(Shown(report, "LABEL", i));
    // The shaded box covers mean ± one deviation, the black tick marks the mean, and "*" marks the
    // respondent's total.
    device.FillRect(NormsX(left, m - s), b - 225, render::Rnd(2.0 * s * 3000 / 84), 200,
                    device.ShadeColor);
    device.SetPen(0, 0);
    device.VertLine(NormsX(left, m), b - 225, 200);
    device.WriteCenteredAt("*", NormsX(left, total), b - 83);
    std::string category;
    // Worked for dimension 1 (mean 47, deviation 9): 28 is Extreme, 35 Indifferent, 50 Main
    // stream, 60 Passionate and 66 Extreme. A total exactly at m±s stays Main stream, and one
    // exactly at m±2s stays in its one-deviation category.
    if (total < m - 2 * s || total > m + 2 * s) {
      category = Shown(report, "EXT", "Extreme");
    } else if (total < m - s) {
      category = Shown(report, "INDIF", "Indifferent");
    } else if (total > m + s) {
      category = Shown(report, "PASS", "Passionate");
    } else {
      category = Shown(report, "MS", "Main stream");
    }
    device.GotoXY(left + 5300, b - 50);
    device.WriteText(category);
  }
  // Leaves y just under the frame's bottom at top+2000, then one line more.
  device.GotoXY(1, top + 2000);
  device.NewLine(1);
}

// The interpretation page's list of the dimensions `qualifies` picks, in
// dimension order, after the paragraph `heading`; true when any was listed.
bool PrintNormsList(TQorReportBase& report, std::string_view heading, std::string_view prefix,
                    const std::function<bool(int32_t total, TValuesNorm norm)>& qualifies) {
  render::TBasePrinter& device = report.Device();
  const int32_t right = device.PageWidth - 800;
  bool any = false;
  for (int d = 1; d <= kDimensions; ++d) {
    if (!qualifies(report.Respondent.Values.Totals[Slot(d)], ValuesNorm(d))) continue;
    // The heading paragraph is written once, before the first qualifying dimension. When none
    // qualify, nothing is written and false is returned.
    if (!any) {
      // Report sources keep their keys upper-case, so the upper-case spelling
      // of the mixed-case key is read as well.
      std::string upper(heading);
      std::transform(upper.begin(), upper.end(), upper.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      // The mixed-case key is read first, with its upper-case spelling as the default.
      const std::string text = report.GetOption(heading, report.GetOption(upper, ""));
      KeepRoomFor(report, text, 800, right);
      if (WriteOptionParagraph(report, text, 800, right)) device.NewLine(2);
      any = true;
    }
    // Each qualifying dimension d gets the bullet prefix+d, for example "UH3".
    const std::string text = Option(report, prefix, d);
    KeepRoomFor(report, text, 1150, right);
    if (WriteOptionBullet(report, text, 1150, right)) device.NewLine(2);
  }
  return any;
}

}  // namespace

TValuesNorm ValuesNorm(int dimension) {
  return kNorms[Slot(dimension)];
}

uint32_t ValuesColor(int dimension) {
  return kColors[Slot(dimension)];
}

void PrintValuesAttitudes(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const bool summary = report.ReportType == 14;
  // Saved so that each attitude page can re-seek from the body's start; the previous page's
  // reading leaves the text further on.
  const uint32_t body = report.Text.Position();
  const int32_t right = device.PageWidth - 750;
  if (summary) {
    // On the selling summary the tables go on the page the summary has open.
    report.UseFont(kBodyFontSlot);
  } else {
    report.PageHeader(true, false);
    device.LeftMargin = 750;
    // Language 11 takes one line here instead of two.
    device.NewLine(report.Language == 11 ? 1 : 2);
    for (int n = 1; n <= 4; ++n) {
      if (WriteOptionParagraph(report, Option(report, "PAR", n), 750, right)) device.NewLine(2);
    }
    for (int n = 1; n <= 3; ++n) {
      if (WriteOptionBullet(report, Option(report, "BULLET", n), 900, right)) device.NewLine(2);
    }
  }
  PrintRankingTable(report);
  // The summary gets only the table; everything below starts or ends pages.
  if (summary) return;

  device.NewLine(1);
  if (WriteOptionParagraph(report, report.GetOption("NOTE1", ""), 750, right)) device.NewLine(2);
  report.DrawBottomRules();
  report.FinishPage();

  // "RHOSIX" turned off (it defaults to on) leaves out the six attitude pages.
  if (!report.Settings().ReadBool("REPORT_OPTIONS", "RHOSIX", true)) return;
  for (int n = 1; n <= kDimensions && !device.Aborted; ++n) {
    const int d = report.Respondent.Values.Order[static_cast<size_t>(n - 1)];
    // The seek must come first: each dimension's options are read from the text at its '|' marker,
    // after which ReadSectionOptions takes them in before the list is printed.
    report.Text.Seek(body);
    report.Text.SkipToMarker('|', d);
    report.ReadSectionOptions();
    PrintAttitudeList(report, d);
  }
}

void PrintValuesGraph(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const TValuesScores& values = report.Respondent.Values;
  // Report type 6 sets PRINTPAGENO=FALSE before the header is drawn.
  if (report.ReportType == 6) report.SetOption("PRINTPAGENO=FALSE");
  const bool color = ColorMode(report, "GRAPHCOLOR", kDefRhoGraphColor);

  report.PageHeader(true, false);
  device.SetPenColor(render::kBlack);
  device.NewLine(9);
  const int32_t y0 = device.Y;
  // On PDF output the frame's top and bottom ticks reach 20 further.
  const int32_t e = device.IsPdf ? 20 : 0;
  // The title lines start five lines above the graph; taller title fonts
  // start them higher, so that the date ends above the label row.
  const int32_t advance = TitleAdvance(report);
  // min takes the higher start. With five lines = 1000, LineHeight 200 and advance 500, the second
  // term is y0-800 and y0-1000 wins; with advance 800 it is y0-1100 that wins.
  const int32_t titleTop =
      std::min(y0 - device.LinesToUnits(5), y0 - 100 - device.LineHeight - advance);
  device.GotoXY(0, titleTop);
  TitleLines(report);

  // 75 at the top line, 10 at the bottom.
  const auto y = [y0](int32_t v) { return y0 + 4680 - (v - 10) * 72; };
  for (int i = 1; i <= kDimensions; ++i) {
    // Bars are 800 apart from x = 2000, so the sixth sits at 6000, inside the 1250..6750 frame.
    const int32_t x = 2000 + 800 * (i - 1);
    // The option is cut to 80 characters before it is personalised.
    const std::string label = report.PersonaliseString(Option(report, "LABEL", i).substr(0, 80));
    // A total off the scale would draw outside the frame.
    const int32_t total = std::clamp(values.Totals[Slot(i)], 10, 75);
    device.FillRect(x - 125, y(total), 250, y(10) - y(total),
                    color ? ValuesColor(i) : device.ShadeColor);
    // A 26-high black bar centred on the dimension's norm mean, wider than the column.
    device.FillRect(x - 175, y(ValuesNorm(i).Mean) - 13, 350, 26, render::kBlack);
    device.WriteCenteredAt(label, x, y0 - 100);
    device.WriteCenteredAt(label, x, y0 + 4880);
    // The printed score is the unclamped total, even when its bar is clamped.
    device.WriteCenteredAt(std::to_string(values.Totals[Slot(i)]), x, y0 + 5080);
    device.SetPen(0, 0);
    device.VertLine(x, y0 - e - 40, e + 40);
    device.VertLine(x, y0 + e + 4680, 40);
    device.WriteCenteredAt(Shown(report, "RANK", values.Ranks[Slot(i)]), x, y0 + 5330);
  }

  device.SetPen(1, 0);
  // The inner frame uses pen 1; the outer one lies 40 outside it on every side.
  device.Rectangle(1250, y0, 5500, 4680);
  device.SetPen(0, 0);
  device.Rectangle(1210, y0 - 40, 5580, 4760);
  // Numbers 70 down to 15 in steps of 5 on both sides, each with a 40 tick into the frame; +50
  // drops the baseline to centre the text on its rule.
  for (int32_t v = 70; v >= 15; v -= 5) {
    const std::string number = std::to_string(v);
    device.WriteCenteredAt(number, 1070, y(v) + 50);
    device.WriteCenteredAt(number, 6930, y(v) + 50);
    device.HorzLine(1210, y(v) - 2, 40);
    device.HorzLine(6750, y(v) - 2, 40);
  }

  device.GotoXY(1, y0 + 5930);
  device.SetPen(1, 0);
  // The legend sample stands half a line above the baseline, level with the text.
  device.HorzLine(3250, device.Y - device.LineHeight / 2, 250);
  device.SetPen(0, 0);
  device.GotoXY(3650, device.Y);
  device.WriteText(Shown(report, "NATMEAN"));

  device.LeftMargin = 0;
  device.WriteRight(Shown(report, "SCORE", "Score"), 0, y0 + 5080, 1550);
  device.WriteRight(Shown(report, "RANK", "Rank"), 0, y0 + 5330, 1550);
  report.DrawBottomRules();
  report.FinishPage();
}

void PrintValuesWheel(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const TValuesScores& values = report.Respondent.Values;
  const bool color = ColorMode(report, "WHEELCOLOR", kDefRhoWheelColor);

  report.PageHeader(true, false);
  device.SetPen(0, 0);
  device.LeftMargin = 500;
  device.NewLine(2);
  TitleLines(report);
  const int32_t cx = device.PageWidth / 2;
  // The centre lies one radius below a point three lines under the title, so the wheel's top
  // clears the date by three lines.
  const int32_t cy = device.Y + device.LinesToUnits(3) + kWheelRadius;

  for (int k = 1; k <= kDimensions; ++k) {
    const int d = kValuesWheelOrder[static_cast<size_t>(k - 1)];
    // Sector k spans start..start+60 degrees: k=1 gives 390..450 (30..90) and k=2 gives 330..390,
    // stepping clockwise.
    const double start = 390 - 60 * (k - 1);
    // A total of 72 reaches kWheelRadius and 36 gives 1200; larger totals are clamped to the rim.
    const int32_t radius = render::Rnd(values.Totals[Slot(d)] * double{kWheelRadius} / 72);
    device.RingSector(cx, cy, std::clamp(radius, 0, kWheelRadius), 0, start, start + 60, 1,
                      color ? ValuesColor(d) : kSectorGrey);
  }
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  // The six spokes lie on the sector boundaries.
  for (const int angle : {330, 270, 210, 150, 90, 30}) {
    const render::TPoint end = render::PointAt(cx, cy, kWheelRadius, angle);
    device.Line(cx, cy, end.X, end.Y);
  }
  device.SetPen(1, 0);
  device.Circle(cx, cy, kWheelRadius, 0, render::kBlack, render::kBlack);
  device.SetPen(0, 0);

  for (int k = 1; k <= kDimensions; ++k) {
    const int d = kValuesWheelOrder[static_cast<size_t>(k - 1)];
    // The middle of sector k, where its texts are centred: k=1 gives 420, that is 60.
    const double middle = 420 - 60 * (k - 1);
    // The two lower sectors read upright from outside the circle.
    const bool lower = k == 3 || k == 4;
    report.UseFont(kSubheadingFontSlot);
    // The label sits at 2500, just outside the 2400 rim; the total (2150) and the rank (1950) sit
    // inside it.
    device.WriteArcText(cx, cy, 2500, middle, Shown(report, "LABEL", d), lower);
    SetArialTen(device);
    device.WriteArcText(cx, cy, 1950, middle, Shown(report, "RANK", values.Ranks[Slot(d)]), lower);
    device.WriteArcText(cx, cy, 2150, middle, std::to_string(values.Totals[Slot(d)]), lower);
  }
  report.UseFont(kBodyFontSlot);
  report.DrawBottomRules();
  report.FinishPage();
}

void PrintValuesNorms(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const bool summary = report.ReportType == 14;
  const int32_t right = device.PageWidth - 800;
  if (!summary) {
    report.PageHeader(true, false);
    device.LeftMargin = 800;
    device.NewLine(2);
    if (WriteOptionParagraph(report, report.GetOption("PAR1", ""), 800, right)) device.NewLine(2);
    for (int n = 1; n <= 4; ++n) {
      if (WriteOptionBullet(report, Option(report, "BULLET", n), 1150, right)) device.NewLine(1);
    }
    device.NewLine(1);
    if (WriteOptionParagraph(report, report.GetOption("PAR2", ""), 800, right)) device.NewLine(2);
  }
  PrintNormsTable(report);

  device.LeftMargin = 800;
  device.NewLine(1);
  const int32_t lineHeight = device.LineHeight;
  device.FillRect(800, device.Y - lineHeight, 250, lineHeight, device.ShadeColor);
  NormsLegendLine(report, "LEGEND1");
  device.SetPen(0, 0);
  device.VertLine(925, device.Y - lineHeight + 20, lineHeight - 40);
  NormsLegendLine(report, "LEGEND2");
  device.WriteCenteredAt("*", 925, device.Y);
  NormsLegendLine(report, "LEGEND3");
  device.NewLine(1);

  // On the selling summary the page stays open for whoever opened it.
  if (summary) return;
  device.LeftMargin = 800;
  for (const char* key : {"MSLEG", "PASSLEG", "INDIFLEG", "EXTLEG"}) {
    if (WriteOptionParagraph(report, report.GetOption(key, ""), 800, right)) device.NewLine(1.5);
  }
  report.DrawBottomRules();
  report.FinishPage();

  // Which values stand out, and how.
  report.PageHeader(true, false);
  device.LeftMargin = 800;
  device.NewLine(2);
  const bool high = PrintNormsList(report, "UHReport", "UH", [](int32_t t, TValuesNorm norm) {
    return t > norm.Mean + norm.Deviation;
  });
  const bool low = PrintNormsList(report, "ULReport", "UL", [](int32_t t, TValuesNorm norm) {
    return t < norm.Mean - norm.Deviation;
  });
  if (!high && !low) {
    if (WriteOptionParagraph(report, report.GetOption("MSPAR1", ""), 800, right)) {
      device.NewLine(2);
    }
    for (int n = 1; n <= 4; ++n) {
      if (WriteOptionBullet(report, Option(report, "MSBUL", n), 1150, right)) device.NewLine(2);
    }
  }
  report.DrawBottomRules();
  report.FinishPage();
}

void ValuesWheelStatsPage(TQorReportBase& report, std::string_view title, int gender,
                          int32_t groupSize, bool color, const TValuesWheelCounts& counts) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  // A 300 colour band is drawn outside kStatsRadius only when the caller asks for colour and the
  // device allows it.
  const int32_t band = color && device.ColorOutput ? 300 : 0;

  report.PageHeader(true, false);
  device.SetPen(0, 0);
  device.LeftMargin = 500;
  device.NewLine(2);
  report.UseFont(5);
  device.WriteCentered(title, device.Y, 1);
  device.WriteCentered(Shown(report, "GENDERTITLE", gender), device.Y, 1);
  device.WriteCentered("N=" + std::to_string(groupSize), device.Y, 1);
  report.UseFont(kBodyFontSlot);
  const int32_t cx = device.PageWidth / 2;
  // The band is added so that the coloured ring also clears the title by three lines.
  const int32_t cy = device.Y + device.LinesToUnits(3) + band + kStatsRadius;

  if (band > 0) {
    for (int k = 1; k <= kDimensions; ++k) {
      const double start = 390 - 60 * (k - 1);
      device.RingSector(cx, cy, kStatsRadius, kStatsRadius + band, start, start + 60, 1,
                        ValuesColor(kValuesWheelOrder[static_cast<size_t>(k - 1)]));
    }
  }
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  for (const auto& [from, to] : {std::pair<uint16_t, uint16_t>{90, 150}, {210, 270}, {330, 390}}) {
    device.Pie(cx, cy, kStatsRadius + band, from, to, 0, render::kBlack, render::kBlack);
  }
  device.SetPen(1, 0);
  // The circles at 2200, 1474 and 726 part the wheel into three rings. Counts are written at 1774,
  // 1026 and 400, one in each ring, with percentages 180 further out.
  for (const int32_t radius : {kStatsRadius, 1474, 726}) {
    device.Circle(cx, cy, radius, 0, render::kBlack, render::kBlack);
  }
  if (band > 0) device.Circle(cx, cy, kStatsRadius + band, 0, render::kBlack, render::kBlack);
  device.SetPen(0, 0);

  const std::array<const std::array<int32_t, 6>*, 3> rings{&counts.First, &counts.Second,
                                                           &counts.Third};
  const std::array<int32_t, 3> radii{1774, 1026, 400};
  for (int k = 1; k <= kDimensions; ++k) {
    const int d = kValuesWheelOrder[static_cast<size_t>(k - 1)];
    const double middle = 420 - 60 * (k - 1);
    const bool lower = k == 3 || k == 4;
    report.UseFont(kSubheadingFontSlot);
    device.WriteArcText(cx, cy, band + 2300, middle, Shown(report, "LABEL", d), lower);
    SetArialTen(device);
    for (size_t ring = 0; ring < rings.size(); ++ring) {
      const int32_t count = (*rings[ring])[Slot(d)];
      // With an empty group only counts are written, avoiding a division by zero. Seven members of
      // 40 give "17.50%".
      if (groupSize > 0) {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.2f%%", count * 100.0 / groupSize);
        device.WriteArcText(cx, cy, radii[ring] + 180, middle, percent, lower);
      }
      device.WriteArcText(cx, cy, radii[ring], middle, std::to_string(count), lower);
    }
  }

  report.UseFont(kBodyFontSlot);
  // The ring legend starts 2950 below the centre plus the band, clear of the labels outside the
  // rim.
  device.GotoXY(device.X, cy + band + 2950);
  device.WriteCentered(Shown(report, "RING1", "Outside ring = #1 attitude"), device.Y, 1);
  device.WriteCentered(Shown(report, "RING2", "Middle ring = #2 attitude"), device.Y, 1);
  device.WriteCentered(Shown(report, "RING3", "Inside ring = #3 attitude"), device.Y, 1);
  report.DrawBottomRules();
  report.FinishPage();
}

}  // namespace report
