/*
 * Scores the 24-group word questionnaire in its two entry forms, which share one key and the
 * TScoreORBBase part. ORB keeps a Most and a Least choice per group, ORB4 a full ranking, and both
 * are counted into Most and Least tallies for D, I, S, C. The base holds eight direct scores that
 * Scores returns instead of counting while the direct flag is on; SetAnswer and LoadAnswers in
 * either form turn that flag off. Each form keeps a snapshot of its answers, taken on load and on
 * clear, and ChangedCount and ItemChanged compare against it.
 */
#include "records/ScoreORB.h"

#include <string>

namespace {

// Letter k of a group's string is the factor word k counts for; 'N' none.
constexpr std::array<const char*, kORBItems> kMostKey{
    "SICN", "ICDN", "NDSI", "CSNI", "NCNS", "DSNN", "NSDI", "DINN", "ISDC", "DCNS", "ISND", "NDCS",
    "DISN", "CDIS", "SNCN", "INND", "CSND", "ISND", "CDIS", "DCNI", "SNDC", "INDS", "ICDN", "DSIC"};
constexpr std::array<const char*, kORBItems> kLeastKey{
    "SNCD", "ICDS", "CDNI", "NSDI", "ICDS", "DSIC", "CNDI", "NNSC", "ISDN", "DNIS", "ISCD", "IDNS",
    "NISC", "CNIN", "NNCD", "NSCD", "NSID", "NNCD", "NDIS", "DNSI", "ISDC", "ICDS", "INDS", "DSIC"};

// Any letter other than D, I, S, C (such as the key's 'N') gives 0, which AddCount ignores.
int FactorOfLetter(char c) {
  switch (c) {
    case 'D':
      return 1;
    case 'I':
      return 2;
    case 'S':
      return 3;
    case 'C':
      return 4;
    default:
      return 0;
  }
}

// A word of 0 (no choice made) or a group out of range gives 0, so that part of an unanswered
// group counts for nothing.
int KeyFactor(const std::array<const char*, kORBItems>& key, int group, int word) {
  if (group < 1 || group > kORBItems || word < 1 || word > 4) return 0;
  return FactorOfLetter(key[static_cast<std::size_t>(group - 1)][word - 1]);
}

// Factor 0 or any value outside 1..4 leaves the column untouched.
void AddCount(std::array<uint8_t, 4>& column, int factor) {
  if (factor >= 1 && factor <= 4) ++column[static_cast<std::size_t>(factor - 1)];
}

const char* const kFactorNames[] = {"D", "I", "S", "C"};

}  // namespace

// The order is Most D I S C, then Least D I S C, the same as the eight direct scores, so Scores
// can unpack directScores_ as it stands.
std::array<uint8_t, 8> TORBScores::Pack() const {
  return {Most[0], Most[1], Most[2], Most[3], Least[0], Least[1], Least[2], Least[3]};
}

TORBScores TORBScores::Unpack(std::span<const uint8_t, 8> bytes) {
  TORBScores s;
  for (std::size_t i = 0; i < 4; ++i) {
    s.Most[i] = bytes[i];
    s.Least[i] = bytes[i + 4];
  }
  return s;
}

namespace ORBKey {
int MostFactor(int group, int word) {
  return KeyFactor(kMostKey, group, word);
}
int LeastFactor(int group, int word) {
  return KeyFactor(kLeastKey, group, word);
}
}  // namespace ORBKey

// ---------------------------------------------------------------- shared part

int TScoreORBBase::GetDirect(int n) const {
  return n >= 1 && n <= 8 ? directScores_[static_cast<std::size_t>(n - 1)] : 0;
}

bool TScoreORBBase::SetDirect(int n, int value) {
  if (n < 1 || n > 8 || value < 0 || value > 255) return false;
  directScores_[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value);
  direct_ = true;
  return true;
}

int TScoreORBBase::DirectMin(int) const {
  return 0;
}

// Boxes 1..4 take their limit from kMaxMost, boxes 5..8 from kMaxLeast, and any other number gets
// 0.
int TScoreORBBase::DirectMax(int n) const {
  if (n >= 1 && n <= 4) return ORBKey::kMaxMost[static_cast<std::size_t>(n - 1)];
  if (n >= 5 && n <= 8) return ORBKey::kMaxLeast[static_cast<std::size_t>(n - 5)];
  return 0;
}

