#include "report/RptEnvironment.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "records/DerivedWheel.h"
#include "render/BasePrinter.h"
#include "report/RptScores.h"
#include "report/RptStatements.h"
#include "report/RptWheel.h"
#include "report/TextPers.h"

namespace report {

namespace {

[[noreturn]] void NotYet(const std::string& type) {
  throw ERespondentRefused("section type " + type + " is not yet available in this version");
}

// Zone upper bounds per factor (D, I, S, C); a count above the last is off
// the table.
constexpr std::array<std::array<int32_t, 6>, 4> kNaturalTops{{
    {1, 3, 5, 8, 12, 21},
    {1, 3, 4, 6, 8, 19},
    {2, 4, 6, 8, 10, 19},
    {2, 4, 6, 8, 10, 16},
}};
// The adapted graph reads the other way: its zones run from 6 down to 1.
constexpr std::array<std::array<int32_t, 6>, 4> kAdaptedTops{{
    {1, 4, 6, 9, 12, 21},
    {1, 2, 3, 5, 7, 19},
    {1, 2, 4, 7, 9, 19},
    {1, 2, 3, 5, 6, 16},
}};

bool IsSingleEnvironment(int32_t kind) {
  // Nothing to compare with: one job or perception, or one of present and
  // ideal alone.
  return kind == 1 || kind == 2 || kind == 10 || kind == 11;
}

bool ComparesWithPerson(int32_t kind) {
  return kind >= 5 && kind <= 9 && kind != 7;
}

bool NaturalComparison(int32_t kind) {
  return kind == 5 || kind == 8;
}

// "RPT" + kind + the rest, as the option keys of these pages are built.
std::string KindKey(int32_t kind, std::string_view rest) {
  return "RPT" + std::to_string(kind) + std::string(rest);
}

// A short option text with "#1" (the respondent) and "#2" (the compared
// person) resolved.
std::string NamedOption(const TQorReportBase& report, const std::string& key) {
  const std::optional<std::string_view> text = report.FindOption(key);
  if (!text || text->empty()) return {};
  const TComparedPerson& compared = report.Respondent.Compared;
  return InsertNames(*text, report.Names.FirstName, report.Names.LastName, report.Language, false,
                     compared.FirstName, compared.LastName);
}

// The statements of block `zone` counted from the reader's position: a "["
// line, the count, then that many lines.
std::vector<std::string> ReadZoneBlock(TCompressedTextFile& text, int zone) {
  text.SkipToMarker('[', zone);
  const int32_t count = std::clamp(text.ReadInteger(), 0, kMaxBlockStatements);
  std::vector<std::string> lines;
  for (int32_t j = 0; j < count && !text.Eof(); ++j) lines.push_back(text.ReadLine());
  return lines;
}

// One column of a factor page: the lead-in, then the statements numbered
// while they start above the bottom margin (the rest is dropped).
void PrintZoneColumn(TQorReportBase& report, const std::string& leadIn,
                     const std::vector<std::string>& statements, int32_t leftX, int32_t rightX) {
  render::TBasePrinter& device = report.Device();
  report.PrintParagraph(0, "", 1, rightX, leadIn, leftX - 300);
  device.NewLine(2);
  for (size_t j = 0; j < statements.size(); ++j) {
    if (int64_t{device.Y} + 250 > device.BottomMargin) break;
    report.PrintParagraph(-300, std::to_string(j + 1) + ".", 1, rightX, statements[j], leftX);
    device.NewLine(2);
  }
}

// Program and instrument set as the statement list sees them, put back on
// leaving.
class TListAs {
 public:
  TListAs(TRespondentScores& respondent, int32_t program, int32_t set)
      : respondent_(respondent),
        program_(std::exchange(respondent.Program, program)),
        set_(std::exchange(respondent.InstrumentSet, set)) {}
  ~TListAs() {
    respondent_.Program = program_;
    respondent_.InstrumentSet = set_;
  }
  TListAs(const TListAs&) = delete;
  TListAs& operator=(const TListAs&) = delete;

