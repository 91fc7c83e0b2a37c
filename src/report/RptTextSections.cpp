#include "report/RptTextSections.h"
