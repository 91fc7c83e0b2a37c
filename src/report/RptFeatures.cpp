/*
 * Prints the behavioural feature pages: specific-feature and general-feature values are derived
 * from the respondent's two DISC graphs (natural from graph II, adapted from graph I), and
 * position standards are read from the dialog data blocks. PrintFeatureIndex, PrintFeatureBars and
 * PrintFeatureSummary each derive the values, print a page header and the name lines, then either
 * fill a TFeatureChart for DrawChart or print questions or statements, and end with
 * FinishFeaturePage. Report options and the instrument set are overwritten around the title and
 * intro pages and put back afterwards. After each header or page the device's Aborted flag is
 * checked, and work stops once it is set.
 */
#include "report/RptFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "config/Cfg2.h"
#include "config/VTAKonst.h"
#include "records/DerivedFeatures.h"
#include "records/VtaRec.h"
#include "render/BasePrinter.h"
#include "report/RptStatements.h"
#include "report/RptTextSections.h"
#include "report/RptTitle.h"

namespace report {

namespace {

// Factory constants that default the "BFI" settings.
constexpr int kKonstBfiTitle = 21;
constexpr int kKonstBfiIntro = 22;
constexpr int kKonstBfiColor = 23;
constexpr int kKonstBfiNatural = 24;
constexpr int kKonstBfiAdapted = 25;

// Each dialog data block is 1024 bytes; standard type 1..3 reads the block at (type - 1) * 1024 of
// the 4 KiB array.
constexpr size_t kBlockSize = 1024;
// The two value series start 512 bytes into a block, and the second follows the first after
// kSeriesBytes.
constexpr size_t kSeriesOffset = 512;
constexpr size_t kSeriesBytes = 34;

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kLightGrey = 0xD8D8D8;
// Thickness of one bar in device units, used both for the fill and to place the printed value
// level with it.
constexpr int32_t kBarHeight = 110;

// Appends the decimal number to the key, e.g. ("BFIGENERALLABEL", 3) gives "BFIGENERALLABEL3".
std::string Numbered(std::string_view key, int n) {
  return std::string(key) + std::to_string(n);
}

// The default is personalised as well as a value set in the section, so built-in names go through
// the same substitution.
std::string Shown(const TQorReportBase& report, std::string_view key, std::string_view def) {
  return report.PersonaliseString(report.GetOption(key, def));
}

// Always two decimals, e.g. 7.5 prints as "7.50".
std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%1.2f", value);
  return text;
}

// Our own names of the features, for report texts that leave them out.
constexpr std::array<std::string_view, kSpecificFeatureCount> kSpecificNames{
    "Sense of urgency", "Persuasiveness",     "Initiative", "Leading others",
    "Competitiveness",  "Warmth with people", "Patience",   "Listening",
    "Follow-through",   "Routine work",       "Procedures", "Accuracy"};
constexpr std::array<std::string_view, kGeneralFeatureCount> kGeneralNames{
    "Cooperation",      "Adapting to change", "Taking risks",
    "Self-confidence",  "Team support",       "Directness",
    "Decisiveness",     "Independence",       "Pace",
    "Goal orientation", "Frankness",          "Consistency",
    "Dependability",    "Approachability",    "Loyalty",
    "Diplomacy",        "Careful planning"};

// Row is 1-based; the option "BFIGENERALLABEL<row>" or "BFISPECIFICLABEL<row>" overrides the
// built-in name at row - 1.
std::string FeatureLabel(const TQorReportBase& report, bool general, int row) {
  const std::string key = Numbered(general ? "BFIGENERALLABEL" : "BFISPECIFICLABEL", row);
  const std::string_view def = general ? kGeneralNames[static_cast<size_t>(row - 1)]
                                       : kSpecificNames[static_cast<size_t>(row - 1)];
  return Shown(report, key, def);
}

// The defaults are what a page gets when colour is off, except Range, which ReadColors sets to the
// device's shade colour.
struct TColors {
  uint32_t Natural = render::kBlack;
  uint32_t Adapted = kGrey;
  uint32_t Range = kLightGrey;
};

// Colour needs the report, the "BFI" setting and the device to allow it.
TColors ReadColors(const TQorReportBase& report) {
  const Cfg2::TSectionedConfigFile& settings = report.Settings();
  TColors colors;
  colors.Range = report.Device().ShadeColor;
  const bool color = settings.ReadBool("REPORT_OPTIONS", "REPORTINCOLOR",
                                       report.KonstBool(kDefReportInColor, true)) &&
                     settings.ReadBool("BFI", "COLOR", report.KonstBool(kKonstBfiColor, true)) &&
                     report.Device().ColorOutput;
  // Without colour the bars stay black and grey and the range keeps the device's shade.
  if (!color) return colors;
  colors.Natural = static_cast<uint32_t>(
      settings.ReadInteger("BFI", "NATURALCOLOR", report.KonstInt(kKonstBfiNatural, 0x0000FF)));
  colors.Adapted = static_cast<uint32_t>(
      settings.ReadInteger("BFI", "ADAPTEDCOLOR", report.KonstInt(kKonstBfiAdapted, 0xFF0000)));
  // In colour the range uses the report's shade colour instead of the device's.
  colors.Range = report.ShadeColor;
  return colors;
}

// One chart of feature bars: per row up to two bars, an optional range behind
// them and an optional mark (or the values) at the right.
struct TFeatureChart {
  std::string Caption;
  // The number of labels sets the number of rows; First, and Second, Range and Marks when not
  // empty, are indexed by row and need at least as many entries.
  std::vector<std::string> Labels;
  std::vector<double> First;
  std::vector<double> Second;                    // empty: one bar per row
  std::vector<std::pair<double, double>> Range;  // empty: none
  std::vector<std::string> Marks;                // empty: the values are printed
  std::string FirstLabel, SecondLabel, RangeLabel;
  uint32_t FirstColor = render::kBlack;
  uint32_t SecondColor = kGrey;
  uint32_t RangeColor = kLightGrey;
};

constexpr int32_t kLabelLeft = 750;
// The 0..10 scale runs from x 3400 to the page width minus 1300; values and marks print 150 to the
// right of its end.
constexpr int32_t kScaleLeft = 3400;
constexpr int32_t kScaleRightGap = 1300;

// Draws a 250 by 110 swatch, the label 350 to its right, and moves x past the label plus 500 so
// the next entry follows; an empty label draws nothing and leaves x where it was.
void LegendEntry(TQorReportBase& report, int32_t& x, int32_t y, uint32_t color,
                 std::string_view label) {
  if (label.empty()) return;
  render::TBasePrinter& device = report.Device();
  device.FillRect(x, y - 110, 250, 110, color);
  device.GotoXY(x + 350, y);
  device.WriteText(label);
  x += 350 + device.TextWidth(label) + 500;
}

void DrawChart(TQorReportBase& report, const TFeatureChart& chart) {
  render::TBasePrinter& device = report.Device();
  const auto rows = static_cast<int32_t>(chart.Labels.size());
  const bool two = !chart.Second.empty();
  // Row height: 330 leaves room for two bars (at rowTop + 50 and rowTop + 180, each 110 high), 250
  // centres a single bar 70 below the row top.
  const int32_t pitch = two ? 330 : 250;
  const int32_t scaleRight = device.PageWidth - kScaleRightGap;
  const int32_t width = scaleRight - kScaleLeft;

  if (!chart.Caption.empty()) {
    report.UseFont(kSubheadingFontSlot);
    device.WriteCentered(chart.Caption, device.Y, 1);
  }
  report.UseSmallFont(8);
  device.NewLine(1);
  const int32_t top = device.Y;
  // The scale numbers 0 to 10 sit 60 units above the chart's top edge.
  for (int v = 0; v <= 10; ++v) {
    device.WriteCenteredAt(std::to_string(v), FeatureBarX(kScaleLeft, width, v), top - 60);
  }
  // Dotted, so that the grid stays light where grey prints black.
  device.SetPen(0, 1);
  device.SetPenColor(kLightGrey);
  for (int v = 1; v < 10; ++v) {
    device.VertLine(FeatureBarX(kScaleLeft, width, v), top, rows * pitch);
  }
  report.UseFont(kBodyFontSlot);
  for (int32_t i = 0; i < rows; ++i) {
    const auto at = static_cast<size_t>(i);
    const int32_t rowTop = top + i * pitch;
    // A quarter line height below the row's middle puts the label's baseline roughly centred on
    // the row.
    device.GotoXY(kLabelLeft, rowTop + pitch / 2 + device.LineHeight / 4);
    device.WriteText(chart.Labels[at]);
    if (!chart.Range.empty()) {
      // The pair may come in either order; min and max make the band run from the lower to the
      // higher value.
      const double low = std::min(chart.Range[at].first, chart.Range[at].second);
      const double high = std::max(chart.Range[at].first, chart.Range[at].second);
      const int32_t x1 = FeatureBarX(kScaleLeft, width, low);
      // A range of one value still shows as a narrow band.
      const int32_t x2 = std::max(FeatureBarX(kScaleLeft, width, high), x1 + 20);
      device.FillRect(x1, rowTop + 20, x2 - x1, pitch - 40, chart.RangeColor);
    }
    const int32_t firstTop = two ? rowTop + 50 : rowTop + (pitch - kBarHeight) / 2;
    const int32_t firstEnd = FeatureBarX(kScaleLeft, width, chart.First[at]);
    // A value of 0 or less maps to the scale's left edge, and no zero-width rectangle is filled.
    if (firstEnd > kScaleLeft) {
      device.FillRect(kScaleLeft, firstTop, firstEnd - kScaleLeft, kBarHeight, chart.FirstColor);
    }
    if (two) {
      const int32_t secondEnd = FeatureBarX(kScaleLeft, width, chart.Second[at]);
      if (secondEnd > kScaleLeft) {
        device.FillRect(kScaleLeft, rowTop + 50 + kBarHeight + 20, secondEnd - kScaleLeft,
                        kBarHeight, chart.SecondColor);
      }
    }
  }
  // Marks and values after the bars, so that no bar covers them; a value
  // stands level with its bar.
  report.UseSmallFont(chart.Marks.empty() ? 7 : 8);
  for (int32_t i = 0; i < rows; ++i) {
    const auto at = static_cast<size_t>(i);
    const int32_t rowTop = top + i * pitch;
    if (!chart.Marks.empty()) {
      if (!chart.Marks[at].empty()) {
        device.GotoXY(scaleRight + 150, rowTop + pitch / 2 + device.LineHeight / 4);
        device.WriteText(chart.Marks[at]);
      }
      continue;
    }
    // The value's baseline is 10 units above its bar's bottom edge, so text and bar line up.
    const int32_t firstY =
        two ? rowTop + 50 + kBarHeight - 10 : rowTop + (pitch + kBarHeight) / 2 - 10;
    device.GotoXY(scaleRight + 150, firstY);
    device.WriteText(Fixed2(chart.First[at]));
    if (two) {
      device.GotoXY(scaleRight + 150, rowTop + 50 + 2 * kBarHeight + 10);
      device.WriteText(Fixed2(chart.Second[at]));
    }
  }
  // The pen is set back to solid black, or the frame would be drawn dotted and light like the
  // grid.
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  device.Rectangle(kScaleLeft, top, width, rows * pitch);

  report.UseFont(kBodyFontSlot);
  int32_t x = kScaleLeft;
  // The legend sits 350 below the chart; its entries go first, second, then range, each only when
  // that series is drawn.
  const int32_t legendY = top + rows * pitch + 350;
  LegendEntry(report, x, legendY, chart.FirstColor, chart.FirstLabel);
  if (two) LegendEntry(report, x, legendY, chart.SecondColor, chart.SecondLabel);
  if (!chart.Range.empty()) LegendEntry(report, x, legendY, chart.RangeColor, chart.RangeLabel);
  report.UseFont(kBodyFontSlot);
  // Moving to the legend line and down two lines leaves the cursor below the chart for whatever
  // prints next.
  device.GotoXY(1, legendY);
  device.NewLine(2);
}

// The name and date under the page header.
void NameLines(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  // Font slot 6 for the name and 7 for the date; an empty date prints no line.
  report.UseFont(6);
  device.NewLine(1);
  device.WriteCentered(report.Person.FullName, device.Y, 1);
  report.UseFont(7);
  if (!report.Person.Date.empty()) device.WriteCentered(report.Person.Date, device.Y, 1);
  device.NewLine(1);
}

// Prints nothing when the option is unset or empty; otherwise a paragraph from x 1000 to 1000
// short of the page's right edge.
void OptionParagraph(TQorReportBase& report, std::string_view key) {
  const std::string text = report.GetOption(key, "");
  if (text.empty()) return;
  render::TBasePrinter& device = report.Device();
  report.UseFont(kBodyFontSlot);
  report.PrintParagraph(0, "", 1, device.PageWidth - 1000, text, 1000);
  device.NewLine(2);
}

void FinishFeaturePage(TQorReportBase& report) {
  report.DrawBottomRules();
  report.FinishPage();
}

// The bars of one family: natural and adapted, and the standard's range.
void PrintFamilyPage(TQorReportBase& report, bool general, const TFeatureValues& values,
                     const TColors& colors) {
  render::TBasePrinter& device = report.Device();
  // The index pages call PageHeader(false, false); the "123" and summary pages pass true as the
  // first argument.
  report.PageHeader(false, false);
  if (device.Aborted) return;
  NameLines(report);
  TFeatureChart chart;
  // The caption uses the label key without a number, e.g. "BFIGENERALLABEL", while rows use
  // "BFIGENERALLABEL1" and on.
  chart.Caption = Shown(report, general ? "BFIGENERALLABEL" : "BFISPECIFICLABEL",
                        general ? "General Features" : "Specific Features");
  const int count = general ? kGeneralFeatureCount : kSpecificFeatureCount;
  for (int row = 1; row <= count; ++row) chart.Labels.push_back(FeatureLabel(report, general, row));
  chart.First = values.Natural;
  chart.Second = values.Adapted;
  chart.FirstLabel = Shown(report, "NATURALLAB", "Natural");
  chart.SecondLabel = Shown(report, "ADAPTEDLAB", "Adapted");
  chart.FirstColor = colors.Natural;
  chart.SecondColor = colors.Adapted;
  chart.RangeColor = colors.Range;
  // The standard's range is drawn only when the dialog data holds one: block 3 for general
  // features, block 1 or else block 2 for specific ones.
  if (const auto standard = FamilyStandard(report.DialogData, general)) {
    // Each row's band runs between the two series values of that row.
    for (size_t r = 0; r < static_cast<size_t>(count); ++r) {
      chart.Range.emplace_back(standard->Series1[r], standard->Series2[r]);
    }
    chart.RangeLabel = Shown(report, "STANDARDLAB", "Standard");
  }
  DrawChart(report, chart);
  FinishFeaturePage(report);
}

// Keeps the feature title page from repeating the full report's note page:
// only the feature report of its own (type 5) opens with it, and only when
// the section has a note to print. The note page asks for an instrument set
// of the behavioural reports, so the set is hidden while the title prints.
class TNoNotePage {
 public:
  // Saves the set first so the destructor can restore it; it is cleared unless the report is type
  // 5 and the section has a "NOTETITLE" option.
  explicit TNoNotePage(TQorReportBase& report)
      : report_(report), set_(report.Respondent.InstrumentSet) {
    if (report.ReportType != 5 || !report.FindOption("NOTETITLE")) {
      report.Respondent.InstrumentSet = 0;
    }
  }
  // Restoring in the destructor puts the set back on every way out of the scope, early returns
  // included.
  ~TNoNotePage() { report_.Respondent.InstrumentSet = set_; }
  // A copy would restore the set a second time, from its own saved value.
  TNoNotePage(const TNoNotePage&) = delete;
  TNoNotePage& operator=(const TNoNotePage&) = delete;

