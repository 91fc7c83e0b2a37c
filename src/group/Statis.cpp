#include "group/Statis.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "config/Cfg2.h"
#include "config/LocU.h"
#include "config/VTAKonst.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "render/BasePrinter.h"
#include "report/RptWheel.h"
#include "report/TextCache.h"
#include "report/TextU.h"
#include "store/VtaIter.h"

namespace group {

namespace {

// Masks (D = 1, I = 2, S = 4, C = 8) in the order the tables list them.
constexpr std::array<int, kPatternCount> kPatternMasks{1,  2,  4, 8,  3,  5,  9,  6,
                                                       10, 12, 7, 11, 13, 14, 15, 0};

bool IsMale(const TRecImage& image) {
  // Only code 1 is male. Every other code, unknown ones included, lands in Female.
  return image.Sex() == 1;
}

}  // namespace

// Builds the D=1, I=2, S=4, C=8 mask and returns its place in kPatternMasks. For example, D and S
// above give mask 5, found at index 5. No factor above gives mask 0, at the last index.
int PatternIndex(const std::array<bool, 4>& above) {
  int mask = 0;
  for (int f = 0; f < 4; ++f) {
    if (above[static_cast<std::size_t>(f)]) mask |= 1 << f;
  }
  for (int i = 0; i < kPatternCount; ++i) {
    if (kPatternMasks[static_cast<std::size_t>(i)] == mask) return i;
  }
  return kPatternCount - 1;
}

// The inverse of PatternIndex: the letters of the mask's bits in factor order. For example,
// pattern 5 with "DISC" gives "DS". The last pattern (mask 0), any index out of range, or fewer
// than four letters give an empty string.
std::string PatternLetters(int pattern, std::string_view letters) {
  std::string text;
  if (pattern < 0 || pattern >= kPatternCount || letters.size() < 4) return text;
  const int mask = kPatternMasks[static_cast<std::size_t>(pattern)];
  for (std::size_t f = 0; f < 4; ++f) {
    if ((mask & (1 << f)) != 0) text += letters[f];
  }
  return text;
}

TGroupCounts& TGroupCounts::operator+=(const TGroupCounts& other) {
  Count += other.Count;
  for (std::size_t g = 0; g < 3; ++g) {
    TGraphCounts& mine = Graphs[g];
    const TGraphCounts& theirs = other.Graphs[g];
    for (std::size_t f = 0; f < 4; ++f) mine.High[f] += theirs.High[f];
    for (std::size_t p = 0; p < kPatternCount; ++p) mine.Patterns[p] += theirs.Patterns[p];
    for (std::size_t r = 0; r < kSlotCount; ++r) {
      for (std::size_t c = 0; c < kSlotCount; ++c) mine.Slots[r][c] += theirs.Slots[r][c];
    }
  }
  auto addVector = [](std::vector<int32_t>& to, const std::vector<int32_t>& from) {
    // Wheel vectors are first grown to the longer size, so counts of different lengths can be
    // summed.
    if (to.size() < from.size()) to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] += from[i];
  };
  addVector(Graph1, other.Graph1);
  addVector(Graph2, other.Graph2);
  None[0] += other.None[0];
  None[1] += other.None[1];
  for (std::size_t d = 0; d < 6; ++d) {
    Values.First[d] += other.Values.First[d];
    Values.Second[d] += other.Values.Second[d];
    Values.Third[d] += other.Values.Third[d];
  }
  return *this;
}

TGroupCounts TStatsCounts::Total() const {
  TGroupCounts total = Male;
  total += Female;
  return total;
}

bool EligibleSet(TStatsKind kind, int set) {
  // The window report reads only set 1. DISC and both wheels read sets 1, 5 and 9. The values
  // wheel reads set 2. The final false covers a value outside the enum.
  switch (kind) {
    case TStatsKind::Window:
      return set == 1;
    case TStatsKind::Disc:
    case TStatsKind::Wheel60:
    case TStatsKind::Wheel48:
      return set == 1 || set == 5 || set == 9;
    case TStatsKind::ValuesWheel:
      return set == 2;
  }
  return false;
}

int WheelPositions(TStatsKind kind) {
  if (kind == TStatsKind::Wheel60) return 60;
  if (kind == TStatsKind::Wheel48) return 48;
  // Non-wheel kinds get 0, which leaves their Graph1/Graph2 vectors empty.
  return 0;
}

