// The three coders on their own: round trips over inputs that reach their
// corner cases, the run-length vectors, and damaged streams, which must fail
// with a clear fault and never read or write out of bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompressTestData.h"
#include "interchange/BitIO.h"
#include "interchange/CompressError.h"
#include "interchange/Lh5Coder.h"
#include "interchange/LzhufCoder.h"
#include "interchange/RleCoder.h"

namespace {

using Compress::ECompressError;
using Compress::TCompressFault;
using TEncoder = void (*)(std::string_view, std::string&, std::size_t,
                          const Compress::TCoderProgress&);
using TDecoder = void (*)(std::string_view, std::size_t, std::string&,
                          const Compress::TCoderProgress&);

struct TCoder {
  const char* Name;
  TEncoder Encode;
  TDecoder Decode;
};

const TCoder kCoders[] = {
    {"rle", &Compress::Rle::Encode, &Compress::Rle::Decode},
    {"lzhuf", &Compress::Lzhuf::Encode, &Compress::Lzhuf::Decode},
    {"lh5", &Compress::Lh5::Encode, &Compress::Lh5::Decode},
};

std::string MarkerSoup() {
  // Runs of the marker byte, runs longer than 255, runs of 2 and 3, and
  // copies that reach back to the start of the data (into the blank window).
  std::string s = "   abc";
  s += std::string(5, '\x94') + "x" + std::string(600, 'y') + "zz" + std::string(3, 'q');
  s += std::string(256, '\x94') + std::string(255, 'A') + "A" + std::string(257, 'B');
  for (int i = 0; i < 2000; ++i) s.push_back(static_cast<char>((i * 7) % 256));
  s += std::string(70, ' ') + s.substr(0, 500);
  return s;
}

std::vector<std::pair<const char*, std::string>> Inputs() {
  return {
      {"empty", ""},
      {"one_byte", "\x94"},
      {"blanks", std::string(100000, ' ')},
      {"random", compresstest::RandomBytes(150000)},
      {"text", compresstest::RealText(600000)},
      {"marker_soup", MarkerSoup()},
  };
}

TEST(Coders, RoundTripEveryInput) {
  for (const TCoder& coder : kCoders) {
    for (const auto& [name, input] : Inputs()) {
      SCOPED_TRACE(std::string(coder.Name) + "/" + name);
      std::string coded, decoded = "prefix";
      coder.Encode(input, coded, std::string::npos, {});
      coder.Decode(coded, input.size(), decoded, {});
      EXPECT_TRUE(decoded == "prefix" + input);  // appends, keeps what was there
    }
  }
}

TEST(Coders, GiveUpWhenOutputReachesTheLimit) {
  const std::string random = compresstest::RandomBytes(50000);
  for (const TCoder& coder : kCoders) {
    SCOPED_TRACE(coder.Name);
    std::string coded;
    try {
      coder.Encode(random, coded, random.size(), {});
      FAIL() << "random data compressed";
    } catch (const ECompressError& e) {
      EXPECT_EQ(e.Fault(), TCompressFault::NotCompressible);
      EXPECT_STREQ(e.what(), "Could not compress data, will store instead");
    }
  }
}

TEST(Coders, ProgressCanStopTheWork) {
  const std::string text = compresstest::RealText(300000);
  for (const TCoder& coder : kCoders) {
    SCOPED_TRACE(coder.Name);
    std::string coded;
    EXPECT_THROW(coder.Encode(text, coded, std::string::npos, [](std::size_t) { return false; }),
                 ECompressError);
  }
}

// Every cut of a stream fails: a code that needs bits past the end is an
// error even though the decoders look ahead into zero padding.
TEST(Coders, EveryTruncationIsAnError) {
  const std::string text = compresstest::RealText(6000);
  for (const TCoder& coder : kCoders) {
    SCOPED_TRACE(coder.Name);
    std::string coded;
    coder.Encode(text, coded, std::string::npos, {});
    for (std::size_t cut = 0; cut < coded.size();
         cut += (coded.size() - cut <= 64 || cut < 64) ? 1u : 7u) {
      std::string out;
      try {
        coder.Decode(std::string_view(coded).substr(0, cut), text.size(), out, {});
        ADD_FAILURE() << "cut at " << cut << " of " << coded.size() << " accepted";
      } catch (const ECompressError& e) {
        EXPECT_NE(e.Fault(), TCompressFault::General) << e.what();
      }
    }
  }
}

// A header may announce any size; decoders grow their output only as data
// really arrives, so a 4 GB claim over a few bytes fails without a 4 GB buffer.
TEST(Coders, AnnouncedSizeIsNotTrusted) {
  const std::string text = compresstest::RealText(3000);
  for (const TCoder& coder : kCoders) {
    SCOPED_TRACE(coder.Name);
    std::string coded;
    coder.Encode(text, coded, std::string::npos, {});
    std::string out;
    EXPECT_THROW(coder.Decode(coded, 0xFFFFFFFFu, out, {}), ECompressError);
    EXPECT_LT(out.capacity(), std::size_t{64} << 20);
  }
}

// Decoding to a sink gives the same bytes as decoding whole, across many
// pieces (copies reach back over the piece boundaries), and damage still
// fails; no piece is empty or much larger than kSinkPiece.
TEST(Coders, SinkDecodingMatchesWholeDecoding) {
  using TSinkDecoder = void (*)(std::string_view, std::size_t, const Compress::TCoderSink&,
                                const Compress::TCoderProgress&);
  const TSinkDecoder sinkDecoders[] = {&Compress::Rle::Decode, &Compress::Lzhuf::Decode,
                                       &Compress::Lh5::Decode};
  std::string input = compresstest::RealText(1500000) + std::string(2500000, '\0') +
                      compresstest::RandomBytes(300000) + MarkerSoup();
  for (std::size_t i = 0; i < 3; ++i) {
    const TCoder& coder = kCoders[i];
    SCOPED_TRACE(coder.Name);
    std::string coded;
    coder.Encode(input, coded, std::string::npos, {});
    std::string whole;
    coder.Decode(coded, input.size(), whole, {});
    std::string streamed;
    std::size_t pieces = 0;
    bool badPiece = false;
    sinkDecoders[i](coded, input.size(),
                    [&](std::string_view piece) {
                      ++pieces;
                      badPiece =
                          badPiece || piece.empty() || piece.size() > Compress::kSinkPiece + 65536;
                      streamed.append(piece);
                    },
                    {});
    EXPECT_TRUE(streamed == whole);
    EXPECT_TRUE(streamed == input);
    EXPECT_GT(pieces, 3u);
    EXPECT_FALSE(badPiece);
    EXPECT_THROW(sinkDecoders[i](std::string_view(coded).substr(0, coded.size() / 2), input.size(),
                                 [](std::string_view) {}, {}),
                 ECompressError);
  }
}

TEST(Rle, VectorsOfTheFormat) {
  const struct {
    const char* Name;
    std::string Input;
    std::string Coded;
  } cases[] = {
      {"run_of_four", "AAAA", "A\x94\x04"},
      {"pair_stays_plain", "AA", "AA"},
      {"marker_escaped", "\x94", std::string("\x94\0", 2)},
      {"run_of_three", "xBBBy", "xB\x94\x03y"},
      {"run_capped_at_255", std::string(256, 'C'),
       "C\x94\xFF"
       "C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string coded;
    Compress::Rle::Encode(c.Input, coded);
    EXPECT_EQ(coded, c.Coded);
  }
}

// Runs written strictly by the rules (a run of marker bytes, a run going on
// after 255) still decode: the byte repeated is the last byte put out.
TEST(Rle, DecodesRunsAfterMarkerAndAfterFullRuns) {
  std::string out;
  Compress::Rle::Decode(std::string("\x94\0\x94\x03", 4), 3, out);
  EXPECT_EQ(out, std::string(3, '\x94'));
  out.clear();
  Compress::Rle::Decode("A\x94\xFF\x94\x04", 258, out);
  EXPECT_EQ(out, std::string(258, 'A'));
}

// What our encoder writes also decodes the same with a decoder that repeats
// the last byte *read* (the other reading of the format), so streams we
// write are safe with either.
TEST(Rle, OurRunsReadTheSameByEitherDecoder) {
  const std::string input = MarkerSoup();
  std::string coded;
  Compress::Rle::Encode(input, coded);
  std::string model;
  unsigned char lastRead = 0;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    const auto b = static_cast<unsigned char>(coded[i]);
    if (b != 0x94) {
      model.push_back(static_cast<char>(b));
    } else {
      const auto n = static_cast<unsigned char>(coded[++i]);
      if (n == 0) {
        model.push_back('\x94');
      } else {
        model.append(n - 1u, static_cast<char>(lastRead));
      }
      lastRead = n;
      continue;
    }
    lastRead = b;
  }
  EXPECT_TRUE(model == input);
}

// lh5 tables that no encoder writes.
TEST(Lh5, BadTablesAreRefused) {
  auto stream = [](auto&& write) {
    std::string s;
    Compress::TBitWriter bits(s);
    write(bits);
    bits.Put(16, 0);
    bits.Put(16, 0);
    bits.Flush();
    return s;
  };
  const struct {
    const char* Name;
    std::string Coded;
  } cases[] = {
      {"code_length_code_overfull", stream([](Compress::TBitWriter& b) {
         b.Put(16, 1);
         b.Put(5, 3);  // three code-length symbols of length 1
         b.Put(3, 1), b.Put(3, 1), b.Put(3, 1);
         b.Put(2, 0);
       })},
      {"code_length_code_incomplete", stream([](Compress::TBitWriter& b) {
         b.Put(16, 1);
         b.Put(5, 1);  // a lone symbol of length 1 leaves half the code space empty
         b.Put(3, 1);
       })},
      {"too_many_code_length_symbols", stream([](Compress::TBitWriter& b) {
         b.Put(16, 1);
         b.Put(5, 20);
       })},
      {"single_symbol_out_of_range", stream([](Compress::TBitWriter& b) {
         b.Put(16, 1);
         b.Put(5, 0), b.Put(5, 0);
         b.Put(9, 0), b.Put(9, 511);
       })},
      {"length_over_16", stream([](Compress::TBitWriter& b) {
         b.Put(16, 1);
         b.Put(5, 2);
         b.Put(3, 7), b.Put(12, 0xFFF);  // unary extension past 16 bits
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string out;
    try {
      Compress::Lh5::Decode(c.Coded, 10, out);
      ADD_FAILURE() << "accepted";
    } catch (const ECompressError& e) {
      EXPECT_EQ(e.Fault(), TCompressFault::BadTable) << e.what();
      EXPECT_STREQ(e.what(), "Bad decode table in archive!");
    }
  }
}

}  // namespace
