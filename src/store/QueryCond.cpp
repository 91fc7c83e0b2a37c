/*
 * Describes one search item, a group or a condition on a record field, and converts it to and from
 * its one-line stored form. Evaluation first turns a TCondition into a TCompiledCondition, which
 * reads and normalises the value once. Each record is then checked against a TRecordFacts, which
 * reads text fields, the instrument set and the wheel positions lazily and keeps them for the
 * other conditions on the same record. The type, operator and range-count tables are indexed by
 * the stored field and operator numbers. The date helpers convert between day ordinals, the stored
 * YYYY-MM-DD form and a language short-date format.
 */
#include "store/QueryCond.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"

namespace store {

namespace {

// Indexed by field number: FieldTypeOf reads it, and its flag picks the range kind, the offered
// operators and the evaluation branch.
constexpr std::array<int32_t, kQueryFieldCount> kFieldTypes = {
    kQueryText,    kQueryText,  kQueryText, kQueryText,      kQuerySex,         kQueryInteger,
    kQueryInteger, kQueryCodes, kQueryDate, kQueryDiscRange, kQueryValuesRange, kQueryWheel};

// Indexed by operator number, each entry a set of type flags; an operator is offered for a type
// only when every bit of that type is in its entry.
constexpr std::array<int32_t, kQueryOperatorCount> kOperatorMasks = {
    22, 6, 6, 6, 6, 6, 352, 1, 1, 129, 129, 1, 1, 8192, 8192, 8192};

// Slot counts per range kind 0..3; TRange keeps twice as many values, lows then highs.
constexpr std::array<int, 4> kRangeCounts = {1, 8, 6, 60};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal integer with an optional sign and nothing else; nullopt otherwise
// (also beyond 32 bits).
std::optional<int32_t> StrictInt(std::string_view s) {
  // The int64 accumulator can hold max+1, so "-2147483648" reaches 2147483648 and is still
  // accepted once negated; any longer digit run stops early instead of overflowing.
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Beyond max+1 no sign can bring the value back into range, so parsing stops here.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// Maps a type flag to the TRange kind whose slot count fits it: 8 counts, 6 totals, 60 wheel
// positions; every other type uses kind 0.
int RangeKindOfType(int32_t fieldType) {
  switch (fieldType) {
    case kQueryDiscRange:
      return 1;
    case kQueryValuesRange:
      return 2;
    case kQueryWheel:
      return 3;
    default:
      return 0;
  }
}

// Writes ":<letter>" and at least three digits, so 5 gives ":A005" and -5 gives ":A-005";
// ReadQueryTag depends on this width.
std::string Tag(char letter, int32_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, ":%c%3.3d", letter, value);
  return buffer;
}

bool ValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap years: 2000 and 2024 are leap years, 1900 is not, so 1900-02-29 is rejected.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------- tags

std::optional<int32_t> QueryNumber(std::string_view text) {
  return StrictInt(Trimmed(text));
}

std::string_view QueryTagHead(std::string_view text) {
  // Finds only the first ":V", so a ":V" inside the value does not move the head.
  const std::size_t v = text.find(":V");
  return text.substr(0, v == std::string_view::npos ? text.size() : v);
}

std::optional<int32_t> ReadQueryTag(std::string_view head, char letter, bool* present) {
  const char tag[3] = {':', letter, '\0'};
  // Takes the first occurrence of the tag; a repeated tag in the head is ignored.
  const std::size_t at = head.find(tag);
  if (present) *present = at != std::string_view::npos;
  if (at == std::string_view::npos) return std::nullopt;
  // "%3.3d" writes a negative number with its sign and three digits.
  const std::size_t width = at + 2 < head.size() && head[at + 2] == '-' ? 4 : 3;
  // substr clamps at the end of the head, so a tag cut short gives fewer characters, and
  // QueryNumber rejects those that are not a whole number.
  return QueryNumber(head.substr(at + 2, width));
}

// ---------------------------------------------------------------- tables

int32_t FieldTypeOf(int32_t field) {
  if (field < 0 || field >= kQueryFieldCount) return 0;
  return kFieldTypes[static_cast<std::size_t>(field)];
}

int32_t OperatorMask(int32_t op) {
  if (op < 0 || op >= kQueryOperatorCount) return 0;
  return kOperatorMasks[static_cast<std::size_t>(op)];
}

bool OperatorOffered(int32_t op, int32_t fieldType) {
  // A type of 0 (unknown field) is never offered anything, even though 0 & mask always equals 0.
  return fieldType != 0 && (OperatorMask(op) & fieldType) == fieldType;
}

std::vector<int32_t> OfferedOperators(int32_t fieldType) {
  std::vector<int32_t> ops;
  for (int32_t op = 0; op < kQueryOperatorCount; ++op)
    if (OperatorOffered(op, fieldType)) ops.push_back(op);
  return ops;
}

// Returns 0 when nothing is offered, including for type 0, so callers cannot tell that case apart
// from operator 0 being the first offered.
int32_t FirstOfferedOperator(int32_t fieldType) {
  for (int32_t op = 0; op < kQueryOperatorCount; ++op)
    if (OperatorOffered(op, fieldType)) return op;
  return 0;
}

bool SetHasDiscCounts(int instrumentSet) {
  switch (instrumentSet) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 9:
      return true;
    default:
      return false;
  }
}

bool SetHasValuesTotals(int instrumentSet) {
  return instrumentSet == 2 || instrumentSet == 6 || instrumentSet == 9;
}

// ---------------------------------------------------------------- dates

std::string StoredDateText(int32_t dayOrdinal) {
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(dayOrdinal, year, month, day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

int32_t StoredDateValue(std::string_view text) {
  text = Trimmed(text);
  // Only the fixed form is accepted: four-digit year, two-digit month and day, dashes at positions
  // 4 and 7.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!IsDigit(text[i])) return 0;
  const auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // Catches impossible days such as 2023-02-29, which the digit check lets through.
  if (!ValidDate(year, month, day)) return 0;
  return platform::DayOrdinal(year, month, day);
}

// Reads the text in lockstep with the format: each run of d, m or y reads digits, and every other
// format character must match the text exactly. For example, "d.m.yyyy" reads "5.3.2024" as day 5,
// month 3, year 2024.
int32_t ShortDateValue(std::string_view text, std::string_view format) {
  text = Trimmed(text);
  if (text.empty() || format.empty()) return 0;
  int year = -1, month = -1, day = -1;
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.size();) {
    // OR with 0x20 lower-cases ASCII letters so "DD" and "dd" read alike; punctuation such as '.'
    // or '-' already has that bit set.
    const char f = static_cast<char>(format[i] | 0x20);
    std::size_t run = 1;
    while (i + run < format.size() && static_cast<char>(format[i + run] | 0x20) == f) ++run;
    if (f == 'd' || f == 'm' || f == 'y') {
      // A day or month takes one or two digits, a year up to four.
      const std::size_t most = f == 'y' ? 4 : 2;
      std::size_t n = 0;
      int v = 0;
      while (at < text.size() && n < most && IsDigit(text[at])) {
        v = v * 10 + (text[at] - '0');
        ++at;
        ++n;
      }
      if (n == 0) return 0;
      // One- or two-digit years fall in 1950..2049: "49" gives 2049 and "50" gives 1950.
      if (f == 'y' && n <= 2) v += v < 50 ? 2000 : 1900;
      (f == 'd' ? day : f == 'm' ? month : year) = v;
    } else {
      for (std::size_t k = 0; k < run; ++k, ++at)
        if (at >= text.size() || text[at] != format[i + k]) return 0;
    }
    i += run;
  }
  // Trailing text, or a field the format never named (still -1), makes the date invalid.
  if (at != text.size() || !ValidDate(year, month, day)) return 0;
  return platform::DayOrdinal(year, month, day);
}

std::string ShortDateText(int32_t dayOrdinal, std::string_view format) {
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(dayOrdinal, year, month, day);
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char f = static_cast<char>(format[i] | 0x20);
    std::size_t run = 1;
    while (i + run < format.size() && static_cast<char>(format[i + run] | 0x20) == f) ++run;
    char buffer[16];
    // The run length sets the zero padding, so "d" writes 5 and "dd" writes 05; a longer d or m
    // run falls to the literal branch and is copied as written.
    if ((f == 'd' || f == 'm') && run <= 2) {
      std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(run), f == 'd' ? day : month);
      out += buffer;
    } else if (f == 'y') {
      // A y run of one or two writes the year mod 100 (2024 gives "24"); three or more writes four
      // digits.
      std::snprintf(buffer, sizeof buffer, run <= 2 ? "%02d" : "%04d",
                    run <= 2 ? year % 100 : year);
      out += buffer;
    } else {
      out.append(format.substr(i, run));
    }
    i += run;
  }
  return out;
}

