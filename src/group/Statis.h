#pragma once
// Group statistics: which DISC factors of a group lie above the midline on
// each graph and which factor slots dominate (the statistics tables), where
// the group's members sit on the behavioural wheel (60 or 48 positions), and
// how its values rank (the values wheel). Counting is kept apart from the
// drawing, so the command line and the tests read the same figures the
// printed reports show.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"
#include "report/RptBase.h"
#include "report/RptValues.h"

namespace Cfg2 {
class TSectionedConfigFile;
}
namespace store {
class TRecIterator;
}
class TLocConfigSecBase;
class TProgList;

namespace group {

// Which report counts: the tables of the statistics window (set 1 only),
// the DISC statistics of the print pipeline (sets 1, 5, 9), the wheels (sets
// 1, 5, 9) and the values wheel (set 2).
enum class TStatsKind { Window, Disc, Wheel60, Wheel48, ValuesWheel };

inline constexpr int kPatternCount = 16;
inline constexpr int kSlotCount = 8;

// The pattern entry (0..15) of a graph's above-midline flags D, I, S, C in
// the tables' order: D, I, S, C, D+I, D+S, D+C, I+S, I+C, S+C, D+I+S, D+I+C,
// D+S+C, I+S+C, all four, none.
int PatternIndex(const std::array<bool, 4>& above);
// The letters of a pattern entry ("D", "DI", ..., "DISC", "" for none) with
// `letters` standing for D, I, S, C.
std::string PatternLetters(int pattern, std::string_view letters);

struct TGraphCounts {
  std::array<int32_t, 4> High{};  // records with the factor above the midline
  std::array<int32_t, kPatternCount> Patterns{};
  // [primary - 1][secondary - 1]; the diagonal counts the records whose
  // primary is that slot.
  std::array<std::array<int32_t, kSlotCount>, kSlotCount> Slots{};
};

// One group's figures (male, female or their total). What a kind does not
// count stays zero.
struct TGroupCounts {
  int32_t Count = 0;  // records included
  std::array<TGraphCounts, 3> Graphs{};
  // Wheels: per position (index 0 = position 1) for graph I and graph II,
  // and the records without a position on either graph.
  std::vector<int32_t> Graph1;
  std::vector<int32_t> Graph2;
  std::array<int32_t, 2> None{};
  // The values wheel.
  report::TValuesWheelCounts Values;

  TGroupCounts& operator+=(const TGroupCounts& other);
};

struct TStatsCounts {
  TStatsKind Kind = TStatsKind::Disc;
  int32_t Selected = 0;  // records looked at
  int32_t Excluded = 0;  // of an eligible set, without the statistics bit
  int32_t Damaged = 0;   // counts off the plotting tables: left out
  TGroupCounts Male;
  TGroupCounts Female;
  // Their element-wise sum.
  TGroupCounts Total() const;
};

// A program's instrument set (0 for a program not in the catalogue).
using TInstrumentSetOf = std::function<int(int16_t program)>;

// Whether `set` is counted by `kind`.
bool EligibleSet(TStatsKind kind, int set);
// Wheel positions of the kind (60 or 48; 0 for the tables and values).
int WheelPositions(TStatsKind kind);

// Counts a group record by record, in the order they are added.
class TStatsCounter {
 public:
  // `includeAll` takes every record of an eligible set, whatever its
  // statistics bit (the window's report has no such option: ignored there).
  TStatsCounter(TStatsKind kind, bool includeAll, TInstrumentSetOf setOf);
  void Add(const TRecImage& image);
  const TStatsCounts& Counts() const { return counts_; }

 private:
  void AddTables(const TRecImage& image, TGroupCounts& group);
  void AddWheel(const TRecImage& image, TGroupCounts& group);
  void AddValues(const TRecImage& image, int set, TGroupCounts& group);

