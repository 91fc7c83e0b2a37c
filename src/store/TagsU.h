#pragma once
// Tags: named sets of contact lines that reports print on their pages. A tag is
// a record of kind 6 in the respondent database; every respondent carries the
// identity of its tag. The installation has one current tag ("GLOBAL"/"TagSN",
// "TagRN") and at most one distributor tag, which always has the identity
// (1, 2) and is never listed among the user's tags.
//
// Tags travel on tag disks ("TAGDATA.DAT", "DISTDATA.DAT": exactly two
// records, the tag and the distributor tag) and in tag files ("*.TAG": any
// number of tag records). Both are plain 1024-byte images one after another.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"

// Byte offsets of the tag record (kind 6). Stored files depend on them.
namespace TagOffset {
inline constexpr std::size_t kName = 13;
inline constexpr std::size_t kAbout = 53;
inline constexpr std::size_t kSlogan = 153;
inline constexpr std::size_t kCompany = 293;
inline constexpr std::size_t kAddress = 433;
inline constexpr std::size_t kLocale = 573;
inline constexpr std::size_t kPhone = 713;
inline constexpr std::size_t kEmail = 853;
inline constexpr std::size_t kFlags = 993;
inline constexpr std::size_t kStamp = 995;
inline constexpr std::size_t kCreator = 1003;
}  // namespace TagOffset

// The eight texts of a tag, in stored order.
enum class TTagLine { Name, About, Slogan, Company, Address, Locale, Phone, Email };
inline constexpr int kTagLineCount = 8;
// Offset and capacity (UTF-16 units) of each text, in TTagLine order.
inline constexpr std::array<std::size_t, kTagLineCount> kTagLineOffsets = {
    TagOffset::kName,    TagOffset::kAbout,  TagOffset::kSlogan, TagOffset::kCompany,
    TagOffset::kAddress, TagOffset::kLocale, TagOffset::kPhone,  TagOffset::kEmail};
inline constexpr std::array<std::size_t, kTagLineCount> kTagLineCapacities = {20, 50, 70, 70,
                                                                              70, 70, 70, 70};

// Flag bits at TagOffset::kFlags.
inline constexpr uint16_t kTagPrints = 1;
inline constexpr uint16_t kTagPrintCompany = 2;
inline constexpr uint16_t kTagPrintAddress = 4;
inline constexpr uint16_t kTagPrintLocale = 8;
inline constexpr uint16_t kTagPrintPhone = 16;
inline constexpr uint16_t kTagPrintEmail = 32;
// The five line flags in the order of the editor's boxes.
inline constexpr std::array<uint16_t, 5> kTagLineFlags = {
    kTagPrintCompany, kTagPrintAddress, kTagPrintLocale, kTagPrintPhone, kTagPrintEmail};
// The editor lets at most this many line flags be set.
inline constexpr int kMaxTagLineFlags = 3;

inline constexpr TRecID kNoTagID{0, 0};
inline constexpr TRecID kDistributorTagID{1, 2};

// Typed access to a tag record image.
std::string TagText(const TRecImage& image, TTagLine line);
void SetTagText(TRecImage& image, TTagLine line, std::string_view ansi);
uint16_t TagFlags(const TRecImage& image);
void SetTagFlags(TRecImage& image, uint16_t flags);
// A zeroed image of kind 6.
TRecImage NewTagImage();
// True for an image that holds a tag: first four bytes 0 and kind 6.
bool IsTagImage(const TRecImage& image);
// True when every byte of the image is 0.
bool IsZeroImage(const TRecImage& image);

// The tag information reports read.
struct TTag {
  std::array<std::string, kTagLineCount> Texts;  // ANSI, in TTagLine order
  bool Prints = false;                           // flag 1
  bool PrintCompany = false, PrintAddress = false, PrintLocale = false;
  bool PrintPhone = false, PrintEmail = false;
  TRecID ID;  // (0, 0): no tag

  const std::string& Text(TTagLine line) const { return Texts[static_cast<std::size_t>(line)]; }
  static TTag FromImage(const TRecImage& image);
};

// A failure of a tag operation. TextNo is the line of message section "Tags"
// that a window shows for it; what() carries the detail (file, cause).
class ETagError : public std::runtime_error {
 public:
  ETagError(int textNo, const std::string& message)
      : std::runtime_error(message), textNo_(textNo) {}
  int TextNo() const { return textNo_; }

 private:
  int textNo_;
};

