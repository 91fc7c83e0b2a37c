#pragma once
// TKonst: the factory constants of DEFAULTS.INI (section "VTAK"), addressed by
// number. A missing file or key is not an error: a boolean constant is then
// true and an integer constant 0.

#include <string>
#include <string_view>

#include "config/CfgUtil.h"

inline constexpr int kKonstCount = 43;

// The constants whose numbers other code names.
enum TKonstNo : int {
  kDefReportLang = 1,
  kDefReportInColor = 2,
  kDefReportTally = 3,
  kDefLangScreen = 35,
  kDefTekDetailed = 36,
  kDefAllowPdf = 37,
  kDefAllowIe = 38,
  kDefAllowWdx = 39,
  kDefPagesUp = 40,
  kDefSeparateJobs = 41,
  kDefUseAssignedTag = 42,
  kDefNotResearch = 43,
};

class TKonst {
 public:
  // Reads `fileName` (a real path) once; it is never written.
  explicit TKonst(std::string fileName);

  // The key of constant `no` ("DEF_REPORT_LANG" for 1); throws
  // std::out_of_range outside 1..43.
  static std::string_view KeyName(int no);
  // True when constant `no` is a boolean.
  static bool IsBool(int no);

  bool GetBool(int no) const;
  int GetInt(int no) const;
  // The DISC word for a report language: "DEF_DISC_Override" for "", "US" and
  // "UK", else "DEF_DISC_Override" followed by the code; "" when missing.
  std::string DiscOverride(std::string_view languageCode) const;

  const std::string& FileName() const { return file_.FileName(); }
  const CfgUtil::TMemSectionedConfigFile& File() const { return file_; }

 private:
  CfgUtil::TMemSectionedConfigFile file_;
};
