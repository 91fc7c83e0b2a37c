#include "report/FullReport.h"