 private:
  TQorReportBase& report_;
  int32_t set_;
};

// The specific-feature chart the "123" pages draw; the page header and name
// lines come first.
TFeatureChart SpecificChart(TQorReportBase& report) {
  TFeatureChart chart;
  chart.Caption = Shown(report, "BFISPECIFICLABEL", "Specific Features");
  for (int row = 1; row <= kSpecificFeatureCount; ++row) {
    chart.Labels.push_back(FeatureLabel(report, false, row));
  }
  return chart;
}

// Prints, for each specific feature whose natural value is 1.5 or more from the standard's first
// series, a heading marked "Concern" or "Some" and that feature's interview questions.
void PrintQuestions(TQorReportBase& report, const TFeatureValues& values,
                    const TFeatureStandard& standard) {
  render::TBasePrinter& device = report.Device();
  const int32_t right = device.PageWidth - 1000;
  bool any = false;
  for (int row = 1; row <= kSpecificFeatureCount && !device.Aborted; ++row) {
    const auto at = static_cast<size_t>(row - 1);
    const int concern = FeatureConcern(values.Natural[at], standard.Series1[at]);
    if (concern == 0) continue;
    any = true;
    report.UseFont(kSubheadingFontSlot);
    const std::string heading =
        FeatureLabel(report, false, row) + " (" + (concern == 2 ? "Concern" : "Some") + ")";
    const std::vector<std::string_view>& questions = FeatureQuestions(row);
    // The heading stays with its first question.
    if (device.Y + 4 * device.LineHeight > device.BottomMargin) report.ContinueOnNewPage();
    device.GotoXY(1000, device.Y);
    device.WriteText(heading);
    device.NewLine(1.5);
    report.UseFont(kBodyFontSlot);
    for (const std::string_view question : questions) {
      // Each question needs three lines of room before it is printed.
      if (device.Y + 3 * device.LineHeight > device.BottomMargin) report.ContinueOnNewPage();
      PrintHangingItem(report, -200, "\x95", 0, 1, right, question, 1300);
      device.NewLine(1.5);
    }
    device.NewLine(1);
  }
  // When no feature differs enough, one line takes the place of the list.
  if (!any) {
    report.UseFont(kBodyFontSlot);
    device.GotoXY(1000, device.Y);
    device.WriteText("No areas of concern found.");
    device.NewLine(2);
  }
}

}  // namespace