// Text numbers of message section "Tags".
namespace TagsText {
inline constexpr int kUnreadable = 0;
inline constexpr int kMergeFailed = 1;
inline constexpr int kFileUnreadable = 2;
inline constexpr int kDiskNotWritten = 3;
inline constexpr int kCreateFailed = 4;
inline constexpr int kDistributorNotSaved = 5;
inline constexpr int kImportFailed = 6;
inline constexpr int kExportFailed = 7;
inline constexpr int kDistributorImportFailed = 8;
inline constexpr int kLoadFailed = 9;
inline constexpr int kCurrentTagNotSaved = 19;
}  // namespace TagsText

// What the tag routines need from the respondent database. Positions are the
// database's record positions; "false" results mean the database refused
// (LastErrorText says why).
class ITagDatabase {
 public:
  virtual ~ITagDatabase() = default;
  virtual bool Merge(int32_t& position, const TRecImage& image) = 0;
  virtual bool LoadByID(int32_t& position, TRecImage& image, const TRecID& id) = 0;
  virtual bool Insert(int32_t& position, const TRecImage& image) = 0;
  virtual bool Update(int32_t position, const TRecImage& image) = 0;
  virtual bool Delete(int32_t position) = 0;
  virtual bool GetRecord(int32_t position, TRecImage& image) = 0;
  // The positions of the tag records in name order (key 10).
  virtual std::vector<int32_t> TagPositions() = 0;
  virtual TRecID NewRecID() = 0;
  virtual std::string LastErrorText() const = 0;
  // Whether the last refusal is one that every further write would meet as
  // well (a write error, a full disk, a lock), so that going on is pointless.
  virtual bool LastErrorStops() const { return false; }
};

// Where the current tag is kept ("GLOBAL"/"TagSN", "TagRN" of the options and
// the working options).
class ITagSettings {
 public:
  virtual ~ITagSettings() = default;
  virtual TRecID CurrentTag() const = 0;
  // Stored for good before it returns (other processes see it); throws
  // ETagError(kCurrentTagNotSaved) when it could not be, and then nothing
  // changed.
  virtual void SetCurrentTag(const TRecID& id) = 0;
};

class TOptions;
// The current tag in the options and, when given, the working options (both
// written, read from the working options when there are any). Setting it saves
// the options file at once, merged with what other processes saved there.
class TOptionsTagSettings : public ITagSettings {
 public:
  TOptionsTagSettings(TOptions& options, TOptions* working)
      : options_(&options), working_(working) {}
  TRecID CurrentTag() const override;
  void SetCurrentTag(const TRecID& id) override;

 private:
  TOptions* options_;
  TOptions* working_;
};

// The two tag informations that live for the run.
struct TTagInformation {
  TTag Current;
  TTag Distributor;
};
// The process-wide instance reports read.
TTagInformation& TagInformation();

// Fills `info` from the tag with identity `id`; when there is none (or `id` is
// (0, 0)) every text is empty, every flag false and the identity (0, 0).
void LoadTag(ITagDatabase& db, TTag& info, const TRecID& id);
// Reloads both informations from the settings and the database.
void LoadTagInformation(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info);

// Tag disks. The disk's second record is nullopt when it is all zero (the
// writing installation had no distributor tag).
struct TTagDisk {
  TRecImage Tag;
  std::optional<TRecImage> Distributor;
};
// Throws ETagError(kFileUnreadable) when the file is missing, unreadable or
// not exactly two records long.
TTagDisk ReadTagDisk(const std::string& path);
// Writes the disk file whole (a zero second record without a distributor
// tag). Throws ETagError(kDiskNotWritten).
void WriteTagDisk(const std::string& path, const TRecImage& tag,
                  const std::optional<TRecImage>& distributor);

// Imports a tag disk: record 1 must be a tag; record 2, unless all zero, must
// be the distributor tag (identity (1, 2)) and is taken with kind 6 and a
// last-change stamp of now. Both are merged (newer wins). When both merges
// work, record 1's identity becomes the current tag and, with `deleteAfter`,
// the file is deleted. Throws ETagError: kFileUnreadable for a file that
// cannot be read or holds something else than tags, kMergeFailed when the
// database refuses (the current tag then stays as it was).
void ImportTagDisk(ITagDatabase& db, ITagSettings& settings, const std::string& path,
                   bool deleteAfter);

