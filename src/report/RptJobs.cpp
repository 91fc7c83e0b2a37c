/*
 * Prints one job-list page for each level 1..3 named in a variants string. The respondent's eight
 * job indicators are derived from the positions of graph II; ListJobs ranks them, marks the strong
 * ones, and picks the job file's jobs at that level sharing a strong indicator, ordered by fit.
 * PrintJobListVariants saves the section options and the body position. For each level,
 * PrintVariant prints the introduction, then reloads the options and rewinds the body before
 * drawing the list page: name block, indicator table with bars, note, job table and closing. All
 * rankings compare values through Hundredths, so the order agrees with the two-decimal numbers
 * printed.
 */
#include "report/RptJobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/VTAKonst.h"
#include "platform/PathResolver.h"
#include "render/BasePrinter.h"
#include "report/FullReport.h"
#include "report/RptTextSections.h"

namespace report {

namespace {

constexpr int kIndicators = 8;
constexpr int kDefaultMaxJobs = 30;
// An indicator of this value (as printed) or more is one of the
// respondent's strong ones.
constexpr long kStrongHundredths = 700;

// The page's columns (x of the left edges, or of the right edge for numbers).
constexpr int32_t kLeft = 1000;
// Numbers are right-aligned at kNumberRight, labels start at kLabelX, and bars start at kBarX; bar
// length is 200 per unit of value.
constexpr int32_t kNumberRight = 1350;
constexpr int32_t kLabelX = 1500;
constexpr int32_t kBarX = 4900;
constexpr int32_t kBarLength = 2000;  // a value of 10
// The text's right edge is 1000 from the paper's, as on the introduction
// page; the indicators of a job stand 2200 left of it.
int32_t RightEdge(const render::TBasePrinter& device) {
  return device.PageWidth - 1000;
}
int32_t IndicatorsX(const render::TBasePrinter& device) {
  return RightEdge(device) - 2200;
}

long Hundredths(double value) {
  // Rounds through the printed text, so two values that print alike compare equal. For example,
  // 6.996 prints "7.00" and gives 700, which counts as strong; 6.994 prints "6.99" and gives 699.
  return std::lround(std::strtod(IndicatorText(value).c_str(), nullptr) * 100.0);
}

std::string Numbered(std::string_view key, int n) {
  return std::string(key) + std::to_string(n);
}

std::string Shown(const TQorReportBase& report, std::string_view key, std::string_view def = "") {
  return report.PersonaliseString(report.GetOption(key, def));
}

// The handler leaves the margins and font as it found them.
class TDeviceKeeper {
 public:
  // Saves both margins when built and restores them when destroyed, together with a black pen and
  // black text. Copying is deleted, so the restore happens exactly once.
  explicit TDeviceKeeper(render::TBasePrinter& device)
      : device_(device), left_(device.LeftMargin), right_(device.RightMargin) {}
  ~TDeviceKeeper() {
    device_.LeftMargin = left_;
    device_.RightMargin = right_;
    device_.SetPenColor(render::kBlack);
    device_.SetTextColor(render::kBlack);
  }
  TDeviceKeeper(const TDeviceKeeper&) = delete;
  TDeviceKeeper& operator=(const TDeviceKeeper&) = delete;