// Returns nothing for a null pointer, a type outside 1..3, or a block whose kind byte is not
// kKindStandard.
std::optional<TFeatureStandard> DialogStandard(const std::array<uint8_t, 4 * 1024>* data,
                                               int type) {
  if (data == nullptr || type < 1 || type > 3) return std::nullopt;
  const size_t block = kBlockSize * static_cast<size_t>(type - 1);
  if ((*data)[block + RecOffset::kKind] != kKindStandard) return std::nullopt;
  TFeatureStandard standard;
  // Both series are read over the general-feature count for every type; the specific family uses
  // only the leading entries.
  for (size_t r = 0; r < kGeneralFeatureCount; ++r) {
    for (size_t s = 0; s < 2; ++s) {
      // E.g. type 2, row 3, second series: 1024 + 512 + 34 + 6 = byte 1576.
      const size_t at = block + kSeriesOffset + kSeriesBytes * s + 2 * r;
      // Two bytes low first read as a signed 16-bit number and divided by 100: bytes 0x2C, 0x01
      // give 300, so 3.00; values above 0x7FFF become negative.
      const auto raw = static_cast<int16_t>((*data)[at] | ((*data)[at + 1] << 8));
      (s == 0 ? standard.Series1 : standard.Series2)[r] = raw / 100.0;
    }
  }
  return standard;
}

