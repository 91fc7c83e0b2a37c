/*
 * Averages a group's instrument results and draws them as one report page. TAvgAccumulator filters
 * respondent images by instrument set, statistics flag and plausibility, sums their values, and
 * turns the sums into rounded averages and derived positions in Result. ComputeAverages feeds it
 * from a list or a record iterator. TAvgGraphReport copies its job in Start; DrawDocument computes
 * the averages, loads the page options, and prints either a "nothing to average" page or the graph
 * for the instrument. Build then ends the document. The free helpers keep the chosen instrument
 * and the history of graph titles in the settings file.
 */
#include "group/rptAvg.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "config/Cfg2.h"
#include "config/LocU.h"
#include "platform/PathResolver.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "render/BasePrinter.h"
#include "report/RptGraphPage.h"
#include "report/RptSkills.h"
#include "report/RptValues.h"
#include "report/TextCache.h"
#include "report/TextPers.h"
#include "report/TextU.h"
#include "store/EngineFile.h"
#include "store/VtaIter.h"

namespace group {

namespace {

// Programs whose records count for the sales average only when their family byte says so.
constexpr int32_t kDuoFirst = 173;
constexpr int32_t kDuoSecond = 174;
// The accepted range of each environment total; a total outside 14..56 marks the record as
// damaged.
constexpr int32_t kLowestEnvironmentTotal = 14;
constexpr int32_t kHighestEnvironmentTotal = 56;

// Which instrument sets can supply each instrument: disc 1, 5 and 9; values 2 and 9; environment
// 3; sales 4.
bool TakesSet(TAvgInstrument instrument, int set) {
  switch (instrument) {
    case TAvgInstrument::Disc:
      return set == 1 || set == 5 || set == 9;
    case TAvgInstrument::Values:
      return set == 2 || set == 9;
    case TAvgInstrument::Environment:
      return set == 3;
    case TAvgInstrument::Sales:
      return set == 4;
  }
  return false;
}

// How many values a record adds to the sums.
size_t ValueCount(TAvgInstrument instrument) {
  // Disc fills slots 0..3 with the Most counts and 4..7 with the Least counts. Sales fills 3 rows
  // of 8 columns, row r at 8r.
  switch (instrument) {
    case TAvgInstrument::Disc:
      return 8;
    case TAvgInstrument::Values:
      return 6;
    case TAvgInstrument::Environment:
      return 4;
    case TAvgInstrument::Sales:
      return 24;
  }
  return 0;
}

// Fallback words for the message numbers the page uses, for when the loaded text lacks them; any
// other number gives an empty string.
std::string BuiltInText(int number) {
  switch (number) {
    case 35:
      return "The output device could not be opened.";
    case 58:
      return "Records left out:";
    case 59:
      return "(Statistics box not ticked)";
    default:
      return {};
  }
}

// A number is taken from the loaded texts only when it indexes an existing entry; otherwise the
// built-in wording is used.
std::string TextOf(const TLocConfigSecBase* texts, int number) {
  if (texts != nullptr && number >= 0 && static_cast<size_t>(number) < texts->Texts.size()) {
    return texts->Text(number);
  }
  return BuiltInText(number);
}

// The page options when the report text or its section is missing: the page
// still draws, with plain English captions.
std::vector<std::string> BuiltInOptions(TAvgInstrument instrument) {
  std::vector<std::string> options{"PRINTPAGENO=TRUE"};
  switch (instrument) {
    case TAvgInstrument::Disc:
      options.insert(options.end(),
                     {"SECTIONHEADER=1Group Average|2Behavioral Style", "TITLE=Group Average",
                      "G1LABEL1=Graph I", "G2LABEL1=Graph II", "G3LABEL1=Graph III"});
      break;
    case TAvgInstrument::Values:
      options.insert(
          options.end(),
          {"SECTIONHEADER=1Group Average|2Values", "TITLE=Group Average", "LABEL1=Theoretical",
           "LABEL2=Utilitarian", "LABEL3=Aesthetic", "LABEL4=Social", "LABEL5=Individualistic",
           "LABEL6=Traditional", "RANK1=1", "RANK2=2", "RANK3=3", "RANK4=4", "RANK5=5", "RANK6=6",
           "SCORE=Score", "RANK=Rank", "NATMEAN=National mean"});
      break;
    case TAvgInstrument::Environment:
      options.insert(options.end(), {"SECTIONHEADER=1Group Average|2Work Environment",
                                     "TITLE=Group Average", "G1LABEL1=Work Environment"});
      break;
    case TAvgInstrument::Sales:
      options.insert(options.end(), {"SECTIONHEADER=1Group Average|2Sales Situations",
                                     "TITLE=Group Average", "ROW1LABEL=Most effective answer first",
                                     "ROW2LABEL=One of the two best answers first",
                                     "ROW3LABEL=Least effective answer last", "TOTAL=Total"});
      break;
  }
  return options;
}

}  // namespace

std::string_view AvgInstrumentName(TAvgInstrument instrument) {
  switch (instrument) {
    case TAvgInstrument::Disc:
      return "disc";
    case TAvgInstrument::Values:
      return "values";
    case TAvgInstrument::Environment:
      return "environment";
    case TAvgInstrument::Sales:
      return "sales";
  }
  return "";
}

std::optional<TAvgInstrument> AvgInstrumentOfName(std::string_view name) {
  for (int32_t code = 1; code <= 4; ++code) {
    const auto instrument = static_cast<TAvgInstrument>(code);
    if (AvgInstrumentName(instrument) == name) return instrument;
  }
  return std::nullopt;
}

std::optional<TAvgInstrument> AvgInstrumentOfCode(int32_t code) {
  if (code < 1 || code > 4) return std::nullopt;
  return static_cast<TAvgInstrument>(code);
}

// count must be above zero; Result only calls this once at least one record was included.
int32_t AverageOf(int64_t sum, int32_t count) {
  // sum / count + 0.05 = (20 sum + count) / (20 count), rounded half to even.
  const int64_t numerator = 20 * sum + count;
  const int64_t denominator = 20 * static_cast<int64_t>(count);
  // Integer division truncates toward zero, so a negative remainder is moved into 0..denominator-1
  // by stepping the quotient down. Example: sum -3, count 2 gives -58 / 40, which is quotient -1,
  // remainder -18, adjusted to -2 and 22; 44 > 40 rounds it to -1, matching -1.45.
  int64_t quotient = numerator / denominator;
  int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  // Example: sum 7, count 2 gives 142 / 40, quotient 3, remainder 22, rounded up to 4 (3.55). An
  // exact half stays even: sum 9, count 20 gives 200 / 400, quotient 0, remainder 200, kept at 0.
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) {
    ++quotient;
  }
  return static_cast<int32_t>(quotient);
}

