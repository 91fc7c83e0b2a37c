#pragma once
// The feature-index pages: the feature bars of the respondent ("BFI" with the
// specific and general features, "SPI" with the general ones), the bars held
// against a position ("123PABARS", "123CABARS"), the interview questions where
// they differ ("123CAQS"), and the feature summary with its areas
// ("BRSALSUM", "BRSALAREA").

#include <string_view>

#include "report/RptBase.h"

namespace report {

void PrintFeatureIndex(TQorReportBase& report, std::string_view type);  // "BFI", "SPI"
void PrintFeatureBars(TQorReportBase& report,
                      std::string_view type);  // "123PABARS", "123CABARS", "123CAQS"
void PrintFeatureSummary(TQorReportBase& report, std::string_view type);  // "BRSALSUM", "BRSALAREA"

}  // namespace report
