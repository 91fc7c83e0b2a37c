#pragma once
// Seams the configuration tests install for their lifetime: a virtual clock
// that records the waits of the lock protocol, a collector for background
// errors, an injected write fault, and the lock helper process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ErrorSink.h"
#include "support/ChildProcess.h"

namespace cfgtest {

// Time passes only when someone sleeps, so lock timeouts run instantly and
// every wait is seen.
class TVirtualClock : public platform::IClock {
 public:
  TVirtualClock() { platform::SetClockForTesting(this); }
  ~TVirtualClock() override { platform::SetClockForTesting(nullptr); }
  TVirtualClock(const TVirtualClock&) = delete;
  TVirtualClock& operator=(const TVirtualClock&) = delete;

  double NowDateTime() const override { return 0; }
  int64_t MonotonicMs() const override { return now_; }
  void SleepMs(int ms) const override {
    sleeps_.push_back(ms);
    now_ += ms;
  }
  const std::vector<int>& Sleeps() const { return sleeps_; }

 private:
  mutable int64_t now_ = 1000000;
  mutable std::vector<int> sleeps_;
};

class TCollectedErrors {
 public:
  TCollectedErrors() {
    platform::SetBackgroundErrorSink([this](const std::string& m) { messages_.push_back(m); });
  }
  ~TCollectedErrors() { platform::SetBackgroundErrorSink(nullptr); }
  TCollectedErrors(const TCollectedErrors&) = delete;
  TCollectedErrors& operator=(const TCollectedErrors&) = delete;
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// Every whole-file write fails with `err` after part of the data was written.
class TWriteFault {
 public:
  explicit TWriteFault(int err) {
    platform::SetWriteFaultForTesting([err](const std::string&) { return err; });
  }
  ~TWriteFault() { platform::SetWriteFaultForTesting(nullptr); }
  TWriteFault(const TWriteFault&) = delete;
  TWriteFault& operator=(const TWriteFault&) = delete;
};

// cfg_lock_helper, a second process using a flat file of family "cfg1" or
// "cfgutil" (see cfg_lock_helper.cpp for the commands).
inline std::unique_ptr<testsupport::TChildProcess> StartHelper(
    const std::vector<std::string>& args) {
  std::vector<std::string> argv{testsupport::HelperPath("cfg_lock_helper")};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<testsupport::TChildProcess>(argv);
}

}  // namespace cfgtest
