/*
 * Builds the needs-assessment report. TTEKNAReport::Build checks the program, the chosen tables,
 * the sales-situation key and the report text. It then collects one row per selected record that
 * passes NeedsFamilyRefusal and its checksum, and only after that begins the document. PrintTable
 * draws one results row (1..3) of all collected rows as a table against a standard, breaking pages
 * as rows overflow and closing with a group average. The free functions supply the text base name,
 * the family test, standards read from standard records, and the offered titles.
 */
#include "report/RptNeeds.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/VTAKonst.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "render/BasePrinter.h"
#include "report/TextCache.h"
#include "report/TextPers.h"
#include "report/TextU.h"
#include "store/EngineFile.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace report {

namespace {

// Instrument set of the sales-situation programs; both the chosen program and each row's own
// program must be in it.
constexpr uint8_t kSkillsSet = 4;
// The two program numbers IsDuo tests; records of this pair are kept apart from the other set-4
// programs.
constexpr int32_t kDuoFirst = 173;
constexpr int32_t kDuoSecond = 174;
// The standard type of the sales-situation standards.
constexpr uint16_t kSkillsStandardType = 4;

// Page geometry of the tables.
constexpr int32_t kSideMargin = 500;
// Names are cut to 150 units less than this and set right-aligned 100 units before the first
// category column.
constexpr int32_t kNameColumn = 2000;  // from the left margin to the first category
constexpr int32_t kTitleTop = 600;
constexpr int32_t kCellPadding = 40;
constexpr int32_t kSmallestHeading = 6;  // points

bool IsDuo(int32_t program) {
  return program == kDuoFirst || program == kDuoSecond;
}

// Fallback for ReportText when the job has no message section or the number lies outside it; any
// number but 35 and 36 gives an empty text.
std::string BuiltInText(int number) {
  switch (number) {
    case 35:
      return "The output device could not be opened.";
    case 36:
      return "None of the selected records can produce this report.";
    default:
      return {};
  }
}

// Keeps the device's top margin at 0 while the tables draw from the top of
// the page, and gives it back afterwards.
class TTopMarginGuard {
 public:
  // Saves the device's top margin and zeroes it; the destructor writes the saved value back, and
  // copying is deleted so it is restored exactly once.
  explicit TTopMarginGuard(render::TBasePrinter& device) : device_(device), top_(device.TopMargin) {
    device_.TopMargin = 0;
  }
  ~TTopMarginGuard() { device_.TopMargin = top_; }
  TTopMarginGuard(const TTopMarginGuard&) = delete;
  TTopMarginGuard& operator=(const TTopMarginGuard&) = delete;

 private:
  render::TBasePrinter& device_;
  int32_t top_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Rows, standards and titles

std::string NeedsTextBase(int32_t program) {
  // Only 174 gets the DUXNA text; 173 shares TEKNA with every other program.
  return program == kDuoSecond ? "DUXNA" : "TEKNA";
}

// The tests run in order and the first failure is the reason. The record's own program must be
// installed and in set 4, but it need not equal `program`. For 173/174 both sides must be of that
// pair and the record flagged 1; for any other program a record of 173 or 174 is refused. Example:
// for program 73, a record of 174 is refused, while one of another installed set-4 program is
// accepted.
std::string NeedsFamilyRefusal(const TRecImage& image, int32_t program, const TProgList& programs) {
  if (image.Kind() != kKindRespondent) return "not a respondent record";
  const int32_t own = image.ProgNo();
  const TProgInfo* info = programs.Find(own);
  if (info == nullptr) return "its program " + std::to_string(own) + " is not installed";
  if (info->InstrumentSet != kSkillsSet) {
    return "program " + std::to_string(own) + " has no sales-situation results";
  }
  if (IsDuo(program)) {
    if (!IsDuo(own)) {
      return "program " + std::to_string(own) + " is not of the family of programs 173 and 174";
    }
    // Part of the 173/174 family only when entered as such (byte 461).
    if (image.U8(BlockOffset::kTEKProg174) != 1) {
      return "program " + std::to_string(own) +
             " record not marked as one of the family of programs 173 and 174";
    }
    return {};
  }
  if (IsDuo(own)) {
    return "program " + std::to_string(own) + " belongs to the family of programs 173 and 174";
  }
  return {};
}

// Values are read row-major as 16-bit numbers two bytes apart, kTEKMaxCategories to a row: row r,
// category c (both 0-based) at kStandardValues + 2·(kTEKMaxCategories·r + c). OwnNorms is false,
// so Build prints these values rather than the key's norms.
std::optional<TSkillStandard> StoredSkillStandard(const TRecImage& image) {
  if (image.Kind() != kKindStandard || image.U16(RecOffset::kStandardType) != kSkillsStandardType) {
    return std::nullopt;
  }
  TSkillStandard standard;
  standard.Name = TrimSpaces(image.Text(RecOffset::kStandardName, RecCapacity::kStandardName));
  standard.OwnNorms = false;
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < kTEKMaxCategories; ++c) {
      standard.Values[r][c] =
          image.I16(RecOffset::kStandardValues + 2 * (kTEKMaxCategories * r + c));
    }
  }
  return standard;
}

