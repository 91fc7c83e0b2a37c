/*
 * Exercises group standards: a TStandard kept as a record image, built as averages from respondent
 * records, saved and listed in a database, and printed as report lines. ToImage and FromImage must
 * round-trip and agree with the report readers StandardRecordOf and StoredSkillStandard.
 * RoundToQuarter, QuarterOf and ParseHundredths fix how values reach the hundredths stored in
 * Series and Skills. BuildStandard takes a type, a program, the records and the program list, and
 * returns the standard with its sources plus the records it left out. SaveStandard, LoadStandard,
 * ListStandards and DeleteStandard run against a database in a temporary directory.
 */
#include "group/Stds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "records/DerivedFeatures.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "report/PrintSettings.h"
#include "report/RptNeeds.h"
#include "store/VtaDB.h"
#include "support/TempDir.h"

namespace {

using group::TStandard;

// Builds a program entry with the number, instrument set and feature-index flag the standard code
// reads; the name, option stem and file code are derived from the number.
std::shared_ptr<TProgInfo> Program(int16_t number, int set, bool featureIndex) {
  auto p = std::make_shared<TProgInfo>();
  p->Number = number;
  p->InstrumentSet = set;
  p->FeatureIndex = featureIndex;
  p->Name = "Program " + std::to_string(number);
  p->OptionStem = "P" + std::to_string(number);
  p->FileCode = "ORB" + std::to_string(number);
  return p;
}

// Program list for the build tests: 1, 52 and 59 of set 1, 3 of set 3, 73 and 174 of set 4, and 11
// of set 5.
std::unique_ptr<TProgList> Programs() {
  return TProgList::FromPrograms(
      {Program(1, 1, true), Program(3, 3, false), Program(73, 4, false), Program(174, 4, false),
       Program(52, 1, true), Program(59, 1, true), Program(11, 5, true)},
      0, 0);
}

// The record ID {7, serial} lets a test find a record among Sources and LeftOut, where LeftOut
// names it as "Last, First".
TRecImage Respondent(uint32_t serial, int16_t program, const std::string& last,
                     const std::string& first) {
  TRecImage image;
  image.SetRecID({7, serial});
  image.SetKind(kKindRespondent);
  image.SetProgNo(program);
  image.SetLastName(last);
  image.SetFirstName(first);
  return image;
}

// Most D, I, S, C then Least D, I, S, C.
TRecImage StyleRecord(uint32_t serial, std::array<uint8_t, 8> counts, int16_t program = 1) {
  TRecImage image = Respondent(serial, program, "Doe" + std::to_string(serial), "Jo");
  // Writes eight count bytes from kORBScores: Most D I S C, then Least D I S C.
  for (std::size_t i = 0; i < 8; ++i) image.SetU8(BlockOffset::kORBScores + i, counts[i]);
  return image;
}

// Results rows 1..3 all `value` in every category.
TRecImage SkillRecord(uint32_t serial, int16_t program, uint8_t value, uint8_t family = 0) {
  TRecImage image = Respondent(serial, program, "Roe" + std::to_string(serial), "Al");
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 7; ++c) image.SetU8(BlockOffset::kTEKResults + 8 * r + c, value);
  image.SetU8(BlockOffset::kTEKProg174, family);
  return image;
}

