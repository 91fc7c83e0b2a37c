// libFuzzer target for everything that reads compressed data from outside:
// single streams (as unpack reads them), multi-file archives (entries, names
// and data, as archive extract reads them without writing files) and the raw
// decoders. The first byte chooses the road. Any ECompressError is a fine
// answer; a crash, a sanitizer report, a hang or a huge allocation is not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interchange/Compress.h"
#include "interchange/Lh5Coder.h"
#include "interchange/LzhufCoder.h"
#include "interchange/RleCoder.h"

namespace {

constexpr uint32_t kMaxOut = 1u << 17;

uint32_t Le32(std::string_view s) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < s.size(); ++i) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  }
  return v;
}

void ReadStream(std::string_view in) {
  Compress::TCompress c;
  c.Key = Le32(in);
  in.remove_prefix(std::min<std::size_t>(4, in.size()));
  // Sizes are capped so that each run stays quick; larger ones take the same paths.
  if (in.size() > Compress::kHeaderSize) {
    const Compress::TStreamHeader h = Compress::ReadHeader(in);
    if (h.Size > kMaxOut) return;
    if (h.ArchiveType == Compress::kArchiveSingle) c.Expand(in.substr(Compress::kHeaderSize), h);
  }
  c.ExpandStream(in);
}

void ReadArchive(std::string_view in) {
  Compress::TCompress c;
  c.Key = Le32(in);
  in.remove_prefix(std::min<std::size_t>(4, in.size()));
  for (const Compress::TArchiveEntry& e : Compress::ReadEntries(in)) {
    try {
      Compress::SafeEntryPath(e.Name);
    } catch (const Compress::ECompressError&) {
    }
    const auto method = Compress::MethodFromNumber(e.MethodNumber);
    if (!method || e.Size > kMaxOut) continue;
    try {
      c.Decode(in.substr(static_cast<std::size_t>(e.DataOffset), e.CodedSize), *method, e.Size,
               e.Checksum, e.Locked());
    } catch (const Compress::ECompressError&) {
    }
  }
}

void ReadRaw(std::string_view in) {
  if (in.size() < 4) return;
  const unsigned coder = static_cast<unsigned char>(in[0]) % 3;
  const std::size_t size = Le32(in.substr(1, 3)) & (kMaxOut - 1);
  const std::string_view coded = in.substr(4);
  // Decoded whole and through a sink: both fail, or both give the same bytes.
  std::string out, streamed;
  const Compress::TCoderSink sink = [&](std::string_view piece) {
    if (piece.empty()) __builtin_trap();
    streamed.append(piece);
  };
  bool wholeFailed = false, streamFailed = false;
  try {
    switch (coder) {
      case 0:
        Compress::Lh5::Decode(coded, size, out);
        break;
      case 1:
        Compress::Lzhuf::Decode(coded, size, out);
        break;
      default:
        Compress::Rle::Decode(coded, size, out);
        break;
    }
  } catch (const Compress::ECompressError&) {
    wholeFailed = true;
  }
  try {
    switch (coder) {
      case 0:
        Compress::Lh5::Decode(coded, size, sink);
        break;
      case 1:
        Compress::Lzhuf::Decode(coded, size, sink);
        break;
      default:
        Compress::Rle::Decode(coded, size, sink);
        break;
    }
  } catch (const Compress::ECompressError&) {
    streamFailed = true;
  }
  if (wholeFailed != streamFailed) __builtin_trap();
  if (wholeFailed) return;
  if (out.size() != size) __builtin_trap();  // success means exactly the announced size
  if (streamed != out) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        ReadStream(in);
        break;
      case 1:
        ReadArchive(in);
        break;
      default:
        ReadRaw(in);
        break;
    }
  } catch (const Compress::ECompressError&) {
  }
  return 0;
}
