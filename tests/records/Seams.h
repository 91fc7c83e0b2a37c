#pragma once
// Fixed "now" and scripted platform random numbers for the record tests,
// installed for the lifetime of the object.

#include <cstddef>
#include <vector>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace recordtest {

class TFixedNow : public platform::IClock {
 public:
  explicit TFixedNow(double now) : now_(now) { platform::SetClockForTesting(this); }
  ~TFixedNow() override { platform::SetClockForTesting(nullptr); }
  TFixedNow(const TFixedNow&) = delete;
  TFixedNow& operator=(const TFixedNow&) = delete;

  double NowDateTime() const override { return now_; }
  int64_t MonotonicMs() const override { return 0; }
  void SleepMs(int) const override {}

 private:
  double now_;
};

// Returns the given numbers in turn, then the last one again and again.
class TScriptedRandom : public platform::IRandom {
 public:
  explicit TScriptedRandom(std::vector<double> values) : values_(std::move(values)) {
    platform::SetRandomForTesting(this);
  }
  ~TScriptedRandom() override { platform::SetRandomForTesting(nullptr); }
  TScriptedRandom(const TScriptedRandom&) = delete;
  TScriptedRandom& operator=(const TScriptedRandom&) = delete;

  double NextUnit() override {
    const double value = values_[next_];
    if (next_ + 1 < values_.size()) ++next_;
    ++calls_;
    return value;
  }
  int Calls() const { return calls_; }

 private:
  std::vector<double> values_;
  std::size_t next_ = 0;
  int calls_ = 0;
};

}  // namespace recordtest