// Walks the standard-key query by index; records that cannot be fetched or are not skills
// standards are skipped silently, so the result can be shorter than the query's count. Each kept
// standard carries its record ID.
std::vector<TStoredSkillStandard> StoredSkillStandards(store::TVtaDB& db) {
  std::vector<TStoredSkillStandard> standards;
  const std::unique_ptr<store::TVtaQuery> query = db.QueryByKey(store::kKeyStandard);
  TRecImage image;
  for (int32_t i = 0; i < query->Count(); ++i) {
    if (!query->GetRecord(i, image)) continue;
    if (std::optional<TSkillStandard> standard = StoredSkillStandard(image)) {
      standards.push_back({image.RecID(), std::move(*standard)});
    }
  }
  return standards;
}

// The defaults file is read only when the options have no TEKNATITLES lines at all. Each line is
// taken after its first '=' if it has one, then trimmed, and dropped when empty: "TITLE1=  Team A
// " gives "Team A", a bare "Team B" stays, and "TITLE2=" is skipped.
std::vector<std::string> NeedsTitles(Cfg2::TSectionedConfigFile& options,
                                     const std::string& programDir) {
  std::vector<std::string> lines;
  options.ReadSection("TEKNATITLES", lines);
  if (lines.empty()) {
    const Cfg2::TSectionedConfigFile defaults(
        platform::ResolvePath(programDir, "System/DEFAULTS.INI"), 0);
    defaults.ReadSection("TEKNATITLES", lines);
  }
  std::vector<std::string> titles;
  for (const std::string& line : lines) {
    // "TITLE1=..." or the bare title.
    const size_t equals = line.find('=');
    std::string title = TrimSpaces(equals == std::string::npos ? line : line.substr(equals + 1));
    if (!title.empty()) titles.push_back(std::move(title));
  }
  return titles;
}

// ---------------------------------------------------------------------------
// The report

bool TTEKNAReport::Start(const void* job) {
  // A null job is refused; otherwise the job is copied whole, so the iterator, program list and
  // texts it points to must outlive Build.
  if (job == nullptr) return false;
  job_ = *static_cast<const TNeedsAssessmentJob*>(job);
  ReportType = 11;
  Selection = job_.Iterator;
  Programs = job_.Programs;
  return true;
}

std::string TTEKNAReport::ReportText(int number) const {
  // Texts come from the job's message section only for an index inside it; otherwise from
  // BuiltInText.
  if (job_.Texts != nullptr && number >= 0 &&
      static_cast<size_t>(number) < job_.Texts->Texts.size()) {
    return job_.Texts->Text(number);
  }
  return BuiltInText(number);
}

