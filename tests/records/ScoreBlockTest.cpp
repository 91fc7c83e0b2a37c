/*
 * Tests the instrument blocks that carry each instrument set's questionnaires between score
 * holders and a record image. Each test builds a TInstrumentBlock for a set, fills its holders
 * through SetAnswer or SetDirect, and calls Write on an image made by NewImage. Some tests then
 * Read the image into a fresh block and compare, others check bytes at fixed offsets. The
 * responded flag passed to Write selects between the answers path and the direct-scores path. One
 * test reads random bytes through every layout and checks that the answers, scores and graph
 * values it yields stay within their bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "records/DiscValues.h"
#include "records/ScoreBlock.h"

namespace {

// A respondent image of program `progNo`, block type from the set.
TRecImage NewImage(int set, int16_t progNo, bool responded) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(progNo);
  // A set with no block type gets 0 here, so the image can still be built for it.
  image.SetBlockType(BlockTypeForInstrumentSet(set).value_or(0));
  image.SetStatusBit(kStatusResponded, responded);
  return image;
}

// Gives every item of the holder a complete answer, so the round trip has something to store for
// each item.
void FillRandomly(TScoreBase& holder, std::mt19937& rng) {
  const int n = holder.PositionCount();
  for (int item = 1; item <= holder.ItemCount(); ++item) {
    // Most/least holders take the first two words of a shuffle, so the two choices always differ
    // and neither SetAnswer clears the other.
    if (n == 2) {  // most/least
      std::array<int, 4> w{1, 2, 3, 4};
      std::shuffle(w.begin(), w.end(), rng);
      holder.SetAnswer(item, 1, w[0]);
      holder.SetAnswer(item, 2, w[1]);
      continue;
    }
    // Other holders get a full permutation of 1..n, so each item is complete.
    std::vector<int> ranks(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ranks[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(ranks.begin(), ranks.end(), rng);
    for (int p = 1; p <= n; ++p) holder.SetAnswer(item, p, ranks[static_cast<std::size_t>(p - 1)]);
  }
}

// Flattens item by item, so two holders compare equal only with the same item and position counts
// and the same answers.
std::vector<int> AllAnswers(TScoreBase& holder) {
  std::vector<int> out;
  for (int i = 1; i <= holder.ItemCount(); ++i) {
    for (int p = 1; p <= holder.PositionCount(); ++p) out.push_back(holder.GetAnswer(i, p));
  }
  return out;
}

}  // namespace

TEST(InstrumentBlock, EverySetWritesAndReadsBackItsAnswers) {
  // Program 73 in the key matches the program number given to NewImage below.
  std::vector<TTEKKey::TFrame> frames(10, TTEKKey::TFrame{{1, 2, 3, 4}, 1});
  frames[9].Category = 2;
  const TTEKKey tekKey(73, 2, frames);
  std::mt19937 rng(5);
  // Set 10 is absent from this list because it has no layout.
  for (const int set : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}) {
    SCOPED_TRACE("set " + std::to_string(set));
    TInstrumentBlock block(set, &tekKey);
    ASSERT_TRUE(block.HasLayout());
    // Questionnaires and Holders run in parallel, so index i names holder i in the failure
    // message.
    ASSERT_EQ(block.Questionnaires().size(), block.Holders().size());
    for (TScoreBase* h : block.Holders()) FillRandomly(*h, rng);
    // These fields are set for every set but checked only for the sets that store them: 3, 4 and
    // 5.
    block.HABSubject = kHABSubjectPerson;
    block.HABPresentSelected = true;
    block.HABIdealSelected = true;
    block.EducationCode = 13;
    block.Categories = {1, 2, 3, 4};
    TRecImage image = NewImage(set, 73, true);
    ASSERT_TRUE(block.Write(image, true));

    TInstrumentBlock back(set, &tekKey);
    ASSERT_TRUE(back.Read(image));
    const auto a = block.Holders();
    const auto b = back.Holders();
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(AllAnswers(*b[i]), AllAnswers(*a[i])) << block.Questionnaires()[i];
      // Answers read from an image become the snapshot, so nothing counts as changed, and a record
      // holding answers does not read as direct.
      EXPECT_EQ(b[i]->ChangedCount(), 0);
      EXPECT_FALSE(b[i]->IsDirect());
    }
    if (set == 3) {
      EXPECT_EQ(back.HABSubject, kHABSubjectPerson);
    }
    if (set == 5) {
      EXPECT_TRUE(back.HABPresentSelected);
      EXPECT_TRUE(back.HABIdealSelected);
      EXPECT_EQ(back.EducationCode, 13);
    }
    if (set == 4) {
      EXPECT_EQ(back.Categories, (TTEKCategories{1, 2, 3, 4}));
    }
    // Writing again from what was read gives the same image.
    TRecImage again = NewImage(set, 73, true);
    // Write must depend only on what Read produced plus the fresh image, or the bytes would drift
    // on a second save.
    ASSERT_TRUE(back.Write(again, true));
    EXPECT_EQ(again, image);
  }
}

TEST(InstrumentBlock, OffsetsOfTheStoredLayout) {
  {
    TInstrumentBlock block(6);
    block.ORB()->SetAnswer(1, 1, 1);  // group 1 Most word 1: S
    block.ORB()->SetAnswer(1, 2, 4);  // group 1 Least word 4: D
    block.RHO()->SetAnswer(12, 1, 6);
    TRecImage image = NewImage(6, 69, true);
    block.Write(image, true);
    EXPECT_EQ(image.U8(339), 14);
    EXPECT_EQ(image.U8(363 + 2), 1);             // Most S
    EXPECT_EQ(image.U8(367 + 0), 1);             // Least D
    // Item 12 sits at 22 = (12 - 1) * 2 bytes into the two-byte RHO words, and 6 * 4096 places
    // rank 6 in statement 1's field at bits 12 to 14.
    EXPECT_EQ(image.U16(371 + 22), 6u * 4096u);  // item 12, statement 1 ranked 6
    // Rank 6 earns 7 - 6 = 1 point, and no other item is answered, so dimension 1 totals 1.
    EXPECT_EQ(image.U8(395 + 0), 1);  // item 12 statement 1 counts for dimension 1: 7 - 6
  }
  {
    TInstrumentBlock block(12);
    block.GAM1()->SetDirect(1, 12);
    block.RHO()->SetDirect(6, 72);
    // A record that did not respond is written with false, so direct scores are stored instead of
    // answers.
    TRecImage image = NewImage(12, 612, false);
    block.Write(image, false);
    EXPECT_EQ(image.U8(351), 12);
    EXPECT_EQ(image.U8(399 + 5), 72);
    // The test expects this byte to stay 0 when only direct scores are written.
    EXPECT_EQ(image.U8(395 + 5), 0);
  }
  {
    std::vector<TTEKKey::TFrame> frames(2, TTEKKey::TFrame{{1, 2, 3, 4}, 1});
    // The key is for program 174, the same program number as the image.
    const TTEKKey key(174, 1, frames);
    TInstrumentBlock block(4, &key);
    for (int f = 1; f <= 2; ++f) {
      for (int a = 1; a <= 4; ++a) block.TEK()->SetAnswer(f, a, a);
    }
    block.Categories = {5, 6, 7, 8};
    TRecImage image = NewImage(4, 174, true);
    block.Write(image, true);
    EXPECT_EQ(image.U8(339), 5);
    EXPECT_EQ(image.U8(340), 6);
    EXPECT_EQ(image.U8(341), 7);
    EXPECT_EQ(image.U8(342), 8);
    EXPECT_EQ(image.U8(343), 0x1B);
    EXPECT_EQ(image.U8(397), 100);  // row 1, category 1
    EXPECT_EQ(image.U8(461), 1);    // program 174
  }
  {
    TInstrumentBlock block(5);
    block.ORB()->SetDirect(1, 5);
    block.HABIdeal()->SetDirect(1, 20);
    block.HABIdealSelected = true;
    // EducationCodeOf({1, 3}) yields 13, the value then expected at offset 409.
    block.EducationCode = *TInstrumentBlock::EducationCodeOf({1, 3});
    TRecImage image = NewImage(5, 11, false);
    block.Write(image, false);
    EXPECT_EQ(image.U8(363), 5);
    EXPECT_EQ(image.U8(403), 20);
    // The present HAB holder was not selected, so its direct score box stays empty.
    EXPECT_EQ(image.U8(385), 0);  // present not selected: not written
    EXPECT_EQ(image.U8(407), 0);
    EXPECT_EQ(image.U8(408), 1);
    EXPECT_EQ(image.U8(409), 13);
  }
}

TEST(InstrumentBlock, ScoresOnlyRecordsReadAsDirectScores) {
  TInstrumentBlock block(9);
  const int counts[] = {5, 6, 7, 4, 3, 8, 9, 2};
  for (int n = 1; n <= 8; ++n) block.ORB4()->SetDirect(n, counts[n - 1]);
  for (int n = 1; n <= 6; ++n) block.RHO()->SetDirect(n, 42);
  TRecImage image = NewImage(9, 120, false);
  image.SetU8(339, 0x55);  // answers are not written for a scores-only record
  block.Write(image, false);
  EXPECT_EQ(image.U8(339), 0x55);
  TInstrumentBlock back(9);
  // A record that did not respond reads back as direct scores.
  back.Read(image);
  EXPECT_TRUE(back.ORB4()->IsDirect());
  EXPECT_EQ(back.ORB4()->Scores(), block.ORB4()->Scores());
  EXPECT_TRUE(back.RHO()->IsDirect());
  EXPECT_EQ(back.RHO()->Scores(), (TRHOTotals{42, 42, 42, 42, 42, 42}));
  // Least[1] is 8, which is counts[5], the sixth direct box: boxes 1 to 4 hold Most and boxes 5 to
  // 8 hold Least.
  EXPECT_EQ(TInstrumentBlock::StoredORBScores(image).Least[1], 8);
}

TEST(InstrumentBlock, SetsWithoutALayoutAndEducationBoxes) {
  // Each of these sets has no layout, and both Write and Read report false for it.
  for (const int set : {0, 10, 15, -1, 99}) {
    TInstrumentBlock block(set);
    EXPECT_FALSE(block.HasLayout());
    EXPECT_TRUE(block.Holders().empty());
    TRecImage image;
    EXPECT_FALSE(block.Write(image, true));
    EXPECT_FALSE(block.Read(image));
  }
  EXPECT_EQ(TInstrumentBlock::EducationCodeOf({}), 0);
  // The boxes are sorted and joined as digits, so {3, 1} gives 13 and {1, 2, 3} gives 123.
  EXPECT_EQ(TInstrumentBlock::EducationCodeOf({3, 1}), 13);
  EXPECT_EQ(TInstrumentBlock::EducationCodeOf({1, 2, 3}), 123);
  // A box above 3 or a repeated box has no code, while no boxes at all gives 0.
  EXPECT_EQ(TInstrumentBlock::EducationCodeOf({4}), std::nullopt);
  EXPECT_EQ(TInstrumentBlock::EducationCodeOf({2, 2}), std::nullopt);
  // Set 5 carries one ORB and two HAB holders.
  EXPECT_EQ(TInstrumentBlock(5).Questionnaires(), (std::vector<std::string>{"ORB", "HAB", "HAB"}));
  EXPECT_EQ(TInstrumentBlock(12).Questionnaires(), (std::vector<std::string>{"GAM1", "RHO"}));
}

// Hostile images: random bytes in every block, read by every set's layout,
// scored and turned into graph values. Nothing may read outside a table (the
// sanitizer build checks), and what is read stays within its rules.
TEST(InstrumentBlock, RandomBytesNeverLeadOutsideATable) {
  // The fixed seed makes a failing round reproducible.
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> byte(0, 255);
  // Categories cycle 1..7 over the 54 frames, so every category has frames to score.
  std::vector<TTEKKey::TFrame> frames(54, TTEKKey::TFrame{{1, 2, 3, 4}, 1});
  for (std::size_t f = 0; f < frames.size(); ++f)
    frames[f].Category = static_cast<uint8_t>(f % 7 + 1);
  const TTEKKey key(73, 7, frames);
  for (int round = 0; round < 200; ++round) {
    TRecImage image;
    for (std::size_t i = 0; i < kRecImageSize; ++i) image.SetU8(i, static_cast<uint8_t>(byte(rng)));
    // Two rounds out of three read as responded, so both the answer path and the direct path run
    // on random data.
    image.SetStatusBit(kStatusResponded, round % 3 != 0);
    for (const int set : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}) {
      TInstrumentBlock block(set, &key);
      // Read still succeeds for every set that has a layout, whatever the bytes hold.
      ASSERT_TRUE(block.Read(image));
      for (TScoreBase* h : block.Holders()) {
        for (int item = 1; item <= h->ItemCount(); ++item) {
          for (int p = 1; p <= h->PositionCount(); ++p) {
            const int a = h->GetAnswer(item, p);
            EXPECT_GE(a, 0);
            // Two-position holders store word numbers 1..4, while the others store ranks up to
            // their position count.
            EXPECT_LE(a, h->PositionCount() == 2 ? 4 : h->PositionCount());
          }
        }
      }
      if (const TScoreORBBase* orb = block.ORBAny()) {
        const TORBScores s = orb->Scores();
        // Direct scores are kept as entered, so the key maxima apply only to counts derived from
        // answers.
        if (!orb->IsDirect()) {
          for (std::size_t f = 0; f < 4; ++f) {
            EXPECT_LE(s.Most[f], ORBKey::kMaxMost[f]);
            EXPECT_LE(s.Least[f], ORBKey::kMaxLeast[f]);
          }
        }
        const Disc::TDiscValues v = Disc::Compute(s);
        for (std::size_t f = 0; f < 4; ++f) {
          for (const auto& p : {v.Position1[f], v.Position2[f], v.Position3[f]}) {
            if (p) {
              EXPECT_GE(*p, 0);
              EXPECT_LE(*p, 100);
            }
          }
        }
      }
      if (const TScoreRHOInst* rho = block.RHO(); rho && !rho->IsDirect()) {
        int sum = 0;
        for (const uint8_t t : rho->Scores()) sum += t;
        // Complete items give at most 252 points in total, and damaged items must add nothing.
        EXPECT_LE(sum, 252);
      }
      if (const TScoreTEKInst* tek = block.TEK()) {
        const TTEKResults r = tek->Scores();
        for (int row = 1; row <= 3; ++row) {
          for (int c = 1; c <= 8; ++c) EXPECT_LE(r.At(row, c), 100);
        }
      }
      // The result is not checked: only the walk over the profiles must stay inside its tables.
      if (const TScoreAxioInst* axio = block.AXIO()) (void)axio->FirstInconsistent();
      TRecImage again = image;
      // Writing back exercises the layout once more on damaged values, and the result is not
      // checked.
      block.Write(again, image.TestStatus(kStatusResponded));
    }
  }
}

TEST(ScoringKeys, EveryRankedKeyIsAPermutationOfItsDimensions) {
  for (int i = 1; i <= kRHOItems; ++i) {
    std::array<uint16_t, 6> d{};
    for (int j = 1; j <= 6; ++j)
      d[static_cast<std::size_t>(j - 1)] = static_cast<uint16_t>(RHOKey::Dimension(i, j));
    EXPECT_TRUE(ScoreRules::IsPermutation(std::span<const uint16_t>(d))) << "RHO item " << i;
  }
  for (int i = 1; i <= kHABItems; ++i) {
    std::array<uint16_t, 4> d{};
    for (int j = 1; j <= 4; ++j)
      d[static_cast<std::size_t>(j - 1)] = static_cast<uint16_t>(HABKey::Dimension(i, j));
    EXPECT_TRUE(ScoreRules::IsPermutation(std::span<const uint16_t>(d))) << "HAB item " << i;
  }
  for (int g = 1; g <= kGAM1Items; ++g) {
    std::array<uint16_t, 4> d{};
    for (int k = 1; k <= 4; ++k)
      d[static_cast<std::size_t>(k - 1)] = static_cast<uint16_t>(GAM1Key::Factor(g, k));
    EXPECT_TRUE(ScoreRules::IsPermutation(std::span<const uint16_t>(d))) << "GAM1 group " << g;
  }
  for (int p = 1; p <= kAxioProfiles; ++p) {
    std::array<uint8_t, 18> r{};
    for (int i = 1; i <= 18; ++i)
      r[static_cast<std::size_t>(i - 1)] = static_cast<uint8_t>(AxioKey::ReferenceRank(p, i));
    EXPECT_TRUE(ScoreRules::IsPermutation(std::span<const uint8_t>(r))) << "AXIO profile " << p;
  }
  // Indices outside a key return 0 instead of reading past the table.
  EXPECT_EQ(RHOKey::Dimension(0, 1), 0);
  EXPECT_EQ(HABKey::Dimension(15, 1), 0);
  EXPECT_EQ(GAM1Key::Factor(1, 5), 0);
  EXPECT_EQ(AxioKey::ReferenceRank(5, 1), 0);
}

TEST(ScoreBase, ClearEmptiesAnswersSnapshotAndDirectScoresOfEveryHolder) {
  const TTEKKey key(73, 1, std::vector<TTEKKey::TFrame>(5, TTEKKey::TFrame{{1, 2, 3, 4}, 1}));
  std::mt19937 rng(11);
  for (const int set : {5, 9, 3, 4, 12, 14}) {
    TInstrumentBlock block(set, &key);
    for (TScoreBase* h : block.Holders()) {
      SCOPED_TRACE("set " + std::to_string(set) + " holder of " +
                   std::to_string(h->PositionCount()) + " positions");
      FillRandomly(*h, rng);
      EXPECT_GT(h->ChangedCount(), 0);
      // Boxes beyond a holder's count may be refused, and the result is ignored.
      for (int n = 1; n <= 8; ++n) h->SetDirect(n, 9);
      h->Clear();
      EXPECT_EQ(h->ChangedCount(), 0);
      EXPECT_FALSE(h->IsDirect());
      // Boxes up to 12 are checked so that even the largest direct set is covered.
      for (int n = 1; n <= 12; ++n) EXPECT_EQ(h->GetDirect(n), 0);
      for (int item = 1; item <= h->ItemCount(); ++item) {
        EXPECT_FALSE(h->ItemComplete(item));
        for (int p = 1; p <= h->PositionCount(); ++p) EXPECT_EQ(h->GetAnswer(item, p), 0);
      }
      // Answering after Clear counts as a change against the cleared snapshot.
      FillRandomly(*h, rng);
      // Every item now differs from the empty snapshot left by Clear, so each item counts as
      // changed.
      EXPECT_EQ(h->ChangedCount(), h->ItemCount());
      EXPECT_TRUE(h->AllComplete());
    }
  }
}
