/*
 * Prints one page of stored answers per respondent record of a selection. Build begins the
 * document, walks the selection and maps each record's program through its instrument set to a
 * TRespLayout. Records that RespLayoutOfSet and TakesResponsePage accept go to PrintRecord, which
 * writes the common header and then hands the rows to the layout's own routine (OrbRows, RankRows,
 * TekRows, OrbRhoRows or AxioRows). Texts come from the job's message section when it holds the
 * number, else from BuiltInText. The device's Aborted flag and the report's Cancelled flag are
 * checked after each record and decide whether the run fails.
 */
#include "group/rptResp.h"

#include <array>
#include <exception>
#include <span>
#include <string_view>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "platform/DateTime.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreHAB.h"
#include "records/ScoreORB.h"
#include "records/ScoreRHO.h"
#include "records/ScoreTEK.h"
#include "render/BasePrinter.h"
#include "store/VtaIter.h"

namespace group {

namespace {

// Programs 173 and 174 get a sales (Tek) page only when the record's kTEKProg174 byte is 1; see
// TakesResponsePage.
constexpr int32_t kDuoFirst = 173;
constexpr int32_t kDuoSecond = 174;
constexpr int kAxioStatements = 18;
// Where the answer columns stand on the page.
constexpr int32_t kItemX = 1700;
constexpr int32_t kMostX = 2350;
constexpr int32_t kLeastX = 3000;
constexpr int32_t kRanksX = 1800;
// Added to both Tek X positions for frames past kTekFirstColumnFrames, so frame 42 onward has its
// label at 4200 and its ranks at 4300.
constexpr int32_t kSecondColumn = 2500;
constexpr int kTekFirstColumnFrames = 41;
constexpr int32_t kOrbRanksX = 2250;
constexpr int32_t kRhoRanksX = 2900;
constexpr int32_t kAxioLabelX = 1550;
constexpr std::array<int32_t, 4> kProfileX{1800, 2200, 2600, 3000};

// Fallback for report texts the job's section lacks; an unknown number gives an empty string,
// which is then printed as nothing.
std::string BuiltInText(int number) {
  switch (number) {
    case 35:
      return "The output device could not be opened. Please check that a printer is installed "
             "and ready.";
    case 63:
      return "Instrument Responses";
    case 64:
      return "Name:";
    case 65:
      return "Date:";
    case 66:
      return "No answers are stored for this record.";
    case 67:
      return "Item";
    case 68:
      return "Most";
    case 69:
      return "Least";
    case 70:
      return "Behavioral Style Questionnaire: Responses";
    case 71:
      return "Values Questionnaire: Responses";
    case 72:
      return "Sales Situation Questionnaire: Responses";
    case 73:
      return "Work Environment Questionnaire: Responses";
    case 80:
      return "Company";
    case 88:
      return "Position";
    case 93:
      return "SELLING ATTITUDE QUESTIONNAIRE: RESPONSES";
    case 94:
      return "Profiles";
    default:
      return {};
  }
}

// The title text and the right margin's distance from the page's right edge.
struct TPageStyle {
  int Title = 0;  // 0: no title
  int32_t RightGap = 1000;
};

// Title 0 makes PrintRecord skip the title paragraph, so the combined ORB/RHO page has none. A
// layout not listed falls through to the defaults of gap 1000 and no title.
TPageStyle StyleOf(TRespLayout layout) {
  switch (layout) {
    case TRespLayout::Orb:
      return {70, 750};
    case TRespLayout::Rho:
      return {71, 1000};
    case TRespLayout::Hab:
      return {73, 1000};
    case TRespLayout::Tek:
      return {72, 1000};
    case TRespLayout::OrbRho:
      return {0, 750};
    case TRespLayout::Axio4:
    case TRespLayout::Axio2:
      return {93, 1000};
  }
  return {};
}

// Ranks joined with no separator, e.g. {3,1,4,2} gives "3142".
std::string Digits(std::span<const uint16_t> ranks) {
  std::string out;
  for (const uint16_t r : ranks) out += std::to_string(r);
  return out;
}

// A day in a short date format of the language table: d and m give at least
// that many digits, yyyy four, yy two; anything else stands as it is.
std::string ShortDate(int32_t dayOrdinal, std::string_view format) {
  int year = 0;
  int month = 0;
  int day = 0;
  platform::DateFromOrdinal(dayOrdinal, year, month, day);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    // Letters are compared in lower case, so "DD" and "dd" act alike. Runs group equal letters; a
    // literal run is copied from the original format, not the lowered one.
    const char f = static_cast<char>(format[i] | 0x20);
    size_t run = 1;
    while (i + run < format.size() && static_cast<char>(format[i + run] | 0x20) == f) ++run;
    std::string part;
    // "d" prints day 5 as "5", "dd" as "05". A run of three or more d or m falls to the literal
    // branch and prints the letters themselves.
    if ((f == 'd' || f == 'm') && run <= 2) {
      part = std::to_string(f == 'd' ? day : month);
      if (part.size() < run) part.insert(0, run - part.size(), '0');
    } else if (f == 'y') {
      // "yy" gives the year modulo 100 padded to two digits. Any longer run, "yyy" included, gives
      // the full year padded to four.
      part = std::to_string(run <= 2 ? year % 100 : year);
      const size_t digits = run <= 2 ? 2 : 4;
      if (part.size() < digits) part.insert(0, digits - part.size(), '0');
    } else {
      part = format.substr(i, run);
    }
    out += part;
    i += run;
  }
  return out;
}

std::string ItemLabel(int n) {
  return std::to_string(n) + ":";
}

}  // namespace