std::optional<TDirectProblem> TScoreORBBase::CheckDirect() const {
  for (int n = 1; n <= 8; ++n) {
    // DirectMin is always 0 and the values are unsigned bytes, so only the upper limit needs
    // checking.
    if (GetDirect(n) > DirectMax(n)) {
      const std::string column = n <= 4 ? "Most" : "Least";
      return TDirectProblem{n, kTextDirectOutOfRange, 0, DirectMax(n),
                            column + " " + kFactorNames[(n - 1) % 4] + " must be within 0.." +
                                std::to_string(DirectMax(n))};
    }
  }
  int most = 0;
  int least = 0;
  for (int n = 1; n <= 4; ++n) {
    most += GetDirect(n);
    least += GetDirect(n + 4);
  }
  // The column sums are checked in entry-page order, Most before Least and zero before too large,
  // and the first failure is returned; e.g. Most 5, 5, 5, 10 passes every box limit but sums to 25
  // and gives text 41.
  if (most == 0) return TDirectProblem{1, 40, 1, 24, "the Most counts sum to 0"};
  if (most > 24) return TDirectProblem{1, 41, 1, 24, "the Most counts sum to more than 24"};
  if (least == 0) return TDirectProblem{5, 42, 1, 24, "the Least counts sum to 0"};
  if (least > 24) return TDirectProblem{5, 43, 1, 24, "the Least counts sum to more than 24"};
  return std::nullopt;
}

bool TScoreORBBase::DirectValid() const {
  return !CheckDirect().has_value();
}

TORBScores TScoreORBBase::Scores() const {
  // Without the direct flag the counts are recomputed from the answers on every call.
  if (!direct_) return CountAnswers();
  return TORBScores::Unpack(std::span<const uint8_t, 8>(directScores_));
}

void TScoreORBBase::LoadDirect(const TORBScores& scores) {
  directScores_ = scores.Pack();
  direct_ = true;
}

// ---------------------------------------------------------------- ORB

int TScoreORBInst::ChangedCount() const {
  int n = 0;
  // Counts the items whose answer byte differs from the snapshot, which is the state at the last
  // load or clear.
  for (std::size_t i = 0; i < answers_.size(); ++i) n += answers_[i] != snapshot_[i] ? 1 : 0;
  return n;
}

bool TScoreORBInst::ItemChanged(int item) const {
  if (item < 1 || item > kORBItems) return false;
  const auto i = static_cast<std::size_t>(item - 1);
  return answers_[i] != snapshot_[i];
}

void TScoreORBInst::Clear() {
  answers_.fill(0);
  // Clearing also resets the snapshot, so a cleared holder reports no changes.
  snapshot_.fill(0);
  ClearDirect();
  direct_ = false;
}

bool TScoreORBInst::ItemComplete(int item) const {
  if (item < 1 || item > kORBItems) return false;
  return ScoreRules::MostLeastComplete(answers_[static_cast<std::size_t>(item - 1)]);
}

bool TScoreORBInst::AllComplete() const {
  for (int i = 1; i <= kORBItems; ++i) {
    if (!ItemComplete(i)) return false;
  }
  return true;
}

bool TScoreORBInst::SetAnswer(int item, int position, int value) {
  if (item < 1 || item > kORBItems) return false;
  if (!ScoreRules::SetMostLeast(answers_[static_cast<std::size_t>(item - 1)], position, value)) {
    return false;
  }
  // Only a change that ScoreRules accepts turns the direct flag off; a rejected one leaves any
  // direct scores in force.
  direct_ = false;
  return true;
}

int TScoreORBInst::GetAnswer(int item, int position) const {
  if (item < 1 || item > kORBItems) return 0;
  const uint8_t a = answers_[static_cast<std::size_t>(item - 1)];
  if (position == 1) return ScoreRules::MostOf(a);
  if (position == 2) return ScoreRules::LeastOf(a);
  return 0;
}

