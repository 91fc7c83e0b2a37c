#pragma once
// The sales-situation questionnaire: TTEKKey, the scoring key of one report
// program of instrument set 4 (read from "System\TEKKEY.DAT"), and
// TScoreTEKInst, which holds up to 54 frames of four answers ranked 1..4 and
// computes the 56-byte results.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/Registry.h"
#include "records/RankedScore.h"

namespace Cfg2 {
class TSectionedConfigFile;
}
class TSettings;

inline constexpr int kTEKMaxFrames = 54;
inline constexpr int kTEKMaxCategories = 7;
inline constexpr int kTEKRows = 7;
inline constexpr std::size_t kTEKResultSize = 56;  // 7 rows of 8 bytes
inline constexpr const char* kTEKDefaultCatLetters = "PFQDICG";

// The key of one program. Sections of the key file, n = the program number in
// decimal: "GENERAL"n (MAXQ, MAXCATS, CATLETTERS, VIDEOMAP), "CATEGORIES"n (one
// name per line), "ANSWERS"n (one line per frame: the key values 1..4 of
// answers 1..4, then the frame's category 1..MAXCATS), "NORMS"n
// ("NORM<s>x<c>=<value>", s = 1..3, c = 1..MAXCATS).
//
// A damaged key never makes the questionnaire read outside its tables: MAXQ is
// cut to 0..54 and to the number of "ANSWERS" lines, MAXCATS to 0..7; a frame
// line that is not five digits with key values 1..4 and a category 1..MAXCATS
// ends the frames there (MAXQ becomes the number of good frames before it).
// The key is then usable but partial; Problems() says what was cut.
class TTEKKey : public TRegistryObject {
 public:
  // An empty key (MAXQ 0, MAXCATS 0): a program without a key.
  explicit TTEKKey(int progNo = 0);
  // Reads the key of `progNo`; a program absent from the file gives an empty key.
  TTEKKey(const Cfg2::TSectionedConfigFile& file, int progNo);
  // Reads the file at `path` (a missing or unreadable file gives an empty key).
  static std::unique_ptr<TTEKKey> FromFile(const std::string& path, int progNo);

  int ProgNo() const { return progNo_; }
  int FrameCount() const { return maxQ_; }        // MAXQ, 0..54
  int CategoryCount() const { return maxCats_; }  // MAXCATS, 0..7
  // Category 1..MAXCATS of frame 1..MAXQ; 0 out of range.
  int Category(int frame) const;
  // Key value 1..4 of answer 1..4 of frame 1..MAXQ; 0 out of range.
  int KeyValue(int frame, int answer) const;
  // NORM(s, c), s = 1..3, c = 1..MAXCATS; 0 when absent or out of range.
  int Norm(int s, int c) const;
  const std::vector<std::string>& CategoryNames() const { return categoryNames_; }
  // Name of category c (1-based), "" when absent.
  std::string CategoryName(int c) const;
  const std::string& CategoryLetters() const { return catLetters_; }
  const std::string& VideoMap() const { return videoMap_; }
  // Whether some category 1..MAXCATS owns no frame (its percentages then stay 0).
  bool HasEmptyCategory() const;
  // What was cut or ignored while reading (empty for a sound key).
  const std::vector<std::string>& Problems() const { return problems_; }

  // For tests and tools: build a key in memory. `frames` holds per frame the
  // four key values and the category. Values out of range are refused
  // (std::invalid_argument).
  struct TFrame {
    std::array<uint8_t, 4> Keys{};
    uint8_t Category = 0;
  };
  TTEKKey(int progNo, int maxCats, std::vector<TFrame> frames);

  // The registry name of a program's key: "TEKKEY" followed by the number.
  static std::string RegistryName(int progNo);

 private:
  int progNo_ = 0;
  int maxQ_ = 0;
  int maxCats_ = 0;
  std::string catLetters_ = kTEKDefaultCatLetters;
  std::string videoMap_;
  std::vector<std::string> categoryNames_;
  std::vector<TFrame> frames_;
  std::array<std::array<int, kTEKMaxCategories>, 3> norms_{};
  std::vector<std::string> problems_;
};