std::optional<TFeatureStandard> FamilyStandard(const std::array<uint8_t, 4 * 1024>* data,
                                               bool general) {
  // General features have only block 3; specific features prefer block 1 and fall back to block 2.
  if (general) return DialogStandard(data, 3);
  if (auto first = DialogStandard(data, 1)) return first;
  return DialogStandard(data, 2);
}

std::optional<TFeatureValues> RespondentFeatures(const TRespondentScores& respondent,
                                                 bool general) {
  const std::array<int, 4> least = respondent.Graphs.II().Raw;
  const std::array<int, 4> most = respondent.Graphs.I().Raw;
  TFeatureValues values;
  if (general) {
    const auto natural = Derived::GeneralFeatures(least, 2, false);
    const auto adapted = Derived::GeneralFeatures(most, 1, false);
    if (!natural || !adapted) return std::nullopt;
    values.Natural.assign(natural->begin(), natural->end());
    values.Adapted.assign(adapted->begin(), adapted->end());
  } else {
    const auto natural = Derived::SpecificFeatures(least, 2, false);
    const auto adapted = Derived::SpecificFeatures(most, 1, false);
    if (!natural || !adapted) return std::nullopt;
    values.Natural.assign(natural->begin(), natural->end());
    values.Adapted.assign(adapted->begin(), adapted->end());
  }
  return values;
}