// Pins the standard's layout in the record image: the name as UTF-16 text from offset 13, stamps
// at 83 and 91, then type, flags, program and source count as 16-bit values from 99. Source IDs
// follow eight bytes apart from 112, and the two 17-row series are stored as 16-bit values from
// 512 and 546.
TEST(StandardRecord, LayoutRoundTripAndTheOtherReaders) {
  TStandard features;
  features.ID = {0x11223344, 0x55667788};
  features.Name = "Sales leaders";
  features.Created = {740000, 3600};
  features.Changed = {740001, 7200};
  features.Type = group::kStdGeneral;
  features.Flags = group::kStdFlagBuilt | group::kStdFlagTyped;
  features.Program = 59;
  features.Sources = {{1, 2}, {3, 4}};
  for (std::size_t r = 0; r < 17; ++r) {
    features.Series[0][r] = static_cast<int16_t>(100 + r);
    features.Series[1][r] = static_cast<int16_t>(-1 - static_cast<int>(r));
  }
  const TRecImage image = features.ToImage();
  EXPECT_EQ(image.Kind(), kKindStandard);
  EXPECT_EQ(image.Text(13, 35), "Sales leaders");
  EXPECT_EQ(image.U16(13), u'S');  // UTF-16 units
  EXPECT_EQ(image.Stamp(83), features.Created);
  EXPECT_EQ(image.Stamp(91), features.Changed);
  EXPECT_EQ(image.U16(99), 3);
  EXPECT_EQ(image.U16(101), 3);
  EXPECT_EQ(image.U16(103), 59);
  EXPECT_EQ(image.U16(105), 2);
  EXPECT_EQ(image.ID(112), (TRecID{1, 2}));
  EXPECT_EQ(image.ID(120), (TRecID{3, 4}));
  // Series 2 starts 34 bytes after series 1, one 16-bit value for each of its 17 rows.
  EXPECT_EQ(image.I16(512), 100);
  EXPECT_EQ(image.I16(512 + 2 * 16), 116);
  EXPECT_EQ(image.I16(546), -1);
  EXPECT_EQ(image.I16(546 + 2 * 16), -17);
  const std::optional<TStandard> back = TStandard::FromImage(image);
  ASSERT_TRUE(back);
  // Writing the decoded standard again must give the same bytes, so neither direction loses a
  // field.
  EXPECT_EQ(back->ToImage(), image);
  EXPECT_EQ(back->Sources, features.Sources);
  // The print dialog's reader sees the same name, type and identity.
  const auto listed = report::StandardRecordOf(image);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->Name, "Sales leaders");
  // The print dialog's reader reports kStdGeneral as type 3.
  EXPECT_EQ(listed->Type, 3);
  EXPECT_EQ(listed->ID, features.ID);

  TStandard skills;
  skills.Type = group::kStdSkills;
  skills.Name = "Field sales";
  skills.Program = 73;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 7; ++c) skills.Skills[r][c] = static_cast<int16_t>(10 * r + c);
  const TRecImage skillImage = skills.ToImage();
  // Skills are stored row by row from 512, seven values per row: row 3 category 7 is value 2*7+6 =
  // 20, at offset 552, and holds 26.
  EXPECT_EQ(skillImage.I16(512 + 2 * (7 * 2 + 6)), 26);  // row 3, category 7
  // The needs-assessment report's reader of type 4 standards agrees.
  const auto needs = report::StoredSkillStandard(skillImage);
  ASSERT_TRUE(needs);
  EXPECT_EQ(needs->Name, "Field sales");
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 7; ++c) EXPECT_EQ(needs->Values[r][c], skills.Skills[r][c]);

  // Not a standard: another kind, a type outside 1..4.
  TRecImage other = image;
  other.SetKind(kKindRespondent);
  EXPECT_FALSE(TStandard::FromImage(other));
  other = image;
  other.SetU16(99, 5);
  EXPECT_FALSE(TStandard::FromImage(other));
  // A damaged source count lists no sources instead of reading past the table.
  other = image;
  // 51 is more than BuildStandard ever stores, since it keeps at most 50.
  other.SetU16(105, 51);
  EXPECT_TRUE(TStandard::FromImage(other)->Sources.empty());
}

