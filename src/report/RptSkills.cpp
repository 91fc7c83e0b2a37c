/*
 * Prints the skills sections: the percentages per category (TEKCAT), the totals of each choice
 * with a list of questions (TEKQUEST), and a bar graph of one result row against norms (TEKGRAPH).
 * Each section takes a TSkillsData from CurrentSkillsData: the key loaded from TEKKEY.DAT, the
 * result rows and the answers. It prints nothing when the respondent has no skills results.
 * Results are read as At(row, category), and column CategoryCount() + 1 holds the totals. Pages
 * open with PageTop or PageHeader and close with DrawBottomRules then FinishPage, and a
 * TMarginGuard restores the device margins when a section returns.
 */
#include "report/RptSkills.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/VTAKonst.h"
#include "platform/PathResolver.h"
#include "records/Instrmnt.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "render/BasePrinter.h"
#include "report/RptNeeds.h"
#include "report/TextU.h"
#include "store/VtaIter.h"

namespace report {

namespace {

// Respondents of program 174 get the choice totals but no question list.
constexpr int kProgramWithoutList = 174;
constexpr int32_t kTextMargin = 750;
// The fourth block of the print dialog's data holds the skills standard.
constexpr size_t kStandardBlock = 3 * 1024;

// Red goes in the low byte: Rgb(128, 128, 128) is 0x808080 and Rgb(0, 0, 0) is 0.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}
// Indexed by series: series 0 (the respondent) is grey, series 1 (the norm) is light grey, series
// 2 is black.
constexpr std::array<uint32_t, 3> kSeriesColors{Rgb(128, 128, 128), Rgb(240, 240, 240),
                                                Rgb(0, 0, 0)};

// ("CAT", 2, "DESC") gives "CAT2DESC".
std::string Numbered(std::string_view key, int n, std::string_view tail = "") {
  std::string text(key);
  text += std::to_string(n);
  text += tail;
  return text;
}

// An option as the page shows it: personalised (markers resolved, British
// spelling in language 12).
std::string Shown(const TQorReportBase& report, std::string_view key, std::string_view def = "") {
  return report.PersonaliseString(report.GetOption(key, def));
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The top of every skills page: header, the option "NAME" and the full name
// in the title page's name face, three lines after it.
void PageTop(TQorReportBase& report) {
  // Prints the header, selects the body font, sets the margins 750 from each edge and leaves two
  // blank lines. The name is written in font 5 with three line feeds after it, and the body font
  // is then restored.
  render::TBasePrinter& device = report.Device();
  report.PageHeader(true, false);
  report.UseFont(kBodyFontSlot);
  device.LeftMargin = kTextMargin;
  device.RightMargin = device.PageWidth - kTextMargin;
  device.NewLine(2);
  device.WriteText(Shown(report, "NAME"));
  report.UseFont(5);
  device.WriteLine(" " + TrimSpaces(report.Person.FullName), 3);
  report.UseFont(kBodyFontSlot);
}

// rint(n * 100 / k + 0.05); 0 for a category without situations.
int32_t Percentage(int32_t n, int32_t k) {
  // The 0.05 lifts exact halves: 1 of 8 is 12.5, raised to 12.55 and shown as 13.
  if (k <= 0) return 0;
  return render::Rnd(static_cast<double>(n) * 100.0 / k + 0.05);
}

// "x1" the percentage, "x2" the count, "x3" the situations.
std::string WithCounts(std::string text, int32_t n, int32_t k) {
  // "x1% (x2 of x3)" with 3 of 8 gives "38% (3 of 8)".
  ReplaceAll(text, "x1", std::to_string(Percentage(n, k)));
  ReplaceAll(text, "x2", std::to_string(n));
  ReplaceAll(text, "x3", std::to_string(k));
  return text;
}

// A line whose label ends at the label column and whose text follows as a
// paragraph from the column + 100. The column is fixed by the first labelled
// line of the section: 1500, or further right for a wide label.
class TLabelledLines {
 public:
  explicit TLabelledLines(TQorReportBase& report) : report_(report) {}

  void Print(std::string_view entry) {
    render::TBasePrinter& device = report_.Device();
    const size_t bar = entry.find('|');
    const std::string label =
        report_.PersonaliseString(bar == std::string_view::npos ? "" : entry.substr(0, bar));
    // An entry without "|" is all text, with an empty label.
    const std::string_view text = bar == std::string_view::npos ? entry : entry.substr(bar + 1);
    const int32_t width = device.TextWidth(label);
    // The first call fixes the column, even when its label is empty (the column is then 1500). A
    // label 700 wide gives 1500 - 700 = 800, which is below 1000, so the column moves to 1700.
    if (column_ == 0) column_ = 1500 - width < 1000 ? width + 1000 : 1500;
    if (!label.empty()) {
      const int32_t left = device.LeftMargin;
      device.LeftMargin = 0;
      // The label is placed to end at the column, starting no further left than 0.
      device.GotoXY(std::max(column_ - width, 0), device.Y);
      device.WriteText(label);
      device.LeftMargin = left;
    }
    report_.PrintParagraph(0, "", 1, device.PageWidth - kTextMargin, text, column_ + 100);
    device.NewLine(1);
  }

 private:
  TQorReportBase& report_;
  int32_t column_ = 0;
};

// How many lines a paragraph takes between `left` and `right` (estimated
// from its width, one line more for the breaks).
int32_t LinesOf(TQorReportBase& report, std::string_view text, int32_t left, int32_t right) {
  // Text 13000 wide over 6000 gives 13000 / 6000 + 1 = 3 lines; empty text takes none.
  if (text.empty()) return 0;
  const int32_t width = std::max(right - left, 1);
  return report.Device().TextWidth(report.PersonaliseString(text)) / width + 1;
}

// The situations of each category (index 0 = category 1).
std::array<int32_t, kTEKMaxCategories> SituationsPerCategory(const TTEKKey& key) {
  std::array<int32_t, kTEKMaxCategories> count{};
  for (int s = 1; s <= key.FrameCount(); ++s) {
    const int c = key.Category(s);
    // Frames whose category lies outside 1..kTEKMaxCategories are not counted.
    if (c >= 1 && c <= kTEKMaxCategories) ++count[static_cast<size_t>(c - 1)];
  }
  return count;
}

int CategoriesShown(const TQorReportBase& report, const TTEKKey& key) {
  // MAXCAT defaults to 0, so without it no category is printed; it is capped at the key's category
  // count.
  return std::clamp(report.GetIntOption("MAXCAT", 0), 0, key.CategoryCount());
}

}  // namespace

// ---------------------------------------------------------------------------
// The respondent's data

TSkillsData SkillsDataOf(const TRecImage& image, std::shared_ptr<const TTEKKey> key) {
  // The results come from the record's stored skills block, and the answers are read byte by byte
  // from kTEKAnswers.
  TSkillsData data;
  data.Key = std::move(key);
  data.Results = TInstrumentBlock::StoredTEKResults(image);
  for (size_t i = 0; i < data.Answers.size(); ++i) {
    data.Answers[i] = image.U8(BlockOffset::kTEKAnswers + i);
  }
  return data;
}

std::optional<TSkillsData> CurrentSkillsData(TQorReportBase& report) {
  const TRespondentScores& respondent = report.Respondent;
  // The key is loaded from the program directory for the respondent's program on every call.
  if (!respondent.HasSkills) return std::nullopt;
  TSkillsData data;
  data.Key = TTEKKey::FromFile(
      platform::ResolvePath(report.Context.ProgramDir, "System\\TEKKEY.DAT"), respondent.Program);
  data.Results.Rows = respondent.SkillsResults;
  data.Answers = respondent.SkillsAnswers;
  return data;
}

// ---------------------------------------------------------------------------
// TEKCAT

void PrintSkillCategories(TQorReportBase& report, const TSkillsData& data) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const TTEKKey& key = *data.Key;
  const std::array<int32_t, kTEKMaxCategories> situations = SituationsPerCategory(key);
  const int maxCat = CategoriesShown(report, key);
  const int32_t right = device.PageWidth - kTextMargin;
  TLabelledLines lines(report);

