/*
 * Reads and checks the scoring key of the sales-situation questionnaire, and scores a holder's
 * ranked answers against it. A key is read from one program's sections of the key file, or built
 * in memory, where bad values throw. Reading a file never throws for bad values: it clamps counts,
 * stops at the first bad frame line and records each cut in a problem list, which TEKKeyDamage
 * joins into one message. RegisterTEKKeys opens the key file once, on demand, for the programs not
 * yet registered, and FindTEKKey looks the keys up by registry name. TScoreTEKInst::Scores counts
 * first and last choices per category and turns them into the percentages, averages and totals of
 * TTEKResults; Pack and Unpack map those row by row to 56 bytes.
 */
#include "records/ScoreTEK.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "config/Cfg2.h"
#include "config/ConfigU.h"
#include "config/Startup.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"

namespace {

// The file constructor pushes this text and TEKKeyDamage searches for it, so the message appears
// once even when both find an empty category.
constexpr const char* kEmptyCategoryProblem = "a category owns no frame";

// Drops every byte up to and including space, control characters too, from both ends. The cast to
// unsigned char keeps bytes above 127, which would otherwise compare as negative and be stripped.
std::string Trimmed(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// round(count / n * 100 + 0.05), half to even, computed exactly:
// (count * 2000 + n) / (20 * n).
int Percentage(int count, int n) {
  // Example: count 5 of n 8 gives num 10008 and den 160, so q is 62 and rem is 88; 176 > 160
  // rounds up to 63 (62.5 + 0.05 = 62.55). Scores calls this only when every category owns a
  // frame, so n is at least 1.
  const long num = static_cast<long>(count) * 2000 + n;
  const long den = 20L * n;
  long q = num / den;
  const long rem = num % den;
  if (rem * 2 > den || (rem * 2 == den && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

// round(sum / cats + 0.05), half to even: (sum * 20 + cats) / (20 * cats).
int Average(int sum, int cats) {
  // Example: a sum of 150 over 4 categories gives num 3004 and den 80, so q is 37 and rem is 44;
  // 88 > 80 gives 38 (37.5 + 0.05 = 37.55). Scores returns before this when cats is 0.
  const long num = static_cast<long>(sum) * 20 + cats;
  const long den = 20L * cats;
  long q = num / den;
  const long rem = num % den;
  if (rem * 2 > den || (rem * 2 == den && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

}  // namespace

// ---------------------------------------------------------------- key

TTEKKey::TTEKKey(int progNo) : progNo_(progNo) {}

// Unlike the file constructor, this one refuses bad input outright. MAXQ is the number of frames
// given.
TTEKKey::TTEKKey(int progNo, int maxCats, std::vector<TFrame> frames)
    : progNo_(progNo), maxCats_(maxCats), frames_(std::move(frames)) {
  if (maxCats < 0 || maxCats > kTEKMaxCategories) {
    throw std::invalid_argument("TTEKKey: category count outside 0..7");
  }
  if (frames_.size() > static_cast<std::size_t>(kTEKMaxFrames)) {
    throw std::invalid_argument("TTEKKey: more than 54 frames");
  }
  for (const TFrame& f : frames_) {
    for (const uint8_t k : f.Keys) {
      if (k < 1 || k > 4) throw std::invalid_argument("TTEKKey: key value outside 1..4");
    }
    // Categories are checked against the maxCats argument, so maxCats 0 with any frame throws.
    if (f.Category < 1 || f.Category > maxCats) {
      throw std::invalid_argument("TTEKKey: frame category outside 1..MAXCATS");
    }
  }
  maxQ_ = static_cast<int>(frames_.size());
}

TTEKKey::TTEKKey(const Cfg2::TSectionedConfigFile& file, int progNo) : progNo_(progNo) {
  const std::string n = std::to_string(progNo);
  const std::string general = "GENERAL" + n;
  // maxCats_ must be set before the ANSWERS lines are read, because each frame's category is
  // checked against it.
  int maxQ = file.ReadInteger(general, "MAXQ", 0);
  int maxCats = file.ReadInteger(general, "MAXCATS", 0);
  catLetters_ = file.ReadString(general, "CATLETTERS", kTEKDefaultCatLetters);
  videoMap_ = file.ReadString(general, "VIDEOMAP", "");
  // Example: MAXQ 60 is recorded as a problem and cut to 54, so at most 54 answer lines are read.
  if (maxQ < 0 || maxQ > kTEKMaxFrames) {
    problems_.push_back("MAXQ " + std::to_string(maxQ) + " is outside 0..54");
    maxQ = maxQ < 0 ? 0 : kTEKMaxFrames;
  }
  if (maxCats < 0 || maxCats > kTEKMaxCategories) {
    problems_.push_back("MAXCATS " + std::to_string(maxCats) + " is outside 0..7");
    maxCats = maxCats < 0 ? 0 : kTEKMaxCategories;
  }
  maxCats_ = maxCats;

  if (const auto* lines = file.GetSection("CATEGORIES" + n)) {
    for (const std::string& line : *lines) {
      const std::string name = Trimmed(line);
      // Blank lines are skipped without leaving a gap, so the name of category c is the c-th
      // non-blank line.
      if (!name.empty()) categoryNames_.push_back(name);
    }
  }

  if (const auto* lines = file.GetSection("ANSWERS" + n)) {
    for (const std::string& raw : *lines) {
      // Lines beyond MAXQ are ignored without a problem. Empty lines below do not count as frames.
      if (static_cast<int>(frames_.size()) >= maxQ) break;
      const std::string line = Trimmed(raw);
      if (line.empty()) continue;
      TFrame f;
      // After trimming, a line must be exactly five digits. For example "12342" gives key values
      // 1, 2, 3, 4 and category 2. A 0 or a 5..9 among the first four digits fails.
      bool good = line.size() == 5;
      for (std::size_t i = 0; good && i < 5; ++i) {
        if (line[i] < '0' || line[i] > '9') good = false;
      }
      if (good) {
        for (std::size_t i = 0; i < 4; ++i) {
          f.Keys[i] = static_cast<uint8_t>(line[i] - '0');
          if (f.Keys[i] < 1 || f.Keys[i] > 4) good = false;
        }
        f.Category = static_cast<uint8_t>(line[4] - '0');
        if (f.Category < 1 || f.Category > maxCats_) good = false;
      }
      if (!good) {
        problems_.push_back("frame " + std::to_string(frames_.size() + 1) + " \"" + line +
                            "\" is not four key values 1..4 and a category 1.." +
                            std::to_string(maxCats_));
        // The first bad line ends reading, and later lines are not used even when good. Every
        // stored frame therefore keeps its position in the file.
        break;
      }
      frames_.push_back(f);
    }
  }
  // Covers a missing section, too few lines and a stop at a bad line; for example "8 of 21 frames
  // read".
  if (static_cast<int>(frames_.size()) < maxQ) {
    problems_.push_back(std::to_string(frames_.size()) + " of " + std::to_string(maxQ) +
                        " frames read");
  }
  maxQ_ = static_cast<int>(frames_.size());

  // Only norms of categories 1..MAXCATS are read; the others stay 0.
  for (int s = 1; s <= 3; ++s) {
    for (int c = 1; c <= maxCats_; ++c) {
      norms_[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)] =
          file.ReadInteger("NORMS" + n, "NORM" + std::to_string(s) + "x" + std::to_string(c), 0);
    }
  }
  // Checked after the frames are final, so a category whose frames were cut off is caught.
  if (HasEmptyCategory()) problems_.emplace_back(kEmptyCategoryProblem);
}

std::unique_ptr<TTEKKey> TTEKKey::FromFile(const std::string& path, int progNo) {
  const Cfg2::TSectionedConfigFile file(path, 0);
  return std::make_unique<TTEKKey>(file, progNo);
}

int TTEKKey::Category(int frame) const {
  // Every frame stored has a category of 1..MAXCATS, so a frame in range never yields 0 here.
  if (frame < 1 || frame > maxQ_) return 0;
  return frames_[static_cast<std::size_t>(frame - 1)].Category;
}

int TTEKKey::KeyValue(int frame, int answer) const {
  if (frame < 1 || frame > maxQ_ || answer < 1 || answer > 4) return 0;
  return frames_[static_cast<std::size_t>(frame - 1)].Keys[static_cast<std::size_t>(answer - 1)];
}

int TTEKKey::Norm(int s, int c) const {
  if (s < 1 || s > 3 || c < 1 || c > maxCats_) return 0;
  return norms_[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)];
}

std::string TTEKKey::CategoryName(int c) const {
  if (c < 1 || c > static_cast<int>(categoryNames_.size())) return "";
  return categoryNames_[static_cast<std::size_t>(c - 1)];
}

// With MAXCATS 0 this is false. Callers therefore check CategoryCount separately.
bool TTEKKey::HasEmptyCategory() const {
  for (int c = 1; c <= maxCats_; ++c) {
    bool owned = false;
    for (const TFrame& f : frames_) owned = owned || f.Category == c;
    if (!owned) return true;
  }
  return false;
}

std::optional<std::string> TEKKeyDamage(const TTEKKey& key) {
  const std::string program = "program " + std::to_string(key.ProgNo());
  std::vector<std::string> problems = key.Problems();
  // A key built in memory has no reading problems but may still leave a
  // category without frames.
  if (key.HasEmptyCategory() &&
      std::find(problems.begin(), problems.end(), kEmptyCategoryProblem) == problems.end()) {
    problems.emplace_back(kEmptyCategoryProblem);
  }
  // An empty key reads without problems, for example when the program's sections are absent. It
  // still cannot be used, hence the second message.
  if (problems.empty()) {
    if (key.FrameCount() == 0 || key.CategoryCount() == 0) return "there is no key for " + program;
    return std::nullopt;
  }
  std::string joined;
  for (const std::string& problem : problems) {
    if (!joined.empty()) joined += "; ";
    joined += problem;
  }
  return "the key of " + program + " is damaged (" + joined + ")";
}

std::string TTEKKey::RegistryName(int progNo) {
  return "TEKKEY" + std::to_string(progNo);
}

// The file is opened only when the first unregistered program is met, and every later key is read
// from that one parsed file. Names already registered are skipped, so a second call with the same
// numbers registers nothing.
int RegisterTEKKeys(TObjectRegistry& registry, const std::string& keyFilePath,
                    std::span<const int> progNos) {
  std::unique_ptr<Cfg2::TSectionedConfigFile> file;
  int registered = 0;
  for (const int progNo : progNos) {
    const std::string name = TTEKKey::RegistryName(progNo);
    if (registry.Exists(name)) continue;
    if (!file) file = std::make_unique<Cfg2::TSectionedConfigFile>(keyFilePath, 0);
    registry.Register(name, std::make_shared<TTEKKey>(*file, progNo));
    ++registered;
  }
  return registered;
}

int LoadTEKKeys(TSettings& settings) {
  const TProgList* list = RegisteredProgramList(settings);
  // Returns before touching the key file when there is no program list or no program of instrument
  // set 4.
  if (list == nullptr) return 0;
  std::vector<int> progNos;
  for (const TProgList::TProgPtr& program : list->Loaded()) {
    if (program->InstrumentSet == 4) progNos.push_back(program->Number);
  }
  if (progNos.empty()) return 0;
  const std::string path =
      platform::ResolvePath(settings.Config().ProgramDir(), "System\\TEKKEY.DAT");
  return RegisterTEKKeys(settings.ObjectRegistry(), path, progNos);
}

const TTEKKey* FindTEKKey(const TObjectRegistry& registry, int progNo) {
  return registry.FindAs<TTEKKey>(TTEKKey::RegistryName(progNo));
}

// ---------------------------------------------------------------- results

int TTEKResults::At(int row, int column) const {
  // Columns are checked against 8, not MAXCATS; columns past the summary read as 0.
  if (row < 1 || row > kTEKRows || column < 1 || column > 8) return 0;
  return Rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::array<uint8_t, kTEKResultSize> TTEKResults::Pack() const {
  std::array<uint8_t, kTEKResultSize> out{};
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    // Row-major: row r, column c (1-based) goes to byte (r - 1) * 8 + (c - 1); for example row 3,
    // column 2 is byte 17.
    for (std::size_t c = 0; c < 8; ++c) out[r * 8 + c] = Rows[r][c];
  }
  return out;
}

TTEKResults TTEKResults::Unpack(std::span<const uint8_t, kTEKResultSize> bytes) {
  TTEKResults res;
  for (std::size_t r = 0; r < res.Rows.size(); ++r) {
    for (std::size_t c = 0; c < 8; ++c) res.Rows[r][c] = bytes[r * 8 + c];
  }
  return res;
}

// ---------------------------------------------------------------- holder

void TScoreTEKInst::SetKey(const TTEKKey* key, bool owned) {
  // The owning pointer changes only when the key differs from the one owned. Passing the owned key
  // again keeps it owned even with owned false, so it is not freed while key_ still points at it.
  // A different key frees the previously owned one.
  if (ownedKey_.get() != key) ownedKey_.reset(owned ? key : nullptr);
  key_ = key;
}

int TScoreTEKInst::GetDirect(int n) const {
  return n >= 1 && n <= 8 ? directBytes_[static_cast<std::size_t>(n - 1)] : 0;
}

bool TScoreTEKInst::SetDirect(int n, int value) {
  if (n < 1 || n > 8 || value < 0 || value > 255) return false;
  directBytes_[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value);
  return true;
}

int TScoreTEKInst::ItemCount() const {
  return key_ != nullptr ? key_->FrameCount() : 0;
}

bool TScoreTEKInst::AllComplete() const {
  // Without a key ItemCount is 0, so this is true.
  for (int f = 1; f <= ItemCount(); ++f) {
    if (!ItemComplete(f)) return false;
  }
  return true;
}

TTEKResults TScoreTEKInst::Scores() const {
  TTEKResults res;
  // Every category having a frame guarantees each n[c] is at least 1 before Percentage divides by
  // it.
  if (key_ == nullptr || key_->CategoryCount() == 0 || key_->HasEmptyCategory()) return res;
  const int cats = key_->CategoryCount();
  std::array<int, kTEKMaxCategories> n{};
  std::array<std::array<int, kTEKMaxCategories>, kTEKRows> counts{};
  for (int f = 1; f <= key_->FrameCount(); ++f) {
    const auto c = static_cast<std::size_t>(key_->Category(f) - 1);
    // n counts every frame of the category, incomplete ones too. Unanswered frames therefore lower
    // the percentages.
    ++n[c];
    if (!ItemComplete(f)) continue;
    const TItem ranks = Ranks(f);
    for (int a = 1; a <= 4; ++a) {
      const int r = ranks[static_cast<std::size_t>(a - 1)];
      const int v = key_->KeyValue(f, a);
      // Only the answer ranked first feeds rows 1, 2 and 4..7; index 2 + v puts key value 1..4 in
      // rows 4..7. Example: a category-2 frame whose first choice has key 2 and whose last has key
      // 4 adds to rows 2, 5 and 3 of column 2.
      if (r == 1) {
        if (v == 1) ++counts[0][c];
        if (v == 1 || v == 2) ++counts[1][c];
        ++counts[static_cast<std::size_t>(2 + v)][c];
      }
      if (r == 4 && v == 4) ++counts[2][c];
    }
  }
  std::array<int, kTEKRows> sums{};
  // Rows 1..3 store percentages of at most 100, and rows 4..7 store counts of at most 54; each
  // fits a byte.
  for (std::size_t c = 0; c < static_cast<std::size_t>(cats); ++c) {
    for (std::size_t row = 0; row < 3; ++row) {
      const int p = Percentage(counts[row][c], n[c]);
      res.Rows[row][c] = static_cast<uint8_t>(p);
      sums[row] += p;
    }
    for (std::size_t row = 3; row < kTEKRows; ++row) {
      res.Rows[row][c] = static_cast<uint8_t>(counts[row][c]);
      sums[row] += counts[row][c];
    }
  }
  // The summary is column MAXCATS + 1; with 7 categories it is column 8, the last one.
  const auto summary = static_cast<std::size_t>(cats);
  for (std::size_t row = 0; row < 3; ++row) {
    res.Rows[row][summary] = static_cast<uint8_t>(Average(sums[row], cats));
  }
  for (std::size_t row = 3; row < kTEKRows; ++row) {
    // A row total over all categories is at most the number of frames, 54.
    res.Rows[row][summary] = static_cast<uint8_t>(sums[row] % 256);
  }
  return res;
}

std::array<uint8_t, kTEKMaxFrames> TScoreTEKInst::PackAnswers() const {
  std::array<uint8_t, kTEKMaxFrames> out{};
  // All 54 frames are packed whatever MAXQ is, so ranks beyond the key's frames are kept.
  for (int f = 1; f <= kTEKMaxFrames; ++f) {
    const TItem ranks = Ranks(f);
    out[static_cast<std::size_t>(f - 1)] =
        ScoreRules::PackRanks4(std::span<const uint16_t, 4>(ranks));
  }
  return out;
}

void TScoreTEKInst::LoadAnswers(std::span<const uint8_t, kTEKMaxFrames> stored) {
  // Every frame is unpacked first, and then LoadRanks takes the whole set at once.
  std::array<TItem, kTEKMaxFrames> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    ScoreRules::UnpackRanks4(stored[i], std::span<uint16_t, 4>(all[i]));
  }
  LoadRanks(all);
}
