#include "report/PrintSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/OptionsU.h"
#include "config/VTAKonst.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "report/TextU.h"
#include "store/VtaDB.h"

namespace report {

namespace {

// Standard records (kind 4).
constexpr size_t kStandardNameChars = 34;

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<int64_t> Whole(std::string_view text) {
  text = Trimmed(text);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string TextOr(const TLocConfigSecBase* texts, int number, const char* english) {
  if (texts == nullptr) return english;
  std::string text = texts->Text(number);
  // A missing text reads "<???>".
  return text == "<??"
                 "?>"
             ? std::string(english)
             : text;
}

// A key number stored as decimal text; a negative one reads as the same 32 bits.
uint32_t KeyNumber(const Cfg2::TSectionedConfigFile& file, const std::string& key) {
  const std::optional<int64_t> v = Whole(file.ReadString(kReportOptions, key, "0"));
  if (!v || *v < INT32_MIN || *v > UINT32_MAX) return 0;
  return static_cast<uint32_t>(*v);
}

struct TListedLanguage {
  const char* Code;
  int32_t Language;
  int TextNo;  // a report text of its own, or 0
};
constexpr TListedLanguage kListed[] = {
    {"NL", 1, 0},  {"SV", 2, 39}, {"SU", 3, 0},   {"GR", 4, 0},   {"FR", 5, 0},
    {"IT", 6, 0},  {"AR", 15, 0}, {"SP", 7, 0},   {"ES", 20, 0},  {"YU", 10, 0},
    {"PO", 11, 0}, {"BR", 21, 0}, {"NO", 13, 40}, {"DK", 14, 41}, {"TK", 16, 0},
    {"NP", 17, 0}, {"PL", 9, 0},  {"HU", 19, 0},  {"HR", 22, 0},  {"CH", 18, 0},
};

}  // namespace

// --- Languages -------------------------------------------------------------------

std::vector<TReportLanguage> ReportLanguages(const std::string& reportDir, bool allowIe,
                                             const TLocConfigSecBase* texts) {
  std::vector<TReportLanguage> list;
  list.push_back({0, TextOr(texts, 38, "English")});
  if (allowIe) list.push_back({kUK, LanguageNativeName(kUK)});
  // The extensions of the report text files present, in upper case.
  std::vector<std::string> extensions;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(reportDir, ec)) {
    const std::string name = Upper(entry.path().filename().string());
    const size_t dot = name.rfind('.');
    if (name.rfind("RPT", 0) != 0 || dot == std::string::npos || dot < 3) continue;
    extensions.push_back(name.substr(dot + 1));
  }
  for (const TListedLanguage& l : kListed) {
    if (std::find(extensions.begin(), extensions.end(), l.Code) == extensions.end()) continue;
    const char* english = l.Language == 2 ? "Swedish" : l.Language == 13 ? "Norwegian" : "Danish";
    list.push_back({l.Language, l.TextNo != 0 ? TextOr(texts, l.TextNo, english)
                                              : LanguageNativeName(l.Language)});
  }
  return list;
}

int32_t LanguageEntryOf(const std::vector<TReportLanguage>& list, int32_t language) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Language == language) return static_cast<int32_t>(i);
  return 0;
}

// --- Page list -------------------------------------------------------------------

std::string PageListSection(const TProgInfo& program) {
  // The section report assembly reads the page list from.
  return program.OptionStem + "PGO";
}

std::string PageIndexFile(const std::string& programDir, const TProgInfo& program,
                          int32_t language) {
  return ResolveReportFiles(programDir, program.FileCode, language, false).IndexFile;
}

bool PageFlagSelected(std::string_view value) {
  value = Trimmed(value);
  return value.empty() || value.front() != '0';
}

