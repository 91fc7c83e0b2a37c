#include "report/FullReport.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "config/Cfg2.h"
#include "config/LangTable.h"
#include "config/MsgFormat.h"
#include "config/VTAKonst.h"
#include "interchange/CompressError.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"
#include "records/CrcU.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "render/BasePrinter.h"
#include "report/RptAction.h"
#include "report/RptAttitude.h"
#include "report/RptConcord.h"
#include "report/RptEnvironment.h"
#include "report/RptFeatures.h"
#include "report/RptGraphPage.h"
#include "report/RptJobs.h"
#include "report/RptSections.h"
#include "report/RptSkills.h"
#include "report/RptTally.h"
#include "report/RptTextSections.h"
#include "report/RptTitle.h"
#include "report/RptValues.h"
#include "report/RptWheel.h"
#include "report/TextCache.h"
#include "store/VtaIter.h"

namespace report {

namespace {

constexpr std::string_view kBadCrc = "BADCRC";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool OneOf(int32_t value, std::initializer_list<int32_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Used where the message file lacks a text, so a report never prints "<???>".
std::string BuiltInText(int32_t number) {
  switch (number) {
    case 20:
      return "Feature Index Report";
    case 21:
      return "Behavioral Graphs";
    case 22:
      return "Behavioral Wheel";
    case 31:
      return "Record %d-%d: the stored answers do not match their checksum.";
    case 32:
      return "The report cannot be printed because the answers may have been changed or "
             "damaged.";
    case 33:
      return "Printing section";
    case 34:
      return "No report could be produced for this respondent.";
    case 35:
      return "The output device could not be opened.";
    case 36:
      return "None of the selected records can produce this report.";
    case 43:
      return "Please select at least one page to print.";
    default:
      return "";
  }
}

// Present at all (a folder or device in its place is not "missing": reading
// it then says what is wrong with it).
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

// ---------------------------------------------------------------------------
// The rules of assembly.

bool IsPageListType(int32_t type) {
  return type == ReportType::kFull || type == ReportType::kEnvironment;
}

bool IsListDrivenType(int32_t type) {
  return OneOf(type, {1, 5, 6, 7, 12, 13, 14});
}

bool IsTallyType(int32_t type) {
  return OneOf(type, {4, 21, 22, 23});
}

std::string TallySection(int32_t type) {
  switch (type) {
    case ReportType::kNameList:
      return "TALLY-1";
    case ReportType::kTallyCodes:
      return "TALLY-2";
    case ReportType::kTallyClasses:
      return "TALLY-3";
    case ReportType::kTallyBoth:
      return "TALLY-4";
    default:
      return "";
  }
}

bool OffersFeatureIndex(int32_t program) {
  return OneOf(program, {1, 2, 9, 51, 52, 59, 120, 123});
}

std::vector<std::string> TypeSectionLines(int32_t type, int32_t program) {
  const auto lines = [](std::initializer_list<const char*> keys) {
    std::vector<std::string> out;
    for (const char* key : keys) out.push_back(std::string(key) + "=1");
    return out;
  };
  const bool hab = OneOf(program, {3, 92, 154, 189, 190, 193, 194, 197, 198, 703, 1003, 2003});
  const bool tek = OneOf(program, {73, 173, 174, 773, 1073, 2073, 3073});
  const bool rho = OneOf(program, {93, 243, 1243, 2243, 5243, 6243, 7243, 21243, 25243});
  const bool both = program == 120 || program == 123;
  switch (type) {
    case ReportType::kFeatureIndex:
      return lines({"BFI"});
    case ReportType::kGraph:
      if (hab) return lines({"HABGRAPH"});
      if (tek) return lines({"TEKPRI", "TEKPRISEC", "TEKLEAST"});
      if (rho) return lines({"RHOGRAPH"});
      if (both) return lines({"ORBGRAPH", "RHOGRAPH"});
      return lines({"ORBGRAPH"});
    case ReportType::kWheel:
      if (hab) return lines({"HABWHEEL"});
      if (tek) return lines({"WHEEL"});
      if (rho) return lines({"RHOWHEEL"});
      if (both) return lines({"WHEEL", "RHOWHEEL"});
      return lines({"WHEEL"});
    case ReportType::kJobIndicator:
      return lines({"JOBLIST"});
    case ReportType::kSellingSummary:
      switch (program) {
        case 73:
          return lines({"TEKPRI"});
        case 243:
          return lines({"RHOATT", "RHONORMS"});
        case 723:
          return lines({"ORBGRAPH"});
        case 724:
          return lines({"VSKASSESSMENT", "VSKATTITUDE"});
        case 731:
          return lines({"VSKASSESSMENT2", "VSKATTITUDE2"});
        default:
          return {};
      }
    default:
      return {};
  }
}

bool IsProducible(int32_t type, const TProgInfo* program, bool indexFileExists) {
  switch (type) {
    case ReportType::kFeatureIndex:
      return program != nullptr && OffersFeatureIndex(program->Number) && indexFileExists;
    case ReportType::kWheel:
      return program != nullptr && program->Wheel;
    case ReportType::kJobIndicator:
      return program != nullptr && program->Number == 11;
    default:
      return true;
  }
}

int32_t EstimatePages(const std::vector<std::string>& sections) {
  int32_t pages = 1;
  for (const std::string& entry : sections) {
    if (Contains(entry, "BFI") || Contains(entry, "GENCHAR")) {
      pages += 3;
    } else if (Contains(entry, "NASTYLE") || Contains(entry, "COMMTIPS")) {
      pages += 2;
    } else {
      pages += 1;
    }
  }
  return pages + 1;
}

std::string MakeDocumentName(std::string_view lastName, std::string_view firstName,
                             std::string_view shortName, const TRecID& id, int32_t language) {
  std::string code = LanguageExternalCode(language);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string name;
  name.append(lastName).append("_").append(firstName).append("_").append(shortName).append("_");
  return name + id.KeyText() + code;
}

std::string SafeFileName(std::string_view name) {
  static constexpr std::string_view kHigh =
      "___f______S___Z___________s_o_zY__cL_Y____a_______23_____1______"
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTSaaaaaaaceeeeiiiienooooo_ouuuuyty";
  static_assert(kHigh.size() == 128);
  static constexpr std::string_view kRefused = " \"'*/:<>?\\|";
  std::string safe(name);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      c = kHigh[byte - 0x80];
    } else if (kRefused.find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  return safe;
}

std::string JobListVariants(int32_t program, std::string_view jobVariants, int32_t storedVariant) {
  if (program == 311) return "12";
  if (program == 34 || program == 166) return "123";
  const std::string text = Trim(jobVariants);
  if (!text.empty()) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return "3";
    return text;
  }
  return std::to_string(storedVariant);
}

std::vector<std::string> SectionListOf(const std::vector<std::string>& lines,
                                       const TSectionIndex& index, bool checksumOk) {
  if (!checksumOk) return {std::string(kBadCrc)};
  std::vector<std::string> sections;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(line).substr(0, equals));
    const std::string_view flag = std::string_view(line).substr(equals + 1);
    if (key.empty() || flag.starts_with('0')) continue;
    // The page list of the print dialog holds at most this many pages.
    if (sections.size() == kMaxSections) break;
    std::string entry = key + "=" + std::to_string(index.Offset(key));
    // Each entry is a short string of at most 50 characters.
    if (entry.size() > 50) entry.resize(50);
    sections.push_back(std::move(entry));
  }
  return sections;
}

