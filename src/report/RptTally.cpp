/*
 * Prints tally sheets for a whole selection of records, and a one-page pattern summary for a
 * single respondent. PrintTallySheet walks report.Selection and turns each respondent record into
 * a TTallyRow through RowOf. RowOf fills in the name, program, date and classifications, and
 * ScoresOf adds the scores of whichever instruments the program's set contains. The formatted
 * lines then go to TSheet, which handles page breaks, repeats the heading on every page and saves
 * and restores the device margins, so Begin must come before any Line and End after the last one.
 * PrintPatternSummary maps four weighted totals to a text part through PatternLevel and
 * PatternPart and prints that part's two text blocks.
 */
#include "report/RptTally.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "platform/Clock.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreRHO.h"
#include "records/VtaRec.h"
#include "render/BasePrinter.h"
#include "report/RptScores.h"
#include "store/VtaIter.h"

namespace report {

namespace {

// --- Labels ------------------------------------------------------------------

struct TTallyLabels {
  std::string NameList, TallySheet, Most, Least, Name, Codes, Date, UserNo, Program, Company,
      Department, Behavior, Values, Total, Present, Ideal;
};

// Builds every sheet label from the numbered message texts. A text is used only when the section
// exists, the number lies inside Texts and the text is not empty. So a section with 87 texts
// leaves Total (number 87) in English.
TTallyLabels LabelsOf(const TLocConfigSecBase* texts) {
  const auto text = [texts](int number, const char* english) {
    if (texts != nullptr && static_cast<size_t>(number) < texts->Texts.size()) {
      std::string value = texts->Text(number);
      if (!value.empty()) return value;
    }
    return std::string(english);
  };
  TTallyLabels l;
  l.NameList = text(23, "Name List");
  l.TallySheet = text(24, "Tally Sheet");
  l.Most = text(68, "Most");
  l.Least = text(69, "Least");
  l.Name = text(74, "Name");
  l.Codes = text(75, "Codes");
  l.Date = text(77, "Date:");
  l.UserNo = text(78, "User no.:");
  l.Program = text(79, "Program");
  l.Company = text(80, "Company");
  l.Department = text(81, "Department");
  l.Present = text(83, "Present environment");
  l.Ideal = text(84, "Ideal environment");
  l.Values = text(85, "Values");
  l.Behavior = text(86, "Behavior");
  l.Total = text(87, "Total");
  return l;
}

// "Date:" stays as it is; "Program" becomes "Program:".
std::string Keyed(const std::string& label, const std::string& value) {
  // Labels that already end in a colon get only a space: Keyed("Date:", "3/4") gives "Date: 3/4",
  // while Keyed("Program", "12") gives "Program: 12".
  if (!label.empty() && label.back() == ':') return label + " " + value;
  return label + ": " + value;
}

// A column heading from a label that may end in a colon.
std::string Bare(std::string label) {
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  return label;
}

// Cuts or pads to exactly `width` characters, which keeps the name-list columns aligned:
// PadRight("Name", 6) is "Name  " and PadRight("Department", 4) is "Depa".
std::string PadRight(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

// Right-aligns within `width` but never truncates, so a value wider than its column pushes the
// rest of the line to the right.
std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

// --- One respondent ----------------------------------------------------------

using TFour = std::array<int32_t, 4>;

// One respondent's line data. ScoresOf sets each optional score only when the program's instrument
// set holds that instrument, and an unset score prints no line.
struct TTallyRow {
  std::string Key;  // the record's identity as 16 hex digits
  std::string Name;
  int32_t Program = 0;
  std::string Date;
  int16_t CompanyNo = 0;
  int16_t DeptNo = 0;
  std::string Codes;
  std::optional<TFour> Most, Least, Behavior, Present, Ideal;
  std::optional<std::array<int32_t, 6>> Values;
};

// Copies narrower stored counts into int32 one element at a time, so stored and computed scores
// share one type.
template <size_t N, typename T>
std::array<int32_t, N> Widened(const std::array<T, N>& values) {
  std::array<int32_t, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = values[i];
  return out;
}

// The stored scores of the record's instruments: counts as the graphs hold
// them, the environments that were answered, the values totals of every set
// that stores them (not only those whose values pages print).
void ScoresOf(const TRecImage& image, const TProgInfo& program, int codePage, TTallyRow& row) {
  const int set = program.InstrumentSet;
  TInstrumentBlock layout(set);
  std::optional<TRespondentScores> scores;
  // A refused respondent leaves `scores` empty, and the branches below then fall back to the
  // counts stored in the image where such a fallback exists.
  try {
    scores = ScoreRespondent(image, program, codePage);
  } catch (const ERespondentRefused&) {
    // Counts off the graph are still what was entered: the sheet shows them.
  }
  // GAM1 is checked first, so a set holding it never fills Most or Least. Its Behavior stays unset
  // when scoring was refused, because no stored fallback is read for it.
  if (layout.GAM1() != nullptr) {
    if (scores) row.Behavior = scores->Graphs.I().Raw;
  } else if (layout.ORBAny() != nullptr) {
    if (scores) {
      row.Most = scores->Graphs.I().Raw;
      row.Least = scores->Graphs.II().Raw;
    } else {
      const TORBScores counts = TInstrumentBlock::StoredORBScores(image);
      row.Most = Widened(counts.Most);
      row.Least = Widened(counts.Least);
    }
  }
  // Totals come from the scored values only when scoring succeeded and marked them present;
  // otherwise the set's stored totals are read. A set with RHO therefore always gets a Values
  // line.
  if (layout.RHO() != nullptr) {
    if (scores && scores->Values.Present) {
      row.Values = scores->Values.Totals;
    } else {
      row.Values = Widened(TInstrumentBlock::StoredRHOTotals(image, set));
    }
  }
  if (scores && scores->HasEnvironment) {
    const TGraphSet& graphs = scores->Graphs;
    // Kind 11 fills Ideal and any other kind fills Present. Kind 12 with a comparison also sets
    // Ideal from the comparison graph, so such a row shows both environments.
    if (scores->EnvironmentKind == 11) {
      row.Ideal = graphs.Environment().Raw;
    } else {
      row.Present = graphs.Environment().Raw;
    }
    if (scores->EnvironmentKind == 12 && scores->HasComparison) row.Ideal = graphs.Comparison().Raw;
  }
}

// Reads the text fields through the language's code page. Scores are added only when `programs` is
// non-null and lists the record's program number; otherwise the row carries identity and
// classifications only.
TTallyRow RowOf(const TRecImage& image, const TProgList* programs, int language) {
  const platform::TCodePage& codePage = LanguageCodePageObject(language);
  const auto text = [&](size_t offset, size_t capacity) {
    return codePage.FromUtf16(image.TextUnits(offset, capacity));
  };
  TTallyRow row;
  row.Key = image.RecID().KeyText();
  const std::string first = text(RecOffset::kFirstName, RecCapacity::kFirstName);
  const std::string last = text(RecOffset::kLastName, RecCapacity::kLastName);
  // With both names the result is "Last, First"; a single name is used as it is, without a comma.
  if (!first.empty() && !last.empty()) {
    row.Name = last + ", " + first;
  } else if (!first.empty() || !last.empty()) {
    row.Name = first + last;
  } else {
    // A job or an environment compared with another has no names: its
    // position (else its company) tells the line apart.
    row.Name = text(RecOffset::kPosition, RecCapacity::kPosition);
    if (row.Name.empty()) row.Name = text(RecOffset::kCompany, RecCapacity::kCompany);
  }
  row.Program = image.ProgNo();
  row.Date = FormatReportDate(image.DateTime(), LanguageDateFormat(language));
  row.CompanyNo = image.CompanyNo();
  row.DeptNo = image.DeptNo();
  row.Codes = text(RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  const TProgInfo* program = programs != nullptr ? programs->Find(row.Program) : nullptr;
  if (program != nullptr) ScoresOf(image, *program, LanguageCodePage(language), row);
  return row;
}

// --- The sheet ---------------------------------------------------------------

constexpr int32_t kMargin = 1000;
// The bottom margin sits kBottomGap above the page edge, closer than the kMargin used on the other
// three sides.
constexpr int32_t kBottomGap = 250;
// Indent of the detail lines under each respondent's key line, and the lead of the flowed score
// lines.
constexpr size_t kIndent = 4;

// Lays the sheet out line by line on the report's device. Every page repeats the heading lines,
// and body lines are clipped to `columns` characters.
class TSheet {
 public:
  // `columns`: the characters a line of the fixed-pitch font holds.
  TSheet(TQorReportBase& report, std::vector<std::string> heading, size_t columns)
      : report_(report),
        device_(report.Device()),
        heading_(std::move(heading)),
        columns_(columns) {}

  void Begin() {
    // Saves the device margins so End can restore them after NewPage has overwritten them on every
    // page.
    saved_ = {device_.LeftMargin, device_.RightMargin, device_.TopMargin, device_.BottomMargin};
    NewPage();
  }

  // The next `lines` lines stay together: a new page when they do not fit.
  void Keep(int32_t lines) {
    // No break happens at the top of a page, so a block taller than a page runs on to the next
    // page instead of leaving an empty page behind.
    if (device_.Y + lines * device_.LineHeight > device_.BottomMargin && !atTop_) {
      device_.EndPage();
      NewPage();
    }
  }

  void Line(std::string text) {
    Keep(1);
    // Clipping to the column count and then trimming trailing blanks stops PadRight padding from
    // leaving spaces at the end of a line.
    if (text.size() > columns_) text.resize(columns_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    device_.GotoXY(device_.LeftMargin, device_.Y);
    device_.WriteLine(text, 1);
    atTop_ = false;
    blank_ = false;
  }

  // One empty line between blocks (none at the top of a page).
  void Blank() {
    // atTop_ suppresses a gap directly under the heading and blank_ suppresses a second gap in a
    // row; Line resets blank_.
    if (atTop_ || blank_) return;
    device_.NewLine(1);
    blank_ = true;
  }

  // Ends the last page, then restores the margins saved by Begin.
  void End() {
    device_.EndPage();
    device_.LeftMargin = saved_[0];
    device_.RightMargin = saved_[1];
    device_.TopMargin = saved_[2];
    device_.BottomMargin = saved_[3];
  }

  // The record loop checks this before each record, so a device abort or a report cancel stops the
  // listing while the Total line and End still run.
  bool Stopped() const { return device_.Aborted || report_.Cancelled; }

 private:
  // Sets fixed margins and the fixed-pitch font for each page, writes the heading followed by one
  // empty line, and marks that no body line is on the page yet.
  void NewPage() {
    device_.StartPage();
    device_.SetLeftMargin(kMargin);
    device_.SetRightMargin(device_.PageWidth - kMargin);
    device_.SetTopMargin(kMargin);
    device_.SetBottomMargin(device_.PageHeight - kBottomGap);
    report_.UseFont(kFixedFontSlot);
    device_.GotoXY(kMargin, device_.TopMargin);
    for (const std::string& line : heading_) {
      device_.GotoXY(kMargin, device_.Y);
      device_.WriteLine(line, 1);
    }
    device_.NewLine(1);
    atTop_ = true;
  }

  TQorReportBase& report_;
  render::TBasePrinter& device_;
  std::vector<std::string> heading_;
  // Margins in the order left, right, top, bottom, as Begin stores them and End restores them.
  std::array<int32_t, 4> saved_{};
  size_t columns_;
  // True from NewPage until the first body Line; both Keep and Blank depend on it.
  bool atTop_ = true;
  bool blank_ = false;
};

// "D  4  I 15  S  3  C  2"
std::vector<std::string> FactorItems(const TFour& values, const std::string& letters) {
  std::vector<std::string> items;
  for (size_t f = 0; f < 4; ++f) {
    char buffer[24];
    // Each item is the factor letter followed by the value right-aligned in three places: 'I' with
    // 15 gives "I 15". `letters` must hold at least four characters.
    std::snprintf(buffer, sizeof buffer, "%c%3d", letters[f], values[f]);
    items.emplace_back(buffer);
  }
  return items;
}

std::vector<std::string> ValueItems(const std::array<int32_t, 6>& totals) {
  std::vector<std::string> items;
  for (size_t d = 0; d < 6; ++d) {
    char buffer[24];
    // Each item is the RHOKey label for dimensions 1..6, followed by the total right-aligned in
    // three places.
    std::snprintf(buffer, sizeof buffer, "%s%3d", RHOKey::Label(static_cast<int>(d) + 1),
                  totals[d]);
    items.emplace_back(buffer);
  }
  return items;
}

// A label column, then the items two blanks apart, going on under the first
// item when the line is full.
std::vector<std::string> Flowed(const std::string& label, size_t labelWidth,
                                const std::vector<std::string>& items, size_t columns) {
  const std::string lead(kIndent, ' ');
  // Continuation lines start at itemsAt so their items sit under the first item; with labelWidth
  // 21, items begin at column 25.
  const size_t itemsAt = kIndent + labelWidth;
  std::vector<std::string> lines;
  std::string line = lead + PadRight(label, labelWidth);
  bool empty = true;
  for (const std::string& item : items) {
    // The two separating blanks count only when the line already holds an item. The first item on
    // a line is placed even if it alone passes `columns`. For example, 4-character items starting
    // at column 25 end at columns 29, 35, 41 and 47, so a 40-column line holds two items per line.
    const size_t needed = (empty ? 0 : 2) + item.size();
    if (!empty && line.size() + needed > columns) {
      lines.push_back(line);
      line = std::string(itemsAt, ' ');
      empty = true;
    }
    line += (empty ? "" : "  ") + item;
    empty = false;
  }
  lines.push_back(line);
  return lines;
}

// Today's date from the platform clock, in the language's report date format.
std::string Today(int language) {
  const TStamp now = TStamp::FromDateTime(platform::NowDateTime());
  return FormatReportDate(now, LanguageDateFormat(language));
}

}  // namespace

// Gives English labels, because LabelsOf falls back to English for a null section.
void PrintTallySheet(TQorReportBase& report, int sheet) {
  PrintTallySheet(report, sheet, nullptr);
}

void PrintTallySheet(TQorReportBase& report, int sheet, const TLocConfigSecBase* texts) {
  const TTallyLabels labels = LabelsOf(texts);
  const int language = report.Language;
  // Sheets 2 and 4 add scores and sheets 3 and 4 add classifications. Sheet numbers outside 1..4
  // print only each respondent's key, name, program and date lines.
  const bool scores = sheet == 2 || sheet == 4;
  const bool classes = sheet == 3 || sheet == 4;

  // The heading: the sheet's name, the user's number and the date.
  const std::string userNo = Keyed(labels.UserNo, std::to_string(report.Context.ProgramNo));
  const std::string date = Keyed(labels.Date, Today(language));
  render::TBasePrinter& device = report.Device();
  report.UseFont(kFixedFontSlot);
  // The width of "0" in the fixed font sets the line length. A PageWidth of 8500 with 100-unit
  // digits gives (8500 - 2000) / 100 = 65 columns; a zero width falls back to 60.
  const int32_t digit = device.TextWidth("0");
  const size_t columns =
      digit > 0 ? static_cast<size_t>((device.PageWidth - 2 * kMargin) / digit) : 60;
  // The gap right-aligns the date on the second heading line. "User no.: 12" (12 characters) and a
  // 16-character date on 65 columns leave 37 blanks; when the two do not fit, two blanks separate
  // them.
  const size_t gap =
      userNo.size() + date.size() < columns ? columns - userNo.size() - date.size() : 2;
  TSheet page(
      report,
      {sheet == 1 ? labels.NameList : labels.TallySheet, userNo + std::string(gap, ' ') + date},
      columns);
  page.Begin();

  store::TRecIterator* selection = report.Selection;
  const int32_t count = selection != nullptr ? selection->Count() : 0;
  const std::string letters = report.DiscLetters(language);
  // The label column fits the longest score label plus two blanks, capped at 22: "Present
  // environment" (19 characters) gives 21. Longer labels are cut by PadRight.
  const size_t labelWidth = std::min<size_t>(
      22, 2 + std::max({labels.Most.size(), labels.Least.size(), labels.Behavior.size(),
                        labels.Values.size(), labels.Present.size(), labels.Ideal.size()}));

  // The name list: one line each under column headings.
  const size_t dateWidth = 10;
  const size_t programWidth = std::max<size_t>(Bare(labels.Program).size(), 5);
  // The name column takes what the program column, the date column and the two double-blank
  // separators leave: 65 - 7 - 10 - 4 = 44. On narrow lines it falls back to 20.
  const size_t nameWidth =
      columns > programWidth + dateWidth + 4 ? columns - programWidth - dateWidth - 4 : 20;
  if (sheet == 1) {
    page.Line(PadRight(Bare(labels.Name), nameWidth) + "  " +
              PadLeft(Bare(labels.Program), programWidth) + "  " + Bare(labels.Date));
    page.Blank();
  }

  // Counts only respondents that were actually printed, for the Total line.
  int32_t listed = 0;
  TRecImage image;
  for (int32_t n = 1; n <= count && !page.Stopped(); ++n) {
    // Records are addressed 1..count, and a position that cannot be reached or read is skipped
    // rather than ending the loop.
    if (!selection->GoTo(n) || !selection->GetRecord(image)) continue;
    if (image.Kind() != kKindRespondent) continue;
    const TTallyRow row = RowOf(image, report.Programs, language);
    ++listed;
    if (sheet == 1) {
      page.Line(PadRight(row.Name, nameWidth) + "  " +
                PadLeft(std::to_string(row.Program), programWidth) + "  " + row.Date);
      continue;
    }

    std::vector<std::string> lines;
    lines.push_back(row.Key + "  " + row.Name);
    lines.push_back(std::string(kIndent, ' ') + Keyed(labels.Program, std::to_string(row.Program)) +
                    "   " + Keyed(labels.Date, row.Date));
    const auto add = [&](const std::vector<std::string>& more) {
      lines.insert(lines.end(), more.begin(), more.end());
    };
    if (scores) {
      // Score lines appear in the fixed order Most, Least, Behavior, Present, Ideal, Values, each
      // only when ScoresOf set it.
      if (row.Most) add(Flowed(labels.Most, labelWidth, FactorItems(*row.Most, letters), columns));
      if (row.Least) {
        add(Flowed(labels.Least, labelWidth, FactorItems(*row.Least, letters), columns));
      }
      if (row.Behavior) {
        add(Flowed(labels.Behavior, labelWidth, FactorItems(*row.Behavior, letters), columns));
      }
      if (row.Present) {
        add(Flowed(labels.Present, labelWidth, FactorItems(*row.Present, letters), columns));
      }
      if (row.Ideal) {
        add(Flowed(labels.Ideal, labelWidth, FactorItems(*row.Ideal, letters), columns));
      }
      if (row.Values) add(Flowed(labels.Values, labelWidth, ValueItems(*row.Values), columns));
    }
    if (classes) {
      lines.push_back(std::string(kIndent, ' ') +
                      Keyed(labels.Company, std::to_string(row.CompanyNo)) + "   " +
                      Keyed(labels.Department, std::to_string(row.DeptNo)) + "   " +
                      Keyed(labels.Codes, row.Codes));
    }
    // Keeps the whole respondent block on one page when it fits; the Keep(1) inside Line only
    // matters for blocks taller than a page.
    page.Keep(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines) page.Line(line);
    page.Blank();
  }
  // Blank does nothing right after a block's trailing blank, so at most one empty line comes
  // before the Total.
  page.Blank();
  page.Line(Keyed(labels.Total, std::to_string(listed)));
  page.End();
}

// --- PCI ---------------------------------------------------------------------

int32_t PatternLevel(int32_t total) {
  if (total <= 25) return 1;
  if (total <= 34) return 2;
  return 3;
}

int32_t PatternPart(const std::array<int32_t, 4>& totals) {
  // Computes a base-3 number with the first total as the most significant digit. Levels 1,1,1,1
  // give 1, and levels 3,3,3,3 give 54 + 18 + 6 + 3 = 81, which the shift below turns into 82.
  int32_t part = 27 * (PatternLevel(totals[0]) - 1) + 9 * (PatternLevel(totals[1]) - 1) +
                 3 * (PatternLevel(totals[2]) - 1) + PatternLevel(totals[3]);
  // The texts keep part 41 empty: 2,2,2,2 and every pattern after it count
  // one more.
  if (part >= 41) ++part;
  return part;
}

void PrintPatternSummary(TQorReportBase& report) {
  const int set = report.Respondent.InstrumentSet;
  // The levels are those of the weighted totals; behavioural counts have none.
  if (set != 11 && set != 12 && set != 13) return;
  render::TBasePrinter& device = report.Device();
  TCompressedTextFile& text = report.Text;
  const int32_t rightX = device.PageWidth - kMargin;

  report.PageHeader(true, false);
  device.NewLine(2);
  report.UseFont(kBodyFontSlot);
  const std::string name = report.Names.FirstName + " " + report.Names.LastName;
  // Prints first and last name joined by a blank after a fixed "PATIENT: " label that is not
  // localized.
  report.PrintParagraph(0, "", 1, rightX, "PATIENT: " + name, kMargin);
  device.NewLine(2);

  // Reads the text forward, so these calls must stay in this order. The two headings come from the
  // first "[" block, then the '|' marker count picks the pattern part, and each heading then takes
  // the next "[" block of that part.
  text.SkipToMarker('[', 1);
  const std::string heading1 = report.PersonaliseString(text.ReadLine());
  const std::string heading2 = report.PersonaliseString(text.ReadLine());
  text.SkipToMarker('|', PatternPart(report.Respondent.Graphs.I().Raw));

  TTextBlockLayout layout;
  layout.LeftX = kMargin;
  layout.RightX = rightX;
  // With page-break checks, a repeated header and bottom rules, a long block continues on further
  // pages.
  layout.PageBreakCheck = true;
  layout.RepeatHeader = true;
  layout.BottomRules = true;
  for (const std::string& heading : {heading1, heading2}) {
    report.UseFont(kSubheadingFontSlot);
    device.GotoXY(kMargin, device.Y);
    device.WriteLine(heading, 1);
    device.NewLine(0.5);
    report.UseFont(kBodyFontSlot);
    text.SkipToMarker('[', 1);
    report.PrintTextBlock(layout);
    device.NewLine(2);
  }
  // Closes the page the two blocks ended on with its rules.
  report.DrawBottomRules();
  report.FinishPage();
}

}  // namespace report
