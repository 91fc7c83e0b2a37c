#pragma once
// TScoreAxioInst: the profile questionnaire. Four profiles of 18 statements,
// each profile ranked 1..18, checked for consistency against reference
// rankings. No direct scores: GetDirect gives 0, SetDirect stores nothing and
// DirectValid is always true.

#include <array>
#include <cstdint>
#include <span>

#include "records/RankedScore.h"

inline constexpr int kAxioProfiles = 4;
inline constexpr int kAxioStatements = 18;
inline constexpr std::size_t kAxioStoredSize = 72;

namespace AxioKey {
// Reference rank of statement (1..18) in profile (1..4); 0 out of range.
int ReferenceRank(int profile, int statement);
// Consistency threshold of a profile (400, 200, 600, 600); 0 out of range.
int Threshold(int profile);
}  // namespace AxioKey

class TScoreAxioInst : public TRankedScore<kAxioProfiles, kAxioStatements, uint8_t> {
 public:
  TScoreAxioInst() = default;

  int GetDirect(int) const override { return 0; }
  bool SetDirect(int, int) override { return false; }
  bool DirectValid() const override { return true; }
  int DirectCount() const override { return 0; }

  // 1000 minus the sum over the statements of (rank - reference rank)^2; a
  // statement without a rank counts as rank 0. Meaningful for complete profiles.
  int ProfileScore(int profile) const;
  // ProfileScore above the profile's threshold. False for a bad profile number.
  bool ProfileConsistent(int profile) const;
  // The first inconsistent profile (1..4), or 0 when all four are consistent.
  int FirstInconsistent() const;

  // The 72 stored bytes: the ranks of profile 1's statements 1..18, then
  // profile 2's, and so on. Loading keeps bytes 0..18 and reads anything
  // larger as 0 (unanswered).
  std::array<uint8_t, kAxioStoredSize> PackAnswers() const;
  void LoadAnswers(std::span<const uint8_t, kAxioStoredSize> stored);
};
