#include "report/RptAttitude.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/ScoreAxio.h"
#include "render/BasePrinter.h"

namespace report {

namespace {

constexpr int32_t kItemLeft = 1000;
constexpr int32_t kItemRight = 6250;
constexpr int32_t kItemHang = 250;
constexpr int32_t kScoreX = 6330;
constexpr int32_t kWordRight = 7400;
// An item (text, ruler, bar, gap) needs about this much room.
constexpr int32_t kItemRoom = 1000;
constexpr int32_t kSummaryBottom = 500;
constexpr int32_t kTitleFontSlot = 3;
constexpr int32_t kItemFontSlot = 2;
constexpr std::string_view kRuler = "0....1....2....3....4....5....6....7....8....9....10";

constexpr std::array<std::string_view, kAttitudeComponents> kSteps{
    "Prospecting",      "Opening the Contact", "Discovering Needs",
    "Presenting Value", "Handling Objections", "Closing and Follow-up"};

struct TWords {
  int32_t UpTo;
  std::string_view Scale1;
  std::string_view Scale2;
};
constexpr std::array<TWords, 5> kWords{{{50, "POOR", "WEAK"},
                                        {66, "FAIR", "FAIR"},
                                        {76, "GOOD", "AVG"},
                                        {88, "VG", "GOOD"},
                                        {100, "EX", "STRONG"}}};

// The legend: the range, the scale-1 word (form 2 pads it to eight
// characters) and the scale-2 word.
struct TLegendLine {
  std::string_view Range;
  std::string_view Word1;
  std::string_view Word1Padded;
  std::string_view Word2;
};
constexpr std::array<TLegendLine, 5> kLegend{{{"   0 to 5.0", " = POOR", " = POOR ", "/ WEAK"},
                                              {"5.1 to 6.6", " = FAIR", " = FAIR ", "/ FAIR"},
                                              {"6.7 to 7.6", " = GOOD", " = GOOD ", "/ AVG"},
                                              {"7.7 to 8.8", " = VG", " = VG   ", "/ GOOD"},
                                              {"8.9 to 10 ", " = EX", " = EX   ", "/ STRONG"}}};

int32_t Clamped(int32_t score) {
  return std::clamp(score, 0, 100);
}

std::string_view KeyOf(std::string_view entry) {
  const size_t eq = entry.find('=');
  return eq == std::string_view::npos ? std::string_view{} : entry.substr(0, eq + 1);
}

// The part's options over the section's: a part names what differs (its
// "NAME", perhaps its own header), the section gives the rest.
void LayUnder(TQorReportBase& report, const std::vector<std::string>& section) {
  const std::vector<std::string> part = report.Options();
  for (const std::string& entry : section) {
    const std::string_view key = KeyOf(entry);
    if (key.empty()) continue;
    const bool named = std::any_of(part.begin(), part.end(), [&](const std::string& own) {
      return std::string_view(own).substr(0, key.size()) == key;
    });
    if (!named) report.SetOption(entry);
  }
}

// Reads the six "|" parts of the section body. A body that ends early leaves
// the remaining components without items (and so without a score).
TAttitudeSection ReadSection(TQorReportBase& report, const std::vector<std::string>& section) {
  TAttitudeSection result;
  const TAttitudeRanks& ranks = report.Respondent.AttitudeRanks;
  bool ended = false;
  for (int c = 1; c <= kAttitudeComponents; ++c) {
    TAttitudeComponent& component = result.Components[static_cast<size_t>(c - 1)];
    component.Name = std::string(kSteps[static_cast<size_t>(c - 1)]);
    if (ended) continue;
    try {
      report.Text.SkipToMarker('|', 1);
    } catch (const EInOutError&) {
      ended = true;
      continue;
    }
    report.ReadSectionOptions();
    LayUnder(report, section);
    component.Options = report.Options();
    if (const std::optional<std::string_view> name = report.FindOption("NAME")) {
      if (!name->empty()) component.Name = report.PersonaliseString(*name);
    }
    while (!report.Text.Eof()) {
      const std::string line = report.Text.ReadLine();
      if (!line.empty() && line.front() == ']') break;
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      component.Items.push_back(ParseAttitudeItem(line, ranks));
    }
    std::vector<std::optional<int32_t>> scores;
    for (const TAttitudeItem& item : component.Items) scores.push_back(item.Score);
    component.Score = RoundedMeanScore(scores);
  }
  result.Overall = OverallQuotient(result.Components);
  return result;
}

void UseItemFont(TQorReportBase& report) {
  report.UseFont(kItemFontSlot);
}

// Text, ruler and bar of one item (or component), then a gap of `gap` lines.
void PrintScoredLine(TQorReportBase& report, std::string_view text, std::optional<int32_t> score,
                     int scale, double gap = 1) {
  render::TBasePrinter& device = report.Device();
  UseItemFont(report);
  report.PrintParagraph(-kItemHang, "", 1, kItemRight, text, kItemLeft);
  device.NewLine(1);
  report.UseFont(kFixedFontSlot);
  device.GotoXY(kItemLeft, device.Y);
  device.WriteText(kRuler);
  device.NewLine(1);
  DrawScoreBar(report, score, scale);
  UseItemFont(report);
  device.NewLine(gap);
}

// Makes room for the next item: a new page of the section (with the page
// header) or, on the selling summary, a plain device page.
void EnsureRoom(TQorReportBase& report, bool summary, int64_t room = kItemRoom) {
  render::TBasePrinter& device = report.Device();
  if (int64_t{device.BottomMargin} - device.Y >= room || device.Aborted) return;
  if (summary) {
    device.EndPage();
    device.StartPage();
    report.UseFont(kBodyFontSlot);
    device.GotoXY(1, std::max(device.TopMargin, 1000));
  } else {
    report.ContinueOnNewPage();
  }
  device.LeftMargin = kItemLeft;
}

void CentredTitle(TQorReportBase& report, std::string_view caption) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kTitleFontSlot);
  std::string title(caption);
  title += report.Names.FirstName;
  title += ' ';
  title += report.Names.LastName;
  device.WriteCentered(title, device.Y, 2);
}

