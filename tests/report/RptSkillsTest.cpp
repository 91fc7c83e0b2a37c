// Tests of the page handlers of this unit.

#include <gtest/gtest.h>
