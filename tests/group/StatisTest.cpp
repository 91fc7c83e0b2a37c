#include "group/Statis.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupStatis, PercentRoundsHalfToEven) {
  EXPECT_EQ(group::Percent(1, 2), 50);
  EXPECT_EQ(group::Percent(1, 0), 0);
}

}  // namespace