// The scale (or both scales) of the words, one line per word: the range,
// then the words. Columns from 1000, 1680 and 2470, each moved right when the
// one before it would reach into it.
void PrintLegend(TQorReportBase& report, int form) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kBodyFontSlot);
  device.NewLine(1);
  device.GotoXY(kItemLeft, device.Y);
  device.WriteText(form == 2 ? "The following scales are used throughout the report."
                             : "The following scale is used throughout the report.");
  device.NewLine(1.5);
  int32_t x2 = 1680;
  int32_t x3 = 2470;
  for (const TLegendLine& line : kLegend) {
    x2 = std::max(x2, kItemLeft + device.TextWidth(line.Range) + 40);
  }
  for (const TLegendLine& line : kLegend) {
    x3 = std::max(x3, x2 + device.TextWidth(line.Word1Padded) + 40);
  }
  for (const TLegendLine& line : kLegend) {
    device.GotoXY(kItemLeft, device.Y);
    device.WriteText(line.Range);
    device.GotoXY(x2, device.Y);
    device.WriteText(form == 2 ? line.Word1Padded : line.Word1);
    if (form == 2) {
      device.GotoXY(x3, device.Y);
      device.WriteText(line.Word2);
    }
    device.NewLine(1);
  }
}

// The height of the steps' heading and the first step's bar (a one-line
// name): the heading never ends a page alone.
int64_t StepsLeadHeight(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const int32_t font = device.FontIndex;
  report.UseFont(kItemFontSlot);
  const double item = device.LineHeight;
  report.UseFont(kFixedFontSlot);
  const double ruler = device.LineHeight;
  device.SelectFont(font);
  return static_cast<int64_t>(std::ceil(300 + item + 2.5 * item + ruler));
}

}  // namespace

std::optional<int32_t> AttitudeItemScore(const TAttitudeRanks& ranks, int profile, int statement) {
  const int reference = AxioKey::ReferenceRank(profile, statement);
  if (reference == 0) return std::nullopt;
  const int rank = ranks[static_cast<size_t>((profile - 1) * kAxioStatements + (statement - 1))];
  if (rank < 1 || rank > kAxioStatements) return std::nullopt;
  return render::Rnd(100.0 * (17 - std::abs(rank - reference)) / 17.0);
}

