#pragma once
// The one source of "now". Tests replace it to make stamps and deadlines
// predictable.

#include <cstdint>

namespace platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Local wall-clock time as a date-time value (see DateTime.h).
  virtual double NowDateTime() const = 0;
  // Milliseconds from an arbitrary start; never goes back. For deadlines.
  virtual int64_t MonotonicMs() const = 0;
  // Waits about `ms` milliseconds.
  virtual void SleepMs(int ms) const = 0;
};

const IClock& Clock();
inline double NowDateTime() {
  return Clock().NowDateTime();
}

// Installs `clock` (not owned) until it is reset with nullptr.
void SetClockForTesting(const IClock* clock);

}  // namespace platform