// ---------------------------------------------------------------------------
// The sums

TAvgAccumulator::TAvgAccumulator(TAvgInstrument instrument, bool ignoreStats)
    : instrument_(instrument), ignoreStats_(ignoreStats) {}

// The filters run in this order: kind and set, the sales family byte, the statistics flag (counted
// as skipped), then each instrument's plausibility check (counted as damaged). A record rejected
// early is never counted by a later test.
void TAvgAccumulator::Add(const TRecImage& image, int instrumentSet) {
  if (image.Kind() != kKindRespondent || !TakesSet(instrument_, instrumentSet)) return;
  const int32_t program = image.ProgNo();
  // 173 and 174 hold sales results only when entered as that family.
  if (instrument_ == TAvgInstrument::Sales && (program == kDuoFirst || program == kDuoSecond) &&
      image.U8(BlockOffset::kTEKProg174) != 1) {
    return;
  }
  if (!ignoreStats_ && !image.TestStatus(kStatusIncludeInStatistics)) {
    ++skipped_;
    return;
  }
  // Local slots, so a record that fails a check partway leaves the sums untouched.
  std::array<int32_t, 24> values{};
  switch (instrument_) {
    case TAvgInstrument::Disc: {
      const TORBScores scores = TInstrumentBlock::StoredORBScores(image);
      // Counts off the plotting tables cannot be trusted (nor plotted).
      const Disc::TDiscValues disc = Disc::Compute(scores);
      // A record counts only if all three graphs have a position for every factor.
      for (size_t f = 0; f < 4; ++f) {
        if (!disc.Position1[f] || !disc.Position2[f] || !disc.Position3[f]) {
          ++damaged_;
          return;
        }
        values[f] = scores.Most[f];
        values[4 + f] = scores.Least[f];
      }
      break;
    }
    case TAvgInstrument::Values:
      for (size_t d = 0; d < 6; ++d) values[d] = image.U8(BlockOffset::kRHOScores + d);
      break;
    case TAvgInstrument::Environment:
      for (size_t f = 0; f < 4; ++f) {
        values[f] = image.U8(BlockOffset::kHABScores + f);
        // An unanswered or damaged environment would pull the average off
        // the scale the positions are read from.
        if (values[f] < kLowestEnvironmentTotal || values[f] > kHighestEnvironmentTotal) {
          ++damaged_;
          return;
        }
      }
      break;
    case TAvgInstrument::Sales: {
      const TTEKResults results = TInstrumentBlock::StoredTEKResults(image);
      for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 8; ++c) {
          values[8 * r + c] = results.At(static_cast<int>(r + 1), static_cast<int>(c + 1));
        }
      }
      // The program of the first record counted is the one whose key later labels the sales
      // columns.
      if (included_ == 0) salesProgram_ = program;
      break;
    }
  }
  for (size_t i = 0; i < ValueCount(instrument_); ++i) sums_[i] += values[i];
  ++included_;
}

