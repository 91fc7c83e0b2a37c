/*
 * Encodes and decodes the LZHUF stream. The shared match finder chooses literals and copies, and
 * one adaptive tree, built the same way on both sides, codes each literal byte or copy length. A
 * copy's position goes through a fixed table of 64 prefix codes followed by 6 plain bits. Encoder
 * and decoder stay in step because each calls Update on the same symbol in the same order, so the
 * tree after every symbol matches on both sides. The fixed table is built once on first use and
 * shared, and one decoding routine serves both the string and the sink output.
 */
#include "interchange/LzhufCoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "interchange/BitIO.h"
#include "interchange/CompressError.h"
#include "interchange/DecodeOutput.h"
#include "interchange/MatchFinder.h"

namespace Compress::Lzhuf {

namespace {

constexpr unsigned kThreshold = 2;
// Symbols 0 to 255 are literal bytes and 256 to 313 are copy lengths 3 to 60 (length +
// kLengthBase), giving 256 - 2 + 60 = 314 leaves and 2 * 314 - 1 = 627 nodes.
constexpr unsigned kNChar = 256 - kThreshold + kLookAhead;  // 314 symbols
constexpr unsigned kT = kNChar * 2 - 1;                     // nodes of the tree
constexpr unsigned kR = kT - 1;                             // the root
constexpr unsigned kMaxFreq = 0x8000;
constexpr unsigned kLengthBase = 253;

// The fixed code of a position's upper 6 bits: how many upper values have a
// code of 3, 4, ... 8 bits; codes are assigned in order of value.
constexpr std::array<unsigned, 6> kPositionCodeCounts = {1, 3, 8, 12, 24, 16};

// Length and Code are indexed by a position's upper 6 bits, while Upper inverts the code by a
// lookup on the next 8 stream bits.
struct TPositionCode {
  std::array<uint8_t, 64> Length{};
  std::array<uint8_t, 64> Code{};    // left-aligned in 8 bits
  std::array<uint8_t, 256> Upper{};  // next 8 bits -> upper 6 bits
};

const TPositionCode& PositionCode() {
  static const TPositionCode table = [] {
    TPositionCode t;
    // The counts fill the 8-bit space exactly (1*32 + 3*16 + 8*8 + 12*4 + 24*2 + 16*1 = 256), so
    // every Upper entry is set and any 8-bit peek decodes. Value 0 gets the 3-bit code 000 and
    // owns Upper[0..31]; value 1 gets the 4-bit code 0010 (32 left-aligned) and owns
    // Upper[32..47].
    unsigned code = 0, value = 0;
    for (unsigned i = 0; i < kPositionCodeCounts.size(); ++i) {
      const unsigned len = i + 3;
      for (unsigned j = 0; j < kPositionCodeCounts[i]; ++j, ++value) {
        t.Length[value] = static_cast<uint8_t>(len);
        t.Code[value] = static_cast<uint8_t>(code);
        for (unsigned k = 0; k < (1u << (8 - len)); ++k)
          t.Upper[code + k] = static_cast<uint8_t>(value);
        code += 1u << (8 - len);
      }
    }
    return t;
  }();
  return table;
}

// The adaptive tree, laid out as the published coder lays it out: nodes in
// order of frequency, node R the root, son[n] and son[n] + 1 the children of
// an inner node, son[n] - T the symbol of a leaf.
class TAdaptiveTree {
 public:
  // Leaves start at frequency 1 in nodes 0 to 313. The second loop pairs nodes 0-1, 2-3, ... into
  // nodes 314 to 626, so each inner node's children sit at an even index and the one after it, as
  // Encode and Decode expect.
  TAdaptiveTree() {
    for (unsigned i = 0; i < kNChar; ++i) {
      freq_[i] = 1;
      son_[i] = i + kT;
      prnt_[i + kT] = i;
    }
    unsigned i = 0;
    for (unsigned j = kNChar; j <= kR; ++j, i += 2) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = i;
      prnt_[i] = prnt_[i + 1] = j;
    }
    freq_[kT] = 0xFFFF;  // stops the search in Update
    // The root's parent is 0, which ends the climb in Update after the root's frequency has been
    // raised.
    prnt_[kR] = 0;
  }

