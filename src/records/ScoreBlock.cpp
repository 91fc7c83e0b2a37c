/*
 * Maps an instrument set number to the score holders it contains and moves their answers and
 * scores between those holders and a record image at BlockOffset positions. The constructor
 * creates holders by set number; Write and Read then visit them in the same order: ORB or ORB4,
 * RHO, HAB, TEK, GAM1, Axio. When the record is marked responded, the answers are stored and
 * loaded and the holders compute the scores. Otherwise the stored scores are read back as direct
 * scores. Sets without a layout are refused by both Write and Read.
 */
#include "records/ScoreBlock.h"

#include <algorithm>

namespace {

template <std::size_t N>
std::array<uint8_t, N> ReadBytes(const TRecImage& image, std::size_t offset) {
  std::array<uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = image.U8(offset + i);
  return out;
}

template <std::size_t N>
void WriteBytes(TRecImage& image, std::size_t offset, const std::array<uint8_t, N>& bytes) {
  for (std::size_t i = 0; i < N; ++i) image.SetU8(offset + i, bytes[i]);
}

// Set 6 carries both ORB and RHO, and set 9 carries both ORB4 and RHO; no set appears in both
// HasORB and HasORB4.
bool HasORB(int set) {
  return set == 1 || set == 5 || set == 6 || set == 7;
}
bool HasORB4(int set) {
  return set == 8 || set == 9;
}
bool HasRHO(int set) {
  return set == 2 || set == 6 || set == 9 || set == 12 || set == 13;
}

// Sets 12 and 13, which also hold GAM1, use the GAM1RHO offsets; every other RHO set uses the
// plain RHO offsets.
std::size_t RHOAnswerOffset(int set) {
  return set == 12 || set == 13 ? BlockOffset::kGAM1RHOAnswers : BlockOffset::kRHOAnswers;
}
std::size_t RHOScoreOffset(int set) {
  return set == 12 || set == 13 ? BlockOffset::kGAM1RHOScores : BlockOffset::kRHOScores;
}

void WriteHAB(TRecImage& image, const TScoreHABInst& hab, std::size_t answers, std::size_t scores,
              bool responded) {
  // The scores are written whether or not answers are, so a record entered by direct scores keeps
  // its totals.
  if (responded) WriteBytes(image, answers, hab.PackAnswers());
  WriteBytes(image, scores, hab.Scores());
}

void ReadHAB(const TRecImage& image, TScoreHABInst& hab, std::size_t answers, std::size_t scores,
             bool responded) {
  // The holder is cleared first; an unresponded record then loads its four score bytes as direct
  // totals instead of answers.
  hab.Clear();
  if (responded) {
    hab.LoadAnswers(ReadBytes<kHABItems>(image, answers));
  } else {
    hab.LoadDirect(ReadBytes<4>(image, scores));
  }
}

}  // namespace

// Holders a set does not use stay null, and Write, Read, Holders and Questionnaires all test for
// that; only the TEK holder receives tekKey.
TInstrumentBlock::TInstrumentBlock(int instrumentSet, const TTEKKey* tekKey) : set_(instrumentSet) {
  if (HasORB(set_)) orb_ = std::make_unique<TScoreORBInst>();
  if (HasORB4(set_)) orb4_ = std::make_unique<TScoreORB4Inst>();
  if (HasRHO(set_)) rho_ = std::make_unique<TScoreRHOInst>();
  if (set_ == 3 || set_ == 5) hab_ = std::make_unique<TScoreHABInst>();
  if (set_ == 5) habIdeal_ = std::make_unique<TScoreHABInst>();
  if (set_ == 4) tek_ = std::make_unique<TScoreTEKInst>(tekKey);
  if (set_ == 11 || set_ == 12 || set_ == 13) gam1_ = std::make_unique<TScoreGAM1Inst>();
  if (set_ == 14) axio_ = std::make_unique<TScoreAxioInst>();
}

// Set 10, and any number outside 1..14, has no layout.
bool TInstrumentBlock::HasLayout() const {
  switch (set_) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
      return true;
    default:
      return false;
  }
}

// Set 5 lists HAB twice, present then ideal, in the same order as Holders, so entries at the same
// index match.
std::vector<std::string> TInstrumentBlock::Questionnaires() const {
  std::vector<std::string> out;
  if (orb_) out.emplace_back(QCode::kORB);
  if (orb4_) out.emplace_back(QCode::kORB4);
  if (gam1_) out.emplace_back(QCode::kGAM1);
  if (rho_) out.emplace_back(QCode::kRHO);
  if (hab_) out.emplace_back(QCode::kHAB);
  if (habIdeal_) out.emplace_back(QCode::kHAB);
  if (tek_) out.emplace_back(QCode::kTEK);
  if (axio_) out.emplace_back(QCode::kAXIO);
  return out;
}

