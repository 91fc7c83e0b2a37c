/*
 * Prints the behavioural sections built from statements chosen in the report text. Each section
 * moves report.Text to the block of a graph's style with SkipToMarker, turns the respondent's
 * scores into a code reading and a seeded selection rule, and lets SelectStatements or
 * SelectByCodes pick the statements. It then lays them out on the device, opening pages with
 * PageHeader and closing them with FinishPage. The text is read strictly forward, so every skip
 * and read must happen in the order shown. GENCHAR flows its statements word by word inside its
 * own margins and puts the caller's margins back when it is done.
 */
#include "report/RptSections.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "render/BasePrinter.h"
#include "report/RptBase.h"
#include "report/RptStatements.h"
#include "report/TextLine.h"
#include "report/TextPers.h"

namespace report {

namespace {

// Languages 17 and 18 join words without blanks, and GenCharStatement keeps their statements as
// written.
bool DoubleByte(int language) {
  return language == 17 || language == 18;
}

// Upper case of a letter in the single-byte code pages the name rule meets.
char UpperLetter(char c) {
  // ASCII 'a'..'z' and the bytes 0xE0..0xFE other than 0xF7 move down by 0x20, so 'e' (0x65)
  // becomes 'E' (0x45) and 0xE9 becomes 0xC9; every other byte comes back unchanged.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 0x20);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 0x20);
  return c;
}

// True when the statement opens with the name marker or the possessive marker; an empty statement
// never does.
bool BeginsWithName(std::string_view statement) {
  return !statement.empty() &&
         (statement.front() == kNameMarker || statement.front() == kPossessiveMarker);
}

// SEEDNO defaults to 1; GENCHAR adds the paragraph index to it.
int32_t SeedNo(const TQorReportBase& report) {
  return report.GetIntOption("SEEDNO", 1);
}

// Widened to 64 bits so that Y plus many line heights cannot overflow; with Y 9000, LineHeight 200
// and 4 lines the test is 9800 against BottomMargin.
bool Fits(const render::TBasePrinter& device, int32_t lines) {
  return int64_t{device.Y} + int64_t{lines} * device.LineHeight <= device.BottomMargin;
}

// Lines up to the next one starting with "]"; the end of the text is an
// error, not an endless block.
std::vector<std::string> ReadUpToClose(TCompressedTextFile& text) {
  std::vector<std::string> lines;
  for (;;) {
    if (text.Eof()) throw EInOutError("EOF");
    std::string line = text.ReadLine();
    // The closing "]" line is consumed but not returned, so the next read starts after the block.
    if (!line.empty() && line.front() == ']') return lines;
    lines.push_back(std::move(line));
  }
}

std::string ReadRecordLine(TCompressedTextFile& text) {
  if (text.Eof()) throw EInOutError("EOF");
  return text.ReadLine();
}

// The record is read as title, description, a second description or a "]" placeholder, the first
// subheading with its statements up to "]", and the second subheading with its statements up to
// "]". The lists are cut only after the whole record has been read, so the reader still ends after
// the record's last "]".
TWasterType ReadWaster(TCompressedTextFile& text) {
  TWasterType waster;
  waster.Title = ReadRecordLine(text);
  waster.Description = ReadRecordLine(text);
  waster.Description2 = ReadRecordLine(text);
  if (!waster.Description2.empty() && waster.Description2.front() == ']') {
    waster.Description2.clear();
  }
  waster.Subheading1 = ReadRecordLine(text);
  waster.Statements1 = ReadUpToClose(text);
  waster.Subheading2 = ReadRecordLine(text);
  waster.Statements2 = ReadUpToClose(text);
  if (waster.Statements1.size() > kMaxWasterStatements) {
    waster.Statements1.resize(kMaxWasterStatements);
  }
  if (waster.Statements2.size() > kMaxWasterStatements) {
    waster.Statements2.resize(kMaxWasterStatements);
  }
  return waster;
}

// One GENCHAR paragraph: the statements' words flowed from 1200 (first line)
// and 900 (the others) to page width - 900.
void PrintGenCharParagraph(TQorReportBase& report, const std::vector<std::string>& statements,
                           size_t count) {
  render::TBasePrinter& device = report.Device();
  const int language = report.Language;
  const bool onePage = report.GetBoolOption("ONEPAGEONLY", false);
  const int32_t rightX = device.PageWidth - 900;
  const int32_t savedLeft = device.LeftMargin;
  const int32_t savedRight = device.RightMargin;
  // The first line starts at 1200; after the first wrap LeftMargin drops to 900, so later lines
  // start further left.
  device.LeftMargin = 1200;
  device.RightMargin = rightX;
  std::string line;
  render::TLineMeasure measure(device);
  // Writes the pending words and restarts the measure, so widths are taken from an empty line
  // again.
  const auto flush = [&device, &line, &measure] {
    if (!line.empty()) device.WriteText(line);
    line.clear();
    measure.Restart(line);
  };
  const std::string_view blank = DoubleByte(language) ? "" : " ";
  for (size_t k = 0; k < count && !device.Aborted; ++k) {
    const std::string statement =
        GenCharStatement(statements[k], static_cast<int>(k) + 1, language);
    // With ONEPAGEONLY, a statement's height is estimated as twice its width over the usable
    // width, in line heights. A statement 13400 wide over 6700 gives 4 line heights. When that
    // would reach within four lines of BottomMargin, the rest of the paragraph is left out instead
    // of going to a new page.
    if (onePage) {
      const int32_t width = std::max(rightX - 900, 1);
      const double height =
          static_cast<double>(device.TextWidth(statement)) / width * 2 * device.LineHeight;
      if (device.Y + height > device.BottomMargin - 4.0 * device.LineHeight) break;
    }
    TTextLine words = TTextLine::ForLanguage(language);
    words.SplitString(statement);
    for (int32_t i = 0; i < words.TokenCount(); ++i) {
      // Markers in each word are resolved with the respondent's names before the word is measured.
      const std::string word = PersonaliseWord(words.TokenView(i), report.Names);
      const int32_t start = std::max(device.X, device.LeftMargin);
      const int32_t width = measure.With(line, word);
      // A word wraps only when something already stands on the line, so an over-wide first word is
      // still written, and a ":" is never carried over to a new line.
      if (!line.empty() && word != ":" && int64_t{start} + width > rightX) {
        flush();
        device.NewLine(1);
        device.LeftMargin = 900;
        // Outside one-page mode at least four lines must remain. After ContinueOnNewPage the
        // margins are set again and the word is measured afresh.
        if (!onePage && !Fits(device, 4)) {
          report.ContinueOnNewPage();
          device.LeftMargin = 900;
          device.RightMargin = rightX;
          if (device.Aborted) break;
          measure.With(line, word);  // the new page may have left another font
        }
      }
      // Two blanks follow a sentence end, except in languages whose words take no blanks.
      const bool twoBlanks = !blank.empty() && device.IsSentenceEnd(word);
      // Right-to-left lines take the blanks before the word; left-to-right lines take them after
      // it.
      if (device.RightToLeft) {
        line.append(blank);
        if (twoBlanks) line.append(blank);
        line.append(word);
      } else {
        line.append(word).append(blank);
        if (twoBlanks) line.append(blank);
      }
      // The measure is told of the word and of every blank, so its width stays equal to the
      // line's.
      measure.AppendedWord();
      measure.Appended(blank);
      if (twoBlanks) measure.Appended(blank);
    }
  }
  // Writes the last partial line before the saved margins are put back.
  flush();
  device.LeftMargin = savedLeft;
  device.RightMargin = savedRight;
}

}  // namespace

std::string GenCharStatement(std::string_view statement, int k, int language) {
  std::string out(statement);
  // Statements 1, 5, 9... and those not opening with the name marker are also kept unchanged.
  if (language == 16 || DoubleByte(language)) return out;
  if (out.empty() || out.front() != kNameMarker || (k - 1) % 4 == 0) return out;
  if (language == 6 || language == 9 || language == 19) {
    // For statement 3 in language 6, the marker, a blank and "works hard" lose the marker and the
    // blank and become "Works hard".
    out.erase(0, out.size() > 1 && out[1] == ' ' ? 2 : 1);
    if (!out.empty()) out.front() = UpperLetter(out.front());
  } else {
    out.front() = kPronounMarker;
  }
  return out;
}

// Moves to graph II's first-style block once. Each paragraph then takes the next block (a skip of
// 1) with a seed of SEEDNO + i - 1, so with SEEDNO 1 the paragraphs use seeds 1, 2 and 3 and
// choose differently.
void PrintGenChar(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const TGraphRecord& graph = report.Respondent.Graphs.II();
  report.PageHeader(true, false);
  report.Text.SkipToMarker('|', graph.Style1);
  const TCodeReading reading = MakeCodeReading(report.Respondent, graph, graph.Style1, 0);
  const int32_t paragraphs = report.GetIntOption("NOOFPARS", 1);
  for (int32_t i = 1; i <= paragraphs && !device.Aborted; ++i) {
    const std::array<int32_t, 1> skips{1};
    const TSelectionRule rule =
        MakeSelectionRule(report.Respondent, SeedNo(report) + i - 1,
                          report.GetIntOption("SECTIONMAXSTATES", 0), kMaxGenCharStatements);
    TChosenStatements chosen = SelectStatements(report.Text, skips, reading, rule);
    std::vector<std::string>& texts = chosen.Texts;
    // Open with the name: the first statement that names the respondent
    // changes places with the first one.
    if (report.Language != 11 && !device.RightToLeft && !texts.empty() &&
        !BeginsWithName(texts.front())) {
      // Skipped for language 11 and right-to-left devices; when no statement names the respondent,
      // the order stays as chosen.
      const auto named = std::find_if(texts.begin(), texts.end(),
                                      [](const std::string& t) { return BeginsWithName(t); });
      if (named != texts.end()) std::iter_swap(texts.begin(), named);
    }
    // MAXSTATESi defaults to 8 and is clamped to the number chosen, so 12 requested with 5 chosen
    // prints 5, and a negative value prints none.
    const int32_t wanted = report.GetIntOption("MAXSTATES" + std::to_string(i), 8);
    const auto count =
        static_cast<size_t>(std::clamp(wanted, 0, static_cast<int32_t>(texts.size())));
    device.NewLine(2);
    // After two blank lines, five more must fit; otherwise the page is closed and a continuation
    // header is printed.
    if (!Fits(device, 5)) {
      report.FinishPage();
      report.PageHeader(false, false);
    }
    PrintGenCharParagraph(report, texts, count);
  }
  report.FinishPage();
}

void PrintStatementListSection(TQorReportBase& report, std::string_view sectionType) {
  render::TBasePrinter& device = report.Device();
  const TRespondentScores& respondent = report.Respondent;
  const bool adapted = sectionType == "BULLETRPS";
  const TGraphRecord& graph = adapted ? respondent.Graphs.I() : respondent.Graphs.II();
  const int32_t style1 = graph.Style1;
  // BULLETBP uses only the first style; the other two types merge both.
  const int32_t style2 = sectionType == "BULLETBP" ? 0 : graph.Style2;
  const std::string position = report.GetOption("SECTIONHEADERPOS", "1");
  const int32_t seedNo = SeedNo(report);

  // Program 19 with seed 2 or 3 stays on the open page and only moves to the next '+' marker.
  // Program 60 and header position "7" print no header either.
  if (respondent.Program == 19) {
    if (seedNo == 2 || seedNo == 3) {
      report.Text.SkipToMarker('+', 1);
    } else {
      report.PageHeader(true, false);
    }
  } else if (respondent.Program != 60 && position != "7") {
    report.PageHeader(true, false);
  }

  std::string leadIn = report.GetOption("LEADIN", "");
  // For instrument set 3, an empty LEADIN repeats the previous section's lead-in, and the lead-in
  // used is remembered for the next section.
  if (respondent.InstrumentSet == 3) {
    if (leadIn.empty()) leadIn = report.LastLeadIn;
    report.LastLeadIn = leadIn;
  }
  if (!leadIn.empty()) {
    device.NewLine(2);
    report.PrintParagraph(0, "", 1, 7000, leadIn, 600);
    device.NewLine(2);
  }

  // Two style numbers: the smaller one's block, then the larger one's.
  std::vector<int32_t> skips{style1};
  // Styles 3 and 1 give skips {1, 2}: the reader stops at block 1, then moves two blocks further
  // to block 3. Equal styles, or no second style, leave a single skip.
  if (style2 != 0 && style2 != style1) {
    skips = {std::min(style1, style2), std::max(style1, style2) - std::min(style1, style2)};
  }
  const TCodeReading reading = MakeCodeReading(respondent, graph, style1, style2);
  const TSelectionRule rule =
      MakeSelectionRule(respondent, seedNo, report.GetIntOption("SECTIONMAXSTATES", 8));
  const TChosenStatements chosen = SelectStatements(report.Text, skips, reading, rule);
  PrintStatementList(report, chosen.Texts, chosen.Count);
  // Header positions "2", "4" and "7" leave the page open for what follows.
  if (position != "2" && position != "4" && position != "7") report.FinishPage();
}

// Reads the code lines first, then each listed waster record in order, each one after its '['
// marker; selection.Order indexes those records.
void PrintTimeWasters(TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  const TGraphRecord& graph = report.Respondent.Graphs.II();
  report.PageHeader(true, false);
  device.LeftMargin = 1000;
  device.NewLine(2);

  TCompressedTextFile& text = report.Text;
  text.SkipToMarker('|', graph.Style1);
  text.SkipToMarker('[', 1);
  std::vector<std::string> codes = ReadCodeLines(text);
  // Only the first nine are read, so only they may be chosen.
  if (codes.size() > static_cast<size_t>(kMaxWasters)) codes.resize(kMaxWasters);
  const std::vector<std::vector<std::string>> blocks{codes};
  const TSelection selection =
      SelectByCodes(blocks, MakeCodeReading(report.Respondent, graph, graph.Style1, graph.Style2),
                    MakeSelectionRule(report.Respondent, SeedNo(report),
                                      report.GetIntOption("SECTIONMAXSTATES", kMaxShownWasters)));
  std::vector<TWasterType> wasters;
  for (size_t i = 0; i < codes.size(); ++i) {
    text.SkipToMarker('[', 1);
    wasters.push_back(ReadWaster(text));
  }

  const int32_t rightX = device.PageWidth - 1000;
  // After PageHeader the left margin is set back to 1000.
  const auto newPage = [&report, &device](int32_t lines) {
    report.FinishPage();
    report.PageHeader(false, false);
    device.LeftMargin = 1000;
    device.NewLine(lines);
  };
  const auto paragraph = [&report, &device, rightX](const std::string& line, int32_t left) {
    report.PrintParagraph(0, "", 1, rightX, line, left);
    device.NewLine(1);
  };
  const auto group = [&](const std::string& subheading, const std::vector<std::string>& lines) {
    paragraph(subheading, 1250);
    for (const std::string& line : lines) {
      paragraph(line, 1550);
      // After each statement at least three more lines must fit; otherwise a new page opens with
      // three blank lines.
      if (!Fits(device, 3)) newPage(3);
    }
  };
  // The count is clamped to 0..kMaxShownWasters, so at most six wasters print and a negative count
  // prints none.
  const auto shown = static_cast<size_t>(std::clamp(selection.Count, 0, kMaxShownWasters));
  for (size_t k = 0; k < shown && !device.Aborted; ++k) {
    const TWasterType& waster = wasters[static_cast<size_t>(selection.Order[k])];
    // A waster starts on a new page unless ten lines of room remain. Its number is written at x
    // 1000 and its title is indented to 1250.
    if (!Fits(device, 10)) newPage(3);
    device.GotoXY(1000, device.Y);
    device.WriteText(std::to_string(k + 1) + ".");
    report.PrintParagraph(0, "", 1, rightX, waster.Title, 1250);
    device.NewLine(2);
    paragraph(waster.Description, 1250);
    if (!waster.Description2.empty()) paragraph(waster.Description2, 1250);
    device.NewLine(1);
    group(waster.Subheading1, waster.Statements1);
    group(waster.Subheading2, waster.Statements2);
    device.NewLine(2);
  }
  report.FinishPage();
}

}  // namespace report
