/*
 * Builds the report's title page, with an optional note page before it, and the descriptors page.
 * PrintTitlePage checks whether a note page is due, then reads an optional layout block from the
 * start of the body and applies its "HP "/"HPA4 " lines to a TTitleLayout. It then draws the
 * header, quote, name box, name block, introduction and its text block, the logo or colour band,
 * the frame and the foot. PrintDescriptors reads four columns from the report text, one per factor
 * in graph order, then any closing text. Both functions read report.Text in sequence, so each call
 * assumes the text is standing where the previous read left it.
 */
#include "report/RptTitle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/Cfg2.h"
#include "config/VTAKonst.h"
#include "platform/PathResolver.h"
#include "records/DiscValues.h"
#include "render/BasePrinter.h"
#include "report/RptBase.h"
#include "report/TextU.h"
#include "store/TagsU.h"

namespace report {

namespace {

// Compared with device.PaperSize to decide whether lines containing "HPA4 " apply as well as "HP "
// lines.
constexpr uint8_t kA4Paper = 1;
// Number of stripes in the colour band; also its minimum height, so that each stripe is at least
// one unit tall.
constexpr int kColourBandSteps = 36;
constexpr uint32_t kLogoBlue = 0xA05010;  // blue-green-red bytes: a deep blue

// Factory constants that default the page settings.
constexpr int kKonstTitleQuote = 4;
constexpr int kKonstTitleLogo = 5;
constexpr int kKonstTitleNameY = 6;
constexpr int kKonstTitleCompany = 8;
constexpr int kKonstDesColor = 31;
constexpr int kKonstDesShaded = 32;

// Also strips a trailing carriage return, so a line read with "\r" at its end counts as blank.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Always returns at least one part: "" gives one empty string, and "A||B" gives "A", "" and "B".
// For "A|B" the bar is at 1, so "A" is pushed and start becomes 2; the next find gives npos and
// "B" is pushed.
std::vector<std::string> SplitBars(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    // With bar at npos the count is npos, which takes the rest of the text.
    parts.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

// The colour `step` of `steps` from `color` towards white (step 0 is `color`).
uint32_t Lighter(uint32_t color, int step, int steps) {
  // Only the three low bytes are blended; any top byte of `color` is dropped. A channel of 100 at
  // step 3 of 6 becomes 100 + 155*3/6 = 177, truncated by integer division; step == steps gives
  // 255.
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int channel = static_cast<int>((color >> shift) & 0xFF);
    const int lit = channel + (255 - channel) * step / steps;
    result |= static_cast<uint32_t>(lit) << shift;
  }
  return result;
}

// --- The note page ----------------------------------------------------------------

enum class TNote { None, AllAbove, Tight };

// True when every flag in High is set, and also when High holds no flags.
bool AllHigh(const TGraphRecord& graph) {
  return std::all_of(graph.High.begin(), graph.High.end(), [](bool high) { return high; });
}

// Bounds are inclusive and indexed by factor in graph order.
bool RawWithin(const TGraphRecord& graph, const std::array<std::pair<int, int>, 4>& ranges) {
  for (size_t f = 0; f < 4; ++f) {
    if (graph.Raw[f] < ranges[f].first || graph.Raw[f] > ranges[f].second) return false;
  }
  return true;
}

// When AllAbove is set the tight flags stay false, because ChooseNote returns before testing them.
struct TNoteChoice {
  bool AllAbove = false;
  bool TightI = false;
  bool TightII = false;
  bool Any() const { return AllAbove || TightI || TightII; }
};

// Only languages 0 and 12, instrument sets 1, 5 and 9 and respondents with DISC scores can get a
// note; for anything else every flag stays false and no note page prints.
TNoteChoice ChooseNote(const TQorReportBase& report) {
  TNoteChoice choice;
  const TRespondentScores& r = report.Respondent;
  const bool english = report.Language == 0 || report.Language == 12;
  const bool set = r.InstrumentSet == 1 || r.InstrumentSet == 5 || r.InstrumentSet == 9;
  if (!english || !set || !r.HasDisc) return choice;
  const TGraphRecord& one = r.Graphs.I();
  const TGraphRecord& two = r.Graphs.II();
  choice.AllAbove = AllHigh(one) || AllHigh(two);
  if (choice.AllAbove) return choice;
  // Both tight tests are made, so both can hold and PrintNotePage then prints both texts.
  choice.TightI = RawWithin(one, {{{6, 7}, {3, 4}, {4, 5}, {3, 4}}});
  choice.TightII = RawWithin(two, {{{5, 6}, {4, 5}, {6, 7}, {6, 7}}});
  return choice;
}

// A missing or blank option prints nothing and leaves the line position unchanged. Otherwise the
// text is personalised as a paragraph between 1000 and PageWidth - 1000, followed by one blank
// line.
void PrintNoteText(TQorReportBase& report, std::string_view key) {
  const std::optional<std::string_view> text = report.FindOption(key);
  if (!text || TrimView(*text).empty()) return;
  render::TBasePrinter& device = report.Device();
  report.UseFont(kBodyFontSlot);
  report.PrintParagraph(0, "", 1, device.PageWidth - 1000, std::string(*text), 1000);
  device.NewLine(1);
}

// The note page has its own margins of 1000 and its own footer, and it is finished before the
// title page starts. The title is the personalised NOTETITLE at Y 1000, followed by the
// respondent's full name.
void PrintNotePage(TQorReportBase& report, const TNoteChoice& note) {
  render::TBasePrinter& device = report.Device();
  device.StartPage();
  report.PrepareFooter();
  device.SetLeftMargin(1000);
  device.SetTopMargin(1000);
  device.SetRightMargin(device.PageWidth - 1000);
  report.UseFont(1);
  device.WriteCentered(report.PersonaliseString(report.GetOption("NOTETITLE", "")), 1000, 2);
  report.UseFont(kBodyFontSlot);
  device.WriteCentered(report.Person.FullName, device.Y, 3);
  if (note.AllAbove) {
    PrintNoteText(report, "NOTEA4");
  } else {
    if (note.TightI) PrintNoteText(report, "NOTET1");
    if (note.TightII) PrintNoteText(report, "NOTET2");
  }
  report.FinishPage();
}

// --- Layout lines -----------------------------------------------------------------

bool IsLayoutLine(std::string_view line) {
  // Matches anywhere in the line; "HPA4 " does not contain "HP ", so both patterns are tested.
  return line.find("HP ") != std::string_view::npos || line.find("HPA4 ") != std::string_view::npos;
}

// The body's layout block: the lines up to "]" when the body opens with one
// (a first line that is a layout line or "]"); otherwise nothing is read.
std::vector<std::string> ReadLayoutBlock(TCompressedTextFile& text) {
  std::vector<std::string> lines;
  // Saved so that a body without a layout block can be rewound and left untouched.
  const uint32_t start = text.Position();
  std::string first;
  while (!text.Eof()) {
    first = text.ReadLine();
    if (!TrimView(first).empty()) break;
  }
  const std::string_view opening = TrimView(first);
  // A first line of "]" alone is accepted; the loop below stops on it at once, giving an empty
  // block.
  if (opening.empty() || (!IsLayoutLine(first) && opening.front() != ']')) {
    text.Seek(start);
    return lines;
  }
  std::string line = first;
  while (true) {
    const std::string_view trimmed = TrimView(line);
    // The closing "]" line has been read from the text but is not kept in the block.
    if (!trimmed.empty() && trimmed.front() == ']') break;
    if (!trimmed.empty() && trimmed.front() == '+') {  // the next section: no "]"
      break;
    }
    lines.push_back(line);
    if (text.Eof()) break;
    line = text.ReadLine();
  }
  return lines;
}

// Whether a text block follows (the body is not over); its opening "[" line,
// when it has one, is passed over so that the block starts without a break.
bool AtTextBlock(TCompressedTextFile& text) {
  // Saved so that anything other than a "[" line is left unread for PrintTextBlock.
  const uint32_t at = text.Position();
  std::string next;
  while (!text.Eof() && TrimView(next).empty()) next = text.ReadLine();
  const std::string_view opening = TrimView(next);
  if (opening == "[") return true;
  text.Seek(at);
  // At the end of the text `next` stays empty, so the result is false. A line starting with '+'
  // opens the next section and also gives false.
  return !opening.empty() && opening.front() != '+';
}

// --- The name block ---------------------------------------------------------------

// Texts stand on their baseline: each line first moves down by its own font's
// line height. A line in the large name slot keeps a little room below, where
// its descent would touch a smaller line's ascent.
void WriteCenteredLine(TQorReportBase& report, int32_t slot, std::string_view text,
                       int32_t centre) {
  render::TBasePrinter& device = report.Device();
  report.UseFont(slot);
  // The move happens even for blank text, so an empty field still takes up its line.
  device.NewLine(1);
  if (!TrimView(text).empty()) device.WriteCenteredAt(text, centre, device.Y);
  if (slot == 5) device.NewLine(0.2);
}

// The trimmed first and last names are joined by one space only when both are present. A blank
// first name gives just the last name; two blanks give an empty string.
std::string ComparedName(const TComparedPerson& person) {
  std::string name = std::string(TrimView(person.FirstName));
  const std::string_view last = TrimView(person.LastName);
  if (!name.empty() && !last.empty()) name += ' ';
  name += last;
  return name;
}

// The first non-blank of `texts`.
std::string FirstOf(std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) {
    if (!TrimView(text).empty()) return std::string(text);
  }
  return {};
}

// Environment programs name what was compared. Records of kinds 3 to 9 have no
// names of their own: their side is the position (else the company). Kinds 3,
// 4 and 7 compare it with a second position, 5, 6, 8 and 9 with a person;
// other kinds have one side, a person or a job.
void PrintEnvironmentNames(TQorReportBase& report, int32_t centre) {
  render::TBasePrinter& device = report.Device();
  const TRespondentScores& r = report.Respondent;
  const TPersonLines& person = report.Person;
  const int kind = r.EnvironmentKind;
  // The heading comes from the option named after the kind: kind 4 reads "WETYPE4".
  WriteCenteredLine(report, 6,
                    report.PersonaliseString(report.GetOption("WETYPE" + std::to_string(kind), "")),
                    centre);
  device.NewLine(0.5);
  // These kinds fall back from the full name to the position and then the company.
  if (kind < 3 || kind > 9) {
    WriteCenteredLine(report, 5, FirstOf({person.FullName, person.Position, person.Company}),
                      centre);
    return;
  }
  WriteCenteredLine(report, 5, FirstOf({person.Position, person.Company, person.FullName}), centre);
  WriteCenteredLine(report, 7, report.GetOption("VS", "vs."), centre);
  const std::string name = ComparedName(r.Compared);
  // The second side is a position: its position, or else its company, goes in the large slot, with
  // the compared person's name beneath it when there is one.
  if (kind == 3 || kind == 4 || kind == 7) {
    WriteCenteredLine(report, 5, FirstOf({r.Compared.Position, r.Compared.Company}), centre);
    if (!name.empty()) WriteCenteredLine(report, 6, name, centre);
  } else {
    WriteCenteredLine(report, 5, name, centre);
    if (!TrimView(r.Compared.Position).empty())
      WriteCenteredLine(report, 6, r.Compared.Position, centre);
  }
}

// Moves to nameY and keeps X; every line is then centred on `centre`. Environment reports
// (instrument set 3) skip PREFOR. Programs 19 and 25 omit the company and position lines. The date
// always prints, and PREBY1 and PREBY2 each print in slot 5 when they are set.
void PrintNameBlock(TQorReportBase& report, int32_t nameY, int32_t centre) {
  render::TBasePrinter& device = report.Device();
  device.GotoXY(device.X, nameY);
  const bool environment = report.Respondent.InstrumentSet == 3;
  const std::string prefor = environment ? std::string() : report.GetOption("PREFOR", "");
  if (!prefor.empty()) {
    WriteCenteredLine(report, kBodyFontSlot, report.PersonaliseString(prefor), centre);
    device.NewLine(0.5);
  }
  if (environment) {
    PrintEnvironmentNames(report, centre);
  } else {
    WriteCenteredLine(report, 5, report.Person.FullName, centre);
    const int program = report.Respondent.Program;
    if (program != 19 && program != 25) {
      if (!TrimView(report.Person.Company).empty())
        WriteCenteredLine(report, 6, report.Person.Company, centre);
      if (!TrimView(report.Person.Position).empty())
        WriteCenteredLine(report, 6, report.Person.Position, centre);
    }
  }
  WriteCenteredLine(report, 7, report.Person.Date, centre);
  for (const char* key : {"PREBY1", "PREBY2"}) {
    const std::string line = report.GetOption(key, "");
    if (!line.empty()) WriteCenteredLine(report, 5, report.PersonaliseString(line), centre);
  }
}

// --- Logo, frame and foot ---------------------------------------------------------

void DrawCustomLogo(TQorReportBase& report, const std::string& name) {
  render::TBasePrinter& device = report.Device();
  // The size defaults to 1000 by 778. X defaults so that the logo ends 500 from the right edge,
  // and Y falls back to SECTIONHEADERBOXY and then to 500.
  const int32_t width = report.GetIntOption("CUSTOMLOGOWIDTH", 1000);
  const int32_t height = report.GetIntOption("CUSTOMLOGOHEIGHT", 778);
  const int32_t x = report.GetIntOption("CUSTOMLOGOX", device.PageWidth - width - 500);
  const int32_t y =
      report.GetIntOption("CUSTOMLOGOY", report.GetIntOption("SECTIONHEADERBOXY", 500));
  // Report texts name the file the Windows way ("System\\LOGO.BMP"), in any
  // letter case.
  const std::string file = platform::ResolvePath(report.Context.ProgramDir, name);
  // A picture the device cannot place is left out like a missing one: the
  // title page matters more than its logo.
  try {
    device.DrawImage(x, y, width, height, file);
  } catch (const std::exception& e) {
    // Clearing Aborted lets the rest of the title page print after a failed picture. The
    // PictureSkipped callback is optional.
    device.Aborted = false;
    if (report.Callbacks.PictureSkipped) report.Callbacks.PictureSkipped(file, e.what());
  }
}

// The built-in logo: a rising stair of four blocks in the lower right corner.
void DrawBuiltInLogo(TQorReportBase& report, uint32_t color) {
  render::TBasePrinter& device = report.Device();
  constexpr int32_t kBlock = 220;
  constexpr int32_t kGap = 40;
  const int32_t right = device.PageWidth - 800;
  const int32_t bottom = device.PageHeight - 800;
  for (int i = 0; i < 4; ++i) {
    // Heights are 220, 330, 440 and 550 for i = 0..3.
    const int32_t h = kBlock * (i + 1) / 2 + kBlock / 2;
    // The first block starts at right - 1000 and the last at right - 220, so the stair ends
    // exactly at `right`, with 40 between blocks.
    const int32_t x = right - (4 - i) * (kBlock + kGap) + kGap;
    // Lightening runs from 3/6 for the leftmost block down to 0 for the rightmost, which is the
    // full colour.
    device.FillRect(x, bottom - h, kBlock, h, Lighter(color, 3 - i, 6));
  }
}

// A vertical band beside the name box, lightening evenly towards white.
void DrawColourBand(TQorReportBase& report, const TTitleLayout& layout, uint32_t color) {
  render::TBasePrinter& device = report.Device();
  constexpr int32_t kBandWidth = 250;
  const int32_t top = layout.BoxY;
  // A BoxHeight of 0 or less still yields a band of 36 stripes, each 1 unit tall.
  const int32_t height = std::max(layout.BoxHeight, kColourBandSteps);
  for (int step = 0; step < kColourBandSteps; ++step) {
    // Each stripe's edges come from proportional integer division, so the stripes add up to
    // exactly `height`. With a height of 720 each stripe is 20.
    const int32_t y0 = top + height * step / kColourBandSteps;
    const int32_t y1 = top + height * (step + 1) / kColourBandSteps;
    // Each step reaches a little under the next, so that no seam shows.
    const int32_t overlap = step + 1 < kColourBandSteps ? 10 : 0;
    device.FillRect(layout.BandMargin, y0, kBandWidth, y1 - y0 + overlap,
                    Lighter(color, step, kColourBandSteps));
  }
}

void DrawDoubleFrame(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  device.SetPenColor(report.BoxColor);
  device.SetPen(0, 0);
  const int32_t top = report.GetIntOption("SECTIONHEADERBOXY", 500);
  // Two L-shaped rules, at x 500 and 550. Each runs down from the header box's Y to PageHeight -
  // inset, then right to PageWidth - 500, so both end at the same x.
  for (const int32_t inset : {500, 550}) {
    const int32_t bottom = device.PageHeight - inset;
    device.VertLine(inset, top, bottom - top);
    device.HorzLine(inset, bottom, device.PageWidth - 500 - inset);
  }
}

// Tag lines in slots 11..15 and the company line above them, from the foot of
// the page upwards.
void PrintFoot(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  struct TFootLine {
    int32_t Slot;
    std::string Text;
  };
  // Lines are collected in the order slogan, company, address, locale, phone, email. The slogan
  // prints whenever the tag prints and its text is not blank.
  std::vector<TFootLine> lines;
  const TTag& tag = report.Context.EffectiveTag;
  if (tag.Prints) {
    const std::pair<TTagLine, bool> wanted[] = {{TTagLine::Slogan, true},
                                                {TTagLine::Company, tag.PrintCompany},
                                                {TTagLine::Address, tag.PrintAddress},
                                                {TTagLine::Locale, tag.PrintLocale},
                                                {TTagLine::Phone, tag.PrintPhone},
                                                {TTagLine::Email, tag.PrintEmail}};
    for (const auto& [line, on] : wanted) {
      if (!on || TrimView(tag.Text(line)).empty()) continue;
      int32_t slot = 11;
      switch (line) {
        case TTagLine::Company:
          slot = 12;
          break;
        case TTagLine::Address:
        case TTagLine::Locale:
          slot = 13;
          break;
        case TTagLine::Phone:
          slot = 14;
          break;
        case TTagLine::Email:
          slot = 15;
          break;
        default:
          break;
      }
      lines.push_back({slot, tag.Text(line)});
    }
  }
  int32_t height = 0;
  // The block's height is the sum of each line's own font height, so the block ends exactly at
  // `foot`; the lines are then written downward from its top.
  for (const TFootLine& line : lines) {
    report.UseFont(line.Slot);
    height += device.LineHeight;
  }
  const int32_t foot = device.PageHeight - 700;
  int32_t y = foot - height;
  for (const TFootLine& line : lines) {
    report.UseFont(line.Slot);
    device.WriteCentered(line.Text, y, 0);
    y += device.LineHeight;
  }
  // The company line needs PrintCompanyLine and PRINTCOMP. PRINTCOMP defaults to the TITLEPAGE/CP
  // setting, which in turn defaults to factory constant 8.
  if (report.PrintCompanyLine &&
      report.GetBoolOption(
          "PRINTCOMP", report.Settings().ReadBool("TITLEPAGE", "CP",
                                                  report.KonstBool(kKonstTitleCompany, true)))) {
    report.UseFont(kBodyFontSlot);
    std::vector<std::string> parts = SplitBars(report.CompanyLine);
    // At most two bar-separated parts print; a blank second part is dropped, so one line is used
    // instead of two.
    if (parts.size() > 2) parts.resize(2);
    if (parts.size() == 2 && TrimView(parts[1]).empty()) parts.pop_back();
    int32_t cy = foot - height - 150 - report.GetIntOption("COMPOFFSETY", 0) -
                 static_cast<int32_t>(parts.size()) * device.LineHeight;
    for (const std::string& part : parts) {
      device.WriteCentered(part, cy, 0);
      cy += device.LineHeight;
    }
  }
}

void PrintQuote(TQorReportBase& report, int32_t rightX) {
  render::TBasePrinter& device = report.Device();
  std::array<std::string, 3> lines;
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = report.PersonaliseString(report.GetOption("QUOTELINE" + std::to_string(i + 1), ""));
  report.UseFont(kQuoteFontSlot);
  if (report.GetIntOption("QUOTESTYLE", 1) == 1) {
    device.NewLine(1);
    for (const std::string& line : lines) {
      if (line.empty()) continue;
      device.WriteRight(line, rightX, device.Y, 0);
      device.NewLine(1);
    }
    return;
  }
  std::string joined = lines[0];
  if (!joined.empty() && !lines[1].empty()) joined += ' ';
  joined += lines[1];
  const int32_t y = report.GetIntOption("QUOTEY", 5000);
  device.WriteCentered(joined, y, 1);
  if (!lines[2].empty()) {
    device.WriteRight(lines[2], rightX, device.Y, 0);
    device.NewLine(1);
  }
}

// Each bar-separated part of INTRO is personalised and centred between IntroLeft and introRight.
// The body's text block, if one follows, is then printed in slot 8, with INDENT deciding the
// first-line indent.
void PrintIntroduction(TQorReportBase& report, const TTitleLayout& layout, int32_t introRight) {
  render::TBasePrinter& device = report.Device();
  device.GotoXY(device.X, layout.IntroY);
  const std::string intro = report.GetOption("INTRO", "");
  if (!intro.empty()) {
    const int32_t centre = layout.IntroLeft + (introRight - layout.IntroLeft) / 2;
    for (const std::string& part : SplitBars(intro))
      WriteCenteredLine(report, kSubheadingFontSlot, report.PersonaliseString(part), centre);
    device.NewLine(1);
  }
  if (!AtTextBlock(report.Text)) return;
  report.UseFont(8);
  TTextBlockLayout block;
  block.FirstLineIndent = report.GetBoolOption("INDENT", false);
  block.LeftX = layout.IntroLeft;
  block.RightX = introRight;
  // An IntroSpacing of 0 or less means the layout left it unset, so single spacing is used.
  block.Spacing = layout.IntroSpacing > 0 ? layout.IntroSpacing : 1;
  report.PrintTextBlock(block);
}

}  // namespace