 private:
  render::TBasePrinter& device_;
  int32_t left_;
  int32_t right_;
};

bool ColorMode(const TQorReportBase& report) {
  // Uses the same colour rule as the graph page, without the graph section's own COLOR setting.
  return report.Settings().ReadBool("REPORT_OPTIONS", "REPORTINCOLOR",
                                    report.KonstBool(kDefReportInColor, true)) &&
         report.Device().ColorOutput;
}

// `text` cut (with "...") to fit `width` in the current font.
std::string Fitted(render::TBasePrinter& device, const std::string& text, int32_t width) {
  // Drops characters from the end until the text plus "..." fits, then drops trailing blanks so
  // the ellipsis does not follow a space. If even "..." alone is too wide, the result is "..."
  // alone.
  if (device.TextWidth(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty() && device.TextWidth(cut + "...") > width) cut.pop_back();
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + "...";
}

void WriteAt(render::TBasePrinter& device, int32_t x, int32_t y, std::string_view text) {
  device.GotoXY(x, y);
  device.WriteText(text);
}

// Name, company and position, date: centred under the header.
void NameBlock(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  device.NewLine(1);
  report.UseFont(5);
  device.WriteCentered(report.Person.FullName, device.Y, 1);
  std::string company = report.Person.Company;
  if (!report.Person.Position.empty()) {
    company += company.empty() ? report.Person.Position : ", " + report.Person.Position;
  }
  report.UseFont(6);
  if (!company.empty()) device.WriteCentered(company, device.Y, 1);
  report.UseFont(7);
  if (!report.Person.Date.empty()) device.WriteCentered(report.Person.Date, device.Y, 1);
}

// A heading in the subheading slot, flush left, with a rule under it; the
// first row's capitals stay clear of the rule.
void Heading(TQorReportBase& report, const std::string& text) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kSubheadingFontSlot);
  // Moves to a new page when fewer than four lines remain, so that a heading never stands alone at
  // the bottom.
  if (device.Y + 4 * device.LineHeight > device.BottomMargin) report.ContinueOnNewPage();
  device.NewLine(1.5);
  if (!text.empty()) WriteAt(device, kLeft, device.Y, text);
  device.SetPenColor(render::kBlack);
  device.SetPen(0, 0);
  // The rule lies a fifth of a line below the text's baseline and runs from kLeft to the right
  // edge.
  device.HorzLine(kLeft, device.Y + device.LineHeight / 5, RightEdge(device) - kLeft);
  device.NewLine(1.25);
}

// A paragraph from an option; nothing for an empty one.
void OptionParagraph(TQorReportBase& report, std::string_view key) {
  const std::string text = report.GetOption(key, "");
  if (text.empty()) return;
  render::TBasePrinter& device = report.Device();
  report.UseFont(kBodyFontSlot);
  // Half a line of space goes above each paragraph.
  device.NewLine(0.5);
  report.PrintParagraph(0, "", 1, RightEdge(device), text, kLeft);
}

void IndicatorTable(TQorReportBase& report, const TJobListing& listing, bool color) {
  render::TBasePrinter& device = report.Device();
  Heading(report, Shown(report, "INDHEAD", "Job indicators"));
  report.UseFont(kBodyFontSlot);
  // Each row is 6/5 of a line high. Strong indicators are filled with BoxColor in colour or black
  // otherwise; the others get ShadeColor or light grey.
  const int32_t row = device.LineHeight * 6 / 5;
  const uint32_t strongFill = color ? report.BoxColor : render::kBlack;
  const uint32_t otherFill = color ? report.ShadeColor : 0xC0C0C0;
  for (const TRankedIndicator& ind : listing.Indicators) {
    // The body font is selected again on each row, after a possible page change.
    if (device.Y + row > device.BottomMargin) report.ContinueOnNewPage();
    report.UseFont(kBodyFontSlot);
    const int32_t y = device.Y;
    // Strong holds indicator numbers as digit characters, so indicator 3 is found as '3'.
    const bool strong =
        listing.Strong.find(static_cast<char>('0' + ind.Indicator)) != std::string::npos;
    device.WriteRight(std::to_string(ind.Indicator), kNumberRight, y, 0);
    const std::string label = Shown(report, Numbered("JI", ind.Indicator));
    // The label may take 2850 (4900 - 1500 - 550), which leaves room for the value that is
    // right-aligned 100 left of the bar.
    WriteAt(device, kLabelX, y, Fitted(device, label, kBarX - kLabelX - 550));
    device.WriteRight(IndicatorText(ind.Value), kBarX - 100, y, 0);
    // The bar stands on the text's baseline, a little lower than a capital.
    const int32_t height = device.LineHeight / 2;
    // The value is clamped to 0..10 and scaled to kBarLength. For example, 6.25 fills 1250 of the
    // 2000, and a value of 0 or less fills nothing, leaving only the outline.
    const auto length =
        static_cast<int32_t>(std::lround(std::clamp(ind.Value, 0.0, 10.0) * kBarLength / 10.0));
    device.SetPenColor(render::kBlack);
    device.SetPen(0, 0);
    device.Rectangle(kBarX, y - height, kBarLength, height);
    if (length > 0)
      device.FillRect(kBarX, y - height, length, height, strong ? strongFill : otherFill);
    device.GotoXY(kLeft, y + row);
  }
}

void JobHeaderRow(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(kBodyFontSlot);
  const int32_t y = device.Y;
  WriteAt(device, kLabelX, y, Shown(report, "COLJOB", "Job"));
  WriteAt(device, IndicatorsX(device), y, Shown(report, "COLIND", "Indicators"));
  device.WriteRight(Shown(report, "COLFIT", "Fit"), RightEdge(device), y, 0);
  device.SetPen(0, 0);
  device.HorzLine(kLabelX, y + device.LineHeight / 5, RightEdge(device) - kLabelX);
  // The first job row starts 27/20 of a line below the captions, clear of the rule.
  device.GotoXY(kLeft, y + device.LineHeight * 27 / 20);
}

void JobTable(TQorReportBase& report, const TJobListing& listing) {
  render::TBasePrinter& device = report.Device();
  Heading(report, Shown(report, "JOBHEAD", "Suggested jobs"));
  // With no jobs, the heading stays and the "NOJOBS" paragraph replaces the table.
  if (listing.Jobs.empty()) {
    OptionParagraph(report, "NOJOBS");
    return;
  }
  JobHeaderRow(report);
  report.UseFont(kBodyFontSlot);
  const int32_t row = device.LineHeight * 6 / 5;
  int n = 0;
  for (const TSuggestedJob& job : listing.Jobs) {
    // The column captions are repeated at the top of each new page.
    if (device.Y + row > device.BottomMargin) {
      report.ContinueOnNewPage();
      JobHeaderRow(report);
    }
    report.UseFont(kBodyFontSlot);
    const int32_t y = device.Y;
    device.WriteRight(std::to_string(++n) + ".", kNumberRight, y, 0);
    WriteAt(device, kLabelX, y, Fitted(device, job.Title, IndicatorsX(device) - kLabelX - 150));
    std::string named;
    // The job's indicator digits are joined with ", ", so "125" shows as "1, 2, 5".
    for (const char digit : job.Job->Indicators) {
      if (!named.empty()) named += ", ";
      named += digit;
    }
    WriteAt(device, IndicatorsX(device), y, named);
    device.WriteRight(IndicatorText(job.Fit), RightEdge(device), y, 0);
    device.GotoXY(kLeft, y + row);
  }
}

void PrintVariant(TQorReportBase& report, const TJobFile& jobs, int level,
                  const std::vector<std::string>& options, uint32_t body) {
  render::TBasePrinter& device = report.Device();
  // Each variant starts from the section's own options and body.
  report.LoadOptions(options);
  report.Text.Seek(body);
  // The introduction's header is the "INTRO" option, or "INTRODUCTION" when unset. The QUOTE flag
  // comes from the TITLEPAGE settings.
  report.SetOption("SECTIONHEADER=" + report.GetOption("INTRO", "INTRODUCTION"));
  PrintIntro(report, report.Settings().ReadBool("TITLEPAGE", "QUOTE", false));

  // The options and body are reloaded a second time because the introduction has read the body and
  // set SECTIONHEADER. The list page must start from the section's own state.
  report.LoadOptions(options);
  report.Text.Seek(body);
  // The keeper is built after the introduction and destroyed at the function's end, so it restores
  // what the list page changed.
  TDeviceKeeper keeper(device);
  std::array<int, 4> positions{};
  const TGraphRecord& natural = report.Respondent.Graphs.II();
  for (size_t f = 0; f < 4; ++f) positions[f] = natural.Position[f];
  // The language's file extension, without its first character, selects the job titles.
  const std::string language = LanguageFileExt(report.Language).substr(1);
  const TJobListing listing = ListJobs(Derived::JobIndicators(positions), jobs, level, language,
                                       report.GetIntOption("MAXJOBS", kDefaultMaxJobs));

  report.PageHeader(false, false);
  NameBlock(report);
  const std::string caption = Shown(report, Numbered("LEVEL", level));
  // A "LEVELn" caption is centred above the table only when it is not empty.
  if (!caption.empty()) {
    report.UseFont(kSubheadingFontSlot);
    device.NewLine(0.5);
    device.WriteCentered(caption, device.Y, 1);
  }
  IndicatorTable(report, listing, ColorMode(report));
  OptionParagraph(report, "INDNOTE");
  JobTable(report, listing);
  OptionParagraph(report, "CLOSING");
  report.UseFont(kBodyFontSlot);
  report.DrawBottomRules();
  report.FinishPage();
}

}  // namespace