std::optional<int32_t> RoundedMeanScore(std::span<const std::optional<int32_t>> scores) {
  int64_t sum = 0;
  int32_t count = 0;
  for (const std::optional<int32_t>& score : scores) {
    if (!score) continue;
    sum += *score;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return render::Rnd(static_cast<double>(sum) / count);
}

std::optional<int32_t> OverallQuotient(
    const std::array<TAttitudeComponent, kAttitudeComponents>& components) {
  std::vector<std::optional<int32_t>> scores;
  for (const TAttitudeComponent& component : components) scores.push_back(component.Score);
  return RoundedMeanScore(scores);
}

std::string_view AttitudeRatingWord(int32_t score, int scale) {
  const int32_t v = Clamped(score);
  for (const TWords& words : kWords) {
    if (v <= words.UpTo) return scale == 2 ? words.Scale2 : words.Scale1;
  }
  return {};
}

bool IsWeakAttitudeScore(std::optional<int32_t> score, int scale) {
  if (!score) return false;
  const std::string_view word = AttitudeRatingWord(*score, scale);
  return word == "FAIR" || word == "POOR" || word == "WEAK";
}

int32_t ScoreBarUnits(int32_t score) {
  const int32_t v = Clamped(score);
  return v == 100 ? 51 : (v - 50) / 2 + 25;
}

std::string_view AttitudeStepName(int component) {
  if (component < 1 || component > kAttitudeComponents) return {};
  return kSteps[static_cast<size_t>(component - 1)];
}

TAttitudeItem ParseAttitudeItem(std::string_view line, const TAttitudeRanks& ranks) {
  TAttitudeItem item;
  // "p.s:" with one-digit profile and one- or two-digit statement.
  const size_t dot = line.find('.');
  const size_t colon = line.find(':');
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 2 &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  if (dot != std::string_view::npos && colon != std::string_view::npos && dot < colon &&
      digits(line.substr(0, dot)) && digits(line.substr(dot + 1, colon - dot - 1))) {
    item.Profile = std::stoi(std::string(line.substr(0, dot)));
    item.Statement = std::stoi(std::string(line.substr(dot + 1, colon - dot - 1)));
    line.remove_prefix(colon + 1);
    item.Score = AttitudeItemScore(ranks, item.Profile, item.Statement);
    if (!item.Score && AxioKey::ReferenceRank(item.Profile, item.Statement) == 0) {
      item.Profile = 0;
      item.Statement = 0;
    }
  }
  const size_t first = line.find_first_not_of(' ');
  item.Text = first == std::string_view::npos ? std::string() : std::string(line.substr(first));
  return item;
}

void DrawScoreBar(TQorReportBase& report, std::optional<int32_t> score, int scale) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kFixedFontSlot);
  if (score) {
    const int32_t v = Clamped(*score);
    const int32_t y = device.Y;
    device.FillRect(kItemLeft, y - 130, 100 * ScoreBarUnits(v) + 60, 180, report.ShadeColor);
    device.SetPenColor(render::kBlack);
    device.SetPen(0, 0);
    device.Rectangle(kItemLeft, y - 130, 5180, 180);
    device.FillRect(1120, y + 50, 5120, 60, render::kBlack);
    device.FillRect(6180, y - 70, 60, 180, render::kBlack);
    char number[16];
    std::snprintf(number, sizeof number, "%1.1f", v / 10.0);
    const int32_t left = device.LeftMargin;
    device.LeftMargin = 0;
    device.GotoXY(kScoreX, y - 10);
    device.WriteText(number);
    device.WriteRight(AttitudeRatingWord(v, scale), 0, y - 10, kWordRight);
    device.LeftMargin = left;
    device.GotoXY(1, y);
  }
  UseItemFont(report);
  device.NewLine(1);
}