// ---------------------------------------------------------------------------
// TFullReport

TFullReport::TFullReport(int32_t language, TConfigInfo context,
                         Cfg2::TSectionedConfigFile& settings)
    : TQorReportBase(language, std::move(context), settings) {}

std::string TFullReport::ReportText(int32_t number) const {
  if (job_.Texts != nullptr && number >= 0 &&
      static_cast<size_t>(number) < job_.Texts->Texts.size()) {
    return job_.Texts->Text(number);
  }
  return BuiltInText(number);
}

bool TFullReport::Start(const void* job) {
  if (job == nullptr) return false;
  job_ = *static_cast<const TFullReportJob*>(job);
  ReportType = job_.Type;
  Selection = job_.Iterator;
  Programs = job_.Programs;
  DialogData = &job_.DialogData;
  Info = job_.Info.get();
  dialogLanguage_ = Language;
  if (job_.Iterator != nullptr) job_.Iterator->First();
  index_ = 1;
  firstMove_ = true;
  lowest_ = 0;
  highest_ = 0;
  lastShown_ = 0;
  built_ = false;
  return true;
}

void TFullReport::Cancel() {
  SetErrorText("");
  TReportBase::Cancel();
}

bool TFullReport::Producible(const TRecImage& image) {
  if (IsTallyType(job_.Type)) return true;
  const TProgInfo* program =
      job_.Programs != nullptr ? job_.Programs->Find(image.ProgNo()) : nullptr;
  bool indexExists = false;
  if (job_.Type == ReportType::kFeatureIndex && program != nullptr) {
    const TReportFiles files =
        ResolveReportFiles(Context.ProgramDir, program->FileCode, Language, image.Sex() != 1);
    indexExists = !files.FellBack && FileExists(files.IndexFile);
  }
  return IsProducible(job_.Type, program, indexExists);
}

