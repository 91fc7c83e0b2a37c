#pragma once
// The job list ("JOBLIST"): for each requested variant (education level 1..3)
// an introduction page and a page with the respondent's eight job indicators
// (from the natural graph, graph II) and the jobs of the career list that
// call for the strongest of them at that level.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/DerivedFeatures.h"
#include "report/JobFile.h"
#include "report/RptBase.h"

namespace report {

// One job indicator and its value (1..8; 0..10).
struct TRankedIndicator {
  int Indicator = 0;
  double Value = 0.0;
};

struct TSuggestedJob {
  const TJob* Job = nullptr;
  std::string Title;
  double Fit = 0.0;  // the mean of the respondent's values of the job's indicators
};

// What one variant lists.
struct TJobListing {
  // Highest first as printed ("%1.2f"); equal ones by number.
  std::array<TRankedIndicator, 8> Indicators{};
  // The indicators a suggested job must name: every one of 7.00 or more,
  // else those at the highest value. Digits, ascending.
  std::string Strong;
  // Best fit (as printed) first, then by title, then by code; at most
  // `maxJobs`. Jobs without a title in the report language (or US) are left
  // out: there is nothing to print for them.
  std::vector<TSuggestedJob> Jobs;
};

// A value as the page prints it: "%1.2f".
std::string IndicatorText(double value);

// The listing of education level `level` (1..3) for the indicator values
// `values` (indicator 1 at index 0), titles in `languageCode` ("US", "GR").
TJobListing ListJobs(const Derived::TJobIndicators& values, const TJobFile& jobs, int level,
                     std::string_view languageCode, int maxJobs);

// "JOBLIST" with the career list of the installation (System/CARDAT.DAT of
// the report's program folder) and the variants of report assembly: "12" for
// program 311, "123" for 34 and 166, else `jobVariants` (the job's text; "3"
// when not a number), else the respondent's education code.
void PrintJobList(TQorReportBase& report, std::string_view jobVariants);
// The same without variants from the job.
void PrintJobList(TQorReportBase& report);  // "JOBLIST"
// The pages of each variant 1..3 whose digit occurs in `variants`, from
// `jobs`. The section's options are those in force at the call; the report
// text stands at the section's body.
void PrintJobListVariants(TQorReportBase& report, const TJobFile& jobs, std::string_view variants);

}  // namespace report