std::vector<TScoreBase*> TInstrumentBlock::Holders() {
  std::vector<TScoreBase*> out;
  if (orb_) out.push_back(orb_.get());
  if (orb4_) out.push_back(orb4_.get());
  if (gam1_) out.push_back(gam1_.get());
  if (rho_) out.push_back(rho_.get());
  if (hab_) out.push_back(hab_.get());
  if (habIdeal_) out.push_back(habIdeal_.get());
  if (tek_) out.push_back(tek_.get());
  if (axio_) out.push_back(axio_.get());
  return out;
}

// ORB is preferred; when the set has neither ORB nor ORB4 the result is null.
TScoreORBBase* TInstrumentBlock::ORBAny() {
  if (orb_) return orb_.get();
  return orb4_.get();
}

const TScoreORBBase* TInstrumentBlock::ORBAny() const {
  if (orb_) return orb_.get();
  return orb4_.get();
}

// Example: boxes {3,1} give code 13, no boxes give 0, and a duplicate or a box outside 1..3 gives
// nullopt. Index 0 of ticked is never used.
std::optional<uint8_t> TInstrumentBlock::EducationCodeOf(const std::vector<int>& boxes) {
  bool ticked[4] = {false, false, false, false};
  for (const int b : boxes) {
    if (b < 1 || b > 3 || ticked[b]) return std::nullopt;
    ticked[b] = true;
  }
  int code = 0;
  for (int b = 1; b <= 3; ++b) {
    if (ticked[b]) code = code * 10 + b;
  }
  return static_cast<uint8_t>(code);
}

bool TInstrumentBlock::Write(TRecImage& image, bool responded) const {
  if (!HasLayout()) return false;
  // ORB and ORB4 share the same answer and score offsets.
  if (const TScoreORBBase* orb = ORBAny()) {
    if (responded) WriteBytes(image, BlockOffset::kORBAnswers, orb->PackAnswers());
    WriteBytes(image, BlockOffset::kORBScores, orb->Scores().Pack());
  }
  if (rho_) {
    if (responded) {
      const auto packed = rho_->PackAnswers();
      for (std::size_t i = 0; i < packed.size(); ++i) {
        // Each packed RHO answer takes two bytes, written with SetU16.
        image.SetU16(RHOAnswerOffset(set_) + 2 * i, packed[i]);
      }
    }
    WriteBytes(image, RHOScoreOffset(set_), rho_->Scores());
  }
  if (set_ == 3 && hab_) {
    WriteHAB(image, *hab_, BlockOffset::kHABAnswers, BlockOffset::kHABScores, responded);
    image.SetI16(BlockOffset::kHABSubject, HABSubject);
  }
  if (set_ == 5) {
    // Only the selected HAB parts are written, but both selection flags are always stored so that
    // Read can tell them apart.
    if (HABPresentSelected) {
      WriteHAB(image, *hab_, BlockOffset::kHABPresentAnswers, BlockOffset::kHABPresentScores,
               responded);
    }
    if (HABIdealSelected) {
      WriteHAB(image, *habIdeal_, BlockOffset::kHABIdealAnswers, BlockOffset::kHABIdealScores,
               responded);
    }
    image.SetU8(BlockOffset::kHABPresentSelected, HABPresentSelected ? 1 : 0);
    image.SetU8(BlockOffset::kHABIdealSelected, HABIdealSelected ? 1 : 0);
    image.SetU8(BlockOffset::kEducation, EducationCode);
  }
  if (tek_) {
    image.SetU8(BlockOffset::kTEKCategories + 0, Categories.YearsOfExperience);
    image.SetU8(BlockOffset::kTEKCategories + 1, Categories.GrossIncome);
    image.SetU8(BlockOffset::kTEKCategories + 2, Categories.ProductServices);
    image.SetU8(BlockOffset::kTEKCategories + 3, Categories.CompensationStructure);
    // Always written: the sales-situation questionnaire is always answered.
    WriteBytes(image, BlockOffset::kTEKAnswers, tek_->PackAnswers());
    WriteBytes(image, BlockOffset::kTEKResults, tek_->Scores().Pack());
    // Stores 1 when the image's program number is 174, otherwise 0.
    image.SetU8(BlockOffset::kTEKProg174, image.ProgNo() == 174 ? 1 : 0);
  }
  if (gam1_) {
    if (responded) WriteBytes(image, BlockOffset::kGAM1Answers, gam1_->PackAnswers());
    // The results fill the front of a zeroed 24-byte field, so the bytes after them are written as
    // zero.
    std::array<uint8_t, 24> field{};
    const TGAM1Results res = gam1_->Scores();
    std::copy(res.begin(), res.end(), field.begin());
    WriteBytes(image, BlockOffset::kGAM1Results, field);
  }
  // Axio answers are written whether or not the record is marked responded.
  if (axio_) WriteBytes(image, BlockOffset::kAxio, axio_->PackAnswers());
  return true;
}

