#pragma once
// The report-program catalogue: one descriptor file per installed report
// program ("System\\PRG*.*", flat key=value files), each naming the program's
// number, instrument set, list code, names and report file code. TProgList
// loads every file whose "P00" checksum holds and keeps a visible list filtered
// by screen language and program label, in ascending family order. The
// catalogue is registered in the context as "PROGLIST".
//
// The instrument-set table (which questionnaires a set asks, and the wizard's
// entry path) lives here too, because every caller that holds a program number
// reaches the set through the catalogue.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/Registry.h"

class TSettings;
struct TSeedProgram;

// ---------------------------------------------------------------------------
// Instrument sets ("P02").

struct TInstrumentSetInfo {
  int Set = 0;
  // Questionnaire codes in the order they are asked and stored ("ORB", "HAB").
  // Set 5 asks "ORB" and then up to two "HAB" (present, ideal environment).
  std::vector<std::string_view> Questionnaires;
  int EntryPath = 0;  // the wizard's path; 0: records are read, never entered
};

// The set's description, or nullptr for a number that is no instrument set.
const TInstrumentSetInfo* InstrumentSetInfo(int set);
// Every known set, ascending.
std::span<const TInstrumentSetInfo> InstrumentSets();
// True for a set the new-report wizard can enter (an entry path exists).
bool IsEnterableSet(int set);

// ---------------------------------------------------------------------------
// One report program.

class TProgInfo {
 public:
  int16_t Number = 0;            // "P01"
  int InstrumentSet = 0;         // "P02"
  int ListCode = 0;              // "P05"
  bool FeatureIndex = false;     // "P06": feature-index and standards reports offered
  bool Wheel = false;            // "P07": wheel report offered
  std::string Name;              // "P09", ANSI
  std::string ShortName;         // "P10"
  std::string OptionStem;        // "P11": its report options live in section OptionStem + "PGO"
  std::string FileCode;          // "P12": its section index file is "PGN" + FileCode + ".US"
  bool ClassifyOption1 = true;   // "P14"
  bool ClassifyOption2 = false;  // "P15"
  std::string FileName;          // the real path it was loaded from

  // The parts of the list code: the screen language number the program is for
  // (0 = any), the program label (0 = any) and the family, which orders the list.
  int Language() const { return ListCode % 100; }
  int Label() const { return (ListCode / 10000) % 100; }
  int Family() const { return ListCode / 100; }

  // The program described by the file at `path` (a real path), or nullptr
  // when it cannot be read, its "P00" is missing or does not match the
  // checksum of its lines, or its "P01" is not a 16-bit number.
  static std::unique_ptr<TProgInfo> Load(const std::string& path);
};

// The checksum a program file's "P00" must hold: the checksum step run over
// every line but those whose key is "P00", character by character, in file
// order, starting from all ones. Lines without '=' count too, as every flat
// configuration file's checksum counts them. A file that cannot be read gives
// nullopt.
std::optional<int> ProgramFileChecksum(const std::string& path);

// ---------------------------------------------------------------------------
// The catalogue.

class TProgList : public TRegistryObject {
 public:
  using TProgPtr = std::shared_ptr<const TProgInfo>;

  // An empty catalogue.
  TProgList() = default;
  // Every file matching `specMask` (a program spelling such as
  // "System\\PRG*.*") under `programDir`, loaded in file-name order; files that
  // cannot be read or fail their checksum are left out without a message. The
  // visible list is then filtered with `language` and `label`.
  static std::unique_ptr<TProgList> FromFiles(const std::string& programDir,
                                              std::string_view specMask, int language, int label);
  // Loaded programs given directly (in load order), then filtered.
  static std::unique_ptr<TProgList> FromPrograms(std::vector<TProgPtr> programs, int language,
                                                 int label);

  // Rebuilds the visible list for a new screen language and program label,
  // keeping the restriction set (if any).
  void Filter(int language, int label);
  // Restricts the visible list to these program numbers (then re-filters).
  void Restrict(const std::set<int>& numbers);
  // Drops the programs whose entry in a user's permission table (pairs of
  // program number and count) is missing or below 1; the restriction holds for
  // later filters too.
  void ApplyPermissions(std::span<const std::pair<int, int>> table);

  // The visible list, in family order.
  int Count() const { return static_cast<int>(visible_.size()); }
  const TProgInfo& Item(int index) const { return *visible_.at(static_cast<std::size_t>(index)); }
  const std::string& Name(int index) const { return Item(index).Name; }
  // Index of a program number in the visible list, or -1.
  int IndexOf(int number) const;

  // Every loaded program, in load order (visible or not).
  const std::vector<TProgPtr>& Loaded() const { return loaded_; }
  // The loaded program with that number (the first loaded one when several
  // files carry it), or nullptr.
  const TProgInfo* Find(int number) const;
  // The instrument set of a program number; 0 when no program has it.
  int InstrumentSetOf(int number) const;

  // A copy that shares the program descriptions (they live as long as any
  // list holds them, so dropping the registered list never leaves a copy with
  // dangling entries).
  std::unique_ptr<TProgList> Copy() const;

  int Language() const { return language_; }
  int Label() const { return label_; }

 private:
  std::vector<TProgPtr> loaded_;
  std::vector<TProgPtr> visible_;
  std::optional<std::set<int>> restriction_;
  int language_ = 0;
  int label_ = 0;
};

// The name the catalogue is registered under in the context.
inline constexpr std::string_view kProgListName = "PROGLIST";

// Start-up: loads the catalogue from the installation's "System\\PRG*.*",
// filtered by LANG/Screen and GLOBAL/ProgramLabel of the current options, and
// puts it into the context as "PROGLIST" (replacing an earlier one). Meant as
// TStartupHooks::LoadPrograms.
void LoadProgramList(TSettings& settings);
// The registered catalogue, or nullptr before LoadProgramList.
TProgList* RegisteredProgramList(TSettings& settings);
// The loaded programs as option seeding needs them (file code "P12", display
// name). Meant as TStartupHooks::SeedPrograms.
std::vector<TSeedProgram> SeedProgramsOf(TSettings& settings);
