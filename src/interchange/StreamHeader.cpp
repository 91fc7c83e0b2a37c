/*
 * Writes and reads the fixed 21-byte header, and supplies the little-endian helpers that this and
 * other stored layouts use. WriteHeader emits the signature, three-letter method identifier, size,
 * archive type, checksum and lock flag in that order. ReadHeader checks length and signature, maps
 * the identifier back to a TMethod by its position in kMethodIds, then reads each field at the
 * offset WriteHeader placed it.
 */
#include "interchange/StreamHeader.h"

#include <array>

#include "interchange/CompressError.h"

namespace Compress {

namespace {

constexpr std::string_view kSignature("SPIS\x1A", 5);
// The index of each identifier is the TMethod value it stands for, so MethodId, MethodFromNumber
// and ReadHeader all depend on this order matching the enum.
constexpr std::array<std::string_view, 5> kMethodIds = {"NON", "RLE", "LZH", "CUS", "LH5"};

}  // namespace

std::string_view MethodId(TMethod method) {
  return kMethodIds[static_cast<std::size_t>(method)];
}

std::optional<TMethod> MethodFromNumber(unsigned number) {
  if (number >= kMethodIds.size()) return std::nullopt;
  return static_cast<TMethod>(number);
}

bool HasSignature(std::string_view bytes) {
  // substr clips to the bytes available, so a shorter input yields a shorter view that simply
  // compares unequal instead of throwing.
  return bytes.substr(0, kSignature.size()) == kSignature;
}

// Each byte is cast to unsigned char before widening so that a byte of 0xFF is not sign-extended;
// bytes 01 02 00 00 give 0x0201 = 513. There is no bounds check: at + 3 must lie inside `b`.
uint32_t ReadLe32(std::string_view b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t ReadLe16(std::string_view b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

void AppendLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

void AppendLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFFu));
  out.push_back(static_cast<char>(v >> 8));
}

// Overwrites four bytes in place instead of appending, so `out` must already hold at least at + 4
// bytes.
void PutLe32(std::string& out, std::size_t at, uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

// Signature 5, identifier 3, size 4, type 1, checksum 4 and lock flag 4 add up to kHeaderSize, 21.
std::string WriteHeader(const TStreamHeader& h) {
  std::string out(kSignature);
  out += MethodId(h.Method);
  AppendLe32(out, h.Size);
  out.push_back(static_cast<char>(h.ArchiveType));
  AppendLe32(out, h.Checksum);
  AppendLe32(out, h.LockFlag);
  return out;
}

TStreamHeader ReadHeader(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || !HasSignature(bytes)) {
    throw ECompressError(TCompressFault::General, kMsgBadHeader);
  }
  TStreamHeader h;
  // The offsets 5, 8, 12, 13 and 17 match the order in which WriteHeader appends the fields.
  const std::string_view id = bytes.substr(5, 3);
  bool known = false;
  for (std::size_t i = 0; i < kMethodIds.size(); ++i) {
    if (kMethodIds[i] == id) {
      h.Method = static_cast<TMethod>(i);
      known = true;
    }
  }
  if (!known) {
    throw ECompressError(TCompressFault::General,
                         "Unrecognized compression method: \"" + std::string(id) + "\" in header");
  }
  h.Size = ReadLe32(bytes, 8);
  h.ArchiveType = static_cast<uint8_t>(bytes[12]);
  h.Checksum = ReadLe32(bytes, 13);
  h.LockFlag = ReadLe32(bytes, 17);
  return h;
}

}  // namespace Compress
