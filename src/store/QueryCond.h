#pragma once
// Search conditions: one item of a search definition (a group or a condition
// on a respondent field), its one-line text form as saved in the options
// file, and its evaluation on a record image.
//
// The field and operator tables are fixed: their indexes are stored in saved
// definitions, so they never move. Field names are texts 0..11 of message
// section "DBField", operator names texts 23..38 of "Search".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"

namespace store {

// Type flags of the fields (a bit each; the operator masks test them).
inline constexpr int32_t kQueryText = 1;
inline constexpr int32_t kQueryDate = 2;
inline constexpr int32_t kQueryInteger = 4;
inline constexpr int32_t kQueryRange = 8;  // a plain Low/High pair; no field has it
inline constexpr int32_t kQuerySex = 16;
inline constexpr int32_t kQueryDiscRange = 32;
inline constexpr int32_t kQueryValuesRange = 64;
inline constexpr int32_t kQueryCodes = 128;
inline constexpr int32_t kQueryWheel = 256;
inline constexpr int32_t kQueryGroup = 8192;

// Field indexes.
enum TQueryField : int32_t {
  kFieldFirstName = 0,
  kFieldLastName = 1,
  kFieldCompany = 2,
  kFieldPosition = 3,
  kFieldSex = 4,
  kFieldCompanyNo = 5,
  kFieldDeptNo = 6,
  kFieldSearchCodes = 7,
  kFieldCreated = 8,
  kFieldDiscCounts = 9,
  kFieldValuesTotals = 10,
  kFieldWheel = 11,
};
inline constexpr int32_t kQueryFieldCount = 12;

// Operator indexes.
enum TQueryOperator : int32_t {
  kOpEqual = 0,
  kOpNotEqual = 1,
  kOpGreater = 2,
  kOpLess = 3,
  kOpAtLeast = 4,
  kOpAtMost = 5,
  kOpWithin = 6,
  kOpIs = 7,
  kOpIsNot = 8,
  kOpContains = 9,
  kOpLacks = 10,
  kOpBeginsWith = 11,
  kOpEndsWith = 12,
  kOpAll = 13,
  kOpAny = 14,
  kOpNone = 15,
};
inline constexpr int32_t kQueryOperatorCount = 16;

// Bits of an item's Disabled value.
inline constexpr int32_t kDisabledByUser = 1;
inline constexpr int32_t kDisabledByGroup = 2;

// The type flag of a field; 0 for an index outside the table.
int32_t FieldTypeOf(int32_t field);
// The operator's mask; 0 outside the table.
int32_t OperatorMask(int32_t op);
// True when the editor offers `op` for a field of type `fieldType` (every bit
// of the type is in the operator's mask).
bool OperatorOffered(int32_t op, int32_t fieldType);
// The operators offered for a type, ascending.
std::vector<int32_t> OfferedOperators(int32_t fieldType);
// The first operator offered for a type (7 text, 9 codes, 6 ranges, 0 date,
// integer and sex, 13 groups); what a new condition and a field change start with.
int32_t FirstOfferedOperator(int32_t fieldType);

// A range: Kind 0..3 with n = 1, 8, 6, 60 slots. Kinds 0..2: Low(i) and
// High(i), i = 1..n. Kind 3: slots 1..n the natural set, n+1..2n the adapted
// set, each a list of wheel positions 1..60 with 0 for an empty slot.
class TRange {
 public:
  explicit TRange(int kind = 0);
  int Kind() const { return kind_; }
  // New zeroed storage for `kind` (a kind outside 0..3 is taken as 0).
  void SetKind(int kind);
  // n of the kind.
  int Count() const;
  static int CountOf(int kind);

  // i = 1..n; reading outside gives 0, writing outside does nothing.
  int32_t Low(int i) const;
  void SetLow(int i, int32_t value);
  int32_t High(int i) const;
  void SetHigh(int i, int32_t value);
  // Low(1) of -1 marks a range not yet edited.
  bool Edited() const { return Low(1) != -1; }