std::string IndicatorText(double value) {
  char buffer[32];
  // Prints two decimals, so 7 becomes "7.00" and 6.125 becomes "6.12" or "6.13" as printf rounds
  // it.
  std::snprintf(buffer, sizeof buffer, "%1.2f", value);
  return buffer;
}

TJobListing ListJobs(const Derived::TJobIndicators& values, const TJobFile& jobs, int level,
                     std::string_view languageCode, int maxJobs) {
  TJobListing listing;
  for (int i = 0; i < kIndicators; ++i) {
    listing.Indicators[static_cast<size_t>(i)] = {i + 1, values[static_cast<size_t>(i)]};
  }
  // The stable sort ranks by printed value, highest first. Ties keep indicator-number order, so
  // 7.004 and 7.001 (both 700) keep their numbers' order.
  std::stable_sort(listing.Indicators.begin(), listing.Indicators.end(),
                   [](const TRankedIndicator& a, const TRankedIndicator& b) {
                     return Hundredths(a.Value) > Hundredths(b.Value);
                   });
  const long top = Hundredths(listing.Indicators[0].Value);
  // The bar is 700 once the top reaches it; below that, it is the top's own value, so at least the
  // top indicator is always strong. For example, a top of 6.40 makes only indicators printing 6.40
  // strong. The digits are added in number order, not rank order.
  const long bar = top >= kStrongHundredths ? kStrongHundredths : top;
  for (int i = 1; i <= kIndicators; ++i) {
    if (Hundredths(values[static_cast<size_t>(i - 1)]) >= bar) {
      listing.Strong += static_cast<char>('0' + i);
    }
  }

  for (const TJob& job : jobs.Jobs()) {
    if (!job.HasLevel(level)) continue;
    // A job needs at least one strong indicator. A job with no indicators has none and is skipped
    // here, so the mean below never divides by zero.
    if (std::none_of(job.Indicators.begin(), job.Indicators.end(),
                     [&](char d) { return listing.Strong.find(d) != std::string::npos; })) {
      continue;
    }
    std::string title = jobs.Title(job, languageCode);
    if (title.empty()) continue;
    double sum = 0.0;
    // The indicator digits are expected to be '1'..'8'. Fit is the mean of those values; for
    // example, "14" with values 7.2 and 5.0 gives 6.1.
    for (const char d : job.Indicators) sum += values[static_cast<size_t>(d - '1')];
    listing.Jobs.push_back(
        {&job, std::move(title), sum / static_cast<double>(job.Indicators.size())});
  }
  // Jobs are ordered by printed fit (highest first), then by title, then by code.
  std::sort(listing.Jobs.begin(), listing.Jobs.end(),
            [](const TSuggestedJob& a, const TSuggestedJob& b) {
              const long fa = Hundredths(a.Fit);
              const long fb = Hundredths(b.Fit);
              if (fa != fb) return fa > fb;
              if (a.Title != b.Title) return a.Title < b.Title;
              return a.Job->Code < b.Job->Code;
            });
  // A negative maxJobs counts as 0, which empties the list and prints the "NOJOBS" paragraph.
  if (listing.Jobs.size() > static_cast<size_t>(std::max(maxJobs, 0))) {
    listing.Jobs.resize(static_cast<size_t>(std::max(maxJobs, 0)));
  }
  return listing;
}

