#include "report/RptAction.h"