std::vector<TPageEntry> PageEntriesOf(const std::vector<std::string>& lines,
                                      const std::vector<TSectionIndexEntry>& index,
                                      const std::string& untitled) {
  std::vector<TPageEntry> pages;
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    TPageEntry page;
    page.Key = std::string(Trimmed(std::string_view(line).substr(0, eq)));
    if (page.Key.empty()) continue;
    page.Key.resize(std::min(page.Key.size(), kPageKeyChars));
    page.Selected = PageFlagSelected(std::string_view(line).substr(eq + 1));
    page.Title = untitled;
    const std::string key = Upper(page.Key);
    for (const TSectionIndexEntry& e : index) {
      if (Upper(e.Key) == key) {
        page.Title = e.Title;
        break;
      }
    }
    page.Title.resize(std::min(page.Title.size(), kPageTitleChars));
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<TPageEntry> LoadPageList(const Cfg2::TSectionedConfigFile& working,
                                     const TProgInfo& program, const std::string& programDir,
                                     const TLocConfigSecBase* texts, int32_t language) {
  std::vector<std::string> lines;
  working.ReadSection(PageListSection(program), lines);
  std::vector<TSectionIndexEntry> index;
  try {
    index = TSectionIndex::Load(PageIndexFile(programDir, program, language)).Entries();
  } catch (const std::exception&) {
    // Without its index every page is shown untitled; the list stays usable.
  }
  return PageEntriesOf(lines, index, TextOr(texts, 37, "(untitled page)"));
}

std::vector<std::string> PageListLines(const std::vector<TPageEntry>& pages) {
  std::vector<std::string> lines;
  lines.reserve(pages.size());
  for (const TPageEntry& p : pages) lines.push_back(p.Key + (p.Selected ? "=1" : "=0"));
  return lines;
}

void StorePageList(Cfg2::TSectionedConfigFile& store, const TProgInfo& program,
                   const std::vector<TPageEntry>& pages) {
  store.WriteSection(PageListSection(program), PageListLines(pages));
}

void RestoreDefaultPages(Cfg2::TSectionedConfigFile& options, Cfg2::TSectionedConfigFile& working,
                         const TProgInfo& program, const std::string& programDir) {
  std::vector<std::string> lines;
  try {
    for (const TSectionIndexEntry& e :
         TSectionIndex::Load(PageIndexFile(programDir, program)).Entries()) {
      // As option seeding reads it: a page whose text is missing (offset 0)
      // starts deselected.
      lines.push_back(e.Key + (e.Offset == 0 ? "=0" : "=1"));
    }
  } catch (const std::exception&) {
    return;  // no installed defaults: the list stays as it is
  }
  options.WriteSection(PageListSection(program), lines);
  working.WriteSection(PageListSection(program), lines);
}

// --- Report settings ---------------------------------------------------------------

int32_t PagesUpOf(int32_t value) {
  for (int32_t c : kPagesUpChoices)
    if (c == value) return value;
  return 1;
}

TReportSettings ReadReportSettings(const Cfg2::TSectionedConfigFile& w, const TKonst& konst,
                                   const std::string& defaultsIni) {
  TReportSettings s;
  const char* r = kReportOptions;
  s.Language = w.ReadInteger("LANG", "Print", konst.GetInt(kDefReportLang));
  s.ReportInColor = w.ReadBool(r, "REPORTINCOLOR", konst.GetBool(kDefReportInColor));
  s.TallySheet = w.ReadBool(r, "TALLYSHEET", konst.GetBool(kDefReportTally));
  s.ScaleToScreen = w.ReadBool(r, "SCALETOSCREEN", false);
  s.ScalePercentage = w.ReadInteger(r, "SCALEPERCENTAGE", 100);
  s.PagesUp = PagesUpOf(w.ReadInteger(r, "PAGESUP", konst.GetInt(kDefPagesUp)));
  s.SeparateJobs = w.ReadBool(r, "SEPARATEJOBS", konst.GetBool(kDefSeparateJobs));
  s.PdfSave = w.ReadBool(r, "PDFSAVE", true);
  s.PdfLetter = w.ReadBool(r, "PDFLETTER", true);
  s.PdfLastPath = w.ReadString(r, "PDFLASTPATH", "");
  s.BoxColor = static_cast<uint32_t>(Whole(w.ReadString(r, "BOXCOLOR", "0")).value_or(0));
  s.ShadeColor = static_cast<uint32_t>(Whole(w.ReadString(r, "SHADECOLOR", "0")).value_or(0));
  s.LogoBlue = w.ReadBool(r, "LOGOBLUE", false);
  const Cfg2::TSectionedConfigFile defaults(defaultsIni, 0);
  for (int32_t slot = 1; slot <= kFontSlots; ++slot)
    s.Fonts[static_cast<size_t>(slot - 1)] = FontSettingOf(w, defaults, slot);
  w.ReadSection("CUSTOMCOLORS", s.CustomColors);
  return s;
}

void StoreReportSettings(Cfg2::TSectionedConfigFile& store, const TReportSettings& s,
                         bool tallyEnabled) {
  const char* r = kReportOptions;
  store.WriteInteger("LANG", "Print", s.Language);
  store.WriteBool(r, "REPORTINCOLOR", s.ReportInColor);
  store.WriteBool(r, "TALLYSHEET", s.TallySheet && tallyEnabled);
  store.WriteBool(r, "SCALETOSCREEN", s.ScaleToScreen);
  store.WriteInteger(r, "SCALEPERCENTAGE", s.ScalePercentage);
  store.WriteInteger(r, "PAGESUP", PagesUpOf(s.PagesUp));
  store.WriteBool(r, "SEPARATEJOBS", s.SeparateJobs);
  store.WriteBool(r, "PDFSAVE", s.PdfSave);
  store.WriteBool(r, "PDFLETTER", s.PdfLetter);
  store.WriteString(r, "PDFLASTPATH", s.PdfLastPath);
  store.WriteString(r, "BOXCOLOR", std::to_string(s.BoxColor));
  store.WriteString(r, "SHADECOLOR", std::to_string(s.ShadeColor));
  store.WriteBool(r, "LOGOBLUE", s.LogoBlue);
  for (int32_t slot = 1; slot <= kFontSlots; ++slot) {
    const std::string& font = s.Fonts[static_cast<size_t>(slot - 1)];
    if (!font.empty()) store.WriteString(r, "FONT" + std::to_string(slot), font);
  }
  if (!s.CustomColors.empty()) store.WriteSection("CUSTOMCOLORS", s.CustomColors);
}

// --- Fonts and colours ---------------------------------------------------------------

std::optional<TFontSetting> ParseFontSetting(std::string_view value) {
  value = Trimmed(value);
  TFontSetting f;
  if (!value.empty() && value.front() == '"') {
    const size_t close = value.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    f.Face = std::string(value.substr(1, close - 1));
    value.remove_prefix(close + 1);
  } else {
    const size_t comma = value.find(',');
    f.Face = std::string(Trimmed(value.substr(0, comma)));
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma);
  }
  if (f.Face.empty()) return std::nullopt;
  if (!value.empty() && value.front() == ',') value.remove_prefix(1);
  std::vector<std::string_view> fields;
  while (true) {
    const size_t comma = value.find(',');
    fields.push_back(value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  const std::optional<int64_t> size = Whole(fields[0]);
  f.Size = size && *size > 0 && *size < 1000 ? static_cast<int32_t>(*size) : 12;
  const std::string style = fields.size() > 1 ? Upper(fields[1]) : std::string();
  f.Bold = style.find("BOLD") != std::string::npos;
  f.Italic = style.find("ITALIC") != std::string::npos;
  f.Underline = style.find("UNDERLINE") != std::string::npos;
  const std::optional<int64_t> color = fields.size() > 2 ? Whole(fields[2]) : std::nullopt;
  f.Color = color ? static_cast<uint32_t>(*color & 0xFFFFFF) : 0;
  return f;
}

std::string FontSettingString(const TFontSetting& font) {
  std::string style = font.Bold ? "Bold" : "Regular";
  if (font.Italic) style += "+Italic";
  if (font.Underline) style += "+Underline";
  return "\"" + font.Face + "\"," + std::to_string(font.Size) + "," + style + "," +
         std::to_string(font.Color);
}

std::string FontSettingOf(const Cfg2::TSectionedConfigFile& working,
                          const Cfg2::TSectionedConfigFile& defaults, int32_t slot) {
  const std::string key = "FONT" + std::to_string(slot);
  std::string value = working.ReadString(kReportOptions, key, "");
  if (value.empty()) value = defaults.ReadString(kReportOptions, key, "");
  return value;
}

TFontRange FontRangeOf(const Cfg2::TSectionedConfigFile& defaults, int32_t slot) {
  const std::string text = defaults.ReadString("FONT_RANGES", "FONT" + std::to_string(slot), "");
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return {};
  const std::optional<int64_t> lo = Whole(std::string_view(text).substr(0, comma));
  const std::optional<int64_t> hi = Whole(std::string_view(text).substr(comma + 1));
  if (!lo || !hi || *lo < 1 || *hi > 999 || *lo > *hi) return {};
  return {static_cast<int32_t>(*lo), static_cast<int32_t>(*hi)};
}

bool ColorTooLight(uint32_t color) {
  return (color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF) > 700;
}

std::string PdfLastPath(const Cfg2::TSectionedConfigFile& options) {
  return platform::TCodePage::Ansi().ToUtf8(
      options.ReadString("REPORT_OPTIONS", "PDFLASTPATH", ""));
}

bool StorePdfLastPath(Cfg2::TSectionedConfigFile& store, const std::string& folder) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  const std::string stored = ansi.FromUtf8(folder, '\0');
  if (stored.find('\0') != std::string::npos || ansi.ToUtf8(stored) != folder) return false;
  store.WriteString("REPORT_OPTIONS", "PDFLASTPATH", stored);
  return true;
}

// --- Standards ---------------------------------------------------------------------

int32_t StandardListOf(const TProgInfo& program) {
  if (program.InstrumentSet == 9) return 0;
  if (program.InstrumentSet == 4) return 4;
  if (program.Number == 2 || program.Number == 52) return 2;
  if (program.Number == 9 || program.Number == 59) return 3;
  return program.FeatureIndex ? 1 : 0;
}

std::optional<TStandardRecord> StandardRecordOf(const TRecImage& image) {
  if (image.Kind() != kKindStandard) return std::nullopt;
  TStandardRecord r;
  r.ID = image.RecID();
  r.Type = image.U16(RecOffset::kStandardType);
  r.Name = std::string(Trimmed(image.Text(RecOffset::kStandardName, RecCapacity::kStandardName)));
  r.Name.resize(std::min(r.Name.size(), kStandardNameChars));
  r.Image = image;
  return r;
}

std::vector<TStandardRecord> StoredStandardRecords(store::TVtaDB& db) {
  std::vector<TStandardRecord> records;
  const std::unique_ptr<store::TVtaQuery> query = db.QueryByKey(store::kKeyStandard);
  TRecImage image;
  for (int32_t i = 0; i < query->Count(); ++i) {
    if (!query->GetRecord(i, image)) continue;
    if (std::optional<TStandardRecord> r = StandardRecordOf(image)) records.push_back(*r);
  }
  return records;
}

TRecImage BuiltInNormRecord(const TTEKKey& key) {
  TRecImage image;
  image.SetRecID(kBuiltInNormID);
  image.SetKind(kKindStandard);
  image.SetText(RecOffset::kStandardName, RecCapacity::kStandardName, "DAD");
  image.SetU16(RecOffset::kStandardType, 4);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 7; ++c) {
      const auto at = RecOffset::kStandardValues + 2 * static_cast<size_t>(7 * (r - 1) + c - 1);
      image.SetI16(at, static_cast<int16_t>(key.Norm(r, c)));
    }
  }
  return image;
}

