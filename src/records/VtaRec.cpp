/*
 * Reads and writes fields of the fixed-size record image, little-endian and range-checked, and
 * converts date-time values to day/second stamps and back. TouchRecord normalises older-form
 * stamps by record kind. It upgrades older respondent records with a block type taken from their
 * instrument set, and it reseals respondent and user records. IncomingReplacesStored uses the same
 * per-kind last-change offset so the copy with the later stamp wins. MakeRespondentRecord fills a
 * new respondent from the input, fresh seeds and the current time, lets the caller write its
 * block, and seals last so the checksum covers everything.
 */
#include "records/VtaRec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "records/CrcU.h"
#include "records/rand.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kEpoch = platform::kDateTimeEpochOrdinal;  // 1899-12-30

TStamp Now() {
  return TStamp::FromDateTime(platform::NowDateTime());
}

}  // namespace

// ---------------------------------------------------------------- TRecID

std::string TRecID::KeyText() const {
  // Two 8-digit hex fields plus the terminator. Installation 1 and serial 255 give
  // "00000001000000FF".
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", Installation, Serial);
  return text;
}

// ---------------------------------------------------------------- TStamp

TStamp TStamp::FromDateTime(double dateTime) {
  // A date before 1899-12-30 would come out as an older-form day number and be
  // misread, so it has no stamp. `!(x >= 0)` also turns NaN away.
  if (!(dateTime >= 0) || dateTime >= std::numeric_limits<int32_t>::max() - kEpoch - 1) {
    throw std::out_of_range("TStamp: date-time out of range");
  }
  // Example: 2.75 gives Day kEpoch + 2 and Second round(0.75 * 86400) = 64800.
  const double whole = std::floor(dateTime);
  TStamp stamp;
  stamp.Day = static_cast<int32_t>(whole) + kEpoch;
  stamp.Second = static_cast<int32_t>(std::lround((dateTime - whole) * kSecondsPerDay));
  if (stamp.Second >= kSecondsPerDay) {  // 23:59:59.5 and later belong to the next day
    stamp.Day += 1;
    stamp.Second -= kSecondsPerDay;
  }
  return stamp;
}

bool TStamp::Normalise() {
  // A day below the epoch ordinal is taken as an older-form count from the epoch and shifted up;
  // for example Day 5 becomes kEpoch + 5. Returns whether the stamp changed.
  if (Day >= kEpoch) return false;
  Day += kEpoch;
  return true;
}

double TStamp::ToDateTime() const {
  // Accepts both forms: a Day at or above the epoch ordinal has it subtracted, and an older-form
  // Day is already a day count.
  const double days = Day > kEpoch - 1 ? static_cast<double>(Day) - kEpoch : Day;
  return days + static_cast<double>(Second) / kSecondsPerDay;
}

bool IsLater(const TStamp& a, const TStamp& b) {
  TStamp x = a;
  TStamp y = b;
  // Normalising both copies lets an older-form stamp compare with a current one. Equal stamps are
  // not later.
  x.Normalise();
  y.Normalise();
  return x.Day != y.Day ? x.Day > y.Day : x.Second > y.Second;
}

// ---------------------------------------------------------------- TRecImage

std::optional<TRecImage> TRecImage::FromBytes(std::string_view bytes) {
  if (bytes.size() != kRecImageSize) return std::nullopt;
  TRecImage image;
  std::copy(bytes.begin(), bytes.end(), image.bytes_.begin());
  return image;
}

std::string TRecImage::ToBytes() const {
  return std::string(bytes_.begin(), bytes_.end());
}

void TRecImage::Check(std::size_t offset, std::size_t width) const {
  // Written as width > size - offset so offset + width cannot overflow. A zero width at the very
  // end passes.
  if (offset > kRecImageSize || width > kRecImageSize - offset) {
    throw std::out_of_range("TRecImage: offset " + std::to_string(offset) + " outside the image");
  }
}

uint8_t TRecImage::U8(std::size_t offset) const {
  Check(offset, 1);
  return bytes_[offset];
}