// Every check that can fail runs before BeginDocument, so an early false leaves no document begun;
// failures after it return without EndDoc.
bool TTEKNAReport::Build() {
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  rows_.clear();
  const std::string program = std::to_string(job_.Program);

  const TProgInfo* info = job_.Programs != nullptr ? job_.Programs->Find(job_.Program) : nullptr;
  if (info == nullptr || info->InstrumentSet != kSkillsSet) {
    SetErrorText("program " + program + " is not an installed sales-situation program");
    return false;
  }
  // With all three tables switched off there is nothing to print.
  if (std::none_of(job_.Tables.begin(), job_.Tables.end(), [](bool on) { return on; })) {
    SetErrorText("no table was chosen");
    return false;
  }
  const std::unique_ptr<const TTEKKey> key = TTEKKey::FromFile(
      platform::ResolvePath(Context.ProgramDir, "System/TEKKEY.DAT"), job_.Program);
  if (key->CategoryCount() == 0) {
    SetErrorText("the sales-situation key of program " + program +
                 " (System/TEKKEY.DAT) has no categories");
    return false;
  }

  // The words: the options of the text's first section.
  const TReportFiles files =
      ResolveReportFiles(Context.ProgramDir, NeedsTextBase(job_.Program), Language, false);
  // When the text was found only by falling back, the report switches to language 0 so that names,
  // code page and texts match the text actually read.
  if (files.FellBack) Language = 0;
  if (!store::FileExists(files.TextFile)) {
    SetErrorText("the report text " + files.TextFile + " is missing");
    return false;
  }
  try {
    // Order matters: the first line is the company line, then the reader skips to the first '+'
    // marker so that ReadSectionOptions reads the options that MAXCAT, TOP, CAT1.., the titles and
    // GROUPAVG come from.
    Text.OpenShared(TReportTextCache::Expanded(files.TextFile));
    Text.Rewind();
    Text.EnableAlternatives(true);
    CompanyLine = Text.ReadLine();
    Text.SkipToMarker('+', 1);
    ReadSectionOptions();
  } catch (const std::exception& e) {
    SetErrorText("the report text " + files.TextFile + " cannot be read: " + e.what());
    return false;
  }
  // Built after Language may have been reset above.
  Names = MakeNameContext(true, "", "", Language);

  // The rows: the selection's records of the program's family.
  const platform::TCodePage& codePage = LanguageCodePageObject(Language);
  // A refused record is reported only when the job supplies a LeftOut callback.
  const auto leaveOut = [this](const TRecImage& image, const std::string& reason) {
    if (job_.LeftOut) job_.LeftOut(image.RecID(), reason);
  };
  if (job_.Iterator != nullptr) {
    TRecImage image;
    // The iterator is walked 1-based; records it cannot reach or read are skipped without a
    // LeftOut call.
    for (int32_t n = 1; n <= job_.Iterator->Count(); ++n) {
      if (!job_.Iterator->GoTo(n) || !job_.Iterator->GetRecord(image)) continue;
      const std::string refusal = NeedsFamilyRefusal(image, job_.Program, *job_.Programs);
      if (!refusal.empty()) {
        leaveOut(image, refusal);
        continue;
      }
      // Results of a damaged record cannot be trusted.
      if (!CrcU::VerifyRecord(image)) {
        leaveOut(image, "the stored answers do not match their checksum");
        continue;
      }
      // Converts a UTF-16 text field into the report language's code page and cuts the converted
      // bytes to `width`, here 14 for first names and 19 for last names.
      const auto text = [&](size_t offset, size_t capacity, size_t width) {
        std::string value = codePage.FromUtf16(image.TextUnits(offset, capacity));
        if (value.size() > width) value.resize(width);
        return value;
      };
      TRow row;
      row.Name =
          TrimSpaces(FullName(text(RecOffset::kFirstName, RecCapacity::kFirstName, 14),
                              text(RecOffset::kLastName, RecCapacity::kLastName, 19), Language));
      const TTEKResults results = TInstrumentBlock::StoredTEKResults(image);
      // Results rows and categories are 1-based in TTEKResults and 0-based in the row; each value
      // is narrowed to 16 bits.
      for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < kTEKMaxCategories; ++c) {
          row.Values[r][c] =
              static_cast<int16_t>(results.At(static_cast<int>(r + 1), static_cast<int>(c + 1)));
        }
      }
      rows_.push_back(std::move(row));
    }
  }
  if (rows_.empty()) {
    SetErrorText(ReportText(36));
    return false;
  }

  // MAXCAT (default 1) is the number of category columns, limited to the key's categories: 9 with
  // a seven-category key gives 7, and a negative value gives 0.
  const int maxCat = std::clamp(GetIntOption("MAXCAT", 1), 0, key->CategoryCount());
  TSkillStandard standard = job_.Standard;
  // The standard is a copy, so the job's own stays as given; with OwnNorms the name comes from the
  // TOP option and the values from the key's norms for rows 1..3.
  if (standard.OwnNorms) {
    // "DAD": the key's norms, named as the graphs name them.
    standard.Name = PersonaliseString(GetOption("TOP", ""));
    for (size_t r = 0; r < 3; ++r) {
      for (size_t c = 0; c < kTEKMaxCategories; ++c) {
        standard.Values[r][c] =
            static_cast<int16_t>(key->Norm(static_cast<int>(r + 1), static_cast<int>(c + 1)));
      }
    }
  }

  if (!BeginDocument(0, job_.PaperSize, ReportText(35))) return false;
  {
    // Both guards live only in this block, so the margins are back before EndDoc; the top guard is
    // made first and is therefore restored last.
    const TTopMarginGuard top(device);
    const render::TMarginGuard margins(device);
    // Tables print in order 1..3, skipping unchosen ones, and stop as soon as the device aborts or
    // the report is cancelled.
    for (int table = 1; table <= 3 && !device.Aborted && !Cancelled; ++table) {
      if (!job_.Tables[static_cast<size_t>(table - 1)]) continue;
      if (Callbacks.Section) Callbacks.Section(CurrentPage, table);
      PrintTable(table, maxCat, standard);
    }
  }
  // A cancelled report returns false without error text and without ending the document.
  if (Cancelled) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  try {
    device.EndDoc();
  } catch (const std::exception& e) {
    SetErrorText(std::string("the report could not be written: ") + e.what());
    return false;
  }
  return true;
}

