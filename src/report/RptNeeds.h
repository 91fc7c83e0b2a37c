#pragma once
// The needs-assessment report: the sales-situation results of a selection of
// respondents in tables against a standard, one table per results row
// chosen (primary; primary and secondary; least effective).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/VtaRec.h"
#include "report/RptBase.h"
#include "report/RptSkills.h"

class TProgList;
class TLocConfigSecBase;
namespace store {
class TRecIterator;
class TVtaDB;
}  // namespace store

namespace report {

// What the needs-assessment dialog (or the command line) hands the report.
struct TNeedsAssessmentJob {
  // The program the report is made for (set 4): its family gives the rows, its
  // report text ("RPTTEKNA", "RPTDUXNA" for 174) the words, its key the
  // norms of "DAD".
  int32_t Program = 73;
  // Tables 1..3: primary, primary and secondary, least effective.
  std::array<bool, 3> Tables{true, true, true};
  // The chosen report title (one of "TEKNATITLES"); empty: none.
  std::string Title;
  // The standard the rows are compared with: the key's norms ("DAD") or a
  // stored standard's values.
  TSkillStandard Standard{.Name = "DAD", .OwnNorms = true, .Values = {}};
  store::TRecIterator* Iterator = nullptr;  // the selection; not owned
  const TProgList* Programs = nullptr;      // not owned
  uint8_t PaperSize = 0;                    // as BeginDoc takes it
  // The message section "Report" (texts 35 and 36); null: built-in English.
  const TLocConfigSecBase* Texts = nullptr;
  // Called for each selected record left out of the table, with the reason
  // (not of the family, not a respondent, damaged).
  std::function<void(const TRecID& id, const std::string& reason)> LeftOut;
};

class TTEKNAReport : public TQorReportBase {
 public:
  using TQorReportBase::TQorReportBase;

  // `job` is a TNeedsAssessmentJob; copied. True.
  bool Start(const void* job) override;
  // Prints the whole report on the device: begins the document, prints the
  // chosen tables, ends it (EndDoc: a PDF device writes its file then). False
  // (ErrorText says why) when the report text or key cannot be read, no row
  // is left, the document cannot begin or end, or the device stops; nothing
  // is ended then.
  bool Build() override;

  const TNeedsAssessmentJob& Job() const { return job_; }
  // The rows of the last Build (after the family and checksum tests).
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }

  // One row of the table: the name and the results rows 1..3 over the
  // categories.
  struct TRow {
    std::string Name;
    std::array<std::array<int16_t, kTEKMaxCategories>, 3> Values{};
  };

 private:
  void PrintTable(int table, int maxCat, const TSkillStandard& standard);
  std::string ReportText(int number) const;

  TNeedsAssessmentJob job_;
  std::vector<TRow> rows_;
};

// The text the report reads: "RPTDUXNA" for program 174, "RPTTEKNA" for the
// others (base names without "RPT", as ResolveReportFiles takes them).
std::string NeedsTextBase(int32_t program);

// Why `image` is not a row of a report for `program` (empty when it is): not
// a respondent; a program outside instrument set 4 or not installed; for 173
// and 174, a record of another program or one of 173/174 whose byte 461 is
// not 1; for any other set-4 program, a record of 173 or 174.
std::string NeedsFamilyRefusal(const TRecImage& image, int32_t program, const TProgList& programs);
inline bool InNeedsFamily(const TRecImage& image, int32_t program, const TProgList& programs) {
  return NeedsFamilyRefusal(image, program, programs).empty();
}

// A stored skills standard: a record of kind 4 whose standard type (16-bit
// at 99) is 4; its name (13, 35 units) and values (row r 1..3, category c
// 1..7: 16-bit at 512 + 2(7(r - 1) + c - 1)). nullopt for any other record.
std::optional<TSkillStandard> StoredSkillStandard(const TRecImage& image);

// The stored skills standards of a database, in name order.
struct TStoredSkillStandard {
  TRecID ID;
  TSkillStandard Standard;
};
std::vector<TStoredSkillStandard> StoredSkillStandards(store::TVtaDB& db);

// The report titles offered: the lines of "TEKNATITLES" in `options`, else
// those of System/DEFAULTS.INI under `programDir`. Empty lines are skipped.
std::vector<std::string> NeedsTitles(Cfg2::TSectionedConfigFile& options,
                                     const std::string& programDir);

}  // namespace report