// A set not listed here yields nullopt, and Build then prints no page for the record.
std::optional<TRespLayout> RespLayoutOfSet(int instrumentSet) {
  switch (instrumentSet) {
    case 1:
      return TRespLayout::Orb;
    case 2:
      return TRespLayout::Rho;
    case 3:
      return TRespLayout::Hab;
    case 4:
      return TRespLayout::Tek;
    case 9:
      return TRespLayout::OrbRho;
    case 14:
      return TRespLayout::Axio4;
    case 15:
      return TRespLayout::Axio2;
    default:
      return std::nullopt;
  }
}

bool TakesResponsePage(const TRecImage& image, TRespLayout layout) {
  // A deleted entry keeps its kind but not a zero header.
  if (image.Kind() != kKindRespondent || image.U32(RecOffset::kHeader) != 0) return false;
  const int32_t program = image.ProgNo();
  // Only the Tek layout filters by program. Every other layout takes any live respondent record.
  return layout != TRespLayout::Tek || (program != kDuoFirst && program != kDuoSecond) ||
         image.U8(BlockOffset::kTEKProg174) == 1;
}

// Each check reads only the first stored answer (or the block byte), so a record counts as
// answered when that value is nonzero.
bool HoldsAnswers(const TRecImage& image, TRespLayout layout) {
  switch (layout) {
    case TRespLayout::Rho:
      return image.U16(BlockOffset::kRHOAnswers) != 0;
    case TRespLayout::Tek:
      return image.U8(BlockOffset::kTEKAnswers) != 0;
    default:
      return image.U8(RecOffset::kBlock) != 0;
  }
}

// A null job fails; otherwise the job is copied, so the caller's TRespJob may go away after Start.
bool TPrnRespReport::Start(const void* job) {
  if (job == nullptr) return false;
  job_ = *static_cast<const TRespJob*>(job);
  return true;
}

// The index is checked against the section's text count first, so a short or missing section falls
// back to the built-in English per number.
std::string TPrnRespReport::Text(int number) const {
  if (job_.Texts != nullptr && number >= 0 &&
      static_cast<size_t>(number) < job_.Texts->Texts.size()) {
    return job_.Texts->Text(number);
  }
  return BuiltInText(number);
}

std::string TPrnRespReport::DateText(const TRecImage& image) const {
  TStamp stamp = image.DateTime();
  stamp.Normalise();
  // A stamp whose normalised day is not above 0 gives an empty date, and the "Date:" line is still
  // written with nothing after it.
  return stamp.Day > 0 ? ShortDate(stamp.Day, job_.DateFormat) : std::string();
}

