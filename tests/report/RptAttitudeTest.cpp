#include <gtest/gtest.h>

#include "report/RptAttitude.h"
