/*
 * Implements the `record show` and `record seal` verbs on a record image file of kRecImageSize
 * bytes. Show reads the image through ReadImage and prints its header fields, checksum state and
 * raw block bytes as JSON. For a respondent record it then looks the program up in the installed
 * catalogue and picks a layout set with LayoutSetOf; that one set number decides which
 * environment-form, "scores" and "derived" sections appear, so all three section writers must
 * agree on the set-to-instrument mapping. Seal reads the image, accepts only respondent records,
 * stores a fresh checksum and replaces the file atomically. RecordCommands exposes both verbs as a
 * table.
 */
#include "app/cli/RecordCommands.h"

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/ProgramCommands.h"
#include "config/ConfigU.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/OsError.h"
#include "records/CrcU.h"
#include "records/DerivedFeatures.h"
#include "records/DerivedHAB.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"

namespace cli {

namespace {

// Upper bound, exclusive, for a stamp's second-of-day; IsoText rejects anything at or beyond it.
constexpr int32_t kSecondsPerDay = 86400;

// The image in `path`, or nullopt after one error line on `err`. A file larger
// than an image is refused before it is read, so a device or a huge file
// costs nothing.
std::optional<TRecImage> ReadImage(const std::string& path, std::ostream& err) {
  std::string bytes;
  try {
    // The size limit is passed to ReadInputFile; any EUsage it throws (missing file, too large,
    // unreadable) becomes a single error line and nullopt rather than an exception.
    bytes = ReadInputFile(path, kRecImageSize);
  } catch (const EUsage& e) {
    PrintError(err, e.what());
    return std::nullopt;
  }
  // FromBytes yields nullopt when the bytes are not a whole image, for example a short file; the
  // message then reports the actual byte count against the expected size.
  std::optional<TRecImage> image = TRecImage::FromBytes(bytes);
  if (!image) {
    PrintError(err, path + ": not a record image (" + std::to_string(bytes.size()) +
                        " bytes, expected " + std::to_string(kRecImageSize) + ")");
  }
  return image;
}

// Returns an empty string for a stamp whose day is outside 1..kMaxDayOrdinal or whose second is
// outside 0..86399, so a damaged stamp still prints its raw numbers with an empty "iso". Example:
// Second 45296 gives 45296/3600 = 12, 45296/60 % 60 = 34, 45296 % 60 = 56, so the time part is
// 12:34:56.
std::string IsoText(const TStamp& stamp) {
  if (stamp.Day < 1 || stamp.Day > platform::kMaxDayOrdinal || stamp.Second < 0 ||
      stamp.Second >= kSecondsPerDay) {
    return "";
  }
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(stamp.Day, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                stamp.Second / 3600, stamp.Second / 60 % 60, stamp.Second % 60);
  return text;
}

// Prints both the stored day ordinal and second and their ISO form, so a reader can see the raw
// values even when "iso" is empty.
void WriteStamp(TJsonWriter& json, std::string_view key, const TStamp& stamp) {
  json.Key(key);
  json.BeginObject(/*inlineLayout=*/true);
  json.Key("day");
  json.Number(stamp.Day);
  json.Key("second");
  json.Number(stamp.Second);
  json.Key("iso");
  json.String(IsoText(stamp));
  json.EndObject();
}

// Converts the UTF-16 units stored from `offset` within `capacity` units into UTF-8 for the JSON
// string.
void WriteText(TJsonWriter& json, std::string_view key, const TRecImage& image, std::size_t offset,
               std::size_t capacity) {
  json.Key(key);
  json.String(platform::Utf16ToUtf8(image.TextUnits(offset, capacity)));
}

// Byte 1 prints as "M" and 0 as "F"; any other value prints as its decimal text, for example 7 as
// "7", so an unexpected byte stays visible.
std::string SexText(uint8_t sex) {
  if (sex == 1) return "M";
  if (sex == 0) return "F";
  return std::to_string(sex);
}

// Set 3: the form kind and, for kinds 3..9, the person or environment the
// environment is compared with.
void WriteEnvironmentForm(TJsonWriter& json, const TRecImage& image, int set) {
  // The form kind is read only for set 3; every other set reports kind 0 without touching the
  // image.
  const int kind = set == 3 ? image.I16(BlockOffset::kHABSubject) : 0;
  json.Key("environment_form_kind");
  json.Number(kind);
  json.Key("compared");
  // "compared" is null unless the set is 3 and the kind is 3 to 9, so kinds 1 and 2 and all other
  // sets print null.
  if (set != 3 || kind < 3 || kind > 9) {
    json.Null();
    return;
  }
  json.BeginObject();
  // The capacities passed here (15, 20, 35, 35 units) are the fixed field widths of the compared
  // person in the block.
  WriteText(json, "first", image, BlockOffset::kComparedFirstName, 15);
  WriteText(json, "last", image, BlockOffset::kComparedLastName, 20);
  WriteText(json, "company", image, BlockOffset::kComparedCompany, 35);
  WriteText(json, "position", image, BlockOffset::kComparedPosition, 35);
  json.Key("sex");
  json.String(SexText(image.U8(BlockOffset::kComparedSex)));
  // Kinds 5, 6, 8 and 9 store eight counts at one offset; kinds 3, 4 and 7 store four totals at
  // another, and the JSON key names which one was read.
  const bool counts = kind == 5 || kind == 6 || kind == 8 || kind == 9;
  json.Key(counts ? "counts" : "totals");
  json.BeginArray();
  const size_t at = counts ? BlockOffset::kComparedCounts : BlockOffset::kComparedTotals;
  for (size_t i = 0; i < (counts ? 8u : 4u); ++i) json.Number(image.U8(at + i));
  json.EndArray();
  json.EndObject();
}

// ------------------------------------------------------------------- scores

template <typename T, std::size_t N>
void WriteNumbers(TJsonWriter& json, std::string_view key, const std::array<T, N>& values) {
  // Each element is widened to int64_t so byte-sized arrays print as numbers.
  json.Key(key);
  json.BeginArray();
  for (const T v : values) json.Number(static_cast<int64_t>(v));
  json.EndArray();
}

// Positions outside their table (damaged counts) print as null.
void WritePositions(TJsonWriter& json, std::string_view key,
                    const std::array<std::optional<int>, 4>& values) {
  json.Key(key);
  json.BeginArray();
  for (const std::optional<int>& v : values) {
    if (v) {
      json.Number(static_cast<int64_t>(*v));
    } else {
      json.Null();
    }
  }
  json.EndArray();
}

// The stored most and least counts are printed as read; the graphs, segments and positions are
// computed from them by Disc::Compute each time.
void WriteORB(TJsonWriter& json, const TRecImage& image) {
  const TORBScores counts = TInstrumentBlock::StoredORBScores(image);
  const Disc::TDiscValues v = Disc::Compute(counts);
  json.Key("ORB");
  json.BeginObject();
  WriteNumbers(json, "most", counts.Most);
  WriteNumbers(json, "least", counts.Least);
  WriteNumbers(json, "graph1", v.Graph1);
  WriteNumbers(json, "graph2", v.Graph2);
  WriteNumbers(json, "graph3", v.Graph3);
  WriteNumbers(json, "segment1", v.Segment1);
  WriteNumbers(json, "segment2", v.Segment2);
  WritePositions(json, "position1", v.Position1);
  WritePositions(json, "position2", v.Position2);
  WritePositions(json, "position3", v.Position3);
  json.EndObject();
}

// The "selected" key is written only when a value is passed; set 3 passes nullopt, set 5 passes
// whether the stored flag byte equals 1.
void WriteHAB(TJsonWriter& json, std::string_view key, const TRecImage& image, std::size_t offset,
              std::optional<bool> selected) {
  json.Key(key);
  json.BeginObject(/*inlineLayout=*/true);
  WriteNumbers(json, "totals", TInstrumentBlock::StoredHABTotals(image, offset));
  if (selected) {
    json.Key("selected");
    json.Bool(*selected);
  }
  json.EndObject();
}

// The four sales-category bytes are read straight from the image; the results are printed row by
// row, each row as its own array.
void WriteTEK(TJsonWriter& json, const TRecImage& image) {
  const TTEKResults results = TInstrumentBlock::StoredTEKResults(image);
  json.Key("TEK");
  json.BeginObject();
  json.Key("sales_categories");
  json.BeginArray();
  for (std::size_t i = 0; i < 4; ++i) json.Number(image.U8(BlockOffset::kTEKCategories + i));
  json.EndArray();
  json.Key("results");
  json.BeginArray();
  for (const auto& row : results.Rows) {
    json.BeginArray();
    for (const uint8_t v : row) json.Number(static_cast<int64_t>(v));
    json.EndArray();
  }
  json.EndArray();
  json.EndObject();
}

// The twelve stored GAM1 values are split in order into three groups of four: 0-3 response, 4-7
// basic, 8-11 combined.
void WriteGAM1(TJsonWriter& json, const TRecImage& image) {
  const TGAM1Results r = TInstrumentBlock::StoredGAM1Results(image);
  json.Key("GAM1");
  json.BeginObject();
  WriteNumbers(json, "response", std::array<uint8_t, 4>{r[0], r[1], r[2], r[3]});
  WriteNumbers(json, "basic", std::array<uint8_t, 4>{r[4], r[5], r[6], r[7]});
  WriteNumbers(json, "combined", std::array<uint8_t, 4>{r[8], r[9], r[10], r[11]});
  json.EndObject();
}

// The AXIO data is reached by reading the image into an instrument block built for set 14, the set
// LayoutSetOf gives block type 8.
void WriteAXIO(TJsonWriter& json, const TRecImage& image) {
  TInstrumentBlock block(14);
  block.Read(image);
  const TScoreAxioInst& axio = *block.AXIO();
  json.Key("AXIO");
  json.BeginObject();
  json.Key("ranks");
  json.BeginArray();
  // Profiles and statements are numbered from 1, matching the accessors of the AXIO instrument.
  for (int p = 1; p <= kAxioProfiles; ++p) {
    json.BeginArray();
    for (int i = 1; i <= kAxioStatements; ++i)
      json.Number(static_cast<int64_t>(axio.GetAnswer(p, i)));
    json.EndArray();
  }
  json.EndArray();
  json.Key("profile_scores");
  json.BeginArray();
  for (int p = 1; p <= kAxioProfiles; ++p) json.Number(static_cast<int64_t>(axio.ProfileScore(p)));
  json.EndArray();
  json.Key("consistent");
  json.BeginArray();
  for (int p = 1; p <= kAxioProfiles; ++p) {
    // A profile counts as consistent only when its items are complete and the consistency check
    // also passes.
    json.Bool(axio.ItemComplete(p) && axio.ProfileConsistent(p));
  }
  json.EndArray();
  json.EndObject();
}

// What the installed catalogue says about the record's program: its
// instrument set (0 when there is no installation or no such program) and
// its classification options "P14" and "P15" (the defaults of a program file
// without them when the program is unknown).
struct TCatalogueEntry {
  int Set = 0;
  // The option defaults come from a default-constructed TProgInfo, so an unknown program is
  // classified as a program file lacking P14 and P15 would be.
  bool ClassifyOption1 = TProgInfo().ClassifyOption1;
  bool ClassifyOption2 = TProgInfo().ClassifyOption2;
};

TCatalogueEntry CatalogueEntryOf(int16_t progNo) {
  TCatalogueEntry entry;
  try {
    // The settings are built from the process configuration, but Argv is cut down to the
    // executable path so this verb's own arguments are not parsed as settings options.
    TConfigSource source = TConfigSource::FromProcess(0, nullptr);
    source.Argv = {source.ExePath};
    TSettings settings(source, CatalogueHooks());
    // No registered list or no matching program leaves the defaults: set 0 and the default
    // options.
    if (const TProgList* list = RegisteredProgramList(settings)) {
      if (const TProgInfo* program = list->Find(progNo)) {
        entry.Set = program->InstrumentSet;
        entry.ClassifyOption1 = program->ClassifyOption1;
        entry.ClassifyOption2 = program->ClassifyOption2;
      }
    }
  } catch (const std::exception&) {
    // No usable installation: the block type decides alone.
  }
  return entry;
}

// The set whose layout the record is read by: the catalogue's set when its
// block type is the stored one; otherwise the block type alone, where block
// type 1 reads as set 6 (the counts and the values totals; ORB4 stores the
// same counts) and block type 7 as set 12 (GAM1 and the values totals).
int LayoutSetOf(const TRecImage& image, int catalogueSet) {
  // The catalogue's set wins only when its block type matches the one stored in the image; a
  // record whose stored block type disagrees with its program is read by its block type instead.
  // Block types not listed below, such as 4 or above 8, give set 0, so no score or derived section
  // is written.
  if (catalogueSet != 0 && BlockTypeForInstrumentSet(catalogueSet) == image.BlockType()) {
    return catalogueSet;
  }
  switch (image.BlockType()) {
    case 1:
      return 6;
    case 2:
      return 3;
    case 3:
      return 4;
    case 5:
      return 7;
    case 6:
      return 5;
    case 7:
      return 12;
    case 8:
      return 14;
    default:
      return 0;
  }
}

// A set can select several sections: set 6 writes ORB and RHO, set 12 RHO and GAM1, set 5 ORB and
// both HAB blocks. Set 0 writes an empty object.
void WriteScores(TJsonWriter& json, const TRecImage& image, int set) {
  json.Key("scores");
  json.BeginObject();
  // These set lists must match the ones in WriteDerived, or a section would appear in "scores"
  // without its derived indices.
  if (set == 1 || set == 5 || set == 6 || set == 7 || set == 8 || set == 9) WriteORB(json, image);
  if (set == 2 || set == 6 || set == 9 || set == 12 || set == 13) {
    json.Key("RHO");
    json.BeginObject(/*inlineLayout=*/true);
    WriteNumbers(json, "totals", TInstrumentBlock::StoredRHOTotals(image, set));
    json.EndObject();
  }
  if (set == 3) WriteHAB(json, "HAB", image, BlockOffset::kHABScores, std::nullopt);
  if (set == 5) {
    WriteHAB(json, "HAB_present", image, BlockOffset::kHABPresentScores,
             image.U8(BlockOffset::kHABPresentSelected) == 1);
    WriteHAB(json, "HAB_ideal", image, BlockOffset::kHABIdealScores,
             image.U8(BlockOffset::kHABIdealSelected) == 1);
  }
  if (set == 4) WriteTEK(json, image);
  if (set == 11 || set == 12 || set == 13) WriteGAM1(json, image);
  if (set == 14) WriteAXIO(json, image);
  json.EndObject();
}

// ------------------------------------------------------------------ derived

void WriteReals(TJsonWriter& json, std::string_view key, std::span<const double> values) {
  // Each value goes through Real, so fractional indices keep their fraction.
  json.Key(key);
  json.BeginArray();
  for (const double v : values) json.Real(v);
  json.EndArray();
}

void WriteStyle(TJsonWriter& json, std::string_view key, const Derived::TGraphBlock& block) {
  json.Key(key);
  // An unavailable classification prints as null rather than an object of zeros.
  if (!block.Available) {
    json.Null();
    return;
  }
  json.BeginObject(/*inlineLayout=*/true);
  json.Key("primary");
  json.Number(block.Primary);
  json.Key("secondary");
  json.Number(block.Secondary);
  json.Key("top_above");
  json.Number(block.TopAbove);
  json.Key("top_overall");
  json.Number(block.TopOverall);
  json.EndObject();
}

// A graph's plotting positions, or nullopt when one is off its table.
std::optional<std::array<int, 4>> GraphPositions(const std::array<std::optional<int>, 4>& p) {
  // All four positions must be present; a single off-table position makes the whole graph unusable
  // for the wheel and job indicators.
  std::array<int, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!p[i]) return std::nullopt;
    out[i] = *p[i];
  }
  return out;
}

