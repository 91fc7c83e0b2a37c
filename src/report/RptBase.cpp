/*
 * Implements the shared machinery of the reports. TReportBase keeps page navigation and the output
 * device; TQorReportBase adds the section's option list, fonts read from the settings, the page
 * header and footer, and text-block printing. A section's options are loaded first
 * (ReadSectionOptions or LoadOptions), since nearly every drawing step reads them through
 * GetOption and its kin. BeginDocument opens the device and calls InitFonts. PageHeader then
 * starts a page, lays out the footer with PrepareFooter (which also sets the bottom margin) and
 * draws the header, and FinishPage prints the footer and ends the page. PrintTextBlock flows
 * report text from Text up to a "]" word, breaking pages through the same footer and header calls.
 */
#include "report/RptBase.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "config/Cfg2.h"
#include "config/CfgUtil.h"
#include "config/LangTable.h"
#include "config/VTAKonst.h"
#include "platform/PathResolver.h"
#include "render/BasePrinter.h"
#include "report/TextLine.h"

namespace report {

namespace {

// Top Y of the header when SECTIONHEADERPOS is "3", drawn on the page already open.
constexpr int32_t kHeaderTopPos3 = 5250;
// Space after each header line is this times (1 + the line's gap digit), so a line ending "/2" is
// followed by 360.
constexpr int32_t kHeaderLineGap = 120;
// FitHeaderFonts never shrinks a header font below this size.
constexpr int32_t kMinHeaderPoints = 12;
// Point size of the Arial font that trademark and registered signs are set in.
constexpr int32_t kSignPoints = 8;
// Indent that HeadingText passes to PrintParagraph for HEADINGTEXT.
constexpr int32_t kCentredIndentDefault = 300;

// Splits at every separator and always returns at least one part: "a||b" gives "a", "", "b", and
// an empty text gives one empty part.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find(separator, start);
    parts.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// Strips only spaces and tabs, from both ends.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Changes only a..z and leaves every other byte, non-ASCII ones included, as it is.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A whole number (optional sign, decimal or "$" hexadecimal) and nothing else.
std::optional<int64_t> ParseWhole(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // from_chars on an unsigned value takes no sign, so "--5" fails, while "-$1F" gives -31.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Trailing characters and values past 32 bits are refused, so "12a" and "$100000000" give
  // nullopt; blanks around the number were already trimmed.
  if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull) {
    return std::nullopt;
  }
  const auto signedValue = static_cast<int64_t>(value);
  return negative ? -signedValue : signedValue;
}

// Colours are stored as decimal 32-bit values; negative ones wrap.
uint32_t ColorOf(int64_t value) {
  // Example: -1 becomes 0xFFFFFFFF, and 255 stays 255.
  return static_cast<uint32_t>(value & 0xFFFFFFFF);
}

// Restores the four device margins when it goes out of scope.
class TMarginKeeper {
 public:
  // Captures the margins at construction; RestoreBottomTo can replace only the bottom value that
  // gets written back.
  explicit TMarginKeeper(render::TBasePrinter& device)
      : device_(device),
        left_(device.LeftMargin),
        right_(device.RightMargin),
        top_(device.TopMargin),
        bottom_(device.BottomMargin) {}
  ~TMarginKeeper() {
    device_.LeftMargin = left_;
    device_.RightMargin = right_;
    device_.TopMargin = top_;
    device_.BottomMargin = bottom_;
  }
  TMarginKeeper(const TMarginKeeper&) = delete;
  TMarginKeeper& operator=(const TMarginKeeper&) = delete;
  // The bottom margin to leave behind instead (the footer of a new page).
  void RestoreBottomTo(int32_t value) { bottom_ = value; }

 private:
  render::TBasePrinter& device_;
  int32_t left_, right_, top_, bottom_;
};

// One line of "SECTIONHEADER" taken apart.
struct THeaderLine {
  std::string Text;
  // Font slot the line prints in; 1 when neither the text nor HEADERLINEnFONT gives a valid slot.
  int32_t Font = 1;
  // Number of extra header line gaps after the line, taken from a trailing "/d".
  int32_t Gap = 0;
  std::string Sign;  // trademark or registered sign to append
};

}  // namespace

// --- TConfigInfoBase -------------------------------------------------------------

void TConfigInfoBase::SetDiscLetters(std::string_view letters) {
  // Any value that is not exactly four characters long, empty included, falls back to "DISC".
  DiscLetters = letters.size() == 4 ? std::string(letters) : std::string("DISC");
}

// --- TReportBase -----------------------------------------------------------------

TReportBase::TReportBase(int32_t language) : Language(language) {}

// Binding a device clears an earlier cancel.
void TReportBase::SetDevice(render::TBasePrinter& device) {
  device_ = &device;
  Cancelled = false;
}

void TReportBase::SetCallbacks(int32_t progress1, int32_t progress2, TReportCallbacks callbacks,
                               int32_t progress3, int32_t progress4) {
  Progress = {progress1, progress2, progress3, progress4};
  Callbacks = std::move(callbacks);
}

void TReportBase::Cancel() {
  Cancelled = true;
  // Marking the device aborted lets page-breaking code such as TTextFlow::PageBreak stop after the
  // current page.
  if (device_ != nullptr) device_->Aborted = true;
  Progress.fill(0);
}

// Base defaults: Start and both respondent moves return false, and Build returns true.
bool TReportBase::Start(const void* /*job*/) {
  return false;
}
bool TReportBase::Build() {
  return true;
}
bool TReportBase::NextRespondent() {
  return false;
}
bool TReportBase::PreviousRespondent() {
  return false;
}

void TReportBase::InitFonts() {
  // Every font slot starts as 12 pt System; TQorReportBase::InitFonts then overwrites the slots it
  // configures.
  render::TFontSpec system;
  system.Name = "System";
  system.Size = 12;
  Device().Fonts.fill(system);
}

void TReportBase::UseFont(int32_t slot) {
  Device().SelectFont(slot);
}

void TReportBase::NextPage() {
  // kUnknownLastPage lets the page count grow without limit; otherwise the move stops at LastPage.
  // The navigation flags are refreshed either way.
  if (LastPage == kUnknownLastPage || CurrentPage < LastPage) {
    ++CurrentPage;
    DrawPage();
  }
  UpdateNavigation();
}

