/*
 * Writes respondent records as text lines and holds the 28-entry field catalogue that field lists
 * are checked against. FieldValue reads one field of a record image into a TFieldValue. FormatLine
 * runs a TFieldList through FieldValue and hands each value to the fixed-column writer or the
 * delimited writer. TExporter's constructor creates a temporary file next to the target, Export
 * appends one FormatLine per record, and Commit flushes that file and renames it over the target.
 * The destructor removes the temporary file when Commit has not succeeded, so the calls run
 * constructor, Export, Commit.
 */
#include "interchange/ImpExpU.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBase.h"
#include "records/ScoreBlock.h"
#include "records/ScoreRHO.h"
#include "report/TextU.h"
#include "store/VtaIter.h"

namespace impexp {

namespace {

using S = TFieldShape;

// Members are Number, Name, Flags, Width, Shape, Count, Parts, Capacity. FieldInfo indexes this
// array by number minus one, so each entry's number must equal its position plus one. Flags 12
// needs both the export and super bits, 4 needs only export, and 0 is offered under any mask.
constexpr std::array<TFieldInfo, kFieldCount> kCatalogue{{
    {1, "RecID", 12, 10, S::Numbers, 2, 1, 0},
    {2, "ProgNo", 0, 5, S::Numbers, 1, 1, 0},
    {3, "ProgName", 4, 15, S::Text, 1, 1, 0},
    {4, "FirstName", 0, 15, S::Text, 1, 1, RecCapacity::kFirstName},
    {5, "LastName", 0, 20, S::Text, 1, 1, RecCapacity::kLastName},
    {6, "Company", 0, 35, S::Text, 1, 1, RecCapacity::kCompany},
    {7, "Position", 0, 35, S::Text, 1, 1, RecCapacity::kPosition},
    {8, "Sex", 0, 1, S::Letter, 1, 1, 0},
    {9, "SexNo", 0, 1, S::Numbers, 1, 1, 0},
    {10, "CompanyNo", 0, 6, S::Numbers, 1, 1, 0},
    {11, "DeptNo", 0, 6, S::Numbers, 1, 1, 0},
    {12, "SearchCodes", 0, 5, S::Text, 1, 1, RecCapacity::kSearchCodes},
    {13, "Seeds", 12, 6, S::Seeds, kSeedCount, 1, 0},
    {14, "DateTime", 0, 10, S::Numbers, 2, 1, 0},
    {15, "LastEdited", 12, 10, S::Numbers, 2, 1, 0},
    {16, "Status", 12, 6, S::Numbers, 1, 1, 0},
    {17, "Creator", 12, 10, S::Numbers, 2, 1, 0},
    {18, "TagID", 12, 10, S::Numbers, 2, 1, 0},
    {19, "CRC", 12, 11, S::Numbers, 1, 1, 0},
    {20, "ORBResponses", 0, 1, S::Answers, 24, 2, 0},
    {21, "ORBScores", 0, 2, S::Numbers, 8, 1, 0},
    {22, "RHOResponses", 0, 1, S::Answers, 12, 6, 0},
    // The six totals are written like answers of one number: "," between
    // them whatever the layout.
    {23, "RHOScores", 0, 2, S::Answers, 6, 1, 0},
    {24, "ORBScores100", 4, 3, S::Numbers, 8, 1, 0},
    {25, "ORBWheel60", 4, 3, S::Numbers, 2, 1, 0},
    {26, "ORBWheelPie8", 4, 3, S::Numbers, 2, 1, 0},
    {27, "HABResponses", 0, 1, S::Answers, 14, 4, 0},
    {28, "HABScores", 0, 2, S::Numbers, 4, 1, 0},
}};

// Folds only ASCII letters; other bytes of the code page must match exactly.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the field of a program's instrument set has a value for `image`.
bool SetFieldAvailable(int number, int set, const TRecImage& image) {
  const bool responded = image.TestStatus(kStatusResponded);
  // set is the program's instrument set: 1, 2 and 3 select the ORB, RHO and HAB fields, and the
  // response fields also need the responded status.
  switch (number) {
    case Field::kORBScores:
    case Field::kORBScores100:
    case Field::kORBWheel60:
    case Field::kORBWheelPie8:
      return set == 1;
    case Field::kRHOScores:
      return set == 2;
    case Field::kHABScores:
      return set == 3;
    case Field::kORBResponses:
      return set == 1 && responded;
    case Field::kRHOResponses:
      return set == 2 && responded;
    case Field::kHABResponses:
      return set == 3 && responded;
    default:
      return true;
  }
}

void AddPair(TFieldValue& v, const TStamp& s) {
  // A two-part stamp or ID goes out as two numbers, matching Count 2 in the catalogue.
  v.Numbers = {s.Day, s.Second};
}
void AddPair(TFieldValue& v, const TRecID& id) {
  v.Numbers = {id.Installation, id.Serial};
}

// The eight plotting positions, nullopt for damaged counts.
std::optional<std::array<int, 8>> Positions(const TRecImage& image) {
  // The eight positions come from the stored ORB scores; out[0..3] hold the first group and
  // out[4..7] the second. One missing position makes the whole result nullopt, so fields 24 to 26
  // become unavailable together.
  const Disc::TDiscValues d = Disc::Compute(TInstrumentBlock::StoredORBScores(image));
  std::array<int, 8> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!d.Position1[i] || !d.Position2[i]) return std::nullopt;
    out[i] = *d.Position1[i];
    out[i + 4] = *d.Position2[i];
  }
  return out;
}

