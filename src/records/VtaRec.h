#pragma once
// The record image: every stored record is one packed little-endian image of
// 1024 bytes. The offsets below are part of the stored format (database files,
// backups, exports and synchronisation all carry these bytes), so they never move.
//
// Bytes 0..12 mean the same for every record kind; the rest of this unit's
// named fields belong to respondent records (kind 1). The other kinds are laid
// out by their owners; only their stamps are known here, for the touch rule and
// newer-wins merging.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Byte offsets into the image.
namespace RecOffset {
inline constexpr std::size_t kHeader = 0;  // 4 bytes, written as 0 on creation
inline constexpr std::size_t kRecID = 4;
inline constexpr std::size_t kKind = 12;
// Respondent records.
inline constexpr std::size_t kProgNo = 13;
inline constexpr std::size_t kFirstName = 15;
inline constexpr std::size_t kLastName = 45;
inline constexpr std::size_t kCompany = 85;
inline constexpr std::size_t kPosition = 155;
inline constexpr std::size_t kSex = 225;
inline constexpr std::size_t kCompanyNo = 226;
inline constexpr std::size_t kDeptNo = 228;
inline constexpr std::size_t kSearchCodes = 230;
inline constexpr std::size_t kSeeds = 240;
inline constexpr std::size_t kDateTime = 300;
inline constexpr std::size_t kLastEdited = 308;
inline constexpr std::size_t kStatus = 316;
inline constexpr std::size_t kCreator = 318;
inline constexpr std::size_t kTagID = 326;
inline constexpr std::size_t kCRC = 334;
inline constexpr std::size_t kBlockType = 338;
inline constexpr std::size_t kBlock = 339;
// Stamps (and the user checksum) of the other kinds.
inline constexpr std::size_t kUserCreated = 589;
inline constexpr std::size_t kUserLastChange = 597;
inline constexpr std::size_t kUserChecksum = 645;
inline constexpr std::size_t kUserPermissions = 648;     // 100 entries of 3 bytes
inline constexpr std::size_t kUserPermissionsEnd = 947;  // last byte of the table
inline constexpr std::size_t kGroupCreated = 521;
inline constexpr std::size_t kGroupLastChange = 529;
// Standard records: name, type (16-bit) and the values (16-bit each).
inline constexpr std::size_t kStandardName = 13;
inline constexpr std::size_t kStandardCreated = 83;
inline constexpr std::size_t kStandardType = 99;
inline constexpr std::size_t kStandardValues = 512;
inline constexpr std::size_t kStandardLastChange = 91;
inline constexpr std::size_t kTagStamp = 995;
}  // namespace RecOffset

// Capacities of the respondent text fields, in UTF-16 code units.
namespace RecCapacity {
inline constexpr std::size_t kStandardName = 35;
inline constexpr std::size_t kFirstName = 15;
inline constexpr std::size_t kLastName = 20;
inline constexpr std::size_t kCompany = 35;
inline constexpr std::size_t kPosition = 35;
inline constexpr std::size_t kSearchCodes = 5;
}  // namespace RecCapacity

inline constexpr std::size_t kRecImageSize = 1024;
inline constexpr int kSeedCount = 30;

// Record kinds (byte 12).
inline constexpr uint8_t kKindRespondent = 1;
inline constexpr uint8_t kKindUser = 2;
inline constexpr uint8_t kKindUserGroup = 3;
inline constexpr uint8_t kKindStandard = 4;
inline constexpr uint8_t kKindTag = 6;

// Bits of a respondent's Status word.
inline constexpr uint16_t kStatusReserved = 1;   // carried unchanged, never set here
inline constexpr uint16_t kStatusResponded = 2;  // answers entered as item responses
inline constexpr uint16_t kStatusNameChanged = 4;
inline constexpr uint16_t kStatusAnswersEdited = 8;
inline constexpr uint16_t kStatusIncludeInStatistics = 16;

// A record identity: installation number and running number. Kept for life.
struct TRecID {
  uint32_t Installation = 0;
  uint32_t Serial = 0;
  // Both numbers as 8 upper-case hex digits each ("%08X%08X").
  std::string KeyText() const;
  friend bool operator==(const TRecID&, const TRecID&) = default;
};

// A stamp: proleptic Gregorian day ordinal (0001-01-01 = day 1) and second of
// the day. Day numbers below 693594 are the older form, counted from
// 1899-12-30; Normalise turns them into the current form. Stamps are local time
// and carry no zone: the hour repeated when daylight saving ends makes two
// different moments give the same stamp.
struct TStamp {
  int32_t Day = 0;
  int32_t Second = 0;