void TReportBase::PreviousPage() {
  if (CurrentPage > 1) {
    --CurrentPage;
    DrawPage();
  }
  UpdateNavigation();
}

void TReportBase::UpdateNavigation() {
  // Respondent moves are always reported as unavailable here.
  CanGoBack = CurrentPage > 1;
  CanGoForward = CurrentPage < LastPage;
  HasNextRespondent = false;
  HasPreviousRespondent = false;
}

render::TBasePrinter& TReportBase::Device() const {
  // Every drawing call goes through here, so any use before SetDevice throws std::logic_error.
  if (device_ == nullptr) throw std::logic_error("report has no output device");
  return *device_;
}

// --- TQorReportBase: options -----------------------------------------------------

TQorReportBase::TQorReportBase(int32_t language, TConfigInfo context,
                               Cfg2::TSectionedConfigFile& settings)
    : TReportBase(language), Context(std::move(context)), settings_(&settings) {
  // Names carries the language that personalising text uses.
  Names.Language = language;
}

void TQorReportBase::SetOption(std::string_view entry) {
  const size_t equals = entry.find('=');
  if (equals != std::string_view::npos) {
    // The key keeps its "=", so "FONT=..." replaces an existing "FONT=..." entry but not
    // "FONTSIZE=..."; an entry without "=" is always appended.
    const std::string_view key = entry.substr(0, equals + 1);
    for (std::string& option : options_) {
      if (std::string_view(option).starts_with(key)) {
        option = entry;
        return;
      }
    }
  }
  // The limit is checked only after replacement is ruled out, so replacing an existing key never
  // throws; the error names the section by SECTIONKEY, else by SECTIONNAME.
  if (options_.size() >= kMaxSectionOptions) {
    std::string name = GetOption("SECTIONKEY", "");
    if (name.empty()) name = GetOption("SECTIONNAME", "Unknown");
    throw ESectionError("Section " + name + ": more than " + std::to_string(kMaxSectionOptions) +
                        " options");
  }
  options_.emplace_back(entry);
}

