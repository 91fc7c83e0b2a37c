/*
 * Scores the fourteen-item work-environment ranking into four totals D, I, S, C. While the direct
 * flag is off, each statement's rank goes to its dimension through the key. Once the flag is on,
 * the totals set by hand or loaded from a record are returned instead. Stored answers are one
 * packed byte per item through ScoreRules.
 */
#include "records/ScoreHAB.h"

#include <string>

namespace {

constexpr std::array<const char*, kHABItems> kKey{"4213", "3214", "4132", "4213", "3214",
                                                  "4123", "3142", "2413", "2314", "4213",
                                                  "4123", "1423", "1342", "4321"};

}  // namespace

namespace HABKey {
int Dimension(int item, int statement) {
  if (item < 1 || item > kHABItems || statement < 1 || statement > 4) return 0;
  // Key characters are digits, so subtracting '0' gives the dimension 1..4.
  return kKey[static_cast<std::size_t>(item - 1)][statement - 1] - '0';
}
}  // namespace HABKey

int TScoreHABInst::GetDirect(int n) const {
  return n >= 1 && n <= 4 ? directScores_[static_cast<std::size_t>(n - 1)] : 0;
}

bool TScoreHABInst::SetDirect(int n, int value) {
  if (n < 1 || n > 4 || value < 0 || value > 255) return false;
  directScores_[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value);
  direct_ = true;
  return true;
}

std::optional<TDirectProblem> TScoreHABInst::CheckDirect() const {
  int sum = 0;
  for (int n = 1; n <= 4; ++n) {
    const int v = GetDirect(n);
    // A box out of range stops the check before the sum is taken.
    if (v < 14 || v > 56) {
      return TDirectProblem{n, 0, 14, 56, "Please enter a number between 14 and 56."};
    }
    sum += v;
  }
  // The ranks 1..4 of an item add up to 10, so fourteen fully ranked items total exactly 140.
  if (sum != 140) {
    return TDirectProblem{1, 0, 14, 56,
                          "the four totals sum to " + std::to_string(sum) + ", not 140", sum,
                          140};
  }
  return std::nullopt;
}

bool TScoreHABInst::DirectValid() const {
  return !CheckDirect().has_value();
}

THABTotals TScoreHABInst::CountAnswers() const {
  THABTotals totals{};
  for (int i = 1; i <= kHABItems; ++i) {
    const TItem ranks = Ranks(i);
    for (int j = 1; j <= 4; ++j) {
      const int r = ranks[static_cast<std::size_t>(j - 1)];
      // A rank of 0 (unanswered) or outside 1..4 adds nothing to any total.
      if (r < 1 || r > 4) continue;
      totals[static_cast<std::size_t>(HABKey::Dimension(i, j) - 1)] += static_cast<uint8_t>(r);
    }
  }
  return totals;
}

THABTotals TScoreHABInst::Scores() const {
  // Without the direct flag the totals are recounted from the ranks on every call.
  return direct_ ? directScores_ : CountAnswers();
}

std::array<uint8_t, kHABItems> TScoreHABInst::PackAnswers() const {
  std::array<uint8_t, kHABItems> out{};
  for (int i = 1; i <= kHABItems; ++i) {
    const TItem ranks = Ranks(i);
    out[static_cast<std::size_t>(i - 1)] =
        ScoreRules::PackRanks4(std::span<const uint16_t, 4>(ranks));
  }
  return out;
}

void TScoreHABInst::LoadAnswers(std::span<const uint8_t, kHABItems> stored) {
  std::array<TItem, kHABItems> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    ScoreRules::UnpackRanks4(stored[i], std::span<uint16_t, 4>(all[i]));
  }
  LoadRanks(all);
}

void TScoreHABInst::LoadDirect(const THABTotals& totals) {
  directScores_ = totals;
  direct_ = true;
}
