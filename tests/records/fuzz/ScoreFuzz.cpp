// Fuzz target for scoring: the first input bytes up to a 0 byte are a key file
// (sections of a sales-situation key), the rest fills a record image. The key
// is read for program 1, the image is read by every instrument set's layout,
// scored and turned into graph values. Nothing may read outside a table, and
// the results must stay within their ranges.
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVTA_FUZZ=ON -DVTA_SANITIZE=ON
//   ninja -C build/fuzz score_fuzz && build/fuzz/tests/records/fuzz/score_fuzz -max_total_time=60

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"
#include "config/CfgText.h"
#include "records/DiscValues.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view keyText = input.substr(0, split);
  const std::string_view imageBytes =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  Cfg2::TSectionedConfigFile file(Cfg2::CreateEmpty, "", 0);
  file.LoadFromLines(CfgText::SplitLines(keyText));
  const TTEKKey key(file, 1);
  if (key.FrameCount() < 0 || key.FrameCount() > kTEKMaxFrames) __builtin_trap();
  if (key.CategoryCount() < 0 || key.CategoryCount() > kTEKMaxCategories) __builtin_trap();
  for (int f = 1; f <= key.FrameCount(); ++f) {
    if (key.Category(f) < 1 || key.Category(f) > key.CategoryCount()) __builtin_trap();
  }

  TRecImage image;
  for (std::size_t i = 0; i < imageBytes.size() && i < kRecImageSize; ++i) {
    image.SetU8(i, static_cast<uint8_t>(imageBytes[i]));
  }
  for (const int set : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}) {
    TInstrumentBlock block(set, &key);
    block.Read(image);
    if (const TScoreORBBase* orb = block.ORBAny()) {
      const Disc::TDiscValues v = Disc::Compute(orb->Scores());
      for (std::size_t f = 0; f < 4; ++f) {
        for (const auto& p : {v.Position1[f], v.Position2[f], v.Position3[f]}) {
          if (p && (*p < 0 || *p > 100)) __builtin_trap();
        }
      }
    }
    if (const TScoreTEKInst* tek = block.TEK()) {
      const TTEKResults r = tek->Scores();
      for (int row = 1; row <= 3; ++row) {
        for (int c = 1; c <= 8; ++c) {
          if (r.At(row, c) > 100) __builtin_trap();
        }
      }
    }
    if (const TScoreRHOInst* rho = block.RHO()) (void)rho->Scores();
    if (const TScoreHABInst* hab = block.HAB()) (void)hab->Scores();
    if (const TScoreGAM1Inst* gam = block.GAM1()) (void)gam->Scores();
    if (const TScoreAxioInst* axio = block.AXIO()) (void)axio->FirstInconsistent();
    TRecImage again = image;
    block.Write(again, true);
  }
  return 0;
}
