#include "report/RptEnvironment.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "records/DerivedWheel.h"
#include "render/BasePrinter.h"
#include "report/RptGraphPage.h"
#include "report/RptScores.h"
#include "report/RptStatements.h"
#include "report/RptWheel.h"
#include "report/TextPers.h"

namespace report {

namespace {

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
    // A comparison the record does not hold has no zone: only the left column.
    if (!same && respondent.HasComparison) {
      zc = ComparesWithPerson(kind)
               ? ComparisonZone(factor, comparison.Raw[f], NaturalComparison(kind))
               : EnvironmentZone(comparison.Raw[f]);
    }
    if (!same) same = zc > 0 && ze == zc;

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
  const int32_t kind = report.Respondent.EnvironmentKind;
  if (kind <= 2 || kind > 12) return {};
  const TComparedPerson& compared = report.Respondent.Compared;
  const auto option = [&report](std::string_view key, std::string_view def = {}) {
    return report.GetOption(key, def);
  };
  const auto either = [](const std::string& first, const std::string& second) {
    return first.empty() ? second : first;
  };
  std::array<std::string, 3> g1;
  std::array<std::string, 3> g2;
  const bool twoEnvironments = kind == 3 || kind == 4 || kind == 7;
  if (kind <= 7) {
    g1[0] = option("HABLAB", "hab");
    g1[1] = either(report.Person.Position, report.Person.Company);
  } else if (kind <= 9) {
    g1[0] = option("HABLAB");
  }
  if (twoEnvironments) {
    g2[0] = option("HABLAB", kind == 7 ? "" : "hab");
    g2[1] = either(compared.Position, compared.Company);
  } else if (kind <= 9) {
    const bool natural = NaturalComparison(kind);
    const bool defaults = kind <= 6;
    g2[0] = option("ORBLAB", defaults ? "orb" : "");
    g2[1] = natural ? option("NATURALLAB", defaults ? "ns" : "")
                    : option("ADAPTEDLAB", defaults ? "as" : "");
  } else {
    g1[0] = option("HABLAB");
    g1[1] = kind == 11 ? option("IDEALLAB", "IDEAL") : option("PRESENTLAB", "PRESENT");
    if (kind == 12) {
      g2[0] = option("HABLAB");
      g2[1] = option("IDEALLAB", "IDEAL");
    }
  }
  if (kind <= 9) g2[2] = FullName(compared.FirstName, compared.LastName, report.Language);
  std::vector<std::string> entries;
  for (size_t n = 0; n < 3; ++n) {
    entries.push_back("G1LABEL" + std::to_string(n + 1) + "=" + g1[n]);
    entries.push_back("G2LABEL" + std::to_string(n + 1) + "=" + g2[n]);
  }
  return entries;
}

std::vector<TWheelPoint> EnvironmentWheelPoints(const TQorReportBase& report, int positions) {
  const TRespondentScores& respondent = report.Respondent;
  const int32_t kind = respondent.EnvironmentKind;
  std::vector<TWheelPoint> points;
  if (kind <= 0 || !respondent.HasEnvironment) return points;
  const bool color = WheelLookOf(report).Color;
  const auto wheelOf = [positions](const TGraphRecord& graph) {
    const std::array<int, 4> at{graph.Position[0], graph.Position[1], graph.Position[2],
                                graph.Position[3]};
    return positions == 48 ? Derived::WheelPosition48(at) : Derived::WheelPosition60(at);
  };
  const std::string environment = report.GetOption("HABLAB", "Work Environment");
  // Program 11 asks for the present and the ideal environment in one record.
  const bool named = respondent.Program == 11;
  const std::string first = named ? (kind == 11 ? "Ideal " : "Present ") : "";
  points.push_back({positions == 48 ? respondent.EnvironmentWheel48 : respondent.EnvironmentWheel60,
                    first + environment, 'u', color ? 0x2E7D32u : render::kBlack});
  if (kind == 12 && respondent.HasComparison) {
    points.push_back({wheelOf(respondent.Graphs.Comparison()),
                      (named ? "Ideal " : "") + environment, 'v',
                      color ? 0x7B1FA2u : render::kBlack});
  }
  if (ComparesWithPerson(kind) && respondent.HasComparison) {
    // Only the compared person's graph of the kind is stored with the record.
    const bool natural = NaturalComparison(kind);
    points.push_back({wheelOf(respondent.Graphs.Comparison()),
                      natural ? report.GetOption("NATURALLAB", "Natural")
                              : report.GetOption("ADAPTEDLAB", "Adapted"),
                      natural ? 'l' : 'n',
                      color ? (natural ? 0x8B3D1Fu : 0x1F1FB4u) : render::kBlack});
  }
  return points;
}

void PrintEnvironmentGraph(TQorReportBase& report) {
  const TRespondentScores& respondent = report.Respondent;
  const int32_t kind = respondent.EnvironmentKind;
  if (kind <= 0 || !respondent.HasEnvironment) return;
  for (const std::string& entry : EnvironmentGraphCaptions(report)) report.SetOption(entry);
  TGraphPageData data;
  // Totals are no counts: neither a count scale nor the tally boxes fit them.
  data.Tally = false;
  const auto boxOf = [](const TGraphRecord& graph, int32_t scale) {
    TGraphBox box;
    box.Present = true;
    for (size_t f = 0; f < 4; ++f) {
      box.Position[f] = graph.Position[f];
      box.Raw[f] = graph.Raw[f];
    }
    box.ScaleGraph = scale;
    return box;
  };
  data.Graphs[0] = boxOf(respondent.Graphs.Environment(), 0);
  if (respondent.HasComparison && ((kind >= 3 && kind <= 9) || kind == 12)) {
    const int32_t scale = ComparesWithPerson(kind) ? (NaturalComparison(kind) ? 2 : 1) : 0;
    data.Graphs[1] = boxOf(respondent.Graphs.Comparison(), scale);
  }
  // Kinds 3 to 9 name the two sides in the captions, so the page's own name
  // block would only repeat one of them; present and ideal keep it.
  data.NameBlock = kind < 3 || kind > 9;
  DrawGraphPage(report, data);
}

void PrintEnvironmentWheel(TQorReportBase& report, int positions) {
  const std::vector<TWheelPoint> points = EnvironmentWheelPoints(report, positions);
  if (points.empty()) return;
  if (report.ReportType == 7) report.SetOption("PRINTPAGENO=FALSE");
  DrawWheelPage(report, positions, points, WheelLookOf(report));
}

}  // namespace report