void WriteWheel(TJsonWriter& json, std::string_view key, std::optional<int> position,
                bool withSector) {
  json.Key(key);
  if (!position) {
    json.Null();
    return;
  }
  json.BeginObject(/*inlineLayout=*/true);
  json.Key("position");
  json.Number(*position);
  // Only the 60-position wheel has sectors, so the 48-position wheel passes false.
  if (withSector) {
    json.Key("sector");
    json.Number(Derived::Sector(*position));
  }
  json.EndObject();
}

void WriteFeatures(TJsonWriter& json, std::string_view key, const std::array<int, 4>& counts,
                   int graph) {
  json.Key(key);
  // Both feature lists are computed unhalved; if either cannot be computed the whole entry is
  // null.
  const auto specific = Derived::SpecificFeatures(counts, graph, /*halve=*/false);
  const auto general = Derived::GeneralFeatures(counts, graph, /*halve=*/false);
  if (!specific || !general) {
    json.Null();
    return;
  }
  json.BeginObject(/*inlineLayout=*/true);
  WriteReals(json, "specific", *specific);
  WriteReals(json, "general", *general);
  json.EndObject();
}

void WriteDerivedORB(TJsonWriter& json, const TRecImage& image, const TCatalogueEntry& catalogue) {
  const TORBScores counts = TInstrumentBlock::StoredORBScores(image);
  const Disc::TDiscValues v = Disc::Compute(counts);
  const auto blocks =
      Derived::ClassifyAll(counts, catalogue.ClassifyOption1, catalogue.ClassifyOption2);
  WriteStyle(json, "style1", blocks[0]);
  WriteStyle(json, "style2", blocks[1]);
  WriteStyle(json, "style3", blocks[2]);
  const auto positions1 = GraphPositions(v.Position1);
  const auto positions2 = GraphPositions(v.Position2);
  // Applies the given wheel lookup only when the graph's positions are all on the table; otherwise
  // the wheel prints as null.
  const auto wheel = [](const auto& positions, int (*lookup)(const std::array<int, 4>&)) {
    return positions ? std::optional<int>(lookup(*positions)) : std::nullopt;
  };
  WriteWheel(json, "wheel1", wheel(positions1, &Derived::WheelPosition60), true);
  WriteWheel(json, "wheel2", wheel(positions2, &Derived::WheelPosition60), true);
  WriteWheel(json, "wheel48_1", wheel(positions1, &Derived::WheelPosition48), false);
  WriteWheel(json, "wheel48_2", wheel(positions2, &Derived::WheelPosition48), false);
  WriteFeatures(json, "features1", v.Graph1, 1);
  WriteFeatures(json, "features2", v.Graph2, 2);
  // The job indicators describe the natural style: graph II.
  json.Key("job_indicators");
  if (positions2) {
    const Derived::TJobIndicators jobs = Derived::JobIndicators(*positions2);
    json.BeginArray();
    for (const double j : jobs) json.Real(j);
    json.EndArray();
  } else {
    json.Null();
  }
}

