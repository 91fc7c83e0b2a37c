// The sample respondent: each row of fixed scores, the names of each print
// language, the seeds, the clock's stamp, the checksum of a kind-0 image and
// the sales-situation answers and results under a key.

#include "group/rptSamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/CrcU.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "records/Seams.h"
#include "store/VtaIter.h"

namespace group {
namespace {

// Checks MakeSampleRecord, which builds a kind-0 sample image for a program, a sex and a print
// language. Each row of Rows lists programs that must produce the same fixed score bytes. The
// first test walks every program through both sexes and three languages, checking names, seeds,
// the stamp from the fixed clock and that no unlisted byte is set. The second checks which
// programs get packed sales-situation answers and results under a key lookup, and the last checks
// SampleSelection's one-record iterator. kNow is fixed through TFixedNow so that DateTime can be
// compared exactly.
constexpr double kNow = 46000.75;  // 2025-12-09 18:00

// Expected bytes of one row: offset and values from there on.
using TBytesAt = std::vector<std::pair<std::size_t, std::vector<uint8_t>>>;

// One expectation: every program listed must carry these bytes at these offsets.
struct TRow {
  std::vector<int16_t> Programs;
  TBytesAt Bytes;
  bool Manager = false;  // Position "Manager", names cleared
};

const TBytesAt kDisc10 = {{363, {10, 5, 2, 2, 2, 1, 9, 9}}};
// Shared by the program-93 row and the 120/123 row; program 69 expects the same six values in a
// different order.
const std::vector<uint8_t> kValues = {49, 61, 32, 29, 49, 32};

std::vector<TRow> Rows() {
  return {
      {{2, 52, 404, 1002, 1052, 1404, 2002, 2052, 2404}, kDisc10},
      {{3, 92, 154, 189, 190, 193, 194, 703, 1003, 2003}, {{353, {23, 27, 50, 40, 1}}}, true},
      {{5, 8, 403, 1005, 1403, 2005, 2008, 2403}, {{363, {3, 2, 9, 6, 7, 6, 2, 3}}}},
      {{11},
       {{363, {3, 2, 8, 6, 8, 6, 3, 2}},
        {385, {29, 18, 42, 51}},
        {403, {41, 51, 23, 25, 1, 1, 3}}}},
      {{65}, {{355, {28, 27, 39, 26}}}},
      {{93, 243, 1243, 2243, 5243, 6243, 7243, 21243, 25243}, {{395, kValues}}},
      {{120, 123}, {{363, {10, 5, 1, 2, 1, 2, 9, 9}}, {395, kValues}}},
      {{155}, {{353, {23, 27, 50, 40, 5}}, {583, {8, 6, 3, 2, 3, 2, 8, 6}}}, true},
      {{202, 203}, {{363, {10, 5, 1, 2, 1, 2, 9, 9}}}},
      {{69}, {{363, {9, 7, 1, 2, 8, 3, 4, 6}}, {395, {32, 61, 49, 29, 49, 32}}}},
      {{1, 4, 9, 59, 723, 724, 731, 735, 999}, {{363, {9, 7, 1, 2, 1, 2, 9, 9}}}},
  };
}

// Reads up to capacity UTF-16 units from the image at offset.
std::u16string Units(const TRecImage& image, std::size_t offset, std::size_t capacity) {
  return image.TextUnits(offset, capacity);
}

// Every byte of the image that no rule set: the sample carries nothing else.
void ExpectOnlyKnownBytes(const TRecImage& image, const TBytesAt& block, int16_t program) {
  // Names take two bytes per unit: 15 first-name units cover 30 bytes and 35 position units cover
  // 70.
  std::vector<bool> known(kRecImageSize, false);
  auto mark = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i) known[i] = true;
  };
  mark(RecOffset::kProgNo, 2);
  mark(RecOffset::kFirstName, 2 * 15);
  mark(RecOffset::kLastName, 2 * 20);
  mark(RecOffset::kPosition, 2 * 35);
  mark(RecOffset::kSex, 1);
  mark(RecOffset::kSeeds, 60);
  mark(RecOffset::kDateTime, 8);
  mark(RecOffset::kCRC, 2);
  for (const auto& [at, values] : block) mark(at, values.size());
  // Program 155 also writes the names at 499 and 529 and the sex at 591, all inside 499..598.
  if (program == 155) mark(499, 100);  // the compared names and sex
  for (std::size_t i = 0; i < kRecImageSize; ++i) {
    if (!known[i]) {
      EXPECT_EQ(image.U8(i), 0) << "program " << program << " byte " << i;
    }
  }
}