int32_t TodayOrdinal() {
  // The platform date-time counts days as a fraction; floor drops the time of day before the shift
  // to the ordinal numbering.
  return static_cast<int32_t>(std::floor(platform::NowDateTime())) +
         platform::kDateTimeEpochOrdinal;
}

// ---------------------------------------------------------------- TRange

TRange::TRange(int kind) {
  SetKind(kind);
}

void TRange::SetKind(int kind) {
  // Any kind outside 0..3 becomes 0, and the storage is always resized and zeroed to 2n values.
  kind_ = kind >= 0 && kind <= 3 ? kind : 0;
  values_.assign(static_cast<std::size_t>(2 * CountOf(kind_)), 0);
}

int TRange::Count() const {
  return CountOf(kind_);
}

int TRange::CountOf(int kind) {
  return kind >= 0 && kind <= 3 ? kRangeCounts[static_cast<std::size_t>(kind)] : 1;
}

int32_t TRange::Low(int i) const {
  if (i < 1 || i > Count()) return 0;
  // Lows sit at values_[0..n), highs at values_[n..2n); both accessors are 1-based.
  return values_[static_cast<std::size_t>(i - 1)];
}

void TRange::SetLow(int i, int32_t value) {
  if (i < 1 || i > Count()) return;
  values_[static_cast<std::size_t>(i - 1)] = value;
}