  template <class Writer>
  void Encode(unsigned symbol, Writer& bits) {
    // A node's bit is the parity of its own index, since children sit at son and son + 1 with son
    // even. The climb stops below the root, which adds no bit.
    uint64_t code = 0;
    unsigned len = 0;
    for (unsigned k = prnt_[symbol + kT];;) {
      code |= static_cast<uint64_t>(k & 1u) << len;
      ++len;
      k = prnt_[k];
      if (k == kR) break;
    }
    // `code` holds the bits leaf first; send them root first.
    while (len > 0) {
      // Bits go out in chunks of at most 16, highest first, so a code longer than one Put still
      // arrives root first.
      const unsigned take = std::min(len, 16u);
      len -= take;
      bits.Put(take, static_cast<uint32_t>(code >> len));
    }
    // The update comes after the code is sent from the tree as it was, just as the decoder updates
    // only after reading the symbol.
    Update(symbol);
  }

  unsigned Decode(TBitReader& bits) {
    // c holds the left child's index, and adding the read bit picks the child. son_ of a leaf is
    // its symbol + kT, which ends the walk.
    unsigned c = son_[kR];
    while (c < kT) {
      c += bits.Bit();
      c = son_[c];
    }
    c -= kT;
    Update(c);
    return c;
  }

 private:
  // Called when the root reaches kMaxFreq. Halving rounds up, so a leaf of frequency 1 keeps 1 and
  // no frequency becomes 0.
  void Rebuild() {
    // Leaves to the front with halved frequencies, then inner nodes inserted
    // in frequency order.
    unsigned j = 0;
    for (unsigned i = 0; i < kT; ++i) {
      if (son_[i] >= kT) {
        freq_[j] = (freq_[i] + 1) / 2;
        son_[j] = son_[i];
        ++j;
      }
    }
    for (unsigned i = 0, n = kNChar; n < kT; i += 2, ++n) {
      const unsigned f = freq_[i] + freq_[i + 1];
      // Searches down for the last node not above f and inserts after it, so a new node goes after
      // nodes of equal frequency and the array stays sorted.
      unsigned k = n - 1;
      while (f < freq_[k]) --k;
      ++k;
      const std::size_t moved = n - k;
      std::memmove(&freq_[k + 1], &freq_[k], moved * sizeof freq_[0]);
      freq_[k] = f;
      std::memmove(&son_[k + 1], &son_[k], moved * sizeof son_[0]);
      son_[k] = i;
    }
    // Parent links are rewritten from scratch because the moves above shifted nodes to new
    // indexes.
    for (unsigned i = 0; i < kT; ++i) {
      const unsigned k = son_[i];
      if (k >= kT) {
        prnt_[k] = i;
      } else {
        prnt_[k] = prnt_[k + 1] = i;
      }
    }
  }

  void Update(unsigned symbol) {
    // The rebuild comes before the increment, so the root's frequency does not pass kMaxFreq.
    if (freq_[kR] == kMaxFreq) Rebuild();
    unsigned c = prnt_[symbol + kT];
    do {
      const unsigned k = ++freq_[c];
      unsigned l = c + 1;
      // The inner loop stops at the first node whose frequency is at least k, with the sentinel
      // freq_[kT] bounding the scan, and l - 1 is then the farthest node of lower frequency.
      // Swapping c with it keeps frequencies non-decreasing by index, and the son and parent links
      // of both subtrees move with them.
      if (k > freq_[l]) {
        // Exchange with the last node of lower frequency, keeping the order.
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = k;
        const unsigned i = son_[c];
        prnt_[i] = l;
        if (i < kT) prnt_[i + 1] = l;
        const unsigned j = son_[l];
        son_[l] = i;
        prnt_[j] = c;
        if (j < kT) prnt_[j + 1] = c;
        son_[c] = j;
        c = l;
      }
      c = prnt_[c];
    } while (c != 0);
  }

  std::array<unsigned, kT + 1> freq_{};
  std::array<unsigned, kT + kNChar> prnt_{};
  std::array<unsigned, kT> son_{};
};

}  // namespace