TEST(StandardValues, QuarterRounding) {
  struct Case {
    double value, rounded;
  };
  // Ties between two quarters go to the even number of quarters: 2.125 gives 2.0, 2.375 and 2.625
  // give 2.5, and 2.875 gives 3.0. Away from a tie the nearest quarter wins, as 2.12 and 2.13
  // show. QuarterOf gives the result counted in quarters for the fraction numerator over
  // denominator.
  for (const Case c : {Case{2.1, 2.0}, Case{2.3, 2.25}, Case{2.6, 2.5}, Case{2.12, 2.0},
                       Case{2.13, 2.25}, Case{2.125, 2.0}, Case{2.375, 2.5}, Case{2.625, 2.5},
                       Case{2.875, 3.0}, Case{2.87, 2.75}, Case{9.99, 10.0}, Case{0.0, 0.0}}) {
    EXPECT_EQ(group::RoundToQuarter(c.value), c.rounded) << c.value;
  }
  // Exact: 17/8 = 2.125 -> 12.5 hundredths -> 12 (half to even) -> 2.0.
  EXPECT_EQ(group::QuarterOf(17, 8), 8);
  EXPECT_EQ(group::QuarterOf(19, 8), 10);  // 2.375 -> 38 -> 2.5
  EXPECT_EQ(group::QuarterOf(7, 3), 9);    // 2.333 -> 33 -> 2.25
}

TEST(StandardValues, TypedValuesAreReadExactly) {
  struct Case {
    const char* text;
    bool comma;
    std::optional<int32_t> value;
  };
  // Accepts digits with at most one separator, which is '.' or, when `comma` is set, ','. Digits
  // past the second decimal are dropped, not rounded, so 2.999 gives 299. Signs, exponents,
  // spaces, an empty string, a lone separator and a value as long as 1234567 are refused.
  for (const Case c :
       {Case{"1.15", false, 115}, Case{"2.999", false, 299}, Case{"0.29", false, 29},
        Case{"10", false, 1000}, Case{".5", false, 50}, Case{"5.", false, 500}, Case{"0", false, 0},
        Case{"1,5", true, 150}, Case{"1,5", false, std::nullopt}, Case{"", false, std::nullopt},
        Case{".", false, std::nullopt}, Case{"1.2.3", false, std::nullopt},
        Case{"-1", false, std::nullopt}, Case{"+1", false, std::nullopt},
        Case{"1e2", false, std::nullopt}, Case{" 1", false, std::nullopt},
        Case{"1234567", false, std::nullopt}}) {
    EXPECT_EQ(group::ParseHundredths(c.text, c.comma), c.value) << c.text;
  }
  // StandardValueMax gives 1000 for type 1, that is 10.00 in hundredths, and 100 for type 4.
  EXPECT_EQ(group::StandardValueMax(1), 1000);
  EXPECT_EQ(group::StandardValueMax(4), 100);
}

// Set 4 programs give type 4 whatever their feature flag. Of set 1, program 1 gives type 1,
// programs 2 and 52 give type 2, and programs 9 and 59 give type 3; set 3 gives 0, no type. Types
// 1, 3 and 4 have 12, 17 and 3 rows.
TEST(StandardTypes, OfPrograms) {
  EXPECT_EQ(group::StandardTypeOf(*Program(73, 4, false)), 4);
  EXPECT_EQ(group::StandardTypeOf(*Program(174, 4, true)), 4);
  EXPECT_EQ(group::StandardTypeOf(*Program(1, 1, true)), 1);
  EXPECT_EQ(group::StandardTypeOf(*Program(2, 1, true)), 2);
  EXPECT_EQ(group::StandardTypeOf(*Program(52, 1, true)), 2);
  EXPECT_EQ(group::StandardTypeOf(*Program(9, 1, true)), 3);
  EXPECT_EQ(group::StandardTypeOf(*Program(59, 1, true)), 3);
  EXPECT_EQ(group::StandardTypeOf(*Program(3, 3, false)), 0);
  EXPECT_EQ(group::StandardRows(1), 12);
  EXPECT_EQ(group::StandardRows(3), 17);
  EXPECT_EQ(group::StandardRows(4), 3);
}