TStatsCounter::TStatsCounter(TStatsKind kind, bool includeAll, TInstrumentSetOf setOf)
    : includeAll_(includeAll && kind != TStatsKind::Window), setOf_(std::move(setOf)) {
  counts_.Kind = kind;
  const auto positions = static_cast<std::size_t>(WheelPositions(kind));
  for (TGroupCounts* group : {&counts_.Male, &counts_.Female}) {
    group->Graph1.assign(positions, 0);
    group->Graph2.assign(positions, 0);
  }
}

void TStatsCounter::Add(const TRecImage& image) {
  // Selected counts every record offered. Excluded counts only eligible records without the
  // status. Records of another set appear in neither count.
  ++counts_.Selected;
  // Without a set lookup, every record is in set 0, which no kind accepts.
  const int set = setOf_ ? setOf_(image.ProgNo()) : 0;
  if (!EligibleSet(counts_.Kind, set)) return;
  if (!includeAll_ && !image.TestStatus(kStatusIncludeInStatistics)) {
    ++counts_.Excluded;
    return;
  }
  TGroupCounts& group = IsMale(image) ? counts_.Male : counts_.Female;
  switch (counts_.Kind) {
    case TStatsKind::Window:
    case TStatsKind::Disc:
      AddTables(image, group);
      break;
    case TStatsKind::Wheel60:
    case TStatsKind::Wheel48:
      AddWheel(image, group);
      break;
    case TStatsKind::ValuesWheel:
      AddValues(image, set, group);
      break;
  }
}

void TStatsCounter::AddTables(const TRecImage& image, TGroupCounts& group) {
  const std::array<Derived::TGraphBlock, 3> blocks =
      Derived::ClassifyAll(TInstrumentBlock::StoredORBScores(image), true, true);
  // A record whose counts lie off the plotting tables has no slots: it is
  // left out whole rather than counted on some graphs only.
  for (const Derived::TGraphBlock& block : blocks) {
    // One unusable graph rejects the record. Its secondary may be 0 (none), but its primary must
    // be a real slot.
    if (!block.Available || block.Primary < 1 || block.Primary > kSlotCount ||
        block.Secondary < 0 || block.Secondary > kSlotCount) {
      ++counts_.Damaged;
      return;
    }
  }
  ++group.Count;
  for (std::size_t g = 0; g < 3; ++g) {
    const Derived::TGraphBlock& block = blocks[g];
    TGraphCounts& graph = group.Graphs[g];
    for (std::size_t f = 0; f < 4; ++f) {
      if (block.Above[f]) ++graph.High[f];
    }
    // The Above flags become one of the pattern buckets, so each counted record adds exactly one
    // per graph.
    ++graph.Patterns[static_cast<std::size_t>(PatternIndex(block.Above))];
    const auto p = static_cast<std::size_t>(block.Primary - 1);
    // Every counted record adds to its primary's diagonal, so the diagonal is the row total that
    // GroupTableLines divides by. For example, primary 2 with secondary 6 adds to [1][1] and
    // [1][5].
    ++graph.Slots[p][p];
    // A missing secondary, or one equal to the primary, is the primary
    // alone: counted on the diagonal once.
    if (block.Secondary != 0 && block.Secondary != block.Primary) {
      ++graph.Slots[p][static_cast<std::size_t>(block.Secondary - 1)];
    }
  }
}

void TStatsCounter::AddWheel(const TRecImage& image, TGroupCounts& group) {
  const std::array<Derived::TGraphBlock, 3> blocks =
      Derived::ClassifyAll(TInstrumentBlock::StoredORBScores(image), false, false);
  if (!blocks[0].Available || !blocks[1].Available) {
    ++counts_.Damaged;
    return;
  }
  ++group.Count;
  const bool sixty = counts_.Kind == TStatsKind::Wheel60;
  for (std::size_t g = 0; g < 2; ++g) {
    const int position = sixty ? Derived::WheelPosition60(blocks[g].Position)
                               : Derived::WheelPosition48(blocks[g].Position);
    std::vector<int32_t>& counts = g == 0 ? group.Graph1 : group.Graph2;
    // A position outside 1..size goes to None for that graph instead of rejecting the record.
    if (position >= 1 && static_cast<std::size_t>(position) <= counts.size()) {
      ++counts[static_cast<std::size_t>(position - 1)];
    } else {
      ++group.None[g];
    }
  }
}