// The start-up and after-login step: imports a waiting tag disk file at
// `tagDiskPath` (and deletes it), then loads both tag informations. A waiting
// file that holds no tag disk (wrong size, other records) is set aside as
// "<file>.damaged-YYYYMMDD-HHMMSS", which platform::ReportBackgroundError
// tells, and the tags load without it. Any other failure is thrown as
// ETagError(kLoadFailed) carrying the cause's message (and the waiting file
// stays).
void InitTags(ITagDatabase& db, ITagSettings& settings, const std::string& tagDiskPath,
              TTagInformation& info);

// A tag disk from its readable source (UTF-8 text; how demo tag disks are
// made): sections "[Tag]" and, optionally, "[Distributor]", each with the lines
//   ID=SSSSSSSSRRRRRRRR (16 hex digits; the distributor's is 0000000100000002)
//   Name= About= Slogan= Company= Address= Locale= Phone= Email=
//   Print=company,address,locale,phone,email (at most three; the tag prints)
//   Stamp=YYYY-MM-DD HH:MM:SS   Creator=SSSSSSSSRRRRRRRR
// Blank lines and lines starting with '#' are skipped. Texts are converted to
// `codePage`. Throws ETagError(kFileUnreadable) naming the line for anything
// else: unknown keys, a text longer than its field, a bad identity or stamp.
TTagDisk ParseTagSource(std::string_view utf8, int codePage = 1252);

// Tag files: any number of tag records, no header.
// Throws ETagError(kImportFailed) when the file cannot be read or its length
// is not a whole number of records.
std::vector<TRecImage> ReadTagFile(const std::string& path);
// Writes the images whole. Throws ETagError(kExportFailed).
void WriteTagFile(const std::string& path, const std::vector<TRecImage>& tags);

struct TTagImportResult {
  int Merged = 0;                   // tag records merged (stored, replaced, or kept as newer)
  int Refused = 0;                  // records that are not tags, or that the database refused
  std::vector<std::string> Faults;  // one line per refused record
  // Records never tried: the import stopped at a refusal that every further
  // write would meet too (LastErrorStops); its line is the last fault.
  int NotTried = 0;
};
// Merges every tag record of a tag file; any other kind (and a distributor
// tag, which only a tag disk may bring) is refused and counted. Throws
// ETagError(kImportFailed) for a file that cannot be read.
TTagImportResult ImportTagFile(ITagDatabase& db, const std::string& path);
// The same for records already read.
TTagImportResult ImportTagRecords(ITagDatabase& db, const std::vector<TRecImage>& images);

// Exports the tags at `positions`, in the given order. Throws
// ETagError(kExportFailed) when one cannot be read or the file not written.
void ExportTags(ITagDatabase& db, const std::vector<int32_t>& positions, const std::string& path);

// The tag choice list of the wizard, the record list and the user manager.
struct TTagChoice {
  std::string Text;  // ANSI
  int Index = 0;     // index in Query, 0 for the no-tag entry
};
struct TTagChoiceList {
  std::vector<int32_t> Query;  // the tags in name order (key 10)
  std::vector<TTagChoice> Lines;
};
// `unreadableText` is text 0 of "Tags"; `noTagText` is " No Tag".
TTagChoiceList TagChoiceList(ITagDatabase& db, const TRecID& markedIdentity, bool withNoTag,
                             std::string_view unreadableText = "unreadable tag");

// The tag window's steps on the database, each throwing ETagError with the
// text the window shows.
// Stores `image` as a new tag (identity from NewRecID, creator `creator`, kind
// 6, header 0). Returns its position. kCreateFailed on failure.
int32_t CreateTag(ITagDatabase& db, TRecImage& image, const TRecID& creator);
// Writes an edited tag at `position`; reloads the current information when it
// is the current tag. kMergeFailed on failure.
void UpdateTag(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info,
               int32_t position, const TRecImage& image);
void MakeCurrentTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info,
                    const TRecID& id);
void ClearCurrentTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info);
// Deletes the tag at `position`; the current tag is cleared when it was the one.
// kMergeFailed when the database keeps the record.
void DeleteTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info, int32_t position);
// Stores `image` as the distributor tag (identity (1, 2), kind 6) and reloads
// the distributor information. kDistributorNotSaved on failure.
void SaveDistributorTag(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info,
                        TRecImage image);
// The distributor tag record, or nullopt when there is none.
std::optional<TRecImage> LoadDistributorTag(ITagDatabase& db);
