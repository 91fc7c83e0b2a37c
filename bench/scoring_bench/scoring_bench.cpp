// How fast respondent images are read and scored, as group reports over a
// whole database do it, in one run over 100,000 generated images:
//  - the DISC values (graphs, segments, plotting positions) of stored counts
//    (target: above 1,000,000 records/s);
//  - reading the instrument block of a set-6 record (ORB and RHO answers) and
//    recounting both questionnaires (target: above 200,000 records/s).
// Build without sanitizers for meaningful figures:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/rel
//   build/rel/bench/scoring_bench/scoring_bench

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "records/DiscValues.h"
#include "records/ScoreBlock.h"

namespace {

constexpr int kRecords = 100000;

template <typename Fn>
double RecordsPerSecond(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return kRecords / took.count();
}

}  // namespace

int main() {
  std::mt19937 rng(42);
  std::vector<TRecImage> images;
  images.reserve(kRecords);
  for (int r = 0; r < kRecords; ++r) {
    TInstrumentBlock block(6);
    for (int g = 1; g <= 24; ++g) {
      std::array<int, 4> w{1, 2, 3, 4};
      std::shuffle(w.begin(), w.end(), rng);
      block.ORB()->SetAnswer(g, 1, w[0]);
      block.ORB()->SetAnswer(g, 2, w[1]);
    }
    for (int i = 1; i <= 12; ++i) {
      std::array<int, 6> ranks{1, 2, 3, 4, 5, 6};
      std::shuffle(ranks.begin(), ranks.end(), rng);
      for (int j = 1; j <= 6; ++j)
        block.RHO()->SetAnswer(i, j, ranks[static_cast<std::size_t>(j - 1)]);
    }
    TRecImage image;
    image.SetKind(kKindRespondent);
    image.SetBlockType(1);
    image.SetStatusBit(kStatusResponded, true);
    block.Write(image, true);
    images.push_back(image);
  }

  long checksum = 0;
  const double disc = RecordsPerSecond([&] {
    for (const TRecImage& image : images) {
      const Disc::TDiscValues v = Disc::Compute(TInstrumentBlock::StoredORBScores(image));
      checksum += v.Position1[0].value_or(0) + v.Position3[3].value_or(0) + v.Segment2[1];
    }
  });
  const double block = RecordsPerSecond([&] {
    TInstrumentBlock reader(6);
    for (const TRecImage& image : images) {
      reader.Read(image);
      checksum += reader.ORB()->Scores().Most[0] + reader.RHO()->Scores()[5];
    }
  });
  std::printf("DISC values of stored counts: %10.0f records/s (target > 1000000)\n", disc);
  std::printf("read and recount set 6:       %10.0f records/s (target > 200000)\n", block);
  std::printf("(checksum %ld)\n", checksum);
  return 0;
}