void WriteDerivedRHO(TJsonWriter& json, const TRecImage& image, int set) {
  const TRHOTotals stored = TInstrumentBlock::StoredRHOTotals(image, set);
  // The stored totals are copied into an int array of six, the form ValuesResults and ValuesZone
  // take.
  std::array<int, 6> totals{};
  for (std::size_t i = 0; i < 6; ++i) totals[i] = stored[i];
  const Derived::TValuesResults r = Derived::ValuesResults(totals);
  WriteNumbers(json, "values_rank", r.Rank);
  WriteNumbers(json, "values_level", r.Level);
  json.Key("values_zone");
  json.BeginArray();
  for (int d = 1; d <= 6; ++d) {
    // Dimensions are numbered 1 to 6 while the totals are indexed from 0, hence d - 1.
    const auto zone = Derived::ValuesZone(d, totals[static_cast<std::size_t>(d - 1)]);
    json.BeginArray();
    json.Number(zone->Zone);
    json.Number(zone->Remainder);
    json.EndArray();
  }
  json.EndArray();
}

void WriteDerivedHAB(TJsonWriter& json, std::string_view key, const TRecImage& image,
                     std::size_t offset) {
  json.Key(key);
  // HABPositions gives nothing for totals it cannot place, and the entry then prints as null.
  const auto r = Derived::HABPositions(TInstrumentBlock::StoredHABTotals(image, offset));
  if (!r) {
    json.Null();
    return;
  }
  json.BeginObject(/*inlineLayout=*/true);
  WriteNumbers(json, "position", r->Position);
  json.Key("dominant");
  json.Number(r->Dominant);
  json.EndObject();
}