TEST(BuildStandard, FeaturesAreQuarterRoundedAverages) {
  const auto programs = Programs();
  // Three records, the third of program 11 (set 5), all with counts on the plotting tables, so
  // none is left out and all three become sources in input order. A built standard carries only
  // the built flag.
  const std::vector<TRecImage> records = {StyleRecord(1, {10, 3, 2, 5, 2, 6, 8, 4}),
                                          StyleRecord(2, {4, 8, 6, 3, 9, 2, 3, 6}),
                                          StyleRecord(3, {6, 6, 6, 4, 5, 5, 5, 7}, 11)};
  for (const int type : {group::kStdSpecific, group::kStdGeneral}) {
    const group::TBuildResult built = group::BuildStandard(type, 1, records, *programs);
    ASSERT_TRUE(built.Standard);
    EXPECT_TRUE(built.LeftOut.empty());
    const TStandard& s = *built.Standard;
    EXPECT_EQ(s.Flags, group::kStdFlagBuilt);
    EXPECT_EQ(s.Type, type);
    EXPECT_EQ(s.Sources, (std::vector<TRecID>{{7, 1}, {7, 2}, {7, 3}}));
    // The mean of the records' feature values (series 1 from the Least counts
    // on graph II, series 2 from the Most counts on graph I), to a quarter.
    const int rows = group::StandardRows(type);
    for (std::size_t series = 0; series < 2; ++series) {
      std::vector<double> sums(static_cast<std::size_t>(rows));
      for (const TRecImage& image : records) {
        std::array<int, 4> counts{};
        for (std::size_t f = 0; f < 4; ++f)
          counts[f] = image.U8(BlockOffset::kORBScores + (series == 0 ? 4 : 0) + f);
        const int graph = series == 0 ? 2 : 1;
        std::vector<double> values;
        if (type == group::kStdGeneral) {
          const auto v = Derived::GeneralFeatures(counts, graph, false);
          values.assign(v->begin(), v->end());
        } else {
          const auto v = Derived::SpecificFeatures(counts, graph, false);
          values.assign(v->begin(), v->end());
        }
        // Each record's value is first rounded to a quarter; the sum over three records is then
        // divided and rounded to a quarter again, and the standard stores that in hundredths.
        for (std::size_t r = 0; r < values.size(); ++r) sums[r] += group::RoundToQuarter(values[r]);
      }
      for (std::size_t r = 0; r < sums.size(); ++r) {
        const double expected = group::RoundToQuarter(sums[r] / 3.0);
        EXPECT_EQ(s.Series[series][r], static_cast<int16_t>(std::lround(expected * 100)))
            << "type " << type << " series " << series + 1 << " row " << r + 1;
      }
    }
  }
}

TEST(BuildStandard, SourcesUpToFiftyRecords) {
  const auto programs = Programs();
  // Fifty identical records are all listed as sources. At fifty-one the list is emptied instead of
  // being cut and the stored source count is 0, while the values are still averaged.
  for (const std::size_t n : {std::size_t{50}, std::size_t{51}}) {
    std::vector<TRecImage> records;
    for (std::size_t i = 0; i < n; ++i)
      records.push_back(StyleRecord(static_cast<uint32_t>(i + 1), {10, 3, 2, 5, 2, 6, 8, 4}));
    const group::TBuildResult built = group::BuildStandard(1, 1, records, *programs);
    ASSERT_TRUE(built.Standard);
    EXPECT_EQ(built.Standard->Sources.size(), n == 50 ? 50u : 0u);
    // Identical records: the values are one record's own.
    const auto one = Derived::SpecificFeatures({2, 6, 8, 4}, 2, false);
    EXPECT_EQ(built.Standard->Series[0][0], static_cast<int16_t>(std::lround((*one)[0] * 100)));
    EXPECT_NE(built.Standard->Series[0][0], 0);
    const TRecImage image = built.Standard->ToImage();
    EXPECT_EQ(image.U16(group::StdOffset::kSourceCount), n == 50 ? 50 : 0);
  }
}