void TPrnRespReport::DefaultFont(int32_t kind) {
  render::TBasePrinter& device = Device();
  device.SetDefaultFont(kind);
  const auto charset = static_cast<uint8_t>(LanguageCharset(Language));
  // Charset 0 keeps the device's default font. Otherwise kind 1 becomes Arial 20 bold and every
  // other kind Times New Roman 12, in the language's charset.
  if (charset == 0) return;
  // The same face in the character set the language's texts are written in.
  render::TFontSpec spec;
  switch (kind) {
    case 1:
      spec.Name = "Arial";
      spec.Size = 20;
      spec.Style = "B";
      break;
    default:
      spec.Name = "Times New Roman";
      spec.Size = 12;
      break;
  }
  spec.Charset = charset;
  device.SetFont(kind, spec);
}

bool TPrnRespReport::Build() {
  // Aborted and printed_ are reset before each run, so a later Build starts with a clean count.
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  printed_ = 0;
  bool begun = false;
  try {
    // An exception from BeginDoc is reported like a refusal, with its message appended to text 35.
    begun = device.BeginDoc(false, 0, false, " ", job_.PaperSize);
  } catch (const std::exception& e) {
    SetErrorText(Text(35) + " (" + e.what() + ")");
    return false;
  }
  if (!begun) {
    SetErrorText(Text(35));
    return false;
  }
  device.SetCodePage(static_cast<uint16_t>(LanguageCodePage(Language)));
  InitFonts();
  device.SetOrientation(0);
  device.PageNumber = 1;
  CurrentPage = 1;

  store::TRecIterator* selection = job_.Selection.get();
  if (selection != nullptr && selection->Count() > 0) {
    selection->First();
    TRecImage image;
    // IsLast is read before Next moves the iterator. When Next fails the loop ends before the
    // Section callback, so that record is not announced.
    while (true) {
      const bool read = selection->GetRecord(image);
      const bool last = selection->IsLast();
      if (read && job_.Programs != nullptr) {
        const std::optional<TRespLayout> layout =
            RespLayoutOfSet(job_.Programs->InstrumentSetOf(image.ProgNo()));
        if (layout && TakesResponsePage(image, *layout)) {
          PrintRecord(image, *layout);
          ++printed_;
        }
      }
      if (!last && !selection->Next()) break;
      if (Callbacks.Section) Callbacks.Section(device.PageNumber, 0);
      // The callback runs before this check, so the last record and a stopping record are still
      // announced.
      if (last || device.Aborted || Cancelled) break;
    }
  }
  if (device.Aborted || Cancelled) {
    // Pages that stopped half way are no printout.
    SetErrorText("the output device stopped the report");
    return false;
  }
  // When the page number still stands at 1 after the walk, one blank page is started and ended.
  if (device.PageNumber == 1) {
    device.StartPage();
    device.EndPage();
  }
  return !device.Aborted;
}