bool TFullReport::Move(int32_t direction) {
  Language = dialogLanguage_;
  SetErrorText(ReportText(34));
  store::TRecIterator* iterator = job_.Iterator;
  const int32_t count = iterator != nullptr ? iterator->Count() : 0;
  int32_t at = index_;
  if (!(direction > 0 && firstMove_)) at += direction;
  firstMove_ = false;
  TRecImage image;
  bool found = false;
  while (!found && at >= 1 && at <= count) {
    found = iterator->GoTo(at) && iterator->GetRecord(image) && Producible(image);
    if (!found) at += direction;
  }
  if (!found) {
    // In preview the last respondent shown stays on the screen.
    if (job_.OutputKind == 0 && lastShown_ > 0 && iterator->GoTo(lastShown_) &&
        iterator->GetRecord(image)) {
      index_ = lastShown_;
      PrepareAndBuild(image);
    }
    SetErrorText(lastShown_ > 0 ? "" : ReportText(36));
    return false;
  }
  index_ = at;
  lastShown_ = at;
  lowest_ = lowest_ == 0 ? at : std::min(lowest_, at);
  highest_ = std::max(highest_, at);
  PrepareAndBuild(image);
  HasPreviousRespondent = index_ != lowest_;
  HasNextRespondent = index_ != highest_;
  return true;
}

bool TFullReport::PrepareAndBuild(const TRecImage& image) {
  built_ = false;
  try {
    PrepareRespondent(image);
  } catch (const ERespondentRefused& e) {
    SetErrorText(e.what());
    return false;
  } catch (const platform::EOSError& e) {
    // The respondent's report text or index cannot be read (a folder or a
    // device in its place, no permission): this report only is refused.
    SetErrorText(e.what());
    return false;
  } catch (const Compress::ECompressError& e) {
    SetErrorText(current_.Files.TextFile + ": " + e.what());
    return false;
  }
  built_ = Build();
  return built_;
}

bool TFullReport::NextRespondent() {
  if (IsTallyType(job_.Type)) {
    Language = dialogLanguage_;
    if (!firstMove_) return false;
    firstMove_ = false;
    current_ = TRespondentInfo{};
    current_.Sections = {TallySection(job_.Type)};
    built_ = Build();
    return true;
  }
  return Move(+1);
}

bool TFullReport::PreviousRespondent() {
  if (IsTallyType(job_.Type)) return false;
  if (lowest_ == 0 || index_ <= lowest_) {
    Language = dialogLanguage_;
    return false;
  }
  return Move(-1);
}

bool TFullReport::TallyDue() const {
  return job_.Type == ReportType::kFull && job_.OutputKind == 1 && job_.Iterator != nullptr &&
         index_ == job_.Iterator->Count() &&
         Settings().ReadBool("REPORT_OPTIONS", "TALLYSHEET", false);
}