  PageTop(report);
  bool pageStart = true;
  for (int c = 1; c <= maxCat && !device.Aborted; ++c) {
    const std::string description = report.GetOption(Numbered("CAT", c, "DESC"), "");
    const int32_t k = situations[static_cast<size_t>(c - 1)];
    // Rows 4 and 5 are printed as how often the category was chosen first and second.
    const int32_t first = data.Results.At(4, c);
    const int32_t second = data.Results.At(5, c);
    const bool rating = report.GetBoolOption("PRIRATINGFLG", false);
    // A category whose lines would run into the footer goes on the next page.
    const int32_t needed =
        LinesOf(report, description, kTextMargin, right) + 2 + 2 * (rating ? 3 : 2) + 2;
    // A two-line description without the rating needs 2 + 2 + 4 + 2 = 10 lines. The first category
    // on a page never breaks, so an oversized category cannot open empty page after empty page.
    if (!pageStart &&
        int64_t{device.Y} + int64_t{needed} * device.LineHeight > device.BottomMargin) {
      report.DrawBottomRules();
      report.FinishPage();
      // An abort during FinishPage ends the section without opening another page.
      if (device.Aborted) return;
      PageTop(report);
    }
    pageStart = false;
    if (!description.empty()) {
      report.PrintParagraph(0, "", 1, right, description, kTextMargin);
    }
    device.NewLine(2);
    lines.Print(WithCounts(report.GetOption("CHOSE1ST", ""), first, k));
    lines.Print(WithCounts(report.GetOption("CHOSE2ND", ""), second, k));
    if (rating) {
      // Printed with an empty label: only "x1" is the category's.
      std::string text = report.GetOption("PRIRATING", "");
      ReplaceAll(text, "x1", std::to_string(Percentage(first, k)));
      lines.Print("|" + text);
    }
    device.NewLine(2);
    // After category 3, a new page always opens when more categories follow.
    if (c == 3 && c < maxCat) {
      report.DrawBottomRules();
      report.FinishPage();
      if (device.Aborted) return;
      PageTop(report);
      pageStart = true;
    }
  }
  report.DrawBottomRules();
  report.FinishPage();
}

void PrintSkillCategories(TQorReportBase& report) {
  if (const std::optional<TSkillsData> data = CurrentSkillsData(report)) {
    PrintSkillCategories(report, *data);
  }
}

// ---------------------------------------------------------------------------
// TEKQUEST

void PrintSkillQuestions(TQorReportBase& report, const TSkillsData& data, bool detailed) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  const TTEKKey& key = *data.Key;
  const int32_t right = device.PageWidth - kTextMargin;

