/*
 * Holds the default direct-score range and check, the edit-limit gate in front of SetAnswer, and
 * the entry rules shared by the holders. An entry page goes through EnterAnswer: the item range is
 * checked first, then MayChangeItem when editing, and finally the holder's own SetAnswer, which
 * for ranked holders applies SetRank. SetRank and IsPermutation are templates used for both 16-bit
 * and 8-bit ranks. A most/least answer is kept as the decimal digits most*10+least, and four ranks
 * of four parts are kept as two bits per position.
 */
#include "records/ScoreBase.h"

#include <array>

int TScoreBase::DirectMin(int) const {
  return 0;
}
int TScoreBase::DirectMax(int) const {
  return 255;
}

// Boxes are checked in order 1..DirectCount() and the first one out of range is reported, so the
// page focuses the lowest bad box. DirectValid is only consulted once every box is in range, and
// that problem names box 1 with text number 0.
std::optional<TDirectProblem> TScoreBase::CheckDirect() const {
  for (int n = 1; n <= DirectCount(); ++n) {
    const int v = GetDirect(n);
    if (v < DirectMin(n) || v > DirectMax(n)) {
      return TDirectProblem{n, kTextDirectOutOfRange, DirectMin(n), DirectMax(n),
                            "direct score " + std::to_string(n) + " must be within " +
                                std::to_string(DirectMin(n)) + ".." + std::to_string(DirectMax(n))};
    }
  }
  if (!DirectValid())
    return TDirectProblem{1, 0, 0, 0, "the direct scores do not form a valid set"};
  return std::nullopt;
}

bool TScoreBase::MayChangeItem(int item) const {
  // With three items already changed, an unchanged item fails because 3 < 3 is false, while any of
  // the three may still change again.
  return ItemChanged(item) || ChangedCount() < kMaxEditedItems;
}

TAnswerResult TScoreBase::EnterAnswer(int item, int position, int value, bool editing) {
  // The item is checked here so that ItemChanged never sees a bad item; position and value are
  // left to SetAnswer.
  if (item < 1 || item > ItemCount()) return TAnswerResult::Refused;
  if (editing && !MayChangeItem(item)) return TAnswerResult::EditLimit;
  return SetAnswer(item, position, value) ? TAnswerResult::Accepted : TAnswerResult::Refused;
}

namespace ScoreRules {
namespace {

template <typename T>
bool SetRankT(std::span<T> ranks, int position, int rank) {
  const int n = static_cast<int>(ranks.size());
  if (position < 1 || position > n || rank < 0 || rank > n) return false;
  const auto p = static_cast<std::size_t>(position - 1);
  // Other holders of the same nonzero rank are cleared before it is stored, so rank r ends up only
  // at position p.
  if (rank != 0) {
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (i != p && ranks[i] == rank) ranks[i] = 0;
    }
  }
  ranks[p] = static_cast<T>(rank);
  // Clearing a position never triggers the fill-in of the last empty position.
  if (rank == 0) return true;
  int empty = -1;
  int emptyCount = 0;
  long sum = 0;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (ranks[i] == 0) {
      ++emptyCount;
      empty = static_cast<int>(i);
    } else {
      sum += ranks[i];
    }
  }
  // Example with n=4: after setting, the ranks are 2,0,1,4, so the sum is 7 and the remaining rank
  // is 10-7=3, which the empty position receives.
  if (emptyCount != 1) return true;
  const long remaining = static_cast<long>(n) * (n + 1) / 2 - sum;
  // Both the range test and the already-used test stop damaged data from producing a duplicate
  // rank or one outside 1..n.
  if (remaining < 1 || remaining > n) return true;
  for (const T r : ranks) {
    if (r == remaining) return true;
  }
  ranks[static_cast<std::size_t>(empty)] = static_cast<T>(remaining);
  return true;
}

template <typename T>
bool IsPermutationT(std::span<const T> ranks) {
  const std::size_t n = ranks.size();
  // The limit of 64 is needed because seen keeps one bit per rank in a uint64_t.
  if (n == 0 || n > 64) return false;
  uint64_t seen = 0;
  for (const T r : ranks) {
    if (r < 1 || static_cast<std::size_t>(r) > n) return false;
    const uint64_t bit = uint64_t{1} << (r - 1);
    if ((seen & bit) != 0) return false;
    seen |= bit;
  }
  return true;
}

}  // namespace

bool SetRank(std::span<uint16_t> ranks, int position, int rank) {
  return SetRankT(ranks, position, rank);
}
bool SetRank(std::span<uint8_t> ranks, int position, int rank) {
  return SetRankT(ranks, position, rank);
}
bool IsPermutation(std::span<const uint16_t> ranks) {
  return IsPermutationT(ranks);
}
bool IsPermutation(std::span<const uint8_t> ranks) {
  return IsPermutationT(ranks);
}

int MostOf(uint8_t answer) {
  const int m = answer / 10;
  // A tens digit above 4 reads as 0 for both parts; for example 23 gives most 2 and least 3, while
  // 52 gives 0 and 0.
  return m <= 4 ? m : 0;
}
int LeastOf(uint8_t answer) {
  const int l = answer % 10;
  return answer / 10 <= 4 && l <= 4 ? l : 0;
}

bool SetMostLeast(uint8_t& answer, int column, int word) {
  if (column < 1 || column > 2 || word < 0 || word > 4) return false;
  int most = MostOf(answer);
  int least = LeastOf(answer);
  if (column == 1) {
    most = word;
    // Example: answer 23, column 1, word 3 sets most to 3 and clears least, giving 30.
    if (least == word) least = 0;
  } else {
    least = word;
    if (most == word) most = 0;
  }
  answer = static_cast<uint8_t>(most * 10 + least);
  return true;
}

bool MostLeastComplete(uint8_t answer) {
  const int m = MostOf(answer);
  const int l = LeastOf(answer);
  return m >= 1 && l >= 1 && m != l;
}

uint8_t PackRanks4(std::span<const uint16_t, 4> ranks) {
  unsigned packed = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Example: ranks 2,1,4,3 pack as 01 00 11 10, which is 78.
    const unsigned r = ranks[i] >= 1 && ranks[i] <= 4 ? ranks[i] - 1u : 3u;
    packed = (packed << 2) | r;
  }
  return static_cast<uint8_t>(packed);
}

void UnpackRanks4(uint8_t packed, std::span<uint16_t, 4> ranks) {
  for (std::size_t i = 0; i < 4; ++i) {
    // Unpacking always yields ranks 1..4, so a bad rank that packed as 3 comes back as rank 4.
    ranks[i] = static_cast<uint16_t>(((unsigned{packed} >> (6u - 2u * i)) & 3u) + 1u);
  }
}

}  // namespace ScoreRules