int32_t NormProgramFor(const TProgList& programs, int32_t program) {
  if (programs.InstrumentSetOf(program) == 4) return program;
  for (const TProgList::TProgPtr& p : programs.Loaded())
    if (p->InstrumentSet == 4) return p->Number;
  return 0;
}

std::vector<TStandardList> StandardListsOf(const TProgList& programs, int32_t language,
                                           const std::vector<TStandardRecord>& records,
                                           const TRecImage& dad,
                                           const Cfg2::TSectionedConfigFile& working,
                                           const std::string& noneName,
                                           const std::string& dadName) {
  std::vector<TStandardList> lists;
  for (int32_t type = 1; type <= kStandardLists; ++type) {
    const TProgInfo* program = nullptr;
    for (const TProgList::TProgPtr& p : programs.Loaded()) {
      if (StandardListOf(*p) == type) {
        program = p.get();
        break;
      }
    }
    if (program == nullptr) continue;
    TStandardList list;
    list.Type = type;
    list.Label = program->Name;
    if (language == 2 && type != 4) list.Label = (type == 2 ? "BFS " : "BFL ") + list.Label;
    TStandardRecord none;
    none.Name = noneName;
    list.Entries.push_back(none);
    if (type == 4) {
      TStandardRecord builtIn = *StandardRecordOf(dad);
      builtIn.Name = dadName;
      list.Entries.push_back(builtIn);
    }
    for (const TStandardRecord& r : records)
      // In the skills list (1, 1) is the built-in standard, whatever record carries it.
      if (r.Type == type && !(type == 4 && r.ID == kBuiltInNormID)) list.Entries.push_back(r);
    const std::string key = kStandardListKeys[type - 1];
    const TRecID stored{KeyNumber(working, key + "STDSN"), KeyNumber(working, key + "STDRN")};
    for (size_t i = 1; i < list.Entries.size(); ++i)
      if (list.Entries[i].ID == stored) list.Chosen = static_cast<int32_t>(i);
    lists.push_back(std::move(list));
  }
  return lists;
}

