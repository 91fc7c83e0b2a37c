#pragma once
// The seed generator that picks report text variants reproducibly: the same
// stored seed always yields the same sequence of draws.

#include <cstdint>

class TSeedGenerator {
 public:
  static constexpr int32_t kMaxSeed = 32767;

  // Starts at seed 1; call StartAfresh or Reseed before drawing.
  TSeedGenerator() = default;

  // Takes r in [0, 1) from the platform's random source and sets the seed to
  // trunc(r * 32767), repeating until it is above 0.
  void StartAfresh();

  // Continues from a stored seed. A value outside 1..32767 (0, negative, or
  // larger, as damaged or imported records may carry) is brought into range by
  // taking it modulo 32767 into 1..32767: 0 -> 32767, -1 -> 32766, 32768 -> 1.
  // A seed in range is kept as it is. This is the only place a seed enters the
  // generator, so draws are never stuck at 0 and never negative.
  void Reseed(int32_t seed);

  // Advances the seed and returns 0..n for n other than 0 and 32767, and
  // 0..32766 for those two. Throws std::invalid_argument for n < 0.
  int32_t Draw(int32_t n);

  int32_t Seed() const { return seed_; }

 private:
  int32_t seed_ = 1;
};