  PageTop(report);
  device.WriteCentered(Shown(report, "SUBHEAD1"), device.Y, 2);
  static constexpr std::array<std::string_view, 4> kChoices{"MOST", "SECOND", "THIRD", "LEAST"};
  // The totals of rows 4 to 7 are right-aligned at 1500, each followed at 1600 by the option MOST,
  // SECOND, THIRD or LEAST.
  const int summary = key.CategoryCount() + 1;
  for (int row = 4; row <= 7; ++row) {
    device.WriteRight(std::to_string(data.Results.At(row, summary)), 0, device.Y, 1500);
    device.GotoXY(1600, device.Y);
    device.WriteLine(Shown(report, kChoices[static_cast<size_t>(row - 4)]), 1);
  }
  device.NewLine(2);

  if (report.Respondent.Program != kProgramWithoutList) {
    device.WriteCentered(Shown(report, "SUBHEAD2"), device.Y, 2);
    const std::string intro = report.GetOption("PAR1", "");
    if (!intro.empty()) report.PrintParagraph(0, "", 1, right, intro, kTextMargin);
    // The stored answers are loaded against the key to give each frame's completeness and ranks.
    TScoreTEKInst answers(&key);
    answers.LoadAnswers(data.Answers);
    std::unique_ptr<TInstrument> items;
    if (detailed) {
      // Item texts come from the TEK instrument in the report language: the language extension
      // without its first character, or "US" when there is no extension.
      const std::string ext = LanguageFileExt(report.Language);
      items = TInstrumentFactory(report.Context.ProgramDir, ext.empty() ? "US" : ext.substr(1))
                  .Make("TEK");
      items->SetMale(report.Names.Male);
    }
    device.NewLine(3);

    int32_t j = 0;
    for (int s = 1; s <= key.FrameCount(); ++s) {
      // Only a complete answer has a first choice.
      if (!answers.ItemComplete(s)) continue;
      const auto ranks = answers.Ranks(s);
      // first is the answer ranked 1, and best is the first answer the key values 1. With ranks
      // {3, 1, 2, 4}, first is 2; when the key gives answer 2 a 4 and answer 4 a 1, the frame is
      // listed as "s-D".
      int first = 0;
      int best = 0;
      for (int a = 1; a <= 4; ++a) {
        if (first == 0 && ranks[static_cast<size_t>(a - 1)] == 1) first = a;
        if (best == 0 && key.KeyValue(s, a) == 1) best = a;
      }
      // Frames whose first choice is not valued 4, or that have no answer valued 1, are not
      // listed.
      if (first == 0 || key.KeyValue(s, first) != 4 || best == 0) continue;
      const std::string letter(1, static_cast<char>('A' + best - 1));
      if (detailed) {
        // A detailed entry needs five lines of room; otherwise the page is closed and its header
        // repeated.
        if (device.BottomMargin - device.Y < device.LinesToUnits(5)) {
          report.DrawBottomRules();
          report.FinishPage();
          if (device.Aborted) return;
          report.RepeatPageHeader();
          device.NewLine(2);
        }
        const std::string situation = items->Item(s, 1);
        device.WriteParagraph(-300, std::to_string(s) + ". ", kTextMargin + 300, situation.c_str(),
                              right, 1);
        device.NewLine(2);
        const std::string answer = items->Item(s, 1 + best);
        device.WriteParagraph(-250, letter + ".", kTextMargin + 600, answer.c_str(), right, 1);
        device.NewLine(2);
      } else {
        // The short list puts six entries on a line at x 1000, 2000 ... 6000. j counts only in
        // this mode, so the closing line feed after the loop applies only here.
        device.GotoXY(1000 + 1000 * j, device.Y);
        device.WriteText(std::to_string(s) + "-" + letter);
        if (++j == 6) {
          device.NewLine(1);
          j = 0;
        }
      }
    }
    if (j > 0) device.NewLine(1);
  }
  report.DrawBottomRules();
  report.FinishPage();
}

