#include "report/RptSections.h"
