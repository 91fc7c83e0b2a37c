/*
 * Builds canonical Huffman codes of at most 16 bits and a table-driven decoder for them.
 * MakeCodeLengths turns symbol frequencies into code lengths. MakeCodes turns those lengths into
 * canonical codes. THuffmanDecoder::Build calls MakeCodes too, so its table matches what an
 * encoder derives from the same lengths. The decoder has a main table indexed by the first
 * tableBits bits of a code, plus subtables for longer codes that are reached through entries
 * flagged with kSubFlag.
 */
#include "interchange/HuffmanCode.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace Compress {

std::vector<uint8_t> MakeCodeLengths(const std::vector<uint32_t>& freq) {
  const std::size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  // Plain Huffman tree over the used symbols: nodes 0..n-1 are leaves.
  std::vector<std::size_t> parent(2 * n, 0);
  using TItem = std::pair<uint64_t, std::size_t>;  // weight, node
  // Min-heap on weight; pairs also compare their second member, so among equal weights the lower
  // node number pops first.
  std::priority_queue<TItem, std::vector<TItem>, std::greater<>> heap;
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < n; ++i) {
    if (freq[i] != 0) {
      heap.emplace(freq[i], i);
      used.push_back(i);
    }
  }
  // With fewer than two used symbols no tree is built and every length stays 0; one lone length
  // could never fill the code space, so a single symbol needs THuffmanDecoder::BuildSingle.
  if (used.size() < 2) return lengths;
  // Internal nodes are numbered from n upward; u used leaves take u-1 merges, so the 2n entries of
  // parent and depth suffice.
  std::size_t next = n;
  while (heap.size() > 1) {
    const TItem a = heap.top();
    heap.pop();
    const TItem b = heap.top();
    heap.pop();
    parent[a.second] = next;
    parent[b.second] = next;
    heap.emplace(a.first + b.first, next);
    ++next;
  }
  const std::size_t root = next - 1;
  std::vector<unsigned> depth(2 * n, 0);
  // depth[root] stays 0 because the condition tests root > n before the first decrement, so the
  // loop starts at root-1.
  for (std::size_t node = root; node-- > n;) depth[node] = depth[parent[node]] + 1;
  // Internal nodes were numbered in creation order, so a parent always has a
  // higher number than its children: the loop above visits parents first.
  std::vector<unsigned> count(kMaxCodeLength + 1, 0);
  for (std::size_t s : used) {
    const unsigned d = depth[parent[s]] + 1;
    ++count[std::min(d, kMaxCodeLength)];
  }
  // Lengths over 16 were cut to 16; give the code space back as the lh5
  // coders do: move leaves one level down until the space is filled exactly.
  uint32_t cum = 0;
  // cum measures used code space in units of one 16-bit code: a code of length len takes
  // 2^(16-len) units and the full space is 65536; lengths 1,2,2 give 32768+16384+16384.
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) cum += count[len] << (kMaxCodeLength - len);
  // Each pass takes one leaf off length 16 (one unit freed) and splits a leaf at the deepest
  // shorter nonempty length into two one level longer, which costs no space; the leaf total stays
  // the same and cum drops by exactly 1.
  while (cum > (1u << kMaxCodeLength)) {
    --count[kMaxCodeLength];
    for (unsigned len = kMaxCodeLength - 1; len > 0; --len) {
      if (count[len] != 0) {
        --count[len];
        count[len + 1] += 2;
        break;
      }
    }
    --cum;
  }
  // The most frequent symbols take the shortest codes.
  std::stable_sort(used.begin(), used.end(),
                   [&](std::size_t a, std::size_t b) { return freq[a] > freq[b]; });
  // The counts still sum to used.size(), so k walks the whole sorted list; stable_sort keeps equal
  // frequencies in symbol order.
  std::size_t k = 0;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    for (unsigned c = 0; c < count[len]; ++c) lengths[used[k++]] = static_cast<uint8_t>(len);
  }
  return lengths;
}