// "HP " lines apply to any paper, while "HPA4 " lines apply on A4 only. In each applicable line,
// every word of the form KEY=value whose key matches exactly sets that field, and later lines
// override earlier ones. "HP BY=2000 NY=2600" sets BoxY to 2000 and NameY to 2600; words without
// '=' and unknown keys are ignored.
void ApplyTitleLayoutLines(TTitleLayout& layout, const std::vector<std::string>& lines, bool a4) {
  const std::pair<std::string_view, int32_t TTitleLayout::*> keys[] = {
      {"BY", &TTitleLayout::BoxY},         {"BL", &TTitleLayout::BoxLeft},
      {"BH", &TTitleLayout::BoxHeight},    {"BW", &TTitleLayout::BoxWidth},
      {"NY", &TTitleLayout::NameY},        {"IY", &TTitleLayout::IntroY},
      {"IL", &TTitleLayout::IntroLeft},    {"IR", &TTitleLayout::IntroRight},
      {"IS", &TTitleLayout::IntroSpacing}, {"CBM", &TTitleLayout::BandMargin}};
  for (const std::string& line : lines) {
    const bool letter = line.find("HP ") != std::string::npos;
    const bool paperA4 = line.find("HPA4 ") != std::string::npos;
    if (!letter && !(paperA4 && a4)) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const size_t equals = word.find('=');
      if (equals == std::string::npos) continue;
      const std::string_view key = std::string_view(word).substr(0, equals);
      for (const auto& [name, field] : keys) {
        if (key == name) layout.*field = ParseInteger(std::string_view(word).substr(equals + 1));
      }
    }
  }
}