int32_t TRange::High(int i) const {
  if (i < 1 || i > Count()) return 0;
  return values_[static_cast<std::size_t>(Count() + i - 1)];
}

void TRange::SetHigh(int i, int32_t value) {
  if (i < 1 || i > Count()) return;
  values_[static_cast<std::size_t>(Count() + i - 1)] = value;
}

bool TRange::InNatural(int position) const {
  if (kind_ != 3 || position <= 0) return false;
  const auto begin = values_.begin();
  // For kind 3 the low half holds the natural set, so this searches values_[0..n).
  return std::find(begin, begin + Count(), position) != begin + Count();
}

bool TRange::InAdapted(int position) const {
  if (kind_ != 3 || position <= 0) return false;
  const auto begin = values_.begin() + Count();
  return std::find(begin, begin + Count(), position) != begin + Count();
}

std::vector<int> TRange::Natural() const {
  std::vector<int> positions;
  if (kind_ != 3) return positions;
  for (int i = 1; i <= Count(); ++i)
    if (Low(i) > 0) positions.push_back(Low(i));
  return positions;
}

std::vector<int> TRange::Adapted() const {
  std::vector<int> positions;
  if (kind_ != 3) return positions;
  for (int i = 1; i <= Count(); ++i)
    if (High(i) > 0) positions.push_back(High(i));
  return positions;
}

void TRange::SetNatural(const std::vector<int>& positions) {
  if (kind_ != 3) return;
  int slot = 1;
  // Clears every slot first, so a shorter list leaves no stale positions behind; positions beyond
  // n slots are dropped.
  for (int i = 1; i <= Count(); ++i) SetLow(i, 0);
  for (int p : positions)
    if (p >= 1 && p <= 60 && slot <= Count()) SetLow(slot++, p);
}

void TRange::SetAdapted(const std::vector<int>& positions) {
  if (kind_ != 3) return;
  int slot = 1;
  for (int i = 1; i <= Count(); ++i) SetHigh(i, 0);
  for (int p : positions)
    if (p >= 1 && p <= 60 && slot <= Count()) SetHigh(slot++, p);
}

std::string TRange::ToText() const {
  std::string text;
  if (kind_ == 3) {
    // Only positions 1..60 have a character that reads back.
    for (int p : Natural())
      if (p <= 60) text += static_cast<char>(p + 64);
    text += '~';
    for (int p : Adapted())
      if (p <= 60) text += static_cast<char>(p + 64);
    return text;
  }
  // Kinds 0..2 write all 2n values, lows then highs; kind 1 with lows 0 and highs 5 gives
  // "0~…~0~5~…~5~".
  for (int32_t v : values_) text += std::to_string(v) + '~';
  return text;
}

