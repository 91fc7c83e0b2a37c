/*
 * Builds a made-up respondent record for one program so that program's report can be previewed.
 * MakeSampleRecord fills the common header first: program, sex, the print language's sample name,
 * the current time and seeds 10, 20 and so on. It then calls PutScores, which picks fixed score
 * bytes by program number. PutScores runs after the header, so a branch may overwrite what the
 * header wrote, such as seed 0 or the name fields. The checksum is computed last, over the
 * finished image. SampleSelection wraps the image as a one-record iterator.
 */
#include "group/rptSamp.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "config/Registry.h"
#include "platform/Clock.h"
#include "records/CrcU.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "store/VtaIter.h"

namespace group {

namespace {

// The program whose sales-situation key is used when the chosen program's key is missing or has no
// frames.
constexpr int16_t kSalesSituationProgram = 73;
// Seed 0 of program 11's sample; it replaces the 10 that MakeSampleRecord's seed loop wrote
// earlier.
constexpr int16_t kFirstSeedOf11 = 11958;

// Linear search through the given numbers; an empty list gives false.
bool OneOf(int16_t program, std::initializer_list<int16_t> programs) {
  return std::find(programs.begin(), programs.end(), program) != programs.end();
}

// Writes the values to consecutive bytes starting at `offset`, so {23, 27, 50, 40} at X fills
// X..X+3.
void PutBytes(TRecImage& image, std::size_t offset, std::initializer_list<uint8_t> values) {
  for (const uint8_t v : values) image.SetU8(offset++, v);
}

// DISC counts: Most D, I, S, C then Least D, I, S, C.
void PutDisc(TRecImage& image, std::array<uint8_t, 4> most, std::array<uint8_t, 4> least) {
  // Most counts go to kORBScores+0..3 and Least counts to kORBScores+4..7.
  for (std::size_t i = 0; i < 4; ++i) {
    image.SetU8(BlockOffset::kORBScores + i, most[i]);
    image.SetU8(BlockOffset::kORBScores + 4 + i, least[i]);
  }
}

// Writes the totals as consecutive bytes from kRHOScores; every caller passes six.
void PutValues(TRecImage& image, std::initializer_list<uint8_t> totals) {
  PutBytes(image, BlockOffset::kRHOScores, totals);
}

// Up to `capacity` units, then a 0 unit when shorter.
void PutUnits(TRecImage& image, std::size_t offset, std::size_t capacity, std::u16string_view s) {
  // Each unit takes two bytes. Every slot past the text is zeroed, so capacity 3 with "Ab" writes
  // 'A', 'b', 0 at offset, +2 and +4. An empty string clears the whole field.
  for (std::size_t i = 0; i < capacity; ++i) {
    image.SetU16(offset + 2 * i, i < s.size() ? static_cast<uint16_t>(s[i]) : 0);
  }
}

// Used by program 3's group with subject kind 1 and by program 155 with kind 5; the four score
// bytes are the same in both.
void PutEnvironment(TRecImage& image, uint8_t subjectKind) {
  image.SetPosition("Manager");
  PutBytes(image, BlockOffset::kHABScores, {23, 27, 50, 40});
  image.SetU8(BlockOffset::kHABSubject, subjectKind);
}

// Frames of rank patterns by frame number mod 3; every third frame as the key
// itself ranks it, so the results show both matches and misses.
void PutSalesSituation(TRecImage& image, const TTEKKey& key) {
  // The answer holder works against `key`, which gives the frame count and the ranks the key
  // expects.
  TScoreTEKInst answers(&key);
  for (int frame = 1; frame <= key.FrameCount(); ++frame) {
    std::array<int, 4> ranks{};
    // Frame 1 gets {2,3,4,1}, frame 2 gets {3,2,1,4}, and frame 3 copies the key's own ranks; the
    // pattern then repeats for frames 4, 5, 6 and so on.
    switch (frame % 3) {
      case 1:
        ranks = {2, 3, 4, 1};
        break;
      case 2:
        ranks = {3, 2, 1, 4};
        break;
      default:
        for (int a = 1; a <= 4; ++a)
          ranks[static_cast<std::size_t>(a - 1)] = key.KeyValue(frame, a);
        break;
    }
    for (int a = 1; a <= 4; ++a)
      answers.SetAnswer(frame, a, ranks[static_cast<std::size_t>(a - 1)]);
  }
  // Only the key's frames: the holder packs an unanswered frame as all ones.
  const auto packed = answers.PackAnswers();
  // Copies one packed byte per key frame to kTEKAnswers; bytes past FrameCount are not copied.
  std::copy(packed.begin(), packed.begin() + key.FrameCount(),
            image.Bytes().begin() + static_cast<std::ptrdiff_t>(BlockOffset::kTEKAnswers));
  // The scores of the answers just set are packed and copied whole to kTEKResults.
  const auto results = answers.Scores().Pack();
  std::copy(results.begin(), results.end(),
            image.Bytes().begin() + static_cast<std::ptrdiff_t>(BlockOffset::kTEKResults));
}

void PutScores(TRecImage& image, int16_t p, const TSampleName& name, bool male,
               const TTEKKeyLookup& keys) {
  // Branches are tested in order, and the first list containing `p` decides. A program found in no
  // list gets the DISC counts of the final else.
  if (OneOf(p, {2, 52, 404, 1002, 1052, 1404, 2002, 2052, 2404})) {
    PutDisc(image, {10, 5, 2, 2}, {2, 1, 9, 9});
  } else if (OneOf(p, {3, 92, 154, 189, 190, 193, 194, 703, 1003, 2003})) {
    // Clears the sample name that MakeSampleRecord wrote, so these programs' samples carry no
    // respondent name.
    PutEnvironment(image, 1);
    PutUnits(image, RecOffset::kFirstName, RecCapacity::kFirstName, u"");
    PutUnits(image, RecOffset::kLastName, RecCapacity::kLastName, u"");
  } else if (OneOf(p, {5, 8, 403, 1005, 1403, 2005, 2008, 2403})) {
    PutDisc(image, {3, 2, 9, 6}, {7, 6, 2, 3});
  } else if (p == 11) {
    PutDisc(image, {3, 2, 8, 6}, {8, 6, 3, 2});
    // Overwrites the seed set by the header loop, because PutScores runs after it.
    image.SetSeed(0, kFirstSeedOf11);
    PutBytes(image, BlockOffset::kHABPresentScores, {29, 18, 42, 51});
    image.SetU8(BlockOffset::kHABPresentSelected, 1);
    PutBytes(image, BlockOffset::kHABIdealScores, {41, 51, 23, 25});
    image.SetU8(BlockOffset::kHABIdealSelected, 1);
    image.SetU8(BlockOffset::kEducation, 3);
  } else if (p == 65) {
    // Program 65 writes its four bytes straight to offset 355.
    PutBytes(image, 355, {28, 27, 39, 26});
  } else if (OneOf(p, {73, 174, 773, 1073, 2073, 3073})) {
    // Start-up registers an empty key for a program the key file lacks: that
    // one has no frames to answer, so program 73's key stands in.
    const auto usable = [](const TTEKKey* k) { return k != nullptr && k->FrameCount() > 0; };
    // An empty lookup function gives no key. In that case no answers are written and the sales
    // bytes stay 0.
    const TTEKKey* key = keys ? keys(p) : nullptr;
    // The fallback is tried only when a lookup function exists and the program's own key is null
    // or has zero frames.
    if (!usable(key) && keys) key = keys(kSalesSituationProgram);
    if (usable(key)) PutSalesSituation(image, *key);
  } else if (OneOf(p, {93, 243, 1243, 2243, 5243, 6243, 7243, 21243, 25243})) {
    PutValues(image, {49, 61, 32, 29, 49, 32});
  } else if (OneOf(p, {120, 123})) {
    PutDisc(image, {10, 5, 1, 2}, {1, 2, 9, 9});
    PutValues(image, {49, 61, 32, 29, 49, 32});
  } else if (p == 155) {
    PutEnvironment(image, 5);
    // The compared person carries the name; the respondent's own stay empty.
    PutUnits(image, BlockOffset::kComparedFirstName, RecCapacity::kFirstName, name.First);
    PutUnits(image, BlockOffset::kComparedLastName, RecCapacity::kLastName, name.Last);
    PutUnits(image, RecOffset::kFirstName, RecCapacity::kFirstName, u"");
    PutUnits(image, RecOffset::kLastName, RecCapacity::kLastName, u"");
    PutBytes(image, BlockOffset::kComparedCounts, {8, 6, 3, 2, 3, 2, 8, 6});
    image.SetU8(BlockOffset::kComparedSex, male ? 1 : 0);
  } else if (OneOf(p, {202, 203})) {
    PutDisc(image, {10, 5, 1, 2}, {1, 2, 9, 9});
  } else if (p == 69) {
    PutDisc(image, {9, 7, 1, 2}, {8, 3, 4, 6});
    PutValues(image, {32, 61, 49, 29, 49, 32});
  } else {
    // Any program not in the lists above gets these DISC counts.
    PutDisc(image, {9, 7, 1, 2}, {1, 2, 9, 9});
  }
}

}  // namespace

// Print languages 5 and 19 have their own names; every other language gets the English pair.
TSampleName SampleName(int32_t printLanguage, bool male) {
  switch (printLanguage) {
    case 5:
      return {male ? u"Nicolas" : u"Sophie", u"Exemple"};
    case 19:
      return {male ? u"P\u00e9ter" : u"Katalin", u"Minta"};
    default:
      return {male ? u"Daniel" : u"Laura", u"Sample"};
  }
}

TTEKKeyLookup RegisteredTEKKeys(const TObjectRegistry& registry) {
  // Captures `registry` by reference, so each call of the returned function reads the registry as
  // it is at that moment.
  return [&registry](int progNo) { return FindTEKKey(registry, progNo); };
}

TRecImage MakeSampleRecord(const TSampleChoice& choice, const TTEKKeyLookup& keys) {
  TRecImage image;
  image.SetProgNo(choice.Program);
  image.SetSex(choice.Male ? 1 : 0);
  const TSampleName name = SampleName(choice.PrintLanguage, choice.Male);
  PutUnits(image, RecOffset::kFirstName, RecCapacity::kFirstName, name.First);
  PutUnits(image, RecOffset::kLastName, RecCapacity::kLastName, name.Last);
  // The timestamp is taken at build time, so two samples made at different times differ in
  // DateTime.
  image.SetDateTime(TStamp::FromDateTime(platform::NowDateTime()));
  // Seed i gets 10*(i+1), so seed 0 gets 10, seed 1 gets 20, and so on.
  for (int i = 0; i < kSeedCount; ++i) image.SetSeed(i, static_cast<int16_t>(10 * (i + 1)));
  // Runs after the name and seeds are set so that program branches can replace them.
  PutScores(image, choice.Program, name, choice.Male, keys);
  // Kind 0 is never sealed by SealRecord, yet the sample must read as sound.
  image.SetCRC(CrcU::ComputeChecksum(image));
  return image;
}

std::unique_ptr<store::TRecIterator> SampleSelection(const TRecImage& image) {
  return std::make_unique<store::TSingleIterator>(image);
}

}  // namespace group