// Text as the layouts keep it on one line.
std::string OneLine(std::string text) {
  // Tabs and line breaks become blanks, so a value can neither end the line nor add a tab-layout
  // column.
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string NameText(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Quotes and commas are dropped and trailing blanks cut; only first and last names pass
    // through here, in the delimited layouts.
    if (c != '"' && c != ',') out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Number(int64_t n) {
  return std::to_string(n);
}

std::string RightAligned(int64_t n, int width) {
  std::string s = Number(n);
  // Pads on the left but never cuts: RightAligned(7, 3) is "  7", while RightAligned(12345, 3)
  // stays "12345" and pushes later columns right.
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

void WriteFixed(std::string& line, const TFieldInfo& info, const TFieldValue& v) {
  const auto width = static_cast<std::size_t>(info.Width);
  if (!v.Available) {
    // A missing value still takes its full FixedWidth in blanks, so later columns keep their
    // place.
    line.append(static_cast<std::size_t>(FixedWidth(info.Number)), ' ');
    return;
  }
  switch (info.Shape) {
    case S::Text:
    case S::Letter: {
      // Cut to the column: a longer text would shift every later column.
      std::string text = OneLine(v.Text).substr(0, width);
      // Text always takes exactly Width characters: longer text was cut above, shorter text is
      // padded here.
      text.append(width - text.size(), ' ');
      line += text;
      return;
    }
    case S::Numbers:
    case S::Seeds:
      for (int64_t n : v.Numbers) line += RightAligned(n, info.Width);
      return;
    case S::Answers:
      for (std::size_t i = 0; i < v.Numbers.size(); ++i) {
        // Only the work-environment answers keep their commas here.
        if (info.Number == Field::kHABResponses && i > 0 &&
            i % static_cast<std::size_t>(info.Parts) == 0)
          line += ',';
        line += RightAligned(v.Numbers[i], info.Width);
      }
      return;
  }
}

void WriteDelimited(std::string& line, const TFieldInfo& info, const TFieldValue& v,
                    TLayout layout) {
  // Writes nothing for a missing value; FormatLine has already written the separator, so the
  // column stays present but empty.
  if (!v.Available) return;
  const char sep = layout == TLayout::Tab ? '\t' : ',';
  switch (info.Shape) {
    case S::Text:
    case S::Letter: {
      std::string text = info.Number == Field::kFirstName || info.Number == Field::kLastName
                             ? NameText(v.Text)
                             : v.Text;
      text = OneLine(std::move(text));
      if (layout == TLayout::Tab) {
        line += text;
        return;
      }
      // The comma layout quotes every text and doubles any quote inside it: a"b is written as
      // "a""b".
      line += '"';
      for (char c : text) {
        if (c == '"') line += '"';
        line += c;
      }
      line += '"';
      return;
    }
    case S::Numbers:
    case S::Seeds:
      for (std::size_t i = 0; i < v.Numbers.size(); ++i) {
        // Seeds get commas even in the tab layout, so all of them stay in one tab column.
        if (i > 0) line += info.Shape == S::Seeds ? ',' : sep;
        line += Number(v.Numbers[i]);
      }
      return;
    case S::Answers:
      for (std::size_t i = 0; i < v.Numbers.size(); ++i) {
        // The layout separator goes inside an answer and a comma between answers. In the tab
        // layout with Parts 6, tabs separate an item's six ranks and a comma starts the next item.
        // With Parts 1 every number starts an answer, so field 23 always gets commas.
        if (i > 0) line += i % static_cast<std::size_t>(info.Parts) == 0 ? ',' : sep;
        line += Number(v.Numbers[i]);
      }
      return;
  }
}

}  // namespace

std::optional<TLayout> LayoutFromNumber(int number) {
  // The enumerators are 1 to 3, so the cast is valid for exactly the accepted numbers.
  if (number < 1 || number > 3) return std::nullopt;
  return static_cast<TLayout>(number);
}

std::string_view LayoutName(TLayout layout) {
  switch (layout) {
    case TLayout::Comma:
      return "comma";
    case TLayout::Fixed:
      return "fixed";
    case TLayout::Tab:
      return "tab";
  }
  // Reached only for a value outside the three enumerators.
  return "comma";
}

std::optional<TLayout> LayoutFromName(std::string_view name) {
  for (TLayout l : {TLayout::Comma, TLayout::Fixed, TLayout::Tab}) {
    // Letter case is ignored: "Tab" and "TAB" both give TLayout::Tab.
    if (SameAscii(name, LayoutName(l))) return l;
  }
  return std::nullopt;
}

int FieldMask(bool exporting, bool super) {
  return (exporting ? kMaskExport : kMaskImport) | (super ? kMaskSuper : 0);
}

std::span<const TFieldInfo> FieldCatalogue() {
  return kCatalogue;
}

const TFieldInfo* FieldInfo(int number) {
  if (number < 1 || number > kFieldCount) return nullptr;
  return &kCatalogue[static_cast<std::size_t>(number - 1)];
}

std::optional<int> FieldByName(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  // All-digit text is a field number. More than three digits is refused before atoi, and "004"
  // gives 4. A sign makes the text a name, which matches no entry.
  if (text.find_first_not_of("0123456789") == std::string_view::npos) {
    if (text.size() > 3) return std::nullopt;
    const int n = std::atoi(std::string(text).c_str());
    return FieldInfo(n) ? std::optional<int>(n) : std::nullopt;
  }
  for (const TFieldInfo& f : kCatalogue) {
    if (SameAscii(f.Name, text)) return f.Number;
  }
  return std::nullopt;
}

bool FieldOffered(int number, int mask) {
  const TFieldInfo* info = FieldInfo(number);
  // A field is offered when its flags are a subset of mask: RecID (flags 12) is refused under
  // FieldMask(true, false) = 4, which lacks bit 8.
  return info && (info->Flags & ~mask) == 0;
}

int FixedWidth(int number) {
  const TFieldInfo* info = FieldInfo(number);
  if (!info) return 0;
  switch (info->Shape) {
    case S::Text:
    case S::Letter:
      return info->Width;
    case S::Numbers:
    case S::Seeds:
      // RecID, for example, has two numbers of width 10, so 20 characters.
      return info->Width * info->Count;
    case S::Answers: {
      const int numbers = info->Count * info->Parts * info->Width;
      // Only field 27 writes commas in this layout, one fewer than its answers.
      return info->Number == Field::kHABResponses ? numbers + info->Count - 1 : numbers;
    }
  }
  return 0;
}

// ---- TFieldList ----

void TFieldList::Fill(std::span<const TEntry> entries) {
  numbers_.clear();
  // Entry texts are ignored; only the attached numbers are kept, in order.
  for (const TEntry& e : entries) numbers_.push_back(e.Number);
}

bool TFieldList::Contains(int number) const {
  for (int n : numbers_) {
    if (n == number) return true;
  }
  return false;
}

std::string TFieldList::ToText() const {
  std::string text;
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers_[i]);
  }
  return text;
}