  // Whole days plus 693594, and the fraction of the day rounded to whole
  // seconds (halves up); a fraction that rounds to 86400 seconds is second 0 of
  // the next day. Throws std::out_of_range for a value that has no stamp: not a
  // number, before 1899-12-30 (it would read as an older-form day), or beyond
  // 32-bit day numbers.
  static TStamp FromDateTime(double dateTime);
  // Older-form day numbers (below 693594) get 693594 added. True when changed.
  bool Normalise();
  // The date-time value: days above 693593 lose 693594, older-form days are
  // taken as they are; plus Second / 86400.
  double ToDateTime() const;

  friend bool operator==(const TStamp&, const TStamp&) = default;
};

// True when `a` is later than `b`: both normalised, then compared by day and,
// on the same day, by second.
bool IsLater(const TStamp& a, const TStamp& b);

// The 1024 bytes of one record, with typed little-endian access at byte
// offsets and named access to the respondent fields. A new image is all zero.
// Offsets past the end of the image are a programming error (std::out_of_range).
class TRecImage {
 public:
  using TBytes = std::array<uint8_t, kRecImageSize>;

  TRecImage() { bytes_.fill(0); }
  explicit TRecImage(const TBytes& bytes) : bytes_(bytes) {}
  // The image held by `bytes`, or nullopt when it is not exactly 1024 bytes long.
  static std::optional<TRecImage> FromBytes(std::string_view bytes);
  std::string ToBytes() const;

  const TBytes& Bytes() const { return bytes_; }
  TBytes& Bytes() { return bytes_; }
  void Clear() { bytes_.fill(0); }