void TRange::FromText(std::string_view text) {
  // Every slot the text does not reach stays 0.
  std::fill(values_.begin(), values_.end(), 0);
  const int n = Count();
  if (kind_ == 3) {
    const std::size_t tilde = text.find('~');
    const auto fill = [&](std::string_view set, bool natural) {
      int slot = 1;
      for (char c : set) {
        // Characters whose offset falls outside 1..60, or that arrive after n slots are used, are
        // skipped rather than ending the parse.
        const int p = static_cast<unsigned char>(c) - 64;
        if (p < 1 || p > 60 || slot > n) continue;
        natural ? SetLow(slot++, p) : SetHigh(slot++, p);
      }
    };
    fill(text.substr(0, tilde), true);
    if (tilde != std::string_view::npos) fill(text.substr(tilde + 1), false);
    return;
  }
  std::size_t slot = 0;
  // "3~5~" fills slot 0 with 3 and slot 1 with 5 and then stops because the text is empty; a
  // non-numeric piece stores 0 but still uses up its slot.
  while (slot < values_.size() && !text.empty()) {
    const std::size_t tilde = text.find('~');
    const std::string_view piece = text.substr(0, tilde);
    values_[slot++] = StrictInt(Trimmed(piece)).value_or(0);
    if (tilde == std::string_view::npos) break;
    text.remove_prefix(tilde + 1);
  }
}

// ---------------------------------------------------------------- TCondition

TCondition::TCondition() {
  // The default Range is kind 0; -1 in Low(1) marks it as not yet edited (see Edited).
  Range.SetLow(1, -1);
}

TCondition TCondition::Group(int32_t op) {
  TCondition c;
  c.IsCondition = 0;
  c.Operator = op;
  c.FieldType = kQueryGroup;
  return c;
}

TCondition TCondition::OnField(int32_t field) {
  return OnField(field, TodayOrdinal());
}

TCondition TCondition::OnField(int32_t field, int32_t todayOrdinal) {
  TCondition c;
  c.IsCondition = 1;
  c.SetField(field);
  // The operator comes from the type that SetField just stored, so SetField must run first.
  c.Operator = FirstOfferedOperator(c.FieldType);
  c.ResetValue(todayOrdinal);
  return c;
}

void TCondition::SetField(int32_t index) {
  Field = index;
  FieldType = FieldTypeOf(index);
  Value.clear();
  Range.SetKind(RangeKindOfType(FieldType));
  // Operator is not touched, so after a field change the caller must choose an operator the new
  // type offers.
  Range.SetLow(1, -1);
}

void TCondition::ResetValue(int32_t todayOrdinal) {
  Value.clear();
  Range.SetKind(RangeKindOfType(FieldType));
  Range.SetLow(1, -1);
  // Integer and sex start as "0" and text and codes stay empty; a date starts as the given day in
  // stored form.
  if (FieldType == kQueryInteger || FieldType == kQuerySex) Value.assign(1, '0');
  if (FieldType == kQueryDate) Value = StoredDateText(todayOrdinal);
}

bool TCondition::IsRangeField() const {
  return FieldType == kQueryRange || FieldType == kQueryDiscRange ||
         FieldType == kQueryValuesRange || FieldType == kQueryWheel;
}

void TCondition::Assign(const TCondition& other) {
  Field = other.Field;
  IsCondition = other.IsCondition;
  Operator = other.Operator;
  FieldType = other.FieldType;
  Value = other.Value;
  // IgnoreCase and Disabled are not copied.
  Range = other.Range;
}

std::string TCondition::ToText() const {
  // Disabled always comes first; a group adds only its operator, for example ":A000:G013".
  std::string text = Tag('A', Disabled);
  if (IsGroup()) return text + Tag('G', Operator);
  std::string value = IsRangeField() ? Range.ToText() : Value;
  // The length has three digits.
  if (value.size() > 999) value.resize(999);
  text += Tag('F', Field);
  text += Tag('T', Operator);
  text += Tag('V', static_cast<int32_t>(value.size()));
  return text + value;
}