 private:
  TRespondentScores& respondent_;
  int32_t program_;
  int32_t set_;
};

// The statement list of one environment graph, as a single-style list of an
// instrument set 3 program (program 3): every statement of the style's block
// that its codes keep, in file order, under `leadIn`.
void PrintEnvironmentList(TQorReportBase& report, const TGraphRecord& graph,
                          const std::string& leadIn) {
  render::TBasePrinter& device = report.Device();
  TListAs as(report.Respondent, 3, 3);
  const std::string position = report.GetOption("SECTIONHEADERPOS", "1");
  if (position != "7") report.PageHeader(true, false);
  report.LastLeadIn = leadIn;
  if (!leadIn.empty()) {
    device.NewLine(2);
    report.PrintParagraph(0, "", 1, 7000, leadIn, 600);
    device.NewLine(2);
  }
  const std::array<int32_t, 1> skips{graph.Style1};
  const TCodeReading reading = MakeCodeReading(report.Respondent, graph, graph.Style1, 0);
  const TSelectionRule rule =
      MakeSelectionRule(report.Respondent, 1, report.GetIntOption("SECTIONMAXSTATES", 8));
  const TChosenStatements chosen = SelectStatements(report.Text, skips, reading, rule);
  PrintStatementList(report, chosen.Texts, chosen.Count);
  if (position != "2" && position != "4" && position != "7") report.FinishPage();
}

}  // namespace

int EnvironmentZone(int32_t total) {
  if (total < 14 || total > 56) return 0;
  // The first zone is a point wider than the others.
  return total <= 21 ? 1 : (total - 22) / 7 + 2;
}

int ComparisonZone(int factor, int32_t count, bool natural) {
  if (factor < 0 || factor > 3 || count < 0) return 0;
  const auto& tops = (natural ? kNaturalTops : kAdaptedTops)[static_cast<size_t>(factor)];
  for (size_t z = 0; z < tops.size(); ++z) {
    if (count <= tops[z]) return natural ? static_cast<int>(z) + 1 : 6 - static_cast<int>(z);
  }
  return 0;
}

void PrintEnvironmentFactors(TQorReportBase& report) {
  const TRespondentScores& respondent = report.Respondent;
  const int32_t kind = respondent.EnvironmentKind;
  if (kind <= 0 || !respondent.HasEnvironment) return;
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  const TGraphRecord& environment = respondent.Graphs.Environment();
  const TGraphRecord& comparison = respondent.Graphs.Comparison();
  for (int factor = 0; factor < 4 && !device.Aborted; ++factor) {
    if (factor > 0) {
      text.SkipToMarker('|', 1);
      report.ReadSectionOptions();
    }
    const uint32_t start = text.Position();
    const auto f = static_cast<size_t>(factor);
    const int ze = EnvironmentZone(environment.Raw[f]);
    int zc = 0;
    bool same = IsSingleEnvironment(kind);
    if (!same) {
      zc = ComparesWithPerson(kind)
               ? ComparisonZone(factor, comparison.Raw[f], NaturalComparison(kind))
               : EnvironmentZone(comparison.Raw[f]);
      same = ze == zc;
    }

    report.PageHeader(true, false);
    device.SetPen(0, 0);
    device.LeftMargin = 500;
    report.UseFont(kBodyFontSlot);
    device.NewLine(2);
    const std::string preface = NamedOption(report, KindKey(kind, same ? "PREEQ" : "PREDIF"));
    if (!preface.empty()) {
      report.PrintParagraph(0, "", 1, device.PageWidth - 800, preface, 800);
      device.NewLine(2);
    }
    const int32_t top = device.Y;
    // A total off the scale has no block: its column stays empty.
    if (ze > 0) {
      const std::vector<std::string> statements = ReadZoneBlock(text, ze);
      PrintZoneColumn(report, NamedOption(report, KindKey(kind, same ? "LEADINB" : "LEADINL")),
                      statements, 1100, same ? 7000 : 3700);
    }
    if (!same && zc > 0) {
      text.Seek(start);
      const std::vector<std::string> statements = ReadZoneBlock(text, zc);
      device.GotoXY(1, top);
      PrintZoneColumn(report, NamedOption(report, KindKey(kind, "LEADINR")), statements, 4400,
                      7300);
    }
    device.NewLine(1);
    report.DrawBottomRules();
    report.FinishPage();
  }
}

void PrintEnvironmentOverview(TQorReportBase& report) {
  TRespondentScores& respondent = report.Respondent;
  const int32_t kind = respondent.EnvironmentKind;
  // Without an environment graph there is no style to list statements for.
  if (kind <= 0 || !respondent.HasEnvironment) return;
  const TGraphRecord environment = respondent.Graphs.Environment();
  const TGraphRecord comparison = respondent.Graphs.Comparison();
  const bool continuation = respondent.Program == 155;
  const bool same =
      !continuation && (IsSingleEnvironment(kind) || (environment.Style1 == comparison.Style1 &&
                                                      environment.High == comparison.High));
  const uint32_t start = report.Text.Position();
  PrintEnvironmentList(report, environment,
                       NamedOption(report, KindKey(kind, same ? "LEADINB" : "LEADINL")));
  if (continuation) {
    report.SetOption("SECTIONHEADER=" + report.GetOption("SECTIONHEADER_C", ""));
    report.SetOption("HEADINGTEXT=" + report.GetOption("HEADINGTEXT_C", ""));
  }
  if (!same && comparison.Style1 > 0 && !report.Device().Aborted) {
    report.Text.Seek(start);
    PrintEnvironmentList(report, comparison, NamedOption(report, KindKey(kind, "LEADINR")));
  }
}

std::string EnvironmentIntroPattern(int32_t kind) {
  if (kind > 12) return {};
  if (kind < 2) return "PP";
  if (kind <= 9) return "P" + std::string(static_cast<size_t>(kind - 1), 'p') + "P";
  return std::string(static_cast<size_t>(kind), 'p') + "P";
}

void PrintEnvironmentIntro(TQorReportBase& report) {
  const int32_t kind = report.Respondent.EnvironmentKind;
  if (kind <= 0) return;
  std::string pattern = report.GetOption("PARSTR", "");
  if (pattern.empty()) pattern = EnvironmentIntroPattern(kind);
  PatternIntroPage(report, pattern, true, 0, 0, {}, {});
}

std::vector<std::string> EnvironmentGraphCaptions(const TQorReportBase& report) {
  (void)report;
  return {};
}

std::vector<TEnvironmentPoint> EnvironmentWheelPoints(const TQorReportBase& report, int positions) {
  (void)report;
  (void)positions;
  return {};
}

std::vector<TEnvironmentLegendLine> EnvironmentLegend(
    const std::vector<TEnvironmentPoint>& points) {
  std::vector<TEnvironmentLegendLine> lines;
  for (const TEnvironmentPoint& point : points) {
    const auto line = std::find_if(
        lines.begin(), lines.end(),
        [&point](const TEnvironmentLegendLine& l) { return l.Position == point.Position; });
    if (line != lines.end()) {
      line->Labels.push_back(point.Label);
    } else {
      lines.push_back({point.Position, {point.Label}});
    }
  }
  return lines;
}

void PrintEnvironmentGraph(TQorReportBase& /*report*/) {
  NotYet("HABGRAPH");
}
void PrintEnvironmentWheel(TQorReportBase& /*report*/, int positions) {
  NotYet(positions == 48 ? "HABWHEEL48" : "HABWHEEL");
}

}  // namespace report
