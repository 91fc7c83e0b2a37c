/*
 * Computes, checks and stores the checksums of respondent and user records. Each checksum is built
 * by a TCrcWalk that checks every byte range against the image and folds the bytes into a running
 * value with platform::Crc16Step. ComputeChecksum walks the respondent header fields and then the
 * instrument block picked by the image's block type, while ComputeUserChecksum walks two fixed
 * spans. VerifyRecord and SealRecord choose between the two by the image's kind, then compare with
 * or write the stored checksum field.
 */
#include "records/CrcU.h"

#include <stdexcept>
#include <utility>

namespace CrcU {

namespace {

// The instrument block as each block type covers it. Records already stored
// depend on this exact order (note the least-column counts before the most
// column in types 1 and 5).
void AddBlock(TCrcWalk& walk, uint8_t blockType) {
  // The offsets are absolute byte positions in the image and are walked in the listed order, which
  // is not always ascending. A block type without a case adds nothing, so its checksum covers the
  // header fields only.
  switch (blockType) {
    case 1:
      walk.AddRange(339, 362);
      walk.AddU32(367);
      walk.AddU32(363);
      // Twelve 16-bit values are 24 bytes, 371..394, so together with the next range the walk runs
      // on to 400 without a gap.
      walk.AddU16s(371, 12);
      walk.AddRange(395, 400);
      break;
    case 2:
      walk.AddU16(357);
      walk.AddRange(339, 352);
      walk.AddU32(353);
      break;
    case 3:
      walk.AddByte(339);
      walk.AddByte(340);
      walk.AddByte(341);
      walk.AddByte(342);
      walk.AddRange(343, 396);
      walk.AddRange(397, 452);
      walk.AddRange(453, 460);
      walk.AddRange(463, 468);  // 461..462 were never covered
      break;
    case 5:
      walk.AddRange(339, 362);
      walk.AddU32(367);
      walk.AddU32(363);
      break;
    case 7:
      walk.AddRange(339, 350);
      walk.AddU16s(351, 12);
      walk.AddU16s(375, 12);
      walk.AddRange(399, 404);
      walk.AddU16s(405, 6);
      walk.AddRange(417, 422);
      break;
    case 8:
      walk.AddRange(339, 410);
      break;
    default:  // 6 and every other type: the block is not covered
      break;
  }
}

}  // namespace

void TCrcWalk::AddBytes(std::size_t offset, std::size_t length) {
  const auto& bytes = image_.Bytes();
  // The test is written as length > size - offset so it cannot wrap around. For example, with size
  // 948 and offset 940, length 8 passes (8 <= 8) while length 9 throws before any byte is folded
  // in.
  if (offset > bytes.size() || length > bytes.size() - offset) {
    throw std::out_of_range("TCrcWalk: range outside the record image");
  }
  for (std::size_t i = offset; i < offset + length; ++i) {
    // Bytes are folded one at a time in image order, so the result depends on the order of the Add
    // calls as well as on the bytes they cover.
    value_ = platform::Crc16Step(value_, bytes[i]);
  }
}

uint16_t ComputeChecksum(const TRecImage& image) {
  TCrcWalk walk(image);
  // The fields go in this order, not in offset order. Each 8-byte field is taken as two 32-bit
  // halves, which feed the same eight bytes in the same order as one 8-byte range would.
  walk.AddU16(RecOffset::kProgNo);
  walk.AddText(RecOffset::kFirstName, RecCapacity::kFirstName);
  walk.AddText(RecOffset::kLastName, RecCapacity::kLastName);
  walk.AddText(RecOffset::kCompany, RecCapacity::kCompany);
  walk.AddText(RecOffset::kPosition, RecCapacity::kPosition);
  walk.AddByte(RecOffset::kSex);
  walk.AddU16(RecOffset::kCompanyNo);
  walk.AddU16(RecOffset::kDeptNo);
  walk.AddText(RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  walk.AddU16s(RecOffset::kSeeds, kSeedCount);
  walk.AddU32(RecOffset::kDateTime);
  walk.AddU32(RecOffset::kDateTime + 4);
  walk.AddU32(RecOffset::kLastEdited);
  walk.AddU32(RecOffset::kLastEdited + 4);
  walk.AddU16(RecOffset::kStatus);
  walk.AddU32(RecOffset::kCreator);
  walk.AddU32(RecOffset::kCreator + 4);
  walk.AddU32(RecOffset::kTagID);
  walk.AddU32(RecOffset::kTagID + 4);
  AddBlock(walk, image.BlockType());
  return walk.Value();
}

uint16_t ComputeUserChecksum(const TRecImage& image) {
  TCrcWalk walk(image);
  // kUserChecksum - 1 is the last byte before the stored checksum, so the checksum never covers
  // itself.
  walk.AddRange(RecOffset::kRecID, RecOffset::kUserChecksum - 1);
  walk.AddRange(RecOffset::kUserPermissions, RecOffset::kUserPermissionsEnd);
  return walk.Value();
}

bool VerifyRecord(const TRecImage& image) {
  // Any kind other than respondent and user returns true, so such records always pass.
  switch (image.Kind()) {
    case kKindRespondent:
      return image.CRC() == ComputeChecksum(image);
    case kKindUser:
      return image.U16(RecOffset::kUserChecksum) == ComputeUserChecksum(image);
    default:
      return true;
  }
}

// Must run after the last change to any covered byte; a later edit of such a byte makes
// VerifyRecord fail.
void SealRecord(TRecImage& image) {
  switch (image.Kind()) {
    case kKindRespondent:
      image.SetCRC(ComputeChecksum(image));
      break;
    case kKindUser:
      image.SetU16(RecOffset::kUserChecksum, ComputeUserChecksum(image));
      break;
    default:
      break;
  }
}

}  // namespace CrcU