void TFullReport::PrepareRespondent(const TRecImage& image) {
  current_ = TRespondentInfo{};
  TRespondentInfo& r = current_;
  r.ID = image.RecID();
  r.Program = image.ProgNo();
  const TProgInfo* program = job_.Programs != nullptr ? job_.Programs->Find(r.Program) : nullptr;
  if (program == nullptr) {
    throw ERespondentRefused("program " + std::to_string(r.Program) + " is not installed");
  }
  r.OptionStem = program->OptionStem;
  r.FileBase = program->FileCode;
  r.ShortName = program->ShortName;
  r.Male = image.Sex() == 1;
  r.Status = image.Status();
  r.ChecksumOk = CrcU::VerifyRecord(image);
  r.Language = Language;

  // The effective tag: the record's own when the settings ask for assigned tags.
  Context.EffectiveTag = Context.DefaultTag;
  const TRecID tagId = image.TagID();
  if (job_.LoadTag && Settings().ReadBool("GLOBAL", "USEASSIGNEDTAG", false) &&
      !(tagId == TRecID{})) {
    TTag tag = job_.LoadTag(tagId);
    if (!(tag.ID == TRecID{})) Context.EffectiveTag = std::move(tag);
  }

  // Names in the report language's code page, cut to their printed widths.
  const platform::TCodePage& codePage = LanguageCodePageObject(Language);
  const auto text = [&](size_t offset, size_t capacity, size_t width) {
    std::string value = codePage.FromUtf16(image.TextUnits(offset, capacity));
    if (value.size() > width) value.resize(width);
    return value;
  };
  r.FirstName = text(RecOffset::kFirstName, RecCapacity::kFirstName, 14);
  r.LastName = text(RecOffset::kLastName, RecCapacity::kLastName, 19);
  r.Company = text(RecOffset::kCompany, RecCapacity::kCompany, 34);
  r.Position = text(RecOffset::kPosition, RecCapacity::kPosition, 34);

  // A damaged record prints only its checksum page, whatever its scores.
  Person.FullName = FullName(r.FirstName, r.LastName, Language);
  Person.Company = r.Company;
  Person.Position = r.Position;
  Person.Date = FormatReportDate(image.DateTime(), LanguageDateFormat(Language));
  if (r.ChecksumOk) {
    Respondent = ScoreRespondent(image, *program, LanguageCodePage(Language));
  } else {
    Respondent = TRespondentScores{};
    Respondent.Program = r.Program;
    Respondent.InstrumentSet = program->InstrumentSet;
  }

  BuildSectionList();
  r.PageEstimate = EstimatePages(r.Sections);
  SetDocumentName(MakeDocumentName(r.LastName, r.FirstName, r.ShortName, r.ID, Language));
  if (r.ChecksumOk) OpenReportText();
  CurrentPage = 1;
  if (HasDevice()) Device().PageNumber = 1;

  Names = MakeNameContext(r.Male, r.FirstName, r.LastName, Language);
  Names.CompanyLine = (r.Status & kStatusReserved) != 0;
  PrintCompanyLine = Names.CompanyLine;

  switch (job_.Type) {
    case ReportType::kFull:
      r.Title = program->Name;
      break;
    case ReportType::kFeatureIndex:
      r.Title = ReportText(20);
      break;
    case ReportType::kGraph:
      r.Title = ReportText(21);
      break;
    case ReportType::kWheel:
      r.Title = ReportText(22);
      break;
    case ReportType::kJobIndicator:
      r.Title = "Job Indicator";
      break;
    default:
      break;
  }
  if (Callbacks.Respondent) {
    std::string name;
    if (!r.FirstName.empty() || !r.LastName.empty()) name = r.FirstName + " " + r.LastName;
    Callbacks.Respondent(r.Title, name, r.PageEstimate);
  }
}

void TFullReport::BuildSectionList() {
  TRespondentInfo& r = current_;
  r.Sections.clear();
  if (!r.ChecksumOk) {
    r.Sections = {std::string(kBadCrc)};
    return;
  }
  r.Files = ResolveReportFiles(Context.ProgramDir, r.FileBase, Language, !r.Male);
  if (r.Files.FellBack) Language = 0;
  r.Language = Language;
  if (!FileExists(r.Files.IndexFile)) {
    throw ERespondentRefused("the section index " + r.Files.IndexFile + " is missing");
  }
  // An index without its text would leave every section unreadable.
  if (!FileExists(r.Files.TextFile)) {
    throw ERespondentRefused("the report text " + r.Files.TextFile + " is missing");
  }
  const TSectionIndex index = TSectionIndex::Load(r.Files.IndexFile);
  std::vector<std::string> lines;
  if (IsPageListType(job_.Type)) {
    Settings().ReadSection(r.OptionStem + "PGO", lines);
  } else {
    lines = TypeSectionLines(job_.Type, r.Program);
  }
  r.Sections = SectionListOf(lines, index, true);
}

void TFullReport::OpenReportText() {
  Text.OpenShared(TReportTextCache::Expanded(current_.Files.TextFile));
  Text.Rewind();
  Text.SetFirstAlternative(current_.Male);
  Text.EnableAlternatives(true);
  CompanyLine = Text.ReadLine();
}

