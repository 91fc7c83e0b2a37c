/*
 * Scores the twelve-group word ranking in one of two ways: from the ranks through the factor key,
 * or from direct scores once SetDirect or LoadDirect turns the direct flag on. CheckDirect judges
 * hand-entered results box by box and then by column sums, and DirectValid only asks whether it
 * found a problem. Answers go to and from the image one byte per group through the ScoreRules rank
 * packing, and LoadAnswers hands the unpacked ranks to LoadRanks.
 */
#include "records/ScoreGAM1.h"

#include <string>

namespace {

constexpr std::array<const char*, kGAM1Items> kKey{"2341", "3142", "3241", "3241", "3142", "1423",
                                                   "1234", "2314", "4132", "3412", "3124", "3421"};
const char* const kFactorNames[] = {"D", "I", "S", "C"};

}  // namespace

namespace GAM1Key {
int Factor(int group, int word) {
  if (group < 1 || group > kGAM1Items || word < 1 || word > 4) return 0;
  // The key strings hold digit characters, so subtracting '0' yields the factor number 1..4
  // directly.
  return kKey[static_cast<std::size_t>(group - 1)][word - 1] - '0';
}
}  // namespace GAM1Key

int TScoreGAM1Inst::GetDirect(int n) const {
  return n >= 1 && n <= 12 ? directScores_[static_cast<std::size_t>(n - 1)] : 0;
}

bool TScoreGAM1Inst::SetDirect(int n, int value) {
  // Out-of-range boxes and values that do not fit a byte are refused; on success the direct flag
  // goes on, so Scores returns these values instead of counting.
  if (n < 1 || n > 12 || value < 0 || value > 255) return false;
  directScores_[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value);
  direct_ = true;
  return true;
}

int TScoreGAM1Inst::DirectMin(int n) const {
  return n >= 9 ? 12 : 0;
}
int TScoreGAM1Inst::DirectMax(int n) const {
  return n >= 9 ? 48 : 12;
}

std::optional<TDirectProblem> TScoreGAM1Inst::CheckDirect() const {
  static const char* const kColumns[] = {"Response to the Environment", "Basic Style",
                                         "Combined Style"};
  for (int n = 1; n <= 12; ++n) {
    const int v = GetDirect(n);
    // Ranges are checked before any sum, so the first out-of-range box is reported even when a
    // column sum is also wrong.
    if (v < DirectMin(n) || v > DirectMax(n)) {
      return TDirectProblem{n, kTextDirectOutOfRange, DirectMin(n), DirectMax(n),
                            std::string(kColumns[(n - 1) / 4]) + " " + kFactorNames[(n - 1) % 4] +
                                " must be within " + std::to_string(DirectMin(n)) + ".." +
                                std::to_string(DirectMax(n))};
    }
  }
  // Each complete group has one word of rank 1 and one of rank 4, so both count columns sum to the
  // 12 groups; the weights 4+3+2+1 give 10 per group, 120 in all.
  const int wanted[] = {12, 12, 120};
  for (int c = 0; c < 3; ++c) {
    int sum = 0;
    for (int k = 1; k <= 4; ++k) sum += GetDirect(c * 4 + k);
    if (sum != wanted[c]) {
      // A sum problem points at the column's first box and carries the sum found and the sum
      // wanted.
      return TDirectProblem{c * 4 + 1, 0, DirectMin(c * 4 + 1), DirectMax(c * 4 + 1),
                            std::string(kColumns[c]) + " sums to " + std::to_string(sum) +
                                ", not " + std::to_string(wanted[c]),
                            sum, wanted[c]};
    }
  }
  return std::nullopt;
}

bool TScoreGAM1Inst::DirectValid() const {
  return !CheckDirect().has_value();
}

TGAM1Results TScoreGAM1Inst::CountAnswers() const {
  TGAM1Results res{};
  for (int g = 1; g <= kGAM1Items; ++g) {
    const TItem ranks = Ranks(g);
    for (int k = 1; k <= 4; ++k) {
      const int r = ranks[static_cast<std::size_t>(k - 1)];
      // A rank of 0 (unranked) or outside 1..4 is skipped, so an incomplete group simply adds
      // less.
      if (r < 1 || r > 4) continue;
      const auto f = static_cast<std::size_t>(GAM1Key::Factor(g, k) - 1);
      // Indices 8..11 hold the weighted totals, 0..3 the rank-1 counts and 4..7 the rank-4 counts;
      // e.g. a word ranked 2 keyed to factor 2 (I) adds 3 to res[9].
      res[8 + f] = static_cast<uint8_t>(res[8 + f] + 5 - r);
      if (r == 1) ++res[f];
      if (r == 4) ++res[4 + f];
    }
  }
  return res;
}

TGAM1Results TScoreGAM1Inst::Scores() const {
  return direct_ ? directScores_ : CountAnswers();
}

std::array<uint8_t, kGAM1Items> TScoreGAM1Inst::PackAnswers() const {
  std::array<uint8_t, kGAM1Items> out{};
  for (int i = 1; i <= kGAM1Items; ++i) {
    const TItem ranks = Ranks(i);
    out[static_cast<std::size_t>(i - 1)] =
        ScoreRules::PackRanks4(std::span<const uint16_t, 4>(ranks));
  }
  return out;
}

void TScoreGAM1Inst::LoadAnswers(std::span<const uint8_t, kGAM1Items> stored) {
  std::array<TItem, kGAM1Items> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    ScoreRules::UnpackRanks4(stored[i], std::span<uint16_t, 4>(all[i]));
  }
  LoadRanks(all);
}

void TScoreGAM1Inst::LoadDirect(const TGAM1Results& results) {
  directScores_ = results;
  direct_ = true;
}