TORBScores TScoreORBInst::CountAnswers() const {
  TORBScores s;
  for (int g = 1; g <= kORBItems; ++g) {
    const uint8_t a = answers_[static_cast<std::size_t>(g - 1)];
    // The Most and the Least choice of a group are each looked up in their own key; an unset
    // choice is 0 and adds nothing.
    AddCount(s.Most, ORBKey::MostFactor(g, ScoreRules::MostOf(a)));
    AddCount(s.Least, ORBKey::LeastFactor(g, ScoreRules::LeastOf(a)));
  }
  return s;
}

std::array<uint8_t, kORBItems> TScoreORBInst::PackAnswers() const {
  return answers_;
}

void TScoreORBInst::LoadAnswers(std::span<const uint8_t, kORBItems> stored) {
  std::copy(stored.begin(), stored.end(), answers_.begin());
  // The loaded answers become the new snapshot, so ChangedCount starts from 0 after a load.
  snapshot_ = answers_;
  direct_ = false;
}

// ---------------------------------------------------------------- ORB4

int TScoreORB4Inst::ChangedCount() const {
  int n = 0;
  for (std::size_t i = 0; i < ranks_.size(); ++i) n += ranks_[i] != snapshot_[i] ? 1 : 0;
  return n;
}

bool TScoreORB4Inst::ItemChanged(int item) const {
  if (item < 1 || item > kORBItems) return false;
  const auto i = static_cast<std::size_t>(item - 1);
  return ranks_[i] != snapshot_[i];
}

void TScoreORB4Inst::Clear() {
  // As with ORB, the ranks and the snapshot are both zeroed, the direct scores cleared and the
  // direct flag turned off.
  for (TItem& it : ranks_) it.fill(0);
  snapshot_ = ranks_;
  ClearDirect();
  direct_ = false;
}

bool TScoreORB4Inst::ItemComplete(int item) const {
  if (item < 1 || item > kORBItems) return false;
  return ScoreRules::IsPermutation(
      std::span<const uint16_t>(ranks_[static_cast<std::size_t>(item - 1)]));
}

bool TScoreORB4Inst::AllComplete() const {
  for (int i = 1; i <= kORBItems; ++i) {
    if (!ItemComplete(i)) return false;
  }
  return true;
}

bool TScoreORB4Inst::SetAnswer(int item, int position, int value) {
  if (item < 1 || item > kORBItems) return false;
  if (!ScoreRules::SetRank(std::span<uint16_t>(ranks_[static_cast<std::size_t>(item - 1)]),
                           position, value)) {
    return false;
  }
  direct_ = false;
  return true;
}

int TScoreORB4Inst::GetAnswer(int item, int position) const {
  if (item < 1 || item > kORBItems || position < 1 || position > 4) return 0;
  return ranks_[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(position - 1)];
}

TORBScores TScoreORB4Inst::CountAnswers() const {
  TORBScores s;
  for (int g = 1; g <= kORBItems; ++g) {
    // Incomplete items are skipped entirely, so a group adds to a column only when fully ranked.
    if (!ItemComplete(g)) continue;
    const TItem& it = ranks_[static_cast<std::size_t>(g - 1)];
    for (int w = 1; w <= 4; ++w) {
      const int r = it[static_cast<std::size_t>(w - 1)];
      // Words ranked 2 or 3 count in neither column.
      if (r == 1) AddCount(s.Most, ORBKey::MostFactor(g, w));
      if (r == 4) AddCount(s.Least, ORBKey::LeastFactor(g, w));
    }
  }
  return s;
}

std::array<uint8_t, kORBItems> TScoreORB4Inst::PackAnswers() const {
  std::array<uint8_t, kORBItems> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = ScoreRules::PackRanks4(std::span<const uint16_t, 4>(ranks_[i]));
  }
  return out;
}

void TScoreORB4Inst::LoadAnswers(std::span<const uint8_t, kORBItems> stored) {
  for (std::size_t i = 0; i < ranks_.size(); ++i) {
    ScoreRules::UnpackRanks4(stored[i], std::span<uint16_t, 4>(ranks_[i]));
  }
  // The unpacked ranks become the snapshot and the direct flag goes off, as in ORB.
  snapshot_ = ranks_;
  direct_ = false;
}