  // Kind 3: whether a position is in the set (false for 0 or less).
  bool InNatural(int position) const;
  bool InAdapted(int position) const;
  // Kind 3: the sets as position lists, and replacing them (positions outside
  // 1..60 are dropped; at most n kept).
  std::vector<int> Natural() const;
  std::vector<int> Adapted() const;
  void SetNatural(const std::vector<int>& positions);
  void SetAdapted(const std::vector<int>& positions);

  // Kinds 0..2: every value followed by "~"; kind 3: the natural positions as
  // characters (position + 64), "~", the adapted ones.
  std::string ToText() const;
  // Reads at most 2n numbers (kind 3: at most n positions per set, those
  // outside 1..60 ignored); missing or non-numeric pieces are 0.
  void FromText(std::string_view text);

  friend bool operator==(const TRange&, const TRange&) = default;

 private:
  int kind_ = 0;
  std::vector<int32_t> values_;
};

// One item of a definition.
struct TCondition {
  int32_t IsCondition = 0;  // 0 group, 1 condition
  int32_t Field = -1;       // index into the field table, -1 when none
  int32_t Operator = 0;
  int32_t FieldType = 0;  // the field's type flag; kQueryGroup for a group
  std::string Value;      // ANSI text; ranges hold their text form here
  TRange Range;
  bool IgnoreCase = true;
  int32_t Disabled = 0;  // kDisabledByUser | kDisabledByGroup

  TCondition();
  // A group with `op` (FieldType kQueryGroup).
  static TCondition Group(int32_t op);
  // A condition on `field` with its first offered operator and reset value
  // (ResetValue with today's date).
  static TCondition OnField(int32_t field);
  static TCondition OnField(int32_t field, int32_t todayOrdinal);

  bool IsGroup() const { return IsCondition == 0; }
  // Field, FieldType from the table, Value cleared (ranges: kind from the
  // type, Low(1) -1).
  void SetField(int32_t index);
  // What a field change resets the value to: empty for text and codes, "0"
  // for integer and sex, the day as stored (YYYY-MM-DD) for dates; ranges get
  // the kind of the type and Low(1) -1. Operator and Field are kept.
  void ResetValue(int32_t todayOrdinal);
  // Fields 9..11 (and the plain range type): the value lives in Range.
  bool IsRangeField() const;
  // Copies Field, IsCondition, Operator, FieldType, Value (and the range).
  void Assign(const TCondition& other);

  // ":A%03d", then ":G%03d" for a group, or ":F%03d:T%03d:V%03d" and the value
  // (for a range field Range's text form; cut to 999 characters).
  std::string ToText() const;
  // Reads the tags of a stored line. Tags are looked for only before the
  // value (up to ":V" and its digits), so a value holding ":G014" stays a
  // value; unparsable tags are ignored; a damaged value length gives an
  // empty value, and so does a length running past the line. A range
  // field's value is parsed into Range (Value keeps the text as read).
  // Everything not read is as a new TCondition has it.
  void FromText(std::string_view text);

