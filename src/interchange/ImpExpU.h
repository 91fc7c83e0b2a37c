#pragma once
// Export of respondent records to plain text files, and the field catalogue
// import shares: TFieldList (the chosen fields, in order) and TExporter (one
// line per record in the comma, fixed-column or tab layout).
//
// Files are in the ANSI code page 1252 with CR LF line ends. The exporter
// writes a temporary file beside the target and renames it over the target
// only when every line was written, so a failure leaves the target as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"

class TProgList;
namespace report {
class TTextFile;
}
namespace store {
class TRecIterator;
}

namespace impexp {

// The wizard's layout choice, by its number.
enum class TLayout { Comma = 1, Fixed = 2, Tab = 3 };
std::optional<TLayout> LayoutFromNumber(int number);
// "comma", "fixed", "tab".
std::string_view LayoutName(TLayout layout);
std::optional<TLayout> LayoutFromName(std::string_view name);

// Availability masks: a field is offered when all its flag bits are in the mask.
inline constexpr int kMaskImport = 2;
inline constexpr int kMaskExport = 4;
inline constexpr int kMaskSuper = 8;
int FieldMask(bool exporting, bool super);

inline constexpr int kFieldCount = 28;

// Field numbers the code names.
namespace Field {
inline constexpr int kRecID = 1;
inline constexpr int kProgNo = 2;
inline constexpr int kProgName = 3;
inline constexpr int kFirstName = 4;
inline constexpr int kLastName = 5;
inline constexpr int kCompany = 6;
inline constexpr int kPosition = 7;
inline constexpr int kSex = 8;
inline constexpr int kSexNo = 9;
inline constexpr int kCompanyNo = 10;
inline constexpr int kDeptNo = 11;
inline constexpr int kSearchCodes = 12;
inline constexpr int kSeeds = 13;
inline constexpr int kDateTime = 14;
inline constexpr int kLastEdited = 15;
inline constexpr int kStatus = 16;
inline constexpr int kCreator = 17;
inline constexpr int kTagID = 18;
inline constexpr int kCRC = 19;
inline constexpr int kORBResponses = 20;
inline constexpr int kORBScores = 21;
inline constexpr int kRHOResponses = 22;
inline constexpr int kRHOScores = 23;
inline constexpr int kORBScores100 = 24;
inline constexpr int kORBWheel60 = 25;
inline constexpr int kORBWheelPie8 = 26;
inline constexpr int kHABResponses = 27;
inline constexpr int kHABScores = 28;
}  // namespace Field

// How a field's value is shaped.
enum class TFieldShape {
  Text,     // one text (Capacity units; 0: no limit of the record)
  Letter,   // the sex letter
  Numbers,  // Count numbers, the layout's separator between them
  Seeds,    // Count numbers, always "," between them in the delimited layouts
  Answers,  // Count answers of Parts numbers; "," between answers
};

struct TFieldInfo {
  int Number = 0;
  std::string_view Name;
  int Flags = 0;
  int Width = 0;  // fixed-column width of each number (of the text)
  TFieldShape Shape = TFieldShape::Text;
  int Count = 1;     // numbers (Numbers, Seeds) or answers (Answers)
  int Parts = 1;     // numbers inside one answer
  int Capacity = 0;  // text: the record's capacity in units
};

// The catalogue, field 1 first.
std::span<const TFieldInfo> FieldCatalogue();
// nullptr outside 1..28.
const TFieldInfo* FieldInfo(int number);
// A field by number ("4") or name ("FirstName", any letter case).
std::optional<int> FieldByName(std::string_view text);
bool FieldOffered(int number, int mask);
// The characters a value of the field takes in the fixed-column layout when
// no number is wider than its column (an empty value takes as many blanks).
int FixedWidth(int number);

// An ordered list of field numbers.
class TFieldList {
 public:
  TFieldList() = default;
  explicit TFieldList(std::vector<int> numbers) : numbers_(std::move(numbers)) {}

  // One entry of a list box: its text and the field number attached to it.
  struct TEntry {
    std::string Text;
    int Number = 0;
  };
  // Takes the numbers attached to `entries`, in their order.
  void Fill(std::span<const TEntry> entries);

  const std::vector<int>& Numbers() const { return numbers_; }
  int Count() const { return static_cast<int>(numbers_.size()); }
  bool Empty() const { return numbers_.empty(); }
  bool Contains(int number) const;
  void Add(int number) { numbers_.push_back(number); }
  void Clear() { numbers_.clear(); }

  // "4,5,6" (the form saved in a format).
  std::string ToText() const;
  // Numbers or names separated by commas (blanks around them allowed). Each
  // field once, every one known; nullopt otherwise, with the reason in
  // `problem` when given.
  static std::optional<TFieldList> Parse(std::string_view text, std::string* problem = nullptr);
  // The first field outside `mask`, or 0 when every one is offered.
  int FirstNotOffered(int mask) const;

  friend bool operator==(const TFieldList&, const TFieldList&) = default;

 private:
  std::vector<int> numbers_;
};

// The value of one field for one record, before a layout writes it.
struct TFieldValue {
  bool Available = false;
  std::string Text;              // Text and Letter (ANSI)
  std::vector<int64_t> Numbers;  // Numbers, Seeds, Answers (answers one after another)
};
// `programs` gives the short names and instrument sets; a program it lacks
// leaves the set-bound fields empty.
TFieldValue FieldValue(int number, const TRecImage& image, const TProgList& programs);

// The text of one record in `layout` (no line end).
std::string FormatLine(const TRecImage& image, const TFieldList& fields, TLayout layout,
                       const TProgList& programs);

// Progress: records written, total. Returning false stops the export (the
// target is left as it was).
using TExportProgress = std::function<bool(int32_t done, int32_t total)>;

class EExportStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TExporter {
 public:
  // Opens a temporary file beside `fileName` (the target itself is untouched
  // until Commit). Throws platform::EOSError when it cannot be created.
  // `codePage` must be 1252, the code page the record texts are read in;
  // another one is a std::invalid_argument.
  TExporter(std::string fileName, const TProgList& programs, int codePage, TExportProgress progress,
            TLayout layout);
  // Removes the temporary file unless committed.
  ~TExporter();
  TExporter(const TExporter&) = delete;
  TExporter& operator=(const TExporter&) = delete;

  // Writes one line per record from First on. Returns the number written.
  // Throws platform::EOSError on a write failure, EExportStopped when the
  // progress callback asks to stop.
  int32_t Export(store::TRecIterator& iterator, const TFieldList& fields);
  // Closes the temporary file, flushes it to disk and renames it over the
  // target. Throws platform::EOSError.
  void Commit();

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::string target_;  // fileName_ with its links followed
  std::string tempName_;
  const TProgList& programs_;
  TExportProgress progress_;
  TLayout layout_;
  std::unique_ptr<report::TTextFile> file_;
  bool committed_ = false;
};

}  // namespace impexp