int FeatureConcern(double natural, double position) {
  // Values carry two decimals at most; the tolerance keeps 1.5 apart "Some".
  const double difference = std::fabs(natural - position) + 1e-9;
  // E.g. natural 5.0 against position 6.5 gives 1 ("Some"), against 8.0 gives 2 ("Concern"),
  // against 6.49 gives 0.
  if (difference >= 3.0) return 2;
  if (difference >= 1.5) return 1;
  return 0;
}

int32_t FeatureBarX(int32_t left, int32_t width, double value) {
  // The value is clamped to 0..10, then scaled and rounded: left 3400, width 5000, value 6.25
  // gives 3400 + 3125 = 6525.
  return left + static_cast<int32_t>(std::lround(std::clamp(value, 0.0, 10.0) * width / 10.0));
}

void PrintFeatureIndex(TQorReportBase& report, std::string_view type) {
  render::TBasePrinter& device = report.Device();
  // "SPI" prints only the general-feature page; any other type prints the specific page before it.
  const bool generalOnly = type == "SPI";
  const auto specific = RespondentFeatures(report.Respondent, false);
  const auto general = RespondentFeatures(report.Respondent, true);
  // Both families must derive, or no page prints at all, not even the title.
  if (!specific || !general) return;

  const Cfg2::TSectionedConfigFile& settings = report.Settings();
  // The title page needs both the "BFI" TITLEPAGE setting (factory default from the constants) and
  // the section's "PRINTTITLEPAGETAG" option.
  if (settings.ReadBool("BFI", "TITLEPAGE", report.KonstBool(kKonstBfiTitle, true)) &&
      report.GetBoolOption("PRINTTITLEPAGETAG", true)) {
    const TNoNotePage noNote(report);
    // The title page prints the tag lines itself, so the footer leaves them
    // out there.
    const std::string tag = report.GetOption("PRINTPAGETAG", "FALSE");
    // The earlier value is put back straight after the title page, before the abort check, so
    // later pages keep their footer tags.
    report.SetOption("PRINTPAGETAG=FALSE");
    PrintTitlePage(report);
    report.SetOption("PRINTPAGETAG=" + tag);
    if (device.Aborted) return;
  }
  const std::string header = report.GetOption("SECTIONHEADER", "");
  if (settings.ReadBool("BFI", "INTROPAGE", report.KonstBool(kKonstBfiIntro, true))) {
    // The intro page takes its header from the "INTRO" option, defaulting to "INTRODUCTION"; the
    // saved header is restored right after.
    report.SetOption("SECTIONHEADER=" + report.GetOption("INTRO", "INTRODUCTION"));
    PrintIntro(report, false);
    report.SetOption("SECTIONHEADER=" + header);
    if (device.Aborted) return;
  }
  const TColors colors = ReadColors(report);
  if (!generalOnly) PrintFamilyPage(report, false, *specific, colors);
  if (device.Aborted) return;
  PrintFamilyPage(report, true, *general, colors);
}