TEST(BuildStandard, RecordsWithoutTheValuesAreLeftOutAndNamed) {
  const auto programs = Programs();
  TRecImage notRespondent = StyleRecord(4, {10, 3, 2, 5, 2, 6, 8, 4});
  notRespondent.SetKind(kKindStandard);
  // Records 2 to 5 fail for different reasons: a D of 22 off the tables, a set 3 program, a
  // standard record, and a sales record of program 73. Record 1 alone becomes the source.
  const std::vector<TRecImage> records = {
      StyleRecord(1, {10, 3, 2, 5, 2, 6, 8, 4}),
      StyleRecord(2, {22, 3, 2, 5, 2, 6, 8, 4}),     // off the plotting tables
      StyleRecord(3, {10, 3, 2, 5, 2, 6, 8, 4}, 3),  // no style counts (set 3)
      notRespondent, SkillRecord(5, 73, 50)};
  const group::TBuildResult built = group::BuildStandard(1, 1, records, *programs);
  ASSERT_TRUE(built.Standard);
  EXPECT_EQ(built.Standard->Sources, (std::vector<TRecID>{{7, 1}}));
  ASSERT_EQ(built.LeftOut.size(), 4u);
  // LeftOut keeps input order, so record 2 comes first and record 5 last.
  EXPECT_EQ(built.LeftOut[0].ID, (TRecID{7, 2}));
  EXPECT_EQ(built.LeftOut[0].Name, "Doe2, Jo");
  EXPECT_EQ(built.LeftOut[3].Name, "Roe5, Al");

  // None left: nothing to store.
  const group::TBuildResult none =
      group::BuildStandard(1, 1, {records[1], records[2], records[4]}, *programs);
  EXPECT_FALSE(none.Standard);
  EXPECT_EQ(none.LeftOut.size(), 3u);
  EXPECT_FALSE(group::BuildStandard(4, 73, {}, *programs).Standard);
}

TEST(BuildStandard, SalesResultsOfTheProgramsOwnRecords) {
  const auto programs = Programs();
  // 20 records: 9 of 10 and 11 of 11 -> 10.55 + 0.05 -> 11; with 11 of 10 and
  // 9 of 11 the mean is 10.45, + 0.05 = 10.5 -> 10 (half to even).
  const auto make = [](int tens, int elevens, int16_t program, uint8_t family) {
    std::vector<TRecImage> records;
    uint32_t serial = 1;
    for (int i = 0; i < tens; ++i) records.push_back(SkillRecord(serial++, program, 10, family));
    for (int i = 0; i < elevens; ++i) records.push_back(SkillRecord(serial++, program, 11, family));
    return records;
  };
  {
    const auto built = group::BuildStandard(4, 73, make(9, 11, 73, 0), *programs);
    ASSERT_TRUE(built.Standard);
    EXPECT_EQ(built.Standard->Skills[0][0], 11);
    EXPECT_EQ(built.Standard->Skills[2][6], 11);
    EXPECT_EQ(built.Standard->Program, 73);
  }
  {
    const auto built = group::BuildStandard(4, 73, make(11, 9, 73, 0), *programs);
    ASSERT_TRUE(built.Standard);
    EXPECT_EQ(built.Standard->Skills[1][3], 10);
  }
  // 174: only records entered as of the family (byte 461 = 1).
  std::vector<TRecImage> records = make(0, 2, 174, 1);
  records.push_back(SkillRecord(9, 174, 50, 0));
  records.push_back(SkillRecord(10, 73, 50, 1));
  records.push_back(StyleRecord(11, {10, 3, 2, 5, 2, 6, 8, 4}));
  // Two family records of 174 count. Record 9 (a 174 record without the family byte), record 10
  // (program 73) and the style record 11 are left out, in that order.
  const auto built = group::BuildStandard(4, 174, records, *programs);
  ASSERT_TRUE(built.Standard);
  EXPECT_EQ(built.Standard->Skills[0][0], 11);
  EXPECT_EQ(built.Standard->Sources.size(), 2u);
  ASSERT_EQ(built.LeftOut.size(), 3u);
  EXPECT_EQ(built.LeftOut[0].ID, (TRecID{7, 9}));
  // Without byte 461 no 174 record counts.
  EXPECT_FALSE(group::BuildStandard(4, 174, make(0, 3, 174, 0), *programs).Standard);
}