bool TInstrumentBlock::Read(const TRecImage& image) {
  if (!HasLayout()) return false;
  // The responded status decides, for every holder that has direct scores, whether answers or
  // direct scores are loaded.
  const bool responded = image.TestStatus(kStatusResponded);
  if (TScoreORBBase* orb = ORBAny()) {
    orb->Clear();
    if (responded) {
      orb->LoadAnswers(ReadBytes<kORBItems>(image, BlockOffset::kORBAnswers));
    } else {
      orb->LoadDirect(StoredORBScores(image));
    }
  }
  if (rho_) {
    rho_->Clear();
    if (responded) {
      std::array<uint16_t, kRHOItems> packed{};
      for (std::size_t i = 0; i < packed.size(); ++i) {
        packed[i] = image.U16(RHOAnswerOffset(set_) + 2 * i);
      }
      rho_->LoadAnswers(packed);
    } else {
      rho_->LoadDirect(StoredRHOTotals(image, set_));
    }
  }
  if (set_ == 3 && hab_) {
    ReadHAB(image, *hab_, BlockOffset::kHABAnswers, BlockOffset::kHABScores, responded);
    HABSubject = image.I16(BlockOffset::kHABSubject);
  }
  if (set_ == 5) {
    // Only a stored value of exactly 1 counts as selected.
    HABPresentSelected = image.U8(BlockOffset::kHABPresentSelected) == 1;
    HABIdealSelected = image.U8(BlockOffset::kHABIdealSelected) == 1;
    EducationCode = image.U8(BlockOffset::kEducation);
    // Both HAB holders are read whatever the selection flags say.
    ReadHAB(image, *hab_, BlockOffset::kHABPresentAnswers, BlockOffset::kHABPresentScores,
            responded);
    ReadHAB(image, *habIdeal_, BlockOffset::kHABIdealAnswers, BlockOffset::kHABIdealScores,
            responded);
  }
  if (tek_) {
    Categories.YearsOfExperience = image.U8(BlockOffset::kTEKCategories + 0);
    Categories.GrossIncome = image.U8(BlockOffset::kTEKCategories + 1);
    Categories.ProductServices = image.U8(BlockOffset::kTEKCategories + 2);
    Categories.CompensationStructure = image.U8(BlockOffset::kTEKCategories + 3);
    tek_->Clear();
    // TEK answers are always loaded, never direct scores.
    tek_->LoadAnswers(ReadBytes<kTEKMaxFrames>(image, BlockOffset::kTEKAnswers));
  }
  if (gam1_) {
    gam1_->Clear();
    if (responded) {
      gam1_->LoadAnswers(ReadBytes<kGAM1Items>(image, BlockOffset::kGAM1Answers));
    } else {
      gam1_->LoadDirect(StoredGAM1Results(image));
    }
  }
  if (axio_) {
    axio_->Clear();
    // Axio has no direct scores, so its answers are loaded whether or not the record is marked
    // responded.
    axio_->LoadAnswers(ReadBytes<kAxioStoredSize>(image, BlockOffset::kAxio));
  }
  return true;
}

TORBScores TInstrumentBlock::StoredORBScores(const TRecImage& image) {
  // Reads the stored ORB scores without needing a holder: eight bytes unpacked by TORBScores.
  return TORBScores::Unpack(ReadBytes<8>(image, BlockOffset::kORBScores));
}

TRHOTotals TInstrumentBlock::StoredRHOTotals(const TRecImage& image, int instrumentSet) {
  // The offset depends on the set, as in Write, so the totals of sets 12 and 13 come from the
  // GAM1RHO block.
  return ReadBytes<kRHODimensions>(image, RHOScoreOffset(instrumentSet));
}

THABTotals TInstrumentBlock::StoredHABTotals(const TRecImage& image, std::size_t offset) {
  return ReadBytes<4>(image, offset);
}

TTEKResults TInstrumentBlock::StoredTEKResults(const TRecImage& image) {
  return TTEKResults::Unpack(ReadBytes<kTEKResultSize>(image, BlockOffset::kTEKResults));
}

TGAM1Results TInstrumentBlock::StoredGAM1Results(const TRecImage& image) {
  // Only the first 12 of the 24 bytes that Write fills are read back as results.
  return ReadBytes<12>(image, BlockOffset::kGAM1Results);
}
