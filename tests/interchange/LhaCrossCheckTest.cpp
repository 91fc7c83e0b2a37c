// Our raw lh5 and LZHUF streams against coders nobody here wrote: liblhasa's
// decoders read what we write, the lha tool (and 7-Zip, for lh5) test it
// inside an archive, and jlha's lh5 archives are read by our decoder.
//
// LZHUF and LHarc's -lh1- are the same variant: 4096-byte ring buffer, 314
// adaptive codes with a rebuild at root frequency 0x8000, the same 64-entry
// table for a position's upper 6 bits followed by 6 plain bits, copy length =
// code - 253 from (position + 1) bytes back, bits most significant first.
// liblhasa's ring starts all blanks where the published LZHUF leaves its last
// 60 bytes zero; no encoder refers to them (they are never written history),
// so for every stream an encoder writes the two decode alike.

#include <gtest/gtest.h>

extern "C" {
#include <lhasa.h>
}

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CompressTestData.h"
#include "interchange/Lh5Coder.h"
#include "interchange/LzhufCoder.h"
#include "support/TempDir.h"

namespace {

struct TSource {
  const std::string* Bytes;
  std::size_t At = 0;
};

size_t ReadCallback(void* buf, size_t len, void* user) {
  auto* src = static_cast<TSource*>(user);
  const std::size_t n = std::min(len, src->Bytes->size() - src->At);
  std::memcpy(buf, src->Bytes->data() + src->At, n);
  src->At += n;
  return n;
}

struct TLhasaResult {
  std::string Bytes;
  uint16_t Crc = 0;
};

TLhasaResult LhasaDecode(const char* method, const std::string& coded, std::size_t originalSize) {
  std::string name(method);
  LHADecoderType* type = lha_decoder_for_name(name.data());
  EXPECT_NE(type, nullptr);
  TSource src{&coded};
  LHADecoder* decoder = lha_decoder_new(type, ReadCallback, &src, originalSize);
  EXPECT_NE(decoder, nullptr);
  TLhasaResult result;
  result.Bytes.resize(originalSize);
  std::size_t done = 0;
  while (done < originalSize) {
    const std::size_t n = lha_decoder_read(
        decoder, reinterpret_cast<uint8_t*>(result.Bytes.data()) + done, originalSize - done);
    if (n == 0) break;
    done += n;
  }
  result.Bytes.resize(done);
  result.Crc = lha_decoder_get_crc(decoder);
  lha_decoder_free(decoder);
  return result;
}

struct TInput {
  const char* Name;
  std::string Bytes;
};

std::vector<TInput> Inputs() {
  return {
      {"empty", ""},
      {"one_byte", "x"},
      {"blanks", std::string(300000, ' ')},
      {"random", compresstest::RandomBytes(200000)},
      {"text", compresstest::RealText(3 * 1024 * 1024)},
      {"short_text_then_random", "hello hello hello " + compresstest::RandomBytes(5000, 7)},
  };
}

using TEncoder = void (*)(std::string_view, std::string&, std::size_t,
                          const Compress::TCoderProgress&);

void CheckAgainstLhasa(const char* method, TEncoder encode) {
  for (const TInput& input : Inputs()) {
    SCOPED_TRACE(input.Name);
    std::string coded;
    encode(input.Bytes, coded, std::string::npos, {});
    const TLhasaResult theirs = LhasaDecode(method, coded, input.Bytes.size());
    ASSERT_EQ(theirs.Bytes.size(), input.Bytes.size());
    EXPECT_TRUE(theirs.Bytes == input.Bytes);
    EXPECT_EQ(theirs.Crc, compresstest::LhaCrc16(input.Bytes));
  }
}

// An archive the real lha tool must test as sound.
void CheckWithLhaTool(const char* method, TEncoder encode) {
  testsupport::TTempDir dir;
  const std::string text = compresstest::RealText(400000);
  std::string coded;
  encode(text, coded, std::string::npos, {});
  const std::string archive =
      dir.Write("t.lzh", compresstest::WrapLevel0(method, "t.txt", coded, text));
  const std::string command = "lha t " + archive + " > " + dir.File("out.txt") + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.Read("out.txt");
  EXPECT_NE(dir.Read("out.txt").find("Tested"), std::string::npos) << dir.Read("out.txt");
  // 7-Zip's LZH reader knows lh5 (not lh1) and checks the CRC too.
  if (std::string(method) == "-lh5-" && std::system("command -v 7zz > /dev/null 2>&1") == 0) {
    const std::string seven = "7zz t " + archive + " > " + dir.File("7z.txt") + " 2>&1";
    EXPECT_EQ(std::system(seven.c_str()), 0) << dir.Read("7z.txt");
  }
}

TEST(LhaCrossCheck, OurLh5StreamsDecodeWithLiblhasa) {
  CheckAgainstLhasa("-lh5-", &Compress::Lh5::Encode);
}

TEST(LhaCrossCheck, OurLzhufStreamsDecodeWithLiblhasaLh1) {
  CheckAgainstLhasa("-lh1-", &Compress::Lzhuf::Encode);
}

TEST(LhaCrossCheck, LhaToolTestsOurStreamsInsideAnArchive) {
  CheckWithLhaTool("-lh5-", &Compress::Lh5::Encode);
  CheckWithLhaTool("-lh1-", &Compress::Lzhuf::Encode);
}

// jlha's archives (header level 0, method lh5) cut down to their raw stream.
TEST(LhaCrossCheck, JlhaLh5ArchivesDecodeWithOurs) {
  if (std::system("command -v jlha > /dev/null 2>&1") != 0) GTEST_SKIP() << "jlha not installed";
  testsupport::TTempDir dir;
  for (const TInput& input : Inputs()) {
    if (input.Bytes.empty()) continue;  // jlha stores empty files without lh5
    SCOPED_TRACE(input.Name);
    dir.Write("in.bin", input.Bytes);
    std::filesystem::remove(dir.File("a.lzh"));
    const std::string command = "cd " + dir.Path() + " && jlha c0o5q a.lzh in.bin > jlha.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("jlha.log");
    const std::string archive = dir.Read("a.lzh");
    ASSERT_GT(archive.size(), 24u);
    const std::size_t headerSize = static_cast<unsigned char>(archive[0]) + 2u;
    const std::string method = archive.substr(2, 5);
    auto le32 = [&](std::size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(archive[at + static_cast<std::size_t>(i)]);
      return v;
    };
    const uint32_t packed = le32(7), original = le32(11);
    ASSERT_EQ(original, input.Bytes.size());
    const std::string raw = archive.substr(headerSize, packed);
    std::string ours;
    if (method == "-lh5-") {
      Compress::Lh5::Decode(raw, original, ours);
    } else {
      ASSERT_EQ(method, "-lh0-") << "jlha chose an unexpected method";
      ours = raw;  // jlha stored it (random data)
    }
    EXPECT_TRUE(ours == input.Bytes);
  }
}

}  // namespace
