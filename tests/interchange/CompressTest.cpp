// TCompress on single streams: the header byte for byte, locking with a key,
// the checksum rules and the program's messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompressTestData.h"
#include "interchange/Compress.h"

namespace {

using Compress::ECompressError;
using Compress::TCompress;
using Compress::TMethod;

// Compresses with a fresh TCompress that holds the key and returns the whole stream, header first.
// Key 0 gives an unlocked stream: byte 17, the lock flag, is 0 in the byte-for-byte test.
std::string Packed(std::string_view data, TMethod method, uint32_t key) {
  TCompress c;
  c.Key = key;
  std::string out;
  c.Compress(data, out, method);
  return out;
}

// ReadHeader parses the first kHeaderSize bytes, and Expand gets only the payload after them.
// Errors from either step come out of here as ECompressError.
std::string Unpacked(std::string_view packed, uint32_t key) {
  TCompress c;
  c.Key = key;
  return c.Expand(packed.substr(Compress::kHeaderSize), Compress::ReadHeader(packed));
}

// Turns an ECompressError into its message so cases can compare text. A successful expansion
// yields the marker "(no error)", and other exception types pass through.
std::string ErrorOf(std::string_view packed, uint32_t key) {
  try {
    Unpacked(packed, key);
  } catch (const ECompressError& e) {
    return e.what();
  }
  return "(no error)";
}

// Custom is left out of this list because it throws unless callbacks are set, as
// CallerSuppliedMethod shows.
const TMethod kMethods[] = {TMethod::Stored, TMethod::Rle, TMethod::Lzh, TMethod::Lh5};
// No key, an ordinary key, keys with the top bit set.
const uint32_t kKeys[] = {0, 0x12345678u, 0x80000001u, 0xFFFFFFFFu};

// Four methods, four keys and five inputs make 80 round trips. The inputs cover empty, one byte, a
// run of blanks, incompressible bytes and real text.
TEST(CompressStream, RoundTripEveryMethodAndKey) {
  const std::vector<std::string> inputs = {"", "x", std::string(40000, ' '),
                                           compresstest::RandomBytes(100000),
                                           compresstest::RealText(200000)};
  for (TMethod method : kMethods) {
    for (uint32_t key : kKeys) {
      for (const std::string& input : inputs) {
        SCOPED_TRACE(std::string(Compress::MethodId(method)) + " key " + std::to_string(key) +
                     " size " + std::to_string(input.size()));
        const std::string packed = Packed(input, method, key);
        EXPECT_TRUE(Unpacked(packed, key) == input);
        TCompress c;
        c.Key = key;
        // Empty input packs to a bare header, which ExpandStream returns unchanged instead of
        // expanding. So that path is checked only when a payload follows the header.
        if (packed.size() > Compress::kHeaderSize) {
          EXPECT_TRUE(c.ExpandStream(packed) == input);
        }
      }
    }
  }
}

// The header and locking, byte for byte: "abc" stored with key 0x01020304.
TEST(CompressStream, HeaderAndLockingByteForByte) {
  // Bytes 8-11 hold the size 3, little-endian, and byte 12 holds archive type 0. Bytes 13-16 hold
  // the checksum 0x126 (97+98+99), byte 17 holds lock flag 0, and the raw bytes follow. The
  // explicit length 24 (21 + 3) keeps the embedded NULs.
  const std::string plain = Packed("abc", TMethod::Stored, 0);
  EXPECT_EQ(plain, std::string("SPIS\x1A"
                               "NON\x03\0\0\0\0\x26\x01\0\0\0\0\0\0abc",
                               24));
  const std::string locked = Packed("abc", TMethod::Stored, 0x01020304u);
  // a^04 b^03 c^02 = 65 61 61; checksum 0x127 + key = 0x0102042B; lock flag 2.
  EXPECT_EQ(locked, std::string("SPIS\x1A"
                                "NON\x03\0\0\0\0\x2B\x04\x02\x01\x02\0\0\0\x65\x61\x61",
                                24));
}

// Random bytes do not shrink, so the header records Stored whatever method was asked for. The run
// of 'a' shows Lh5 is kept when it does shrink.
TEST(CompressStream, FallsBackToStoredWhenDataDoesNotShrink) {
  const std::string random = compresstest::RandomBytes(5000);
  for (TMethod method : kMethods) {
    const Compress::TStreamHeader h = Compress::ReadHeader(Packed(random, method, 7));
    EXPECT_EQ(h.Method, TMethod::Stored);
  }
  EXPECT_EQ(Compress::ReadHeader(Packed(std::string(5000, 'a'), TMethod::Lh5, 0)).Method,
            TMethod::Lh5);
}

// With no data the byte sum is 0, so the stored checksum is the key alone.
TEST(CompressStream, EmptyDataIsABareHeaderWithTheKeyAsChecksum) {
  for (uint32_t key : kKeys) {
    const std::string packed = Packed("", TMethod::Lh5, key);
    ASSERT_EQ(packed.size(), Compress::kHeaderSize);
    const Compress::TStreamHeader h = Compress::ReadHeader(packed);
    EXPECT_EQ(h.Size, 0u);
    EXPECT_EQ(h.Checksum, key);
    EXPECT_EQ(Unpacked(packed, key), "");
  }
}

// Setting byte 12, the archive type, to 1 gives the multi type, which ExpandStream refuses. Input
// with no payload, or with no signature, is returned as is.
TEST(CompressStream, ExpandStreamPassesShortAndForeignDataThrough) {
  TCompress c;
  const std::string bare = Packed("", TMethod::Stored, 0);  // 21 bytes with the signature
  EXPECT_EQ(c.ExpandStream(bare), bare);
  EXPECT_EQ(c.ExpandStream("plain text, no header at all"), "plain text, no header at all");
  std::string multi = Packed("abc", TMethod::Stored, 0);
  multi[12] = 1;
  try {
    c.ExpandStream(multi);
    FAIL();
  } catch (const ECompressError& e) {
    EXPECT_STREQ(e.what(), "Expand can't handle caMulti archive type in compressed header");
  }
}

// The bad inputs come from one Lh5 stream: method id bytes 5-7 replaced, one bit flipped midway,
// and the last 10 bytes cut. A stored stream gets its last data byte flipped so it reaches the
// checksum test.
TEST(CompressStream, MessagesForBadInput) {
  const std::string text = compresstest::RealText(20000);
  const std::string lh5 = Packed(text, TMethod::Lh5, 0);
  std::string unknown = lh5;
  unknown.replace(5, 3, "ZIP");
  std::string damaged = lh5;
  damaged[damaged.size() / 2] ^= 0x10;
  std::string storedDamaged = Packed("some stored bytes", TMethod::Stored, 0);
  storedDamaged.back() ^= 1;
  const struct {
    const char* Name;
    std::string Packed;
    uint32_t Key;
    std::string Message;
  } cases[] = {
      {"unknown_method", unknown, 0, "Unrecognized compression method: \"ZIP\" in header"},
      {"bad_checksum", storedDamaged, 0, "Bad checksum during expansion -- data may be invalid"},
      {"truncated", lh5.substr(0, lh5.size() - 10), 0,
       "Compressed data ends early -- data may be truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // ReadHeader itself refuses the unknown method, so this case calls it directly to tie the
    // message to header parsing.
    if (std::string(c.Name) == "unknown_method") {
      try {
        Compress::ReadHeader(c.Packed);
        FAIL();
      } catch (const ECompressError& e) {
        EXPECT_EQ(e.what(), c.Message);
      }
      continue;
    }
    EXPECT_EQ(ErrorOf(c.Packed, c.Key), c.Message);
  }
  // Damage in the middle of an lh5 stream: some decode failure or the checksum, never success.
  EXPECT_NE(ErrorOf(damaged, 0), "(no error)");
  try {
    Compress::ReadHeader("SPIS");
    FAIL();
  } catch (const ECompressError& e) {
    EXPECT_STREQ(e.what(), "Can't recognize compressed file header");
  }
}

// An announced size over the in-memory limit is refused before any work.
TEST(CompressStream, HugeAnnouncedSizeIsRefused) {
  // Bytes 8-11 are the size field, so four 0xFF bytes announce 4294967295 bytes.
  std::string packed = Packed(std::string(1000, 'a'), TMethod::Lh5, 0);
  packed[8] = packed[9] = packed[10] = packed[11] = '\xFF';
  EXPECT_EQ(ErrorOf(packed, 0), "Data of 4294967295 bytes is too large to expand");
}

// Older files may carry checksum 0 on stored data: accepted when unlocked;
// locked data always needs the key's checksum, or a wrong key would go unseen.
TEST(CompressStream, ZeroChecksumOnStoredData) {
  // Bytes 13-16 are the checksum field, zeroed here.
  std::string plain = Packed("stored text", TMethod::Stored, 0);
  plain.replace(13, 4, std::string(4, '\0'));
  EXPECT_EQ(Unpacked(plain, 0), "stored text");
  std::string locked = Packed("stored text", TMethod::Stored, 99);
  locked.replace(13, 4, std::string(4, '\0'));
  // Even the right key 99 is refused, because the expected checksum includes the key and so never
  // equals zero.
  EXPECT_EQ(ErrorOf(locked, 99), "File locked -- valid key required");
  EXPECT_EQ(ErrorOf(locked, 98), "File locked -- valid key required");
}

TEST(CompressStream, CallerSuppliedMethod) {
  TCompress c;
  c.Key = 0x80000000u;
  std::string out;
  EXPECT_THROW(c.Compress("abcabcabc", out, TMethod::Custom), ECompressError);
  // The coder keeps the first 3 bytes, and the decoder repeats them up to the announced size. So
  // "abc" grows back to the 9 bytes "abcabcabc", and bytes 5-7 name the custom method.
  c.OnCompressCustom = [](std::string_view d) { return std::string(d.substr(0, 3)); };
  c.OnExpandCustom = [](std::string_view coded, uint32_t size) {
    std::string r;
    while (r.size() < size) r += coded;
    return r.substr(0, size);
  };
  c.Compress("abcabcabc", out, TMethod::Custom);
  EXPECT_EQ(out.substr(5, 3), "CUS");
  EXPECT_EQ(c.ExpandStream(out), "abcabcabc");
}

// A wrong or missing key always says so, never a checksum or table message.
TEST(CompressStream, WrongKeyIsReportedAsLocked) {
  const std::string text = compresstest::RealText(30000);
  for (TMethod method : kMethods) {
    for (uint32_t key : {0x12345678u, 0x80000001u}) {
      SCOPED_TRACE(std::string(Compress::MethodId(method)) + " " + std::to_string(key));
      const std::string packed = Packed(text, method, key);
      // Each key meets a missing key (0), a low-bit flip, a top-bit flip and all ones.
      for (uint32_t wrong : {0u, key ^ 1u, key ^ 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ErrorOf(packed, wrong), "File locked -- valid key required");
      }
    }
  }
}

// A key on an unlocked stream is not applied.
TEST(CompressStream, KeyIsIgnoredForUnlockedData) {
  const std::string packed = Packed("hello hello hello", TMethod::Lh5, 0);
  EXPECT_EQ(Unpacked(packed, 0x55555555u), "hello hello hello");
}

// Answering -1 on the first call aborts before any output, so out stays empty and the callback
// runs exactly once.
TEST(CompressStream, ProgressAnsweringMinusOneStopsBeforeWork) {
  TCompress c;
  int calls = 0;
  c.OnProgress = [&](int) {
    ++calls;
    return -1;
  };
  std::string out;
  try {
    c.Compress("data", out, TMethod::Lh5);
    FAIL();
  } catch (const ECompressError& e) {
    EXPECT_STREQ(e.what(), "Process Aborted");
  }
  EXPECT_EQ(out, "");
  EXPECT_EQ(calls, 1);
}

}  // namespace
