#pragma once
// TRankedScore: the part every ranking questionnaire shares (ORB4 apart, which
// shares its scores with ORB instead): Items items of Parts parts, each part
// given a rank 1..Parts by the ranking rule, a snapshot of the ranks as loaded
// or cleared, and the answer operations of TScoreBase over them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/ScoreBase.h"

template <std::size_t Items, std::size_t Parts, typename TRank = uint16_t>
class TRankedScore : public TScoreBase {
 public:
  using TItem = std::array<TRank, Parts>;
  static constexpr int kItems = static_cast<int>(Items);
  static constexpr int kParts = static_cast<int>(Parts);

  int ChangedCount() const override {
    int n = 0;
    for (std::size_t i = 0; i < Items; ++i) n += ranks_[i] != snapshot_[i] ? 1 : 0;
    return n;
  }
  bool ItemChanged(int item) const override {
    return ValidItem(item) && ranks_[Index(item - 1)] != snapshot_[Index(item - 1)];
  }
  void Clear() override {
    for (TItem& it : ranks_) it.fill(0);
    snapshot_ = ranks_;
    ClearDirectScores();
    direct_ = false;
  }
  bool ItemComplete(int item) const override {
    return ValidItem(item) &&
           ScoreRules::IsPermutation(std::span<const TRank>(ranks_[Index(item - 1)]));
  }
  bool AllComplete() const override {
    for (int i = 1; i <= ItemCount(); ++i) {
      if (!ItemComplete(i)) return false;
    }
    return true;
  }
  bool SetAnswer(int item, int position, int value) override {
    if (!ValidItem(item) || item > ItemCount()) return false;
    if (!ScoreRules::SetRank(std::span<TRank>(ranks_[Index(item - 1)]), position, value)) {
      return false;
    }
    direct_ = false;
    return true;
  }
  int GetAnswer(int item, int position) const override {
    if (!ValidItem(item) || position < 1 || position > kParts) return 0;
    return ranks_[Index(item - 1)][static_cast<std::size_t>(position - 1)];
  }
  int ItemCount() const override { return kItems; }
  int PositionCount() const override { return kParts; }

  // The ranks of an item (1-based); all zero for a bad item.
  TItem Ranks(int item) const { return ValidItem(item) ? ranks_[Index(item - 1)] : TItem{}; }

 protected:
  TRankedScore() = default;
  static bool ValidItem(int item) { return item >= 1 && item <= kItems; }
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  // Direct scores of the derived holder, cleared with the answers.
  virtual void ClearDirectScores() {}
  // Replaces the ranks (from a stored form) and takes the snapshot; direct off.
  void LoadRanks(const std::array<TItem, Items>& ranks) {
    ranks_ = ranks;
    snapshot_ = ranks_;
    direct_ = false;
  }
  const std::array<TItem, Items>& AllRanks() const { return ranks_; }

 private:
  std::array<TItem, Items> ranks_{};
  std::array<TItem, Items> snapshot_{};
};