void TStatsCounter::AddValues(const TRecImage& image, int set, TGroupCounts& group) {
  const TRHOTotals stored = TInstrumentBlock::StoredRHOTotals(image, set);
  std::array<int, 6> totals{};
  for (std::size_t d = 0; d < 6; ++d) totals[d] = stored[d];
  const Derived::TValuesResults results = Derived::ValuesResults(totals);
  ++group.Count;
  auto dimension = [&](std::size_t rank) {
    return static_cast<std::size_t>(results.Order[rank] - 1);
  };
  // Order holds 1-based dimensions by rank. For example, an Order starting {4, 1, 6} adds to
  // First[3], Second[0] and Third[5]. A rank outside 1..6 is skipped, but the record still counts
  // in Count.
  if (results.Order[0] >= 1 && results.Order[0] <= 6) ++group.Values.First[dimension(0)];
  if (results.Order[1] >= 1 && results.Order[1] <= 6) ++group.Values.Second[dimension(1)];
  if (results.Order[2] >= 1 && results.Order[2] <= 6) ++group.Values.Third[dimension(2)];
}

TStatsCounts CountStatistics(const std::vector<TRecImage>& images, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf) {
  TStatsCounter counter(kind, includeAll, setOf);
  for (const TRecImage& image : images) counter.Add(image);
  return counter.Counts();
}

TStatsCounts CountStatistics(store::TRecIterator& records, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf) {
  TStatsCounter counter(kind, includeAll, setOf);
  // An empty iterator returns before First(). A record that cannot be read is skipped without
  // counting as selected.
  if (records.Count() == 0) return counter.Counts();
  records.First();
  TRecImage image;
  do {
    if (records.GetRecord(image)) counter.Add(image);
  } while (records.Next());
  return counter.Counts();
}

int32_t Percent(int32_t count, int32_t base) {
  if (base < 1) return 0;
  // The 0.0005 nudge makes exact halves round up. For example, 1 of 8 is 12.5, becomes 12.5005,
  // and gives 13, where ties-to-even alone would give 12. A base below 1 gives 0 rather than
  // dividing.
  const double value = static_cast<double>(count) / static_cast<double>(base) * 100.0 + 0.0005;
  // nearbyint rounds in the current mode, which is to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(value));
}

TGenderChoice StoredGenderChoice(Cfg2::TSectionedConfigFile& settings) {
  TGenderChoice choice;
  choice.Total = settings.ReadBool("REPORT_OPTIONS", "STATSMALEFEMALE", false);
  choice.Male = settings.ReadBool("REPORT_OPTIONS", "STATSMALE", false);
  choice.Female = settings.ReadBool("REPORT_OPTIONS", "STATSFEMALE", false);
  // With none of the three stored, the total is printed alone.
  if (!choice.Total && !choice.Male && !choice.Female) choice.Total = true;
  return choice;
}

bool StoredIgnoreStats(Cfg2::TSectionedConfigFile& settings) {
  return settings.ReadBool("REPORT_OPTIONS", "IGNORESTATS", false);
}

}  // namespace group

// ------------------------------------------------------------ the reports

