#pragma once
// The match search shared by the two LZ encoders: hash chains over the whole
// input with one step of lazy evaluation. It only decides which literals and
// copies to send; any choice it makes is read back by the published decoders.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Compress {

struct TMatchParams {
  std::size_t MaxDistance;  // copies reach at most this many bytes back
  std::size_t MinMatch;     // shorter copies are sent as literals
  std::size_t MaxMatch;
  std::size_t ChainLimit;  // candidates looked at per position
};

// One step of the parse: a literal (Length == 0) or a copy of Length bytes
// from Distance bytes back (1 = the byte just before).
struct TMatchStep {
  std::size_t Length;
  std::size_t Distance;
};

class TMatchFinder {
 public:
  TMatchFinder(std::string_view input, const TMatchParams& params);

  // Calls sink(step) for each step until the input is covered; a literal's
  // byte is input[position] where position is the running sum of step sizes.
  template <class Sink>
  void Parse(Sink&& sink) {
    std::size_t pos = 0;
    const std::size_t n = in_.size();
    TMatchStep pending = Find(pos);
    while (pos < n) {
      TMatchStep cur = pending;
      if (cur.Length >= p_.MinMatch && cur.Length < p_.MaxMatch && pos + 1 < n) {
        Insert(pos);
        TMatchStep next = Find(pos + 1);
        if (next.Length > cur.Length) {
          sink(TMatchStep{0, 0});
          ++pos;
          pending = next;
          continue;
        }
        for (std::size_t k = 1; k < cur.Length; ++k) Insert(pos + k);
      } else if (cur.Length >= p_.MinMatch) {
        for (std::size_t k = 0; k < cur.Length; ++k) Insert(pos + k);
      } else {
        Insert(pos);
        cur = TMatchStep{0, 0};
      }
      sink(cur);
      pos += cur.Length == 0 ? 1 : cur.Length;
      if (pos < n) pending = Find(pos);
    }
  }

 private:
  static constexpr unsigned kHashBits = 15;
  uint32_t Hash(std::size_t pos) const;
  void Insert(std::size_t pos);
  TMatchStep Find(std::size_t pos) const;

  std::string_view in_;
  TMatchParams p_;
  std::size_t prevMask_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  std::size_t inserted_ = 0;  // positions below this are in the chains
};

}  // namespace Compress