TEST(SampleRecord, EveryRowEverySexEveryPrintLanguage) {
  recordtest::TFixedNow now(kNow);
  struct TName {
    int32_t Language;
    std::u16string Male, Female, Last;
  };
  const std::vector<TName> names = {{0, u"Daniel", u"Laura", u"Sample"},
                                    {5, u"Nicolas", u"Sophie", u"Exemple"},
                                    {19, u"P\u00e9ter", u"Katalin", u"Minta"}};
  for (const TRow& row : Rows()) {
    for (const int16_t program : row.Programs) {
      for (const bool male : {true, false}) {
        for (const TName& n : names) {
          SCOPED_TRACE("program " + std::to_string(program) + (male ? " M" : " F") + " language " +
                       std::to_string(n.Language));
          const TRecImage image = MakeSampleRecord({program, male, n.Language}, nullptr);
          EXPECT_EQ(image.ProgNo(), program);
          EXPECT_EQ(image.Sex(), male ? 1 : 0);
          EXPECT_EQ(image.Kind(), 0);
          EXPECT_EQ(image.BlockType(), 0);
          EXPECT_EQ(image.RecID(), TRecID{});
          EXPECT_EQ(image.DateTime(), TStamp::FromDateTime(kNow));
          // Seed 0 is 10, except 11958 for program 11; each later seed i is 10 * (i + 1), so seed
          // 1 is 20 and seed 2 is 30.
          EXPECT_EQ(image.Seed(0), program == 11 ? 11958 : 10);
          for (int i = 1; i < kSeedCount; ++i) EXPECT_EQ(image.Seed(i), 10 * (i + 1));
          for (const auto& [at, values] : row.Bytes) {
            for (std::size_t i = 0; i < values.size(); ++i) {
              EXPECT_EQ(image.U8(at + i), values[i]) << "byte " << at + i;
            }
          }
          const std::u16string first = male ? n.Male : n.Female;
          // Only program 155 copies the names to 499 and 529; Manager rows leave the main name
          // fields empty.
          const bool moved = program == 155;
          EXPECT_EQ(Units(image, RecOffset::kFirstName, 15), row.Manager ? u"" : first);
          EXPECT_EQ(Units(image, RecOffset::kLastName, 20), row.Manager ? u"" : n.Last);
          EXPECT_EQ(Units(image, 499, 15), moved ? first : u"");
          EXPECT_EQ(Units(image, 529, 20), moved ? n.Last : u"");
          if (moved) {
            EXPECT_EQ(image.U8(591), male ? 1 : 0);
          }
          EXPECT_EQ(image.Position(), row.Manager ? "Manager" : "");
          ExpectOnlyKnownBytes(image, row.Bytes, program);
          // Sound as a respondent: the checksum covers what the sample holds.
          TRecImage asRespondent = image;
          // The sample is kind 0, so a copy marked as a respondent is what the checksum must
          // verify against.
          asRespondent.SetKind(kKindRespondent);
          EXPECT_TRUE(CrcU::VerifyRecord(asRespondent));
          // A nonzero CRC shows the checksum was actually computed and stored.
          EXPECT_NE(image.CRC(), 0u);
        }
      }
    }
  }
}

// Three frames of category 1, key values 1..4 in answer order.
TTEKKey SmallKey(int progNo) {
  std::vector<TTEKKey::TFrame> frames(3, TTEKKey::TFrame{{1, 2, 3, 4}, 1});
  return TTEKKey(progNo, 1, frames);
}

