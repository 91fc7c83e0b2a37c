/*
 * Tests the ranking rules and scoring of the RHO, HAB, GAM1 and Axio holders, plus the edit limit,
 * which the test shows on HAB and ORB holders. ScoreRules::SetRank and IsPermutation are checked
 * on their own, and then each holder is answered by hand or through AnswerRandomly. The tests then
 * compare Scores totals, pack the answers and load them again, and check SetDirect values through
 * DirectValid and CheckDirect. The edit limit counts items that differ from the snapshot taken by
 * LoadAnswers. For Axio, Python's statistics module independently supplies each expected profile
 * score.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/ScoreAxio.h"
#include "records/ScoreBase.h"
#include "records/ScoreGAM1.h"
#include "records/ScoreHAB.h"
#include "records/ScoreORB.h"
#include "records/ScoreRHO.h"
#include "support/Python.h"

namespace {

// Returns 1..N in random order, usable both as ranks and as an order in which to enter positions.
template <std::size_t N>
std::array<int, N> RandomPermutation(std::mt19937& rng) {
  std::array<int, N> p{};
  std::iota(p.begin(), p.end(), 1);
  std::shuffle(p.begin(), p.end(), rng);
  return p;
}

// Answers every item of `holder` with a random permutation, entered in a
// random order of positions (so the automatic last rank is exercised too).
template <std::size_t N>
void AnswerRandomly(TScoreBase& holder, std::mt19937& rng) {
  for (int item = 1; item <= holder.ItemCount(); ++item) {
    const auto ranks = RandomPermutation<N>(rng);
    auto order = RandomPermutation<N>(rng);
    for (const int pos : order) {
      holder.SetAnswer(item, pos, ranks[static_cast<std::size_t>(pos - 1)]);
    }
    // Checks that no entry cleared an earlier one: when the last position comes up it was already
    // filled with the remaining rank, so entering it only confirms the value.
    for (int pos = 1; pos <= static_cast<int>(N); ++pos) {
      ASSERT_EQ(holder.GetAnswer(item, pos), ranks[static_cast<std::size_t>(pos - 1)]);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- common rules

TEST(RankingRule, CasesOfTheRule) {
  struct {
    const char* Name;
    std::array<uint16_t, 4> Before;
    int Position, Rank;
    bool Accepted;
    std::array<uint16_t, 4> After;
  } const cases[] = {
      {"last empty position receives the rest", {2, 4, 1, 0}, 4, 3, true, {2, 4, 1, 3}},
      {"three ranks fill the fourth", {2, 4, 0, 0}, 3, 1, true, {2, 4, 1, 3}},
      {"an equal rank elsewhere is cleared", {1, 2, 0, 0}, 3, 1, true, {0, 2, 1, 0}},
      {"rank 0 clears without filling", {1, 2, 3, 4}, 2, 0, true, {1, 0, 3, 4}},
      {"rank above n is refused", {1, 0, 0, 0}, 2, 5, false, {1, 0, 0, 0}},
      {"negative rank is refused", {1, 0, 0, 0}, 2, -1, false, {1, 0, 0, 0}},
      {"position 0 is refused", {0, 0, 0, 0}, 0, 1, false, {0, 0, 0, 0}},
      {"position above n is refused", {0, 0, 0, 0}, 5, 1, false, {0, 0, 0, 0}},
      {"negative position is refused", {0, 0, 0, 0}, -7, 1, false, {0, 0, 0, 0}},
      // Damaged data (a repeated rank): the rest would be a used rank, so no fill.
      {"no fill from repeated ranks", {4, 4, 0, 0}, 3, 1, true, {4, 4, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::array<uint16_t, 4> ranks = c.Before;
    // A refused call must leave the ranks untouched, which is why the refused cases expect After
    // equal to Before.
    EXPECT_EQ(ScoreRules::SetRank(std::span<uint16_t>(ranks), c.Position, c.Rank), c.Accepted);
    EXPECT_EQ(ranks, c.After);
  }
  // This sums to 10 just like 1..4, so a sum check alone would accept it, and IsPermutation must
  // not.
  std::array<uint16_t, 4> repeated{1, 1, 4, 4};  // sums to 10 but is no ranking
  EXPECT_FALSE(ScoreRules::IsPermutation(std::span<const uint16_t>(repeated)));
}

TEST(EditLimit, AFourthUnchangedItemIsRefused) {
  TScoreHABInst hab;
  std::array<uint8_t, kHABItems> stored{};
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = 0x1B;  // ranks 1, 2, 3, 4
  hab.LoadAnswers(stored);
  ASSERT_EQ(hab.ChangedCount(), 0);
  for (int item = 1; item <= 3; ++item) {
    // Rank 2 at position 1 clears the rank 2 elsewhere, so each of these items now differs from
    // its loaded answers.
    EXPECT_EQ(hab.EnterAnswer(item, 1, 2, true), TAnswerResult::Accepted);
  }
  EXPECT_EQ(hab.ChangedCount(), 3);
  // An edited record allows at most three changed items, so a fourth distinct item is refused and
  // left as loaded.
  EXPECT_EQ(hab.EnterAnswer(4, 1, 2, true), TAnswerResult::EditLimit);
  EXPECT_EQ(hab.GetAnswer(4, 1), 1);  // unchanged
  // Item 2 already counts as changed, so editing it again stays within the limit.
  EXPECT_EQ(hab.EnterAnswer(2, 1, 3, true), TAnswerResult::Accepted);
  EXPECT_EQ(hab.EnterAnswer(4, 1, 2, false), TAnswerResult::Accepted);  // new record: no limit
  // Item 15 is beyond the HAB items, so it is refused even on a new record.
  EXPECT_EQ(hab.EnterAnswer(15, 1, 2, false), TAnswerResult::Refused);
  // The edit limit is reported before position 9 is ever checked.
  EXPECT_EQ(hab.EnterAnswer(5, 9, 2, true), TAnswerResult::EditLimit);
  // Item 1 already counts as changed, so the limit passes and the bad position is refused.
  EXPECT_EQ(hab.EnterAnswer(1, 9, 2, true), TAnswerResult::Refused);
  // Changing an item back to its loaded answers makes room again.
  TScoreORBInst orb;
  std::array<uint8_t, kORBItems> orbStored{};
  orbStored.fill(12);
  orb.LoadAnswers(orbStored);
  for (int item = 1; item <= 3; ++item) orb.EnterAnswer(item, 1, 3, true);
  EXPECT_EQ(orb.EnterAnswer(4, 1, 3, true), TAnswerResult::EditLimit);
  // Word 1 as Most on item 1 brings that item back to its loaded answers, so the changed count
  // falls from 3 to 2.
  orb.EnterAnswer(1, 1, 1, true);
  EXPECT_EQ(orb.ChangedCount(), 2);
  EXPECT_EQ(orb.EnterAnswer(4, 1, 3, true), TAnswerResult::Accepted);
}

// ---------------------------------------------------------------- RHO

TEST(ScoreRHO, ItemOneRankedInOrder) {
  TScoreRHOInst rho;
  // After five ranks, the sixth position is filled with the one rank left, which is 6.
  for (int j = 1; j <= 5; ++j) rho.SetAnswer(1, j, j);
  EXPECT_EQ(rho.GetAnswer(1, 6), 6);
  // Key 156324: statement 1 -> dimension 1 (6 points), 2 -> 5, 3 -> 6, 4 -> 3, 5 -> 2, 6 -> 4.
  EXPECT_EQ(rho.Scores(), (TRHOTotals{6, 2, 3, 1, 5, 4}));
}

TEST(ScoreRHO, PackingDerivesTheSixthRank) {
  TScoreRHOInst rho;
  const int ranks[] = {6, 5, 4, 3, 2};
  for (int j = 1; j <= 5; ++j) rho.SetAnswer(1, j, ranks[j - 1]);
  // 27418 = 6*4096 + 5*512 + 4*64 + 3*8 + 2: five 3-bit fields with statement 1 highest, and the
  // sixth rank is not stored.
  EXPECT_EQ(rho.PackAnswers()[0], 27418);
  TScoreRHOInst back;
  std::array<uint16_t, kRHOItems> stored{};
  stored[0] = 27418;
  back.LoadAnswers(stored);
  // The sixth rank is derived as 21 minus the stored five: 21 - (6+5+4+3+2) = 1.
  EXPECT_EQ(back.GetAnswer(1, 6), 1);
  EXPECT_TRUE(back.ItemComplete(1));
  // An empty item (0) loads empty: no rank 21, no points.
  EXPECT_EQ(back.GetAnswer(2, 6), 0);
  EXPECT_FALSE(back.ItemComplete(2));
  // Fields of 7 (damaged) load as 0; a sixth rank would be negative: 0 too.
  stored[3] = 0x7FFF;
  back.LoadAnswers(stored);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(back.GetAnswer(4, j), 0);
  const TRHOTotals t = back.Scores();
  EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0), 21);  // only the complete item 1 counts
}

TEST(ScoreRHO, RandomCompleteAnswersSumTo252AndRoundTrip) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    TScoreRHOInst rho;
    AnswerRandomly<6>(rho, rng);
    ASSERT_TRUE(rho.AllComplete());
    const TRHOTotals t = rho.Scores();
    // Each complete item hands out 6 + 5 + ... + 1 = 21 points, so the totals over all items are
    // fixed at 252.
    EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0), 252);
    for (const uint8_t v : t) {
      EXPECT_GE(v, 12);
      EXPECT_LE(v, 72);
    }
    TScoreRHOInst back;
    back.LoadAnswers(rho.PackAnswers());
    for (int i = 1; i <= kRHOItems; ++i) EXPECT_EQ(back.Ranks(i), rho.Ranks(i));
    EXPECT_EQ(back.Scores(), t);
  }
}

TEST(ScoreRHO, DirectTotals) {
  TScoreRHOInst rho;
  for (int n = 1; n <= 6; ++n) rho.SetDirect(n, 42);
  EXPECT_TRUE(rho.DirectValid());
  EXPECT_EQ(rho.Scores(), (TRHOTotals{42, 42, 42, 42, 42, 42}));
  rho.SetDirect(1, 43);
  // 43 + 5 * 42 = 253, which breaks the required sum of 252.
  EXPECT_FALSE(rho.DirectValid());  // sums to 253
  rho.SetDirect(1, 11);
  rho.SetDirect(2, 73);
  // The sum is back at 252, but 11 and 73 fall outside 12..72, and box 1 is reported as the first
  // problem.
  EXPECT_FALSE(rho.DirectValid());  // sum 252, but out of range
  EXPECT_EQ(rho.CheckDirect()->Box, 1);
}

// ---------------------------------------------------------------- HAB

TEST(ScoreHAB, ItemFourteenAndTheKey) {
  TScoreHABInst hab;
  const int ranks[] = {4, 3, 2, 1};
  for (int j = 1; j <= 4; ++j) hab.SetAnswer(14, j, ranks[j - 1]);
  // Key 4321: C gets 4, S 3, I 2, D 1.
  EXPECT_EQ(hab.Scores(), (THABTotals{1, 2, 3, 4}));
}

TEST(ScoreHAB, RandomCompleteAnswersSumTo140AndRoundTrip) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    TScoreHABInst hab;
    AnswerRandomly<4>(hab, rng);
    ASSERT_TRUE(hab.AllComplete());
    const THABTotals t = hab.Scores();
    EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0), 140);
    for (const uint8_t v : t) {
      EXPECT_GE(v, 14);
      EXPECT_LE(v, 56);
    }
    TScoreHABInst back;
    back.LoadAnswers(hab.PackAnswers());
    for (int i = 1; i <= kHABItems; ++i) EXPECT_EQ(back.Ranks(i), hab.Ranks(i));
  }
}

TEST(ScoreHAB, DirectTotals) {
  TScoreHABInst hab;
  for (int n = 1; n <= 4; ++n) hab.SetDirect(n, 35);
  EXPECT_TRUE(hab.DirectValid());
  // 13 lies below the range 14..56 named in the message.
  hab.SetDirect(4, 13);
  ASSERT_TRUE(hab.CheckDirect().has_value());
  EXPECT_EQ(hab.CheckDirect()->Detail, "Please enter a number between 14 and 56.");
  EXPECT_EQ(hab.CheckDirect()->Box, 4);
  TScoreHABInst empty;
  // With the flag set and no values entered, every box counts as 0 and the required sum fails.
  empty.SetDirectFlag(true);
  EXPECT_FALSE(empty.DirectValid());  // empty boxes count as 0
}

// ---------------------------------------------------------------- GAM1

TEST(ScoreGAM1, GroupSevenRankedInOrder) {
  TScoreGAM1Inst gam;
  // Three ranks fill the fourth position with rank 4 automatically.
  for (int k = 1; k <= 3; ++k) gam.SetAnswer(7, k, k);
  const TGAM1Results r = gam.Scores();
  EXPECT_EQ(r, (TGAM1Results{1, 0, 0, 0, 0, 0, 0, 1, 4, 3, 2, 1}));
}

TEST(ScoreGAM1, RandomCompleteAnswersFormAValidDirectSet) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    TScoreGAM1Inst gam;
    AnswerRandomly<4>(gam, rng);
    const TGAM1Results r = gam.Scores();
    TScoreGAM1Inst direct;
    // Feeding results derived from answers back in as direct scores shows that validation accepts
    // every result that answers can reach.
    for (int n = 1; n <= 12; ++n) direct.SetDirect(n, r[static_cast<std::size_t>(n - 1)]);
    EXPECT_TRUE(direct.DirectValid());
    EXPECT_EQ(direct.Scores(), r);
    TScoreGAM1Inst back;
    back.LoadAnswers(gam.PackAnswers());
    EXPECT_EQ(back.Scores(), r);
  }
  TScoreGAM1Inst bad;
  // Eight boxes of 3 and four of 30 form a valid set; changing box 9 to 11 breaks it, and
  // CheckDirect reports that box.
  for (int n = 1; n <= 12; ++n) bad.SetDirect(n, n <= 8 ? 3 : 30);
  EXPECT_TRUE(bad.DirectValid());
  bad.SetDirect(9, 11);
  EXPECT_FALSE(bad.DirectValid());
  EXPECT_EQ(bad.CheckDirect()->Box, 9);
}

// ---------------------------------------------------------------- AXIO

TEST(ScoreAxio, ConsistencyAgreesWithPythonsCorrelationOfRanks) {
  // For rankings of 18 statements, the sum of squared rank differences is
  // 969 * (1 - rho) with rho the rank correlation; Python's statistics module
  // computes rho independently (Pearson on the ranks).
  std::mt19937 rng(31);
  // One holder is reused for all trials: profile cycles through 1..4, and each trial overwrites
  // that profile's previous ranks.
  TScoreAxioInst axio;
  std::string args;
  std::vector<std::array<int, 18>> rankings;
  for (int trial = 0; trial < 40; ++trial) {
    const int profile = trial % 4 + 1;
    std::array<int, 18> ranks{};
    // Trials 0 to 3 use the reference ranks, and trials 4 to 7 use their reverse (19 - r), which
    // gives a score of 1000 - 969 * 2 = -938.
    if (trial < 4) {
      for (int i = 1; i <= 18; ++i)
        ranks[static_cast<std::size_t>(i - 1)] = AxioKey::ReferenceRank(profile, i);
    } else if (trial < 8) {
      for (int i = 1; i <= 18; ++i)
        ranks[static_cast<std::size_t>(i - 1)] = 19 - AxioKey::ReferenceRank(profile, i);
    } else {
      ranks = RandomPermutation<18>(rng);
      // Nudge half of them near the reference so both outcomes occur.
      if (trial % 2 == 0) {
        for (int i = 1; i <= 18; ++i)
          ranks[static_cast<std::size_t>(i - 1)] = AxioKey::ReferenceRank(profile, i);
        // For even trials divisible by 3, 6 * trial is a multiple of 18, so both indices coincide
        // and the ranking stays the reference.
        std::swap(ranks[static_cast<std::size_t>(trial % 18)],
                  ranks[static_cast<std::size_t>((trial * 7) % 18)]);
      }
    }
    rankings.push_back(ranks);
    // Each case is written as "profile,rank:reference,..." and cases are separated by spaces, as
    // the Python script splits them.
    args += std::to_string(profile);
    for (int i = 1; i <= 18; ++i) {
      args += "," + std::to_string(ranks[static_cast<std::size_t>(i - 1)]) + ":" +
              std::to_string(AxioKey::ReferenceRank(profile, i));
    }
    args += " ";
  }
  std::istringstream in(testsupport::RunPython(
      "import sys, statistics\n"
      "for case in sys.argv[1].split():\n"
      "    parts = case.split(',')\n"
      "    pairs = [tuple(map(int, p.split(':'))) for p in parts[1:]]\n"
      "    rho = statistics.correlation([a for a, b in pairs], [b for a, b in pairs])\n"
      "    print(round(1000 - 969 * (1 - rho)))\n",
      {args}));
  int consistent = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const int profile = trial % 4 + 1;
    int expected = 0;
    in >> expected;
    for (int i = 1; i <= 18; ++i) {
      ASSERT_TRUE(axio.SetAnswer(
          profile, i, rankings[static_cast<std::size_t>(trial)][static_cast<std::size_t>(i - 1)]));
    }
    ASSERT_TRUE(axio.ItemComplete(profile));
    EXPECT_EQ(axio.ProfileScore(profile), expected) << "trial " << trial;
    // A profile is consistent only when its score is strictly above the threshold.
    EXPECT_EQ(axio.ProfileConsistent(profile), expected > AxioKey::Threshold(profile));
    consistent += axio.ProfileConsistent(profile) ? 1 : 0;
  }
  // Both outcomes must occur, or the threshold check above would go untested in one direction.
  EXPECT_GT(consistent, 0);
  EXPECT_LT(consistent, 40);
}

TEST(ScoreAxio, ReferenceIsConsistentAndReverseOfProfileTwoIsNot) {
  TScoreAxioInst axio;
  for (int p = 1; p <= 4; ++p) {
    for (int i = 1; i <= 18; ++i) axio.SetAnswer(p, i, AxioKey::ReferenceRank(p, i));
  }
  // Matching the reference exactly gives no squared differences, so the score is 1000.
  EXPECT_EQ(axio.ProfileScore(1), 1000);
  EXPECT_EQ(axio.FirstInconsistent(), 0);
  for (int i = 1; i <= 18; ++i) axio.SetAnswer(2, i, 19 - AxioKey::ReferenceRank(2, i));
  EXPECT_FALSE(axio.ProfileConsistent(2));
  EXPECT_EQ(axio.FirstInconsistent(), 2);
  // Stored bytes round-trip; bytes above 18 load as unanswered.
  std::array<uint8_t, kAxioStoredSize> stored = axio.PackAnswers();
  TScoreAxioInst back;
  back.LoadAnswers(stored);
  EXPECT_EQ(back.PackAnswers(), stored);
  // 200 is above 18, so this position loads as unanswered and item 1 is no longer complete.
  stored[0] = 200;
  back.LoadAnswers(stored);
  EXPECT_EQ(back.GetAnswer(1, 1), 0);
  EXPECT_FALSE(back.ItemComplete(1));
  // Axio holders refuse direct scores, and DirectValid still reports true.
  EXPECT_FALSE(back.SetDirect(1, 5));
  EXPECT_TRUE(back.DirectValid());
}

TEST(ScoreAxio, EighteenPositionRuleFillsTheLastRank) {
  TScoreAxioInst axio;
  // Ranks 18 down to 2 go to positions 1 to 17, which leaves rank 1 for position 18.
  for (int i = 1; i <= 17; ++i) axio.SetAnswer(3, i, 18 - i + 1);  // 18 .. 2
  EXPECT_EQ(axio.GetAnswer(3, 18), 1);
  EXPECT_TRUE(axio.ItemComplete(3));
  // Rank 19 and profile 5 both lie outside the 18 ranks and 4 profiles, so both calls are refused.
  EXPECT_FALSE(axio.SetAnswer(3, 1, 19));
  EXPECT_FALSE(axio.SetAnswer(5, 1, 1));
}