std::vector<uint16_t> MakeCodes(const std::vector<uint8_t>& lengths) {
  std::vector<unsigned> count(kMaxCodeLength + 2, 0);
  for (uint8_t len : lengths) ++count[len];
  std::vector<uint32_t> start(kMaxCodeLength + 2, 0);
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    // start[len] is the first code of that length, found by doubling the end of the previous
    // length. For lengths 1,2,2: start[2] = (0+1)<<1 = 2, so symbol 0 gets 0 and the others get 2
    // and 3 (binary 10 and 11).
    start[len + 1] = (start[len] + count[len]) << 1;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] != 0) codes[i] = static_cast<uint16_t>(start[lengths[i]]++);
  }
  return codes;
}

bool THuffmanDecoder::Build(const uint8_t* lengths, std::size_t count, unsigned tableBits) {
  tableBits_ = tableBits;
  uint32_t space = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (lengths[i] > kMaxCodeLength) return false;
    if (lengths[i] != 0) space += 1u << (kMaxCodeLength - lengths[i]);
  }
  // The lengths must fill the 16-bit code space exactly; all-zero lengths or a single code fail
  // here.
  if (space != (1u << kMaxCodeLength)) return false;

  table_.assign(std::size_t{1} << tableBits, 0);
  sub_.clear();
  const unsigned subBits = kMaxCodeLength - tableBits;
  std::vector<uint8_t> lens(lengths, lengths + count);
  const std::vector<uint16_t> codes = MakeCodes(lens);
  for (std::size_t sym = 0; sym < count; ++sym) {
    const unsigned len = lengths[sym];
    if (len == 0) continue;
    // Packs the code length into the low 5 bits (16 fits) and the symbol above them; Decode skips
    // that many bits and returns the rest.
    const auto entry = static_cast<uint16_t>(sym << 5 | len);
    if (len <= tableBits) {
      // A short code owns every slot whose first len bits equal it: with tableBits 12, len 3 and
      // code 5, the 512 slots from 5<<9 = 2560 are filled.
      const std::size_t first = static_cast<std::size_t>(codes[sym]) << (tableBits - len);
      std::fill_n(table_.begin() + static_cast<std::ptrdiff_t>(first),
                  std::size_t{1} << (tableBits - len), entry);
    } else {
      // Longer codes share a subtable by their first tableBits bits; the first such code allocates
      // a block of 2^subBits entries and stores the block's index in the flagged main entry.
      const std::size_t prefix = static_cast<std::size_t>(codes[sym]) >> (len - tableBits);
      if (!(table_[prefix] & kSubFlag)) {
        const std::size_t index = sub_.size() >> subBits;
        table_[prefix] = static_cast<uint16_t>(kSubFlag | index);
        sub_.resize(sub_.size() + (std::size_t{1} << subBits), 0);
      }
      const std::size_t base = static_cast<std::size_t>(table_[prefix] & ~kSubFlag) << subBits;
      const std::size_t low =
          static_cast<std::size_t>(codes[sym]) & ((1u << (len - tableBits)) - 1u);
      // The remaining len-tableBits code bits are left-aligned within subBits, so each code fills
      // 2^(16-len) slots, matching Decode's index of the low subBits of the 16 peeked bits.
      const std::size_t first = low << (kMaxCodeLength - len);
      std::fill_n(sub_.begin() + static_cast<std::ptrdiff_t>(base + first),
                  std::size_t{1} << (kMaxCodeLength - len), entry);
    }
  }
  return true;
}

void THuffmanDecoder::BuildSingle(unsigned symbol, unsigned tableBits) {
  tableBits_ = tableBits;
  // Length 0 in every slot makes Decode consume no bits.
  table_.assign(std::size_t{1} << tableBits, static_cast<uint16_t>(symbol << 5));
  sub_.clear();
}

}  // namespace Compress
