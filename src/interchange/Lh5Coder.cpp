/*
 * Compresses and expands data in an LH5-style block format. Encode passes each step of
 * TMatchFinder to TBlockWriter as a literal or copy symbol. When its byte count fills, the writer
 * sends a block: a 16-bit symbol count, the code-length code, the literal-and-length code, the
 * position code, then the symbols. TDecoder reads those parts back in the same order into a
 * TDecodeOutput, which is either one whole string or a sink fed through a window. Both directions
 * report progress every kProgressStep bytes and stop with Aborted when the callback returns false.
 */
#include "interchange/Lh5Coder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "interchange/BitIO.h"
#include "interchange/CompressError.h"
#include "interchange/DecodeOutput.h"
#include "interchange/HuffmanCode.h"
#include "interchange/MatchFinder.h"

namespace Compress::Lh5 {

namespace {

// How many symbols occur, and the last of them (the only one when just one
// occurs: a table of one symbol is written as that symbol alone).
std::pair<unsigned, unsigned> SymbolsUsed(const std::vector<uint32_t>& freq) {
  unsigned used = 0, last = 0;
  for (unsigned i = 0; i < freq.size(); ++i) {
    if (freq[i] != 0) {
      ++used;
      last = i;
    }
  }
  return {used, last};
}

constexpr unsigned kNC = 510;  // literals 0..255, lengths 256..509 (length = symbol - 253)
constexpr unsigned kNP = 14;   // position symbols: bit length of (distance - 1)
constexpr unsigned kNT = 19;   // symbols of the code-length code
// Bit widths of the table-size fields: 9 bits hold counts up to kNC, 4 up to kNP and 5 up to kNT.
constexpr unsigned kCBit = 9;
constexpr unsigned kPBit = 4;
constexpr unsigned kTBit = 5;
// Symbol 256 is a copy of 3 bytes and symbol 509 one of 256.
constexpr unsigned kLengthBase = 253;

// 0 gives 0, 1 gives 1 and 5 gives 3.
unsigned BitLength(unsigned v) {
  unsigned n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

// ---- encoder ----

struct TSymbol {
  uint16_t Code;      // 0..509
  uint16_t Position;  // distance - 1, for copies
};

class TBlockWriter {
 public:
  TBlockWriter(std::string& out, std::size_t limit) : out_(out), bits_(out), limit_(limit) {}

  // Blocks are cut only where a flag byte would start, so every block but the last holds a
  // multiple of 8 symbols.
  void Add(const TSymbol& s) {
    // The buffer's size as ar002 counts it: one flag byte per eight symbols,
    // one byte per literal, three per copy; checked when a flag byte starts.
    if (symbols_.size() % 8 == 0) {
      if (bufferBytes_ >= kBlockBufferLimit) SendBlock();
      ++bufferBytes_;
    }
    symbols_.push_back(s);
    bufferBytes_ += s.Code < 256 ? 1 : 3;
  }

  void Finish() {
    if (!symbols_.empty()) SendBlock();
    bits_.Flush();
    CheckLimit();
  }

 private:
  // npos means no limit. Only bytes appended since this writer was made count, and reaching the
  // limit exactly already fails.
  void CheckLimit() const {
    if (limit_ != std::string::npos && out_.size() - start_ >= limit_) {
      throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
    }
  }

  // Trailing zero lengths are dropped, and the count of the rest takes nbit bits. Lengths up to 6
  // take 3 bits; a longer length k is k - 4 one bits and a zero, so 7 is 1110 and 8 is 11110. With
  // special 3, a 2-bit count of zero lengths follows the third length: if len[3] and len[4] are
  // zero and len[5] is not, it writes 2.
  void WritePtLen(const std::vector<uint8_t>& len, unsigned n, unsigned nbit, int special) {
    while (n > 0 && len[n - 1] == 0) --n;
    bits_.Put(nbit, n);
    unsigned i = 0;
    while (i < n) {
      const unsigned k = len[i++];
      if (k <= 6) {
        bits_.Put(3, k);
      } else {
        bits_.Put(k - 3, (1u << (k - 3)) - 2u);
      }
      if (static_cast<int>(i) == special) {
        while (i < 6 && len[i] == 0) ++i;
        bits_.Put(2, (i - 3) & 3u);
      }
    }
  }

  // A symbol used alone is sent as a zero count followed by the symbol, with an all-zero code,
  // which the decoder rebuilds with BuildSingle. For the literal-and-length code, the code-length
  // code is first sent the same way as the single symbol 0, keeping the header's order.
  void SendBlock() {
    std::vector<uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
    for (const TSymbol& s : symbols_) {
      ++cFreq[s.Code];
      // Positions are binned by bit length, which must stay below kNP to index pFreq.
      if (s.Code >= 256) ++pFreq[BitLength(s.Position)];
    }
    bits_.Put(16, static_cast<uint32_t>(symbols_.size()));

    const std::vector<uint8_t> cLen = MakeCodeLengths(cFreq);
    const auto [cUsed, cOnly] = SymbolsUsed(cFreq);
    std::vector<uint16_t> cCode;
    if (cUsed >= 2) {
      cCode = MakeCodes(cLen);
      WriteCLen(cLen);
    } else {
      bits_.Put(kTBit, 0);
      bits_.Put(kTBit, 0);
      bits_.Put(kCBit, 0);
      bits_.Put(kCBit, cOnly);
      cCode.assign(kNC, 0);
    }

    const std::vector<uint8_t> pLen = MakeCodeLengths(pFreq);
    const auto [pUsed, pOnly] = SymbolsUsed(pFreq);
    std::vector<uint16_t> pCode;
    if (pUsed >= 2) {
      pCode = MakeCodes(pLen);
      WritePtLen(pLen, kNP, kPBit, -1);
    } else {
      bits_.Put(kPBit, 0);
      bits_.Put(kPBit, pOnly);
      pCode.assign(kNP, 0);
    }

    for (const TSymbol& s : symbols_) {
      bits_.Put(cLen[s.Code], cCode[s.Code]);
      if (s.Code >= 256) {
        const unsigned c = BitLength(s.Position);
        bits_.Put(pLen[c], pCode[c]);
        // The top bit is implied by c, so only c - 1 bits follow, and positions 0 and 1 send none.
        if (c > 1) bits_.Put(c - 1, s.Position);
      }
    }
    symbols_.clear();
    bufferBytes_ = 0;
    CheckLimit();
  }

  // The first pass counts run kinds to build the code-length code; the second writes the same
  // runs. Zero runs of 1 or 2 repeat symbol 0; 3 to 18 are symbol 1 and 4 bits of count - 3;
  // exactly 19 is symbol 0 then symbol 1 with 15, because 4 bits cannot hold 16; 20 or more are
  // symbol 2 and 9 bits of count - 20, so 25 zeros send 5. A nonzero length k is symbol k + 2.
  void WriteCLen(const std::vector<uint8_t>& cLen) {
    unsigned n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    // The frequencies of the code-length code: 0 = one zero length,
    // 1 = 3..18 zeros, 2 = 20.. zeros, k + 2 = length k.
    std::vector<uint32_t> tFreq(kNT, 0);
    for (unsigned i = 0; i < n;) {
      const unsigned k = cLen[i++];
      if (k == 0) {
        unsigned count = 1;
        while (i < n && cLen[i] == 0) {
          ++i;
          ++count;
        }
        if (count <= 2) {
          tFreq[0] += count;
        } else if (count <= 18) {
          ++tFreq[1];
        } else if (count == 19) {
          ++tFreq[0];
          ++tFreq[1];
        } else {
          ++tFreq[2];
        }
      } else {
        ++tFreq[k + 2];
      }
    }
    std::vector<uint8_t> tLen = MakeCodeLengths(tFreq);
    unsigned tUsed = 0, tOnly = 0;
    for (unsigned i = 0; i < kNT; ++i) {
      if (tFreq[i] != 0) {
        ++tUsed;
        tOnly = i;
      }
    }
    std::vector<uint16_t> tCode;
    if (tUsed >= 2) {
      tCode = MakeCodes(tLen);
      WritePtLen(tLen, kNT, kTBit, 3);
    } else {
      bits_.Put(kTBit, 0);
      bits_.Put(kTBit, tOnly);
      tCode.assign(kNT, 0);
    }

    bits_.Put(kCBit, n);
    for (unsigned i = 0; i < n;) {
      const unsigned k = cLen[i++];
      if (k == 0) {
        unsigned count = 1;
        while (i < n && cLen[i] == 0) {
          ++i;
          ++count;
        }
        if (count <= 2) {
          for (unsigned j = 0; j < count; ++j) bits_.Put(tLen[0], tCode[0]);
        } else if (count <= 18) {
          bits_.Put(tLen[1], tCode[1]);
          bits_.Put(4, count - 3);
        } else if (count == 19) {
          bits_.Put(tLen[0], tCode[0]);
          bits_.Put(tLen[1], tCode[1]);
          bits_.Put(4, 15);
        } else {
          bits_.Put(tLen[2], tCode[2]);
          bits_.Put(kCBit, count - 20);
        }
      } else {
        bits_.Put(tLen[k + 2], tCode[k + 2]);
      }
    }
  }

  std::string& out_;
  TBitWriter bits_;
  std::size_t limit_;
  std::size_t start_ = out_.size();
  std::vector<TSymbol> symbols_;
  std::size_t bufferBytes_ = 0;
};

// ---- decoder ----

class TDecoder {
 public:
  TDecoder(std::string_view coded, std::size_t originalSize, TDecodeOutput& out,
           const TCoderProgress& progress)
      : in_(coded), size_(originalSize), out_(out), progress_(progress) {}

  // blockLeft_ counts the symbols still due in the current block, and at 0 the next header is
  // read. The loop ends at exactly originalSize bytes.
  void Run() {
    std::size_t done = 0;
    std::size_t nextReport = kProgressStep;
    while (done < size_) {
      if (blockLeft_ == 0) {
        ReadBlockHeader();
        continue;
      }
      --blockLeft_;
      const unsigned c = cDecoder_.Decode(in_);
      if (c < 256) {
        out_.Room(done, 1)[0] = static_cast<char>(c);
        ++done;
      } else {
        const std::size_t length = c - kLengthBase;
        const unsigned pc = pDecoder_.Decode(in_);
        std::size_t position = pc;
        // pc is the bit length and the top bit is added back: pc = 3 with the 2 bits 01 gives 4 +
        // 1 = 5, a distance of 6.
        if (pc > 1) position = (std::size_t{1} << (pc - 1)) + in_.Get(pc - 1);
        if (length > size_ - done) {
          in_.CheckNotOverrun();  // reading past a cut end is the likelier cause
          throw ECompressError(TCompressFault::Overrun, kMsgOverrun);
        }
        Copy(done, position + 1, length);
        done += length;
      }
      if (done >= nextReport) {
        in_.CheckNotOverrun();
        if (progress_ && !progress_(done))
          throw ECompressError(TCompressFault::Aborted, kMsgAborted);
        nextReport = done + kProgressStep;
      }
    }
    in_.CheckNotOverrun();
    out_.Finish(done);
  }

 private:
  // A distance that reaches before the data's start yields spaces: done 2, distance 5 and length 4
  // write three spaces and then the byte at 0.
  void Copy(std::size_t done, std::size_t distance, std::size_t length) {
    char* dst = out_.Room(done, length);
    std::size_t k = 0;
    // Bytes before the start of the data are the window's initial blanks.
    for (; k < length && distance > done + k; ++k) dst[k] = ' ';
    if (k < length) {
      const char* src = out_.At(done + k - distance);
      for (std::size_t i = 0; k < length; ++k, ++i) dst[k] = src[i];
    }
  }

  [[noreturn]] void BadTable() const {
    in_.CheckNotOverrun();
    throw ECompressError(TCompressFault::BadTable, kMsgBadTable);
  }

  // Read in the order SendBlock writes them: code-length code, literal-and-length code, position
  // code.
  void ReadBlockHeader() {
    in_.CheckNotOverrun();
    blockLeft_ = in_.Get(16);
    ReadPtLen(kNT, kTBit, 3);
    ReadCLen();
    ReadPtLen(kNP, kPBit, -1);
  }

  // Reads the lengths of the code-length code (nn = kNT) or of the position
  // code (nn = kNP) and builds its decoder (8-bit table).
  void ReadPtLen(unsigned nn, unsigned nbit, int special) {
    // ptLen_ serves both tables, so it is cleared before lengths are read. A count of zero means
    // one symbol, built with BuildSingle. A peek of 111 starts a long length, and each further one
    // bit adds 1, up to kMaxCodeLength.
    THuffmanDecoder& dec = nn == kNT ? tDecoder_ : pDecoder_;
    std::array<uint8_t, kNT>& len = ptLen_;
    const unsigned n = in_.Get(nbit);
    if (n == 0) {
      const unsigned c = in_.Get(nbit);
      if (c >= nn) BadTable();
      dec.BuildSingle(c, 8);
      return;
    }
    if (n > nn) BadTable();
    len.fill(0);
    unsigned i = 0;
    while (i < n) {
      unsigned c = in_.Peek(3);
      if (c == 7) {
        in_.Skip(3);
        while (in_.Bit() == 1) {
          if (++c > kMaxCodeLength) BadTable();
        }
      } else {
        in_.Skip(3);
      }
      len[i++] = static_cast<uint8_t>(c);
      if (static_cast<int>(i) == special) {
        unsigned zeros = in_.Get(2);
        if (i + zeros > nn) BadTable();
        while (zeros-- > 0) len[i++] = 0;
      }
    }
    if (!dec.Build(len.data(), nn, 8)) BadTable();
  }

  // Mirrors WriteCLen: symbols 0, 1 and 2 are zero runs of 1, of 4 bits + 3 and of 9 bits + 20,
  // and a symbol c above 2 is length c - 2. A run that would pass kNC fails as a bad table.
  void ReadCLen() {
    const unsigned n = in_.Get(kCBit);
    if (n == 0) {
      const unsigned c = in_.Get(kCBit);
      if (c >= kNC) BadTable();
      cDecoder_.BuildSingle(c, 12);
      return;
    }
    if (n > kNC) BadTable();
    std::array<uint8_t, kNC> len{};
    unsigned i = 0;
    while (i < n) {
      const unsigned c = tDecoder_.Decode(in_);
      if (c <= 2) {
        unsigned count = 1;
        if (c == 1) {
          count = in_.Get(4) + 3;
        } else if (c == 2) {
          count = in_.Get(kCBit) + 20;
        }
        if (i + count > kNC) BadTable();
        while (count-- > 0) len[i++] = 0;
      } else {
        len[i++] = static_cast<uint8_t>(c - 2);
      }
    }
    if (!cDecoder_.Build(len.data(), kNC, 12)) BadTable();
  }

  TBitReader in_;
  std::size_t size_;
  TDecodeOutput& out_;
  const TCoderProgress& progress_;
  std::size_t blockLeft_ = 0;
  std::array<uint8_t, kNT> ptLen_{};
  THuffmanDecoder tDecoder_, cDecoder_, pDecoder_;
};

}  // namespace

// Empty input writes nothing, matching Decode's early return for size 0. A literal's code is its
// byte read as unsigned char; a copy's code is its length plus kLengthBase, and its position is
// the distance minus 1.
void Encode(std::string_view input, std::string& out, std::size_t limit,
            const TCoderProgress& progress) {
  if (input.empty()) return;
  TBlockWriter writer(out, limit);
  TMatchFinder finder(input, TMatchParams{kWindowSize, kMinMatch, kMaxMatch, 256});
  std::size_t pos = 0;
  std::size_t nextReport = kProgressStep;
  finder.Parse([&](const TMatchStep& step) {
    if (step.Length == 0) {
      writer.Add(TSymbol{static_cast<unsigned char>(input[pos]), 0});
      ++pos;
    } else {
      writer.Add(TSymbol{static_cast<uint16_t>(step.Length + kLengthBase),
                         static_cast<uint16_t>(step.Distance - 1)});
      pos += step.Length;
    }
    if (pos >= nextReport) {
      if (progress && !progress(pos)) throw ECompressError(TCompressFault::Aborted, kMsgAborted);
      nextReport = pos + kProgressStep;
    }
  });
  writer.Finish();
}

void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress) {
  if (originalSize == 0) return;
  TDecodeOutput output(out, originalSize);
  TDecoder(coded, originalSize, output, progress).Run();
}

// Same decoding, but the output goes to sink through a window of kWindowSize instead of into one
// string.
void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress) {
  if (originalSize == 0) return;
  TDecodeOutput output(sink, originalSize, kWindowSize);
  TDecoder(coded, originalSize, output, progress).Run();
}

}  // namespace Compress::Lh5