uint16_t TRecImage::U16(std::size_t offset) const {
  Check(offset, 2);
  return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

uint32_t TRecImage::U32(std::size_t offset) const {
  Check(offset, 4);
  uint32_t value = 0;
  // Counts i from 3 down to 0, so the byte at offset ends up lowest.
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | bytes_[offset + i];
  return value;
}

void TRecImage::SetU8(std::size_t offset, uint8_t value) {
  Check(offset, 1);
  bytes_[offset] = value;
}

void TRecImage::SetU16(std::size_t offset, uint16_t value) {
  Check(offset, 2);
  bytes_[offset] = static_cast<uint8_t>(value & 0xFFu);
  bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void TRecImage::SetU32(std::size_t offset, uint32_t value) {
  Check(offset, 4);
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TStamp TRecImage::Stamp(std::size_t offset) const {
  // The day sits in the first four bytes and the second in the next four.
  return {I32(offset), I32(offset + 4)};
}

void TRecImage::SetStamp(std::size_t offset, const TStamp& stamp) {
  SetI32(offset, stamp.Day);
  SetI32(offset + 4, stamp.Second);
}

TRecID TRecImage::ID(std::size_t offset) const {
  return {U32(offset), U32(offset + 4)};
}

void TRecImage::SetID(std::size_t offset, const TRecID& id) {
  SetU32(offset, id.Installation);
  SetU32(offset + 4, id.Serial);
}

std::u16string TRecImage::TextUnits(std::size_t offset, std::size_t capacity) const {
  // The whole field is checked first, so a field reaching past the image throws even when an early
  // zero would end the text.
  Check(offset, 2 * capacity);
  std::u16string units;
  for (std::size_t i = 0; i < capacity; ++i) {
    const auto unit = static_cast<char16_t>(U16(offset + 2 * i));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}

std::string TRecImage::Text(std::size_t offset, std::size_t capacity) const {
  return platform::TCodePage::Ansi().FromUtf16(TextUnits(offset, capacity));
}

void TRecImage::SetText(std::size_t offset, std::size_t capacity, std::string_view ansi) {
  Check(offset, 2 * capacity);
  const std::u16string units = platform::TCodePage::Ansi().ToUtf16(ansi);
  // Text longer than the field is cut at capacity units. Units after the terminator keep their old
  // values.
  const std::size_t count = std::min(units.size(), capacity);
  for (std::size_t i = 0; i < count; ++i) SetU16(offset + 2 * i, units[i]);
  // A text that fills the field has no terminator.
  if (count < capacity) SetU16(offset + 2 * count, 0);
}

int16_t TRecImage::Seed(int index) const {
  if (index < 0 || index >= kSeedCount) throw std::out_of_range("TRecImage: seed index");
  return I16(RecOffset::kSeeds + 2 * static_cast<std::size_t>(index));
}

void TRecImage::SetSeed(int index, int16_t value) {
  if (index < 0 || index >= kSeedCount) throw std::out_of_range("TRecImage: seed index");
  SetI16(RecOffset::kSeeds + 2 * static_cast<std::size_t>(index), value);
}

// Rewrites the whole status word; a mask of several bits sets or clears them all.
void TRecImage::SetStatusBit(uint16_t bit, bool on) {
  SetStatus(static_cast<uint16_t>(on ? (Status() | bit) : (Status() & ~bit)));
}

// ---------------------------------------------------------------- block types

std::optional<uint8_t> BlockTypeForInstrumentSet(int instrumentSet) {
  switch (instrumentSet) {
    case 1:
    case 2:
    case 6:
    case 8:
    case 9:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
      return 6;
    case 7:
      return 5;
    case 11:
    case 12:
    case 13:
      return 7;
    case 14:
      return 8;
    default:
      // An unknown set makes MakeRespondentRecord refuse to build a record.
      return std::nullopt;
  }
}

uint8_t OlderBlockTypeForInstrumentSet(int instrumentSet) {
  switch (instrumentSet) {
    case 1:
    case 2:
    case 8:
    case 9:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      // Sets 5, 6, 7 and 11..14 have no older block type here.
      return 255;
  }
}

// ---------------------------------------------------------------- touch rule

namespace {

// Normalises the creation stamp; when it changed, the last-change stamp is now.
bool TouchStamps(TRecImage& image, std::size_t created, std::size_t lastChange) {
  TStamp stamp = image.Stamp(created);
  // An already current stamp leaves the record untouched and returns false. Only a changed
  // creation stamp also moves the last-change stamp to now.
  if (!stamp.Normalise()) return false;
  image.SetStamp(created, stamp);
  image.SetStamp(lastChange, Now());
  return true;
}

bool TouchRespondent(TRecImage& image, const TTouchContext& context) {
  // Block type 0 with a valid checksum marks an older record. It always gets a block type, a
  // normalised creation stamp, a fresh last-edited stamp and a new seal. A program with no
  // instrument set falls to set 0, which gives 255.
  if (image.BlockType() == 0 && CrcU::VerifyRecord(image)) {
    if (!context.InstrumentSetOf) {
      throw std::invalid_argument("TouchRecord: an older record needs the instrument-set lookup");
    }
    const std::optional<int> set = context.InstrumentSetOf(image.ProgNo());
    image.SetBlockType(OlderBlockTypeForInstrumentSet(set.value_or(0)));
    TStamp created = image.DateTime();
    created.Normalise();
    image.SetDateTime(created);
    image.SetLastEdited(Now());
    CrcU::SealRecord(image);
    return true;
  }
  if (!TouchStamps(image, RecOffset::kDateTime, RecOffset::kLastEdited)) return false;
  // Resealing covers the rewritten stamps.
  CrcU::SealRecord(image);
  return true;
}

}  // namespace

bool TouchRecord(TRecImage& image, const TTouchContext& context) {
  switch (image.Kind()) {
    case kKindRespondent:
      return TouchRespondent(image, context);
    case kKindUser: {
      const bool changed = TouchStamps(image, RecOffset::kUserCreated, RecOffset::kUserLastChange);
      if (changed) CrcU::SealRecord(image);
      return changed;
    }
    case kKindUserGroup:
      // User groups and standards are not resealed here.
      return TouchStamps(image, RecOffset::kGroupCreated, RecOffset::kGroupLastChange);
    case kKindStandard:
      return TouchStamps(image, RecOffset::kStandardCreated, RecOffset::kStandardLastChange);
    case kKindTag: {
      // Tags have one stamp, which is normalised but never set to now.
      TStamp stamp = image.Stamp(RecOffset::kTagStamp);
      if (!stamp.Normalise()) return false;
      image.SetStamp(RecOffset::kTagStamp, stamp);
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------- newer wins

std::optional<std::size_t> LastChangeStampOffset(uint8_t kind) {
  switch (kind) {
    case kKindRespondent:
      return RecOffset::kLastEdited;
    case kKindUser:
      return RecOffset::kUserLastChange;
    case kKindUserGroup:
      return RecOffset::kGroupLastChange;
    case kKindStandard:
      return RecOffset::kStandardLastChange;
    case kKindTag:
      return RecOffset::kTagStamp;
    default:
      return std::nullopt;
  }
}

bool IncomingReplacesStored(const TRecImage& incoming, const TRecImage& stored) {
  // Records of different kinds never replace each other, nor do kinds without a stamp offset. With
  // equal stamps the stored record stays.
  if (incoming.Kind() != stored.Kind()) return false;
  const std::optional<std::size_t> offset = LastChangeStampOffset(incoming.Kind());
  return offset && IsLater(incoming.Stamp(*offset), stored.Stamp(*offset));
}

// ---------------------------------------------------------------- new respondent

std::optional<TRecImage> MakeRespondentRecord(const TNewRespondent& input) {
  const std::optional<uint8_t> blockType = BlockTypeForInstrumentSet(input.InstrumentSet);
  if (!blockType) return std::nullopt;

  TRecImage image;
  // The header is written explicitly as zero.
  image.SetU32(RecOffset::kHeader, 0);
  image.SetKind(kKindRespondent);
  image.SetProgNo(input.ProgNo);
  image.SetBlockType(*blockType);

  TSeedGenerator generator;
  generator.StartAfresh();
  for (int i = 0; i < kSeedCount; ++i) {
    image.SetSeed(i, static_cast<int16_t>(generator.Draw(TSeedGenerator::kMaxSeed)));
  }

  // One reading of the clock serves both stamps, so a new record's creation and last-edited stamps
  // match.
  const TStamp now = Now();
  image.SetDateTime(now);
  image.SetLastEdited(now);

  // The status is cleared first, so only the two requested bits can end up set.
  image.SetStatus(0);
  image.SetStatusBit(kStatusResponded, input.RespondToInstrument);
  image.SetStatusBit(kStatusIncludeInStatistics, input.IncludeInStatistics);
  // Without a logged-in user, the creator is a default TRecID.
  image.SetCreator(input.LoggedInUser.value_or(TRecID{}));
  image.SetTagID(input.TagID);

  image.SetFirstName(input.FirstName);
  image.SetLastName(input.LastName);
  image.SetCompany(input.Company);
  image.SetPosition(input.Position);
  image.SetSearchCodes(input.SearchCodes);
  image.SetCompanyNo(input.CompanyNo);
  image.SetDeptNo(input.DeptNo);
  image.SetSex(input.Male ? 1 : 0);

  // The optional block writer runs before sealing, so the checksum covers what it writes.
  if (input.WriteBlock) input.WriteBlock(image);
  CrcU::SealRecord(image);
  return image;
}
