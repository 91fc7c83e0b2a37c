/*
 * Supplies the process-wide clock: a system-backed IClock unless a test has installed its own
 * through an atomic pointer, which Clock() reads on every call.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/DateTime.h"

namespace platform {
namespace {

class TSystemClock final : public IClock {
 public:
  double NowDateTime() const override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds come from the same time_point as the seconds, so both describe one instant;
    // before 1970 the remainder is negative (for example -250), and the Millisecond assignment
    // below folds it to 750.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    // localtime_r fills a caller-owned tm, so concurrent callers do not share localtime's static
    // buffer.
    localtime_r(&seconds, &local);
    TLocalDateTime t;
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    t.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    t.Millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return EncodeDateTime(t);
  }

  int64_t MonotonicMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void SleepMs(int ms) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

const TSystemClock kSystemClock;
std::atomic<const IClock*> gClock{nullptr};

}  // namespace

const IClock& Clock() {
  const IClock* c = gClock.load();
  // A null pointer means no test clock is set, so the system clock answers.
  return c ? *c : kSystemClock;
}

void SetClockForTesting(const IClock* clock) {
  gClock.store(clock);
}

}  // namespace platform
