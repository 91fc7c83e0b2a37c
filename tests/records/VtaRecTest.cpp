/*
 * Tests the record layer: TStamp day and second stamps and their conversion from the double
 * date-time, text and status fields of the 1024-byte TRecImage, block types per instrument set,
 * the touch rule that brings stored records up to date, the newer-wins rule, and building a new
 * respondent image. The fixed clock and scripted random numbers from Seams.h make "now" and the
 * drawn seeds the same on every run. Python is the reference for day ordinals and for the cp1252
 * to UTF-16LE encoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "records/CrcU.h"
#include "records/Seams.h"
#include "records/VtaRec.h"
#include "records/rand.h"
#include "support/Python.h"

namespace {

constexpr double kNow = 45000.25;       // 2023-03-15 06:00:00
// Day 693594 + 45000 = 738594, and 0.25 of 86400 seconds is 21600.
const TStamp kNowStamp{738594, 21600};  // the same as a stamp

}  // namespace

// ---------------------------------------------------------------- stamps

TEST(Stamp, DayNumbersAreThoseOfPythonsDateToordinal) {
  struct TDate {
    int Y, M, D;
  };
  // The dates cover the first and last representable days, non-leap 1900, leap 1600, 2000 and
  // 2024, and the days around the date-time epoch.
  const TDate dates[] = {{1, 1, 1},     {1, 12, 31},  {1600, 2, 29}, {1899, 12, 30}, {1899, 12, 31},
                         {1900, 2, 28}, {1900, 3, 1}, {1970, 1, 1},  {2000, 2, 29},  {2023, 3, 15},
                         {2024, 2, 29}, {2100, 3, 1}, {9999, 12, 31}};
  std::string args;
  for (const TDate& d : dates) {
    args += std::to_string(d.Y) + "," + std::to_string(d.M) + "," + std::to_string(d.D) + " ";
  }
  // The Python script prints one ordinal per line, in the order of the dates.
  std::istringstream in(
      testsupport::RunPython("import datetime, sys\n"
                             "for a in sys.argv[1].split():\n"
                             "    print(datetime.date(*map(int, a.split(','))).toordinal())\n",
                             {args}));
  for (const TDate& d : dates) {
    SCOPED_TRACE(std::to_string(d.Y) + "-" + std::to_string(d.M) + "-" + std::to_string(d.D));
    int32_t expected = 0;
    in >> expected;
    EXPECT_EQ(platform::DayOrdinal(d.Y, d.M, d.D), expected);
    int y = 0, m = 0, day = 0;
    platform::DateFromOrdinal(expected, y, m, day);
    EXPECT_EQ((std::vector<int>{y, m, day}), (std::vector<int>{d.Y, d.M, d.D}));
    // Only dates at or after the epoch are turned into a date-time. 13:14:15 becomes 47655
    // seconds.
    if (expected >= platform::kDateTimeEpochOrdinal) {
      const double dateTime = platform::EncodeDateTime({d.Y, d.M, d.D, 13, 14, 15, 0});
      EXPECT_EQ(TStamp::FromDateTime(dateTime), (TStamp{expected, 13 * 3600 + 14 * 60 + 15}));
    }
  }
}

TEST(Stamp, MadeFromDateTimeWithSecondsRoundedAndCarried) {
  struct {
    const char* Name;
    double DateTime;
    TStamp Expected;
  } const cases[] = {
      {"EpochIsDay693594", 0.0, {693594, 0}},
      {"NoonIsSecond43200", 0.5, {693594, 43200}},
      {"FractionRoundsDown", 45000 + 0.4 / 86400, {738594, 0}},
      {"FractionRoundsUp", 45000 + 86398.6 / 86400, {738594, 86399}},
      {"SecondRoundedTo86400CarriesIntoNextDay", 45000 + 86399.6 / 86400, {738595, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TStamp::FromDateTime(c.DateTime), c.Expected) << c.Name;
  }
  // Negative, NaN, infinite and far-out values throw out_of_range instead of wrapping.
  for (double bad : {-0.5, std::nan(""), std::numeric_limits<double>::infinity(), 3.0e9}) {
    EXPECT_THROW(TStamp::FromDateTime(bad), std::out_of_range) << bad;
  }
}

TEST(Stamp, NormaliseTurnsOlderFormDaysIntoDayOrdinals) {
  struct {
    TStamp Stored;
    TStamp Normalised;
    bool Changed;
  } const cases[] = {
      {{10, 5}, {693604, 5}, true},
      {{0, 0}, {693594, 0}, true},
      {{693593, 7}, {1387187, 7}, true},
      {{693594, 7}, {693594, 7}, false},
      {{738594, 86399}, {738594, 86399}, false},
  };
  for (const auto& c : cases) {
    TStamp stamp = c.Stored;
    EXPECT_EQ(stamp.Normalise(), c.Changed) << c.Stored.Day;
    EXPECT_EQ(stamp, c.Normalised) << c.Stored.Day;
  }
}

TEST(Stamp, ToDateTimeReadsBothForms) {
  // Both forms of day 10 at noon give the date-time 10.5.
  EXPECT_EQ((TStamp{693604, 43200}).ToDateTime(), 10.5);
  EXPECT_EQ((TStamp{10, 43200}).ToDateTime(), 10.5);
  EXPECT_EQ((TStamp{693594, 0}).ToDateTime(), 0.0);
}

TEST(Stamp, IsLaterComparesNormalisedDayThenSecond) {
  struct {
    const char* Name;
    TStamp A, B;
    bool ALater;
  } const cases[] = {
      {"OlderFormOfTheSameMomentIsNotLater", {10, 5}, {693604, 5}, false},
      {"CurrentFormOfTheSameMomentIsNotLater", {693604, 5}, {10, 5}, false},
      {"LaterSecondSameDay", {693604, 6}, {10, 5}, true},
      {"LaterDayEarlierSecond", {11, 0}, {693604, 86399}, true},
      {"EarlierDay", {693603, 86399}, {10, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLater(c.A, c.B), c.ALater) << c.Name;
}

// ---------------------------------------------------------------- fields

TEST(RecImage, TextFieldsKeepTheCapacityRule) {
  struct {
    const char* Name;
    std::string Text;
    std::string Read;
    // FirstName starts at offset 15 with room for 15 UTF-16 units, so the unit after 14 characters
    // sits at 15 + 14 * 2 = 43.
    bool TerminatorAt44;  // the unit after 14 characters
  } const cases[] = {
      {"FifteenCharactersHaveNoTerminatorAndReadBackWhole", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO",
       false},
      {"FourteenCharactersAreFollowedByAZeroUnit", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN", true},
      {"SixteenCharactersAreCutToTheCapacity", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecImage image;
    // Filling with 0xEE shows which bytes the setter actually wrote.
    image.Bytes().fill(0xEE);
    image.SetFirstName(c.Text);
    EXPECT_EQ(image.FirstName(), c.Read);
    EXPECT_EQ(image.U16(43) == 0, c.TerminatorAt44);
    EXPECT_EQ(image.U8(45), 0xEE) << "LastName must stay untouched";
  }
}

TEST(RecImage, TextFieldsAreUtf16LeOfTheAnsiCodePageAsPythonEncodesThem) {
  // Each cp1252 byte becomes one UTF-16LE unit. \x80 and \x8A map to code points above 0xFF, so
  // this is not a plain zero-extension.
  const std::string name = "Zo\xEB \xC6r\xF8 \x80 \x8A";  // cp1252: Zoë Ærø € Š
  TRecImage image;
  image.SetLastName(name);
  std::string hex;
  for (char c : name) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  const std::string expected = testsupport::RunPython(
      "import sys\n"
      "print(bytes.fromhex(sys.argv[1]).decode('cp1252').encode('utf-16-le').hex())\n",
      {hex});
  std::string stored;
  for (std::size_t i = 0; i < 2 * name.size(); ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", image.U8(RecOffset::kLastName + i));
    stored += two;
  }
  // Python's print adds the newline.
  EXPECT_EQ(stored + "\n", expected);
  // Reading back turns the units into the same cp1252 bytes.
  EXPECT_EQ(image.LastName(), name);
}

TEST(RecImage, StatusBitsChangeOnlyTheirOwnBit) {
  TRecImage image;
  image.SetStatus(kStatusReserved | kStatusAnswersEdited);
  image.SetStatusBit(kStatusIncludeInStatistics, true);
  image.SetStatusBit(kStatusAnswersEdited, false);
  EXPECT_EQ(image.Status(), kStatusReserved | kStatusIncludeInStatistics);
  EXPECT_TRUE(image.TestStatus(kStatusIncludeInStatistics));
  EXPECT_FALSE(image.TestStatus(kStatusAnswersEdited));
}

TEST(RecImage, RecIDKeyTextIsTwoUpperCaseHexNumbers) {
  // Each half is eight upper-case hex digits padded with zeros, so 0x2A becomes "0000002A".
  EXPECT_EQ((TRecID{0xABCDEF01u, 0x2Au}).KeyText(), "ABCDEF010000002A");
}

TEST(RecImage, FromBytesTakesExactly1024Bytes) {
  EXPECT_FALSE(TRecImage::FromBytes(std::string(1023, 'x')));
  EXPECT_FALSE(TRecImage::FromBytes(std::string(1025, 'x')));
  ASSERT_TRUE(TRecImage::FromBytes(std::string(1024, 'x')));
  EXPECT_EQ(TRecImage::FromBytes(std::string(1024, 'x'))->ToBytes(), std::string(1024, 'x'));
}

TEST(BlockType, TablesByInstrumentSet) {
  // set:            0  1  2  3  4  5  6  7  8  9  10 11 12 13 14 15
  const int now[] = {-1, 1, 1, 2, 3, 6, 1, 5, 1, 1, -1, 7, 7, 7, 8, -1};
  const int older[] = {255, 1, 1, 2, 3, 255, 255, 255, 1, 1, 255, 255, 255, 255, 255, 255};
  for (int set = 0; set < 16; ++set) {
    const std::optional<uint8_t> type = BlockTypeForInstrumentSet(set);
    EXPECT_EQ(type ? int{*type} : -1, now[set]) << "set " << set;
    EXPECT_EQ(OlderBlockTypeForInstrumentSet(set), older[set]) << "set " << set;
  }
}

// ---------------------------------------------------------------- touch rule

namespace {

TRecImage Respondent(uint8_t blockType, TStamp created, bool sealed) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(42);
  image.SetFirstName("Ann");
  image.SetLastName("Smith");
  image.SetBlockType(blockType);
  // Offset kBlock is set so that its byte can be checked for change across the touch rule.
  image.SetU8(RecOffset::kBlock, 9);
  image.SetDateTime(created);
  image.SetLastEdited({738000, 10});
  // Unsealed images stand for damaged records whose checksum does not verify.
  if (sealed) CrcU::SealRecord(image);
  return image;
}

TRecImage OtherKind(uint8_t kind) {
  TRecImage image;
  image.SetKind(kind);
  // Offsets 83, 521, 589 and 995 get an older-form day. 40000 + 693594 normalises to 733594.
  for (std::size_t offset : {83u, 521u, 589u, 995u}) image.SetStamp(offset, {40000, 77});
  // Offsets 91, 529 and 597 are the last-change stamps of the standard, group and user kinds.
  for (std::size_t offset : {91u, 529u, 597u}) image.SetStamp(offset, {738000, 10});
  return image;
}

const TStamp kOldForm{44000, 100};
// 44000 + 693594 = 737594.
const TStamp kOldFormNormalised{737594, 100};
const TStamp kCurrentForm{738000, 100};

struct TTouchCase {
  const char* Name;  // the fault the case catches
  TRecImage Before;
  std::optional<int> InstrumentSet;  // what the catalogue says for ProgNo 42
  bool Changed;
  std::function<void(TRecImage&)> Expect;  // edits that turn Before into the result
};

void Seal(TRecImage& image) {
  CrcU::SealRecord(image);
}

std::vector<TTouchCase> TouchCases() {
  return {
      {"OlderValidRecordGetsBlockTypeFromOlderTable", Respondent(0, kCurrentForm, true), 9, true,
       [](TRecImage& i) {
         // Block type 0 marks an older record. Set 9 maps to 1 in the older table.
         i.SetBlockType(1);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"OlderValidRecordOfSetFiveGets255NotTheNewTablesSix", Respondent(0, kCurrentForm, true), 5,
       true,
       [](TRecImage& i) {
         // The current table would give 6 for set 5; the older table's 255 is used.
         i.SetBlockType(255);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"OlderValidRecordOfUninstalledProgramGets255", Respondent(0, kCurrentForm, true),
       std::nullopt, true,
       [](TRecImage& i) {
         i.SetBlockType(255);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"OlderValidRecordHasItsOlderFormDateNormalised", Respondent(0, kOldForm, true), 3, true,
       [](TRecImage& i) {
         // Set 3 maps to 2. The older-form creation day is normalised in the same pass.
         i.SetBlockType(2);
         i.SetDateTime(kOldFormNormalised);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"DamagedOlderRecordIsNotUpgraded", Respondent(0, kCurrentForm, false), 9, false,
       [](TRecImage&) {}},
      {"DamagedOlderRecordWithOlderFormDateKeepsBlockTypeZero", Respondent(0, kOldForm, false), 9,
       true,
       [](TRecImage& i) {
         // The damaged record keeps block type 0, but its date is normalised, it is stamped with
         // now, and it is sealed.
         i.SetDateTime(kOldFormNormalised);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"CurrentRecordIsLeftAlone", Respondent(1, kCurrentForm, true), 9, false, [](TRecImage&) {}},
      {"CurrentRecordWithOlderFormDateIsNormalisedStampedAndSealed", Respondent(1, kOldForm, true),
       9, true,
       [](TRecImage& i) {
         i.SetDateTime(kOldFormNormalised);
         i.SetLastEdited(kNowStamp);
         Seal(i);
       }},
      {"UserWithOlderFormStampGetsNowAndIsSealed", OtherKind(kKindUser), 9, true,
       [](TRecImage& i) {
         // The user's older-form stamp is normalised, its last change becomes now, and its own
         // checksum at 645 is recomputed.
         i.SetStamp(589, {733594, 77});
         i.SetStamp(597, kNowStamp);
         i.SetU16(645, CrcU::ComputeUserChecksum(i));
       }},
      {"GroupWithOlderFormStampGetsNow", OtherKind(kKindUserGroup), 9, true,
       [](TRecImage& i) {
         // Groups and standards get normalised stamps and now, but no checksum.
         i.SetStamp(521, {733594, 77});
         i.SetStamp(529, kNowStamp);
       }},
      {"StandardWithOlderFormStampGetsNow", OtherKind(kKindStandard), 9, true,
       [](TRecImage& i) {
         i.SetStamp(83, {733594, 77});
         i.SetStamp(91, kNowStamp);
       }},
      {"TagStampIsOnlyNormalised", OtherKind(kKindTag), 9, true,
       [](TRecImage& i) {
         // A tag only has its stamp at 995 normalised; no last-change stamp is set to now.
         i.SetStamp(995, {733594, 77});
       }},
      {"OtherKindIsNeverTouched", OtherKind(5), 9, false, [](TRecImage&) {}},
  };
}

}  // namespace

TEST(TouchRule, EachKindIsBroughtUpToTheCurrentForm) {
  recordtest::TFixedNow now(kNow);
  for (TTouchCase& c : TouchCases()) {
    SCOPED_TRACE(c.Name);
    std::vector<int16_t> asked;
    TTouchContext context;
    // Records every program number the rule asks about, so the test can check it asked only about
    // program 42.
    context.InstrumentSetOf = [&](int16_t progNo) {
      asked.push_back(progNo);
      return c.InstrumentSet;
    };
    TRecImage image = c.Before;
    TRecImage expected = c.Before;
    c.Expect(expected);
    EXPECT_EQ(TouchRecord(image, context), c.Changed);
    EXPECT_TRUE(image == expected);
    for (int16_t progNo : asked) EXPECT_EQ(progNo, 42);
  }
}

TEST(TouchRule, UpgradingAnOlderRecordWithoutTheCatalogueIsRefused) {
  recordtest::TFixedNow now(kNow);
  TRecImage image = Respondent(0, kCurrentForm, true);
  // Upgrading an older record needs InstrumentSetOf. An empty context makes TouchRecord throw
  // invalid_argument.
  EXPECT_THROW(TouchRecord(image, TTouchContext{}), std::invalid_argument);
}

TEST(TouchRule, CurrentUserRecordIsNotSealedAgain) {
  TRecImage image = OtherKind(kKindUser);
  image.SetStamp(589, kCurrentForm);
  // The user record is already in the current form, so nothing changes and its mismatched checksum
  // is left alone.
  const TRecImage before = image;  // its checksum at 645 does not match
  EXPECT_FALSE(TouchRecord(image, TTouchContext{}));
  EXPECT_TRUE(image == before);
}

// ---------------------------------------------------------------- newer wins

TEST(NewerWins, OnlyALaterLastChangeStampReplaces) {
  // Where each kind keeps its last-change stamp.
  const std::pair<uint8_t, std::size_t> kinds[] = {{kKindRespondent, 308},
                                                   {kKindUser, 597},
                                                   {kKindUserGroup, 529},
                                                   {kKindStandard, 91},
                                                   {kKindTag, 995}};
  // 44406 + 693594 = 738000, so the "OlderForm" incoming case equals the stored moment and does
  // not replace. The stored 44405 normalises to 737999, which is a day earlier.
  struct {
    const char* Name;
    TStamp Incoming, Stored;
    bool Replaces;
  } const cases[] = {
      {"LaterSecondWins", {738000, 11}, {738000, 10}, true},
      {"EqualStampKeepsStored", {738000, 10}, {738000, 10}, false},
      {"EarlierKeepsStored", {737999, 86399}, {738000, 0}, false},
      {"OlderFormOfTheSameMomentKeepsStored", {44406, 10}, {738000, 10}, false},
      {"StoredOlderFormEarlierDayIsReplaced", {738000, 10}, {44405, 10}, true},
  };
  for (const auto& [kind, offset] : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " kind " + std::to_string(kind));
      TRecImage incoming, stored;
      incoming.SetKind(kind);
      stored.SetKind(kind);
      incoming.SetStamp(offset, c.Incoming);
      stored.SetStamp(offset, c.Stored);
      EXPECT_EQ(IncomingReplacesStored(incoming, stored), c.Replaces);
    }
  }
  for (uint8_t kind : {uint8_t{0}, uint8_t{5}, uint8_t{7}}) {
    TRecImage incoming, stored;
    incoming.SetKind(kind);
    stored.SetKind(kind);
    // The incoming bytes are filled with 0x7F and the kind is restored. Kinds without a
    // last-change stamp never replace, whatever the bytes hold.
    incoming.Bytes().fill(0x7F);
    incoming.SetKind(kind);
    EXPECT_FALSE(IncomingReplacesStored(incoming, stored)) << "kind " << int{kind};
  }
  TRecImage user, respondent;
  user.SetKind(kKindUser);
  respondent.SetKind(kKindRespondent);
  // The user's stamp is written at the respondent's offset, but the kinds differ.
  user.SetStamp(308, {800000, 0});
  EXPECT_FALSE(IncomingReplacesStored(user, respondent)) << "a kind mismatch must never replace";
}

// ---------------------------------------------------------------- new respondent

TEST(NewRespondent, ImageHoldsTheWizardsInputAtItsOffsets) {
  recordtest::TFixedNow now(kNow);
  recordtest::TScriptedRandom random({0.5});
  TNewRespondent input;
  input.ProgNo = 174;
  input.InstrumentSet = 4;
  input.RespondToInstrument = true;
  input.IncludeInStatistics = true;
  input.LoggedInUser = TRecID{0x11, 0x22};
  input.TagID = TRecID{0x33, 0x44};
  input.FirstName = "Ren\xE9";
  input.LastName = "Smith";
  input.Company = "Acme";
  input.Position = "Lead";
  input.SearchCodes = "AB";
  input.Male = true;
  input.CompanyNo = -2;
  input.DeptNo = 300;
  // WriteBlock runs while the image is built. Its byte at 461 must appear in the result and be
  // covered by the checksum.
  input.WriteBlock = [](TRecImage& i) { i.SetU8(461, 1); };
  const std::optional<TRecImage> made = MakeRespondentRecord(input);
  ASSERT_TRUE(made);

  // The expected image, byte by byte from the record layout.
  TRecImage expected;
  auto put = [&](std::size_t offset, std::initializer_list<int> bytes) {
    for (int b : bytes) expected.Bytes()[offset++] = static_cast<uint8_t>(b);
  };
  put(12, {1});
  put(13, {174, 0});
  // "Ren\xE9" stored as UTF-16LE with a zero terminator; \xE9 becomes the unit 0x00E9.
  put(15, {'R', 0, 'e', 0, 'n', 0, 0xE9, 0, 0, 0});
  put(45, {'S', 0, 'm', 0, 'i', 0, 't', 0, 'h', 0, 0, 0});
  put(85, {'A', 0, 'c', 0, 'm', 0, 'e', 0, 0, 0});
  put(155, {'L', 0, 'e', 0, 'a', 0, 'd', 0, 0, 0});
  // The byte 1 at 225, then CompanyNo -2 as 0xFFFE and DeptNo 300 as 0x012C, both little-endian.
  put(225, {1, 0xFE, 0xFF, 0x2C, 0x01});
  put(230, {'A', 0, 'B', 0, 0, 0});
  TSeedGenerator generator;
  generator.Reseed(16383);  // trunc(0.5 * 32767)
  // Thirty seeds from the generator reseeded as at 990, stored little-endian at 240..299.
  for (std::size_t i = 0; i < 30; ++i) {
    const int seed = generator.Draw(32767);
    put(240 + 2 * i, {seed & 0xFF, seed >> 8});
  }
  for (std::size_t offset : {300u, 308u}) {
    // Day 738594 is 0x000B4522 and second 21600 is 0x5460, both little-endian. The creation and
    // last-edited stamps are both now.
    put(offset, {0x22, 0x45, 0x0B, 0x00, 0x60, 0x54, 0x00, 0x00});  // 738594, 21600
  }
  put(316, {18, 0});
  // Creator {0x11, 0x22} and tag {0x33, 0x44}, each as two little-endian 32-bit words.
  put(318, {0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0, 0x44, 0, 0, 0});
  // Instrument set 4 has block type 3 in the current table.
  put(338, {3});
  put(461, {1});
  // The checksum is computed while its own field is still zero, then written at 334 followed by
  // two zero bytes.
  const uint16_t crc = CrcU::ComputeChecksum(expected);
  put(334, {crc & 0xFF, crc >> 8, 0, 0});
  EXPECT_TRUE(*made == expected);
  EXPECT_TRUE(CrcU::VerifyRecord(*made));
}

TEST(NewRespondent, CreatorIsZeroWithoutALoggedInUserAndSetsWithoutABlockTypeMakeNoRecord) {
  recordtest::TFixedNow now(kNow);
  recordtest::TScriptedRandom random({0.5});
  TNewRespondent input;
  input.InstrumentSet = 1;
  const std::optional<TRecImage> made = MakeRespondentRecord(input);
  ASSERT_TRUE(made);
  // Without a logged-in user the creator identity stays all zero. Status and sex stay 0 because no
  // flag is set.
  EXPECT_EQ(made->Creator(), TRecID{});
  EXPECT_EQ(made->Status(), 0);
  EXPECT_EQ(made->Sex(), 0);
  // These sets have no current block type, so no record is made.
  for (int set : {0, 10, 15, -1}) {
    input.InstrumentSet = set;
    EXPECT_FALSE(MakeRespondentRecord(input)) << "set " << set;
  }
}
