/*
 * Tests TSeedGenerator: Reseed places a stored value into the seed range, Draw(n) steps the state
 * and scales it into 0..n, and StartAfresh takes a seed from a scripted random source. Draws are
 * compared one by one against a Python model of the step rule. Every seed is swept to check the
 * bounds, and a negative range must throw.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "records/Seams.h"
#include "records/rand.h"
#include "support/Python.h"

// Draws written straight from the generator's rule in Python; catches a wrong
// multiplier or modulus, integer instead of floating-point scaling, or a
// missing skip of the values above 32767.
TEST(SeedGenerator, DrawsMatchAnIndependentGenerator) {
  // Seed 32767 is the largest. Ranges 0 and 32767 share the scale m = 32767 in the model, and
  // 1000000 tests scaling beyond 16 bits.
  const int seeds[] = {1, 2, 16383, 32766, 32767};
  const int ranges[] = {0, 1, 5, 100, 32766, 32767, 1000000};
  // Each step multiplies by 179 modulo 32771; results of 32768..32770 are stepped again. Scaling
  // is in floating point with the top clamped. For example, s = 32767 and n = 5 give m = 6 and v =
  // 6, which is clamped to 5.
  const char* script = R"(
seeds = [1, 2, 16383, 32766, 32767]
ranges = [0, 1, 5, 100, 32766, 32767, 1000000]
for s0 in seeds:
    for n in ranges:
        s = s0
        m = 32767 if n in (0, 32767) else n + 1
        out = []
        for _ in range(50):
            s = s * 179 % 32771
            while s > 32767:
                s = s * 179 % 32771
            v = int(s * m / 32767)
            out.append(m - 1 if v == m else v)
        print(' '.join(map(str, out)))
)";
  // The expected values are read in the same seed, range, draw order as the loops. Starting
  // expected at -1 makes a short output fail.
  std::istringstream in(testsupport::RunPython(script));
  for (int seed : seeds) {
    for (int n : ranges) {
      TSeedGenerator generator;
      generator.Reseed(seed);
      for (int i = 0; i < 50; ++i) {
        int expected = -1;
        in >> expected;
        // ASSERT stops at the first mismatch, since every later draw depends on this state.
        ASSERT_EQ(generator.Draw(n), expected)
            << "seed " << seed << " range " << n << " draw " << i;
      }
    }
  }
}

// Every seed the generator can hold, one draw each.
TEST(SeedGenerator, RangeFiveYieldsZeroToFiveAndRange32767NeverYields32767) {
  std::set<int> seenFive;
  for (int seed = 1; seed <= TSeedGenerator::kMaxSeed; ++seed) {
    TSeedGenerator generator;
    generator.Reseed(seed);
    const int five = generator.Draw(5);
    ASSERT_TRUE(five >= 0 && five <= 5) << "seed " << seed;
    seenFive.insert(five);
    // Reseeding before each range makes every range see the first draw from the same seed.
    for (int n : {0, 32767}) {
      generator.Reseed(seed);
      const int v = generator.Draw(n);
      ASSERT_TRUE(v >= 0 && v <= 32766) << "seed " << seed << " range " << n;
    }
  }
  // Every value 0..5 must appear across the seeds, so 5 is reachable and the range is inclusive.
  EXPECT_EQ(seenFive, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// A stored seed of 0 or below (damaged or imported records) must neither stick
// the generator at 0 nor give negative variant numbers.
TEST(SeedGenerator, ReseedBringsEveryStoredValueIntoRange) {
  struct {
    int Stored;
    int Seed;
  } const cases[] = {
      {1, 1},      {12345, 12345},  {32767, 32767}, {0, 32767},
      {-1, 32766}, {-32768, 32766}, {32768, 1},     {-32767, 32767},
  };
  for (const auto& c : cases) {
    TSeedGenerator generator;
    generator.Reseed(c.Stored);
    EXPECT_EQ(generator.Seed(), c.Seed) << "stored " << c.Stored;
  }
  // Two hundred draws must not all be equal, so a state stuck after reseeding from 0 or below
  // fails.
  for (int stored : {0, -1, -32768, -5000}) {
    TSeedGenerator generator;
    generator.Reseed(stored);
    std::set<int> values;
    for (int i = 0; i < 200; ++i) {
      const int v = generator.Draw(9);
      ASSERT_TRUE(v >= 0 && v <= 9) << "stored " << stored;
      values.insert(v);
    }
    EXPECT_GT(values.size(), 1u) << "generator stuck after reseeding from " << stored;
  }
}

TEST(SeedGenerator, StartAfreshSkipsRandomNumbersThatGiveSeedZero) {
  struct {
    const char* Name;
    std::vector<double> Random;
    int Seed;
    int Calls;
  } const cases[] = {
      {"FirstNumberUsable", {0.5}, 16383, 1},
      {"ZeroIsDrawnAgain", {0.0, 0.00001, 0.25}, 8191, 3},
      {"LargestNumberGives32766", {0.9999999999}, 32766, 1},
  };
  for (const auto& c : cases) {
    recordtest::TScriptedRandom random(c.Random);
    TSeedGenerator generator;
    generator.StartAfresh();
    EXPECT_EQ(generator.Seed(), c.Seed) << c.Name;
    EXPECT_EQ(random.Calls(), c.Calls) << c.Name;
  }
}

// A negative range throws, while 0 is a valid range that scales by 32767.
TEST(SeedGenerator, NegativeRangeIsRefused) {
  TSeedGenerator generator;
  EXPECT_THROW(generator.Draw(-1), std::invalid_argument);
}