// Draws results row `table` of each row against `standard`: the standard first and unshaded, then
// each respondent with cells below the standard shaded, then the group average. beginPage,
// printRow and closeTable share tableTop, y and lines, so a page break inside printRow closes the
// grid drawn so far and restarts titles and headings on the next page.
void TTEKNAReport::PrintTable(int table, int maxCat, const TSkillStandard& standard) {
  render::TBasePrinter& device = Device();
  const size_t row = static_cast<size_t>(table - 1);
  const int32_t left = kSideMargin;
  const int32_t right = device.PageWidth - kSideMargin;
  const int32_t firstColumn = left + kNameColumn;
  // The room right of the name column is split into maxCat + 1 widths, so the grid ends one width
  // short of the right margin. Example: a page width of 12000 gives (12000 - 1000 - 2000) / 8 =
  // 1125 for seven categories, with columns starting at 2500 and the grid ending at 10375 against
  // a margin at 11500.
  const int32_t columnWidth = (device.PageWidth - 2 * kSideMargin - kNameColumn) / (maxCat + 1);
  const int32_t tableRight = firstColumn + maxCat * columnWidth;
  UseFont(kBodyFontSlot);
  const int32_t lineHeight = device.LineHeight;
  const int32_t rowHeight = render::Rnd(lineHeight * 1.4);
  // One line height plus one row height, enough for a two-line category heading: a line height of
  // 200 and a row height of 280 give 480.
  const int32_t headingHeight = 2 * lineHeight + rowHeight - lineHeight;
  // The baseline of a row's text, centred in the row (a line's descent is
  // about a fifth of its height).
  const auto baseline = [&](int32_t top) {
    // With those figures, the text of a row starting at `top` sits at top + 240 - 40 = top + 200.
    return top + (rowHeight + lineHeight) / 2 - lineHeight / 5;
  };
  const auto columnX = [&](int c) { return firstColumn + (c - 1) * columnWidth; };
  // A name cut to the room before the first category column.
  const auto fitted = [&](std::string name) {
    // Characters are dropped from the end until the name fits 1850 units; the result is then
    // trimmed, so a cut ending in a space loses the space.
    const int32_t room = kNameColumn - 100 - 50;
    while (!name.empty() && device.TextWidth(name) > room) name.pop_back();
    return TrimSpaces(name);
  };

  int32_t tableTop = 0;
  int32_t y = 0;
  // Each entry is the bottom of a row printed on the current page; closeTable draws the grid from
  // them.
  std::vector<int32_t> lines;  // row boundaries below the heading on this page

  // Title and column headings at the top of a new page.
  const auto beginPage = [&]() {
    // Each page carries its footer, the rules, TEKTITLE1, TEKTITLE2, this table's REPORTTITLE and,
    // when set, the job's title, then the headings; y ends just below the heading row.
    device.StartPage();
    PrepareFooter();
    device.LeftMargin = left;
    device.RightMargin = right;
    device.SetPenColor(BoxColor);
    const auto rule = [&](uint8_t thickness, int32_t at) {
      device.SetPen(thickness, 0);
      device.HorzLine(left, at, right - left);
    };
    const auto centred = [&](const std::string& text, int32_t slot) {
      UseFont(slot);
      // Each title advances y by one line before it is written and by a third of a line after.
      y += device.LineHeight;
      device.WriteCentered(PersonaliseString(text), y, 0);
      y += device.LineHeight / 3;
    };
    y = kTitleTop;
    rule(1, y);
    y += 40;
    centred(GetOption("TEKTITLE1", ""), 1);
    y += 40;
    rule(0, y);
    y += 40;
    centred(GetOption("TEKTITLE2", ""), 2);
    centred(GetOption("REPORTTITLE" + std::to_string(table), ""), 2);
    y += 40;
    rule(0, y);
    if (!job_.Title.empty()) {
      y += 40;
      centred(job_.Title, 2);
      y += 40;
      rule(0, y);
    }
    UseFont(kBodyFontSlot);
    device.SetPenColor(render::kBlack);
    device.GotoXY(1, y);
    device.NewLine(4);
    // The table starts one line height above the device position reached after four new lines.
    tableTop = device.Y - lineHeight;
    // Headings: up to two lines per category, the last line at the bottom of
    // the heading row. Lines too wide for their column are set smaller.
    std::vector<std::vector<std::string>> headings;
    int32_t widest = 0;
    for (int c = 1; c <= maxCat; ++c) {
      const std::string heading = PersonaliseString(GetOption("CAT" + std::to_string(c), ""));
      // A '|' splits a heading into two lines; only the first '|' counts, and everything after it,
      // further bars included, is the lower line.
      const size_t bar = heading.find('|');
      std::vector<std::string> parts{TrimSpaces(heading.substr(0, bar))};
      if (bar != std::string::npos) parts.push_back(TrimSpaces(heading.substr(bar + 1)));
      for (const std::string& part : parts) widest = std::max(widest, device.TextWidth(part));
      headings.push_back(std::move(parts));
    }
    render::TFontSpec face = device.Fonts[static_cast<size_t>(kBodyFontSlot)];
    // The body font shrinks one point at a time until every heading line fits its column less
    // padding on both sides, but never below 6 points.
    while (widest > columnWidth - 2 * kCellPadding && face.Size > kSmallestHeading) {
      --face.Size;
      device.SetFont(kBodyFontSlot, face);
      widest = 0;
      for (const auto& parts : headings) {
        for (const std::string& part : parts) widest = std::max(widest, device.TextWidth(part));
      }
    }
    for (int c = 1; c <= maxCat; ++c) {
      const auto& parts = headings[static_cast<size_t>(c - 1)];
      const int32_t centre = columnX(c) + columnWidth / 2;
      // The lower heading line sits on the heading row's bottom baseline and the line before it
      // one line height higher; an empty part writes nothing but still takes its line.
      int32_t at = tableTop + headingHeight - (rowHeight - lineHeight) / 2 - lineHeight / 5;
      for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!part->empty()) device.WriteCenteredAt(*part, centre, at);
        at -= device.LineHeight;
      }
    }
    UseFont(kBodyFontSlot);
    y = tableTop + headingHeight;
    lines.clear();
  };

  // The grid of the rows drawn on this page; `average`: the last row is the
  // group average, set off by a thick rule.
  const auto closeTable = [&](bool average) {
    device.SetPenColor(render::kBlack);
    device.SetPen(0, 0);
    device.Rectangle(left, tableTop, tableRight - left, y - tableTop);
    for (int c = 1; c <= maxCat; ++c) device.VertLine(columnX(c), tableTop, y - tableTop);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (average && i + 2 == lines.size()) continue;
      device.HorzLine(left, lines[i], tableRight - left);
    }
    device.SetPen(1, 0);
    device.HorzLine(left, tableTop + headingHeight, tableRight - left);
    if (average && lines.size() >= 2)
      device.HorzLine(left, lines[lines.size() - 2], tableRight - left);
    device.SetPen(0, 0);
  };

  // One row; cells below the standard's value shaded when `shade`.
  const auto printRow = [&](const std::string& name,
                            const std::array<std::optional<int32_t>, kTEKMaxCategories>& values,
                            bool shade) {
    // A page breaks only when at least one row is already on it, so a row always prints even if it
    // does not fit. The result is false when the device aborted while the page finished, which
    // stops the whole table.
    if (y + rowHeight > device.BottomMargin && !lines.empty()) {
      closeTable(false);
      FinishPage();
      if (device.Aborted) return false;
      beginPage();
    }
    const int32_t text = baseline(y);
    for (int c = 1; c <= maxCat; ++c) {
      const std::optional<int32_t> value = values[static_cast<size_t>(c - 1)];
      if (!value) continue;
      // A cell is shaded only when its value is strictly below the standard's value for this
      // results row and category.
      if (shade && *value < standard.Values[row][static_cast<size_t>(c - 1)]) {
        device.FillRect(columnX(c), y, columnWidth, rowHeight, ShadeColor);
      }
      device.WriteCenteredAt(std::to_string(*value), columnX(c) + columnWidth / 2, text);
    }
    const std::string shown = fitted(name);
    // The name is set right-aligned against a point 100 units before the first column, with the
    // left margin at 0 while it is written.
    device.LeftMargin = 0;
    device.WriteRight(shown, 0, text, firstColumn - 100);
    device.LeftMargin = left;
    y += rowHeight;
    lines.push_back(y);
    return true;
  };

  beginPage();
  std::array<std::optional<int32_t>, kTEKMaxCategories> values{};
  for (size_t c = 0; c < kTEKMaxCategories; ++c) values[c] = standard.Values[row][c];
  if (!printRow(standard.Name, values, false)) return;
  std::array<int64_t, kTEKMaxCategories> sums{};
  for (const TRow& r : rows_) {
    for (size_t c = 0; c < kTEKMaxCategories; ++c) {
      values[c] = r.Values[row][c];
      // Sums run over every category, not just the first maxCat, in 64 bits.
      sums[c] += r.Values[row][c];
    }
    if (!printRow(r.Name, values, true)) return;
  }
  // No rows, no average.
  for (size_t c = 0; c < kTEKMaxCategories; ++c) {
    // The mean gets 0.05 added before Rnd: sums of 13 over 4 rows give 3.25 + 0.05 = 3.30. Build
    // returns before printing when there are no rows, so the empty case only leaves the cells
    // blank.
    values[c] = rows_.empty()
                    ? std::nullopt
                    : std::optional<int32_t>(render::Rnd(
                          static_cast<double>(sums[c]) / static_cast<double>(rows_.size()) + 0.05));
  }
  if (!printRow(PersonaliseString(GetOption("GROUPAVG", "")), values, false)) return;
  closeTable(true);
  FinishPage();
}

}  // namespace report
