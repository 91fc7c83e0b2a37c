#pragma once
// TScoreHABInst: the work-environment questionnaire. Fourteen items of four
// statements ranked 1..4; four totals D, I, S, C.

#include <array>
#include <cstdint>
#include <span>

#include "records/RankedScore.h"

inline constexpr int kHABItems = 14;
using THABTotals = std::array<uint8_t, 4>;

// Subject kinds of a single work-environment questionnaire (record byte 357).
inline constexpr int16_t kHABSubjectJob = 1;     // "Job Only"
inline constexpr int16_t kHABSubjectPerson = 2;  // "____'s Perception Only"

namespace HABKey {
// The dimension (1 = D .. 4 = C) statement `statement` (1..4) of item `item`
// (1..14) counts for; 0 for arguments out of range.
int Dimension(int item, int statement);
}  // namespace HABKey

class TScoreHABInst : public TRankedScore<kHABItems, 4> {
 public:
  TScoreHABInst() = default;

  int GetDirect(int n) const override;
  bool SetDirect(int n, int value) override;
  // Each total within 14..56 and the four summing to exactly 140.
  bool DirectValid() const override;
  int DirectCount() const override { return 4; }
  int DirectMin(int) const override { return 14; }
  int DirectMax(int) const override { return 56; }
  // A box outside 14..56 ("Please enter a number between 14 and 56."), then the sum.
  std::optional<TDirectProblem> CheckDirect() const override;

  // The totals: direct when the flag is on, else each statement's rank r
  // (1..4) added to its dimension.
  THABTotals Scores() const;
  THABTotals CountAnswers() const;

  // One byte per item, ranks minus 1 in two-bit fields, statement 1 in bits 7..6.
  std::array<uint8_t, kHABItems> PackAnswers() const;
  void LoadAnswers(std::span<const uint8_t, kHABItems> stored);
  void LoadDirect(const THABTotals& totals);

 private:
  void ClearDirectScores() override { directScores_.fill(0); }
  THABTotals directScores_{};
};