std::optional<TFieldList> TFieldList::Parse(std::string_view text, std::string* problem) {
  TFieldList list;
  auto fail = [&](std::string why) -> std::optional<TFieldList> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (TrimBlanks(text).empty()) return fail("no fields");
  while (true) {
    const std::size_t comma = text.find(',');
    // With no comma, substr takes the rest of the text; an empty item, as in "4,,5" or a trailing
    // comma, fails in FieldByName.
    const std::string_view item = TrimBlanks(text.substr(0, comma));
    const std::optional<int> n = FieldByName(item);
    if (!n) return fail("'" + std::string(item) + "' is no field (1 to 28 or a field name)");
    // Duplicates are refused, so a parsed list holds each of the 28 fields at most once.
    if (list.Contains(*n))
      return fail("field " + std::to_string(*n) + " (" + std::string(FieldInfo(*n)->Name) +
                  ") is given twice");
    list.Add(*n);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return list;
}

int TFieldList::FirstNotOffered(int mask) const {
  for (int n : numbers_) {
    if (!FieldOffered(n, mask)) return n;
  }
  // No field has number 0, so it cannot be mistaken for a field.
  return 0;
}

// ---- values ----

TFieldValue FieldValue(int number, const TRecImage& image, const TProgList& programs) {
  TFieldValue v;
  const TFieldInfo* info = FieldInfo(number);
  if (!info) return v;
  // The record ID is given for every record kind; every other field is given only for respondents.
  if (number == Field::kRecID) {
    v.Available = true;
    AddPair(v, image.RecID());
    return v;
  }
  if (image.Kind() != kKindRespondent) return v;
  const int16_t prog = image.ProgNo();
  const int set = programs.InstrumentSetOf(prog);
  if (!SetFieldAvailable(number, set, image)) return v;
  v.Available = true;
  switch (number) {
    case Field::kProgNo:
      v.Numbers = {prog};
      break;
    case Field::kProgName: {
      const TProgInfo* p = programs.Find(prog);
      // A program missing from the list leaves its short name unavailable.
      if (!p)
        v.Available = false;
      else
        v.Text = p->ShortName;
      break;
    }
    case Field::kFirstName:
      v.Text = image.FirstName();
      break;
    case Field::kLastName:
      v.Text = image.LastName();
      break;
    case Field::kCompany:
      v.Text = image.Company();
      break;
    case Field::kPosition:
      v.Text = image.Position();
      break;
    case Field::kSex:
      // Any sex code other than 1 is written as F.
      v.Text = image.Sex() == 1 ? "M" : "F";
      break;
    case Field::kSexNo:
      v.Numbers = {image.Sex()};
      break;
    case Field::kCompanyNo:
      v.Numbers = {image.CompanyNo()};
      break;
    case Field::kDeptNo:
      v.Numbers = {image.DeptNo()};
      break;
    case Field::kSearchCodes:
      v.Text = image.SearchCodes();
      break;
    case Field::kSeeds:
      for (int i = 0; i < kSeedCount; ++i) v.Numbers.push_back(image.Seed(i));
      break;
    case Field::kDateTime:
      AddPair(v, image.DateTime());
      break;
    case Field::kLastEdited:
      AddPair(v, image.LastEdited());
      break;
    case Field::kStatus:
      v.Numbers = {image.Status()};
      break;
    case Field::kCreator:
      AddPair(v, image.Creator());
      break;
    case Field::kTagID:
      AddPair(v, image.TagID());
      break;
    case Field::kCRC:
      v.Numbers = {image.CRC()};
      break;
    case Field::kORBResponses:
      for (std::size_t i = 0; i < 24; ++i) {
        // Each stored byte holds one answer as two decimal digits: 37 gives 3 and 7, so 24 bytes
        // give 48 numbers.
        const uint8_t b = image.U8(BlockOffset::kORBAnswers + i);
        v.Numbers.push_back(b / 10);
        v.Numbers.push_back(b % 10);
      }
      break;
    case Field::kORBScores:
      for (std::size_t i = 0; i < 8; ++i)
        v.Numbers.push_back(image.U8(BlockOffset::kORBScores + i));
      break;
    case Field::kRHOResponses: {
      std::array<uint16_t, kRHOItems> stored{};
      for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = image.U16(BlockOffset::kRHOAnswers + 2 * i);
      TScoreRHOInst rho;
      // The stored 16-bit answers go through the RHO scorer, and its ranks are appended item by
      // item.
      rho.LoadAnswers(stored);
      for (int item = 1; item <= kRHOItems; ++item) {
        for (uint16_t r : rho.Ranks(item)) v.Numbers.push_back(r);
      }
      break;
    }
    case Field::kRHOScores:
      for (std::size_t i = 0; i < 6; ++i)
        v.Numbers.push_back(image.U8(BlockOffset::kRHOScores + i));
      break;
    case Field::kORBScores100: {
      const auto p = Positions(image);
      if (!p)
        v.Available = false;
      else
        v.Numbers.assign(p->begin(), p->end());
      break;
    }
    case Field::kORBWheel60:
    case Field::kORBWheelPie8: {
      const auto p = Positions(image);
      if (!p) {
        v.Available = false;
        break;
      }
      // Each group of four positions gives one wheel position; field 26 writes each position's
      // sector instead.
      const int w1 = Derived::WheelPosition60({(*p)[0], (*p)[1], (*p)[2], (*p)[3]});
      const int w2 = Derived::WheelPosition60({(*p)[4], (*p)[5], (*p)[6], (*p)[7]});
      if (number == Field::kORBWheel60)
        v.Numbers = {w1, w2};
      else
        v.Numbers = {Derived::Sector(w1), Derived::Sector(w2)};
      break;
    }
    case Field::kHABResponses:
      for (std::size_t i = 0; i < 14; ++i) {
        std::array<uint16_t, 4> ranks{};
        // Each byte unpacks into the four ranks of one answer; 14 bytes give 56 numbers.
        ScoreRules::UnpackRanks4(image.U8(BlockOffset::kHABAnswers + i), ranks);
        for (uint16_t r : ranks) v.Numbers.push_back(r);
      }
      break;
    case Field::kHABScores:
      for (std::size_t i = 0; i < 4; ++i)
        v.Numbers.push_back(image.U8(BlockOffset::kHABScores + i));
      break;
    default:
      v.Available = false;
  }
  return v;
}

std::string FormatLine(const TRecImage& image, const TFieldList& fields, TLayout layout,
                       const TProgList& programs) {
  std::string line;
  bool first = true;
  for (int number : fields.Numbers()) {
    const TFieldInfo* info = FieldInfo(number);
    // Numbers outside the catalogue are skipped, separator and all.
    if (!info) continue;
    const TFieldValue v = FieldValue(number, image, programs);
    if (layout == TLayout::Fixed) {
      WriteFixed(line, *info, v);
      continue;
    }
    // The separator goes before every field but the first, even an unavailable one, so every line
    // has the same number of columns.
    if (!first) line += layout == TLayout::Tab ? '\t' : ',';
    first = false;
    WriteDelimited(line, *info, v, layout);
  }
  return line;
}

// ---- TExporter ----

TExporter::TExporter(std::string fileName, const TProgList& programs, int codePage,
                     TExportProgress progress, TLayout layout)
    : fileName_(std::move(fileName)),
      programs_(programs),
      progress_(std::move(progress)),
      layout_(layout) {
  // The record texts are read in the program's code page; an export in
  // another one would need a second conversion that nothing asks for.
  if (codePage != platform::TCodePage::Ansi().Number())
    throw std::invalid_argument("export: code page " + std::to_string(codePage) +
                                " is not the program's code page");
  // A link stays a link: the file it names is replaced, from beside that file.
  target_ = platform::FollowLinks(fileName_);
  // The temporary file sits in the target's folder so the rename stays on one file system. A name
  // without a slash uses the current folder, and a target such as "/x" gives an empty folder and a
  // pattern at the root.
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash);
  std::string pattern = folder + "/.vta-export-XXXXXX";
  // mkstemp replaces the Xs with a unique name and creates the file; it is closed here and
  // reopened by name through TTextFile.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) platform::ThrowOSError(errno, fileName_);
  ::close(fd);
  tempName_ = pattern;
  file_ = std::make_unique<report::TTextFile>();
  file_->Assign(tempName_);
  // If opening for writing fails, the empty temporary file is removed before the error goes on.
  try {
    file_->Rewrite();
  } catch (...) {
    ::unlink(tempName_.c_str());
    throw;
  }
}

