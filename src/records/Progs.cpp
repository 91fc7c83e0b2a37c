/*
 * Keeps the catalogue of report programs read from descriptor files, together with the fixed
 * instrument-set table. TProgInfo::Load validates and parses one file. TProgList holds every
 * loaded program and rebuilds a visible list whenever the language, label or restriction changes,
 * so Filter alone decides order and choice. Find and InstrumentSetOf search every loaded program,
 * while Count, Item and IndexOf see only the visible list. The start-up helpers register the
 * catalogue in the settings' context and read it back from there.
 */
#include "records/Progs.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

#include "config/Cfg1.h"
#include "config/Startup.h"
#include "platform/PathResolver.h"

namespace {

// Fields: set number, questionnaires asked, wizard entry path; sets 12, 13 and 15 have path 0, so
// IsEnterableSet rejects them.
const std::array<TInstrumentSetInfo, 14> kSets = {{
    {1, {"ORB"}, 1},
    {2, {"RHO"}, 2},
    {3, {"HAB"}, 4},
    {4, {"TEK"}, 3},
    {5, {"ORB", "HAB", "HAB"}, 5},
    {6, {"ORB", "RHO"}, 6},
    {7, {"ORB"}, 7},
    {8, {"ORB4"}, 11},
    {9, {"ORB4", "RHO"}, 12},
    {11, {"GAM1"}, 8},
    {12, {"GAM1", "RHO"}, 0},
    {13, {"GAM1", "RHO"}, 0},
    {14, {"AXIO"}, 13},
    {15, {"AXIO"}, 0},
}};

}  // namespace

const TInstrumentSetInfo* InstrumentSetInfo(int set) {
  for (const TInstrumentSetInfo& info : kSets) {
    if (info.Set == set) return &info;
  }
  return nullptr;
}

std::span<const TInstrumentSetInfo> InstrumentSets() {
  return kSets;
}

bool IsEnterableSet(int set) {
  const TInstrumentSetInfo* info = InstrumentSetInfo(set);
  return info != nullptr && info->EntryPath != 0;
}

std::optional<int> ProgramFileChecksum(const std::string& path) {
  if (!platform::FindExisting("", path)) return std::nullopt;
  Cfg1::TConfigFile file(path, /*autoSync=*/false, /*scrambled=*/false);
  return file.Checksum({"P00"});
}

std::unique_ptr<TProgInfo> TProgInfo::Load(const std::string& path) {
  try {
    if (!platform::FindExisting("", path)) return nullptr;
    Cfg1::TConfigFile file(path, /*autoSync=*/false, /*scrambled=*/false);
    // A missing "P00" never matches: -1 is no checksum.
    if (file.ReadInteger("P00", -1) != file.Checksum({"P00"})) return nullptr;
    const int number = file.ReadInteger("P01", 0);
    // Number is stored as int16_t, so a P01 outside -32768..32767 rejects the whole file rather
    // than wrapping.
    if (number < std::numeric_limits<int16_t>::min() ||
        number > std::numeric_limits<int16_t>::max()) {
      return nullptr;
    }
    auto info = std::make_unique<TProgInfo>();
    info->Number = static_cast<int16_t>(number);
    info->InstrumentSet = file.ReadInteger("P02", 0);
    info->ListCode = file.ReadInteger("P05", 0);
    info->FeatureIndex = file.ReadBool("P06", false);
    info->Wheel = file.ReadBool("P07", false);
    info->Name = file.ReadString("P09", "");
    info->ShortName = file.ReadString("P10", "");
    info->OptionStem = file.ReadString("P11", "");
    info->FileCode = file.ReadString("P12", "");
    info->ClassifyOption1 = file.ReadBool("P14", true);
    info->ClassifyOption2 = file.ReadBool("P15", false);
    info->FileName = path;
    return info;
  } catch (const std::exception&) {
    // A file that cannot be read is left out of the catalogue, silently.
    return nullptr;
  }
}

std::unique_ptr<TProgList> TProgList::FromFiles(const std::string& programDir,
                                                std::string_view specMask, int language,
                                                int label) {
  std::vector<TProgPtr> programs;
  for (const std::string& path : platform::FindFiles(programDir, specMask)) {
    if (std::unique_ptr<TProgInfo> info = TProgInfo::Load(path)) {
      programs.push_back(std::move(info));
    }
  }
  return FromPrograms(std::move(programs), language, label);
}

std::unique_ptr<TProgList> TProgList::FromPrograms(std::vector<TProgPtr> programs, int language,
                                                   int label) {
  auto list = std::make_unique<TProgList>();
  list->loaded_ = std::move(programs);
  list->Filter(language, label);
  return list;
}

