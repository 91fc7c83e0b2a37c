/*
 * Checks that a fixed clock and a fixed random source can be installed and then removed with
 * nullptr to get the real ones back. It also checks that the real monotonic clock moves forward
 * across a sleep, and that a background error reaches the installed sink.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Random.h"

using namespace platform;

namespace {

class TFixedClock : public IClock {
 public:
  double NowDateTime() const override { return 45000.5; }
  int64_t MonotonicMs() const override { return 42; }
  void SleepMs(int) const override {}
};

class TSequence : public IRandom {
 public:
  // Each call adds 0.25 to next_ before returning it, so the first two calls give 0.25 and 0.5.
  double NextUnit() override { return next_ += 0.25; }
  double next_ = 0;
};

}  // namespace

TEST(Seams, TestsCanFixNowAndRandomAndGetTheRealOnesBack) {
  TFixedClock fixed;
  SetClockForTesting(&fixed);
  EXPECT_EQ(NowDateTime(), 45000.5);
  SetClockForTesting(nullptr);
  const TLocalDateTime now = DecodeDateTime(NowDateTime());
  EXPECT_GE(now.Year, 2024);

  TSequence sequence;
  SetRandomForTesting(&sequence);
  EXPECT_EQ(RandomUnit(), 0.25);
  EXPECT_EQ(RandomUnit(), 0.5);
  SetRandomForTesting(nullptr);
  for (int i = 0; i < 1000; ++i) {
    const double r = RandomUnit();
    ASSERT_TRUE(r >= 0.0 && r < 1.0);
  }
}

TEST(Seams, MonotonicClockNeverGoesBack) {
  const int64_t a = Clock().MonotonicMs();
  Clock().SleepMs(5);
  EXPECT_GE(Clock().MonotonicMs(), a + 5);
}

TEST(Seams, BackgroundErrorsReachTheInstalledSink) {
  std::string seen;
  SetBackgroundErrorSink([&](const std::string& m) { seen = m; });
  ReportBackgroundError("Cannot save OPTIONS.INI");
  // The sink is removed before the test ends because its lambda holds a reference to the local
  // string.
  SetBackgroundErrorSink(nullptr);
  EXPECT_EQ(seen, "Cannot save OPTIONS.INI");
}