void PrintFeatureBars(TQorReportBase& report, std::string_view type) {
  render::TBasePrinter& device = report.Device();
  const auto values = RespondentFeatures(report.Respondent, false);
  if (!values) return;
  const auto standard = FamilyStandard(report.DialogData, false);
  // Comparing with a position needs the position.
  if (type != "123PABARS" && !standard) return;
  const TColors colors = ReadColors(report);

  report.PageHeader(true, false);
  if (device.Aborted) return;
  NameLines(report);
  OptionParagraph(report, "PAR");
  // "123CAQS" prints questions instead of a chart; the standard is known to exist here because of
  // the check above.
  if (type == "123CAQS") {
    PrintQuestions(report, *values, *standard);
    FinishFeaturePage(report);
    return;
  }
  TFeatureChart chart = SpecificChart(report);
  chart.First = values->Natural;
  chart.FirstColor = colors.Natural;
  if (type == "123PABARS") {
    chart.Second = values->Adapted;
    chart.SecondColor = colors.Adapted;
    chart.FirstLabel = Shown(report, "NATURALLAB", "Natural");
    chart.SecondLabel = Shown(report, "ADAPTEDLAB", "Adapted");
  } else {
    // The position is the standard's first series, cut to the specific-feature count.
    chart.Second.assign(standard->Series1.begin(),
                        standard->Series1.begin() + kSpecificFeatureCount);
    chart.SecondColor = colors.Adapted;
    chart.FirstLabel = "Candidate";
    chart.SecondLabel = "Position";
    for (size_t r = 0; r < static_cast<size_t>(kSpecificFeatureCount); ++r) {
      const int concern = FeatureConcern(values->Natural[r], standard->Series1[r]);
      // Each row's mark comes from FeatureConcern: "Concern" for 3.0 or more, "Some" for 1.5 or
      // more, empty otherwise.
      chart.Marks.emplace_back(concern == 2 ? "Concern" : concern == 1 ? "Some" : "");
    }
  }
  DrawChart(report, chart);
  FinishFeaturePage(report);
}

