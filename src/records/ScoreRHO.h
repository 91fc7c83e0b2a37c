#pragma once
// TScoreRHOInst: the values questionnaire. Twelve items of six statements,
// each statement ranked 1..6; six totals in the order theoretical, utilitarian,
// aesthetic, social, individualistic, traditional.

#include <array>
#include <cstdint>
#include <span>

#include "records/RankedScore.h"

inline constexpr int kRHOItems = 12;
inline constexpr int kRHODimensions = 6;
using TRHOTotals = std::array<uint8_t, kRHODimensions>;

namespace RHOKey {
// The dimension (1..6) statement `statement` (1..6) of item `item` (1..12)
// counts for; 0 for arguments out of range.
int Dimension(int item, int statement);
// The labels of the direct-entry boxes: "The.", "Uti.", "Aes.", "Soc.", "Ind.", "Tra.".
const char* Label(int dimension);
}  // namespace RHOKey

class TScoreRHOInst : public TRankedScore<kRHOItems, 6> {
 public:
  TScoreRHOInst() = default;

  int GetDirect(int n) const override;
  bool SetDirect(int n, int value) override;
  // Each total within 12..72 and the six summing to exactly 252.
  bool DirectValid() const override;
  int DirectCount() const override { return kRHODimensions; }
  int DirectMin(int) const override { return 12; }
  int DirectMax(int) const override { return 72; }
  std::optional<TDirectProblem> CheckDirect() const override;

  // The totals: the direct totals when the direct flag is on, else each rank r
  // of 1..6 gives its statement's dimension 7 - r points (a rank 0 of an
  // unanswered statement gives nothing).
  TRHOTotals Scores() const;
  TRHOTotals CountAnswers() const;

  // Stored form: one 16-bit value per item holding the ranks of statements
  // 1..5 in three-bit fields, statement 1 highest. Loading derives the sixth
  // rank as 21 minus the others when that is a rank 1..6, else leaves it 0 (so
  // an empty item, value 0, loads as empty); a field above 6 loads as 0.
  std::array<uint16_t, kRHOItems> PackAnswers() const;
  void LoadAnswers(std::span<const uint16_t, kRHOItems> stored);
  void LoadDirect(const TRHOTotals& totals);

 private:
  void ClearDirectScores() override { directScores_.fill(0); }
  TRHOTotals directScores_{};
};
