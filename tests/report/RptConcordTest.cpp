#include <gtest/gtest.h>

#include "report/RptConcord.h"
