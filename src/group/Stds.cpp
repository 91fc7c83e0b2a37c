/*
 * Keeps standards: stored records holding either two series of averaged feature values or a matrix
 * of skill percentages. BuildStandard counts a group of respondent records into a new TStandard,
 * and reports each record it leaves out with a reason. FromImage and ToImage map a standard to and
 * from the fixed offsets of a record image. SaveStandard, ListStandards, LoadStandard and
 * DeleteStandard keep standards in the database. StandardReportLines lays a standard out as
 * fixed-pitch text, which TStdReport prints from a job that StdReportJobOf assembles.
 */
#include "group/Stds.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/LocU.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/PathResolver.h"
#include "records/DerivedFeatures.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "render/BasePrinter.h"
#include "store/VtaDB.h"

namespace group {

namespace {

// Records of programs 173 and 174 are counted into a skills standard only when their kTEKProg174
// byte is 1.
constexpr int32_t kDuoFirst = 173;
constexpr int32_t kDuoSecond = 174;

// Gives the byte offset of the index-th 16-bit entry after base; for example, index 3 lies at base
// + 6.
std::size_t At(std::size_t base, int index) {
  return base + 2 * static_cast<std::size_t>(index);
}

// snprintf returns the length the text would have had, so output longer than 511 characters is cut
// to fit the buffer. An encoding error gives an empty string.
std::string Format(const char* format, auto... values) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, values...);
  if (n < 0) return {};
  return std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Round half to even of numerator / denominator (denominator > 0).
int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  // C++ division truncates toward zero, so a negative remainder is moved up by one denominator to
  // get a floor quotient. For example, -5/2 gives q=-3 and r=1, which is an exact half with q odd,
  // so the result is -2. For 7/2, q=3 and r=1 give 4.
  int64_t q = numerator / denominator;
  int64_t r = numerator % denominator;
  if (r < 0) {
    r += denominator;
    --q;
  }
  if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
  return q;
}

// The quarter a fraction (in hundredths, 0..100) rounds to.
int64_t QuarterOfHundredths(int64_t hundredths) {
  // The cut points 12, 37, 62 and 87 split the hundredths into quarters: 37 gives one quarter and
  // 38 gives two. From 88 up, the result is 4, which is a full whole.
  if (hundredths <= 12) return 0;
  if (hundredths <= 37) return 1;
  if (hundredths <= 62) return 2;
  if (hundredths <= 87) return 3;
  return 4;
}

// Builds "Last, First" from the trimmed names, or whichever one is not blank. If both names are
// blank, the result is an empty string.
std::string RecordName(const TRecImage& image) {
  const std::string last = TrimmedName(image.LastName());
  const std::string first = TrimmedName(image.FirstName());
  if (last.empty()) return first;
  if (first.empty()) return last;
  return last + ", " + first;
}

TStamp NowStamp() {
  return TStamp::FromDateTime(platform::NowDateTime());
}

}  // namespace

// Instrument set 4 always means skills. A program with no FeatureIndex has no standard type (0).
// Programs 2 and 52 are sales, 9 and 59 are general, and every other program is specific.
int StandardTypeOf(const TProgInfo& program) {
  if (program.InstrumentSet == 4) return kStdSkills;
  if (!program.FeatureIndex) return 0;
  if (program.Number == 2 || program.Number == 52) return kStdSales;
  if (program.Number == 9 || program.Number == 59) return kStdGeneral;
  return kStdSpecific;
}

// An unknown type has 0 rows, and BuildStandard then returns an empty result.
int StandardRows(int type) {
  switch (type) {
    case kStdSpecific:
    case kStdSales:
      return 12;
    case kStdGeneral:
      return 17;
    case kStdSkills:
      return kStdSkillRows;
    default:
      return 0;
  }
}

// --- The record ---------------------------------------------------------------