class StandardStore : public ::testing::Test {
 protected:
  // Each test gets a fresh database file in its own temporary directory, opened with code page
  // 1252 and a semaphore file beside it; SetUp fails the test if the database does not open.
  void SetUp() override {
    store::TVtaDB::TOptions options;
    options.SemaphorePath = dir_.File("VANTORA.LOK");
    db_ = std::make_unique<store::TVtaDB>(dir_.File("DATABASE"), 1252, options);
    ASSERT_TRUE(db_->IsOpen());
  }
  // A typed standard with 115 in its first cell, so a load can be checked against what was saved.
  TStandard Typed(int type, const std::string& name) {
    TStandard s;
    s.Type = type;
    s.Name = name;
    s.Flags = group::kStdFlagTyped;
    s.Series[0][0] = 115;
    return s;
  }
  testsupport::TTempDir dir_;
  std::unique_ptr<store::TVtaDB> db_;
};

// Saving trims the name, assigns an ID, and sets Created and Changed to the same nonzero stamp.
// Names are unique within one type only, ignoring a..z case. A name that is blank after trimming,
// or longer than 35 characters, is refused.
TEST_F(StandardStore, NamesAreTrimmedAndUniqueWithinAType) {
  using R = group::TSaveResult;
  TStandard a = Typed(1, "  Zeta team ");
  ASSERT_EQ(group::SaveStandard(*db_, a), R::kSaved);
  EXPECT_EQ(a.Name, "Zeta team");
  EXPECT_NE(a.ID, TRecID{});
  EXPECT_EQ(a.Created, a.Changed);
  EXPECT_NE(a.Created, TStamp{});

  TStandard dup = Typed(1, "ZETA TEAM");
  EXPECT_EQ(group::SaveStandard(*db_, dup), R::kDuplicate);
  TStandard otherType = Typed(2, "zeta team");
  EXPECT_EQ(group::SaveStandard(*db_, otherType), R::kSaved);
  // Only a..z are folded.
  TStandard umlaut = Typed(1, "\xC4rzte");  // "Ärzte" in 1252
  ASSERT_EQ(group::SaveStandard(*db_, umlaut), R::kSaved);
  TStandard umlautLower = Typed(1, "\xE4rzte");
  // The lower-case form of the high-byte letter is a different name, so both names save.
  EXPECT_EQ(group::SaveStandard(*db_, umlautLower), R::kSaved);

  for (const std::string& bad : {std::string("   "), std::string(36, 'x')}) {
    TStandard s = Typed(1, bad);
    EXPECT_EQ(group::SaveStandard(*db_, s), R::kBadName) << bad;
  }
  TStandard longest = Typed(1, std::string(35, 'y'));
  EXPECT_EQ(group::SaveStandard(*db_, longest), R::kSaved);

  // Renaming to its own name (in another case) is accepted; to another's is not.
  TStandard renamed = *group::LoadStandard(*db_, a.ID);
  renamed.Name = "zeta TEAM";
  EXPECT_EQ(group::SaveStandard(*db_, renamed), R::kSaved);
  EXPECT_EQ(group::LoadStandard(*db_, a.ID)->Name, "zeta TEAM");
  renamed.Name = std::string(35, 'Y');
  EXPECT_EQ(group::SaveStandard(*db_, renamed), R::kDuplicate);

  // Listing by type, in name order.
  std::vector<std::string> names;
  // ListStandards with a type returns that type's standards in name order, with the ASCII names
  // before the high-byte ones. Without a type it returns all five saved.
  for (const TStandard& s : group::ListStandards(*db_, 1)) names.push_back(s.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{std::string(35, 'y'), "zeta TEAM", "\xC4rzte", "\xE4rzte"}));
  EXPECT_EQ(group::ListStandards(*db_, 2).size(), 1u);
  EXPECT_EQ(group::ListStandards(*db_).size(), 5u);
  EXPECT_EQ(group::LoadStandard(*db_, a.ID)->Series[0][0], 115);

  // Deleting.
  EXPECT_TRUE(group::DeleteStandard(*db_, a.ID));
  EXPECT_FALSE(group::DeleteStandard(*db_, a.ID));
  EXPECT_FALSE(group::LoadStandard(*db_, a.ID));
  TStandard gone = renamed;
  gone.Name = "Gone";
  EXPECT_EQ(group::SaveStandard(*db_, gone), R::kNotFound);
}