void TCondition::FromText(std::string_view text) {
  *this = TCondition();
  // Tags are looked for before the value only: the value is free text.
  const std::size_t v = text.find(":V");
  // Searching only the head keeps tag-like text inside a value from being read as a tag.
  const std::string_view head = QueryTagHead(text);
  if (const auto op = ReadQueryTag(head, 'G')) {
    IsCondition = 0;
    FieldType = kQueryGroup;
    Operator = *op;
  }
  if (const auto op = ReadQueryTag(head, 'T')) Operator = *op;
  // F is read after G, so a line carrying both becomes a condition; SetField clears Value and the
  // range but keeps the Operator just read from T.
  if (const auto field = ReadQueryTag(head, 'F')) {
    IsCondition = 1;
    SetField(*field);
  }
  if (const auto disabled = ReadQueryTag(head, 'A')) Disabled = *disabled;
  // A group, or a line without ":V", keeps the empty default value.
  if (IsGroup() || v == std::string_view::npos) return;

  const std::string_view after = text.substr(v + 2);
  // The length is the three characters after ":V" and the value follows them, so ":V003Bob" gives
  // length 3 and "Bob".
  const std::optional<int32_t> length = StrictInt(Trimmed(after.substr(0, 3)));
  const std::string_view rest = after.size() > 3 ? after.substr(3) : std::string_view();
  // A length of 0 or less, or one running past the line, is damaged.
  if (length && *length > 0 && static_cast<std::size_t>(*length) <= rest.size())
    Value = std::string(rest.substr(0, static_cast<std::size_t>(*length)));
  // Range is rebuilt from Value, which keeps the raw text.
  if (IsRangeField()) Range.FromText(Value);
}

int32_t TCondition::IntValue() const {
  return StrictInt(Trimmed(Value)).value_or(0);
}

int32_t TCondition::DateValue(std::string_view shortDateFormat) const {
  // The stored form takes precedence; the short format is tried only when the value is not an
  // exact YYYY-MM-DD day.
  if (const int32_t day = StoredDateValue(Value)) return day;
  return ShortDateValue(Value, shortDateFormat);
}

// ---------------------------------------------------------------- evaluation