void PrintTitlePage(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  // The note page must finish before the title page starts, and an abort during it stops the title
  // page.
  const TNoteChoice note = ChooseNote(report);
  if (note.Any()) PrintNotePage(report, note);
  if (device.Aborted) return;

  TTitleLayout layout;
  // This must run before anything else reads the body, because it consumes the layout block at the
  // body's start.
  ApplyTitleLayoutLines(layout, ReadLayoutBlock(report.Text), device.PaperSize == kA4Paper);

  const bool logo = report.GetBoolOption(
      "FINAL_LOGO",
      report.Settings().ReadBool("TITLEPAGE", "LOGO", report.KonstBool(kKonstTitleLogo, true)));
  const bool fullWidth = report.GetBoolOption("HEADERFULLWIDTH", false);
  // Room for the logo is kept in the header only when a logo is drawn and the header is not full
  // width.
  const bool logoRoom = logo && !fullWidth;
  report.PageHeader(true, logoRoom);
  if (device.Aborted) return;

  const int32_t headerLeft = report.GetIntOption("SECTIONHEADERLEFTM", 500);
  const int32_t logoWidth = report.GetBoolOption("CUSTOMLOGO", false)
                                ? report.GetIntOption("CUSTOMLOGOWIDTH", 1000)
                                : 1000;
  // The right edge for the quote: with logo room and the default logo width of 1000 it is
  // PageWidth - 1700; without logo room the header's left margin is mirrored on the right.
  const int32_t headerRight =
      logoRoom ? device.PageWidth - 700 - logoWidth : device.PageWidth - headerLeft;

  const bool quote =
      report.Settings().ReadBool("TITLEPAGE", "QUOTE", report.KonstBool(kKonstTitleQuote, true));
  if (quote && !report.GetOption("QUOTELINE1", "").empty()) PrintQuote(report, headerRight);

  // The name box with the colour band beside it.
  const int32_t boxWidth =
      layout.BoxWidth > 0 ? layout.BoxWidth : device.PageWidth - 1000 - layout.BoxLeft;
  const int32_t headerStyle = report.GetIntOption("HEADERSTYLE", 0);
  // Without a positive height and width no box is drawn, but the names are still centred on where
  // it would be.
  if (layout.BoxHeight > 0 && boxWidth > 0) {
    device.SetPenColor(report.BoxColor);
    device.SetPen(0, 0);
    device.Rectangle(layout.BoxLeft, layout.BoxY, boxWidth, layout.BoxHeight);
  }
  // NameY comes first from the layout, then from the TITLEPAGE/NAMEY setting (defaulting to
  // factory constant 6), and finally 400 below the box top.
  int32_t nameY = layout.NameY;
  if (nameY <= 0)
    nameY =
        report.Settings().ReadInteger("TITLEPAGE", "NAMEY", report.KonstInt(kKonstTitleNameY, 0));
  if (nameY <= 0) nameY = layout.BoxY + 400;
  PrintNameBlock(report, nameY, layout.BoxLeft + boxWidth / 2);

  // Runs after the name block, so any text block in the body is read only after the layout block.
  const int32_t introRight = layout.IntroRight > 0 ? layout.IntroRight : device.PageWidth - 1000;
  PrintIntroduction(report, layout, introRight);

  if (logo) {
    const std::string custom = std::string(TrimView(report.GetOption("CUSTOMLOGOBMP", "")));
    // A custom logo replaces both the colour band and the built-in logo. CUSTOMLOGO without a file
    // name falls back to the built-in ones.
    if (report.GetBoolOption("CUSTOMLOGO", false) && !custom.empty()) {
      DrawCustomLogo(report, custom);
    } else {
      // "LOGOBLUE" keeps the built-in logo in its blue whatever the box colour.
      const uint32_t logoColor =
          report.Settings().ReadBool("REPORT_OPTIONS", "LOGOBLUE", false) && device.ColorOutput
              ? kLogoBlue
              : report.BoxColor;
      DrawColourBand(report, layout, logoColor);
      DrawBuiltInLogo(report, logoColor);
    }
  }
  // Header styles 3 and 4 draw no double frame.
  if (headerStyle != 3 && headerStyle != 4) DrawDoubleFrame(report);
  PrintFoot(report);
  report.FinishPage();
}

