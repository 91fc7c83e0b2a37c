#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Crc16.h"
#include "records/CrcU.h"
#include "records/VtaRec.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

// Bytes that differ from one offset to the next, so that no covered byte is 0.
TRecImage PatternImage(uint8_t blockType, uint32_t salt = 1) {
  TRecImage image;
  uint32_t x = 2463534242u ^ salt;
  for (auto& b : image.Bytes()) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x | 1u);
  }
  image.SetKind(kKindRespondent);
  image.SetBlockType(blockType);
  return image;
}

std::string Hex(const TRecImage& image) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : image.Bytes()) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

using TRanges = std::vector<std::pair<int, int>>;  // first..last, both included

// What a respondent checksum covers, written down from the record layout:
// ProgNo through TagID, then the instrument block by its type.
const TRanges kHeaderCovered = {{13, 333}};
struct TBlockCase {
  uint8_t BlockType;
  TRanges Covered;
};
const TBlockCase kBlockCases[] = {
    {1, {{339, 400}}}, {2, {{339, 358}}}, {3, {{339, 460}, {463, 468}}},
    {5, {{339, 370}}}, {7, {{339, 422}}}, {8, {{339, 410}}},
    {6, {}},           {0, {}},
};

bool InRanges(const TRanges& ranges, int offset) {
  for (const auto& [first, last] : ranges) {
    if (offset >= first && offset <= last) return true;
  }
  return false;
}

}  // namespace

TEST(CrcU, TableIsCcittAsPythonComputesIt) {
  const std::string out = testsupport::RunPython(
      "import binascii\n"
      "print(' '.join(str(binascii.crc_hqx(bytes([i]), 0)) for i in range(256)))\n");
  std::istringstream in(out);
  for (int i = 0; i < 256; ++i) {
    int expected = -1;
    in >> expected;
    EXPECT_EQ(platform::Crc16CcittTable()[static_cast<std::size_t>(i)], expected) << "entry " << i;
  }
}

// Catches a wrong field order (e.g. the most-column counts walked before the
// least-column ones, or the HAB subject kind not first), a wrong step (sign
// extension of the table's low byte), or a wrong start value.
TEST(CrcU, ChecksumMatchesAnIndependentWalkForEveryBlockType) {
  const char* script = R"(
import binascii, sys
T = [binascii.crc_hqx(bytes([i]), 0) for i in range(256)]
def step(c, b):
    lo = c & 0xFF
    e = T[lo ^ b] & 0xFF
    if e >= 128: e -= 256
    return ((lo << 8) ^ (e & 0xFFFF)) & 0xFFFF
def r(a, b): return list(range(a, b + 1))
blocks = {
  1: r(339, 362) + r(367, 370) + r(363, 366) + r(371, 394) + r(395, 400),
  2: r(357, 358) + r(339, 352) + r(353, 356),
  3: r(339, 342) + r(343, 396) + r(397, 452) + r(453, 460) + r(463, 468),
  5: r(339, 362) + r(367, 370) + r(363, 366),
  7: r(339, 350) + r(351, 374) + r(375, 398) + r(399, 404) + r(405, 416) + r(417, 422),
  8: r(339, 410),
}
for line in open(sys.argv[1]):
    img = bytes.fromhex(line.strip())
    c = 0xFFFF
    for off in r(13, 333) + blocks.get(img[338], []):
        c = step(c, img[off])
    print(c)
)";
  std::string lines;
  std::vector<uint16_t> ours;
  for (const TBlockCase& c : kBlockCases) {
    for (uint32_t salt : {1u, 2u, 3u}) {
      const TRecImage image = PatternImage(c.BlockType, salt);
      lines += Hex(image) + "\n";
      ours.push_back(CrcU::ComputeChecksum(image));
    }
  }
  testsupport::TTempDir dir;
  std::istringstream in(testsupport::RunPython(script, {dir.Write("images.txt", lines)}));
  for (uint16_t value : ours) {
    int expected = -1;
    in >> expected;
    EXPECT_EQ(value, expected);
  }
}

// For an image of every block type, each byte is flipped in turn: the checksum
// must change exactly when the byte is covered. This catches bytes left out
// (461..462 are meant to stay out), bytes of the identity, kind or stored
// checksum walked by mistake, and a block walked for types 6 and 0. Byte 338
// picks the layout: flipped, it selects no block, so the checksum changes
// exactly when the type covers block bytes.
TEST(CrcU, FlippingAByteChangesTheChecksumExactlyWhenTheByteIsCovered) {
  for (const TBlockCase& c : kBlockCases) {
    const TRecImage base = PatternImage(c.BlockType);
    const uint16_t baseSum = CrcU::ComputeChecksum(base);
    for (int offset = 0; offset < static_cast<int>(kRecImageSize); ++offset) {
      TRecImage flipped = base;
      flipped.Bytes()[static_cast<std::size_t>(offset)] ^= 0xFF;
      const bool covered = offset == static_cast<int>(RecOffset::kBlockType)
                               ? !c.Covered.empty()
                               : InRanges(kHeaderCovered, offset) || InRanges(c.Covered, offset);
      EXPECT_EQ(CrcU::ComputeChecksum(flipped) != baseSum, covered)
          << "block type " << int{c.BlockType} << ", byte " << offset;
    }
  }
}