bool TFullReport::Build() {
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  if (current_.Sections.empty()) {
    SetErrorText(ReportText(43));
    return false;
  }
  if (!BeginDocument(job_.Scale, job_.PaperSize, ReportText(35))) return false;
  // The selling summary's sections draw on a page someone else opens; alone,
  // a record's summary sections get one plain page under its name.
  const bool plainPage = job_.Type == ReportType::kSellingSummary;
  if (plainPage) {
    StartPlainPage(750);
    device.NewLine(1);
    UseFont(kBodyFontSlot);
    device.WriteLine(current_.FirstName + " " + current_.LastName, 2);
  }
  const auto count = static_cast<int32_t>(current_.Sections.size());
  for (int32_t i = 1; i <= count; ++i) {
    try {
      SectionDispatch(i);
    } catch (const ERespondentRefused& e) {
      SetErrorText(e.what());
      device.Aborted = true;
      return false;
    } catch (const std::exception& e) {
      const std::string name = GetOption("SECTIONNAME", "Unknown");
      SetErrorText("section " + name + ": " + e.what());
      device.Aborted = true;
      return false;
    }
    if (Callbacks.Tick) Callbacks.Tick();
    if (device.Aborted) break;
  }
  if (plainPage) device.EndPage();
  if (Cancelled) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  return true;
}

void TFullReport::StartPlainPage(int32_t left) {
  render::TBasePrinter& device = Device();
  device.StartPage();
  device.TopMargin = 500;
  device.BottomMargin = device.PageHeight - 500;
  device.LeftMargin = left;
}

void TFullReport::ChecksumPage() {
  render::TBasePrinter& device = Device();
  device.StartPage();
  device.SetLeftMargin(1000);
  device.GotoXY(1000, device.TopMargin);
  UseFont(kBodyFontSlot);
  const std::string first =
      msgformat::FillNumbers(ReportText(31), {static_cast<long long>(current_.ID.Installation),
                                              static_cast<long long>(current_.ID.Serial)});
  const int32_t right = device.PageWidth - 1000;
  device.WriteParagraph(0, "", 1000, first.c_str(), right, 1);
  device.NewLine(2);
  const std::string second = ReportText(32);
  device.WriteParagraph(0, "", 1000, second.c_str(), right, 1);
  device.NewLine(1);
  device.EndPage();
}

void TFullReport::SectionDispatch(int32_t index) {
  if (Callbacks.Section) Callbacks.Section(CurrentPage, index);
  std::string type;
  if (IsListDrivenType(job_.Type)) {
    const std::string& entry = current_.Sections.at(static_cast<size_t>(index - 1));
    ClearOptions();
    if (entry == kBadCrc) {
      type = kBadCrc;
    } else {
      const size_t equals = entry.find('=');
      const std::string key = entry.substr(0, equals);
      const std::string offset = equals == std::string::npos ? "" : entry.substr(equals + 1);
      Text.Seek(static_cast<uint32_t>(std::strtoul(offset.c_str(), nullptr, 10)));
      Text.SkipToMarker('+', 1);
      ReadSectionOptions();
      const int32_t pageNo = GetIntOption("SETPAGENO", 0);
      if (pageNo > 0) CurrentPage = pageNo;
      type = Trim(GetOption("SECTIONTYPE", ""));
      // A stale or missing index entry found another section: print nothing.
      if (Trim(GetOption("SECTIONKEY", "")) != key) type.clear();
    }
  } else {
    ClearOptions();
    type = TallySection(job_.Type);
  }
  SetErrorText(ReportText(33) + " " + GetOption("SECTIONNAME", "Unknown"));

  if (type == kBadCrc) {
    ChecksumPage();
    return;
  }
  if (type.empty()) return;
  // Program 11's environment title belongs to the environment part only.
  if (Respondent.Program == 11 && Respondent.EnvironmentKind == 0 &&
      Trim(GetOption("SECTIONKEY", "")) == "HABTITLE") {
    return;
  }
  PrintSection(type);
}

