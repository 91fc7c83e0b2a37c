/*
 * Scores the twelve-item values ranking, six statements per item, into six totals, one per
 * dimension, through the key; once the direct flag is on, the direct totals are returned instead.
 * Stored answers are one 16-bit word per item holding only the first five ranks. On load, the
 * sixth rank is restored from the fact that ranks 1..6 sum to 21.
 */
#include "records/ScoreRHO.h"

#include <string>

namespace {

constexpr std::array<const char*, kRHOItems> kKey{"156324", "563241", "415236", "516423",
                                                  "312564", "645213", "354216", "451326",
                                                  "452316", "426315", "452136", "134256"};
constexpr std::array<const char*, kRHODimensions> kLabels{"The.", "Uti.", "Aes.",
                                                          "Soc.", "Ind.", "Tra."};

}  // namespace

namespace RHOKey {
int Dimension(int item, int statement) {
  if (item < 1 || item > kRHOItems || statement < 1 || statement > 6) return 0;
  return kKey[static_cast<std::size_t>(item - 1)][statement - 1] - '0';
}
const char* Label(int dimension) {
  // A dimension out of range gets an empty label.
  if (dimension < 1 || dimension > kRHODimensions) return "";
  return kLabels[static_cast<std::size_t>(dimension - 1)];
}
}  // namespace RHOKey

int TScoreRHOInst::GetDirect(int n) const {
  return n >= 1 && n <= kRHODimensions ? directScores_[static_cast<std::size_t>(n - 1)] : 0;
}

bool TScoreRHOInst::SetDirect(int n, int value) {
  if (n < 1 || n > kRHODimensions || value < 0 || value > 255) return false;
  directScores_[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value);
  direct_ = true;
  return true;
}

std::optional<TDirectProblem> TScoreRHOInst::CheckDirect() const {
  int sum = 0;
  for (int n = 1; n <= kRHODimensions; ++n) {
    const int v = GetDirect(n);
    if (v < 12 || v > 72) {
      return TDirectProblem{n, kTextDirectOutOfRange, 12, 72,
                            std::string(RHOKey::Label(n)) + " must be within 12..72"};
    }
    sum += v;
  }
  // Each fully ranked item gives 6+5+4+3+2+1 = 21 points, so twelve items total 252, and each
  // dimension lies within 12..72.
  if (sum != 252) {
    return TDirectProblem{1, 0, 12, 72,
                          "the six totals sum to " + std::to_string(sum) + ", not 252", sum,
                          252};
  }
  return std::nullopt;
}

bool TScoreRHOInst::DirectValid() const {
  return !CheckDirect().has_value();
}

TRHOTotals TScoreRHOInst::CountAnswers() const {
  TRHOTotals totals{};
  for (int i = 1; i <= kRHOItems; ++i) {
    const TItem ranks = Ranks(i);
    for (int j = 1; j <= 6; ++j) {
      const int r = ranks[static_cast<std::size_t>(j - 1)];
      if (r < 1 || r > 6) continue;
      // Ranks are reversed into points, so rank 1 scores 6 and rank 6 scores 1.
      totals[static_cast<std::size_t>(RHOKey::Dimension(i, j) - 1)] += static_cast<uint8_t>(7 - r);
    }
  }
  return totals;
}

TRHOTotals TScoreRHOInst::Scores() const {
  return direct_ ? directScores_ : CountAnswers();
}

std::array<uint16_t, kRHOItems> TScoreRHOInst::PackAnswers() const {
  std::array<uint16_t, kRHOItems> out{};
  for (int i = 1; i <= kRHOItems; ++i) {
    const TItem ranks = Ranks(i);
    unsigned v = 0;
    // Five 3-bit fields with statement 1 highest; e.g. ranks 1, 2, 3, 4, 5 pack to 5349 (octal
    // 12345). Values above 6 are stored as 0.
    for (std::size_t j = 0; j < 5; ++j) v = v * 8 + (ranks[j] <= 6 ? ranks[j] : 0u);
    out[static_cast<std::size_t>(i - 1)] = static_cast<uint16_t>(v);
  }
  return out;
}

void TScoreRHOInst::LoadAnswers(std::span<const uint16_t, kRHOItems> stored) {
  std::array<TItem, kRHOItems> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    TItem& it = all[i];
    int sum = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      // Field j sits at bit 3 × (4 − j), so statement 1 comes from bits 14..12 and statement 5
      // from bits 2..0.
      const unsigned field = (unsigned{stored[i]} >> (3u * (4u - j))) & 7u;
      it[j] = static_cast<uint16_t>(field <= 6 ? field : 0u);
      sum += it[j];
    }
    // 21 minus the five stored ranks is the sixth; e.g. 1, 2, 3, 4, 5 leaves 6. A result outside
    // 1..6 stores 0.
    const int sixth = 21 - sum;
    it[5] = static_cast<uint16_t>(sixth >= 1 && sixth <= 6 ? sixth : 0);
  }
  LoadRanks(all);
}

void TScoreRHOInst::LoadDirect(const TRHOTotals& totals) {
  directScores_ = totals;
  direct_ = true;
}