// The counters are always reported. The averages and positions stay at their defaults when no
// record was included.
TAvgResult TAvgAccumulator::Result() const {
  TAvgResult result;
  result.Instrument = instrument_;
  result.Included = included_;
  result.Skipped = skipped_;
  result.Damaged = damaged_;
  if (included_ == 0) return result;
  const auto average = [this](size_t i) { return AverageOf(sums_[i], included_); };
  switch (instrument_) {
    case TAvgInstrument::Disc:
      for (size_t f = 0; f < 4; ++f) {
        const int factor = static_cast<int>(f + 1);
        result.Most[f] = average(f);
        result.Least[f] = average(4 + f);
        // The difference is taken between the two rounded averages, not averaged from each
        // record's differences.
        result.Difference[f] = result.Most[f] - result.Least[f];
        result.Position1[f] = Disc::PlotPosition(1, factor, result.Most[f]);
        result.Position2[f] = Disc::PlotPosition(2, factor, result.Least[f]);
        result.Position3[f] = Disc::PlotPosition(3, factor, result.Difference[f]);
      }
      break;
    case TAvgInstrument::Values: {
      std::array<int, 6> totals{};
      for (size_t d = 0; d < 6; ++d) totals[d] = result.ValueTotals[d] = average(d);
      result.Values = Derived::ValuesResults(totals);
      break;
    }
    case TAvgInstrument::Environment: {
      THABTotals totals{};
      for (size_t f = 0; f < 4; ++f) {
        result.EnvironmentTotals[f] = average(f);
        // Averages of totals in 14..56 also lie in 14..56, so narrowing to a byte keeps the value.
        totals[f] = static_cast<uint8_t>(result.EnvironmentTotals[f]);
      }
      // Averages of totals on the scale stay on it.
      result.Environment = Derived::HABPositions(totals).value_or(Derived::THABPositions{});
      break;
    }
    case TAvgInstrument::Sales:
      for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 8; ++c) result.SalesRows[r][c] = average(8 * r + c);
      }
      result.SalesProgram = salesProgram_;
      break;
  }
  return result;
}

// setOf maps a record's program to its instrument set, which decides whether the record takes
// part.
TAvgResult ComputeAverages(TAvgInstrument instrument, bool ignoreStats,
                           const std::vector<TRecImage>& images,
                           const std::function<int(int32_t program)>& setOf) {
  TAvgAccumulator sums(instrument, ignoreStats);
  for (const TRecImage& image : images) sums.Add(image, setOf(image.ProgNo()));
  return sums.Result();
}

TAvgResult ComputeAverages(TAvgInstrument instrument, bool ignoreStats,
                           store::TRecIterator& selection, const TProgList& programs) {
  TAvgAccumulator sums(instrument, ignoreStats);
  TRecImage image;
  // The iterator is 1-based. A position that cannot be reached or read is passed over without
  // touching any counter.
  for (int32_t n = 1; n <= selection.Count(); ++n) {
    if (!selection.GoTo(n) || !selection.GetRecord(image)) continue;
    sums.Add(image, programs.InstrumentSetOf(image.ProgNo()));
  }
  return sums.Result();
}