namespace {

bool NeedsDiscCounts(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "ORBGRAPH",  "WHEEL",   "WHEEL48",  "DES",       "BFI",     "SPI", "123PABARS",
      "123CABARS", "123CAQS", "BRSALSUM", "BRSALAREA", "JOBLIST", "PCI"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool NeedsValuesResults(std::string_view type) {
  return type == "RHOATT" || type == "RHOGRAPH" || type == "RHOGRAPHXML" || type == "RHOWHEEL" ||
         type == "RHONORMS";
}

}  // namespace

void TFullReport::PrintSection(const std::string& type) {
  // A page drawn from results the record does not hold (a DISC graph of a
  // values-only record, values pages of a record without values results)
  // prints nothing rather than an empty or bogus graph.
  if (NeedsDiscCounts(type) && !Respondent.HasDisc) return;
  if (NeedsValuesResults(type) && !Respondent.Values.Present) return;
  if (type == "TITLE") {
    PrintTitlePage(*this);
  } else if (type == "DES") {
    PrintDescriptors(*this);
  } else if (type == "ORBGRAPH") {
    PrintGraphPage(*this);
  } else if (type == "WHEEL" || type == "WHEEL48") {
    PrintWheelPage(*this, type == "WHEEL48" ? 48 : 60);
  } else if (type == "RHOATT") {
    PrintValuesAttitudes(*this);
  } else if (type == "RHOGRAPH") {
    PrintValuesGraph(*this);
  } else if (type == "RHOWHEEL") {
    PrintValuesWheel(*this);
  } else if (type == "RHONORMS") {
    PrintValuesNorms(*this);
  } else if (type == "HABDISCPG") {
    PrintEnvironmentFactors(*this);
  } else if (type == "HABOV") {
    PrintEnvironmentOverview(*this);
  } else if (type == "HABINTRO") {
    PrintEnvironmentIntro(*this);
  } else if (type == "HABGRAPH") {
    PrintEnvironmentGraph(*this);
  } else if (type == "HABWHEEL" || type == "HABWHEEL48") {
    PrintEnvironmentWheel(*this, type == "HABWHEEL48" ? 48 : 60);
  } else if (type == "BFI" || type == "SPI") {
    PrintFeatureIndex(*this, type);
  } else if (type == "123PABARS" || type == "123CABARS" || type == "123CAQS") {
    PrintFeatureBars(*this, type);
  } else if (type == "BRSALSUM" || type == "BRSALAREA") {
    PrintFeatureSummary(*this, type);
  } else if (type == "JOBLIST") {
    PrintJobList(*this, job_.JobVariants);
  } else if (type.starts_with("TALLY-") && type.size() == 7 && type[6] >= '1' && type[6] <= '4') {
    PrintTallySheet(*this, type[6] - '0', job_.Texts);
  } else if (type == "PCI") {
    PrintPatternSummary(*this);
  } else if (type == "TEKCAT") {
    PrintSkillCategories(*this);
  } else if (type == "TEKQUEST") {
    PrintSkillQuestions(*this);
  } else if (type == "TEKGRAPH" || type == "TEKPRI" || type == "TEKPRISEC" || type == "TEKLEAST") {
    PrintSkillGraph(*this, type);
  } else if (type == "INTRO") {
    PrintIntro(*this, Settings().ReadBool("TITLEPAGE", "QUOTE", false));
  } else if (type == "GENCHAR") {
    PrintGenChar(*this);
  } else if (type == "BULLETBPS" || type == "BULLETRPS" || type == "BULLETBP") {
    PrintStatementListSection(*this, type);
  } else if (type == "TWASTERS") {
    PrintTimeWasters(*this);
  } else if (type == "COMMTIPS") {
    PrintCommTips(*this);
  } else if (type == "NASTYLE") {
    PrintNaStyle(*this);
  } else if (type == "PERCEPT" || type == "PERCEPTCHALL") {
    PrintPerception(*this, type == "PERCEPTCHALL");
  } else if (type == "SITSTRAT") {
    PrintSitStrat(*this);
  } else if (type == "FLEX") {
    PrintFlex(*this);
  } else if (type == "VSKASSESSMENT" || type == "VSKATTITUDE" || type == "VSKASSESSMENT2" ||
             type == "VSKATTITUDE2") {
    if (Respondent.HasAttitude) PrintSellingAttitude(*this, type);
  } else if (type == "CONCORD") {
    PrintCandidateSummary(*this);
  } else if (type == "ACTION") {
    const std::optional<TActionValues> values = InfoActionValues(*this);
    PrintActionPlan(*this, values ? &*values : nullptr);
  }
}

}  // namespace report
