#include "report/RptBase.h"