void WriteDerived(TJsonWriter& json, const TRecImage& image, int set,
                  const TCatalogueEntry& catalogue) {
  // Uses the same set lists as WriteScores so each derived section sits beside its scores; HAB
  // derives for sets 3 and 5 only.
  json.Key("derived");
  json.BeginObject();
  if (set == 1 || set == 5 || set == 6 || set == 7 || set == 8 || set == 9) {
    WriteDerivedORB(json, image, catalogue);
  }
  if (set == 2 || set == 6 || set == 9 || set == 12 || set == 13) WriteDerivedRHO(json, image, set);
  if (set == 3) WriteDerivedHAB(json, "hab", image, BlockOffset::kHABScores);
  if (set == 5) {
    WriteDerivedHAB(json, "hab_present", image, BlockOffset::kHABPresentScores);
    WriteDerivedHAB(json, "hab_ideal", image, BlockOffset::kHABIdealScores);
  }
  json.EndObject();
}

int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The command table declares exactly one argument, so args[0] is the file path.
  const std::optional<TRecImage> read = ReadImage(args[0], err);
  // A read failure has already printed its error, so only the exit code is returned here.
  if (!read) return kExitUsage;
  const TRecImage& image = *read;

  TJsonWriter json(out);
  json.BeginObject();
  json.Key("kind");
  json.Number(image.Kind());
  json.Key("recid");
  json.String(image.RecID().KeyText());
  json.Key("prog_no");
  json.Number(image.ProgNo());
  WriteText(json, "first_name", image, RecOffset::kFirstName, RecCapacity::kFirstName);
  WriteText(json, "last_name", image, RecOffset::kLastName, RecCapacity::kLastName);
  WriteText(json, "company", image, RecOffset::kCompany, RecCapacity::kCompany);
  WriteText(json, "position", image, RecOffset::kPosition, RecCapacity::kPosition);
  json.Key("sex");
  json.String(SexText(image.Sex()));
  json.Key("company_no");
  json.Number(image.CompanyNo());
  json.Key("dept_no");
  json.Number(image.DeptNo());
  WriteText(json, "search_codes", image, RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  json.Key("seeds");
  json.BeginArray();
  for (int i = 0; i < kSeedCount; ++i) json.Number(image.Seed(i));
  json.EndArray();
  WriteStamp(json, "created", image.DateTime());
  WriteStamp(json, "last_edited", image.LastEdited());
  json.Key("status");
  json.Number(image.Status());
  json.Key("block_type");
  json.Number(image.BlockType());
  json.Key("creator");
  json.String(image.Creator().KeyText());
  json.Key("tag_id");
  json.String(image.TagID().KeyText());
  // Stored and recomputed checksums are both printed, with "valid" from VerifyRecord, so a
  // mismatch is visible without sealing.
  json.Key("crc_stored");
  json.Number(image.CRC());
  json.Key("crc_computed");
  json.Number(CrcU::ComputeChecksum(image));
  json.Key("valid");
  json.Bool(CrcU::VerifyRecord(image));
  json.Key("block");
  json.BeginArray();
  // Dumps every byte from the block offset to the end of the image, whatever the layout set.
  for (std::size_t i = RecOffset::kBlock; i < kRecImageSize; ++i) json.Number(image.U8(i));
  json.EndArray();
  // The catalogue is consulted only for respondent records; any other kind gets set 0 and so
  // prints kind 0, a null "compared" and empty "scores" and "derived".
  const TCatalogueEntry catalogue =
      image.Kind() == kKindRespondent ? CatalogueEntryOf(image.ProgNo()) : TCatalogueEntry{};
  const int catalogueSet = catalogue.Set;
  const int set = image.Kind() == kKindRespondent ? LayoutSetOf(image, catalogueSet) : 0;
  // The catalogue's set is printed, not the layout set, so a record can show 0 here and still show
  // scores chosen by its block type.
  json.Key("instrument_set");
  json.Number(catalogueSet);
  WriteEnvironmentForm(json, image, set);
  WriteScores(json, image, set);
  WriteDerived(json, image, set, catalogue);
  json.EndObject();
  json.Finish();
  return kExitOk;
}