  // The value as an integer; 0 when it is not one.
  int32_t IntValue() const;
  // The value as a day ordinal (TStamp day numbering): YYYY-MM-DD, else
  // read in `shortDateFormat` (older files); 0 when it is no date.
  int32_t DateValue(std::string_view shortDateFormat = {}) const;
};

// Reading stored lines. The part of a line where tags are looked for: before
// the first ":V" (the value is free text).
std::string_view QueryTagHead(std::string_view text);
// The number of the first tag ":<letter>" in `head`: the three characters
// after the letter (four when they start with "-", as "%3.3d" writes a
// negative number); nullopt when absent or not a number. `present` tells an
// absent tag from one without a number.
std::optional<int32_t> ReadQueryTag(std::string_view head, char letter, bool* present = nullptr);
// A decimal integer (sign allowed, blanks around ignored, 32 bits); nullopt
// for anything else.
std::optional<int32_t> QueryNumber(std::string_view text);

// Writes a day ordinal as stored (YYYY-MM-DD).
std::string StoredDateText(int32_t dayOrdinal);
// Reads a stored date (exactly YYYY-MM-DD, a real day); 0 otherwise.
int32_t StoredDateValue(std::string_view text);
// A date in a short date format of the language table ("m-d-yyyy",
// "d.m.yyyy", "yyyy-m-d"; d and m take one or two digits, y up to four, a
// two-digit year is 1950..2049); 0 when the text does not fit or is no day.
int32_t ShortDateValue(std::string_view text, std::string_view format);
// A day ordinal in a short date format (dd/d and mm/m give two or one-digit
// numbers at least; yyyy four digits, yy two).
std::string ShortDateText(int32_t dayOrdinal, std::string_view format);
// Today's local day ordinal (platform clock).
int32_t TodayOrdinal();

// What evaluation needs besides the image.
struct TQueryContext {
  // The instrument set of a program number from the installed catalogue;
  // nullopt for a program not installed (its records never match fields
  // 9..11).
  std::function<std::optional<int>(int16_t progNo)> InstrumentSetOf;
  // The screen language's short date format, for values saved by older files.
  std::string ShortDateFormat;
};

// True when set `instrumentSet` carries the behavioural-style counts (fields
// 9 and 11: sets 1, 5, 6, 7, 9) or the values totals (field 10: 2, 6, 9).
bool SetHasDiscCounts(int instrumentSet);
bool SetHasValuesTotals(int instrumentSet);

// What the conditions of one evaluation read from a record, each worked out
// once when first asked: the text fields (as ANSI, upper-cased a to z for
// IgnoreCase), the program's instrument set and the two wheel positions.
class TRecordFacts {
 public:
  TRecordFacts(const TRecImage& image, const TQueryContext& context);
  const TRecImage& Image() const { return image_; }
  // The instrument set of the record's program; 0 for a program not installed.
  int InstrumentSet();
  // The text of field 0..3 or 7; `upper`: a to z upper-cased.
  std::string_view Text(int32_t field, bool upper);
  // The 60-position wheel position of graph I (most counts) and graph II
  // (least counts); 0 for none (a count off its table, or no position).
  int AdaptedPosition();
  int NaturalPosition();

 private:
  static constexpr int kTextFields = 5;  // 0..3, then codes
  const TRecImage& image_;
  const TQueryContext& context_;
  int set_ = -1;
  int adapted_ = -1;
  int natural_ = -1;
  std::array<uint8_t, kTextFields> length_{};
  std::array<uint8_t, kTextFields> state_{};  // 1 once read (both forms)
  // Filled when first asked for (state_), so left uninitialised here.
  std::array<std::array<char, 40>, kTextFields> text_;
  std::array<std::array<char, 40>, kTextFields> upper_;
};

// A condition made ready for evaluation on many records: the value read
// once (upper-cased text, number, day, range bounds, wheel sets as bit sets).
class TCompiledCondition {
 public:
  TCompiledCondition(const TCondition& condition, std::string_view shortDateFormat);
  bool Evaluate(TRecordFacts& facts) const;

 private:
  enum class TKind : uint8_t { Never, Text, Codes, Integer, Sex, Date, Counts, Totals, Wheel };
  TKind kind_ = TKind::Never;
  int32_t field_ = -1;
  int32_t op_ = 0;
  bool upper_ = true;
  std::string value_;
  int64_t number_ = 0;
  std::array<int32_t, 8> low_{};
  std::array<int32_t, 8> high_{};
  uint64_t natural_ = 0;
  uint64_t adapted_ = 0;
};

// A condition alone on an image (groups give false here). A field or
// operator out of its table never matches.
bool EvaluateCondition(const TCondition& condition, const TRecImage& image,
                       const TQueryContext& context);

}  // namespace store