TEST(CrcU, BlockTypeZeroChecksumIsTheStepOverThe321FieldBytes) {
  const TRecImage image = PatternImage(0);
  const auto& bytes = image.Bytes();
  const std::string fields(bytes.begin() + 13, bytes.begin() + 13 + 321);
  EXPECT_EQ(CrcU::ComputeChecksum(image), platform::Crc16Bytes(platform::kCrc16Start, fields));
}

namespace {

struct TVerifyCase {
  const char* Name;  // the fault the case catches
  uint8_t Kind;
  bool Sealed;
  void (*Damage)(TRecImage&);
  bool Valid;
};

const TVerifyCase kVerifyCases[] = {
    {"SealedRespondentIsValid", kKindRespondent, true, nullptr, true},
    {"RespondentWithChangedNameIsInvalid", kKindRespondent, true,
     [](TRecImage& i) { i.SetFirstName("Mallory"); }, false},
    {"RespondentWithHighHalfOfChecksumSetIsInvalid", kKindRespondent, true,
     [](TRecImage& i) { i.SetU8(RecOffset::kCRC + 2, 1); }, false},
    {"RespondentWithUncoveredByteChangedStaysValid", kKindRespondent, true,
     [](TRecImage& i) { i.SetU8(461, 0x55); }, true},
    {"SealedUserIsValid", kKindUser, true, nullptr, true},
    {"UserWithChangedLoginIsInvalid", kKindUser, true, [](TRecImage& i) { i.SetU8(13, 0x41); },
     false},
    {"UserWithChangedPermissionTableIsInvalid", kKindUser, true,
     [](TRecImage& i) { i.SetU8(947, static_cast<uint8_t>(i.U8(947) ^ 1)); }, false},
    {"UserBytesOutsideTheCoverageStayValid", kKindUser, true,
     [](TRecImage& i) {
       i.SetU8(0, 9);
       i.SetU8(647, 9);
       i.SetU8(948, 9);
     },
     true},
    {"UnsealedUserIsInvalid", kKindUser, false, nullptr, false},
    {"GroupCountsAsValid", kKindUserGroup, false, [](TRecImage& i) { i.SetCRC(7); }, true},
    {"StandardCountsAsValid", kKindStandard, false, [](TRecImage& i) { i.SetCRC(7); }, true},
    {"TagCountsAsValid", kKindTag, false, [](TRecImage& i) { i.SetCRC(7); }, true},
    {"UnknownKindCountsAsValid", 9, false, [](TRecImage& i) { i.SetCRC(7); }, true},
};

}  // namespace

TEST(CrcU, VerifyFollowsEachKindsRule) {
  for (const TVerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.Name);
    TRecImage image = PatternImage(1);
    image.SetKind(c.Kind);
    image.SetCRC(0);
    if (c.Sealed) CrcU::SealRecord(image);
    if (c.Damage) c.Damage(image);
    EXPECT_EQ(CrcU::VerifyRecord(image), c.Valid);
  }
}

TEST(CrcU, SealWritesOnlyWhereTheKindKeepsItsChecksum) {
  TRecImage respondent = PatternImage(1);
  TRecImage expected = respondent;
  CrcU::SealRecord(respondent);
  expected.SetCRC(CrcU::ComputeChecksum(expected));  // high half 0
  EXPECT_EQ(respondent, expected);

  TRecImage user = PatternImage(1);
  user.SetKind(kKindUser);
  expected = user;
  CrcU::SealRecord(user);
  expected.SetU16(RecOffset::kUserChecksum, CrcU::ComputeUserChecksum(expected));
  EXPECT_EQ(user, expected) << "a user record keeps its checksum at 645 and nowhere else";


  for (uint8_t kind : {kKindUserGroup, kKindStandard, kKindTag, uint8_t{0}}) {
    TRecImage other = PatternImage(1);
    other.SetKind(kind);
    const TRecImage before = other;
    CrcU::SealRecord(other);
    EXPECT_EQ(other, before) << "kind " << int{kind} << " must not get bytes 334..337 overwritten";
  }
}
