#include "report/RptNeeds.h"

namespace report {}  // namespace report
