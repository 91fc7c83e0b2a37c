#pragma once
// TScoreBase: the common contract of every score holder. A holder keeps one
// questionnaire's answers, a snapshot of the answers as loaded or cleared, up
// to a handful of direct scores (totals typed in instead of answers) and the
// flag telling that direct scores were entered. It checks every answer before
// storing it, packs the answers into the stored form of the record image and
// computes the questionnaire's raw scores.
//
// Items, positions and direct-score numbers count from 1. Anything outside its
// range is refused (false) and never used as an index; reading outside a range
// gives 0.
//
// Also here: the entry rules shared by the holders (the ranking rule, the
// most/least rule, the permutation test of a complete item) as free functions
// over spans, so that every holder applies them the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// How many unchanged items an edit of saved answers may change (the rest is
// refused with application text 36).
inline constexpr int kMaxEditedItems = 3;

// Application texts the entry pages show for direct scores.
inline constexpr int kTextDirectOutOfRange = 39;  // formatted with the box's maximum
inline constexpr int kTextEditLimit = 36;

// The first problem of a set of direct scores, as the entry page reports it.
struct TDirectProblem {
  int Box = 0;     // 1-based direct-score number that takes the focus
  int TextNo = 0;  // application text (0: the holder has no numbered text for it)
  int Min = 0;     // the allowed range of that box
  int Max = 0;
  std::string Detail;  // an English description for command-line tools and logs
  // A totals problem: what the boxes add up to and what they must add up to
  // (both 0 for a problem of one box).
  int Sum = 0;
  int RequiredSum = 0;
};

// Result of an attempt to change an answer.
enum class TAnswerResult {
  Accepted,
  Refused,    // out of range: bad item, position or value; nothing changed
  EditLimit,  // a fourth unchanged item in edit mode (application text 36)
};

class TScoreBase {
 public:
  virtual ~TScoreBase() = default;

  // The ten operations, in this order.
  virtual int ChangedCount() const = 0;
  virtual bool ItemChanged(int item) const = 0;
  virtual int GetDirect(int n) const = 0;
  // Stores direct score n (0..255) and turns the direct flag on. False (and no
  // change) for n outside 1..DirectCount() or a value outside 0..255.
  virtual bool SetDirect(int n, int value) = 0;
  virtual void Clear() = 0;
  virtual bool ItemComplete(int item) const = 0;
  virtual bool AllComplete() const = 0;
  virtual bool DirectValid() const = 0;
  // Stores an answer by the questionnaire's rule and turns the direct flag off.
  // False (and no change) when item, position or value is out of range.
  virtual bool SetAnswer(int item, int position, int value) = 0;
  virtual int GetAnswer(int item, int position) const = 0;

  // Shape of the questionnaire.
  virtual int ItemCount() const = 0;
  // Answer positions per item: 2 for most/least ("Most" = 1, "Least" = 2),
  // otherwise the number of parts ranked.
  virtual int PositionCount() const = 0;
  // Number of direct scores (0 when the questionnaire has none).
  virtual int DirectCount() const = 0;
  // The range of each direct-score box.
  virtual int DirectMin(int n) const;
  virtual int DirectMax(int n) const;
  // The first problem of the direct scores in the entry page's order, or
  // nullopt when DirectValid().
  virtual std::optional<TDirectProblem> CheckDirect() const;

  bool IsDirect() const { return direct_; }
  // Turns direct entry on or off without touching the stored values.
  void SetDirectFlag(bool on) { direct_ = on; }

  // Whether an edit of saved answers may change this item: items already
  // changed may change again; an unchanged one only while fewer than
  // kMaxEditedItems items differ from the snapshot.
  bool MayChangeItem(int item) const;
  // SetAnswer under the edit limit when `editing` (answers of a saved record).
  TAnswerResult EnterAnswer(int item, int position, int value, bool editing);

 protected:
  TScoreBase() = default;
  TScoreBase(const TScoreBase&) = default;
  TScoreBase& operator=(const TScoreBase&) = default;
  bool direct_ = false;
};

namespace ScoreRules {

// The ranking rule on one item of n = ranks.size() parts. Setting rank r on
// position p (1-based): r above n, r below 0 or p outside 1..n is refused
// (false, nothing changed); any other position holding r is cleared to 0;
// position p takes r; if r is not 0 and exactly one position is still 0, that
// position receives the remaining rank n(n+1)/2 minus the others (only when
// that value is a rank not yet used, so damaged data never yields a rank
// outside 1..n).
bool SetRank(std::span<uint16_t> ranks, int position, int rank);
bool SetRank(std::span<uint8_t> ranks, int position, int rank);

// True when the ranks are exactly 1..n in some order. For answers entered by
// SetRank this is the same as "the ranks sum to n(n+1)/2"; for damaged stored
// data it is stricter (1, 1, 4, 4 also sums to 10).
bool IsPermutation(std::span<const uint16_t> ranks);
bool IsPermutation(std::span<const uint8_t> ranks);

// The most/least rule on one item's byte most × 10 + least. Column 1 is "Most",
// 2 "Least"; word 0..4 (0 = not chosen). Choosing in one column the word held by
// the other clears the other. False for a bad column or word.
bool SetMostLeast(uint8_t& answer, int column, int word);
// most and least of an answer byte; a part outside 0..4 (damaged data) reads 0.
int MostOf(uint8_t answer);
int LeastOf(uint8_t answer);
// most and least both 1..4 and different.
bool MostLeastComplete(uint8_t answer);

// Four ranks of 1..4 packed into one byte, two bits each, position 1 in bits
// 7..6. A rank outside 1..4 packs as 3 (rank 4); the wizard saves only
// complete items.
uint8_t PackRanks4(std::span<const uint16_t, 4> ranks);
void UnpackRanks4(uint8_t packed, std::span<uint16_t, 4> ranks);

}  // namespace ScoreRules
