#pragma once
// The career list ("CARDAT"): the jobs the job indicator report can suggest,
// read from System/CARDAT.DAT at start-up and registered in the object
// registry. The file is sectioned, in code page 1252:
//   [JOBS]        CODE=indicators;levels   e.g. ACCT=37;23
//   [TITLES.US]   CODE=title
//   [TITLES.GR]   CODE=title
// Indicators are the digits 1..8 of the job indicators the job calls for,
// levels the digits 1..3 of the education levels it suits. Anything missing
// is empty: a job without indicators or levels is never suggested.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/Registry.h"

namespace Cfg2 {
class TSectionedConfigFile;
}
class TSettings;

namespace report {

struct TJob {
  std::string Code;        // upper case, as the file's sections name it
  std::string Indicators;  // distinct digits '1'..'8', ascending
  std::string Levels;      // distinct digits '1'..'3', ascending

  bool HasIndicator(int indicator) const;
  bool HasLevel(int level) const;
};

class TJobFile : public TRegistryObject {
 public:
  TJobFile() = default;
  // The [JOBS] lines in file order; the first line of a code wins.
  explicit TJobFile(const Cfg2::TSectionedConfigFile& file);
  // The file at `path`; a missing or unreadable file gives no jobs.
  static std::shared_ptr<TJobFile> Load(const std::string& path);

  const std::vector<TJob>& Jobs() const { return jobs_; }
  // The job's title from [TITLES.<code>] ("US", "GR", ...); a language
  // without one takes the US title; "" when neither has it.
  std::string Title(const TJob& job, std::string_view languageCode) const;

 private:
  struct TTitles {
    std::string Language;  // upper case
    std::vector<std::pair<std::string, std::string>> ByCode;
  };
  const std::string* FindTitle(std::string_view language, std::string_view code) const;

  std::vector<TJob> jobs_;
  std::vector<TTitles> titles_;
};

inline constexpr std::string_view kCareerListName = "CARDAT";
// Where the installation keeps the list, below the program folder.
inline constexpr std::string_view kCareerListPath = "System\\CARDAT.DAT";

// Start-up step 6 (TStartupHooks::LoadCareers): registers the list of the
// installation as "CARDAT" (empty when the file is missing).
void LoadCareerList(TSettings& settings);
// The registered list, or nullptr.
const TJobFile* FindCareerList(const TObjectRegistry& registry);

}  // namespace report
