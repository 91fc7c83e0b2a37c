#pragma once
// TScoreGAM1Inst: the short behavioural-style questionnaire. Twelve groups of
// four words ranked 1..4; twelve results: the groups whose word ranked 1 counts
// for D, I, S, C ("Response to the Environment"), the same for the word ranked
// 4 ("Basic Style"), and the weighted totals per factor ("Combined Style").

#include <array>
#include <cstdint>
#include <span>

#include "records/RankedScore.h"

inline constexpr int kGAM1Items = 12;
using TGAM1Results = std::array<uint8_t, 12>;

namespace GAM1Key {
// The factor (1 = D .. 4 = C) of word `word` (1..4) of group `group` (1..12);
// 0 for arguments out of range.
int Factor(int group, int word);
}  // namespace GAM1Key

class TScoreGAM1Inst : public TRankedScore<kGAM1Items, 4> {
 public:
  TScoreGAM1Inst() = default;

  int GetDirect(int n) const override;
  bool SetDirect(int n, int value) override;
  // The first eight within 0..12, values 1..4 and 5..8 each summing to 12, the
  // weighted totals 9..12 each within 12..48 and summing to 120.
  bool DirectValid() const override;
  int DirectCount() const override { return 12; }
  int DirectMin(int n) const override;
  int DirectMax(int n) const override;
  std::optional<TDirectProblem> CheckDirect() const override;

  // Direct scores when the flag is on, else counted: each word of rank r in
  // 1..4 adds 5 - r to its factor's weighted total; rank 1 and rank 4 also
  // count in their columns.
  TGAM1Results Scores() const;
  TGAM1Results CountAnswers() const;

  // One byte per group, ranks minus 1 in two-bit fields, word 1 in bits 7..6.
  std::array<uint8_t, kGAM1Items> PackAnswers() const;
  void LoadAnswers(std::span<const uint8_t, kGAM1Items> stored);
  void LoadDirect(const TGAM1Results& results);

 private:
  void ClearDirectScores() override { directScores_.fill(0); }
  TGAM1Results directScores_{};
};