namespace group {

namespace {

// Built-in English texts by number, used when the job has no localized table. Entries 2 and 19
// carry a %d for WithNumber.
constexpr std::array<std::string_view, 20> kEnglish{
    "Group Statistics",
    "This report shows how many members of the group have each behavioral factor above the "
    "midline on each graph, and which factors lead their profiles.",
    "Records not included (Statistics box not ticked): %d",
    "Graph I - Response to the Environment",
    "Graph II - Basic Style",
    "Graph III - Summary",
    "Male",
    "Female",
    "Total",
    "Above the midline",
    "Below the midline",
    "Leading factors (primary / secondary)",
    "Factor combinations above the midline",
    "Count",
    "Percent",
    "None above the midline",
    "Behavioral Wheel Statistics",
    "Values Wheel Statistics",
    "All records",
    "Records left out (scores off the plotting tables): %d",
};

std::string Printf(const char* format, int32_t value) {
  char buffer[32];
  // snprintf truncates anything longer than 31 characters.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A text with its "%d" replaced by `value`.
std::string WithNumber(std::string text, int32_t value) {
  // Only the first %d is replaced. A text without one is returned unchanged.
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

// "DH" for slot 1 (D above the midline), "DL" for slot 5.
std::string SlotLabel(int slot, std::string_view letters) {
  // Slots 1 to 4 are the factors high and 5 to 8 the same factors low. For example, slot 7 gives
  // letters[2] followed by L.
  const auto factor = static_cast<std::size_t>((slot - 1) % 4);
  return std::string(1, letters[factor]) + (slot <= 4 ? "H" : "L");
}

}  // namespace

std::string StatsText(const TLocConfigSecBase* texts, int number) {
  // A localized table that has the number wins, even with an empty entry. Otherwise the English
  // text is used, and a number beyond both gives an empty string.
  if (texts != nullptr && number >= 0 && static_cast<std::size_t>(number) < texts->Texts.size()) {
    return texts->Text(number);
  }
  if (number >= 0 && static_cast<std::size_t>(number) < kEnglish.size()) {
    return std::string(kEnglish[static_cast<std::size_t>(number)]);
  }
  return "";
}

std::string FactorCell(char letter, int32_t percent, int32_t count) {
  char buffer[64];
  const std::string value = std::to_string(percent) + "%";
  // The percent with its sign is padded to four characters, and so is the count. For example, 'D',
  // 25, 3 gives "D=25%  n=3   ", so four cells line up in the fixed font.
  std::snprintf(buffer, sizeof buffer, "%c=%-4s n=%-4d", letter, value.c_str(), count);
  return buffer;
}

std::vector<std::string> GroupTableLines(const TGroupCounts& counts, std::string_view groupName,
                                         std::string_view letters, const TLocConfigSecBase* texts) {
  // Produces one group's lines: the name, N, and then per graph the H/L table, the slot matrix and
  // the pattern histogram. A line made only of kRuleMark is drawn as a rule by the caller. Letters
  // not exactly four long fall back to "DISC".
  const std::string disc = letters.size() == 4 ? std::string(letters) : std::string("DISC");
  const std::string rule(1, kRuleMark);
  std::vector<std::string> lines;
  lines.push_back(std::string(groupName));
  lines.push_back(WithNumber("N = %d", counts.Count));
  for (std::size_t g = 0; g < 3; ++g) {
    const TGraphCounts& graph = counts.Graphs[g];
    lines.emplace_back();
    lines.push_back(StatsText(texts, 3 + static_cast<int>(g)));
    lines.push_back(rule);
    // Factors above (H) and below (L) the midline; the two meanings on a line
    // of their own, so the figures keep within the page's 60-odd columns.
    lines.push_back("H = " + StatsText(texts, 9) + ", L = " + StatsText(texts, 10));
    for (int high = 1; high >= 0; --high) {
      std::string line = high == 1 ? "H  " : "L  ";
      for (std::size_t f = 0; f < 4; ++f) {
        // L is derived as N minus H, so a factor's two counts always add up to the group size.
        const int32_t n = high == 1 ? graph.High[f] : counts.Count - graph.High[f];
        line += FactorCell(disc[f], Percent(n, counts.Count), n);
        if (f < 3) line += " ";
      }
      lines.push_back(line);
    }
    // The slot matrix: a row per primary slot, the secondaries in two blocks
    // of four columns; the row's base (its diagonal) first.
    lines.emplace_back();
    lines.push_back(StatsText(texts, 11));
    // Both blocks print all eight rows, each showing four of the eight secondary columns.
    for (int block = 0; block < 2; ++block) {
      std::string header = "          n";
      for (int s = 1 + 4 * block; s <= 4 + 4 * block; ++s) {
        header += (s == 1 + 4 * block ? "   " : "  ") + SlotLabel(s, disc);
      }
      lines.push_back(header);
      lines.push_back(rule);
      for (int p = 1; p <= kSlotCount; ++p) {
        const auto& row = graph.Slots[static_cast<std::size_t>(p - 1)];
        // The diagonal counts every record with this primary, so each cell's percent is a share of
        // them. For example, base 8 with 2 records in another column prints 25%.
        const int32_t base = row[static_cast<std::size_t>(p - 1)];
        std::string countLine = SlotLabel(p, disc) + "    " + Printf("%4d", base) + " ";
        std::string percentLine = "           ";
        for (int s = 1 + 4 * block; s <= 4 + 4 * block; ++s) {
          const bool first = s == 1 + 4 * block;
          const int32_t n = row[static_cast<std::size_t>(s - 1)];
          // The diagonal column shows '*', because its count is the base printed at the start of
          // the row.
          if (s == p) {
            countLine += first ? "    *" : "   *";
            percentLine += first ? "    *" : "   *";
          } else {
            countLine += first ? " " + Printf("%4d", n) : Printf("%4d", n);
            percentLine += Printf(first ? "%4d%%" : "%3d%%", Percent(n, base));
          }
        }
        lines.push_back(countLine);
        lines.push_back(percentLine);
      }
      lines.emplace_back();
    }
    // The pattern histogram.
    lines.push_back(StatsText(texts, 12));
    {
      char header[96];
      std::snprintf(header, sizeof header, "%-24s %8s %8s", "", StatsText(texts, 13).c_str(),
                    StatsText(texts, 14).c_str());
      lines.push_back(header);
    }
    lines.push_back(rule);
    for (int p = 0; p < kPatternCount; ++p) {
      const int32_t n = graph.Patterns[static_cast<std::size_t>(p)];
      // The last pattern has no factor above, so it is labelled with text 15 instead of letters.
      const std::string name =
          p == kPatternCount - 1 ? StatsText(texts, 15) : PatternLetters(p, disc);
      char line[128];
      std::snprintf(line, sizeof line, "%-24s %8d %7d%%", name.c_str(), n,
                    Percent(n, counts.Count));
      lines.push_back(line);
    }
  }
  return lines;
}

bool TStatsReportBase::Start(const void* job) {
  if (job == nullptr) return false;
  job_ = *static_cast<const TStatsJob*>(job);
  // The report's own kind replaces the job's, so only the report decides what is counted.
  job_.Kind = Kind();
  drawn_ = false;
  return true;
}

bool TStatsReportBase::NextRespondent() {
  // Returns true after the single build even when Build failed. The failure shows only in the
  // error text Build may set.
  if (drawn_ || !HasDevice()) return false;
  drawn_ = true;
  Build();
  return true;
}

std::vector<std::pair<std::string, const TGroupCounts*>> TStatsReportBase::PrintedGroups(
    const TGroupCounts& total, std::string_view totalName) const {
  std::vector<std::pair<std::string, const TGroupCounts*>> groups;
  TGenderChoice choice = job_.Genders;
  // Nothing chosen means the total alone, as in StoredGenderChoice. The pairs point into `total`
  // and counts_, so both must outlive the list.
  if (!choice.Total && !choice.Male && !choice.Female) choice.Total = true;
  if (choice.Total) groups.emplace_back(std::string(totalName), &total);
  if (choice.Male) groups.emplace_back(StatsText(job_.Texts, 6), &counts_.Male);
  if (choice.Female) groups.emplace_back(StatsText(job_.Texts, 7), &counts_.Female);
  return groups;
}

void TStatsReportBase::LoadSection() {
  // Options are cleared first, so every early return keeps the built-in words. A language fallback
  // updates Language only after a found section has loaded its options.
  ClearOptions();
  if (SectionKey().empty()) return;
  const report::TReportFiles files =
      report::ResolveReportFiles(Context.ProgramDir, TextBase(), Language, false);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(files.TextFile, ec) ||
      !std::filesystem::is_regular_file(files.IndexFile, ec)) {
    return;
  }
  try {
    Text.OpenShared(report::TReportTextCache::Expanded(files.TextFile));
    Text.Rewind();
    Text.EnableAlternatives(true);
    CompanyLine = Text.ReadLine();
    const report::TSectionIndex index = report::TSectionIndex::Load(files.IndexFile);
    const report::TSectionBlock block = report::LookupSection(Text, index, SectionKey());
    if (block.Status != report::TSectionStatus::Ok) return;
    LoadOptions(block.Options);
    if (files.FellBack) Language = files.Language;
  } catch (const std::exception&) {
    // A damaged text: the pages keep their built-in words.
    ClearOptions();
  }
}

bool TStatsReportBase::Build() {
  if (Cancelled) return false;
  job_.Kind = Kind();
  if (job_.Iterator == nullptr || job_.Iterator->Count() == 0) {
    // Nothing selected: nothing is printed.
    SetErrorText("the selection holds no record");
    return false;
  }
  const TProgList* programs = job_.Programs;
  // Counting comes before the document begins. A selection with no eligible record still prints,
  // with N = 0.
  counts_ =
      CountStatistics(*job_.Iterator, job_.Kind, job_.IncludeAll, [programs](int16_t program) {
        return programs != nullptr ? programs->InstrumentSetOf(program) : 0;
      });
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  LoadSection();
  Names = report::MakeNameContext(true, "", "", Language);
  if (!BeginDocument(0, job_.PaperSize, "The statistics report cannot begin")) return false;
  DrawGroups();
  if (Cancelled) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  return true;
}

void TStatsTablesReport::DrawGroups() {
  render::TBasePrinter& device = Device();
  const TGroupCounts total = counts_.Total();
  const std::string letters = DiscLetters(Language);
  bool pageOpen = false;
  const auto newPage = [&] {
    // Finishes any open page, then starts the next one at the top margin in the fixed font.
    if (pageOpen) FinishPage();
    device.StartPage();
    PrepareFooter();
    UseFont(report::kFixedFontSlot);
    device.GotoXY(device.LeftMargin, device.TopMargin);
    pageOpen = true;
  };
  const auto line = [&](const std::string& text) {
    // A rule line is drawn across the margins and takes no vertical space.
    if (!text.empty() && text[0] == kRuleMark) {
      device.SetPen(0, 0);
      device.SetPenColor(BoxColor);
      // Just under the line before (the writing position is the next line's
      // baseline).
      device.HorzLine(device.LeftMargin, device.Y - device.LineHeight * 3 / 4,
                      device.RightMargin - device.LeftMargin);
      device.SetPenColor(render::kBlack);
      return;
    }
    // Page breaks happen only here, line by line, so one group's tables run over as many pages as
    // they need.
    if (device.Y + device.LineHeight > device.BottomMargin) newPage();
    device.GotoXY(device.LeftMargin, device.Y);
    if (!text.empty()) device.WriteText(text);
    device.NewLine(1);
  };
  for (const auto& [name, group] : PrintedGroups(total, StatsText(job_.Texts, 8))) {
    if (Cancelled || device.Aborted) break;
    // Each group starts a page with the title, the intro and the excluded and damaged counts.
    newPage();
    UseFont(1);
    device.WriteCenteredInMargins(StatsText(job_.Texts, 0), device.Y, 1);
    UseFont(report::kBodyFontSlot);
    const std::string intro = StatsText(job_.Texts, 1);
    device.WriteParagraph(0, "", device.LeftMargin, intro.c_str(), device.RightMargin, 1);
    device.NewLine(1);
    UseFont(report::kFixedFontSlot);
    line(WithNumber(StatsText(job_.Texts, 2), counts_.Excluded));
    if (counts_.Damaged > 0) line(WithNumber(StatsText(job_.Texts, 19), counts_.Damaged));
    line("");
    for (const std::string& text : GroupTableLines(*group, name, letters, job_.Texts)) line(text);
  }
  if (pageOpen) FinishPage();
}

void TWheelStatsReport::DrawGroups() {
  render::TBasePrinter& device = Device();
  const TGroupCounts total = counts_.Total();
  const int positions = WheelPositions(job_.Kind);
  const report::TWheelLook look = report::WheelLookOf(*this);
  const auto option = [this](std::string_view key, const std::string& def) {
    return PersonaliseString(GetOption(key, def));
  };
  TGenderChoice choice = job_.Genders;
  if (!choice.Total && !choice.Male && !choice.Female) choice.Total = true;
  const std::array<std::pair<bool, const TGroupCounts*>, 3> groups{
      std::pair{choice.Total, &total}, std::pair{choice.Male, &counts_.Male},
      std::pair{choice.Female, &counts_.Female}};
  // Default titles in group order are text 18, Male and Female. A section may replace them with
  // GENDERTITLE1 to GENDERTITLE3.
  const std::array<std::string, 3> builtInGroup{StatsText(job_.Texts, 18), StatsText(job_.Texts, 6),
                                                StatsText(job_.Texts, 7)};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!groups[g].first || Cancelled || device.Aborted) continue;
    const TGroupCounts& group = *groups[g].second;
    // The header starts the page.
    PageHeader(true, false);
    device.NewLine(1);
    UseFont(5);
    device.WriteCentered(option("TITLE", StatsText(job_.Texts, 16)), device.Y, 1);
    UseFont(6);
    // The group's size goes under its name, not over it.
    device.WriteCentered(option("GENDERTITLE" + std::to_string(g + 1), builtInGroup[g]), device.Y,
                         1);
    UseFont(report::kFixedFontSlot);
    device.WriteCentered(WithNumber("N = %d", group.Count), device.Y, 1);
    const int32_t reach = 330;
    const int32_t cx = device.PageWidth / 2;
    // The wheel's centre is one radius plus 330 plus a line under the N line. The legend below
    // keeps the same gap.
    const int32_t cy = device.Y + report::kWheelRadius + reach + device.LineHeight;
    report::DrawWheelFace(*this, cx, cy, report::kWheelRadius, positions, look);
    // Each position's counts under its spot: graph I / graph II.
    UseSmallFont(7);
    for (int position = 1; position <= positions; ++position) {
      const auto at = static_cast<std::size_t>(position - 1);
      const int32_t one = at < group.Graph1.size() ? group.Graph1[at] : 0;
      const int32_t two = at < group.Graph2.size() ? group.Graph2[at] : 0;
      // A position counted on neither graph gets no label.
      if (one == 0 && two == 0) continue;
      const report::TWheelSpot spot = report::WheelSpot(positions, position, look.Reverse);
      const double radians = spot.Angle * 3.14159265358979323846 / 180.0;
      const auto x = cx + render::Rnd(spot.Radius * report::kWheelRadius * std::cos(radians));
      // Degrees become radians. The sine is subtracted because y grows down the page.
      const auto y = cy - render::Rnd(spot.Radius * report::kWheelRadius * std::sin(radians));
      device.WriteCenteredAt(std::to_string(one) + "/" + std::to_string(two), x,
                             y + device.LineHeight);
    }
    // The legend: what the figures are, and the members without a position.
    UseFont(report::kFixedFontSlot);
    device.GotoXY(device.LeftMargin, cy + report::kWheelRadius + reach + device.LineHeight);
    const auto legend = [&](const std::string& text) {
      if (text.empty()) return;
      device.GotoXY(device.LeftMargin, device.Y);
      device.WriteText(text);
      device.NewLine(1);
    };
    legend("n/n = " + option("GRAPH1LAB", StatsText(job_.Texts, 3)) + " / " +
           option("GRAPH2LAB", StatsText(job_.Texts, 4)));
    legend(option("NOPOSITION", "No position") + ": " + std::to_string(group.None[0]) + " / " +
           std::to_string(group.None[1]));
    legend(WithNumber(StatsText(job_.Texts, 2), counts_.Excluded));
    if (counts_.Damaged > 0) legend(WithNumber(StatsText(job_.Texts, 19), counts_.Damaged));
    FinishPage();
  }
}

void TRHOWheelStatsReport::DrawGroups() {
  const TGroupCounts total = counts_.Total();
  // Colour when the report is printed in colour and the section asks for it.
  const bool color =
      Settings().ReadBool("REPORT_OPTIONS", "REPORTINCOLOR", KonstBool(kDefReportInColor, true)) &&
      GetBoolOption("WHEELCOLOR", true);
  TGenderChoice choice = job_.Genders;
  if (!choice.Total && !choice.Male && !choice.Female) choice.Total = true;
  const std::array<std::pair<bool, const TGroupCounts*>, 3> groups{
      std::pair{choice.Total, &total}, std::pair{choice.Male, &counts_.Male},
      std::pair{choice.Female, &counts_.Female}};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // g + 1 names the group (1 total, 2 male, 3 female) whichever groups are skipped.
    if (!groups[g].first || Cancelled || Device().Aborted) continue;
    // The page begins itself (its header starts it).
    report::ValuesWheelStatsPage(
        *this, PersonaliseString(GetOption("TITLE", StatsText(job_.Texts, 17))),
        static_cast<int>(g + 1), groups[g].second->Count, color, groups[g].second->Values);
  }
}

}  // namespace group
