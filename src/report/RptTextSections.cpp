/*
 * Prints report sections whose text is read forward through report.Text, a marker-delimited text
 * file, with the choices made from the respondent's graph values and the report's options. The
 * zone helpers map a raw factor value to a text block through per-factor bound tables, and
 * ChallengeStyle swaps style numbers. Shared helpers read lists up to a "]" line, write at a fixed
 * x position and close pages with bottom rules. Each section printer other than PrintBulletItem
 * starts with a page header and ends by finishing its page. Because the text is read only forward,
 * the order of SkipToMarker and read calls in each printer must match the layout of the text.
 */
#include "report/RptTextSections.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "render/BasePrinter.h"
#include "report/RptBase.h"
#include "report/RptStatements.h"
#include "report/TextPers.h"
#include "report/TextU.h"

namespace report {

namespace {

// The highest raw value of each zone, in the zone order the table lists.
using TZoneBounds = std::array<int32_t, 6>;

// Natural zones run 1..6 with rising raw values.
constexpr std::array<TZoneBounds, 4> kNaturalBounds = {{
    {1, 3, 5, 8, 12, 24},  // D
    {1, 3, 4, 6, 8, 24},   // I
    {2, 4, 6, 8, 10, 24},  // S
    {2, 4, 6, 8, 10, 24},  // C
}};

// Adapted zones run 6..1 with rising raw values.
constexpr std::array<TZoneBounds, 4> kAdaptedBounds = {{
    {2, 4, 6, 8, 12, 24},  // D
    {1, 2, 3, 4, 7, 24},   // I
    {1, 3, 4, 6, 9, 24},   // S
    {1, 2, 3, 4, 6, 24},   // C
}};

// 1-based index of the first bound at or above `raw`; 0 off the table.
int BoundIndex(const std::array<TZoneBounds, 4>& table, int factor, int32_t raw) {
  if (factor < 0 || factor > 3 || raw < 0) return 0;
  const TZoneBounds& bounds = table[static_cast<size_t>(factor)];
  // For natural D with raw 4, the first bound at or above 4 is 5 at index 2, giving 3. Raw 25
  // exceeds the last bound, 24, and gives 0.
  for (size_t i = 0; i < bounds.size(); ++i) {
    if (raw <= bounds[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

int NaturalZone(int factor, int32_t raw) {
  return BoundIndex(kNaturalBounds, factor, raw);
}

int AdaptedZone(int factor, int32_t raw) {
  const int index = BoundIndex(kAdaptedBounds, factor, raw);
  // Adapted zones count down, so index 1 becomes zone 6 and index 6 becomes zone 1. Adapted D with
  // raw 4 matches bound 4 at index 2, giving zone 5; off the table stays 0.
  return index == 0 ? 0 : 7 - index;
}

int AdaptedBlock(int32_t positionI, int32_t positionII, int adaptedZone, int naturalZone) {
  // Block 1 covers graph positions within 10 of each other, or equal zones. Otherwise the adapted
  // zone picks block 2..7, and an off-table zone 0 also gives block 1.
  if (std::abs(positionI - positionII) <= 10 || adaptedZone == naturalZone) return 1;
  return adaptedZone + 1;
}

int32_t ChallengeStyle(int32_t style) {
  // The ranges 1..4 and 5..8 swap: 3 becomes 7 and 6 becomes 2. Any other value, including 0,
  // passes through unchanged.
  if (style >= 1 && style <= 4) return style + 4;
  if (style >= 5 && style <= 8) return style - 4;
  return style;
}

// --- Shared layout ------------------------------------------------------------

namespace {

// Fixed right edge for the comment tips, perception and flex pages, independent of the page width.
constexpr int32_t kRightEdge = 7000;
constexpr int32_t kBulletGap = 200;  // from the bullet to its text

// The lines up to the next "]" line (which is read too). A "[" line before
// the first item is the list's opening and is passed over. Running out of
// text is a broken section, not an empty list.
std::vector<std::string> ReadListLines(TCompressedTextFile& text) {
  std::vector<std::string> lines;
  for (;;) {
    // Eof is taken before the read, so a final "]" line still closes the list; a last line that is
    // not "]" throws instead of returning a partial list.
    const bool atEnd = text.Eof();
    std::string line = text.ReadLine();
    if (!line.empty() && line.front() == ']') return lines;
    if (atEnd) throw EInOutError("EOF");
    // Only a "[" line before any item is passed over; one that follows an item is kept as an item.
    if (lines.empty() && !line.empty() && line.front() == '[') continue;
    lines.push_back(std::move(line));
  }
}

// A line read where the text must go on.
std::string ReadTextLine(TCompressedTextFile& text) {
  if (text.Eof()) throw EInOutError("EOF");
  return text.ReadLine();
}

void FinishSectionPage(TQorReportBase& report) {
  report.DrawBottomRules();
  report.FinishPage();
}

// Finishes the current page, starts the next one with the non-first header, and moves down
// `linesAfter` lines.
void NewPageWithHeader(TQorReportBase& report, int32_t linesAfter) {
  FinishSectionPage(report);
  report.PageHeader(false, false);
  report.Device().NewLine(linesAfter);
}

// Text at x, even left of the device's left margin (which would push it
// right).
void WriteAtX(render::TBasePrinter& device, int32_t x, std::string_view text) {
  // Lowers LeftMargin only for this one write and then restores it, so later lines keep the
  // device's margin.
  const int32_t leftMargin = device.LeftMargin;
  device.LeftMargin = std::min(leftMargin, x);
  device.GotoXY(x, device.Y);
  device.WriteText(text);
  device.LeftMargin = leftMargin;
}

int32_t LinesLeft(render::TBasePrinter& device) {
  // A zero or negative line height counts as no room, which makes the callers' LinesLeft checks
  // start a new page.
  if (device.LineHeight <= 0) return 0;
  return (device.BottomMargin - device.Y) / device.LineHeight;
}

// All section text blocks share spacing 1 and these page-break settings, so a block that runs past
// the bottom continues on a new page with its header and rules.
TTextBlockLayout TextBlockAt(int32_t leftX, int32_t rightX, bool firstLineIndent) {
  TTextBlockLayout layout;
  layout.FirstLineIndent = firstLineIndent;
  layout.LeftX = leftX;
  layout.RightX = rightX;
  layout.Spacing = 1.0;
  layout.PageBreakCheck = true;
  layout.RepeatHeader = true;
  layout.BottomRules = true;
  return layout;
}

}  // namespace

void PrintBulletItem(TQorReportBase& report, int32_t gap, int32_t rightX, std::string_view text,
                     int32_t leftX) {
  render::TBasePrinter& device = report.Device();
  // Languages 17 and 18 use "*" with 0 as the fourth argument, in place of the single-byte bullet
  // character with 4.
  const bool doubleByte = report.Language == 17 || report.Language == 18;
  // The label goes where it belongs even when the line has already begun.
  device.GotoXY(leftX - gap, device.Y);
  // The bullet sits `gap` to the left of the item text, which starts at leftX.
  PrintHangingItem(report, -gap, doubleByte ? "*" : "\x95", doubleByte ? 0 : 4, 1, rightX, text,
                   leftX);
}

namespace {

// The heading of one half of a factor in the language 4 (or NSUBFLG) layout:
// at 800 with a text block at 800 under it, or centred with the next line of
// the text as a centred subtitle.
void PrintSubtitledHeading(TQorReportBase& report, const std::string& heading, bool centred) {
  render::TBasePrinter& device = report.Device();
  // Both forms consume text: the centred form reads one more line as the subtitle, and the left
  // form prints the next text block under the heading.
  if (centred) {
    device.WriteCentered(heading, device.Y, 1);
    device.WriteCentered(report.PersonaliseString(ReadTextLine(report.Text)), device.Y, 2);
    return;
  }
  WriteAtX(device, 800, heading);
  device.NewLine(1);
  report.PrintTextBlock(TextBlockAt(800, device.PageWidth - 1000, false));
}

}  // namespace

// --- NASTYLE -----------------------------------------------------------------------

void PrintNaStyle(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  const TGraphRecord& adapted = report.Respondent.Graphs.I();
  const TGraphRecord& natural = report.Respondent.Graphs.II();
  const bool german = report.Language == 4;
  // The subtitled layout applies to language 4 or when NSUBFLG is set. SUBCENTERFLG chooses its
  // centred form, except for the adapted heading in language 4, which is always left-aligned.
  const bool subtitled = german || report.GetBoolOption("NSUBFLG", false);
  const bool subCentred = report.GetBoolOption("SUBCENTERFLG", false);
  const int32_t rightX = device.PageWidth - 1000;

  report.PageHeader(true, false);
  device.NewLine(3);
  for (int factor = kFactorD; factor <= kFactorC; ++factor) {
    const size_t f = static_cast<size_t>(factor);
    // S always starts a new page; in language 4, any factor also starts one when fewer than 8
    // lines remain.
    if (factor == kFactorS || (german && LinesLeft(device) < 8)) NewPageWithHeader(report, 3);

    // Each factor's part opens at the next '|' marker with its natural and adapted headings as the
    // first two lines. Both are read before the natural text so that the read position reaches the
    // zone blocks.
    text.SkipToMarker('|', 1);
    const std::string naturalHeading = report.PersonaliseString(ReadTextLine(text));
    const std::string adaptedHeading = report.PersonaliseString(ReadTextLine(text));
    if (subtitled) {
      PrintSubtitledHeading(report, naturalHeading, subCentred);
    } else {
      device.WriteCentered(naturalHeading, device.Y, 2);
    }
    const int zoneN = NaturalZone(factor, natural.Raw[f]);
    // Off the table there is no text to choose; the heading stands alone.
    if (zoneN > 0) {
      text.SkipToMarker('[', zoneN);
      report.PrintTextBlock(TextBlockAt(1000, rightX, true));
    }
    device.NewLine(1);

    // The factor's adapted text starts at the following '|' marker.
    text.SkipToMarker('|', 1);
    if (german) {
      PrintSubtitledHeading(report, adaptedHeading, false);
    } else if (subtitled) {
      PrintSubtitledHeading(report, adaptedHeading, subCentred);
    } else {
      device.WriteCentered(adaptedHeading, device.Y, 2);
    }
    const int zoneA = AdaptedZone(factor, adapted.Raw[f]);
    // Unlike the natural text, the adapted text always prints, because AdaptedBlock returns at
    // least 1 even when the zone is off the table.
    text.SkipToMarker('[', AdaptedBlock(adapted.Position[f], natural.Position[f], zoneA, zoneN));
    report.PrintTextBlock(TextBlockAt(1000, rightX, true));
    device.NewLine(1);
  }
  FinishSectionPage(report);
}

// --- COMMTIPS ----------------------------------------------------------------------

void PrintCommTips(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  // Each step adds one line plus 150 more units of space.
  auto step = [&] {
    device.NewLine(1);
    device.MoveBy(0, 150);
  };
  auto paragraphAndList = [&](int32_t paragraphX) {
    report.PrintParagraph(0, "", 1, kRightEdge, ReadTextLine(text), paragraphX);
    step();
    for (const std::string& item : ReadListLines(text)) {
      PrintBulletItem(report, kBulletGap, kRightEdge, item, 1400);
      step();
    }
  };

  report.PageHeader(true, false);
  device.NewLine(2);
  // Each of the four groups prints two paragraph-and-list pairs, with the first paragraph at 750
  // and the second at 1000; every list item is bulleted at 1400.
  for (int group = 1; group <= 4; ++group) {
    paragraphAndList(750);
    paragraphAndList(1000);
    // A page can break only after group 2: with fewer than 30 lines left, groups 3 and 4 move to a
    // new page.
    if (group == 2 && LinesLeft(device) < 30) NewPageWithHeader(report, 3);
  }
  FinishSectionPage(report);
}

// --- PERCEPT, PERCEPTCHALL ---------------------------------------------------------

void PrintPerception(TQorReportBase& report, bool challenge) {
  constexpr int32_t kLeadInX = 750;
  constexpr size_t kMaxWords = 8;
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  // STR1 is the title, STR2 and STR3 are the lead-ins of parts 1 and 2, and STR4..STR6 are the
  // paragraphs of parts 1..3.
  auto option = [&](int n) { return report.GetOption("STR" + std::to_string(n), ""); };

  report.PageHeader(true, false);
  device.WriteCentered(report.PersonaliseString(option(1)), device.Y, 3);

  int32_t style = report.Respondent.Graphs.II().Style1;
  if (challenge) style = ChallengeStyle(style);
  // Style picks the '|' section, with a minimum of the first one. Only the first '[' is skipped
  // here; the later parts rely on ReadListLines passing over their opening "[" line.
  text.SkipToMarker('|', std::max(style, 1));
  text.SkipToMarker('[', 1);
  for (int part = 1; part <= 3; ++part) {
    if (part <= 2) {
      // Saves the current font so the paragraph that follows is not printed in the subheading
      // font.
      const int32_t slot = device.FontIndex;
      report.UseFont(kSubheadingFontSlot);
      WriteAtX(device, kLeadInX, report.PersonaliseString(option(part + 1)));
      device.NewLine(1);
      // Language 5 adds a fixed centred line under the second lead-in.
      if (part == 2 && report.Language == 5) {
        device.WriteCentered("(Comment les autres vous per\xE7oivent)", device.Y, 1);
      }
      report.UseFont(slot);
    }
    report.PrintParagraph(0, "", 1, kRightEdge, option(part + 3), kLeadInX);
    device.NewLine(2);
    std::vector<std::string> words = ReadListLines(text);
    // Shows at most eight words, two per row at x 1000 and 3750; five words give three rows, the
    // last holding one word.
    if (words.size() > kMaxWords) words.resize(kMaxWords);
    for (size_t row = 0; row * 2 < words.size(); ++row) {
      WriteAtX(device, 1000, report.PersonaliseString(words[row * 2]));
      if (row * 2 + 1 < words.size()) {
        WriteAtX(device, 3750, report.PersonaliseString(words[row * 2 + 1]));
      }
      device.NewLine(1);
    }
    device.NewLine(1);
  }
  // Program 79 adds the text block that follows the next '=' marker.
  if (report.Respondent.Program == 79) {
    text.SkipToMarker('=', 1);
    report.PrintTextBlock(TextBlockAt(kLeadInX, kRightEdge, false));
  }
  FinishSectionPage(report);
}

// --- SITSTRAT ----------------------------------------------------------------------

void PrintSitStrat(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  report.PageHeader(true, false);
  device.NewLine(4);
  // Prints seven rows built from the SEC<n>LEFT and SEC<n>RIGHT options, with the left column from
  // 900 to 3500 and the right column from 4000 to 7100.
  for (int row = 1; row <= 7; ++row) {
    const std::string key = "SEC" + std::to_string(row);
    const int32_t top = device.Y;
    // Rules are drawn only for the first row, 100 units below its top.
    if (row == 1) {
      device.SetPen(1, 0);
      device.HorzLine(900, top + 100, 2600);
      device.HorzLine(4000, top + 100, 3100);
      device.SetPen(0, 0);
    }
    device.GotoXY(900, top);
    report.PrintParagraph(0, "", 1, 3500, report.GetOption(key + "LEFT", ""), 900);
    // The left column's end is kept because printing the right column moves Y; the next row then
    // starts below whichever column ran longer.
    const int32_t leftBottom = device.Y;
    device.GotoXY(4000, top);
    report.PrintParagraph(0, "", 1, 7100, report.GetOption(key + "RIGHT", ""), 4000);
    device.GotoXY(1, std::max(leftBottom, device.Y));
    device.NewLine(2);
  }
  FinishSectionPage(report);
}

// --- FLEX --------------------------------------------------------------------------

void PrintFlex(TQorReportBase& report) {
  constexpr int32_t kMargin = 1000;
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  const int32_t leftMargin = device.LeftMargin;
  // Graph II's TopAbove picks the '|' section, with a minimum of the first one; its four pages
  // then read consecutive '[' blocks.
  text.SkipToMarker('|', std::max(report.Respondent.Graphs.II().TopAbove, 1));
  for (int page = 1; page <= 4; ++page) {
    report.PageHeader(page == 1, false);
    // LeftMargin is set after the header on every page and restored once that page is finished.
    device.LeftMargin = kMargin;
    device.NewLine(3);
    report.UseFont(kSubheadingFontSlot);
    device.WriteCentered(report.PersonaliseString(report.GetOption("SUBHEAD", "")), device.Y, 2);
    report.UseFont(kBodyFontSlot);
    text.SkipToMarker('[', 1);
    for (int group = 1; group <= 3; ++group) {
      // Group 1 takes the page's FACTOR<page>SUBHEAD heading, while groups 2 and 3 take
      // SEC2SUBHEAD and SEC3SUBHEAD on every page.
      const std::string key = group == 1 ? "FACTOR" + std::to_string(page) + "SUBHEAD"
                                         : "SEC" + std::to_string(group) + "SUBHEAD";
      report.PrintParagraph(0, "", 1, kRightEdge, report.GetOption(key, ""), kMargin);
      device.NewLine(2);
      for (const std::string& item : ReadListLines(text)) {
        PrintBulletItem(report, kBulletGap, kRightEdge, item, kMargin + 500);
        device.NewLine(1);
      }
      device.NewLine(1);
    }
    FinishSectionPage(report);
    device.LeftMargin = leftMargin;
  }
}

// --- INTRO -------------------------------------------------------------------------

void PrintIntro(TQorReportBase& report, bool quoteSetting) {
  render::TBasePrinter& device = report.Device();
  const int32_t rightX = device.PageWidth - 1000;
  // INDENT moves only the first line of each paragraph 300 units to the right.
  const int32_t indent = report.GetBoolOption("INDENT", false) ? 300 : 0;
  const int32_t spacing = report.GetIntOption("LINESPACING", 1);

  report.PageHeader(true, false);
  // RETURNSATTOP lines, plus three more, separate the header from the first paragraph.
  device.NewLine(report.GetIntOption("RETURNSATTOP", 2));
  device.NewLine(3);
  report.UseFont(8);

  auto paragraph = [&](const std::string& key) {
    const std::string body = PersonaliseParagraph(report.GetOption(key, ""), report.Names);
    // The paragraph writer indents only a label, so the first line starts
    // at its indent by position.
    device.GotoXY(1000 + indent, device.Y);
    device.WriteParagraph(0, "", 1000, body.c_str(), rightX, spacing);
    // Line spacing of 2 or more leaves three lines after a paragraph; otherwise two.
    device.NewLine(spacing >= 2 ? 3 : 2);
  };

  if (report.GetBoolOption("NEWSTYLE", false)) {
    for (const char* key : {"PAR1", "PAR2", "PAR3"}) paragraph(key);
    for (int n = 1; n <= 4; ++n) {
      const std::string item = report.GetOption("BULLET" + std::to_string(n), "");
      // A bullet without text would stand alone on its line.
      if (item.empty()) continue;
      PrintBulletItem(report, kBulletGap, rightX, item, 1350);
      device.NewLine(2);
    }
    paragraph("PAR4");
  } else {
    // Without NEWSTYLE the paragraphs are OLDPAR1..OLDPARn, with n taken from OLDINTROPARS (2 by
    // default); zero or less prints none.
    const int32_t count = report.GetIntOption("OLDINTROPARS", 2);
    for (int32_t n = 1; n <= count; ++n) paragraph("OLDPAR" + std::to_string(n));
  }

  // Quotes print only when both the PRINTQUOTES option and the caller's setting allow them.
  if (report.GetBoolOption("PRINTQUOTES", false) && quoteSetting) {
    report.UseFont(kQuoteFontSlot);
    // Quotes are right-aligned starting 800 units above the bottom margin. y advances even for an
    // empty QUOTE1, so QUOTE2 keeps its own line.
    int32_t y = device.BottomMargin - 800;
    for (const char* key : {"QUOTE1", "QUOTE2"}) {
      const std::string quote = report.PersonaliseString(report.GetOption(key, ""));
      if (!quote.empty()) device.WriteRight(quote, rightX, y, 0);
      y += device.LineHeight;
    }
  }
  FinishSectionPage(report);
}

}  // namespace report