void TPrnRespReport::PrintRecord(const TRecImage& image, TRespLayout layout) {
  render::TBasePrinter& device = Device();
  const TPageStyle style = StyleOf(layout);
  device.StartPage();
  device.SetTopMargin(1000);
  device.SetBottomMargin(device.PageHeight - 250);
  device.SetLeftMargin(1000);
  // The right margin is measured from the page's right edge: 750 in from it for ORB and ORB/RHO
  // pages, 1000 for the rest.
  device.SetRightMargin(device.PageWidth - style.RightGap);

  DefaultFont(1);
  if (style.Title != 0) {
    const std::string title = Text(style.Title);
    device.WriteParagraph(0, "", device.LeftMargin, title.c_str(), device.RightMargin, 1);
  }
  device.NewLine(1);

  DefaultFont(2);
  device.WriteLine(Text(63), 1);
  device.SetPen(1, 0);
  device.HorzLine(device.LeftMargin, device.Y, device.RightMargin - device.LeftMargin);
  device.NewLine(2);

  const std::string first = image.FirstName();
  const std::string last = image.LastName();
  const std::string nameLine = Text(64) + " " + first + " " + last;
  // On a work environment page the name line is dropped when both names are empty, and the
  // position line is always written.
  if (layout == TRespLayout::Hab) {
    // A work environment may describe a job rather than a person.
    if (!(first + last).empty()) device.WriteLine(nameLine, 2);
    device.WriteLine(Text(88) + ": " + image.Position(), 2);
  } else {
    device.WriteLine(nameLine, 2);
  }
  const std::string company = image.Company();
  if (!company.empty()) device.WriteLine(Text(80) + ": " + company, 2);
  device.WriteLine(Text(65) + " " + DateText(image), 2);

  // A record with no answers still gets its header page, ending with text 66.
  if (!HoldsAnswers(image, layout)) {
    device.WriteLine(Text(66), 1);
    device.EndPage();
    return;
  }
  // The row routines place text at absolute X positions, so the left margin is cleared for them.
  device.LeftMargin = 0;
  switch (layout) {
    case TRespLayout::Orb:
      OrbRows(image);
      break;
    case TRespLayout::Rho:
    case TRespLayout::Hab:
      RankRows(image, layout);
      break;
    case TRespLayout::Tek:
      TekRows(image);
      break;
    case TRespLayout::OrbRho:
      OrbRhoRows(image);
      break;
    case TRespLayout::Axio4:
      AxioRows(image, 4);
      break;
    case TRespLayout::Axio2:
      AxioRows(image, 2);
      break;
  }
  device.EndPage();
}

void TPrnRespReport::OrbRows(const TRecImage& image) {
  render::TBasePrinter& device = Device();
  device.WriteCenteredAt(Text(67), kItemX, device.Y);
  device.WriteCenteredAt(Text(68), kMostX, device.Y);
  device.WriteCenteredAt(Text(69), kLeastX, device.Y);
  device.NewLine(1);
  // An answer byte of 31 prints Most 3 and Least 1. A byte of 0 prints 0 in both columns.
  for (int n = 1; n <= kORBItems; ++n) {
    // Tens: the word chosen "Most"; units: the word chosen "Least".
    const int answer = image.U8(BlockOffset::kORBAnswers + static_cast<size_t>(n - 1));
    device.WriteCenteredAt(ItemLabel(n), kItemX, device.Y);
    device.WriteCenteredAt(std::to_string(answer / 10), kMostX, device.Y);
    device.WriteCenteredAt(std::to_string(answer % 10), kLeastX, device.Y);
    device.NewLine(1);
  }
}

// The stored answers go through the scoring class, and each item shows the ranks that class
// returns rather than the raw stored values.
void TPrnRespReport::RankRows(const TRecImage& image, TRespLayout layout) {
  render::TBasePrinter& device = Device();
  auto row = [&](int n, std::span<const uint16_t> ranks) {
    device.WriteRight(ItemLabel(n), kItemX, device.Y, 0);
    device.GotoXY(kRanksX, device.Y);
    device.WriteLine(Digits(ranks), 1);
  };
  if (layout == TRespLayout::Rho) {
    std::array<uint16_t, kRHOItems> stored{};
    for (size_t i = 0; i < stored.size(); ++i) {
      stored[i] = image.U16(BlockOffset::kRHOAnswers + 2 * i);
    }
    TScoreRHOInst rho;
    rho.LoadAnswers(stored);
    for (int n = 1; n <= kRHOItems; ++n) row(n, rho.Ranks(n));
  } else {
    std::array<uint8_t, kHABItems> stored{};
    for (size_t i = 0; i < stored.size(); ++i) {
      stored[i] = image.U8(BlockOffset::kHABAnswers + i);
    }
    TScoreHABInst hab;
    hab.LoadAnswers(stored);
    for (int n = 1; n <= kHABItems; ++n) row(n, hab.Ranks(n));
  }
}