// --- Descriptors ------------------------------------------------------------------

int DescriptorRow(int position) {
  // A position of 50 gives the mid row, and any other position gives at least one row away from
  // it. With a mid row of 18 and 34 rows: 75 gives lround(8.5) = 9 steps, so row 9; 51 rounds to 0
  // steps and is clamped to row 17; 0 gives 16 steps, so row 34.
  position = std::clamp(position, 0, 100);
  if (position == 50) return kDescriptorMidRow;
  if (position > 50) {
    const int above = kDescriptorMidRow - 1;  // rows 1..17
    const int steps = static_cast<int>(std::lround((position - 50) * above / 50.0));
    return kDescriptorMidRow - std::clamp(steps, 1, above);
  }
  const int below = kDescriptorRows - kDescriptorMidRow;  // rows 19..34
  const int steps = static_cast<int>(std::lround((50 - position) * below / 50.0));
  return kDescriptorMidRow + std::clamp(steps, 1, below);
}

// Takes the factor as 1..4, and any other value gives an empty row. Each count's row comes from
// its graph II plot position, with 0 where there is none.
std::vector<int> DescriptorCountRow(int factor) {
  std::vector<int> row;
  if (factor < 1 || factor > 4) return row;
  const int counts = kDescriptorCounts[static_cast<size_t>(factor - 1)];
  for (int count = 0; count < counts; ++count) {
    const std::optional<int> position = Disc::PlotPosition(2, factor, count);
    row.push_back(position ? DescriptorRow(*position) : 0);
  }
  return row;
}

