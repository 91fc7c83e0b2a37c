#pragma once
// The title page ("TITLE") and the descriptor columns ("DES").

#include "report/RptBase.h"

namespace report {

void PrintTitlePage(TQorReportBase& report);    // "TITLE" (and "HABTITLE" sections of that type)
void PrintDescriptors(TQorReportBase& report);  // "DES"

}  // namespace report