void PrintFeatureSummary(TQorReportBase& report, std::string_view type) {
  render::TBasePrinter& device = report.Device();
  const auto values = RespondentFeatures(report.Respondent, true);
  if (!values) return;
  // The text position before the header is kept so that each area below can rewind the section
  // body to the same start.
  const uint32_t body = report.Text.Position();
  report.PageHeader(true, false);
  if (device.Aborted) return;
  NameLines(report);
  OptionParagraph(report, "PAR");

  if (type == "BRSALSUM") {
    const TColors colors = ReadColors(report);
    TFeatureChart chart;
    chart.Caption = Shown(report, "LABEL", "");
    for (int row = 1; row <= kGeneralFeatureCount; ++row) {
      chart.Labels.push_back(FeatureLabel(report, true, row));
    }
    chart.First = values->Natural;
    chart.Second = values->Adapted;
    chart.FirstColor = colors.Natural;
    chart.SecondColor = colors.Adapted;
    chart.FirstLabel = Shown(report, "LEGEND1", "Natural");
    chart.SecondLabel = Shown(report, "LEGEND2", "Adapted");
    DrawChart(report, chart);
    const std::string legend = report.GetOption("LEGEND", "");
    // The "LEGEND" text prints under the chart only when set.
    if (!legend.empty()) OptionParagraph(report, "LEGEND");
    FinishFeaturePage(report);
    return;
  }

  // "BRSALAREA": the areas named in "AREAS" (general features), each with
  // the statements of its level: the body holds three blocks per feature
  // (high, middle, low) in feature order.
  const std::string areas = report.GetOption("AREAS", "");
  const int32_t right = device.PageWidth - 1000;
  const int32_t seedNo = report.GetIntOption("SEEDNO", 1);
  const int32_t maxStates = report.GetIntOption("SECTIONMAXSTATES", 4);
  size_t pos = 0;
  int32_t n = 0;
  while (pos < areas.size() && !device.Aborted) {
    // Areas are separated by single spaces; the last word runs to the string's end, because find
    // returns npos there.
    const size_t end = std::min(areas.find(' ', pos), areas.size());
    const std::string word = areas.substr(pos, end - pos);
    pos = end + 1;
    // Empty words from repeated spaces are skipped, as are numbers outside the general-feature
    // range; atoi gives 0 for text that is not a number.
    if (word.empty()) continue;
    const int feature = std::atoi(word.c_str());
    if (feature < 1 || feature > kGeneralFeatureCount) continue;
    const double value = values->Natural[static_cast<size_t>(feature - 1)];
    // 6.5 and above is high (1), 3.5 up to 6.5 middle (2), below 3.5 low (3).
    const int level = value >= 6.5 ? 1 : value >= 3.5 ? 2 : 3;
    if (device.Y + 5 * device.LineHeight > device.BottomMargin) report.ContinueOnNewPage();
    report.UseFont(kSubheadingFontSlot);
    device.GotoXY(1000, device.Y);
    device.WriteText(FeatureLabel(report, true, feature) + "  " + Fixed2(value));
    device.NewLine(1.5);
    report.UseFont(kBodyFontSlot);
    // Each area starts its selection from the same body position, since the blocks are counted
    // from there.
    report.Text.Seek(body);
    // E.g. feature 4 with value 5.0 is level 2, so 3 * 3 + 2 = 11.
    const std::array<int32_t, 1> skips{3 * (feature - 1) + level};
    const TCodeReading reading = MakeCodeReading(report.Respondent, report.Respondent.Graphs.II(),
                                                 report.Respondent.Graphs.II().Style1, 0);
    // n counts only the areas printed, so each one gets its own seed, seedNo, seedNo + 1 and so
    // on, while skipped words take none.
    const TSelectionRule rule = MakeSelectionRule(report.Respondent, seedNo + n, maxStates);
    const TChosenStatements chosen = SelectStatements(report.Text, skips, reading, rule);
    for (int32_t i = 0; i < chosen.Count; ++i) {
      const std::string& text = chosen.Texts[static_cast<size_t>(i)];
      if (device.Y + 3 * device.LineHeight > device.BottomMargin) report.ContinueOnNewPage();
      PrintHangingItem(report, -200, "\x95", 0, 1, right, text, 1300);
      device.NewLine(1.5);
    }
    device.NewLine(1);
    ++n;
  }
  FinishFeaturePage(report);
}