void Encode(std::string_view input, std::string& out, std::size_t limit,
            const TCoderProgress& progress) {
  // An empty input writes nothing and returns before any limit check.
  if (input.empty()) return;
  const std::size_t start = out.size();
  TBitWriter bits(out);
  TAdaptiveTree tree;
  const TPositionCode& pc = PositionCode();
  // A maximum distance of 4096 - 60 = 4036 keeps distance - 1 at most 4035, whose upper 6 bits
  // (63) still index the 64-entry table. Copies are 3 to 60 bytes, with at most 256 candidates
  // looked at per position.
  TMatchFinder finder(input, TMatchParams{kRingSize - kLookAhead, kMinMatch, kLookAhead, 256});
  std::size_t pos = 0;
  std::size_t nextCheck = kProgressStep;
  auto checkLimit = [&] {
    // The limit counts only the bytes this call appended after `start`.
    if (limit != std::string::npos && out.size() - start >= limit) {
      throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
    }
  };
  finder.Parse([&](const TMatchStep& step) {
    if (step.Length == 0) {
      tree.Encode(static_cast<unsigned char>(input[pos]), bits);
      ++pos;
    } else {
      tree.Encode(static_cast<unsigned>(step.Length + kLengthBase), bits);
      const auto p = static_cast<unsigned>(step.Distance - 1);
      const unsigned upper = p >> 6;
      // For distance 101, position 100 has upper = 1, sent as the 4 bits 0010, then the low bits
      // 100 & 63 = 36.
      bits.Put(pc.Length[upper], static_cast<uint32_t>(pc.Code[upper]) >> (8u - pc.Length[upper]));
      bits.Put(6, p & 0x3Fu);
      pos += step.Length;
    }
    // The limit and progress are checked once per kProgressStep input bytes, not at every step.
    if (pos >= nextCheck) {
      checkLimit();
      if (progress && !progress(pos)) throw ECompressError(TCompressFault::Aborted, kMsgAborted);
      nextCheck = pos + kProgressStep;
    }
  });
  bits.Flush();
  // The final check also counts the bits flushed just above.
  checkLimit();
}

namespace {

void Run(std::string_view coded, std::size_t originalSize, TDecodeOutput& out,
         const TCoderProgress& progress) {
  TBitReader bits(coded);
  TAdaptiveTree tree;
  const TPositionCode& pc = PositionCode();
  std::size_t done = 0;
  std::size_t nextReport = kProgressStep;
  while (done < originalSize) {
    const unsigned c = tree.Decode(bits);
    if (c < 256) {
      out.Room(done, 1)[0] = static_cast<char>(c);
      ++done;
    } else {
      const std::size_t length = c - kLengthBase;
      // The 8-bit peek may reach into the low 6 bits. Only the code's own length is skipped, so
      // Get reads those bits next.
      const unsigned upper = pc.Upper[bits.Peek(8)];
      bits.Skip(pc.Length[upper]);
      // The decoded distance ranges from 1 to 64 * 64 = 4096, which is kRingSize.
      const std::size_t distance = ((upper << 6) | bits.Get(6)) + 1;
      if (length > originalSize - done) {
        bits.CheckNotOverrun();  // reading past a cut end is the likelier cause
        throw ECompressError(TCompressFault::Overrun, kMsgOverrun);
      }
      char* dst = out.Room(done, length);
      std::size_t k = 0;
      // Bytes before the start of output read as blanks, the ring's starting contents. With done
      // 2, distance 4 and length 3, the first two bytes are blanks and the third is output byte 0.
      for (; k < length && distance > done + k; ++k) dst[k] = ' ';
      if (k < length) {
        const char* src = out.At(done + k - distance);
        for (std::size_t i = 0; k < length; ++k, ++i) dst[k] = src[i];
      }
      done += length;
    }
    if (done >= nextReport) {
      bits.CheckNotOverrun();
      if (progress && !progress(done)) throw ECompressError(TCompressFault::Aborted, kMsgAborted);
      nextReport = done + kProgressStep;
    }
  }
  // Checked after the last symbol as well, since the last codes may have needed bits past the end
  // of `coded`.
  bits.CheckNotOverrun();
  out.Finish(done);
}

}  // namespace

void Decode(std::string_view coded, std::size_t originalSize, std::string& out,
            const TCoderProgress& progress) {
  // A zero size returns before reading `coded`, so any stream, even an empty one, decodes to
  // nothing.
  if (originalSize == 0) return;
  TDecodeOutput output(out, originalSize);
  Run(coded, originalSize, output, progress);
}

void Decode(std::string_view coded, std::size_t originalSize, const TCoderSink& sink,
            const TCoderProgress& progress) {
  if (originalSize == 0) return;
  // The sink output is given kRingSize, the farthest distance a decoded copy can name.
  TDecodeOutput output(sink, originalSize, kRingSize);
  Run(coded, originalSize, output, progress);
}

}  // namespace Compress::Lzhuf