namespace {

// Rows is indexed by count, and Words by row - 1, one word per row.
struct TDescriptorColumn {
  std::vector<int> Rows;  // row of each count
  std::vector<std::string> Words;
};

// Light fills (a yellow) carry black writing, dark ones white.
bool IsLight(uint32_t color) {
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  // The weights add to 1000, so the threshold is a weighted brightness of 160 out of 255. White
  // gives 255000 and is light; pure red in the low byte gives 76245 and is dark.
  return 299 * r + 587 * g + 114 * b > 160000;
}

// About the height of a capital of the current font: a baseline that far
// below a row's middle centres the word on the row.
int32_t CapHeight(const render::TBasePrinter& device) {
  // A line height of 200 gives 120.
  return device.LineHeight * 3 / 5;
}

// The row numbers sit on one line after the '[' marker. Exactly kDescriptorRows lines follow as
// words, blank ones included, so the next column's marker search starts right after them.
TDescriptorColumn ReadDescriptorColumn(TCompressedTextFile& text) {
  TDescriptorColumn column;
  text.SkipToMarker('[', 1);
  std::istringstream numbers(text.ReadLine());
  std::string number;
  while (numbers >> number) column.Rows.push_back(ParseInteger(number));
  for (int i = 0; i < kDescriptorRows; ++i) column.Words.emplace_back(TrimView(text.ReadLine()));
  return column;
}

}  // namespace