namespace {

struct TTextField {
  std::size_t Offset;
  std::size_t Capacity;
};
// Fields 0..3 and 7 (slot 4).
constexpr std::array<TTextField, 5> kTextFieldPlaces = {{
    {RecOffset::kFirstName, RecCapacity::kFirstName},
    {RecOffset::kLastName, RecCapacity::kLastName},
    {RecOffset::kCompany, RecCapacity::kCompany},
    {RecOffset::kPosition, RecCapacity::kPosition},
    {RecOffset::kSearchCodes, RecCapacity::kSearchCodes},
}};

// Maps fields 0..3 to slots 0..3 and the search codes to slot 4; every other field gets -1, which
// Text answers with an empty view.
int TextSlot(int32_t field) {
  if (field >= kFieldFirstName && field <= kFieldPosition) return field;
  return field == kFieldSearchCodes ? 4 : -1;
}

char UpperAZ(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Plotting positions of graphs 1 and 2 for every signed-byte count, -1 where
// the count is off the table; worked out once.
struct TPlotTable {
  // Indexed [graph-1][factor-1][raw byte]; the byte index matches how WheelPositionOf reads the
  // record byte.
  std::array<std::array<std::array<int8_t, 256>, 4>, 2> Position{};
  TPlotTable() {
    for (int graph = 1; graph <= 2; ++graph)
      for (int factor = 1; factor <= 4; ++factor)
        for (int b = 0; b < 256; ++b) {
          const std::optional<int> p =
              Disc::PlotPosition(graph, factor, static_cast<int8_t>(static_cast<uint8_t>(b)));
          Position[static_cast<std::size_t>(graph - 1)][static_cast<std::size_t>(factor - 1)]
                  [static_cast<std::size_t>(b)] = static_cast<int8_t>(p ? *p : -1);
        }
  }
};

const TPlotTable& PlotTable() {
  // A function-local static is built once, on first use, with thread-safe initialisation.
  static const TPlotTable table;
  return table;
}

// Counts 0..21 are the plotting tables' range; beyond it there is no position.
constexpr int kCountsPerFactor = 22;
// One cache slot for every combination of four counts, each 0..21, per graph.
constexpr std::size_t kCountTuples = 22 * 22 * 22 * 22;

int WheelPositionOf(const TRecImage& image, int graph) {
  // Wheel positions of count tuples already met, plus 1 (0: not yet known).
  static std::array<std::array<std::atomic<int8_t>, kCountTuples>, 2> known;
  // Graph 1 reads four count bytes from 363, graph 2 from 367.
  const std::size_t base = graph == 1 ? 363 : 367;
  std::size_t tuple = 0;
  for (std::size_t f = 0; f < 4; ++f) {
    const int count = static_cast<int8_t>(image.Bytes()[base + f]);
    if (count < 0 || count >= kCountsPerFactor) return 0;
    // Base-22 digits: counts (1,0,0,2) give ((1·22+0)·22+0)·22+2 = 10650.
    tuple = tuple * kCountsPerFactor + static_cast<std::size_t>(count);
  }
  std::atomic<int8_t>& slot = known[static_cast<std::size_t>(graph - 1)][tuple];
  // A stored value of k means position k-1 was already computed. Relaxed order is enough because
  // each slot is a lone byte; a thread that still sees 0 computes the position itself.
  if (const int8_t k = slot.load(std::memory_order_relaxed)) return k - 1;
  const TPlotTable& table = PlotTable();
  std::array<int, 4> positions{};
  int position = 0;
  for (std::size_t f = 0; f < 4; ++f) {
    positions[f] = table.Position[static_cast<std::size_t>(graph - 1)][f][image.Bytes()[base + f]];
    if (positions[f] < 0) position = -1;
  }
  // If any factor has no plotting position, the result is 0 (no wheel position).
  position = position < 0 ? 0 : Derived::WheelPosition60(positions);
  slot.store(static_cast<int8_t>(position + 1), std::memory_order_relaxed);
  return position;
}

bool Compare(int64_t field, int32_t op, int64_t value) {
  switch (op) {
    case kOpEqual:
      return field == value;
    case kOpNotEqual:
      return field != value;
    case kOpGreater:
      return field > value;
    case kOpLess:
      return field < value;
    case kOpAtLeast:
      return field >= value;
    case kOpAtMost:
      return field <= value;
    default:
      return false;
  }
}

// The condition's range, read from its value when it was set up for
// another kind.
TRange RangeOf(const TCondition& condition) {
  const int kind = RangeKindOfType(condition.FieldType);
  // A Range whose kind differs from the one the type needs is not used; the value text is parsed
  // again into a range of the right kind.
  if (condition.Range.Kind() == kind) return condition.Range;
  TRange range(kind);
  range.FromText(condition.Value);
  return range;
}

uint64_t PositionBits(const std::vector<int>& positions) {
  uint64_t bits = 0;
  for (int p : positions)
    if (p >= 1 && p <= 60) bits |= uint64_t{1} << p;
  return bits;
}

}  // namespace

TRecordFacts::TRecordFacts(const TRecImage& image, const TQueryContext& context)
    : image_(image), context_(context) {}

int TRecordFacts::InstrumentSet() {
  // -1 means not asked yet. A missing lookup, nullopt or a negative answer all give 0, which no
  // Has... test accepts.
  if (set_ < 0) {
    set_ = 0;
    if (context_.InstrumentSetOf)
      set_ = std::max(0, context_.InstrumentSetOf(image_.ProgNo()).value_or(0));
  }
  return set_;
}

std::string_view TRecordFacts::Text(int32_t field, bool upper) {
  const int slot = TextSlot(field);
  if (slot < 0) return {};
  const auto s = static_cast<std::size_t>(slot);
  // Decodes the field once and fills both forms together, so a later call with the other case is
  // served from the arrays.
  if (!(state_[s] & 1)) {
    // The record's UTF-16 units as ANSI, as TRecImage::Text gives them,
    // without building a string.
    const TTextField place = kTextFieldPlaces[s];
    const TRecImage::TBytes& bytes = image_.Bytes();
    const platform::TCodePage& ansi = platform::TCodePage::Ansi();
    std::size_t n = 0;
    for (std::size_t i = 0; i < place.Capacity; ++i) {
      // The record holds little-endian UTF-16 units; a 0 unit ends the text before the capacity is
      // reached.
      char32_t unit = static_cast<char32_t>(bytes[place.Offset + 2 * i] |
                                            (bytes[place.Offset + 2 * i + 1] << 8));
      if (unit == 0) break;
      // A high surrogate joins the next unit only if that unit is a low surrogate; otherwise it
      // stays alone and goes to the code page as it is.
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < place.Capacity) {
        const char32_t low = static_cast<char32_t>(bytes[place.Offset + 2 * i + 2] |
                                                   (bytes[place.Offset + 2 * i + 3] << 8));
        if (low >= 0xDC00 && low < 0xE000) {
          // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      // ASCII passes through unchanged; any other code point goes through the ANSI code page, with
      // '?' as the fallback character.
      const char c = unit < 0x80 ? static_cast<char>(unit) : ansi.FromUnicode(unit, '?');
      text_[s][n] = c;
      upper_[s][n++] = UpperAZ(c);
    }
    length_[s] = static_cast<uint8_t>(n);
    state_[s] = 1;
  }
  return {upper ? upper_[s].data() : text_[s].data(), length_[s]};
}

int TRecordFacts::AdaptedPosition() {
  // Graph 1 gives the adapted position and graph 2 the natural one; each is computed once per
  // record.
  if (adapted_ < 0) adapted_ = WheelPositionOf(image_, 1);
  return adapted_;
}

int TRecordFacts::NaturalPosition() {
  if (natural_ < 0) natural_ = WheelPositionOf(image_, 2);
  return natural_;
}

// Sets kind_ only when the condition is sound; otherwise kind_ stays Never and Evaluate returns
// false for every record.
TCompiledCondition::TCompiledCondition(const TCondition& condition,
                                       std::string_view shortDateFormat)
    : field_(condition.Field), op_(condition.Operator), upper_(condition.IgnoreCase) {
  // A field or operator out of its table, or a field whose type is not the
  // table's, never matches.
  if (condition.IsGroup() || op_ < 0 || op_ >= kQueryOperatorCount || FieldTypeOf(field_) == 0 ||
      condition.FieldType != FieldTypeOf(field_))
    return;
  switch (FieldTypeOf(field_)) {
    case kQueryText:
    case kQueryCodes:
      kind_ = FieldTypeOf(field_) == kQueryText ? TKind::Text : TKind::Codes;
      value_ = condition.Value;
      // With IgnoreCase the value is upper-cased a to z here, and Evaluate asks TRecordFacts for
      // the upper-cased text, so both sides compare in the same case.
      if (upper_)
        for (char& c : value_) c = UpperAZ(c);
      break;
    case kQueryInteger:
    case kQuerySex:
      kind_ = FieldTypeOf(field_) == kQuerySex ? TKind::Sex : TKind::Integer;
      number_ = condition.IntValue();
      break;
    case kQueryDate: {
      kind_ = TKind::Date;
      // In date-time days (day 0 is 1899-12-30); no date compares as day 0.
      const int32_t day = condition.DateValue(shortDateFormat);
      // Example: a stored date whose ordinal is E + 10, where E is the epoch ordinal, compares as
      // date-time day 10.
      number_ = day == 0 ? 0 : int64_t{day} - platform::kDateTimeEpochOrdinal;
      break;
    }
    case kQueryDiscRange:
    case kQueryValuesRange: {
      kind_ = FieldTypeOf(field_) == kQueryDiscRange ? TKind::Counts : TKind::Totals;
      // Copies n bounds (8 for counts, 6 for totals) into the 8-wide arrays; the remaining entries
      // stay 0 and are never read.
      const TRange range = RangeOf(condition);
      for (int i = 1; i <= range.Count(); ++i) {
        low_[static_cast<std::size_t>(i - 1)] = range.Low(i);
        high_[static_cast<std::size_t>(i - 1)] = range.High(i);
      }
      break;
    }
    case kQueryWheel:
      kind_ = TKind::Wheel;
      // RangeOf runs twice, so a mismatched range is parsed once for each set.
      natural_ = PositionBits(RangeOf(condition).Natural());
      adapted_ = PositionBits(RangeOf(condition).Adapted());
      break;
    default:
      break;
  }
}

bool TCompiledCondition::Evaluate(TRecordFacts& facts) const {
  const TRecImage::TBytes& bytes = facts.Image().Bytes();
  switch (kind_) {
    case TKind::Never:
      return false;
    case TKind::Text: {
      const std::string_view text = facts.Text(field_, upper_);
      const std::string_view value = value_;
      // With an empty value, only an empty text counts as found, at position 1.
      std::size_t p = 0;  // from 1; 0 when not found
      if (value.empty())
        p = text.empty() ? 1 : 0;
      else if (const std::size_t at = text.find(value); at != std::string_view::npos)
        p = at + 1;
      switch (op_) {
        case kOpIs:
          // Found at the start and of equal length means the whole text equals the value.
          return p == 1 && text.size() == value.size();
        case kOpIsNot:
          return p == 0 || text.size() != value.size();
        case kOpContains:
          return p > 0;
        case kOpLacks:
          return p == 0;
        case kOpBeginsWith:
          return p == 1;
        case kOpEndsWith:
          // The first occurrence must be the one at the end.
          return !text.empty() && p > 0 && p == text.size() - value.size() + 1;
        default:
          return false;
      }
    }
    case TKind::Codes: {
      if (op_ != kOpContains && op_ != kOpLacks) return false;
      const std::string_view text = facts.Text(field_, upper_);
      std::size_t found = 0;
      for (char c : value_)
        if (text.find(c) != std::string_view::npos) ++found;
      // Each character of the value counts once, duplicates included. Contains needs all of them;
      // Lacks is true when any is missing, so value "AB" on text "A" makes Lacks true.
      return (found == value_.size()) == (op_ == kOpContains);
    }
    case TKind::Integer: {
      const std::size_t at = field_ == kFieldCompanyNo ? RecOffset::kCompanyNo : RecOffset::kDeptNo;
      // A little-endian signed 16-bit number; this branch reads field 5 at its offset and any
      // other field at the department-number offset.
      const auto field = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
      return Compare(field, op_, number_);
    }
    case TKind::Sex:
      return Compare(static_cast<int8_t>(bytes[RecOffset::kSex]), op_, number_);
    case TKind::Date: {
      const double dateTime = facts.Image().DateTime().ToDateTime();
      // trunc drops the time of day, giving the date-time day that number_ holds.
      return Compare(static_cast<int64_t>(std::trunc(dateTime)), op_, number_);
    }
    case TKind::Counts: {
      if (!SetHasDiscCounts(facts.InstrumentSet())) return false;
      // All eight signed counts must lie inside their inclusive bounds; the first one outside ends
      // the test.
      for (std::size_t i = 0; i < 8; ++i) {
        const int8_t count = static_cast<int8_t>(bytes[363 + i]);
        if (count < low_[i] || count > high_[i]) return false;
      }
      return true;
    }
    case TKind::Totals: {
      if (!SetHasValuesTotals(facts.InstrumentSet())) return false;
      for (std::size_t i = 0; i < 6; ++i) {
        const int8_t total = static_cast<int8_t>(bytes[395 + i]);
        if (total < low_[i] || total > high_[i]) return false;
      }
      return true;
    }
    case TKind::Wheel: {
      if (!SetHasDiscCounts(facts.InstrumentSet())) return false;
      const int adapted = facts.AdaptedPosition();
      // The natural position is computed only after the adapted one passes, which saves its work
      // on most non-matching records.
      if (adapted <= 0 || !(adapted_ >> adapted & 1)) return false;
      const int natural = facts.NaturalPosition();
      return natural > 0 && (natural_ >> natural & 1);
    }
  }
  return false;
}

bool EvaluateCondition(const TCondition& condition, const TRecImage& image,
                       const TQueryContext& context) {
  if (condition.IsGroup()) return false;
  // Compiles and reads the facts again on every call; for many records, keep one
  // TCompiledCondition and build one TRecordFacts per record.
  const TCompiledCondition compiled(condition, context.ShortDateFormat);
  TRecordFacts facts(image, context);
  return compiled.Evaluate(facts);
}

}  // namespace store