TEST(SampleRecord, SalesSituationFollowsTheProgramsKeyElseProgram73s) {
  const TTEKKey key73 = SmallKey(73);
  const TTEKKey key773 = SmallKey(773);
  const TTEKKey empty1073(1073);  // what start-up registers for a program the file lacks
  // Ranks (2,3,4,1), (3,2,1,4), then the key's own (1,2,3,4), packed as ranks
  // minus one, two bits each, answer 1 highest.
  const std::vector<uint8_t> answers = {0x6C, 0x93, 0x1B};
  // First choices carry key values 4, 3, 1; last choices 3, 4, 4.
  std::vector<uint8_t> results(56, 0);
  // Maps a 1-based row and column into rows of 8 bytes: at(3, 2) is index 8 * 2 + 1 = 17, and 56
  // bytes make 7 rows.
  auto at = [&](int row, int column) -> uint8_t& {
    return results[static_cast<std::size_t>(8 * (row - 1) + column - 1)];
  };
  at(1, 1) = at(1, 2) = 33;  // first choice key 1
  at(2, 1) = at(2, 2) = 33;  // first choice key 1 or 2
  at(3, 1) = at(3, 2) = 67;  // last choice key 4
  at(4, 1) = at(4, 2) = 1;
  at(6, 1) = at(6, 2) = 1;
  at(7, 1) = at(7, 2) = 1;

  struct TCase {
    int16_t Program;
    std::vector<const TTEKKey*> Registered;
    bool Answered;
  };
  // 773 and 174 fall back to program 73's key when their own is missing, while 3073 and 1073 do
  // not. For 1073, a registered key with no frames counts as missing, so it falls back only when
  // key73 is registered too.
  const std::vector<TCase> cases = {
      {73, {&key73}, true},
      {773, {&key773}, true},
      {773, {&key73}, true},
      {174, {&key73}, true},
      {3073, {}, false},
      {1073, {&key773}, false},
      {1073, {&empty1073, &key73}, true},
      {1073, {&empty1073}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("program " + std::to_string(c.Program));
    // Returns the first registered key whose number matches, or nullptr when none does.
    const TTEKKeyLookup keys = [&](int progNo) -> const TTEKKey* {
      for (const TTEKKey* k : c.Registered)
        if (k->ProgNo() == progNo) return k;
      return nullptr;
    };
    const TRecImage image = MakeSampleRecord({c.Program, true, 0}, keys);
    // All 54 answer bytes are checked; only the first three may be nonzero, and only when the case
    // expects answers.
    for (std::size_t f = 0; f < 54; ++f) {
      EXPECT_EQ(image.U8(BlockOffset::kTEKAnswers + f), c.Answered && f < 3 ? answers[f] : 0)
          << "frame " << f + 1;
    }
    for (std::size_t i = 0; i < 56; ++i) {
      EXPECT_EQ(image.U8(BlockOffset::kTEKResults + i), c.Answered ? results[i] : 0)
          << "result byte " << i;
    }
    // Bytes 339..342 and the program-174 byte stay zero in every case, answered or not.
    for (std::size_t i = 339; i < 343; ++i) EXPECT_EQ(image.U8(i), 0);
    EXPECT_EQ(image.U8(BlockOffset::kTEKProg174), 0);
  }
}

TEST(SampleRecord, SelectionHoldsTheOneImage) {
  const TRecImage image = MakeSampleRecord({243, false, 0}, nullptr);
  const std::unique_ptr<store::TRecIterator> selection = SampleSelection(image);
  ASSERT_EQ(selection->Count(), 1);
  selection->First();
  EXPECT_TRUE(selection->IsFirst());
  EXPECT_TRUE(selection->IsLast());
  EXPECT_FALSE(selection->Next());
  // GoTo counts from 1: position 1 exists and position 2 is past the single record.
  EXPECT_TRUE(selection->GoTo(1));
  EXPECT_FALSE(selection->GoTo(2));
  TRecImage read;
  ASSERT_TRUE(selection->GetRecord(read));
  EXPECT_EQ(read, image);
}

}  // namespace
}  // namespace group