std::optional<std::string_view> TQorReportBase::FindOption(std::string_view key) const {
  for (const std::string& option : options_) {
    // Requires "=" right after the key, so "COLOR" does not match "COLORX=1". The first match
    // wins, and the returned view points into options_, so it stays valid only until the options
    // change.
    if (option.size() > key.size() && option[key.size()] == '=' &&
        std::string_view(option).starts_with(key)) {
      return std::string_view(option).substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

std::string TQorReportBase::GetOption(std::string_view key, std::string_view def) const {
  return std::string(FindOption(key).value_or(def));
}

bool TQorReportBase::GetBoolOption(std::string_view key, bool def) const {
  const std::optional<std::string_view> value = FindOption(key);
  if (!value) return def;
  // Only "TRUE", in any letter case, is true; a present "1", "YES" or empty value gives false, not
  // def.
  return value->size() == 4 && UpperAscii(*value) == "TRUE";
}

int32_t TQorReportBase::GetIntOption(std::string_view key, int32_t def) const {
  const std::optional<std::string_view> value = FindOption(key);
  if (!value) return def;
  const std::optional<int64_t> number = ParseWhole(*value);
  // A present value that is not a whole number, or does not fit 32 bits, gives 0 rather than def;
  // "$FF" gives 255.
  if (!number || *number < INT32_MIN || *number > INT32_MAX) return 0;
  return static_cast<int32_t>(*number);
}

bool TQorReportBase::BeginDocument(int32_t scale, uint8_t paperSize,
                                   const std::string& cannotBegin) {
  render::TBasePrinter& device = Device();
  // REPORTINCOLOR in REPORT_OPTIONS decides colour; its default is the Konst setting when a Konst
  // table is loaded, else true.
  const bool color =
      Settings().ReadBool("REPORT_OPTIONS", "REPORTINCOLOR", KonstBool(kDefReportInColor, true));
  // Languages 17 and 18 pass an empty word separator to the device; all others pass a blank.
  const bool noSeparator = Language == 17 || Language == 18;
  bool begun = false;
  // A throwing device produces the same error text as a refusal, with the exception's message
  // added in brackets.
  try {
    begun = device.BeginDoc(color, scale, Language == kArabic, noSeparator ? "" : " ", paperSize);
  } catch (const std::exception& e) {
    SetErrorText(cannotBegin + " (" + e.what() + ")");
    return false;
  }
  if (!begun) {
    SetErrorText(cannotBegin);
    return false;
  }
  // Fonts are set only after the device has begun, because InitFonts writes into the device's font
  // slots and code page.
  InitFonts();
  CurrentPage = 1;
  device.PageNumber = 1;
  return true;
}

bool TQorReportBase::KonstBool(int number, bool def) const {
  // Without a Konst table the caller's default stands.
  return Context.Konst != nullptr ? Context.Konst->GetBool(number) : def;
}

int TQorReportBase::KonstInt(int number, int def) const {
  return Context.Konst != nullptr ? Context.Konst->GetInt(number) : def;
}

uint32_t TQorReportBase::FactorColor(std::string_view section, int factor) const {
  static constexpr std::array<const char*, 4> kKeys{"DCOLOR", "ICOLOR", "SCOLOR", "CCOLOR"};
  // Red, amber, green, blue.
  static constexpr std::array<uint32_t, 4> kOwn{0x0000CC, 0x00A8E8, 0x449900, 0xA45200};
  constexpr int kKonstFactorColor = 9;  // 9..12: D, I, S, C
  // The factor is clamped, so -1 reads as D and 7 as C. Example: factor 2 uses Konst 11, key
  // "SCOLOR" and fallback 0x449900, and the settings value is cut to 24 bits.
  const auto f = static_cast<size_t>(std::clamp(factor, 0, 3));
  int def = KonstInt(kKonstFactorColor + static_cast<int>(f), 0);
  // A Konst value of zero or less falls back to the built-in colour.
  if (def <= 0) def = static_cast<int>(kOwn[f]);
  return static_cast<uint32_t>(Settings().ReadInteger(section, kKeys[f], def)) & 0xFFFFFFu;
}

void TQorReportBase::UseSmallFont(int32_t points) {
  // Slot 20 is overwritten on each call and borrows the body slot's charset, so small text uses
  // the same script.
  constexpr size_t kSmallFontSlot = 20;
  render::TBasePrinter& device = Device();
  render::TFontSpec small;
  small.Name = "Arial";
  small.Size = points;
  small.Color = render::kBlack;
  small.Charset = device.Fonts[static_cast<size_t>(kBodyFontSlot)].Charset;
  device.Fonts[kSmallFontSlot] = small;
  device.SelectFont(static_cast<int32_t>(kSmallFontSlot));
}

void TQorReportBase::ReadSectionOptions() {
  ClearOptions();
  // Reads until a line starting with "]", which is consumed, or the end of Text. Empty lines are
  // skipped, and earlier options are cleared first.
  while (!Text.Eof()) {
    const std::string line = Text.ReadLine();
    if (!line.empty() && line.front() == ']') break;
    if (!line.empty()) SetOption(line);
  }
}

// Works like ReadSectionOptions for lines already in memory; each line goes through SetOption, so
// a later duplicate key replaces an earlier one.
void TQorReportBase::LoadOptions(const std::vector<std::string>& lines) {
  ClearOptions();
  for (const std::string& line : lines) SetOption(line);
}

// --- Fonts -----------------------------------------------------------------------

namespace {

// "Face",size,STYLE WORDS,colour; nullopt for a value without a face.
std::optional<render::TFontSpec> ParseFontSetting(std::string_view value) {
  // Example: "\"Times New Roman\",14,BOLD ITALIC,255" gives face Times New Roman, 14 pt, style
  // "BI" and colour 255; "Arial" alone gives Arial at 12 pt in black.
  value = TrimBlanks(value);
  std::string face;
  if (!value.empty() && value.front() == '"') {
    const size_t close = value.find('"', 1);
    // An unclosed quote makes the whole value unusable.
    if (close == std::string_view::npos) return std::nullopt;
    face = value.substr(1, close - 1);
    value.remove_prefix(close + 1);
  } else {
    const size_t comma = value.find(',');
    face = TrimBlanks(value.substr(0, comma));
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma);
  }
  if (face.empty()) return std::nullopt;
  if (!value.empty() && value.front() == ',') value.remove_prefix(1);
  const std::vector<std::string> fields = SplitAt(value, ',');
  render::TFontSpec spec;
  spec.Name = face;
  const std::optional<int64_t> size = ParseWhole(fields[0]);
  // A size outside 1..999, or one that is not a number, falls back to 12 pt.
  spec.Size = size && *size > 0 && *size < 1000 ? static_cast<int32_t>(*size) : 12;
  const std::string style = fields.size() > 1 ? UpperAscii(fields[1]) : std::string();
  std::string letters;
  // Style words are found anywhere in the third field, so "BOLDITALIC" sets both B and I.
  if (style.find("BOLD") != std::string::npos) letters += 'B';
  if (style.find("ITALIC") != std::string::npos) letters += 'I';
  if (style.find("UNDERLINE") != std::string::npos) letters += 'U';
  spec.Style = letters;
  const std::optional<int64_t> color = fields.size() > 2 ? ParseWhole(fields[2]) : std::nullopt;
  spec.Color = color ? ColorOf(*color) : render::kBlack;
  return spec;
}

}  // namespace

void TQorReportBase::InitFonts() {
  TReportBase::InitFonts();
  render::TBasePrinter& device = Device();
  // The language's code page; numbers and dates never depend on a process
  // locale here, so nothing else changes.
  device.SetCodePage(static_cast<uint16_t>(LanguageCodePage(Language)));
  render::TFontSpec fixed;
  fixed.Name = "Courier New";
  fixed.Size = 12;
  // The fixed slot is set before the FONTn loop, and only slots 1..18 are read from the settings.
  device.Fonts[kFixedFontSlot] = fixed;

  // DEFAULTS.INI under the program directory is opened at most once, and only when some FONTn is
  // missing from the settings.
  std::optional<CfgUtil::TMemSectionedConfigFile> defaults;
  for (int32_t slot = 1; slot <= 18; ++slot) {
    const std::string key = "FONT" + std::to_string(slot);
    std::string value = Settings().ReadString("REPORT_OPTIONS", key, "");
    if (value.empty()) {
      if (!defaults) {
        defaults.emplace(platform::ResolvePath(Context.ProgramDir, "System/DEFAULTS.INI"), 0);
      }
      value = defaults->ReadString("REPORT_OPTIONS", key, "");
    }
    // A setting that does not parse leaves the slot as it stands, which is 12 pt System from the
    // base class.
    if (const std::optional<render::TFontSpec> spec = ParseFontSetting(value)) {
      device.Fonts[static_cast<size_t>(slot)] = *spec;
    }
  }
  const auto charset = static_cast<uint8_t>(LanguageCharset(Language));
  // The language's charset is forced onto every slot after parsing, the fixed slot included, so no
  // setting can choose its own.
  for (render::TFontSpec& spec : device.Fonts) spec.Charset = charset;

  if (device.ColorOutput) {
    // BOXCOLOR defaults to 0, and a value that does not parse also gives 0.
    BoxColor =
        ColorOf(ParseWhole(Settings().ReadString("REPORT_OPTIONS", "BOXCOLOR", "0")).value_or(0));
    // A colour report without a shade colour keeps the device's shade.
    ShadeColor = ColorOf(ParseWhole(Settings().ReadString("REPORT_OPTIONS", "SHADECOLOR", ""))
                             .value_or(device.ShadeColor));
  } else {
    // Monochrome output draws boxes in black and keeps the device's own shade.
    BoxColor = render::kBlack;
    ShadeColor = device.ShadeColor;
  }
}

// --- Footer ----------------------------------------------------------------------

void TQorReportBase::PrepareFooter() {
  render::TBasePrinter& device = Device();
  // The footer spans the page less 500 on each side. Its entries are rebuilt from scratch on every
  // call, so option changes between pages take effect.
  Footer.LeftX = 500;
  Footer.RightX = device.PageWidth - 500;
  Footer.Entries.clear();
  Footer.TotalHeight = 0;
  // add switches fonts to measure each entry's line height, so the caller's font is put back at
  // the end.
  const int32_t savedFont = device.FontIndex;
  auto add = [&](const std::string& text, uint8_t align, int32_t slot) {
    device.SelectFont(slot);
    Footer.Entries.push_back({text, align, slot, device.LineHeight});
    Footer.TotalHeight += device.LineHeight;
  };

  const TTag& tag = Context.EffectiveTag;
  // Tag lines need both PRINTPAGETAG and the tag's own print flag. Each line is added only when
  // its own flag is set, in the order company, address, locale, phone, email.
  if (GetBoolOption("PRINTPAGETAG", false) && tag.Prints) {
    const struct {
      bool Wanted;
      TTagLine Line;
      int32_t Slot;
    } tagLines[] = {{tag.PrintCompany, TTagLine::Company, 12},
                    {tag.PrintAddress, TTagLine::Address, 13},
                    {tag.PrintLocale, TTagLine::Locale, 13},
                    {tag.PrintPhone, TTagLine::Phone, 14},
                    {tag.PrintEmail, TTagLine::Email, 15}};
    for (const auto& line : tagLines) {
      if (line.Wanted) add(tag.Text(line.Line), 1, line.Slot);
    }
    if (!Footer.Entries.empty()) {
      Footer.Entries.back().Height += 100;
      Footer.TotalHeight += 100;
    }
  }
  std::string footerLine = GetOption("COPYRIGHT", "");
  if (GetBoolOption("PRINTPAGENO", false)) footerLine += "||#";
  add(footerLine, 0, kCopyrightFontSlot);
  if (!Context.SecondFooterLine.empty()) add(Context.SecondFooterLine, 0, kCopyrightFontSlot);

  if (savedFont >= 0) device.SelectFont(savedFont);
  // The bottom margin leaves room for all entries, INCHESATBOTTOM (100 by default) and 200 more.
  // Example: a page 15000 high with two entries of 250 gives 15000 - 500 - 100 - 200 = 14200.
  device.SetBottomMargin(device.PageHeight - Footer.TotalHeight -
                         GetIntOption("INCHESATBOTTOM", 100) - 200);
}

namespace {

// A flowing footer part: words collected into a line; a word that starts
// with the copyright sign is set in Arial, whose sign every device has.
void WriteFooterFlowing(TQorReportBase& report, const TFooterEntry& entry,
                        const std::string& text) {
  render::TBasePrinter& device = report.Device();
  // Words are split by the language's rules; double-byte languages join them with no blank.
  TTextLine words = TTextLine::ForLanguage(report.Language);
  words.SplitString(text);
  words.SetDirection(device.RightToLeft ? 1 : 0);
  const std::string separator = words.DoubleByte() ? "" : " ";
  const std::string& copySign = device.CopySignText.str();
  std::string line;
  for (int32_t i = 0; i < words.TokenCount(); ++i) {
    const std::string word = words.NextToken();
    // Text collected so far is written first, so the sign word lands after it in order.
    if (!copySign.empty() && word.starts_with(copySign)) {
      device.WriteText(line);
      line.clear();
      render::TFontSpec sign;
      sign.Name = "Arial";
      sign.Size = device.Fonts[static_cast<size_t>(entry.Font)].Size;
      sign.Color = device.Fonts[static_cast<size_t>(entry.Font)].Color;
      sign.Charset = device.Fonts[static_cast<size_t>(entry.Font)].Charset;
      device.SetFont(entry.Font, sign);
      device.WriteText(word + separator);
      device.SelectFont(entry.Font);
      continue;
    }
    line += word + separator;
  }
  device.WriteText(line);
}

void WriteFooterPart(TQorReportBase& report, const TFooterEntry& entry, std::string part,
                     uint8_t align, int32_t y) {
  render::TBasePrinter& device = report.Device();
  const TFooterLayout& footer = report.Footer;
  for (size_t at = part.find('\x1F'); at != std::string::npos; at = part.find('\x1F', at)) {
    part.replace(at, 1, device.CopySignText.str());
    at += device.CopySignText.size();
  }
  // Only a part that is exactly "#" is the page number, and it prints in kPageNumberFontSlot.
  const bool pageNumber = part == "#";
  if (pageNumber) part = std::to_string(report.CurrentPage);
  device.SelectFont(pageNumber ? kPageNumberFontSlot : entry.Font);
  // Align 1 centres on the page, align 2 ends at the footer's right edge, and any other value
  // starts at its left edge.
  if (align == 1) {
    device.WriteCentered(part, y, 0);
  } else if (align == 2) {
    device.WriteRight(part, footer.RightX, y, 0);
  } else {
    device.GotoXY(footer.LeftX, y);
    if (pageNumber) {
      device.WriteText(part);
    } else {
      WriteFooterFlowing(report, entry, part);
    }
  }
  if (pageNumber) ++report.CurrentPage;
}

}  // namespace

void TQorReportBase::PageFooter() {
  render::TBasePrinter& device = Device();
  // The keeper puts back the margins changed here once the footer is done.
  TMarginKeeper keeper(device);
  device.LeftMargin = Footer.LeftX;
  device.RightMargin = Footer.RightX;
  // The first line sits 200 below the bottom margin that PrepareFooter set, inside the room it
  // reserved.
  int32_t y = device.BottomMargin + 200;
  for (const TFooterEntry& entry : Footer.Entries) {
    if (!entry.Text.empty()) {
      const std::vector<std::string> parts = SplitAt(entry.Text, '|');
      for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        // Part 2 is centred, parts 3 on right-aligned ("a|b||#" puts the
        // page number at the right).
        const uint8_t align = i == 0 ? entry.Align : (i == 1 ? uint8_t{1} : uint8_t{2});
        WriteFooterPart(*this, entry, parts[i], align, y);
      }
    }
    y += entry.Height;
  }
}

// --- Header ----------------------------------------------------------------------

void TQorReportBase::PageHeader(bool headingText, bool logoRoom) {
  render::TBasePrinter& device = Device();
  // The margins open to the whole page while the header draws, and the keeper restores them on
  // return.
  TMarginKeeper keeper(device);
  device.TopMargin = 0;
  device.LeftMargin = 0;
  device.RightMargin = device.PageWidth;
  device.BottomMargin = device.PageHeight;

  const int32_t leftX = GetIntOption("SECTIONHEADERLEFTM", 500);
  const int32_t logoWidth =
      GetBoolOption("CUSTOMLOGO", false) ? GetIntOption("CUSTOMLOGOWIDTH", 1000) : 1000;
  // With logoRoom the header's right edge stops 700 plus the logo width short of the page edge;
  // otherwise it mirrors the left margin.
  const int32_t rightX = logoRoom ? device.PageWidth - 700 - logoWidth : device.PageWidth - leftX;

  const std::string position = GetOption("SECTIONHEADERPOS", "1");
  if (position == "5") {
    UseFont(kBodyFontSlot);
    device.GotoXY(1, device.LinesToUnits(32));
    return;
  }
  int32_t top = 0;
  // Positions "3" and "6" draw on the page already open; any other value starts a new page first.
  if (position == "3") {
    top = kHeaderTopPos3;
  } else if (position == "6") {
    top = device.Y;
  } else {
    device.StartPage();
    PrepareFooter();
    // The keeper is told to leave PrepareFooter's bottom margin in place, not the one from before
    // the page, while the header itself may use the whole page.
    keeper.RestoreBottomTo(device.BottomMargin);
    device.BottomMargin = device.PageHeight;  // for the rest of the header only
    top = GetIntOption("SECTIONHEADERBOXY", 500);
  }

  const int32_t style = GetIntOption("HEADERSTYLE", 0);
  // Without SECTIONHEADER only the heading text prints, 220 below the top.
  if (!GetOption("SECTIONHEADER", "").empty()) {
    SectionHeader(headingText, top, style, rightX, leftX);
    if (headingText && GetBoolOption("SECTIONTEXTFLG", false)) {
      UseFont(GetIntOption("HEADING_TEXT_FONTNO", kHeadingTextFontSlot));
      HeadingText(leftX, rightX);
    }
  } else {
    device.GotoXY(device.X, top + 220);
    UseFont(kBodyFontSlot);
    HeadingText(leftX, rightX);
  }

  int32_t height = device.Y - top;
  // Style 3 underlines the header with a black bar 50 high, style 4 draws nothing round it, and
  // any other style boxes it.
  if (style == 3) {
    device.SetPen(0, 0);
    device.FillRect(leftX, device.Y, rightX - leftX, 50, render::kBlack);
    device.GotoXY(device.X, device.Y + 100);
    height = device.Y - top;
  } else if (style != 4) {
    HeaderBox(height, top, rightX, leftX);
  }
  UseFont(kBodyFontSlot);
  // Body text starts one line below the header's bottom edge.
  device.GotoXY(1, top + height);
  device.NewLine(1);
}

namespace {

// Splits "SECTIONHEADER" into its three lines with font slot, gap and sign;
// the section's HEADERLINEn options fill in what a line leaves out.
std::array<THeaderLine, 3> ParseHeaderLines(const TQorReportBase& report) {
  const render::TBasePrinter& device = report.Device();
  const std::vector<std::string> parts = SplitAt(report.GetOption("SECTIONHEADER", ""), '|');
  std::array<THeaderLine, 3> lines;
  for (size_t n = 0; n < lines.size(); ++n) {
    THeaderLine& line = lines[n];
    std::string& text = line.Text;
    // Missing parts give empty lines, which SectionHeader skips. Example: "2Profile Report/1"
    // gives slot 2, gap 1 and text "Profile Report".
    text = n < parts.size() ? parts[n] : std::string();
    const std::string number = std::to_string(n + 1);
    // A leading digit is a font slot, but not the first digit of a number
    // such as "2024".
    if (!text.empty() && text[0] >= '1' && text[0] <= '9' &&
        (text.size() == 1 || text[1] < '0' || text[1] > '9')) {
      line.Font = text[0] - '0';
      text.erase(0, 1);
    } else {
      line.Font = report.GetIntOption("HEADERLINE" + number + "FONT", 1);
    }
    // A slot outside the device's range falls back to 1.
    if (line.Font < 0 || line.Font >= render::kFontSlots) line.Font = 1;
    // A trailing "/x" is always removed; x counts as the gap only when it is a digit, else the gap
    // is 0.
    if (text.size() >= 2 && text[text.size() - 2] == '/') {
      const char digit = text.back();
      line.Gap = digit >= '0' && digit <= '9' ? digit - '0' : 0;
      text.resize(text.size() - 2);
    }
    if (report.Language == kUK) text = ConvertStringToUK(text);
    // "-R" and "-TM" ask for a sign only at the end of the line, so that a
    // word such as "Self-Reliance" stays whole.
    if (text.ends_with("-R")) {
      line.Sign = device.RegisteredText.str();
      text.resize(text.size() - 2);
    } else if (text.ends_with("-TM")) {
      line.Sign = device.TrademarkText.str();
      text.resize(text.size() - 3);
    } else {
      // When no suffix is given, HEADERLINEnATTR 1 asks for the trademark sign and 2 for the
      // registered sign.
      const int32_t attr = report.GetIntOption("HEADERLINE" + number + "ATTR", 0);
      if (attr == 1) line.Sign = device.TrademarkText.str();
      if (attr == 2) line.Sign = device.RegisteredText.str();
    }
  }
  return lines;
}

// The sizes slots 1..3 print the header in: a point smaller at a time, never
// below 12 pt, until the slot's widest line fits `width` with 400 to spare.
std::array<render::TFontSpec, 3> FitHeaderFonts(render::TBasePrinter& device,
                                                const std::array<THeaderLine, 3>& lines,
                                                int32_t width) {
  // Each slot is measured against only the lines printed in it, so a slot with no such lines keeps
  // its size for any width above 400.
  std::array<render::TFontSpec, 3> fitted{};
  for (int32_t slot = 1; slot <= 3; ++slot) {
    render::TFontSpec spec = device.Fonts[static_cast<size_t>(slot)];
    auto widest = [&] {
      // The trial spec goes into the device slot before measuring, because TextWidth measures in
      // the current font.
      device.SetFont(slot, spec);
      int32_t most = 0;
      for (const THeaderLine& line : lines) {
        if (line.Font == slot && !line.Text.empty()) {
          most = std::max(most, device.TextWidth(line.Text));
        }
      }
      return most;
    };
    while (spec.Size > kMinHeaderPoints && widest() + 400 > width) --spec.Size;
    fitted[static_cast<size_t>(slot - 1)] = spec;
  }
  return fitted;
}

// Signs use 8 pt Arial in the line's colour and charset, whatever the line's face.
render::TFontSpec SignFont(const render::TFontSpec& lineFont) {
  render::TFontSpec sign;
  sign.Name = "Arial";
  sign.Size = kSignPoints;
  sign.Color = lineFont.Color;
  sign.Charset = lineFont.Charset;
  return sign;
}

// A line holding the registered sign: the sign small and raised, the whole
// line centred on `centre`.
void WriteWithInnerSign(render::TBasePrinter& device, const THeaderLine& line,
                        const render::TFontSpec& font, size_t signAt, int32_t centre, int32_t y,
                        bool attrUp) {
  // The sign byte at signAt is left out of both halves and drawn on its own.
  const std::string before = line.Text.substr(0, signAt);
  const std::string after = line.Text.substr(signAt + 1);
  const std::string sign(1, '\xAE');
  const int32_t lineHeight = device.LineHeight;
  const int32_t textWidth = device.TextWidth(before) + device.TextWidth(after);
  device.SetFont(line.Font, SignFont(font));
  // With ATTRUP the sign rises by the difference of the two line heights plus 75; otherwise it
  // rises by 20.
  const int32_t raise = attrUp ? lineHeight - device.LineHeight + 75 : 20;
  // The start is chosen so that the two halves and the small sign together centre on `centre`.
  const int32_t start = centre - (textWidth + device.TextWidth(sign)) / 2;
  device.SetFont(line.Font, font);
  device.GotoXY(start, y);
  device.WriteText(before);
  device.SetFont(line.Font, SignFont(font));
  device.GotoXY(device.X, y - raise);
  device.WriteText(sign);
  device.SetFont(line.Font, font);
  device.GotoXY(device.X, y);
  device.WriteText(after);
}

// Prints one header line at the next line; returns the width of its text.
int32_t PrintHeaderLine(render::TBasePrinter& device, const THeaderLine& line,
                        const render::TFontSpec& font, int32_t centre, bool attrUp) {
  device.SetFont(line.Font, font);
  // Each line begins on a fresh line in its own font, so that font's height sets the step.
  device.NewLine(1);
  const int32_t y = device.Y;
  // The width returned covers the text alone, without any sign.
  const int32_t width = device.TextWidth(line.Text);
  const size_t innerSign = line.Text.find('\xAE');
  // A line sign from "-R", "-TM" or ATTR goes after the centred text, raised by the sign's line
  // height when ATTRUP. A sign byte inside the text is handled only when no line sign is set.
  if (!line.Sign.empty()) {
    device.WriteCenteredAt(line.Text, centre, y);
    device.SetFont(line.Font, SignFont(font));
    device.GotoXY(device.X, attrUp ? y - device.LineHeight : y);
    device.WriteText(line.Sign);
    device.SetFont(line.Font, font);
  } else if (innerSign != std::string::npos) {
    WriteWithInnerSign(device, line, font, innerSign, centre, y, attrUp);
  } else {
    device.WriteCenteredAt(line.Text, centre, y);
  }
  // Leaves Y at the gap below the line; SectionHeader subtracts that gap back out for the last
  // line.
  device.GotoXY(device.X, y + kHeaderLineGap * (1 + line.Gap));
  return width;
}

}  // namespace

void TQorReportBase::SectionHeader(bool headingText, int32_t topY, int32_t style, int32_t rightX,
                                   int32_t leftX) {
  render::TBasePrinter& device = Device();
  // Lines centre between leftX and rightX, not on the page.
  const int32_t centre = leftX + (rightX - leftX) / 2;
  device.GotoXY(device.X, topY + 250);
  const std::array<THeaderLine, 3> lines = ParseHeaderLines(*this);
  const std::array<render::TFontSpec, 3> fitted = FitHeaderFonts(device, lines, rightX - leftX);
  const bool attrUp = GetBoolOption("ATTRUP", false);
  int32_t widest = 0;
  // lastY stays at the start Y when all three lines are empty, so the heading then goes 300 below
  // topY + 250.
  int32_t lastY = device.Y;
  for (const THeaderLine& line : lines) {
    if (line.Text.empty()) continue;
    const render::TFontSpec& font = line.Font >= 1 && line.Font <= 3
                                        ? fitted[static_cast<size_t>(line.Font - 1)]
                                        : device.Fonts[static_cast<size_t>(line.Font)];
    widest = std::max(widest, PrintHeaderLine(device, line, font, centre, attrUp));
    lastY = device.Y - kHeaderLineGap * (1 + line.Gap);
  }
  int32_t y = lastY + 300;
  if (headingText && GetBoolOption("SECTIONTEXTFLG", false)) {
    // The rule under the header is centred on the page, is widest less 500 long, and is drawn only
    // for styles other than 3 and 4.
    if (style != 3 && style != 4 && widest > 500) {
      device.SetPen(0, 0);
      const int32_t length = widest - 500;
      device.HorzLine(device.PageWidth / 2 - length / 2, device.Y + 2, length);
    }
    // With heading text to follow, the cursor goes 100 below the current line instead of 300 below
    // the last header line.
    y = device.Y + 100;
  }
  device.GotoXY(device.LeftMargin, y);
}

void TQorReportBase::HeadingText(int32_t /*leftX*/, int32_t /*rightX*/) {
  render::TBasePrinter& device = Device();
  device.NewLine(1);
  // HEADINGTEXT is personalised and wrapped between x 900 and the page width less 1000, with
  // indent 300.
  PrintParagraph(kCentredIndentDefault, "", 1, device.PageWidth - 1000,
                 GetOption("HEADINGTEXT", ""), 900);
  device.NewLine(1);
  // Backs up the line step just taken and adds 250 in its place.
  device.GotoXY(device.X, device.Y - device.LineHeight + 250);
  // The company line prints only when PrintCompanyLine is set and PRINTCOMP is true; "a|b" gives
  // two centred lines, the second only when it is not empty.
  if (PrintCompanyLine && GetBoolOption("PRINTCOMP", false)) {
    UseFont(kBodyFontSlot);
    const std::vector<std::string> parts = SplitAt(CompanyLine, '|');
    device.WriteCentered(parts[0], device.Y, 1);
    if (parts.size() > 1 && !parts[1].empty()) device.WriteCentered(parts[1], device.Y, 1);
  }
}

void TQorReportBase::HeaderBox(int32_t& outHeight, int32_t topY, int32_t rightX, int32_t leftX) {
  render::TBasePrinter& device = Device();
  // The height runs from topY down to the current Y, and the caller gets it back through
  // outHeight.
  outHeight = device.Y - topY;
  device.ShadowBox(leftX, rightX, topY, outHeight, BoxColor, ShadeColor);
}

void TQorReportBase::DrawBottomRules() {
  render::TBasePrinter& device = Device();
  const int32_t left = GetIntOption("SECTIONHEADERLEFTM", 500);
  const int32_t width = device.PageWidth - 2 * left;
  // Two rules 10 high and 25 apart, starting at the bottom margin and inset by SECTIONHEADERLEFTM
  // on each side.
  device.FillRect(left, device.BottomMargin, width, 10, BoxColor);
  device.FillRect(left, device.BottomMargin + 25, width, 10, BoxColor);
}

void TQorReportBase::FinishPage() {
  // The footer is drawn before EndPage, while the page is still open.
  PageFooter();
  Device().EndPage();
}

void TQorReportBase::ContinueOnNewPage() {
  // The order matters: rules and footer go on the old page, the header goes on a new one, and then
  // two lines of space follow.
  DrawBottomRules();
  FinishPage();
  RepeatPageHeader();
  Device().NewLine(2);
}

void TQorReportBase::RepeatPageHeader() {
  // Header positions "3", "5" and "6" draw on the page already open; after a
  // finished page one has to be started for them.
  const std::string position = GetOption("SECTIONHEADERPOS", "1");
  if (position == "3" || position == "5" || position == "6") {
    Device().StartPage();
    PrepareFooter();
  }
  // For other positions PageHeader itself starts the page and prepares the footer.
  PageHeader(false, false);
}

void TQorReportBase::PrintParagraph(int32_t indent, std::string_view label, int32_t spacing,
                                    int32_t rightX, std::string_view text, int32_t leftX) {
  // Names fill in the personal placeholders before the device wraps the text.
  const std::string personal = PersonaliseParagraph(text, Names);
  Device().WriteBulletParagraph(indent, label, 0, leftX, personal.c_str(), rightX, spacing, {}, 0);
}

std::string TQorReportBase::PersonaliseString(std::string_view text) const {
  return report::PersonaliseString(text, Names);
}

std::string TQorReportBase::DiscLetters(int32_t language) const {
  const std::string code = LanguageCode(language);
  // US and UK read the plain DISC_Override key; other languages append their code to it.
  const std::string suffix = language == kUS || language == kUK ? std::string() : code;
  // Only four letters can stand for D, I, S and C; anything else is passed over.
  std::string letters = Settings().ReadString("GLOBAL", "DISC_Override" + suffix, "");
  // The fallbacks run in this order: settings, then the Konst table (keyed "UK" for UK, else by
  // the language code), then the context's letters, then "DISC".
  if (letters.size() != 4 && Context.Konst != nullptr) {
    letters = Context.Konst->DiscOverride(language == kUK ? std::string("UK") : code);
  }
  if (letters.size() != 4) letters = Context.DiscLetters;
  return letters.size() == 4 ? letters : std::string("DISC");
}

// --- Text blocks -----------------------------------------------------------------

namespace {

// One run of PrintTextBlock: words of the report text flowed (or set in fixed
// columns) until the word "]".
class TTextFlow {
 public:
  // Example: FirstLineIndent with Indent 0 indents by 300, and Spacing 15 is read as 1.5 lines.
  TTextFlow(TQorReportBase& report, const TTextBlockLayout& layout)
      : report_(report),
        device_(report.Device()),
        layout_(layout),
        indent_(layout.FirstLineIndent ? (layout.Indent == 0 ? 300 : layout.Indent) : 0),
        spacing_(layout.Spacing == 15 ? 1.5 : layout.Spacing),
        font_(device_.FontIndex),
        words_(TTextLine::ForLanguage(report.Language)),
        blank_(words_.DoubleByte() ? "" : " "),
        measure_(device_),
        buffer_(kFixedColumnWidth, ' ') {
    // In fixed columns the indent is counted in blanks: 300 with a space 60 wide gives 5 columns,
    // capped one short of the line width.
    const int32_t charWidth = layout.FixedColumns ? device_.TextWidth(" ") : 0;
    indentColumns_ = charWidth > 0 ? std::min<size_t>(static_cast<size_t>(indent_ / charWidth),
                                                      kFixedColumnWidth - 1)
                                   : 0;
  }

  // Left margin changes made during the block are undone when it ends.
  void Run() {
    const int32_t savedLeft = device_.LeftMargin;
    StartLine(true);
    while (Next()) {
    }
    device_.LeftMargin = savedLeft;
  }

 private:
  // Reads one line of the text; false once the block is done or aborted.
  bool Next() {
    // Running out of text before "]" throws EInOutError.
    if (report_.Text.Eof()) throw EInOutError("EOF");
    // The line keeps its own copy of the text: the view and its tokens stay
    // valid while SpecialLine reads the next line.
    words_.SplitString(report_.Text.ReadLineView());
    for (int32_t i = 0; i < words_.TokenCount(); ++i) {
      const std::string_view word = words_.TokenView(i);
      if (word == "]") {
        Finish();
        return false;
      }
      if (word == "\\C" || word == "\\I") {
        SpecialLine(word == "\\C");
        return true;  // the rest of this line gives way to the line read
      }
      if (!Token(word)) return false;
    }
    return true;
  }

  bool Token(std::string_view word) {
    // "[" starts a paragraph: spacing plus one blank line, a check for room for 5 lines, and an
    // indented first line.
    if (word == "[") {
      WriteCollected();
      device_.NewLine(spacing_ + 1);
      if (!PageBreak(5)) return false;
      StartLine(true);
      return true;
    }
    // "\" breaks the line without a blank line and without an indent.
    if (word == "\\") {
      WriteCollected();
      device_.NewLine(1);
      StartLine(false);
      return true;
    }
    const std::string personal = PersonaliseWord(word, report_.Names);
    return layout_.FixedColumns ? PlaceFixed(personal) : PlaceFlowing(personal);
  }

  void StartLine(bool indented) {
    if (layout_.FixedColumns) {
      device_.LeftMargin = layout_.LeftX;
      column_ = indented ? indentColumns_ : 0;
    } else {
      device_.LeftMargin = layout_.LeftX + (indented ? indent_ : 0);
    }
  }

  bool PlaceFlowing(const std::string& word) {
    // The width is checked from the later of the cursor and the left margin, against RightX.
    const int64_t start = std::max(device_.X, device_.LeftMargin);
    // A lone ":" stays on the line it ends.
    const int32_t width = measure_.With(line_, word);
    // The first word of a line never wraps, however wide it is.
    if (!line_.empty() && word != ":" && start + width >= layout_.RightX) {
      WriteCollected();
      device_.NewLine(spacing_);
      // Without the page check, a line past the bottom margin is moved back up a line rather than
      // printed below the margin.
      if (layout_.PageBreakCheck) {
        if (!PageBreak(3)) return false;
      } else if (device_.Y > device_.BottomMargin) {
        device_.GotoXY(device_.X, device_.Y - device_.LineHeight);
      }
      // Continuation lines start at LeftX, without the first-line indent.
      device_.LeftMargin = layout_.LeftX;
      measure_.With(line_, word);  // a new page may have changed the font
    }
    line_.append(word).append(blank_);
    measure_.AppendedWord();
    measure_.Appended(blank_);
    // A word the device judges to end a sentence gets a second blank.
    if (!blank_.empty() && device_.IsSentenceEnd(word)) {
      line_ += blank_;
      measure_.Appended(blank_);
    }
    return true;
  }

  bool PlaceFixed(const std::string& word) {
    // Example: a word one and a half lines long first writes any pending text, then a full line
    // and a half line, and the next word starts at column 0.
    if (word.size() > kFixedColumnWidth) {
      // Too long for any line: written in pieces of a whole line each.
      if (!BufferEmpty() && !WriteFixedLine()) return false;
      for (size_t at = 0; at < word.size(); at += kFixedColumnWidth) {
        buffer_.replace(0, std::min(kFixedColumnWidth, word.size() - at),
                        word.substr(at, kFixedColumnWidth));
        if (!WriteFixedLine()) return false;
      }
      column_ = 0;
      return true;
    }
    // A word that does not fit in what is left of the line sends the line out first. The column
    // can pass the width after a sentence end, which forces the next word onto a new line.
    if (column_ + word.size() > kFixedColumnWidth) {
      if (!WriteFixedLine()) return false;
      column_ = 0;
    }
    buffer_.replace(column_, word.size(), word);
    // Each word takes its length plus one blank, or two blanks after a sentence end.
    column_ += word.size() + 1;
    if (device_.IsSentenceEnd(word)) ++column_;
    return true;
  }

  bool BufferEmpty() const { return buffer_.find_first_not_of(' ') == std::string::npos; }

  std::string TakeBuffer() {
    // Trailing blanks are cut; an all-blank buffer yields an empty text, since npos + 1 wraps to
    // 0.
    std::string text = buffer_.substr(0, buffer_.find_last_not_of(' ') + 1);
    buffer_.assign(kFixedColumnWidth, ' ');
    return text;
  }

  bool WriteFixedLine() {
    device_.GotoXY(layout_.LeftX, device_.Y);
    device_.WriteText(TakeBuffer());
    device_.NewLine(1);
    // Each fixed line checks for room for 3 more lines; false means the device was aborted.
    return PageBreak(3);
  }

  // What has been collected goes onto the page, without a new line; false
  // when there was nothing.
  bool WriteCollected() {
    if (layout_.FixedColumns) {
      if (BufferEmpty()) return false;
      device_.GotoXY(layout_.LeftX, device_.Y);
      device_.WriteText(TakeBuffer());
      return true;
    }
    if (line_.empty()) return false;
    device_.WriteText(line_);
    line_.clear();
    // The measure restarts from the emptied line, so widths are counted afresh.
    measure_.Restart(line_);
    return true;
  }

  void SpecialLine(bool centred) {
    if (WriteCollected()) device_.NewLine(1);
    // The special line is read whole from Text, not split into words.
    const std::string text = report_.PersonaliseString(report_.Text.ReadLine());
    if (centred) {
      device_.WriteCentered(text, device_.Y, 1);
      return;
    }
    device_.LeftMargin = 3000;
    device_.GotoXY(3000, device_.Y);
    device_.WriteText(text);
    device_.NewLine(1);
  }

  void Finish() {
    WriteCollected();
    device_.NewLine(layout_.FixedColumns ? 1.0 : spacing_);
  }

  // Starts a new page when k more lines would pass the bottom margin; false
  // when the device has been aborted.
  bool PageBreak(int32_t lines) {
    // Widened to 64 bits so that Y plus several line heights cannot overflow. Example: Y 13000,
    // line height 250, 5 lines and bottom 14200 give 14250 > 14200, so a new page starts.
    if (!layout_.PageBreakCheck ||
        int64_t{device_.Y} + int64_t{lines} * device_.LineHeight <= device_.BottomMargin) {
      return true;
    }
    // BottomRules draws the two rules before the footer, as ContinueOnNewPage does.
    if (layout_.BottomRules) report_.DrawBottomRules();
    report_.FinishPage();
    // An aborted device ends the whole block without starting another page.
    if (device_.Aborted) return false;
    // The left margin is kept across the break and set again after the new page starts.
    const int32_t left = device_.LeftMargin;
    if (layout_.RepeatHeader) {
      report_.RepeatPageHeader();
    } else {
      device_.StartPage();
    }
    // The footer and header changed the font; the block goes on in its own.
    device_.SelectFont(font_);
    device_.LeftMargin = left;
    // Text resumes 3 lines down after a repeated header, or 4 lines down on a bare page.
    device_.NewLine(layout_.RepeatHeader ? 3 : 4);
    return true;
  }

  TQorReportBase& report_;
  render::TBasePrinter& device_;
  const TTextBlockLayout& layout_;
  const int32_t indent_;
  const double spacing_;
  // The font active when the block started, selected again after every page break.
  const int32_t font_;
  TTextLine words_;
  const std::string blank_;
  std::string line_;
  render::TLineMeasure measure_;
  std::string buffer_;
  // Next free column of buffer_ in fixed-column mode.
  size_t column_ = 0;
  size_t indentColumns_ = 0;
};

}  // namespace

void TQorReportBase::PrintTextBlock(const TTextBlockLayout& layout) {
  // Each call gets a fresh flow, so no state carries over between blocks; the block consumes Text
  // up to and including the line holding "]".
  TTextFlow(*this, layout).Run();
}

}  // namespace report
