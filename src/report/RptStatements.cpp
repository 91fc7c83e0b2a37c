#include "report/RptStatements.h"