void PrintJobListVariants(TQorReportBase& report, const TJobFile& jobs, std::string_view variants) {
  // A record without DISC counts has no indicators to list.
  if (!report.Respondent.HasDisc) return;
  const std::vector<std::string> options = report.Options();
  const uint32_t body = report.Text.Position();
  // Levels are taken in ascending order, whatever the order of the variants string, and a repeated
  // digit prints its level once.
  for (int level = 1; level <= 3; ++level) {
    if (variants.find(static_cast<char>('0' + level)) == std::string_view::npos) continue;
    PrintVariant(report, jobs, level, options, body);
  }
  // Leaves the section's options as they were before the variants.
  report.LoadOptions(options);
}

void PrintJobList(TQorReportBase& report, std::string_view jobVariants) {
  const std::string variants =
      JobListVariants(report.Respondent.Program, jobVariants, report.Respondent.Education);
  // The career list is loaded from kCareerListPath, resolved against the program directory, for
  // every call.
  const std::shared_ptr<TJobFile> jobs =
      TJobFile::Load(platform::ResolvePath(report.Context.ProgramDir, kCareerListPath));
  PrintJobListVariants(report, *jobs, variants);
}

void PrintJobList(TQorReportBase& report) {
  PrintJobList(report, "");
}

}  // namespace report