void PrintSellingAttitude(TQorReportBase& report, std::string_view type) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const int form = !type.empty() && type.back() == '2' ? 2 : 1;
  // Only the attitude form of the second form rates its first component on
  // the second scale.
  const bool secondScaleFirst = type == "VSKATTITUDE2";
  const bool summary = report.ReportType == 14;
  const std::vector<std::string> section = report.Options();

  TAttitudeSection scored = ReadSection(report, section);
  for (int c = 1; c <= kAttitudeComponents; ++c) {
    scored.Components[static_cast<size_t>(c - 1)].Scale = secondScaleFirst && c == 1 ? 2 : 1;
  }

  // The selling summary's plain pages have no footer: they use the page down
  // to its bottom margin.
  struct TBottomGuard {
    render::TBasePrinter& Device;
    int32_t Bottom;
    ~TBottomGuard() { Device.BottomMargin = Bottom; }
  } bottom{device, device.BottomMargin};
  if (summary) {
    device.BottomMargin = device.PageHeight - kSummaryBottom;
    // The selling summary lists what needs work on the page it has open,
    // going on to plain pages of its own.
    report.UseFont(kBodyFontSlot);
    const std::string title = report.PersonaliseString(report.GetOption("SUMMARYTITLE", ""));
    if (!title.empty()) {
      // The page names the respondent; the title says which form this is.
      report.UseFont(1);
      device.NewLine(1);
      device.WriteCentered(title, device.Y, 2);
    }
  }

  for (int c = 1; c <= kAttitudeComponents && !device.Aborted; ++c) {
    const TAttitudeComponent& component = scored.Components[static_cast<size_t>(c - 1)];
    // A part the text does not have draws with the section's own options.
    report.LoadOptions(component.Options.empty() ? section : component.Options);
    if (!summary) {
      report.PageHeader(true, false);
      device.LeftMargin = kItemLeft;
      device.NewLine(1);
      CentredTitle(report, "COMPONENT ANALYSIS FOR : ");
    }
    bool named = false;
    for (const TAttitudeItem& item : component.Items) {
      if (device.Aborted) break;
      if (summary && component.Scale != 2 && !IsWeakAttitudeScore(item.Score, component.Scale)) {
        continue;
      }
      EnsureRoom(report, summary);
      if (summary && !named) {
        UseItemFont(report);
        device.GotoXY(kItemLeft, device.Y + 100);
        device.WriteText(component.Name);
        device.NewLine(1);
        device.GotoXY(1, device.Y + 100);
        named = true;
      }
      PrintScoredLine(report, item.Text, item.Score, component.Scale);
    }
    if (!summary) {
      EnsureRoom(report, summary);
      PrintScoredLine(report, component.Name, component.Score, component.Scale);
      report.DrawBottomRules();
      report.FinishPage();
    }
  }
  if (device.Aborted) return;

  // The cumulative page is drawn with the section's own options.
  report.LoadOptions(section);
  if (!summary) {
    report.PageHeader(false, false);
    device.LeftMargin = kItemLeft;
    device.NewLine(3);
    CentredTitle(report, "CUMULATIVE ANALYSIS FOR : ");
  } else {
    // The steps run on from the items, as the items do from page to page.
    const std::string steps = report.PersonaliseString(report.GetOption("SUMMARYSTEPS", ""));
    EnsureRoom(report, summary, std::max<int64_t>(kItemRoom, StepsLeadHeight(report)));
    if (!steps.empty()) {
      UseItemFont(report);
      device.GotoXY(kItemLeft, device.Y + 200);
      device.WriteText(steps);
      device.NewLine(1);
    }
    device.GotoXY(1, device.Y + 100);
  }
  for (int c = 1; c <= kAttitudeComponents; ++c) {
    const TAttitudeComponent& component = scored.Components[static_cast<size_t>(c - 1)];
    EnsureRoom(report, summary);
    // Half a line between the bars keeps the summary and its legend on one
    // page under a footer with tag lines.
    PrintScoredLine(report, AttitudeStepName(c), component.Score, component.Scale, 0.5);
  }
  // The quotient keeps the legend under it.
  report.UseFont(kBodyFontSlot);
  const int64_t legend = 7 * int64_t{device.LineHeight};
  EnsureRoom(report, summary, summary ? kItemRoom + legend : kItemRoom);
  PrintScoredLine(report, "OVERALL QUOTIENT", scored.Overall, 1, 0.5);
  report.UseFont(kBodyFontSlot);
  EnsureRoom(report, summary, legend);
  PrintLegend(report, form);
  if (!summary) {
    report.DrawBottomRules();
    report.FinishPage();
  }
}

}  // namespace report