// A missing key reads as 1; a stored code outside 1..4 also falls back to disc.
TAvgInstrument StoredAvgInstrument(const Cfg2::TSectionedConfigFile& settings) {
  return AvgInstrumentOfCode(settings.ReadInteger(kAvgOptions, kAvgInstrumentKey, 1))
      .value_or(TAvgInstrument::Disc);
}

// Each line may be "KEY=title". Everything up to the first '=' is dropped, blank titles are
// ignored, and at most kAvgTitleHistory titles are kept in file order.
std::vector<std::string> AvgGraphTitles(const Cfg2::TSectionedConfigFile& settings) {
  std::vector<std::string> lines;
  settings.ReadSection(kAvgTitlesSection, lines);
  std::vector<std::string> titles;
  for (const std::string& line : lines) {
    std::string_view title = line;
    const size_t equals = title.find('=');
    if (equals != std::string_view::npos) title.remove_prefix(equals + 1);
    std::string trimmed = report::TrimSpaces(title);
    if (!trimmed.empty() && titles.size() < kAvgTitleHistory) titles.push_back(std::move(trimmed));
  }
  return titles;
}

// The chosen title moves to the front and an exact duplicate is removed. Example: history A, B, C
// and chosen B gives B, A, C, stored as TITLE1=B, TITLE2=A, TITLE3=C.
void RememberAvgGraphTitle(Cfg2::TSectionedConfigFile& settings, std::string_view title) {
  const std::string chosen = report::TrimSpaces(title);
  if (chosen.empty()) return;
  std::vector<std::string> titles{chosen};
  for (std::string& old : AvgGraphTitles(settings)) {
    if (old != chosen && titles.size() < kAvgTitleHistory) titles.push_back(std::move(old));
  }
  std::vector<std::string> lines;
  for (size_t n = 0; n < titles.size(); ++n) {
    lines.push_back("TITLE" + std::to_string(n + 1) + "=" + titles[n]);
  }
  // The section is erased before writing so that no stale TITLEn lines beyond the new count
  // survive.
  settings.EraseSection(kAvgTitlesSection);
  settings.WriteSection(kAvgTitlesSection, lines);
}

// The values page reads its words from the RGR text; the other instruments read from ORBGR.
std::string_view AvgTextBase(TAvgInstrument instrument) {
  return instrument == TAvgInstrument::Values ? "RGR" : "ORBGR";
}

std::string_view AvgSectionKey(TAvgInstrument instrument) {
  switch (instrument) {
    case TAvgInstrument::Disc:
      return "AVGORB";
    case TAvgInstrument::Values:
      return "AVGRHO";
    case TAvgInstrument::Environment:
      return "AVGHAB";
    case TAvgInstrument::Sales:
      return "AVGTEK";
  }
  return "";
}

// With the built-in words, three skipped records read "Records left out: 3 (Statistics box not
// ticked)"; with none skipped the line is empty.
std::string SkippedLine(int32_t skipped, const TLocConfigSecBase* texts) {
  if (skipped <= 0) return {};
  return TextOf(texts, 58) + " " + std::to_string(skipped) + " " + TextOf(texts, 59);
}

// ---------------------------------------------------------------------------
// The report

bool TAvgGraphReport::Start(const void* job) {
  // The job is copied, so the caller's job need not outlive the report; drawn_ is reset so
  // NextRespondent can draw again.
  if (job == nullptr) return false;
  job_ = *static_cast<const TAvgGraphJob*>(job);
  drawn_ = false;
  Selection = job_.Iterator;
  Programs = job_.Programs;
  return true;
}

std::string TAvgGraphReport::ReportText(int number) const {
  return TextOf(job_.Texts, number);
}