void PrintSkillQuestions(TQorReportBase& report) {
  if (const std::optional<TSkillsData> data = CurrentSkillsData(report)) {
    // DETAILED in the settings' TEK section takes precedence; the constant supplies the default.
    const bool detailed =
        report.Settings().ReadBool("TEK", "DETAILED", report.KonstBool(kDefTekDetailed, false));
    PrintSkillQuestions(report, *data, detailed);
  }
}

// ---------------------------------------------------------------------------
// TEKGRAPH

int SkillGraphRow(std::string_view sectionKey) {
  // TEKLEAST draws row 3, TEKPRISEC row 2, and any other key row 1.
  if (sectionKey == "TEKLEAST") return 3;
  if (sectionKey == "TEKPRISEC") return 2;
  return 1;
}

std::optional<TSkillStandard> DialogSkillStandard(const std::array<uint8_t, 4 * 1024>* data) {
  if (data == nullptr) return std::nullopt;
  // Copies kRecImageSize bytes starting at byte 3072 into a record image. Gives nothing when the
  // report has no dialog data.
  TRecImage image;
  std::copy_n(data->begin() + static_cast<std::ptrdiff_t>(kStandardBlock), kRecImageSize,
              image.Bytes().begin());
  // Read as a stored one (a standard of another list is none); "DAD" is the
  // key's own norms.
  std::optional<TSkillStandard> standard = StoredSkillStandard(image);
  if (standard) standard->OwnNorms = standard->Name == "DAD";
  return standard;
}

