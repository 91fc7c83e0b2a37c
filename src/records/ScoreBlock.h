#pragma once
// TInstrumentBlock: the score holders of one respondent record and the
// instrument block of its image (bytes 339 onward), laid out by the
// instrument set of the record's report program. Answers are written only
// for a record whose answers were entered as responses; scores always.
//
// Layouts (image offsets):
//   1, 7, 8   ORB/ORB4 answers 339 (24), counts 363 (Most 4, Least 4)
//   2         RHO answers 371 (12 x 16-bit), totals 395 (6)
//   6, 9      both of the above (ORB for 6, ORB4 for 9)
//   3         HAB answers 339 (14), totals 353 (4), subject kind 357 (16-bit);
//             for kinds 3..9 the compared person: company 359 and position
//             429 (35 units each), first name 499 (15), last name 529 (20),
//             "Most" then "Least" D I S C counts 583..590, sex 591, compared
//             D I S C totals 592..595 (outside the checksum, carried as is)
//   4         TEK categories 339..342, answers 343 (54), results 397 (56),
//             461 = 1 when ProgNo is 174
//   5         ORB as set 1; present HAB answers 371, totals 385; ideal HAB
//             answers 389, totals 403; 407/408 = 1 when present/ideal was
//             selected; 409 = education code (ticked boxes 1..3 as decimal
//             digits in order, e.g. 13)
//   11        GAM1 answers 339 (12), results 351 (12 of a 24-byte field)
//   12, 13    GAM1 as set 11; RHO answers 375, totals 399
//   14        AXIO ranks 339 (72)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ScoreAxio.h"
#include "records/ScoreGAM1.h"
#include "records/ScoreHAB.h"
#include "records/ScoreORB.h"
#include "records/ScoreRHO.h"
#include "records/ScoreTEK.h"
#include "records/VtaRec.h"

// Questionnaire codes (the names of their item files).
namespace QCode {
inline constexpr const char* kORB = "ORB";
inline constexpr const char* kORB4 = "ORB4";
inline constexpr const char* kRHO = "RHO";
inline constexpr const char* kHAB = "HAB";
inline constexpr const char* kTEK = "TEK";
inline constexpr const char* kGAM1 = "GAM1";
inline constexpr const char* kAXIO = "AXIO";
}  // namespace QCode

namespace BlockOffset {
inline constexpr std::size_t kORBAnswers = 339;
inline constexpr std::size_t kORBScores = 363;
inline constexpr std::size_t kRHOAnswers = 371;
inline constexpr std::size_t kRHOScores = 395;
inline constexpr std::size_t kHABAnswers = 339;
inline constexpr std::size_t kHABScores = 353;
inline constexpr std::size_t kHABSubject = 357;
inline constexpr std::size_t kComparedCompany = 359;
inline constexpr std::size_t kComparedPosition = 429;
inline constexpr std::size_t kComparedFirstName = 499;
inline constexpr std::size_t kComparedLastName = 529;
inline constexpr std::size_t kComparedCounts = 583;
inline constexpr std::size_t kComparedSex = 591;
inline constexpr std::size_t kComparedTotals = 592;
inline constexpr std::size_t kTEKCategories = 339;
inline constexpr std::size_t kTEKAnswers = 343;
inline constexpr std::size_t kTEKResults = 397;
inline constexpr std::size_t kTEKProg174 = 461;
inline constexpr std::size_t kHABPresentAnswers = 371;
inline constexpr std::size_t kHABPresentScores = 385;
inline constexpr std::size_t kHABIdealAnswers = 389;
inline constexpr std::size_t kHABIdealScores = 403;
inline constexpr std::size_t kHABPresentSelected = 407;
inline constexpr std::size_t kHABIdealSelected = 408;
inline constexpr std::size_t kEducation = 409;
inline constexpr std::size_t kGAM1Answers = 339;
inline constexpr std::size_t kGAM1Results = 351;
inline constexpr std::size_t kGAM1RHOAnswers = 375;
inline constexpr std::size_t kGAM1RHOScores = 399;
inline constexpr std::size_t kAxio = 339;
}  // namespace BlockOffset

