#pragma once
// The behavioural-style questionnaire in its two forms: ORB (24 groups of four
// words, one chosen "Most" and another "Least"; TScoreORBInst) and ORB4 (the
// same groups, the four words ranked 1..4; TScoreORB4Inst). Both count eight
// raw scores, "Most" D, I, S, C and "Least" D, I, S, C, with one scoring key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "records/ScoreBase.h"

inline constexpr int kORBItems = 24;

// Factor order is always D, I, S, C.
struct TORBScores {
  std::array<uint8_t, 4> Most{};
  std::array<uint8_t, 4> Least{};
  // The stored form (record bytes 363..370): Most then Least.
  std::array<uint8_t, 8> Pack() const;
  static TORBScores Unpack(std::span<const uint8_t, 8> bytes);
  friend bool operator==(const TORBScores&, const TORBScores&) = default;
};

namespace ORBKey {
// The factor (1 = D .. 4 = C) that word `word` (1..4) of group `group` (1..24)
// counts for in the "Most" or the "Least" column; 0 for a word keyed to no
// factor or arguments out of range.
int MostFactor(int group, int word);
int LeastFactor(int group, int word);
// The highest counts the key allows, D, I, S, C: 20, 17, 19, 15 and 21, 19, 19, 16.
inline constexpr std::array<int, 4> kMaxMost{20, 17, 19, 15};
inline constexpr std::array<int, 4> kMaxLeast{21, 19, 19, 16};
}  // namespace ORBKey

// What both forms share: 24 items, eight direct scores (Most D, I, S, C, then
// Least D, I, S, C) and their validity rules, the scores.
class TScoreORBBase : public TScoreBase {
 public:
  int GetDirect(int n) const override;
  bool SetDirect(int n, int value) override;
  // Each Most count within 0..20, 0..17, 0..19, 0..15, each Least count within
  // 0..21, 0..19, 0..19, 0..16, and each column's sum within 1..24.
  bool DirectValid() const override;
  int ItemCount() const override { return kORBItems; }
  int DirectCount() const override { return 8; }
  int DirectMin(int n) const override;
  int DirectMax(int n) const override;
  // In the entry page's order: a box out of range (text 39), Most sum 0 (40),
  // Most sum above 24 (41), Least sum 0 (42), Least sum above 24 (43).
  std::optional<TDirectProblem> CheckDirect() const override;

  // The eight counts: the direct scores when the direct flag is on, else
  // counted from the answers.
  TORBScores Scores() const;
  virtual TORBScores CountAnswers() const = 0;

  // The 24 stored answer bytes (record bytes 339..362) and back; loading also
  // takes the snapshot and turns the direct flag off.
  virtual std::array<uint8_t, kORBItems> PackAnswers() const = 0;
  virtual void LoadAnswers(std::span<const uint8_t, kORBItems> stored) = 0;
  // Direct scores from stored counts (a record entered by scores); direct on.
  void LoadDirect(const TORBScores& scores);

 protected:
  void ClearDirect() { directScores_.fill(0); }

 private:
  std::array<uint8_t, 8> directScores_{};
};

// ORB: per item a byte most × 10 + least.
class TScoreORBInst : public TScoreORBBase {
 public:
  TScoreORBInst() = default;

  int ChangedCount() const override;
  bool ItemChanged(int item) const override;
  void Clear() override;
  bool ItemComplete(int item) const override;
  bool AllComplete() const override;
  // position 1 = "Most", 2 = "Least"; value = word 0..4 (0 clears).
  bool SetAnswer(int item, int position, int value) override;
  int GetAnswer(int item, int position) const override;
  int PositionCount() const override { return 2; }

  TORBScores CountAnswers() const override;
  std::array<uint8_t, kORBItems> PackAnswers() const override;
  // Bytes are kept as stored; a part outside 1..4 counts for nothing.
  void LoadAnswers(std::span<const uint8_t, kORBItems> stored) override;

 private:
  std::array<uint8_t, kORBItems> answers_{};
  std::array<uint8_t, kORBItems> snapshot_{};
};

// ORB4: per item the ranks 1..4 of the four words.
class TScoreORB4Inst : public TScoreORBBase {
 public:
  TScoreORB4Inst() = default;

  int ChangedCount() const override;
  bool ItemChanged(int item) const override;
  void Clear() override;
  bool ItemComplete(int item) const override;
  bool AllComplete() const override;
  // position = word 1..4, value = rank 0..4 (the ranking rule).
  bool SetAnswer(int item, int position, int value) override;
  int GetAnswer(int item, int position) const override;
  int PositionCount() const override { return 4; }

  // The word ranked 1 counts in the "Most" column, the word ranked 4 in the
  // "Least" column. Only complete items count: an item with repeated or
  // missing ranks counts for nothing, so no count can pass the key's limits.
  TORBScores CountAnswers() const override;
  // One byte per item: the ranks minus 1 in two-bit fields, word 1 in bits 7..6.
  std::array<uint8_t, kORBItems> PackAnswers() const override;
  void LoadAnswers(std::span<const uint8_t, kORBItems> stored) override;

 private:
  using TItem = std::array<uint16_t, 4>;
  std::array<TItem, kORBItems> ranks_{};
  std::array<TItem, kORBItems> snapshot_{};
};