// The built-in options are loaded first, so a missing text file, index or section still leaves a
// complete set of captions.
void TAvgGraphReport::LoadSection() {
  LoadOptions(BuiltInOptions(job_.Instrument));
  const report::TReportFiles files =
      report::ResolveReportFiles(Context.ProgramDir, AvgTextBase(job_.Instrument), Language, false);
  // Without both files the page keeps the built-in English options and the current Language.
  if (!store::FileExists(files.TextFile) || !store::FileExists(files.IndexFile)) return;
  try {
    Text.OpenShared(report::TReportTextCache::Expanded(files.TextFile));
    Text.Rewind();
    Text.EnableAlternatives(true);
    CompanyLine = Text.ReadLine();
    const report::TSectionIndex index = report::TSectionIndex::Load(files.IndexFile);
    const report::TSectionBlock block =
        report::LookupSection(Text, index, AvgSectionKey(job_.Instrument));
    if (block.Status != report::TSectionStatus::Ok) return;
    // The section's own options over the built-in ones.
    for (const std::string& entry : block.Options) SetOption(entry);
    // The fallback language is adopted only once its section was actually found.
    if (files.FellBack) Language = files.Language;
  } catch (const std::exception&) {
    // A damaged text: the page keeps the built-in words.
    LoadOptions(BuiltInOptions(job_.Instrument));
  }
}

bool TAvgGraphReport::DrawDocument() {
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  result_ = TAvgResult{};
  result_.Instrument = job_.Instrument;
  // Without an iterator and program list the result stays empty (Included 0), and the page reports
  // that there is nothing to average.
  if (job_.Iterator != nullptr && job_.Programs != nullptr) {
    result_ = ComputeAverages(job_.Instrument, job_.IgnoreStats, *job_.Iterator, *job_.Programs);
  }

  LoadSection();
  // The person fields carry the group page's texts: FullName the title, Company the "N=" count,
  // Date the skipped-records line.
  Names = report::MakeNameContext(true, "", "", Language);
  Person = {};
  Person.FullName = job_.Title.empty() ? PersonaliseString(GetOption("TITLE", "")) : job_.Title;
  Person.Company = "N=" + std::to_string(result_.Included);
  Person.Date = SkippedLine(result_.Skipped, job_.Texts);

  salesKey_.reset();
  if (job_.Instrument == TAvgInstrument::Sales && result_.Included > 0) {
    // The key is loaded before the document begins, so a key without categories fails with no page
    // started.
    salesKey_ = TTEKKey::FromFile(platform::ResolvePath(Context.ProgramDir, "System/TEKKEY.DAT"),
                                  result_.SalesProgram);
    // Without the key no column is known to hold the summary.
    if (salesKey_->CategoryCount() == 0) {
      SetErrorText("the sales-situation key of program " + std::to_string(result_.SalesProgram) +
                   " (System/TEKKEY.DAT) has no categories");
      return false;
    }
  }

  // Text 35 is passed as the message for an output device that cannot be opened.
  if (!BeginDocument(0, job_.PaperSize, ReportText(35))) return false;
  if (Callbacks.Section) Callbacks.Section(CurrentPage, 1);
  if (result_.Included == 0) {
    DrawNone();
  } else {
    switch (job_.Instrument) {
      case TAvgInstrument::Disc:
        DrawDisc();
        break;
      case TAvgInstrument::Values:
        DrawValues();
        break;
      case TAvgInstrument::Environment:
        DrawEnvironment();
        break;
      case TAvgInstrument::Sales:
        DrawSales();
        break;
    }
  }
  // A cancel or a device stop during drawing turns into a failure even though the page calls
  // themselves returned.
  if (Cancelled) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  return true;
}

// The document ends only after a successful draw; an exception from ending it becomes the error
// text.
bool TAvgGraphReport::Build() {
  if (!DrawDocument()) return false;
  try {
    Device().EndDoc();
  } catch (const std::exception& e) {
    SetErrorText(std::string("the report could not be written: ") + e.what());
    return false;
  }
  return true;
}

// Draws the single group page on the first call; every later call, or a call without a device,
// returns false.
bool TAvgGraphReport::NextRespondent() {
  if (drawn_ || !HasDevice()) return false;
  drawn_ = true;
  DrawDocument();
  return true;
}

void TAvgGraphReport::DrawNone() {
  // Nothing to average: the page says so with the count and draws no graph.
  render::TBasePrinter& device = Device();
  PageHeader(true, false);
  device.NewLine(2);
  // Font slots 5, 6 and 7 give the title, the count and the skipped line each their own style.
  UseFont(5);
  device.WriteCentered(Person.FullName, device.Y, 1);
  UseFont(6);
  device.WriteCentered(Person.Company, device.Y, 1);
  if (!Person.Date.empty()) {
    UseFont(7);
    device.WriteCentered(Person.Date, device.Y, 1);
  }
  UseFont(report::kBodyFontSlot);
  DrawBottomRules();
  FinishPage();
}

