#pragma once
// The report context of an installation as start-up leaves it: the program
// folder, the database code page, the current tag, the edition's footer line,
// DISC letters and user number, the factory constants. The window program and
// the command line make their reports with it.

#include "report/RptBase.h"

class TSettings;

namespace report {

TConfigInfo ReportContextOf(TSettings& settings);

}  // namespace report
