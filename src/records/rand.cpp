/*
 * Keeps one seed in 1..32767 and advances it by multiplying by 179 modulo 32771 on each Draw.
 * StartAfresh or Reseed sets the seed, and Draw scales the advanced seed into the asked range.
 */
#include "records/rand.h"

#include <cmath>
#include <stdexcept>

#include "platform/Random.h"

namespace {
// s = s * 179 mod 32771, skipping the three values above 32767. 32771 is prime,
// so a seed in 1..32767 never becomes 0.
constexpr int32_t kMultiplier = 179;
constexpr int32_t kModulus = 32771;
}  // namespace

void TSeedGenerator::StartAfresh() {
  int32_t s = 0;
  while (s <= 0 || s > kMaxSeed) {
    s = static_cast<int32_t>(std::trunc(platform::RandomUnit() * kMaxSeed));
  }
  seed_ = s;
}

void TSeedGenerator::Reseed(int32_t seed) {
  // The 64-bit arithmetic keeps seed - 1 from overflowing at the lowest int32. Example: 0 gives
  // shifted -1, then (-1 + 32767) % 32767 + 1 = 32767.
  const int64_t shifted = (static_cast<int64_t>(seed) - 1) % kMaxSeed;
  seed_ = static_cast<int32_t>((shifted + kMaxSeed) % kMaxSeed + 1);
}

int32_t TSeedGenerator::Draw(int32_t n) {
  if (n < 0) throw std::invalid_argument("TSeedGenerator::Draw: negative range");
  const int64_t m = (n == 0 || n == kMaxSeed) ? kMaxSeed : static_cast<int64_t>(n) + 1;
  do {
    seed_ = seed_ * kMultiplier % kModulus;
  } while (seed_ > kMaxSeed);
  const auto v = static_cast<int64_t>(
      std::trunc(static_cast<double>(seed_) * static_cast<double>(m) / kMaxSeed));
  // Only seed 32767 scales to exactly m (n 5: m 6, 32767 * 6 / 32767 = 6), so it is folded onto m
  // - 1.
  return static_cast<int32_t>(v == m ? m - 1 : v);
}