// A sales standard prints nine head lines: name, type, program with the title passed in, value
// origin, source count and names, the two stamps, and a blank. A column header and one line per
// row follow, twelve rows for this type. Changed prints blank here, where it was never set.
TEST(StandardReport, LinesInTheirFormats) {
  const group::TStdTexts texts = group::DefaultStdTexts();
  TStandard s;
  s.Type = group::kStdSales;
  s.Name = "Typed sales";
  s.Flags = group::kStdFlagBuilt | group::kStdFlagTyped;
  s.Program = 52;
  s.Sources = {{1, 1}};
  s.Created = {739617, 3661};
  s.Series[0][0] = 115;
  s.Series[1][0] = 499;
  // Row 12 holds 1000 hundredths, which the last line prints as 10.00.
  s.Series[0][11] = 1000;
  const std::vector<std::string> lines =
      group::StandardReportLines(s, texts, "", "Sales Style Report", {"Doe, Jo"});
  const std::vector<std::string> head = {
      "Name                          Typed sales", "Type                          2",
      "Program                       52 Sales Style Report",
      "Values                        averaged from selected records, typed in",
      "Source records                1", "Source records                Doe, Jo",
      "Created                       2026-01-01 01:01:01", "Changed                       ", "",
      "                                    Basic style Adapted style",
      // "%-31s %15.2f %12.2f"
      "Finding prospects" + std::string(14 + 1 + 11, ' ') + "1.15" + std::string(1 + 8, ' ') +
          "4.99",
      "Opening the conversation" + std::string(7 + 1 + 11, ' ') + "0.00" + std::string(1 + 8, ' ') +
          "0.00"};
  ASSERT_GE(lines.size(), head.size() + 10);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  EXPECT_EQ(lines.back(), "Coping with rejection" + std::string(10 + 1 + 10, ' ') + "10.00" +
                              std::string(1 + 8, ' ') + "0.00");
  EXPECT_EQ(lines.size(), 9u + 1 + 12);

  TStandard k;
  k.Type = group::kStdSkills;
  k.Name = "Field";
  k.Program = 73;
  k.Skills[0] = {5, 10, 100, 0, 0, 0, 7};
  // Only as many columns print as letters are given, three here, though each row holds seven
  // values.
  const std::vector<std::string> skill = group::StandardReportLines(k, texts, "PFQ", "", {});
  // A label longer than its column has a line of its own above its numbers.
  const std::size_t header = skill.size() - 7;
  // Column letters are right-aligned in four-character fields after 24 spaces, while number lines
  // start after a 25-column label field.
  EXPECT_EQ(skill[header], std::string(24, ' ') + "   P   F   Q");
  EXPECT_EQ(skill[header + 1], "Best answer ranked first (percent)");
  EXPECT_EQ(skill[header + 2], std::string(25, ' ') + "   5  10 100");
  // Rows 2 and 3 were never set and print as zeros; the row 3 numbers are the seventh line from
  // the header.
  EXPECT_EQ(skill[header + 6], std::string(25, ' ') + "   0   0   0");
  group::TStdTexts shortRows = texts;
  shortRows.SkillRows = {"First", "Second", "Third"};
  // Labels that fit share their numbers' line, padded to 25 columns, so the three rows take the
  // last three lines.
  const std::vector<std::string> fitting = group::StandardReportLines(k, shortRows, "PF", "", {});
  EXPECT_EQ(fitting[fitting.size() - 3], "First" + std::string(20, ' ') + "   5  10");
}

}  // namespace