void PrintDescriptors(TQorReportBase& report) {
  // Without DISC scores nothing is read from the text and no page is started.
  if (!report.Respondent.HasDisc) return;
  render::TBasePrinter& device = report.Device();
  report.PageHeader(true, false);
  if (device.Aborted) return;

  constexpr int32_t kPitch = 1750;
  constexpr int32_t kTotalWidth = 6800;
  // Four columns 1750 apart, each 1550 wide and centred as a group; a page width of 8500 puts the
  // first column at 850.
  constexpr int32_t kColumnWidth = kTotalWidth - 3 * kPitch;
  constexpr int32_t kHeadingHeight = 330;
  const int32_t left = (device.PageWidth - kTotalWidth) / 2;

  // Colour needs a colour device, REPORTINCOLOR and DESCRIPTORS/COLOR. Shading applies only when
  // colour does not.
  const bool colour =
      device.ColorOutput && report.Settings().ReadBool("REPORT_OPTIONS", "REPORTINCOLOR", true) &&
      report.Settings().ReadBool("DESCRIPTORS", "COLOR", report.KonstBool(kKonstDesColor, true));
  const bool shaded =
      report.Settings().ReadBool("DESCRIPTORS", "SHADED", report.KonstBool(kKonstDesShaded, true));
  const std::string letters = report.DiscLetters(report.Language);
  const char* const subheads[] = {"DSUBHEAD", "ISUBHEAD", "SSUBHEAD", "CSUBHEAD"};

  // A smaller copy of the body font for the 34 rows.
  // Slot 19 is never configured; it is lent to the words and given back.
  constexpr size_t kWordSlot = 19;
  const render::TFontSpec spareFont = device.Fonts[kWordSlot];
  render::TFontSpec wordFont = device.Fonts[kBodyFontSlot];
  // The body size is capped at 9 points; an unset or non-positive size becomes 9.
  wordFont.Size = std::min<int32_t>(wordFont.Size > 0 ? wordFont.Size : 9, 9);
  device.Fonts[kWordSlot] = wordFont;

  const int32_t headingTop = device.Y + 100;
  const int32_t rowsTop = headingTop + kHeadingHeight + 120;
  // The rows share what the page has left above room for a few lines of
  // closing text; a word font of 9 points stays readable down to 125.
  report.UseFont(kBodyFontSlot);
  const int32_t closingRoom = 150 + 6 * device.LineHeight;
  // With BottomMargin at 10500, rowsTop at 2000 and closingRoom at 1350, the share is 7150 / 34 =
  // 210, which is clamped to 190.
  const int32_t rowHeight =
      std::clamp((device.BottomMargin - rowsTop - closingRoom) / kDescriptorRows, 125, 190);
  // The vertical middle of the mid row; both the midline and the region frames meet there.
  const int32_t midY = rowsTop + (kDescriptorMidRow - 1) * rowHeight + rowHeight / 2;

  for (int f = 0; f < 4; ++f) {
    const TDescriptorColumn column = ReadDescriptorColumn(report.Text);
    const int32_t x = left + f * kPitch;
    const uint32_t factorColor = colour ? report.FactorColor("DESCRIPTORS", f) : render::kBlack;

    // The boxed heading.
    const bool filled = colour || shaded;
    if (filled) {
      device.FillRect(x, headingTop, kColumnWidth, kHeadingHeight,
                      colour ? factorColor : report.ShadeColor);
    }
    device.SetPenColor(colour ? factorColor : report.BoxColor);
    device.SetPen(1, 0);
    device.Rectangle(x, headingTop, kColumnWidth, kHeadingHeight);
    report.UseFont(kSubheadingFontSlot);
    const uint32_t saved = device.TextColor;
    device.SetTextColor(colour && !IsLight(factorColor) ? render::kWhite : render::kBlack);
    // The heading's fallback is one letter per factor, taken from DiscLetters when it has exactly
    // four characters, else from "DISC".
    const std::string fallback(1,
                               letters.size() == 4 ? letters[static_cast<size_t>(f)] : "DISC"[f]);
    const std::string heading = report.PersonaliseString(report.GetOption(subheads[f], fallback));
    device.WriteCenteredAt(heading, x + kColumnWidth / 2,
                           headingTop + (kHeadingHeight + CapHeight(device)) / 2);
    device.SetTextColor(saved);

    // The words; the 18th stands for the midline.
    report.UseFont(static_cast<int32_t>(kWordSlot));
    for (int row = 1; row <= kDescriptorRows; ++row) {
      // The mid row's word is not printed, because the midline takes its place.
      if (row == kDescriptorMidRow) continue;
      const std::string& word = column.Words[static_cast<size_t>(row - 1)];
      const int32_t y = rowsTop + (row - 1) * rowHeight + (rowHeight + CapHeight(device)) / 2;
      device.WriteCenteredAt(word, x + kColumnWidth / 2, y);
    }

    // The region from the natural count's row to the midline. A count the
    // text's row does not reach frames nothing.
    const int32_t count = report.Respondent.Graphs.II().Raw[static_cast<size_t>(f)];
    if (count < 0 || static_cast<size_t>(count) >= column.Rows.size()) continue;
    const int row = column.Rows[static_cast<size_t>(count)];
    if (row < 1 || row > kDescriptorRows || row == kDescriptorMidRow) continue;
    const int32_t rowTop = rowsTop + (row - 1) * rowHeight;
    // A row above the midline is framed from its top down to midY; a row below, from midY down to
    // its bottom. Either way the frame is inset 60 on each side.
    const int32_t top = row < kDescriptorMidRow ? rowTop : midY;
    const int32_t bottom = row < kDescriptorMidRow ? midY : rowTop + rowHeight;
    device.SetPenColor(colour ? factorColor : render::kBlack);
    device.SetPen(1, 0);
    device.Rectangle(x + 60, top, kColumnWidth - 120, bottom - top);
  }

  // The midline across the columns.
  device.SetPenColor(report.BoxColor);
  device.SetPen(1, 0);
  device.HorzLine(left, midY, kTotalWidth);
  device.SetPen(0, 0);

  // Restores the slot's original font so that later pages see it unchanged.
  device.Fonts[kWordSlot] = spareFont;

  // The closing text under the columns.
  if (AtTextBlock(report.Text)) {
    // The closing text starts 150 below the last row, breaking pages as needed and repeating the
    // header on each new page.
    device.GotoXY(1, rowsTop + kDescriptorRows * rowHeight + 150);
    report.UseFont(kBodyFontSlot);
    TTextBlockLayout block;
    block.LeftX = left;
    block.RightX = left + kTotalWidth;
    block.PageBreakCheck = true;
    block.RepeatHeader = true;
    block.BottomRules = true;
    report.PrintTextBlock(block);
  }
  // The bottom rules are drawn whether or not closing text followed.
  report.DrawBottomRules();
  report.FinishPage();
}

}  // namespace report