TSkillGraphData MakeSkillGraphData(const TQorReportBase& report, const TSkillsData& data, int row,
                                   int maxCat) {
  const TTEKKey& key = *data.Key;
  // The row is clamped to 1..3 and the columns to the key's categories.
  const int e = std::clamp(row, 1, 3);
  const int columns = std::clamp(maxCat, 0, key.CategoryCount());
  const std::optional<TSkillStandard> standard = DialogSkillStandard(report.DialogData);
  // A standard named other than "DAD" replaces the key's norms with its own values for the row.
  const bool ownValues = standard && !standard->OwnNorms;
  TSkillGraphData graph;
  int32_t normSum = 0;
  for (int c = 1; c <= columns; ++c) {
    const auto at = static_cast<size_t>(c - 1);
    graph.Series[0][at] = static_cast<int16_t>(data.Results.At(e, c));
    graph.Series[1][at] = static_cast<int16_t>(
        ownValues ? standard->Values[static_cast<size_t>(e - 1)][at] : key.Norm(e, c));
    normSum += graph.Series[1][at];
  }
  const auto total = static_cast<size_t>(columns);
  // Index `columns` is the total column, placed right after the shown categories. Series 0 takes
  // the respondent's total; series 1 takes the rounded mean of the shown norms, so 40, 55 and 62
  // give 157 / 3 = 52.33, plus 0.05, shown as 52.
  graph.Series[0][total] = static_cast<int16_t>(data.Results.At(e, key.CategoryCount() + 1));
  // No categories, no mean of their norms.
  graph.Series[1][total] =
      columns == 0
          ? int16_t{0}
          : static_cast<int16_t>(render::Rnd(static_cast<double>(normSum) / columns + 0.05));
  graph.Names[0] = TrimSpaces(report.Person.FullName);
  graph.Names[1] = report.PersonaliseString(report.GetOption("NORMLABEL", "Norm"));
  // With no standard there is no title; "DAD" takes the TOP option, and any other standard shows
  // its own name.
  if (standard) {
    graph.Title =
        standard->OwnNorms ? report.PersonaliseString(report.GetOption("TOP", "")) : standard->Name;
  }
  return graph;
}

