#pragma once
// TMainProgInfo: the edition descriptor, the program's own scrambled .INI file
// in the installation folder ("VANTORA.INI" for both vantora and vantora-cli).
// Read-only; every key is read on demand, and a missing file gives every
// default.

#include <string>

#include "config/CfgUtil.h"

class TMainProgInfo : public CfgUtil::TConfigFile {
 public:
  explicit TMainProgInfo(std::string iniFileName);

  int EditionCode();       // M01, 0
  int ProgramVersion();    // M02, 700 (7.00)
  std::string DiscWord();  // M04, "DISC"
  // The paired texts: M06, M07, M08, M09, or in the online-service edition
  // M16, M17, M18, M19 (M16..M18 default to M06..M08).
  std::string ProductName(bool wdx);  // "VANTORA"
  std::string AboutLine1(bool wdx);   // ""
  std::string AboutLine2(bool wdx);   // ""
  std::string Title(bool wdx);        // "Vantora 7"
  // Display name of instrument family 1..5 (M10, M11, M13, M12, M14); "" outside.
  std::string FamilyName(int family);
  std::string ReportConfigText();  // M15, ""
};
