#include <gtest/gtest.h>

#include "report/RptNeeds.h"