TSkillGraphLayout DrawSkillGraph(TQorReportBase& report, const TSkillGraphData& graph, int maxCat) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  // Report type 14 draws on the page already open, prints no PARTEXT or legend and leaves the page
  // open.
  const bool summary = report.ReportType == 14;
  const int columns = std::clamp(maxCat, 0, kTEKMaxCategories);
  TSkillGraphLayout layout;

  if (summary) {
    // On the selling summary the graph goes on the page the summary has open.
    report.UseFont(kBodyFontSlot);
    device.NewLine(3);
    std::string product = report.GetOption("PRODUCTTITLE", "");
    if (product.empty() && report.Programs != nullptr) {
      if (const TProgInfo* program = report.Programs->Find(report.Respondent.Program)) {
        product = program->Name;
      }
    }
    report.UseFont(1);
    device.WriteCentered(report.PersonaliseString(product), device.Y, 1);
    report.UseFont(kBodyFontSlot);
    device.WriteCentered("PRIMARY EFFECTIVENESS RATING", device.Y, 1);
  } else {
    report.PageHeader(true, false);
  }
  report.UseFont(kBodyFontSlot);
  device.LeftMargin = kTextMargin;
  device.RightMargin = device.PageWidth - kTextMargin;
  if (!summary) device.NewLine(2);

  // A series is shown when its total column holds something.
  std::vector<size_t> shown;
  for (size_t s = 0; s < graph.Series.size(); ++s) {
    if (graph.Series[s][static_cast<size_t>(columns)] > 0) shown.push_back(s);
  }
  layout.SeriesShown = static_cast<int32_t>(shown.size());
  if (!summary) {
    const std::string text = report.GetOption(graph.Group ? "GROUPTEXT" : "PARTEXT", "");
    if (!text.empty()) {
      report.PrintParagraph(0, "", 1, device.PageWidth - kTextMargin, text, kTextMargin);
    }
  }
  if (!graph.Title.empty()) {
    device.NewLine(2);
    device.WriteCentered(graph.Title, device.Y, 0);
  }
  if (!graph.Note.empty()) {
    device.NewLine(1);
    device.WriteCentered(graph.Note, device.Y, 0);
  }

  const int32_t lineHeight = device.LineHeight;
  const int32_t top = device.Y + 500;
  // A page at most 10700 high, with Y already past 3000, gets the shorter height of 3250.
  int32_t height = device.PageHeight <= 10700 && device.Y > 3000 ? 3250 : 3750;
  if (graph.Group && !summary) {
    // Long texts above a group's graph of three series would push the keys
    // and the legend into the footer: the graph gives up height instead.
    const int32_t pitch = std::max(lineHeight, 260);
    // With LineHeight 200, pitch is 260. For two series, keys = 50 + 200 + 65 + 520 + 130 + 520 =
    // 1485 and below = max(1900, 1885) + 400 = 2300, so the height becomes BottomMargin - top -
    // 2300, kept between 1500 and the default.
    const auto n = static_cast<int32_t>(shown.size());
    const int32_t keys =
        50 + lineHeight + (n > 1 ? pitch / 4 + n * pitch : 0) + pitch / 2 + n * pitch;
    const int32_t below = std::max(1900, keys + 2 * lineHeight) + 2 * lineHeight;
    height = std::max(1500, std::min(height, device.BottomMargin - top - below));
  }
  const int32_t bottom = top + height;
  // The plot is 6000 wide from x 1000. Six categories give a width of 750, category centres at
  // 1750 ... 5500, and the total at 1000 + 7 * 750 + 200 = 6450.
  const int32_t width = render::Rnd(6000.0 / (columns + 2));
  layout.Top = top;
  layout.Height = height;
  layout.ColumnWidth = width;
  for (int c = 1; c <= columns + 1; ++c) {
    layout.ColumnX[static_cast<size_t>(c - 1)] = 1000 + c * width + (c == columns + 1 ? 200 : 0);
  }
  device.SetPenColor(render::kBlack);

  // The scale on both sides: every other of twenty steps numbered.
  report.UseSmallFont(9);
  // Twenty steps of height / 20. Even steps are labelled 5 * k, from 0 at the bottom to 100 at the
  // top, on the left (right-aligned at 900) and on the right at 7100. Inner steps get 50-unit
  // ticks on both sides.
  const int32_t step = render::Rnd(height / 20.0);
  device.SetPen(0, 0);
  for (int32_t k = 0; k <= 20; ++k) {
    const int32_t y = bottom - k * step;
    if (k % 2 == 0) {
      const std::string number = std::to_string(5 * k);
      device.LeftMargin = 0;
      device.WriteRight(number, 0, y + 45, 900);
      device.GotoXY(7100, y + 45);
      device.WriteText(number);
    }
    if (k > 0 && k < 20) {
      device.HorzLine(1000, y, 50);
      device.HorzLine(6950, y, 50);
    }
  }

  // Bars, side by side in each column.
  const int32_t barWidth = shown.size() <= 1 ? 200 : 150;
  const auto barCount = static_cast<int32_t>(shown.size());
  for (int c = 1; c <= columns + 1; ++c) {
    const int32_t x = layout.ColumnX[static_cast<size_t>(c - 1)];
    // The bars of the shown series sit side by side, centred on the column; two 150-wide bars span
    // x - 150 to x + 150. Values are clamped to 0..100 and scaled to the height, so 60 of 3750 is
    // 2250, and a zero bar is not drawn.
    int32_t left = x - barCount * barWidth / 2;
    for (const size_t s : shown) {
      const int32_t v = std::clamp<int32_t>(graph.Series[s][static_cast<size_t>(c - 1)], 0, 100);
      const int32_t h = render::Rnd(static_cast<double>(height) * v / 100.0);
      if (h > 0) {
        device.FillRect(left, bottom - h, barWidth, h, kSeriesColors[s]);
        device.SetPen(0, 0);
        device.Rectangle(left, bottom - h, barWidth, h);
      }
      left += barWidth;
    }
  }

  // Frames, column ticks and headings above and below.
  device.SetPen(1, 0);
  device.Rectangle(1000, top, 6000, height);
  device.SetPen(0, 0);
  device.Rectangle(950, top - 50, 6100, height + 100);
  if (columns > 0) {
    // The dividing line lies midway between the last category (1000 + columns * width) and the
    // total column, which sits 200 further right than the regular step.
    const int32_t between = 1000 + columns * width + (width + 200) / 2;
    device.VertLine(between, top, height);
  }
  report.UseFont(kBodyFontSlot);
  device.LeftMargin = 0;
  // Column labels are written above the frame at top - 150 and again one line below its bottom.
  const int32_t labelsBelow = bottom + 50 + device.LineHeight;
  for (int c = 1; c <= columns + 1; ++c) {
    const int32_t x = layout.ColumnX[static_cast<size_t>(c - 1)];
    device.VertLine(x, top - 50, 50);
    device.VertLine(x, bottom, 50);
    const std::string label =
        c == columns + 1 ? Shown(report, "TOTAL", "TOTAL") : Shown(report, Numbered("CH", c));
    device.WriteCenteredAt(label, x, top - 150);
    device.WriteCenteredAt(label, x, labelsBelow);
  }

  // Keys: a box in the series colour, outlined, with its baseline at `y`.
  const int32_t pitch = std::max(lineHeight, 260);
  const auto key = [&device](size_t s, int32_t y) {
    device.FillRect(1200, y - 165, 200, 200, kSeriesColors[s]);
    device.SetPen(0, 0);
    device.Rectangle(1200, y - 165, 200, 200);
  };
  // With more than one series shown, each series gets a key box and a row of its values under the
  // labels. Every shown series then gets a key with its name, and groups add "N=" and the
  // respondent count.
  int32_t y = labelsBelow;
  if (shown.size() > 1) {
    y += pitch / 4;
    for (const size_t s : shown) {
      y += pitch;
      key(s, y);
      for (int c = 1; c <= columns + 1; ++c) {
        device.WriteCenteredAt(std::to_string(graph.Series[s][static_cast<size_t>(c - 1)]),
                               layout.ColumnX[static_cast<size_t>(c - 1)], y);
      }
    }
  }
  y += pitch / 2;
  for (const size_t s : shown) {
    y += pitch;
    key(s, y);
    device.GotoXY(1550, y);
    std::string name = graph.Names[s];
    if (graph.Group) name += "   N=" + std::to_string(graph.Respondents);
    device.WriteText(name);
  }

  if (!summary) {
    // What the column headings stand for, wrapped between 700 and the
    // right margin.
    report.UseSmallFont(9);
    const int32_t left = 700;
    const int32_t rightEdge = device.PageWidth - 500;
    int32_t x = left;
    // The legend starts at least 1900 below the graph and two lines below the keys. Entries are
    // spaced 230 apart and wrap when one would pass PageWidth - 500, unless it is the first on its
    // line.
    int32_t line = std::max(bottom + 1900, y + 2 * device.LineHeight);
    for (int c = 1; c <= columns; ++c) {
      const std::string text =
          Shown(report, Numbered("CH", c)) + "=" + Shown(report, Numbered("LEGEND", c));
      const int32_t w = device.TextWidth(text);
      if (x > left && x + w > rightEdge) {
        x = left;
        line += device.LineHeight;
      }
      device.GotoXY(x, line);
      device.WriteText(text);
      x += w + 230;
    }
    report.UseFont(kBodyFontSlot);
    report.DrawBottomRules();
    report.FinishPage();
  } else {
    report.UseFont(kBodyFontSlot);
  }
  return layout;
}

void PrintSkillGraph(TQorReportBase& report, std::string_view type) {
  const std::optional<TSkillsData> data = CurrentSkillsData(report);
  if (!data) return;
  // A non-blank SECTIONKEY chooses the row; otherwise the section type does.
  std::string key = TrimSpaces(report.GetOption("SECTIONKEY", ""));
  if (key.empty()) key = type;
  const int maxCat = CategoriesShown(report, *data->Key);
  DrawSkillGraph(report, MakeSkillGraphData(report, *data, SkillGraphRow(key), maxCat), maxCat);
}

}  // namespace report
