#pragma once
// The feature-index pages: the feature bars of the respondent ("BFI" with the
// specific and general features, "SPI" with the general ones), the bars held
// against a position ("123PABARS", "123CABARS"), the interview questions where
// they differ ("123CAQS"), and the feature summary with its areas
// ("BRSALSUM", "BRSALAREA").
//
// Natural values come from graph II (the "Least" counts), adapted values from
// graph I (the "Most" counts). A standard chosen in the print dialog arrives
// in the dialog data: block t (1..3, 1024 bytes each) holds a standard record
// image of type t whose series s, row r is a 16-bit value x 100 at
// 512 + 34 (s - 1) + 2 (r - 1). Types 1 and 2 (the first present) go with the
// specific features, type 3 with the general ones.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptBase.h"

namespace report {

inline constexpr int kSpecificFeatureCount = 12;
inline constexpr int kGeneralFeatureCount = 17;

// "BFI": the title page (setting BFI "TITLEPAGE" and option
// "PRINTTITLEPAGETAG"; the body starts with the title's layout lines and
// text), the introduction page (setting BFI "INTROPAGE"; header "INTRO",
// paragraphs as the introduction section reads them), the specific and the
// general bars. "SPI": the same with the general bars only. Bar labels
// "BFISPECIFICLABEL1".."12", "BFIGENERALLABEL1".."17", captions
// "BFISPECIFICLABEL", "BFIGENERALLABEL", legend "NATURALLAB", "ADAPTEDLAB",
// "STANDARDLAB".
void PrintFeatureIndex(TQorReportBase& report, std::string_view type);
// The specific features under the name lines and the paragraph "PAR":
// "123PABARS" natural and adapted bars; "123CABARS" the natural value
// ("Candidate") against the standard's series 1 ("Position") with "Some" or
// "Concern" beside the features apart; "123CAQS" the interview questions of
// those features. The last two print nothing without a standard.
void PrintFeatureBars(TQorReportBase& report, std::string_view type);
// "BRSALSUM": the general features' bars under the caption "LABEL", legend
// "LEGEND1", "LEGEND2", then the paragraph "LEGEND". "BRSALAREA": for each
// general feature named in "AREAS" (blank-separated numbers, in that order)
// its label and natural value, then statements of its level's block chosen
// with seed "SEEDNO" (the next seed for each further area), at most
// "SECTIONMAXSTATES" (4). The body holds three statement blocks per general
// feature, in feature order: natural value 6.5 or more, 3.5 or more, lower.
// Both print "PAR" first.
void PrintFeatureSummary(TQorReportBase& report, std::string_view type);

// The two series of a standard; rows past the family's count stay 0.
struct TFeatureStandard {
  std::array<double, kGeneralFeatureCount> Series1{};
  std::array<double, kGeneralFeatureCount> Series2{};
};

// The standard of `type` (1..3) in the dialog data, nullopt when its block
// holds no standard record (or there is no data).
std::optional<TFeatureStandard> DialogStandard(const std::array<uint8_t, 4 * 1024>* data, int type);
// The standard for a family: specific features type 1, else type 2; general
// features type 3.
std::optional<TFeatureStandard> FamilyStandard(const std::array<uint8_t, 4 * 1024>* data,
                                               bool general);

// The respondent's natural and adapted values of a family; nullopt when a
// count has no segment (a damaged record).
struct TFeatureValues {
  std::vector<double> Natural;
  std::vector<double> Adapted;
};
std::optional<TFeatureValues> RespondentFeatures(const TRespondentScores& respondent, bool general);

// How far a natural value lies from the position's: 0 none, 1 "Some" (1.5 or
// more apart), 2 "Concern" (3.0 or more).
int FeatureConcern(double natural, double position);

// Where a value 0..10 falls on a bar scale from `left`, `width` wide (values
// outside the scale stop at its ends).
int32_t FeatureBarX(int32_t left, int32_t width, double value);

// The interview questions asked about a specific feature (1..12).
const std::vector<std::string_view>& FeatureQuestions(int feature);

}  // namespace report