void TProgList::Filter(int language, int label) {
  language_ = language;
  label_ = label;
  visible_.clear();
  for (const TProgPtr& program : loaded_) {
    // Programs outside a restriction set are skipped before placement; with no restriction, every
    // loaded program is considered.
    if (restriction_ && restriction_->count(program->Number) == 0) continue;
    const int e = program->Language();
    const int f = program->Label();
    const int family = program->Family();
    bool placed = false;
    for (auto it = visible_.begin(); it != visible_.end(); ++it) {
      const int listedFamily = (*it)->Family();
      // visible_ stays sorted by ascending family, and the loop stops at the first entry whose
      // family is not lower. Example: with listed families 101 and 305, a newcomer of family 203,
      // language 0 and label 0 is inserted before 305.
      if (listedFamily < family) continue;
      // Family is ListCode / 100 and includes the label digits, so an entry of the same family
      // already has the newcomer's label; only the language decides the swap.
      if (listedFamily == family) {
        // A generic entry gives way to the one made for the screen language;
        // every other newcomer of a listed family stays out.
        if ((*it)->Language() == 0 && e == language) *it = program;
      } else if ((e == language || e == 0) && (f == label || label == 0)) {
        visible_.insert(it, program);
      }
      placed = true;
      break;
    }
    // Reached only when every listed family is lower; the newcomer is appended under the same
    // language and label test.
    if (!placed && (e == 0 || e == language) && (label == 0 || f == label)) {
      visible_.push_back(program);
    }
  }
}

void TProgList::Restrict(const std::set<int>& numbers) {
  restriction_ = numbers;
  // The new set replaces any earlier restriction rather than narrowing it; ApplyPermissions does
  // the narrowing.
  Filter(language_, label_);
}

void TProgList::ApplyPermissions(std::span<const std::pair<int, int>> table) {
  std::set<int> permitted;
  for (const auto& [number, count] : table) {
    // Duplicate numbers merge: a single pair with a count of 1 or more permits the number.
    if (count >= 1) permitted.insert(number);
  }
  if (restriction_) {
    std::set<int> both;
    // Both std::set ranges are sorted, as set_intersection requires.
    std::set_intersection(restriction_->begin(), restriction_->end(), permitted.begin(),
                          permitted.end(), std::inserter(both, both.begin()));
    permitted = std::move(both);
  }
  Restrict(permitted);
}

int TProgList::IndexOf(int number) const {
  for (std::size_t i = 0; i < visible_.size(); ++i) {
    // Only the visible list is searched, so a program that is loaded but filtered out gives -1.
    if (visible_[i]->Number == number) return static_cast<int>(i);
  }
  return -1;
}

const TProgInfo* TProgList::Find(int number) const {
  for (const TProgPtr& program : loaded_) {
    if (program->Number == number) return program.get();
  }
  return nullptr;
}

int TProgList::InstrumentSetOf(int number) const {
  const TProgInfo* program = Find(number);
  return program ? program->InstrumentSet : 0;
}

std::unique_ptr<TProgList> TProgList::Copy() const {
  auto copy = std::make_unique<TProgList>();
  // Copying the shared_ptr vectors shares the TProgInfo objects rather than duplicating them.
  copy->loaded_ = loaded_;
  copy->visible_ = visible_;
  copy->restriction_ = restriction_;
  copy->language_ = language_;
  copy->label_ = label_;
  return copy;
}

void LoadProgramList(TSettings& settings) {
  std::shared_ptr<TProgList> list =
      TProgList::FromFiles(settings.Config().ProgramDir(), settings.Config().FilePath(6),
                           settings.Options().ScreenLanguage(), settings.Options().ProgramLabel());
  // The unique_ptr from FromFiles converts to shared_ptr for the context.
  settings.Context().Replace(kProgListName, std::move(list));
}

TProgList* RegisteredProgramList(TSettings& settings) {
  return settings.Context().FindAs<TProgList>(kProgListName);
}

std::vector<TSeedProgram> SeedProgramsOf(TSettings& settings) {
  std::vector<TSeedProgram> programs;
  if (const TProgList* list = RegisteredProgramList(settings)) {
    for (const TProgList::TProgPtr& program : list->Loaded()) {
      // Programs with an empty P12 file code are skipped; hidden programs are included, because
      // Loaded() is not filtered.
      if (program->FileCode.empty()) continue;
      programs.push_back({program->FileCode, program->Name});
    }
  }
  return programs;
}