std::optional<TStandard> TStandard::FromImage(const TRecImage& image) {
  // An image of another kind, or a type outside kStdSpecific..kStdSkills, gives no standard.
  if (image.Kind() != kKindStandard) return std::nullopt;
  TStandard s;
  s.Type = image.U16(StdOffset::kType);
  if (s.Type < kStdSpecific || s.Type > kStdSkills) return std::nullopt;
  s.ID = image.RecID();
  s.Name = image.Text(StdOffset::kName, kStdNameCapacity);
  s.Created = image.Stamp(StdOffset::kCreated);
  s.Changed = image.Stamp(StdOffset::kChanged);
  s.Flags = image.U16(StdOffset::kFlags);
  s.Program = image.I16(StdOffset::kProgram);
  // A count beyond the table is damage: no sources rather than a read past it.
  const int count = image.U16(StdOffset::kSourceCount);
  if (count <= kStdMaxSources) {
    for (int i = 0; i < count; ++i)
      s.Sources.push_back(image.ID(StdOffset::kSources + 8 * static_cast<std::size_t>(i)));
  }
  // The skills matrix is stored row-major, with entry r*kStdSkillCategories+c. The other types
  // read all kStdFeatureRowsMax rows of both series, however many rows the type itself uses.
  if (s.Type == kStdSkills) {
    for (int r = 0; r < kStdSkillRows; ++r)
      for (int c = 0; c < kStdSkillCategories; ++c)
        s.Skills[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
            image.I16(At(StdOffset::kSkills, kStdSkillCategories * r + c));
  } else {
    for (int r = 0; r < kStdFeatureRowsMax; ++r) {
      s.Series[0][static_cast<std::size_t>(r)] = image.I16(At(StdOffset::kSeries1, r));
      s.Series[1][static_cast<std::size_t>(r)] = image.I16(At(StdOffset::kSeries2, r));
    }
  }
  return s;
}

TRecImage TStandard::ToImage() const {
  TRecImage image;
  image.SetRecID(ID);
  image.SetKind(kKindStandard);
  image.SetText(StdOffset::kName, kStdNameCapacity, Name);
  image.SetStamp(StdOffset::kCreated, Created);
  image.SetStamp(StdOffset::kChanged, Changed);
  image.SetU16(StdOffset::kType, static_cast<uint16_t>(Type));
  image.SetU16(StdOffset::kFlags, Flags);
  image.SetI16(StdOffset::kProgram, static_cast<int16_t>(Program));
  // A source list longer than kStdMaxSources is not written; its count is stored as 0, so
  // FromImage reads it back as no sources.
  const bool recorded = Sources.size() <= static_cast<std::size_t>(kStdMaxSources);
  image.SetU16(StdOffset::kSourceCount, recorded ? static_cast<uint16_t>(Sources.size()) : 0);
  if (recorded) {
    for (std::size_t i = 0; i < Sources.size(); ++i)
      image.SetID(StdOffset::kSources + 8 * i, Sources[i]);
  }
  // Only the table that belongs to the standard's type is written; the other table area is left
  // untouched.
  if (Type == kStdSkills) {
    for (int r = 0; r < kStdSkillRows; ++r)
      for (int c = 0; c < kStdSkillCategories; ++c)
        image.SetI16(At(StdOffset::kSkills, kStdSkillCategories * r + c),
                     Skills[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  } else {
    for (int r = 0; r < kStdFeatureRowsMax; ++r) {
      image.SetI16(At(StdOffset::kSeries1, r), Series[0][static_cast<std::size_t>(r)]);
      image.SetI16(At(StdOffset::kSeries2, r), Series[1][static_cast<std::size_t>(r)]);
    }
  }
  return image;
}

// --- Values -------------------------------------------------------------------

int64_t QuarterOf(int64_t numerator, int64_t denominator) {
  // Returns numerator/denominator rounded to the nearest quarter, counted in quarters; any
  // non-positive input gives 0. For example, 10/3 gives whole 3, rest 1 and hundredths
  // RoundHalfEven(100,3)=33, which is one quarter, so the result is 13 quarters (3.25).
  if (numerator <= 0 || denominator <= 0) return 0;
  const int64_t whole = numerator / denominator;
  const int64_t rest = numerator - whole * denominator;
  return 4 * whole + QuarterOfHundredths(RoundHalfEven(100 * rest, denominator));
}

double RoundToQuarter(double value) {
  // Zero, negative and NaN values all give 0. The rounding mode is forced to nearest for nearbyint
  // and then restored. For example, 2.38 has 38 hundredths, which is two quarters, so the result
  // is 2.5.
  if (!(value > 0)) return 0;
  const double whole = std::floor(value);
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const auto hundredths = static_cast<int64_t>(std::nearbyint((value - whole) * 100.0));
  std::fesetround(saved);
  return whole + static_cast<double>(QuarterOfHundredths(hundredths)) / 4.0;
}

// Reads a plain decimal as hundredths, with at most six whole digits and no sign. A comma counts
// as the point only when comma is set. Fraction digits after the second are dropped rather than
// rounded: "12.5" gives 1250, "3.456" gives 345, ".5" gives 50, and "5." gives 500.
std::optional<int32_t> ParseHundredths(std::string_view text, bool comma) {
  int32_t whole = 0;
  int wholeDigits = 0;
  int32_t fraction = 0;
  int fractionDigits = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.' || (comma && c == ',')) {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!point) {
        if (++wholeDigits > 6) return std::nullopt;
        whole = whole * 10 + (c - '0');
      } else if (++fractionDigits <= 2) {
        fraction = fraction * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // Text without any digit, such as "" or ".", is refused.
  if (wholeDigits + fractionDigits == 0) return std::nullopt;
  if (fractionDigits == 1) fraction *= 10;
  return whole * 100 + fraction;
}

// Skills values are percentages, so they are capped at 100; feature values are capped at 1000.
int32_t StandardValueMax(int type) {
  return type == kStdSkills ? 100 : 1000;
}

// --- Building -------------------------------------------------------------------

TBuildResult BuildStandard(int type, int32_t program, const std::vector<TRecImage>& records,
                           const TProgList& programs) {
  // Each record is either counted or added to LeftOut with a reason. Standard is set only when at
  // least one record was counted.
  TBuildResult result;
  const int rows = StandardRows(type);
  if (rows == 0) return result;
  // Sums in quarters (features) or in percent (results).
  std::array<std::array<int64_t, kStdFeatureRowsMax>, 2> featureSums{};
  std::array<std::array<int64_t, kStdSkillCategories>, kStdSkillRows> skillSums{};
  std::vector<TRecID> counted;

  for (const TRecImage& image : records) {
    // Records the record's ID, its name and the reason it was skipped.
    const auto leaveOut = [&](std::string reason) {
      result.LeftOut.push_back({image.RecID(), RecordName(image), std::move(reason)});
    };
    if (image.Kind() != kKindRespondent) {
      leaveOut("not a respondent record");
      continue;
    }
    const int32_t own = image.ProgNo();
    const int set = programs.InstrumentSetOf(own);
    // A skills standard takes only records of exactly its own program, and sums their stored
    // results at 1-based row and column.
    if (type == kStdSkills) {
      if (own != program) {
        leaveOut("a record of program " + std::to_string(own) + ", not of program " +
                 std::to_string(program));
        continue;
      }
      if ((own == kDuoFirst || own == kDuoSecond) && image.U8(BlockOffset::kTEKProg174) != 1) {
        leaveOut("not marked as one of the family of programs 173 and 174");
        continue;
      }
      const TTEKResults results = TInstrumentBlock::StoredTEKResults(image);
      for (int r = 0; r < kStdSkillRows; ++r)
        for (int c = 0; c < kStdSkillCategories; ++c)
          skillSums[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] +=
              results.At(r + 1, c + 1);
      counted.push_back(image.RecID());
      continue;
    }
    // Only instrument sets 1 and 5 through 9 give feature counts.
    if (set != 1 && (set < 5 || set > 9)) {
      leaveOut("program " + std::to_string(own) + " has no behavioural-style counts");
      continue;
    }
    const Disc::TDiscValues v = Disc::Compute(TInstrumentBlock::StoredORBScores(image));
    // Every position on both graphs must be found. The least series then comes from graph 2 and
    // the most series from graph 1, and a missing result on either side counts as damage.
    const bool onTables =
        std::all_of(v.Position1.begin(), v.Position1.end(), [](auto p) { return p.has_value(); }) &&
        std::all_of(v.Position2.begin(), v.Position2.end(), [](auto p) { return p.has_value(); });
    std::optional<std::vector<double>> least, most;
    if (onTables) {
      if (type == kStdGeneral) {
        const auto l = Derived::GeneralFeatures(v.Graph2, 2, false);
        const auto m = Derived::GeneralFeatures(v.Graph1, 1, false);
        if (l && m) {
          least.emplace(l->begin(), l->end());
          most.emplace(m->begin(), m->end());
        }
      } else {
        const auto l = Derived::SpecificFeatures(v.Graph2, 2, false);
        const auto m = Derived::SpecificFeatures(v.Graph1, 1, false);
        if (l && m) {
          least.emplace(l->begin(), l->end());
          most.emplace(m->begin(), m->end());
        }
      }
    }
    if (!least || !most) {
      leaveOut("its counts are off the plotting tables (a damaged record)");
      continue;
    }
    // Each feature is scaled to 400ths and counted in quarters. For example, 2.75 becomes 1100,
    // and QuarterOf(1100,400) gives 11.
    for (int r = 0; r < rows; ++r) {
      const auto i = static_cast<std::size_t>(r);
      // Values are means of four whole entries: exact in quarters.
      featureSums[0][i] += QuarterOf(static_cast<int64_t>(std::llround((*least)[i] * 400)), 400);
      featureSums[1][i] += QuarterOf(static_cast<int64_t>(std::llround((*most)[i] * 400)), 400);
    }
    counted.push_back(image.RecID());
  }

  // When no record was counted, there is no standard, and LeftOut says why.
  if (counted.empty()) return result;
  const auto count = static_cast<int64_t>(counted.size());
  TStandard s;
  s.Type = type;
  s.Program = program;
  s.Flags = kStdFlagBuilt;
  // The source list is kept only when it fits kStdMaxSources; otherwise the standard carries no
  // sources.
  if (counted.size() <= static_cast<std::size_t>(kStdMaxSources)) s.Sources = counted;
  // The added 0.05 pushes exact halves up. For example, a sum of 150 over 4 records gives
  // (3000+4)/80 = 37.55, which rounds to 38.
  if (type == kStdSkills) {
    for (std::size_t r = 0; r < kStdSkillRows; ++r)
      for (std::size_t c = 0; c < kStdSkillCategories; ++c)
        // round(sum / count + 0.05) = round((20 sum + count) / (20 count)).
        s.Skills[r][c] =
            static_cast<int16_t>(RoundHalfEven(20 * skillSums[r][c] + count, 20 * count));
  } else {
    // For example, 11 quarters over 2 records gives QuarterOf(11,8). Here the rest of 3 eighths is
    // 37.5 hundredths, which rounds half to even to 38, or two quarters. That makes 6 quarters,
    // stored as 150, which prints as 1.50.
    for (std::size_t series = 0; series < 2; ++series)
      for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
        // The average of the quarters, rounded to a quarter; x 100 = quarters x 25.
        s.Series[series][r] =
            static_cast<int16_t>(25 * QuarterOf(featureSums[series][r], 4 * count));
  }
  result.Standard = std::move(s);
  return result;
}

// --- Saving ---------------------------------------------------------------------

std::string TrimmedName(std::string_view name) {
  // Only spaces, tabs, CR and LF at the two ends are removed; inner blanks stay.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return std::string(name);
}

// An empty result means the name is acceptable. A name is refused if it is empty, longer than
// kStdNameCapacity, or holds a byte below 0x20.
std::string NameProblem(std::string_view trimmed) {
  if (trimmed.empty()) return "the name is empty";
  if (trimmed.size() > static_cast<std::size_t>(kStdNameCapacity))
    return "the name is longer than 35 characters";
  for (const char c : trimmed)
    if (static_cast<unsigned char>(c) < 0x20) return "the name holds a control character";
  return {};
}

// Only ASCII letters are folded to lower case; every other byte must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Type 0 lists standards of every type. Records that fail to load or convert are skipped.
std::vector<TStandard> ListStandards(store::TVtaDB& db, int type) {
  std::vector<TStandard> list;
  const std::unique_ptr<store::TVtaQuery> query = db.QueryByKey(store::kKeyStandard);
  TRecImage image;
  for (int32_t i = 0; i < query->Count(); ++i) {
    if (!query->GetRecord(i, image)) continue;
    std::optional<TStandard> s = TStandard::FromImage(image);
    if (s && (type == 0 || s->Type == type)) list.push_back(std::move(*s));
  }
  return list;
}

// Gives nothing when the ID is not found or its record is not a valid standard.
std::optional<TStandard> LoadStandard(store::TVtaDB& db, const TRecID& id) {
  int32_t position = 0;
  TRecImage image;
  if (!db.LoadByRecID(position, image, id)) return std::nullopt;
  return TStandard::FromImage(image);
}

// The name is trimmed in place before checking. A duplicate is another standard of the same type
// whose name matches ignoring ASCII case. A default ID means insert: Created and Changed are set
// and the new ID is taken from the inserted image. Otherwise the stored record must exist as a
// standard, and only Changed is renewed.
TSaveResult SaveStandard(store::TVtaDB& db, TStandard& standard) {
  standard.Name = TrimmedName(standard.Name);
  if (!NameProblem(standard.Name).empty()) return TSaveResult::kBadName;
  for (const TStandard& other : ListStandards(db, standard.Type))
    if (!(other.ID == standard.ID) && SameName(other.Name, standard.Name))
      return TSaveResult::kDuplicate;
  const TStamp now = NowStamp();
  if (standard.ID == TRecID{}) {
    standard.Created = now;
    standard.Changed = now;
    TRecImage image = standard.ToImage();
    int32_t position = 0;
    if (!db.InsertImage(position, image)) return TSaveResult::kFailed;
    standard.ID = image.RecID();
    return TSaveResult::kSaved;
  }
  int32_t position = 0;
  TRecImage stored;
  if (!db.LoadByRecID(position, stored, standard.ID) || stored.Kind() != kKindStandard)
    return TSaveResult::kNotFound;
  standard.Changed = now;
  if (!db.Update(position, standard.ToImage())) return TSaveResult::kFailed;
  return TSaveResult::kSaved;
}

// Refuses to delete a record that is not a standard.
bool DeleteStandard(store::TVtaDB& db, const TRecID& id) {
  int32_t position = 0;
  TRecImage image;
  if (!db.LoadByRecID(position, image, id) || image.Kind() != kKindStandard) return false;
  return db.Delete(position);
}

// --- Printing -----------------------------------------------------------------

TStdTexts DefaultStdTexts() {
  // Provides built-in English labels. The series headings, detail captions and made-by words stay
  // empty.
  TStdTexts t;
  t.SpecificLabels = {"Leading others",          "Making decisions",    "Solving problems",
                      "Planning and organizing", "Communicating",       "Persuading",
                      "Building relationships",  "Attention to detail", "Working under pressure",
                      "Following procedures",    "Adapting to change",  "Developing others"};
  t.SalesLabels = {"Finding prospects",   "Opening the conversation",
                   "Asking questions",    "Presenting solutions",
                   "Handling objections", "Closing the sale",
                   "Following up",        "Building rapport",
                   "Managing time",       "Serving accounts",
                   "Negotiating",         "Coping with rejection"};
  t.GeneralLabels = {"Assertiveness",   "Sociability",    "Patience",    "Precision",
                     "Independence",    "Enthusiasm",     "Steadiness",  "Caution",
                     "Competitiveness", "Optimism",       "Loyalty",     "Thoroughness",
                     "Directness",      "Persuasiveness", "Reliability", "Objectivity",
                     "Sense of urgency"};
  t.SkillRows = {"Best answer ranked first (percent)",
                 "Best or second-best answer ranked first (percent)",
                 "Poorest answer ranked last (percent)"};
  return t;
}

// The general labels are entries 12 to 28 of the same section whose first 12 entries are the
// specific labels.
TStdTexts StdTextsOf(const TLoc& loc) {
  TStdTexts t;
  const auto range = [](const TLocConfigSecBase& section, int first, int count) {
    std::vector<std::string> texts;
    for (int i = first; i < first + count; ++i) texts.push_back(section.Text(i));
    return texts;
  };
  t.SpecificLabels = range(loc.StdBFIme(), 0, 12);
  t.SalesLabels = range(loc.StdBFIs(), 0, 12);
  t.GeneralLabels = range(loc.StdBFIme(), 12, 17);
  t.SkillRows = range(loc.StdTEK(), 0, 3);
  t.Series1 = loc.Standard().Text(StdText::kSeries1);
  t.Series2 = loc.Standard().Text(StdText::kSeries2);
  t.Details = range(loc.Standard(), StdText::kFirstDetail, 7);
  t.Built = loc.Standard().Text(StdText::kBuilt);
  t.Typed = loc.Standard().Text(StdText::kTyped);
  return t;
}

// An unknown type falls back to the specific labels.
const std::vector<std::string>& RowLabels(const TStdTexts& texts, int type) {
  switch (type) {
    case kStdSales:
      return texts.SalesLabels;
    case kStdGeneral:
      return texts.GeneralLabels;
    case kStdSkills:
      return texts.SkillRows;
    default:
      return texts.SpecificLabels;
  }
}

// A stamp with both day and second at zero prints as nothing. Otherwise the stamp is normalised
// and Second is split into hours, minutes and seconds.
std::string StampText(const TStamp& stamp) {
  if (stamp.Day == 0 && stamp.Second == 0) return {};
  TStamp s = stamp;
  s.Normalise();
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(s.Day, year, month, day);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, s.Second / 3600,
                s.Second / 60 % 60, s.Second % 60);
}

// Writes a block of detail lines under captions from Details (a missing caption prints blank),
// then one empty line, then the table. The program line appears only for a non-zero program.
// Source names follow the source count, each on its own line under the same caption.
std::vector<std::string> StandardReportLines(const TStandard& standard, const TStdTexts& texts,
                                             const std::string& letters, const std::string& program,
                                             const std::vector<std::string>& sources) {
  std::vector<std::string> lines;
  const auto caption = [&](std::size_t i) {
    return i < texts.Details.size() ? texts.Details[i] : std::string();
  };
  const auto detail = [&](std::size_t i, const std::string& value) {
    lines.push_back(Format("%-29s %s", caption(i).c_str(), value.c_str()));
  };
  detail(0, standard.Name);
  detail(1, std::to_string(standard.Type));
  if (standard.Program != 0)
    detail(2, std::to_string(standard.Program) + (program.empty() ? "" : " " + program));
  std::string made;
  if ((standard.Flags & kStdFlagBuilt) != 0) made = texts.Built;
  if ((standard.Flags & kStdFlagTyped) != 0) made += (made.empty() ? "" : ", ") + texts.Typed;
  detail(3, made);
  detail(4, std::to_string(standard.Sources.size()));
  for (const std::string& source : sources) detail(4, source);
  detail(5, StampText(standard.Created));
  detail(6, StampText(standard.Changed));
  lines.emplace_back();

  const std::vector<std::string>& labels = RowLabels(texts, standard.Type);
  const int rows = StandardRows(standard.Type);
  const auto label = [&](int r) {
    return static_cast<std::size_t>(r) < labels.size() ? labels[static_cast<std::size_t>(r)]
                                                       : std::string();
  };
  if (standard.Type == kStdSkills) {
    // Prints no more columns than both the given letters and kStdSkillCategories allow.
    const int categories =
        static_cast<int>(std::min<std::size_t>(letters.size(), kStdSkillCategories));
    std::string header = Format("%24s", "");
    for (int c = 0; c < categories; ++c)
      header += Format("%4s", std::string(1, letters[static_cast<std::size_t>(c)]).c_str());
    lines.push_back(header);
    for (int r = 0; r < rows; ++r) {
      // A label too long for its column gets a line of its own, so the
      // numbers stay under their letters.
      std::string text = label(r);
      if (text.size() > 25) {
        lines.push_back(text);
        text.clear();
      }
      std::string line = Format("%-25s", text.c_str());
      for (int c = 0; c < categories; ++c)
        line += Format(
            "%4d", static_cast<int>(
                       standard.Skills[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      lines.push_back(line);
    }
  } else {
    // Series values are stored in hundredths, so 150 prints as "1.50".
    lines.push_back(Format("%31s %15s %12s", "", texts.Series1.c_str(), texts.Series2.c_str()));
    for (int r = 0; r < rows; ++r) {
      const auto i = static_cast<std::size_t>(r);
      std::string text = label(r);
      if (text.size() > 31) {
        lines.push_back(text);
        text.clear();
      }
      lines.push_back(Format("%-31s %15.2f %12.2f", text.c_str(), standard.Series[0][i] / 100.0,
                             standard.Series[1][i] / 100.0));
    }
  }
  return lines;
}

// --- The report ---------------------------------------------------------------

bool TStdReport::Start(const void* job) {
  // A null job fails; otherwise the TStdReportJob is copied, so the caller's job need not outlive
  // the report.
  if (job == nullptr) return false;
  job_ = *static_cast<const TStdReportJob*>(job);
  return true;
}

// Draw leaves the document open, and Build then ends it. An exception from EndDoc becomes the
// error text.
bool TStdReport::Build() {
  if (!Draw()) return false;
  try {
    Device().EndDoc();
  } catch (const std::exception& e) {
    SetErrorText(std::string("the report could not be written: ") + e.what());
    return false;
  }
  return true;
}

// Lines are built before the device opens. A new page starts once y passes the bottom margin.
// Empty lines only advance y. The last page is finished only when the run was neither aborted nor
// cancelled; cancelling returns false without an error text.
bool TStdReport::Draw() {
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  device.Aborted = false;
  lines_ =
      StandardReportLines(job_.Standard, job_.Texts, job_.Letters, job_.ProgramName, job_.Sources);
  if (!BeginDocument(0, job_.PaperSize, "The output device could not be opened.")) return false;
  {
    const render::TMarginGuard margins(device);
    constexpr int32_t kLeft = 750;
    constexpr int32_t kTop = 900;
    int32_t y = 0;
    // Every page gets its footer, the fixed-pitch font and black text. The first line is placed
    // one line height below kTop.
    const auto beginPage = [&] {
      device.StartPage();
      PrepareFooter();
      UseFont(report::kFixedFontSlot);
      device.SetTextColor(render::kBlack);
      y = kTop + device.LineHeight;
    };
    beginPage();
    for (const std::string& line : lines_) {
      if (device.Aborted || Cancelled) break;
      if (y > device.BottomMargin) {
        FinishPage();
        beginPage();
      }
      if (!line.empty()) {
        device.GotoXY(kLeft, y);
        device.WriteText(line);
      }
      y += device.LineHeight;
    }
    if (!device.Aborted && !Cancelled) FinishPage();
  }
  if (Cancelled) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  return true;
}

// The program name is looked up only when a catalogue is given. Skills letters come from
// TEKKEY.DAT for the program, cut to its category count, with a negative count read as 0. Each
// source shows the respondent's name when the database holds that record, and otherwise the ID's
// key text.
TStdReportJob StdReportJobOf(const TStandard& standard, const TStdTexts& texts,
                             const TProgList* programs, const std::string& programDir,
                             store::TVtaDB* db) {
  TStdReportJob job;
  job.Standard = standard;
  job.Texts = texts;
  if (programs != nullptr && standard.Program != 0) {
    if (const TProgInfo* p = programs->Find(standard.Program)) job.ProgramName = p->Name;
  }
  if (standard.Type == kStdSkills) {
    const std::unique_ptr<TTEKKey> key =
        TTEKKey::FromFile(platform::ResolvePath(programDir, "System/TEKKEY.DAT"), standard.Program);
    job.Letters = key->CategoryLetters().substr(
        0, static_cast<std::size_t>(std::max(0, key->CategoryCount())));
  }
  for (const TRecID& id : standard.Sources) {
    std::optional<std::string> name;
    if (db != nullptr) {
      int32_t position = 0;
      TRecImage image;
      if (db->LoadByRecID(position, image, id) && image.Kind() == kKindRespondent)
        name = RecordName(image);
    }
    job.Sources.push_back(name ? *name : id.KeyText());
  }
  return job;
}

}  // namespace group