// Writes nothing to `out`; success is the exit code and the rewritten file.
int Seal(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  const std::string& path = args[0];
  std::optional<TRecImage> image = ReadImage(path, err);
  if (!image) return kExitUsage;
  // Only respondent records are sealed; other kinds are refused before the file is touched.
  if (image->Kind() != kKindRespondent) {
    PrintError(err, path + ": record kind " + std::to_string(image->Kind()) +
                        " is not a respondent record (kind 1)");
    return kExitUsage;
  }
  // The image is sealed in memory and then written back through an atomic replace, so a failed
  // write leaves the old file intact.
  CrcU::SealRecord(*image);
  platform::WriteFileAtomic(path, image->ToBytes());
  return kExitOk;
}

// Help text for `record show`, describing the layout of every key Show and its section writers
// produce; it has to be kept in step with them by hand.
constexpr std::string_view kShowSummary =
    "print a 1024-byte record image as JSON, with \"scores\" by questionnaire:\n"
    "      ORB   most, least, graph1, graph2, graph3, segment1, segment2, position1,\n"
    "            position2, position3: four numbers each, D I S C (null: off the graph)\n"
    "      RHO   totals: The. Uti. Aes. Soc. Ind. Tra.\n"
    "      HAB   totals: D I S C (set 5: HAB_present, HAB_ideal, each with selected)\n"
    "      TEK   sales_categories: years, income, product, compensation; results:\n"
    "            7 rows of 8 (rows 1-3 percentages, 4-7 counts; column MAXCATS+1 sums)\n"
    "      GAM1  response, basic, combined: D I S C\n"
    "      AXIO  ranks (4 profiles of 18), profile_scores, consistent\n"
    "    \"instrument_set\" is the program's set from the installed catalogue (0: unknown)\n"
    "    \"environment_form_kind\": set 3's form kind (1 job, 2 a person's perception,\n"
    "    3-9 compared; 0 for other sets); \"compared\": null, or the compared person or\n"
    "    position (first, last, company, position, sex) with counts (kinds 5, 6, 8, 9:\n"
    "    most D I S C, least D I S C) or totals (kinds 3, 4, 7: D I S C)\n"
    "    \"derived\" holds the indices derived from those scores (null: not available,\n"
    "    as for counts off the graph or an environment not answered):\n"
    "      ORB   style1, style2, style3: the classification of graphs I, II, III as\n"
    "            primary, secondary, top_above, top_overall, each a slot 1-8: 1-4 D I S C\n"
    "            above the midline, 5-8 D I S C below it (the program's P14 decides\n"
    "            for graph I, P15 for graphs II and III)\n"
    "            wheel1, wheel2: graph I and II on the 60-position wheel, position\n"
    "            1-60 (0: none, every factor or none at 50 or above) and sector 1-8\n"
    "            (0 with position 0): 1 CONDUCTOR 2 PERSUADER 3 PROMOTER 4 RELATER\n"
    "            5 SUPPORTER 6 COORDINATOR 7 ANALYZER 8 IMPLEMENTOR\n"
    "            wheel48_1, wheel48_2: position 0-48 on the 48-position wheel\n"
    "            features1, features2: graph I and II feature indices, specific (12)\n"
    "            and general (17), each 1-10, not halved\n"
    "            job_indicators: 8 values 1-10 from graph II's positions\n"
    "      RHO   values_rank (1 highest), values_level (1-4), values_zone ([zone 1-5,\n"
    "            remainder], zone 1 extreme high): per total, The. Uti. Aes. Soc. Ind. Tra.\n"
    "      HAB   hab (set 5: hab_present, hab_ideal): position (0-100 per D I S C;\n"
    "            100 for a total of 14) and dominant (0 none, 1-4 D I S C)";

// Each entry gives the verb, its argument name, its help text, one required argument and its
// handler.
constexpr TCommand kCommands[] = {
    {"record show", "FILE", kShowSummary, 1, &Show},
    {"record seal", "FILE", "compute and store a respondent record's checksum", 1, &Seal},
};

}  // namespace

// Returns a view of the static table; the entries live for the whole program.
std::span<const TCommand> RecordCommands() {
  return kCommands;
}

}  // namespace cli