// The question lists are built once, on the first call; feature is clamped to 1..count, so 0 gives
// the first feature's questions and any larger number the last's.
const std::vector<std::string_view>& FeatureQuestions(int feature) {
  static const std::array<std::vector<std::string_view>, kSpecificFeatureCount> questions{{
      {"Tell me about a time when a deadline was moved forward. What did you do first?",
       "How do you decide what can wait and what cannot?",
       "What slows you down at work, and how do you deal with it?"},
      {"Describe a time you changed someone's mind. How did you go about it?",
       "What do you do when your first argument does not convince?",
       "Tell me about an idea of yours that others did not accept at first."},
      {"What have you started at work without being asked?",
       "Tell me about a problem you noticed before anyone else did. What happened next?",
       "How do you decide when to act on your own and when to ask first?"},
      {"Describe a group you led. How did you get everyone moving in one direction?",
       "Tell me about a time you had to give a colleague difficult news.",
       "How do you hand over work, and how do you follow it up?"},
      {"Tell me about a goal you set yourself that was higher than others expected.",
       "How do you react when a colleague does better than you?",
       "Describe a time you lost. What did you take from it?"},
      {"How do you get to know new colleagues or customers?",
       "Tell me about a working relationship that took effort to build.",
       "What do you do when someone you work with is having a bad day?"},
      {"Tell me about a task that took much longer than planned. How did you keep going?",
       "How do you respond when others push for a quick answer you are not ready to give?",
       "Describe the most repetitive part of a past job. How did you handle it?"},
      {"Tell me about a time you understood a customer's real need only after listening.",
       "How do you make sure you have understood an instruction correctly?",
       "What do you do when two people tell you different things?"},
      {"Describe a project you saw through from start to finish.",
       "What do you do when a task you began no longer interests you?",
       "How do you keep track of promises you have made?"},
      {"Which routine tasks have you done for a long time, and how did you keep them right?",
       "How do you feel when your daily work is the same from week to week?",
       "Tell me about a change to a routine you were used to. How did you adjust?"},
      {"Tell me about a rule at work you disagreed with. What did you do?",
       "How do you learn a new procedure?",
       "Describe a time when following the procedure exactly mattered."},
      {"How do you check your own work before you hand it on?",
       "Tell me about a mistake you caught, yours or someone else's.",
       "When is good enough good enough, and when is it not?"},
  }};
  return questions[static_cast<size_t>(std::clamp(feature, 1, kSpecificFeatureCount) - 1)];
}

}  // namespace report
