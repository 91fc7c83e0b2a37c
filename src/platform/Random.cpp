#include "platform/Random.h"

#include <atomic>
#include <mutex>
#include <random>

namespace platform {
namespace {

std::atomic<IRandom*> gRandom{nullptr};

double SystemRandomUnit() {
  static std::mutex m;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard<std::mutex> guard(m);
  return std::generate_canonical<double, 53>(engine);
}

}  // namespace

double RandomUnit() {
  IRandom* r = gRandom.load();
  double value = r ? r->NextUnit() : SystemRandomUnit();
  // generate_canonical may return 1.0 on some libraries; keep the promise of [0, 1).
  return value >= 1.0 ? 0.0 : value;
}

void SetRandomForTesting(IRandom* random) {
  gRandom.store(random);
}

}  // namespace platform