void TPrnRespReport::TekRows(const TRecImage& image) {
  render::TBasePrinter& device = Device();
  std::array<uint8_t, kTEKMaxFrames> stored{};
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = image.U8(BlockOffset::kTEKAnswers + i);
  TScoreTEKInst tek;
  tek.LoadAnswers(stored);
  const int32_t firstRow = device.Y;
  int32_t labelX = kItemX;
  int32_t ranksX = kRanksX;
  for (int f = 1; f <= kTEKMaxFrames; ++f) {
    // From frame 42 on, Y returns to the first row's height and the frames continue in a second
    // column to the right.
    if (f == kTekFirstColumnFrames + 1) {
      device.GotoXY(1, firstRow);
      labelX += kSecondColumn;
      ranksX += kSecondColumn;
    }
    const std::string ranks = Digits(tek.Ranks(f));
    // A frame the key does not use is stored with every answer last.
    if (ranks == "4444") continue;
    device.WriteRight(ItemLabel(f), labelX, device.Y, 0);
    device.GotoXY(ranksX, device.Y);
    device.WriteLine(ranks, 1);
  }
}

// ORB ranks come from GetAnswer for words 1..4 of each item. The RHO ranks then start again at
// firstRow in their own column, beside the ORB rows.
void TPrnRespReport::OrbRhoRows(const TRecImage& image) {
  render::TBasePrinter& device = Device();
  device.WriteCenteredAt(Text(67), kItemX, device.Y);
  device.GotoXY(kOrbRanksX, device.Y);
  device.WriteText("ORB");
  device.GotoXY(kRhoRanksX, device.Y);
  device.WriteText("RHO");
  device.NewLine(1);
  const int32_t firstRow = device.Y;

  std::array<uint8_t, kORBItems> orbStored{};
  for (size_t i = 0; i < orbStored.size(); ++i) {
    orbStored[i] = image.U8(BlockOffset::kORBAnswers + i);
  }
  TScoreORB4Inst orb;
  orb.LoadAnswers(orbStored);
  for (int n = 1; n <= kORBItems; ++n) {
    device.WriteCenteredAt(std::to_string(n), kItemX, device.Y);
    device.GotoXY(kOrbRanksX, device.Y);
    std::string ranks;
    for (int w = 1; w <= 4; ++w) ranks += std::to_string(orb.GetAnswer(n, w));
    device.WriteLine(ranks, 1);
  }

  std::array<uint16_t, kRHOItems> rhoStored{};
  for (size_t i = 0; i < rhoStored.size(); ++i) {
    rhoStored[i] = image.U16(BlockOffset::kRHOAnswers + 2 * i);
  }
  TScoreRHOInst rho;
  rho.LoadAnswers(rhoStored);
  device.GotoXY(1, firstRow);
  for (int n = 1; n <= kRHOItems; ++n) {
    device.GotoXY(kRhoRanksX, device.Y);
    device.WriteLine(Digits(rho.Ranks(n)), 1);
  }
}

void TPrnRespReport::AxioRows(const TRecImage& image, int profiles) {
  render::TBasePrinter& device = Device();
  const auto used = static_cast<size_t>(profiles);
  // Centred between the first and the last column used.
  device.WriteCenteredAt(Text(94), (kProfileX[0] + kProfileX[used - 1]) / 2, device.Y);
  device.NewLine(1);
  for (size_t k = 0; k < used; ++k) {
    device.GotoXY(kProfileX[k], device.Y);
    device.WriteText(std::to_string(k + 1));
  }
  device.NewLine(2);
  for (int n = 1; n <= kAxioStatements; ++n) {
    device.WriteRight(ItemLabel(n), kAxioLabelX, device.Y, 0);
    for (size_t k = 0; k < used; ++k) {
      // Answers are stored profile by profile, 18 bytes each, so profile 2 (k=1), statement 3
      // reads the byte at kAxio + 18 + 2 = kAxio + 20.
      const size_t offset = BlockOffset::kAxio + kAxioStatements * k + static_cast<size_t>(n - 1);
      device.GotoXY(kProfileX[k], device.Y);
      device.WriteText(std::to_string(image.U8(offset)));
    }
    device.NewLine(1);
  }
}

}  // namespace group
