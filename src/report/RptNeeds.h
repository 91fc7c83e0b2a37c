#pragma once
// The needs-assessment report: the sales-situation results of a selection of
// respondents in tables against a standard, one table per results row
// chosen (primary; primary and secondary; least effective).

#include <array>
#include <cstdint>
#include <string>

#include "report/RptBase.h"
#include "report/RptSkills.h"

class TProgList;
namespace store {
class TRecIterator;
}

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
};

class TTEKNAReport : public TQorReportBase {
 public:
  using TQorReportBase::TQorReportBase;

  // `job` is a TNeedsAssessmentJob; copied. True.
  bool Start(const void* job) override;
  // Prints the whole report on the device: begins the document, prints the
  // chosen tables, ends it. False (ErrorText says why) when the document
  // cannot begin, no row is left or the device stops.
  bool Build() override;

  const TNeedsAssessmentJob& Job() const { return job_; }

 private:
  TNeedsAssessmentJob job_;
};

}  // namespace report