void TAvgGraphReport::DrawDisc() {
  report::TGraphPageData data;
  const std::array<const std::array<std::optional<int>, 4>*, 3> positions{
      &result_.Position1, &result_.Position2, &result_.Position3};
  const std::array<const std::array<int32_t, 4>*, 3> raw{&result_.Most, &result_.Least,
                                                         &result_.Difference};
  for (size_t g = 0; g < 3; ++g) {
    report::TGraphBox& box = data.Graphs[g];
    // A graph box is drawn as present only when all four factors have a position. Missing
    // positions are filled with 50 just to keep the array complete.
    box.Present = std::all_of(positions[g]->begin(), positions[g]->end(),
                              [](const std::optional<int>& p) { return p.has_value(); });
    for (size_t f = 0; f < 4; ++f) {
      box.Position[f] = (*positions[g])[f].value_or(50);
      box.Raw[f] = (*raw[g])[f];
    }
    box.ScaleGraph = static_cast<int32_t>(g + 1);
  }
  report::DrawGraphPage(*this, data);
}

void TAvgGraphReport::DrawValues() {
  // The values graph draws the values of the report's respondent: here the
  // group's averages stand in for them.
  report::TValuesScores& values = Respondent.Values;
  values.Present = true;
  for (size_t d = 0; d < 6; ++d) {
    values.Totals[d] = result_.ValueTotals[d];
    values.Ranks[d] = result_.Values.Rank[d];
    values.Levels[d] = result_.Values.Level[d];
    values.Order[d] = result_.Values.Order[d];
  }
  report::PrintValuesGraph(*this);
}

void TAvgGraphReport::DrawEnvironment() {
  report::TGraphPageData data;
  // Totals are no counts: neither a count scale nor the tally boxes fit them.
  data.Tally = false;
  report::TGraphBox& box = data.Graphs[0];
  box.Present = true;
  for (size_t f = 0; f < 4; ++f) {
    box.Position[f] = result_.Environment.Position[f];
    box.Raw[f] = result_.EnvironmentTotals[f];
  }
  report::DrawGraphPage(*this, data);
}

void TAvgGraphReport::DrawSales() {
  // The key is set here, because DrawDocument loads it for sales whenever records were included
  // and stops when it has no categories.
  const TTEKKey* key = salesKey_.get();
  const int categories = key->CategoryCount();
  const std::string letters = key->CategoryLetters();
  // Column headings and their legend from the key where the section has none.
  for (int c = 1; c <= categories; ++c) {
    const std::string n = std::to_string(c);
    // Options from the section win; the key's letter and category name fill only the headings the
    // section left out.
    if (!FindOption("CH" + n) && static_cast<size_t>(c) <= letters.size()) {
      SetOption("CH" + n + "=" + letters.substr(static_cast<size_t>(c - 1), 1));
    }
    if (!FindOption("LEGEND" + n)) SetOption("LEGEND" + n + "=" + key->CategoryName(c));
  }
  // MAXCAT limits the plotted categories to 0..categories, and defaults to all of them.
  const int shown = std::clamp(GetIntOption("MAXCAT", categories), 0, categories);
  report::TSkillGraphData graph;
  graph.Title = Person.FullName;
  graph.Note = Person.Date;
  graph.Group = true;
  graph.Respondents = result_.Included;
  // Example: a key with 7 categories and MAXCAT 5 plots columns 0..4 of each row, and puts the
  // summary from column 7 at index 5.
  for (size_t r = 0; r < 3; ++r) {
    for (int c = 0; c < shown; ++c) {
      graph.Series[r][static_cast<size_t>(c)] =
          static_cast<int16_t>(result_.SalesRows[r][static_cast<size_t>(c)]);
    }
    // The row's summary stands after the key's categories.
    graph.Series[r][static_cast<size_t>(shown)] =
        static_cast<int16_t>(result_.SalesRows[r][static_cast<size_t>(categories)]);
    graph.Names[r] = PersonaliseString(GetOption("ROW" + std::to_string(r + 1) + "LABEL", ""));
  }
  report::DrawSkillGraph(*this, graph, shown);
}

}  // namespace group