TExporter::~TExporter() {
  // After Commit the rename has already moved the temporary name away.
  if (committed_) return;
  try {
    // A destructor must not throw, so a close error is swallowed here.
    file_->Close();
  } catch (...) {
    // The file is dropped anyway.
  }
  ::unlink(tempName_.c_str());
}

int32_t TExporter::Export(store::TRecIterator& iterator, const TFieldList& fields) {
  const int32_t total = iterator.Count();
  // An empty iterator returns before First is called.
  if (total <= 0) return 0;
  int32_t done = 0;
  TRecImage image;
  iterator.First();
  do {
    // continue in a do-while jumps to the Next() test, so an unreadable record is skipped, not
    // counted and not reported to the progress callback.
    if (!iterator.GetRecord(image)) continue;
    try {
      file_->WriteLine(FormatLine(image, fields, layout_, programs_));
    } catch (const platform::EOSError& e) {
      // The temporary file is no name the user knows.
      platform::ThrowOSError(e.Errno(), fileName_);
    }
    ++done;
    // Stopping throws; the destructor then removes the temporary file and the target is left
    // untouched.
    if (progress_ && !progress_(done, total)) throw EExportStopped("export stopped");
  } while (iterator.Next());
  return done;
}

void TExporter::Commit() {
  try {
    file_->Close();
  } catch (const platform::EOSError& e) {
    platform::ThrowOSError(e.Errno(), fileName_);
  }
  // The file is reopened only to fsync it, so its data is on disk before the rename shows it under
  // the target's name.
  const int fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) platform::ThrowOSError(errno, fileName_);
  const int rc = ::fsync(fd);
  // errno is saved before close, which may change it.
  const int err = errno;
  ::close(fd);
  if (rc != 0) platform::ThrowOSError(err, fileName_);
  // mkstemp made the file for this user only: a replaced file keeps its
  // permission bits, a new one is an ordinary file.
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    ::chmod(tempName_.c_str(), existing.st_mode & 07777);
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
    // the new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempName_.c_str(), 0666 & ~mask);
  }
  // rename replaces the target in one step; on failure the target keeps its old content and
  // committed_ stays false.
  if (::rename(tempName_.c_str(), target_.c_str()) != 0) platform::ThrowOSError(errno, fileName_);
  committed_ = true;
}

}  // namespace impexp