  uint8_t U8(std::size_t offset) const;
  uint16_t U16(std::size_t offset) const;
  int16_t I16(std::size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  uint32_t U32(std::size_t offset) const;
  int32_t I32(std::size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  void SetU8(std::size_t offset, uint8_t value);
  void SetU16(std::size_t offset, uint16_t value);
  void SetI16(std::size_t offset, int16_t value) { SetU16(offset, static_cast<uint16_t>(value)); }
  void SetU32(std::size_t offset, uint32_t value);
  void SetI32(std::size_t offset, int32_t value) { SetU32(offset, static_cast<uint32_t>(value)); }

  TStamp Stamp(std::size_t offset) const;
  void SetStamp(std::size_t offset, const TStamp& stamp);
  TRecID ID(std::size_t offset) const;
  void SetID(std::size_t offset, const TRecID& id);

  // A text field of `capacity` UTF-16LE code units, as ANSI text. Reading takes
  // the units up to the first 0 unit or the capacity. Writing converts from the
  // ANSI code page, keeps at most `capacity` units and puts a 0 unit after the
  // text when it is shorter; units after that 0 are left as they were.
  std::string Text(std::size_t offset, std::size_t capacity) const;
  // The same units as they are stored, without conversion.
  std::u16string TextUnits(std::size_t offset, std::size_t capacity) const;
  void SetText(std::size_t offset, std::size_t capacity, std::string_view ansi);

  // Header.
  TRecID RecID() const { return ID(RecOffset::kRecID); }
  void SetRecID(const TRecID& id) { SetID(RecOffset::kRecID, id); }
  uint8_t Kind() const { return U8(RecOffset::kKind); }
  void SetKind(uint8_t kind) { SetU8(RecOffset::kKind, kind); }

  // Respondent fields.
  int16_t ProgNo() const { return I16(RecOffset::kProgNo); }
  void SetProgNo(int16_t progNo) { SetI16(RecOffset::kProgNo, progNo); }
  std::string FirstName() const { return Text(RecOffset::kFirstName, RecCapacity::kFirstName); }
  void SetFirstName(std::string_view s) {
    SetText(RecOffset::kFirstName, RecCapacity::kFirstName, s);
  }
  std::string LastName() const { return Text(RecOffset::kLastName, RecCapacity::kLastName); }
  void SetLastName(std::string_view s) { SetText(RecOffset::kLastName, RecCapacity::kLastName, s); }
  std::string Company() const { return Text(RecOffset::kCompany, RecCapacity::kCompany); }
  void SetCompany(std::string_view s) { SetText(RecOffset::kCompany, RecCapacity::kCompany, s); }
  std::string Position() const { return Text(RecOffset::kPosition, RecCapacity::kPosition); }
  void SetPosition(std::string_view s) { SetText(RecOffset::kPosition, RecCapacity::kPosition, s); }
  // 1 = male ("M"), 0 = female ("F").
  uint8_t Sex() const { return U8(RecOffset::kSex); }
  void SetSex(uint8_t sex) { SetU8(RecOffset::kSex, sex); }
  int16_t CompanyNo() const { return I16(RecOffset::kCompanyNo); }
  void SetCompanyNo(int16_t n) { SetI16(RecOffset::kCompanyNo, n); }
  int16_t DeptNo() const { return I16(RecOffset::kDeptNo); }
  void SetDeptNo(int16_t n) { SetI16(RecOffset::kDeptNo, n); }
  std::string SearchCodes() const {
    return Text(RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  }
  void SetSearchCodes(std::string_view s) {
    SetText(RecOffset::kSearchCodes, RecCapacity::kSearchCodes, s);
  }
  // Seeds 0..29.
  int16_t Seed(int index) const;
  void SetSeed(int index, int16_t value);
  TStamp DateTime() const { return Stamp(RecOffset::kDateTime); }
  void SetDateTime(const TStamp& s) { SetStamp(RecOffset::kDateTime, s); }
  TStamp LastEdited() const { return Stamp(RecOffset::kLastEdited); }
  void SetLastEdited(const TStamp& s) { SetStamp(RecOffset::kLastEdited, s); }
  uint16_t Status() const { return U16(RecOffset::kStatus); }
  void SetStatus(uint16_t status) { SetU16(RecOffset::kStatus, status); }
  bool TestStatus(uint16_t bit) const { return (Status() & bit) != 0; }
  void SetStatusBit(uint16_t bit, bool on);
  TRecID Creator() const { return ID(RecOffset::kCreator); }
  void SetCreator(const TRecID& id) { SetID(RecOffset::kCreator, id); }
  TRecID TagID() const { return ID(RecOffset::kTagID); }
  void SetTagID(const TRecID& id) { SetID(RecOffset::kTagID, id); }
  // The stored checksum word: the 16-bit value in the low half, high half 0.
  uint32_t CRC() const { return U32(RecOffset::kCRC); }
  void SetCRC(uint32_t crc) { SetU32(RecOffset::kCRC, crc); }
  uint8_t BlockType() const { return U8(RecOffset::kBlockType); }
  void SetBlockType(uint8_t type) { SetU8(RecOffset::kBlockType, type); }

  friend bool operator==(const TRecImage&, const TRecImage&) = default;

 private:
  void Check(std::size_t offset, std::size_t width) const;
  TBytes bytes_;
};

// Block type for a program's instrument set ("P02"); nullopt for a set that has
// none (no respondent record is created for it).
std::optional<uint8_t> BlockTypeForInstrumentSet(int instrumentSet);
// The table of earlier versions, used when an older record (block type 0) is
// upgraded: sets 1, 2, 8, 9 -> 1; 3 -> 2; 4 -> 3; anything else -> 255.
uint8_t OlderBlockTypeForInstrumentSet(int instrumentSet);

// The instrument set of a report program, or nullopt when no installed program
// has that number.
using TInstrumentSetLookup = std::function<std::optional<int>(int16_t progNo)>;
using TRecordHook = std::function<void(TRecImage&)>;

struct TTouchContext {
  // Needed to upgrade an older respondent record (block type 0).
  TInstrumentSetLookup InstrumentSetOf;
};

// Brings an image up to the current form before it is stored. True when the
// image changed.
//  - Respondent: an older record (block type 0) with a valid checksum gets its
//    block type from the older table, a normalised DateTime, LastEdited = now
//    and a new checksum. Otherwise DateTime is normalised; when that changed it,
//    LastEdited = now and the record is sealed. A damaged older record is not
//    upgraded.
//  - User, group, standard: the creation stamp is normalised; when it changed,
//    the last-change stamp = now (a user record is then sealed).
//  - Tag: its stamp is normalised.
//  - Any other kind: unchanged.
// Throws std::invalid_argument when an upgrade needs InstrumentSetOf and it is empty.
bool TouchRecord(TRecImage& image, const TTouchContext& context);

// The offset of a kind's last-change stamp, or nullopt for a kind that has none.
std::optional<std::size_t> LastChangeStampOffset(uint8_t kind);
// Newer wins: true when `incoming` should replace `stored` (same identity).
// Only a later last-change stamp replaces; a kind without one never does, nor
// does an image of a different kind than the stored one.
bool IncomingReplacesStored(const TRecImage& incoming, const TRecImage& stored);

// What the new-report wizard has gathered for a new respondent record.
struct TNewRespondent {
  int16_t ProgNo = 0;
  int InstrumentSet = 0;             // the program's "P02"
  bool RespondToInstrument = false;  // the choice "&Respond to the Instrument"
  bool IncludeInStatistics = false;  // the box "Include"
  // The logged-in user's identity when user accounts are in use; the creator is
  // (0, 0) otherwise.
  std::optional<TRecID> LoggedInUser;
  // The tag chosen in the wizard, or the default tag of the program settings.
  TRecID TagID;
  std::string FirstName, LastName, Company, Position, SearchCodes;  // ANSI
  bool Male = false;
  int16_t CompanyNo = 0;
  int16_t DeptNo = 0;
  // Writes the instrument block (answers and scores); may be empty.
  TRecordHook WriteBlock;
};

// A new, sealed respondent image (identity not yet assigned; the database layer
// gives it on insert), or nullopt when the instrument set has no block type.
// Draws 30 fresh seeds and stamps DateTime and LastEdited with now.
std::optional<TRecImage> MakeRespondentRecord(const TNewRespondent& input);