class TInstrumentBlock {
 public:
  // The holders the set uses, all cleared. Sets without a layout (0, 10, 15
  // and any unknown number) have no holders. `tekKey` is the key of the
  // program (set 4); without it the TEK holder has no frames.
  explicit TInstrumentBlock(int instrumentSet, const TTEKKey* tekKey = nullptr);

  int InstrumentSet() const { return set_; }
  // Whether the set has a layout that this block can write.
  bool HasLayout() const;
  // The questionnaire codes of the set, in entry order ("ORB", "RHO"; set 5:
  // "ORB", "HAB", "HAB").
  std::vector<std::string> Questionnaires() const;
  // The holders in the same order (never null for a listed code).
  std::vector<TScoreBase*> Holders();

  // Holders by questionnaire; nullptr when the set has none of that kind.
  TScoreORBInst* ORB() { return orb_.get(); }
  TScoreORB4Inst* ORB4() { return orb4_.get(); }
  // The ORB or ORB4 holder, whichever the set uses.
  TScoreORBBase* ORBAny();
  TScoreRHOInst* RHO() { return rho_.get(); }
  // Set 3's single questionnaire, or set 5's present environment.
  TScoreHABInst* HAB() { return hab_.get(); }
  // Set 5's ideal environment.
  TScoreHABInst* HABIdeal() { return habIdeal_.get(); }
  TScoreTEKInst* TEK() { return tek_.get(); }
  TScoreGAM1Inst* GAM1() { return gam1_.get(); }
  TScoreAxioInst* AXIO() { return axio_.get(); }
  const TScoreORBBase* ORBAny() const;
  const TScoreRHOInst* RHO() const { return rho_.get(); }
  const TScoreHABInst* HAB() const { return hab_.get(); }
  const TScoreHABInst* HABIdeal() const { return habIdeal_.get(); }
  const TScoreTEKInst* TEK() const { return tek_.get(); }
  const TScoreGAM1Inst* GAM1() const { return gam1_.get(); }
  const TScoreAxioInst* AXIO() const { return axio_.get(); }

  // Set-specific choices.
  int16_t HABSubject = 0;           // set 3: kHABSubjectJob or kHABSubjectPerson
  bool HABPresentSelected = false;  // set 5
  bool HABIdealSelected = false;    // set 5
  uint8_t EducationCode = 0;        // set 5
  TTEKCategories Categories;        // set 4

  // Education code from the ticked boxes (1 "High School", 2 "A.A. or B.A.",
  // 3 "B.A. Plus"): their numbers as decimal digits in that order (1, 3 -> 13).
  // nullopt for a box outside 1..3 or one given twice.
  static std::optional<uint8_t> EducationCodeOf(const std::vector<int>& boxes);

  // Writes the block into `image` (bytes 339 onward of the set's layout):
  // answers only when `responded`, scores from each holder's Scores(). Bytes
  // of the block that the layout does not name are left as they are. False
  // when the set has no layout.
  bool Write(TRecImage& image, bool responded) const;
  // Reads the block of `image`: with the Status bit "responded" the answers
  // are loaded; otherwise the stored scores become the holders' direct scores.
  // False when the set has no layout.
  bool Read(const TRecImage& image);

  // The scores as stored in an image, without recomputing.
  static TORBScores StoredORBScores(const TRecImage& image);
  static TRHOTotals StoredRHOTotals(const TRecImage& image, int instrumentSet);
  static THABTotals StoredHABTotals(const TRecImage& image, std::size_t offset);
  static TTEKResults StoredTEKResults(const TRecImage& image);
  static TGAM1Results StoredGAM1Results(const TRecImage& image);

 private:
  int set_ = 0;
  std::unique_ptr<TScoreORBInst> orb_;
  std::unique_ptr<TScoreORB4Inst> orb4_;
  std::unique_ptr<TScoreRHOInst> rho_;
  std::unique_ptr<TScoreHABInst> hab_;
  std::unique_ptr<TScoreHABInst> habIdeal_;
  std::unique_ptr<TScoreTEKInst> tek_;
  std::unique_ptr<TScoreGAM1Inst> gam1_;
  std::unique_ptr<TScoreAxioInst> axio_;
};