// Why the key cannot be used to enter or score the questionnaire, or nullopt
// when it can: "the key of program 73 is damaged (8 of 21 frames read; a
// category owns no frame)" when anything was cut while reading it or a
// category owns no frame (its results would be zeros, not scores), and "there
// is no key for program 73" when the file holds none. Callers put the key
// file's name before it. Every place that lets answers be entered under a key
// asks this first, so a damaged key never yields a sealed record of zeros.
std::optional<std::string> TEKKeyDamage(const TTEKKey& key);

// Reads the key of every program number given (the loaded programs of
// instrument set 4) that is not yet registered, and registers it under
// TTEKKey::RegistryName. Returns how many keys were registered.
int RegisterTEKKeys(TObjectRegistry& registry, const std::string& keyFilePath,
                    std::span<const int> progNos);
// Start-up: registers the key of every loaded program of instrument set 4 in
// the catalogue ("PROGLIST") from the installation's "System\TEKKEY.DAT".
// Returns how many keys were registered (0 before the catalogue is loaded).
int LoadTEKKeys(TSettings& settings);
// The registered key of a program, or nullptr.
const TTEKKey* FindTEKKey(const TObjectRegistry& registry, int progNo);

// The sales categories chosen on the category page, each the index of the
// chosen entry (0 = "Unknown"). Stored at record bytes 339 (years), 340
// (income), 341 (product/services), 342 (compensation structure).
struct TTEKCategories {
  uint8_t YearsOfExperience = 0;
  uint8_t GrossIncome = 0;
  uint8_t ProductServices = 0;
  uint8_t CompensationStructure = 0;
  friend bool operator==(const TTEKCategories&, const TTEKCategories&) = default;
};

// The results: seven rows of eight bytes. In each row column c (1..MAXCATS)
// belongs to category c, column MAXCATS + 1 to the row's summary. Rows: 1 the
// percentage of frames whose first choice has key value 1; 2 key value 1 or
// 2; 3 the percentage whose last choice (rank 4) has key value 4; 4..7 the
// number of frames whose first choice has key value 1..4. Summaries: rows 1..3
// the rounded average of the categories' percentages, rows 4..7 the totals.
struct TTEKResults {
  std::array<std::array<uint8_t, 8>, kTEKRows> Rows{};
  // Row r (1..7), column c (1..8); 0 out of range.
  int At(int row, int column) const;
  std::array<uint8_t, kTEKResultSize> Pack() const;
  static TTEKResults Unpack(std::span<const uint8_t, kTEKResultSize> bytes);
  friend bool operator==(const TTEKResults&, const TTEKResults&) = default;
};

// Always entered as responses: GetDirect and SetDirect keep bytes nothing
// reads, and DirectValid is always true. AllComplete looks at frames 1..MAXQ
// of the key; ChangedCount at all 54.
class TScoreTEKInst : public TRankedScore<kTEKMaxFrames, 4> {
 public:
  TScoreTEKInst() = default;
  explicit TScoreTEKInst(const TTEKKey* key) : key_(key) {}
  TScoreTEKInst(const TScoreTEKInst&) = delete;
  TScoreTEKInst& operator=(const TScoreTEKInst&) = delete;

  // The key; `owned` makes the holder free it.
  void SetKey(const TTEKKey* key, bool owned);
  const TTEKKey* Key() const { return key_; }

  int GetDirect(int n) const override;
  bool SetDirect(int n, int value) override;
  bool DirectValid() const override { return true; }
  int DirectCount() const override { return 0; }
  // Frames 1..MAXQ of the key (0 without a key).
  int ItemCount() const override;
  bool AllComplete() const override;

  // The results over frames 1..MAXQ; only complete frames count. Empty (all
  // zero) without a key, with MAXCATS 0 or when a category owns no frame (its
  // percentages would be undefined).
  TTEKResults Scores() const;

  // One byte per frame (54), ranks minus 1 in two-bit fields, answer 1 highest.
  std::array<uint8_t, kTEKMaxFrames> PackAnswers() const;
  void LoadAnswers(std::span<const uint8_t, kTEKMaxFrames> stored);

 private:
  void ClearDirectScores() override { directBytes_.fill(0); }
  const TTEKKey* key_ = nullptr;
  std::unique_ptr<const TTEKKey> ownedKey_;
  std::array<uint8_t, 8> directBytes_{};
};
