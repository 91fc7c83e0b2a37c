/*
 * Finds, for one input position at a time, the longest earlier match through hash chains of
 * three-byte prefixes. Parse in the header drives it, inserting positions in order and calling
 * Find at each step.
 */
#include "interchange/MatchFinder.h"

#include <algorithm>

namespace Compress {

TMatchFinder::TMatchFinder(std::string_view input, const TMatchParams& params)
    : in_(input), p_(params) {
  // For Lzhuf, the bound 2 * (4036 + 60) = 8192 gives an 8192-slot ring indexed by position &
  // prevMask_. That is twice the reach, so links within MaxDistance are not yet overwritten.
  std::size_t size = 1;
  while (size < 2 * (p_.MaxDistance + p_.MaxMatch)) size <<= 1;
  prevMask_ = size - 1;
  head_.assign(std::size_t{1} << kHashBits, -1);
  prev_.assign(size, -1);
}

uint32_t TMatchFinder::Hash(std::size_t pos) const {
  const auto* p = reinterpret_cast<const unsigned char*>(in_.data()) + pos;
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

void TMatchFinder::Insert(std::size_t pos) {
  // Positions are inserted in order; a skipped one would break the chains.
  while (inserted_ <= pos) {
    // The last two positions have no three bytes to hash but still count as inserted.
    if (inserted_ + 3 <= in_.size()) {
      const uint32_t h = Hash(inserted_);
      prev_[inserted_ & prevMask_] = head_[h];
      head_[h] = static_cast<int32_t>(inserted_);
    }
    ++inserted_;
  }
}

TMatchStep TMatchFinder::Find(std::size_t pos) const {
  TMatchStep best{0, 0};
  const std::size_t n = in_.size();
  if (pos + 3 > n) return best;
  const std::size_t maxLen = std::min(p_.MaxMatch, n - pos);
  const char* cur = in_.data() + pos;
  int32_t cand = head_[Hash(pos)];
  std::size_t chain = p_.ChainLimit;
  while (cand >= 0 && chain-- > 0) {
    const auto c = static_cast<std::size_t>(cand);
    if (c >= pos) break;  // not inserted in order (cannot happen), be safe
    const std::size_t dist = pos - c;
    if (dist > p_.MaxDistance) break;
    const char* m = in_.data() + c;
    // A candidate can only beat best if it also matches at index best.Length, so other candidates
    // are skipped without a full compare.
    if (m[best.Length] == cur[best.Length] || best.Length == 0) {
      std::size_t len = 0;
      while (len < maxLen && m[len] == cur[len]) ++len;
      if (len > best.Length) {
        best = TMatchStep{len, dist};
        if (len == maxLen) break;
      }
    }
    const int32_t next = prev_[c & prevMask_];
    // Chains run to older positions. A newer or equal value means the ring slot was reused, so the
    // walk ends there.
    if (next >= cand) break;
    cand = next;
  }
  if (best.Length < p_.MinMatch) best = TMatchStep{0, 0};
  return best;
}

}  // namespace Compress