void StoreStandards(Cfg2::TSectionedConfigFile& store, const std::vector<TStandardList>& lists) {
  for (const TStandardList& list : lists) {
    const std::string key = kStandardListKeys[list.Type - 1];
    const TRecID id =
        list.Chosen > 0 ? list.Entries[static_cast<size_t>(list.Chosen)].ID : TRecID{};
    store.WriteString(kReportOptions, key + "STDSN", std::to_string(id.Installation));
    store.WriteString(kReportOptions, key + "STDRN", std::to_string(id.Serial));
  }
}

std::array<uint8_t, 4 * 1024> DialogDataOf(const std::vector<TStandardList>& lists) {
  std::array<uint8_t, 4 * 1024> data{};
  for (const TStandardList& list : lists) {
    if (list.Chosen <= 0) continue;
    const TRecImage& image = list.Entries[static_cast<size_t>(list.Chosen)].Image;
    std::copy(image.Bytes().begin(), image.Bytes().end(),
              data.begin() + static_cast<std::ptrdiff_t>(kRecImageSize) * (list.Type - 1));
  }
  return data;
}

// --- Apply and the job -----------------------------------------------------------------

TApplyResult ApplyPrintSettings(Cfg2::TSectionedConfigFile& options,
                                Cfg2::TSectionedConfigFile& working, const TProgInfo* program,
                                const std::vector<TPageEntry>& pages, const TReportSettings& s,
                                bool tallyEnabled, const std::vector<TStandardList>& standards) {
  if (program != nullptr) {
    StorePageList(working, *program, pages);
    if (std::none_of(pages.begin(), pages.end(), [](const TPageEntry& p) { return p.Selected; }))
      return TApplyResult::NoPageSelected;
  }
  for (Cfg2::TSectionedConfigFile* store : {&options, &working}) {
    StoreReportSettings(*store, s, tallyEnabled);
    StoreStandards(*store, standards);
  }
  return TApplyResult::Applied;
}

int32_t PreviewScaleOf(const TReportSettings& s, int32_t screenFit) {
  if (s.ScaleToScreen) return std::max(1, screenFit);
  if (s.ScalePercentage != 100 && s.ScalePercentage > 0) return s.ScalePercentage;
  return 0;
}

TFullReportJob FullReportJobOf(int32_t outputKind, int32_t type, const TReportSettings& s,
                               int32_t screenFit, const std::array<uint8_t, 4 * 1024>& dialogData,
                               store::TRecIterator* iterator, const TProgList* programs,
                               const TLocConfigSecBase* texts) {
  TFullReportJob job;
  job.OutputKind = outputKind;
  job.Type = type;
  job.Scale = outputKind == 0 ? PreviewScaleOf(s, screenFit) : 0;
  job.PaperSize = s.PdfLetter ? 0 : 1;
  job.Iterator = iterator;
  job.Programs = programs;
  job.DialogData = dialogData;
  job.Texts = texts;
  return job;
}

bool DialogRefusesType(int32_t type) {
  return type >= 8 && type <= 10;
}

}  // namespace report
