/*
 * Scores the profile questionnaire by comparing each profile's ranks with a fixed reference
 * ranking. ProfileScore is 1000 minus the sum of squared rank differences, and ProfileConsistent
 * compares that score with the profile's threshold. FirstInconsistent walks the profiles in order
 * through both. PackAnswers and LoadAnswers move the ranks to and from the 72-byte stored form,
 * and loading goes through LoadRanks so the snapshot equals what was loaded.
 */
#include "records/ScoreAxio.h"

namespace {

// Row p-1 holds the reference rank of each statement of profile p, statement s in column s-1.
constexpr std::array<std::array<uint8_t, kAxioStatements>, kAxioProfiles> kReference{{
    {16, 18, 14, 5, 7, 8, 1, 13, 12, 10, 9, 4, 2, 11, 6, 17, 15, 3},
    {11, 9, 18, 17, 4, 3, 5, 10, 7, 16, 13, 14, 8, 6, 15, 1, 2, 12},
    {7, 15, 16, 13, 17, 4, 10, 11, 2, 18, 12, 5, 6, 14, 3, 1, 9, 8},
    {6, 16, 12, 1, 7, 13, 14, 10, 2, 4, 17, 18, 5, 11, 15, 9, 8, 3},
}};
constexpr std::array<int, kAxioProfiles> kThresholds{400, 200, 600, 600};

}  // namespace

namespace AxioKey {
int ReferenceRank(int profile, int statement) {
  if (profile < 1 || profile > kAxioProfiles || statement < 1 || statement > kAxioStatements) {
    return 0;
  }
  return kReference[static_cast<std::size_t>(profile - 1)][static_cast<std::size_t>(statement - 1)];
}
int Threshold(int profile) {
  if (profile < 1 || profile > kAxioProfiles) return 0;
  return kThresholds[static_cast<std::size_t>(profile - 1)];
}
}  // namespace AxioKey

int TScoreAxioInst::ProfileScore(int profile) const {
  if (profile < 1 || profile > kAxioProfiles) return 0;
  const TItem ranks = Ranks(profile);
  int sum = 0;
  for (int i = 1; i <= kAxioStatements; ++i) {
    // An unranked statement has rank 0, so it adds the square of its whole reference rank to the
    // sum.
    const int d = ranks[static_cast<std::size_t>(i - 1)] - AxioKey::ReferenceRank(profile, i);
    sum += d * d;
  }
  // A ranking equal to the reference gives sum 0 and score 1000; a complete ranking that is
  // reversed against it gives sum 1938 and score -938, so the score can be negative.
  return 1000 - sum;
}

bool TScoreAxioInst::ProfileConsistent(int profile) const {
  if (profile < 1 || profile > kAxioProfiles) return false;
  // The comparison is strict, so a score exactly equal to the threshold counts as inconsistent.
  return ProfileScore(profile) > AxioKey::Threshold(profile);
}

int TScoreAxioInst::FirstInconsistent() const {
  for (int p = 1; p <= kAxioProfiles; ++p) {
    if (!ProfileConsistent(p)) return p;
  }
  return 0;
}

std::array<uint8_t, kAxioStoredSize> TScoreAxioInst::PackAnswers() const {
  std::array<uint8_t, kAxioStoredSize> out{};
  for (int p = 1; p <= kAxioProfiles; ++p) {
    const TItem ranks = Ranks(p);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      // Profile p, statement i+1 lands at byte (p-1)*18+i; for example profile 2, statement 1 is
      // byte 18.
      out[static_cast<std::size_t>(p - 1) * kAxioStatements + i] = ranks[i];
    }
  }
  return out;
}

void TScoreAxioInst::LoadAnswers(std::span<const uint8_t, kAxioStoredSize> stored) {
  std::array<TItem, kAxioProfiles> all{};
  for (std::size_t p = 0; p < all.size(); ++p) {
    for (std::size_t i = 0; i < kAxioStatements; ++i) {
      const uint8_t r = stored[p * kAxioStatements + i];
      // Bytes above 18 read as 0, so a damaged byte never becomes a rank outside 0..18.
      all[p][i] = r <= kAxioStatements ? r : 0;
    }
  }
  // Sets ranks and snapshot together, so ChangedCount is 0 right after loading.
  LoadRanks(all);
}