  bool includeAll_;
  TInstrumentSetOf setOf_;
  TStatsCounts counts_;
};

// Every image of `images` counted.
TStatsCounts CountStatistics(const std::vector<TRecImage>& images, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf);
// Every record the iterator delivers, from the first.
TStatsCounts CountStatistics(store::TRecIterator& records, TStatsKind kind, bool includeAll,
                             const TInstrumentSetOf& setOf);

// round(count / base * 100 + 0.0005), half to even; 0 when base is below 1.
int32_t Percent(int32_t count, int32_t base);

// Which groups are printed: male and female together (the total), male
// only, female only. None chosen prints the total.
struct TGenderChoice {
  bool Total = true;
  bool Male = false;
  bool Female = false;
};
// The stored choice: REPORT_OPTIONS "STATSMALEFEMALE", "STATSMALE",
// "STATSFEMALE".
TGenderChoice StoredGenderChoice(Cfg2::TSectionedConfigFile& settings);
// REPORT_OPTIONS "IGNORESTATS".
bool StoredIgnoreStats(Cfg2::TSectionedConfigFile& settings);

// ------------------------------------------------------------ the reports

// The texts of the message section "Statistics" the tables print (in the
// report language's code page); built-in English for a missing section.
std::string StatsText(const TLocConfigSecBase* texts, int number);

// A group's table lines, as printed in the fixed-pitch font: the group's name
// and "N = n", then per graph its heading, the "H" and "L" lines ("D=50%  n=2
// " per factor), the slot matrix (counts "%4d", percentages "%4d%%" in the
// first column and "%3d%%" in the others, the diagonal "   *") and the
// pattern histogram. `letters` stand for D, I, S, C. Lines starting with
// kRuleMark ask for a rule under the line before and are not printed.
inline constexpr char kRuleMark = '\x01';
std::vector<std::string> GroupTableLines(const TGroupCounts& counts, std::string_view groupName,
                                         std::string_view letters, const TLocConfigSecBase* texts);
// One factor cell of an "H"/"L" line: letter "=" percentage "%" (as "%-4s")
// " n=" count ("%-4d").
std::string FactorCell(char letter, int32_t percent, int32_t count);

// What a statistics report is given.
struct TStatsJob {
  TStatsKind Kind = TStatsKind::Disc;
  bool IncludeAll = false;  // not for the window's report
  TGenderChoice Genders;
  store::TRecIterator* Iterator = nullptr;  // the group; not owned
  const TProgList* Programs = nullptr;      // the catalogue; not owned
  uint8_t PaperSize = 0;                    // as BeginDoc takes it
  // The message section "Statistics"; null: built-in English.
  const TLocConfigSecBase* Texts = nullptr;
};

// What every statistics report shares: Start copies the job; Build counts the
// group and draws every page, leaving the document open for the caller to
// end (EndDoc) where it wants it. An empty group draws nothing and fails
// with an error text.
class TStatsReportBase : public report::TQorReportBase {
 public:
  using report::TQorReportBase::TQorReportBase;
  bool Start(const void* job) override;
  bool Build() override;
  // As the PDF files run drives a report: the first call draws the whole
  // document (Build) and leaves it open on the device; later calls find
  // nothing. A failed Build leaves no document, and ErrorText says why.
  bool NextRespondent() override;
  const TStatsCounts& Counts() const { return counts_; }
  const TStatsJob& Job() const { return job_; }

 protected:
  virtual TStatsKind Kind() const = 0;
  // Draws the pages of the counted group.
  virtual void DrawGroups() = 0;
  // The report file (without "RPT": "ORBGR" is RPTORBGR) and the section
  // whose options the pages read ("" none).
  virtual std::string_view TextBase() const { return {}; }
  virtual std::string_view SectionKey() const { return {}; }
  // Loads the options of SectionKey() of the report file TextBase() in the
  // report language; a missing or damaged file leaves the built-in words.
  void LoadSection();
  // The printed groups, each with its name: total, male, female as chosen.
  std::vector<std::pair<std::string, const TGroupCounts*>> PrintedGroups(
      const TGroupCounts& total, std::string_view totalName) const;

  TStatsJob job_;
  TStatsCounts counts_;
  bool drawn_ = false;
};

// The tables: monospaced lines, a group per page run.
class TStatsTablesReport : public TStatsReportBase {
 protected:
  using TStatsReportBase::TStatsReportBase;
  void DrawGroups() override;
};

// The statistics window's report: records of set 1 only.
class TStatsReport : public TStatsTablesReport {
 public:
  using TStatsTablesReport::TStatsTablesReport;

 protected:
  TStatsKind Kind() const override { return TStatsKind::Window; }
};

// The print pipeline's DISC statistics: sets 1, 5 and 9, with the
// include-all option.
class TDISCStatsReport : public TStatsTablesReport {
 public:
  using TStatsTablesReport::TStatsTablesReport;

 protected:
  TStatsKind Kind() const override { return TStatsKind::Disc; }
};

// The wheel statistics (60 or 48 positions by the job's kind): a page per
// printed group with the graph I and graph II counts at their positions.
class TWheelStatsReport : public TStatsReportBase {
 public:
  using TStatsReportBase::TStatsReportBase;

 protected:
  TStatsKind Kind() const override {
    return job_.Kind == TStatsKind::Wheel48 ? TStatsKind::Wheel48 : TStatsKind::Wheel60;
  }
  void DrawGroups() override;
  std::string_view TextBase() const override { return "ORBGR"; }
  std::string_view SectionKey() const override { return "WHEELSTATS"; }
};

// The values wheel statistics: records of set 2, through the values wheel
// page.
class TRHOWheelStatsReport : public TStatsReportBase {
 public:
  using TStatsReportBase::TStatsReportBase;

 protected:
  TStatsKind Kind() const override { return TStatsKind::ValuesWheel; }
  void DrawGroups() override;
  std::string_view TextBase() const override { return "RGR"; }
  std::string_view SectionKey() const override { return "RHOWHEELSTATS"; }
};

}  // namespace group
