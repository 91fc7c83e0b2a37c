#pragma once
// The 21-byte header that starts every compressed stream and archive, and
// the coding methods it names. All integers little-endian:
//   0  5  "SPIS" and 0x1A
//   5  3  method identifier ("NON", "RLE", "LZH", "CUS", "LH5")
//   8  4  uncompressed size (an archive: the sum over its entries)
//   12 1  archive type: 0 single stream, 1 multi-file archive
//   13 4  checksum (0 in an archive header)
//   17 4  lock flag: 2 when locked with a key, else 0
// Stored files depend on this exact form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Compress {

enum class TMethod : uint8_t { Stored = 0, Rle = 1, Lzh = 2, Custom = 3, Lh5 = 4 };

inline constexpr std::size_t kHeaderSize = 21;
inline constexpr uint32_t kLockFlagLocked = 2;
inline constexpr uint8_t kArchiveSingle = 0;
inline constexpr uint8_t kArchiveMulti = 1;

struct TStreamHeader {
  TMethod Method = TMethod::Stored;
  uint32_t Size = 0;
  uint8_t ArchiveType = kArchiveSingle;
  uint32_t Checksum = 0;
  uint32_t LockFlag = 0;

  bool Locked() const { return LockFlag == kLockFlagLocked; }
};

// "NON", "RLE", "LZH", "CUS", "LH5".
std::string_view MethodId(TMethod method);
// The method of a method number 0..4 (nullopt otherwise).
std::optional<TMethod> MethodFromNumber(unsigned number);

// True when `bytes` begins with the signature.
bool HasSignature(std::string_view bytes);

std::string WriteHeader(const TStreamHeader& header);

// Reads the header at the start of `bytes`. Throws ECompressError with
// "Can't recognize compressed file header" when it is short or lacks the
// signature, and with "Unrecognized compression method: "XYZ" in header" for
// an unknown identifier.
TStreamHeader ReadHeader(std::string_view bytes);

// Little-endian helpers for the stored layouts.
uint32_t ReadLe32(std::string_view bytes, std::size_t at);
uint16_t ReadLe16(std::string_view bytes, std::size_t at);
void AppendLe32(std::string& out, uint32_t v);
void AppendLe16(std::string& out, uint16_t v);
void PutLe32(std::string& out, std::size_t at, uint32_t v);

}  // namespace Compress
